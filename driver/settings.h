// The driver's keys in the settings file "TavixPlus.ini" (the front panel keeps its own keys,
// and [Ports] belongs to the platform, in the same file).
//
//   section                key                    type      default            taken when
//   Unit                   Locale                 integer   0                  0 or 1
//   Unit                   Test, Pelor, 300V      integer   0                  flag = value != 0
//   Unit                   Debug                  integer   0                  0..255
//   Unit                   Switch12V5V            integer   1                  flag = value != 0
//   Calibration            DefaultPassword        text      brev               not empty
//   Calibration            Password               text      DefaultPassword    always (lower case)
//   Comms                  Port                   integer   current port       16-bit
//   Comms                  Settings               text      current settings   not empty
//   Comms                  DMM Port               integer   current DMM port   16-bit
//   Default Terminals      Function0..Function32  integer   256                0..255 and valid
//   Capacitor Cal Factors  Cap0..Cap6             number    0
//   Inductor Cal Factors   Ind0..Ind11            number    0
//   CJC                    CJC ON                 number    0                  flag = value != 0
//   CJC                    Offset                 number    0
//   Cal Dates              F<ff>R<rr>             date      empty (zero date)
//
// A save writes Comms/Port, Comms/Settings, Comms/DMM Port, Unit/Locale, Calibration/Password
// and Function0..Function32, in that order, in one replacement of the file that keeps every
// other line. DefaultPassword is only read: it is the owner's choice of the password that a
// reset restores. Numbers accept "," or "." as decimal separator.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "automation/variant.h"
#include "driver/function_model.h"
#include "platform/error.h"

namespace driver {

struct DriverSettings {
  static constexpr int kCapFactors = 7;
  static constexpr int kIndFactors = 12;

  uint8_t locale = 0;
  bool testMode = false;
  bool pelor = false;
  bool has300V = false;
  uint8_t debugMask = 0;
  bool switch12V5V = true;
  std::string defaultPassword;  // lower case; what ResetCalPassword restores
  std::string password;         // lower case
  int16_t commPort = 1;         // the bus control's port; the default when the key is missing
  std::string commSettings = "115200,n,8,1";
  int16_t dmmPort = 2;
  std::array<uint8_t, kFunctionCount> defaultTerminals{};
  std::array<double, kCapFactors> capFactors{};
  std::array<double, kIndFactors> indFactors{};
  bool cjcOn = false;
  double cjcOffset = 0;

  DriverSettings();
  std::string unitName() const { return pelor ? "Pelor" : "Tavix"; }
  bool suppressDebugBox() const { return (debugMask & 0x80) != 0; }
};

// Reads every driver key; a missing or unreadable file gives every key its default, and a
// value out of its range keeps the current one. The default terminals go through the model, so
// that a terminal the function cannot use is refused; `s.defaultTerminals` then mirrors the
// model's.
void LoadSettings(const std::string& path, DriverSettings& s, FunctionModel& model);
// The same with a model that holds `s.defaultTerminals` and has every terminal present.
void LoadSettings(const std::string& path, DriverSettings& s);

// Writes the back-written keys from `s`. The error is reported, not acted upon: the values in
// memory stay as they are whether or not the file took them.
platform::Error SaveSettings(const std::string& path, const DriverSettings& s);
// Takes the default terminals from the model first.
platform::Error SaveSettings(const std::string& path, DriverSettings& s,
                             const FunctionModel& model);

// Leading number of a text, "," read as "."; blanks before it are skipped, and a text without a
// number, or one out of range, gives 0.
double TextToNumber(const std::string& text);

// Lower case for passwords: ASCII and Cyrillic letters.
std::string lowerCaseText(const std::string& text);

// "F01R02" for function 1, range 2.
std::string calDateKey(uint8_t funcCode, uint8_t rangeCode);
platform::Error WriteCalDate(const std::string& path, uint8_t funcCode, uint8_t rangeCode,
                             automation::Date date);
// The zero date (30 December 1899) when nothing, or no date, was written.
automation::Date ReadCalDate(const std::string& path, uint8_t funcCode, uint8_t rangeCode);

}  // namespace driver
