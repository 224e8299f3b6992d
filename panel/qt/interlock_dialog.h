// frmInterlock: the question the panel asks before an output moves to other terminals or makes
// a large step. A small centred borderless modal dialog on the panel's dark green, 522 x 320
// logical pixels (7830 x 4800 twips), scaled with the panel it is shown over.
//
//   lblConfirm       text 800 "Click OK to confirm output"
//   lblOutput        mSOutput, large yellow Arial 48 bold, smaller when it must be to fit
//   lblTerminals     text 801 "New output will be from"     } shown only when mbNewTerminals
//   lblTerminalName  mSTerminals                            }
//   btnOK, btnCancel texts 203 "OK" and 204 "Cancel"
//
// The caller sets mbNewTerminals, mSOutput and mSTerminals, shows the dialog and reads
// mbContinueOutput. The panel keeps one instance: the members keep their values between
// showings, and every showing starts with mbContinueOutput False, so that closing the dialog
// any other way than by OK (Esc, the window closing) counts as Cancel.
#pragma once

#include <QDialog>

#include <string>

#include "panel/qt/panel_text.h"

class QLabel;

namespace panel {

class FitLabel;
class KeyButton;
class PanelCanvas;

class InterlockDialog final : public QDialog {
 public:
  static constexpr int kWidth = 522;
  static constexpr int kHeight = 320;

  // Captions come from `text` (numbers 800, 801, 203, 204) when the dialog is built.
  explicit InterlockDialog(const TextLookup& text, QWidget* owner = nullptr);

  bool mbNewTerminals = false;
  std::string mSOutput;     // the new output with its units, e.g. "2A"
  std::string mSTerminals;  // the new terminals' name, e.g. "Hi Current terminals"
  bool mbContinueOutput = false;

  // Shows the dialog modal, centred on its owner, and waits; returns mbContinueOutput. False
  // also when the dialog was destroyed while it waited (its owner went away).
  bool showModal();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  PanelCanvas* canvas_;
  QLabel* lblConfirm_;
  FitLabel* lblOutput_;
  QLabel* lblTerminals_;
  FitLabel* lblTerminalName_;
  KeyButton* btnOK_;
  KeyButton* btnCancel_;
};

}  // namespace panel
