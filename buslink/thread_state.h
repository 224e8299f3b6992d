// What every bus control on one thread shares: the serial link with its reply wait, the trace
// level, the name language, the definitions file, the module registry, and the service-request
// notice held back while a transaction runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "buslink/module_registry.h"
#include "platform/event_loop.h"
#include "platform/serial_port.h"

namespace bexa {

enum class WaitState : uint8_t { Idle, AwaitStatus, AwaitStatusAndData, AwaitData, AwaitChecksum };

struct LinkState {
  std::unique_ptr<platform::SerialPort> port;
  platform::EventLoop* loop = nullptr;  // the loop the port delivers its events on

  std::string receiveBuffer;
  uint32_t lastReceiveTime = 0;
  WaitState waitState = WaitState::Idle;
  WaitState lastWaitState = WaitState::Idle;
  uint32_t stateEntryTime = 0;
  int64_t stateEntryUs = 0;
  bool commErrorPending = false;
  uint8_t commErrorCode = 0;
  int16_t linkResult = 0;
  uint8_t replyData = 0;
  uint8_t replyChecksum = 0;

  // A transaction is in progress; a service request seen meanwhile is raised when it ends, so
  // that a handler's own bus calls never run over the state of the transaction underneath.
  bool inTransaction = false;
  bool serviceRequestPending = false;
  // Counts transactions that took the link over from an abandoned one below them; a transaction
  // that finds it changed when its wait returns has lost the link.
  uint32_t takeovers = 0;
};

struct ThreadState {
  LinkState link;
  uint8_t debugLevel = 4;
  int16_t languageIndex = 0;
  std::string settingsPath;
  ModuleRegistry registry;
};

ThreadState& threadState();

}  // namespace bexa
