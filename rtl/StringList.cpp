// SPDX-License-Identifier: MIT
#include <quorlin/rtl/StringList.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>  // madvise, where the system has it
#endif

#include <quorlin/rtl/Exceptions.h>
#include <quorlin/rtl/Format.h>
#include <quorlin/rtl/RtlConsts.h>

namespace quorlin {

namespace {

struct TTextShape {
  int64_t Lines;     // the lines SetText makes of the text
  size_t TextBytes;  // their characters together, line ends left out
};

TTextShape MeasureText(std::string_view Value) noexcept {
  size_t Ends = 0;           // LF, and CR not followed by LF
  size_t EndCharacters = 0;  // CR and LF
  for (size_t P = 0; P < Value.size(); ++P) {
    if (Value[P] == '\n') {
      ++Ends;
      ++EndCharacters;
    } else if (Value[P] == '\r') {
      ++EndCharacters;
      if (P + 1 == Value.size() || Value[P + 1] != '\n') ++Ends;
    }
  }
  const bool EndsWithLineEnd = !Value.empty() && (Value.back() == '\n' || Value.back() == '\r');
  return {static_cast<int64_t>(Ends) + (Value.empty() || EndsWithLineEnd ? 0 : 1),
          Value.size() - EndCharacters};
}

// The lines a list of Count lines holds after Added more, refused with that total where it is
// above Most. REQUIRES: Count >= 0, Added > 0.
int64_t TotalLines(int64_t Count, int64_t Added, int64_t Most) {
  const uint64_t Total = static_cast<uint64_t>(Count) + static_cast<uint64_t>(Added);
  if (Total > static_cast<uint64_t>(Most)) {
    throw EStringListError(Format(SListCapacityError, {Total}));
  }
  return static_cast<int64_t>(Total);
}

// std::realloc, with the hint that the whole huge pages of the block are worth backing by huge
// pages, where the C library has that hint and the system grants it on request: the address
// list of a /8 then fills its buffers with a few hundred page faults instead of 68,000, which
// would take it past its time goal.
void* Reallocate(void* Block, size_t Bytes) noexcept {
  void* Moved = std::realloc(Block, Bytes);
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  const uintptr_t Start = reinterpret_cast<uintptr_t>(Moved);
  const size_t Head = (kHugePage - Start % kHugePage) % kHugePage;  // to the first boundary
  if (Moved != nullptr && Bytes >= Head + kHugePage) {
    const size_t Length = (Bytes - Head) & ~(kHugePage - 1);
    (void)madvise(static_cast<char*>(Moved) + Head, Length, MADV_HUGEPAGE);
  }
#endif
  return Moved;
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
    size_t Start = 0;
    for (size_t P = 0; P < Value.size(); ++P) {
      if (Value[P] != '\r' && Value[P] != '\n') continue;
      Add(Value.substr(Start, P - Start));
      if (Value[P] == '\r' && P + 1 < Value.size() && Value[P + 1] == '\n') ++P;
      Start = P + 1;
    }
    if (Start < Value.size()) Add(Value.substr(Start));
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
  const int64_t Total = TotalLines(GetCount(), Count, INT64_MAX);
  if (Total > GetCapacity()) SetCapacity(Total);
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

// The lines' texts back to back in one buffer, each line ending where the next one starts and
// the last one where the text ends. Each line keeps the low 32 bits of its start; the lines
// whose start passes one more multiple of 4 GiB are listed apart, so that a line is found in
// constant time while the text is below 4 GiB, and the text is limited only by memory.
class TStringList::TLines {
 public:
  TLines() = default;
  TLines(const TLines&) = delete;
  TLines& operator=(const TLines&) = delete;
  ~TLines() {
    std::free(Text);
    std::free(Starts);
  }

  uint64_t Start(size_t Index) const noexcept {
    uint64_t High = 0;
    if (!Wraps.empty()) [[unlikely]] {
      High = static_cast<uint64_t>(std::upper_bound(Wraps.begin(), Wraps.end(), Index) -
                                   Wraps.begin());
    }
    return (High << 32) | Starts[Index];
  }
  std::string_view Line(size_t Index) const noexcept {
    const uint64_t From = Start(Index);
    const uint64_t To = Index + 1 < Count ? Start(Index + 1) : TextSize;
    return {Text + From, static_cast<size_t>(To - From)};
  }

  // Makes the room for lines, or for text, exactly Lines or Bytes. Returns false when it cannot
  // be had; the lines are then unchanged.
  bool ResizeLines(size_t Lines) noexcept {
    if (Lines > PTRDIFF_MAX / sizeof(uint32_t)) return false;
    void* Moved = Resize(Starts, Lines * sizeof(uint32_t));
    if (Moved == nullptr && Lines > 0) return false;
    Starts = static_cast<uint32_t*>(Moved);
    Capacity = Lines;
    return true;
  }
  bool ResizeText(size_t Bytes) noexcept {
    void* Moved = Resize(Text, Bytes);
    if (Moved == nullptr && Bytes > 0) return false;
    Text = static_cast<char*>(Moved);
    TextRoom = Bytes;
    return true;
  }

  // Room for Lines lines, or Bytes more text: where it must grow, to twice the room there is if
  // that can be had, so that a run of small appends is amortised constant time.
  bool GrowLines(size_t Lines) noexcept {
    if (Lines <= Capacity) return true;
    const size_t Doubled = std::max<size_t>(2 * Count, 16);
    return (Doubled > Lines && ResizeLines(Doubled)) || ResizeLines(Lines);
  }
  bool GrowText(size_t Bytes) noexcept {
    if (Bytes <= TextRoom - TextSize) return true;
    if (Bytes > PTRDIFF_MAX - TextSize) return false;
    const size_t Needed = TextSize + Bytes;
    const size_t Doubled = std::max<size_t>(2 * TextRoom, 64);
    return (Doubled > Needed && ResizeText(Doubled)) || ResizeText(Needed);
  }

  // The Length bytes written at Text + TextSize become a line. Returns false when memory runs
  // out; the lines are then unchanged. REQUIRES: room for the line and its text.
  bool Append(size_t Length) noexcept {
    const uint64_t Position = TextSize;
    try {
      while ((Position >> 32) > Wraps.size()) Wraps.push_back(Count);
    } catch (const std::bad_alloc&) {
      return false;
    }
    Starts[Count++] = static_cast<uint32_t>(Position);
    TextSize += Length;
    return true;
  }

  // Drops the lines from Lines on; the room stays. REQUIRES: Lines <= Count.
  void Truncate(size_t Lines) noexcept {
    if (Lines == Count) return;
    TextSize = static_cast<size_t>(Start(Lines));
    Count = Lines;
    Wraps.erase(std::lower_bound(Wraps.begin(), Wraps.end(), Lines), Wraps.end());
  }

  size_t Count = 0;
  size_t Capacity = 0;  // the lines there is room for
  size_t TextSize = 0;
  size_t TextRoom = 0;  // the bytes of text there is room for
  char* Text = nullptr;
  uint32_t* Starts = nullptr;  // the low 32 bits of each line's start
  std::vector<size_t> Wraps;   // for each multiple of 4 GiB, the first line that starts past it

 private:
  // std::realloc that frees at size 0 and refuses what no system can give without asking it.
  static void* Resize(void* Block, size_t Bytes) noexcept {
    if (Bytes == 0) {
      std::free(Block);
      return nullptr;
    }
    return Bytes > PTRDIFF_MAX ? nullptr : Reallocate(Block, Bytes);
  }
};

TStringList::TStringList() noexcept = default;
TStringList::~TStringList() = default;

int32_t TStringList::GetCount() const noexcept {
  return FLines ? static_cast<int32_t>(FLines->Count) : 0;
}

int64_t TStringList::GetCapacity() const noexcept {
  return FLines ? static_cast<int64_t>(FLines->Capacity) : 0;
}

TLineView TStringList::GetStrings(int32_t Index) const {
  if (Index < 0 || Index >= GetCount()) {
    throw EStringListError(Format(SListIndexError, {Index}));
  }
  return LineView(FLines->Line(static_cast<size_t>(Index)));
}

int32_t TStringList::Add(std::string_view S) {
  if (GetCount() >= MaxListSize) {
    throw EStringListError(Format(SListCapacityError, {int64_t{GetCount()} + 1}));
  }
  if (!FLines) SetCapacity(0);
  TLines& L = *FLines;
  // A view of one of these lines keeps its place in the text when the text moves.
  const bool Own = MayHold(S);
  const size_t At = Own ? static_cast<size_t>(S.data() - L.Text) : 0;
  if (!L.GrowLines(L.Count + 1) || !L.GrowText(S.size())) throw EOutOfMemory(SOutOfMemory);
  if (!S.empty()) std::memcpy(L.Text + L.TextSize, Own ? L.Text + At : S.data(), S.size());
  if (!L.Append(S.size())) throw EOutOfMemory(SOutOfMemory);
  const int32_t Index = GetCount() - 1;  // the handler may destroy the list
  Changed();
  return Index;
}

void TStringList::Clear() {
  const bool WasEmpty = GetCount() == 0;
  FLines.reset();  // gives back the room of a large list, too
  if (!WasEmpty) Changed();
}

void TStringList::SetCapacity(int64_t NewCapacity) {
  if (NewCapacity < GetCount() || NewCapacity > MaxListSize) {
    throw EStringListError(Format(SListCapacityError, {NewCapacity}));
  }
  if (!FLines) {
    try {
      FLines = std::make_unique<TLines>();
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory(SOutOfMemory);
    }
  }
  if (!FLines->ResizeLines(static_cast<size_t>(NewCapacity))) throw EOutOfMemory(SOutOfMemory);
}

void TStringList::ReserveFor(int64_t Lines, size_t TextBytes) {
  TStrings::ReserveFor(Lines, TextBytes);
  if (TextBytes == 0) return;
  if (!FLines) SetCapacity(0);
  TLines& L = *FLines;
  if (TextBytes > L.TextRoom - L.TextSize && !L.ResizeText(L.TextSize + TextBytes)) {
    throw EOutOfMemory(SOutOfMemory);
  }
}

bool TStringList::MayHold(std::string_view Text) const noexcept {
  const std::less<const char*> Before;  // a total order, also for unrelated pointers
  return FLines && FLines->TextSize > 0 && !Before(Text.data(), FLines->Text) &&
         Before(Text.data(), FLines->Text + FLines->TextSize);
}

void TStringList::DoAddLines(int64_t Count, size_t MaxLength, TLineWriter Write, void* Writer) {
  const int64_t Total = TotalLines(GetCount(), Count, MaxListSize);
  const auto Lines = static_cast<size_t>(Count);
  // Text room beyond any size is refused before room for the lines is asked for.
  if (MaxLength > PTRDIFF_MAX / Lines) throw EOutOfMemory(SOutOfMemory);
  if (!FLines) SetCapacity(0);
  TLines& L = *FLines;
  const size_t Before = L.Count;
  const size_t TextRoomBefore = L.TextRoom;
  if (!L.GrowLines(static_cast<size_t>(Total)) || !L.GrowText(Lines * MaxLength)) {
    throw EOutOfMemory(SOutOfMemory);
  }
  Invalidate();  // the text may have moved, even if writing fails
  for (int64_t I = 0; I < Count; ++I) {
    if (!L.Append(Write(Writer, I, L.Text + L.TextSize))) {
      L.Truncate(Before);  // all lines or none
      throw EOutOfMemory(SOutOfMemory);
    }
  }
  // The room was made for the longest line each. What the lines leave unused goes back, but
  // not the room a growth by doubling would have made: the next append would only take it
  // again, which makes a run of small AddLines and Add quadratic.
  const size_t Keep = std::max(L.TextSize, std::min(L.TextRoom, 2 * TextRoomBefore));
  if (Keep < L.TextRoom) (void)L.ResizeText(Keep);
  Changed();
}

}  // namespace quorlin
