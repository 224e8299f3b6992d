// The function menus: frmFuncs and its five sub-menus, borderless full-screen modal forms over
// the panel. Every key carries its published name as objectName and its caption from the text
// table; the keys whose captions are the panel's own (BtnGHZ, btnPT100, the thermocouple keys)
// read "GHz Sweep", "PT100" and "Type B" ... "Type T".
//
//   frmFuncs               btnDCV 1, btnACV 4, btnDCI 7, btnACI 10 select at once;
//                          btnRCL, btnFreq, btnScope, btnTemperatureThermoc, btnTemperaturePRT
//                          open their sub-menus; btnSetup (Options) and btnExit call the program
//   frmRCL                 btnPasRes2W 13, btnPasRes4W 14, btnActRes2W 15, btnActRes4W 16,
//                          btnCond2w 35, btnCond4w 36, btnCap 17, btnInd 18
//   frmFreq                btnFreq 19, btnPeriod 20
//   frmScope               btnAmplitudeHiZ 21, btnAmplitude50R 23, btnTimeMarkers 31 (scope
//                          mode), btnFreq100MHz 30, btnFastRise 34, btnDuty 33, BtnGHZ 24
//   frmTemperaturePRT      btnPT100 37
//   frmTemperatureThermoc  btnTCB ... btnTCT 38 to 45
//   each sub-menu          btnCancel "Main Menu": back to frmFuncs, choosing nothing
//
// Choosing a function paints its key yellow (in frmScope not the frequency and duty-cycle
// keys), lets the menu repaint, selects it through MenuActions::select with the busy cursor,
// and closes the menu; a sub-menu that chose a function closes frmFuncs as well. The first
// showing of frmFuncs opens the sub-menu of the present function at once.
#pragma once

#include <optional>

#include "panel/qt/menu_form.h"

namespace panel {

enum class SubMenuKind { RCL, Freq, Scope, TemperaturePRT, TemperatureThermoc };

// The sub-menu holding a panel function's key; none for the functions frmFuncs selects itself.
std::optional<SubMenuKind> subMenuOf(int function);

class SubMenu final : public MenuForm {
 public:
  SubMenu(SubMenuKind kind, const MenuActions& actions, QWidget* owner = nullptr);
  SubMenuKind kind() const { return kind_; }

 private:
  SubMenuKind kind_;
};

class FunctionMenu final : public MenuForm {
 public:
  // `presentFunction` is the panel function in use, whose sub-menu opens on the first showing.
  FunctionMenu(const MenuActions& actions, int presentFunction, QWidget* owner = nullptr);
  // True once Exit was pressed; the menu then closes with no function chosen.
  bool exitChosen() const { return exitChosen_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void openSubMenu(SubMenuKind kind);

  int presentFunction_;
  bool activated_ = false;
  bool exitChosen_ = false;
};

}  // namespace panel
