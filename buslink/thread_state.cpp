/*
 * Gives each thread its own ThreadState, created on first use.
 */
#include "buslink/thread_state.h"

namespace bexa {

ThreadState& threadState() {
  thread_local ThreadState state;
  return state;
}

}  // namespace bexa
