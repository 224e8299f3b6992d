/*
 * Builds the about box's lines from locale-dependent texts, the driver version and one row per
 * board, and shows them through the host's prompts. Each board row comes from BoardRoutineGetInfo:
 * a present board shows its tag, base address in hexadecimal and version, and an absent board
 * shows only its tag.
 */
#include "driver/about_form.h"

#include <cstdio>

#include "driver/boards/board_routines.h"
#include "driver/boards/board_table.h"
#include "driver/driver_state.h"
#include "driver/unit.h"

namespace driver {
namespace {

constexpr const char* kNotice = "2026 Vantrel Instruments. All rights reserved.";

// Entry numbers in the driver state's text table, looked up for the current locale by text().
enum AboutText : int {
  kTextTitle = 700,
  kTextModules = 701,
  kTextSoftwareDriver = 702,
  kTextNotice = 703,
  kTextId = 704,
  kTextAddress = 705,
  kTextVersion = 706,
};

std::string text(int entry) {
  const DriverState& st = driverState();
  return st.texts.text(st.locale(), entry);
}

std::string version(int major, int minor, int revision) {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision);
}

std::string boardLine(BoardId id) {
  BoardInfo info;
  BoardRoutineGetInfo(unit().board(id), info);
  if (!info.present) return "[ ] " + info.tag;
  char base[8];
  // The eight-byte buffer holds "0x", up to five hex digits and the terminator; snprintf truncates
  // a longer base. A base of 0x300 gives "0x300".
  std::snprintf(base, sizeof base, "0x%X", info.base);
  return "[x] " + info.tag + "  " + base + "  " + version(info.major, info.minor, info.revision);
}

}  // namespace

std::vector<std::string> aboutFormLines() {
  // A control that only ever ran at design time has not built the texts yet.
  DriverState& st = driverState();
  // The English software-driver text serves as the marker: when it is empty, the whole table is
  // built from the unit name before any text is read.
  if (st.texts.text(kLocaleEnglish, kTextSoftwareDriver).empty()) st.texts.build(st.unitName);
  std::vector<std::string> lines{
      text(kTextSoftwareDriver),
      "V " + version(kDriverVersionMajor, kDriverVersionMinor, kDriverVersionRevision),
      text(kTextNotice) + " " + kNotice,
      text(kTextModules),
      text(kTextId) + "  " + text(kTextAddress) + "  " + text(kTextVersion),
  };
  // Board rows follow the kAboutBoards order, after the five heading lines.
  for (BoardId id : kAboutBoards) lines.push_back(boardLine(id));
  return lines;
}

void showAboutForm(automation::Site& site) {
  site.prompts().aboutBox(text(kTextTitle), aboutFormLines(), true);
}

}  // namespace driver
