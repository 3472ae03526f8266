#pragma once
// A program started with its standard input and output on pipes, for tests
// and benchmarks that need other processes: lines sent, lines read with a
// time limit, the exit status collected. The process is killed with the object.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

class TChildProcess {
 public:
  TChildProcess(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    FPid = fork();
    if (FPid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    FIn = in[1];
    FOut = out[0];
  }
  ~TChildProcess() {
    if (FIn >= 0) close(FIn);
    close(FOut);
    if (FPid > 0) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
  }
  bool Send(const std::string& line) {
    const std::string l = line + "\n";
    return write(FIn, l.data(), l.size()) == static_cast<ssize_t>(l.size());
  }
  // The next line of output; empty after `ms` without one, or at its end.
  std::string Line(int ms = 5000) {
    for (;;) {
      const auto nl = FBuffer.find('\n');
      if (nl != std::string::npos) {
        std::string line = FBuffer.substr(0, nl);
        FBuffer.erase(0, nl + 1);
        return line;
      }
      pollfd p{FOut, POLLIN, 0};
      if (poll(&p, 1, ms) <= 0) return {};
      char chunk[4096];
      const ssize_t n = read(FOut, chunk, sizeof chunk);
      if (n <= 0) return {};
      FBuffer.append(chunk, static_cast<std::size_t>(n));
    }
  }
  std::string Ask(const std::string& line, int ms = 5000) {
    Send(line);
    return Line(ms);
  }
  // Closes its input and waits for it to end; its exit status.
  int Finish() {
    close(FIn);
    FIn = -1;
    int status = 0;
    waitpid(FPid, &status, 0);
    FPid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  void Kill() {
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
    FPid = -1;
  }

 private:
  pid_t FPid = -1;
  int FIn = -1;
  int FOut = -1;
  std::string FBuffer;
};

}  // namespace testing_support
