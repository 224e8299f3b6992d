// The whole model of the front panel in one object, built in the right order around the driver
// control the program hosts: texts, tables and present output, the error report, the late-bound
// driver calls, the access layer (modHW), the output model (modCalibrator) and the readout. The
// Qt panel owns one and lays its widgets over it.
#pragma once

#include <cstdint>
#include <string>

#include "automation/dispatch.h"
#include "panel/model/calibrator.h"
#include "panel/model/calibrator_tables.h"
#include "panel/model/driver_calls.h"
#include "panel/model/error_report.h"
#include "panel/model/instrument_access.h"
#include "panel/model/output_host.h"
#include "panel/model/output_state.h"
#include "panel/model/panel_texts.h"
#include "panel/model/readout.h"
#include "platform/prompts.h"

namespace panel {

class PanelModel {
 public:
  PanelModel(automation::Dispatch& driverControl, platform::Prompts& prompts, OutputHost& host,
             std::string activityLogPath = defaultActivityLogPath());
  PanelModel(const PanelModel&) = delete;
  PanelModel& operator=(const PanelModel&) = delete;

  // gDecimalSeparator, read once from the user's locale.
  void readDecimalSeparator();
  void setDecimalSeparator(const std::string& separator);
  const std::string& decimalSeparator() const { return readout.decimalSeparator(); }

  // The driver's locale, 0 (English) when the call fails.
  uint8_t gfGetLanguage();
  // The text table takes the driver's language.
  void fillTextTable();

  // msResetVars: tables and present output built again, the entry cleared.
  void msResetVars();
  // The unit start-up sequence: the panel's settings keys, msResetVars, hwStartUnit (demo when
  // TEST is 2), the default terminal of the present function, every terminal off. The caller
  // ends the program when the result says so.
  StartResult runUnitStartup(const std::string& settingsFile);

  PanelTexts texts;
  OutputState state;
  CalibratorTables tables;
  ErrorReport report;
  DriverCalls driver;
  InstrumentAccess hw;
  Calibrator calibrator;
  Readout readout;

 private:
  OutputHost& host_;
};

}  // namespace panel
