#include "panel/app/qt_output_host.h"

#include <QWidget>

namespace panel {

QtOutputHost::QtOutputHost(platform::EventLoop& loop, TextLookup text)
    : loop_(loop), text_(std::move(text)) {}

QtOutputHost::~QtOutputHost() {
  delete dialog_.data();
}

void QtOutputHost::setOwner(QWidget* owner) {
  owner_ = owner;
  // The dialog keeps its members between showings; only a new owner makes a new one.
  delete dialog_.data();
}

bool QtOutputHost::confirmOutput(const InterlockRequest& request) {
  if (!dialog_) dialog_ = new InterlockDialog(text_, owner_);
  dialog_->mbNewTerminals = request.mbNewTerminals;
  dialog_->mSOutput = request.mSOutput;
  dialog_->mSTerminals = request.mSTerminals;
  return dialog_->showModal();
}

void QtOutputHost::setBusyPointer(bool busy) {
  if (busy)
    cursor_.show();
  else
    cursor_.restore();
}

}  // namespace panel
