// SPDX-License-Identifier: MIT
// The platform's report of an error that nothing else could report: on standard error,
// "Exception <class> in module <program file> at <code address>." and on the next line the
// message, with a final "." added when it has none; each line ends in CR LF.
#pragma once

#include <string_view>

#include "app/platform/Console.h"

namespace quorlin {

// Writes the report to Console's standard error. The code address is where ShowException was
// called from, as 16 hexadecimal digits. Never fails and allocates nothing, so that it reports
// even an error of memory that has run out; the report reaches Console.WriteError in one or
// more whole texts.
void ShowException(TConsole& Console, std::string_view ModuleName, std::string_view ClassName,
                   std::string_view Message) noexcept;

}  // namespace quorlin
