// The driver's wrapper over the bus control: open and prove the link, count failed bus
// accesses, and the few bus-control operations the board layer needs. Results are driver codes:
// 0, or 9 "Bexa board comms error.".
//
//   operation               bus-control calls                       counted  while link closed
//   BexaCommsOpen           CommsClose, CommsOpen, CommsCheck x2    no       (opens it)
//   BexaCommsClose          CommsClose                              no       -
//   BexaBusInitialise       BusInitialise, LLSetBusTimings(2),      no       called anyway
//                           then BexaSet12VSwitchable(True),
//                           BexaResetModules
//   BexaSet12VSwitchable    BusSet12VSwitchable                     yes      success, no traffic
//   BexaResetModules        BusResetModules                         yes      success, no traffic
//   BexaReadModuleSRQ       BusReadModuleSRQ                        no       Active False
//   BexaWriteByte           BusWriteByte(Addr, Data)                yes      success, no traffic
//   BexaReadByte            BusReadByte(Addr, Data)                 yes      success, Data as
//   preset BexaSPISetDataOut       SPISetDataOut(Data)                     no       no traffic
//
// The third consecutive counted failure closes the link and raises Error(32); a success resets
// the count.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace driver {

uint8_t BexaCommsOpen();
void BexaCommsClose();
bool BexaIsCommsOpen();

void BexaSetCommPort(int16_t port);
int16_t BexaGetCommPort();
void BexaSetCommPortSettings(const std::string& settings);
std::string BexaGetCommPortSettings();

uint8_t BexaBusInitialise();
uint8_t BexaSet12VSwitchable(bool on12V);
uint8_t BexaResetModules();
uint8_t BexaReadModuleSRQ(bool& active);
uint8_t BexaWriteByte(uint8_t addr, uint8_t data);
uint8_t BexaReadByte(uint8_t addr, uint8_t& data);
// The bus control's SPI data-out register; its result is the bus control's own.
uint8_t BexaSPISetDataOut(uint8_t data);

// The random fraction (0 <= f < 1) behind the link check's byte; tests make it predictable.
using RandomFraction = std::function<double()>;
void setEchoRandomSource(RandomFraction source);  // an empty function restores the default

}  // namespace driver
