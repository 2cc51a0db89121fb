// SPDX-License-Identifier: MIT
// The design commands of allocation by need: allocate and reserve change the design and write
// its JSON; free and conflicts write lines. The design decides what fits where.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <quorlin/netcalc/NetworkList.h>
#include <quorlin/netcalc/SubnetDesign.h>
#include <quorlin/rtl/IdGlobal.h>

#include "plan/DesignCommands.h"
#include "plan/PlanCommands.h"

namespace quorlin {
namespace {

// One request of allocate: a note and either a count of hosts or a prefix length.
struct TRequest {
  std::string Note;
  uint64_t Hosts = 0;   // 0 when Length is given
  uint32_t Length = 0;  // the /LENGTH form
};

uint64_t ReadHostCount(const std::string& Text) {
  const bool Digits =
      !Text.empty() && Text.size() <= 19 && Text[0] != '0' &&
      std::all_of(Text.begin(), Text.end(), [](char C) { return C >= '0' && C <= '9'; });
  if (!Digits) {
    throw EIdException("allocate: '" + Text +
                       "' is no count of hosts or /LENGTH: give a number from 1, or /24");
  }
  return std::stoull(Text);
}

std::vector<TRequest> ReadRequests(const TPlanArgs& Args) {
  if (Args.empty() || Args.size() % 2 != 0) {
    throw EIdException("allocate: expected pairs NAME COUNT|/LENGTH..., got " +
                       std::to_string(Args.size()) + " argument" + (Args.size() == 1 ? "" : "s"));
  }
  std::vector<TRequest> Requests;
  for (size_t I = 0; I < Args.size(); I += 2) {
    TRequest Request{Args[I], 0, 0};
    if (!Args[I + 1].empty() && Args[I + 1][0] == '/') {
      Request.Length = ReadLengthArg(Args[I + 1], "allocate");
    } else {
      Request.Hosts = ReadHostCount(Args[I + 1]);
    }
    Requests.push_back(std::move(Request));
  }
  return Requests;
}

std::vector<TIpNetwork> ReadNetworkArgs(const TPlanArgs& Args, const char* Command) {
  if (Args.empty()) RequireArgCount(Args, 1, Command);
  std::vector<TIpNetwork> Networks;
  for (const std::string& Arg : Args) Networks.push_back(ReadNetworkArg(Arg, Command));
  return Networks;
}

TListEntry EntryOf(TIpNetwork Network) { return {SpanOfNetwork(Network), false}; }

}  // namespace

void RunAllocate(const TPlanArgs& Args, TPlanSystem& System) {
  const std::vector<TRequest> Requests = ReadRequests(Args);
  TSubnetDesign Design = ReadDesign(System, "allocate");
  Naming("allocate", [&] {
    // One call: the design places the largest first, by count or by length, all or nothing.
    std::vector<TSubnetDesign::TAllocation> Needs;
    Needs.reserve(Requests.size());
    for (const TRequest& R : Requests) {
      TSubnetDesign::TAllocation Need{R.Note, R.Hosts, std::nullopt};
      if (R.Hosts == 0) Need.Length = R.Length;
      Needs.push_back(std::move(Need));
    }
    Design.AllocateRequests(Needs);
  });
  WriteDesign(Design, System, "allocate");
}

void RunReserve(const TPlanArgs& Args, TPlanSystem& System) {
  const std::vector<TIpNetwork> Existing = ReadNetworkArgs(Args, "reserve");
  TSubnetDesign Design = ReadDesign(System, "reserve");
  Naming("reserve", [&] {
    TSubnetDesign Copy = Design;  // several networks: all or none
    for (const TIpNetwork& Network : Existing) Copy.Reserve(Network);
    Design = std::move(Copy);
  });
  WriteDesign(Design, System, "reserve");
}

void RunFree(const TPlanArgs& Args, TPlanSystem& System) {
  RequireArgCount(Args, 0, "free");
  const TSubnetDesign Design = ReadDesign(System, "free");
  std::vector<TIpNetwork> Blocks;
  Naming("free", [&] { Blocks = Design.FreeBlocks(); });
  for (const TIpNetwork& Block : Blocks) System.StdOut().Write(CidrText(Block) + "\n");
}

void RunConflicts(const TPlanArgs& Args, TPlanSystem& System) {
  const std::vector<TIpNetwork> Existing = ReadNetworkArgs(Args, "conflicts");
  const TSubnetDesign Design = ReadDesign(System, "conflicts");
  std::vector<std::pair<TIpNetwork, TIpNetwork>> Found;
  Naming("conflicts", [&] { Found = Design.Conflicts(Existing); });
  // As overlaps writes its pairs: the lower of the two first, the pairs in list order.
  std::vector<std::pair<TListEntry, TListEntry>> Pairs;
  for (const auto& [A, B] : Found) {
    TListEntry First = EntryOf(A), Second = EntryOf(B);
    if (ListOrderLess(Second, First)) std::swap(First, Second);
    Pairs.emplace_back(First, Second);
  }
  std::stable_sort(Pairs.begin(), Pairs.end(), [](const auto& P, const auto& Q) {
    if (!(P.first == Q.first)) return ListOrderLess(P.first, Q.first);
    return ListOrderLess(P.second, Q.second);
  });
  for (const auto& [A, B] : Pairs) {
    System.StdOut().Write(ListEntryText(A) + " " + ListEntryText(B) + "\n");
  }
}

}  // namespace quorlin
