// The members of the bus control (ProgID "Bexa.BexaControl") that the driver calls, by their
// published DISPIDs. The driver never links the bus library: these numbers are the contract.
//
//   DISPID       member                   arguments (in/out marked &)
//   0x68030000   CommPort                 property, 16-bit integer
//   0x68030001   CommPortSettings         property, text
//   0x68030002   Enabled                  property, Boolean
//   0x60030003   CommsOpen
//   0x60030005   CommsCheck               ByteOut, &ByteIn
//   0x60030006   CommsClose
//   0x60030007   BusInitialise
//   0x60030008   BusWriteByte             Addr, Data
//   0x60030009   BusReadByte              Addr, &Data
//   0x6003000a   BusResetModules
//   0x6003000b   BusReadModuleSRQ         &Active
//   0x6003000c   BusSet12VSwitchable      On12V
//   0x60030010   LLSetBusTimings          Code
//   0x6003003a   SPISetDataOut            Data
//   event 2      OnMSRQ
#pragma once

#include "automation/dispatch.h"

namespace driver {

enum BexaDispId : automation::DispId {
  kBexaCommPort = 0x68030000,
  kBexaCommPortSettings = 0x68030001,
  kBexaEnabled = 0x68030002,
  kBexaCommsOpen = 0x60030003,
  kBexaCommsCheck = 0x60030005,
  kBexaCommsClose = 0x60030006,
  kBexaBusInitialise = 0x60030007,
  kBexaBusWriteByte = 0x60030008,
  kBexaBusReadByte = 0x60030009,
  kBexaBusResetModules = 0x6003000a,
  kBexaBusReadModuleSRQ = 0x6003000b,
  kBexaBusSet12VSwitchable = 0x6003000c,
  kBexaLLSetBusTimings = 0x60030010,
  kBexaSPISetDataOut = 0x6003003a,
  kBexaEventOnMSRQ = 2,
};

}  // namespace driver
