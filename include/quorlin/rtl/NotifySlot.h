// SPDX-License-Identifier: MIT
// TNotifySlot: where an object keeps one of its change handlers (OnChange and the like).
//
// A handler may clear, replace or set again the very event that is calling it, and may destroy
// the object that calls it where that object's class allows it: the closure that runs stays
// alive until it returns, and the slot is never touched again after the call. A handler keeps
// its own state across calls (a mutable closure is called in place, not copied).
#pragma once

#include <memory>
#include <new>
#include <utility>

#include <quorlin/rtl/Exceptions.h>
#include <quorlin/rtl/Object.h>
#include <quorlin/rtl/RtlConsts.h>

namespace quorlin {

class TNotifySlot {
 public:
  // The handler, or an empty one. The reference is valid until the slot is next set.
  const TNotifyEvent& Get() const noexcept { return FHandler ? *FHandler : Empty(); }

  // Takes Value as the handler; an empty Value clears it. Raises EOutOfMemory when the
  // handler's room cannot be had; the slot is then unchanged.
  void Set(TNotifyEvent Value) {
    if (!Value) {
      FHandler.reset();
      return;
    }
    try {
      FHandler = std::make_shared<TNotifyEvent>(std::move(Value));
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory(SOutOfMemory);
    }
  }

  explicit operator bool() const noexcept { return static_cast<bool>(FHandler); }

  // Calls the handler, if any, with Sender. The call holds its own reference to the handler,
  // so the slot (and the object holding it) may be gone when the handler returns.
  void Call(TObject* Sender) const {
    if (!FHandler) return;
    const std::shared_ptr<TNotifyEvent> Running = FHandler;
    (*Running)(Sender);
  }

 private:
  static const TNotifyEvent& Empty() noexcept {
    static const TNotifyEvent None;
    return None;
  }

  std::shared_ptr<TNotifyEvent> FHandler;
};

}  // namespace quorlin
