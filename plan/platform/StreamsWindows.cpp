// SPDX-License-Identifier: MIT
// quorlin-plan's streams on Windows: the standard handles and files read and written with
// ReadFile and WriteFile, bytes as they are (no text mode: lines end in LF alone). A pipe whose
// reader has gone (ERROR_NO_DATA, ERROR_BROKEN_PIPE) ends the run quietly; every other failure
// names the stream and the system's message. File names are UTF-8, opened as UTF-16.
#include <windows.h>

#include <string>

#include "app/platform/Utf16.h"
#include "plan/PlanStreams.h"

namespace quorlin {
namespace {

// Builds "Name: message" from the system's own text for Code. FormatMessageA allocates the text
// itself, which is why it is freed with LocalFree.
std::string Reason(const std::string& Name, DWORD Code) {
  char* Text = nullptr;
  const DWORD Length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, Code, 0, reinterpret_cast<char*>(&Text), 0, nullptr);
  std::string Message = Length > 0 && Text != nullptr ? std::string(Text, Length) : std::string();
  if (Text != nullptr) LocalFree(Text);
  // Drops the trailing CR LF, full stop and spaces that system messages end with, so the reason
  // reads as one phrase after the name.
  while (!Message.empty() && (Message.back() == '\r' || Message.back() == '\n' ||
                              Message.back() == '.' || Message.back() == ' ')) {
    Message.pop_back();
  }
  // When the system has no text for Code, the reason is "system error " followed by the code in
  // decimal.
  if (Message.empty()) Message = "system error " + std::to_string(Code);
  return Name + ": " + Message;
}

// GetStdHandle gives null when the process has no such handle, and INVALID_HANDLE_VALUE when the
// call fails. Either way there is no stream to use.
bool IsMissing(HANDLE Handle) noexcept {
  return Handle == nullptr || Handle == INVALID_HANDLE_VALUE;
}

class THandleInput final : public TPlanInput {
 public:
  THandleInput(HANDLE Handle, std::string Name, bool Owned)
      : FHandle(Handle), FName(std::move(Name)), FOwned(Owned) {}
  ~THandleInput() override {
    if (FOwned) CloseHandle(FHandle);
  }
  THandleInput(const THandleInput&) = delete;
  THandleInput& operator=(const THandleInput&) = delete;

  size_t Read(char* Buffer, size_t Size) override {
    if (IsMissing(FHandle)) return 0;  // no standard input is an empty one
    DWORD Got = 0;
    // Caps one read at 0x10000000 bytes so that a size_t beyond DWORD's range is never truncated.
    // A short read is allowed, because the caller gets the count back.
    const DWORD Want = Size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(Size);
    if (ReadFile(FHandle, Buffer, Want, &Got, nullptr)) return Got;
    const DWORD Code = GetLastError();
    // A pipe whose writer has closed reports ERROR_BROKEN_PIPE. Like ERROR_HANDLE_EOF, it is taken
    // as the end of input (0), not as a failure.
    if (Code == ERROR_BROKEN_PIPE || Code == ERROR_HANDLE_EOF) return 0;
    throw EPlanInOutError(Reason(FName, Code));
  }

 private:
  HANDLE FHandle;
  std::string FName;
  bool FOwned;
};

class THandleOutput final : public TPlanOutput {
 protected:
  void WriteAll(const char* Data, size_t Size) override {
    // Standard output is looked up on every call rather than kept in a field.
    const HANDLE Handle = GetStdHandle(STD_OUTPUT_HANDLE);
    // A process with no standard output at all fails as an ordinary I/O error, not as a stopped
    // reader.
    if (IsMissing(Handle)) throw EPlanInOutError(Reason("standard output", ERROR_INVALID_HANDLE));
    while (Size > 0) {
      DWORD Written = 0;
      // Sizes above the cap are sent in several passes of the loop. For example, 0x10000001 bytes
      // take one write of 0x10000000 and one of 1.
      const DWORD Want = Size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(Size);
      if (!WriteFile(Handle, Data, Want, &Written, nullptr)) {
        const DWORD Code = GetLastError();
        // Both codes mean the pipe's reader has closed. EPlanReaderStopped lets the run end
        // quietly instead of reporting an error.
        if (Code == ERROR_NO_DATA || Code == ERROR_BROKEN_PIPE) {
          throw EPlanReaderStopped("standard output: the reader stopped");
        }
        throw EPlanInOutError(Reason("standard output", Code));
      }
      // A write that succeeds but moves nothing would loop forever, so it is raised as
      // ERROR_WRITE_FAULT.
      if (Written == 0) throw EPlanInOutError(Reason("standard output", ERROR_WRITE_FAULT));
      Data += Written;
      Size -= Written;
    }
  }
};

class TWindowsPlanSystem final : public TPlanSystem {
 public:
  TPlanInput& StdIn() override { return FIn; }
  TPlanOutput& StdOut() override { return FOut; }
  // Writes as much as it can and returns silently on a missing handle, a failed write or a write
  // of 0 bytes. This is why it can be noexcept.
  void WriteError(std::string_view Text) noexcept override {
    const HANDLE Handle = GetStdHandle(STD_ERROR_HANDLE);
    if (IsMissing(Handle)) return;
    while (!Text.empty()) {
      DWORD Written = 0;
      if (!WriteFile(Handle, Text.data(), static_cast<DWORD>(Text.size()), &Written, nullptr) ||
          Written == 0) {
        return;
      }
      Text.remove_prefix(Written);
    }
  }
  std::unique_ptr<TPlanInput> Open(const std::string& Path) override {
    // CreateFileW takes UTF-16. The cast relies on wchar_t being 16 bits on Windows.
    const std::u16string Wide = Utf8ToUtf16(Path);
    // The share flags let other processes keep reading or writing the file while it is open.
    // OPEN_EXISTING never creates a file.
    const HANDLE Handle = CreateFileW(reinterpret_cast<const wchar_t*>(Wide.c_str()), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    // The error names the path as given, in UTF-8.
    if (Handle == INVALID_HANDLE_VALUE) throw EPlanCannotOpen(Reason(Path, GetLastError()));
    return std::make_unique<THandleInput>(Handle, Path, true);
  }

 private:
  // Takes the standard input handle once, at construction, and does not own it, so it is never
  // closed. A missing handle is left to Read, which reports it as empty input.
  THandleInput FIn{GetStdHandle(STD_INPUT_HANDLE), "(standard input)", false};
  THandleOutput FOut;
};

}  // namespace

std::unique_ptr<TPlanSystem> CreateStdPlanSystem() {
  return std::make_unique<TWindowsPlanSystem>();
}

}  // namespace quorlin
