// The confirmation before an output: what it shows with and without a change of terminals,
// that only OK confirms, and that it scales with the panel and ends with its owner.
#include <QLabel>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "panel/qt/fit_label.h"
#include "panel/qt/interlock_dialog.h"
#include "panel/qt/key_button.h"
#include "panel/qt/panel_canvas.h"
#include "panel_views_support.h"

namespace panel {
namespace {

using test::ModalScript;

template <class T = QLabel>
T* part(QWidget* form, const char* name) {
  T* found = form->findChild<T*>(name);
  EXPECT_NE(found, nullptr) << name;
  return found;
}

TEST(InterlockDialogTest, OnlyOKConfirmsAndTheTerminalLinesShowOnlyForNewTerminals) {
  enum class Close { OK, Cancel, Escape, Window };
  struct Case {
    const char* name;
    bool newTerminals;
    const char* output;
    const char* terminals;
    Close close;
    bool confirmed;
    const char* screenshot;
  };
  const Case cases[] = {
      {"large step, OK", false, "10V", "Main terminals", Close::OK, true,
       "interlock_large_step.png"},
      {"to the high-current terminals, Cancel", true, "2A", "Hi Current terminals", Close::Cancel,
       false, "interlock_new_terminals.png"},
      {"Esc", true, "-1 049.999 9 V", "Main terminals", Close::Escape, false, nullptr},
      {"window closed", false, "1mV", "", Close::Window, false, nullptr},
  };
  // The panel keeps one dialog for all its questions.
  InterlockDialog dialog(test::englishText);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialog.mbNewTerminals = c.newTerminals;
    dialog.mSOutput = c.output;
    dialog.mSTerminals = c.terminals;
    dialog.mbContinueOutput = true;  // left from an earlier showing
    ModalScript script({{"frmInterlock", [&](QDialog* form) {
                           ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
                           EXPECT_FALSE(dialog.mbContinueOutput);
                           EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
                           EXPECT_TRUE(form->isModal());
                           EXPECT_EQ(form->size(), QSize(522, 320));
                           EXPECT_EQ(part(form, "lblConfirm")->text(),
                                     "Click OK to confirm output");
                           EXPECT_EQ(part(form, "lblOutput")->text(), c.output);
                           auto* terminals = part(form, "lblTerminals");
                           auto* name = part(form, "lblTerminalName");
                           EXPECT_EQ(terminals->isVisible(), c.newTerminals);
                           EXPECT_EQ(name->isVisible(), c.newTerminals);
                           if (c.newTerminals) {
                             EXPECT_EQ(terminals->text(), "New output will be from");
                             EXPECT_EQ(name->text(), c.terminals);
                           }
                           auto* ok = part<KeyButton>(form, "btnOK");
                           auto* cancel = part<KeyButton>(form, "btnCancel");
                           EXPECT_EQ(ok->caption(), "OK");
                           EXPECT_EQ(cancel->caption(), "Cancel");
                           if (c.screenshot) test::saveScreenshot(form, c.screenshot);
                           switch (c.close) {
                             case Close::OK:
                               QTest::mouseClick(ok, Qt::LeftButton);
                               break;
                             case Close::Cancel:
                               QTest::mouseClick(cancel, Qt::LeftButton);
                               break;
                             case Close::Escape:
                               QTest::keyClick(form, Qt::Key_Escape);
                               break;
                             case Close::Window:
                               form->close();
                               break;
                           }
                         }}});
    EXPECT_EQ(dialog.showModal(), c.confirmed);
    EXPECT_EQ(dialog.mbContinueOutput, c.confirmed);
    EXPECT_TRUE(script.finished());
    EXPECT_FALSE(dialog.isVisible());
    // What the caller set stays for the next showing.
    EXPECT_EQ(dialog.mSOutput, c.output);
    EXPECT_EQ(dialog.mSTerminals, c.terminals);
  }
}

// The value is the one thing the operator must read: large, and smaller only when it must be.
TEST(InterlockDialogTest, TheValueIsLargeAndStaysWhole) {
  InterlockDialog dialog(test::englishText);
  for (const char* output : {"2A", "-1 049.999 9 mV", "100.000 000 MHz square wave"}) {
    SCOPED_TRACE(output);
    dialog.mSOutput = output;
    ModalScript script({{"frmInterlock", [](QDialog* form) {
                           auto* value = part<FitLabel>(form, "lblOutput");
                           QFont shown = value->shownFont();
                           EXPECT_TRUE(shown.bold());
                           EXPECT_LE(shown.pointSizeF(), 48);
                           if (value->text() == "2A") {
                             EXPECT_EQ(shown.pointSizeF(), 48);
                           }
                           QRect need = QFontMetrics(shown).boundingRect(
                               value->contentsRect(), Qt::AlignCenter | Qt::TextWordWrap,
                               value->text());
                           EXPECT_TRUE(value->contentsRect().contains(need));
                           form->reject();
                         }}});
    dialog.showModal();
  }
}

TEST(InterlockDialogTest, ScalesWithThePanelAndEndsWithItsOwner) {
  QPointer<QWidget> owner = new QWidget;
  PanelCanvas* canvas = PanelCanvas::fill(owner);
  owner->resize(1600, 1200);
  owner->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(owner));
  ASSERT_DOUBLE_EQ(canvas->scale(), 2.0);
  auto* dialog = new InterlockDialog(test::englishText, owner);
  ModalScript script({{"frmInterlock", [&](QDialog* form) {
                         EXPECT_EQ(form->size(), QSize(1044, 640));
                         EXPECT_EQ(part(form, "lblOutput")->font().pointSizeF(), 96);
                         EXPECT_EQ(part<KeyButton>(form, "btnOK")->size(), QSize(412, 148));
                         QPoint centre = owner->geometry().center();
                         EXPECT_NEAR(form->geometry().center().x(), centre.x(), 1);
                         EXPECT_NEAR(form->geometry().center().y(), centre.y(), 1);
                         delete owner.data();  // the program closing while it asks
                       }}});
  EXPECT_FALSE(dialog->showModal());
  EXPECT_TRUE(owner.isNull());
}

}  // namespace
}  // namespace panel
