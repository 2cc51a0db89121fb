// SPDX-License-Identifier: MIT
// The planner's binding (web/PlanBinding.h, compiled natively) under hostile calls: a JSON
// design, a note, a base, a subnet or address text, a prefix length text and a run of
// operations, all fuzzed, with numbers that include NaN, infinities and huge values. No call
// may crash; a refusal always says why; a design the binding exports reads back as the same
// design, and its link's text gives back the same design.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "web/PlanBinding.h"

namespace {

using quorlin_web::PlanInput;
using quorlin_web::PlanResult;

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
      return quorlin_plan_count();
    case 5:
      return 0.5;
    default:
      return std::floor(quorlin_plan_count() * (Byte / 256.0));
  }
}

// Calls Function with Text as its input.
template <class TFunction>
double WithText(TFunction Function, std::string_view Text) {
  const double Length = PlanInput(Text);
  return Length < 0 ? -1 : Function(Length);
}

// A refusal says why.
void CheckRefusal(double Returned) {
  if (Returned < 0 && PlanResult().empty()) std::abort();
}

std::string Text() {
  if (quorlin_plan_text() < 0) std::abort();
  return std::string(PlanResult());
}

// The export of the design, read back, is the same design; so is its link's text.
void CheckRoundTrip() {
  const std::string Link = Text();
  if (WithText(quorlin_plan_from_text, Link) < 0 || Text() != Link) std::abort();
  if (quorlin_plan_count() > kMaxExported) return;
  if (quorlin_plan_export_json() < 0) return;  // a placeholder or a bound refuses
  const std::string Json(PlanResult());
  if (WithText(quorlin_plan_import_json, Json) < 0) std::abort();
  if (Text() != Link) std::abort();
  if (quorlin_plan_export_json() < 0 || PlanResult() != Json) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  auto Parts = quorlin::SplitFuzzInput(Data, Size, 6);
  const std::string_view Json = Parts[0], Note = Parts[1], Base = Parts[2], Subnet = Parts[3],
                         Length = Parts[4];
  if (WithText(quorlin_plan_reset, Base) < 0) WithText(quorlin_plan_reset, "10.0.0.0/16");
  quorlin_plan_set_mode(0);
  int Steps = 0;
  for (const char C : Parts[5]) {
    if (++Steps > 48) break;
    const auto B = static_cast<uint8_t>(C);
    double Returned = 0;
    switch (B % 16) {
      case 0:
        Returned = quorlin_plan_split(Number(B));
        break;
      case 1:
        Returned = quorlin_plan_join(Number(B));
        break;
      case 2:
        Returned = quorlin_plan_join_span(Number(B));
        break;
      case 3:
        Returned = WithText(quorlin_plan_split_all, Length);
        break;
      case 4:
        Returned = quorlin_plan_set_mode(B / 16 % 6 - 1);
        break;
      case 5:
        Returned = WithText(quorlin_plan_find, Subnet);
        break;
      case 6:
        Returned = WithText(quorlin_plan_add_base, Subnet);
        break;
      case 7:
        Returned = WithText(quorlin_plan_remove_base, Subnet);
        break;
      case 8:
        Returned = WithText(quorlin_plan_from_text, Subnet);
        break;
      case 9:
        Returned = WithText(quorlin_plan_import_json, Json);
        break;
      case 10:
        CheckRoundTrip();
        break;
      case 11:
        Returned = quorlin_plan_rows(Number(B), B % 3 == 0 ? 1 << 30 : B);
        break;
      case 12: {
        const double At = Number(B);
        Returned = WithText([At](double L) { return quorlin_plan_set_note(At, L); }, Note);
        CheckRefusal(Returned);
        Returned = WithText([At](double L) { return quorlin_plan_set_colour(At, L); }, Note);
        break;
      }
      case 13:
        Returned = WithText(quorlin_plan_follow, Subnet);
        break;
      case 14:
        Returned =
            WithText(quorlin_plan_from_old_link, std::string(Base) + "\n" + std::string(Subnet));
        break;
      default:
        Returned = quorlin_plan_report(Number(B));
        if (quorlin_plan_count() <= kMaxExported) quorlin_plan_export_csv();
        quorlin_plan_modes();
        // Allocation by need: the note's text as requests, the subnet's as existing networks.
        CheckRefusal(WithText(quorlin_plan_allocate, Note));
        CheckRefusal(WithText(quorlin_plan_conflicts, Subnet));
        CheckRefusal(WithText(quorlin_plan_reserve, Subnet));
        Returned = quorlin_plan_free_space();
        break;
    }
    CheckRefusal(Returned);
  }
  WithText(quorlin_plan_import_json, Json);
  CheckRoundTrip();
  return 0;
}
