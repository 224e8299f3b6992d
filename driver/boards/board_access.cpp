/*
 * Turns one board's operations into protocol calls at the base its table row gives, and adds
 * presence and settling on top of them. The send variants build on one another: sendAndWait and
 * sendIfPresent skip the bus while the board is absent and return 0 as if done, and
 * sendWaitAndSettle inherits this through sendAndWait. Settling is a plain port pause of the
 * board's settle time, which comes after the busy bit clears.
 */
#include "driver/boards/board_access.h"

#include "driver/error_codes.h"

namespace driver {

// The string is only built when command traces are on, so a silenced trace does no concatenation.
void BoardAccess::trace(const char* what, const std::string& params) const {
  if (port_.traceEnabled(BoardTrace::kCommand))
    port_.trace(BoardTrace::kCommand, std::string("8x8:") + row().traceName + "-" + what, params,
                "");
}

void BoardAccess::traceOperation(const std::string& method, const std::string& params,
                                 const std::string& ret) const {
  if (port_.traceEnabled(BoardTrace::kOperation))
    port_.trace(BoardTrace::kOperation, method, params, ret);
}

uint8_t BoardAccess::send(uint8_t command, uint8_t count, const BoardBytes& params) const {
  return BoardSendCommand(port_, base(), command, count, params);
}

uint8_t BoardAccess::readResults(uint8_t count, BoardBytes& results) const {
  return BoardReadResults(port_, base(), count, results);
}

bool BoardAccess::checkIdent() const {
  return BoardCheckIdent(port_, base(), kIdentCheckAnswer);
}

uint8_t BoardAccess::readStatus(uint8_t& status) const {
  return BoardReadStatus(port_, base(), status);
}

uint8_t BoardAccess::readResetCause(uint8_t& cause) const {
  return BoardReadResetCause(port_, base(), cause);
}

uint8_t BoardAccess::sendIfPresent(uint8_t command, uint8_t count, const BoardBytes& params) const {
  return present() ? send(command, count, params) : uint8_t{kErrNone};
}

void BoardAccess::waitReady() const {
  if (present()) BoardWaitReady(port_, base());
}

uint8_t BoardAccess::sendAndWait(uint8_t command, uint8_t count, const BoardBytes& params) const {
  if (!present()) return kErrNone;
  uint8_t r = send(command, count, params);
  // The wait runs only after a send that went through; a wait whose status reads kept failing
  // becomes the result, while a board that stays busy does not.
  if (r == kErrNone) r = BoardWaitReady(port_, base());
  return r;
}

uint8_t BoardAccess::sendWaitAndSettle(uint8_t command, uint8_t count,
                                       const BoardBytes& params) const {
  const uint8_t r = sendAndWait(command, count, params);
  if (r == kErrNone) port_.sleepMs(settleMs_);
  return r;
}

// The pause runs even for an absent board, and neither the wait nor the pause ever changes r.
uint8_t BoardAccess::sendAndSettleAnyway(uint8_t command) const {
  const uint8_t r = sendIfPresent(command);
  waitReady();
  port_.sleepMs(settleMs_);
  return r;
}

// For example, settled(send(...)) with a failed send returns that code at once, with no wait and
// no pause.
uint8_t BoardAccess::settled(uint8_t result) const {
  if (result == kErrNone) {
    waitReady();
    port_.sleepMs(settleMs_);
  }
  return result;
}

}  // namespace driver
