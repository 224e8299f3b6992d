// frmExiting: the small borderless window shown while the program closes down, with its text
// (the panel's "Shutting Down Tavix...") and the wait cursor for as long as it is shown. Not
// modal; centred on its owner, the main panel.
#pragma once

#include <QWidget>

#include <string>

#include "panel/qt/wait_cursor.h"

namespace panel {

class ExitWindow final : public QWidget {
 public:
  static constexpr int kWidth = 400;
  static constexpr int kHeight = 120;

  explicit ExitWindow(const std::string& text, QWidget* owner = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  WaitCursor cursor_;
};

}  // namespace panel
