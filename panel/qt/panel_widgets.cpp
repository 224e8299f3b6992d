#include "panel/qt/panel_widgets.h"

#include "panel/qt/panel_style.h"

namespace panel {

FitLabel* addLegend(PanelCanvas* canvas, const char* name, const QString& text,
                    const QRect& logical, const LegendStyle& style) {
  auto* label = new FitLabel(canvas);
  label->setObjectName(name);
  label->setAlignment(style.align);
  label->setFont(panelFont(style.points, style.bold));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText,
                   QColor::fromRgb(style.colour ? style.colour : kLegendColour));
  label->setPalette(palette);
  label->setText(text);
  canvas->place(label, logical);
  setLogicalFontSize(label, style.points);
  return label;
}

PanelFrame* addFrame(PanelCanvas* canvas, const char* name, const QRect& logical,
                     const QString& title, double points) {
  auto* frame = new PanelFrame(canvas);
  frame->setObjectName(name);
  frame->setTitle(title);
  canvas->place(frame, logical);
  setLogicalFontSize(frame, points);
  return frame;
}

KeyButton* addKey(PanelCanvas* canvas, const char* name, const QString& caption,
                  const QRect& logical, double points) {
  auto* key = new KeyButton(caption, canvas);
  key->setObjectName(name);
  canvas->place(key, logical);
  key->setFontSize(points);
  return key;
}

}  // namespace panel
