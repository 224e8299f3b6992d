// Every exported method of the driver control, as data: its DISPID, its name, the check the
// frame makes before the operation, and the labels of its entry and exit trace texts.
//
//   check      fails with
//   Running    15 "Not connected to unit." without a link, else 19 "Unit is not running."
//              unless the unit state is 2
//   State      1 "Not valid in the current state." unless the unit state is 2
//   Cal        the state check, then 7 "Not valid outside calibration mode."
//   Design     automation error 387 while the host is designing
//   Own, None  nothing here (Own: the operation makes its own test)
//
// A trace text is the run of a method's labels, each followed by its value. A quoted label
// writes its value in double quotes; a secret label writes "****" in its place, whatever the
// value and its length, so that a password never reaches a trace line or a message box.
#pragma once

#include <array>
#include <cstdint>

#include "automation/dispatch.h"

namespace driver {

enum class PreCheck : uint8_t { None, Running, State, Cal, Own, Design };

enum class LabelKind : uint8_t { Plain, Quoted, Secret };
struct TraceLabel {
  const char* text = nullptr;  // null ends the run
  LabelKind kind = LabelKind::Plain;
};
using TraceLabels = std::array<TraceLabel, 5>;

struct MethodRow {
  automation::DispId id;
  const char* name;
  PreCheck check;
  bool traced;
  TraceLabels entry;
  TraceLabels exit;
};

inline constexpr const char* kSecretMask = "****";

// The row of a method; every exported method has one.
const MethodRow& methodRow(automation::DispId id);

enum MethodDispId : automation::DispId {
  kDispAboutBox = 0x60030011,
  kDispSetLocale = 0x60030012,
  kDispGetLocale = 0x60030013,
  kDispConnect = 0x60030014,
  kDispDisconnect = 0x60030015,
  kDispStartupUnit = 0x60030016,
  kDispEnterCalMode = 0x60030017,
  kDispLeaveCalMode = 0x60030018,
  kDispSetCalPassword = 0x60030019,
  kDispGetCalPassword = 0x6003001a,
  kDispResetCalPassword = 0x6003001b,
  kDispTranslateErrorCode = 0x6003001c,
  kDispCalSelectFunction = 0x6003001d,
  kDispCalGetFunction = 0x6003001e,
  kDispCalSelectTerminals = 0x6003001f,
  kDispCalGetTerminals = 0x60030020,
  kDispCalSelectRange = 0x60030021,
  kDispCalGetRange = 0x60030022,
  kDispCalClearFactorsForFunction = 0x60030023,
  kDispCalSetFactor = 0x60030024,
  kDispCalGetFactor = 0x60030025,
  kDispOptionGetName = 0x60030026,
  kDispOptionIsPresent = 0x60030027,
  kDispFunctionGetName = 0x60030028,
  kDispFunctionGetValidTerminals = 0x60030029,
  kDispFunctionSetDefaultTerminal = 0x6003002a,
  kDispFunctionGetDefaultTerminal = 0x6003002b,
  kDispFunctionIsTerminalValid = 0x6003002c,
  kDispTerminalGetName = 0x6003002d,
  kDispTerminalIsPresent = 0x6003002e,
  kDispTerminalSetFunction = 0x6003002f,
  kDispTerminalGetFunction = 0x60030030,
  kDispTerminalOff = 0x60030031,
  kDispTerminalsAllOff = 0x60030032,
  kDispTerminalShowState = 0x60030033,
  kDispTerminalSetRange = 0x60030034,
  kDispTerminalGetRange = 0x60030035,
  kDispTerminalSetOutput = 0x60030036,
  kDispTerminalGetOutput = 0x60030037,
  kDispTerminalSetACFreq = 0x60030038,
  kDispTerminalGetACFreq = 0x60030039,
  kDispTerminalSetACWaveform = 0x6003003a,
  kDispTerminalGetACWaveform = 0x6003003b,
  kDispTerminalSetDutyCycle = 0x6003003c,
  kDispTerminalGetDutyCycle = 0x6003003d,
  kDispTerminalSetAttrib1 = 0x6003003e,
  kDispTerminalGetAttrib1 = 0x6003003f,
  kDispTerminalSetAttrib2 = 0x60030040,
  kDispTerminalGetAttrib2 = 0x60030041,
  kDispUseCalFactors = 0x60030042,
  kDispUsingCalFactors = 0x60030043,
  kDispSetVSrcDAC = 0x60030044,
  kDispGetVSrcDAC = 0x60030045,
  kDispSetAResDAC = 0x60030046,
  kDispGetAResDAC = 0x60030047,
  kDispGetTemperature = 0x60030048,
  kDispSetVSrcCalFactorSubset = 0x6003004b,
  kDispGetVSrcCalFactorSubset = 0x6003004c,
  kDispGetOverloadErrorState = 0x6003004d,
  kDispPollError = 0x6003004e,
  kDispCalSetRangeCalDate = 0x6003004f,
  kDispCalGetRangeCalDate = 0x60030050,
};

enum PropertyDispId : automation::DispId {
  kDispStartupProgressPct = 0x68030000,
  kDispDMMCommPort = 0x68030001,
  kDispInCalMode = 0x68030002,
  kDispConnected = 0x68030003,
  kDispState = 0x68030004,
  kDispEnabled = 0x68030005,
  kDispCommPort = 0x68030006,
  kDispCommPortSettings = 0x68030007,
};

}  // namespace driver
