// The module registry against simulated modules: the scan with its dynamic placement, adding
// modules by hand, the methods that address listed modules, names and error texts in the
// chosen language, and the module-named trace lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "buslink/module_registry.h"
#include "module_fixture.h"
#include "tests/support/member_calls.h"

namespace bexa::test {

using ::tavix::test::call;
namespace {

// Two fixed module types (idents 10 and 11, one with two instances) and one dynamic type
// (ident 20, instances 1 and 2), placed between 64 and 120.
constexpr const char* kDefinitions = R"(
[Dynamic Addressing]
AddressMin=64
AddressMax=120

[Module1]
Ident=10
Name=Alpha
Lang1=Alfa
Commands=2
Errors=2
MinInstance=1
MaxInstance=1

[Module1 Command1]
Code=33
Params=2
Returns=1
Name=Add
Lang1=Addieren

[Module1 Command2]
Code=34
Params=0
Returns=4
Name=Read All

[Module1 Error1]
Code=5
Name=Overheated
Lang1=Zu heiss

[Module1 Error2]
Code=5
Name=Shadowed

[Module3]
Ident=11
Name=Beta
MinInstance=1
MaxInstance=2

[Module4]
Ident=20
Name=Gamma
Dynamic=1
MinInstance=1
MaxInstance=2
Commands=1

[Module4 Command1]
Code=1
Name=Go
)";

class RegistryTest : public ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    // The definitions are written after the base SetUp, so each test starts from them. A test may
    // replace them before scanning.
    useDefinitions(kDefinitions);
  }
  // Lists the modules, then clears frames and traces so that checks see only later calls. Returns
  // the list's result code.
  uint8_t build() {
    uint8_t r = call(bexa(), kDispModBuildList);
    controller.clearFrames();
    traces.clear();
    return r;
  }
  // The outputs of ModGetInfo, in the order the call fills them.
  struct Info {
    bool dynamic = false;
    uint8_t instance = 0, base = 0, ident = 0, major = 0, minor = 0, rev = 0, commands = 0;
  };
  // Fails the test when ModGetInfo does not return 0, and gives its outputs for module number
  // modNum.
  Info info(uint8_t modNum) {
    Info i;
    EXPECT_EQ(call(bexa(), kDispModGetInfo, modNum, i.dynamic, i.instance, i.base, i.ident, i.major,
                   i.minor, i.rev, i.commands),
              0);
    return i;
  }
};

TEST_F(RegistryTest, ScanListsFixedModulesInAddressOrder) {
  fixedModule(11, 0x98, 2);
  fixedModule(10, 0x80);
  EXPECT_EQ(call(bexa(), kDispModBuildList), 0);
  EXPECT_EQ(call(bexa(), kDispModGetModuleCount), 2);
  // The modules were added at 0x98 and then 0x80, but they are listed by address, so module 1 is
  // the one at 0x80.
  EXPECT_EQ(info(1).base, 0x80);
  EXPECT_EQ(info(2).base, 0x98);
  EXPECT_EQ(info(2).instance, 2);  // asked for: its type has two instances
  EXPECT_EQ(info(1).major, 3);
  EXPECT_EQ(info(1).commands, 2);
  EXPECT_EQ(call<std::string>(bexa(), kDispModGetModuleName, 1), "Alpha");
  EXPECT_EQ(call<std::string>(bexa(), kDispModGetModuleName, 2), "Beta");

  // The scan: forget dynamic addresses, then one presence read per base 0..240; identity for
  // both modules, instance only for the type with several.
  Accesses wire = accesses();
  // The scan first sends the clear-bases command 250 to the common block.
  EXPECT_EQ(wire.front(), "W253=250");
  // Identity 192 is written once to base 128. Instance 193 goes to 152 but not to 128, whose type
  // has MaxInstance 1.
  EXPECT_EQ(std::count(wire.begin(), wire.end(), "W128=192"), 1);
  EXPECT_EQ(std::count(wire.begin(), wire.end(), "W128=193"), 0);
  EXPECT_EQ(std::count(wire.begin(), wire.end(), "W152=193"), 1);
  EXPECT_EQ(wire.back(), "R246");
  std::set<std::string> presenceReads;
  for (const std::string& w : wire)
    if (w[0] == 'R' && std::stoi(w.substr(1)) % 8 == 6) presenceReads.insert(w);
  EXPECT_EQ(presenceReads.size(), 31u);
  EXPECT_EQ(tracesAt(2).front(), ">ModBuildList ()");
}

TEST_F(RegistryTest, ScanPlacesDynamicModulesAtFreeAddressesOfTheRange) {
  fixedModule(10, 64);  // the first address of the range is taken
  dynamicModule(20, 1);
  dynamicModule(20, 2);
  const int64_t start = clock.nowUs();
  EXPECT_EQ(call(bexa(), kDispModBuildList), 0);
  ASSERT_EQ(call(bexa(), kDispModGetModuleCount), 3);
  // With 64 taken, instance 1 is placed at 72 and instance 2 at 80, the next free bases of the
  // range.
  EXPECT_EQ(info(2).base, 72);
  EXPECT_EQ(info(2).instance, 1);
  EXPECT_TRUE(info(2).dynamic);
  EXPECT_EQ(info(3).base, 80);
  EXPECT_EQ(info(3).instance, 2);
  // The 100 ms sleep before the scan and 50 ms after each of the two placements.
  EXPECT_GE(elapsedMs(start), 200);
  Accesses wire = accesses();
  EXPECT_NE(std::find(wire.begin(), wire.end(), "W255=41"), wire.end());  // 1*32 + 72/8
  EXPECT_NE(std::find(wire.begin(), wire.end(), "W255=74"), wire.end());  // 2*32 + 80/8
  // Addresses past the used-up pairs are not offered again.
  EXPECT_EQ(std::count(wire.begin(), wire.end(), "W253=251"), 2);
}

TEST_F(RegistryTest, EachDynamicPairIsOfferedOneAddressOnly) {
  dynamicModule(20, 2);  // instance 1 is not fitted
  EXPECT_EQ(call(bexa(), kDispModBuildList), 0);
  ASSERT_EQ(call(bexa(), kDispModGetModuleCount), 1);
  // Instance 1 was offered 64 and did not answer; instance 2 took the same address.
  EXPECT_EQ(info(1).base, 64);
  EXPECT_EQ(info(1).instance, 2);
  Accesses wire = accesses();
  // There are two offers in all, one for each dynamic pair, both of address 64.
  EXPECT_EQ(std::count(wire.begin(), wire.end(), "W253=251"), 2);
}

TEST_F(RegistryTest, AnUnknownModuleEndsTheScan) {
  fixedModule(10, 0x40);
  fixedModule(99, 0x60);
  fixedModule(11, 0x80);
  EXPECT_EQ(call(bexa(), kDispModBuildList), 0);
  // Ident 99 has no definition, so the scan stops there and the module at 0x80 is never listed.
  EXPECT_EQ(call(bexa(), kDispModGetModuleCount), 1);
  EXPECT_EQ(accesses().back(), "R100");  // identity of the unknown one, nothing above it
}

TEST_F(RegistryTest, AFailingReadEndsTheScanWithItsCode) {
  fixedModule(10, 0x40);
  int frames = 0;
  controller.setFrameLog([&](const std::string&) {
    // The twentieth frame cuts the link. The scan returns the failing read's 21 and traces it in
    // its exit line.
    if (++frames == 20) controller.cutLink(true);
  });
  EXPECT_EQ(call(bexa(), kDispModBuildList), 21);
  EXPECT_EQ(tracesAt(1).back(), "<ModBuildList - Error 21 (Comms Error: Timeout awaiting reply)");
}

TEST_F(RegistryTest, MissingFileListsNothing) {
  useDefinitions("");
  // The settings path points into a folder that does not exist, so no definitions load.
  threadState().settingsPath = ::testing::TempDir() + "no-such-dir/BEXA.INI";
  fixedModule(10, 0x40);
  fixedModule(11, 0x80);
  EXPECT_EQ(call(bexa(), kDispModBuildList), 0);
  EXPECT_EQ(call(bexa(), kDispModGetModuleCount), 0);
  EXPECT_EQ(accesses().back(), "R68");  // the first module found ends the scan
}

TEST_F(RegistryTest, ScanFillsEveryBase) {
  std::string ini;
  for (int i = 1; i <= 31; ++i)
    ini += "[Module" + std::to_string(i) + "]\nIdent=" + std::to_string(100 + i) + "\nName=M" +
           std::to_string(i) + "\n";
  useDefinitions(ini);
  // Module i, with ident 101+i, sits at 8*(30-i): ident 131 at 0 and ident 101 at 240. The list,
  // in address order, therefore starts with M31 and ends with M1.
  for (int i = 0; i < 31; ++i)
    fixedModule(static_cast<uint8_t>(101 + i), static_cast<uint8_t>(8 * (30 - i)));
  EXPECT_EQ(call(bexa(), kDispModBuildList), 0);
  EXPECT_EQ(call(bexa(), kDispModGetModuleCount), 31);
  EXPECT_EQ(call<std::string>(bexa(), kDispModGetModuleName, 1), "M31");
  EXPECT_EQ(call<std::string>(bexa(), kDispModGetModuleName, 31), "M1");
}

TEST_F(RegistryTest, AFullListRefusesNewModulesWithNothingSent) {
  ASSERT_EQ(call(bexa(), kDispModClearList), 0);
  ModuleRegistry& r = threadState().registry;
  // Every entry is filled and the count is set to kMaxModules, so there is no room for a new
  // module.
  for (auto& e : r.list) e = {1, 1, 0, 0, 0, 0};
  r.moduleCount = kMaxModules;
  traces.clear();
  // A fixed add, a dynamic add at a given base and a dynamic add at any base are all refused with
  // 40, before any frame.
  EXPECT_EQ(call(bexa(), kDispModAddModule, 11, 1, false, false, 0x40), 40);
  EXPECT_EQ(call(bexa(), kDispModAddModule, 20, 1, true, true, 0x40), 40);
  EXPECT_EQ(call(bexa(), kDispModAddModule, 20, 1, true, false, 0), 40);
  EXPECT_TRUE(controller.frames().empty());
  EXPECT_EQ(tracesAt(1).back(), "<ModAddModule - Error 40 (Error: Invalid Parameter)");
  // A listed module is still re-registered in place.
  EXPECT_EQ(call(bexa(), kDispModAddModule, 10, 2, false, false, 0), 0);
  EXPECT_EQ(r.list[0].instance, 2);
}

TEST_F(RegistryTest, AddingFixedModulesSendsNothing) {
  ASSERT_EQ(call(bexa(), kDispModClearList), 0);
  traces.clear();
  // Base 0x47 (71) is rounded down to 0x40. No version is read, so major stays 0, and the entry
  // line lists the arguments in decimal with False for the flags.
  EXPECT_EQ(call(bexa(), kDispModAddModule, 10, 1, false, false, 0x47), 0);
  EXPECT_EQ(info(1).base, 0x40);
  EXPECT_EQ(info(1).major, 0);
  EXPECT_EQ(tracesAt(2).front(), ">ModAddModule (10,1,False,False,71)");
  EXPECT_EQ(call(bexa(), kDispModAddModule, 11, 1, false, false, 0x40), 40);  // another type's base
  EXPECT_EQ(call(bexa(), kDispModAddModule, 10, 3, false, true, 0x40), 0);    // the same one again
  EXPECT_EQ(call(bexa(), kDispModGetModuleCount), 1);
  // The second add of type 10 replaced the instance with 3 rather than adding an entry.
  EXPECT_EQ(info(1).instance, 3);
  EXPECT_EQ(call(bexa(), kDispModAddModule, 99, 1, false, false, 0x50), 40);  // no such definition
  EXPECT_EQ(call(bexa(), kDispModAddModule, 10, 1, false, false, 0xF9), 40);  // the common block
  EXPECT_TRUE(controller.frames().empty());
}

TEST_F(RegistryTest, AddingDynamicModules) {
  ASSERT_EQ(call(bexa(), kDispModClearList), 0);
  dynamicModule(20, 1);
  dynamicModule(20, 2);
  controller.clearFrames();
  // The lowest free base of the range; the module answers there and reports its version.
  EXPECT_EQ(call(bexa(), kDispModAddModule, 20, 1, true, false, 0), 0);
  EXPECT_EQ(info(1).base, 64);
  EXPECT_EQ(info(1).major, 3);
  // The dynamic add sends ident 20 to 254, the packed 1*32 + 64/8 = 40 to 255 and the set-base
  // command 251 to 253. It then reads presence at 70 and the identity from 65 to 68.
  EXPECT_EQ(accesses(), (Accesses{"W254=20", "W255=40", "W253=251", "R70", "W64=192", "R65", "R66",
                                  "R67", "R68"}));
  // A specific base; a listed module moves there.
  EXPECT_EQ(call(bexa(), kDispModAddModule, 20, 2, true, true, 0x60), 0);
  EXPECT_EQ(info(2).base, 0x60);
  // A listed module given a specific base moves there: instance 1 goes from 64 to 0x88, and there
  // are still two entries.
  EXPECT_EQ(call(bexa(), kDispModAddModule, 20, 1, true, true, 0x88), 0);
  EXPECT_EQ(info(1).base, 0x88);
  EXPECT_EQ(call(bexa(), kDispModGetModuleCount), 2);
  // Without a specific base a listed module is addressed where it is.
  controller.clearFrames();
  EXPECT_EQ(call(bexa(), kDispModAddModule, 20, 1, true, false, 0), 0);
  EXPECT_EQ(accesses()[1], "W255=49");  // 1*32 + 0x88/8
}

TEST_F(RegistryTest, DynamicConflictsAndExhaustedRangesSendNothing) {
  ASSERT_EQ(call(bexa(), kDispModClearList), 0);
  // Type 10 fills every base of the range, 64 to 120 in steps of 8, which takes eight modules.
  for (int a = 64; a <= 120; a += 8)
    ASSERT_EQ(call(bexa(), kDispModAddModule, 10, 1, false, false, static_cast<uint8_t>(a)), 0)
        << a;
  traces.clear();
  EXPECT_EQ(call(bexa(), kDispModAddModule, 20, 1, true, false, 0),
            40);  // no free base in the range
  EXPECT_EQ(call(bexa(), kDispModAddModule, 20, 1, true, true, 64), 40);  // taken by another module
  EXPECT_EQ(call(bexa(), kDispModAddModule, 20, 1, true, true, 250), 40);   // the common block
  EXPECT_EQ(call(bexa(), kDispModAddModule, 99, 1, true, true, 0x20), 40);  // no such definition
  EXPECT_TRUE(controller.frames().empty());
  // There is one exit line for each of the four refused calls.
  EXPECT_EQ(tracesAt(1).size(), 4u);
}

TEST_F(RegistryTest, ADynamicModuleThatDoesNotAnswerIsNotListed) {
  ASSERT_EQ(call(bexa(), kDispModClearList), 0);
  // Nothing answers at the offered base, so the call returns 40 and adds no entry. With the link
  // cut, the failing read's 21 comes back instead.
  EXPECT_EQ(call(bexa(), kDispModAddModule, 20, 1, true, false, 0), 40);
  EXPECT_EQ(call(bexa(), kDispModGetModuleCount), 0);
  controller.cutLink(true);
  EXPECT_EQ(call(bexa(), kDispModAddModule, 20, 1, true, false, 0), 21);
  EXPECT_EQ(call(bexa(), kDispModGetModuleCount), 0);
}

class ListedRegistryTest : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    // Listed by address, module 1 is alpha at 0x40, module 2 is beta (instance 2) at 0x48, and
    // module 3 is the other type-11 module at 0x50.
    alpha = &fixedModule(10, 0x40);
    beta = &fixedModule(11, 0x48, 2);
    fixedModule(11, 0x50, 1);
    ASSERT_EQ(build(), 0);
    ASSERT_EQ(call(bexa(), kDispModGetModuleCount), 3);
    traces.clear();
  }
  TestModule* alpha = nullptr;
  TestModule* beta = nullptr;
};

TEST_F(ListedRegistryTest, RefusedNumbersSendNothing) {
  uint8_t b = 0;
  bool f = false;
  std::string s;
  // Each of these is refused with 40: module numbers outside 1 to 3, command numbers outside
  // alpha's two, module 2 (whose type has no commands), and instance 3 of type 11, which is not
  // listed.
  struct Case {
    const char* name;
    std::function<uint8_t(BexaControl&)> call;
  } cases[] = {
      {"ModGetInfo 0",
       [&](BexaControl& c) { return call(c, kDispModGetInfo, 0, f, b, b, b, b, b, b, b); }},
      {"ModGetInfo 4",
       [&](BexaControl& c) { return call(c, kDispModGetInfo, 4, f, b, b, b, b, b, b, b); }},
      {"ModGetCommandInfo module",
       [&](BexaControl& c) { return call(c, kDispModGetCommandInfo, 9, 1, b, s, b, b); }},
      {"ModGetCommandInfo cmd 0",
       [&](BexaControl& c) { return call(c, kDispModGetCommandInfo, 1, 0, b, s, b, b); }},
      {"ModGetCommandInfo cmd 3",
       [&](BexaControl& c) { return call(c, kDispModGetCommandInfo, 1, 3, b, s, b, b); }},
      {"ModGetStatus", [&](BexaControl& c) { return call(c, kDispModGetStatus, 0, b, b, b); }},
      {"ModGetChecksum", [&](BexaControl& c) { return call(c, kDispModGetChecksum, 4, b); }},
      {"ModSendCommand cmd 0",
       [&](BexaControl& c) {
         return call(c, kDispModSendCommand, 1, 0, true, 1, 2, 3, 4, b, b, b, b);
       }},
      {"ModSendCommand module",
       [&](BexaControl& c) {
         return call(c, kDispModSendCommand, 4, 1, false, 1, 2, 3, 4, b, b, b, b);
       }},
      {"ModSendCommand no commands",
       [&](BexaControl& c) {
         return call(c, kDispModSendCommand, 2, 1, false, 1, 2, 3, 4, b, b, b, b);
       }},
      {"ModGetModuleNum", [&](BexaControl& c) { return call(c, kDispModGetModuleNum, 11, 3, b); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(bexa()), 40);
  }
  EXPECT_TRUE(controller.frames().empty());
  // A refused number reads as busy and not initialised, still with no frame sent.
  EXPECT_TRUE(call<bool>(bexa(), kDispModIsBusy, 0));
  EXPECT_FALSE(call<bool>(bexa(), kDispModIsInitialised, 4));
  EXPECT_TRUE(controller.frames().empty());
}

TEST_F(ListedRegistryTest, SendCommandWritesParametersAndReadsReturns) {
  uint8_t r1 = 0, r2 = 0, r3 = 0, r4 = 0;
  EXPECT_EQ(call(bexa(), kDispModSendCommand, 1, 1, false, 7, 2, 9, 9, r1, r2, r3, r4), 0);
  // Command 1 has Params=2 and Returns=1. Only P1 and P2 are written, code 33 follows at B, and
  // one return is read from B+1: 7 + 2 = 9.
  EXPECT_EQ(accesses(), (Accesses{"W65=7", "W66=2", "W64=33", "R65"}));
  EXPECT_EQ(r1, 9);
  EXPECT_EQ(alpha->commands().back().code, 33);
  // The lookup of the module's name comes first, then the entry line, then a line describing the
  // command from its definition.
  EXPECT_EQ(tracesAt(2)[0], ">ModGetModuleName()");
  EXPECT_EQ(tracesAt(2)[1], ">ModSendCommand (CmdNum=1, Wait=False, P1=7, P2=2, P3=9, P4=9)");
  EXPECT_EQ(tracesAt(2)[2], "  //Cmd=Add(Params=2, Returns=1)");

  controller.clearFrames();
  EXPECT_EQ(call(bexa(), kDispModSendCommand, 1, 2, false, 7, 2, 0, 0, r1, r2, r3, r4), 0);
  // Command 2 has no parameters and four returns, so only the code is written, followed by reads
  // of B+1 to B+4.
  EXPECT_EQ(accesses(), (Accesses{"W64=34", "R65", "R66", "R67", "R68"}));
  // The results of the last command stood in the parameter registers: 9 + 5 and 9 - 5.
  EXPECT_EQ(r1, 14);
  EXPECT_EQ(r2, 4);
}

TEST_F(ListedRegistryTest, WaitPollsUntilTheModuleIsFree) {
  alpha->setBusyTimeUs(30'000);
  uint8_t r = 0;
  const int64_t start = clock.nowUs();
  EXPECT_EQ(call(bexa(), kDispModSendCommand, 1, 1, true, 1, 1, 0, 0, r, r, r, r), 0);
  // The wait polls the byte at 71 (B+7) until the module is free, ending between 30 and 100 ms.
  EXPECT_GE(elapsedMs(start), 30);
  EXPECT_LT(elapsedMs(start), 100);
  EXPECT_FALSE(alpha->busy());
  Accesses wire = accesses();
  EXPECT_GE(std::count(wire.begin(), wire.end(), "R71"), 3);
  EXPECT_EQ(tracesAt(2).back(), "<ModIsBusy: Busy=False");
}

TEST_F(ListedRegistryTest, WaitIsBoundedForAStuckModuleAndABrokenLink) {
  alpha->setStuckBusy(true);
  uint8_t r = 0;
  int64_t start = clock.nowUs();
  // A module that never frees ends the wait after 10 s with 21.
  EXPECT_EQ(call(bexa(), kDispModSendCommand, 1, 1, true, 1, 1, 0, 0, r, r, r, r), 21);
  EXPECT_GE(elapsedMs(start), 10'000);
  EXPECT_LT(elapsedMs(start), 10'100);
  EXPECT_EQ(tracesAt(1).back(), "<ModSendCommand - Error 21 (Comms Error: Timeout awaiting reply)");

  // The link breaks while the module works: the wait ends with the failing read's code.
  alpha->setStuckBusy(false);
  alpha->setBusyTimeUs(50'000);
  int frames = 0;
  controller.clearFrames();
  controller.setFrameLog([&](const std::string&) {
    // The fifth frame cuts the link while the module is busy, and the wait ends with 21 within 10
    // s plus 1.4 s.
    if (++frames == 5) controller.cutLink(true);
  });
  start = clock.nowUs();
  EXPECT_EQ(call(bexa(), kDispModSendCommand, 1, 1, true, 1, 1, 0, 0, r, r, r, r), 21);
  EXPECT_LT(elapsedMs(start), 10'000 + 1'400);
}

TEST_F(ListedRegistryTest, StatusChecksumBusyAndInitialised) {
  uint8_t status = 0, err = 0, presence = 0, sum = 0;
  EXPECT_EQ(call(bexa(), kDispModGetStatus, 2, status, err, presence), 0);
  // Module 2 is at 0x48 (72), and status reads 79, 77 and 78, that is B+7, B+5 and B+6.
  EXPECT_EQ(accesses(), (Accesses{"R79", "R77", "R78"}));
  EXPECT_EQ(status, 0x40);  // restarted at power-up, until B+5 is read
  EXPECT_EQ(err, 112);
  EXPECT_EQ(presence, 0xCA);
  EXPECT_EQ(call(bexa(), kDispModGetStatus, 2, status, err, presence), 0);
  // The second read finds both values cleared.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(call(bexa(), kDispModGetChecksum, 2, sum), 0);
  // The checksum is read from B itself, 72.
  EXPECT_EQ(accesses().back(), "R72");

  EXPECT_FALSE(call<bool>(bexa(), kDispModIsBusy, 1));
  beta->setStuckBusy(true);
  EXPECT_TRUE(call<bool>(bexa(), kDispModIsBusy, 2));
  EXPECT_TRUE(call<bool>(bexa(), kDispModIsInitialised, 2));
  beta->setInitialised(false);
  EXPECT_FALSE(call<bool>(bexa(), kDispModIsInitialised, 2));
  EXPECT_EQ(tracesAt(2).back(), "<ModIsInitialised: Initialised=False");

  controller.cutLink(true);
  // With the link cut, busy reads true and initialised reads false, as for a refused number.
  EXPECT_TRUE(call<bool>(bexa(), kDispModIsBusy, 1));
  EXPECT_FALSE(call<bool>(bexa(), kDispModIsInitialised, 1));
  EXPECT_EQ(call(bexa(), kDispModGetStatus, 1, status, err, presence), 21);
  EXPECT_EQ(tracesAt(1).back(), "<ModGetStatus - Error 21 (Comms Error: Timeout awaiting reply)");
}

TEST_F(ListedRegistryTest, NumbersNamesAndInfo) {
  uint8_t modNum = 0;
  // Modules are found by ident and instance: type 11 instance 1 is module 3 at 0x50, and instance
  // 2 is module 2.
  EXPECT_EQ(call(bexa(), kDispModGetModuleNum, 11, 1, modNum), 0);
  EXPECT_EQ(modNum, 3);
  EXPECT_EQ(call(bexa(), kDispModGetModuleNum, 11, 2, modNum), 0);
  EXPECT_EQ(modNum, 2);
  EXPECT_EQ(call<std::string>(bexa(), kDispModGetModuleName, 0), "(Internal)");
  EXPECT_EQ(call<std::string>(bexa(), kDispModGetModuleName, 40), "???");
  EXPECT_FALSE(info(1).dynamic);
  EXPECT_EQ(info(2).ident, 11);

  uint8_t code = 0, params = 0, returns = 0;
  std::string name;
  EXPECT_EQ(call(bexa(), kDispModGetCommandInfo, 1, 2, code, name, params, returns), 0);
  EXPECT_EQ(code, 34);
  EXPECT_EQ(name, "Read All");
  EXPECT_EQ(params, 0);
  EXPECT_EQ(returns, 4);
  // Command info comes from the definitions, so no frame is sent.
  EXPECT_TRUE(controller.frames().empty());
}

TEST_F(ListedRegistryTest, ErrorTexts) {
  // Code 0 gives an empty text, and an unknown code and an unlisted module give fixed texts.
  // Module 0 gives the result-code texts.
  EXPECT_EQ(call<std::string>(bexa(), kDispModTranslateError, 1, 0), "");
  EXPECT_EQ(call<std::string>(bexa(), kDispModTranslateError, 1, 5),
            "Overheated");  // the first of two with code 5
  EXPECT_EQ(call<std::string>(bexa(), kDispModTranslateError, 1, 99), "[Unknown Error Code]");
  EXPECT_EQ(call<std::string>(bexa(), kDispModTranslateError, 7, 1), "[Invalid Module Number]");
  EXPECT_EQ(call<std::string>(bexa(), kDispModTranslateError, 0, 40), "Error: Invalid Parameter");
}

TEST_F(ListedRegistryTest, LanguageChoosesEveryNameReturnedAfterwards) {
  uint8_t code = 0, params = 0, returns = 0;
  std::string name;
  // After language 1, every returned name takes its Lang1 value where the definition has one.
  ASSERT_EQ(call(bexa(), kDispCCSetLanguage, 1), 0);
  EXPECT_EQ(call<std::string>(bexa(), kDispModGetModuleName, 1), "Alfa");
  EXPECT_EQ(call<std::string>(bexa(), kDispModGetModuleName, 2),
            "Beta");  // no Lang1: the base name
  EXPECT_EQ(call(bexa(), kDispModGetCommandInfo, 1, 1, code, name, params, returns), 0);
  EXPECT_EQ(name, "Addieren");
  EXPECT_EQ(call<std::string>(bexa(), kDispModTranslateError, 1, 5), "Zu heiss");
  // Beyond the nine languages: the base name.
  ASSERT_EQ(call(bexa(), kDispCCSetLanguage, 200), 0);
  EXPECT_EQ(call<std::string>(bexa(), kDispModGetModuleName, 1), "Alpha");
  EXPECT_EQ(call<std::string>(bexa(), kDispModTranslateError, 1, 5), "Overheated");
}

TEST_F(ListedRegistryTest, ModuleNamedLinesFollowANameLookup) {
  uint8_t b = 0;
  // A call on a listed module first raises the name lookup, tagged (Internal), and then its own
  // line, tagged with the module's name.
  EXPECT_EQ(call(bexa(), kDispModGetChecksum, 1, b), 0);
  ASSERT_GE(traces.size(), 2u);
  EXPECT_EQ(traces[0].msg, ">ModGetModuleName()");
  EXPECT_EQ(traces[0].module, "(Internal)");
  EXPECT_EQ(traces[1].msg, ">ModGetChecksum");
  EXPECT_EQ(traces[1].module, "Alpha");

  traces.clear();
  call<bool>(bexa(), kDispModIsBusy, 9);
  ASSERT_EQ(tracesWithModule().size(), 1u);
  EXPECT_EQ(tracesWithModule()[0].module, "???");

  // Below level 2 neither the line nor its lookup is raised.
  call(bexa(), kDispSetDebugLevel, 1);
  traces.clear();
  EXPECT_EQ(call(bexa(), kDispModGetChecksum, 1, b), 0);
  EXPECT_TRUE(traces.empty());
  // Level 4 is set back for the checks that follow.
  call(bexa(), kDispSetDebugLevel, 4);

  controller.clearFrames();
  traces.clear();
  EXPECT_EQ(call(bexa(), kDispModGetModuleCount), 3);
  EXPECT_EQ(tracesAt(2),
            (std::vector<std::string>{">ModGetModuleCount()", "<ModGetModuleCount: Count=3"}));
  traces.clear();
  EXPECT_EQ(call(bexa(), kDispModClearList), 0);
  EXPECT_EQ(tracesAt(2), std::vector<std::string>{">ModClearList()"});
  EXPECT_EQ(call(bexa(), kDispModGetModuleCount), 0);
  // Clearing the list sends nothing and leaves a count of 0.
  EXPECT_TRUE(controller.frames().empty());
}

TEST_F(ListedRegistryTest, LateBoundSendCommand) {
  using automation::Variant;
  automation::Args args{Variant(uint8_t{1}), Variant(uint8_t{1}), Variant::boolean(true),
                        Variant(uint8_t{4}), Variant(uint8_t{3}), Variant(uint8_t{0}),
                        Variant(uint8_t{0}), Variant(uint8_t{0}), Variant(uint8_t{0}),
                        Variant(uint8_t{0}), Variant(uint8_t{0})};
  Variant result;
  // The arguments are module 1, command 1, wait, P1 = 4, P2 = 3, P3, P4, and four returns from
  // index 7. The first return is 4 + 3 = 7.
  ASSERT_FALSE(control->call(0x6003001c, args, &result));
  EXPECT_EQ(result.asByte(), 0);
  EXPECT_EQ(args[7].asByte(), 7);
}

}  // namespace
}  // namespace bexa::test
