// SPDX-License-Identifier: MIT
// What quorlin-plan reads and writes: byte streams in (standard input and the files it is
// given), one buffered byte stream out (standard output, lines ended by LF alone on every
// system) and standard error. The system supplies the raw reads and writes
// (plan/platform/Streams<System>.cpp); tests supply streams of their own.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <quorlin/rtl/Exceptions.h>

namespace quorlin {

// A read or write that failed; the message names the file and the system's reason. The run
// ends with status 1.
QUORLIN_EXCEPTION_CLASS(EPlanInOutError, Exception);
// Standard output's reader stopped reading (a pipe closed by it, as `| head` does). The run
// ends quietly with status 0: what it would have written is not wanted.
QUORLIN_EXCEPTION_CLASS(EPlanReaderStopped, Exception);
// A file named on the command line that cannot be opened. The run refuses it, status 2.
QUORLIN_EXCEPTION_CLASS(EPlanCannotOpen, Exception);

class TPlanInput {
 public:
  virtual ~TPlanInput() = default;
  // Fills up to Size bytes of Buffer and returns how many, 0 at the end of input. Raises
  // EPlanInOutError when the read fails.
  virtual size_t Read(char* Buffer, size_t Size) = 0;
};

// Standard output, written in blocks of kCapacity bytes: a list of millions of lines costs a
// few hundred writes.
class TPlanOutput {
 public:
  static constexpr size_t kCapacity = size_t{1} << 18;

  TPlanOutput();
  virtual ~TPlanOutput() = default;
  TPlanOutput(const TPlanOutput&) = delete;
  TPlanOutput& operator=(const TPlanOutput&) = delete;

  void Write(std::string_view Text) {
    if (Text.size() > kCapacity - FUsed) {
      WriteLarge(Text);
      return;
    }
    Text.copy(FBuffer.get() + FUsed, Text.size());
    FUsed += Text.size();
  }
  // Room for Size bytes at the end of what is buffered, writing out the buffer first when it
  // lacks that room; Commit then keeps the bytes written there. REQUIRES: Size <= kCapacity.
  char* Reserve(size_t Size) {
    if (Size > kCapacity - FUsed) Flush();
    return FBuffer.get() + FUsed;
  }
  void Commit(size_t Size) noexcept { FUsed += Size; }
  // Drops what is buffered: a run that refuses its input after it began its output.
  void Discard() noexcept { FUsed = 0; }
  // Writes out what is buffered. Raises EPlanInOutError or EPlanReaderStopped when that
  // fails; the buffer is then empty all the same.
  void Flush();

 protected:
  // Writes all of Data, or raises as Flush does.
  virtual void WriteAll(const char* Data, size_t Size) = 0;

 private:
  void WriteLarge(std::string_view Text);

  std::unique_ptr<char[]> FBuffer;
  size_t FUsed = 0;
};

// The process's streams as the run sees them.
class TPlanSystem {
 public:
  virtual ~TPlanSystem() = default;
  virtual TPlanInput& StdIn() = 0;
  virtual TPlanOutput& StdOut() = 0;
  // Writes Text to standard error as well as it can; never fails.
  virtual void WriteError(std::string_view Text) noexcept = 0;
  // The file at Path (UTF-8), open for reading. Raises EPlanCannotOpen, naming Path and the
  // system's reason, when it cannot be opened.
  virtual std::unique_ptr<TPlanInput> Open(const std::string& Path) = 0;
};

// The process's own standard handles and files; on POSIX systems a closed pipe becomes a
// failed write rather than a signal. REQUIRES: called once per process.
std::unique_ptr<TPlanSystem> CreateStdPlanSystem();

}  // namespace quorlin
