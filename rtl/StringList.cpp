// SPDX-License-Identifier: MIT
#include <quorlin/rtl/StringList.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <quorlin/rtl/Exceptions.h>
#include <quorlin/rtl/Format.h>
#include <quorlin/rtl/RtlConsts.h>

#include "rtl/WordBits.h"

namespace quorlin {

namespace {

struct TTextShape {
  int64_t Lines;     // the lines SetText makes of the text
  size_t TextBytes;  // their characters together, line ends left out
};

// Whether one of the eight characters of Word is below 14, the value after CR: only those can
// be line ends.
bool MayHoldLineEnd(uint64_t Word) noexcept {
  return ((Word - 14 * kOnes) & ~Word & kHighBits) != 0;
}

// Long runs without line ends are passed eight characters at a time; the characters near line
// ends are looked at one by one.
TTextShape MeasureText(std::string_view Value) noexcept {
  const size_t Size = Value.size();
  const char* const Text = Value.data();
  size_t Ends = 0;           // LF, and CR not followed by LF
  size_t EndCharacters = 0;  // CR and LF
  size_t P = 0;
  while (P < Size) {
    size_t Stop = Size;
    if (Size - P >= 8) {
      uint64_t Word;
      std::memcpy(&Word, Text + P, sizeof Word);
      if (!MayHoldLineEnd(Word)) {
        P += 8;
        continue;
      }
      Stop = P + 8;
    }
    for (; P < Stop; ++P) {
      if (Text[P] == '\n') {
        ++Ends;
        ++EndCharacters;
      } else if (Text[P] == '\r') {
        ++EndCharacters;
        if (P + 1 == Size || Text[P + 1] != '\n') ++Ends;
      }
    }
  }
  const bool EndsWithLineEnd = Size > 0 && (Text[Size - 1] == '\n' || Text[Size - 1] == '\r');
  return {static_cast<int64_t>(Ends) + (Size == 0 || EndsWithLineEnd ? 0 : 1),
          Size - EndCharacters};
}

// The position of the first CR or LF at or after P, or Size. Long lines are searched eight
// characters at a time: a word holds a CR or LF exactly when its XOR with a word of CRs (or
// LFs) has a zero byte.
size_t FindLineEnd(std::string_view Value, size_t P) noexcept {
  const size_t Size = Value.size();
  for (; Size - P >= 8; P += 8) {
    uint64_t Word;
    std::memcpy(&Word, Value.data() + P, sizeof Word);
    const uint64_t Cr = Word ^ ('\r' * kOnes);
    const uint64_t Lf = Word ^ ('\n' * kOnes);
    if ((((Cr - kOnes) & ~Cr) | ((Lf - kOnes) & ~Lf)) & kHighBits) break;
  }
  while (P < Size && Value[P] != '\r' && Value[P] != '\n') ++P;
  return P;
}

// The lines a list of Count lines holds after Added more, in a type that holds any such sum.
// REQUIRES: Count >= 0, Added >= 0.
uint64_t TotalLines(int64_t Count, int64_t Added) noexcept {
  return static_cast<uint64_t>(Count) + static_cast<uint64_t>(Added);
}

[[noreturn]] void ListCapacityError(uint64_t Total) {
  throw EStringListError(Format(SListCapacityError, {Total}));
}

}  // namespace

void StaleLineView() noexcept {
  std::fputs("A line of a string list was read after the list changed\n", stderr);
  std::abort();
}

void TStrings::SetText(std::string_view Value) {
  std::string Own;  // the text of one of this list's lines would go with the emptying
  if (!Value.empty() && MayHold(Value)) {
    try {
      Own.assign(Value);
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory(SOutOfMemory);
    }
    Value = Own;
  }
  BeginUpdate();
  try {
    Clear();
    const TTextShape Shape = MeasureText(Value);
    ReserveFor(Shape.Lines, Shape.TextBytes);
    size_t P = 0;
    while (P < Value.size()) {
      const size_t Start = P;
      P = FindLineEnd(Value, P);
      Add(Value.substr(Start, P - Start));
      if (P < Value.size() && Value[P] == '\r') {
        ++P;
        if (P < Value.size() && Value[P] == '\n') ++P;
      } else if (P < Value.size()) {
        ++P;  // a lone LF
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

std::string TStrings::GetText() const {
  return OutOfMemoryAsError([this] {
    std::string Text;
    const int32_t Count = GetCount();
    for (int32_t I = 0; I < Count; ++I) {
      Text.append(GetStrings(I));
      Text.append("\r\n");
    }
    return Text;
  });
}

void TStrings::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FChangedInUpdate) {
    FChangedInUpdate = false;
    FOnChange.Call(this);
  }
}

bool TStrings::MayHold(std::string_view /*Text*/) const noexcept { return true; }

void TStrings::ReserveFor(int64_t Lines, size_t /*TextBytes*/) {
  if (Lines > GetCapacity()) SetCapacity(Lines);
}

void TStrings::DoAddLines(int64_t Count, size_t MaxLength, TLineWriter Write, void* Writer) {
  if (Count <= 0) return;
  const uint64_t Total = TotalLines(GetCount(), Count);
  if (Total > static_cast<uint64_t>(INT64_MAX)) ListCapacityError(Total);  // beyond any capacity
  if (static_cast<int64_t>(Total) > GetCapacity()) SetCapacity(static_cast<int64_t>(Total));
  std::string Line;
  try {
    Line.resize(MaxLength);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(SOutOfMemory);
  }
  // One notification at the end, so that a handler that destroys the list ends the loop too.
  BeginUpdate();
  try {
    for (int64_t I = 0; I < Count; ++I)
      Add(std::string_view(Line.data(), Write(Writer, I, Line.data())));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Changed() {
  Invalidate();
  if (FUpdateCount > 0) {
    FChangedInUpdate = true;
  } else {
    FOnChange.Call(this);
  }
}

void TStringList::IndexError(int32_t Index) {
  throw EStringListError(Format(SListIndexError, {Index}));
}

int32_t TStringList::Add(std::string_view S) {
  if (GetCount() >= MaxListSize) {
    throw EStringListError(Format(SListCapacityError, {int64_t{GetCount()} + 1}));
  }
  if (!FLines.Append(S)) throw EOutOfMemory(SOutOfMemory);
  const int32_t Index = GetCount() - 1;  // the handler may destroy the list
  Changed();
  return Index;
}

void TStringList::Clear() {
  const bool WasEmpty = FLines.Count() == 0;
  FLines.Clear();  // gives back the room of a large list, too
  if (!WasEmpty) Changed();
}

void TStringList::SetCapacity(int64_t NewCapacity) {
  if (NewCapacity < GetCount() || NewCapacity > MaxListSize) {
    throw EStringListError(Format(SListCapacityError, {NewCapacity}));
  }
  if (!FLines.ReserveLines(static_cast<size_t>(NewCapacity))) throw EOutOfMemory(SOutOfMemory);
}

void TStringList::ReserveFor(int64_t Lines, size_t TextBytes) {
  TStrings::ReserveFor(Lines, TextBytes);
  if (!FLines.ReserveText(TextBytes)) throw EOutOfMemory(SOutOfMemory);
}

bool TStringList::MayHold(std::string_view Text) const noexcept {
  return FLines.Holds(Text.data());
}

void TStringList::DoAddLines(int64_t Count, size_t MaxLength, TLineWriter Write, void* Writer) {
  if (Count <= 0) return;
  const uint64_t Total = TotalLines(GetCount(), Count);
  if (Total > static_cast<uint64_t>(MaxListSize)) ListCapacityError(Total);
  const auto Lines = static_cast<size_t>(Count);
  // Text room beyond any size is known before room for the lines is asked for.
  if (MaxLength > SIZE_MAX / Lines) throw EOutOfMemory(SOutOfMemory);
  const size_t Before = FLines.Count();
  const size_t TextRoomBefore = FLines.TextCapacity();
  // Room grows as appending one line at a time grows it, so that any mix of AddLines and Add
  // stays amortised constant time per line; a list filled from empty gets exactly its count.
  if (!FLines.ReserveLinesGrowing(static_cast<size_t>(Total)) ||
      !FLines.ReserveTextGrowing(Lines * MaxLength)) {
    throw EOutOfMemory(SOutOfMemory);
  }
  Invalidate();  // the text may have moved, even if writing fails
  for (int64_t I = 0; I < Count; ++I) {
    if (!FLines.AppendWritten(Write(Writer, I, FLines.TextEnd()))) {
      FLines.Truncate(Before);  // all lines or none
      throw EOutOfMemory(SOutOfMemory);
    }
  }
  // The room was made for the longest line each. What the lines leave unused goes back, but
  // not the room a growth by doubling would have made: the next append would only take it
  // again, which makes a run of small AddLines and Add quadratic.
  const size_t Doubled = TextRoomBefore > SIZE_MAX / 2 ? SIZE_MAX : 2 * TextRoomBefore;
  FLines.FitText(std::min(FLines.TextCapacity(), Doubled));
  Changed();
}

}  // namespace quorlin
