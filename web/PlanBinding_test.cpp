// SPDX-License-Identifier: MIT
// Tests of the planner's binding (web/PlanBinding.h), built natively: its table, the texts
// that cross through the module's memory, the numbers JavaScript may pass at every entry
// point, what the page asks of it (rows, joins, the link, the old links, the reports), and
// that a refusal says why and leaves the design as it was.
#include "web/PlanBinding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <quorlin/netcalc/SubnetPlan.h>

namespace {

using quorlin_web::PlanInput;
using quorlin_web::PlanResult;

// Copies the result text into a std::string of its own, because the binding's text is valid only
// until its next call and most tests call again before they compare.
std::string Result() { return std::string(PlanResult()); }

// Writes Base into the input buffer and starts a new design of it, returning the design's subnet
// count or -1 when the binding refused.
double Reset(std::string_view Base) { return quorlin_plan_reset(PlanInput(Base)); }

// The rows First.. as lists of fields.
std::vector<std::vector<std::string>> Rows(double First, double Count) {
  std::vector<std::vector<std::string>> Out;
  // A refused call gives no rows, so a test's .at(0) on the result throws and fails rather than
  // reading the refusal's message as a row.
  if (quorlin_plan_rows(First, Count) < 0) return Out;
  const std::string Text = Result();
  size_t At = 0;
  // Each row ends in LF and its fields are split on TAB; for "a\tb\nc\td\n" the first pass finds
  // the tab at 1 (before End 3) and takes "a", then finds the tab at 6, past End, and takes "b" up
  // to the line's end.
  while (At < Text.size()) {
    const size_t End = Text.find('\n', At);
    std::vector<std::string> Fields;
    size_t From = At;
    for (;;) {
      const size_t Tab = Text.find('\t', From);
      // Tab > End keeps a tab of a later row from ending a field of this one.
      if (Tab == std::string::npos || Tab > End) {
        Fields.push_back(Text.substr(From, End - From));
        break;
      }
      Fields.push_back(Text.substr(From, Tab - From));
      From = Tab + 1;
    }
    Out.push_back(Fields);
    At = End + 1;
  }
  return Out;
}

// The first field of row Index is its subnet's text; a refused Index throws through .at.
std::string Subnet(double Index) { return Rows(Index, 1).at(0).at(0); }

// EXPECT_GE records a failure but still returns the result text, so a refused link call hands back
// its message in place of a link.
std::string Text() {
  EXPECT_GE(quorlin_plan_text(), 0);
  return Result();
}

// The binding holds one design for every call, so each test first resets it to a single /16 in
// Standard mode (0), whose count is 1.
class PlanBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Reset("10.0.0.0/16"), 1);
    ASSERT_EQ(quorlin_plan_set_mode(0), 1);
  }
};

TEST_F(PlanBindingTest, TheTableNamesEveryFunctionWithItsArguments) {
  // Each line of the table is "name<TAB>page's arguments<LF>", and the result text holds them all.
  ASSERT_GT(quorlin_plan_functions(), 20);
  const std::string Table = Result();
  for (const char* Line : {"split\tn\n", "set_note\tnt\n", "import_json\tt\n", "rows\tnn\n",
                           "text\t\n", "from_old_link\tt\n", "add_base\tt\n"}) {
    // Prefixing LF anchors each expected line at a line's start, so a name cannot match as the
    // tail of a longer one.
    EXPECT_NE(Table.find(std::string("\n") + Line), std::string::npos) << Line;
  }
}

TEST_F(PlanBindingTest, EveryIndexEntryPointRefusesWhatIsNoSubnet) {
  // The subnet count is one past the last index, so it stands for the first index that is no
  // subnet.
  const double Count = quorlin_plan_count();
  const double Nan = std::numeric_limits<double>::quiet_NaN();
  const double Inf = std::numeric_limits<double>::infinity();
  // The link's text before the refusals, compared at the end to show none of them changed the
  // design.
  const std::string Before = Text();
  // A valid one-byte input, so that set_note and set_colour are refused for the index alone.
  const double Note = PlanInput("x");
  for (const double Index : {Count, -1.0, 0.5, Nan, Inf, -Inf, 1e300}) {
    EXPECT_EQ(quorlin_plan_split(Index), -1) << Index;
    EXPECT_FALSE(Result().empty());
    EXPECT_EQ(quorlin_plan_join(Index), -1) << Index;
    EXPECT_EQ(quorlin_plan_join_span(Index), -1) << Index;
    EXPECT_EQ(quorlin_plan_report(Index), -1) << Index;
    EXPECT_EQ(quorlin_plan_rows(Index, 1), -1) << Index;
    EXPECT_EQ(quorlin_plan_set_note(Index, Note), -1) << Index;
    EXPECT_EQ(quorlin_plan_set_colour(Index, Note), -1) << Index;
  }
  // Row counts must be whole numbers in 0..1,000; 1001 is one past that limit.
  for (const double Rows : {-1.0, 1001.0, Nan, 0.5}) EXPECT_EQ(quorlin_plan_rows(0, Rows), -1);
  // A length past the input or not a whole number.
  for (const double Length : {1e9, -1.0, Nan, 0.5}) {
    EXPECT_EQ(quorlin_plan_set_note(0, Length), -1) << Length;
    EXPECT_EQ(quorlin_plan_import_json(Length), -1) << Length;
  }
  // Modes run 0..3, so 4 is out of range.
  EXPECT_EQ(quorlin_plan_set_mode(4), -1);
  EXPECT_EQ(quorlin_plan_set_mode(Nan), -1);
  EXPECT_EQ(Text(), Before);
}

TEST_F(PlanBindingTest, AnInputTooLargeForAnyFunctionIsRefused) {
  // 32 MiB is 33,554,432 bytes: one byte more is refused with a message, while exactly that much
  // gets an address, which is above 0.
  EXPECT_EQ(quorlin_plan_input(32.0 * 1024 * 1024 + 1), -1);
  EXPECT_NE(Result().find("larger than 32 MB"), std::string::npos);
  EXPECT_GT(quorlin_plan_input(32.0 * 1024 * 1024), 0);
}

TEST_F(PlanBindingTest, RowsCarryNotesWithLineBreaksAndColours) {
  ASSERT_EQ(quorlin_plan_split(0), 2);
  ASSERT_EQ(quorlin_plan_set_note(1, PlanInput("two\nlines\tand \\ tab")), 1);
  ASSERT_EQ(quorlin_plan_set_colour(1, PlanInput("#ABC")), 1);
  const auto Got = Rows(0, 10);
  ASSERT_EQ(Got.size(), 2u);
  // Of the /17's 32,768 addresses, all but the first and last are usable in Standard mode (32766);
  // "#ABC" comes back as lower-case "#aabbcc", and the note's LF, TAB and backslash come back
  // escaped.
  EXPECT_EQ(Got[1], (std::vector<std::string>{
                        "10.0.128.0/17", "10.0.128.0", "10.0.255.255", "10.0.128.1", "10.0.255.254",
                        "32766", "1", "10.0.0.0/16", "#aabbcc", "two\\nlines\\tand \\\\ tab"}));
}

TEST_F(PlanBindingTest, ASubnetAtItsModesSmallestSizeSaysWhyItHasNoSplit) {
  ASSERT_EQ(Reset("10.0.0.0/28"), 1);
  ASSERT_EQ(quorlin_plan_set_mode(1), 1);  // AWS: /28 at the smallest
  // Field 6 holds the reason in place of "1" when a subnet cannot be split: under AWS (mode 1) a
  // /28 is already the smallest.
  EXPECT_EQ(Rows(0, 1).at(0).at(6), "AWS allows subnets down to /28.");
  EXPECT_EQ(quorlin_plan_split(0), -1);
  ASSERT_EQ(quorlin_plan_set_mode(0), 1);
  ASSERT_EQ(Reset("10.0.0.1/32"), 1);
  // A /32 has no halves in any mode.
  EXPECT_EQ(Rows(0, 1).at(0).at(6), "A /32 is a single address.");
}

TEST_F(PlanBindingTest, AJoinSaysWhatItTakesAndWhatNotesItDrops) {
  ASSERT_EQ(quorlin_plan_split(0), 2);
  // Splitting index 1, the upper /17, gives the two /18s after the lower /17.
  ASSERT_EQ(quorlin_plan_split(1), 3);  // 10.0.0.0/17, 10.0.128.0/18, 10.0.192.0/18
  ASSERT_EQ(quorlin_plan_set_note(0, PlanInput("left")), 1);
  // Joining 10.0.128.0/18 makes 10.0.128.0/17 of the two /18s: no notes there.
  ASSERT_EQ(quorlin_plan_join_span(1), 2);
  EXPECT_EQ(Result(), "1\t2\t10.0.128.0/17\t0");
  // The /17 beside a noted neighbour: the whole /16, whose notes differ.
  ASSERT_EQ(quorlin_plan_join_span(0), 3);
  // The lower /17's neighbour is the /17 that the two /18s make, so a join at 0 takes all three
  // subnets into the /16; only subnet 0 is noted, so notes would be dropped (1).
  EXPECT_EQ(Result(), "0\t3\t10.0.0.0/16\t1");
  ASSERT_EQ(quorlin_plan_join(1), 2);
  // The two /18s had no notes, so the join drops nothing and says nothing; subnet 0 keeps "left".
  EXPECT_EQ(Result(), "");
  EXPECT_EQ(Rows(0, 1).at(0).at(9), "left");
  // Partly noted: dropped, and said, with the way back.
  ASSERT_EQ(quorlin_plan_join(0), 1);
  EXPECT_NE(Result().find("Back brings them back"), std::string::npos) << Result();
  EXPECT_EQ(Rows(0, 1).at(0).at(9), "");
  // The base alone is left, and a base has no neighbour to join with.
  EXPECT_EQ(quorlin_plan_join(0), -1);  // a base joins nothing
}

TEST_F(PlanBindingTest, SplitAllIntoExactlyTwoAndOneThatChangesNothing) {
  // Spaces around the length and a leading slash are taken.
  ASSERT_EQ(quorlin_plan_split_all(PlanInput(" /17 ")), 2);
  EXPECT_EQ(Result(), "");
  EXPECT_EQ(Subnet(1), "10.0.128.0/17");
  ASSERT_EQ(quorlin_plan_split_all(PlanInput("17")), 2);
  // Splitting to a length the subnets already have keeps the count and says why nothing changed.
  EXPECT_EQ(Result(), "Nothing to split: every subnet is already /17 or longer.");
  EXPECT_EQ(quorlin_plan_split_all(PlanInput("x")), -1);
  EXPECT_NE(Result().find("such as /24"), std::string::npos);
  // IPv4 lengths end at 32, so 33 is refused with a message.
  EXPECT_EQ(quorlin_plan_split_all(PlanInput("33")), -1);
  EXPECT_FALSE(Result().empty());
  // The refusals left the two /17s as they were.
  EXPECT_EQ(quorlin_plan_count(), 2);
}

TEST_F(PlanBindingTest, FindTakesAnAddressWithALength) {
  // A /16 split into /24s gives 256 subnets, in address order.
  ASSERT_EQ(quorlin_plan_split_all(PlanInput("24")), 256);
  EXPECT_EQ(quorlin_plan_find(PlanInput("10.0.5.1/24")), 5);
  EXPECT_EQ(quorlin_plan_find(PlanInput(" 10.0.7.9 ")), 7);
  // An address outside every base is refused, with a message naming the base.
  EXPECT_EQ(quorlin_plan_find(PlanInput("10.1.0.1")), -1);
  EXPECT_EQ(Result(), "10.1.0.1 lies outside 10.0.0.0/16.");
  EXPECT_EQ(quorlin_plan_find(PlanInput("")), -1);
  EXPECT_NE(Result().find("Type an address"), std::string::npos);
}

TEST_F(PlanBindingTest, SeveralBasesListInAddressOrderAndOverlapsAreRefused) {
  // Bases are added as 10.2 then 10.1, and host bits such as the .7 are masked off.
  ASSERT_EQ(quorlin_plan_add_base(PlanInput("10.2.0.0/16")), 2);
  ASSERT_EQ(quorlin_plan_add_base(PlanInput("10.1.0.7/16")), 3);
  ASSERT_EQ(quorlin_plan_bases(), 3);
  // Each line pairs a base with the argument the program takes for it, listed in address order
  // whatever the order of adding.
  EXPECT_EQ(Result(),
            "10.0.0.0/16\t10.0.0.0/16\n10.1.0.0/16\t10.1.0.0/16\n"
            "10.2.0.0/16\t10.2.0.0/16\n");
  // Rows run across all bases in address order, so row 1 is the second base.
  EXPECT_EQ(Subnet(1), "10.1.0.0/16");
  // A base inside an existing one is refused, and the message names both networks.
  EXPECT_EQ(quorlin_plan_add_base(PlanInput("10.1.128.0/17")), -1);
  const std::string Overlap = Result();
  EXPECT_NE(Overlap.find("10.1.128.0/17"), std::string::npos) << Overlap;
  EXPECT_NE(Overlap.find("10.1.0.0/16"), std::string::npos) << Overlap;
  EXPECT_EQ(quorlin_plan_add_base(PlanInput("")), -1);
  // The link carries every base.
  const std::string Link = Text();
  ASSERT_EQ(quorlin_plan_remove_base(PlanInput("10.1.0.0/16")), 2);
  // The link made with three bases brings all three back after one was removed.
  ASSERT_EQ(quorlin_plan_from_text(PlanInput(Link)), 3);
  EXPECT_EQ(Text(), Link);
  ASSERT_EQ(quorlin_plan_remove_base(PlanInput("10.0.0.0/16")), 2);
  ASSERT_EQ(quorlin_plan_remove_base(PlanInput("10.1.0.0/16")), 1);
  // The last base cannot be removed.
  EXPECT_EQ(quorlin_plan_remove_base(PlanInput("10.2.0.0/16")), -1);  // the last one
}

TEST_F(PlanBindingTest, TheAddressFollowsKeepsMovesOrStartsAnew) {
  ASSERT_EQ(quorlin_plan_split(0), 2);
  ASSERT_EQ(quorlin_plan_set_note(1, PlanInput("upper")), 1);
  // The design's own base keeps it (1).
  EXPECT_EQ(quorlin_plan_follow(PlanInput("10.0.0.0/16")), 1);
  // Another network of the same length: the design moves there, notes and all.
  EXPECT_EQ(quorlin_plan_follow(PlanInput("10.9.0.0/16")), 2);
  EXPECT_EQ(Subnet(1), "10.9.128.0/17");
  EXPECT_EQ(Rows(1, 1).at(0).at(9), "upper");
  // With several bases, a network inside one keeps the design.
  ASSERT_EQ(quorlin_plan_add_base(PlanInput("10.10.0.0/16")), 3);
  // With two bases, a network inside one of them keeps the design (1) and its three subnets.
  EXPECT_EQ(quorlin_plan_follow(PlanInput("10.10.4.0/24")), 1);
  EXPECT_EQ(quorlin_plan_count(), 3);
  // A network that is no base and lies in none puts the design aside for a new one (3) of a single
  // subnet.
  EXPECT_EQ(quorlin_plan_follow(PlanInput("192.168.0.0/24")), 3);
  EXPECT_EQ(quorlin_plan_count(), 1);
  EXPECT_EQ(quorlin_plan_follow(PlanInput("garbage")), -1);
  EXPECT_EQ(Subnet(0), "192.168.0.0/24");
}

TEST_F(PlanBindingTest, TypingOverOtherNetworksKeepsTheDesignAside) {
  ASSERT_EQ(quorlin_plan_split(0), 2);
  ASSERT_EQ(quorlin_plan_set_note(1, PlanInput("upper")), 1);
  // "10.5.0.0/16" typed over "10.5.0.0/1" on the way.
  EXPECT_EQ(quorlin_plan_follow(PlanInput("0.0.0.0/1")), 3);
  EXPECT_EQ(quorlin_plan_follow(PlanInput("10.5.0.0/1")), 1);
  EXPECT_EQ(quorlin_plan_count(), 1);
  EXPECT_EQ(quorlin_plan_follow(PlanInput("10.5.0.0/16")), 2);
  EXPECT_EQ(Subnet(1), "10.5.128.0/17");
  EXPECT_EQ(Rows(1, 1).at(0).at(9), "upper");
  // A design changed after the new network was shown is that network's: nothing comes back.
  EXPECT_EQ(quorlin_plan_follow(PlanInput("10.5.0.0/24")), 3);
  ASSERT_EQ(quorlin_plan_split(0), 2);
  // Splitting the new /24's design changed it, so the design set aside no longer returns and
  // another new one starts.
  EXPECT_EQ(quorlin_plan_follow(PlanInput("10.5.0.0/16")), 3);
  EXPECT_EQ(quorlin_plan_count(), 1);
}

TEST_F(PlanBindingTest, AReportNamesItsArgumentAndWhatTheModeReserves) {
  ASSERT_EQ(Reset("10.0.0.0/24"), 1);
  ASSERT_GT(quorlin_plan_report(0), 0);
  // In Standard mode the reserved part is empty, leaving only the argument and its LF.
  EXPECT_EQ(Result(), "10.0.0.0/24\n");
  ASSERT_EQ(quorlin_plan_set_mode(1), 1);
  ASSERT_GT(quorlin_plan_report(0), 0);
  // AWS reserves the first four addresses and the last: 256 - 5 = 251 usable.
  EXPECT_EQ(Result(),
            "10.0.0.0/24\nUnder AWS, 5 addresses of 10.0.0.0/24 are reserved: 10.0.0.0 – "
            "10.0.0.3 and 10.0.0.255; usable 10.0.0.4 – 10.0.0.254 (251).");
  // The program reads a /0 in its mask form.
  ASSERT_EQ(Reset("0.0.0.0/0"), 1);
  ASSERT_GT(quorlin_plan_report(0), 0);
  EXPECT_EQ(Result().substr(0, Result().find('\n')), "0.0.0.0/0.0.0.0");
  ASSERT_EQ(quorlin_plan_bases(), 1);
  EXPECT_EQ(Result(), "0.0.0.0/0\t0.0.0.0/0.0.0.0\n");
}

TEST_F(PlanBindingTest, ASlash0DesignSplitsJoinsAndLinks) {
  ASSERT_EQ(Reset("0.0.0.0/0"), 1);
  ASSERT_EQ(quorlin_plan_split(0), 2);
  EXPECT_EQ(Subnet(1), "128.0.0.0/1");
  ASSERT_EQ(quorlin_plan_set_note(1, PlanInput("upper half")), 1);
  const std::string Link = Text();
  ASSERT_EQ(quorlin_plan_join(0), 1);
  // The link taken before the join restores both /1s and the note.
  ASSERT_EQ(quorlin_plan_from_text(PlanInput(Link)), 2);
  EXPECT_EQ(Rows(1, 1).at(0).at(9), "upper half");
  ASSERT_GT(quorlin_plan_export_csv(), 0);
  EXPECT_NE(Result().find("128.0.0.0/1"), std::string::npos);
}

TEST_F(PlanBindingTest, ACsvNoteWithANulIsWhole) {
  // Lengths cross, not NUL-ended strings, so a note with a NUL in it is kept whole, all three
  // bytes.
  ASSERT_EQ(quorlin_plan_set_note(0, PlanInput(std::string_view("a\0b", 3))), 1);
  ASSERT_EQ(quorlin_plan_set_colour(0, PlanInput("#102030")), 1);
  ASSERT_GT(quorlin_plan_export_csv(), 0);
  const std::string Csv = Result();
  EXPECT_NE(Csv.find(std::string_view("a\0b", 3)), std::string::npos);
  EXPECT_NE(Csv.find("#102030"), std::string::npos);
  // CSV lines end in CR LF.
  EXPECT_EQ(Csv.substr(Csv.size() - 2), "\r\n");
}

TEST_F(PlanBindingTest, ModesSayWhichTheDesignAllows) {
  ASSERT_EQ(Reset("10.0.0.0/29"), 1);
  // A /29 split gives two /30s.
  ASSERT_EQ(quorlin_plan_split(0), 2);  // two /30s
  ASSERT_EQ(quorlin_plan_modes(), 4);
  // The last field says whether each mode allows the design: AWS and Azure refuse /30s, while
  // Standard and OCI allow them.
  EXPECT_EQ(Result(),
            "0\tStandard\tstandard\t1\n1\tAWS\taws\t0\n2\tAzure\tazure\t0\n"
            "3\tOCI\toci\t1\n");
}

// Links of the planner before designs: p= (the plan's text), m= (the mode's key), n= (notes
// by row).
TEST_F(PlanBindingTest, OldLinksOpenAndWhatTheyCannotHoldIsDropped) {
  // The plan's own text, as the old page wrote it.
  quorlin::TSubnetPlan Plan(quorlin::TIpNetwork{0x0A000000, 16});
  // The /16 split into /17s and then the upper /17 into /18s: three subnets.
  Plan.Split({0x0A000000, 16});
  Plan.Split({0x0A008000, 17});
  const std::string P = Plan.ToText();
  const auto Open = [](const std::string& Base, const std::string& Query) {
    // An old link is read as the base on one line and the link's query on the next.
    return quorlin_plan_from_old_link(PlanInput(Base + "\n" + Query));
  };
  // n= gives row, colour and note joined by '_'; row 2 gets colour 9bf6ff and "db main" ('+' read
  // as a space), row 0 gets no colour and note "web"; m=oci is mode 3.
  ASSERT_EQ(Open("10.0.0.0/16", "a=10.0.0.0%2F16&p=" + P + "&m=oci&n=2_9bf6ff_db+main&n=0__web"),
            3);
  EXPECT_EQ(Result(), "");
  EXPECT_EQ(quorlin_plan_mode(), 3);
  const auto Got = Rows(0, 3);
  EXPECT_EQ(Got[0][9], "web");
  EXPECT_EQ(Got[2][0], "10.0.192.0/18");
  EXPECT_EQ(Got[2][8], "#9bf6ff");
  EXPECT_EQ(Got[2][9], "db main");
  // A plan of another base: refused, and its notes, which are by row, dropped.
  ASSERT_EQ(Open("10.1.0.0/16", "p=" + P + "&n=0__web"), 1);
  EXPECT_NE(Result().find("The link's plan was not taken"), std::string::npos) << Result();
  EXPECT_EQ(Rows(0, 1).at(0).at(9), "");
  // A mode the plan goes below, and an unknown one: the plan stays, the mode is Standard.
  Plan.Split({0x0A000000, 17});
  for (int I = 18; I < 30; ++I) Plan.Split({0x0A000000, static_cast<uint32_t>(I)});
  ASSERT_GT(Open("10.0.0.0/16", "p=" + Plan.ToText() + "&m=aws"), 3);
  EXPECT_NE(Result().find("The link's mode was not taken"), std::string::npos) << Result();
  EXPECT_EQ(quorlin_plan_mode(), 0);
  ASSERT_EQ(Open("10.0.0.0/16", "m=gcp"), 1);
  EXPECT_NE(Result().find("The link's mode was not taken"), std::string::npos) << Result();
  // Every subnet of one length, as a split all makes: opened in one step.
  quorlin::TSubnetPlan Uniform(quorlin::TIpNetwork{0x0A000000, 8});
  Uniform.SplitAll(24);
  // A /8 split to /24 is 2^16 = 65,536 subnets.
  ASSERT_EQ(Open("10.0.0.0/8", "p=" + Uniform.ToText()), 65536);
}

TEST_F(PlanBindingTest, ARefusedChangeLeavesTheDesign) {
  ASSERT_EQ(quorlin_plan_split(0), 2);
  const std::string Before = Text();
  // In turn: a link that does not parse, broken JSON, a colour name rather than #rgb or #rrggbb, a
  // 5,000-byte note, a base inside the existing one, and a length past 32.
  EXPECT_EQ(quorlin_plan_from_text(PlanInput("garbage")), -1);
  EXPECT_EQ(quorlin_plan_import_json(PlanInput("{not json")), -1);
  EXPECT_EQ(quorlin_plan_set_colour(0, PlanInput("red")), -1);
  EXPECT_EQ(quorlin_plan_set_note(0, PlanInput(std::string(5000, 'x'))), -1);
  EXPECT_EQ(quorlin_plan_add_base(PlanInput("10.0.1.0/24")), -1);
  EXPECT_EQ(quorlin_plan_reset(PlanInput("10.0.0.0/33")), -1);
  // The link matching the one taken before shows that every refusal left the design as it was.
  EXPECT_EQ(Text(), Before);
}

}  // namespace
