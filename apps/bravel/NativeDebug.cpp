// The command-line native debug run over the native engine's session.
#include "apps/bravel/NativeDebug.h"

#include "debug/GdbDbgEngine.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace bravel::app {
namespace {

int Usage() {
  std::fprintf(stderr, "usage: bravel --debug-native <program> [--break <file>:<line>]... [--eval <expression>]... "
                       "[--stack] [--step] [--step-into] [--finish] [--continue]\n");
  return 2;
}

std::string Position(const debug::TNativeDebugSession::TFrame &frame) {
  std::string file = std::filesystem::path(frame.FileName).filename().string();
  if (frame.Line <= 0)
    return "no source";
  return file + ":" + std::to_string(frame.Line);
}

} // namespace

int RunNativeDebugCommand(int argc, char **argv) {
  std::string program;
  std::vector<std::string> breakpoints;
  std::vector<std::pair<std::string, std::string>> commands; // in the order given
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if ((argument == "--break" || argument == "--eval") && i + 1 < argc) {
      if (argument == "--break")
        breakpoints.emplace_back(argv[++i]);
      else
        commands.emplace_back(argument, argv[++i]);
    } else if (argument == "--stack" || argument == "--step" || argument == "--step-into" ||
               argument == "--finish" || argument == "--continue") {
      commands.emplace_back(argument, std::string());
    } else if (argument.compare(0, 2, "--") == 0 || !program.empty()) {
      return Usage();
    } else {
      program = argument;
    }
  }
  if (program.empty())
    return Usage();
  std::error_code ignored;
  if (program.find('/') == std::string::npos)
    program = std::filesystem::absolute(program, ignored).string();

  debug::TNativeDebugSession session;
  std::string error;
  if (!session.Open(program, {}, {}, error)) {
    std::printf("%s\n", error.c_str());
    return 1;
  }
  for (const std::string &location : breakpoints)
    if (session.Gdb().InsertBreakpoint(location, "", 0, error) <= 0)
      std::printf("Breakpoint %s: %s\n", location.c_str(), error.c_str());
  bool stopped = session.Gdb().Run() && session.WaitForStop();
  if (!stopped) {
    std::printf("Program ended\n");
    return 1;
  }
  std::printf("Stopped at %s\n", Position(session.StopFrame()).c_str());
  for (const auto &command : commands) {
    if (command.first == "--eval") {
      std::printf("%s = %s\n", command.second.c_str(), session.Evaluate(command.second).c_str());
    } else if (command.first == "--stack") {
      for (const auto &frame : session.CallStack())
        std::printf("  %s %s\n", frame.Caption.empty() ? "???" : frame.Caption.c_str(), Position(frame).c_str());
    } else {
      bool ok = command.first == "--step"        ? session.Gdb().StepOver()
                : command.first == "--step-into" ? session.Gdb().StepInto()
                : command.first == "--finish"    ? session.Gdb().Finish()
                                                 : session.Gdb().Continue();
      if (!ok || !session.WaitForStop()) {
        std::printf("Program ended\n");
        return 1;
      }
      std::printf("Stopped at %s\n", Position(session.StopFrame()).c_str());
    }
    std::fflush(stdout);
  }
  session.Gdb().Kill();
  return 0;
}

} // namespace bravel::app
