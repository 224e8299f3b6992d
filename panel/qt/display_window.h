// The main panel's display: a dark window set into the plate behind a bezel, where the readout,
// the function and range titles and the small readouts are shown in bright text. Covers laid
// over parts of it take the glass colour, so a covered part looks blank rather than hidden.
#pragma once

#include <QRgb>
#include <QWidget>

#include <vector>

namespace panel {

constexpr QRgb kDisplayGlassColour = 0xFF07110B;  // the window's glass
constexpr QRgb kDisplayTitleColour = 0xFFB8F0C8;  // function, range and small legends
constexpr QRgb kDisplayDimColour = 0xFF6F9C80;    // legends of the small readouts
constexpr QRgb kDisplayAlarmColour = 0xFFFF5A3C;  // alarms and status texts

class DisplayWindow : public QWidget {
 public:
  explicit DisplayWindow(QWidget* parent = nullptr);

  // The width of the bezel in logical pixels; children are placed inside it.
  static constexpr int kBezel = 6;

  // A thin rule across the glass at a logical height, between the display's rows.
  void addRule(int logicalY);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<int> rules_;
};

// A flat piece of glass that blanks part of the display, or of the panel plate.
QWidget* makeCover(QWidget* parent, const char* name, QRgb colour);

}  // namespace panel
