// SPDX-License-Identifier: MIT
#include <quorlin/netcalc/NetworkList.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/rtl/IdGlobal.h>

namespace quorlin {
namespace {

uint32_t Ip(const char* Text) { return StrToIP(Text); }

TEST(ReadDottedQuadTest, AcceptsOneSpellingPerAddress) {
  const std::pair<const char*, uint32_t> Good[] = {
      {"0.0.0.0", 0},
      {"255.255.255.255", 0xFFFFFFFFu},
      {"10.0.0.1", 0x0A000001u},
      {"192.168.100.9", 0xC0A86409u},
  };
  for (const auto& [Text, Value] : Good) {
    uint32_t Got = 1;
    EXPECT_TRUE(ReadDottedQuad(Text, Got)) << Text;
    EXPECT_EQ(Got, Value) << Text;
  }
  // Every spelling that is not four plain decimal numbers 0..255, without leading zeros and with
  // nothing around them, must fail.
  const char* Bad[] = {"",          "10.1",      "10.0.0",    "10.0.0.1.",  "1.2.3.4.5",
                       "010.0.0.1", "10.00.0.1", "256.0.0.0", "1.2.3.1000", " 1.2.3.4",
                       "1.2.3.4 ",  "+1.2.3.4",  "-0.1.2.3",  "1..2.3",     "1.2.3.a",
                       "0x1.2.3.4", "1.2.3.-4"};
  for (const char* Text : Bad) {
    // Seven marks the variable so the loop can check that a failed read writes nothing.
    uint32_t Got = 7;
    EXPECT_FALSE(ReadDottedQuad(Text, Got)) << Text;
    EXPECT_EQ(Got, 7u) << Text;
  }
}

TEST(ReadListLineTest, ReadsNetworksAddressesRangesAndSkipsTheRest) {
  struct TCase {
    const char* Line;
    bool HasEntry;
    TListEntry Entry;
  };
  const TCase Cases[] = {
      {"10.0.0.0/8", true, {{Ip("10.0.0.0"), Ip("10.255.255.255")}, false}},
      {"10.0.0.1", true, {{Ip("10.0.0.1"), Ip("10.0.0.1")}, false}},
      {"0.0.0.0/0", true, {{0, 0xFFFFFFFFu}, false}},
      {"10.0.0.7/32", true, {{Ip("10.0.0.7"), Ip("10.0.0.7")}, false}},
      {"10.0.0.1-10.0.0.50", true, {{Ip("10.0.0.1"), Ip("10.0.0.50")}, true}},
      {"10.0.0.5-10.0.0.5", true, {{Ip("10.0.0.5"), Ip("10.0.0.5")}, true}},
      {"  10.0.0.0/24\t# the office\r", true, {{Ip("10.0.0.0"), Ip("10.0.0.255")}, false}},
      {"10.0.0.0/24#x", true, {{Ip("10.0.0.0"), Ip("10.0.0.255")}, false}},
      {"192.168.1.0/24\r", true, {{Ip("192.168.1.0"), Ip("192.168.1.255")}, false}},
      {"", false, {}},
      {" \t\r", false, {}},
      {"# 10.0.0.1/8 is not read", false, {}},
      {"   # indented", false, {}},
  };
  for (const TCase& C : Cases) {
    // The entry is preset to a value no case expects, so a passing case proves ReadListLine wrote
    // every field; for lines without an entry only the false return is checked.
    TListEntry Entry{{9, 9}, true};
    EXPECT_EQ(ReadListLine(C.Line, Entry), C.HasEntry) << C.Line;
    if (C.HasEntry) {
      EXPECT_EQ(Entry, C.Entry) << C.Line;
    }
  }
}

TEST(ReadListLineTest, RefusalsNameTheEntryAndWhatIsWrong) {
  // Only the start of each message is compared, so a case may give just its opening words.
  const std::pair<const char*, const char*> Cases[] = {
      {"10.0.0.1/8", "10.0.0.1/8 has host bits set: its network is 10.0.0.0/8"},
      {"10.1",
       "10.1 is not an IPv4 address: four numbers 0..255 joined by '.', without "
       "leading zeros"},
      {"010.0.0.1", "010.0.0.1 is not an IPv4 address"},
      {"10.0.0.9-10.0.0.1", "10.0.0.9-10.0.0.1 ends before it starts"},
      {"10.0.0.1-10.1", "10.1 is not an IPv4 address"},
      {"-10.0.0.1", " is not an IPv4 address"},
      {"10.0.0.0/33", "10.0.0.0/33 has no prefix length 0..32 after its '/'"},
      {"10.0.0.0/08", "10.0.0.0/08 has no prefix length"},
      {"10.0.0.0/", "10.0.0.0/ has no prefix length"},
      {"10.0.0.0/255.0.0.0", "10.0.0.0/255.0.0.0 has no prefix length"},
      {"10.0.0.0/8/8", "10.0.0.0/8/8 has no prefix length"},
      {"1.2.3.4 5.6.7.8", "'1.2.3.4 5.6.7.8' is not one network, address or range"},
      {"1.2.3.4 - 5.6.7.8", "'1.2.3.4 - 5.6.7.8' is not one network"},
      {"fe80::1", "fe80::1 is not an IPv4 address"},
  };
  // rfind(Message, 0) == 0 holds only when the message begins with the expected text.
  for (const auto& [Line, Message] : Cases) {
    TListEntry Entry;
    try {
      ReadListLine(Line, Entry);
      ADD_FAILURE() << Line << " was read";
    } catch (const EIdException& E) {
      EXPECT_EQ(E.Message().rfind(Message, 0), 0u) << Line << ": " << E.Message();
    }
  }
}

TEST(ListEntryTextTest, ReadsBackAsTheSameEntry) {
  const char* Lines[] = {"10.0.0.0/8", "10.0.0.1", "0.0.0.0/0", "1.2.3.4-5.6.7.8",
                         "10.0.0.0-10.0.0.255"};
  const char* Texts[] = {"10.0.0.0/8", "10.0.0.1/32", "0.0.0.0/0", "1.2.3.4-5.6.7.8",
                         "10.0.0.0-10.0.0.255"};
  for (size_t I = 0; I < std::size(Lines); ++I) {
    TListEntry Entry, Again;
    ASSERT_TRUE(ReadListLine(Lines[I], Entry));
    EXPECT_EQ(ListEntryText(Entry), Texts[I]);
    ASSERT_TRUE(ReadListLine(ListEntryText(Entry), Again));
    EXPECT_EQ(Again, Entry);
  }
}

std::vector<std::string> Texts(const std::vector<TIpNetwork>& Networks) {
  std::vector<std::string> Out;
  Out.reserve(Networks.size());
  for (const TIpNetwork& N : Networks) Out.push_back(CidrText(N));
  return Out;
}

TEST(NetworksOfSpanTest, FewestNetworksInAddressOrder) {
  using TTexts = std::vector<std::string>;
  EXPECT_EQ(Texts(NetworksOfSpan({Ip("10.0.0.0"), Ip("10.0.0.255")})), TTexts{"10.0.0.0/24"});
  // Six addresses that start and end off alignment need four networks, each as large as its start
  // address allows.
  EXPECT_EQ(Texts(NetworksOfSpan({Ip("10.0.0.1"), Ip("10.0.0.6")})),
            (TTexts{"10.0.0.1/32", "10.0.0.2/31", "10.0.0.4/31", "10.0.0.6/32"}));
  EXPECT_EQ(Texts(NetworksOfSpan({0, 0xFFFFFFFFu})), TTexts{"0.0.0.0/0"});
  EXPECT_EQ(Texts(NetworksOfSpan({0xFFFFFFFFu, 0xFFFFFFFFu})), TTexts{"255.255.255.255/32"});
  // The worst case: every length but /0 twice over, 62 networks.
  const auto Most = NetworksOfSpan({1, 0xFFFFFFFEu});
  EXPECT_EQ(Most.size(), 62u);
  EXPECT_EQ(CidrText(Most.front()), "0.0.0.1/32");
  EXPECT_EQ(CidrText(Most[30]), "64.0.0.0/2");
  EXPECT_EQ(CidrText(Most[31]), "128.0.0.0/2");
  EXPECT_EQ(CidrText(Most.back()), "255.255.255.254/32");
}

TEST(AggregateSpansTest, MergesOverlapsAndNeighboursIntoTheFewestNetworks) {
  using TTexts = std::vector<std::string>;
  std::vector<TAddressSpan> Spans = {
      SpanOfNetwork({Ip("10.0.1.0"), 24}),           SpanOfNetwork({Ip("10.0.0.0"), 24}),
      SpanOfNetwork({Ip("10.0.0.128"), 25}),  // inside the first /24
      {Ip("192.168.0.5"), Ip("192.168.0.5")},        {Ip("192.168.0.4"), Ip("192.168.0.4")},
      {Ip("255.255.255.255"), Ip("255.255.255.255")}};
  EXPECT_EQ(Texts(AggregateSpans(Spans)),
            (TTexts{"10.0.0.0/23", "192.168.0.4/31", "255.255.255.255/32"}));
  std::vector<TAddressSpan> None;
  EXPECT_TRUE(AggregateSpans(None).empty());
  // Two halves that touch at 0x80000000 merge into one run covering every address.
  std::vector<TAddressSpan> Whole = {{0, 0x7FFFFFFFu}, {0x80000000u, 0xFFFFFFFFu}};
  EXPECT_EQ(Texts(AggregateSpans(Whole)), TTexts{"0.0.0.0/0"});
}

TEST(AggregateSpansTest, LargeListsSortTheSameAsSmallOnes) {
  // Above the size where the radix sort takes over: every other /32 of 10.0.0.0/20, given
  // backwards, then the rest of the /20 given once more as one range each of 2.
  std::vector<TAddressSpan> Spans;
  for (uint32_t I = 4096; I-- > 0;) {
    if (I % 2 == 0) Spans.push_back({Ip("10.0.0.0") + I, Ip("10.0.0.0") + I});
  }
  auto Sparse = Spans;
  // Each kept /32 is separated from the next by one missing address, so nothing merges.
  EXPECT_EQ(AggregateSpans(Sparse).size(), 2048u);
  // The pairs cover each even address and the odd one after it, filling every gap, so the 4096
  // addresses form one /20.
  for (uint32_t I = 0; I < 4096; I += 2)
    Spans.push_back({Ip("10.0.0.0") + I, Ip("10.0.0.0") + I + 1});
  EXPECT_EQ(Texts(AggregateSpans(Spans)), std::vector<std::string>{"10.0.0.0/20"});
}

TEST(OverlapTest, PairsInListOrderLowerFirst) {
  std::vector<TListEntry> Entries;
  for (const char* Line : {"10.0.0.0/24", "10.0.0.0/8", "192.168.0.0/16", "10.0.0.5",
                           "10.0.0.5-10.0.1.0", "172.16.0.0/12", "10.0.0.5"}) {
    TListEntry Entry;
    ASSERT_TRUE(ReadListLine(Line, Entry));
    Entries.push_back(Entry);
  }
  SortListEntries(Entries);
  std::vector<std::string> Pairs;
  ForEachOverlappingPair(Entries, [&](const TListEntry& A, const TListEntry& B) {
    Pairs.push_back(ListEntryText(A) + " " + ListEntryText(B));
  });
  // At the same first address the larger span comes first: the range before the /32s.
  EXPECT_EQ(Pairs, (std::vector<std::string>{
                       "10.0.0.0/8 10.0.0.0/24",
                       "10.0.0.0/8 10.0.0.5-10.0.1.0",
                       "10.0.0.0/8 10.0.0.5/32",
                       "10.0.0.0/8 10.0.0.5/32",
                       "10.0.0.0/24 10.0.0.5-10.0.1.0",
                       "10.0.0.0/24 10.0.0.5/32",
                       "10.0.0.0/24 10.0.0.5/32",
                       "10.0.0.5-10.0.1.0 10.0.0.5/32",
                       "10.0.0.5-10.0.1.0 10.0.0.5/32",
                       "10.0.0.5/32 10.0.0.5/32",
                   }));
}

}  // namespace
}  // namespace quorlin
