// SPDX-License-Identifier: MIT
// String lists: an ordered list of lines that takes and gives a whole text, with an update
// bracket so that a bulk change tells observers once.
//
// Splitting a text into lines: a line ends at CR LF, at a lone CR or at a lone LF (LF CR is two
// line ends around an empty line); a line end at the very end opens no further line; an empty
// text gives no lines. Splitting and joining run in time linear in the text.
//
// A line is read as a view of the list's own storage (LineView.h): it stays valid until the
// list next changes (Add, Clear, SetText, AddLines), and a build without NDEBUG ends the program
// when a view is read after that. An operation that takes a view may be given a view of the
// list's own lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <quorlin/rtl/Export.h>
#include <quorlin/rtl/LineView.h>
#include <quorlin/rtl/NotifySlot.h>
#include <quorlin/rtl/Persistent.h>

namespace quorlin {

class QUORLIN_API TStrings : public TPersistent {
 public:
  const char* ClassName() const noexcept override { return "TStrings"; }

  virtual int32_t GetCount() const noexcept = 0;
  // The line at Index, valid until the list next changes. Raises EStringListError "List index
  // out of bounds (%d)" outside 0..GetCount()-1.
  virtual TLineView GetStrings(int32_t Index) const = 0;
  // Appends one line and returns its index. Raises EStringListError when the list already
  // holds the most lines it can, and EOutOfMemory when memory runs out.
  virtual int32_t Add(std::string_view S) = 0;
  virtual void Clear() = 0;
  // Makes room for NewCapacity lines. Raises EStringListError "List capacity out of
  // bounds (%d)" when NewCapacity is below GetCount() or above the largest list there can be,
  // and EOutOfMemory when the room cannot be had; the list is then unchanged.
  virtual void SetCapacity(int64_t NewCapacity) = 0;
  virtual int64_t GetCapacity() const noexcept = 0;

  // Appends Count lines, writing each in place: line I (from 0) is the text that
  // Write(int64_t I, char* Out) puts at Out, where there is room for MaxLength characters, and
  // whose length it returns. Room for all of them is made first, so that a list filled from a
  // known count neither grows step by step nor copies a text per line. Raises what SetCapacity
  // and Add raise; a TStringList then holds none of the new lines.
  // REQUIRES: Count >= 0; Write raises nothing and writes at most MaxLength characters.
  template <class TWrite>
  void AddLines(int64_t Count, size_t MaxLength, TWrite&& Write) {
    using TWriter = std::decay_t<TWrite>;  // a function becomes a pointer to it
    TWriter Writer(std::forward<TWrite>(Write));
    if (Count <= 0) return;
    DoAddLines(
        Count, MaxLength,
        [](void* W, int64_t I, char* Out) -> size_t { return (*static_cast<TWriter*>(W))(I, Out); },
        &Writer);
  }

  // Empties the list, then appends the lines of Value. Value may be a view of this list's own
  // lines: the text is taken as a value before the list empties itself. Raises what Add and
  // SetCapacity raise.
  void SetText(std::string_view Value);
  // Every line followed by CR LF. Raises EOutOfMemory when memory runs out.
  std::string GetText() const;

  // Opens an update bracket; brackets nest. Observers are told once, when the outermost
  // bracket closes, and only if the list changed inside it.
  void BeginUpdate() noexcept { ++FUpdateCount; }
  void EndUpdate();

  // The handler told of changes. It may clear or replace itself, and may destroy the list
  // unless the list is held by an object that forbids that (the calculator's address list): a
  // change notifies as the last thing it does, so nothing of the list is touched after the
  // handler returns. Raises EOutOfMemory when the handler cannot be stored.
  const TNotifyEvent& GetOnChange() const noexcept { return FOnChange.Get(); }
  void SetOnChange(TNotifyEvent Value) { FOnChange.Set(std::move(Value)); }

 protected:
  // Writes line I at Out and returns its length; Writer is what AddLines was given.
  using TLineWriter = size_t (*)(void* Writer, int64_t I, char* Out);

  // Tells the observers now, or when the update bracket closes, and makes the views taken
  // before stale. REQUIRES: called after every change that may move the lines' text, as the
  // last thing the caller does with the list, whose handler may destroy it.
  void Changed();
  // Makes the views taken before stale, for a step that may move the lines' text without
  // changing them.
  void Invalidate() noexcept { ++FGeneration; }
  // A view of Text, a line of this list, that is checked against the list's changes.
  TLineView LineView(std::string_view Text) const noexcept {
    return TLineView(Text, TChangeCheck{&FGeneration, FGeneration});
  }
  // The work of AddLines, for Count > 0. The base makes room with SetCapacity and appends each line
  // with Add, so that an error may leave some of the lines appended.
  virtual void DoAddLines(int64_t Count, size_t MaxLength, TLineWriter Write, void* Writer);
  // Whether Text may lie in storage that emptying this list frees. A descendant that cannot
  // tell answers true, and SetText then copies Text first.
  virtual bool MayHold(std::string_view Text) const noexcept;
  // SetText's capacity step: room for Lines lines of TextBytes characters in all. The base
  // makes room for the lines with SetCapacity when it has less. Raises what SetCapacity raises.
  virtual void ReserveFor(int64_t Lines, size_t TextBytes);

 private:
  int32_t FUpdateCount = 0;
  bool FChangedInUpdate = false;
  uint64_t FGeneration = 0;  // counts the changes, for the views' check
  TNotifySlot FOnChange;
};

// The string list: the texts of all lines back to back in one buffer, and a 32-bit start per
// line, about 4 bytes per line beyond the text itself. An empty list allocates nothing.
class QUORLIN_API TStringList : public TStrings {
 public:
  // The most lines a list can hold.
  static constexpr int64_t MaxListSize = INT32_MAX;

  TStringList() noexcept;
  ~TStringList() override;

  const char* ClassName() const noexcept override { return "TStringList"; }

  int32_t GetCount() const noexcept override;
  TLineView GetStrings(int32_t Index) const override;
  int32_t Add(std::string_view S) override;
  void Clear() override;
  // Takes exactly NewCapacity as the room for lines, so that it can also give room back.
  void SetCapacity(int64_t NewCapacity) override;
  int64_t GetCapacity() const noexcept override;

 protected:
  bool MayHold(std::string_view Text) const noexcept override;
  void ReserveFor(int64_t Lines, size_t TextBytes) override;
  void DoAddLines(int64_t Count, size_t MaxLength, TLineWriter Write, void* Writer) override;

 private:
  class TLines;                    // the storage, in StringList.cpp
  std::unique_ptr<TLines> FLines;  // null while the list has neither lines nor room
};

}  // namespace quorlin
