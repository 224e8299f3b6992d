// A small control for the tavixctl tests: a byte method that raises a trace event, a method
// with a by-reference byte and a by-reference text, an optional parameter, a read-write and a
// read-only property, a message box, a refused call and one that signals the process.
#pragma once

#include <csignal>
#include <string>

#include "automation/control.h"
#include "automation/factory.h"

namespace tavixctl::test {

// The ProgID under which registerFakeControl makes the control creatable.
inline constexpr const char* kFakeProgId = "Fake.FakeControl";

// The methods are plain members. The static dispatch table maps ids and names to them, and
// typeInfo() and invoke() forward to that table.
class FakeControl final : public automation::Control {
 public:
  using Control::Control;

  // What the tests look at after the host has gone.
  static inline int callsRun = 0;
  static inline int terminated = 0;
  // The counters are static and outlive each test, so each fixture resets them in SetUp.
  static void resetCounters() { callsRun = terminated = 0; }

  const automation::TypeInfo& typeInfo() const override { return table().typeInfo(); }
  automation::Error invoke(automation::DispId id, automation::InvokeKind kind,
                           automation::Args& args, automation::Variant* result) override {
    return table().invoke(*this, id, kind, args, result);
  }
  // Counts the host's shutdown of the control, so tests can check that it happens exactly once.
  void terminate() override { ++terminated; }

  // Raises OnDebug (event 1) with level 4, module "(Internal)" and a message ending in
  // (48+addr+data)&0xff; addr 16 and data 85 give 149.
  uint8_t WriteByte(uint8_t addr, uint8_t data) {
    ++callsRun;
    automation::Args event{uint8_t{4}, "(Internal)",
                           ">48," + std::to_string(addr) + "," + std::to_string(data) + "," +
                               std::to_string((48 + addr + data) & 0xff)};
    raiseEvent(1, event);
    return 0;
  }
  uint8_t Lookup(uint8_t code, uint8_t& count, std::string& name) {
    ++callsRun;
    count = static_cast<uint8_t>(code + 1);
    name = "Board " + std::to_string(code);
    // Fills the by-reference outputs: code 3 gives Count 4 and SName "Board 3". Code 9 returns 40,
    // any other code returns 0.
    return code == 9 ? 40 : 0;
  }
  uint8_t Configure(uint8_t addr, bool fast) {
    ++callsRun;
    return fast ? 1 : 0;
  }
  std::string Echo(std::string text) {
    ++callsRun;
    return text;
  }
  void Show() {
    ++callsRun;
    // The message box goes through the site's prompts service.
    site().prompts().messageBox("Fake", "first\r\nsecond", platform::MessageIcon::Information);
  }
  uint8_t Refuse() {
    ++callsRun;
    // Raises an automation error through the base class; the host prints it as "Error 6
    // (Overflow)".
    raise(automation::kErrOverflow);
    return 0;
  }
  uint8_t Interrupt(int16_t signal) {
    ++callsRun;
    // Raises the given signal in this process while the call is running, so the host's signal
    // handling can be tested.
    std::raise(signal);
    return 0;
  }
  int16_t commPort() const { return commPort_; }
  void setCommPort(int16_t port) { commPort_ = port; }
  // Read-only because the table registers State with a nullptr setter.
  uint8_t state() const { return 2; }

 private:
  static automation::ParamInfo param(std::string name, automation::VarType type) {
    automation::ParamInfo p;
    p.name = std::move(name);
    p.type = type;
    return p;
  }

  // Built once, on first use, as a function-local static. Parameter types come from each member
  // function's signature and parameter names from the lists. The defaults() after Configure gives
  // bFast the default True, which --list shows as optional.
  static const automation::DispatchTable<FakeControl>& table() {
    using automation::VarType;
    static const auto t =
        automation::DispatchTable<FakeControl>("FakeControl")
            .property(0x68030000, "CommPort", &FakeControl::commPort, &FakeControl::setCommPort)
            .property(0x68030001, "State", &FakeControl::state, nullptr)
            .method(0x60030001, "WriteByte", &FakeControl::WriteByte, {"Addr", "Data"})
            .method(0x60030002, "Lookup", &FakeControl::Lookup, {"Code", "Count", "SName"})
            .method(0x60030003, "Configure", &FakeControl::Configure, {"Addr", "bFast"})
            .defaults({automation::Variant::boolean(true)})
            .method(0x60030004, "Echo", &FakeControl::Echo, {"Text"})
            .method(0x60030005, "Show", &FakeControl::Show)
            .method(0x60030006, "Refuse", &FakeControl::Refuse)
            .method(0x60030007, "Interrupt", &FakeControl::Interrupt, {"Signal"})
            .event(1, "OnDebug",
                   {param("Level", VarType::Byte), param("SModule", VarType::Str),
                    param("SMsg", VarType::Str)})
            .event(2, "OnMSRQ");
    return t;
  }

  int16_t commPort_ = 1;
};

// Must run before tavixctl creates kFakeProgId. The creator ignores the name it is given and
// builds the control on the supplied site.
inline void registerFakeControl() {
  automation::Factory::registerCreator(
      kFakeProgId, [](const char*, automation::Site* site) -> automation::Control* {
        return new FakeControl(*site);
      });
}

}  // namespace tavixctl::test
