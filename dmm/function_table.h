// The meter's measuring functions as the control addresses them: the name configured by
// SetFunction, the prefix of range, resolution and integration-time lines, and which of those
// settings each function takes.
#pragma once

#include <cstdint>
#include <string_view>

namespace dmm {

// How a function treats one kind of setting.
enum class Setting : uint8_t {
  Sent,      // prefix + setting, one line
  Skipped,   // success, nothing sent
  Refused,   // 112
  ConfForm,  // "CONF:<name> MAX," + the value (resolution of frequency and period)
};

struct FunctionRow {
  int32_t code;
  std::string_view name;    // after "CONFigure:"
  std::string_view prefix;  // before "RANGe", "RESolution", "NPLC"
  Setting range;
  Setting resolution;
  Setting integrationTime;
};

// The row of a function code; null for -1 and any code outside the table.
const FunctionRow* findFunction(int32_t code);

}  // namespace dmm
