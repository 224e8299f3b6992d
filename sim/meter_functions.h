// The measuring functions of the simulated HP34401A: how CONFigure names them, where their
// SENSe settings live, what CONFigure? calls them, their ranges and how long a reading takes.
//
//   function     CONFigure:<name>        CONFigure? name   ranges
//   DC volts     VOLTage[:DC]            VOLT              0.1 1 10 100 1000 V
//   DC ratio     VOLTage[:DC]:RATio      VOLT:RAT          (those of DC volts)
//   AC volts     VOLTage:AC              VOLT:AC           0.1 1 10 100 750 V
//   DC current   CURRent[:DC]            CURR              0.01 0.1 1 3 A
//   AC current   CURRent:AC              CURR:AC           1 3 A
//   2-wire ohms  RESistance              RES               100 1k 10k 100k 1M 10M 100M
//   4-wire ohms  FRESistance             FRES              (those of 2-wire ohms)
//   frequency    FREQuency               FREQ              (signal voltage ranges of AC volts)
//   period       PERiod                  PER               (signal voltage ranges of AC volts)
//   continuity   CONTinuity              CONT              fixed
//   diode        DIODe                   DIOD              fixed
#pragma once

#include <cstdint>
#include <span>

namespace sim {

enum class MeterFunction : uint8_t {
  DcVolts,
  DcRatio,
  AcVolts,
  DcCurrent,
  AcCurrent,
  Resistance,
  FourWireResistance,
  Frequency,
  Period,
  Continuity,
  Diode,
};

inline constexpr int kMeterFunctionCount = 11;

// How a reading is taken, for its duration.
enum class ReadingKind : uint8_t { Integrating, AcFilter, Gated, Fixed };

struct MeterFunctionInfo {
  MeterFunction id;
  const char* configureHeader;  // after "CONFigure:" / "MEASure:"
  const char* senseHeader;      // before ":RANGe" etc.; null where the meter has none
  const char* confName;         // in the answer to CONFigure?
  std::span<const double> ranges;
  double defaultRange;
  bool hasNplc;
  ReadingKind kind;
  int integrations;  // integrations per reading (4-wire ohms and ratio take two)
};

std::span<const MeterFunctionInfo> meterFunctions();
const MeterFunctionInfo& meterFunction(MeterFunction id);

}  // namespace sim
