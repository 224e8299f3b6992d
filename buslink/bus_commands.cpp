#include "buslink/bus_commands.h"

#include <initializer_list>
#include <string>

#include "buslink/debug_trace.h"
#include "buslink/serial_link.h"

namespace bexa {
namespace {

struct Param {
  const char* label;  // "Addr=" (the first label of a line opens its parenthesis)
  uint8_t value;
};

// ">Name (A=1,B=2)" or ">Name" without arguments.
std::string entryLine(const char* name, std::initializer_list<Param> params) {
  std::string line = std::string(">") + name;
  bool first = true;
  for (const Param& p : params) {
    line += first ? " (" : ",";
    line += p.label;
    line += std::to_string(p.value);
    first = false;
  }
  if (!first) line += ")";
  return line;
}

uint8_t boolByte(bool b) { return b ? 1 : 0; }

// The common shape of a bus command: entry line, one transaction, error line on failure.
// `labels` carries the traced arguments, `wire` the parameter bytes on the wire.
uint8_t command(Site& site, const char* name, std::initializer_list<Param> traced, uint8_t cmd,
                std::initializer_list<uint8_t> wire, bool hasData, uint8_t& data) {
  if (traceEnabled(kTraceMethods)) DebugTrace(kTraceMethods, 0, entryLine(name, traced));
  uint8_t p[4] = {0, 0, 0, 0};
  int n = 0;
  for (uint8_t b : wire) p[n++] = b;
  uint8_t r = LinkTransaction(site, cmd, n, p[0], p[1], p[2], p[3], hasData, data);
  if (r != 0) traceError(name, r);
  return r;
}

uint8_t statusCommand(Site& site, const char* name, std::initializer_list<Param> traced,
                      uint8_t cmd, std::initializer_list<uint8_t> wire) {
  uint8_t unused = 0;
  return command(site, name, traced, cmd, wire, false, unused);
}

void traceValue(const char* text, uint8_t value) {
  if (traceEnabled(kTraceMethods)) DebugTrace(kTraceMethods, 0, text + std::to_string(value));
}

}  // namespace

uint8_t CommsReset(Site& site) { return statusCommand(site, "CommsReset", {}, kCmdCommsReset, {}); }

uint8_t CommsCheck(Site& site, uint8_t byteOut, uint8_t& byteIn) {
  uint8_t r = command(site, "CommsCheck", {{"ByteOut=", byteOut}}, kCmdCommsCheck, {byteOut},
                      true, byteIn);
  if (r == 0) traceValue("<CommsCheck: RetVal=", byteIn);
  return r;
}

uint8_t BusInitialise(Site& site) {
  if (traceEnabled(kTraceMethods)) DebugTrace(kTraceMethods, 0, ">BusInitialise");
  // Control lines 0 to 2 selected (line 0 low, 1 and 2 high), then data and address lines low.
  struct Step {
    uint8_t cmd;
    int n;
    uint8_t p1, p2;
  };
  constexpr Step kSteps[] = {{kCmdLLSetControlLines, 2, 7, 6},
                             {kCmdLLSetDataLines, 1, 0, 0},
                             {kCmdLLSetAddressLines, 1, 0, 0}};
  for (const Step& s : kSteps) {
    uint8_t unused = 0;
    uint8_t r = LinkTransaction(site, s.cmd, s.n, s.p1, s.p2, 0, 0, false, unused);
    if (r != 0) {
      traceError("BusInitialise", r);
      return r;
    }
  }
  return 0;
}

uint8_t BusWriteByte(Site& site, uint8_t addr, uint8_t data) {
  return statusCommand(site, "BusWriteByte", {{"Addr=", addr}, {"Data=", data}},
                       kCmdBusWriteByte, {addr, data});
}

uint8_t BusReadByte(Site& site, uint8_t addr, uint8_t& data) {
  uint8_t r =
      command(site, "BusReadByte", {{"Addr=", addr}}, kCmdBusReadByte, {addr}, true, data);
  if (r == 0) traceValue("<BusReadByte: Data=", data);
  return r;
}

uint8_t BusResetModules(Site& site) {
  return statusCommand(site, "BusResetModules", {}, kCmdBusResetModules, {});
}

uint8_t BusReadModuleSRQ(Site& site, bool& active) {
  uint8_t line = 0;
  uint8_t r = command(site, "BusReadModuleSRQ", {}, kCmdBusReadModuleSRQ, {}, true, line);
  if (r == 0) {
    // The request line is active low.
    active = line == 0;
    traceValue("<BusReadModuleSRQ: M.SRQ=", line);
  }
  return r;
}

uint8_t BusSet12VSwitchable(Site& site, bool on12V) {
  return statusCommand(site, "BusSet12VSwitchable", {{"On12V=", boolByte(on12V)}},
                       kCmdBusSet12VSwitchable, {boolByte(on12V)});
}

uint8_t LLSetControlLines(Site& site, uint8_t mask, uint8_t settings) {
  return statusCommand(site, "LLSetControlLines", {{"Mask=", mask}, {"Val=", settings}},
                       kCmdLLSetControlLines, {mask, settings});
}

uint8_t LLSetDataLines(Site& site, uint8_t value) {
  return statusCommand(site, "LLSetDataLines", {{"Data=", value}}, kCmdLLSetDataLines, {value});
}

uint8_t LLSetAddressLines(Site& site, uint8_t value) {
  return statusCommand(site, "LLSetAddressLines", {{"Addr=", value}}, kCmdLLSetAddressLines,
                       {value});
}

uint8_t LLSetBusTimings(Site& site, uint8_t code) {
  return statusCommand(site, "LLSetBusTimings", {{"Code=", code}}, kCmdLLSetBusTimings, {code});
}

uint8_t LLStrobe(Site& site) { return statusCommand(site, "LLStrobe", {}, kCmdLLStrobe, {}); }

uint8_t SPIConfigure(Site& site, uint8_t config) {
  return statusCommand(site, "SPIConfigure", {{"Config=", config}}, kCmdSPIConfigure, {config});
}

uint8_t SPIReset(Site& site) { return statusCommand(site, "SPIReset", {}, kCmdSPIReset, {}); }

uint8_t SPISend(Site& site, uint8_t addr, uint8_t numBits, uint8_t data, bool endOfSeq) {
  uint8_t end = boolByte(endOfSeq);
  return statusCommand(site, "SPISend",
                       {{"Addr=", addr}, {"NumBits=", numBits}, {"Data=", data}, {"End=", end}},
                       kCmdSPISend, {addr, numBits, data, end});
}

uint8_t SPIReceive(Site& site, uint8_t addr, uint8_t numBits, bool startOfSeq, uint8_t& data) {
  uint8_t start = boolByte(startOfSeq);
  return command(site, "SPIReceive", {{"Addr=", addr}, {"NumBits=", numBits}, {"Start=", start}},
                 kCmdSPIReceive, {addr, numBits, start}, true, data);
}

uint8_t SPISetAddress(Site& site, uint8_t addr) {
  return statusCommand(site, "SPISetAddress", {{"Addr=", addr}}, kCmdSPISetAddress, {addr});
}

uint8_t SPISetDataOut(Site& site, uint8_t data) {
  return statusCommand(site, "SPISetDataOut", {{"Data=", data}}, kCmdSPISetDataOut, {data});
}

uint8_t SPIGetDataIn(Site& site, uint8_t& data) {
  return command(site, "SPIGetDataIn", {}, kCmdSPIGetDataIn, {}, true, data);
}

uint8_t SPISetClock(Site& site, bool active) {
  return statusCommand(site, "SPISetClock", {{"Active=", boolByte(active)}}, kCmdSPISetClock,
                       {boolByte(active)});
}

uint8_t SPISetLatch(Site& site, bool active) {
  return statusCommand(site, "SPISetLatch", {{"Active=", boolByte(active)}}, kCmdSPISetLatch,
                       {boolByte(active)});
}

uint8_t EnableLEDs(Site& site, bool enable) {
  if (traceEnabled(kTraceMethods))
    DebugTrace(kTraceMethods, 0,
               std::string(">EnableLEDs (Enable=") + (enable ? "True" : "False") + ")");
  uint8_t unused = 0;
  uint8_t r = LinkTransaction(site, enable ? kCmdLedsOn : kCmdLedsOff, 0, 0, 0, 0, 0, false,
                              unused);
  if (r != 0) traceError("EnableLEDs", r);
  return r;
}

}  // namespace bexa
