// tavix-sim --meter as a child process: the simulated HP34401A on a pseudo-terminal, for
// end-to-end tests and benchmarks on real time. The program serves until its standard input
// closes, which the destructor does.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace dmm::test {

class TavixSimMeter {
 public:
  TavixSimMeter() = default;
  TavixSimMeter(const TavixSimMeter&) = delete;
  TavixSimMeter& operator=(const TavixSimMeter&) = delete;

  // Starts `program` --meter with `extra` options and waits for the two device paths it prints
  // (the bus controller's, then the meter's).
  bool start(const std::string& program, const std::vector<std::string>& extra, std::string* why) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return fail(why, "pipe failed");
    std::vector<std::string> args = {program, "--meter"};
    args.insert(args.end(), extra.begin(), extra.end());
    pid_ = fork();
    if (pid_ < 0) return fail(why, "fork failed");
    if (pid_ == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
    std::string bus = readLine();
    meterPath_ = readLine();
    if (meterPath_.rfind("/dev/", 0) != 0) return fail(why, program + " printed no meter path");
    return true;
  }

  const std::string& meterPath() const { return meterPath_; }

  ~TavixSimMeter() {
    if (stdin_ >= 0) close(stdin_);
    if (pid_ > 0) {
      // It ends when its input closes; a program that does not is stopped.
      for (int i = 0; i < 50 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) usleep(20'000);
      if (waitpid(pid_, nullptr, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
      }
    }
    if (stdout_ >= 0) close(stdout_);
  }

 private:
  static bool fail(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
  }

  std::string readLine() {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    char c = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{stdout_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      if (read(stdout_, &c, 1) != 1) break;
      if (c == '\n') return line;
      line += c;
    }
    return line;
  }

  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  std::string meterPath_;
};

}  // namespace dmm::test
