// SPDX-License-Identifier: MIT
// String lists: an ordered list of lines that takes and gives a whole text, with an update
// bracket so that a bulk change tells observers once.
//
// Splitting a text into lines: a line ends at CR LF, at a lone CR or at a lone LF (LF CR is two
// line ends around an empty line); a line end at the very end opens no further line; an empty
// text gives no lines. Splitting and joining run in time linear in the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quorlin/rtl/Persistent.h"

namespace quorlin {

class TStrings : public TPersistent {
 public:
  const char* ClassName() const noexcept override { return "TStrings"; }

  virtual int32_t GetCount() const noexcept = 0;
  // The line at Index. Raises EStringListError "List index out of bounds (%d)" outside
  // 0..GetCount()-1.
  virtual const std::string& GetStrings(int32_t Index) const = 0;
  // Appends one line and returns its index. Raises EStringListError when the list already
  // holds the most lines it can, and EOutOfMemory when memory runs out.
  virtual int32_t Add(std::string_view S) = 0;
  virtual void Clear() = 0;
  // Reserves room for NewCapacity lines. Raises EStringListError "List capacity out of
  // bounds (%d)" when NewCapacity is below GetCount() or above the largest list there can be,
  // and EOutOfMemory when the room cannot be had.
  virtual void SetCapacity(int64_t NewCapacity) = 0;
  virtual int64_t GetCapacity() const noexcept = 0;

  // Empties the list, then appends the lines of Value. Value may be a view of this list's own
  // lines: the text is taken as a value before the list empties itself. Raises what Add and
  // SetCapacity raise.
  void SetText(std::string_view Value);
  // Every line followed by CR LF.
  std::string GetText() const;

  // Opens an update bracket; brackets nest. Observers are told once, when the outermost
  // bracket closes, and only if the list changed inside it.
  void BeginUpdate() noexcept { ++FUpdateCount; }
  void EndUpdate();

  const TNotifyEvent& GetOnChange() const noexcept { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

 protected:
  // Tells the observers now, or when the update bracket closes.
  void Changed();
  // Whether Text may lie in storage that emptying this list frees. A descendant that cannot
  // tell answers true, and SetText then copies Text first.
  virtual bool MayHold(std::string_view Text) const noexcept;

 private:
  int32_t FUpdateCount = 0;
  bool FChangedInUpdate = false;
  TNotifyEvent FOnChange;
};

class TStringList : public TStrings {
 public:
  // The most lines a list can hold.
  static constexpr int64_t MaxListSize = INT32_MAX;

  const char* ClassName() const noexcept override { return "TStringList"; }

  int32_t GetCount() const noexcept override { return static_cast<int32_t>(FList.size()); }
  const std::string& GetStrings(int32_t Index) const override;
  int32_t Add(std::string_view S) override;
  void Clear() override;
  void SetCapacity(int64_t NewCapacity) override;
  int64_t GetCapacity() const noexcept override { return static_cast<int64_t>(FList.capacity()); }

 private:
  std::vector<std::string> FList;
};

}  // namespace quorlin
