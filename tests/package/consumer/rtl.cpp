// SPDX-License-Identifier: MIT
#include "rtl.h"

namespace consumer_rtl {
const char* Name() { return "the consumer's own rtl"; }
}  // namespace consumer_rtl
