// What the function menus share: a borderless full-screen modal form (the 800 x 600 panel,
// scaled) lying over the panel it was opened from, keys that ignore a press while an earlier
// one is still being handled, and the choice of a function.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

#include "panel/qt/panel_text.h"

namespace panel {

class KeyButton;
class PanelCanvas;

// What the menus need from the program. Any of them may be left empty.
struct MenuActions {
  TextLookup text;
  // Selects a panel function (1 to 45), with scope mode for the time markers.
  std::function<void(int code, bool scopeMode)> select;
  // The Options key: opens the terminal options over `menu`; the menu stays open.
  std::function<void(QWidget* menu)> options;
  // The Exit key: ends the program at once.
  std::function<void()> exit;
  // Told of an exception escaping an action: the menu's form name, the routine, its text.
  std::function<void(const std::string& form, const std::string& routine,
                     const std::string& description)>
      reportError;
};

class MenuForm : public QDialog {
 public:
  // Shows the menu modal over its owner (or the whole screen) and waits. Returns the function
  // chosen, 0 when none was.
  int run();
  int chosenCode() const { return code_; }
  // True while a key's press is being handled.
  bool busy() const { return busy_; }
  PanelCanvas* canvas() const { return canvas_; }
  KeyButton* key(const char* name) const;

  // Esc or the window closing: the menu closes choosing nothing (in a sub-menu, as Main Menu
  // does), unless a press is still being handled.
  void reject() override;

 protected:
  MenuForm(const char* formName, const MenuActions& actions, QWidget* owner);

  // Runs a key's work unless an earlier press is still being handled (the work may pump the
  // host's messages and so let another press in).
  void handleKey(const char* routine, const std::function<void()>& work);
  // Paints `chosen` yellow and lets the menu repaint, then with the busy cursor selects the
  // function, and closes the menu.
  void selectFunction(int code, bool scopeMode, KeyButton* chosen);
  // Closes the menu with `code` as its result.
  void finish(int code);

  const MenuActions& actions() const { return actions_; }
  QString text(int number) const { return lookupText(actions_.text, number); }

 private:
  MenuActions actions_;
  PanelCanvas* canvas_;
  int code_ = 0;
  bool busy_ = false;
};

}  // namespace panel
