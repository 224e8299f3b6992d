// Processor time of loading the module definitions file at its limits: 100 modules, each with
// 100 commands and 32 errors, every name in all nine languages (ModBuildList and the registry's
// reload read it whole each time).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "buslink/module_definitions.h"

namespace {

// Writes `Name` and then `Lang1` up to `Lang<kLanguages-1>`, so every name is given once per
// language.
void names(std::ofstream& out, const std::string& base) {
  out << "Name=" << base << "\n";
  for (int k = 1; k < bexa::kLanguages; ++k)
    out << "Lang" << k << "=" << base << " (" << k << ")\n";
}

std::string writeMaximalFile() {
  // The process id in the path keeps concurrent runs from overwriting each other's file.
  std::string path = "/tmp/tavix_bench_bexa_" + std::to_string(::getpid()) + ".ini";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "[Dynamic Addressing]\nAddressMin=32\nAddressMax=56\n";
  for (int i = 1; i <= bexa::kMaxDefinitions; ++i) {
    const std::string module = "Module" + std::to_string(i);
    out << "\n[" << module << "]\nIdent=" << i << "\nEnabled=1\n";
    names(out, "Module type " + std::to_string(i));
    out << "Commands=" << bexa::kMaxCommands << "\nErrors=" << bexa::kMaxErrors
        << "\nDynamic=0\nMinInstance=1\nMaxInstance=1\n";
    // Each module gets `kMaxCommands` command sections and `kMaxErrors` error sections, each
    // numbered from 1. Each section's code equals its index, and every section carries its own
    // full set of names.
    for (int c = 1; c <= bexa::kMaxCommands; ++c) {
      out << "\n[" << module << " Command" << c << "]\nCode=" << c << "\nParams=2\nReturns=1\n";
      names(out, "Command " + std::to_string(c) + " of module " + std::to_string(i));
    }
    for (int e = 1; e <= bexa::kMaxErrors; ++e) {
      out << "\n[" << module << " Error" << e << "]\nCode=" << e << "\n";
      names(out, "Error " + std::to_string(e) + " of module " + std::to_string(i));
    }
  }
  return path;
}

void BM_LoadModuleDefinitions_Maximal(benchmark::State& state) {
  const std::string path = writeMaximalFile();
  bexa::ModuleDefinitions table;
  for (auto _ : state) {
    bexa::LoadModuleDefinitions(table, path);
    // The count is checked on every iteration so that a load that stops early is reported as an
    // error instead of showing up as a faster time.
    if (table.definitionCount != bexa::kMaxDefinitions) state.SkipWithError("not loaded whole");
  }
  // The file is removed only after all iterations, because each one reads it again.
  std::remove(path.c_str());
}
BENCHMARK(BM_LoadModuleDefinitions_Maximal)->Unit(benchmark::kMillisecond);

}  // namespace
