// SPDX-License-Identifier: MIT
// The storage behind a string list: the texts of all lines back to back in one growing buffer,
// and for each line where its text starts. A line is found in constant time, appending is
// amortised constant time, and a list of millions of short lines costs little more than its
// text: no allocation and no header per line.
//
// Line starts are kept compactly. The lines form blocks of 2^BlockBits; a block keeps the
// 64-bit position of its first line, and each line its distance from there as a TOffset. A
// block whose text outgrows TOffset keeps full 64-bit positions of its own instead (with 32-bit
// offsets that takes gigabytes of text in one block), so the text is limited only by memory. A
// line ends where the next one starts; the last one where the text ends. A list of a few short
// lines fits the buffers' room inside the store and allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

#include <quorlin/rtl/ByteBuffer.h>
#include <quorlin/rtl/Export.h>

namespace quorlin {

template <class TOffset, unsigned BlockBits>
class TBasicLineStore {
  static_assert(std::is_unsigned_v<TOffset>, "offsets are unsigned distances");
  static_assert(BlockBits < 32, "a block is a run of lines that fits an index");

 public:
  static constexpr size_t kBlockLines = size_t{1} << BlockBits;

  TBasicLineStore() = default;
  TBasicLineStore(const TBasicLineStore&) = delete;
  TBasicLineStore& operator=(const TBasicLineStore&) = delete;

  size_t Count() const noexcept { return FCount; }
  // The lines there is room for before the line starts must grow.
  size_t Capacity() const noexcept { return FStarts.Capacity() / sizeof(TOffset); }
  // The bytes of text of all lines together, and the room there is for them.
  size_t TextSize() const noexcept { return FTextSize; }
  size_t TextCapacity() const noexcept { return FText.Capacity(); }
  // How often the store's buffers have taken a new size, growing or giving room back: each
  // time may move all text or all line starts, so this is what appending costs beyond the
  // copies of the lines themselves.
  size_t Resizes() const noexcept { return FResizes; }

  // The text of line Index, valid until the store next changes. REQUIRES: Index < Count().
  std::string_view Line(size_t Index) const noexcept {
    uint64_t Start, End;
    if (FWide.empty()) [[likely]] {
      Start = Bases()[Index >> BlockBits] + Starts()[Index];
      End =
          Index + 1 < FCount ? Bases()[(Index + 1) >> BlockBits] + Starts()[Index + 1] : FTextSize;
    } else {
      Start = StartOf(Index);
      End = Index + 1 < FCount ? StartOf(Index + 1) : FTextSize;
    }
    return {FText.Data() + Start, static_cast<size_t>(End - Start)};
  }

  // Whether P points into the text of the lines.
  bool Holds(const char* P) const noexcept {
    const std::less<const char*> Before;  // a total order, also for unrelated pointers
    return FTextSize > 0 && !Before(P, FText.Data()) && Before(P, FText.Data() + FTextSize);
  }

  // Makes the room for lines exactly Lines. Returns false when it cannot be had; the lines are
  // then unchanged. REQUIRES: Lines >= Count().
  bool ReserveLines(size_t Lines) noexcept {
    if (Lines > std::numeric_limits<size_t>::max() / sizeof(TOffset)) return false;
    const size_t Blocks = BlocksFor(Lines);
    // The starts first: they are the large part, and bases for an impossible count are never
    // asked for.
    const size_t Before = FStarts.Capacity();
    if (!Resize(FStarts, Lines * sizeof(TOffset))) return false;
    if (Blocks <= BlockCapacity() || Resize(FBases, Blocks * sizeof(uint64_t))) return true;
    (void)Resize(FStarts, Before);  // the room it had; the lines are unchanged either way
    return false;
  }

  // Makes the room for lines at least Lines; where it must grow, to twice the lines there
  // are if that can be had, so that a run of small reservations stays amortised constant
  // time per line. Returns false when the room cannot be had; the lines are then unchanged.
  bool ReserveLinesGrowing(size_t Lines) noexcept {
    if (Lines <= Capacity()) return true;
    const size_t Doubled = FCount > std::numeric_limits<size_t>::max() / 2 ? Lines : 2 * FCount;
    return (Doubled > Lines && ReserveLines(Doubled)) || ReserveLines(Lines);
  }

  // Makes room for Bytes more text after the present text; room already there is kept.
  // Returns false when it cannot be had; the lines are then unchanged.
  bool ReserveText(size_t Bytes) noexcept {
    if (Bytes > std::numeric_limits<size_t>::max() - FTextSize) return false;
    const size_t Needed = FTextSize + Bytes;
    return Needed <= FText.Capacity() || Resize(FText, Needed);
  }

  // ReserveText, but where the room must grow, to at least twice the room there is, so that a
  // run of small reservations stays amortised constant time per byte.
  bool ReserveTextGrowing(size_t Bytes) noexcept { return GrowTextFor(Bytes); }

  // Gives back the room for text that the lines do not use, but keeps at least Keep bytes.
  void FitText(size_t Keep = 0) noexcept {
    const size_t Fit = Keep > FTextSize ? Keep : FTextSize;
    if (Fit < FText.Capacity()) (void)Resize(FText, Fit);
  }

  // Appends a copy of Text as a line. Text may be a view of this store's own lines. Returns
  // false when memory runs out; the lines are then unchanged.
  bool Append(std::string_view Text) noexcept {
    // A view of one of these lines keeps its place in the text across growth, not its address.
    const bool Own = Holds(Text.data());
    const size_t At = Own ? static_cast<size_t>(Text.data() - FText.Data()) : 0;
    if (!GrowTextFor(Text.size())) return false;
    if (!Text.empty()) {
      // An own line lies before the end of the text, so source and target never overlap.
      std::memcpy(TextEnd(), Own ? FText.Data() + At : Text.data(), Text.size());
    }
    return AppendWritten(Text.size());
  }

  // Where the next line's text is written in place, followed by the room that ReserveText made.
  char* TextEnd() noexcept { return FText.Data() + FTextSize; }

  // Appends the Length bytes written at TextEnd() as a line. Returns false when memory for the
  // line's start runs out; the lines are then unchanged.
  // REQUIRES: Length is within the room made with ReserveText.
  bool AppendWritten(size_t Length) noexcept {
    // The common case inline: a line within an open block of TOffset distances, with room.
    if ((FCount & kBlockMask) == 0 || FCount == Capacity() || !FWide.empty()) [[unlikely]] {
      return AppendWrittenSlowly(Length);
    }
    const uint64_t Distance = FTextSize - Bases()[FCount >> BlockBits];
    if (Distance > std::numeric_limits<TOffset>::max()) [[unlikely]] {
      return AppendWrittenSlowly(Length);
    }
    Starts()[FCount] = static_cast<TOffset>(Distance);
    FTextSize += Length;
    ++FCount;
    return true;
  }

  // Drops the lines from Lines on; the room stays. REQUIRES: Lines <= Count().
  void Truncate(size_t Lines) noexcept {
    if (Lines >= FCount) return;
    FTextSize = static_cast<size_t>(StartOf(Lines));
    FCount = Lines;
    if (FWide.size() > BlocksFor(Lines)) {
      FWide.erase(FWide.begin() + static_cast<std::ptrdiff_t>(BlocksFor(Lines)), FWide.end());
    }
  }

  // Drops every line and gives back all room.
  void Clear() noexcept {
    if (FCount == 0 && FText.Capacity() == 0 && FStarts.Capacity() == 0 && FBases.Capacity() == 0 &&
        FWide.empty()) {
      return;  // the common case of a list emptied again before it is read
    }
    FText.Release();
    FStarts.Release();
    FBases.Release();
    if (!FWide.empty()) std::vector<std::unique_ptr<uint64_t[]>>().swap(FWide);
    FCount = 0;
    FTextSize = 0;
  }

 private:
  static constexpr size_t kBlockMask = kBlockLines - 1;

  static size_t BlocksFor(size_t Lines) noexcept {
    return (Lines >> BlockBits) + ((Lines & kBlockMask) != 0);
  }

  TOffset* Starts() noexcept { return reinterpret_cast<TOffset*>(FStarts.Data()); }
  const TOffset* Starts() const noexcept {
    return reinterpret_cast<const TOffset*>(FStarts.Data());
  }
  uint64_t* Bases() noexcept { return reinterpret_cast<uint64_t*>(FBases.Data()); }
  const uint64_t* Bases() const noexcept {
    return reinterpret_cast<const uint64_t*>(FBases.Data());
  }
  size_t BlockCapacity() const noexcept { return FBases.Capacity() / sizeof(uint64_t); }

  // The 64-bit starts of block Block, or nullptr when its lines keep TOffset distances.
  uint64_t* WideStarts(size_t Block) const noexcept {
    return Block < FWide.size() ? FWide[Block].get() : nullptr;
  }

  uint64_t StartOf(size_t Index) const noexcept {
    const size_t Block = Index >> BlockBits;
    if (!FWide.empty()) [[unlikely]] {
      if (const uint64_t* Wide = WideStarts(Block)) return Wide[Index & kBlockMask];
    }
    return Bases()[Block] + Starts()[Index];
  }

  // AppendWritten for a line that opens a block, needs more room, or lies in a store that has
  // blocks of 64-bit starts.
  [[gnu::noinline]] bool AppendWrittenSlowly(size_t Length) noexcept {
    if (FCount == Capacity() && !GrowLines()) return false;
    const size_t Block = FCount >> BlockBits;
    if ((FCount & kBlockMask) == 0) {
      if (Block == BlockCapacity() && !Resize(FBases, 2 * (Block + 1) * sizeof(uint64_t))) {
        return false;
      }
      Bases()[Block] = FTextSize;
    }
    uint64_t* Wide = WideStarts(Block);
    if (Wide == nullptr) {
      const uint64_t Distance = FTextSize - Bases()[Block];
      if (Distance <= std::numeric_limits<TOffset>::max()) {
        Starts()[FCount] = static_cast<TOffset>(Distance);
      } else if ((Wide = Widen(Block)) == nullptr) {
        return false;
      }
    }
    if (Wide != nullptr) Wide[FCount & kBlockMask] = FTextSize;
    FTextSize += Length;
    ++FCount;
    return true;
  }

  // Gives the open block Block 64-bit starts and returns them, or nullptr when out of memory.
  uint64_t* Widen(size_t Block) noexcept {
    try {
      if (FWide.size() <= Block) FWide.resize(Block + 1);
    } catch (...) {  // std::bad_alloc
      return nullptr;
    }
    FWide[Block].reset(new (std::nothrow) uint64_t[kBlockLines]);
    uint64_t* Wide = FWide[Block].get();
    if (Wide == nullptr) return nullptr;
    for (size_t I = FCount & ~kBlockMask; I < FCount; ++I) {
      Wide[I & kBlockMask] = Bases()[Block] + Starts()[I];
    }
    return Wide;
  }

  // Room for one more line start: twice the room, or if that cannot be had, one more.
  bool GrowLines() noexcept {
    const size_t Doubled = FCount < 8 ? 16 : 2 * FCount;
    return ReserveLines(Doubled) || ReserveLines(FCount + 1);
  }

  // Room for Bytes more text: twice the room, or if that cannot be had, just enough.
  bool GrowTextFor(size_t Bytes) noexcept {
    if (Bytes <= FText.Capacity() - FTextSize) return true;
    if (FText.Capacity() > std::numeric_limits<size_t>::max() / 2) return ReserveText(Bytes);
    const size_t Doubled = 2 * FText.Capacity() < 64 ? 64 : 2 * FText.Capacity();
    return (Bytes <= Doubled - FTextSize && Resize(FText, Doubled)) || ReserveText(Bytes);
  }

  // Buffer.Resize(NewCapacity), counted when the size changes.
  bool Resize(TByteBuffer& Buffer, size_t NewCapacity) noexcept {
    if (NewCapacity == Buffer.Capacity()) return true;
    if (!Buffer.Resize(NewCapacity)) return false;
    ++FResizes;
    return true;
  }

  TByteBuffer FText;
  TByteBuffer FStarts;  // a TOffset per line, or room for one
  TByteBuffer FBases;   // the position of each block's first line, or room for one
  // 64-bit starts of the blocks that have them; empty while no block has, so that the common
  // path looks at nothing else.
  std::vector<std::unique_ptr<uint64_t[]>> FWide;
  size_t FCount = 0;
  size_t FTextSize = 0;
  size_t FResizes = 0;
};

}  // namespace quorlin
