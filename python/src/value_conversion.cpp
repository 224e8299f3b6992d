#include "python/src/value_conversion.h"

#include <cmath>
#include <cstdint>

namespace py = pybind11;

namespace tavixpy {
namespace {

using automation::Variant;
using automation::VarType;

// The day dates count from, and how many seconds a day has.
constexpr int kEpochYear = 1899, kEpochMonth = 12, kEpochDay = 30;
constexpr double kSecondsPerDay = 86400;

py::module_& datetimeModule() {
  static py::module_* module = new py::module_(py::module_::import("datetime"));
  return *module;
}

py::object epoch() {
  return datetimeModule().attr("datetime")(kEpochYear, kEpochMonth, kEpochDay);
}

std::optional<Variant> fromDate(py::handle value) {
  py::module_& dt = datetimeModule();
  py::object moment = py::reinterpret_borrow<py::object>(value);
  if (!py::isinstance(value, dt.attr("datetime")))
    moment = dt.attr("datetime")(value.attr("year"), value.attr("month"), value.attr("day"));
  else if (!moment.attr("tzinfo").is_none())
    moment = moment.attr("replace")(py::arg("tzinfo") = py::none());
  double seconds = (moment - epoch()).attr("total_seconds")().cast<double>();
  return Variant(automation::Date{seconds / kSecondsPerDay});
}

}  // namespace

std::optional<Variant> toVariant(py::handle value, std::string* why) {
  PyObject* o = value.ptr();
  if (PyBool_Check(o)) return Variant::boolean(o == Py_True);
  if (PyLong_Check(o) || (!PyFloat_Check(o) && PyIndex_Check(o))) {
    py::int_ number = py::reinterpret_steal<py::int_>(PyNumber_Index(o));
    int overflow = 0;
    long long n = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    if (!overflow && n >= INT32_MIN && n <= INT32_MAX) return Variant(static_cast<int32_t>(n));
    // Too large for any integer a control takes: the declared type answers with its overflow.
    double d = PyLong_AsDouble(number.ptr());
    if (d == -1.0 && PyErr_Occurred()) {
      PyErr_Clear();
      d = overflow < 0 || n < 0 ? -HUGE_VAL : HUGE_VAL;
    }
    return Variant(d);
  }
  if (PyFloat_Check(o)) return Variant(PyFloat_AS_DOUBLE(o));
  if (PyUnicode_Check(o)) return Variant(value.cast<std::string>());
  if (o == Py_None) return Variant();
  if (py::isinstance(value, datetimeModule().attr("date"))) return fromDate(value);
  if (py::hasattr(value, "__float__")) {
    double d = PyFloat_AsDouble(o);
    if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    return Variant(d);
  }
  *why = std::string("a ") + Py_TYPE(o)->tp_name + " is not a value a control takes";
  return std::nullopt;
}

py::object toPython(const Variant& v) {
  switch (v.type()) {
    case VarType::Empty:
    case VarType::Any:
      return py::none();
    case VarType::Bool:
      return py::bool_(v.asBool());
    case VarType::Byte:
      return py::int_(v.asByte());
    case VarType::I2:
      return py::int_(v.asI2());
    case VarType::I4:
      return py::int_(v.asI4());
    case VarType::R8:
      return py::float_(v.asR8());
    case VarType::Str: {
      const std::string& s = v.asStr();
      // Text from a device need not be UTF-8; a bad byte must not cost the answer.
      return py::reinterpret_steal<py::object>(
          PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "replace"));
    }
    case VarType::Date: {
      double seconds = std::round(v.asDate().days * kSecondsPerDay * 1e6) / 1e6;
      return epoch() + datetimeModule().attr("timedelta")(py::arg("seconds") = seconds);
    }
  }
  return py::none();
}

}  // namespace tavixpy
