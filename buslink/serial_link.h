// The link layer: opening and closing the port, one command frame and its checked reply with
// a 100 ms limit per reply byte, five attempts 200 ms apart, and the service-request byte.
// Every bus, line, SPI and module command is one or more calls of LinkTransaction.
#pragma once

#include <cstdint>
#include <string>

#include "automation/site.h"

namespace bexa {

inline constexpr int kAttempts = 5;
inline constexpr uint32_t kReplyByteLimitMs = 100;
inline constexpr uint32_t kRetryPauseMs = 200;
inline constexpr uint32_t kStaleInputMs = 100;

// Sends the frame and waits for its reply; returns 0 or a result code. `data` receives the
// reply's data byte (meaningful only on success with replyHasData).
uint8_t LinkTransaction(automation::Site& site, uint8_t command, int paramCount, uint8_t p1,
                        uint8_t p2, uint8_t p3, uint8_t p4, bool replyHasData, uint8_t& data);

uint8_t CommsOpen(automation::Site& site, int16_t commPort, const std::string& settings);
uint8_t CommsClose();
bool isPortOpen();

// Waits ms milliseconds while the host's messages run.
void PauseMs(automation::Site& site, uint32_t ms);

// The port's event handler (event 0: only the stale-input check).
void OnSerialEvent(platform::Clock& clock, int event, const std::string& data);

}  // namespace bexa
