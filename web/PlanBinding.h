// SPDX-License-Identifier: MIT
// The planner's way into the library: the C functions that the page's planner (planner.js)
// calls, declared once, in QUORLIN_PLAN_FUNCTIONS. From that one table come the declarations
// below, the module's export list (web/CMakeLists.txt reads the table's lines), the list the
// module hands the page (quorlin_plan_functions) from which planner.js makes its wrapper, and
// the fuzzer's calls. The binding holds the page's design, one TSubnetDesign: every rule of a
// design is the library's, and the page sends intents and draws what the binding returns.
//
// How values cross:
//  - Every function returns a number: what it made (a count, an index, a length), or -1 when
//    it refused, with its reason in the result text.
//  - A text a function returns (rows, an export, a message) is the result text: bytes of UTF-8
//    in the module's memory, described by the TPlanResult at quorlin_plan_result(), valid
//    until the next call. Nothing else is written there, so that a text of any size crosses
//    without a copy onto Emscripten's stack.
//  - A text a function reads (a note, a JSON file) is the input: the page writes its bytes
//    into the buffer of quorlin_plan_input(Size) and passes their number (Length). At most one
//    text per call.
// Every argument may be hostile: numbers may be NaN, infinities, fractions or huge, a length
// may exceed the input buffer; what makes no sense is refused, never undefined behaviour.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

// Where the result text lies: Data, Size bytes (no NUL at the end needed).
struct TPlanResult {
  const char* Data;
  uint32_t Size;
};

// X(name, C arguments, page's arguments, what the number returned is): the page's arguments
// are n (a number) and t (the input text's length in bytes).
#define QUORLIN_PLAN_FUNCTIONS(X)                                                                \
  /* The table itself, as lines of "name<TAB>arguments" (quorlin_plan_ dropped): count. */       \
  X(functions, (), "", "functions")                                                              \
  /* The address of the TPlanResult. */                                                          \
  X(result, (), "", "address")                                                                   \
  /* A buffer for an input text of Size bytes, at least 64 KiB: its address (-1: too large). */  \
  X(input, (double Size), "n", "address")                                                        \
  /* The modes as lines of "value<TAB>name<TAB>key<TAB>allowed (1/0) under the design": count */ \
  X(modes, (), "", "count")                                                                      \
  /* A new design of the one base of the input text ("10.0.0.0/16"), its mode kept when it       \
     allows the base, else Standard: the number of subnets. */                                   \
  X(reset, (double Length), "t", "count")                                                        \
  /* The Address shows the network of the input text: the design is kept (1: the network is a    \
     base, or lies in one of several), moved there (2: its one base has that length) or put      \
     aside for a new one (3); a design put aside comes back, moved, for a later network it       \
     fits, until the design changes otherwise, so that typing over texts between two networks    \
     of a length keeps it. */                                                                    \
  X(follow, (double Length), "t", "action")                                                      \
  /* Adds the base of the input text: the number of subnets. */                                  \
  X(add_base, (double Length), "t", "count")                                                     \
  /* Removes the base of the input text: the number of subnets. */                               \
  X(remove_base, (double Length), "t", "count")                                                  \
  /* The bases, a line each of "base<TAB>what `quorlin` takes for it": their number. */          \
  X(bases, (), "", "count")                                                                      \
  X(count, (), "", "count")                                                                      \
  /* The mode's value (0..3). */                                                                 \
  X(mode, (), "", "mode")                                                                        \
  /* Rows First.. (at most Count, at most 1,000), one a line of tab-separated fields: subnet,    \
     first and last address, first and last usable (empty for none), usable count, "1" when it   \
     may be split or else why not, the network a join makes ("" for a base), the colour, the     \
     note (its \, TAB, CR and LF written \\, \t, \r, \n): the number of rows. */                 \
  X(rows, (double First, double Count), "nn", "count")                                           \
  /* The index of the subnet that holds the address of the input text (an address, or one        \
     with a length: "10.0.5.1/24"). */                                                           \
  X(find, (double Length), "t", "index")                                                         \
  /* Splits subnet Index: the number of subnets. */                                              \
  X(split, (double Index), "n", "count")                                                         \
  /* Joins the network that subnet Index makes with its neighbour: the number of subnets; the    \
     result text says what notes the join dropped, "" when none. */                              \
  X(join, (double Index), "n", "count")                                                          \
  /* What joining at subnet Index takes: "first<TAB>count<TAB>network<TAB>1 when it drops        \
     notes": the count. */                                                                       \
  X(join_span, (double Index), "n", "count")                                                     \
  /* Splits every subnet to the prefix length of the input text ("24", "/24"): the number of     \
     subnets; the result text says so when nothing changed. */                                   \
  X(split_all, (double Length), "t", "count")                                                    \
  /* The note of subnet Index becomes the input text: 1. */                                      \
  X(set_note, (double Index, double Length), "nt", "done")                                       \
  /* The colour of subnet Index becomes the input text ("", "#rgb", "#rrggbb"): 1. */            \
  X(set_colour, (double Index, double Length), "nt", "done")                                     \
  /* Takes mode Mode (0..3): the number of subnets. */                                           \
  X(set_mode, (double Mode), "n", "count")                                                       \
  /* The design as the link's text: its length. */                                               \
  X(text, (), "", "length")                                                                      \
  /* The design of a link's text: the number of subnets; refused, design kept. */                \
  X(from_text, (double Length), "t", "count")                                                    \
  /* The design of an older link, its base on the input's first line and the link's fragment     \
     (p=, m=, n=) on the second: the number of subnets; a part refused is dropped, and the       \
     result text says what. */                                                                   \
  X(from_old_link, (double Length), "t", "count")                                                \
  /* Subnet Index's report as the page runs it: "argument<LF>what the mode reserves", the        \
     argument being what `quorlin` takes for it (a /0 in its mask form): its length. */          \
  X(report, (double Index), "n", "length")                                                       \
  X(export_json, (), "", "length")                                                               \
  X(export_csv, (), "", "length")                                                                \
  /* The design of the input text, JSON: the number of subnets; refused, design kept. */         \
  X(import_json, (double Length), "t", "count")                                                  \
  /* Allocation by need (PlanRequests.h reads the texts). The subnets the input text asks for,   \
     one request a line ("web-a 500", "link 1 /30"), in one AllocateAll: the number of           \
     subnets; the result text has a line of "subnet<TAB>note" for each made, in the order        \
     asked. */                                                                                   \
  X(allocate, (double Length), "t", "count")                                                     \
  /* The free space, at most 1,000 lines of "10.0.4.0/22 — 1,024 addresses": how many networks \
     it is in all. */                                                                            \
  X(free_space, (), "", "count")                                                                 \
  /* The allocated subnets that the input text's networks (one a line) overlap, a line of        \
     "subnet<TAB>existing<TAB>10.0.0.0/16 overlaps 10.0.1.0/24 (web)" each, at most 1,000: how   \
     many pairs in all. */                                                                       \
  X(conflicts, (double Length), "t", "count")                                                    \
  /* Reserves each network of the input text (one a line), all or none: the number of            \
     subnets. */                                                                                 \
  X(reserve, (double Length), "t", "count")

#define QUORLIN_PLAN_DECLARE(Name, Arguments, PageArguments, Returns) \
  double quorlin_plan_##Name Arguments;
extern "C" {
QUORLIN_PLAN_FUNCTIONS(QUORLIN_PLAN_DECLARE)
}
#undef QUORLIN_PLAN_DECLARE

namespace quorlin_web {

// The result text, for a caller in the same address space (the tests, the fuzzer).
inline std::string_view PlanResult() {
  // The binding hands its addresses out as numbers, as the page reads them.
  const auto* R = reinterpret_cast<const TPlanResult*>(  // NOLINT(performance-no-int-to-ptr)
      static_cast<uintptr_t>(quorlin_plan_result()));
  return std::string_view(R->Data, R->Size);
}

// Text as the input: its length to pass on, or -1 when the binding refused its size.
inline double PlanInput(std::string_view Text) {
  const double At = quorlin_plan_input(static_cast<double>(Text.size()));
  if (At <= 0) return -1;
  if (!Text.empty()) {
    char* Input = reinterpret_cast<char*>(  // NOLINT(performance-no-int-to-ptr)
        static_cast<uintptr_t>(At));
    std::memcpy(Input, Text.data(), Text.size());
  }
  return static_cast<double>(Text.size());
}

}  // namespace quorlin_web
