#include "automation/factory.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <map>
#include <vector>

namespace automation {

namespace {

// ProgIDs are names of the registry and, like there, match without regard to case.
struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [&](unsigned char x, unsigned char y) { return lower(x) < lower(y); });
  }
};

struct Registry {
  std::map<std::string, std::string, NoCaseLess> libraries;
  std::map<std::string, Creator, NoCaseLess> creators;
};

// The controls this system ships, one row per ProgID.
struct LibraryRow {
  const char* progId;
  const char* libraryFile;
};
constexpr LibraryRow kShippedControls[] = {
    {"Bexa.BexaControl", "libbexa.so"},
    {"Bexa.CtlEvents", "libbexa.so"},
    {"PrjKVTavixPlus.KVTavixPlus", "libkvtavixplus.so"},
    {"DMMControllers.DMMControl", "libdmm.so"},
};

// Built on first use, so that registration works from any static initialiser or test order.
Registry& registry() {
  static Registry r = [] {
    Registry init;
    for (const auto& row : kShippedControls) init.libraries[row.progId] = row.libraryFile;
    return init;
  }();
  return r;
}

Error cannotCreate(std::string_view progId, const std::string& reason) {
  Error e = Error::of(kErrCannotCreate);
  e.description += ": " + std::string(progId) + ": " + reason;
  return e;
}

// Any function of this library; its address tells the loader which file we were loaded from.
void anchor() {}

std::string ownFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&anchor), &info) || !info.dli_fname) return {};
  std::string path = info.dli_fname;
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Loads a control library: beside this library first, then from $TAVIX_LIB_DIR, then wherever
// the loader finds it. Libraries stay loaded for the life of the process.
void* loadLibrary(const std::string& file, std::string* reason) {
  std::vector<std::string> candidates;
  if (file.find('/') != std::string::npos) {
    candidates.push_back(file);
  } else {
    if (std::string dir = ownFolder(); !dir.empty()) candidates.push_back(dir + "/" + file);
    if (const char* env = std::getenv("TAVIX_LIB_DIR"); env && *env)
      candidates.push_back(std::string(env) + "/" + file);
    candidates.push_back(file);
  }
  std::string failures;
  for (const auto& path : candidates) {
    if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
    const char* why = dlerror();
    if (!failures.empty()) failures += "; ";
    failures += why ? why : path + ": cannot be loaded";
  }
  *reason = "cannot load " + file + " (" + failures + ")";
  return nullptr;
}

}  // namespace

void Factory::registerLibrary(std::string progId, std::string libraryFile) {
  registry().libraries[std::move(progId)] = std::move(libraryFile);
}

void Factory::registerCreator(std::string progId, Creator creator) {
  registry().creators[std::move(progId)] = creator;
}

ControlPtr Factory::create(std::string_view progId, Site& site, PropertyBag* storedProperties,
                           Error* err) {
  Error failure;
  ControlPtr control;
  const std::string id(progId);
  try {
    Creator creator = nullptr;
    std::string library;
    // The control hears the ProgID as registered, whatever case the caller used.
    std::string registeredId = id;
    Registry& r = registry();
    if (auto c = r.creators.find(id); c != r.creators.end()) {
      creator = c->second;
      registeredId = c->first;
    } else if (auto l = r.libraries.find(id); l != r.libraries.end()) {
      library = l->second;
      registeredId = l->first;
      std::string reason;
      void* handle = loadLibrary(library, &reason);
      if (!handle) {
        failure = cannotCreate(progId, reason);
      } else {
        creator = reinterpret_cast<Creator>(dlsym(handle, "automationCreateControl"));
        if (!creator)
          failure = cannotCreate(progId, library + " exports no automationCreateControl");
      }
    } else {
      failure = cannotCreate(progId, "no library is registered for this ProgID");
    }

    if (creator) {
      control.reset(creator(registeredId.c_str(), &site));
      if (!control) {
        failure = cannotCreate(
            progId, library.empty() ? "the creator refused it" : library + " does not serve it");
      } else {
        control->initialize();
        if (storedProperties)
          control->readProperties(*storedProperties);
        else
          control->initProperties();
      }
    }
  } catch (const std::exception& e) {
    control.reset();
    failure = cannotCreate(progId, e.what());
  } catch (...) {
    control.reset();
    failure = cannotCreate(progId, "the control failed while it was created");
  }
  if (err) *err = failure;
  if (failure) return nullptr;
  return control;
}

}  // namespace automation
