// SPDX-License-Identifier: MIT
// The console on a POSIX system: the standard handles are file descriptors 0, 1 and 2, written
// and read with write(2) and read(2) directly. Error codes are errno values. Output is line by
// line on a terminal (isatty) and in blocks otherwise, as TBufferedConsole buffers it.
#include <cerrno>
#include <csignal>

#include <poll.h>
#include <unistd.h>

#include <quorlin/rtl/Exceptions.h>

#include "app/platform/BufferedConsole.h"
#include "app/platform/LineInput.h"

namespace quorlin {
namespace {

class TPosixConsole final : public TBufferedConsole {
 public:
  TPosixConsole(int InputFd, int OutputFd, int ErrorFd) noexcept
      : TBufferedConsole(isatty(OutputFd) != 0),
        FInputFd(InputFd),
        FOutputFd(OutputFd),
        FErrorFd(ErrorFd) {}

  void Readln() override;
  void WriteError(std::string_view Text) noexcept override;

 private:
  void WriteAll(const char* Data, size_t Size) override;

  int FInputFd;
  int FOutputFd;
  int FErrorFd;
};

void TPosixConsole::WriteAll(const char* Data, size_t Size) {
  while (Size > 0) {
    ssize_t Written = write(FOutputFd, Data, Size);
    if (Written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {  // a non-blocking output: wait for room
        pollfd Ready{FOutputFd, POLLOUT, 0};
        if (poll(&Ready, 1, -1) >= 0 || errno == EINTR) continue;
      }
      throw EInOutError(errno == EBADF ? kOutputUnusable : errno);
    }
    if (Written == 0) throw EInOutError(EIO);  // no progress would loop for ever
    Data += Written;
    Size -= static_cast<size_t>(Written);
  }
}

void TPosixConsole::Readln() {
  ReadLineUntilEnd([this](char* Buffer, size_t Size) -> size_t {
    for (;;) {
      ssize_t Got = read(FInputFd, Buffer, Size);
      if (Got >= 0) return static_cast<size_t>(Got);
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {  // a non-blocking input: wait for data
        pollfd Ready{FInputFd, POLLIN, 0};
        if (poll(&Ready, 1, -1) >= 0 || errno == EINTR) continue;
      }
      if (errno == EBADF) return 0;  // a closed standard input is the end of input
      throw EInOutError(errno);
    }
  });
}

void TPosixConsole::WriteError(std::string_view Text) noexcept {
  const char* Data = Text.data();
  size_t Size = Text.size();
  while (Size > 0) {
    ssize_t Written = write(FErrorFd, Data, Size);
    if (Written < 0 && errno == EINTR) continue;
    if (Written <= 0) return;
    Data += Written;
    Size -= static_cast<size_t>(Written);
  }
}

}  // namespace

std::unique_ptr<TConsole> CreateStdConsole() {
  std::signal(SIGPIPE, SIG_IGN);  // a reader that has gone is a failed write, not a death
  return std::make_unique<TPosixConsole>(0, 1, 2);
}

}  // namespace quorlin
