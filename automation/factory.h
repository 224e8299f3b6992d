// Creates controls by ProgID. A control library exports one C function,
//   automation::Control* automationCreateControl(const char* progId, automation::Site* site);
// the factory loads the library that serves a ProgID (from the folder of the automation library
// itself, then $TAVIX_LIB_DIR, then the loader's search path), creates the control and runs its
// Initialize and InitProperties (or ReadProperties from a stored bag). Libraries stay loaded.
#pragma once

#include <string>
#include <string_view>

#include "automation/control.h"

#define AUTOMATION_EXPORT extern "C" __attribute__((visibility("default")))

namespace automation {

using Creator = Control* (*)(const char* progId, Site* site);

class Factory {
 public:
  // Null on failure, with `err` (429, "ActiveX component can't create object", and the reason).
  static ControlPtr create(std::string_view progId, Site& site, PropertyBag* storedProperties,
                           Error* err);
  // The library file that serves a ProgID ("libbexa.so").
  static void registerLibrary(std::string progId, std::string libraryFile);
  // A creator linked into the process (tests, or a host that links a control statically).
  static void registerCreator(std::string progId, Creator creator);
};

}  // namespace automation
