#include "dmm/dmm_control.h"

#include <cerrno>
#include <exception>
#include <new>
#include <vector>

#include "platform/serial_port.h"

namespace dmm {
namespace {

using automation::PropertyBag;
using automation::Variant;
using automation::VarType;

// Error number of a failure of the control's own code (the automation "Internal error").
constexpr int16_t kInternalErrorNumber = 51;

automation::ParamInfo readingParam() {
  automation::ParamInfo p;
  p.name = "Reading";
  p.type = VarType::R8;
  p.byRef = true;
  return p;
}

const automation::DispatchTable<DMMControl>& dispatchTable() {
  using C = DMMControl;
  static const automation::DispatchTable<C> table =
      automation::DispatchTable<C>("DMMControl")
          .property(0x68030000, "CommTimeout", &C::CommTimeout, &C::setCommTimeout)
          .property(0x68030001, "CurrentFunction", &C::CurrentFunction, nullptr)
          .property(0x68030002, "CommPort", &C::CommPort, &C::setCommPort)
          .property(0x68030003, "SystemErrorDescription", &C::SystemErrorDescription, nullptr)
          .property(0x68030004, "SystemErrorCode", &C::SystemErrorCode, nullptr)
          .property(0x68030005, "CommSettings", &C::CommSettings, &C::setCommSettings)
          .property(0x68030006, "DMMType", &C::DMMType, &C::setDMMType)
          .property(0x68030007, "Enabled", &C::Enabled, &C::setEnabled)
          .method(0x60030008, "SetFunction", &C::SetFunction, {"FunctionCode"})
          .method(0x60030009, "SetResolution", &C::SetResolution, {"ResOpt", "ResVal"})
          .method(0x6003000a, "SetRange", &C::SetRange, {"RangeOpt", "RangeVal"})
          .method(0x6003000b, "SetIntegrationTime", &C::SetIntegrationTime, {"NPLCycles"})
          .method(0x6003000c, "TakeReadingDontWait", &C::TakeReadingDontWait)
          .method(0x6003000d, "InitialiseDMM", &C::InitialiseDMM)
          .method(0x6003000e, "TakeReading", &C::TakeReading, {"fdReading"})
          .method(0x6003000f, "ResetDMM", &C::ResetDMM)
          .method(0x60030010, "ClearDMMErrors", &C::ClearDMMErrors)
          .method(0x60030011, "SendDataToDMM", &C::SendDataToDMM, {"sCommand"})
          .method(0x60030012, "GetDataFromDMM", &C::GetDataFromDMM, {"sData"})
          .method(0x60030013, "ShowMessage", &C::ShowMessage, {"Message"})
          .method(0x60030014, "Beep", &C::Beep)
          .method(0x60030015, "CommCheck", &C::CommCheck)
          .method(0x60030016, "CommOpen", &C::CommOpen)
          .method(0x60030017, "CommClose", &C::CommClose)
          .method(0x60030018, "ModeLocal", &C::ModeLocal)
          .method(0x60030019, "ModeRemote", &C::ModeRemote)
          .method(0x6003001a, "TranslateError", &C::TranslateError, {"ErrCode"})
          .method(0x6003001b, "GetDMMError", &C::GetDMMError, {"sError"})
          .method(0x6003001c, "AboutBox", &C::AboutBox)
          .method(0x6003001d, "AllowCalibration", &C::AllowCalibration, {"bAllow", "sSecurityCode"})
          .method(0x6003001e, "StoreCalibrationMessage", &C::StoreCalibrationMessage, {"sMessage"})
          .method(0x6003001f, "PerformCalibration", &C::PerformCalibration, {"fdCalValue"})
          .method(0x60030020, "RetrieveCalibrationMessage", &C::RetrieveCalibrationMessage,
                  {"sMessage"})
          .method(0x60030021, "SetReadingMode", &C::SetReadingMode, {"Mode"})
          .method(0x60030022, "SetNull", &C::SetNull, {"bOn"})
          .method(0x60030023, "ClearReadingsBuffer", &C::ClearReadingsBuffer)
          .method(0x60030024, "SetBeeper", &C::SetBeeper, {"bOn"})
          .property(kDispLineFeedTerminated, "LineFeedTerminated", &C::LineFeedTerminated,
                    &C::setLineFeedTerminated)
          .event(kDispReadingObtained, "ReadingObtained", {readingParam()});
  return table;
}

// A stored value in the property's type; the default when it is missing or does not convert.
Variant stored(PropertyBag& bag, const char* name, const Variant& def) {
  Variant value = bag.read(name, def);
  std::optional<Variant> converted = value.to(def.type());
  return converted ? *converted : def;
}

}  // namespace

DMMControl::DMMControl(automation::Site& site)
    : Control(site), transport_(site, state_), commands_(state_, transport_) {
  transport_.setEventHandler([this](int event) { onSerialEvent(event); });
}

const automation::TypeInfo& DMMControl::typeInfo() const {
  return dispatchTable().typeInfo();
}

automation::Error DMMControl::invoke(automation::DispId id, automation::InvokeKind kind,
                                     automation::Args& args, automation::Variant* result) {
  return dispatchTable().invoke(*this, id, kind, args, result);
}

// ---- persistence ------------------------------------------------------------------------------

void DMMControl::initProperties() {
  state_.currentFunction = DMMFunc_Unknown;
  state_.commTimeoutMs = kDefaultCommTimeoutMs;
}

void DMMControl::readProperties(PropertyBag& bag) {
  state_.enabled = stored(bag, "Enabled", Variant::boolean(true)).asBool();
  const std::string settings = stored(bag, "CommSettings", Variant(kDefaultCommSettings)).asStr();
  if (platform::SerialSettings::parse(settings)) state_.commSettings = settings;
  const int16_t port = stored(bag, "CommPort", Variant(kDefaultCommPort)).asI2();
  if (port >= 1) state_.commPort = port;
  state_.systemErrorCode = stored(bag, "SystemErrorCode", Variant(int16_t{0})).asI2();
  state_.dmmType = stored(bag, "DMMType", Variant(DMMType_HP34401A)).asI4();
  state_.currentFunction = stored(bag, "CurrentFunction", Variant(DMMFunc_Unknown)).asI4();
  state_.commTimeoutMs = stored(bag, "CommTimeout", Variant(kDefaultCommTimeoutMs)).asI2();
  state_.systemErrorDescription =
      stored(bag, "SystemErrorDescription", Variant(kNoSystemError)).asStr();
  state_.lineFeedTerminated = stored(bag, "LineFeedTerminated", Variant::boolean(false)).asBool();
}

void DMMControl::writeProperties(PropertyBag& bag) {
  bag.write("Enabled", Variant::boolean(state_.enabled), Variant::boolean(true));
  bag.write("CommSettings", Variant(state_.commSettings), Variant(kDefaultCommSettings));
  bag.write("CommPort", Variant(state_.commPort), Variant(kDefaultCommPort));
  bag.write("SystemErrorCode", Variant(state_.systemErrorCode), Variant(int16_t{0}));
  bag.write("DMMType", Variant(state_.dmmType), Variant(DMMType_HP34401A));
  bag.write("CurrentFunction", Variant(state_.currentFunction), Variant(DMMFunc_Unknown));
  bag.write("CommTimeout", Variant(state_.commTimeoutMs), Variant(kDefaultCommTimeoutMs));
  bag.write("LineFeedTerminated", Variant::boolean(state_.lineFeedTerminated),
            Variant::boolean(false));
}

// ---- properties -------------------------------------------------------------------------------

void DMMControl::setCommTimeout(int16_t ms) {
  state_.commTimeoutMs = ms;
  propertyChanged("CommTimeout");
}

void DMMControl::setCommPort(int16_t port) {
  // The port cannot change under an open connection, and numbers start at 1.
  if (transport_.isOpen() || port < 1) return;
  state_.commPort = port;
  propertyChanged("CommPort");
}

void DMMControl::setCommSettings(std::string settings) {
  // An open port keeps the settings it was opened with; text that is no setting is refused.
  if (transport_.isOpen() || !platform::SerialSettings::parse(settings)) return;
  state_.commSettings = std::move(settings);
  propertyChanged("CommSettings");
}

void DMMControl::setDMMType(int32_t type) {
  state_.dmmType = type;
  propertyChanged("DMMType");
}

void DMMControl::setEnabled(bool on) {
  state_.enabled = on;
  propertyChanged("Enabled");
}

void DMMControl::setLineFeedTerminated(bool on) {
  state_.lineFeedTerminated = on;
  propertyChanged("LineFeedTerminated");
}

// ---- the method frame -------------------------------------------------------------------------

template <class Work>
DMMErrs DMMControl::frame(Work&& work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    state_.systemErrorCode = ENOMEM;
    state_.systemErrorDescription = "Out of memory";
  } catch (const std::exception& e) {
    state_.systemErrorCode = kInternalErrorNumber;
    state_.systemErrorDescription = e.what();
  } catch (...) {
    state_.systemErrorCode = kInternalErrorNumber;
    state_.systemErrorDescription = "Internal error";
  }
  return DMMErr_System;
}

// ---- transport members ------------------------------------------------------------------------

DMMErrs DMMControl::CommOpen() {
  return frame([&] {
    state_.readingPending = false;
    if (!state_.enabled) return DMMErr_None;
    if (!state_.supportedType()) return DMMErr_InvalidDMMType;
    return transport_.open();
  });
}

DMMErrs DMMControl::CommClose() {
  return frame([&] {
    transport_.drain(false);
    if (!state_.enabled) return DMMErr_None;
    if (!state_.supportedType()) return DMMErr_InvalidDMMType;
    transport_.close();
    return DMMErr_None;
  });
}

DMMErrs DMMControl::SendDataToDMM(const std::string& command) {
  return frame([&] {
    if (!state_.supportedType()) return DMMErr_InvalidDMMType;
    return transport_.send(command, true);
  });
}

DMMErrs DMMControl::GetDataFromDMM(std::string& data) {
  return frame([&] {
    data.clear();
    if (!state_.supportedType()) return DMMErr_InvalidDMMType;
    std::string answer;
    DMMErrs result = transport_.read(answer);
    if (result == DMMErr_None) data = std::move(answer);
    return result;
  });
}

DMMErrs DMMControl::ClearReadingsBuffer() {
  return frame([&] { return transport_.drain(true); });
}

std::string DMMControl::TranslateError(int32_t errCode) {
  try {
    return translateError(errCode);
  } catch (...) {
    return "Error translating error code";
  }
}

Variant DMMControl::AboutBox() {
  std::vector<std::string> lines = {
      "DMM Controller",
      "ActiveX Control",
      "Tavix calibrator software",
      "Reference multimeter control for the HP34401A",
      "Version: " + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor),
  };
  site().prompts().aboutBox("About DMM Controller", lines, false);
  return Variant();
}

// ---- the asynchronous reading -----------------------------------------------------------------

void DMMControl::onSerialEvent(int event) {
  if (event != platform::kEvReceive || !state_.supportedType() || !state_.readingPending) return;
  double reading = 0;
  bool delivered = false;
  frame([&] {
    delivered = commands_.collectPendingReading(&reading);
    return DMMErr_None;
  });
  if (!delivered) return;
  automation::Args args{Variant(reading)};
  // Last thing done: a handler may end this control.
  raiseEvent(kDispReadingObtained, args);
}

// ---- SCPI members -----------------------------------------------------------------------------

DMMErrs DMMControl::SetFunction(int32_t functionCode) {
  return frame([&] { return commands_.SetFunction(functionCode); });
}
DMMErrs DMMControl::SetResolution(int32_t resOpt, double resVal) {
  return frame([&] { return commands_.SetResolution(resOpt, resVal); });
}
DMMErrs DMMControl::SetRange(int32_t rangeOpt, double rangeVal) {
  return frame([&] { return commands_.SetRange(rangeOpt, rangeVal); });
}
DMMErrs DMMControl::SetIntegrationTime(double nplCycles) {
  return frame([&] { return commands_.SetIntegrationTime(nplCycles); });
}
DMMErrs DMMControl::TakeReadingDontWait() {
  return frame([&] { return commands_.TakeReadingDontWait(); });
}
DMMErrs DMMControl::InitialiseDMM() {
  return frame([&] { return commands_.InitialiseDMM(); });
}
DMMErrs DMMControl::TakeReading(double& reading) {
  return frame([&] { return commands_.TakeReading(reading); });
}
DMMErrs DMMControl::ResetDMM() {
  return frame([&] { return commands_.ResetDMM(); });
}
DMMErrs DMMControl::ClearDMMErrors() {
  return frame([&] { return commands_.ClearDMMErrors(); });
}
DMMErrs DMMControl::ShowMessage(const std::string& message) {
  return frame([&] { return commands_.ShowMessage(message); });
}
DMMErrs DMMControl::Beep() {
  return frame([&] { return commands_.Beep(); });
}
DMMErrs DMMControl::CommCheck() {
  return frame([&] { return commands_.CommCheck(); });
}
DMMErrs DMMControl::ModeLocal() {
  return frame([&] { return commands_.ModeLocal(); });
}
DMMErrs DMMControl::ModeRemote() {
  return frame([&] { return commands_.ModeRemote(); });
}
DMMErrs DMMControl::GetDMMError(std::string& error) {
  return frame([&] { return commands_.GetDMMError(error); });
}
DMMErrs DMMControl::AllowCalibration(bool allow, const std::string& securityCode) {
  return frame([&] { return commands_.AllowCalibration(allow, securityCode); });
}
DMMErrs DMMControl::StoreCalibrationMessage(const std::string& message) {
  return frame([&] { return commands_.StoreCalibrationMessage(message); });
}
DMMErrs DMMControl::PerformCalibration(double calValue) {
  return frame([&] { return commands_.PerformCalibration(calValue); });
}
DMMErrs DMMControl::RetrieveCalibrationMessage(std::string& message) {
  return frame([&] { return commands_.RetrieveCalibrationMessage(message); });
}
DMMErrs DMMControl::SetReadingMode(int32_t mode) {
  return frame([&] { return commands_.SetReadingMode(mode); });
}
DMMErrs DMMControl::SetNull(bool on) {
  return frame([&] { return commands_.SetNull(on); });
}
DMMErrs DMMControl::SetBeeper(bool on) {
  return frame([&] { return commands_.SetBeeper(on); });
}

}  // namespace dmm
