// SPDX-License-Identifier: MIT
// The root of the object model and its change handler type.
#pragma once

#include <functional>

#include <quorlin/rtl/Export.h>

namespace quorlin {

class QUORLIN_API TObject {
 public:
  virtual ~TObject() = default;
  // The bare class name, as the stored form and the error messages show it.
  virtual const char* ClassName() const noexcept { return "TObject"; }
};

// A change handler: called with the object that notifies. An empty handler is not called.
using TNotifyEvent = std::function<void(TObject* Sender)>;

}  // namespace quorlin
