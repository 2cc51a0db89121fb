// SPDX-License-Identifier: MIT
// The consumer's own library named rtl, as a project that embeds quorlin may well have.
#pragma once

namespace consumer_rtl {
const char* Name();
}
