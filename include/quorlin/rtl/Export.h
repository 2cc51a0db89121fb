// SPDX-License-Identifier: MIT
// QUORLIN_API marks what the shared libraries export: the public classes and functions of the
// installed headers. The libraries are compiled with hidden visibility, so whatever is not
// marked stays inside them. Static libraries are unaffected.
#pragma once

#if defined(_WIN32)
#define QUORLIN_API
#else
#define QUORLIN_API __attribute__((visibility("default")))
#endif
