// SPDX-License-Identifier: MIT
// The buffered standard output of quorlin-plan, the same on every system.
#include "plan/PlanStreams.h"

namespace quorlin {

TPlanOutput::TPlanOutput() : FBuffer(new char[kCapacity]) {}

void TPlanOutput::Flush() {
  const size_t Size = FUsed;
  FUsed = 0;
  if (Size > 0) WriteAll(FBuffer.get(), Size);
}

void TPlanOutput::WriteLarge(std::string_view Text) {
  Flush();
  WriteAll(Text.data(), Text.size());
}

}  // namespace quorlin
