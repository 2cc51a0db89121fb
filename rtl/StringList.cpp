// SPDX-License-Identifier: MIT
#include "quorlin/rtl/StringList.h"

#include <cstdint>
#include <new>
#include <string>

#include "quorlin/rtl/Exceptions.h"
#include "quorlin/rtl/Format.h"
#include "quorlin/rtl/RtlConsts.h"

namespace quorlin {

namespace {

// The number of lines SetText makes of Value.
int64_t CountLines(std::string_view Value) noexcept {
  int64_t Ends = 0;
  for (size_t P = 0; P < Value.size(); ++P) {
    if (Value[P] == '\n' || (Value[P] == '\r' && (P + 1 == Value.size() || Value[P + 1] != '\n'))) {
      ++Ends;
    }
  }
  bool EndsWithLineEnd = !Value.empty() && (Value.back() == '\n' || Value.back() == '\r');
  return Ends + (Value.empty() || EndsWithLineEnd ? 0 : 1);
}

}  // namespace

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
    int64_t Lines = CountLines(Value);
    if (Lines > GetCapacity()) SetCapacity(Lines);
    size_t P = 0;
    while (P < Value.size()) {
      size_t Start = P;
      while (P < Value.size() && Value[P] != '\r' && Value[P] != '\n') ++P;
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
  std::string Text;
  int32_t Count = GetCount();
  for (int32_t I = 0; I < Count; ++I) {
    Text.append(GetStrings(I));
    Text.append("\r\n");
  }
  return Text;
}

void TStrings::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FChangedInUpdate) {
    FChangedInUpdate = false;
    if (FOnChange) FOnChange(this);
  }
}

bool TStrings::MayHold(std::string_view /*Text*/) const noexcept { return true; }

void TStrings::DoAddLines(int64_t Count, size_t MaxLength, TLineWriter Write, void* Writer) {
  if (Count <= 0) return;
  const int64_t Total = GetCount() + Count;
  if (Total > GetCapacity()) SetCapacity(Total);
  std::string Line;
  try {
    Line.resize(MaxLength);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(SOutOfMemory);
  }
  for (int64_t I = 0; I < Count; ++I)
    Add(std::string_view(Line.data(), Write(Writer, I, Line.data())));
}

void TStrings::Changed() {
  if (FUpdateCount > 0) {
    FChangedInUpdate = true;
  } else if (FOnChange) {
    FOnChange(this);
  }
}

std::string_view TStringList::GetStrings(int32_t Index) const {
  if (Index < 0 || Index >= GetCount()) throw EStringListError(Format(SListIndexError, {Index}));
  return FLines.Line(static_cast<size_t>(Index));
}

int32_t TStringList::Add(std::string_view S) {
  if (GetCount() >= MaxListSize) {
    throw EStringListError(Format(SListCapacityError, {int64_t{GetCount()} + 1}));
  }
  if (!FLines.Append(S)) throw EOutOfMemory(SOutOfMemory);
  Changed();
  return GetCount() - 1;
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

bool TStringList::MayHold(std::string_view Text) const noexcept {
  return FLines.Holds(Text.data());
}

void TStringList::DoAddLines(int64_t Count, size_t MaxLength, TLineWriter Write, void* Writer) {
  if (Count <= 0) return;
  const int64_t Total = GetCount() + Count;
  if (Total > MaxListSize) throw EStringListError(Format(SListCapacityError, {Total}));
  const size_t Before = FLines.Count();
  if (Total > GetCapacity()) SetCapacity(Total);
  const auto Lines = static_cast<size_t>(Count);
  if (MaxLength > SIZE_MAX / Lines || !FLines.ReserveText(Lines * MaxLength)) {
    throw EOutOfMemory(SOutOfMemory);
  }
  for (int64_t I = 0; I < Count; ++I) {
    if (!FLines.AppendWritten(Write(Writer, I, FLines.TextEnd()))) {
      FLines.Truncate(Before);  // all lines or none
      throw EOutOfMemory(SOutOfMemory);
    }
  }
  FLines.FitText();  // the room was made for the longest line each
  Changed();
}

}  // namespace quorlin
