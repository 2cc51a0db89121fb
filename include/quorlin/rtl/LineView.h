// SPDX-License-Identifier: MIT
// TLineView: a line read from a string list, as a view of the list's own storage. It dangles
// once the list changes. A build without NDEBUG checks every read of the view and ends the
// program, naming the fault, when its list has changed since it was taken; a release build
// (NDEBUG) reads it as a plain std::string_view. The check is made in the code that reads the
// view, so it follows that code's build; the layout is the same in both, so that debug code
// and release libraries mix.
//
// Convert the view to std::string_view or std::string where it is used at once; keep a
// TLineView (auto) to have the check; copy the text where it must outlive a change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string_view>

#include <quorlin/rtl/ChangeCheck.h>
#include <quorlin/rtl/Export.h>

namespace quorlin {

// Ends the program with a message on standard error: a line view was read after its list
// changed.
[[noreturn]] QUORLIN_API void StaleLineView() noexcept;

class TLineView {
 public:
  TLineView() = default;
  // Origin: the list's count of changes and its value when the view was taken (no counter:
  // unchecked).
  TLineView(std::string_view Text, TChangeCheck Origin) noexcept : FText(Text), FOrigin(Origin) {}

  // The text. REQUIRES: the list has not changed since the view was taken (checked without
  // NDEBUG).
  std::string_view View() const noexcept {
    Check();
    return FText;
  }
  operator std::string_view() const noexcept { return View(); }  // NOLINT: a view by design
  const char* data() const noexcept { return View().data(); }
  size_t size() const noexcept { return View().size(); }
  bool empty() const noexcept { return View().empty(); }

  friend bool operator==(const TLineView& A, std::string_view B) noexcept { return A.View() == B; }
  friend bool operator==(const TLineView& A, const TLineView& B) noexcept {
    return A.View() == B.View();
  }
  friend std::ostream& operator<<(std::ostream& Out, const TLineView& Line) {
    return Out << Line.View();
  }

 private:
  void Check() const noexcept {
#ifndef NDEBUG
    if (!FOrigin.Holds()) StaleLineView();
#endif
  }

  std::string_view FText;
  TChangeCheck FOrigin;
};

}  // namespace quorlin
