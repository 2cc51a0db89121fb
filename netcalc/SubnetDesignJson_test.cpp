// SPDX-License-Identifier: MIT
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/netcalc/SubnetDesign.h>
#include <quorlin/rtl/IdGlobal.h>

namespace {

using quorlin::EIdException;
using quorlin::TIpNetwork;
using quorlin::TSubnetDesign;

constexpr uint32_t k10 = 10u << 24;

// The other planner's own example.
const char* const kTheirs =
    R"({"config_version": "2", "operating_mode": "AWS", "base_network": "10.0.0.0/16",)"
    R"( "subnets": {"10.0.0.0/16": {"10.0.0.0/17": {"_note": "web", "_color": "#9bf6ff"},)"
    R"( "10.0.128.0/17": {}}}})";

// A design of one base: the text up to its root's value, and its end.
const std::string kHead = R"({"config_version":"2","subnets":{"10.0.0.0/16":)";
const std::string kTail = "}}";

// The message FromJson raises for Text, or "taken".
std::string Refusal(std::string_view Text) {
  // Only EIdException is caught, so any other exception still fails the test; the callers mostly
  // search the message for a fragment, so only that fragment must match.
  try {
    TSubnetDesign::FromJson(Text);
    return "taken";
  } catch (const EIdException& E) {
    return E.Message();
  }
}

// The note of the lower /17 in a text of 10.0.0.0/16 split once, as the reader takes it.
std::string NoteRead(std::string_view NoteJson) {
  // Both halves are written because a split that holds only one of its halves is refused, and the
  // upper half stays empty so that only the lower half's note varies.
  const TSubnetDesign D =
      TSubnetDesign::FromJson(kHead + R"({"10.0.0.0/17":{"_note":)" + std::string(NoteJson) +
                              R"(},"10.0.128.0/17":{}})" + kTail);
  return D.GetNote({k10, 17});
}

TEST(SubnetDesignJsonTest, ReadsTheOtherPlannersShape) {
  const TSubnetDesign D = TSubnetDesign::FromJson(kTheirs);
  EXPECT_EQ(D.GetMode(), quorlin::ID_RESERVE_AWS);
  // ASSERT stops the test here, so the later lookups never run on a design of the wrong shape.
  ASSERT_EQ(D.GetBases(), std::vector<TIpNetwork>{(TIpNetwork{k10, 16})});
  ASSERT_EQ(D.size(), 2U);
  EXPECT_EQ(D.GetNote({k10, 17}), "web");
  EXPECT_EQ(D.GetColour({k10, 17}), "#9bf6ff");
  // An empty object for a leaf reads as a leaf with no note, which GetNote gives as "".
  EXPECT_EQ(D.GetNote({k10 | 0x8000, 17}), "");
}

// Writing takes the same shape and key order but adds a two-space indent per level, a line per key
// and a closing newline; the second check shows the written layout reads back as the same design.
TEST(SubnetDesignJsonTest, WritesTheOtherPlannersLayout) {
  const TSubnetDesign D = TSubnetDesign::FromJson(kTheirs);
  const std::string Json = D.ToJson();
  EXPECT_EQ(Json,
            "{\n  \"config_version\": \"2\",\n  \"operating_mode\": \"AWS\",\n"
            "  \"base_network\": \"10.0.0.0/16\",\n  \"subnets\": {\n"
            "    \"10.0.0.0/16\": {\n      \"10.0.0.0/17\": {\n        \"_note\": \"web\",\n"
            "        \"_color\": \"#9bf6ff\"\n      },\n      \"10.0.128.0/17\": {}\n    }\n"
            "  }\n}\n");
  EXPECT_EQ(TSubnetDesign::FromJson(Json), D);
}

// With more than one base the writer puts a base_networks array in place of the top-level
// base_network and subnets keys, and each base's subnets sit two levels deeper.
TEST(SubnetDesignJsonTest, SeveralBasesWriteTheirListAndReadBack) {
  TSubnetDesign D(TIpNetwork{k10, 16});
  D.AddBase({k10 | 0x020000, 24});
  D.SetMode(quorlin::ID_RESERVE_AZURE);
  D.SetNote({k10 | 0x020000, 24}, "gateway");
  // The first base has no note, so its root is written as {}, while the second carries its _note.
  const std::string Json = D.ToJson();
  EXPECT_EQ(Json,
            "{\n  \"config_version\": \"2\",\n  \"operating_mode\": \"AZURE\",\n"
            "  \"base_networks\": [\n"
            "    {\n      \"base_network\": \"10.0.0.0/16\",\n      \"subnets\": {\n"
            "        \"10.0.0.0/16\": {}\n      }\n    },\n"
            "    {\n      \"base_network\": \"10.2.0.0/24\",\n      \"subnets\": {\n"
            "        \"10.2.0.0/24\": {\n          \"_note\": \"gateway\"\n        }\n"
            "      }\n    }\n  ]\n}\n");
  // Reading the list back gives the same bases, mode and note.
  EXPECT_EQ(TSubnetDesign::FromJson(Json), D);

  // A list of one base reads as the design of that base.
  const TSubnetDesign One = TSubnetDesign::FromJson(
      R"({"config_version":"2","base_networks":[{"base_network":"10.0.0.0/16",)"
      R"("subnets":{"10.0.0.0/16":{"10.0.0.0/17":{"_note":"a"},"10.0.128.0/17":{}}}}]})");
  TSubnetDesign Expected(TIpNetwork{k10, 16});
  Expected.Split({k10, 16});
  Expected.SetNote({k10, 17}, "a");
  EXPECT_EQ(One, Expected);
  // A design read from a list of one base is written back in the single-base form, without
  // base_networks.
  EXPECT_EQ(One.ToJson().find("base_networks"), std::string::npos);
}

// Each case pairs a text with a fragment of its refusal; a message that is only partly given, such
// as "'{' expected", lets a case check the cause without its byte position.
TEST(SubnetDesignJsonTest, RefusesWhatIsNotADesign) {
  const struct {
    std::string Text;
    const char* Said;
  } Cases[] = {
      {"[]", "The text is no JSON: '{' expected at byte 1."},
      {"\"x\"", "'{' expected"},
      {R"({"subnets":{"10.0.0.0/16":{}}})", "no \"config_version\""},
      {R"({"config_version":"3","subnets":{"10.0.0.0/16":{}}})",
       "The design's config_version is \"3\"; this page reads version \"2\"."},
      {R"({"config_version":2.0,"subnets":{"10.0.0.0/16":{}}})", "config_version is \"2.0\""},
      {R"({"config_version":true,"subnets":{"10.0.0.0/16":{}}})",
       "config_version is not a string or a number"},
      {R"({"config_version":"2"})", "The design has no \"subnets\"."},
      {R"({"config_version":"2","subnets":{}})", "The design holds no subnets."},
      {R"({"config_version":"2","subnets":[]})", "subnets is not an object"},
      {R"({"config_version":"2","subnets":{"10.0.0.1/16":{}}})",
       "The subnets start at \"10.0.0.1/16\", which is no network such as 10.0.0.0/16."},
      {R"({"config_version":"2","subnets":{"10.0.0.0/16":5}})", "which is not an object"},
      {kHead + "{\"10.0.0.0/17\":{}}" + kTail, "10.0.0.0/16 holds only one of its halves."},
      {kHead + "{\"10.0.0.0/17\":{},\"10.0.0.0/17\":{}}" + kTail,
       "10.0.0.0/17 appears twice in 10.0.0.0/16."},
      {kHead + "{\"10.0.0.1/17\":{}}" + kTail,
       "10.0.0.0/16 holds \"10.0.0.1/17\", which is not one of its halves."},
      {kHead + "{\"10.0.0.0/18\":{}}" + kTail, "not one of its halves"},
      {kHead + "{\"name\":{}}" + kTail, "not one of its halves"},
      {kHead + "{\"10.0.0.0/17\":3,\"10.0.128.0/17\":{}}" + kTail, "which is not an object"},
      {kHead + "{\"_note\":5}" + kTail, "The _note of 10.0.0.0/16 is not a string."},
      {kHead + "{\"_color\":[]}" + kTail, "The _color of 10.0.0.0/16 is not a string."},
      {kHead + "{}" + kTail.substr(1) + R"(,"operating_mode":"GCP"})",
       "The design's operating_mode \"GCP\" is none of STANDARD, AWS, AZURE and OCI."},
      {kHead + "{}, \"10.1.0.0/16\": {}" + kTail, "more than one base network"},
      {R"({"config_version":"2","base_network":"10.1.0.0/16","subnets":{"10.0.0.0/16":{}}})",
       "The design's base_network \"10.1.0.0/16\" is not the network its subnets start at, "
       "10.0.0.0/16."},
      {R"({"config_version":"2","x":1,"subnets":{"10.0.0.0/16":{}}})",
       "The design holds \"x\", which is none of config_version, operating_mode, base_network, "
       "subnets and base_networks."},
      {R"({"config_version":"2","base_networks":[]})", "base_networks is empty"},
      {R"({"config_version":"2","base_networks":[5]})", "is not an object"},
      {R"({"config_version":"2","base_networks":[{"base_network":"10.0.0.0/16"}]})",
       "has no \"subnets\""},
      {R"({"config_version":"2","base_networks":[{"subnets":{"10.0.0.0/16":{}},"x":1}]})",
       "A base of the design holds \"x\""},
      {R"({"config_version":"2","base_networks":[{"base_network":"10.0.0.0/24",)"
       R"("subnets":{"10.0.0.0/16":{}}}]})",
       "base_network \"10.0.0.0/24\" is not the network its subnets start at"},
      {R"({"config_version":"2","subnets":{"10.0.0.0/16":{}},)"
       R"("base_networks":[{"subnets":{"10.1.0.0/16":{}}}]})",
       "both \"subnets\" and \"base_networks\""},
  };
  // Refusal is called a second time only to print the message when the fragment is missing.
  for (const auto& C : Cases) {
    EXPECT_NE(Refusal(C.Text).find(C.Said), std::string::npos)
        << C.Text << "\nsaid: " << Refusal(C.Text);
  }
}

// Byte positions count from 1. The empty text fails at byte 1 and three spaces at byte 4, one past
// the last byte. In the "[1-2-3]" case the '-' is the ninth byte after kHead ({, ", _, x, ", :, [,
// 1, -): the 1 reads as a number and the reader then expects ',' or ']'.
TEST(SubnetDesignJsonTest, RefusesTextThatIsNotJsonSayingWhere) {
  // Leaf leaves a _note key open in the root's object, so each case that uses it supplies the
  // string value and the close.
  const std::string Leaf = kHead + "{\"_note\":";
  const struct {
    std::string Text;
    std::string Said;
  } Cases[] = {
      {"", "The text is no JSON: no value at byte 1."},
      {"   ", "no value at byte 4"},
      {R"({"config_version":e})", "The text is no JSON: a value expected at byte 19."},
      {"+-..eE", "a value expected at byte 1"},
      {kHead + R"({"_x":[1-2-3]})" + kTail,
       "',' or ']' expected at byte " + std::to_string(kHead.size() + 9)},
      {R"({"config_version" "2"})", "':' expected at byte 19"},
      {R"({"config_version":"2" "subnets":{}})", "',' or '}' expected at byte 23"},
      {R"({config_version:"2"})", "a name in quotes expected at byte 2"},
      {R"({"config_version":"2",})", "a comma before '}' at byte 23"},
      {kHead + "{}}, }", "a comma before '}'"},
      {R"({"config_version":"2","subnets":{"10.0.0.0/16":{"_x":[1,2,]}}})", "a comma before ']'"},
      {R"({"config_version":"2"} {})", "text after the end of the value at byte 24"},
      {std::string(R"({"config_version":"2"})") + '\0' + "{}", "a NUL byte at byte 23"},
      {std::string(R"({"config_version":"2)") + '\0' + "\"}", "a NUL byte at byte 21"},
      {R"({"config_version":"2)", "a string without its end"},
      {Leaf + "\"a\x01\"}" + kTail, "a control character in a string"},
      {Leaf + "\"a\nb\"}" + kTail, "a control character in a string"},
      {Leaf + R"("\q"})" + kTail, "a bad escape"},
      {Leaf + R"("\u12G4"})" + kTail, "a bad \\u escape"},
      {Leaf + R"("\u12"})" + kTail, "a bad \\u escape"},
      {Leaf + R"("\ud800"})" + kTail, "a surrogate \\u escape without its pair"},
      {Leaf + R"("\ud800\u0041"})" + kTail, "a surrogate \\u escape without its pair"},
      {Leaf + R"("\udc00"})" + kTail, "a surrogate \\u escape without its pair"},
      {Leaf + R"("\ude00\ud83d"})" + kTail, "a surrogate \\u escape without its pair"},
      {Leaf + "\"\xC0\xAF\"}" + kTail, "text that is not UTF-8"},          // an overlong '/'
      {Leaf + "\"\xE0\x80\xAF\"}" + kTail, "text that is not UTF-8"},      // overlong, 3 bytes
      {Leaf + "\"\xED\xA0\x80\"}" + kTail, "text that is not UTF-8"},      // a surrogate itself
      {Leaf + "\"\xF4\x90\x80\x80\"}" + kTail, "text that is not UTF-8"},  // past U+10FFFF
      {Leaf + "\"\xFF\"}" + kTail, "text that is not UTF-8"},
      {Leaf + "\"\xC3\"}" + kTail, "text that is not UTF-8"},
      {R"({"config_version":01})", "',' or '}' expected"},
      {R"({"config_version":1.})", "a malformed number"},
      {R"({"config_version":NaN})", "a value expected"},
      {"{/* a comment */}", "a name in quotes expected"},
  };
  // The same search as above: a case passes when its fragment is found in the refusal.
  for (const auto& C : Cases) {
    EXPECT_NE(Refusal(C.Text).find(C.Said), std::string::npos)
        << C.Text << "\nsaid: " << Refusal(C.Text);
  }
}

// Each note read here goes through NoteRead, so only the string's decoding varies.
TEST(SubnetDesignJsonTest, EscapesAndUtf8ReadAsTheirCharacters) {
  // \/ is accepted on reading and gives a plain '/'.
  EXPECT_EQ(NoteRead(R"("a\"b\\c\/d")"), "a\"b\\c/d");
  EXPECT_EQ(NoteRead(R"("\b\f\n\r\t")"), "\b\f\n\r\t");
  EXPECT_EQ(NoteRead(R"("\u0041\u00e9\u20AC")"), "A\xC3\xA9\xE2\x82\xAC");
  // D83D followed by DE00 combine into U+1F600, which is stored as four UTF-8 bytes and not as two
  // separate escapes.
  EXPECT_EQ(NoteRead(R"("\ud83d\ude00")"), "\xF0\x9F\x98\x80");  // a pair: one character
  EXPECT_EQ(NoteRead(R"("\uD83D\uDE00")"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(NoteRead("\"caf\xC3\xA9 \xF0\x9F\x98\x80\""), "caf\xC3\xA9 \xF0\x9F\x98\x80");
  EXPECT_EQ(NoteRead(R"("\u0000x")"), std::string("\0x", 2));
}

// The note holds every control character from 0x00 to 0x1F, as well as DEL, backslash, quote,
// slash and multi-byte UTF-8, so every escape the writer uses must read back to its own byte.
TEST(SubnetDesignJsonTest, EveryCharacterOfANoteRoundTrips) {
  std::string Note = "\\ \" / \xC3\xA9 \xF0\x9F\x98\x80 \x7F";
  for (int C = 0; C < 0x20; ++C) Note += static_cast<char>(C);
  TSubnetDesign D(TIpNetwork{k10, 24});
  D.SetNote({k10, 24}, Note);
  const std::string Json = D.ToJson();
  // The writer escapes backslash and quote by their short forms and leaves '/' as it is.
  EXPECT_NE(Json.find(R"("\\ \" / )"), std::string::npos) << Json;
  EXPECT_EQ(TSubnetDesign::FromJson(Json).GetNote({k10, 24}), Note);
}

// A repeated key is refused rather than letting one value win, and the message names the object it
// was repeated in: the design, a subnet, or a base in the list.
TEST(SubnetDesignJsonTest, KeysGivenTwiceAreRefused) {
  EXPECT_EQ(Refusal(R"({"config_version":"2","config_version":"2","subnets":{"10.0.0.0/16":{}}})"),
            "The design names \"config_version\" twice.");
  EXPECT_EQ(Refusal(kHead + R"({"_note":"a","_note":"b"})" + kTail),
            "10.0.0.0/16 names \"_note\" twice.");
  EXPECT_EQ(Refusal(kHead + R"({"_color":"#fff","_color":"#fff"})" + kTail),
            "10.0.0.0/16 names \"_color\" twice.");
  EXPECT_NE(Refusal(R"({"config_version":"2","base_networks":[{"subnets":{"10.0.0.0/16":{}},)"
                    R"("subnets":{"10.1.0.0/16":{}}}]})")
                .find("names \"subnets\" twice"),
            std::string::npos);
}

// A leading UTF-8 byte order mark is skipped, but byte positions still count its three bytes.
TEST(SubnetDesignJsonTest, AByteOrderMarkIsSkipped) {
  const TSubnetDesign D = TSubnetDesign::FromJson(std::string("\xEF\xBB\xBF") + kTheirs);
  EXPECT_EQ(D, TSubnetDesign::FromJson(kTheirs));
  // A byte counts from the text's first, the mark's included.
  EXPECT_EQ(Refusal("\xEF\xBB\xBF[]"), "The text is no JSON: '{' expected at byte 4.");
  // The 'e' is byte 19 without the mark, so 22 with it.
  EXPECT_EQ(Refusal("\xEF\xBB\xBF{\"config_version\":e}"),
            "The text is no JSON: a value expected at byte 22.");
  // Only the whole three-byte mark is skipped; two of its bytes are no mark, and reading fails at
  // the first byte.
  EXPECT_NE(Refusal("\xEF\xBB[]").find("a value expected at byte 1"), std::string::npos);
}

// Keys that begin with an underscore other than _note and _color are read over whatever their
// value is, whether on a leaf or on a split subnet, and do not add subnets.
TEST(SubnetDesignJsonTest, TheOtherPlannersOwnKeysAreReadOver) {
  const TSubnetDesign D = TSubnetDesign::FromJson(
      kHead +
      R"({"_lock":true,"10.0.0.0/17":{"_note":"a","_id":17,"_meta":{"x":[1,{"y":null}]}},)"
      R"("_fold":[],"10.0.128.0/17":{"_tags":["b","c"],"_note":"d"},"_note":"on a split"})" +
      kTail);
  EXPECT_EQ(D.size(), 2U);
  EXPECT_EQ(D.GetNote({k10, 17}), "a");
  EXPECT_EQ(D.GetNote({k10 | 0x8000, 17}), "d");
  // Keys that were read over are not kept, so the written JSON leaves them out.
  EXPECT_EQ(D.ToJson().find("_meta"), std::string::npos);
}

// A leaf with only a colour keeps it, while an empty _note reads as no note.
TEST(SubnetDesignJsonTest, AColourOnlySubnetKeepsItsColour) {
  const TSubnetDesign D = TSubnetDesign::FromJson(
      kHead + R"({"10.0.0.0/17":{"_color":"#ABC"},"10.0.128.0/17":{"_note":""}})" + kTail);
  // A three-digit colour is stored in the six-digit form with each digit doubled and in lower
  // case: #ABC becomes #aabbcc.
  EXPECT_EQ(D.GetColour({k10, 17}), "#aabbcc");
  EXPECT_EQ(D.GetNote({k10, 17}), "");
  EXPECT_EQ(D.GetColour({k10 | 0x8000, 17}), "");
  const std::string Json = D.ToJson();
  EXPECT_NE(Json.find("\"10.0.0.0/17\": {\n        \"_color\": \"#aabbcc\"\n      }"),
            std::string::npos)
      << Json;
  // A leaf with neither a note nor a colour is written as an empty object.
  EXPECT_NE(Json.find("\"10.0.128.0/17\": {}"), std::string::npos) << Json;
  EXPECT_EQ(TSubnetDesign::FromJson(Json), D);
}

// Nested(n) puts n - 3 arrays inside a _x key under the root, so the whole text nests n levels; 40
// levels are read and 41 are refused.
TEST(SubnetDesignJsonTest, NestingIsBoundedAtFortyLevels) {
  // The top object, the subnets, the root's object: 3 levels; the rest in a key of the other
  // planner's, read over.
  const auto Nested = [](size_t Levels) {
    return kHead + "{\"_x\":" + std::string(Levels - 3, '[') + std::string(Levels - 3, ']') + "}" +
           kTail;
  };
  EXPECT_EQ(Refusal(Nested(40)), "taken");
  EXPECT_NE(Refusal(Nested(41)).find("values nested too deeply at byte "), std::string::npos)
      << Refusal(Nested(41));
  // The deepest design: 0.0.0.0/0 split down to a /32 in a list of bases, 37 levels.
  std::string Deep = R"({"config_version":"2","base_networks":[{"subnets":{"0.0.0.0/0":)";
  for (uint32_t Length = 1; Length <= 32; ++Length) {
    Deep += "{\"0.0.0.0/" + std::to_string(Length) + "\":";
  }
  Deep += "{}";
  for (uint32_t Length = 32; Length >= 1; --Length) {
    Deep += ",\"" + quorlin::DottedQuad(uint32_t{1} << (32 - Length)) + "/" +
            std::to_string(Length) + "\":{}}";
  }
  // These close the subnets object, the base, the array and the top object.
  Deep += "}}]}";
  const TSubnetDesign D = TSubnetDesign::FromJson(Deep);
  EXPECT_EQ(D.size(), 33U);
  EXPECT_EQ(TSubnetDesign::FromJson(D.ToJson()), D);
  // Hostile nesting is refused at once, on no deep stack.
  EXPECT_NE(Refusal(std::string(1'000'000, '[')).find("'{' expected"), std::string::npos);
  EXPECT_NE(Refusal("{\"x\":" + std::string(1'000'000, '[')).find("\"x\""), std::string::npos);
  EXPECT_NE(Refusal(kHead + "{\"_x\":" + std::string(1'000'000, '[')).find("nested too deeply"),
            std::string::npos);
}

// Padding to exactly kMaxJsonBytes with trailing whitespace is read, because whitespace counts
// toward the bound; one more byte makes FromJson refuse the text by its size.
TEST(SubnetDesignJsonTest, ThirtyTwoMegabytesAreReadAndOneByteMoreIsNot) {
  std::string Json = TSubnetDesign::FromJson(kTheirs).ToJson();
  Json.resize(TSubnetDesign::kMaxJsonBytes, ' ');
  EXPECT_EQ(TSubnetDesign::FromJson(Json), TSubnetDesign::FromJson(kTheirs));
  Json += ' ';
  EXPECT_EQ(Refusal(Json), "The JSON text is larger than 32 MB.");
}

TEST(SubnetDesignJsonTest, ADesignOfManyNotesNearThirtyTwoMegabytesRoundTrips) {
  TSubnetDesign D(TIpNetwork{k10, 8});
  D.SplitAll(22);  // 16,384 subnets
  const std::string Note(1'790, 'n');
  for (uint64_t I = 0; I < D.size(); ++I) D.SetNote(D[I], Note + std::to_string(I));
  const std::string Json = D.ToJson();
  EXPECT_GT(Json.size(), uint64_t{31} << 20);
  EXPECT_LE(Json.size(), TSubnetDesign::kMaxJsonBytes);
  EXPECT_EQ(TSubnetDesign::FromJson(Json), D);
}

TEST(SubnetDesignJsonTest, AnExportHasABound) {
  TSubnetDesign D(TIpNetwork{k10, 8});
  D.SplitAll(27);
  try {
    D.ToJson();
    ADD_FAILURE() << "written";
  } catch (const EIdException& E) {
    EXPECT_EQ(E.Message(), "The design holds 524,288 subnets; an export takes at most 262,144.");
  }
  TSubnetDesign AtBound(TIpNetwork{k10, 8});
  // /26 gives exactly 262,144 leaves, which is still written, and one more split makes 262,145,
  // which is refused.
  AtBound.SplitAll(26);
  EXPECT_NO_THROW(AtBound.ToJson());
  AtBound.Split({k10, 26});
  EXPECT_THROW(AtBound.ToJson(), EIdException);
}

TEST(SubnetDesignJsonTest, TheDesignsOwnRefusalsAreItsMessages) {
  // What the design itself says of a note, a colour, a base and a mode, FromJson says too.
  const auto Said = [](const auto& Change) {
    TSubnetDesign D(TIpNetwork{k10, 16});
    D.Split({k10, 16});
    try {
      Change(D);
    } catch (const EIdException& E) {
      return E.Message();
    }
    return std::string("taken");
  };
  // One byte more than kMaxNoteBytes is refused in the same words as SetNote uses.
  const std::string Long(TSubnetDesign::kMaxNoteBytes + 1, 'x');
  const std::string Halves = R"({"10.0.0.0/17":{"_note":")" + Long + R"("},"10.0.128.0/17":{}})";
  EXPECT_EQ(Refusal(kHead + Halves + kTail), Said([&](TSubnetDesign& D) {
              D.SetNote({k10, 17}, Long);
            }));
  EXPECT_EQ(Refusal(kHead + R"({"10.0.0.0/17":{"_color":"blue"},"10.0.128.0/17":{}})" + kTail),
            Said([](TSubnetDesign& D) {
              D.SetColour({k10, 17}, "blue");
            }));
  // OCI on two /17 halves is accepted, so the /31 case below is refused only for its size.
  EXPECT_EQ(Refusal(R"({"config_version":"2","operating_mode":"OCI","subnets":{"10.0.0.0/16":)"
                    R"({"10.0.0.0/17":{},"10.0.128.0/17":{}}}})"),
            "taken");
  // Setting OCI on a lone /31 is refused by SetMode, and FromJson must refuse the same design with
  // the same message.
  TSubnetDesign Slash31(TIpNetwork{k10, 31});
  std::string Below;
  try {
    Slash31.SetMode(quorlin::ID_RESERVE_OCI);
  } catch (const EIdException& E) {
    Below = E.Message();
  }
  EXPECT_FALSE(Below.empty());
  EXPECT_EQ(
      Refusal(R"({"config_version":"2","operating_mode":"OCI","subnets":{"10.0.0.0/31":{}}})"),
      Below);
  std::string Overlap;
  try {
    TSubnetDesign Two(TIpNetwork{k10, 16});
    Two.AddBase({k10, 24});
  } catch (const EIdException& E) {
    Overlap = E.Message();
  }
  EXPECT_EQ(Refusal(R"({"config_version":"2","base_networks":[{"subnets":{"10.0.0.0/16":{}}},)"
                    R"({"subnets":{"10.0.0.0/24":{}}}]})"),
            Overlap);
}

TEST(SubnetDesignJsonTest, ModesReadByTheirJsonNamesInAnyCase) {
  // config_version is given here as the number 2, which is accepted; only the mode varies.
  const auto ModeOf = [](const std::string& Mode) {
    return TSubnetDesign::FromJson(R"({"config_version":2,"operating_mode":)" + Mode +
                                   R"(,"subnets":{"10.0.0.0/16":{}}})")
        .GetMode();
  };
  // A null mode reads as the standard mode.
  EXPECT_EQ(ModeOf("null"), quorlin::ID_RESERVE_STANDARD);
  for (const quorlin::TReserveModeInfo& Info : quorlin::kReserveModes) {
    EXPECT_EQ(ModeOf(std::string("\"") + Info.JsonName + "\""), Info.Mode) << Info.JsonName;
    std::string Lower = Info.JsonName;
    // Adding 32 turns an ASCII capital into its small letter, so each JSON name is tried in both
    // cases.
    for (char& C : Lower) C = static_cast<char>(C >= 'A' && C <= 'Z' ? C + 32 : C);
    EXPECT_EQ(ModeOf("\"" + Lower + "\""), Info.Mode) << Lower;
  }
  EXPECT_NE(Refusal(R"({"config_version":"2","operating_mode":3,"subnets":{"10.0.0.0/16":{}}})")
                .find("operating_mode is not a string"),
            std::string::npos);
  TSubnetDesign Standard(TIpNetwork{k10, 16});
  // The standard mode is written by leaving operating_mode out.
  EXPECT_EQ(Standard.ToJson().find("operating_mode"), std::string::npos);
}

TEST(SubnetDesignJsonTest, RandomDesignsRoundTrip) {
  // A fixed seed makes every run build the same 60 designs, so a failure can be repeated.
  std::mt19937 Random(20261217);
  const char* const kPieces[] = {
      "web",  "\"q\"", "\\", "\n", "\t",          "caf\xC3\xA9", "\xF0\x9F\x98\x80",
      "\x01", "",      " ",  "/",  "\xE2\x82\xAC"};
  const char* const kColours[] = {"", "#abc", "#A0B1C2", "#000000"};
  // A number below N.
  const auto Below = [&Random](uint64_t N) { return static_cast<uint32_t>(Random() % N); };
  for (int Round = 0; Round < 60; ++Round) {
    // The first base has a first octet below 128 and a length from /8 to /24.
    TSubnetDesign D(TIpNetwork{Below(128) << 24, 8 + Below(17)});
    for (uint32_t B = Below(3); B > 0; --B) {
      try {
        // Added bases have a first octet of 128 or above, so they never overlap the first base,
        // though they can overlap each other.
        D.AddBase({(128 + Below(128)) << 24 | (Below(1u << 24) & 0xFFFF00), 16 + Below(9)});
      } catch (const EIdException&) {
        // overlapping a base: the design keeps fewer
      }
    }
    for (uint32_t S = Below(40); S > 0; --S) {
      const TIpNetwork Subnet = D[Below(D.size())];
      // Only subnets shorter than /28 are split, so no leaf is longer than /28.
      if (Subnet.Length < 28) D.Split(Subnet);
    }
    for (uint64_t I = 0; I < D.size(); ++I) {
      // About a third of the leaves get a note built from up to four pieces, and about a quarter
      // get a colour, sometimes the empty one.
      if (Below(3) == 0) {
        std::string Note;
        for (uint32_t P = Below(5); P > 0; --P) Note += kPieces[Below(std::size(kPieces))];
        D.SetNote(D[I], Note);
      }
      if (Below(4) == 0) D.SetColour(D[I], kColours[Below(std::size(kColours))]);
    }
    // Half of the designs take one of the first four entries of kReserveModes; the others keep the
    // standard mode.
    if (Below(2) == 0) D.SetMode(quorlin::kReserveModes[Below(4)].Mode);
    const std::string Json = D.ToJson();
    EXPECT_EQ(TSubnetDesign::FromJson(Json), D) << Json;
  }
}

}  // namespace
