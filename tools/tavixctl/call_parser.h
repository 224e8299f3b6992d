// A CALL as the user writes it, and its conversion against the member it names.
//
//   CALL             meaning
//   Name a1 a2 ...   method Name with arguments, separated by spaces
//   Name "a b"       a text argument with spaces ("" is an empty text; \" and \\ inside quotes)
//   Name             a method without arguments, or a property read
//   Name=value       a property write (value may be quoted)
//
// Arguments are converted to the declared types of the member's parameters. In/out parameters
// may be left out (they are passed as an empty value of their type), and so may optional ones
// (the dispatch layer fills in their defaults). When fewer arguments are given than the member
// has input parameters, they fill the input parameters in order and skip the in/out ones.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/dispatch.h"

namespace tavixctl {

struct Token {
  std::string text;
  bool quoted = false;
};

struct CallText {
  std::string name;
  bool isWrite = false;  // Name=value; the value is args[0]
  std::vector<Token> args;
};

// Splits a CALL; on a syntax error returns nothing and says why.
std::optional<CallText> splitCall(std::string_view text, std::string* why);

// Converts one argument text to `type`; on failure returns nothing and says why.
std::optional<automation::Variant> convertArgument(const Token& arg, automation::VarType type,
                                                   std::string* why);

struct PreparedCall {
  std::string source;                              // the CALL as given
  const automation::MemberInfo* member = nullptr;  // lives as long as the control
  automation::InvokeKind kind = automation::InvokeKind::Method;
  automation::Args args;
};

// Checks a CALL against a control's members and converts its arguments. On failure returns
// nothing and says why (without naming the call; the caller does).
std::optional<PreparedCall> prepareCall(const automation::TypeInfo& type, std::string_view text,
                                        std::string* why);

}  // namespace tavixctl
