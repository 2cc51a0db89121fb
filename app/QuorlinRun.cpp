// SPDX-License-Identifier: MIT
#include "app/QuorlinRun.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include <quorlin/rtl/Exceptions.h>
#include <quorlin/rtl/IntConversion.h>
#include <quorlin/rtl/RtlConsts.h>
#include <quorlin/rtl/StringList.h>
#include <quorlin/rtl/TextUtils.h>

#include "app/SubnetReport.h"
#include "app/Unit1.h"
#include "app/platform/Process.h"
#include "app/platform/ShowException.h"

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

// The parameters the run reads: the program, the argument and the two switches.
constexpr int kParamsRead = 4;

bool IsSwitch(const TParams& Params, std::string_view Switch) {
  return Params.ParamStr(2) == Switch || Params.ParamStr(3) == Switch;
}

// The run from reading the parameters to the pause; every error leaves through an exception.
// Returns whether the prefix was refused.
bool RunSteps(const TParams& Params, TConsole& Console, const TReportObserver& OnReport) {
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
    const std::string_view S = IPPref.GetStrings(1);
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
    if (!ErrPrefix) {
      PrintSubnetReport(Console, Calc, IPPref.GetStrings(0), IsSwitch(Params, "-b"));
      if (OnReport) OnReport(Calc);
    }
  }

  if (IsSwitch(Params, "-p")) {
    Console.Flush();  // what was printed is seen while the program waits
    Console.Readln();
  }
  return ErrPrefix;
}

// What the error line and the last-resort report show of the error being handled. The texts
// point into the exception object, so describing an error allocates nothing.
struct TErrorText {
  std::string_view ClassName;
  std::string_view Message;
};

// Describes the error being handled. Ours carry their class name and message; a failed
// allocation is the platform's EOutOfMemory; any other error, which none of our code raises,
// is shown as "Exception" with its own description, so that no error ends the process unseen.
// REQUIRES: called inside a catch block.
TErrorText DescribeCurrentError() noexcept {
  try {
    throw;
  } catch (const Exception& E) {
    return {E.ClassName(), E.Message()};
  } catch (const std::bad_alloc&) {
    return {"EOutOfMemory", SOutOfMemory};
  } catch (const std::exception& E) {
    return {"Exception", E.what()};
  } catch (...) {
    return {"Exception", SUnknownError};
  }
}

// The run on the parameters that GetParams gives, itself inside the run's handlers.
template <class TGetParams>
int RunGuarded(TGetParams&& GetParams, TConsole& Console, const TReportObserver& OnReport) {
  static const TParams kNoParams;
  const TParams* Params = &kNoParams;  // until GetParams has given them
  int Status = kExitSuccess;
  try {
    try {
      Params = &GetParams();
      if (RunSteps(*Params, Console, OnReport)) Status = kExitRefused;
    } catch (...) {
      Status = kExitRefused;
      TErrorText E = DescribeCurrentError();
      std::string ErrorLine;
      ErrorLine.append(E.ClassName).append(": ").append(E.Message);
      Console.Writeln(ErrorLine);
    }
    // Redirected output may still sit in the last block; its failure is reported like any
    // other, so that a full disk or a vanished reader never passes for success.
    Console.Flush();
  } catch (...) {
    // Memory may have run out: from here on nothing allocates.
    TErrorText E = DescribeCurrentError();
    ShowException(Console, ModuleFileName(Params->ParamStr(0)), E.ClassName, E.Message);
    return kExitOutputFailed;
  }
  return Status;
}

}  // namespace

int RunQuorlin(const TParams& Params, TConsole& Console, const TReportObserver& OnReport) {
  return RunGuarded([&Params]() -> const TParams& { return Params; }, Console, OnReport);
}

int RunQuorlin(int Argc, const char* const* Argv, TConsole& Console) {
  TParams Params;
  return RunGuarded(
      [&]() -> const TParams& {
        Params = GetProcessParams(Argc, Argv, kParamsRead);
        return Params;
      },
      Console, {});
}

}  // namespace quorlin
