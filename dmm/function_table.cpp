/*
 * Keeps the measuring functions in one constant table searched by code. The three settings of each
 * row decide how range, resolution and integration-time requests are treated for that function.
 */
#include "dmm/function_table.h"

#include "dmm/dmm_decs.h"

namespace dmm {
namespace {

using S = Setting;

// ACV sends range and resolution with the "VOLTage:AC:" prefix and refuses integration time.
// FREQuency and PERiod have an empty prefix because none of their settings use one. DC ratio
// shares the "VOLTage:DC:" prefix with DCV.
constexpr FunctionRow kFunctions[] = {
    {DMMFunc_DCV, "VOLTage:DC", "VOLTage:DC:", S::Sent, S::Sent, S::Sent},
    {DMMFunc_DCVRATIO, "VOLTage:DC:RATio", "VOLTage:DC:", S::Sent, S::Sent, S::Sent},
    {DMMFunc_ACV, "VOLTage:AC", "VOLTage:AC:", S::Sent, S::Sent, S::Refused},
    {DMMFunc_DCI, "CURRent:DC", "CURRent:DC:", S::Sent, S::Sent, S::Sent},
    {DMMFunc_ACI, "CURRent:AC", "CURRent:AC:", S::Sent, S::Sent, S::Refused},
    {DMMFunc_RES, "RESistance", "RESistance:", S::Sent, S::Sent, S::Sent},
    {DMMFunc_RES4, "FRESistance", "FRESistance:", S::Sent, S::Sent, S::Sent},
    {DMMFunc_FREQ, "FREQuency", "", S::Skipped, S::ConfForm, S::Refused},
    {DMMFunc_PERIOD, "PERiod", "", S::Skipped, S::ConfForm, S::Refused},
    {DMMFunc_CONTINUITY, "CONTinuity", "CONT:", S::Skipped, S::Skipped, S::Sent},
    {DMMFunc_DIODE, "DIODe", "DIODe:", S::Skipped, S::Skipped, S::Sent},
};

}  // namespace

// A linear search over the rows; the pointer refers to the static table and stays valid.
const FunctionRow* findFunction(int32_t code) {
  for (const auto& row : kFunctions)
    if (row.code == code) return &row;
  return nullptr;
}

}  // namespace dmm
