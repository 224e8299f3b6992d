#include "tools/tavixctl/call_parser.h"

#include <cctype>

#include "tools/tavixctl/text_util.h"

namespace tavixctl {
namespace {

using automation::MemberInfo;
using automation::MemberKind;
using automation::ParamInfo;
using automation::Variant;
using automation::VarType;

bool isSpace(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Reads one token at `pos` (which is not a space); advances `pos` past it.
std::optional<Token> readToken(std::string_view text, size_t& pos, std::string* why) {
  Token token;
  if (text[pos] != '"') {
    size_t start = pos;
    while (pos < text.size() && !isSpace(text[pos])) {
      if (text[pos] == '"') {
        *why = "a quote inside an argument: put the whole argument in quotes";
        return std::nullopt;
      }
      ++pos;
    }
    token.text = text.substr(start, pos - start);
    return token;
  }
  token.quoted = true;
  ++pos;
  while (pos < text.size() && text[pos] != '"') {
    char c = text[pos++];
    if (c == '\\' && pos < text.size() && (text[pos] == '"' || text[pos] == '\\')) c = text[pos++];
    token.text += c;
  }
  if (pos >= text.size()) {
    *why = "a quote is not closed";
    return std::nullopt;
  }
  ++pos;
  if (pos < text.size() && !isSpace(text[pos])) {
    *why = "no space after a closing quote";
    return std::nullopt;
  }
  return token;
}

std::optional<std::vector<Token>> tokenize(std::string_view text, std::string* why) {
  std::vector<Token> tokens;
  size_t pos = 0;
  while (true) {
    while (pos < text.size() && isSpace(text[pos])) ++pos;
    if (pos >= text.size()) return tokens;
    auto token = readToken(text, pos, why);
    if (!token) return std::nullopt;
    tokens.push_back(std::move(*token));
  }
}

bool isNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string describeParams(const MemberInfo& m) {
  std::string text;
  for (const auto& p : m.params) {
    if (!text.empty()) text += ", ";
    text += p.name;
    if (p.byRef) text += " in/out";
    if (p.optional) text += " optional";
  }
  return m.name + "(" + text + ")";
}

// Which parameter each given argument goes to (index into m.params).
std::vector<size_t> assignArguments(const MemberInfo& m, size_t given) {
  std::vector<size_t> inputs;
  for (size_t i = 0; i < m.params.size(); ++i)
    if (!m.params[i].byRef) inputs.push_back(i);
  if (given <= inputs.size()) {
    inputs.resize(given);
    return inputs;
  }
  std::vector<size_t> positional(given);
  for (size_t i = 0; i < given; ++i) positional[i] = i;
  return positional;
}

std::optional<PreparedCall> prepareMethod(const MemberInfo& m, const CallText& call,
                                          std::string* why) {
  if (call.args.size() > m.params.size()) {
    *why = "too many arguments: " + describeParams(m) + " takes " +
           std::to_string(m.params.size()) + ", " + std::to_string(call.args.size()) + " given";
    return std::nullopt;
  }
  auto target = assignArguments(m, call.args.size());
  std::vector<std::optional<Variant>> values(m.params.size());
  for (size_t a = 0; a < call.args.size(); ++a) {
    const ParamInfo& p = m.params[target[a]];
    std::string problem;
    values[target[a]] = convertArgument(call.args[a], p.type, &problem);
    if (!values[target[a]]) {
      *why = "argument " + p.name + ": " + problem;
      return std::nullopt;
    }
  }
  // Omitted parameters: in/out ones take an empty value, optional ones their default, and
  // trailing optional ones are left to the dispatch layer.
  size_t passed = 0;
  for (size_t i = 0; i < m.params.size(); ++i) {
    const ParamInfo& p = m.params[i];
    if (values[i] || p.byRef) {
      passed = i + 1;
    } else if (!p.optional) {
      *why = "missing argument " + p.name + " (" + automation::typeName(p.type) +
             "): " + describeParams(m);
      return std::nullopt;
    }
  }
  PreparedCall prepared;
  prepared.member = &m;
  prepared.kind = automation::InvokeKind::Method;
  for (size_t i = 0; i < passed; ++i) {
    const ParamInfo& p = m.params[i];
    if (values[i])
      prepared.args.push_back(std::move(*values[i]));
    else if (p.optional && !p.defaultValue.isEmpty())
      prepared.args.push_back(p.defaultValue);
    else
      prepared.args.push_back(Variant::zeroOf(p.type));
  }
  return prepared;
}

std::optional<PreparedCall> prepareProperty(const MemberInfo& m, const CallText& call,
                                            std::string* why) {
  PreparedCall prepared;
  prepared.member = &m;
  if (!call.isWrite) {
    if (!call.args.empty()) {
      *why = m.name + " is a property: read it as " + m.name + ", write it as " + m.name + "=value";
      return std::nullopt;
    }
    if (!m.canGet) {
      *why = "property " + m.name + " cannot be read";
      return std::nullopt;
    }
    prepared.kind = automation::InvokeKind::PropertyGet;
    return prepared;
  }
  // A read-only property is still written: the refusal is the control's own answer.
  std::string problem;
  auto value = convertArgument(call.args[0], m.type, &problem);
  if (!value) {
    *why = "value of " + m.name + ": " + problem;
    return std::nullopt;
  }
  prepared.kind = automation::InvokeKind::PropertyPut;
  prepared.args.push_back(std::move(*value));
  return prepared;
}

}  // namespace

std::optional<CallText> splitCall(std::string_view text, std::string* why) {
  text = trim(text);
  size_t end = 0;
  while (end < text.size() && isNameChar(text[end])) ++end;
  if (end == 0) {
    *why = text.empty() ? "empty call" : "a call starts with a member name";
    return std::nullopt;
  }
  CallText call;
  call.name = text.substr(0, end);
  std::string_view rest = text.substr(end);
  if (!rest.empty() && rest.front() == '=') {
    call.isWrite = true;
    rest.remove_prefix(1);
  } else if (!rest.empty() && !isSpace(rest.front())) {
    *why = "\"" + std::string(text.substr(0, end + 1)) + "\" is no member name";
    return std::nullopt;
  }
  auto tokens = tokenize(rest, why);
  if (!tokens) return std::nullopt;
  if (call.isWrite) {
    // "Name=" writes an empty value; a text with spaces needs quotes.
    if (tokens->size() > 1) {
      *why = "a property takes one value (put a text with spaces in quotes)";
      return std::nullopt;
    }
    if (tokens->empty()) tokens->push_back({});
  }
  call.args = std::move(*tokens);
  return call;
}

std::optional<Variant> convertArgument(const Token& arg, VarType type, std::string* why) {
  if (type == VarType::Str) return Variant(arg.text);
  if (equalsNoCase(arg.text, "True") || equalsNoCase(arg.text, "False")) {
    bool value = equalsNoCase(arg.text, "True");
    if (type == VarType::Bool || (type == VarType::Any && !arg.quoted))
      return Variant::boolean(value);
  }
  if (type == VarType::Any) {
    // An untyped parameter takes a number as a number and anything else as a text.
    if (!arg.quoted) {
      if (auto d = Variant(arg.text).to(VarType::R8)) {
        auto i = d->to(VarType::I4);
        if (i && i->asI4() == d->asR8()) return i;
        return d;
      }
    }
    return Variant(arg.text);
  }
  automation::Error err;
  auto value = Variant(arg.text).to(type, &err);
  if (!value) {
    *why = "\"" + arg.text + "\" is no " + automation::typeName(type);
    if (!err.description.empty()) *why += " (" + err.description + ")";
  }
  return value;
}

std::optional<PreparedCall> prepareCall(const automation::TypeInfo& type, std::string_view text,
                                        std::string* why) {
  auto call = splitCall(text, why);
  if (!call) return std::nullopt;
  const MemberInfo* m = type.member(call->name);
  if (!m) {
    *why = "no member named " + call->name;
    return std::nullopt;
  }
  std::optional<PreparedCall> prepared;
  if (m->kind == MemberKind::Property) {
    prepared = prepareProperty(*m, *call, why);
  } else if (call->isWrite) {
    *why = m->name + " is a method, not a property";
  } else {
    prepared = prepareMethod(*m, *call, why);
  }
  if (prepared) prepared->source = std::string(trim(text));
  return prepared;
}

}  // namespace tavixctl
