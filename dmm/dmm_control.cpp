/*
 * Builds the meter control's single dispatch table and wires the control's parts together over one
 * DmmState. The constructor hands state_ to the transport, the link and the command set, and
 * routes the transport's events to onSerialEvent. The persistence methods load and save the stored
 * properties, each against a default. The setters refuse a port or settings change while the
 * transport is open. A receive event finishes an awaited asynchronous reading and raises
 * ReadingObtained with its value.
 */
#include "dmm/dmm_control.h"

#include <vector>

#include "dmm/member_frame.h"
#include "platform/serial_port.h"

namespace dmm {
namespace {

using automation::PropertyBag;
using automation::readStored;
using automation::Variant;
using automation::VarType;

// The one parameter of ReadingObtained: a double passed by reference under the name Reading.
automation::ParamInfo readingParam() {
  automation::ParamInfo p;
  p.name = "Reading";
  p.type = VarType::R8;
  p.byRef = true;
  return p;
}

// A code with no text of its own still answers a text.
std::string translateErrorText(int32_t errCode) {
  // Any exception from the lookup, such as a failed string allocation, is turned into the fixed
  // fallback text here instead of leaving the member.
  try {
    return translateError(errCode);
  } catch (...) {
    return "Error translating error code";
  }
}

// The version line is built from kVersionMajor and kVersionMinor, so "1.0" with the present
// constants; the member itself returns an empty Variant.
Variant showAbout(automation::Site& site) {
  std::vector<std::string> lines = {
      "DMM Controller",
      "ActiveX Control",
      "Tavix calibrator software",
      "Reference multimeter control for the HP34401A",
      "Version: " + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor),
  };
  site.prompts().aboutBox("About DMM Controller", lines, false);
  return Variant();
}

const automation::DispatchTable<DMMControl, MemberFrame>& dispatchTable() {
  using C = DMMControl;
  // A function-local static, so the table is built once, on the first call from any control.
  // Properties sit at 0x68030000 to 0x68030007, methods at their published DmmDispId values, and
  // LineFeedTerminated at its own DISPID. CurrentFunction, SystemErrorDescription and
  // SystemErrorCode are given nullptr as their setter. Method rows bind members of ScpiCommands or
  // MeterLink, which are reached through the control's context overloads. The braced names are the
  // parameter names.
  static const automation::DispatchTable<C, MemberFrame> table =
      automation::DispatchTable<C, MemberFrame>("DMMControl")
          .property(0x68030000, "CommTimeout", &C::CommTimeout, &C::setCommTimeout)
          .property(0x68030001, "CurrentFunction", &C::CurrentFunction, nullptr)
          .property(0x68030002, "CommPort", &C::CommPort, &C::setCommPort)
          .property(0x68030003, "SystemErrorDescription", &C::SystemErrorDescription, nullptr)
          .property(0x68030004, "SystemErrorCode", &C::SystemErrorCode, nullptr)
          .property(0x68030005, "CommSettings", &C::CommSettings, &C::setCommSettings)
          .property(0x68030006, "DMMType", &C::DMMType, &C::setDMMType)
          .property(0x68030007, "Enabled", &C::Enabled, &C::setEnabled)
          .method(kDispSetFunction, "SetFunction", &ScpiCommands::SetFunction, {"FunctionCode"})
          .method(kDispSetResolution, "SetResolution", &ScpiCommands::SetResolution,
                  {"ResOpt", "ResVal"})
          .method(kDispSetRange, "SetRange", &ScpiCommands::SetRange, {"RangeOpt", "RangeVal"})
          .method(kDispSetIntegrationTime, "SetIntegrationTime", &ScpiCommands::SetIntegrationTime,
                  {"NPLCycles"})
          .method(kDispTakeReadingDontWait, "TakeReadingDontWait",
                  &ScpiCommands::TakeReadingDontWait)
          .method(kDispInitialiseDMM, "InitialiseDMM", &ScpiCommands::InitialiseDMM)
          .method(kDispTakeReading, "TakeReading", &ScpiCommands::TakeReading, {"fdReading"})
          .method(kDispResetDMM, "ResetDMM", &ScpiCommands::ResetDMM)
          .method(kDispClearDMMErrors, "ClearDMMErrors", &ScpiCommands::ClearDMMErrors)
          .method(kDispSendDataToDMM, "SendDataToDMM", &MeterLink::SendDataToDMM, {"sCommand"})
          .method(kDispGetDataFromDMM, "GetDataFromDMM", &MeterLink::GetDataFromDMM, {"sData"})
          .method(kDispShowMessage, "ShowMessage", &ScpiCommands::ShowMessage, {"Message"})
          .method(kDispBeep, "Beep", &ScpiCommands::Beep)
          .method(kDispCommCheck, "CommCheck", &ScpiCommands::CommCheck)
          .method(kDispCommOpen, "CommOpen", &MeterLink::CommOpen)
          .method(kDispCommClose, "CommClose", &MeterLink::CommClose)
          .method(kDispModeLocal, "ModeLocal", &ScpiCommands::ModeLocal)
          .method(kDispModeRemote, "ModeRemote", &ScpiCommands::ModeRemote)
          .method(kDispTranslateError, "TranslateError", translateErrorText, {"ErrCode"})
          .method(kDispGetDMMError, "GetDMMError", &ScpiCommands::GetDMMError, {"sError"})
          .method(kDispAboutBox, "AboutBox", showAbout)
          .method(kDispAllowCalibration, "AllowCalibration", &ScpiCommands::AllowCalibration,
                  {"bAllow", "sSecurityCode"})
          .method(kDispStoreCalibrationMessage, "StoreCalibrationMessage",
                  &ScpiCommands::StoreCalibrationMessage, {"sMessage"})
          .method(kDispPerformCalibration, "PerformCalibration", &ScpiCommands::PerformCalibration,
                  {"fdCalValue"})
          .method(kDispRetrieveCalibrationMessage, "RetrieveCalibrationMessage",
                  &ScpiCommands::RetrieveCalibrationMessage, {"sMessage"})
          .method(kDispSetReadingMode, "SetReadingMode", &ScpiCommands::SetReadingMode, {"Mode"})
          .method(kDispSetNull, "SetNull", &ScpiCommands::SetNull, {"bOn"})
          .method(kDispClearReadingsBuffer, "ClearReadingsBuffer", &MeterLink::ClearReadingsBuffer)
          .method(kDispSetBeeper, "SetBeeper", &ScpiCommands::SetBeeper, {"bOn"})
          .property(kDispLineFeedTerminated, "LineFeedTerminated", &C::LineFeedTerminated,
                    &C::setLineFeedTerminated)
          .event(kDispReadingObtained, "ReadingObtained", {readingParam()});
  // The reference is to the static table, so it stays valid for the life of the program.
  return table;
}

}  // namespace

// Members are built in declaration order: state_, then transport_, then link_ and commands_. That
// order lets transport_ receive a constructed state_ and lets the other two receive a constructed
// transport_. Reordering the fields in the class would pass them unbuilt objects.
DMMControl::DMMControl(automation::Site& site)
    : TabledControl(site),
      transport_(site, state_),
      link_(state_, transport_),
      commands_(state_, transport_) {
  // The lambda holds this, so every event the transport reports goes to this control's
  // onSerialEvent.
  transport_.setEventHandler([this](int event) { onSerialEvent(event); });
}

const automation::MemberTable<DMMControl>& DMMControl::members() {
  return dispatchTable();
}

// ---- persistence ------------------------------------------------------------------------------

void DMMControl::initProperties() {
  // Only the function and the timeout are reset for a new instance; every other field keeps its
  // DmmState default.
  state_.currentFunction = DMMFunc_Unknown;
  state_.commTimeoutMs = kDefaultCommTimeoutMs;
}

void DMMControl::readProperties(PropertyBag& bag) {
  // Each key falls back to the given default when the bag does not hold it.
  state_.enabled = readStored(bag, "Enabled", Variant::boolean(true)).asBool();
  const std::string settings =
      readStored(bag, "CommSettings", Variant(kDefaultCommSettings)).asStr();
  // Stored settings that do not parse are ignored and the current value stays, which on a new
  // state is "9600,n,8,2".
  if (platform::SerialSettings::parse(settings)) state_.commSettings = settings;
  const int16_t port = readStored(bag, "CommPort", Variant(kDefaultCommPort)).asI2();
  // A stored port below 1, such as 0, is ignored and the current port stays.
  if (port >= 1) state_.commPort = port;
  state_.systemErrorCode = readStored(bag, "SystemErrorCode", Variant(int16_t{0})).asI2();
  state_.dmmType = readStored(bag, "DMMType", Variant(DMMType_HP34401A)).asI4();
  state_.currentFunction = readStored(bag, "CurrentFunction", Variant(DMMFunc_Unknown)).asI4();
  state_.commTimeoutMs = readStored(bag, "CommTimeout", Variant(kDefaultCommTimeoutMs)).asI2();
  state_.systemErrorDescription =
      readStored(bag, "SystemErrorDescription", Variant(kNoSystemError)).asStr();
  state_.lineFeedTerminated =
      readStored(bag, "LineFeedTerminated", Variant::boolean(false)).asBool();
}

void DMMControl::writeProperties(PropertyBag& bag) {
  // Each write names the same default that readProperties falls back to for that key.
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
  // Any value is stored as given, zero and negative ones included.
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
  // Any code is stored. An unsupported one surfaces later, when a member checks supportedType and
  // answers DMMErr_InvalidDMMType, as MeterLink's members do.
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

// ---- the asynchronous reading -----------------------------------------------------------------

void DMMControl::onSerialEvent(int event) {
  // Only a receive event for a supported meter with a reading awaited goes further; every other
  // event is dropped.
  if (event != platform::kEvReceive || !state_.supportedType() || !state_.readingPending) return;
  double reading = 0;
  bool delivered = false;
  // Running the collection through guarded means an exception there lands in the system-error
  // fields of state_ instead of leaving the event handler. Its DMMErrs result is not used.
  guarded(state_, [&] {
    delivered = commands_.collectPendingReading(&reading);
    return DMMErr_None;
  });
  // No event is raised unless collectPendingReading reported a delivered value, so an exception or
  // an undelivered reading raises nothing.
  if (!delivered) return;
  // The single argument matches the Reading parameter declared by readingParam.
  automation::Args args{Variant(reading)};
  // Last thing done: a handler may end this control.
  raiseEvent(kDispReadingObtained, args);
}

}  // namespace dmm
