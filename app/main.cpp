// SPDX-License-Identifier: MIT
// quorlin: describes one IPv4 subnet. Binds the real command line and standard handles to the
// program run.
#include <csignal>

#include "app/QuorlinRun.h"
#include "quorlin/rtl/Console.h"
#include "quorlin/rtl/ParamStr.h"

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);  // a reader that has gone is a failed write, not a death
  quorlin::TStdConsole Console;
  return quorlin::RunQuorlin(quorlin::TParams(argc, argv), Console);
}
