// SPDX-License-Identifier: MIT
// Tests of TIpProperty: its views kept in step, its change notifications, the read-only rules
// of each writer, assignment and the classification of addresses.
#include <quorlin/netcalc/IpProperty.h>

#include <gtest/gtest.h>

#include <bitset>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/rtl/IdGlobal.h>
#include <quorlin/rtl/StringList.h>

namespace quorlin {
namespace {

// A value whose read-only flag a test can set, as a descendant may.
class TReadOnlyIpProperty : public TIpProperty {
 public:
  // Exposes the protected FReadOnly so the read-only paths can be driven from outside.
  void SetReadOnly(bool Value) { FReadOnly = Value; }
};

// A value that records every byte-level write reaching SetAll.
class TRecordingIpProperty : public TIpProperty {
 public:
  // Counts each call, even with an unchanged value, before forwarding. This shows which writers
  // route through the virtual SetAll.
  void SetAll(uint8_t One, uint8_t Two, uint8_t Three, uint8_t Four) override {
    ++SetAllCalls;
    TIpProperty::SetAll(One, Two, Three, Four);
  }
  int SetAllCalls = 0;
};

// A persistent object of another class, for refused assignments.
class TOtherPersistent : public TPersistent {
 public:
  // This name appears in the message of a refused Assign.
  const char* ClassName() const noexcept override { return "TOtherPersistent"; }
};

std::string ExpectedDotted(uint32_t V) {
  return std::to_string(V >> 24) + "." + std::to_string((V >> 16) & 0xFF) + "." +
         std::to_string((V >> 8) & 0xFF) + "." + std::to_string(V & 0xFF);
}

// Checks that every view of Ip shows the value V.
void ExpectViews(const TIpProperty& Ip, uint32_t V) {
  SCOPED_TRACE("expected " + ExpectedDotted(V));
  EXPECT_EQ(Ip.GetAsDoubleWord(), V);
  EXPECT_EQ(Ip.GetAsString(), ExpectedDotted(V));
  // std::bitset::to_string writes the most significant bit first, the same order as flag 0 onward.
  const std::string Binary = std::bitset<32>(V).to_string();
  EXPECT_EQ(Ip.GetAsBinaryString(), Binary);
  for (int32_t K = 0; K < 4; ++K) {
    // Byte K holds bits 31-8K down to 24-8K, so K = 1 shifts right by 16.
    EXPECT_EQ(Ip.GetByte(K), static_cast<uint8_t>(V >> (24 - 8 * K))) << "byte " << K;
  }
  for (uint8_t I = 0; I < 32; ++I) {
    EXPECT_EQ(Ip.GetBit(I), Binary[I] == '1') << "bit " << int{I};
  }
}

// A value with a counting handler that also checks the sender.
class IpPropertyTest : public ::testing::Test {
 protected:
  // Every fixture test starts watched, with the count at zero.
  void SetUp() override { Watch(Ip); }

  void Watch(TIpProperty& Target) {
    // Captures Target by reference, so Target must outlive the handler. Each call also checks that
    // the sender is the watched value itself.
    Target.SetOnChange([this, &Target](TObject* Sender) {
      EXPECT_EQ(Sender, &Target);
      ++Changes;
    });
  }

  TIpProperty Ip;
  int Changes = 0;
};

TEST_F(IpPropertyTest, StartsAsZeroAddress) {
  TIpProperty Fresh;
  ExpectViews(Fresh, 0);
  EXPECT_EQ(Fresh.GetAsBinaryString(), std::string(32, '0'));
  EXPECT_EQ(Fresh.GetAddressType(), IPLocalHost);
  // A fresh value has no handler.
  EXPECT_FALSE(Fresh.GetOnChange());
  EXPECT_STREQ(Fresh.ClassName(), "TIpProperty");
}

TEST_F(IpPropertyTest, SettingTheHandlerDoesNotNotify) {
  EXPECT_EQ(Changes, 0);
  // Installing a handler must not call it.
  Watch(Ip);
  EXPECT_EQ(Changes, 0);
}

TEST_F(IpPropertyTest, AsStringFillsEveryView) {
  Ip.SetAsString("192.168.1.1");
  EXPECT_EQ(Ip.GetByte(0), 192);
  EXPECT_EQ(Ip.GetByte(1), 168);
  EXPECT_EQ(Ip.GetByte(2), 1);
  EXPECT_EQ(Ip.GetByte(3), 1);
  EXPECT_EQ(Ip.GetAsDoubleWord(), 3232235777u);
  EXPECT_EQ(Ip.GetAsBinaryString(), "11000000101010000000000100000001");
  EXPECT_TRUE(Ip.GetBit(0));
  EXPECT_TRUE(Ip.GetBit(1));
  EXPECT_FALSE(Ip.GetBit(2));
  EXPECT_EQ(Ip.GetAsString(), "192.168.1.1");
  // One write changes every view, yet notifies exactly once.
  EXPECT_EQ(Changes, 1);
}

// ---------------------------------------------------------------------------------------------
// Every writer keeps the views in step and notifies exactly once per real change.

struct Writer {
  // Printed in failure messages and used as the generated test name, so it must be a valid
  // test-name identifier.
  const char* Name;
  // Writes V into Ip as one operation of this writer.
  std::function<void(TIpProperty& Ip, uint32_t V)> Write;
};

void PrintTo(const Writer& W, std::ostream* Os) { *Os << W.Name; }

// Each entry replaces the whole value in one operation, so each real change must yield exactly one
// notification.
const Writer kWholeValueWriters[] = {
    {"SetAsString", [](TIpProperty& Ip, uint32_t V) { Ip.SetAsString(DottedQuad(V)); }},
    {"SetAsDoubleWord", [](TIpProperty& Ip, uint32_t V) { Ip.SetAsDoubleWord(V); }},
    {"SetAsBinaryString",
     [](TIpProperty& Ip, uint32_t V) { Ip.SetAsBinaryString(std::bitset<32>(V).to_string()); }},
    {"SetAll",
     [](TIpProperty& Ip, uint32_t V) {
       // Splits V most significant octet first, matching SetAll's argument order.
       Ip.SetAll(static_cast<uint8_t>(V >> 24), static_cast<uint8_t>(V >> 16),
                 static_cast<uint8_t>(V >> 8), static_cast<uint8_t>(V));
     }},
    {"Assign",
     [](TIpProperty& Ip, uint32_t V) {
       // Source is destroyed after the call, so this also checks that Assign keeps its own copy of
       // the bytes.
       TIpProperty Source;
       Source.SetAsDoubleWord(V);
       Ip.Assign(&Source);
     }},
};

// Combines the counting fixture with a Writer parameter.
class WholeValueWriter : public IpPropertyTest, public ::testing::WithParamInterface<Writer> {};

TEST_P(WholeValueWriter, KeepsViewsInStepAndNotifiesOncePerChange) {
  // Each value differs from the one before it (the first from the initial zero), so every first
  // write must notify. 0 followed by 1 checks a single-bit step.
  const uint32_t Values[] = {3232235777u, 0xFFFFFFFFu, 0x80000001u, 0x0A141E28u, 0u, 0x00000001u};
  int Expected = 0;
  for (uint32_t V : Values) {
    GetParam().Write(Ip, V);
    ++Expected;
    ExpectViews(Ip, V);
    EXPECT_EQ(Changes, Expected) << "after writing " << DottedQuad(V);

    // Writing the value already held tells nobody.
    GetParam().Write(Ip, V);
    ExpectViews(Ip, V);
    EXPECT_EQ(Changes, Expected) << "after rewriting " << DottedQuad(V);
  }
}

// The writer's Name becomes the test name suffix, for example .../SetAsString.
INSTANTIATE_TEST_SUITE_P(Writers, WholeValueWriter, ::testing::ValuesIn(kWholeValueWriters),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(IpPropertyTest, SetByteChangesOneOctetAndNotifiesOnce) {
  Ip.SetAsString("1.2.3.4");
  // The setup write is not counted.
  Changes = 0;
  Ip.SetByte(0, 192);
  ExpectViews(Ip, 0xC0020304u);
  Ip.SetByte(1, 168);
  Ip.SetByte(2, 0);
  Ip.SetByte(3, 255);
  ExpectViews(Ip, 0xC0A800FFu);
  EXPECT_EQ(Changes, 4);

  // Rewriting each octet with its current value goes down SetByte's equality path.
  for (int32_t K = 0; K < 4; ++K) Ip.SetByte(K, Ip.GetByte(K));
  ExpectViews(Ip, 0xC0A800FFu);
  EXPECT_EQ(Changes, 4) << "writing an octet's current value must not notify";
}

TEST_F(IpPropertyTest, SetBitZeroOnZeroAddressGives128) {
  // Flag 0 is the top bit of the first octet, 0x80, so the zero address becomes 128.0.0.0.
  Ip.SetBit(0, true);
  ExpectViews(Ip, 0x80000000u);
  EXPECT_EQ(Ip.GetAsString(), "128.0.0.0");
  EXPECT_EQ(Changes, 1);

  Ip.SetBit(0, true);
  EXPECT_EQ(Changes, 1) << "setting a flag that is already set must not notify";
}

TEST_F(IpPropertyTest, SetBitChangesTheMatchingBitOfTheMatchingByte) {
  // Flag 8k+m is bit 7-m of byte k.
  struct {
    uint8_t Index;
    uint32_t After;
  } const Steps[] = {{31, 0x00000001u}, {7, 0x01000001u}, {8, 0x01800001u}, {23, 0x01800101u},
                     {16, 0x01808101u}, {0, 0x81808101u}, {24, 0x81808181u}};
  int Expected = 0;
  for (const auto& S : Steps) {
    Ip.SetBit(S.Index, true);
    ExpectViews(Ip, S.After);
    EXPECT_EQ(Changes, ++Expected) << "bit " << int{S.Index};
  }
  Ip.SetBit(31, false);
  ExpectViews(Ip, 0x81808180u);
  Ip.SetBit(0, false);
  ExpectViews(Ip, 0x01808180u);
  EXPECT_EQ(Changes, Expected + 2);

  Ip.SetBit(0, false);
  Ip.SetBit(31, false);
  EXPECT_EQ(Changes, Expected + 2) << "clearing a clear flag must not notify";
}

TEST_F(IpPropertyTest, ViewsStayInStepAcrossMixedWriters) {
  Ip.SetAsString("10.0.0.1");
  Ip.SetBit(15, true);  // 10.1.0.1
  Ip.SetByte(3, 200);   // 10.1.0.200
  ExpectViews(Ip, 0x0A0100C8u);
  Ip.SetAll(10, 1, 0, 201);
  // SetBit must read the flags that SetAll rebuilt. 201 is 11001001, and clearing its low bit
  // gives 200.
  Ip.SetBit(31, false);  // 10.1.0.200 again, through the bit view after SetAll
  ExpectViews(Ip, 0x0A0100C8u);
  Ip.SetAsBinaryString(std::bitset<32>(0x0A0100C9u).to_string());
  ExpectViews(Ip, 0x0A0100C9u);
  // Six writes, each changing the value, give six notifications.
  EXPECT_EQ(Changes, 6);
}

// ---------------------------------------------------------------------------------------------
// Binary text

TEST_F(IpPropertyTest, BinaryTextCountsEveryCharacterButZeroAsOne) {
  // Any character other than '0' counts as a one, so 'x' does.
  Ip.SetAsBinaryString(std::string(32, 'x'));
  ExpectViews(Ip, 0xFFFFFFFFu);
  EXPECT_EQ(Changes, 1);

  Ip.SetAsBinaryString(std::string(24, '1') + std::string(8, '0'));
  ExpectViews(Ip, 0xFFFFFF00u);
  EXPECT_EQ(Ip.GetAsString(), "255.255.255.0");

  // Position 0 ('2') and position 1 (' ') give 0xC0000000, and the final 'a' adds bit 0, for
  // 0xC0000001.
  Ip.SetAsBinaryString("2 " + std::string(29, '0') + "a");  // "2" and " " count as ones
  ExpectViews(Ip, 0xC0000001u);
  EXPECT_EQ(Changes, 3);
}

// Binary texts whose characters are not all single bytes: each UTF-16 code unit is one bit
// position and counts as a one unless it is "0".
struct TUnitCase {
  const char* What;
  std::string Text;
  uint32_t Expected;
};

TEST_F(IpPropertyTest, BinaryTextCountsAndWalksUtf16CodeUnits) {
  const std::string Ones31(31, '1');
  const std::string Zeros30(30, '0');
  const std::string Zeros31(31, '0');
  // U+00E9 takes two bytes but one unit, and U+1F600 takes four bytes but two units. The
  // expectations count the lone 0xFF as one unit and the cut two-byte sequence as two. The é at
  // position 15 sets bit 31 - 15 = 16.
  const TUnitCase Cases[] = {
      {"31 ones and U+00E9", Ones31 + "\xC3\xA9", 0xFFFFFFFFu},
      {"31 zeros and U+00E9", Zeros31 + "\xC3\xA9", 0x00000001u},
      {"U+20AC and 31 zeros", "\xE2\x82\xAC" + Zeros31, 0x80000000u},
      {"30 zeros and U+1F600, two units", Zeros30 + "\xF0\x9F\x98\x80", 0x00000003u},
      {"U+1F600 and 30 zeros", "\xF0\x9F\x98\x80" + Zeros30, 0xC0000000u},
      {"31 zeros and an invalid byte", Zeros31 + "\xFF", 0x00000001u},
      {"30 zeros and a cut sequence, two bytes", Zeros30 + "\xE2\x82", 0x00000003u},
      {"zeros around U+00E9", std::string(15, '0') + "\xC3\xA9" + std::string(16, '0'),
       0x00010000u},
  };
  for (const TUnitCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    TIpProperty Value;
    Value.SetAsBinaryString(Case.Text);
    ExpectViews(Value, Case.Expected);
  }
}

// Concatenates Text Times times. Zero or fewer times gives an empty string.
std::string Repeated(std::string_view Text, int Times) {
  std::string Out;
  for (int I = 0; I < Times; ++I) Out += Text;
  return Out;
}

// The length is counted in UTF-16 units, not bytes. Sixteen é make 32 bytes but only 16 units, so
// the text is refused.
TEST_F(IpPropertyTest, BinaryTextOfOtherThan32CodeUnitsIsRefused) {
  const TUnitCase Cases[] = {
      {"30 zeros and U+00E9, 31 units", std::string(30, '0') + "\xC3\xA9", 0},
      {"31 zeros and U+1F600, 33 units", std::string(31, '0') + "\xF0\x9F\x98\x80", 0},
      {"16 times U+00E9, 32 bytes", Repeated("\xC3\xA9", 16), 0},
      {"8 times U+1F600, 32 bytes", Repeated("\xF0\x9F\x98\x80", 8), 0},
  };
  Ip.SetAsString("192.168.1.1");
  Changes = 0;
  for (const TUnitCase& Case : Cases) {
    try {
      Ip.SetAsBinaryString(Case.Text);
      ADD_FAILURE() << Case.What << ": accepted";
    } catch (const EIdException& E) {
      EXPECT_EQ(E.Message(), "Invalid value length: Should be 32.") << Case.What;
    }
    // A refused text leaves the value as it was.
    ExpectViews(Ip, 3232235777u);
  }
  EXPECT_EQ(Changes, 0);
}

// The 'x' spelling differs from "111...", so the value reaches SetAll. The number is the same, so
// nothing is announced.
TEST_F(IpPropertyTest, BinaryTextOfOtherSpellingButSameValueDoesNotNotify) {
  Ip.SetAsDoubleWord(0xFFFFFFFFu);
  Changes = 0;
  Ip.SetAsBinaryString(std::string(32, 'x'));
  ExpectViews(Ip, 0xFFFFFFFFu);
  EXPECT_EQ(Changes, 0);
}

// Lengths on both sides of 32, the empty text included, must all raise the same message.
TEST_F(IpPropertyTest, BinaryTextOfWrongLengthIsRefused) {
  Ip.SetAsString("192.168.1.1");
  Changes = 0;
  for (size_t Length : {size_t{0}, size_t{1}, size_t{31}, size_t{33}, size_t{64}}) {
    try {
      Ip.SetAsBinaryString(std::string(Length, '1'));
      ADD_FAILURE() << "accepted a text of length " << Length;
    } catch (const EIdException& E) {
      EXPECT_EQ(E.Message(), "Invalid value length: Should be 32.") << "length " << Length;
    }
    ExpectViews(Ip, 3232235777u);
  }
  EXPECT_EQ(Changes, 0);
}

// ---------------------------------------------------------------------------------------------
// Read-only rules

class ReadOnlyIpPropertyTest : public ::testing::Test {
 protected:
  // The value is written before read-only is set, and the handler is installed last, so the setup
  // write is not counted.
  void SetUp() override {
    Ip.SetAsString("192.168.1.1");
    Ip.SetReadOnly(true);
    Ip.SetOnChange([this](TObject*) { ++Changes; });
  }
  void ExpectUnchanged() {
    ExpectViews(Ip, 3232235777u);
    EXPECT_EQ(Changes, 0);
  }

  TReadOnlyIpProperty Ip;
  int Changes = 0;
};

// Every value writer except Assign and SetAll ignores the call on a read-only value.
TEST_F(ReadOnlyIpPropertyTest, ValueWritersAreIgnored) {
  Ip.SetAsDoubleWord(0x01020304u);
  ExpectUnchanged();
  Ip.SetAsString("1.2.3.4");
  ExpectUnchanged();
  Ip.SetByte(0, 1);
  ExpectUnchanged();
  Ip.SetBit(2, true);
  Ip.SetBit(0, false);
  ExpectUnchanged();
  Ip.SetAsBinaryString(std::string(32, '0'));
  ExpectUnchanged();
}

// The text is parsed before read-only is checked, so both a conversion failure and a range failure
// still raise.
TEST_F(ReadOnlyIpPropertyTest, AsStringStillRaisesWhatStrToIPRaises) {
  try {
    Ip.SetAsString("1.2.3");
    FAIL() << "a text StrToIP refuses must raise even on a read-only value";
  } catch (const EIdException& E) {
    EXPECT_EQ(E.Message(), "The string 1.2.3 does not translate into a valid IP.");
    EXPECT_NE(E.InnerException(), nullptr);
  }
  EXPECT_THROW(Ip.SetAsString("256.0.0.0"), EIdException);
  ExpectUnchanged();
}

// Read-only is checked before the length, so wrong lengths are ignored rather than refused.
TEST_F(ReadOnlyIpPropertyTest, BinaryTextIsIgnoredBeforeItsLengthIsChecked) {
  EXPECT_NO_THROW(Ip.SetAsBinaryString("1"));
  EXPECT_NO_THROW(Ip.SetAsBinaryString(std::string(40, '0')));
  ExpectUnchanged();
}

// These two writers never look at FReadOnly, so they change a read-only value and notify.
TEST_F(ReadOnlyIpPropertyTest, AssignAndSetAllDoNotConsultReadOnly) {
  TIpProperty Source;
  Source.SetAsString("10.0.0.1");
  Ip.Assign(&Source);
  ExpectViews(Ip, 0x0A000001u);
  EXPECT_EQ(Changes, 1);

  Ip.SetAll(172, 16, 0, 1);
  ExpectViews(Ip, 0xAC100001u);
  EXPECT_EQ(Changes, 2);
}

TEST_F(ReadOnlyIpPropertyTest, WritableAgainOnceTheFlagIsCleared) {
  Ip.SetReadOnly(false);
  Ip.SetAsDoubleWord(0x01020304u);
  ExpectViews(Ip, 0x01020304u);
  EXPECT_EQ(Changes, 1);
}

// ---------------------------------------------------------------------------------------------
// SetAll is the one door for byte-level writes

TEST(IpPropertySetAllTest, EveryWriterButSetBitGoesThroughVirtualSetAll) {
  TRecordingIpProperty Ip;
  TIpProperty Source;
  Source.SetAsString("9.9.9.9");

  const std::pair<const char*, std::function<void()>> Writes[] = {
      {"SetAsString", [&] { Ip.SetAsString("1.2.3.4"); }},
      {"SetAsDoubleWord", [&] { Ip.SetAsDoubleWord(0x05060708u); }},
      {"SetByte", [&] { Ip.SetByte(2, 99); }},
      {"SetAsBinaryString", [&] { Ip.SetAsBinaryString(std::string(32, '1')); }},
      {"Assign", [&] { Ip.Assign(&Source); }},
  };
  for (const auto& [Name, Write] : Writes) {
    const int Before = Ip.SetAllCalls;
    Write();
    EXPECT_EQ(Ip.SetAllCalls, Before + 1) << Name;
  }
  ExpectViews(Ip, 0x09090909u);

  const int Before = Ip.SetAllCalls;
  Ip.SetBit(0, true);
  EXPECT_EQ(Ip.SetAllCalls, Before) << "SetBit changes the value without SetAll";
  ExpectViews(Ip, 0x89090909u);
}

// ---------------------------------------------------------------------------------------------
// Assign

TEST_F(IpPropertyTest, AssignCopiesFromAnyIpPropertyIncludingDescendants) {
  // A read-only descendant can still be read as a source.
  TReadOnlyIpProperty Source;
  Source.SetAsString("172.16.5.4");
  Source.SetReadOnly(true);
  Ip.Assign(&Source);
  ExpectViews(Ip, 0xAC100504u);
  EXPECT_EQ(Changes, 1);

  // The copy is a copy: later changes of the source do not reach it.
  Source.SetReadOnly(false);
  Source.SetAsString("1.1.1.1");
  ExpectViews(Ip, 0xAC100504u);

  // Assigning the value already held tells nobody, and neither does assigning from itself.
  TIpProperty Same;
  Same.SetAsString("172.16.5.4");
  Ip.Assign(&Same);
  // Assigning from itself compares equal in SetAll, so no notification is sent.
  Ip.Assign(&Ip);
  EXPECT_EQ(Changes, 1);
}

TEST_F(IpPropertyTest, AssignRefusesOtherClassesAndNil) {
  Ip.SetAsString("192.168.1.1");
  Changes = 0;
  TOtherPersistent Other;
  TStringList List;
  // A null source is refused with its own "nil" wording, and the value and count stay untouched.
  struct {
    const TPersistent* Source;
    const char* Message;
  } const Cases[] = {
      {&Other, "Cannot assign a TOtherPersistent to a TIpProperty"},
      {&List, "Cannot assign a TStringList to a TIpProperty"},
      {nullptr, "Cannot assign a nil to a TIpProperty"},
  };
  for (const auto& C : Cases) {
    try {
      Ip.Assign(C.Source);
      ADD_FAILURE() << "accepted: " << C.Message;
    } catch (const EConvertError& E) {
      EXPECT_STREQ(E.ClassName(), "EConvertError");
      EXPECT_EQ(E.Message(), C.Message);
    }
  }
  ExpectViews(Ip, 3232235777u);
  EXPECT_EQ(Changes, 0);
}

// ---------------------------------------------------------------------------------------------
// Index errors

TEST_F(IpPropertyTest, BitIndexOutsideTheAddressIsAnError) {
  Ip.SetAsString("192.168.1.1");
  Changes = 0;
  // The index is a uint8_t, so 255 is the largest value that can be passed. Every value here is
  // above 31.
  for (int Index : {32, 33, 100, 255}) {
    const auto I = static_cast<uint8_t>(Index);
    EXPECT_THROW(Ip.GetBit(I), EIdException) << Index;
    EXPECT_THROW(Ip.SetBit(I, true), EIdException) << Index;
    EXPECT_THROW(Ip.SetBit(I, false), EIdException) << Index;
  }
  ExpectViews(Ip, 3232235777u);
  EXPECT_EQ(Changes, 0);
}

TEST_F(IpPropertyTest, ByteIndexOutsideTheAddressIsAnError) {
  Ip.SetAsString("192.168.1.1");
  Changes = 0;
  // Both signed extremes are checked, and the value and count stay untouched.
  for (int32_t Index : {-1, 4, 5, INT32_MIN, INT32_MAX}) {
    EXPECT_THROW(Ip.GetByte(Index), EIdException) << Index;
    EXPECT_THROW(Ip.SetByte(Index, 7), EIdException) << Index;
  }
  ExpectViews(Ip, 3232235777u);
  EXPECT_EQ(Changes, 0);
}

// ---------------------------------------------------------------------------------------------
// Classification

static_assert(IPLocalHost == 0 && IPLocalNetwork == 1 && IPReserved == 2 && IPInternetHost == 3 &&
              IPPrivateNetwork == 4 && IPLoopback == 5 && IPMulticast == 6 && IPFutureUse == 7 &&
              IPGlobalBroadcast == 8);

struct TypeCase {
  const char* Address;
  TIdIPAddressType Expected;
};

void PrintTo(const TypeCase& C, std::ostream* Os) { *Os << C.Address; }

class AddressType : public ::testing::TestWithParam<TypeCase> {};

// The address is parsed through SetAsString, so this also relies on StrToIP.
TEST_P(AddressType, ClassifiesTheAddress) {
  TIpProperty Ip;
  Ip.SetAsString(GetParam().Address);
  EXPECT_EQ(Ip.GetAddressType(), GetParam().Expected) << GetParam().Address;
}

INSTANTIATE_TEST_SUITE_P(
    Table, AddressType,
    ::testing::Values(
        TypeCase{"0.0.0.0", IPLocalHost}, TypeCase{"0.0.0.1", IPLocalNetwork},
        TypeCase{"0.1.2.3", IPLocalNetwork}, TypeCase{"0.255.255.255", IPLocalNetwork},
        TypeCase{"10.0.0.0", IPPrivateNetwork}, TypeCase{"10.9.9.9", IPPrivateNetwork},
        TypeCase{"10.255.255.255", IPPrivateNetwork}, TypeCase{"9.255.255.255", IPInternetHost},
        TypeCase{"11.0.0.0", IPInternetHost}, TypeCase{"127.0.0.1", IPLoopback},
        TypeCase{"127.255.255.255", IPLoopback}, TypeCase{"126.0.0.1", IPInternetHost},
        TypeCase{"128.0.5.5", IPReserved}, TypeCase{"128.0.0.0", IPReserved},
        TypeCase{"128.1.5.5", IPInternetHost},
        // The whole of 172.16.0.0 .. 172.31.255.255 is private.
        TypeCase{"172.16.5.4", IPPrivateNetwork}, TypeCase{"172.16.0.0", IPPrivateNetwork},
        TypeCase{"172.17.0.1", IPPrivateNetwork}, TypeCase{"172.20.0.1", IPPrivateNetwork},
        TypeCase{"172.31.255.255", IPPrivateNetwork}, TypeCase{"172.15.255.255", IPInternetHost},
        TypeCase{"172.32.0.0", IPInternetHost}, TypeCase{"172.0.0.1", IPInternetHost},
        TypeCase{"191.255.255.7", IPReserved}, TypeCase{"191.255.254.7", IPInternetHost},
        TypeCase{"191.254.255.7", IPInternetHost}, TypeCase{"192.168.0.1", IPPrivateNetwork},
        TypeCase{"192.168.255.255", IPPrivateNetwork}, TypeCase{"192.169.0.1", IPInternetHost},
        TypeCase{"192.0.0.7", IPReserved}, TypeCase{"192.0.1.7", IPInternetHost},
        TypeCase{"192.1.0.7", IPInternetHost}, TypeCase{"223.255.255.1", IPReserved},
        TypeCase{"223.255.254.1", IPInternetHost}, TypeCase{"223.0.0.1", IPInternetHost},
        TypeCase{"8.8.8.8", IPInternetHost}, TypeCase{"224.0.0.1", IPMulticast},
        TypeCase{"224.0.0.0", IPMulticast}, TypeCase{"239.255.255.255", IPMulticast},
        TypeCase{"240.0.0.1", IPFutureUse}, TypeCase{"254.255.255.255", IPFutureUse},
        TypeCase{"255.0.0.0", IPFutureUse}, TypeCase{"255.255.255.254", IPFutureUse},
        TypeCase{"255.255.255.255", IPGlobalBroadcast}));

// ---------------------------------------------------------------------------------------------
// Property table

TEST(IpPropertyTableTest, PublishesTheViewsAndStoresOnlyTheText) {
  TIpProperty Ip;
  std::vector<std::string> Names;
  std::vector<std::string> Stored;
  // ForEach visits the entries in declaration order. Only entries marked Stored are collected
  // separately.
  Ip.GetPropList().ForEach([&](const TPropInfo& P) {
    Names.emplace_back(P.Name);
    if (P.Stored) Stored.emplace_back(P.Name);
  });
  EXPECT_EQ(Names, (std::vector<std::string>{"Byte1", "Byte2", "Byte3", "Byte4", "AsDoubleWord",
                                             "AsBinaryString", "AsString"}));
  EXPECT_EQ(Stored, std::vector<std::string>{"AsString"});

  // The table's accessors reach the same value.
  const TPropInfo* AsString = Ip.GetPropList().Find("asstring");
  // The lowercase "asstring" was found, so this lookup matches names regardless of case.
  ASSERT_NE(AsString, nullptr);
  AsString->SetStr(Ip, "10.20.30.40");
  ExpectViews(Ip, 0x0A141E28u);
  const TPropInfo* Byte3 = Ip.GetPropList().Find("Byte3");
  ASSERT_NE(Byte3, nullptr);
  EXPECT_EQ(Byte3->GetOrd(Ip), 30);
  Byte3->SetOrd(Ip, 99);
  EXPECT_EQ(Ip.GetAsString(), "10.20.99.40");
}

// ---------------------------------------------------------------------------------------------
// A handler that clears or replaces its own OnChange, or destroys the value it owns, while it
// runs, for each writer. The closure is too large to sit inside the std::function and reads its
// own state after the act, so a closure destroyed under it shows in the sanitizer build.

TEST(IpPropertyEventTest, AHandlerMayClearReplaceItselfOrDestroyTheValue) {
  // Each writer changes a fresh zero value, so the handler runs exactly once per write.
  const std::vector<std::pair<const char*, std::function<void(TIpProperty&)>>> Writers = {
      {"SetAsString", [](TIpProperty& P) { P.SetAsString("10.1.2.3"); }},
      {"SetAsDoubleWord", [](TIpProperty& P) { P.SetAsDoubleWord(7); }},
      {"SetByte", [](TIpProperty& P) { P.SetByte(2, 9); }},
      {"SetBit", [](TIpProperty& P) { P.SetBit(5, true); }},
      {"SetAsBinaryString", [](TIpProperty& P) { P.SetAsBinaryString(std::string(32, '1')); }},
      {"Assign",
       [](TIpProperty& P) {
         TIpProperty Other;
         Other.SetAsString("1.2.3.4");
         P.Assign(&Other);
       }},
  };
  for (const auto& [Name, Write] : Writers) {
    // Act 0 clears the handler, act 1 replaces it, and act 2 destroys the value, all from inside
    // the handler.
    for (int Act = 0; Act < 3; ++Act) {
      SCOPED_TRACE(std::string(Name) + " act " + std::to_string(Act));
      auto Owner = std::make_unique<TIpProperty>();
      TIpProperty* Value = Owner.get();
      std::string Seen;
      int Replacement = 0;
      const std::string Tag(64, 't');
      // The closure copies Tag and reads it after the act. Value is a raw pointer that dangles
      // after act 2, so it must not be used then.
      Value->SetOnChange([Tag, Act, Value, &Owner, &Seen, &Replacement](TObject*) {
        if (Act == 0) Value->SetOnChange(nullptr);
        if (Act == 1) Value->SetOnChange([&Replacement](TObject*) { ++Replacement; });
        if (Act == 2) Owner.reset();
        Seen = Tag;
      });
      Write(*Value);
      EXPECT_EQ(Seen, Tag);
      // After act 2 the value is gone, so nothing more may touch it.
      if (Act == 2) {
        EXPECT_EQ(Owner, nullptr);
        continue;
      }
      // Adding one always changes the value; the all-ones word wraps to 0. Only the act 1
      // replacement may count this change.
      Value->SetAsDoubleWord(Value->GetAsDoubleWord() + 1);
      EXPECT_EQ(Replacement, Act == 1 ? 1 : 0);
    }
  }
}

}  // namespace
}  // namespace quorlin
