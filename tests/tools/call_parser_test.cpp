/*
 * Tests the three parsing steps of tavixctl. splitCall breaks a call's text into a name, an
 * optional "=" write marker and quoted or bare tokens. prepareCall matches the name against a
 * control's type info and converts the tokens to the declared parameter types. convertArgument
 * turns a single token into a typed value. The two describe() overloads flatten each result into a
 * short string, so every table row is checked against one expected text, and a failure is checked
 * by the start of the reason written through the out-parameter.
 */
#include "tools/tavixctl/call_parser.h"

#include <gtest/gtest.h>

#include "automation/host_kit.h"
#include "tests/tools/fake_control.h"

namespace tavixctl {
namespace {

using automation::InvokeKind;

// "Byte:16 String:a b" for the arguments of a prepared call.
std::string describe(const automation::Args& args) {
  std::string text;
  for (const auto& a : args) {
    // The space goes only between entries, so an empty Args describes as "", which is what the
    // "Show" and "CommPort" cases expect.
    if (!text.empty()) text += " ";
    // Each value shows as type name, colon, text; for example, Byte 16 followed by String "a b"
    // gives "Byte:16 String:a b".
    text += std::string(automation::typeName(a.type())) + ":" + a.text();
  }
  return text;
}

// Quoted tokens are wrapped in quotes and bare ones in brackets, so a quoted "12" stays distinct
// from a bare 12, and an empty bare value shows as "[]". A write shows as " =" after the name.
std::string describe(const CallText& call) {
  std::string text = call.name + (call.isWrite ? " =" : "");
  for (const auto& t : call.args) text += t.quoted ? " \"" + t.text + "\"" : " [" + t.text + "]";
  return text;
}

// One row of the split table; `good` decides whether `expected` is a describe() text or the start
// of the failure reason.
struct SplitCase {
  const char* call;
  const char* expected;  // describe() of the split, or the start of the reason
  bool good;
};

TEST(SplitCall, SplitsNameArgumentsQuotesAndWrites) {
  const SplitCase cases[] = {
      {"BusWriteByte 16 85", "BusWriteByte [16] [85]", true},
      {"  Echo   \"a b\"  ", "Echo \"a b\"", true},
      {"Echo \"\"", "Echo \"\"", true},
      {R"(Echo "say \"hi\" \\o/")", R"(Echo "say "hi" \o/")", true},
      {"Echo C:\\dir", "Echo [C:\\dir]", true},
      {"CommPort", "CommPort", true},
      {"CommPort=3", "CommPort = [3]", true},
      {"CommPortSettings=\"9600,n,8,1\"", "CommPortSettings = \"9600,n,8,1\"", true},
      {"Text=", "Text = []", true},
      {"", "empty call", false},
      {"   ", "empty call", false},
      {"Echo \"abc", "a quote is not closed", false},
      {"Echo ab\"c\"", "a quote inside an argument", false},
      {"Echo \"a\"b", "no space after a closing quote", false},
      {"=3", "a call starts with a member name", false},
      {"Bus-Write 1", "\"Bus-\" is no member name", false},
      {"CommPort=1 2", "a property takes one value", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    std::string why;
    auto call = splitCall(c.call, &why);
    // ASSERT ends the whole test on a wrong outcome, so *call is never read from an empty
    // optional.
    ASSERT_EQ(call.has_value(), c.good) << why;
    // The reason is compared by prefix: rfind(x, 0) is 0 only when why starts with x, so a reason
    // may carry more detail after it.
    if (c.good)
      EXPECT_EQ(describe(*call), c.expected);
    else
      EXPECT_EQ(why.rfind(c.expected, 0), 0u) << why;
  }
}

// Members start in declaration order: host_ first, because control_ is built on its site; type_ is
// taken from control_ after that.
class PrepareCall : public ::testing::Test {
 protected:
  automation::VirtualHost host_;
  test::FakeControl control_{host_.site};
  const automation::TypeInfo& type_ = control_.typeInfo();
};

struct PrepareCase {
  const char* call;
  const char* member;
  InvokeKind kind;
  const char* args;
};

// Member names match regardless of case ("writebyte", "commport=3"), and the prepared call carries
// the declared spelling. A bare 12 given to a String parameter becomes the text "12".
TEST_F(PrepareCall, ConvertsArgumentsToTheDeclaredTypes) {
  const PrepareCase cases[] = {
      {"writebyte 16 85", "WriteByte", InvokeKind::Method, "Byte:16 Byte:85"},
      // Left-out in/out parameters go as empty values of their type.
      {"Lookup 3", "Lookup", InvokeKind::Method, "Byte:3 Byte:0 String:"},
      {"Lookup 3 7", "Lookup", InvokeKind::Method, "Byte:3 Byte:7 String:"},
      {"Lookup 3 7 \"x y\"", "Lookup", InvokeKind::Method, "Byte:3 Byte:7 String:x y"},
      // A trailing optional parameter is left to the dispatch layer.
      {"Configure 5", "Configure", InvokeKind::Method, "Byte:5"},
      {"Configure 5 false", "Configure", InvokeKind::Method, "Byte:5 Boolean:False"},
      {"Configure 5 TRUE", "Configure", InvokeKind::Method, "Byte:5 Boolean:True"},
      {"Echo \"a b\"", "Echo", InvokeKind::Method, "String:a b"},
      {"Echo 12", "Echo", InvokeKind::Method, "String:12"},
      {"Show", "Show", InvokeKind::Method, ""},
      {"CommPort", "CommPort", InvokeKind::PropertyGet, ""},
      {"commport=3", "CommPort", InvokeKind::PropertyPut, "Integer:3"},
      // Refusing a read-only property is the control's answer, not ours.
      {"State=1", "State", InvokeKind::PropertyPut, "Byte:1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    std::string why;
    auto call = prepareCall(type_, c.call, &why);
    ASSERT_TRUE(call) << why;
    EXPECT_EQ(call->member->name, c.member);
    EXPECT_EQ(call->kind, c.kind);
    EXPECT_EQ(describe(call->args), c.args);
    // source keeps the call text exactly as given, lower case included.
    EXPECT_EQ(call->source, std::string(c.call));
  }
}

// Reasons are checked by prefix. "Configure" with no arguments names its first missing parameter,
// Addr. 300 is out of a Byte's 0..255 range, so it gives Overflow. "CommPort=" is a conversion
// error on an empty value, not a missing value.
TEST_F(PrepareCall, RefusesBadCallsWithAReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"Nothing 1", "no member named Nothing"},
      {"WriteByte 16", "missing argument Data (Byte)"},
      {"Configure", "missing argument Addr (Byte)"},
      {"WriteByte 1 2 3", "too many arguments: WriteByte(Addr, Data) takes 2, 3 given"},
      {"WriteByte 300 1", "argument Addr: \"300\" is no Byte (Overflow)"},
      {"WriteByte x 1", "argument Addr: \"x\" is no Byte (Type mismatch)"},
      {"Configure 1 maybe", "argument bFast: \"maybe\" is no Boolean"},
      {"CommPort 3", "CommPort is a property: read it as CommPort, write it as CommPort=value"},
      {"WriteByte=3", "WriteByte is a method, not a property"},
      {"CommPort=abc", "value of CommPort: \"abc\" is no Integer"},
      {"CommPort=", "value of CommPort: \"\" is no Integer"},
      {"Echo \"a", "a quote is not closed"},
  };
  for (const auto& [text, reason] : cases) {
    SCOPED_TRACE(text);
    std::string why;
    EXPECT_FALSE(prepareCall(type_, text, &why));
    EXPECT_EQ(why.rfind(reason, 0), 0u) << why;
  }
}

// For VarType::Any, a bare token's form chooses the type: a whole number becomes Long, a decimal
// becomes Double, true becomes Boolean True, and anything else becomes String. A quoted token
// always stays String.
TEST(ConvertArgument, UntypedParametersTakeNumbersBooleansAndTexts) {
  const std::pair<Token, const char*> cases[] = {
      {{"12", false}, "Long:12"},        {{"1.5", false}, "Double:1.5"},
      {{"true", false}, "Boolean:True"}, {{"abc", false}, "String:abc"},
      {{"12", true}, "String:12"},       {{"True", true}, "String:True"},
  };
  for (const auto& [token, expected] : cases) {
    std::string why;
    auto v = convertArgument(token, automation::VarType::Any, &why);
    ASSERT_TRUE(v) << why;
    // {*v} builds a one-element Args, so the Args overload of describe() can be reused.
    EXPECT_EQ(describe({*v}), expected);
  }
}

}  // namespace
}  // namespace tavixctl
