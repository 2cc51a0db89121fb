// SPDX-License-Identifier: MIT
#include "quorlin/rtl/StringList.h"

#include <new>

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

void TStrings::Changed() {
  if (FUpdateCount > 0) {
    FChangedInUpdate = true;
  } else if (FOnChange) {
    FOnChange(this);
  }
}

const std::string& TStringList::GetStrings(int32_t Index) const {
  if (Index < 0 || Index >= GetCount()) throw EStringListError(Format(SListIndexError, {Index}));
  return FList[static_cast<size_t>(Index)];
}

int32_t TStringList::Add(std::string_view S) {
  if (static_cast<int64_t>(FList.size()) >= MaxListSize) {
    throw EStringListError(Format(SListCapacityError, {static_cast<int64_t>(FList.size()) + 1}));
  }
  try {
    FList.emplace_back(S);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(SOutOfMemory);
  }
  Changed();
  return GetCount() - 1;
}

void TStringList::Clear() {
  bool WasEmpty = FList.empty();
  std::vector<std::string>().swap(FList);  // gives back the room of a large list, too
  if (!WasEmpty) Changed();
}

void TStringList::SetCapacity(int64_t NewCapacity) {
  if (NewCapacity < GetCount() || NewCapacity > MaxListSize) {
    throw EStringListError(Format(SListCapacityError, {NewCapacity}));
  }
  try {
    FList.reserve(static_cast<size_t>(NewCapacity));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(SOutOfMemory);
  } catch (const std::length_error&) {
    throw EOutOfMemory(SOutOfMemory);
  }
}

}  // namespace quorlin
