// SPDX-License-Identifier: MIT
// TSubnetDesign: a network design as one object. One or more base networks, none overlapping
// another, each tiled by a TSubnetPlan; a note and a colour per subnet; one reserve mode that
// every subnet obeys. A page, a command or an embedding program sends it intents (split,
// join, note, allocate, ...) and shows what it answers: no front-end keeps a second copy of
// any of it, and every rule of a design (which subnet may be split, what a join keeps, which
// mode a plan allows, the limits of a note) is here and nowhere else.
//
// The subnets of a design are numbered in address order across all its bases: subnet 0 is
// the first subnet of the lowest base. Memory follows the design's shape, never its count of
// subnets: a note lies on an address range, so a noted /8 split into /32s costs what the /8
// costs, and a split gives both halves the note of the subnet split without copying it.
//
// Every member that changes the design either completes or raises, leaving the design exactly
// as it was: EIdException with a message a person can act on for what the design refuses,
// EOutOfMemory when memory runs out.
//
// A subnet is allocated when it has a note, free when it has none (a colour alone does not
// allocate it). Allocate and its kin turn free space into noted subnets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <quorlin/netcalc/IpRange.h>
#include <quorlin/netcalc/SubnetFacts.h>
#include <quorlin/netcalc/SubnetPlan.h>
#include <quorlin/rtl/Export.h>

namespace quorlin {

class QUORLIN_API TSubnetDesign {
 public:
  // The most base networks a design holds.
  static constexpr size_t kMaxBases = 1'024;
  // The longest note, in bytes of UTF-8.
  static constexpr size_t kMaxNoteBytes = 4'096;
  // The most notes a design holds: a note counts once for every stretch of consecutive
  // subnets that carries it, however many subnets that stretch holds.
  static constexpr size_t kMaxNotes = 65'536;
  // The most subnets ToJson and ToCsv write.
  static constexpr uint64_t kMaxExportSubnets = 262'144;
  // The largest text FromJson reads: 32 MiB.
  static constexpr size_t kMaxJsonBytes = size_t{32} << 20;

  // One subnet as a view shows it and the CSV writes it.
  struct TRow {
    TIpNetwork Subnet;
    TIpNetwork Base;        // the base network that holds it
    TUsableRange Usable;    // under the design's mode
    bool CanSplit = false;  // Split(Subnet) would be taken: longer than the mode's smallest
    TIpNetwork JoinTarget;  // the network a join of it makes: Subnet one bit shorter
    bool CanJoin = false;   // false for a base itself
    std::string Note;
    std::string Colour;  // "" or "#rrggbb"
  };

  // The design of one base, one subnet, no notes, the standard mode. Host bits are dropped.
  // Raises EIdException for a length above 32.
  explicit TSubnetDesign(TIpNetwork Base);
  // A design moved from may only be destroyed or assigned to.
  TSubnetDesign(const TSubnetDesign& Other);
  TSubnetDesign& operator=(const TSubnetDesign& Other);
  TSubnetDesign(TSubnetDesign&& Other) noexcept;
  TSubnetDesign& operator=(TSubnetDesign&& Other) noexcept;
  ~TSubnetDesign();

  // --- bases ---------------------------------------------------------------------------
  // Adds a base of one subnet (host bits dropped). Refused, naming both, when it overlaps a
  // base; refused past kMaxBases and for a length above 32. A base must obey the mode: a base
  // longer than the mode's smallest subnet is refused.
  void AddBase(TIpNetwork Base);
  // Removes a base with its subnets, notes and colours. Refused unless Base is one of the
  // bases and not the last one.
  void RemoveBase(TIpNetwork Base);
  // The bases in address order.
  std::vector<TIpNetwork> GetBases() const;
  // The plan of one base. Raises EIdException when Base is not one of the bases.
  const TSubnetPlan& GetPlan(TIpNetwork Base) const;
  // Moves the whole design onto another network of the same prefix length (host bits
  // dropped): a design of one base only. Every subnet, note and colour keeps its place
  // relative to the base. Refused for a design of several bases, a network of another length
  // and a plan of more than TSubnetPlan::kMaxRuns runs (it moves through the plan's text).
  void MoveBase(TIpNetwork NewBase);

  // --- subnets -------------------------------------------------------------------------
  // The number of subnets of every base.
  uint64_t size() const noexcept;
  // Subnet Index in address order across the bases. REQUIRES: Index < size().
  TIpNetwork operator[](uint64_t Index) const noexcept;
  // The index of the subnet that holds Address, size() when it lies outside every base.
  uint64_t Find(uint32_t Address) const noexcept;
  // The index of Subnet when it is one of the design's subnets, size() otherwise.
  uint64_t IndexOf(TIpNetwork Subnet) const noexcept;
  // The subnets First..First+Count-1 (fewer at the end) with what a view shows of each.
  std::vector<TRow> Rows(uint64_t First, uint64_t Count) const;
  // The range of indices First..First+Count-1 of the subnets that lie inside Network (a
  // network inside one base that is a subnet or holds whole subnets): {First, Count}; {0, 0}
  // when Network reaches outside every base, has host bits set or lies strictly inside one
  // subnet.
  std::pair<uint64_t, uint64_t> SpanOf(TIpNetwork Network) const noexcept;

  // Subnet becomes its two halves, each with Subnet's note and colour. Refused for a network
  // that is not one of the subnets and for one at the mode's smallest size.
  void Split(TIpNetwork Subnet);
  // Every subnet inside Network (which lies in one base) becomes the one subnet Network. It
  // keeps the note and colour only when every subnet joined had the same note and colour;
  // otherwise it has none (JoinDropsNotes says beforehand). Refused as TSubnetPlan::Join.
  void Join(TIpNetwork Network);
  // True when Join(Network) would drop a note or a colour some subnet inside it carries.
  bool JoinDropsNotes(TIpNetwork Network) const;
  // Splits every base down to /Length (TSubnetPlan::SplitAll); a base longer than Length
  // stays as it is. Refused above 32 and for a Length longer than the mode's smallest
  // subnet. Nothing changes when every subnet is already /Length or smaller: size() says so.
  void SplitAll(uint32_t Length);

  // --- notes and colours ---------------------------------------------------------------
  // Refused for a network that is not one of the subnets, a note that is not UTF-8 or is
  // longer than kMaxNoteBytes, a colour that is none of "", "#rgb" and "#rrggbb" (stored
  // as "#rrggbb" in lower case), and past kMaxNotes. A note may hold any UTF-8, NUL and line
  // breaks included. GetNote and GetColour are refused for a network that is no subnet.
  void SetNote(TIpNetwork Subnet, std::string Note);
  std::string GetNote(TIpNetwork Subnet) const;
  void SetColour(TIpNetwork Subnet, std::string Colour);
  std::string GetColour(TIpNetwork Subnet) const;

  // --- the reserve mode ----------------------------------------------------------------
  TReserveMode GetMode() const noexcept;
  // Refused while a subnet, or a base, is smaller than Mode allows.
  void SetMode(TReserveMode Mode);

  // --- texts ---------------------------------------------------------------------------
  // The whole design (bases, shapes, mode, notes, colours) as URL-safe text (letters,
  // digits, '-', '_', '.', '~'): the page's link. Sections apart by '~':
  //   d1~<mode>~<plan>[~<plan>...][~n<first>.<count>.<colour>.<note>...]
  // "d1" the form's version, <mode> the mode's Key ("aws"), each <plan> one base's
  // TSubnetPlan::ToText in address order, each note section one stretch of consecutive
  // subnets of one base with the same note and colour, in address order: the index of its
  // first subnet and its count of subnets in decimal, the colour as six lower-case hex digits
  // (nothing for none), the note as base64url of its bytes without padding (nothing for
  // none). Example: "d1~aws~10.0.0.0-16.Q~n1.1.ff0000.d2Vi".
  std::string ToText() const;
  // The design ToText wrote. Raises EIdException with a clear message for any other text
  // (one design has one text: two touching stretches of one note and colour are refused), a
  // plan below its mode included; its work and memory are bounded by the text's length.
  static TSubnetDesign FromText(std::string_view Text);
  // For one base, the other planner's JSON file (config_version "2"): the mode, the base and
  // the subnets nested by their splits, each leaf with its note and colour:
  //   {"config_version": "2", "operating_mode": "AWS", "base_network": "10.0.0.0/16",
  //    "subnets": {"10.0.0.0/16": {"10.0.0.0/17": {"_note": "web", "_color": "#9bf6ff"},
  //                                "10.0.128.0/17": {}}}}
  // ("operating_mode" is the mode's JsonName, left out for the standard mode). For several
  // bases, each base's "base_network" and "subnets" as one element of "base_networks", in
  // address order:
  //   {"config_version": "2", "operating_mode": "AWS", "base_networks": [
  //      {"base_network": "10.0.0.0/16", "subnets": {"10.0.0.0/16": {}}},
  //      {"base_network": "10.2.0.0/24", "subnets": {"10.2.0.0/24": {"_note": "gw"}}}]}
  // Written with two spaces of indent per level, as the other planner does (doc/json.md).
  // Refused past kMaxExportSubnets.
  std::string ToJson() const;
  // The design of either form (a "base_networks" of one element too). Refused, with a
  // message naming what is wrong, for any other text (text that is not JSON with its byte, a
  // key given twice, an unknown key outside the subnets, another config_version, subnets that
  // are not halves), past kMaxJsonBytes, nesting past what the shape needs, and for notes,
  // colours, bases or a mode the design would refuse (with the design's own message). A
  // leading byte order mark is skipped; keys of a subnet that start with '_' other than
  // "_note" and "_color" are the other planner's and are read over.
  static TSubnetDesign FromJson(std::string_view Text);
  // One line per subnet with a header line (RFC 4180, CR LF): the base, the subnet, its
  // addresses, its usable range under the mode, the mode, note and colour. A field a
  // spreadsheet would take for a formula is led by an apostrophe. Refused past
  // kMaxExportSubnets.
  std::string ToCsv() const;

  // --- allocation by need --------------------------------------------------------------
  // The lowest-addressed network of prefix length Length that lies wholly in free space, in
  // any base, becomes one subnet with Note: the free subnet that holds it split down to it
  // (the halves keep its colour), or the free subnets inside it joined (as Join keeps or
  // drops colours). Refused ("No free /24 in 10.0.0.0/16.", "... in 10.0.0.0/16 and
  // 10.1.0.0/16.", "... in the 3 bases.") when none fits, for a Length the mode does not
  // allow, for an empty note or one SetNote refuses. Time: a few searches of the free space's
  // index and the splits, whatever the design's size.
  TIpNetwork Allocate(uint32_t Length, std::string Note);
  // Allocate for the longest length whose usable count under the mode holds Hosts, never
  // smaller than the mode allows. Refused for 0 hosts and for more than any base can hold.
  TIpNetwork AllocateHosts(uint64_t Hosts, std::string Note);
  // Every request (note, hosts) gets its subnet as AllocateHosts would, the largest first and,
  // among equal sizes, in the order given; all or nothing: the message names the first
  // request that did not fit ("\"db-a\" (60 hosts) does not fit: no free /26 in ...").
  // The result is in the order of the requests.
  std::vector<TIpNetwork> AllocateAll(
      const std::vector<std::pair<std::string, uint64_t>>& Requests);
  // One request of AllocateRequests: a note and either a count of hosts (Length unset) or a
  // prefix length (Hosts then unused).
  struct TAllocation {
    std::string Note;
    uint64_t Hosts = 0;
    std::optional<uint32_t> Length;
  };
  // AllocateAll of requests by hosts or by length in one all-or-nothing call, the largest
  // first as there: a request by length is given its subnet as Allocate would, and one the
  // mode refuses is named ("\"link\" (/31) does not fit: subnets of /31 are smaller ...").
  std::vector<TIpNetwork> AllocateRequests(const std::vector<TAllocation>& Requests);
  // The free space as the fewest aligned networks, in address order; none reaches across a
  // base's edge. Time: proportional to the answer.
  std::vector<TIpNetwork> FreeBlocks() const;
  // Each pair of an existing network (host bits dropped) and an allocated subnet that overlap
  // (existing first), ordered by the subnet's address and then the existing network's.
  // Refused for a length above 32.
  std::vector<std::pair<TIpNetwork, TIpNetwork>> Conflicts(
      const std::vector<TIpNetwork>& Existing) const;
  // The part of Existing that lies in free space becomes allocated subnets noted "reserved":
  // in each base it meets, Existing itself or the whole base inside it, as one subnet (a part
  // smaller than the mode allows reserves the smallest subnet that holds it). Nothing changes
  // when it meets no base. Refused when it conflicts with an allocated subnet.
  void Reserve(TIpNetwork Existing);

  friend QUORLIN_API bool operator==(const TSubnetDesign& A, const TSubnetDesign& B);

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};

}  // namespace quorlin
