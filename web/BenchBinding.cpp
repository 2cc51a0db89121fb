// SPDX-License-Identifier: MIT
// The benchmark's way into the library, linked only into the benchmark's build of the page
// (quorlin_web_bench), never into the page people get: the facts of one subnet through a
// calculator of its own and the library's facts, as the page reads them, as one ASCII text.
#include <cstdint>
#include <memory>
#include <string>

#include <quorlin/IdNetworkCalculator.h>
#include <quorlin/rtl/IntConversion.h>

#include "web/WebExport.h"

namespace {

struct TBench {
  std::unique_ptr<quorlin::TIdNetworkCalculator> Calc;
  std::string Text;
};

TBench& Bench() {
  static TBench B;
  return B;
}

void AppendAddress(std::string& Text, uint32_t Address) {
  char Digits[quorlin::kMaxDottedQuadLength];
  Text.append(Digits, quorlin::FormatDottedQuad(Address, Digits));
}

}  // namespace

extern "C" {

// The network of Address/Length as "<network> <mask> <broadcast> <addresses>" in
// quorlin_bench_text(); returns its length, or -1 when it cannot be had (a Length outside
// 0..32, no memory).
QUORLIN_WEB_EXPORT int quorlin_bench_subnet(uint32_t Address, int Length) {
  TBench& B = Bench();
  B.Text.clear();
  if (Length < 0 || Length > 32) return -1;
  try {
    if (!B.Calc) B.Calc = std::make_unique<quorlin::TIdNetworkCalculator>(nullptr);
    B.Calc->GetNetworkAddress()->SetAsDoubleWord(Address);
    B.Calc->SetNetworkMaskLength(static_cast<uint32_t>(Length));
    const quorlin::TSubnetFacts F = quorlin::TSubnetFacts::Of(
        B.Calc->GetNetworkAddress()->GetAsDoubleWord(), B.Calc->GetNetworkMaskLength());
    AppendAddress(B.Text, F.Network);
    B.Text += ' ';
    AppendAddress(B.Text, F.Mask);
    B.Text += ' ';
    AppendAddress(B.Text, F.Broadcast);
    B.Text += ' ';
    char Digits[20];
    B.Text.append(Digits, quorlin::FormatDecimal(F.AddressCount, Digits));
  } catch (...) {
    B.Text.clear();
    return -1;
  }
  return static_cast<int>(B.Text.size());
}

// The text of the last quorlin_bench_subnet, valid until the next call.
QUORLIN_WEB_EXPORT const char* quorlin_bench_text() { return Bench().Text.c_str(); }

}  // extern "C"
