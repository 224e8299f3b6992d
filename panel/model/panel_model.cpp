#include "panel/model/panel_model.h"

#include "panel/model/numbers.h"
#include "panel/model/shell_settings.h"

namespace panel {

PanelModel::PanelModel(automation::Dispatch& driverControl, platform::Prompts& prompts,
                       OutputHost& host, std::string activityLogPath)
    : report(prompts, texts, std::move(activityLogPath)),
      driver(driverControl),
      hw(driver, state, tables, texts, prompts, report),
      calibrator(state, tables, texts, hw, host, report),
      host_(host) {
  tables.build(texts, state.gAllowNanoSiemens);
}

void PanelModel::readDecimalSeparator() {
  setDecimalSeparator(panel::readDecimalSeparator());
}

void PanelModel::setDecimalSeparator(const std::string& separator) {
  readout.setDecimalSeparator(separator);
  calibrator.setDecimalSeparator(separator);
}

uint8_t PanelModel::gfGetLanguage() {
  uint8_t locale = 0;
  return driver.GetLocale(locale) == 0 ? locale : 0;
}

void PanelModel::fillTextTable() {
  texts.setLanguage(gfGetLanguage());
}

void PanelModel::msResetVars() {
  calibrator.gsInitialiseCalibratorVars();
  readout.reset();
}

StartResult PanelModel::runUnitStartup(const std::string& settingsFile) {
  host_.setBusyPointer(true);
  const UnitSettings settings = readUnitSettings(settingsFile);
  msResetVars();
  const StartResult started = hw.hwStartUnit(settings.demo());
  if (!started.endProgram) {
    state.gTerminal = hw.hwGetDefaultTerminal(state.gFunction);
    hw.hwTerminalsAllOff();
  }
  host_.setBusyPointer(false);
  return started;
}

}  // namespace panel
