// SPDX-License-Identifier: MIT
// The page's own JSON and CSV code from before TSubnetDesign read and wrote them, kept only as
// the JSON benchmark's baseline (DesignJson_bench): the page no longer carries it.
//
// The planner's design as text: the JSON file that Visual Subnet Calculator reads and writes
// (config_version "2": the reserve mode, the base network and the subnets nested by their
// splits, each leaf with its note and colour), its CSV table, and the notes as the page hands
// them over. Every text read here may be hostile: reading is bounded in size and nesting, and
// refuses anything but the shape with an EIdException whose message names what is wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <quorlin/netcalc/SubnetFacts.h>
#include <quorlin/netcalc/SubnetPlan.h>

namespace quorlin_web {

// The largest JSON text read: 32 MiB.
inline constexpr size_t kMaxJsonBytes = size_t{32} << 20;
// The most notes a design may carry.
inline constexpr size_t kMaxNotes = 65'536;
// The longest note, in UTF-8 bytes.
inline constexpr size_t kMaxNoteBytes = 4'096;
// The most subnets a JSON or CSV export writes.
inline constexpr uint64_t kMaxExportSubnets = 262'144;

// A subnet's note and colour ("#rrggbb" in lower case, or empty for none).
struct TSubnetNote {
  quorlin::TIpNetwork Subnet;
  std::string Note;
  std::string Colour;
};

struct TDesign {
  quorlin::TSubnetPlan Plan;
  quorlin::TReserveMode Mode = quorlin::ID_RESERVE_STANDARD;
  std::vector<TSubnetNote> Notes;  // in address order, leaves only
};

// "10.0.128.0/17".
std::string SubnetText(quorlin::TIpNetwork Subnet);
// The subnet of a text as SubnetText writes it (no host bits, no spaces, no leading zeros),
// or nothing.
std::optional<quorlin::TIpNetwork> ParseSubnet(std::string_view Text);
// Appends the columns of a subnet that a row and a CSV line share, each but the first after
// Separator: the subnet, its first and last address, its first and last usable address under
// Mode (empty when the mode allows none) and the count of those.
void AppendSubnetColumns(std::string& Out, quorlin::TIpNetwork Subnet, quorlin::TReserveMode Mode,
                         char Separator);
// "Standard", "AWS", "Azure", "OCI".
const char* ModeName(quorlin::TReserveMode Mode) noexcept;

// The design of a JSON text in the other planner's shape. Raises EIdException for anything
// else: text that is no JSON, another config_version, an unknown operating_mode, subnets that
// are not the base split into halves, notes or colours out of bounds, a mode the subnets go
// below.
TDesign ReadDesignJson(std::string_view Text);
// The JSON text of Plan under Mode with Notes (those of subnets not in the plan left out).
// Raises EIdException for a plan of more than kMaxExportSubnets subnets.
std::string WriteDesignJson(const quorlin::TSubnetPlan& Plan, quorlin::TReserveMode Mode,
                            const std::vector<TSubnetNote>& Notes);
// One line per subnet with a header line, fields quoted as spreadsheets read them (RFC 4180,
// CR LF), a note that a spreadsheet would take for a formula led by an apostrophe. Raises
// EIdException for a plan of more than kMaxExportSubnets subnets.
std::string WriteDesignCsv(const quorlin::TSubnetPlan& Plan, quorlin::TReserveMode Mode,
                           const std::vector<TSubnetNote>& Notes);

// The notes as the page passes them: a JSON array of [subnet, note, colour] arrays. Raises
// EIdException for any other text.
std::vector<TSubnetNote> ReadNotesJson(std::string_view Text);
// Notes in the same form.
std::string WriteNotesJson(const std::vector<TSubnetNote>& Notes);

}  // namespace quorlin_web
