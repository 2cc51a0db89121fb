#include "Exceptions.h"

#include "Format.h"
#include "RtlConsts.h"

namespace quorlin {

void Exception::CaptureInnerException() {
  std::exception_ptr Current = std::current_exception();
  if (!Current) return;
  try {
    std::rethrow_exception(Current);
  } catch (const Exception& E) {
    // The Itanium ABI rethrows the very object the pointer holds, so E stays valid for as
    // long as FInnerHolder keeps it.
    FInnerHolder = Current;
    FInnerException = &E;
  } catch (...) {
  }
}

EInOutError::EInOutError(int ErrorCode)
    : Exception(Format(SInOutError, {ErrorCode})), FErrorCode(ErrorCode) {}

}  // namespace quorlin
