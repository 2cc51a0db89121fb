// SPDX-License-Identifier: MIT
// quorlin-plan's streams on a POSIX system: file descriptors read and written with read(2)
// and write(2). A reader that has gone (EPIPE, SIGPIPE ignored) ends the run quietly; every
// other failure names the stream and strerror's reason.
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plan/PlanStreams.h"

namespace quorlin {
namespace {

std::string Reason(const std::string& Name, int Code) { return Name + ": " + std::strerror(Code); }

class TFdInput final : public TPlanInput {
 public:
  TFdInput(int Fd, std::string Name, bool Owned) : FFd(Fd), FName(std::move(Name)), FOwned(Owned) {}
  ~TFdInput() override {
    if (FOwned) close(FFd);
  }
  TFdInput(const TFdInput&) = delete;
  TFdInput& operator=(const TFdInput&) = delete;

  size_t Read(char* Buffer, size_t Size) override {
    for (;;) {
      const ssize_t Got = read(FFd, Buffer, Size);
      if (Got >= 0) return static_cast<size_t>(Got);
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {  // a non-blocking input: wait for data
        pollfd Ready{FFd, POLLIN, 0};
        if (poll(&Ready, 1, -1) >= 0 || errno == EINTR) continue;
      }
      if (errno == EBADF && !FOwned) return 0;  // a closed standard input is an empty one
      throw EPlanInOutError(Reason(FName, errno));
    }
  }

 private:
  int FFd;
  std::string FName;
  bool FOwned;
};

class TFdOutput final : public TPlanOutput {
 protected:
  void WriteAll(const char* Data, size_t Size) override {
    while (Size > 0) {
      const ssize_t Written = write(STDOUT_FILENO, Data, Size);
      if (Written < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {  // a non-blocking output: wait for room
          pollfd Ready{STDOUT_FILENO, POLLOUT, 0};
          if (poll(&Ready, 1, -1) >= 0 || errno == EINTR) continue;
        }
        if (errno == EPIPE) throw EPlanReaderStopped("standard output: the reader stopped");
        throw EPlanInOutError(Reason("standard output", errno));
      }
      if (Written == 0) throw EPlanInOutError(Reason("standard output", EIO));
      Data += Written;
      Size -= static_cast<size_t>(Written);
    }
  }
};

class TPosixPlanSystem final : public TPlanSystem {
 public:
  TPlanInput& StdIn() override { return FIn; }
  TPlanOutput& StdOut() override { return FOut; }
  void WriteError(std::string_view Text) noexcept override {
    while (!Text.empty()) {
      const ssize_t Written = write(STDERR_FILENO, Text.data(), Text.size());
      if (Written < 0 && errno == EINTR) continue;
      if (Written <= 0) return;
      Text.remove_prefix(static_cast<size_t>(Written));
    }
  }
  std::unique_ptr<TPlanInput> Open(const std::string& Path) override {
    int Fd;
    do {
      Fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (Fd < 0 && errno == EINTR);
    if (Fd < 0) throw EPlanCannotOpen(Reason(Path, errno));
    struct stat Facts {};
    if (fstat(Fd, &Facts) == 0 && S_ISDIR(Facts.st_mode)) {
      close(Fd);
      throw EPlanCannotOpen(Reason(Path, EISDIR));
    }
    return std::make_unique<TFdInput>(Fd, Path, true);
  }

 private:
  TFdInput FIn{STDIN_FILENO, "(standard input)", false};
  TFdOutput FOut;
};

}  // namespace

std::unique_ptr<TPlanSystem> CreateStdPlanSystem() {
  std::signal(SIGPIPE, SIG_IGN);  // a reader that has gone is a failed write, not a death
  return std::make_unique<TPosixPlanSystem>();
}

}  // namespace quorlin
