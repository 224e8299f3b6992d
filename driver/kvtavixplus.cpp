#include "driver/kvtavixplus.h"

#include "driver/about_form.h"
#include "driver/boards/bexa_channel.h"
#include "driver/calibration.h"
#include "driver/driver_init.h"
#include "driver/driver_state.h"
#include "driver/error_codes.h"
#include "driver/health_poll.h"
#include "driver/output_control.h"
#include "driver/text_table.h"
#include "driver/unit_settings.h"
#include "driver/unit_startup.h"

namespace driver {
namespace {

using automation::DispatchTable;
using automation::Variant;
using automation::VarType;

automation::ParamInfo eventParam(const char* name, VarType type) {
  automation::ParamInfo p;
  p.name = name;
  p.type = type;
  return p;
}

const DispatchTable<KVTavixPlus>& table() {
  using C = KVTavixPlus;
  const Variant kFalse = Variant::boolean(false);
  const Variant kTrue = Variant::boolean(true);
  static const auto t =
      DispatchTable<C>("KVTavixPlus")
          .property(kDispCommPortSettings, "CommPortSettings", &C::CommPortSettings,
                    &C::setCommPortSettings)
          .property(kDispCommPort, "CommPort", &C::CommPort, &C::setCommPort)
          .property(kDispEnabled, "Enabled", &C::Enabled, &C::setEnabled)
          .property(kDispState, "State", &C::State, nullptr)
          .property(kDispConnected, "Connected", &C::Connected, nullptr)
          .property(kDispInCalMode, "InCalMode", &C::InCalMode, nullptr)
          .property(kDispDMMCommPort, "DMMCommPort", &C::DMMCommPort, &C::setDMMCommPort)
          .property(kDispStartupProgressPct, "StartupProgressPct", &C::StartupProgressPct, nullptr)
          .method(kDispAboutBox, "AboutBox", &C::AboutBox)
          .method(kDispSetLocale, "SetLocale", &C::SetLocale, {"Locale"})
          .method(kDispGetLocale, "GetLocale", &C::GetLocale, {"Locale"})
          .method(kDispConnect, "Connect", &C::Connect)
          .method(kDispDisconnect, "Disconnect", &C::Disconnect)
          .method(kDispStartupUnit, "StartupUnit", &C::StartupUnit, {"bSilentStartup"})
          .defaults({kFalse})
          .method(kDispEnterCalMode, "EnterCalMode", &C::EnterCalMode, {"SPassword"})
          .method(kDispLeaveCalMode, "LeaveCalMode", &C::LeaveCalMode)
          .method(kDispSetCalPassword, "SetCalPassword", &C::SetCalPassword, {"SPassword"})
          .method(kDispGetCalPassword, "GetCalPassword", &C::GetCalPassword, {"SPassword"})
          .method(kDispResetCalPassword, "ResetCalPassword", &C::ResetCalPassword)
          .method(kDispTranslateErrorCode, "TranslateErrorCode", &C::TranslateErrorCode,
                  {"ErrCode", "SDesc"})
          .method(kDispCalSelectFunction, "CalSelectFunction", &C::CalSelectFunction, {"FuncCode"})
          .method(kDispCalGetFunction, "CalGetFunction", &C::CalGetFunction, {"FuncCode"})
          .method(kDispCalSelectTerminals, "CalSelectTerminals", &C::CalSelectTerminals,
                  {"TermCode"})
          .method(kDispCalGetTerminals, "CalGetTerminals", &C::CalGetTerminals, {"TermCode"})
          .method(kDispCalSelectRange, "CalSelectRange", &C::CalSelectRange, {"RangeCode"})
          .method(kDispCalGetRange, "CalGetRange", &C::CalGetRange, {"RangeCode"})
          .method(kDispCalClearFactorsForFunction, "CalClearFactorsForFunction",
                  &C::CalClearFactorsForFunction, {"SPassword", "bKeepExistingFactors"})
          .method(kDispCalSetFactor, "CalSetFactor", &C::CalSetFactor,
                  {"P1", "p2", "P3", "P4", "fdFactor"})
          .method(kDispCalGetFactor, "CalGetFactor", &C::CalGetFactor,
                  {"P1", "p2", "P3", "P4", "fdFactor"})
          .method(kDispOptionGetName, "OptionGetName", &C::OptionGetName, {"OptCode", "SName"})
          .method(kDispOptionIsPresent, "OptionIsPresent", &C::OptionIsPresent,
                  {"OptCode", "bPresent"})
          .method(kDispFunctionGetName, "FunctionGetName", &C::FunctionGetName,
                  {"FuncCode", "SName"})
          .method(kDispFunctionGetValidTerminals, "FunctionGetValidTerminals",
                  &C::FunctionGetValidTerminals, {"FuncCode", "STerms"})
          .method(kDispFunctionSetDefaultTerminal, "FunctionSetDefaultTerminal",
                  &C::FunctionSetDefaultTerminal, {"FuncCode", "TermCode"})
          .method(kDispFunctionGetDefaultTerminal, "FunctionGetDefaultTerminal",
                  &C::FunctionGetDefaultTerminal, {"FuncCode", "TermCode"})
          .method(kDispFunctionIsTerminalValid, "FunctionIsTerminalValid",
                  &C::FunctionIsTerminalValid, {"FuncCode", "TermCode"})
          .method(kDispTerminalGetName, "TerminalGetName", &C::TerminalGetName,
                  {"TermCode", "SName"})
          .method(kDispTerminalIsPresent, "TerminalIsPresent", &C::TerminalIsPresent, {"TermCode"})
          .method(kDispTerminalSetFunction, "TerminalSetFunction", &C::TerminalSetFunction,
                  {"TermCode", "FuncCode"})
          .method(kDispTerminalGetFunction, "TerminalGetFunction", &C::TerminalGetFunction,
                  {"TermCode", "FuncCode"})
          .method(kDispTerminalOff, "TerminalOff", &C::TerminalOff, {"TermCode", "bDisplayRamping"})
          .defaults({kTrue})
          .method(kDispTerminalsAllOff, "TerminalsAllOff", &C::TerminalsAllOff, {"bDisplayRamping"})
          .defaults({kTrue})
          .method(kDispTerminalShowState, "TerminalShowState", &C::TerminalShowState,
                  {"TermCode", "State"})
          .method(kDispTerminalSetRange, "TerminalSetRange", &C::TerminalSetRange,
                  {"TermCode", "RangeCode"})
          .method(kDispTerminalGetRange, "TerminalGetRange", &C::TerminalGetRange,
                  {"TermCode", "RangeCode"})
          .method(kDispTerminalSetOutput, "TerminalSetOutput", &C::TerminalSetOutput,
                  {"TermCode", "fdOutput", "bUseRamping", "bDisplayRamping"})
          .defaults({kTrue, kTrue})
          .method(kDispTerminalGetOutput, "TerminalGetOutput", &C::TerminalGetOutput,
                  {"TermCode", "fdOutput"})
          .method(kDispTerminalSetACFreq, "TerminalSetACFreq", &C::TerminalSetACFreq,
                  {"TermCode", "fdACFreq"})
          .method(kDispTerminalGetACFreq, "TerminalGetACFreq", &C::TerminalGetACFreq,
                  {"TermCode", "fdACFreq"})
          .method(kDispTerminalSetACWaveform, "TerminalSetACWaveform", &C::TerminalSetACWaveform,
                  {"TermCode", "ACWaveform"})
          .method(kDispTerminalGetACWaveform, "TerminalGetACWaveform", &C::TerminalGetACWaveform,
                  {"TermCode", "ACWaveform"})
          .method(kDispTerminalSetDutyCycle, "TerminalSetDutyCycle", &C::TerminalSetDutyCycle,
                  {"TermCode", "fdDuty"})
          .method(kDispTerminalGetDutyCycle, "TerminalGetDutyCycle", &C::TerminalGetDutyCycle,
                  {"TermCode", "fdDuty"})
          .method(kDispTerminalSetAttrib1, "TerminalSetAttrib1", &C::TerminalSetAttrib1,
                  {"TermCode", "fdAttrib"})
          .method(kDispTerminalGetAttrib1, "TerminalGetAttrib1", &C::TerminalGetAttrib1,
                  {"TermCode", "fdAttrib"})
          .method(kDispTerminalSetAttrib2, "TerminalSetAttrib2", &C::TerminalSetAttrib2,
                  {"TermCode", "fdAttrib"})
          .method(kDispTerminalGetAttrib2, "TerminalGetAttrib2", &C::TerminalGetAttrib2,
                  {"TermCode", "fdAttrib"})
          .method(kDispUseCalFactors, "UseCalFactors", &C::UseCalFactors, {"bUse"})
          .method(kDispUsingCalFactors, "UsingCalFactors", &C::UsingCalFactors)
          .method(kDispSetVSrcDAC, "SetVSrcDAC", &C::SetVSrcDAC, {"VSrcNum", "Ladder", "lDAC"})
          .method(kDispGetVSrcDAC, "GetVSrcDAC", &C::GetVSrcDAC, {"VSrcNum", "Ladder", "lDAC"})
          .method(kDispSetAResDAC, "SetAResDAC", &C::SetAResDAC, {"lDAC"})
          .method(kDispGetAResDAC, "GetAResDAC", &C::GetAResDAC, {"lDAC"})
          .method(kDispGetTemperature, "GetTemperature", &C::GetTemperature, {"Source", "fdDegC"})
          .method(kDispSetVSrcCalFactorSubset, "SetVSrcCalFactorSubset", &C::SetVSrcCalFactorSubset,
                  {"VSrcNum", "Subset"})
          .method(kDispGetVSrcCalFactorSubset, "GetVSrcCalFactorSubset", &C::GetVSrcCalFactorSubset,
                  {"VSrcNum", "Subset"})
          .method(kDispGetOverloadErrorState, "GetOverloadErrorState", &C::GetOverloadErrorState,
                  {"TermCode"})
          .method(kDispPollError, "PollError", &C::PollError, {"bSuppressErrorEvent"})
          .method(kDispCalSetRangeCalDate, "CalSetRangeCalDate", &C::CalSetRangeCalDate,
                  {"DateCal"})
          .method(kDispCalGetRangeCalDate, "CalGetRangeCalDate", &C::CalGetRangeCalDate,
                  {"DateCal"})
          .event(kEventError, "Error", {eventParam("ErrCode", VarType::Byte)})
          .event(kEventOnDebug, "OnDebug",
                 {eventParam("SMethod", VarType::Str), eventParam("sParams", VarType::Str),
                  eventParam("sReturn", VarType::Str)});
  return t;
}

template <class T>
T readStored(automation::PropertyBag& bag, const char* name, VarType type, T (Variant::*as)() const,
             const Variant& def) {
  if (auto v = bag.read(name, def).to(type)) return ((*v).*as)();
  return ((def).*as)();
}

bool readBool(automation::PropertyBag& bag, const char* name) {
  return readStored(bag, name, VarType::Bool, &Variant::asBool, Variant::boolean(false));
}

uint8_t readByte(automation::PropertyBag& bag, const char* name) {
  return readStored(bag, name, VarType::Byte, &Variant::asByte, Variant(uint8_t{0}));
}

DriverState& st() {
  return driverState();
}

}  // namespace

const automation::TypeInfo& KVTavixPlus::typeInfo() const {
  return table().typeInfo();
}

automation::Error KVTavixPlus::invoke(automation::DispId id, automation::InvokeKind kind,
                                      automation::Args& args, automation::Variant* result) {
  return table().invoke(*this, id, kind, args, result);
}

// ---- lifecycle ------------------------------------------------------------------------------

void KVTavixPlus::startInstance() {
  // The newest instance hears the process's events from now on; an older one keeps its own
  // notifier, which nobody fires any more.
  if (notifier_) notifier_->unsubscribe(subscription_);
  notifier_ = std::make_shared<CNotifier>();
  setProcessNotifier(notifier_);
  subscription_ =
      notifier_->subscribe([this](const automation::EventInfo& event, automation::Args& args) {
        raiseEvent(event.id, args);
      });
  if (!started_) {
    started_ = true;
    InstanceStarted();
  }
  InitialiseDriver(site());
}

void KVTavixPlus::initProperties() {
  refreshUserMode();
  if (userMode()) startInstance();
  enabled_ = false;
  storedState_ = 0;
  storedConnected_ = false;
  storedInCalMode_ = false;
  storedProgress_ = 0;
}

void KVTavixPlus::readProperties(automation::PropertyBag& bag) {
  refreshUserMode();
  if (userMode()) startInstance();
  enabled_ = readBool(bag, "Enabled");
  storedState_ = readByte(bag, "State");
  storedConnected_ = readBool(bag, "Connected");
  storedInCalMode_ = readBool(bag, "InCalMode");
  LoadDriverSettings();
  storedProgress_ = readByte(bag, "StartupProgressPct");
}

void KVTavixPlus::writeProperties(automation::PropertyBag& bag) {
  const Variant noBool = Variant::boolean(false);
  const Variant noByte = Variant(uint8_t{0});
  bag.write("Enabled", Variant::boolean(enabled_), noBool);
  bag.write("State", Variant(storedState_), noByte);
  bag.write("Connected", Variant::boolean(storedConnected_), noBool);
  bag.write("InCalMode", Variant::boolean(storedInCalMode_), noBool);
  bag.write("StartupProgressPct", Variant(storedProgress_), noByte);
}

void KVTavixPlus::terminate() {
  if (userMode() && BexaIsCommsOpen()) ShutdownUnit();
  if (notifier_) {
    notifier_->unsubscribe(subscription_);
    // Only this instance's own notifier is released: an older instance ending must not
    // silence the one that took the events over.
    releaseProcessNotifier(notifier_);
    notifier_.reset();
  }
  if (started_) {
    started_ = false;
    InstanceEnded();
  }
}

// ---- properties -----------------------------------------------------------------------------

std::string KVTavixPlus::CommPortSettings() const {
  return BexaGetCommPortSettings();
}

void KVTavixPlus::setCommPortSettings(std::string settings) {
  BexaSetCommPortSettings(settings);
  st().settings.commSettings = settings;
  SaveDriverSettings();
  propertyChanged("CommPortSettings");
}

int16_t KVTavixPlus::CommPort() const {
  return BexaGetCommPort();
}

void KVTavixPlus::setCommPort(int16_t port) {
  BexaSetCommPort(port);
  st().settings.commPort = port;
  SaveDriverSettings();
  propertyChanged("CommPort");
}

void KVTavixPlus::setEnabled(bool on) {
  enabled_ = on;
  propertyChanged("Enabled");
}

uint8_t KVTavixPlus::State() const {
  return st().unitState;
}
bool KVTavixPlus::Connected() const {
  return BexaIsCommsOpen();
}
bool KVTavixPlus::InCalMode() const {
  return st().calMode;
}
int16_t KVTavixPlus::DMMCommPort() const {
  return st().settings.dmmPort;
}

void KVTavixPlus::setDMMCommPort(int16_t port) {
  st().settings.dmmPort = port;
  SaveDriverSettings();
}

uint8_t KVTavixPlus::StartupProgressPct() const {
  return st().startupProgress;
}

// ---- the frame ------------------------------------------------------------------------------

uint8_t KVTavixPlus::frame(automation::DispId id, const TraceValues& entry,
                           const std::function<uint8_t()>& operation,
                           const std::function<TraceValues()>& exit) {
  int refused = 0;
  const uint8_t r = RunMethod({id, !userMode(), &refused}, entry, operation, exit);
  if (refused) raise(refused);
  return r;
}

bool KVTavixPlus::booleanFrame(automation::DispId id, const TraceValues& entry,
                               const std::function<bool()>& operation) {
  return RunBooleanMethod({id, !userMode(), nullptr}, entry, operation);
}

// ---- methods --------------------------------------------------------------------------------

uint8_t KVTavixPlus::AboutBox() {
  return frame(kDispAboutBox, {}, [this] {
    ShowAboutForm(site());
    return kErrNone;
  });
}

uint8_t KVTavixPlus::SetLocale(uint8_t locale) {
  return frame(kDispSetLocale, {traceValue(locale)}, [locale] {
    uint8_t r = kErrInvalidLocale;
    if (locale == kLocaleEnglish || locale == kLocaleRussian) {
      st().settings.locale = locale;
      r = kErrNone;
    }
    SaveDriverSettings();
    return r;
  });
}

uint8_t KVTavixPlus::GetLocale(uint8_t& locale) {
  return frame(
      kDispGetLocale, {},
      [&locale] {
        locale = st().locale();
        return kErrNone;
      },
      [&locale] { return TraceValues{traceValue(locale)}; });
}

uint8_t KVTavixPlus::Connect() {
  return frame(kDispConnect, {}, [] { return BexaCommsOpen(); });
}

uint8_t KVTavixPlus::Disconnect() {
  return frame(kDispDisconnect, {}, [] {
    BexaCommsClose();
    return kErrNone;
  });
}

uint8_t KVTavixPlus::StartupUnit(bool bSilentStartup) {
  return frame(kDispStartupUnit, {traceValue(bSilentStartup)},
               [=] { return driver::StartupUnit(bSilentStartup); });
}

uint8_t KVTavixPlus::EnterCalMode(const std::string& sPassword) {
  return frame(kDispEnterCalMode, {traceValue(sPassword)},
               [&] { return driver::EnterCalMode(sPassword); });
}

uint8_t KVTavixPlus::LeaveCalMode() {
  return frame(kDispLeaveCalMode, {}, [] { return driver::LeaveCalMode(); });
}

uint8_t KVTavixPlus::SetCalPassword(const std::string& sPassword) {
  return frame(kDispSetCalPassword, {traceValue(sPassword)},
               [&] { return driver::SetCalPassword(sPassword); });
}

uint8_t KVTavixPlus::GetCalPassword(std::string& sPassword) {
  return frame(
      kDispGetCalPassword, {}, [&] { return driver::GetCalPassword(sPassword); },
      [&] { return TraceValues{traceValue(sPassword)}; });
}

uint8_t KVTavixPlus::ResetCalPassword() {
  return frame(kDispResetCalPassword, {}, [] { return driver::ResetCalPassword(); });
}

uint8_t KVTavixPlus::TranslateErrorCode(uint8_t errCode, std::string& sDesc) {
  return frame(kDispTranslateErrorCode, {}, [&] {
    return driver::TranslateErrorCode(st().texts, st().locale(), errCode, sDesc);
  });
}

uint8_t KVTavixPlus::CalSelectFunction(uint8_t funcCode) {
  return frame(kDispCalSelectFunction, {traceValue(funcCode)},
               [=] { return driver::CalSelectFunction(funcCode); });
}

uint8_t KVTavixPlus::CalGetFunction(uint8_t& funcCode) {
  return frame(
      kDispCalGetFunction, {}, [&] { return driver::CalGetFunction(funcCode); },
      [&] { return TraceValues{traceValue(funcCode)}; });
}

uint8_t KVTavixPlus::CalSelectTerminals(uint8_t termCode) {
  return frame(kDispCalSelectTerminals, {traceValue(termCode)},
               [=] { return driver::CalSelectTerminals(termCode); });
}

uint8_t KVTavixPlus::CalGetTerminals(uint8_t& termCode) {
  return frame(
      kDispCalGetTerminals, {}, [&] { return driver::CalGetTerminals(termCode); },
      [&] { return TraceValues{traceValue(termCode)}; });
}

uint8_t KVTavixPlus::CalSelectRange(uint8_t rangeCode) {
  return frame(kDispCalSelectRange, {traceValue(rangeCode)},
               [=] { return driver::CalSelectRange(rangeCode); });
}

uint8_t KVTavixPlus::CalGetRange(uint8_t& rangeCode) {
  return frame(
      kDispCalGetRange, {}, [&] { return driver::CalGetRange(rangeCode); },
      [&] { return TraceValues{traceValue(rangeCode)}; });
}

uint8_t KVTavixPlus::CalClearFactorsForFunction(const std::string& sPassword,
                                                bool bKeepExistingFactors) {
  return frame(kDispCalClearFactorsForFunction,
               {traceValue(sPassword), traceValue(bKeepExistingFactors)},
               [&] { return driver::CalClearFactorsForFunction(sPassword, bKeepExistingFactors); });
}

uint8_t KVTavixPlus::CalSetFactor(uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4, double fdFactor) {
  return frame(
      kDispCalSetFactor,
      {traceValue(p1), traceValue(p2), traceValue(p3), traceValue(p4), traceValue(fdFactor)},
      [=] { return driver::CalSetFactor(p1, p2, p3, p4, fdFactor); });
}

uint8_t KVTavixPlus::CalGetFactor(uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4,
                                  double& fdFactor) {
  return frame(
      kDispCalGetFactor, {traceValue(p1), traceValue(p2), traceValue(p3), traceValue(p4)},
      [&] { return driver::CalGetFactor(p1, p2, p3, p4, fdFactor); },
      [&] { return TraceValues{traceValue(fdFactor)}; });
}

uint8_t KVTavixPlus::OptionGetName(uint8_t optCode, std::string& sName) {
  return frame(
      kDispOptionGetName, {traceValue(optCode)},
      [&] { return st().functions.OptionGetName(st().texts, st().locale(), optCode, sName); },
      [&] { return TraceValues{traceValue(sName)}; });
}

uint8_t KVTavixPlus::OptionIsPresent(uint8_t optCode, bool& bPresent) {
  return frame(
      kDispOptionIsPresent, {traceValue(optCode)},
      [&] { return st().functions.OptionIsPresent(optCode, bPresent); },
      [&] { return TraceValues{traceValue(bPresent)}; });
}

uint8_t KVTavixPlus::FunctionGetName(uint8_t funcCode, std::string& sName) {
  return frame(
      kDispFunctionGetName, {traceValue(funcCode)},
      [&] { return st().functions.FunctionGetName(st().texts, st().locale(), funcCode, sName); },
      [&] { return TraceValues{traceValue(sName)}; });
}

uint8_t KVTavixPlus::FunctionGetValidTerminals(uint8_t funcCode, std::string& sTerms) {
  return frame(
      kDispFunctionGetValidTerminals, {traceValue(funcCode), traceValue(sTerms)},
      [&] { return st().functions.FunctionGetValidTerminals(funcCode, sTerms); },
      [&] { return TraceValues{traceValue(sTerms)}; });
}

uint8_t KVTavixPlus::FunctionSetDefaultTerminal(uint8_t funcCode, uint8_t termCode) {
  return frame(kDispFunctionSetDefaultTerminal, {traceValue(funcCode), traceValue(termCode)}, [=] {
    const uint8_t r = st().functions.FunctionSetDefaultTerminal(funcCode, termCode);
    SaveDriverSettings();
    return r;
  });
}

uint8_t KVTavixPlus::FunctionGetDefaultTerminal(uint8_t funcCode, uint8_t& termCode) {
  return frame(
      kDispFunctionGetDefaultTerminal, {traceValue(funcCode)},
      [&] { return st().functions.FunctionGetDefaultTerminal(funcCode, termCode); },
      [&] { return TraceValues{traceValue(termCode)}; });
}

uint8_t KVTavixPlus::FunctionIsTerminalValid(uint8_t funcCode, uint8_t termCode) {
  return frame(kDispFunctionIsTerminalValid, {traceValue(funcCode), traceValue(termCode)},
               [=] { return st().functions.FunctionIsTerminalValid(funcCode, termCode); });
}

uint8_t KVTavixPlus::TerminalGetName(uint8_t termCode, std::string& sName) {
  return frame(
      kDispTerminalGetName, {traceValue(termCode)},
      [&] { return st().functions.TerminalGetName(st().texts, st().locale(), termCode, sName); },
      [&] { return TraceValues{traceValue(sName)}; });
}

uint8_t KVTavixPlus::TerminalIsPresent(uint8_t termCode) {
  return frame(kDispTerminalIsPresent, {traceValue(termCode)},
               [=] { return st().functions.TerminalIsPresent(termCode); });
}

uint8_t KVTavixPlus::TerminalSetFunction(uint8_t termCode, uint8_t funcCode) {
  return frame(kDispTerminalSetFunction, {traceValue(termCode), traceValue(funcCode)},
               [=] { return driver::TerminalSetFunction(termCode, funcCode); });
}

uint8_t KVTavixPlus::TerminalGetFunction(uint8_t termCode, uint8_t& funcCode) {
  return frame(
      kDispTerminalGetFunction, {traceValue(termCode)},
      [&] { return driver::TerminalGetFunction(termCode, funcCode); },
      [&] { return TraceValues{traceValue(funcCode)}; });
}

uint8_t KVTavixPlus::TerminalOff(uint8_t termCode, bool bDisplayRamping) {
  return frame(kDispTerminalOff, {traceValue(termCode), traceValue(bDisplayRamping)},
               [=] { return driver::TerminalOff(termCode, bDisplayRamping); });
}

uint8_t KVTavixPlus::TerminalsAllOff(bool bDisplayRamping) {
  return frame(kDispTerminalsAllOff, {traceValue(bDisplayRamping)},
               [=] { return driver::TerminalsAllOff(bDisplayRamping); });
}

uint8_t KVTavixPlus::TerminalShowState(uint8_t termCode, uint8_t state) {
  return frame(kDispTerminalShowState, {traceValue(termCode), traceValue(state)},
               [=] { return driver::TerminalShowState(termCode, state); });
}

uint8_t KVTavixPlus::TerminalSetRange(uint8_t termCode, uint8_t rangeCode) {
  return frame(kDispTerminalSetRange, {traceValue(termCode), traceValue(rangeCode)},
               [=] { return driver::TerminalSetRange(termCode, rangeCode); });
}

uint8_t KVTavixPlus::TerminalGetRange(uint8_t termCode, uint8_t& rangeCode) {
  return frame(
      kDispTerminalGetRange, {traceValue(termCode)},
      [&] { return driver::TerminalGetRange(termCode, rangeCode); },
      [&] { return TraceValues{traceValue(rangeCode)}; });
}

uint8_t KVTavixPlus::TerminalSetOutput(uint8_t termCode, double fdOutput, bool bUseRamping,
                                       bool bDisplayRamping) {
  return frame(kDispTerminalSetOutput,
               {traceValue(termCode), traceValue(fdOutput), traceValue(bUseRamping),
                traceValue(bDisplayRamping)},
               [=] {
                 const uint8_t r =
                     driver::TerminalSetOutput(termCode, fdOutput, bUseRamping, bDisplayRamping);
                 // The operator stopped the ramp: the terminal goes off and the host hears it.
                 if (r == kErrUserAborted) {
                   driver::TerminalOff(termCode, bDisplayRamping);
                   RaiseErrorEvent(kErrUserAborted);
                 }
                 return r;
               });
}

uint8_t KVTavixPlus::TerminalGetOutput(uint8_t termCode, double& fdOutput) {
  return frame(
      kDispTerminalGetOutput, {traceValue(termCode)},
      [&] { return driver::TerminalGetOutput(termCode, fdOutput); },
      [&] { return TraceValues{traceValue(fdOutput)}; });
}

uint8_t KVTavixPlus::TerminalSetACFreq(uint8_t termCode, double fdACFreq) {
  return frame(kDispTerminalSetACFreq, {traceValue(termCode), traceValue(fdACFreq)},
               [=] { return driver::TerminalSetACFreq(termCode, fdACFreq); });
}

uint8_t KVTavixPlus::TerminalGetACFreq(uint8_t termCode, double& fdACFreq) {
  return frame(
      kDispTerminalGetACFreq, {traceValue(termCode)},
      [&] { return driver::TerminalGetACFreq(termCode, fdACFreq); },
      [&] { return TraceValues{traceValue(fdACFreq)}; });
}

uint8_t KVTavixPlus::TerminalSetACWaveform(uint8_t termCode, uint8_t acWaveform) {
  return frame(kDispTerminalSetACWaveform, {traceValue(termCode), traceValue(acWaveform)},
               [=] { return driver::TerminalSetACWaveform(termCode, acWaveform); });
}

uint8_t KVTavixPlus::TerminalGetACWaveform(uint8_t termCode, uint8_t& acWaveform) {
  return frame(
      kDispTerminalGetACWaveform, {traceValue(termCode)},
      [&] { return driver::TerminalGetACWaveform(termCode, acWaveform); },
      [&] { return TraceValues{traceValue(acWaveform)}; });
}

uint8_t KVTavixPlus::TerminalSetDutyCycle(uint8_t termCode, double fdDuty) {
  return frame(kDispTerminalSetDutyCycle, {traceValue(termCode), traceValue(fdDuty)},
               [=] { return driver::TerminalSetDutyCycle(termCode, fdDuty); });
}

uint8_t KVTavixPlus::TerminalGetDutyCycle(uint8_t termCode, double& fdDuty) {
  return frame(
      kDispTerminalGetDutyCycle, {traceValue(termCode)},
      [&] { return driver::TerminalGetDutyCycle(termCode, fdDuty); },
      [&] { return TraceValues{traceValue(fdDuty)}; });
}

uint8_t KVTavixPlus::TerminalSetAttrib1(uint8_t termCode, double fdAttrib) {
  return frame(kDispTerminalSetAttrib1, {traceValue(termCode), traceValue(fdAttrib)},
               [=] { return driver::TerminalSetAttrib1(termCode, fdAttrib); });
}

uint8_t KVTavixPlus::TerminalGetAttrib1(uint8_t termCode, double& fdAttrib) {
  return frame(
      kDispTerminalGetAttrib1, {traceValue(termCode)},
      [&] { return driver::TerminalGetAttrib1(termCode, fdAttrib); },
      [&] { return TraceValues{traceValue(fdAttrib)}; });
}

uint8_t KVTavixPlus::TerminalSetAttrib2(uint8_t termCode, double fdAttrib) {
  return frame(kDispTerminalSetAttrib2, {traceValue(termCode), traceValue(fdAttrib)},
               [=] { return driver::TerminalSetAttrib2(termCode, fdAttrib); });
}

uint8_t KVTavixPlus::TerminalGetAttrib2(uint8_t termCode, double& fdAttrib) {
  return frame(
      kDispTerminalGetAttrib2, {traceValue(termCode)},
      [&] { return driver::TerminalGetAttrib2(termCode, fdAttrib); },
      [&] { return TraceValues{traceValue(fdAttrib)}; });
}

uint8_t KVTavixPlus::UseCalFactors(bool bUse) {
  return frame(kDispUseCalFactors, {traceValue(bUse)}, [=] { return driver::UseCalFactors(bUse); });
}

bool KVTavixPlus::UsingCalFactors() {
  return booleanFrame(kDispUsingCalFactors, {}, [] { return driver::UsingCalFactors(); });
}

uint8_t KVTavixPlus::SetVSrcDAC(uint8_t vsrcNum, uint8_t ladder, int32_t lDAC) {
  return frame(kDispSetVSrcDAC, {traceValue(vsrcNum), traceValue(ladder), traceValue(lDAC)},
               [=] { return driver::SetVSrcDAC(vsrcNum, ladder, lDAC); });
}

uint8_t KVTavixPlus::GetVSrcDAC(uint8_t vsrcNum, uint8_t& ladder, int32_t& lDAC) {
  return frame(
      kDispGetVSrcDAC, {traceValue(vsrcNum)},
      [&] { return driver::GetVSrcDAC(vsrcNum, ladder, lDAC); },
      [&] {
        return TraceValues{traceValue(ladder), traceValue(lDAC)};
      });
}

uint8_t KVTavixPlus::SetAResDAC(int32_t lDAC) {
  return frame(kDispSetAResDAC, {traceValue(lDAC)}, [=] { return driver::SetAResDAC(lDAC); });
}

uint8_t KVTavixPlus::GetAResDAC(int32_t& lDAC) {
  return frame(
      kDispGetAResDAC, {}, [&] { return driver::GetAResDAC(lDAC); },
      [&] { return TraceValues{traceValue(lDAC)}; });
}

uint8_t KVTavixPlus::GetTemperature(uint8_t source, double& fdDegC) {
  return frame(
      kDispGetTemperature, {traceValue(source)},
      [&] { return driver::GetTemperature(source, fdDegC); },
      [&] { return TraceValues{traceValue(fdDegC)}; });
}

uint8_t KVTavixPlus::SetVSrcCalFactorSubset(uint8_t vsrcNum, uint8_t subset) {
  return frame(kDispSetVSrcCalFactorSubset, {traceValue(vsrcNum), traceValue(subset)},
               [=] { return driver::SetVSrcCalFactorSubset(vsrcNum, subset); });
}

uint8_t KVTavixPlus::GetVSrcCalFactorSubset(uint8_t vsrcNum, uint8_t& subset) {
  return frame(
      kDispGetVSrcCalFactorSubset, {traceValue(vsrcNum)},
      [&] { return driver::GetVSrcCalFactorSubset(vsrcNum, subset); },
      [&] { return TraceValues{traceValue(subset)}; });
}

bool KVTavixPlus::GetOverloadErrorState(uint8_t termCode) {
  return booleanFrame(kDispGetOverloadErrorState, {traceValue(termCode)},
                      [=] { return driver::GetOverloadErrorState(termCode); });
}

uint8_t KVTavixPlus::PollError(bool bSuppressErrorEvent) {
  return frame(kDispPollError, {traceValue(bSuppressErrorEvent)},
               [=] { return driver::PollError(bSuppressErrorEvent); });
}

uint8_t KVTavixPlus::CalSetRangeCalDate(automation::Date dateCal) {
  return frame(kDispCalSetRangeCalDate, {traceValue(dateCal)},
               [=] { return driver::CalSetRangeCalDate(dateCal); });
}

uint8_t KVTavixPlus::CalGetRangeCalDate(automation::Date& dateCal) {
  return frame(
      kDispCalGetRangeCalDate, {}, [&] { return driver::CalGetRangeCalDate(dateCal); },
      [&] { return TraceValues{traceValue(dateCal)}; });
}

}  // namespace driver
