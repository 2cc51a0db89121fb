// SPDX-License-Identifier: MIT
// quorlin: describes one IPv4 subnet. Binds the process's parameters and standard handles to
// the program run.
#include "app/QuorlinRun.h"
#include "app/platform/Console.h"

int main(int argc, char** argv) {
  auto Console = quorlin::CreateStdConsole();
  return quorlin::RunQuorlin(argc, argv, *Console);
}
