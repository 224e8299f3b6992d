// The ramp window shown while a high voltage or a high current ramps: a borderless yellow
// window with the ramp picture, the red warning, the bar and a touch-sized Stop Output button.
// Ramping up it is 231 pixels high (3465 twips) and the button can be pressed; ramping down it is
// 168 pixels high (2520 twips), which leaves the disabled button below its lower edge.
#pragma once

#include <QWidget>

#include "panel/qt/wait_cursor.h"
#include "platform/prompts.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace panel {

class RampForm final : public QWidget {
 public:
  static constexpr int kWidth = 480;
  static constexpr int kHeightUp = 231;
  static constexpr int kHeightDown = 168;

  RampForm(const platform::RampWindowSetup& setup, QWidget* owner);

  void setPercent(int percent);
  bool stopPressed() const { return stopPressed_; }
  // True while the Stop Output click is being handled (it pumps events once).
  bool handlingClick() const { return handlingClick_ > 0; }
  // Hides the form and gives back the cursor its button took; the form is deleted by its holder.
  void finish();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void onStopOutput();
  void showWarning(const QString& text);

  QLabel* picture_;
  QLabel* warning_;
  QProgressBar* bar_;
  QPushButton* stop_;
  QString stoppingText_;
  bool stopPressed_ = false;
  int handlingClick_ = 0;
  WaitCursor cursor_;
};

}  // namespace panel
