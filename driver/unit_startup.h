// Bringing the unit up and down: StartupUnit with its progress form, the lamp test, and the
// shutdown sequence a control runs when it ends while the link is up.
//
//   start-up step                      progress after   text on a missing board
//   bus reset                          7                -
//   terminal relay                     14               27
//   lamp test                          21               -
//   V-Source                           29               18
//   C/L                                36               24
//   resistance                         43               31
//   matrix                             50               25
//   current                            57               26
//   AC synthesiser                     64               29
//   HV                                 71               60
//   high current                       79               59
//   time-marker (Scope 100 MHz)        86               69
//   AC Hi Freq                         93               73
//   (Pelor: front-panel, time-marker)  -                -
//
// Missing boards never fail the start-up: they are listed in one message box. A board whose
// initialisation fails otherwise is listed the same way, so the operator learns of it.
#pragma once

#include <cstdint>

namespace driver {

uint8_t StartupUnit(bool bSilentStartup);
// Run by a control's Terminate while the link is connected.
void ShutdownUnit();

}  // namespace driver
