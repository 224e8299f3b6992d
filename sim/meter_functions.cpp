/*
 * Holds one constant row per measuring function and hands the rows out as a whole or by id.
 * meterFunction indexes the table with the enum's numeric value, so the rows must stay in
 * MeterFunction order. The ranges are static arrays seen through spans, so row references and
 * spans stay valid for the whole program; the command table relies on this.
 */
#include "sim/meter_functions.h"

namespace sim {
namespace {

constexpr double kDcVoltRanges[] = {0.1, 1, 10, 100, 1000};
constexpr double kAcVoltRanges[] = {0.1, 1, 10, 100, 750};
constexpr double kDcCurrentRanges[] = {0.01, 0.1, 1, 3};
constexpr double kAcCurrentRanges[] = {1, 3};
constexpr double kOhmRanges[] = {100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
constexpr double kContinuityRange[] = {1e3};
constexpr double kDiodeRange[] = {1};

using F = MeterFunction;
using K = ReadingKind;

// Each row gives the id, CONFigure header, SENSe header, CONFigure? name, ranges (ascending),
// default range, whether NPLC applies, reading kind and integrations per reading. The SENSe header
// is null for ratio, frequency, period, continuity and diode, and those functions then get no
// SENSe rows.
const MeterFunctionInfo kFunctions[] = {
    {F::DcVolts, "VOLTage[:DC]", "[SENSe:]VOLTage[:DC]", "VOLT", kDcVoltRanges, 10, true,
     K::Integrating, 1},
    {F::DcRatio, "VOLTage[:DC]:RATio", nullptr, "VOLT:RAT", kDcVoltRanges, 10, true, K::Integrating,
     2},
    {F::AcVolts, "VOLTage:AC", "[SENSe:]VOLTage:AC", "VOLT:AC", kAcVoltRanges, 10, false,
     K::AcFilter, 1},
    {F::DcCurrent, "CURRent[:DC]", "[SENSe:]CURRent[:DC]", "CURR", kDcCurrentRanges, 1, true,
     K::Integrating, 1},
    {F::AcCurrent, "CURRent:AC", "[SENSe:]CURRent:AC", "CURR:AC", kAcCurrentRanges, 1, false,
     K::AcFilter, 1},
    {F::Resistance, "RESistance", "[SENSe:]RESistance", "RES", kOhmRanges, 1e3, true,
     K::Integrating, 1},
    {F::FourWireResistance, "FRESistance", "[SENSe:]FRESistance", "FRES", kOhmRanges, 1e3, true,
     K::Integrating, 2},
    {F::Frequency, "FREQuency", nullptr, "FREQ", kAcVoltRanges, 10, false, K::Gated, 1},
    {F::Period, "PERiod", nullptr, "PER", kAcVoltRanges, 10, false, K::Gated, 1},
    {F::Continuity, "CONTinuity", nullptr, "CONT", kContinuityRange, 1e3, false, K::Fixed, 1},
    {F::Diode, "DIODe", nullptr, "DIOD", kDiodeRange, 1, false, K::Fixed, 1},
};

}  // namespace

std::span<const MeterFunctionInfo> meterFunctions() {
  return kFunctions;
}

const MeterFunctionInfo& meterFunction(MeterFunction id) {
  // The cast value is used as the index unchecked, so every enumerator needs its row at that
  // position.
  return kFunctions[static_cast<int>(id)];
}

}  // namespace sim
