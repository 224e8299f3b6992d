// Reading the module definitions file, well formed and not: every damaged file loads what it
// can within the limits of the tables and nothing reads or writes beyond them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "buslink/module_definitions.h"

namespace bexa::test {
namespace {

class DefinitionsTest : public ::testing::Test {
 protected:
  // Each test writes its own file, named after the test, and removes it when the fixture goes.
  ~DefinitionsTest() override { std::remove(path_.c_str()); }

  // Loads `text` as the file, into the table as it stands.
  void load(const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the load.
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
    // The load goes into the table as it stands, so values that a new file lacks or spoils stay
    // from earlier loads.
    LoadModuleDefinitions(table, path_);
  }
  // at() throws for an index past the table rather than reading beyond it.
  const ModuleDefinition& def(int i) const { return table.at(i); }

  ModuleDefinitions table;

 private:
  std::string path_ = ::testing::TempDir() + "bexa_definitions_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
};

TEST_F(DefinitionsTest, NamesWithoutLanguageKeysAreTheBaseName) {
  load("[Module5]\nIdent=131\nName=Relay\nLang2=Relais\n");
  // The count follows the highest section number, 5 here, not the number of sections.
  EXPECT_EQ(table.definitionCount, 5);
  EXPECT_EQ(FindDefinitionByIdent(table, 131), 5);
  // Name fills every language, and Lang2 then replaces index 2. nameIn falls back to the base name
  // for 9 and -1.
  for (int k = 0; k < kLanguages; ++k) EXPECT_EQ(def(5).name[k], k == 2 ? "Relais" : "Relay");
  EXPECT_EQ(nameIn(def(5).name, 2), "Relais");
  EXPECT_EQ(nameIn(def(5).name, 9), "Relay");
  EXPECT_EQ(nameIn(def(5).name, -1), "Relay");

  load("[Module5]\nIdent=131\nEnabled=0\nName=Relay\n");
  // A disabled definition leaves no definitions, and FindDefinitionByIdent gives 0 when nothing
  // matches.
  EXPECT_EQ(table.definitionCount, 0);
  EXPECT_EQ(FindDefinitionByIdent(table, 131), 0);
}

TEST_F(DefinitionsTest, CommandsErrorsAndRange) {
  load(R"([Dynamic Addressing]
AddressMin=64
AddressMax=120
[Module2]
ident=7
NAME=Seven
Commands=2
Errors=1
Dynamic=1
MinInstance=1
MaxInstance=3
[Module2 Command2]
Code=9
Params=3
Returns=2
Name=Nine
[Module2 Error1]
Code=4
Name=Four
)");
  EXPECT_EQ(table.addressMin, 64);
  EXPECT_EQ(table.addressMax, 120);
  // FindNextDynamicDefinition searches after the given number and gives 0 when there is no further
  // dynamic definition.
  EXPECT_EQ(FindNextDynamicDefinition(table, 0), 2);
  EXPECT_EQ(FindNextDynamicDefinition(table, 2), 0);
  EXPECT_EQ(def(2).name[0], "Seven");  // names match without regard to case
  ASSERT_EQ(def(2).commandCount, 2);
  // Sections are numbered from 1 and the tables from 0, so Command2 fills commands[1] and the
  // missing Command1 leaves commands[0] at the defaults.
  EXPECT_EQ(def(2).commands[0].code, 0);  // a missing section gives the defaults
  EXPECT_EQ(def(2).commands[1].code, 9);
  EXPECT_EQ(def(2).commands[1].params, 3);
  EXPECT_EQ(def(2).commands[1].returns, 2);
  // Without language keys, the base Name fills language 8 too.
  EXPECT_EQ(def(2).commands[1].name[8], "Nine");
  EXPECT_EQ(def(2).errors[0].name[0], "Four");
  EXPECT_EQ(def(2).maxInstance, 3);
}

// Counts past the table sizes are cut to them (250 to 100, 200 to 32), while 9999 and -3 give 0.
// An ident that is not wholly a number up to 255 drops the definition. The first of duplicate
// sections or keys wins, and sections above 100 and section 0 are skipped. Padding round keys and
// values is trimmed, but the inside of quotes is kept.
TEST_F(DefinitionsTest, DamagedFiles) {
  struct Case {
    const char* name;
    std::string text;
    int count;             // definitionCount
    int commands, errors;  // of definition 1
    const char* name0;     // of definition 1
  } cases[] = {
      {"missing file", "", 0, 0, 0, ""},
      {"only comments", "; nothing\n# here\n", 0, 0, 0, ""},
      {"garbage", std::string("\x01\x02[[[]\n=\n==x\n\0\n", 15), 0, 0, 0, ""},
      {"absurd counts", "[Module1]\nIdent=1\nName=A\nCommands=250\nErrors=200\n", 1, 100, 32, "A"},
      {"counts out of range", "[Module1]\nIdent=1\nName=A\nCommands=9999\nErrors=-3\n", 1, 0, 0,
       "A"},
      {"non-numeric ident", "[Module1]\nIdent=abc\nName=A\n", 0, 0, 0, ""},
      {"trailing letters", "[Module1]\nIdent=12abc\nName=A\n", 0, 0, 0, ""},
      {"ident out of range", "[Module1]\nIdent=256\nName=A\n", 0, 0, 0, ""},
      {"duplicate section", "[Module1]\nIdent=1\nName=First\n[Module1]\nIdent=2\nName=Second\n", 1,
       0, 0, "First"},
      {"duplicate key", "[Module1]\nIdent=1\nName=First\nName=Second\n", 1, 0, 0, "First"},
      {"section beyond 100", "[Module101]\nIdent=1\nName=A\n[Module0]\nIdent=1\n", 0, 0, 0, ""},
      {"quoted and padded", "[Module1]\n  Ident = 1 \nName=\"A \"\n", 1, 0, 0, "A "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The table is reset for each case, since a load keeps earlier values.
    table = ModuleDefinitions{};
    if (std::string(c.name) == "missing file")
      LoadModuleDefinitions(table, ::testing::TempDir() + "no/such/BEXA.INI");
    else
      load(c.text);
    EXPECT_EQ(table.definitionCount, c.count);
    if (c.count == 0) continue;
    EXPECT_EQ(def(1).commandCount, c.commands);
    EXPECT_EQ(def(1).errorCount, c.errors);
    EXPECT_EQ(def(1).name[0], c.name0);
    // The counts never exceed the table sizes, so no loop over them goes past the end.
    EXPECT_GE(def(1).commands.size(), size_t{def(1).commandCount});
    EXPECT_GE(def(1).errors.size(), size_t{def(1).errorCount});
  }
}

TEST_F(DefinitionsTest, ABadNumberKeepsTheValueFromTheLastLoad) {
  load(
      "[Module1]\nIdent=5\nName=A\nMaxInstance=3\nCommands=1\n[Module1 Command1]\nCode=7\n"
      "[Dynamic Addressing]\nAddressMin=16\n");
  load(
      "[Module1]\nIdent=5\nName=B\nMaxInstance=x\nCommands=1\n[Module1 Command1]\nCode=300\n"
      "[Dynamic Addressing]\nAddressMin=-8\n");
  // The name is text and is replaced. MaxInstance=x, a code of 300 and an AddressMin of -8 are
  // rejected and leave 3, 7 and 16.
  EXPECT_EQ(def(1).name[0], "B");
  EXPECT_EQ(def(1).maxInstance, 3);
  EXPECT_EQ(def(1).commands[0].code, 7);
  EXPECT_EQ(table.addressMin, 16);
  // An empty value is a missing one: the default.
  load("[Module1]\nIdent=5\nMaxInstance=\n");
  EXPECT_EQ(def(1).maxInstance, 0);
}

TEST_F(DefinitionsTest, LongLinesAndNamesAreCut) {
  const std::string longName(100'000, 'n');
  load("[Module1]\nIdent=1\nName=" + longName + "\nLang3=" + std::string(300, 'x') +
       "\nCommands=1\n[Module1 Command1]\nName=" + longName + "\n" + std::string(200'000, ';') +
       "\n[Module2]\nIdent=2\nName=After\n");
  // Long values are cut to kMaxTextLength. The cut base name also fills language 1, the
  // 300-character Lang3 comes out at 255, and the 200,000-character comment line does not stop
  // Module2 being read.
  EXPECT_EQ(def(1).name[0].size(), kMaxTextLength);
  EXPECT_EQ(def(1).name[1].size(), kMaxTextLength);
  EXPECT_EQ(def(1).name[3], std::string(255, 'x'));
  EXPECT_EQ(def(1).commands[0].name[0].size(), kMaxTextLength);
  EXPECT_EQ(def(2).name[0], "After");
}

TEST_F(DefinitionsTest, AFullFileLoadsEveryTable) {
  std::string text;
  // There are 101 modules, each with its last command and error sections. Only the first 100 load,
  // and the last slot of each table is filled.
  for (int i = 1; i <= 101; ++i) {
    const std::string m = "Module" + std::to_string(i);
    text += "[" + m + "]\nIdent=" + std::to_string(i % 255 + 1) + "\nName=" + m +
            "\nCommands=100\nErrors=32\n";
    text += "[" + m + " Command100]\nCode=100\n[" + m + " Error32]\nCode=32\nName=E\n";
  }
  load(text);
  EXPECT_EQ(table.definitionCount, 100);
  EXPECT_EQ(def(100).commands[99].code, 100);
  EXPECT_EQ(def(100).errors[31].name[0], "E");
}

// Every section at its limits, every name in every language: megabytes, far more than a
// settings file may hold, and still loaded whole.
TEST_F(DefinitionsTest, AMaximalFileLoadsWhole) {
  std::string text;
  // Appends a section with its code and the base name, then Lang1 onward, each as the base name
  // plus its number.
  auto section = [&text](const std::string& name, int code, const std::string& base) {
    text += "[" + name + "]\nCode=" + std::to_string(code) + "\nName=" + base + "\n";
    for (int k = 1; k < kLanguages; ++k)
      text += "Lang" + std::to_string(k) + "=" + base + " " + std::to_string(k) + "\n";
  };
  for (int i = 1; i <= kMaxDefinitions; ++i) {
    const std::string m = "Module" + std::to_string(i);
    text +=
        "[" + m + "]\nIdent=" + std::to_string(i) + "\nName=" + m + "\nCommands=100\nErrors=32\n";
    for (int c = 1; c <= kMaxCommands; ++c)
      section(m + " Command" + std::to_string(c), c, "command " + std::to_string(c) + " of " + m);
    for (int e = 1; e <= kMaxErrors; ++e)
      section(m + " Error" + std::to_string(e), e, "error " + std::to_string(e) + " of " + m);
  }
  // 3 << 20 is 3,145,728 bytes.
  ASSERT_GT(text.size(), size_t{3} << 20);
  load(text);
  EXPECT_EQ(table.definitionCount, kMaxDefinitions);
  for (int i : {1, 50, 100}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(FindDefinitionByIdent(table, static_cast<uint8_t>(i)), i);
    const std::string m = "Module" + std::to_string(i);
    EXPECT_EQ(def(i).commands[99].code, 100);
    // This is Lang8 of the last command of module i.
    EXPECT_EQ(def(i).commands[99].name[8], "command 100 of " + m + " 8");
    EXPECT_EQ(def(i).errors[31].code, 32);
    EXPECT_EQ(def(i).errors[0].name[0], "error 1 of " + m);
  }
}

}  // namespace
}  // namespace bexa::test
