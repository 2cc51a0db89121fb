// SPDX-License-Identifier: MIT
// Allocation failure on demand, for the test programs that link tests/support/FailingNew.cpp: that
// file replaces the global operator new and delete of its program, so that a test can make the
// standard library's allocations fail at any point and see what the code under test raises.
// Only operator new is affected; malloc (the string list's buffers, the exception objects)
// is not.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quorlin::failing_new {

// While it lives, the next After allocations through operator new succeed and every later one
// fails (std::bad_alloc, or nullptr from the nothrow forms). Not nested; one thread.
class TFailingNew {
 public:
  explicit TFailingNew(int64_t After);
  ~TFailingNew();
  TFailingNew(const TFailingNew&) = delete;
  TFailingNew& operator=(const TFailingNew&) = delete;

  // Whether an allocation has been refused so far.
  static bool Refused() noexcept;
};

// Runs Call with allocations failing after After of them and returns what escaped it: the
// ClassName of an Exception, "std::bad_alloc", "other" for anything else, or "" when Call
// returned.
std::string WhatEscapes(const std::function<void()>& Call, int64_t After);

// Runs Call with allocations failing after 0, 1, 2, ... of them until what escapes is Outcome
// (what Call raises with memory enough, "" when it returns), and checks that every run before
// raised EOutOfMemory, or Outcome where Call could do without what was refused. Returns "" when
// so, or else what went wrong: the first other escape,
// no Outcome within Limit runs, or no allocation refused at all (the test would prove nothing).
std::string EveryFailureRaisesOutOfMemory(const std::function<void()>& Call,
                                          const std::string& Outcome = "", int64_t Limit = 100000);

}  // namespace quorlin::failing_new
