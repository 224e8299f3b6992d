// The unit's health: the poll that looks for boards that reset, stopped answering or report a
// fault, and the readings that go with it (temperatures, overload).
//
// The poll itself is not built yet: RunHealthPoll reports nothing and touches no bus, so that
// the board command channel, which polls before every command, and the bus control's
// service-request event already call it where it belongs.
#pragma once

#include <cstdint>

namespace driver {

// The poll (force: query the current boards even without a service request; suppress: raise
// no Error event). Returns 0 at once while another poll runs.
uint8_t RunHealthPoll(bool force, bool suppress);

// PollError: 0 without bus traffic unless the unit runs.
uint8_t PollError(bool bSuppressErrorEvent);
// Sources 5..255 answer 0 and leave fdDegC as passed.
uint8_t GetTemperature(uint8_t source, double& fdDegC);
bool GetOverloadErrorState(uint8_t termCode);

}  // namespace driver
