// frmAbout: the driver's about box, shown modally through the host's prompts.
//
//   title    text 700 ("About Vantrel " + unit name)
//   lines    text 702 ("Software Driver"), "V " + the driver's version,
//            text 703 with the year and the maker's notice, text 701 ("Modules"),
//            the column heads 704, 705, 706 ("ID", "Address", "Version"), then one row per
//            board in the About order: "[x] " + tag + "  0x" + base in hexadecimal + "  " +
//            major.minor.revision for a present board, "[ ] " + tag for an absent one
#pragma once

#include <string>
#include <vector>

#include "automation/site.h"

namespace driver {

inline constexpr int kDriverVersionMajor = 1;
inline constexpr int kDriverVersionMinor = 0;
inline constexpr int kDriverVersionRevision = 0;

std::vector<std::string> aboutFormLines();
void showAboutForm(automation::Site& site);

}  // namespace driver
