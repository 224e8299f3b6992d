#include "driver/method_table.h"

namespace driver {
namespace {

constexpr TraceLabel P(const char* text) {
  return {text, LabelKind::Plain};
}
constexpr TraceLabel Q(const char* text) {
  return {text, LabelKind::Quoted};
}
constexpr TraceLabel S(const char* text) {
  return {text, LabelKind::Secret};
}

using C = PreCheck;

// clang-format off
constexpr MethodRow kMethods[] = {
    {kDispAboutBox, "AboutBox", C::None, true, {}, {}},
    {kDispSetLocale, "SetLocale", C::None, true, {P("Locale=")}, {}},
    {kDispGetLocale, "GetLocale", C::None, true, {}, {P("Locale=")}},
    {kDispConnect, "Connect", C::Design, true, {}, {}},
    {kDispDisconnect, "Disconnect", C::None, true, {}, {}},
    {kDispStartupUnit, "StartupUnit", C::Own, true, {P("bSilentStartup=")}, {}},
    {kDispEnterCalMode, "EnterCalMode", C::State, true, {S("Pwd=")}, {}},
    {kDispLeaveCalMode, "LeaveCalMode", C::State, true, {}, {}},
    {kDispSetCalPassword, "SetCalPassword", C::None, true, {S("Pwd=")}, {}},
    {kDispGetCalPassword, "GetCalPassword", C::None, true, {}, {S("Pwd=")}},
    {kDispResetCalPassword, "ResetCalPassword", C::None, true, {}, {}},
    {kDispTranslateErrorCode, "TranslateErrorCode", C::None, false, {}, {}},
    {kDispCalSelectFunction, "CalSelectFunction", C::Cal, true, {P("Func=")}, {}},
    {kDispCalGetFunction, "CalGetFunction", C::Cal, true, {}, {P("Func=")}},
    {kDispCalSelectTerminals, "CalSelectTerminals", C::Cal, true, {P("Term=")}, {}},
    {kDispCalGetTerminals, "CalGetTerminals", C::Cal, true, {}, {P("Term=")}},
    {kDispCalSelectRange, "CalSelectRange", C::Cal, true, {P("Range=")}, {}},
    {kDispCalGetRange, "CalGetRange", C::Cal, true, {}, {P("Range=")}},
    {kDispCalClearFactorsForFunction, "CalClearFactorsForFunction", C::Running, true, {S("Pwd="), P(", Keep=")}, {}},
    {kDispCalSetFactor, "CalSetFactor", C::Running, true, {P("P1="), P(",P2="), P(",P3="), P(",P4="), P(",Factor=")}, {}},
    {kDispCalGetFactor, "CalGetFactor", C::Running, true, {P("P1="), P(",P2="), P(",P3="), P(",P4=")}, {P("Factor=")}},
    {kDispOptionGetName, "OptionGetName", C::None, true, {P("Opt=")}, {Q("Name=")}},
    {kDispOptionIsPresent, "OptionIsPresent", C::None, true, {P("Opt=")}, {P("Present=")}},
    {kDispFunctionGetName, "FunctionGetName", C::None, true, {P("Func=")}, {Q("Name=")}},
    {kDispFunctionGetValidTerminals, "FunctionGetValidTerminals", C::None, true, {P("Func="), Q(",Terms=")}, {Q("Terms=")}},
    {kDispFunctionSetDefaultTerminal, "FunctionSetDefaultTerminal", C::None, true, {P("Func="), P(",Term=")}, {}},
    {kDispFunctionGetDefaultTerminal, "FunctionGetDefaultTerminal", C::None, true, {P("Func=")}, {P("Term=")}},
    {kDispFunctionIsTerminalValid, "FunctionIsTerminalValid", C::None, true, {P("Func="), P(",Term=")}, {}},
    {kDispTerminalGetName, "TerminalGetName", C::None, true, {P("Term=")}, {Q("Name=")}},
    {kDispTerminalIsPresent, "TerminalIsPresent", C::None, true, {P("Term=")}, {}},
    {kDispTerminalSetFunction, "TerminalSetFunction", C::Running, true, {P("Term="), P(",Func=")}, {}},
    {kDispTerminalGetFunction, "TerminalGetFunction", C::Running, true, {P("Term=")}, {P("Func=")}},
    {kDispTerminalOff, "TerminalOff", C::Running, true, {P("Term="), P(", DisplayRamping=")}, {}},
    {kDispTerminalsAllOff, "TerminalsAllOff", C::Running, true, {P("DisplayRamping=")}, {}},
    {kDispTerminalShowState, "TerminalShowState", C::Running, true, {P("Term="), P(",State=")}, {}},
    {kDispTerminalSetRange, "TerminalSetRange", C::Running, true, {P("Term="), P(",Rng=")}, {}},
    {kDispTerminalGetRange, "TerminalGetRange", C::Running, true, {P("Term=")}, {P("Range=")}},
    {kDispTerminalSetOutput, "TerminalSetOutput", C::Running, true, {P("Term="), P(",Output="), P(",UseRamping="), P(",DisplayRamping=")}, {}},
    {kDispTerminalGetOutput, "TerminalGetOutput", C::Running, true, {P("Term=")}, {P("Output=")}},
    {kDispTerminalSetACFreq, "TerminalSetACFreq", C::Running, true, {P("Term="), P(",Freq=")}, {}},
    {kDispTerminalGetACFreq, "TerminalGetACFreq", C::Running, true, {P("Term=")}, {P("Freq=")}},
    {kDispTerminalSetACWaveform, "TerminalSetACWaveform", C::Running, true, {P("Term="), P(",W/F=")}, {}},
    {kDispTerminalGetACWaveform, "TerminalGetACWaveform", C::Running, true, {P("Term=")}, {P("W/F=")}},
    {kDispTerminalSetDutyCycle, "TerminalSetDutyCycle", C::Running, true, {P("Term="), P(",Duty=")}, {}},
    {kDispTerminalGetDutyCycle, "TerminalGetDutyCycle", C::Running, true, {P("Term=")}, {P("Duty=")}},
    {kDispTerminalSetAttrib1, "TerminalSetAttrib1", C::Running, true, {P("Term="), P(",Attr=")}, {}},
    {kDispTerminalGetAttrib1, "TerminalGetAttrib1", C::Running, true, {P("Term=")}, {P("Attr=")}},
    {kDispTerminalSetAttrib2, "TerminalSetAttrib2", C::Running, true, {P("Term="), P(",Attr=")}, {}},
    {kDispTerminalGetAttrib2, "TerminalGetAttrib2", C::Running, true, {P("Term=")}, {P("Attr=")}},
    {kDispUseCalFactors, "UseCalFactors", C::Cal, true, {P("bUse=")}, {}},
    {kDispUsingCalFactors, "UsingCalFactors", C::Own, true, {}, {}},
    {kDispSetVSrcDAC, "SetVSrcDAC", C::State, true, {P("VSrcNum="), P(", Ladder="), P(", lDAC=")}, {}},
    {kDispGetVSrcDAC, "GetVSrcDAC", C::State, true, {P("VSrcNum=")}, {P("Ladder="), P(", lDAC=")}},
    {kDispSetAResDAC, "SetAResDAC", C::State, true, {P("lDAC=")}, {}},
    {kDispGetAResDAC, "GetAResDAC", C::State, true, {}, {P("lDAC=")}},
    {kDispGetTemperature, "GetTemperature", C::State, true, {P("Source=")}, {P("fdDegC=")}},
    {kDispSetVSrcCalFactorSubset, "SetVSrcCalFactorSubset", C::State, true, {P("VSrcNum="), P(", Subset=")}, {}},
    {kDispGetVSrcCalFactorSubset, "GetVSrcCalFactorSubset", C::State, true, {P("VSrcNum=")}, {P("Subset=")}},
    {kDispGetOverloadErrorState, "GetOverloadErrorState", C::None, true, {P("TermCode=")}, {}},
    {kDispPollError, "PollError", C::Own, true, {P("bSuppressErrorEvent=")}, {}},
    {kDispCalSetRangeCalDate, "CalSetRangeCalDate", C::Cal, true, {P("DateCal=")}, {}},
    {kDispCalGetRangeCalDate, "CalGetRangeCalDate", C::Cal, true, {}, {P("DateCal=")}},
};
// clang-format on

}  // namespace

const MethodRow& methodRow(automation::DispId id) {
  for (const MethodRow& row : kMethods)
    if (row.id == id) return row;
  // Every member the control binds has a row (a test holds the two tables together); a call
  // without one still runs, traced under a neutral name and unchecked.
  static const MethodRow unknown{0, "(unknown)", PreCheck::None, true, {}, {}};
  return unknown;
}

}  // namespace driver
