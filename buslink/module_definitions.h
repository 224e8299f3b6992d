// The module definitions file: every module type the registry may meet, read (never written)
// from BEXA.INI through the profile layer.
//
//   section                 keys (numbers 0..255; texts up to 255 characters)
//   [Dynamic Addressing]    AddressMin, AddressMax       base addresses for dynamic modules
//   [Module<i>] i=1..100    Ident, Enabled (default 1), Name, Lang1..Lang8 (default Name),
//                           Commands (<= 100), Errors (<= 32), Dynamic, MinInstance, MaxInstance
//   [Module<i> Command<c>]  Code, Params, Returns, Name, Lang1..Lang8
//   [Module<i> Error<e>]    Code, Name, Lang1..Lang8
//
// A number that is not a whole number from 0 to 255 is ignored: the field keeps the value it
// had (0 before the first load). Counts above their limits load as many entries as the limit
// allows, so that nothing ever refers to an entry that was not read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bexa {

inline constexpr int kMaxDefinitions = 100;
inline constexpr int kMaxCommands = 100;
inline constexpr int kMaxErrors = 32;
inline constexpr int kLanguages = 9;
inline constexpr size_t kMaxTextLength = 255;
// A file with every section at its limits and long names stays well below this; a larger one
// is no definitions file and loads no definition.
inline constexpr size_t kMaxDefinitionsFileBytes = 16 * 1024 * 1024;

using Names = std::array<std::string, kLanguages>;

struct CommandDefinition {
  uint8_t code = 0;
  Names name;
  uint8_t params = 0;
  uint8_t returns = 0;
};

struct ErrorDefinition {
  uint8_t code = 0;
  Names name;
};

struct ModuleDefinition {
  bool enabled = false;
  uint8_t ident = 0;
  bool dynamic = false;
  uint8_t minInstance = 0;
  uint8_t maxInstance = 0;
  Names name;
  uint8_t commandCount = 0;
  // Grown to the counts read, never shrunk: entries keep their values from one load to the
  // next, as the fields of the module do.
  std::vector<CommandDefinition> commands;  // command c at index c - 1
  uint8_t errorCount = 0;
  std::vector<ErrorDefinition> errors;  // error e at index e - 1
};

struct ModuleDefinitions {
  std::array<ModuleDefinition, kMaxDefinitions> defs;  // definition i at index i - 1
  int definitionCount = 0;                             // highest number loaded, 0 when none
  uint8_t addressMin = 0;
  uint8_t addressMax = 0;

  // Definition i (1..100).
  const ModuleDefinition& at(int i) const { return defs[static_cast<size_t>(i - 1)]; }
};

// Reads the module sections and then the dynamic addressing range of the file at `path`, which
// is read once; a missing (or too large) file loads no definition and the range keeps its
// defaults.
void LoadModuleDefinitions(ModuleDefinitions& table, const std::string& path);

// The lowest enabled definition of this Ident, 0 when none.
int FindDefinitionByIdent(const ModuleDefinitions& table, uint8_t ident);
// The lowest enabled dynamic definition above `after` with an Ident; 0 when none.
int FindNextDynamicDefinition(const ModuleDefinitions& table, int after);

// The name in language `lang`; indices beyond the nine languages give the base name.
const std::string& nameIn(const Names& names, int lang);

}  // namespace bexa
