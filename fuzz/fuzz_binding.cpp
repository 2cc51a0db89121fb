// SPDX-License-Identifier: MIT
// The page's bindings, built natively, called in a fuzzed order with fuzzed numbers (any
// double, NaN and infinities included, any int) and texts: no undefined behaviour, no error
// out of a C function, and what each returns keeps its promise: the facts are one JSON object
// or nothing, and the rows are whole dotted lines, no more than were asked for or exist.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "web/Binding.h"

extern "C" int quorlin_bench_subnet(uint32_t Address, int Length);
extern "C" const char* quorlin_bench_text();

namespace {

void Check(bool Holds) {
  if (!Holds) std::abort();
}

void ListRows(FuzzedDataProvider& In) {
  const double First = In.ConsumeBool() ? In.ConsumeFloatingPoint<double>()
                                        : static_cast<double>(In.ConsumeIntegral<int64_t>());
  const int Count = In.ConsumeIntegralInRange<int>(-2, 300) * (In.ConsumeBool() ? 1 : 1000);
  const double Size = quorlin_list_count();
  const std::string_view Rows = quorlin_list_rows(First, Count);
  size_t Lines = 0;
  for (const char C : Rows) {
    Check(C == '\n' || C == '.' || (C >= '0' && C <= '9'));
    Lines += C == '\n' ? 1 : 0;
  }
  Check(Rows.empty() || Rows.back() == '\n');
  Check(Lines <= static_cast<size_t>(Count < 0 ? 0 : Count));
  if (Lines > 0) Check(First >= 0 && First + static_cast<double>(Lines) <= Size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzedDataProvider In(Data, Size);
  for (int Call = 0; Call < 16 && In.remaining_bytes() > 0; ++Call) {
    switch (In.ConsumeIntegralInRange<int>(0, 5)) {
      case 0: {
        const std::string Argument = In.ConsumeRandomLengthString(64);
        (void)quorlin_run(In.ConsumeBool() ? nullptr : Argument.c_str(), In.ConsumeIntegral<int>());
        Check(quorlin_status() >= 0 && quorlin_status() <= 2);
        break;
      }
      case 1: {
        const std::string_view Facts = quorlin_facts();
        Check(Facts.empty() || (Facts.front() == '{' && Facts.back() == '}'));
        break;
      }
      case 2:
        ListRows(In);
        break;
      case 3: {
        const double Count = quorlin_list_count();
        Check(Count >= 0 && Count < 4294967296.0);
        break;
      }
      case 4: {
        const auto Address = In.ConsumeIntegral<uint32_t>();
        const int Length = quorlin_bench_subnet(Address, In.ConsumeIntegral<int>());
        Check(Length == -1 || static_cast<size_t>(Length) == std::strlen(quorlin_bench_text()));
        break;
      }
      default:
        (void)quorlin_run(In.ConsumeBool() ? "192.168.1.1/24" : "0.0.0.0/0.0.0.0", 0);
        break;
    }
  }
  return 0;
}
