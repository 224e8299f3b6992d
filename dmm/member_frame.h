// The frame every result-code member of the meter control runs in: an exception escaping the
// work becomes result 101 (DMMErr_System), with its number and description in the control's
// system-error properties, so that no failure of the control's own code reaches the host as
// anything but a result.
#pragma once

#include <cerrno>
#include <exception>
#include <new>
#include <type_traits>

#include "automation/dispatch.h"
#include "dmm/dmm_errors.h"
#include "dmm/dmm_state.h"

namespace dmm {

// Error number of a failure of the control's own code (the automation "Internal error").
inline constexpr int16_t kInternalErrorNumber = 51;

template <class Work>
DMMErrs guarded(DmmState& state, Work&& work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    state.systemErrorCode = ENOMEM;
    state.systemErrorDescription = "Out of memory";
  } catch (const std::exception& e) {
    state.systemErrorCode = kInternalErrorNumber;
    state.systemErrorDescription = e.what();
  } catch (...) {
    state.systemErrorCode = kInternalErrorNumber;
    state.systemErrorDescription = "Internal error";
  }
  return DMMErr_System;
}

// The table's frame: result-code members run guarded, the others (a text, About) as they are.
struct MemberFrame {
  using Row = automation::NoFrame::Row;
  using Note = automation::NoFrame::Note;

  template <class C, class R, class Work>
  static automation::Error run(C& control, const automation::FramedCall<MemberFrame>&,
                               const automation::Args&, Work&& work, R& result) {
    if constexpr (std::is_same_v<R, DMMErrs>)
      result = guarded(control.context(std::type_identity<DmmState>{}), work);
    else
      result = work();
    return {};
  }
};

}  // namespace dmm
