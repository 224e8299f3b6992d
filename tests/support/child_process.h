// A program the end-to-end tests start as a user would, talking to it over pipes: its standard
// output read line by line or to the end, its standard input closed to tell it to finish, a
// signal sent, and its end awaited with or without a deadline.
//
// Everything the child needs (arguments, environment) is prepared before the fork, so the child
// only rearranges descriptors and calls exec: tests start several of these from threads at once.
// Every pipe is close-on-exec, so a program started beside this one holds none of its ends.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tavix::test {

class ChildProcess {
 public:
  // Where the child's standard error goes.
  enum class Errors { Inherit, WithOutput, OwnPipe };

  struct Options {
    // NAME=value entries added to (or replacing those in) the child's environment.
    std::vector<std::string> env = {};
    // Whether standard input is a pipe the test writes or closes; otherwise it is inherited.
    bool pipeInput = true;
    Errors errors = Errors::Inherit;
    // Whether a child still running when the object goes is killed (SIGKILL) rather than
    // awaited, after its input has been closed.
    bool killAtEnd = true;
    // With killAtEnd, how long the child then has to end by itself before it is killed.
    std::chrono::milliseconds graceAtEnd{0};
  };

  // argv[0] is the program's path. A child that cannot be started ends with status 127.
  explicit ChildProcess(const std::vector<std::string>& argv) : ChildProcess(argv, Options()) {}
  ChildProcess(const std::vector<std::string>& argv, const Options& options)
      : killAtEnd_(options.killAtEnd), graceAtEnd_(options.graceAtEnd) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::vector<std::string> env = environment(options.env);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    const bool piped = (!options.pipeInput || pipe2(in, O_CLOEXEC) == 0) &&
                       pipe2(out, O_CLOEXEC) == 0 &&
                       (options.errors != Errors::OwnPipe || pipe2(err, O_CLOEXEC) == 0);
    if (!piped) {
      closeAll({in[0], in[1], out[0], out[1], err[0], err[1]});
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      if (in[0] >= 0) dup2(in[0], 0);
      dup2(out[1], 1);
      if (options.errors == Errors::WithOutput) dup2(out[1], 2);
      if (err[1] >= 0) dup2(err[1], 2);
      execve(args[0], args.data(), envp.data());
      _exit(127);
    }
    closeAll({in[0], out[1], err[1]});
    if (pid_ < 0) {
      closeAll({in[1], out[0], err[0]});
      return;
    }
    stdin_ = in[1];
    stdout_ = out[0];
    stderr_ = err[0];
  }
  ~ChildProcess() {
    closeInput();
    if (pid_ > 0 && !waited_ && killAtEnd_) {
      for (auto left = graceAtEnd_; left.count() > 0 && !waited_; left -= kGraceStep) {
        waited_ = waitpid(pid_, nullptr, WNOHANG) == pid_;
        if (!waited_) std::this_thread::sleep_for(kGraceStep);
      }
      // Never signalled once awaited: its process id may already belong to another process.
      if (!waited_) ::kill(pid_, SIGKILL);
    }
    closeOutput();
    closeAll({stderr_});
    if (pid_ > 0 && !waited_) waitpid(pid_, nullptr, 0);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool started() const { return pid_ > 0; }

  // The next line of standard output without its newline; what there is at its end.
  std::string readLine() {
    std::string line;
    if (readLineInto(line)) line.pop_back();
    return line;
  }
  // Appends the next line of standard output, newline included, to `text`; false when the
  // output ended first (what came before its end is appended all the same). One byte at a time,
  // so that nothing after the line is taken from the pipe.
  bool readLineInto(std::string& text) {
    char c;
    while (stdout_ >= 0 && read(stdout_, &c, 1) == 1) {
      text += c;
      if (c == '\n') return true;
    }
    return false;
  }
  // The next line without its newline, waiting at most `within` for it; otherwise what came
  // before the deadline or the end of the output.
  std::string readLine(std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    std::string line;
    char c;
    while (readByteBefore(deadline, c) == 1 && c != '\n') line += c;
    return line;
  }
  // Reads standard output up to its end (the child's exit closes it), waiting at most `within`;
  // whether the end came.
  bool outputEndsWithin(std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    char c;
    int got;
    while ((got = readByteBefore(deadline, c)) == 1) {
    }
    return got == 0;
  }
  // The rest of standard output, up to its end.
  std::string readRest() { return readToEnd(stdout_); }
  // Everything on standard error (Errors::OwnPipe), up to its end.
  std::string readErrors() { return readToEnd(stderr_); }

  void closeInput() { closeFd(stdin_); }
  // Leaves the child writing into a pipe nobody reads.
  void closeOutput() { closeFd(stdout_); }
  // Only ever to the child: a child that never started has no process to signal (kill(-1) would
  // reach every process the user owns).
  void signal(int sig) {
    if (pid_ > 0) ::kill(pid_, sig);
  }

  // Blocks until the child ends; its raw wait status. A child that never started, or was
  // already awaited, reads as one whose exec failed (status 127), never as a success.
  int wait() {
    int st = 0;
    if (pid_ > 0 && !waited_ && waitpid(pid_, &st, 0) == pid_) {
      waited_ = true;
      return st;
    }
    return 127 << 8;
  }
  // The exit status (128 + the signal for a child a signal ended), or -1 when the child did not
  // end within `seconds`.
  int waitFor(int seconds) {
    if (pid_ <= 0 || waited_) return -1;
    for (int i = 0; i < seconds * 10; ++i) {
      int st = 0;
      if (waitpid(pid_, &st, WNOHANG) == pid_) {
        waited_ = true;
        return exitCode(st);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
  }
  static int exitCode(int st) { return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st); }

 private:
  // This process's environment with `extra` laid over it.
  static std::vector<std::string> environment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const char* eq = std::strchr(*e, '=');
      const size_t nameLength = eq ? static_cast<size_t>(eq - *e) : std::strlen(*e);
      bool replaced = false;
      for (const std::string& x : extra)
        replaced = replaced || (x.size() > nameLength && x[nameLength] == '=' &&
                                x.compare(0, nameLength, *e, nameLength) == 0);
      if (!replaced) env.emplace_back(*e);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
  }
  // 1 with a byte of standard output in `c`, 0 at its end, -1 when the deadline passed first.
  int readByteBefore(std::chrono::steady_clock::time_point deadline, char& c) {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (stdout_ < 0 || left.count() <= 0) return -1;
      pollfd p{stdout_, POLLIN, 0};
      const int ready = poll(&p, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno != EINTR) return -1;
      if (ready <= 0) continue;
      return read(stdout_, &c, 1) == 1 ? 1 : 0;
    }
  }
  static std::string readToEnd(int fd) {
    std::string text;
    char buf[4096];
    ssize_t n;
    while (fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0) text.append(buf, n);
    return text;
  }
  static void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  static void closeAll(std::initializer_list<int> fds) {
    for (int fd : fds)
      if (fd >= 0) close(fd);
  }

  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  int stderr_ = -1;
  bool waited_ = false;
  bool killAtEnd_ = true;
  std::chrono::milliseconds graceAtEnd_{0};
  static constexpr std::chrono::milliseconds kGraceStep{20};
};

}  // namespace tavix::test
