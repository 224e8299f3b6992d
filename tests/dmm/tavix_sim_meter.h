// tavix-sim --meter as a child process: the simulated HP34401A on a pseudo-terminal, for
// end-to-end tests and benchmarks on real time. The program serves until its standard input
// closes, which the destructor does.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace dmm::test {

class TavixSimMeter {
 public:
  TavixSimMeter() = default;
  TavixSimMeter(const TavixSimMeter&) = delete;
  TavixSimMeter& operator=(const TavixSimMeter&) = delete;

  // Starts `program` --meter with `extra` options and waits for the two device paths it prints
  // (the bus controller's, then the meter's).
  bool start(const std::string& program, const std::vector<std::string>& extra, std::string* why) {
    std::vector<std::string> args = {program, "--meter"};
    args.insert(args.end(), extra.begin(), extra.end());
    // It ends when its input closes; a program that does not is stopped.
    child_ = std::make_unique<::tavix::test::ChildProcess>(
        args, ::tavix::test::ChildProcess::Options{.graceAtEnd = std::chrono::seconds(1)});
    if (!child_->started()) return fail(why, "cannot start " + program);
    std::string bus = child_->readLine(std::chrono::seconds(5));
    meterPath_ = child_->readLine(std::chrono::seconds(5));
    if (meterPath_.rfind("/dev/", 0) != 0) return fail(why, program + " printed no meter path");
    return true;
  }

  const std::string& meterPath() const { return meterPath_; }

 private:
  static bool fail(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
  }

  std::unique_ptr<::tavix::test::ChildProcess> child_;
  std::string meterPath_;
};

}  // namespace dmm::test
