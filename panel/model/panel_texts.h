// The panel's own text table: every caption and message of the panel, numbered 0 to 2000, in two
// languages (0 English, 1 the second language). Only English texts are written; an entry of the
// second language is its English text in braces, so an untranslated text is seen at once.
//
//   numbers      what
//   0 .. 14      program title, start-up messages
//   101 .. 129   function menu and sub-menus
//   200 .. 210   keys, dialogs, error report
//   300 .. 314   main panel
//   400 .. 402   temperature menus
//   500 .. 510   fast-rise bandwidth page
//   600 .. 612   setup dialog
//   700 .. 710   system information dialog
//   800 .. 801   output confirmation
//   900 .. 910   result texts of the output model, by result code
//   1000 .. 1036 function names: 999 + code for codes 1 to 23, 1023 + (code - 33) for 33 to 45,
//                1036 the scope name "Time Markers"
//   1100 .. 1129 range names, in the order they first appear in the range table
#pragma once

#include <cstdint>
#include <string>

namespace panel {

inline constexpr int kTextCount = 2001;

// Text numbers other files refer to.
enum TextNumber : int {
  kTextTitle = 0,
  kTextUnableToConnect = 10,
  kTextCouldNotStart = 12,
  kTextWillCloseDown = 13,
  kTextCalFactorWarning = 14,
  kTextUnexpectedError = 209,
  kTextCode = 210,
  kTextResultBase = 900,
  kTextFunctionNameBase = 999,  // + code, for codes 1 to 23
  kTextFunctionName33 = 1023,   // + (code - 33), for codes 33 to 45
  kTextTimeMarkers = 1036,
  kTextRangeNameBase = 1100,
};

class PanelTexts {
 public:
  PanelTexts();

  // The text of `number` in the present language; empty outside 0 to 2000.
  std::string gfText(int number) const;
  // 0 English, 1 the second language; any other code falls back to English.
  void setLanguage(int language);
  int language() const { return language_; }

 private:
  int language_ = 0;
};

}  // namespace panel
