// SPDX-License-Identifier: MIT
// The lines of one list file as entries (quorlin/netcalc/NetworkList.h reads each line), read
// in blocks so that a list of millions of lines costs its entries and one block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <quorlin/netcalc/NetworkList.h>

#include "plan/PlanStreams.h"

namespace quorlin {

class TListReader {
 public:
  // The longest line a list may hold, its end of line included.
  static constexpr size_t kMaxLine = size_t{1} << 16;

  // Reads In, which Name names in messages ("list.txt", "(standard input)").
  TListReader(TPlanInput& In, std::string Name);

  // The next entry, false at the end of the list. Raises EIdException "<Name>:<line>: ..."
  // for a line ReadListLine refuses and for a line longer than kMaxLine; EPlanInOutError
  // passes through.
  bool Next(TListEntry& Entry);

 private:
  [[noreturn]] void Refuse(const std::string& Message) const;

  TPlanInput& FIn;
  std::string FName;
  std::unique_ptr<char[]> FBuffer;
  size_t FBegin = 0;  // the next line starts here
  size_t FEnd = 0;    // the bytes read end here
  bool FAtEnd = false;
  uint64_t FLine = 0;
};

}  // namespace quorlin
