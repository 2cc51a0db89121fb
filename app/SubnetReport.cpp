// SPDX-License-Identifier: MIT
#include "app/SubnetReport.h"

#include <string>

#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/netcalc/SubnetFacts.h>
#include <quorlin/rtl/IntConversion.h>
#include <quorlin/rtl/TextUtils.h>

namespace quorlin {
namespace {

constexpr std::string_view kRule = "-----------------------------------";
constexpr size_t kPadWidth = 36;

constexpr std::string_view kIpLabel = "   IP:  ";
constexpr std::string_view kMaskLabel = " Mask:  ";
constexpr std::string_view kNetworkLabel = "      Network: | ";
constexpr std::string_view kFirstUsableLabel = " First usable: |    ";
constexpr std::string_view kLastUsableLabel = "  Last usable: |    ";
constexpr std::string_view kBroadcastLabel = "    Broadcast: | ";
constexpr std::string_view kCountLabel = "IP all(usage): | ";

// Room for any line of the report besides the address text of the IP line: a padded text of
// 36 characters, or a label, a prefix length and the spaces that fill it, then " | " and 35
// characters of dotted binary text.
constexpr size_t kLineRoom = 96;

// Appends the decimal text of Value, as UIntToStr writes it.
void AppendDecimal(std::string& Line, uint64_t Value) {
  char Digits[20];
  Line.append(Digits, FormatDecimal(Value, Digits));
}

// Fills str1 with spaces up to the pad width; a longer text stays as it is.
void Pad(std::string& str1) {
  size_t i = Utf16Length(str1);
  if (i < kPadWidth) str1.append(kPadWidth - i, ' ');
}

// Appends the binary text of Bits cut into four dotted groups of eight.
void AppendDottedBinary(std::string& str1, const TIpProperty& Bits) {
  const std::string str2 = Bits.GetAsBinaryString();
  for (size_t Group = 0; Group < 4; ++Group) {
    if (Group != 0) str1 += '.';
    str1.append(str2, Group * 8, 8);
  }
}

// Writes str1 padded, in the binary layout followed by the dotted binary text of Bits (if
// any), and empties str1 for the next line; its room stays.
void PrintPadded(TConsole& Console, std::string& str1, bool BinaryLayout, const TIpProperty* Bits) {
  Pad(str1);
  if (BinaryLayout && Bits != nullptr) {
    str1 += " | ";
    AppendDottedBinary(str1, *Bits);
  }
  Console.Writeln(str1);
  str1.clear();
}

// Writes Line and empties it for the next one; its room stays.
void PrintLine(TConsole& Console, std::string& Line) {
  Console.Writeln(Line);
  Line.clear();
}

// Appends the dotted-quad text of Address.
void AppendAddress(std::string& Line, uint32_t Address) {
  char Text[kMaxDottedQuadLength];
  Line.append(Text, FormatDottedQuad(Address, Text));
}

void AppendCountLine(std::string& Line, uint64_t All, uint64_t Usable) {
  Line += kCountLabel;
  AppendDecimal(Line, All);
  Line += " (";
  AppendDecimal(Line, Usable);
  Line += ')';
}

}  // namespace

void PrintSubnetReport(TConsole& Console, const TIdNetworkCalculator& Calc,
                       std::string_view AddressText, bool BinaryLayout) {
  // Every address, count and judgement of the report is one of the network's facts; each text
  // is written straight into its line.
  const TSubnetFacts F =
      TSubnetFacts::Of(Calc.GetNetworkAddress()->GetAsDoubleWord(), Calc.GetNetworkMaskLength());

  // Every line is built in str1, whose room is made once.
  std::string str1;
  str1.reserve(kLineRoom + AddressText.size());

  Console.Writeln(kRule);
  str1 += kIpLabel;
  str1 += AddressText;
  str1 += '/';
  AppendDecimal(str1, uint64_t{F.Length});
  PrintPadded(Console, str1, BinaryLayout, Calc.GetNetworkAddress());
  str1 += kMaskLabel;
  AppendAddress(str1, F.Mask);
  PrintPadded(Console, str1, BinaryLayout, Calc.GetNetworkMask());
  Console.Writeln(kRule);
  str1 += kNetworkLabel;
  AppendAddress(str1, F.Network);
  str1 += '/';
  AppendDecimal(str1, uint64_t{F.Length});
  PrintPadded(Console, str1, BinaryLayout, nullptr);

  str1 += kFirstUsableLabel;
  AppendAddress(str1, F.FirstUsable);
  PrintLine(Console, str1);
  // A /32 is its one address: no last usable, no broadcast and no public/private line.
  if (F.Length == 32) {
    Console.Writeln(kRule);
    AppendCountLine(str1, F.AddressCount, F.UsableCount);
    PrintLine(Console, str1);
    return;
  }
  str1 += kLastUsableLabel;
  AppendAddress(str1, F.LastUsable);
  PrintLine(Console, str1);
  // A point-to-point link has no broadcast address.
  if (!F.PointToPoint) {
    str1 += kBroadcastLabel;
    AppendAddress(str1, F.Broadcast);
    PrintLine(Console, str1);
  }
  Console.Writeln(kRule);
  AppendCountLine(str1, F.AddressCount, F.UsableCount);
  PrintLine(Console, str1);
  if (F.PointToPoint) Console.Writeln("PtP RFC 3021");
  Console.Writeln(F.Public ? "Public IP" : "Private IP");
}

}  // namespace quorlin
