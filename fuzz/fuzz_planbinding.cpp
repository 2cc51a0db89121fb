// SPDX-License-Identifier: MIT
// The planner's binding (web/PlanBinding.cpp, compiled natively) under hostile calls: a JSON
// design, the page's notes, a base, a subnet or address text, a prefix length text and a run
// of operations, all fuzzed, with numbers that include NaN, infinities and huge values. No call
// may crash; a design the binding exports reads back as the same design, and its text form
// gives back the same plan.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"

extern "C" {
const char* quorlin_plan_message();
int quorlin_plan_reset(const char* Base);
const char* quorlin_plan_base();
double quorlin_plan_count();
const char* quorlin_plan_rows(double First, int Count);
const char* quorlin_plan_subnet(double Index);
double quorlin_plan_index_of(const char* Subnet);
double quorlin_plan_span(const char* Network);
double quorlin_plan_find(const char* Address);
int quorlin_plan_split(const char* Subnet);
int quorlin_plan_join(const char* Network);
int quorlin_plan_split_all(const char* Length);
int quorlin_plan_mode();
int quorlin_plan_set_mode(int Mode);
const char* quorlin_plan_text();
int quorlin_plan_from_text(const char* Text, int Mode, const char* Base);
const char* quorlin_plan_report(double Index, int Binary);
const char* quorlin_plan_export_json(const char* Notes);
const char* quorlin_plan_export_csv(const char* Notes);
const char* quorlin_plan_import_json(const char* Json);
}

namespace {

// Exports stay small enough for many runs a second.
constexpr double kMaxExported = 4096;

double Number(uint8_t Byte) {
  switch (Byte % 8) {
    case 0:
      return std::numeric_limits<double>::quiet_NaN();
    case 1:
      return std::numeric_limits<double>::infinity();
    case 2:
      return -1;
    case 3:
      return 1e300;
    case 4:
      return 0.5;
    default:
      return std::floor(quorlin_plan_count() * (Byte / 256.0));
  }
}

// The export of the design, read back, is the same design.
void CheckRoundTrip(const std::string& Notes) {
  if (quorlin_plan_count() > kMaxExported) return;
  const std::string Text = quorlin_plan_text();
  const int Mode = quorlin_plan_mode();
  const std::string Json = quorlin_plan_export_json(Notes.c_str());
  if (Json.empty()) return;  // notes refused
  if (std::string_view(quorlin_plan_import_json(Json.c_str())).empty()) std::abort();
  if (Text != quorlin_plan_text() || Mode != quorlin_plan_mode()) std::abort();
  if (Json != quorlin_plan_export_json(Notes.c_str())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  auto Parts = quorlin::SplitFuzzInput(Data, Size, 6);
  const std::string Json(Parts[0]), Notes(Parts[1]), Base(Parts[2]), Subnet(Parts[3]),
      Length(Parts[4]);
  if (quorlin_plan_reset(Base.c_str()) == 0) quorlin_plan_reset("10.0.0.0/16");
  quorlin_plan_set_mode(0);
  int Steps = 0;
  for (const char C : Parts[5]) {
    if (++Steps > 48) break;
    const auto B = static_cast<uint8_t>(C);
    const std::string At = quorlin_plan_subnet(Number(B));
    switch (B % 12) {
      case 0:
        quorlin_plan_split(At.empty() ? Subnet.c_str() : At.c_str());
        break;
      case 1: {
        // The row's join network: its last field.
        const std::string Row = quorlin_plan_rows(Number(B), 1);
        const size_t Tab = Row.rfind('\t');
        quorlin_plan_join(Tab == std::string::npos
                              ? Subnet.c_str()
                              : Row.substr(Tab + 1, Row.size() - Tab - 2).c_str());
        break;
      }
      case 2:
        quorlin_plan_split_all(Length.c_str());
        break;
      case 3:
        quorlin_plan_set_mode(B / 12 % 6 - 1);
        break;
      case 4:
        quorlin_plan_find(Subnet.c_str());
        break;
      case 5:
        quorlin_plan_span(Subnet.c_str());
        break;
      case 6: {
        const std::string Text = quorlin_plan_text();
        const std::string Of = quorlin_plan_base();
        if (quorlin_plan_from_text(Text.c_str(), quorlin_plan_mode(), Of.c_str()) == 0)
          std::abort();
        if (Text != quorlin_plan_text()) std::abort();
        quorlin_plan_from_text(Subnet.c_str(), B % 4, Of.c_str());
        break;
      }
      case 7:
        quorlin_plan_import_json(Json.c_str());
        break;
      case 8:
        CheckRoundTrip(Notes);
        break;
      case 9:
        quorlin_plan_rows(Number(B), B % 3 == 0 ? 1 << 30 : B);
        break;
      case 10:
        quorlin_plan_index_of(Subnet.c_str());
        break;
      default:
        quorlin_plan_report(Number(B), B & 1);
        if (quorlin_plan_count() <= kMaxExported) quorlin_plan_export_csv(Notes.c_str());
        break;
    }
    // A refusal always says why.
    (void)std::strlen(quorlin_plan_message());
  }
  quorlin_plan_import_json(Json.c_str());
  CheckRoundTrip(Notes);
  return 0;
}
