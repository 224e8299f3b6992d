// Python values to automation variants and back.
//
//   Python                        variant
//   bool                          Boolean
//   int (or anything with         32-bit integer; a larger one as a double, so that the
//   __index__)                    declared type reports the overflow (6)
//   float (or __float__)          double
//   str                           text
//   datetime.datetime / date      date
//   None                          empty
//
// Going back, integers of every width become int, dates datetime.datetime, empty None.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

#include "automation/variant.h"

namespace tavixpy {

// Null, with the reason, for a value of no type a control takes.
std::optional<automation::Variant> toVariant(pybind11::handle value, std::string* why);
pybind11::object toPython(const automation::Variant& value);

}  // namespace tavixpy
