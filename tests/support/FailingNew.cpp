// SPDX-License-Identifier: MIT
// The replaced global operator new and delete behind tests/support/FailingNew.h. Memory comes from
// malloc, so that the sanitizers still watch every block.
#include "tests/support/FailingNew.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <quorlin/rtl/Exceptions.h>

namespace {

// Shared by the TFailingNew scope and Allocate: the constructor sets all three, the destructor
// clears only GFailing, so GRefused can still be read after the scope ends.
bool GFailing = false;  // a TFailingNew lives
int64_t GLeft = 0;      // allocations that still succeed while it lives
bool GRefused = false;  // one was refused while it lived

// Out of line, as is Release, so that the optimiser sees no free() of what operator new
// returned.
[[gnu::noinline]] void* Allocate(std::size_t Size) noexcept {
  // While failing, each success counts GLeft down; once it reaches zero, this call and every later
  // one is refused. With After 2, two calls reach malloc and the third returns nullptr.
  if (GFailing) {
    if (GLeft == 0) {
      GRefused = true;
      return nullptr;
    }
    --GLeft;
  }
  // Asking malloc for one byte when Size is 0 keeps a zero-size new from returning nullptr, which
  // the callers would take for a refusal.
  return std::malloc(Size == 0 ? 1 : Size);
}

// Aligned blocks are cut from a larger malloc block, whose start is kept just before them
// (std::aligned_alloc is not everywhere).
void* AllocateAligned(std::size_t Size, std::align_val_t Alignment) noexcept {
  // The alignment is at least a pointer's size, so the stored pointer fits in the slot just before
  // the aligned block.
  const auto Align = std::max(static_cast<std::size_t>(Alignment), sizeof(void*));
  // The extra bytes cover up to Align - 1 skipped bytes plus the stored pointer. This goes through
  // Allocate, so an aligned new counts once against GLeft. Example: Align 64, Block 0x1008, Start
  // 0x1010, Misaligned 16, Aligned 0x1040, and the stored pointer sits at 0x1038.
  void* Block = Allocate(Size + Align + sizeof(void*));
  if (Block == nullptr) return nullptr;
  char* const Start = static_cast<char*>(Block) + sizeof(void*);
  const std::size_t Misaligned = reinterpret_cast<std::uintptr_t>(Start) % Align;
  auto* Aligned = reinterpret_cast<void**>(Start + (Misaligned == 0 ? 0 : Align - Misaligned));
  // FreeAligned reads this slot to hand malloc's own pointer back to free.
  Aligned[-1] = Block;
  return Aligned;
}

[[gnu::noinline]] void Release(void* P) noexcept { std::free(P); }

void FreeAligned(void* P) noexcept {
  // Aligned deletes take the malloc block from the slot before P. Passing P itself to free would
  // free a pointer malloc never returned.
  if (P != nullptr) Release(static_cast<void**>(P)[-1]);
}

void* AllocateOrThrow(std::size_t Size) {
  void* P = Allocate(Size);
  if (P == nullptr) throw std::bad_alloc();
  return P;
}

void* AllocateAlignedOrThrow(std::size_t Size, std::align_val_t Alignment) {
  void* P = AllocateAligned(Size, Alignment);
  if (P == nullptr) throw std::bad_alloc();
  return P;
}

}  // namespace

// NOLINTBEGIN(misc-new-delete-overloads)
void* operator new(std::size_t Size) { return AllocateOrThrow(Size); }
void* operator new[](std::size_t Size) { return AllocateOrThrow(Size); }
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept { return Allocate(Size); }
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept { return Allocate(Size); }
void* operator new(std::size_t Size, std::align_val_t A) { return AllocateAlignedOrThrow(Size, A); }
void* operator new[](std::size_t Size, std::align_val_t A) {
  return AllocateAlignedOrThrow(Size, A);
}
void* operator new(std::size_t Size, std::align_val_t A, const std::nothrow_t&) noexcept {
  return AllocateAligned(Size, A);
}
void* operator new[](std::size_t Size, std::align_val_t A, const std::nothrow_t&) noexcept {
  return AllocateAligned(Size, A);
}
// Plain deletes free the pointer directly, and the sized forms ignore the size.
void operator delete(void* P) noexcept { Release(P); }
void operator delete[](void* P) noexcept { Release(P); }
void operator delete(void* P, std::size_t) noexcept { Release(P); }
void operator delete[](void* P, std::size_t) noexcept { Release(P); }
void operator delete(void* P, const std::nothrow_t&) noexcept { Release(P); }
void operator delete[](void* P, const std::nothrow_t&) noexcept { Release(P); }
void operator delete(void* P, std::align_val_t) noexcept { FreeAligned(P); }
void operator delete[](void* P, std::align_val_t) noexcept { FreeAligned(P); }
void operator delete(void* P, std::size_t, std::align_val_t) noexcept { FreeAligned(P); }
void operator delete[](void* P, std::size_t, std::align_val_t) noexcept { FreeAligned(P); }
void operator delete(void* P, std::align_val_t, const std::nothrow_t&) noexcept { FreeAligned(P); }
void operator delete[](void* P, std::align_val_t, const std::nothrow_t&) noexcept {
  FreeAligned(P);
}
// NOLINTEND(misc-new-delete-overloads)

namespace quorlin::failing_new {

// GRefused is cleared here, so Refused reports only refusals made inside this scope.
TFailingNew::TFailingNew(int64_t After) {
  GLeft = After;
  GRefused = false;
  GFailing = true;
}

TFailingNew::~TFailingNew() { GFailing = false; }

bool TFailingNew::Refused() noexcept { return GRefused; }

std::string WhatEscapes(const std::function<void()>& Call, int64_t After) {
  const char* Escaped = "";
  try {
    // The scope ends during unwinding before any handler runs, so the handlers and the string
    // built at return allocate normally.
    const TFailingNew Failing(After);
    Call();
  } catch (const Exception& E) {
    Escaped = E.ClassName();
  } catch (const std::bad_alloc&) {
    Escaped = "std::bad_alloc";
  } catch (...) {
    Escaped = "other";
  }
  return Escaped;
}

std::string EveryFailureRaisesOutOfMemory(const std::function<void()>& Call,
                                          const std::string& Outcome, int64_t Limit) {
  for (int64_t After = 0; After < Limit; ++After) {
    // Refused has to be read right after WhatEscapes, before the next run's constructor clears it.
    const std::string Escaped = WhatEscapes(Call, After);
    const bool Refused = TFailingNew::Refused();
    // A run with nothing refused had memory enough, so what escaped it is final and must be
    // Outcome. If this happens already at After 0, Call made no allocation to refuse.
    if (!Refused) {
      if (After == 0) return "no allocation to refuse";
      return Escaped == Outcome ? "" : "'" + Escaped + "' with memory enough";
    }
    // A run that was refused may escape with EOutOfMemory, or with Outcome when Call could do
    // without the refused block.
    if (Escaped != "EOutOfMemory" && Escaped != Outcome) {
      return "'" + Escaped + "' after " + std::to_string(After) + " allocations";
    }
  }
  // Reached only when every one of the Limit runs had an allocation refused.
  return "no run without a refused allocation within the limit";
}

}  // namespace quorlin::failing_new
