// SPDX-License-Identifier: MIT
// A program that embeds quorlin's network calculator as any consumer would: through
// <quorlin/IdNetworkCalculator.h> and the library, whether found installed, through pkg-config
// or built as a subdirectory. It prints what it computed; the package tests compare.
#include <quorlin/IdNetworkCalculator.h>
#include <quorlin/Version.h>

#include <cinttypes>
#include <cstdio>

#ifdef QUORLIN_CONSUMER_OWN_RTL
#include "rtl.h"
#endif

int main() {
  quorlin::TIdNetworkCalculator Calc(nullptr);
  int Changes = 0;
  Calc.SetOnChange([&Changes](quorlin::TObject*) { ++Changes; });
  Calc.GetNetworkAddress()->SetAsString("10.20.30.40");
  Calc.SetNetworkMaskLength(24);
  std::printf("quorlin %s (%d.%d)\n", QUORLIN_VERSION, QUORLIN_VERSION_MAJOR,
              QUORLIN_VERSION_MINOR);
  std::printf("%s - %s, %" PRIu64 " addresses, class %s\n", Calc.StartIP().c_str(),
              Calc.EndIP().c_str(), Calc.NumIP(), Calc.GetNetworkClassAsString().c_str());
  std::printf("10.20.30.7 in network: %s\n", Calc.IsAddressInNetwork("10.20.30.7") ? "yes" : "no");
  std::printf("changes: %d\n", Changes);
  try {
    Calc.GetNetworkMask()->SetAsString("255.0.255.0");
  } catch (const quorlin::Exception& E) {
    std::printf("%s: %s\n", E.ClassName(), E.Message().c_str());
  }
#ifdef QUORLIN_CONSUMER_OWN_RTL
  std::printf("%s\n", consumer_rtl::Name());
#endif
  return 0;
}
