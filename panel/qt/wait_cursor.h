// The hourglass a form shows while the controls work. Qt keeps override cursors on a stack, so
// each form takes its own entry and gives back exactly that one, whichever of closing the form
// or destroying it comes first.
#pragma once

namespace panel {

class WaitCursor {
 public:
  WaitCursor() = default;
  ~WaitCursor() { restore(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

  void show();
  void restore();
  bool shown() const { return shown_; }

 private:
  bool shown_ = false;
};

}  // namespace panel
