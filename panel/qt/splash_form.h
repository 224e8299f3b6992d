// frmSplash: shown while the program starts the unit. "V" with the major version, "." and the
// minor version in two digits (V1.05), the maker's notice, and the bar progStartup, which a
// 100 ms timer feeds from the start-up progress. The timer runs while the start-up waits inside
// the driver's calls, which pump the host's messages.
#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QProgressBar;

namespace panel {

// The start-up progress in per cent, or nothing when it could not be read.
using ProgressSource = std::function<std::optional<int>()>;

// "V1.05" for version 1.5.
QString versionCaption(int major, int minor);

class SplashForm final : public QWidget {
 public:
  static constexpr int kWidth = 520;
  static constexpr int kHeight = 320;
  static constexpr int kIntervalMs = 100;

  SplashForm(int major, int minor, ProgressSource source, QWidget* owner = nullptr);

  // Sets the bar (0 to 100), as at the end of the start-up.
  void setProgress(int percent);
  int progress() const;
  // One tick of the timer: the bar follows the source; a failed reading changes nothing.
  void pollProgress();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  ProgressSource source_;
  QProgressBar* bar_;
  QTimer timer_;
};

}  // namespace panel
