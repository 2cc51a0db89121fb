// SPDX-License-Identifier: MIT
#include "app/platform/ShowException.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include <quorlin/rtl/RtlConsts.h>

namespace quorlin {
namespace {

// Gathers the report in a buffer of its own and hands it to standard error in as few writes
// as it can. The report is made when memory may have run out, so nothing here allocates.
class TReportWriter {
 public:
  explicit TReportWriter(TConsole& Console) noexcept : FConsole(Console) {}
  TReportWriter(const TReportWriter&) = delete;
  TReportWriter& operator=(const TReportWriter&) = delete;
  ~TReportWriter() { Flush(); }

  // Texts are never cut: one that does not fit behind what is gathered goes out by itself,
  // so that a system which converts each write sees whole characters.
  void Put(std::string_view Text) noexcept {
    if (Text.size() > sizeof FBuffer - FSize) Flush();
    if (Text.size() > sizeof FBuffer) {
      FConsole.WriteError(Text);
      return;
    }
    std::memcpy(FBuffer + FSize, Text.data(), Text.size());
    FSize += Text.size();
  }

 private:
  void Flush() noexcept {
    if (FSize > 0) FConsole.WriteError(std::string_view(FBuffer, FSize));
    FSize = 0;
  }

  TConsole& FConsole;
  size_t FSize = 0;
  char FBuffer[512];
};

// Puts Pattern with each "%s" replaced by the next of Args, in order.
void PutFormatted(TReportWriter& Out, std::string_view Pattern,
                  std::initializer_list<std::string_view> Args) noexcept {
  const std::string_view* Arg = Args.begin();
  for (size_t At = Pattern.find("%s"); At != std::string_view::npos; At = Pattern.find("%s")) {
    Out.Put(Pattern.substr(0, At));
    if (Arg != Args.end()) Out.Put(*Arg++);
    Pattern.remove_prefix(At + 2);
  }
  Out.Put(Pattern);
}

}  // namespace

[[gnu::noinline]] void ShowException(TConsole& Console, std::string_view ModuleName,
                                     std::string_view ClassName,
                                     std::string_view Message) noexcept {
  static constexpr char kHex[] = "0123456789ABCDEF";
  auto Address = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  char AddressText[16];
  for (size_t I = sizeof AddressText; I-- > 0; Address >>= 4) AddressText[I] = kHex[Address & 0xF];

  TReportWriter Out(Console);
  PutFormatted(Out, SUnhandledException,
               {ClassName, ModuleName, std::string_view(AddressText, sizeof AddressText)});
  Out.Put("\r\n");
  Out.Put(Message);
  if (Message.empty() || Message.back() != '.') Out.Put(".");
  Out.Put("\r\n");
}

}  // namespace quorlin
