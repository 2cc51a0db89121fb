// SPDX-License-Identifier: MIT
// The platform's report of an unhandled error, as the tests expect it on standard error.
#ifndef QUORLIN_TESTS_SUPPORT_UNHANDLEDREPORT_H_
#define QUORLIN_TESTS_SUPPORT_UNHANDLEDREPORT_H_

#include <string>
#include <string_view>

namespace quorlin_test {

// Whether Text is exactly the report of an unhandled ClassName raised with Message in the
// program file Module: "Exception <ClassName> in module <Module> at <address>.\r\n<Message>.\r\n",
// the address being 16 hexadecimal digits in upper case.
inline bool IsUnhandledReport(std::string_view Text, std::string_view ClassName,
                              std::string_view Module, std::string_view Message) {
  const std::string Head =
      "Exception " + std::string(ClassName) + " in module " + std::string(Module) + " at ";
  const std::string Tail = ".\r\n" + std::string(Message) + ".\r\n";
  constexpr size_t kAddressDigits = 16;
  if (Text.size() != Head.size() + kAddressDigits + Tail.size()) return false;
  if (Text.substr(0, Head.size()) != Head) return false;
  for (char C : Text.substr(Head.size(), kAddressDigits)) {
    if (!((C >= '0' && C <= '9') || (C >= 'A' && C <= 'F'))) return false;
  }
  return Text.substr(Head.size() + kAddressDigits) == Tail;
}

}  // namespace quorlin_test

#endif  // QUORLIN_TESTS_SUPPORT_UNHANDLEDREPORT_H_
