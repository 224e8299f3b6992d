// The enumerations the control publishes through its method-less class DMMDecs, as constants
// with their published names and values. Every one is a 32-bit integer on the automation
// interface.
#pragma once

#include <cstdint>

namespace dmm {

// DMMTypes
inline constexpr int32_t DMMType_HP34401A = 0;

// DMMFuncs
inline constexpr int32_t DMMFunc_Unknown = -1;
inline constexpr int32_t DMMFunc_DCV = 0;
inline constexpr int32_t DMMFunc_DCVRATIO = 1;
inline constexpr int32_t DMMFunc_ACV = 2;
inline constexpr int32_t DMMFunc_DCI = 3;
inline constexpr int32_t DMMFunc_ACI = 4;
inline constexpr int32_t DMMFunc_RES = 5;
inline constexpr int32_t DMMFunc_RES4 = 6;
inline constexpr int32_t DMMFunc_FREQ = 7;
inline constexpr int32_t DMMFunc_PERIOD = 8;
inline constexpr int32_t DMMFunc_CONTINUITY = 9;
inline constexpr int32_t DMMFunc_DIODE = 10;

// DMMRangeOpts
inline constexpr int32_t DMMRangeOpt_Min = 0;
inline constexpr int32_t DMMRangeOpt_Max = 1;
inline constexpr int32_t DMMRangeOpt_Value = 2;
inline constexpr int32_t DMMRangeOpt_Auto = 3;

// DMMResOpts
inline constexpr int32_t DMMResOpt_Min = 0;
inline constexpr int32_t DMMResOpt_Max = 1;
inline constexpr int32_t DMMResOpt_Value = 2;

// DMMReadingModes
inline constexpr int32_t DMMReadMode_All = 0;
inline constexpr int32_t DMMReadMode_Min = 1;
inline constexpr int32_t DMMReadMode_Max = 2;

}  // namespace dmm
