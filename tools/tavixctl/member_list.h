// The --list output: every member of a control and its events, one a line.
//   0x60030009 method BusReadByte(Addr: Byte, Data: Byte in/out) -> Byte
//   0x60030016 method StartupUnit(bSilentStartup: Bool optional = False) -> Byte
//   0x68030000 property CommPort: I2 read/write
//   1 event OnDebug(Level: Byte, SModule: Str, SMsg: Str)
#pragma once

#include <ostream>
#include <string>

#include "automation/dispatch.h"

namespace tavixctl {

std::string describeMember(const automation::MemberInfo& member);
std::string describeEvent(const automation::EventInfo& event);
void printMembers(const automation::TypeInfo& type, std::ostream& out);

}  // namespace tavixctl
