// What the output model needs from the screen, in Qt: the one confirmation dialog of the panel
// (frmInterlock, shown modal over the main panel), the hourglass pointer, and the Qt message pump
// for the model's waits.
#pragma once

#include <QPointer>

#include <memory>

#include "panel/model/output_host.h"
#include "panel/qt/interlock_dialog.h"
#include "panel/qt/panel_text.h"
#include "panel/qt/wait_cursor.h"

class QWidget;

namespace panel {

class QtOutputHost final : public OutputHost {
 public:
  QtOutputHost(platform::EventLoop& loop, TextLookup text);
  ~QtOutputHost() override;

  // The window the dialog is centred on and owned by (the main panel).
  void setOwner(QWidget* owner);

  bool confirmOutput(const InterlockRequest& request) override;
  void setBusyPointer(bool busy) override;
  platform::EventLoop& loop() override { return loop_; }

  bool busy() const { return cursor_.shown(); }
  // The dialog, once it was first shown; null before.
  InterlockDialog* dialog() const { return dialog_; }

 private:
  platform::EventLoop& loop_;
  TextLookup text_;
  QPointer<QWidget> owner_;
  // Owned here; guarded because an owner going away takes its children along.
  QPointer<InterlockDialog> dialog_;
  WaitCursor cursor_;
};

}  // namespace panel
