#include "panel/qt/menu_form.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <exception>

#include "panel/qt/key_button.h"
#include "panel/qt/panel_canvas.h"
#include "panel/qt/panel_style.h"
#include "panel/qt/wait_cursor.h"

namespace panel {

namespace {

// The menu covers the panel it was opened from; without one, the whole screen.
QRect coverFor(const QWidget* owner) {
  if (owner && owner->window()->isVisible()) return owner->window()->geometry();
  QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->geometry()
                : QRect(0, 0, PanelCanvas::kPanelWidth, PanelCanvas::kPanelHeight);
}

}  // namespace

MenuForm::MenuForm(const char* formName, const MenuActions& actions, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), actions_(actions) {
  setObjectName(formName);
  canvas_ = PanelCanvas::fill(this);
  setGeometry(coverFor(owner));
}

KeyButton* MenuForm::key(const char* name) const {
  return canvas_->findChild<KeyButton*>(name, Qt::FindDirectChildrenOnly);
}

int MenuForm::run() {
  code_ = 0;
  setGeometry(coverFor(parentWidget()));
  QPointer<MenuForm> alive(this);
  exec();
  return alive ? code_ : 0;
}

void MenuForm::reject() {
  handleKey("CancelFunctionSelection", [this] { finish(0); });
}

void MenuForm::handleKey(const char* routine, const std::function<void()>& work) {
  if (busy_) return;
  busy_ = true;
  QPointer<MenuForm> alive(this);
  std::string failure;
  try {
    work();
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown exception";
  }
  if (!alive) return;
  busy_ = false;
  if (!failure.empty() && actions_.reportError)
    actions_.reportError(objectName().toStdString(), routine, failure);
}

void MenuForm::selectFunction(int code, bool scopeMode, KeyButton* chosen) {
  code_ = code;
  if (chosen) chosen->setBackgroundColour(QColor::fromRgb(kChosenKeyColour));
  repaint();
  QPointer<MenuForm> alive(this);
  {
    WaitCursor cursor;
    cursor.show();
    if (actions_.select) actions_.select(code, scopeMode);
  }
  if (alive) finish(code);
}

void MenuForm::finish(int code) {
  code_ = code;
  done(code != 0 ? QDialog::Accepted : QDialog::Rejected);
}

}  // namespace panel
