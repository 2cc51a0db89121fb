// SPDX-License-Identifier: MIT
#include "app/QuorlinRun.h"

#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "app/SubnetReport.h"
#include "app/Unit1.h"
#include "quorlin/rtl/IntConversion.h"
#include "quorlin/rtl/RtlConsts.h"
#include "quorlin/rtl/StringList.h"
#include "quorlin/rtl/TextUtils.h"

namespace quorlin {
namespace {

constexpr std::string_view kUsageScreen[] = {
    "",
    "Version:",
    "   Quorlin v 1.0",
    "   https://quorlin.example.org",
    "",
    "Usage: > quorlin <IP>/<PREFIX>(<MASK>) (<parameter>) (<parameter>)",
    "",
    "Parameters:",
    "   -p     pause",
    "   -b     binary layout",
    "",
    "Samples: ",
    "    > quorlin 192.168.1.1/24",
    "  or",
    "    > quorlin 192.168.1.1/255.255.255.0",
};

// A second segment shorter than this is a prefix length; one of this length or more is a
// dotted mask.
constexpr size_t kMaskMinLength = 3;

bool IsSwitch(const TParams& Params, std::string_view Switch) {
  return Params.ParamStr(2) == Switch || Params.ParamStr(3) == Switch;
}

// Steps 1 to 11 of the run; every error leaves through an exception.
void RunSteps(const TParams& Params, TConsole& Console) {
  bool ErrPrefix = false;
  TStringList IPPref;
  const std::string& p1 = Params.ParamStr(1);

  if (p1.empty()) {
    for (std::string_view Line : kUsageScreen) Console.Writeln(Line);
  } else {
    IPPref.SetText(StringReplace(p1, "/", "\r\n"));
    Console.Writeln(" ");
    auto DataModule1 = std::make_unique<TDataModule1>(nullptr);
    TIdNetworkCalculator& Calc = *DataModule1->IdNetworkCalculator1;
    if (IPPref.GetCount() == 1) IPPref.Add("32");

    Calc.GetNetworkAddress()->SetAsString(IPPref.GetStrings(0));
    const std::string& S = IPPref.GetStrings(1);
    if (Utf16Length(S) < kMaskMinLength) {
      int32_t N = StrToInt(S);
      if (N < 1 || N > 32) {
        Console.Writeln("------");
        Console.Writeln("Error Pref");
        ErrPrefix = true;
      } else {
        Calc.SetNetworkMaskLength(static_cast<uint32_t>(N));
      }
    } else {
      Calc.GetNetworkMask()->SetAsString(S);
    }
    if (!ErrPrefix) PrintSubnetReport(Console, Calc, IPPref.GetStrings(0), IsSwitch(Params, "-b"));
  }

  if (IsSwitch(Params, "-p")) {
    Console.Flush();  // what was printed is seen while the program waits
    Console.Readln();
  }
}

std::string ModuleName(const TParams& Params) {
  const std::string& Program = Params.ParamStr(0);
  size_t Slash = Program.rfind('/');
  std::string Name = Slash == std::string::npos ? Program : Program.substr(Slash + 1);
  return Name.empty() ? "quorlin" : Name;
}

// The last-resort report of an error that the error line could not carry.
[[gnu::noinline]] void ReportUnhandled(const TParams& Params, TConsole& Console,
                                       const char* ClassName, const std::string& Message) noexcept
    try {
  static constexpr char kHex[] = "0123456789ABCDEF";
  auto Address = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  std::string AddressText(2 * sizeof Address, '0');
  for (size_t I = AddressText.size(); I-- > 0; Address >>= 4) AddressText[I] = kHex[Address & 0xF];

  std::string Report = Format(SUnhandledException, {ClassName, ModuleName(Params), AddressText});
  Report += "\r\n";
  Report += Message;
  if (Message.empty() || Message.back() != '.') Report += '.';
  Report += "\r\n";
  Console.WriteError(Report);
} catch (...) {
  // Out of memory even for the report: the exit status still tells.
}

}  // namespace

// Runs Step, turning a failed allocation into the platform's own error.
template <class F>
void RaisingOutOfMemory(F Step) {
  try {
    Step();
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(SOutOfMemory);
  }
}

int RunQuorlin(const TParams& Params, TConsole& Console) {
  try {
    try {
      RaisingOutOfMemory([&] { RunSteps(Params, Console); });
    } catch (const Exception& E) {
      RaisingOutOfMemory([&] { Console.Writeln(std::string(E.ClassName()) + ": " + E.Message()); });
    }
    Console.Flush();
  } catch (const Exception& E) {
    ReportUnhandled(Params, Console, E.ClassName(), E.Message());
    return 1;
  }
  return 0;
}

}  // namespace quorlin
