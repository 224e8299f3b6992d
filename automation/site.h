// The container a control lives in: the ambient user-mode flag, the host's message pump and
// clock, the serial ports it may open, and the forms it may show. A control that hosts another
// control passes its own site on.
#pragma once

#include <string_view>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/port_directory.h"
#include "platform/prompts.h"

namespace automation {

class Control;

class Site {
 public:
  virtual ~Site() = default;
  // True while the host runs (not designing).
  virtual bool ambientUserMode() const = 0;
  virtual platform::EventLoop& loop() = 0;
  virtual const platform::PortDirectory& ports() = 0;
  virtual platform::Prompts& prompts() = 0;
  // A persisted property of `control` changed (the host may save its store).
  virtual void propertyChanged(Control& control, std::string_view name) {}

  platform::Clock& clock() { return loop().clock(); }
};

// A site made of parts the host owns.
class BasicSite final : public Site {
 public:
  BasicSite(platform::EventLoop& loop, const platform::PortDirectory& ports,
            platform::Prompts& prompts)
      : loop_(loop), ports_(ports), prompts_(prompts) {}

  bool ambientUserMode() const override { return userMode_; }
  void setUserMode(bool on) { userMode_ = on; }
  platform::EventLoop& loop() override { return loop_; }
  const platform::PortDirectory& ports() override { return ports_; }
  platform::Prompts& prompts() override { return prompts_; }

 private:
  platform::EventLoop& loop_;
  const platform::PortDirectory& ports_;
  platform::Prompts& prompts_;
  bool userMode_ = true;
};

}  // namespace automation
