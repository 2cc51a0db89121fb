// SPDX-License-Identifier: MIT
// The whole program run, in-process, with fuzzed parameters 1 to 4 and standard input: it
// returns 0, its output is whole CR LF lines, and it is the usage screen, a report, the
// prefix-error lines, or ends in exactly one error line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/QuorlinRun.h"
#include "fuzz/FuzzInput.h"
#include "tests/support/ScriptedConsole.h"

namespace {

// Splits the output at CR LF into lines without their ends, and aborts if anything is left after
// the last CR LF, so every returned line was whole; "a\r\nb\r\n" gives "a" and "b".
std::vector<std::string> Lines(const std::string& Output) {
  std::vector<std::string> Out;
  size_t Start = 0;
  while (Start < Output.size()) {
    size_t End = Output.find("\r\n", Start);
    if (End == std::string::npos) std::abort();  // not a whole line
    Out.push_back(Output.substr(Start, End - Start));
    Start = End + 2;
  }
  return Out;
}

// An error line is one that starts with one of these three exception names followed by ": ".
bool IsErrorLine(const std::string& Line) {
  for (const char* Prefix : {"EConvertError: ", "EIdException: ", "EOutOfMemory: "}) {
    if (Line.starts_with(Prefix)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // Parts 0 to 3 become parameters 1 to 4 after the program name, and part 4 is what the console
  // gives as standard input.
  auto Parts = quorlin::SplitFuzzInput(Data, Size, 5);
  std::vector<std::string> Params{"quorlin"};
  for (size_t I = 0; I < 4; ++I) Params.emplace_back(Parts[I]);
  quorlin_test::TScriptedConsole Console(Parts[4]);
  int Status = quorlin::RunQuorlin(quorlin::TParams(Params), Console);
  if (!Console.Error().empty()) std::abort();

  std::vector<std::string> Out = Lines(Console.Output());
  // A "-p" as the second or third parameter means the run must read exactly one line before it
  // ends.
  const bool Pause = Params[2] == "-p" || Params[3] == "-p";
  // An empty first parameter must bring the 15-line usage screen, whose second line is "Version:".
  if (Params[1].empty()) {
    if (Out.size() != 15 || Out[1] != "Version:") std::abort();
    if (Console.Reads() != (Pause ? 1 : 0) || Status != quorlin::kExitSuccess) std::abort();
    return 0;
  }
  if (Out.empty() || Out[0] != " ") std::abort();
  size_t Errors = 0;
  for (const std::string& Line : Out) Errors += IsErrorLine(Line) ? 1 : 0;
  if (Errors > 1) std::abort();
  // A single error line must be the last line, the run must have read nothing, and it must end
  // refused.
  if (Errors == 1) {
    if (!IsErrorLine(Out.back()) || Console.Reads() != 0) std::abort();
    if (Status != quorlin::kExitRefused) std::abort();
    return 0;
  }
  // Otherwise the output is either the three prefix-error lines, ending refused, or a report of at
  // least 8 lines under a 35-dash rule, ending in success.
  const bool PrefixError = Out.size() == 3 && Out[1] == "------" && Out[2] == "Error Pref";
  const bool Report = Out.size() >= 8 && Out[1] == std::string(35, '-') && Out.back().size() > 0 &&
                      (Out.back().starts_with("IP all(usage): | ") || Out.back() == "Public IP" ||
                       Out.back() == "Private IP");
  if (!PrefixError && !Report) std::abort();
  if (Status != (PrefixError ? quorlin::kExitRefused : quorlin::kExitSuccess)) std::abort();
  if (Console.Reads() != (Pause ? 1 : 0)) std::abort();
  return 0;
}
