// SPDX-License-Identifier: MIT
#include "app/SubnetReport.h"

#include <string>

#include "quorlin/rtl/IntConversion.h"
#include "quorlin/rtl/StringList.h"
#include "quorlin/rtl/TextUtils.h"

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

// Fills str1 with spaces up to the pad width; a longer text stays as it is.
void Pad(std::string& str1) {
  size_t i = Utf16Length(str1);
  if (i < kPadWidth) str1.append(kPadWidth - i, ' ');
}

// The binary text cut into four dotted groups of eight.
std::string DottedBinary(const std::string& str2) {
  std::string str3;
  str3.reserve(35);
  for (size_t Group = 0; Group < 4; ++Group) {
    if (Group != 0) str3 += '.';
    str3.append(str2, Group * 8, 8);
  }
  return str3;
}

void PrintPadded(TConsole& Console, std::string str1, bool BinaryLayout, const TIpProperty* Bits) {
  Pad(str1);
  if (BinaryLayout && Bits != nullptr) {
    str1 += " | ";
    str1 += DottedBinary(Bits->GetAsBinaryString());
  }
  Console.Writeln(str1);
}

// The first three octet texts of Octets, each followed by ".", then Fourth.
std::string WithFourthOctet(const TStringList& Octets, int32_t Fourth) {
  std::string Text;
  for (int32_t I = 0; I < 3; ++I) {
    Text += Octets.GetStrings(I);
    Text += '.';
  }
  return Text + IntToStr(Fourth);
}

std::string CountLine(uint64_t All, uint64_t Usable) {
  std::string Line(kCountLabel);
  Line += UIntToStr(All);
  Line += " (";
  Line += UIntToStr(Usable);
  Line += ')';
  return Line;
}

}  // namespace

void PrintSubnetReport(TConsole& Console, const TIdNetworkCalculator& Calc,
                       std::string_view AddressText, bool BinaryLayout) {
  const std::string Start = Calc.StartIP();
  const std::string End = Calc.EndIP();
  TStringList FirstU;
  FirstU.SetText(StringReplace(Start, ".", "\r\n"));
  const int32_t FirstUIP4 = StrToInt(FirstU.GetStrings(3));
  TStringList LastU;
  LastU.SetText(StringReplace(End, ".", "\r\n"));
  const int32_t LastUIP4 = StrToInt(LastU.GetStrings(3));

  const uint32_t Prefix = Calc.GetNetworkMaskLength();
  std::string PrefixText = "/";
  PrefixText += UIntToStr(Prefix);
  const uint64_t N = Calc.NumIP();

  Console.Writeln(kRule);
  PrintPadded(Console, std::string(kIpLabel) + std::string(AddressText) + PrefixText, BinaryLayout,
              Calc.GetNetworkAddress());
  PrintPadded(Console, std::string(kMaskLabel) + Calc.GetNetworkMask()->GetAsString(), BinaryLayout,
              Calc.GetNetworkMask());
  Console.Writeln(kRule);
  PrintPadded(Console, std::string(kNetworkLabel) + Start + PrefixText, BinaryLayout, nullptr);

  if (Prefix == 32) {
    Console.Writeln(std::string(kFirstUsableLabel) + Start);
    Console.Writeln(kRule);
    Console.Writeln(CountLine(N, N));
    return;
  }
  if (Prefix == 31) {
    Console.Writeln(std::string(kFirstUsableLabel) + Start);
    Console.Writeln(std::string(kLastUsableLabel) + End);
    Console.Writeln(kRule);
    Console.Writeln(CountLine(N, N));
    Console.Writeln("PtP RFC 3021");
  } else {
    Console.Writeln(std::string(kFirstUsableLabel) + WithFourthOctet(FirstU, FirstUIP4 + 1));
    Console.Writeln(std::string(kLastUsableLabel) + WithFourthOctet(LastU, LastUIP4 - 1));
    Console.Writeln(std::string(kBroadcastLabel) + End);
    Console.Writeln(kRule);
    Console.Writeln(CountLine(N, N - 2));
  }
  Console.Writeln(Calc.GetIsAddressRoutable() ? "Public IP" : "Private IP");
}

}  // namespace quorlin
