// SPDX-License-Identifier: MIT
// Inside the process runner: the running child as TProcess drives it, and what is the same on
// every system in making its handles and waiting for it. Each system's runner
// (ProcessRunnerPosix.cpp, ProcessRunnerWindows.cpp) supplies the handles and calls of its
// system and StartChild. Tests include ProcessRunner.h, not this.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/ProcessRunner.h"

namespace quorlin_test {

// A handle that closes itself, so that no path, error or not, leaves one open. TTraits names
// the system's handle type (TValue), the value that is no handle (kNone) and Close.
template <class TTraits>
class TOwned {
 public:
  using TValue = typename TTraits::TValue;

  TOwned() = default;
  explicit TOwned(TValue Value) noexcept : FValue(Value) {}
  TOwned(TOwned&& Other) noexcept : FValue(Other.Release()) {}
  TOwned& operator=(TOwned&& Other) noexcept {
    Reset(Other.Release());
    return *this;
  }
  ~TOwned() { Reset(); }

  TValue Get() const noexcept { return FValue; }
  bool IsOpen() const noexcept { return FValue != TTraits::kNone; }
  // Gives the handle up without closing it.
  TValue Release() noexcept { return std::exchange(FValue, TTraits::kNone); }
  // Closes the handle held, if any, and holds Value instead.
  void Reset(TValue Value = TTraits::kNone) noexcept {
    if (FValue != TTraits::kNone) TTraits::Close(FValue);
    FValue = Value;
  }

 private:
  TValue FValue = TTraits::kNone;
};

template <class THandle>
struct TPipeEnds {
  THandle Read;
  THandle Write;
};

template <class THandle>
struct TTerminalEnds {
  THandle Master;  // the runner's side
  THandle Slave;   // the side a child writes to as its terminal
};

// The ends that the runner keeps of a child's standard handles.
template <class THandle>
struct TKeptEnds {
  THandle StdinWrite;  // OpenPipe: the test's writing end
  THandle StdinRead;   // Bytes: a copy of the reading end, kept to count unread bytes
  THandle OutRead;     // Capture, Terminal: what the runner reads of standard output
  THandle ErrRead;     // what the runner reads of standard error
};

// The handles for one child: the three it is given, whose copies the runner closes once the
// child has started, and those the runner keeps.
template <class THandle>
struct TChildHandles {
  THandle In;   // none for TStdin::Closed
  THandle Out;  // none for TStdout::Closed
  THandle Err;
  TKeptEnds<THandle> Kept;
};

// Makes what In and Out ask for with the calls of TSystem, which has:
//   THandle                  an owned handle (a TOwned)
//   kNullDevice, kFullDevice the paths of the null device and of a device that is always full
//   MakePipe(Holding)        TPipeEnds with room for Holding bytes unread; 0: the default room
//   OpenForReading(Path), OpenForWriting(Path), Duplicate(Handle)
//   OpenTerminal()           TTerminalEnds in raw mode, or std::runtime_error
//   WriteFully(Handle, Bytes), which stops quietly when the reader has gone
// Raises std::runtime_error when the system refuses one.
template <class TSystem>
TChildHandles<typename TSystem::THandle> MakeChildHandles(const TStdin& In, TStdout Out) {
  TChildHandles<typename TSystem::THandle> Handles;
  switch (In.Kind) {
    case TStdin::TKind::DevNull:
      Handles.In = TSystem::OpenForReading(TSystem::kNullDevice);
      break;
    case TStdin::TKind::Bytes: {
      auto Pipe = TSystem::MakePipe(In.Data.size());
      TSystem::WriteFully(Pipe.Write, In.Data);
      Pipe.Write.Reset();
      Handles.Kept.StdinRead = TSystem::Duplicate(Pipe.Read);
      Handles.In = std::move(Pipe.Read);
      break;
    }
    case TStdin::TKind::OpenPipe: {
      auto Pipe = TSystem::MakePipe(0);
      Handles.In = std::move(Pipe.Read);
      Handles.Kept.StdinWrite = std::move(Pipe.Write);
      break;
    }
    case TStdin::TKind::Closed:
      break;
    case TStdin::TKind::Path:
      Handles.In = TSystem::OpenForReading(In.Data);
      break;
  }

  switch (Out) {
    case TStdout::Capture: {
      auto Pipe = TSystem::MakePipe(0);
      Handles.Kept.OutRead = std::move(Pipe.Read);
      Handles.Out = std::move(Pipe.Write);
      break;
    }
    case TStdout::Closed:
      break;
    case TStdout::ReadOnly:
      Handles.Out = TSystem::OpenForReading(TSystem::kNullDevice);
      break;
    case TStdout::DevFull:
      Handles.Out = TSystem::OpenForWriting(TSystem::kFullDevice);
      break;
    case TStdout::BrokenPipe: {
      auto Pipe = TSystem::MakePipe(0);
      Handles.Out = std::move(Pipe.Write);
      break;  // the reading end closes with Pipe
    }
    case TStdout::Terminal: {
      auto Terminal = TSystem::OpenTerminal();
      Handles.Kept.OutRead = std::move(Terminal.Master);  // at its end once the child's side is
      Handles.Out = std::move(Terminal.Slave);
      break;
    }
    case TStdout::HungUpTerminal: {
      auto Terminal = TSystem::OpenTerminal();
      Handles.Out = std::move(Terminal.Slave);
      break;  // the master closes with Terminal, which hangs the terminal up
    }
  }

  auto Err = TSystem::MakePipe(0);
  Handles.Kept.ErrRead = std::move(Err.Read);
  Handles.Err = std::move(Err.Write);
  return Handles;
}

// A running child as TProcess drives it. Waiting is the same on every system; taking the
// output, seeing the end and killing are the system's.
class TChildProcess {
 public:
  virtual ~TChildProcess() = default;

  bool StillRunningAfter(std::chrono::milliseconds Period);
  const std::string& OutSoFar() const { return FResult.Out; }
  TRunResult Wait(std::chrono::milliseconds Timeout);

  virtual void WriteStdin(std::string_view Bytes) = 0;
  virtual void CloseStdin() = 0;
  virtual size_t UnreadStdinBytes() const = 0;

 protected:
  using Clock = std::chrono::steady_clock;

  // Takes what the child writes into FResult until Deadline; with UntilExit, returns as soon
  // as the child has ended and both of its output pipes are at their end.
  virtual void Pump(Clock::time_point Deadline, bool UntilExit) = 0;
  // Whether the child has ended, without waiting; the first time it has, records how in
  // FResult.
  virtual bool Ended() = 0;
  // Kills the child and waits until it has ended.
  virtual void KillAndWait() = 0;

  TRunResult FResult;
};

// A child whose kept ends are TSystem's handles (see MakeChildHandles; TSystem also has
// UnreadBytes(Handle), what waits in a pipe): the calls on its standard input.
template <class TSystem>
class TSystemChild : public TChildProcess {
 public:
  void WriteStdin(std::string_view Bytes) override {
    if (!FKept.StdinWrite.IsOpen()) {
      throw std::logic_error("WriteStdin: no open standard input pipe");
    }
    TSystem::WriteFully(FKept.StdinWrite, Bytes);
  }
  void CloseStdin() override { FKept.StdinWrite.Reset(); }
  size_t UnreadStdinBytes() const override {
    if (!FKept.StdinRead.IsOpen()) {
      throw std::logic_error("UnreadStdinBytes: standard input was no byte pipe");
    }
    return TSystem::UnreadBytes(FKept.StdinRead);
  }

 protected:
  TKeptEnds<typename TSystem::THandle> FKept;
};

// Starts Binary with Args on this system, as TProcess's constructor says.
std::unique_ptr<TChildProcess> StartChild(const std::string& Binary,
                                          const std::vector<std::string>& Args, const TStdin& In,
                                          TStdout Out);

}  // namespace quorlin_test
