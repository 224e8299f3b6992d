// The panel's key: a large touch key with a caption, drawn as a light key with rounded corners
// on the dark green panel, visibly sunk while it is held down.
//
//   caption (a run of spaces in it breaks the line: the text table's captions are spaced to wrap
//   on keys of their width), font size (logical points, scaled with the panel), text colour,
//   background colour (a menu paints its chosen key yellow), enabled, visible, tag (a text of the
//   caller's) clicked   pressed and released on the key (or Space typed while it has the focus)
//   pressed / released   the key went down / came up: mouse or touch, or Space
//   keyPressed(keyAscii) a key typed while the key has the focus, for the panel's keyboard map
//   isHeldDown()         the key is down now; sliding off it, disabling or hiding it lets it up
//
// A click never takes the keyboard focus, so that typing keeps reaching the panel's own focus
// target on a touch screen; the keyboard reaches a key only when the focus is moved to it.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QString>

class QKeyEvent;

namespace panel {

// The character a key press types, as the panel's keyboard map reads it: the typed character
// (Unicode, so "°" and "µ" come through), Ctrl with a letter as its control code (Ctrl+E is 5),
// Backspace 8, Tab 9, Enter 13, Esc 27; 0 for a key that types nothing (arrows, function keys).
int keyAscii(const QKeyEvent& event);

class KeyButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit KeyButton(QWidget* parent = nullptr);
  explicit KeyButton(const QString& caption, QWidget* parent = nullptr);

  QString caption() const { return text(); }
  void setCaption(const QString& caption);
  // In logical points: a key on a panel canvas letters in proportion to the panel.
  double fontSize() const;
  void setFontSize(double points);
  QColor textColour() const { return textColour_; }
  void setTextColour(const QColor& colour);
  QColor backgroundColour() const { return background_; }
  void setBackgroundColour(const QColor& colour);
  QString tag() const { return tag_; }
  void setTag(const QString& tag) { tag_ = tag; }

  bool isHeldDown() const { return isDown(); }

  // The font the caption is drawn in: the key's font, or smaller when the caption needs it.
  QFont captionFont() const;
  QSize sizeHint() const override;

 signals:
  void keyPressed(int keyAscii);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void letUp();
  QRect faceRect(bool down) const;
  QRect captionRect(bool down) const;
  QString shownCaption() const;

  QColor textColour_;
  QColor background_;
  QString tag_;
  bool heldByPointer_ = false;
  mutable QString fittedFor_;
  mutable QFont fittedFrom_;
  mutable QSize fittedBox_;
  mutable QFont fitted_;
};

}  // namespace panel
