// SPDX-License-Identifier: MIT
// The list commands: aggregate, range, overlaps and subnets. They read list files or their
// arguments, ask quorlin/netcalc/NetworkList.h, and write one network (or pair) a line.
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include <quorlin/netcalc/DottedQuadWriter.h>
#include <quorlin/netcalc/IdNetworkCalculatorConsts.h>
#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/netcalc/NetworkList.h>
#include <quorlin/rtl/IdGlobal.h>

#include "plan/ListReader.h"
#include "plan/PlanCommands.h"

namespace quorlin {
namespace {

// The longest line of a network: "255.255.255.255/32" and its line feed, with room for the
// dotted-quad writer's stores past its text.
constexpr size_t kMaxNetworkLine = kMaxDottedQuadLength + 5;

// "/8\n" or "/24\n" in the first 3 or 4 bytes of Text; returns the length.
size_t LengthSuffix(uint32_t Length, char (&Text)[4]) noexcept {
  size_t Size = 0;
  Text[Size++] = '/';
  if (Length >= 10) Text[Size++] = static_cast<char>('0' + Length / 10);
  Text[Size++] = static_cast<char>('0' + Length % 10);
  Text[Size++] = '\n';
  if (Size == 3) Text[3] = '\0';
  return Size;
}

// Writes networks and list entries to standard output, the dotted quads through one writer.
class TListWriter {
 public:
  explicit TListWriter(TPlanOutput& Out) : FOut(Out) {}

  // "10.0.0.0/8" (and End, a line feed or a space).
  void Network(TIpNetwork Network, char End = '\n') {
    char* P = FOut.Reserve(kMaxNetworkLine);
    char Suffix[4];
    const size_t SuffixSize = LengthSuffix(Network.Length, Suffix);
    const size_t Size = FQuads.Write(Network.Address, P);
    std::memcpy(P + Size, Suffix, sizeof Suffix);
    P[Size + SuffixSize - 1] = End;
    FOut.Commit(Size + SuffixSize);
  }
  // An entry as ListEntryText writes it.
  void Entry(const TListEntry& Entry, char End) {
    if (!Entry.IsRange) {
      Network({Entry.Span.First,
               32 - static_cast<uint32_t>(
                        std::bit_width(uint64_t{Entry.Span.Last} - Entry.Span.First + 1) - 1)},
              End);
      return;
    }
    char* P = FOut.Reserve(2 * kMaxNetworkLine);
    size_t Size = FormatDottedQuad(Entry.Span.First, P);
    P[Size++] = '-';
    Size += FormatDottedQuad(Entry.Span.Last, P + Size);
    P[Size++] = End;
    FOut.Commit(Size);
  }

 private:
  TPlanOutput& FOut;
  TDottedQuadWriter FQuads;
};

// Calls OnEntry for each entry of each list Args names ("-", or none, for standard input).
template <class TOnEntry>
void ForEachListEntry(const TPlanArgs& Args, TPlanSystem& System, TOnEntry&& OnEntry) {
  static const TPlanArgs kStdIn = {"-"};
  for (const std::string& Name : Args.empty() ? kStdIn : Args) {
    std::unique_ptr<TPlanInput> File;
    if (Name != "-") File = System.Open(Name);
    TListReader Reader(File ? *File : System.StdIn(), File ? Name : "(standard input)");
    TListEntry Entry;
    while (Reader.Next(Entry)) OnEntry(Entry);
  }
}

}  // namespace

uint32_t ReadLengthArg(std::string_view Text, const char* Command) {
  std::string_view Digits = Text;
  if (!Digits.empty() && Digits[0] == '/') Digits.remove_prefix(1);
  const bool Shape =
      !Digits.empty() && Digits.size() <= 2 &&
      std::all_of(Digits.begin(), Digits.end(), [](char C) { return C >= '0' && C <= '9'; }) &&
      !(Digits.size() == 2 && Digits[0] == '0');
  const uint32_t Length = Shape ? static_cast<uint32_t>(std::stoul(std::string(Digits))) : 99;
  if (Length > 32) {
    throw EIdException(std::string(Command) + ": '" + std::string(Text) +
                       "' is not a prefix length: LENGTH is 0..32, as 24 or /24");
  }
  return Length;
}

void RequireArgCount(const TPlanArgs& Args, size_t Count, const char* Command) {
  if (Args.size() == Count) return;
  for (const TPlanCommand& C : PlanCommands()) {
    if (std::strcmp(C.Name, Command) == 0) {
      throw EIdException(std::string(Command) + ": expected " +
                         (C.Synopsis.empty() ? "no arguments" : C.Synopsis) + ", got " +
                         std::to_string(Args.size()) + " argument" + (Args.size() == 1 ? "" : "s"));
    }
  }
  throw EIdException(std::string(Command) + ": wrong number of arguments");
}

void RunAggregate(const TPlanArgs& Args, TPlanSystem& System) {
  std::vector<TAddressSpan> Spans;
  ForEachListEntry(Args, System, [&](const TListEntry& Entry) { Spans.push_back(Entry.Span); });
  TListWriter Writer(System.StdOut());
  for (const TIpNetwork& Network : AggregateSpans(Spans)) Writer.Network(Network);
}

void RunRange(const TPlanArgs& Args, TPlanSystem& System) {
  RequireArgCount(Args, 2, "range");
  const uint32_t First = ReadAddress(Args[0]);
  const uint32_t Last = ReadAddress(Args[1]);
  if (Last < First) {
    throw EIdException("range: " +
                       IdFormat(RSNETCALCListRangeBackwards, {Args[0] + "-" + Args[1]}));
  }
  TListWriter Writer(System.StdOut());
  for (const TIpNetwork& Network : NetworksOfSpan({First, Last})) Writer.Network(Network);
}

void RunOverlaps(const TPlanArgs& Args, TPlanSystem& System) {
  std::vector<TListEntry> Entries;
  ForEachListEntry(Args, System, [&](const TListEntry& Entry) { Entries.push_back(Entry); });
  SortListEntries(Entries);
  TListWriter Writer(System.StdOut());
  ForEachOverlappingPair(Entries, [&](const TListEntry& A, const TListEntry& B) {
    Writer.Entry(A, ' ');
    Writer.Entry(B, '\n');
  });
}

void RunSubnets(const TPlanArgs& Args, TPlanSystem& System) {
  RequireArgCount(Args, 2, "subnets");
  const TIpNetwork Network = ReadNetwork(Args[0]);
  const uint32_t Length = ReadLengthArg(Args[1], "subnets");
  if (Length < Network.Length) {
    throw EIdException("subnets: " + CidrText(Network) + " has no subnets of length /" +
                       std::to_string(Length) + ": LENGTH must lie in " +
                       std::to_string(Network.Length) + "..32");
  }
  // Straight to the output's buffer a batch of lines at a time: this loop is the speed of
  // the command, a few stores a line.
  constexpr uint64_t kBatch = TPlanOutput::kCapacity / 2 / kMaxNetworkLine;
  TPlanOutput& Out = System.StdOut();
  TDottedQuadWriter Quads;
  char Suffix[4];
  const size_t SuffixSize = LengthSuffix(Length, Suffix);
  const uint32_t Shift = 32 - Length;
  const uint64_t Count = uint64_t{1} << (Length - Network.Length);
  for (uint64_t Index = 0; Index < Count;) {
    const uint64_t Batch = std::min(Count - Index, kBatch);
    char* const Start = Out.Reserve(Batch * kMaxNetworkLine);
    char* P = Start;
    for (uint64_t End = Index + Batch; Index < End; ++Index) {
      P += Quads.Write(Network.Address + static_cast<uint32_t>(Index << Shift), P);
      std::memcpy(P, Suffix, sizeof Suffix);
      P += SuffixSize;
    }
    Out.Commit(static_cast<size_t>(P - Start));
  }
}

}  // namespace quorlin
