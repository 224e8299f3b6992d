/*
 * Maps result codes to texts with a linear search of one constant table. Any code the table does
 * not list falls back to the unknown-code text.
 */
#include "dmm/dmm_errors.h"

namespace dmm {
namespace {

// One row: a code and a string literal whose storage lasts the program.
struct ErrorText {
  DMMErrs code;
  const char* text;
};

constexpr const char* kUnknownCodeText = "Cannot translate - Unknown Error Code";

// Row order does not matter to the lookup, but the first row with a matching code wins.
// DMMErr_Unknown carries the fallback text, so code 100 and any unlisted code read alike.
constexpr ErrorText kErrorTexts[] = {
    {DMMErr_None, "No Error"},
    {DMMErr_Unknown, kUnknownCodeText},
    {DMMErr_System, "System Error - See System Error Code and Description for more information"},
    {DMMErr_InvalidDMMType, "Invalid DMM Type"},
    {DMMErr_CommNotOpen, "Communications with DMM are not open"},
    {DMMErr_MethodNotImpl, "Method not implemented"},
    {DMMErr_NoDataReceived, "No data received from DMM"},
    {DMMErr_FuncNotSupported, "Requested function invalid / not supported by DMM"},
    {DMMErr_InvalidReadingReceived, "Error converting reading to floating point number"},
    {DMMErr_InvalidRangeOpt, "Invalid Range Option"},
    {DMMErr_InvalidResOpt, "Invalid Resolution Option"},
    {DMMErr_InvalidReadingMode, "Invalid Reading Mode"},
    {DMMErr_CurrentFuncUnknown, "Cannot carry out operation as DMM's present function is unknown"},
    {DMMErr_InvalidForFunc, "Operation is invalid for DMM's present function"},
    {DMMErr_OperationFailed, "Operation failed to complete"},
};

}  // namespace

// translateError(107) gives "Error converting reading to floating point number" and
// translateError(42) gives the fallback; each call returns a new string.
std::string translateError(DMMErrs code) {
  for (const auto& row : kErrorTexts)
    if (row.code == code) return row.text;
  return kUnknownCodeText;
}

}  // namespace dmm
