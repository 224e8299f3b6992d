// frmSetup: the terminal options, a borderless full-screen form over the function menu. For five
// kinds of output it chooses the main (terminal 1) or the auxiliary (terminal 2) terminals; the
// driver keeps the choice as the functions' default terminals, and the next function selection
// uses it. The present output is not touched.
//
//   lblOutputTermOpts                     600 "Output Terminal Options"
//   row             option pair           driver functions it sets
//   lblDCACCurrent, lblLessThan2A         optTermCurrent      7 and 10
//   lblFixedResAndCond1, ...Cond2         optTermPassiveRes   13
//   lblSimRes                             optTermActiveRes    15
//   lblCap                                optTermCap          17
//   lblInd                                optTermInd          18
//   each pair: keys "<pair>(0)" 602 "Main" and "<pair>(1)" 603 "Aux"; the chosen one is yellow
//   btnAdvanced 612 "System Information"  opens frmComms over this form
//   btnOK 203 "OK"                        msSaveSettings: stores the choice and closes
//
// Every activation (the opening and the return from frmComms) shows the driver's present
// default terminals, so a choice not yet stored is replaced. Esc closes without storing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "panel/qt/menu_form.h"

namespace panel {

struct SetupActions {
  // Captions and the report of a failure escaping a key's work.
  MenuActions menu;
  // The driver's default terminal of a panel function (hwGetDefaultTerminal).
  std::function<uint8_t(uint8_t function)> defaultTerminal;
  // Stores a driver function's default terminal (hwSetDefaultTerminal); the answer is not read.
  std::function<void(uint8_t function, uint8_t terminal)> setDefaultTerminal;
  // Opens frmComms modal over `owner` and returns when it has closed.
  std::function<void(QWidget* owner)> systemInformation;
  std::function<void(bool on)> busyPointer;
  // Lets the host's messages run for `ms` (0: once).
  std::function<void(uint32_t ms)> wait;
};

class SetupForm final : public MenuForm {
 public:
  static constexpr int kRows = 5;
  // Index 0 main terminals, 1 auxiliary.
  static constexpr int kMain = 0;
  static constexpr int kAux = 1;

  explicit SetupForm(SetupActions actions, QWidget* owner = nullptr);

  // Shows the driver's terminals, then the form modal; returns once it has closed.
  void showModal();

  // The option chosen in a row (0 to 4, in the order above).
  int choice(int row) const { return choice_[row]; }
  void choose(int row, int option);

  void msDisplaySettings();
  void msSaveSettings();

 private:
  SetupActions setup_;
  std::array<int, kRows> choice_{};
  std::array<std::array<KeyButton*, 2>, kRows> options_{};
};

}  // namespace panel
