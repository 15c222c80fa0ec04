// Test helper: a program the test runs, its input empty and its output
// and errors into one file.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace bravel::database::testing {

// Starts the program (the first argument, a path); its process id, or -1
// when it could not start.
inline pid_t Spawn(const std::vector<std::string> &arguments, const std::string &output) {
  std::vector<std::string> copy = arguments;
  std::vector<char *> argv;
  for (std::string &argument : copy)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = -1;
  int error = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? child : -1;
}

} // namespace bravel::database::testing
