#include "buslink/module_definitions.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/profile_index.h"

namespace bexa {
namespace {

// A whole number from 0 to 255 written in decimal digits only; anything else is no number.
std::optional<uint8_t> parseByte(std::string_view text) {
  if (text.empty() || text.size() > 16) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > 255) return std::nullopt;
  }
  return static_cast<uint8_t>(value);
}

// One section of the file, asked key by key (the first of several keys of one name counts, as
// with the profile's own lookups).
class SectionReader {
 public:
  SectionReader(const platform::ProfileIndex& file, std::string name)
      : file_(file), name_(std::move(name)) {}

  // The value as the profile gives texts: up to its first NUL, at most 255 characters.
  std::optional<std::string_view> find(std::string_view key) const {
    std::optional<std::string_view> value = file_.find(name_, key);
    if (!value) return std::nullopt;
    *value = value->substr(0, value->find('\0'));
    return value->substr(0, kMaxTextLength);
  }

  std::string text(std::string_view key, std::string_view def) const {
    return std::string(find(key).value_or(def));
  }

  // A missing or empty value gives the default; a value that is no number from 0 to 255 is
  // ignored and the field keeps what it had.
  void number(std::string_view key, uint8_t def, uint8_t& field) const {
    std::optional<std::string_view> value = find(key);
    if (!value || value->empty()) {
      field = def;
      return;
    }
    if (std::optional<uint8_t> n = parseByte(*value)) field = *n;
  }

  // A flag is a number that is not 0.
  void flag(std::string_view key, uint8_t def, bool& field) const {
    uint8_t n = field ? 1 : 0;
    number(key, def, n);
    field = n != 0;
  }

  void names(Names& names) const {
    names[0] = text("Name", "");
    for (int k = 1; k < kLanguages; ++k) names[k] = text("Lang" + std::to_string(k), names[0]);
  }

 private:
  const platform::ProfileIndex& file_;
  std::string name_;
};

void loadCommands(const platform::ProfileIndex& profile, const std::string& section,
                  ModuleDefinition& def) {
  if (def.commands.size() < def.commandCount) def.commands.resize(def.commandCount);
  for (int c = 1; c <= def.commandCount; ++c) {
    SectionReader s(profile, section + " Command" + std::to_string(c));
    CommandDefinition& cmd = def.commands[static_cast<size_t>(c - 1)];
    s.number("Code", 0, cmd.code);
    s.number("Params", 0, cmd.params);
    s.number("Returns", 0, cmd.returns);
    s.names(cmd.name);
  }
}

void loadErrors(const platform::ProfileIndex& profile, const std::string& section,
                ModuleDefinition& def) {
  if (def.errors.size() < def.errorCount) def.errors.resize(def.errorCount);
  for (int e = 1; e <= def.errorCount; ++e) {
    SectionReader s(profile, section + " Error" + std::to_string(e));
    ErrorDefinition& err = def.errors[static_cast<size_t>(e - 1)];
    s.number("Code", 0, err.code);
    s.names(err.name);
  }
}

}  // namespace

void LoadModuleDefinitions(ModuleDefinitions& table, const std::string& path) {
  platform::ProfileIndex profile;
  platform::loadProfileIndex(path, kMaxDefinitionsFileBytes, profile);
  table.definitionCount = 0;
  for (int i = 1; i <= kMaxDefinitions; ++i) {
    const std::string section = "Module" + std::to_string(i);
    SectionReader s(profile, section);
    ModuleDefinition& def = table.defs[static_cast<size_t>(i - 1)];
    s.number("Ident", 0, def.ident);
    s.flag("Enabled", 1, def.enabled);
    if (def.ident == 0 || !def.enabled) continue;
    table.definitionCount = i;
    s.names(def.name);
    s.number("Commands", 0, def.commandCount);
    s.number("Errors", 0, def.errorCount);
    s.flag("Dynamic", 0, def.dynamic);
    s.number("MinInstance", 0, def.minInstance);
    s.number("MaxInstance", 0, def.maxInstance);
    // Counts beyond the tables' sizes load as many entries as fit.
    def.commandCount = static_cast<uint8_t>(std::min<int>(def.commandCount, kMaxCommands));
    def.errorCount = static_cast<uint8_t>(std::min<int>(def.errorCount, kMaxErrors));
    loadCommands(profile, section, def);
    loadErrors(profile, section, def);
  }
  SectionReader range(profile, "Dynamic Addressing");
  range.number("AddressMin", 0, table.addressMin);
  range.number("AddressMax", 0, table.addressMax);
}

int FindDefinitionByIdent(const ModuleDefinitions& table, uint8_t ident) {
  // Ident 0 marks a section without a definition, never a module type.
  if (ident == 0) return 0;
  for (int i = 1; i <= table.definitionCount; ++i) {
    const ModuleDefinition& def = table.at(i);
    if (def.enabled && def.ident == ident) return i;
  }
  return 0;
}

int FindNextDynamicDefinition(const ModuleDefinitions& table, int after) {
  for (int i = std::max(after, 0) + 1; i <= table.definitionCount; ++i) {
    const ModuleDefinition& def = table.at(i);
    if (def.enabled && def.ident != 0 && def.dynamic) return i;
  }
  return 0;
}

const std::string& nameIn(const Names& names, int lang) {
  return names[static_cast<size_t>(lang >= 0 && lang < kLanguages ? lang : 0)];
}

}  // namespace bexa
