// How the simulated multimeter reads a command line, as SCPI defines it for the HP34401A.
//
//   line      unit [; unit]... LF           (a CR before the LF is ignored)
//   unit      [:]node[:node]...[?] [param[,param]...]   or   *CMD[?] [params]
//   node      short form (the upper-case letters of the long form) or long form, any case;
//             nodes in [brackets] of a header pattern may be left out
//   path      a unit without a leading colon continues at the level of the unit before it
//             on the same line ("CALC:FUNC AVER;STAT ON" sets CALC:STAT)
//   params    numbers (+1.5E-3), words (MIN, MAX, DEF, ON, OFF, IMM) or quoted strings ("a""b")
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct ScpiParam {
  std::string text;  // for strings: the content without quotes, doubled quotes undone
  bool isString = false;
};

struct ScpiUnit {
  bool common = false;  // *RST, *IDN? ...
  bool query = false;
  std::vector<std::string> nodes;  // the full path (relative units already extended); for a
                                   // common command its one name without '*' and '?'
  std::vector<ScpiParam> params;
};

// Splits a line (without its terminator) into units at semicolons outside strings.
std::vector<std::string> splitUnits(std::string_view line);

// Parses one unit; `path` holds the level of the unit before it on the line and is updated.
// Nothing when the unit is malformed (an empty header, an unterminated string).
std::optional<ScpiUnit> parseUnit(std::string_view text, std::vector<std::string>& path);

// A header pattern such as "[SENSe:]VOLTage[:DC]:RANGe[:UPPer]".
class HeaderPattern {
 public:
  explicit HeaderPattern(std::string_view pattern);
  bool matches(const std::vector<std::string>& nodes) const;

 private:
  struct Node {
    std::string longForm;
    std::string shortForm;
    bool optional = false;
  };
  bool matchFrom(size_t patternIndex, const std::vector<std::string>& nodes,
                 size_t nodeIndex) const;

  std::vector<Node> nodes_;
};

// A keyword parameter in short or long form, any case ("MIN" or "minimum" for "MINimum").
bool keywordIs(const ScpiParam& param, std::string_view mnemonic);
bool equalsNoCase(std::string_view a, std::string_view b);

}  // namespace sim
