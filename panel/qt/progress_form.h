// The start-up / shutdown progress form: a small borderless window (273 x 88 pixels, that is
// 4095 x 1320 twips) kept out of the task bar, with a painted background, one dark blue label
// and a bar from 0 to 100. It shows the wait cursor for as long as it lives.
#pragma once

#include <QWidget>

#include "panel/qt/wait_cursor.h"

class QLabel;
class QProgressBar;

namespace panel {

class ProgressForm final : public QWidget {
 public:
  static constexpr int kWidth = 273;
  static constexpr int kHeight = 88;

  ProgressForm(const QString& label, QWidget* owner);

  void setPercent(int percent);
  // Hides the form and gives back its cursor; the form is deleted by its holder.
  void finish();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* label_;
  QProgressBar* bar_;
  WaitCursor cursor_;
};

}  // namespace panel
