// SPDX-License-Identifier: MIT
// Fresh-process measurements: a benchmark program runs itself again with one argument, and
// reads what that child prints. A child starts with nothing of its parent's heap, page state or
// allocator history, as a real one-shot run of the program does.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>

extern char** environ;

namespace quorlin::bench {

// Runs this program with the single argument Arg and returns its standard output, or nothing
// when it could not be started or did not exit with status 0.
inline std::optional<std::string> RunThisProgramWith(std::string_view Arg) {
  int Pipe[2];
  if (pipe(Pipe) != 0) return std::nullopt;
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
  std::string ArgText(Arg);
  char Self[] = "/proc/self/exe";
  char* Argv[] = {Self, ArgText.data(), nullptr};
  pid_t Pid = 0;
  const int Spawned = posix_spawn(&Pid, Self, &Actions, nullptr, Argv, environ);
  posix_spawn_file_actions_destroy(&Actions);
  close(Pipe[1]);
  std::string Out;
  char Buffer[256];
  for (ssize_t N; (N = read(Pipe[0], Buffer, sizeof Buffer)) > 0;) {
    Out.append(Buffer, static_cast<size_t>(N));
  }
  close(Pipe[0]);
  if (Spawned != 0) return std::nullopt;
  int Status = 0;
  if (waitpid(Pid, &Status, 0) != Pid || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
    return std::nullopt;
  }
  return Out;
}

}  // namespace quorlin::bench
