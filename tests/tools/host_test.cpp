/*
 * Tests runTavixctl in process on FakeControl: options, preparing calls, the run loop, output
 * format and exit status. Each test passes arguments and standard-input text, captures both output
 * streams as strings, and checks the status, the text and the fake's static counters. The statuses
 * seen are 0 on success, 1 when a call or the control's creation fails, 2 for bad command lines or
 * calls, 128 plus the signal number after a signal, and 141 when output goes away.
 */
#include "tools/tavixctl/host.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sstream>

#include "tests/tools/fake_control.h"

namespace tavixctl {
namespace {

using test::FakeControl;
using test::kFakeProgId;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class Host : public ::testing::Test {
 protected:
  // Registers the fake control and clears its static counters before every test.
  void SetUp() override {
    test::registerFakeControl();
    FakeControl::resetCounters();
  }

  // Runs tavixctl on the fake control.
  Outcome run(std::vector<std::string> args, const std::string& input = "") {
    // Prepended, so a test's own --control given later takes over, as the uncreatable-control test
    // needs.
    args.insert(args.begin(), {"--control", kFakeProgId});
    std::istringstream in(input);
    std::ostringstream out, err;
    int status = runTavixctl(args, {in, out, err});
    return {status, out.str(), err.str()};
  }

  static bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
};

// Each event line prints before its call's result line, and by-reference outputs follow the return
// value as Name=value; 48+16+85 gives 149.
TEST_F(Host, RunsEveryCallAndEndsTheControl) {
  auto r = run({"WriteByte 16 85", "Lookup 3"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "OnDebug 4 (Internal) >48,16,85,149\n"
            "WriteByte -> 0\n"
            "Lookup -> 0 Count=4 SName=\"Board 3\"\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(FakeControl::callsRun, 2);
  EXPECT_EQ(FakeControl::terminated, 1);
}

// The failing call sets status 1 and prints its error on standard output, but later calls still
// run.
TEST_F(Host, AnAutomationErrorFailsTheRunButTheOtherCallsStillRun) {
  auto r = run({"Refuse", "Echo x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Refuse -> Error 6 (Overflow)\nEcho -> \"x\"\n");
  EXPECT_EQ(FakeControl::terminated, 1);
}

// Every call is prepared before any runs, so the first, valid call does not run either and every
// bad call is reported. The control is still created and ended once.
TEST_F(Host, ABadCallRunsNothingAndNamesEveryProblem) {
  auto r = run({"WriteByte 16 85", "WriteByte 300 1", "Bogus", "Echo \"open"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(contains(r.err, "call \"WriteByte 300 1\": argument Addr: \"300\" is no Byte"))
      << r.err;
  EXPECT_TRUE(contains(r.err, "call \"Bogus\": no member named Bogus")) << r.err;
  EXPECT_TRUE(contains(r.err, "call \"Echo \"open\": a quote is not closed")) << r.err;
  EXPECT_TRUE(contains(r.err, "nothing was run")) << r.err;
  EXPECT_EQ(FakeControl::callsRun, 0);
  EXPECT_EQ(FakeControl::terminated, 1);
}

// "-" reads the script from standard input. Comments, blank lines and surrounding blanks, \r
// included, are dropped, and command-line calls run first.
TEST_F(Host, ScriptCallsRunAfterTheCommandLineCalls) {
  auto r = run({"--script", "-", "Echo first"},
               "# a comment\n\n  WriteByte 1 2  \r\nEcho \"a b\"\n   # indented comment\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Echo -> \"first\"\n"
            "OnDebug 4 (Internal) >48,1,2,51\n"
            "WriteByte -> 0\n"
            "Echo -> \"a b\"\n");
}

TEST_F(Host, ABadScriptLineRunsNothing) {
  auto r = run({"--script", "-", "Echo first"}, "Echo ok\nWriteByte 1\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(contains(r.err, "call \"WriteByte 1\": missing argument Data")) << r.err;
}

// --port takes effect before the first call, so CommPort reads 3. The trace warning still leaves
// status 0.
TEST_F(Host, PortAndTraceAreSetBeforeTheCalls) {
  auto r = run({"--port", "3", "--trace", "2", "CommPort"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "CommPort -> 3\n");
  // The fake control has no trace level of its own.
  EXPECT_TRUE(contains(r.err, "warning")) << r.err;
}

// Prints each member's id, kind and signature, and runs none of the given calls. The "\n" after
// Show() checks that a method without a result has no "->" part.
TEST_F(Host, ListsMembersAndEventsWithoutRunningAnything) {
  auto r = run({"--list", "WriteByte 1 2"});
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* line : {
           "0x60030002 method Lookup(Code: Byte, Count: Byte in/out, SName: String in/out) -> Byte",
           "0x60030003 method Configure(Addr: Byte, bFast: Boolean optional = True) -> Byte",
           "0x60030005 method Show()\n",
           "0x68030000 property CommPort: Integer read/write",
           "0x68030001 property State: Byte read-only",
           "1 event OnDebug(Level: Byte, SModule: String, SMsg: String)",
           "2 event OnMSRQ()",
       })
    EXPECT_TRUE(contains(r.out, line)) << line << "\n" << r.out;
  EXPECT_EQ(FakeControl::callsRun, 0);
}

// The status is 128 plus the signal number; SIGINT (2), for example, gives 130. The interrupted
// call still reports its result, and "Echo b" never runs.
TEST_F(Host, ASignalStopsAfterTheCurrentCallAndEndsTheControl) {
  const std::pair<int, int> cases[] = {
      {SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}, {SIGQUIT, 131}};
  for (auto [signal, status] : cases) {
    FakeControl::resetCounters();
    auto r = run({"Echo a", "Interrupt " + std::to_string(signal), "Echo b"});
    EXPECT_EQ(r.status, status);
    EXPECT_EQ(r.out, "Echo -> \"a\"\nInterrupt -> 0\n");
    EXPECT_EQ(FakeControl::callsRun, 2);
    EXPECT_EQ(FakeControl::terminated, 1);
  }
}

// A stream whose writes fail once it has taken `room` bytes, as standard output does once the
// reader of its pipe has gone.
class ClosingBuffer : public std::streambuf {
 public:
  explicit ClosingBuffer(size_t room) : room_(room) {}

 protected:
  // No put area is ever set, so every character arrives here; once room_ reaches 0, returning eof
  // makes the stream fail.
  int_type overflow(int_type c) override {
    if (room_ == 0) return traits_type::eof();
    --room_;
    return traits_type::not_eof(c);
  }

 private:
  size_t room_;
};

TEST_F(Host, OutputThatGoesAwayStopsAfterTheCurrentCallAndEndsTheControl) {
  // The room holds exactly the first result line, so writing the second line fails.
  ClosingBuffer buffer(std::string("Echo -> \"a\"\n").size());
  std::ostream out(&buffer);
  std::istringstream in;
  std::ostringstream err;
  const int status =
      runTavixctl({"--control", kFakeProgId, "Echo a", "Echo b", "Echo c"}, {in, out, err});
  // The second Echo ran but its line could not be written, and the third never ran.
  EXPECT_EQ(status, 141);
  EXPECT_EQ(FakeControl::callsRun, 2);
  EXPECT_EQ(FakeControl::terminated, 1);
  EXPECT_TRUE(contains(err.str(), "standard output went away")) << err.str();
}

// Each problem is followed by the usage text, with status 2 and no call run.
TEST_F(Host, CommandLineProblemsGiveUsage) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--script", "/nonexistent/calls.txt"}, "cannot read script /nonexistent/calls.txt"},
      {{"--control", "nosuch"}, "unknown control nosuch"},
  };
  for (const auto& [args, problem] : cases) {
    auto r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, problem)) << r.err;
    EXPECT_TRUE(contains(r.err, "usage: tavixctl")) << r.err;
    EXPECT_EQ(FakeControl::callsRun, 0);
  }
}

TEST_F(Host, HelpPrintsUsage) {
  auto r = run({"--help", "Bogus"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(contains(r.out, "usage: tavixctl"));
}

// --simulate is refused with status 2 for a control that has no simulated device.
TEST_F(Host, AControlWithoutASimulatedDeviceCannotBeSimulated) {
  auto r = run({"--simulate", "Echo x"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(contains(r.err, "no simulated device for control Fake.FakeControl")) << r.err;
  EXPECT_EQ(FakeControl::callsRun, 0);
}

// A control that cannot be created gives status 1 and its automation error, 429.
TEST_F(Host, AControlThatCannotBeCreatedIsReported) {
  auto r = run({"--control", "No.SuchControl", "Anything"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.err, "cannot create No.SuchControl: Error 429")) << r.err;
}

// The variable is cleared before and after the run, so it carries nothing into or out of this
// test.
TEST_F(Host, SettingsFileIsPublishedToTheEnvironment) {
  unsetenv("TAVIX_SETTINGS_FILE");
  auto r = run({"--settings", "/tmp/tavixctl-test.ini", "Echo x"});
  EXPECT_EQ(r.status, 0) << r.err;
  const char* value = std::getenv("TAVIX_SETTINGS_FILE");
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "/tmp/tavixctl-test.ini");
  unsetenv("TAVIX_SETTINGS_FILE");
}

}  // namespace
}  // namespace tavixctl
