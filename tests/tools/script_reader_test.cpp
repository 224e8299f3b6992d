/*
 * Tests readCalls and readScript. Script lines become calls after comments, blank lines and
 * surrounding blanks are dropped. A line holding a control character, or longer than
 * kMaxScriptLine, is refused with its 1-based number, and reading stops there.
 */
#include "tools/tavixctl/script_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

namespace tavixctl {
namespace {

// An endless stream of one byte (as /dev/zero is of NULs) that counts what was taken from it.
class EndlessBuffer : public std::streambuf {
 public:
  explicit EndlessBuffer(char byte) : byte_(byte) {}
  size_t taken = 0;

 protected:
  // Peeks without taking a byte; only uflow() counts what the reader consumes. Neither ever
  // returns eof, so only the reader's own limits can end the read.
  int_type underflow() override { return traits_type::to_int_type(byte_); }
  int_type uflow() override {
    ++taken;
    return traits_type::to_int_type(byte_);
  }

 private:
  char byte_;
};

TEST(ScriptReader, AnEndlessScriptEndsAtItsFirstLineHavingReadOnlyThatLine) {
  const std::pair<char, const char*> cases[] = {
      {'\0', "line 1 is not text"},
      {'a', "line 1 is longer than 65536 bytes"},
  };
  for (const auto& [byte, problem] : cases) {
    EndlessBuffer buffer(byte);
    std::istream in(&buffer);
    std::vector<std::string> calls;
    std::string why;
    EXPECT_FALSE(readCalls(in, &calls, &why));
    EXPECT_EQ(why.rfind(problem, 0), 0u) << why;
    // Taking at most kMaxScriptLine + 1 bytes shows that the reader gave up at the first line's
    // limit.
    EXPECT_LE(buffer.taken, kMaxScriptLine + 1);
    EXPECT_TRUE(calls.empty());
  }
}

TEST(ScriptReader, NamesTheLineThatCannotBeACall) {
  // One byte over the limit.
  const std::string longLine(kMaxScriptLine + 1, 'x');
  const std::pair<std::string, const char*> cases[] = {
      {"Echo a\n# note\nEcho \x01\x02\xff\n", "line 3 is not text"},
      {std::string("Echo a\n\0\0\0\n", 11), "line 2 is not text"},
      {"Echo a\n\x7f\x45LF\n", "line 2 is not text"},
      {"Echo a\r\n\r\n" + longLine + "\n", "line 3 is longer than 65536 bytes"},
  };
  for (const auto& [text, problem] : cases) {
    std::istringstream in(text);
    std::vector<std::string> calls;
    std::string why;
    EXPECT_FALSE(readCalls(in, &calls, &why));
    EXPECT_EQ(why.rfind(problem, 0), 0u) << why;
  }
}

TEST(ScriptReader, ReadsCallsUpToTheLongestLine) {
  // Exactly kMaxScriptLine bytes, on a last line with no newline, is still accepted. The trailing
  // tab and \r are trimmed, and UTF-8 text passes.
  const std::string longest = "Echo " + std::string(kMaxScriptLine - 5, 'y');
  std::istringstream in("# comment\n\n  Echo a\t\r\nEcho \"\xc3\xa9t\xc3\xa9\"\n" + longest);
  std::vector<std::string> calls;
  std::string why;
  ASSERT_TRUE(readCalls(in, &calls, &why)) << why;
  EXPECT_EQ(calls, (std::vector<std::string>{"Echo a", "Echo \"\xc3\xa9t\xc3\xa9\"", longest}));
}

TEST(ScriptReader, ADeviceThatNeverEndsIsRefusedByName) {
  std::istringstream unused;
  std::vector<std::string> calls;
  std::string why;
  // A path is opened directly, and the passed stream is not read. /dev/zero is refused at its
  // first line.
  EXPECT_FALSE(readScript("/dev/zero", unused, &calls, &why));
  EXPECT_EQ(why, "script /dev/zero: line 1 is not text (it holds a control character)");
  // A directory cannot be read as a script.
  EXPECT_FALSE(readScript("/", unused, &calls, &why));
  EXPECT_EQ(why, "cannot read script /");
}

}  // namespace
}  // namespace tavixctl
