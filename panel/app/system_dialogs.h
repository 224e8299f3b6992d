// The function menu's Options key: frmSetup over the menu, and from it frmComms, both working on
// the panel's model (the driver's default terminals and port, the unit's link and its V-Source
// board temperature) with the host's pointer, pump and message boxes.
#pragma once

#include "panel/model/output_host.h"
#include "panel/model/panel_model.h"
#include "platform/prompts.h"

class QWidget;

namespace panel {

struct ProgramVersion {
  int major = 1;
  int minor = 0;
};

// Shows frmSetup modal over `owner` and returns once it has closed.
void showTerminalOptions(PanelModel& model, OutputHost& host, platform::Prompts& prompts,
                         ProgramVersion version, QWidget* owner);

// Shows frmComms modal over `owner` and returns once it has closed.
void showSystemInformation(PanelModel& model, OutputHost& host, platform::Prompts& prompts,
                           ProgramVersion version, QWidget* owner);

}  // namespace panel
