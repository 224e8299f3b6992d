// Commands addressed to modules through their registers and to all modules through the common
// block, as they reach the simulated bus and what the simulated modules answer.
#include <gtest/gtest.h>

#include <functional>

#include "buslink/module_commands.h"
#include "module_fixture.h"
#include "tests/support/member_calls.h"

namespace bexa::test {

using ::tavix::test::call;
namespace {

using automation::Variant;

class ModuleCommandTest : public ModuleFixture {};

// Each case expects the parameter writes to B+1 upwards in order and the command write to B last.
// For example, base 64 with two parameters gives W65=7, W66=9, W64=5. A count of six is cut to
// four, both on the wire and in the entry line, and address 253 works the same way through 254 and
// 255.
TEST_F(ModuleCommandTest, SendCommandWritesParametersThenCommand) {
  struct Case {
    const char* name;
    std::function<uint8_t(BexaControl&)> call;
    Accesses wire;
    const char* entry;
  } cases[] = {
      {"two parameters",
       [](BexaControl& b) { return call(b, kDispHLSendCommand, 0x40, 5, 2, 7, 9, 0, 0); },
       {"W65=7", "W66=9", "W64=5"},
       ">HLSendCommand (Addr=64,Cmd=5,ParamCount=2,P1=7,P2=9)"},
      {"no parameter",
       [](BexaControl& b) { return call(b, kDispHLSendCommand, 0x40, 5, 0, 7, 9, 0, 0); },
       {"W64=5"},
       ">HLSendCommand (Addr=64,Cmd=5,ParamCount=0)"},
      {"at most four",
       [](BexaControl& b) { return call(b, kDispHLSendCommand, 8, 1, 6, 1, 2, 3, 4); },
       {"W9=1", "W10=2", "W11=3", "W12=4", "W8=1"},
       ">HLSendCommand (Addr=8,Cmd=1,ParamCount=6,P1=1,P2=2,P3=3,P4=4)"},
      {"common block",
       [](BexaControl& b) { return call(b, kDispHLSendCommand, 253, 0x80, 2, 1, 2, 0, 0); },
       {"W254=1", "W255=2", "W253=128"},
       ">HLSendCommand (Addr=253,Cmd=128,ParamCount=2,P1=1,P2=2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Frames and traces are cleared for each case, so each comparison sees only that case's call.
    controller.clearFrames();
    traces.clear();
    EXPECT_EQ(c.call(bexa()), 0);
    EXPECT_EQ(accesses(), c.wire);
    // The first line from tracesAt(2) is the entry line, which lists P values only up to the count
    // used.
    EXPECT_EQ(tracesAt(2).front(), c.entry);
  }
}

// Cutting the link makes the first parameter write fail with 21. That write goes out five times,
// and neither the second parameter nor the command follows it.
TEST_F(ModuleCommandTest, AFailedParameterWriteNeverWritesTheCommand) {
  controller.cutLink(true);
  EXPECT_EQ(call(bexa(), kDispHLSendCommand, 0x40, 5, 2, 7, 9, 0, 0), 21);
  EXPECT_EQ(accesses(), Accesses(5, "W65=7"));
  EXPECT_EQ(tracesAt(1).back(), "<HLSendCommand - Error 21 (Comms Error: Timeout awaiting reply)");
}

TEST_F(ModuleCommandTest, RegistersBeyondTheBusAreRefused) {
  // Offsets past 255 would wrap round into module 0's registers.
  bool present = true;
  uint8_t b = 0;
  // Base 254 with three parameters would reach 257. The other calls reach 256: through B+6 for
  // presence (250), B+1..B+4 for identity (252) and B+1 for the instance (255). All of them return
  // 40 before any frame is sent.
  EXPECT_EQ(call(bexa(), kDispHLSendCommand, 254, 1, 3, 1, 2, 3, 0), 40);
  EXPECT_EQ(call(bexa(), kDispHLCheckPresence, 250, present), 40);
  // A refused presence check still clears `present`.
  EXPECT_FALSE(present);
  EXPECT_EQ(call(bexa(), kDispHLRequestIdent, 252, b, b, b, b), 40);
  EXPECT_EQ(call<automation::Variant>(bexa(), kDispHLRequestInstance, 255, b).asByte(), 40);
  EXPECT_TRUE(controller.frames().empty());
  EXPECT_EQ(tracesAt(1).front(), "<HLSendCommand - Error 40 (Error: Invalid Parameter)");
}

TEST_F(ModuleCommandTest, PresenceIsTheByte0xCAAtBPlus6) {
  bool present = false;
  // 0x46 is B+6 of base 0x40, so the presence read goes to 70, and any byte other than 0xCA reads
  // as absent.
  controller.bus().write(0x46, 0xCA);
  EXPECT_EQ(call(bexa(), kDispHLCheckPresence, 0x40, present), 0);
  EXPECT_TRUE(present);
  controller.bus().write(0x46, 0xC9);
  EXPECT_EQ(call(bexa(), kDispHLCheckPresence, 0x40, present), 0);
  EXPECT_FALSE(present);
  EXPECT_EQ(accesses(), (Accesses{"R70", "R70"}));
  EXPECT_EQ(tracesAt(2).front(), ">HLCheckPresence (Addr=64)");

  present = true;
  controller.cutLink(true);
  traces.clear();
  EXPECT_EQ(call(bexa(), kDispHLCheckPresence, 0x40, present), 21);
  // A failing read clears `present` as well.
  EXPECT_FALSE(present);
  // The failing read has traced the failure.
  EXPECT_EQ(tracesAt(1), std::vector<std::string>{
                             "<BusReadByte - Error 21 (Comms Error: Timeout awaiting reply)"});
}

TEST_F(ModuleCommandTest, IdentityAndInstanceAreReadStraightAfterTheCommand) {
  TestModule& m = fixedModule(77, 0x48, 5);
  uint8_t ident = 0, major = 0, minor = 0, rev = 0, instance = 0;
  // The identity command 192 is written to B (72) and its answer is read from B+1..B+4. The
  // instance command 193 is answered at B+1 alone. TestModule reports 3, 2, 1 as its version.
  EXPECT_EQ(call(bexa(), kDispHLRequestIdent, 0x48, ident, major, minor, rev), 0);
  EXPECT_EQ((std::vector<int>{ident, major, minor, rev}), (std::vector<int>{77, 3, 2, 1}));
  EXPECT_EQ(accesses(), (Accesses{"W72=192", "R73", "R74", "R75", "R76"}));

  controller.clearFrames();
  Variant r = call<automation::Variant>(bexa(), kDispHLRequestInstance, 0x48, instance);
  EXPECT_EQ(r.type(), automation::VarType::Byte);
  EXPECT_EQ(r.asByte(), 0);
  EXPECT_EQ(instance, 5);
  EXPECT_EQ(accesses(), (Accesses{"W72=193", "R73"}));
  EXPECT_EQ(m.commands().size(), 2u);

  // A read that fails stops the sequence with its code.
  controller.clearFrames();
  int frames = 0;
  // The third frame is R74, and the replies after it are dropped, so the sequence stops at R74
  // with 21. R75 and R76 are never sent, which leaves seven accesses in all.
  controller.setFrameLog([&](const std::string&) {
    if (++frames == 3) controller.dropReplies(5);
  });
  EXPECT_EQ(call(bexa(), kDispHLRequestIdent, 0x48, ident, major, minor, rev), 21);
  EXPECT_EQ(accesses().back(), "R74");
  EXPECT_EQ(accesses().size(), 7u);
}

// Each common command writes its parameters to 254 and 255 and its own code to 253: 254 for the
// language, 253 for the configuration, 252 to disconnect, 251 to set a base and 250 to clear the
// bases. A base address packs as instance*32 + base/8, so 1*32 + 0xB8/8 = 55 and 2*32 + 0x48/8 =
// 73.
TEST_F(ModuleCommandTest, CommonCommandsGoToTheCommonBlock) {
  struct Case {
    const char* name;
    std::function<uint8_t(BexaControl&)> call;
    Accesses wire;
  } cases[] = {
      {"CCSetLanguage",
       [](BexaControl& b) { return call(b, kDispCCSetLanguage, 2); },
       {"W254=2", "W253=254"}},
      {"CCSystemConfig",
       [](BexaControl& b) { return call(b, kDispCCSystemConfig, 3); },
       {"W254=3", "W253=253"}},
      {"CCDisconnect", [](BexaControl& b) { return call(b, kDispCCDisconnect); }, {"W253=252"}},
      {"CCSetBaseAddress",
       [](BexaControl& b) { return call(b, kDispCCSetBaseAddress, 131, 1, 0xB8); },
       {"W254=131", "W255=55", "W253=251"}},
      {"CCSetBaseAddress packs",
       [](BexaControl& b) { return call(b, kDispCCSetBaseAddress, 7, 2, 0x48); },
       {"W254=7", "W255=73", "W253=251"}},
      {"CCClearBaseAddresses",
       [](BexaControl& b) { return call(b, kDispCCClearBaseAddresses); },
       {"W253=250"}},
      {"CCSendCommonCmd",
       [](BexaControl& b) { return call(b, kDispCCSendCommonCmd, 0x80, 1, 2); },
       {"W254=1", "W255=2", "W253=128"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    controller.clearFrames();
    traces.clear();
    EXPECT_EQ(c.call(bexa()), 0);
    EXPECT_EQ(accesses(), c.wire);
    // Their trace is that of the HLSendCommand they make.
    EXPECT_EQ(tracesAt(2).front().rfind(">HLSendCommand (Addr=253,", 0), 0u);
  }
}

// Instance 8 would pack past a byte (8*32 = 256), and 0x44 is not a multiple of 8. Both are
// refused with 40 before any frame or trace line.
TEST_F(ModuleCommandTest, BaseAddressRefusesWhatCannotBePacked) {
  EXPECT_EQ(call(bexa(), kDispCCSetBaseAddress, 131, 8, 0xB8), 40);
  EXPECT_EQ(call(bexa(), kDispCCSetBaseAddress, 131, 1, 0x44), 40);
  EXPECT_TRUE(controller.frames().empty());
  EXPECT_TRUE(traces.empty());
}

TEST_F(ModuleCommandTest, BaseAddressSleepsWithoutPumping) {
  bool timerRan = false;
  // The timer falls due within the sleep, so the fact that it has not run shows the sleep does not
  // run the loop's timers.
  loop.callAt(clock.nowUs() + 10'000, [&] { timerRan = true; });
  const int64_t start = clock.nowUs();
  EXPECT_EQ(call(bexa(), kDispCCSetBaseAddress, 131, 1, 0xB8), 0);
  EXPECT_GE(elapsedMs(start), 50);
  EXPECT_FALSE(timerRan);
  // It sleeps after a failed command too.
  controller.cutLink(true);
  const int64_t failedStart = clock.nowUs();
  EXPECT_EQ(call(bexa(), kDispCCSetBaseAddress, 131, 1, 0xB8), 21);
  // The failed command's own time, at least 1300 ms here, comes before the 50 ms sleep.
  EXPECT_GE(elapsedMs(failedStart), 1300 + 50);
}

TEST_F(ModuleCommandTest, LanguageChangesOnlyWhenTheCommandSucceeds) {
  EXPECT_EQ(call(bexa(), kDispCCSetLanguage, 3), 0);
  EXPECT_EQ(threadState().languageIndex, 3);
  controller.cutLink(true);
  EXPECT_EQ(call(bexa(), kDispCCSetLanguage, 1), 21);
  // The language index changes only when the command returns 0, so after the failure it keeps 3.
  EXPECT_EQ(threadState().languageIndex, 3);
}

TEST_F(ModuleCommandTest, LateBoundCallsWriteTheirOutputs) {
  fixedModule(77, 0x48, 5);
  automation::Args args{Variant(uint8_t{0x48}), Variant(uint8_t{0})};
  Variant result;
  // Late-bound calls by dispatch number return false here. They put the result code in `result`
  // and write output parameters back into `args`, such as the instance 5 into args[1].
  ASSERT_FALSE(control->call(0x60030018, args, &result));  // HLRequestInstance
  EXPECT_EQ(result.asByte(), 0);
  EXPECT_EQ(args[1].asByte(), 5);

  args = {Variant(uint8_t{0x48}), Variant::boolean(false)};
  ASSERT_FALSE(control->call(0x6003002c, args, &result));  // HLCheckPresence
  EXPECT_TRUE(args[1].asBool());
}

}  // namespace
}  // namespace bexa::test
