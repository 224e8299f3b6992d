// The per-instance state of one meter control, shared by its transport and its SCPI commands.
#pragma once

#include <cstdint>
#include <string>

#include "dmm/dmm_decs.h"

namespace dmm {

inline constexpr const char* kDefaultCommSettings = "9600,n,8,2";
inline constexpr int16_t kDefaultCommPort = 1;
inline constexpr int16_t kDefaultCommTimeoutMs = 3000;
inline constexpr const char* kNoSystemError = "No System Error";

struct DmmState {
  int32_t dmmType = DMMType_HP34401A;
  int32_t currentFunction = DMMFunc_Unknown;
  int16_t commTimeoutMs = kDefaultCommTimeoutMs;
  int16_t systemErrorCode = 0;
  std::string systemErrorDescription = kNoSystemError;
  bool readingPending = false;
  int32_t readingMode = DMMReadMode_All;
  bool enabled = true;
  int16_t commPort = kDefaultCommPort;
  std::string commSettings = kDefaultCommSettings;
  // An answer is complete at its line feed instead of at the first quiet poll.
  bool lineFeedTerminated = false;

  bool supportedType() const { return dmmType == DMMType_HP34401A; }
};

}  // namespace dmm
