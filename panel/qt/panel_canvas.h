// The surface every panel form draws on. Children sit at logical coordinates of the panel
// (800 x 600 for the full-screen forms, the dialog's own size for a dialog); when the widget is
// larger or smaller, geometry and lettering scale evenly by min(w / logical w, h / logical h),
// the panel stays centred and the rest of the widget is dark. So the whole panel grows evenly on
// a big screen and the keys keep their touch size in proportion.
//
// A child placed with place() keeps its logical rectangle; a direct child of the canvas is
// placed in panel coordinates, a deeper one (a key inside a group frame) relative to its parent.
// A logical font size set with setLogicalFontSize() is scaled the same way. Both are kept on the
// widget and applied again whenever the canvas changes size.
#pragma once

#include <QColor>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace panel {

class PanelCanvas : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPanelWidth = 800;
  static constexpr int kPanelHeight = 600;

  explicit PanelCanvas(QWidget* parent = nullptr,
                       QSize logicalSize = QSize(kPanelWidth, kPanelHeight));

  // Gives `form` a canvas that fills it, for a top-level form drawn on the panel.
  static PanelCanvas* fill(QWidget* form, QSize logicalSize = QSize(kPanelWidth, kPanelHeight));
  // The canvas a widget is drawn on: its nearest ancestor canvas within its own window.
  static PanelCanvas* of(const QWidget* widget);

  QSize logicalSize() const { return logicalSize_; }
  double scale() const;
  // Where the panel lies in the widget.
  QRect panelRect() const;
  // A logical rectangle of the panel in the canvas's own pixels.
  QRect toCanvas(const QRect& logical) const;

  // Places `widget` (a descendant of this canvas) at its logical rectangle.
  void place(QWidget* widget, const QRect& logical);

  QColor panelColour() const { return panelColour_; }
  void setPanelColour(const QColor& colour);
  // A raised rim round the panel, for a dialog lying on the panel; none when invalid.
  void setEdgeColour(const QColor& colour);

 signals:
  // After the canvas placed and lettered its children for a new size.
  void rescaled();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  friend void setLogicalFontSize(QWidget* widget, double points);
  void apply(QWidget* widget) const;
  void relayout();

  QSize logicalSize_;
  QColor panelColour_;
  QColor edgeColour_;
};

// Sets the font size of `widget` in logical points: scaled by the canvas it is drawn on, or as
// given when it is on none.
void setLogicalFontSize(QWidget* widget, double points);
// The logical font size given to `widget`, or 0 when none was.
double logicalFontSize(const QWidget* widget);
// The scale of the canvas `widget` is drawn on; 1 when it is on none.
double panelScale(const QWidget* widget);
// The scale for a top-level form shown over `owner`: the scale of the owner's panel, else the
// scale of an 800 x 600 panel filling the screen.
double panelScaleFor(const QWidget* owner);

}  // namespace panel
