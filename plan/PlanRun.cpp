// SPDX-License-Identifier: MIT
// The run of quorlin-plan: the command table, --help and --version, and the one place where
// errors become an exit status and one line on standard error.
#include "plan/PlanRun.h"

#include <new>
#include <string>

#include <quorlin/Version.h>
#include <quorlin/netcalc/SubnetFacts.h>
#include <quorlin/rtl/IdGlobal.h>

#include "plan/PlanCommands.h"

namespace quorlin {
namespace {

constexpr char kProgram[] = "quorlin-plan";

void WriteHelp(TPlanOutput& Out) {
  Out.Write(
      "usage: quorlin-plan COMMAND [ARGUMENTS]\n"
      "\n"
      "A list is the lines of each FILE, or of standard input for - or no FILE:\n"
      "a network (10.0.0.0/8), an address (10.0.0.1) or a range (10.0.0.1-10.0.0.50)\n"
      "a line; blanks around it, blank lines and # comments are skipped. The design\n"
      "commands, from new on, read a design's JSON on standard input; those that\n"
      "change it write the new design's JSON on standard output.\n"
      "\n");
  for (const TPlanCommand& C : PlanCommands()) {
    std::string Line = std::string("  ") + C.Name + (C.Synopsis.empty() ? "" : " ") + C.Synopsis;
    Out.Write(Line + "\n      " + C.Summary + "\n");
  }
  Out.Write(
      "  --help\n      this text\n"
      "  --version\n      the version\n"
      "\n"
      "Exit status: 0 done; 1 a read or a write failed; 2 the arguments or the input\n"
      "were refused, with one line on standard error and nothing on standard output.\n");
}

// Message as one line: a file's name or a note may hold line breaks.
std::string OneLine(std::string Message) {
  for (char& C : Message) {
    if (C == '\n' || C == '\r') C = ' ';
  }
  return Message;
}

int Fail(TPlanSystem& System, int Status, const std::string& Message) noexcept {
  System.StdOut().Discard();
  try {
    System.WriteError(std::string(kProgram) + ": " + OneLine(Message) + "\n");
  } catch (...) {  // no memory for the line: the bare status still tells
    System.WriteError("quorlin-plan: error\n");
  }
  return Status;
}

int Run(const TParams& Params, TPlanSystem& System) {
  TPlanOutput& Out = System.StdOut();
  if (Params.ParamCount() == 0) {
    return Fail(System, kPlanRefused, "no command: quorlin-plan --help lists them");
  }
  const std::string& Name = Params.ParamStr(1);
  if (Name == "--help" || Name == "-h") {
    WriteHelp(Out);
  } else if (Name == "--version") {
    Out.Write(std::string(kProgram) + " " + QUORLIN_VERSION + "\n");
  } else {
    const TPlanCommand* Command = nullptr;
    for (const TPlanCommand& C : PlanCommands()) {
      if (Name == C.Name) Command = &C;
    }
    if (Command == nullptr) {
      return Fail(System, kPlanRefused,
                  "unknown command '" + Name + "': quorlin-plan --help lists them");
    }
    TPlanArgs Args;
    for (int I = 2; I <= Params.ParamCount(); ++I) Args.push_back(Params.ParamStr(I));
    Command->Run(Args, System);
  }
  Out.Flush();
  return kPlanSuccess;
}

}  // namespace

int RunQuorlinPlan(const TParams& Params, TPlanSystem& System) {
  try {
    return Run(Params, System);
  } catch (const EPlanReaderStopped&) {
    System.StdOut().Discard();
    return kPlanSuccess;
  } catch (const EPlanInOutError& E) {
    return Fail(System, kPlanIoError, E.Message());
  } catch (const EOutOfMemory&) {
    return Fail(System, kPlanIoError, "out of memory");
  } catch (const std::bad_alloc&) {
    return Fail(System, kPlanIoError, "out of memory");
  } catch (const Exception& E) {  // what a command, or the library under it, refused
    return Fail(System, kPlanRefused, E.Message());
  }
}

}  // namespace quorlin
