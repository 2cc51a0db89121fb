// SPDX-License-Identifier: MIT
// Lists of networks: the strict line reader, a span as networks, aggregation and list order.
#include <quorlin/netcalc/NetworkList.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include <quorlin/netcalc/IdNetworkCalculatorConsts.h>
#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/rtl/Exceptions.h>
#include <quorlin/rtl/IdGlobal.h>

namespace quorlin {
namespace {

constexpr bool IsDigit(char C) noexcept { return C >= '0' && C <= '9'; }
constexpr bool IsBlank(char C) noexcept { return C == ' ' || C == '\t' || C == '\r'; }

// Reads a decimal number 0..255 without leading zeros at P (up to End) and moves P past it.
bool ReadOctet(const char*& P, const char* End, uint32_t& Octet) noexcept {
  // An empty field, as in "1..2.3", or a sign such as "+" or "-", fails here.
  if (P == End || !IsDigit(*P)) return false;
  uint32_t Value = static_cast<uint32_t>(*P++ - '0');
  // A lone "0" is the only spelling of zero; "00" or "010" fails because another digit follows.
  if (Value == 0) {
    Octet = 0;
    return P == End || !IsDigit(*P);
  }
  // Digits counts the digits read so far, so a fourth digit fails even before the range check;
  // "1000" stops at Digits == 3.
  for (int Digits = 1; P != End && IsDigit(*P); ++Digits) {
    if (Digits == 3) return false;
    Value = Value * 10 + static_cast<uint32_t>(*P++ - '0');
  }
  // Three digits can reach 999, so "256" passes the length check and is refused here.
  if (Value > 255) return false;
  Octet = Value;
  return true;
}

// A prefix length as a list writes it: "0".."32", without leading zeros.
bool ReadPrefixLength(std::string_view Text, uint32_t& Length) noexcept {
  if (Text.empty() || Text.size() > 2 || !IsDigit(Text[0])) return false;
  if (Text.size() == 1) {
    Length = static_cast<uint32_t>(Text[0] - '0');
    return true;
  }
  // A leading zero such as "08" is refused, so each length has one spelling.
  if (Text[0] == '0' || !IsDigit(Text[1])) return false;
  const auto Value = static_cast<uint32_t>((Text[0] - '0') * 10 + (Text[1] - '0'));
  if (Value > 32) return false;
  Length = Value;
  return true;
}

// Sorts Spans by first address, two passes of a radix sort of 16 bits each: a list of a
// million entries sorts in a few milliseconds, several times faster than std::sort.
void SortByFirst(std::vector<TAddressSpan>& Spans) {
  // Short lists take std::sort, since clearing 65536 counters twice would outweigh the work.
  if (Spans.size() < 1024) {
    std::sort(Spans.begin(), Spans.end(),
              [](const TAddressSpan& A, const TAddressSpan& B) { return A.First < B.First; });
    return;
  }
  // The radix passes scatter into Other and then swap, so after the even number of passes the
  // sorted data is back in Spans.
  std::vector<TAddressSpan> Other(Spans.size());
  std::vector<uint32_t> Counts(uint32_t{1} << 16);
  // Least significant half first; each pass is stable, so sorting by the high half keeps the
  // low-half order of equal high halves and yields full ascending order.
  for (int Shift = 0; Shift <= 16; Shift += 16) {
    std::fill(Counts.begin(), Counts.end(), 0);
    for (const TAddressSpan& S : Spans) ++Counts[(S.First >> Shift) & 0xFFFFu];
    uint32_t Start = 0;
    // Turns the counts into exclusive prefix sums: bucket counts 3, 0, 2 become start offsets 0,
    // 3, 3.
    for (uint32_t& Count : Counts) {
      const uint32_t Here = Count;
      Count = Start;
      Start += Here;
    }
    for (const TAddressSpan& S : Spans) Other[Counts[(S.First >> Shift) & 0xFFFFu]++] = S;
    Spans.swap(Other);
  }
}

}  // namespace

bool ReadDottedQuad(std::string_view Text, uint32_t& Value) noexcept {
  const char* P = Text.data();
  const char* End = P + Text.size();
  uint32_t Address = 0;
  for (int I = 0; I < 4; ++I) {
    uint32_t Octet = 0;
    if (!ReadOctet(P, End, Octet)) return false;
    Address = (Address << 8) | Octet;
    if (I < 3) {
      if (P == End || *P != '.') return false;
      ++P;
    }
  }
  if (P != End) return false;
  Value = Address;
  return true;
}

uint32_t ReadAddress(std::string_view Text) {
  uint32_t Value = 0;
  if (!ReadDottedQuad(Text, Value)) {
    throw EIdException(IdFormat(RSNETCALCListNotAddress, {Text}));
  }
  return Value;
}

// Returns false for a blank or comment-only line and leaves Entry unchanged; any malformed entry
// throws EIdException naming the trimmed text.
bool ReadListLine(std::string_view Line, TListEntry& Entry) {
  // Everything from the first '#' on is a comment, even with no blank before it.
  if (const size_t Hash = Line.find('#'); Hash != std::string_view::npos) {
    Line = Line.substr(0, Hash);
  }
  while (!Line.empty() && IsBlank(Line.back())) Line.remove_suffix(1);
  while (!Line.empty() && IsBlank(Line.front())) Line.remove_prefix(1);
  if (Line.empty()) return false;
  if (std::any_of(Line.begin(), Line.end(), IsBlank)) {
    throw EIdException(IdFormat(RSNETCALCListOneEntry, {Line}));
  }

  // A dash makes a range; the text on each side must be a full address, and a single address is
  // allowed as a one-address range.
  if (const size_t Dash = Line.find('-'); Dash != std::string_view::npos) {
    const uint32_t First = ReadAddress(Line.substr(0, Dash));
    const uint32_t Last = ReadAddress(Line.substr(Dash + 1));
    if (Last < First) throw EIdException(IdFormat(RSNETCALCListRangeBackwards, {Line}));
    Entry = {{First, Last}, true};
    return true;
  }
  // With no dash the text must be a network or a lone address, which is read as a /32.
  const TIpNetwork Network = ReadNetwork(Line);
  Entry = {SpanOfNetwork(Network), false};
  return true;
}

TIpNetwork ReadNetwork(std::string_view Text) {
  const size_t Slash = Text.find('/');
  // With no slash, substr(0, npos) is the whole text, so a bare address is read.
  const uint32_t Address = ReadAddress(Text.substr(0, Slash));
  if (Slash == std::string_view::npos) return {Address, 32};
  uint32_t Length = 0;
  if (!ReadPrefixLength(Text.substr(Slash + 1), Length)) {
    throw EIdException(IdFormat(RSNETCALCListPrefixLength, {Text}));
  }
  if ((Address & ~MaskOfLength(Length)) != 0) {
    throw EIdException(IdFormat(RSNETCALCListHostBits,
                                {Text, CidrText({Address & MaskOfLength(Length), Length})}));
  }
  return {Address, Length};
}

std::string CidrText(TIpNetwork Network) {
  return OutOfMemoryAsError([&] {
    std::array<char, kMaxDottedQuadLength + 4> Text{};
    size_t Length = FormatDottedQuad(Network.Address, Text.data());
    // One or two digits follow the '/', since the length is at most 32.
    Text[Length++] = '/';
    if (Network.Length >= 10) Text[Length++] = static_cast<char>('0' + Network.Length / 10);
    Text[Length++] = static_cast<char>('0' + Network.Length % 10);
    return std::string(Text.data(), Length);
  });
}

std::string ListEntryText(const TListEntry& Entry) {
  if (!Entry.IsRange) {
    // Computed in 64 bits because /0 spans 2^32 addresses. A network's span holds a power of two
    // addresses, so bit_width minus one gives its host bits: /24 has 256, bit_width 9, host bits
    // 8, length 24; /0 has 2^32, host bits 32, length 0.
    const uint64_t Size = uint64_t{Entry.Span.Last} - Entry.Span.First + 1;
    const auto Length = static_cast<uint32_t>(32 - (std::bit_width(Size) - 1));
    return CidrText({Entry.Span.First, Length});
  }
  return OutOfMemoryAsError(
      [&] { return DottedQuad(Entry.Span.First) + "-" + DottedQuad(Entry.Span.Last); });
}

void AppendNetworksOfSpan(TAddressSpan Span, std::vector<TIpNetwork>& Networks) {
  uint64_t First = Span.First;
  const uint64_t Last = Span.Last;
  while (First <= Last) {
    // The largest block aligned at First that does not reach past Last.
    const int Aligned = First == 0 ? 32 : std::countr_zero(First);
    const int Fits = static_cast<int>(std::bit_width(Last - First + 1)) - 1;
    // For 10.0.0.1..10.0.0.6: .1 has no trailing zeros and gives a /32; .2 aligns to 2 and gives a
    // /31; .4 aligns to 4, but only 3 addresses remain, so it gives a /31; .6 gives a /32.
    const int HostBits = std::min(Aligned, Fits);
    OutOfMemoryAsError([&] {
      Networks.push_back({static_cast<uint32_t>(First), static_cast<uint32_t>(32 - HostBits)});
    });
    First += uint64_t{1} << HostBits;
  }
}

std::vector<TIpNetwork> NetworksOfSpan(TAddressSpan Span) {
  std::vector<TIpNetwork> Networks;
  AppendNetworksOfSpan(Span, Networks);
  return Networks;
}

// Sorts the caller's vector in place, then merges overlapping or adjacent spans into runs and
// writes each run as the fewest aligned networks, in ascending address order.
std::vector<TIpNetwork> AggregateSpans(std::vector<TAddressSpan>& Spans) {
  std::vector<TIpNetwork> Networks;
  if (Spans.empty()) return Networks;
  OutOfMemoryAsError([&] { SortByFirst(Spans); });
  // Starting the run with the first span means the loop first merges that span with itself, which
  // changes nothing.
  TAddressSpan Run = Spans[0];
  for (const TAddressSpan& S : Spans) {
    if (uint64_t{S.First} <= uint64_t{Run.Last} + 1) {  // overlaps or touches the run
      Run.Last = std::max(Run.Last, S.Last);
    } else {
      AppendNetworksOfSpan(Run, Networks);
      Run = S;
    }
  }
  AppendNetworksOfSpan(Run, Networks);
  return Networks;
}

// Orders by first address ascending, then by last address descending so that an enclosing span
// comes before the spans it contains, and for an equal span the network comes before the range;
// fully equal entries compare as equivalent.
bool ListOrderLess(const TListEntry& A, const TListEntry& B) noexcept {
  if (A.Span.First != B.Span.First) return A.Span.First < B.Span.First;
  if (A.Span.Last != B.Span.Last) return A.Span.Last > B.Span.Last;
  return !A.IsRange && B.IsRange;
}

void SortListEntries(std::vector<TListEntry>& Entries) {
  // std::sort is not stable, so equivalent entries may end up in any order among themselves.
  std::sort(Entries.begin(), Entries.end(), ListOrderLess);
}

}  // namespace quorlin
