// Shared by the tests of the panel's views: the English captions they look up, a driver for
// modal forms, screenshots and the cursor on top.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "panel/model/panel_texts.h"

namespace panel::test {

// The panel's English texts, from the panel's own table.
inline std::string englishText(int number) {
  static const PanelTexts texts;
  return texts.gfText(number);
}

// The shape of the override cursor on top, or ArrowCursor when nobody set one.
inline Qt::CursorShape cursorShape() {
  QCursor* c = QGuiApplication::overrideCursor();
  return c ? c->shape() : Qt::ArrowCursor;
}

inline void saveScreenshot(QWidget* form, const char* file) {
  EXPECT_TRUE(form->grab().save(QString(TAVIX_SCREENSHOT_DIR "/") + file)) << file;
}

// Drives modal forms: each step waits until its window is shown and then acts on it from inside
// that window's own event loop (a step without an action only notes the window). A form that
// no step expects is closed and fails the test, and a watchdog closes whatever is left open
// when something is broken, so that a wrong path ends instead of waiting forever.
class ModalScript final : public QObject {
 public:
  struct Step {
    QString window;
    std::function<void(QDialog*)> act;
  };

  explicit ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) {
    qApp->installEventFilter(this);
    watchdog_.setSingleShot(true);
    watchdog_.setInterval(kPatienceMs);
    connect(&watchdog_, &QTimer::timeout, this, [] {
      ADD_FAILURE() << "modal forms left waiting";
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    });
    watchdog_.start();
  }
  ~ModalScript() override { qApp->removeEventFilter(this); }

  bool finished() const { return next_ == steps_.size(); }
  const QStringList& shown() const { return shown_; }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* dialog = qobject_cast<QDialog*>(object);
    if (!dialog) return false;
    shown_ << dialog->objectName();
    QPointer<QDialog> target(dialog);
    if (next_ < steps_.size() && steps_[next_].window == dialog->objectName()) {
      auto act = steps_[next_++].act;
      if (act)
        QTimer::singleShot(0, dialog, [target, act] {
          if (target) act(target);
        });
    } else {
      ADD_FAILURE() << "unexpected form " << dialog->objectName().toStdString();
      QTimer::singleShot(0, dialog, [target] {
        if (target) target->reject();
      });
    }
    return false;
  }

 private:
  static constexpr int kPatienceMs = 10000;  // only reached when something is broken
  std::vector<Step> steps_;
  size_t next_ = 0;
  QStringList shown_;
  QTimer watchdog_;
};

}  // namespace panel::test
