#include "bench/driver/driver_host.h"

#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "automation/typed_call.h"

namespace bench {

Span& Span::operator+=(const Span& o) {
  wallSeconds += o.wallSeconds;
  cpuSeconds += o.cpuSeconds;
  simCpuSeconds += o.simCpuSeconds;
  pauseSeconds += o.pauseSeconds;
  pauses += o.pauses;
  wire.frames += o.wire.frames;
  wire.bytesOut += o.wire.bytesOut;
  wire.bytesBack += o.wire.bytesBack;
  return *this;
}

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double processCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  // The command name may hold blanks; the fields after it are fixed: utime and stime are the
  // 12th and 13th after the closing parenthesis.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  double ticks = 0;
  for (int i = 1; i <= 13 && fields >> field; ++i)
    if (i >= 12) ticks += std::strtod(field.c_str(), nullptr);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

DriverHost::DriverHost(int debugMask) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tavix-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    failure_ = "cannot make a temporary folder";
    return;
  }
  dir_ = tmpl;
  const std::string settings = dir_ + "/TavixPlus.ini";
  std::ofstream(settings) << "[Unit]\nDebug=" << debugMask << "\n";
  // The run's own settings and configuration folder, whatever the user's environment says.
  setenv("TAVIX_CONFIG_DIR", dir_.c_str(), 1);
  setenv("TAVIX_SETTINGS_FILE", settings.c_str(), 1);
  unsetenv("TAVIX_DEBUG_MASK");

  const std::string log = dir_ + "/frames.log";
  try {
    sim_ = startSimulator(std::string(TAVIX_BIN_DIR) + "/tavix-sim",
                          {"--wire-timing", "--baud", std::to_string(kLinkBaud), "--log", log});
  } catch (const std::exception& e) {
    failure_ = std::string("tavix-sim did not start: ") + e.what();
    return;
  }
  frameLog_ = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
  if (frameLog_ < 0) {
    failure_ = "no frame log from tavix-sim";
    return;
  }
  host_.ports.routeToDevice(1, sim_.device);

  control_.reset(new driver::KVTavixPlus(host_.site));
  driver_ = static_cast<driver::KVTavixPlus*>(control_.get());
  control_->subscribe([this](const automation::EventInfo& e, automation::Args& args) {
    if (e.name == "OnDebug") onDebug(args[0].asStr(), args[1].asStr());
  });
  control_->initialize();
  control_->initProperties();
}

DriverHost::~DriverHost() {
  // The link is closed first, so that ending the control does not run the shutdown sequence.
  if (driver_ && driver_->Connected())
    automation::callAs<uint8_t>(*driver_, driver::kDispDisconnect);
  control_.reset();
  if (sim_.pid > 0) stop(sim_);
  if (frameLog_ >= 0) ::close(frameLog_);
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  unsetenv("TAVIX_SETTINGS_FILE");
  unsetenv("TAVIX_CONFIG_DIR");
}

void DriverHost::onDebug(const std::string& method, const std::string& params) {
  if (method != "Sleep") return;
  pauseSeconds_ += std::strtol(params.c_str(), nullptr, 10) / 1000.0;
  ++pauses_;
}

void DriverHost::readNewFrames(WireTally& tally) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(frameLog_, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] == '\n') {
        tally.addLogLine(partialLine_);
        partialLine_.clear();
      } else {
        partialLine_.push_back(buffer[i]);
      }
    }
  }
}

void DriverHost::begin() {
  WireTally before;
  readNewFrames(before);
  pauseSeconds_ = 0;
  pauses_ = 0;
  cpuStart_ = processCpuSeconds();
  simCpuStart_ = processCpuSeconds(sim_.pid);
  wallStart_ = std::chrono::steady_clock::now();
}

Span DriverHost::end() {
  Span s;
  s.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
  s.cpuSeconds = processCpuSeconds() - cpuStart_;
  s.simCpuSeconds = processCpuSeconds(sim_.pid) - simCpuStart_;
  s.pauseSeconds = pauseSeconds_;
  s.pauses = pauses_;
  readNewFrames(s.wire);
  return s;
}

}  // namespace bench
