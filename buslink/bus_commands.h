// Commands of the bus controller itself: link checks, single registers of the module bus, the
// service-request line, the switchable supply, the bus lines and the SPI channel. Each is one
// transaction with a fixed command byte, parameter count and reply shape:
//
//   0x21 CommsReset          -            status    0x2C SPISetDataOut   Data          status
//   0x22 CommsCheck          ByteOut      data      0x2D SPIGetDataIn    -             data
//   0x23 LLSetBusTimings     Code         status    0x2E SPISetClock     1/0           status
//   0x24 EnableLEDs on       -            status    0x2F SPISetLatch     1/0           status
//   0x25 EnableLEDs off      -            status    0x30 BusWriteByte    Addr, Data    status
//   0x26 BusSet12VSwitchable 1/0          status    0x31 BusReadByte     Addr          data
//   0x27 SPIConfigure        Config       status    0x32 BusReadModuleSRQ -            data
//   0x28 SPIReset            -            status    0x33 BusResetModules -             status
//   0x29 SPISend    Addr, NumBits, Data, End        0x34 LLStrobe        -             status
//   0x2A SPIReceive Addr, NumBits, Start    data    0x35 LLSetControlLines Mask, Val   status
//   0x2B SPISetAddress       Addr         status    0x36 LLSetDataLines / 0x37 LLSetAddressLines
#pragma once

#include <cstdint>

#include "automation/site.h"

namespace bexa {

enum BusCommand : uint8_t {
  kCmdCommsReset = 0x21,
  kCmdCommsCheck = 0x22,
  kCmdLLSetBusTimings = 0x23,
  kCmdLedsOn = 0x24,
  kCmdLedsOff = 0x25,
  kCmdBusSet12VSwitchable = 0x26,
  kCmdSPIConfigure = 0x27,
  kCmdSPIReset = 0x28,
  kCmdSPISend = 0x29,
  kCmdSPIReceive = 0x2A,
  kCmdSPISetAddress = 0x2B,
  kCmdSPISetDataOut = 0x2C,
  kCmdSPIGetDataIn = 0x2D,
  kCmdSPISetClock = 0x2E,
  kCmdSPISetLatch = 0x2F,
  kCmdBusWriteByte = 0x30,
  kCmdBusReadByte = 0x31,
  kCmdBusReadModuleSRQ = 0x32,
  kCmdBusResetModules = 0x33,
  kCmdLLStrobe = 0x34,
  kCmdLLSetControlLines = 0x35,
  kCmdLLSetDataLines = 0x36,
  kCmdLLSetAddressLines = 0x37,
};

using Site = automation::Site;

uint8_t CommsReset(Site& site);
uint8_t CommsCheck(Site& site, uint8_t byteOut, uint8_t& byteIn);
uint8_t BusInitialise(Site& site);
uint8_t BusWriteByte(Site& site, uint8_t addr, uint8_t data);
uint8_t BusReadByte(Site& site, uint8_t addr, uint8_t& data);
uint8_t BusResetModules(Site& site);
uint8_t BusReadModuleSRQ(Site& site, bool& active);
uint8_t BusSet12VSwitchable(Site& site, bool on12V);
uint8_t LLSetControlLines(Site& site, uint8_t mask, uint8_t settings);
uint8_t LLSetDataLines(Site& site, uint8_t value);
uint8_t LLSetAddressLines(Site& site, uint8_t value);
uint8_t LLSetBusTimings(Site& site, uint8_t code);
uint8_t LLStrobe(Site& site);
uint8_t SPIConfigure(Site& site, uint8_t config);
uint8_t SPIReset(Site& site);
uint8_t SPISend(Site& site, uint8_t addr, uint8_t numBits, uint8_t data, bool endOfSeq);
uint8_t SPIReceive(Site& site, uint8_t addr, uint8_t numBits, bool startOfSeq, uint8_t& data);
uint8_t SPISetAddress(Site& site, uint8_t addr);
uint8_t SPISetDataOut(Site& site, uint8_t data);
uint8_t SPIGetDataIn(Site& site, uint8_t& data);
uint8_t SPISetClock(Site& site, bool active);
uint8_t SPISetLatch(Site& site, bool active);
uint8_t EnableLEDs(Site& site, bool enable);

}  // namespace bexa
