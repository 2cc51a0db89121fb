// SPDX-License-Identifier: MIT
// Tests of TIdNetworkCalculator: address, mask and prefix length kept consistent, the refusal
// of a broken mask, change notifications, the derived facts of a network and its address list.
#include <quorlin/netcalc/NetworkCalculator.h>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/rtl/IdGlobal.h>

namespace quorlin {
namespace {

// The mask of a length above 32 is the mask of 32, as SetNetworkMaskLength takes it.
static_assert(MaskOfLength(0) == 0);
// Each length L gives L leading one bits: 1 sets only the top bit, and 24 gives three 0xFF bytes
// over a zero byte.
static_assert(MaskOfLength(1) == 0x80000000u);
static_assert(MaskOfLength(24) == 0xFFFFFF00u);
static_assert(MaskOfLength(31) == 0xFFFFFFFEu);
static_assert(MaskOfLength(32) == 0xFFFFFFFFu);
static_assert(MaskOfLength(33) == 0xFFFFFFFFu);
static_assert(MaskOfLength(64) == 0xFFFFFFFFu);
static_assert(MaskOfLength(UINT32_MAX) == 0xFFFFFFFFu);

// A const calculator hands out its address and mask only for reading.
static_assert(
    std::is_same_v<decltype(std::declval<const TIdNetworkCalculator&>().GetNetworkAddress()),
                   const TIpProperty*>);
// The const overloads return read-only pointers, so code holding a const calculator cannot write
// the address or mask in place.
static_assert(std::is_same_v<decltype(std::declval<const TIdNetworkCalculator&>().GetNetworkMask()),
                             const TIpProperty*>);
// Through a non-const calculator the same getters return writable pointers, and the tests use them
// to change the address and mask in place.
static_assert(std::is_same_v<decltype(std::declval<TIdNetworkCalculator&>().GetNetworkAddress()),
                             TIpProperty*>);
static_assert(
    std::is_same_v<decltype(std::declval<TIdNetworkCalculator&>().GetNetworkMask()), TIpProperty*>);
// Reading routability is declared noexcept, so callers may query it without a try block.
static_assert(noexcept(std::declval<const TIdNetworkCalculator&>().GetIsAddressRoutable()));

// A calculator with a counting OnChange that also checks the sender.
class NetworkCalculatorTest : public ::testing::Test {
 protected:
  // Each fixture calculator gets a counting handler before any test step runs, so every
  // notification the step causes lands in Changes.
  void SetUp() override {
    // The handler also checks that the calculator passes itself as Sender, not its address or mask
    // object.
    Calc.SetOnChange([this](TObject* Sender) {
      EXPECT_EQ(Sender, &Calc);
      ++Changes;
    });
  }

  // Sets address and prefix length, then forgets the notifications this caused.
  void SetNetwork(std::string_view Address, uint32_t Length) {
    // The address is written before the length, and each write may notify on its own, which is why
    // Changes is reset afterwards.
    Calc.GetNetworkAddress()->SetAsString(Address);
    Calc.SetNetworkMaskLength(Length);
    // Tests then count only the notifications caused by their own steps.
    Changes = 0;
  }

  // Reading through GetListIP builds the list if it is not current, so Lines also exercises the
  // lazy build.
  std::vector<std::string> Lines() {
    TStrings* List = Calc.GetListIP();
    std::vector<std::string> Out;
    // GetCount returns a signed 32-bit count, so it is cast before it sizes the vector.
    Out.reserve(static_cast<size_t>(List->GetCount()));
    for (int32_t I = 0; I < List->GetCount(); ++I) Out.emplace_back(List->GetStrings(I));
    return Out;
  }

  // With a null owner no component frees the calculator, so it lives and dies with the fixture.
  TIdNetworkCalculator Calc{nullptr};
  int Changes = 0;
};

TEST_F(NetworkCalculatorTest, StartState) {
  TIdNetworkCalculator Fresh(nullptr);
  EXPECT_EQ(Fresh.GetOwner(), nullptr);
  EXPECT_STREQ(Fresh.ClassName(), "TIdNetworkCalculator");
  EXPECT_EQ(Fresh.GetNetworkAddress()->GetAsString(), "0.0.0.0");
  EXPECT_EQ(Fresh.GetNetworkMask()->GetAsString(), "255.255.255.255");
  EXPECT_EQ(Fresh.GetNetworkMaskLength(), 32u);
  // Class A follows from the first octet 0, which lies in the 0 to 127 range that ClassBoundaries
  // checks.
  EXPECT_EQ(Fresh.GetNetworkClass(), ID_NET_CLASS_A);
  EXPECT_EQ(Fresh.GetNetworkClassAsString(), "A");
  EXPECT_TRUE(Fresh.GetIsAddressRoutable());
  // NumIP is 2 to the power of (32 - length), so /32 gives 2^0 = 1.
  EXPECT_EQ(Fresh.NumIP(), 1u);
  EXPECT_EQ(Fresh.StartIP(), "0.0.0.0");
  EXPECT_EQ(Fresh.EndIP(), "0.0.0.0");
  EXPECT_FALSE(Fresh.IsDesignTime());
  // An unset handler converts to false, which is how the tests tell set handlers from unset ones.
  EXPECT_FALSE(Fresh.GetOnChange());
  EXPECT_FALSE(Fresh.GetOnGenIPList());
  // The list object exists from the start and is empty, not null.
  ASSERT_NE(Fresh.GetListIP(), nullptr);
  EXPECT_EQ(Fresh.GetListIP()->GetCount(), 0);
  // Address and mask are separate objects, so a write to one cannot change the other.
  EXPECT_NE(Fresh.GetNetworkAddress(), Fresh.GetNetworkMask());
}

// ---------------------------------------------------------------------------------------------
// Mask to prefix length, and prefix length to mask

struct MaskCase {
  // The mask as dotted text, with the prefix length it must produce.
  const char* Mask;
  // Expected number of leading one bits, from 0 to 32.
  uint32_t Length;
};

// gtest calls this to print a case in the test output, as "mask /length".
void PrintTo(const MaskCase& C, std::ostream* Os) { *Os << C.Mask << " /" << C.Length; }

class MaskGivesLength : public NetworkCalculatorTest,
                        public ::testing::WithParamInterface<MaskCase> {};

TEST_P(MaskGivesLength, WithOneChange) {
  Calc.GetNetworkMask()->SetAsString(GetParam().Mask);
  EXPECT_EQ(Calc.GetNetworkMaskLength(), GetParam().Length);
  EXPECT_EQ(Calc.GetNetworkMask()->GetAsString(), GetParam().Mask);
  EXPECT_EQ(Changes, GetParam().Length == 32 ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Masks, MaskGivesLength,
                         ::testing::Values(MaskCase{"255.255.255.254", 31},
                                           MaskCase{"128.0.0.0", 1}, MaskCase{"0.0.0.0", 0},
                                           MaskCase{"255.255.255.255", 32},
                                           MaskCase{"255.255.255.0", 24},
                                           MaskCase{"255.255.254.0", 23},
                                           MaskCase{"255.240.0.0", 12}, MaskCase{"255.0.0.0", 8},
                                           MaskCase{"192.0.0.0", 2}));

// A requested prefix length, the length the calculator keeps, and the mask it builds from that
// length.
struct LengthCase {
  // The value passed to SetNetworkMaskLength, which may exceed 32.
  uint32_t Requested;
  // The kept length, which is Requested clamped to at most 32.
  uint32_t Length;
  const char* Mask;
};

// Only the requested length is printed, because it is what tells the cases apart.
void PrintTo(const LengthCase& C, std::ostream* Os) { *Os << C.Requested; }

class LengthGivesMask : public NetworkCalculatorTest,
                        public ::testing::WithParamInterface<LengthCase> {};

// From /20, every requested length differs from the held one, so each case must give exactly one
// change.
TEST_P(LengthGivesMask, WithOneChange) {
  SetNetwork("0.0.0.0", 20);  // start from a length none of the cases asks for
  Calc.SetNetworkMaskLength(GetParam().Requested);
  EXPECT_EQ(Calc.GetNetworkMaskLength(), GetParam().Length);
  EXPECT_EQ(Calc.GetNetworkMask()->GetAsString(), GetParam().Mask);
  EXPECT_EQ(Changes, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, LengthGivesMask,
    ::testing::Values(LengthCase{0, 0, "0.0.0.0"}, LengthCase{1, 1, "128.0.0.0"},
                      LengthCase{8, 8, "255.0.0.0"}, LengthCase{12, 12, "255.240.0.0"},
                      LengthCase{19, 19, "255.255.224.0"}, LengthCase{24, 24, "255.255.255.0"},
                      LengthCase{31, 31, "255.255.255.254"}, LengthCase{32, 32, "255.255.255.255"},
                      // Above 32 is taken as 32, without an error.
                      LengthCase{33, 32, "255.255.255.255"},
                      LengthCase{1000, 32, "255.255.255.255"},
                      LengthCase{UINT32_MAX, 32, "255.255.255.255"}));

// Each length from 0 to 32 must give a mask of exactly L leading ones, checked bit by bit.
TEST_F(NetworkCalculatorTest, EveryLengthGivesTheMaskOfThatManyLeadingOnes) {
  for (uint32_t L = 0; L <= 32; ++L) {
    Calc.SetNetworkMaskLength(L);
    // For example, /20 must read as twenty '1' characters followed by twelve '0' characters.
    const std::string Binary = std::string(L, '1') + std::string(32 - L, '0');
    EXPECT_EQ(Calc.GetNetworkMask()->GetAsBinaryString(), Binary) << "/" << L;
    EXPECT_EQ(Calc.GetNetworkMaskLength(), L);
  }
  // Each of the 33 writes differs from the one before it, so each notifies once. The first write,
  // /0, follows the start value /32.
  EXPECT_EQ(Changes, 33) << "from /32 down to /0, then back to /32";
}

// Both requests clamp to 32, which is the held length, so the mask is not rewritten and OnChange
// stays silent.
TEST_F(NetworkCalculatorTest, LengthOverThirtyTwoWhenAtThirtyTwoChangesNothing) {
  Calc.SetNetworkMaskLength(33);
  Calc.SetNetworkMaskLength(1000);
  EXPECT_EQ(Calc.GetNetworkMaskLength(), 32u);
  EXPECT_EQ(Calc.GetNetworkMask()->GetAsString(), "255.255.255.255");
  EXPECT_EQ(Changes, 0);
}

// ---------------------------------------------------------------------------------------------
// Every writer of the mask object is validated

struct MaskWriter {
  // The writer's label, used as the test-instance suffix.
  const char* Name;
  // Writes the given mask into the calculator by one particular path.
  std::function<void(TIdNetworkCalculator& Calc, uint32_t Mask)> Write;
};

void PrintTo(const MaskWriter& W, std::ostream* Os) { *Os << W.Name; }

// Six paths that can write a mask: four setters on the mask object itself, Assign from another
// property, and the calculator's SetNetworkMask. All of them must apply the same contiguity check.
const MaskWriter kMaskWriters[] = {
    {"AsString",
     [](TIdNetworkCalculator& C, uint32_t M) { C.GetNetworkMask()->SetAsString(DottedQuad(M)); }},
    {"AsDoubleWord",
     [](TIdNetworkCalculator& C, uint32_t M) { C.GetNetworkMask()->SetAsDoubleWord(M); }},
    {"AsBinaryString",
     [](TIdNetworkCalculator& C, uint32_t M) {
       // Character P stands for bit 0x80000000 >> P, so position 0 is the most significant bit.
       std::string Binary(32, '0');
       for (int P = 0; P < 32; ++P) {
         if (M & (0x80000000u >> P)) Binary[static_cast<size_t>(P)] = '1';
       }
       C.GetNetworkMask()->SetAsBinaryString(Binary);
     }},
    {"SetAll",
     [](TIdNetworkCalculator& C, uint32_t M) {
       // SetAll takes the bytes from the top down, so the first argument is the highest byte.
       C.GetNetworkMask()->SetAll(static_cast<uint8_t>(M >> 24), static_cast<uint8_t>(M >> 16),
                                  static_cast<uint8_t>(M >> 8), static_cast<uint8_t>(M));
     }},
    {"Assign",
     [](TIdNetworkCalculator& C, uint32_t M) {
       // A separate property carries the value into Assign, so the write reaches the mask as a
       // copy from another object.
       TIpProperty Source;
       Source.SetAsDoubleWord(M);
       C.GetNetworkMask()->Assign(&Source);
     }},
    {"SetNetworkMask",
     [](TIdNetworkCalculator& C, uint32_t M) {
       // SetNetworkMask is given another TIpProperty, so it also goes through the copy path.
       TIpProperty Source;
       Source.SetAsDoubleWord(M);
       C.SetNetworkMask(&Source);
     }},
};

class MaskWriterTest : public NetworkCalculatorTest,
                       public ::testing::WithParamInterface<MaskWriter> {};

TEST_P(MaskWriterTest, AcceptedMaskSetsTheLengthWithOneChange) {
  SetNetwork("192.168.1.1", 24);
  GetParam().Write(Calc, 0xFFFF0000u);
  EXPECT_EQ(Calc.GetNetworkMaskLength(), 16u);
  EXPECT_EQ(Calc.GetNetworkMask()->GetAsString(), "255.255.0.0");
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Calc.StartIP(), "192.168.0.0");

  // Writing the same mask a second time is a write of the held value, so Changes stays at 1.
  GetParam().Write(Calc, 0xFFFF0000u);
  EXPECT_EQ(Changes, 1) << "writing the mask already held must not notify";
}

// Each broken value has a zero bit above a one bit: a gap (0xFF00FF00, 0xFFFEFFFF), a clear top
// bit (0x7FFFFFFF), or a stray low one (0xFFFFFF01, 0x00000001).
TEST_P(MaskWriterTest, BrokenMaskIsRefusedAndThePreviousOneRestored) {
  SetNetwork("192.168.1.1", 24);
  // A /24 has 256 addresses. The list holds the NumIP - 1 = 255 after the network address, .1
  // through .255.
  ASSERT_EQ(Calc.GetListIP()->GetCount(), 255);
  // The pointer is kept so the test can see the same list object emptied in place.
  TStrings* List = Calc.GetListIP();

  for (uint32_t Broken : {0xFF00FF00u, 0x7FFFFFFFu, 0xFFFFFF01u, 0x00000001u, 0xFFFEFFFFu}) {
    SCOPED_TRACE(DottedQuad(Broken));
    // The count is reset per broken value, so each refusal is checked for exactly one
    // notification.
    Changes = 0;
    try {
      // Any path that returns normally here fails the test, because each broken mask must raise.
      GetParam().Write(Calc, Broken);
      ADD_FAILURE() << "a broken mask was accepted";
    } catch (const EIdException& E) {
      EXPECT_EQ(E.Message(), "Invalid network mask.");
    }
    // After each refusal the mask, the length and the change count must match the restored /24.
    EXPECT_EQ(Calc.GetNetworkMask()->GetAsString(), "255.255.255.0");
    EXPECT_EQ(Calc.GetNetworkMaskLength(), 24u);
    EXPECT_EQ(Changes, 1) << "one OnChange, for the restore";
    // The list is emptied even though the mask ends as it was, so the next read rebuilds it.
    EXPECT_EQ(List->GetCount(), 0) << "the list is emptied";
  }

  // The calculator still works normally afterwards.
  Changes = 0;
  Calc.SetNetworkMaskLength(30);
  EXPECT_EQ(Calc.GetNetworkMask()->GetAsString(), "255.255.255.252");
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"192.168.1.1", "192.168.1.2", "192.168.1.3"}));
}

// The name generator appends the writer's label, so a failure names the path that broke, such as
// AsBinaryString.
INSTANTIATE_TEST_SUITE_P(Writers, MaskWriterTest, ::testing::ValuesIn(kMaskWriters),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The single refusal checked in detail: exception class, message, restored mask, and exactly one
// change.
TEST_F(NetworkCalculatorTest, RefusedMaskExample) {
  SetNetwork("192.168.1.1", 24);
  // The inner catch checks the message and then rethrows, so EXPECT_THROW still checks the type.
  EXPECT_THROW(
      {
        try {
          Calc.GetNetworkMask()->SetAsString("255.0.255.0");
        } catch (const EIdException& E) {
          // ClassName gives the exact runtime class, so a derived exception type would fail this
          // check.
          EXPECT_STREQ(E.ClassName(), "EIdException");
          EXPECT_EQ(E.Message(), "Invalid network mask.");
          throw;
        }
      },
      EIdException);
  EXPECT_EQ(Calc.GetNetworkMask()->GetAsString(), "255.255.255.0");
  EXPECT_EQ(Calc.GetNetworkMaskLength(), 24u);
  EXPECT_EQ(Changes, 1);
}

// Bit and byte indexes count from the top, so SetBit(31) sets the lowest bit and gives 255.0.0.1.
// SetByte(2, 0x0F) gives 255.0.15.0. Both are refused.
TEST_F(NetworkCalculatorTest, BrokenMaskBySingleBitsIsRefusedToo) {
  SetNetwork("10.0.0.1", 8);
  EXPECT_THROW(Calc.GetNetworkMask()->SetBit(31, true), EIdException);
  EXPECT_EQ(Calc.GetNetworkMask()->GetAsString(), "255.0.0.0");
  EXPECT_THROW(Calc.GetNetworkMask()->SetByte(2, 0x0F), EIdException);
  EXPECT_EQ(Calc.GetNetworkMask()->GetAsString(), "255.0.0.0");
  // Each refusal notified once for its restore, so two refusals give 2.
  EXPECT_EQ(Changes, 2);

  // Extending the run of ones bit by bit is accepted, one change each.
  Calc.GetNetworkMask()->SetBit(8, true);
  Calc.GetNetworkMask()->SetBit(9, true);
  EXPECT_EQ(Calc.GetNetworkMaskLength(), 10u);
  EXPECT_EQ(Calc.GetNetworkMask()->GetAsString(), "255.192.0.0");
  EXPECT_EQ(Changes, 4);
}

// At /0 the restore must bring back the all-zero mask and length 0, not a default like /32.
TEST_F(NetworkCalculatorTest, RefusedMaskUnderPrefixZeroRestoresZero) {
  SetNetwork("10.0.0.1", 0);
  EXPECT_THROW(Calc.GetNetworkMask()->SetAsString("0.0.0.1"), EIdException);
  EXPECT_EQ(Calc.GetNetworkMask()->GetAsString(), "0.0.0.0");
  EXPECT_EQ(Calc.GetNetworkMaskLength(), 0u);
  EXPECT_EQ(Changes, 1);
}

// The recording handler stores what it reads during each notification, so the test shows the state
// observers see, not only the end state.
TEST_F(NetworkCalculatorTest, HandlerSeesAConsistentStateAfterEachChange) {
  std::vector<std::pair<uint32_t, std::string>> Seen;
  Calc.SetOnChange([&](TObject*) {
    Seen.emplace_back(Calc.GetNetworkMaskLength(), Calc.GetNetworkMask()->GetAsString());
  });
  Calc.SetNetworkMaskLength(24);
  Calc.GetNetworkMask()->SetAsString("255.255.0.0");
  EXPECT_THROW(Calc.GetNetworkMask()->SetAsString("255.0.255.0"), EIdException);
  using P = std::pair<uint32_t, std::string>;
  // The third entry comes from the refused mask. The handler sees the restored /16, never the
  // broken value.
  EXPECT_EQ(Seen,
            (std::vector<P>{P{24, "255.255.255.0"}, P{16, "255.255.0.0"}, P{16, "255.255.0.0"}}));
}

// A handler's error, raised on every call.
QUORLIN_EXCEPTION_CLASS(EHandlerError, Exception);

// What a change does at 10.1.2.3/24, with the list built, when the list's OnChange raises.
struct TThrowingListCase {
  // Label shown in the trace for this case.
  const char* Name;
  // The change applied while the list's handler raises.
  std::function<void(TIdNetworkCalculator&)> Change;
  const char* Raised;  // the class of the error that comes out
  // Mask expected afterwards: the new value when the change went through, the old one when it was
  // refused.
  const char* Mask;
  // Prefix length expected afterwards, matching Mask.
  uint32_t Length;
  // Network address expected afterwards, the address masked by Mask.
  const char* StartIP;
  // Class expected afterwards. It depends only on the address, so only the address case changes
  // it.
  TNetworkClass Class;
};

// Each change empties a built list, which fires the list's handler. When that handler raises, the
// calculator's values must still agree with one another.
TEST_F(NetworkCalculatorTest, AListHandlerThatRaisesLeavesTheCalculatorConsistent) {
  const TThrowingListCase Cases[] = {
      {"refused mask",
       [](TIdNetworkCalculator& C) { C.GetNetworkMask()->SetAsString("255.0.255.0"); },
       "EIdException", "255.255.255.0", 24, "10.1.2.0", ID_NET_CLASS_A},
      {"mask", [](TIdNetworkCalculator& C) { C.GetNetworkMask()->SetAsString("255.255.0.0"); },
       "EHandlerError", "255.255.0.0", 16, "10.1.0.0", ID_NET_CLASS_A},
      {"prefix length", [](TIdNetworkCalculator& C) { C.SetNetworkMaskLength(16); },
       "EHandlerError", "255.255.0.0", 16, "10.1.0.0", ID_NET_CLASS_A},
      {"address", [](TIdNetworkCalculator& C) { C.GetNetworkAddress()->SetAsString("200.1.1.1"); },
       "EHandlerError", "255.255.255.0", 24, "200.1.1.0", ID_NET_CLASS_C},
  };
  for (const TThrowingListCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    SetNetwork("10.1.2.3", 24);
    TStrings* List = Calc.GetListIP();
    ASSERT_EQ(List->GetCount(), 255);
    // This handler runs when the change empties the list, and it raises each time.
    List->SetOnChange([](TObject*) { throw EHandlerError("the list's handler"); });
    try {
      Case.Change(Calc);
      ADD_FAILURE() << "nothing raised";
    } catch (const Exception& E) {
      EXPECT_STREQ(E.ClassName(), Case.Raised) << E.Message();
      // For a refused mask the refusal error comes out and carries the handler's error as its
      // inner exception. The other cases pass the handler's error straight through.
      if (std::string_view(Case.Raised) == "EIdException") {
        EXPECT_EQ(E.Message(), "Invalid network mask.");
        ASSERT_NE(E.InnerException(), nullptr) << "the handler's error is kept";
        EXPECT_EQ(E.InnerException()->Message(), "the list's handler");
      }
    }
    EXPECT_EQ(Calc.GetNetworkMask()->GetAsString(), Case.Mask);
    EXPECT_EQ(Calc.GetNetworkMaskLength(), Case.Length);
    EXPECT_EQ(Calc.StartIP(), Case.StartIP);
    EXPECT_EQ(Calc.GetNetworkClass(), Case.Class);
    // The list is empty rather than holding lines of the old network.
    EXPECT_EQ(List->GetCount(), 0) << "the list is empty, not stale";
    EXPECT_EQ(Changes, 0) << "OnChange is not told of a change whose list handler raised";
    // With the handler removed the list stays empty until the next read rebuilds it. That read
    // then gives NumIP - 1 lines: 255 for /24 or 65535 for /16.
    List->SetOnChange(nullptr);
    EXPECT_EQ(List->GetCount(), 0);
    EXPECT_EQ(Calc.GetListIP()->GetCount(), static_cast<int32_t>(Calc.NumIP() - 1));
  }
}

// Here it is the calculator's own OnChange that raises, not the list's.
TEST_F(NetworkCalculatorTest, AnOnChangeThatRaisesLeavesTheCalculatorConsistent) {
  SetNetwork("10.1.2.3", 24);
  Calc.SetOnChange([](TObject*) { throw EHandlerError("the calculator's handler"); });
  // The handler's error comes out, but the mask is already applied: the length reads 16
  // afterwards.
  EXPECT_THROW(Calc.GetNetworkMask()->SetAsString("255.255.0.0"), EHandlerError);
  EXPECT_EQ(Calc.GetNetworkMaskLength(), 16u);
  try {
    // The broken mask is refused, and its restore notification raises too. The handler's error
    // then rides along as the inner exception.
    Calc.GetNetworkMask()->SetAsString("255.0.255.0");
    ADD_FAILURE() << "a broken mask was accepted";
  } catch (const EIdException& E) {
    EXPECT_EQ(E.Message(), "Invalid network mask.");
    ASSERT_NE(E.InnerException(), nullptr);
    EXPECT_EQ(E.InnerException()->Message(), "the calculator's handler");
  }
  // The /16 restored before the notification survives the handler's error.
  EXPECT_EQ(Calc.GetNetworkMask()->GetAsString(), "255.255.0.0");
  EXPECT_EQ(Calc.GetNetworkMaskLength(), 16u);
}

// ---------------------------------------------------------------------------------------------
// Notifications

TEST_F(NetworkCalculatorTest, WritesOfTheCurrentValueNotifyNobodyAndKeepTheList) {
  // Each write below repeats a value the calculator already holds, so none may notify or empty the
  // built list.
  SetNetwork("192.168.1.1", 24);
  TStrings* List = Calc.GetListIP();
  ASSERT_EQ(List->GetCount(), 255);

  // Copy sources that hold the current values, for the SetNetworkAddress and SetNetworkMask paths.
  TIpProperty SameAddress, SameMask;
  SameAddress.SetAsString("192.168.1.1");
  SameMask.SetAsString("255.255.255.0");
  const std::pair<const char*, std::function<void()>> Writes[] = {
      {"SetNetworkMaskLength", [&] { Calc.SetNetworkMaskLength(24); }},
      {"NetworkMask.AsString", [&] { Calc.GetNetworkMask()->SetAsString("255.255.255.0"); }},
      {"NetworkMask.AsDoubleWord", [&] { Calc.GetNetworkMask()->SetAsDoubleWord(0xFFFFFF00u); }},
      {"NetworkMask.SetByte", [&] { Calc.GetNetworkMask()->SetByte(3, 0); }},
      {"NetworkMask.SetBit", [&] { Calc.GetNetworkMask()->SetBit(0, true); }},
      {"SetNetworkMask", [&] { Calc.SetNetworkMask(&SameMask); }},
      {"NetworkAddress.AsString", [&] { Calc.GetNetworkAddress()->SetAsString("192.168.1.1"); }},
      {"NetworkAddress.AsBinaryString",
       [&] { Calc.GetNetworkAddress()->SetAsBinaryString("11000000101010000000000100000001"); }},
      {"NetworkAddress.SetByte", [&] { Calc.GetNetworkAddress()->SetByte(0, 192); }},
      {"SetNetworkAddress", [&] { Calc.SetNetworkAddress(&SameAddress); }},
  };
  for (const auto& [Name, Write] : Writes) {
    Write();
    EXPECT_EQ(Changes, 0) << Name;
    EXPECT_EQ(List->GetCount(), 255) << Name << " must keep the built list";
  }
  // No write replaced the list object either.
  EXPECT_EQ(Calc.GetListIP(), List);
}

// An address change keeps the mask as it is and empties the list for a rebuild.
TEST_F(NetworkCalculatorTest, AddressChangeKeepsTheMaskAndEmptiesTheList) {
  SetNetwork("192.168.1.1", 24);
  TStrings* List = Calc.GetListIP();
  ASSERT_EQ(List->GetCount(), 255);

  Calc.GetNetworkAddress()->SetAsString("10.1.2.3");
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Calc.GetNetworkMaskLength(), 24u);
  EXPECT_EQ(Calc.GetNetworkMask()->GetAsString(), "255.255.255.0");
  EXPECT_EQ(List->GetCount(), 0);
  // The class is taken from the new address: first octet 10 is class A.
  EXPECT_EQ(Calc.GetNetworkClass(), ID_NET_CLASS_A);

  // Rebuilt for the new network on the next read, in the same list object.
  EXPECT_EQ(Calc.GetListIP(), List);
  ASSERT_EQ(List->GetCount(), 255);
  EXPECT_EQ(List->GetStrings(0), "10.1.2.1");
  EXPECT_EQ(List->GetStrings(254), "10.1.2.255");

  // A single-bit change of the address is a change too.
  Calc.GetNetworkAddress()->SetBit(31, false);  // 10.1.2.2
  EXPECT_EQ(Changes, 2);
  EXPECT_EQ(List->GetCount(), 0);
}

// /24 to /25 halves the network to 128 addresses. The rebuilt list has 127 lines.
TEST_F(NetworkCalculatorTest, MaskChangeEmptiesTheList) {
  SetNetwork("192.168.1.1", 24);
  TStrings* List = Calc.GetListIP();
  ASSERT_EQ(List->GetCount(), 255);
  Calc.SetNetworkMaskLength(25);
  EXPECT_EQ(List->GetCount(), 0);
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Calc.GetListIP()->GetCount(), 127);
}

// /28 gives 16 addresses and 15 lines. Building them calls no OnGenIPList handler.
TEST_F(NetworkCalculatorTest, OnGenIPListIsStoredButNeverCalled) {
  int GenCalls = 0;
  Calc.SetOnGenIPList([&](TObject*) { ++GenCalls; });
  EXPECT_TRUE(Calc.GetOnGenIPList());
  SetNetwork("192.168.1.1", 28);
  EXPECT_EQ(Calc.GetListIP()->GetCount(), 15);
  EXPECT_EQ(GenCalls, 0);
}

// The address is copied, so the calculator keeps its own object and value.
TEST_F(NetworkCalculatorTest, SetNetworkAddressCopiesAndNeverTakesTheValueOver) {
  auto Source = std::make_unique<TIpProperty>();
  Source->SetAsString("172.20.1.2");
  Calc.SetNetworkAddress(Source.get());
  EXPECT_EQ(Changes, 1);
  EXPECT_NE(Calc.GetNetworkAddress(), Source.get());
  EXPECT_EQ(Calc.GetNetworkAddress()->GetAsString(), "172.20.1.2");
  EXPECT_EQ(Calc.GetNetworkClass(), ID_NET_CLASS_B);

  // Later writes to the source, and freeing it, leave the copied address unchanged.
  Source->SetAsString("1.1.1.1");
  EXPECT_EQ(Calc.GetNetworkAddress()->GetAsString(), "172.20.1.2");
  Source.reset();  // the caller still owns and frees its value
  EXPECT_EQ(Calc.GetNetworkAddress()->GetAsString(), "172.20.1.2");
}

// Both setters take any TPersistent, but they raise EConvertError for a non-address class and for
// null.
TEST_F(NetworkCalculatorTest, SetNetworkAddressAndMaskRefuseOtherClasses) {
  SetNetwork("192.168.1.1", 24);
  TStringList NotAnAddress;
  struct {
    const char* Name;
    std::function<void(const TPersistent*)> Set;
  } const Setters[] = {
      {"SetNetworkAddress", [&](const TPersistent* V) { Calc.SetNetworkAddress(V); }},
      {"SetNetworkMask", [&](const TPersistent* V) { Calc.SetNetworkMask(V); }},
  };
  for (const auto& S : Setters) {
    try {
      S.Set(&NotAnAddress);
      ADD_FAILURE() << S.Name << " accepted a TStringList";
    } catch (const EConvertError& E) {
      EXPECT_EQ(E.Message(), "Cannot assign a TStringList to a TIpProperty") << S.Name;
    }
    try {
      // Null is refused with its own message, which names nil.
      S.Set(nullptr);
      ADD_FAILURE() << S.Name << " accepted nil";
    } catch (const EConvertError& E) {
      EXPECT_EQ(E.Message(), "Cannot assign a nil to a TIpProperty") << S.Name;
    }
  }
  EXPECT_EQ(Calc.GetNetworkAddress()->GetAsString(), "192.168.1.1");
  EXPECT_EQ(Calc.GetNetworkMask()->GetAsString(), "255.255.255.0");
  EXPECT_EQ(Calc.GetNetworkMaskLength(), 24u);
  // The refused sources changed nothing and notified nobody.
  EXPECT_EQ(Changes, 0);
}

// Text with three parts, or with an octet of 256, is refused before anything is stored, so no
// notification follows.
TEST_F(NetworkCalculatorTest, RefusedAddressTextChangesNothing) {
  SetNetwork("192.168.1.1", 24);
  EXPECT_THROW(Calc.GetNetworkAddress()->SetAsString("192.168.1"), EIdException);
  EXPECT_THROW(Calc.GetNetworkMask()->SetAsString("255.255.256.0"), EIdException);
  EXPECT_EQ(Calc.GetNetworkAddress()->GetAsString(), "192.168.1.1");
  EXPECT_EQ(Calc.GetNetworkMask()->GetAsString(), "255.255.255.0");
  EXPECT_EQ(Changes, 0);
}

// ---------------------------------------------------------------------------------------------
// Derived values

struct NetworkCase {
  // The address as set, before any masking.
  const char* Address;
  // Prefix length, from 0 to 32.
  uint32_t Length;
  // 64-bit because /0 counts 2^32 addresses, one more than uint32_t can hold.
  uint64_t NumIP;
  // The network address: Address masked by the prefix.
  const char* StartIP;
  // The broadcast address: the network address with every host bit set.
  const char* EndIP;
  // Class taken from the first octet of Address.
  TNetworkClass Class;
  // Routability of Address itself, not of the network address.
  bool Routable;
};

// Cases print as address/length.
void PrintTo(const NetworkCase& C, std::ostream* Os) { *Os << C.Address << "/" << C.Length; }

class DerivedValues : public NetworkCalculatorTest,
                      public ::testing::WithParamInterface<NetworkCase> {};

// Each case is set up twice, address then length and length then address, and both orders must
// give the same facts.
TEST_P(DerivedValues, FollowFromAddressAndMask) {
  const NetworkCase& C = GetParam();
  // Either order of setting works: the facts are computed when read.
  for (bool AddressFirst : {true, false}) {
    SCOPED_TRACE(AddressFirst ? "address first" : "length first");
    TIdNetworkCalculator N(nullptr);
    if (AddressFirst) N.GetNetworkAddress()->SetAsString(C.Address);
    N.SetNetworkMaskLength(C.Length);
    if (!AddressFirst) N.GetNetworkAddress()->SetAsString(C.Address);

    EXPECT_EQ(N.NumIP(), C.NumIP);
    EXPECT_EQ(N.StartIP(), C.StartIP);
    EXPECT_EQ(N.EndIP(), C.EndIP);
    EXPECT_EQ(N.GetNetworkClass(), C.Class);
    // sClasses indexed by the class gives its letter, matching GetNetworkClassAsString.
    EXPECT_EQ(N.GetNetworkClassAsString(), sClasses[C.Class]);
    EXPECT_EQ(N.GetIsAddressRoutable(), C.Routable);
    EXPECT_EQ(N.GetNetworkAddress()->GetAsString(), C.Address) << "the address is kept as set";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Networks, DerivedValues,
    ::testing::Values(
        NetworkCase{"0.0.0.0", 32, 1, "0.0.0.0", "0.0.0.0", ID_NET_CLASS_A, true},
        NetworkCase{"192.168.1.1", 24, 256, "192.168.1.0", "192.168.1.255", ID_NET_CLASS_C, false},
        NetworkCase{"192.168.1.1", 30, 4, "192.168.1.0", "192.168.1.3", ID_NET_CLASS_C, false},
        NetworkCase{"192.168.1.5", 31, 2, "192.168.1.4", "192.168.1.5", ID_NET_CLASS_C, false},
        NetworkCase{"8.8.8.8", 32, 1, "8.8.8.8", "8.8.8.8", ID_NET_CLASS_A, true},
        NetworkCase{"10.20.30.40", 8, 16777216, "10.0.0.0", "10.255.255.255", ID_NET_CLASS_A,
                    false},
        NetworkCase{"172.31.255.1", 12, 1048576, "172.16.0.0", "172.31.255.255", ID_NET_CLASS_B,
                    false},
        NetworkCase{"172.16.0.0", 16, 65536, "172.16.0.0", "172.16.255.255", ID_NET_CLASS_B, false},
        NetworkCase{"172.15.0.1", 16, 65536, "172.15.0.0", "172.15.255.255", ID_NET_CLASS_B, true},
        NetworkCase{"172.32.0.1", 16, 65536, "172.32.0.0", "172.32.255.255", ID_NET_CLASS_B, true},
        NetworkCase{"192.169.0.1", 16, 65536, "192.169.0.0", "192.169.255.255", ID_NET_CLASS_C,
                    true},
        NetworkCase{"192.168.255.255", 16, 65536, "192.168.0.0", "192.168.255.255", ID_NET_CLASS_C,
                    false},
        NetworkCase{"10.255.255.255", 9, 8388608, "10.128.0.0", "10.255.255.255", ID_NET_CLASS_A,
                    false},
        // Routability looks at the address as set, not at the network address.
        NetworkCase{"11.0.0.1", 7, 33554432, "10.0.0.0", "11.255.255.255", ID_NET_CLASS_A, true},
        NetworkCase{"172.16.0.1", 11, 2097152, "172.0.0.0", "172.31.255.255", ID_NET_CLASS_B,
                    false},
        NetworkCase{"192.168.1.1", 8, 16777216, "192.0.0.0", "192.255.255.255", ID_NET_CLASS_C,
                    false},
        // The broadcast address of the last networks reaches the top of the address space.
        NetworkCase{"255.255.255.254", 31, 2, "255.255.255.254", "255.255.255.255", ID_NET_CLASS_E,
                    true},
        NetworkCase{"200.1.2.3", 1, 2147483648u, "128.0.0.0", "255.255.255.255", ID_NET_CLASS_C,
                    true},
        NetworkCase{"100.1.2.3", 1, 2147483648u, "0.0.0.0", "127.255.255.255", ID_NET_CLASS_A,
                    true},
        NetworkCase{"200.1.2.3", 0, 4294967296u, "0.0.0.0", "255.255.255.255", ID_NET_CLASS_C,
                    true},
        NetworkCase{"10.0.0.1", 0, 4294967296u, "0.0.0.0", "255.255.255.255", ID_NET_CLASS_A,
                    false}));

// Writing the all-zero mask directly also gives length 0 and the full 2^32 count, the same as
// SetNetworkMaskLength(0).
TEST_F(NetworkCalculatorTest, PrefixZeroThroughTheMaskCountsTheWholeAddressSpace) {
  Calc.GetNetworkMask()->SetAsString("0.0.0.0");
  EXPECT_EQ(Calc.GetNetworkMaskLength(), 0u);
  EXPECT_EQ(Calc.NumIP(), uint64_t{4294967296});
  EXPECT_EQ(Calc.StartIP(), "0.0.0.0");
  EXPECT_EQ(Calc.EndIP(), "255.255.255.255");
  // With no network bits, even the top address is inside.
  EXPECT_TRUE(Calc.IsAddressInNetwork("255.255.255.255"));
}

// One membership case.
struct MembershipCase {
  // Address that, with Length, sets up the network.
  const char* Network;
  // Prefix length of the network.
  uint32_t Length;
  // Address whose membership is queried.
  const char* Address;
  // Whether Address lies inside the network.
  bool Inside;
};

// Prints a case as "address in network/length".
void PrintTo(const MembershipCase& C, std::ostream* Os) {
  *Os << C.Address << " in " << C.Network << "/" << C.Length;
}

class AddressInNetwork : public NetworkCalculatorTest,
                         public ::testing::WithParamInterface<MembershipCase> {};

// Membership compares the query address with the network address under the mask, and it must
// change nothing.
TEST_P(AddressInNetwork, ComparesTheNetworkParts) {
  SetNetwork(GetParam().Network, GetParam().Length);
  EXPECT_EQ(Calc.IsAddressInNetwork(GetParam().Address), GetParam().Inside);
  EXPECT_EQ(Changes, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AddressInNetwork,
    ::testing::Values(MembershipCase{"192.168.1.1", 24, "192.168.1.77", true},
                      MembershipCase{"192.168.1.1", 24, "192.168.2.1", false},
                      MembershipCase{"192.168.1.1", 24, "192.168.1.0", true},
                      MembershipCase{"192.168.1.1", 24, "192.168.1.255", true},
                      MembershipCase{"192.168.1.1", 24, "192.168.0.255", false},
                      MembershipCase{"192.168.1.1", 24, " 192 . 168.1.077", true},
                      MembershipCase{"8.8.8.8", 32, "8.8.8.8", true},
                      MembershipCase{"8.8.8.8", 32, "8.8.8.9", false},
                      MembershipCase{"10.20.30.40", 8, "10.255.0.1", true},
                      MembershipCase{"10.20.30.40", 8, "11.0.0.0", false},
                      MembershipCase{"200.1.2.3", 1, "128.0.0.0", true},
                      MembershipCase{"200.1.2.3", 1, "127.255.255.255", false},
                      MembershipCase{"200.1.2.3", 0, "1.2.3.4", true}));

// Text that does not parse raises EIdException with the text in its message.
TEST_F(NetworkCalculatorTest, AddressInNetworkPassesStrToIPFailuresOn) {
  SetNetwork("192.168.1.1", 24);
  try {
    Calc.IsAddressInNetwork("192.168.1");
    FAIL() << "accepted 192.168.1";
  } catch (const EIdException& E) {
    EXPECT_EQ(E.Message(), "The string 192.168.1 does not translate into a valid IP.");
    // A three-part address keeps the parser's EConvertError as the inner exception. An octet of
    // 256 raises with no inner exception.
    EXPECT_NE(dynamic_cast<const EConvertError*>(E.InnerException()), nullptr);
  }
  try {
    Calc.IsAddressInNetwork("192.168.1.256");
    FAIL() << "accepted 192.168.1.256";
  } catch (const EIdException& E) {
    EXPECT_EQ(E.Message(), "The string 192.168.1.256 does not translate into a valid IP.");
    EXPECT_EQ(E.InnerException(), nullptr);
  }
  EXPECT_EQ(Changes, 0);
}

// An address and the class its first octet gives.
struct ClassCase {
  // The address written before the class is read.
  const char* Address;
  // The class expected for Address.
  TNetworkClass Class;
};

// First-octet bounds: A 0–127, B 128–191, C 192–223, D 224–239, E 240–255. Both ends of each range
// are checked.
TEST_F(NetworkCalculatorTest, ClassBoundaries) {
  const ClassCase Cases[] = {
      {"0.0.0.0", ID_NET_CLASS_A},   {"127.255.255.255", ID_NET_CLASS_A},
      {"128.0.0.0", ID_NET_CLASS_B}, {"191.255.255.255", ID_NET_CLASS_B},
      {"192.0.0.0", ID_NET_CLASS_C}, {"223.255.255.255", ID_NET_CLASS_C},
      {"224.0.0.0", ID_NET_CLASS_D}, {"239.255.255.255", ID_NET_CLASS_D},
      {"240.0.0.0", ID_NET_CLASS_E}, {"255.255.255.255", ID_NET_CLASS_E},
  };
  // Indexed by the class value, so A to E must map to 0 to 4.
  const char* const Letters = "ABCDE";
  // Forwards and then backwards, so that every class is reached from both neighbours.
  for (int Pass = 0; Pass < 2; ++Pass) {
    for (size_t K = 0; K < std::size(Cases); ++K) {
      // The second pass walks the table from the last entry to the first.
      const ClassCase& C = Cases[Pass == 0 ? K : std::size(Cases) - 1 - K];
      Calc.GetNetworkAddress()->SetAsString(C.Address);
      EXPECT_EQ(Calc.GetNetworkClass(), C.Class) << C.Address;
      EXPECT_EQ(Calc.GetNetworkClassAsString(), std::string(1, Letters[C.Class])) << C.Address;
    }
  }
}

// SetBit(0) is the top bit. Clearing it in 230 (11100110) leaves 01100110, which is 102.
TEST_F(NetworkCalculatorTest, ClassFollowsBitLevelAddressWrites) {
  Calc.GetNetworkAddress()->SetBit(0, true);  // 128.0.0.0
  EXPECT_EQ(Calc.GetNetworkClass(), ID_NET_CLASS_B);
  Calc.GetNetworkAddress()->SetBit(1, true);  // 192.0.0.0
  EXPECT_EQ(Calc.GetNetworkClass(), ID_NET_CLASS_C);
  Calc.GetNetworkAddress()->SetByte(0, 230);
  EXPECT_EQ(Calc.GetNetworkClass(), ID_NET_CLASS_D);
  Calc.GetNetworkAddress()->SetBit(0, false);  // 102.0.0.0
  EXPECT_EQ(Calc.GetNetworkClass(), ID_NET_CLASS_A);
  // Each of the four bit or byte writes changed the address, so each notified once.
  EXPECT_EQ(Changes, 4);
}

// ---------------------------------------------------------------------------------------------
// ListIP

TEST_F(NetworkCalculatorTest, ListOfSlash24) {
  SetNetwork("192.168.1.1", 24);
  const std::vector<std::string> L = Lines();
  ASSERT_EQ(L.size(), 255u);
  for (size_t I = 0; I < L.size(); ++I) {
    ASSERT_EQ(L[I], "192.168.1." + std::to_string(I + 1));
  }
  EXPECT_EQ(L.back(), Calc.EndIP());
  EXPECT_EQ(Changes, 0) << "reading the list is no change";
}

TEST_F(NetworkCalculatorTest, ListsOfSmallNetworks) {
  SetNetwork("192.168.1.1", 30);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"192.168.1.1", "192.168.1.2", "192.168.1.3"}));
  SetNetwork("192.168.1.5", 31);
  EXPECT_EQ(Lines(), std::vector<std::string>{"192.168.1.5"});
  SetNetwork("8.8.8.8", 32);
  EXPECT_TRUE(Lines().empty());
  SetNetwork("255.255.255.254", 31);
  EXPECT_EQ(Lines(), std::vector<std::string>{"255.255.255.255"});
}

TEST_F(NetworkCalculatorTest, ListOfSlash16RunsAcrossOctets) {
  SetNetwork("10.9.200.7", 16);
  TStrings* List = Calc.GetListIP();
  ASSERT_EQ(List->GetCount(), 65535);
  EXPECT_EQ(List->GetStrings(0), "10.9.0.1");
  EXPECT_EQ(List->GetStrings(254), "10.9.0.255");
  EXPECT_EQ(List->GetStrings(255), "10.9.1.0");
  EXPECT_EQ(List->GetStrings(65534), "10.9.255.255");
  // Every line, across the list's storage blocks of a few thousand lines each.
  for (int32_t I = 0; I < List->GetCount(); ++I) {
    const int32_t Host = I + 1;
    ASSERT_EQ(List->GetStrings(I),
              "10.9." + std::to_string(Host / 256) + "." + std::to_string(Host % 256))
        << I;
  }
}

// The list's handler counts notifications across a build.
TEST_F(NetworkCalculatorTest, ListIsBuiltInsideOneUpdateBracket) {
  TStrings* List = Calc.GetListIP();  // empty for /32
  int ListChanges = 0;
  List->SetOnChange([&](TObject* Sender) {
    EXPECT_EQ(Sender, List);
    ++ListChanges;
  });
  SetNetwork("192.168.1.1", 24);
  const int Before = ListChanges;  // clearing an empty list is no change
  EXPECT_EQ(Calc.GetListIP()->GetCount(), 255);
  // 255 lines are added in one build, yet the list notifies only once.
  EXPECT_EQ(ListChanges, Before + 1) << "observers are told once per build, not per line";
  Calc.GetListIP();
  // A second read of a current list does not rebuild it, so the count stays.
  EXPECT_EQ(ListChanges, Before + 1) << "a current list is not rebuilt";
}

// At design time a list of up to 1024 addresses is still built. /22 gives 1024 addresses and 1023
// lines.
TEST_F(NetworkCalculatorTest, DesignTimeListsUpTo1024Addresses) {
  Calc.SetDesigning(true);
  EXPECT_TRUE(Calc.IsDesignTime());
  SetNetwork("10.0.0.1", 22);
  TStrings* List = Calc.GetListIP();
  ASSERT_EQ(List->GetCount(), 1023);
  EXPECT_EQ(List->GetStrings(0), "10.0.0.1");
  EXPECT_EQ(List->GetStrings(1022), "10.0.3.255");
}

// A prefix length whose network is too big to list at design time, and the address count its
// message must show.
struct DesignTimeCase {
  // The prefix length to set.
  uint32_t Length;
  // The address count as text, as it appears in the message.
  const char* Count;
};

// Prints a case as /length.
void PrintTo(const DesignTimeCase& C, std::ostream* Os) { *Os << "/" << C.Length; }

class DesignTimeMessage : public NetworkCalculatorTest,
                          public ::testing::WithParamInterface<DesignTimeCase> {};

// Above 1024 addresses, the design-time list holds one line naming the count instead of the
// addresses. /21 names 2048, and /0 names 4294967296.
TEST_P(DesignTimeMessage, ReplacesTheListOfMoreThan1024Addresses) {
  Calc.SetDesigning(true);
  SetNetwork("10.0.0.1", GetParam().Length);
  TStrings* List = Calc.GetListIP();
  ASSERT_EQ(List->GetCount(), 1);
  EXPECT_EQ(List->GetStrings(0), std::string("There is too many IP addresses in the specified "
                                             "range (") +
                                     GetParam().Count + ") to be displayed at design time.");
}

// The lengths run from /21, whose 2048 addresses are the smallest count over the limit, down to
// /0, the whole space.
INSTANTIATE_TEST_SUITE_P(Lengths, DesignTimeMessage,
                         ::testing::Values(DesignTimeCase{21, "2048"},
                                           DesignTimeCase{8, "16777216"},
                                           DesignTimeCase{1, "2147483648"},
                                           DesignTimeCase{0, "4294967296"}));

// A calculator created under a designing owner reports design time without its own SetDesigning
// call.
TEST(NetworkCalculatorDesignTest, CalculatorOfADesigningOwnerIsDesigning) {
  TComponent Owner(nullptr);
  Owner.SetDesigning(true);
  // Owner holds the calculator and frees it when Owner is destroyed, so no delete is needed.
  auto* Calc = new TIdNetworkCalculator(&Owner);
  EXPECT_TRUE(Calc->IsDesignTime());
  Calc->SetNetworkMaskLength(21);
  ASSERT_EQ(Calc->GetListIP()->GetCount(), 1);
  // The single line is the design-time message, found by its count of 2048.
  EXPECT_NE(Calc->GetListIP()->GetStrings(0).View().find("(2048)"), std::string::npos);
}

// A prefix length whose list cannot be built, and the text of the error the build raises.
struct CapacityCase {
  // The prefix length to set.
  uint32_t Length;
  // The full EStringListError message expected.
  const char* Message;
};

// Prints a case as /length.
void PrintTo(const CapacityCase& C, std::ostream* Os) { *Os << "/" << C.Length; }

class ListCapacityError : public NetworkCalculatorTest,
                          public ::testing::WithParamInterface<CapacityCase> {};

// At /1 and /0 the list raises EStringListError instead of growing. The list stays empty, and it
// notifies at most once.
TEST_P(ListCapacityError, LeavesTheListEmptyAndItsBracketClosed) {
  TStrings* List = Calc.GetListIP();
  int ListChanges = 0;
  List->SetOnChange([&](TObject*) { ++ListChanges; });
  SetNetwork("200.1.2.3", GetParam().Length);

  // The second read fails the same way, so a failed build leaves no state that changes the
  // outcome.
  for (int Attempt = 0; Attempt < 2; ++Attempt) {
    try {
      Calc.GetListIP();
      ADD_FAILURE() << "the list accepted " << Calc.NumIP() << " lines";
    } catch (const EStringListError& E) {
      EXPECT_STREQ(E.ClassName(), "EStringListError");
      EXPECT_EQ(E.Message(), GetParam().Message);
    }
    EXPECT_EQ(List->GetCount(), 0);
    EXPECT_LE(ListChanges, 1) << "nothing was listed, so at most one (empty) notification";
  }

  // The bracket was closed: the next build tells the observers again, once.
  ListChanges = 0;
  // /30 gives 3 lines. That build notifies the list exactly once, which shows the earlier failure
  // left the update bracket closed.
  Calc.SetNetworkMaskLength(30);
  EXPECT_EQ(Calc.GetListIP()->GetCount(), 3);
  EXPECT_EQ(ListChanges, 1);
  EXPECT_EQ(Changes, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, ListCapacityError,
    ::testing::Values(CapacityCase{1, "List capacity out of bounds (-2147483648)"},
                      CapacityCase{0, "List capacity out of bounds (4294967296)"}));

// /0 set through the mask fails the list the same way. At design time the same network gives the
// message line instead of raising.
TEST_F(NetworkCalculatorTest, PrefixZeroThroughTheMaskIsRefusedByTheListToo) {
  Calc.GetNetworkMask()->SetAsString("0.0.0.0");
  try {
    Calc.GetListIP();
    FAIL() << "the list accepted 4294967296 lines";
  } catch (const EStringListError& E) {
    EXPECT_EQ(E.Message(), "List capacity out of bounds (4294967296)");
  }
  Calc.SetDesigning(true);
  ASSERT_EQ(Calc.GetListIP()->GetCount(), 1);
  EXPECT_EQ(Calc.GetListIP()->GetStrings(0),
            "There is too many IP addresses in the specified range (4294967296) to be displayed "
            "at design time.");
}

// ---------------------------------------------------------------------------------------------
// Property table

TEST(NetworkCalculatorPropertiesTest, PublishedPropertiesFollowTheComponentOnes) {
  // The names come out in table order. Only Name is not marked stored.
  TIdNetworkCalculator Calc(nullptr);
  const TPropList& Props = Calc.GetPropList();
  std::vector<std::string> Names;
  std::vector<std::string> Stored;
  Props.ForEach([&](const TPropInfo& P) {
    Names.emplace_back(P.Name);
    if (P.Stored) Stored.emplace_back(P.Name);
  });
  // Public properties (ListIP, NetworkClass, IsAddressRoutable) are not published.
  EXPECT_EQ(Names, (std::vector<std::string>{"Name", "Tag", "NetworkAddress", "NetworkMask",
                                             "NetworkMaskLength", "OnGenIPList", "OnChange"}));
  // The name is written in a stored object's header line, not as a property.
  EXPECT_EQ(Stored, (std::vector<std::string>{"Tag", "NetworkAddress", "NetworkMask",
                                              "NetworkMaskLength", "OnGenIPList", "OnChange"}));
}

// Each entry in the property table reads and writes the calculator it is given.
TEST(NetworkCalculatorPropertiesTest, TheTableReachesTheLiveCalculator) {
  TIdNetworkCalculator Calc(nullptr);
  const TPropList& Props = Calc.GetPropList();
  // The owned values themselves, so that a dotted path writes into them; through a const
  // calculator only for reading.
  EXPECT_EQ(Props.Find("NetworkAddress")->GetObject(Calc), Calc.GetNetworkAddress());
  // Lookup ignores case, so "networkmask" finds NetworkMask.
  EXPECT_EQ(Props.Find("networkmask")->GetObject(Calc), Calc.GetNetworkMask());  // any case
  EXPECT_EQ(Props.Find("NetworkAddress")->GetConstObject(std::as_const(Calc)),
            std::as_const(Calc).GetNetworkAddress());
  EXPECT_EQ(Props.Find("NetworkMask")->GetConstObject(std::as_const(Calc)),
            std::as_const(Calc).GetNetworkMask());

  // The prefix length goes through its setter, and is stored only away from its default.
  const TPropInfo* Length = Props.Find("NetworkMaskLength");
  // The prefix length has a default, and a fresh calculator holds it.
  ASSERT_TRUE(Length->HasDefault);
  EXPECT_EQ(Length->Default, Length->GetOrd(Calc));
  // SetOrd goes through SetNetworkMaskLength, so the mask follows: 24 gives 255.255.255.0.
  Length->SetOrd(Calc, 24);
  EXPECT_EQ(Calc.GetNetworkMask()->GetAsString(), "255.255.255.0");
  EXPECT_EQ(Length->GetOrd(Calc), 24);

  // Each event tells its own handler apart.
  Calc.SetOnChange([](TObject*) {});
  // IsHandlerSet checks only the handler of the named event.
  EXPECT_TRUE(Props.Find("OnChange")->IsHandlerSet(Calc));
  EXPECT_FALSE(Props.Find("OnGenIPList")->IsHandlerSet(Calc));
  Calc.SetOnGenIPList([](TObject*) {});
  EXPECT_TRUE(Props.Find("OnGenIPList")->IsHandlerSet(Calc));
}

// ---------------------------------------------------------------------------------------------
// Descendants

// A descendant that sets its own start values in its constructor, which runs after the
// calculator's InitComponent.
class TSlash24Calculator : public TIdNetworkCalculator {
 public:
  // This runs after the base constructor, so the calculator is complete when the length is set.
  explicit TSlash24Calculator(TComponent* AOwner) : TIdNetworkCalculator(AOwner) {
    SetNetworkMaskLength(24);
  }
};

TEST(NetworkCalculatorDescendantTest, ADescendantBuildsOnAFullyInitialisedCalculator) {
  TSlash24Calculator Calc(nullptr);
  EXPECT_EQ(Calc.GetNetworkMaskLength(), 24u);
  EXPECT_EQ(Calc.GetNetworkMask()->GetAsString(), "255.255.255.0");
  EXPECT_EQ(Calc.GetNetworkAddress()->GetAsString(), "0.0.0.0");
  EXPECT_EQ(Calc.GetListIP()->GetCount(), 255);
}

// ---------------------------------------------------------------------------------------------
// Ownership

// A calculator that reports its destruction.
class TTrackedCalculator : public TIdNetworkCalculator {
 public:
  // Destroyed points at a flag the destructor sets, so a test can see the object was freed.
  TTrackedCalculator(TComponent* AOwner, bool* Destroyed)
      : TIdNetworkCalculator(AOwner), FDestroyed(Destroyed) {}
  // Sets the caller's flag during destruction.
  ~TTrackedCalculator() override { *FDestroyed = true; }

 private:
  // Flag set on destruction. The caller owns it, and it must outlive this object.
  bool* FDestroyed;
};

// Leaving the scope destroys Owner, which frees the calculator it holds.
TEST(NetworkCalculatorOwnershipTest, DestroyedWithItsOwner) {
  bool Destroyed = false;
  int Changes = 0;
  {
    TComponent Owner(nullptr);
    // Passing the owner registers the calculator in the owner's component list.
    auto* Calc = new TTrackedCalculator(&Owner, &Destroyed);
    EXPECT_EQ(Calc->GetOwner(), &Owner);
    ASSERT_EQ(Owner.GetComponentCount(), 1);
    EXPECT_EQ(Owner.GetComponents(0), Calc);
    Calc->SetOnChange([&](TObject*) { ++Changes; });
    Calc->GetNetworkAddress()->SetAsString("10.0.0.1");
    Calc->SetNetworkMaskLength(24);
    ASSERT_EQ(Calc->GetListIP()->GetCount(), 255);
    // Changes is cleared so that any notification during destruction would show.
    Changes = 0;
  }
  EXPECT_TRUE(Destroyed);
  EXPECT_EQ(Changes, 0) << "destruction notifies nobody";
}

// Deleting the calculator first removes it from its owner, so the owner will not free it again.
TEST(NetworkCalculatorOwnershipTest, FreedBeforeItsOwnerLeavesTheOwner) {
  bool Destroyed = false;
  TComponent Owner(nullptr);
  auto* Calc = new TTrackedCalculator(&Owner, &Destroyed);
  ASSERT_EQ(Owner.GetComponentCount(), 1);
  delete Calc;
  EXPECT_TRUE(Destroyed);
  EXPECT_EQ(Owner.GetComponentCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// A handler that clears or replaces its own OnChange, or destroys the calculator, while it runs:
// for OnChange after each kind of change, and for the address list's OnChange, which runs when
// the list is built and when a change empties it. The closure is too large to sit inside the
// std::function and reads its own state after the act, so a closure or calculator destroyed
// under it shows in the sanitizer build.

enum class TCalcAct { ClearItself, ReplaceItself, DestroyCalculator };

// A labelled change to run while an OnChange handler acts.
struct TCalcChange {
  // Label shown in the trace.
  const char* Name;
  // The change to apply. Each notifies once, and the refused mask then raises.
  std::function<void(TIdNetworkCalculator&)> Change;  // notifies once, maybe then raises
};

// Built fresh for each call, so each loop works on its own copies of the closures.
std::vector<TCalcChange> CalcChanges() {
  return {
      {"prefix length", [](TIdNetworkCalculator& C) { C.SetNetworkMaskLength(24); }},
      {"address", [](TIdNetworkCalculator& C) { C.GetNetworkAddress()->SetAsString("10.1.2.3"); }},
      {"mask", [](TIdNetworkCalculator& C) { C.GetNetworkMask()->SetAsString("255.255.0.0"); }},
      {"refused mask",  // notifies for the restored mask, then raises
       [](TIdNetworkCalculator& C) {
         // EXPECT_THROW keeps the refusal from escaping Change, so the loop goes on.
         EXPECT_THROW(C.GetNetworkMask()->SetAsString("255.0.255.0"), EIdException);
       }},
  };
}

// What a handler saw, and how often its replacement ran.
struct TCalcHandler {
  // Copy of Tag written after the handler's act, proving the handler reached its end.
  std::string Seen;
  // How many times the replacement handler ran.
  int Replacement = 0;
  // 64 characters long, which makes the closure that copies it large.
  const std::string Tag = std::string(64, 't');
};

// Each change is combined with each act, twelve runs in all.
TEST(NetworkCalculatorEventTest, OnChangeMayClearReplaceItselfOrDestroyTheCalculator) {
  for (const TCalcChange& Step : CalcChanges()) {
    for (const TCalcAct Act :
         {TCalcAct::ClearItself, TCalcAct::ReplaceItself, TCalcAct::DestroyCalculator}) {
      SCOPED_TRACE(std::string(Step.Name) + " act " + std::to_string(static_cast<int>(Act)));
      // Owner is captured by reference, so the handler can reset it and free the calculator
      // mid-notification.
      auto Owner = std::make_unique<TIdNetworkCalculator>(nullptr);
      TIdNetworkCalculator* Calc = Owner.get();
      // The /16 is set before the handler is installed, so this notification is not counted.
      if (std::string_view(Step.Name) == "refused mask") Calc->SetNetworkMaskLength(16);
      TCalcHandler H;
      // The handler reads its copied Tag after the act, so it would read from a freed closure if
      // clearing or replacing freed it.
      Calc->SetOnChange([Tag = H.Tag, Act, Calc, &Owner, &H](TObject* Sender) {
        EXPECT_EQ(Sender, Calc);
        if (Act == TCalcAct::ClearItself) Calc->SetOnChange(nullptr);
        if (Act == TCalcAct::ReplaceItself) {
          Calc->SetOnChange([&H](TObject*) { ++H.Replacement; });
        }
        if (Act == TCalcAct::DestroyCalculator) Owner.reset();
        H.Seen = Tag;
      });
      Step.Change(*Calc);
      // Seen equals Tag only if the handler ran past its act.
      EXPECT_EQ(H.Seen, H.Tag);
      if (Act == TCalcAct::DestroyCalculator) {
        EXPECT_EQ(Owner, nullptr);
        continue;
      }
      // A further change shows the effect of the act. After clearing nobody runs. After replacing
      // the replacement runs once.
      Calc->SetNetworkMaskLength(8);
      EXPECT_EQ(H.Replacement, Act == TCalcAct::ReplaceItself ? 1 : 0);
    }
  }
}

// The list's handler destroys the calculator when it fires. It fires either while the list is
// being built or while a change empties a built list.
TEST(NetworkCalculatorEventTest, TheListsOnChangeMayDestroyTheCalculator) {
  // The handler is set on the list while it is built (a /32 has no lines to list) or once it
  // is built; then the list is built, or emptied by a change of the address or the mask.
  const std::vector<std::pair<TCalcChange, bool>> Steps = {
      {{"GetListIP",
        [](TIdNetworkCalculator& C) {
          C.SetNetworkMaskLength(24);
          // The calculator is gone by the time the build returns, and GetListIP reports that by
          // returning null.
          EXPECT_EQ(C.GetListIP(), nullptr);
        }},
       /*ListBuilt=*/false},
      {{"design-time GetListIP",
        [](TIdNetworkCalculator& C) {
          C.SetNetworkMaskLength(8);
          C.SetDesigning(true);
          EXPECT_EQ(C.GetListIP(), nullptr);
        }},
       false},
      {{"address", [](TIdNetworkCalculator& C) { C.GetNetworkAddress()->SetAsString("10.9.0.0"); }},
       true},
      {{"prefix length", [](TIdNetworkCalculator& C) { C.SetNetworkMaskLength(28); }}, true},
      {{"mask", [](TIdNetworkCalculator& C) { C.GetNetworkMask()->SetAsString("255.0.0.0"); }},
       true},
  };
  for (const auto& [Step, ListBuilt] : Steps) {
    SCOPED_TRACE(Step.Name);
    auto Owner = std::make_unique<TIdNetworkCalculator>(nullptr);
    Owner->GetNetworkAddress()->SetAsString("10.1.2.3");
    // /24 gives a built list of 255 lines. /32 gives an empty list that the step then builds.
    Owner->SetNetworkMaskLength(ListBuilt ? 24 : 32);
    TStrings* List = Owner->GetListIP();
    ASSERT_EQ(List->GetCount(), ListBuilt ? 255 : 0);
    TCalcHandler H;
    // Resetting Owner from inside the handler frees the calculator that is running this
    // notification.
    List->SetOnChange([Tag = H.Tag, &Owner, &H](TObject*) {
      Owner.reset();
      H.Seen = Tag;
    });
    Step.Change(*Owner);
    EXPECT_EQ(H.Seen, H.Tag);
    EXPECT_EQ(Owner, nullptr);
  }
}

// ---------------------------------------------------------------------------------------------
// The lines of the address list are views that a change of the address or the mask makes
// stale; a build without NDEBUG catches a read of one.

TEST(NetworkCalculatorListViewDeathTest, ALineReadAfterAChangeOfTheNetworkEndsTheProgram) {
#ifdef NDEBUG
  // Release builds skip this test, as the message says.
  GTEST_SKIP() << "a release build does not check its views";
#else
  // Each of these changes makes the list's lines stale.
  const TCalcChange Steps[] = {
      {"address", [](TIdNetworkCalculator& C) { C.GetNetworkAddress()->SetAsString("10.9.0.0"); }},
      {"prefix length", [](TIdNetworkCalculator& C) { C.SetNetworkMaskLength(28); }},
      {"mask", [](TIdNetworkCalculator& C) { C.GetNetworkMask()->SetAsString("255.0.0.0"); }},
  };
  for (const TCalcChange& Step : Steps) {
    SCOPED_TRACE(Step.Name);
    TIdNetworkCalculator Calc(nullptr);
    Calc.GetNetworkAddress()->SetAsString("10.1.2.3");
    Calc.SetNetworkMaskLength(24);
    // The view is taken while the /24 list is current, and it reads 10.1.2.1.
    const TLineView First = Calc.GetListIP()->GetStrings(0);
    EXPECT_EQ(First, "10.1.2.1");
    // A read of the view after the change must end the process with the stale-line message.
    EXPECT_DEATH(
        {
          Step.Change(Calc);
          (void)First.size();
        },
        "A line of a string list was read after the list changed");
  }
#endif
}

}  // namespace
}  // namespace quorlin
