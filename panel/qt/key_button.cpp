#include "panel/qt/key_button.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "panel/qt/form_layout.h"
#include "panel/qt/panel_canvas.h"
#include "panel/qt/panel_style.h"

namespace panel {

namespace {

constexpr double kDefaultPoints = 18;
constexpr int kCaptionFlags = Qt::AlignCenter | Qt::TextWordWrap;

struct ControlKey {
  int key;
  int ascii;
};
constexpr ControlKey kControlKeys[] = {
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},     {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},    {Qt::Key_Escape, 27},
};

// Lengths of the key's drawing, in logical pixels.
constexpr double kMargin = 2;   // panel showing around the key
constexpr double kTravel = 3;   // how far the key sinks when pressed
constexpr double kRadius = 9;   // corner radius
constexpr double kPadding = 6;  // caption clear of the edges

QColor mix(const QColor& a, const QColor& b, double bShare) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * bShare,
                          a.greenF() + (b.greenF() - a.greenF()) * bShare,
                          a.blueF() + (b.blueF() - a.blueF()) * bShare);
}

}  // namespace

int keyAscii(const QKeyEvent& event) {
  for (const ControlKey& k : kControlKeys)
    if (event.key() == k.key) return k.ascii;
  if (event.modifiers().testFlag(Qt::ControlModifier) && event.key() >= Qt::Key_A &&
      event.key() <= Qt::Key_Z)
    return event.key() - Qt::Key_A + 1;
  const QString text = event.text();
  if (text.isEmpty()) return 0;
  return text.at(0).unicode();
}

KeyButton::KeyButton(QWidget* parent) : KeyButton(QString(), parent) {}

KeyButton::KeyButton(const QString& caption, QWidget* parent)
    : QAbstractButton(parent),
      textColour_(QColor::fromRgb(kKeyTextColour)),
      background_(QColor::fromRgb(kKeyFaceColour)) {
  setFocusPolicy(Qt::TabFocus);
  setFont(panelFont(kDefaultPoints));
  setFontSize(kDefaultPoints);
  setCaption(caption);
}

void KeyButton::setCaption(const QString& caption) {
  setText(caption);
  setAccessibleName(caption);
}

double KeyButton::fontSize() const {
  return logicalFontSize(this);
}

void KeyButton::setFontSize(double points) {
  setLogicalFontSize(this, points);
  update();
}

void KeyButton::setTextColour(const QColor& colour) {
  textColour_ = colour;
  update();
}

void KeyButton::setBackgroundColour(const QColor& colour) {
  background_ = colour;
  update();
}

QSize KeyButton::sizeHint() const {
  const double s = panelScale(this);
  return QSize(int(std::lround(120 * s)), int(std::lround(80 * s)));
}

QRect KeyButton::faceRect(bool down) const {
  const double s = panelScale(this);
  const int margin = std::max(1, int(std::lround(kMargin * s)));
  const int travel = std::max(1, int(std::lround(kTravel * s)));
  QRect face = rect().adjusted(margin, margin, -margin, -margin - travel);
  return down ? face.translated(0, travel) : face;
}

QRect KeyButton::captionRect(bool down) const {
  const int pad = int(std::lround(kPadding * panelScale(this)));
  return faceRect(down).adjusted(pad, pad, -pad, -pad);
}

QString KeyButton::shownCaption() const {
  static const QRegularExpression spaces(" {2,}");
  QString shown = text();
  shown.replace(spaces, "\n");
  return shown;
}

QFont KeyButton::captionFont() const {
  const QSize box = captionRect(false).size();
  if (fittedFor_ != text() || fittedFrom_ != font() || fittedBox_ != box) {
    fittedFor_ = text();
    fittedFrom_ = font();
    fittedBox_ = box;
    fitted_ = fittingFont(font(), shownCaption(), box);
  }
  return fitted_;
}

void KeyButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = panelScale(this);
  const bool down = isDown();
  const QColor panelGreen = QColor::fromRgb(kPanelColour);
  QColor face = isEnabled() ? background_ : mix(background_, panelGreen, 0.45);
  const double radius = std::min(kRadius * s, faceRect(false).height() / 3.0);

  // The key's body below its face: what is seen of the key's side while it stands up.
  const QRectF body = QRectF(faceRect(true)).united(QRectF(faceRect(false)));
  p.setPen(Qt::NoPen);
  p.setBrush(face.darker(down ? 190 : 170));
  p.drawRoundedRect(body, radius, radius);

  // The face: lit from above when up; a pressed key sits lower and darker, in its own shadow.
  const QRectF top = QRectF(faceRect(down));
  QLinearGradient shade(top.topLeft(), top.bottomLeft());
  if (down) {
    shade.setColorAt(0.0, face.darker(135));
    shade.setColorAt(0.25, face.darker(112));
    shade.setColorAt(1.0, face.darker(106));
  } else {
    shade.setColorAt(0.0, face.lighter(112));
    shade.setColorAt(0.5, face);
    shade.setColorAt(1.0, face.darker(110));
  }
  p.setBrush(shade);
  p.setPen(QPen(face.darker(200), std::max(1.0, 1.2 * s)));
  p.drawRoundedRect(top.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  if (!down) {
    // A thin highlight along the top edge.
    p.setPen(QPen(QColor(255, 255, 255, 150), std::max(1.0, 1.0 * s)));
    p.setBrush(Qt::NoBrush);
    const QRectF rim = top.adjusted(radius * 0.6, 1.5 * s, -radius * 0.6, 0);
    p.drawLine(rim.topLeft(), rim.topRight());
  }

  p.setFont(captionFont());
  p.setPen(isEnabled() ? textColour_ : mix(textColour_, face, 0.6));
  p.drawText(captionRect(down), kCaptionFlags, shownCaption());
}

void KeyButton::keyPressEvent(QKeyEvent* event) {
  const bool space = event->key() == Qt::Key_Space || event->key() == Qt::Key_Select;
  if (space) QAbstractButton::keyPressEvent(event);  // Space works the key, as on any button
  if (const int ascii = keyAscii(*event); ascii != 0) {
    event->accept();
    emit keyPressed(ascii);
    return;
  }
  if (!space) QAbstractButton::keyPressEvent(event);
}

void KeyButton::mousePressEvent(QMouseEvent* event) {
  QAbstractButton::mousePressEvent(event);
  heldByPointer_ = isDown();
}

void KeyButton::mouseReleaseEvent(QMouseEvent* event) {
  heldByPointer_ = false;
  QAbstractButton::mouseReleaseEvent(event);
}

// Qt lets a button up when it loses the focus. A key held by a finger stays down wherever the
// focus goes (the panel moves its focus while keys are held); one held by the Space bar comes up.
void KeyButton::focusOutEvent(QFocusEvent* event) {
  if (heldByPointer_ && isDown())
    QWidget::focusOutEvent(event);  // NOLINT(bugprone-parent-virtual-call)
  else
    QAbstractButton::focusOutEvent(event);
}

void KeyButton::hideEvent(QHideEvent* event) {
  letUp();
  QAbstractButton::hideEvent(event);
}

void KeyButton::letUp() {
  heldByPointer_ = false;
  if (!isDown()) return;
  setDown(false);
  emit released();
}

}  // namespace panel
