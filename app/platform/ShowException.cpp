// SPDX-License-Identifier: MIT
#include "app/platform/ShowException.h"

#include <cstdint>
#include <string>

#include <quorlin/rtl/Format.h>
#include <quorlin/rtl/RtlConsts.h>

namespace quorlin {

[[gnu::noinline]] void ShowException(TConsole& Console, std::string_view ModuleName,
                                     std::string_view ClassName,
                                     std::string_view Message) noexcept {
  try {
    static constexpr char kHex[] = "0123456789ABCDEF";
    auto Address = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    std::string AddressText(16, '0');
    for (size_t I = AddressText.size(); I-- > 0; Address >>= 4) {
      AddressText[I] = kHex[Address & 0xF];
    }
    std::string Report = Format(SUnhandledException, {ClassName, ModuleName, AddressText});
    Report += "\r\n";
    Report += Message;
    if (Message.empty() || Message.back() != '.') Report += '.';
    Report += "\r\n";
    Console.WriteError(Report);
  } catch (...) {
    // Out of memory even for the report: the exit status still tells.
  }
}

}  // namespace quorlin
