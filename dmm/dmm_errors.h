// The control's result codes (DMMErrs) and their texts. Every method except TranslateError and
// AboutBox returns one of these; 0 is success.
#pragma once

#include <cstdint>
#include <string>

namespace dmm {

using DMMErrs = int32_t;

inline constexpr DMMErrs DMMErr_None = 0;
inline constexpr DMMErrs DMMErr_Unknown = 100;
inline constexpr DMMErrs DMMErr_System = 101;
inline constexpr DMMErrs DMMErr_InvalidDMMType = 102;
inline constexpr DMMErrs DMMErr_CommNotOpen = 103;
inline constexpr DMMErrs DMMErr_MethodNotImpl = 104;
inline constexpr DMMErrs DMMErr_NoDataReceived = 105;
inline constexpr DMMErrs DMMErr_FuncNotSupported = 106;
inline constexpr DMMErrs DMMErr_InvalidReadingReceived = 107;
inline constexpr DMMErrs DMMErr_InvalidRangeOpt = 108;
inline constexpr DMMErrs DMMErr_InvalidResOpt = 109;
inline constexpr DMMErrs DMMErr_InvalidReadingMode = 110;
inline constexpr DMMErrs DMMErr_CurrentFuncUnknown = 111;
inline constexpr DMMErrs DMMErr_InvalidForFunc = 112;
inline constexpr DMMErrs DMMErr_OperationFailed = 113;

// The text of a code; codes without a text of their own (100 among them) give
// "Cannot translate - Unknown Error Code".
std::string translateError(DMMErrs code);

}  // namespace dmm
