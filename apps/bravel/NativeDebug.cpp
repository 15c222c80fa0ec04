// The command-line native debug run over the native engine's session.
#include "apps/bravel/NativeDebug.h"

#include "debug/GdbDbgEngine.h"
#include "debug/SourceAlignment.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace bravel::app {
namespace {

// Writes to standard error, keeping standard output for the debug answers, and returns the
// command's exit code for wrong usage.
int Usage() {
  std::fprintf(stderr, "usage: bravel --debug-native <program> [--break <file>:<line>]... [--eval <expression>]... "
                       "[--stack] [--step] [--step-into] [--finish] [--continue] [-- <program argument>...]\n");
  return 2;
}

// The frame's place in the user's source when its generated line came from
// there, else in the file the debug information names.
std::string Position(const debug::TNativeDebugSession::TFrame &frame, const debug::TGeneratedSourceMap &sources) {
  // Line numbers start at 1; zero or less means that the frame has no line information.
  if (frame.Line <= 0)
    return "no source";
  std::string file = frame.FileName, sourceFile;
  int32_t line = frame.Line, sourceLine = 0;
  // The map knows only the files that BreakLocation added, so a stop is shown at the user's line
  // only if a breakpoint named that file.
  if (sources.ToSource(frame.FileName, frame.Line, sourceFile, sourceLine)) {
    file = sourceFile;
    line = sourceLine;
  }
  return std::filesystem::path(file).filename().string() + ":" + std::to_string(line);
}

// "file:line" with a file of the user's source put on its generated
// Pascal; other locations go to gdb as they are. False with a message when
// the user's line has no code.
bool BreakLocation(const std::string &location, const debug::TDwarfInfo &info, debug::TGeneratedSourceMap &sources,
                   std::string &placed, std::string &error) {
  placed = location;
  // The last colon separates the line number, so colons within the path do no harm. A text without
  // a colon, or starting with its only one, goes to gdb unchanged.
  const size_t colon = location.rfind(':');
  if (colon == std::string::npos || colon == 0)
    return true;
  const std::string file = location.substr(0, colon);
  const std::string lineText = location.substr(colon + 1);
  // At most nine digits are taken, since 999999999 still fits an int and std::stoi can't overflow
  // below.
  if (lineText.empty() || lineText.size() > 9 || lineText.find_first_not_of("0123456789") != std::string::npos)
    return true;
  std::error_code ignored;
  // A file is added to the map at its first breakpoint and found there by later ones. One that
  // can't be added is left to gdb.
  if (!std::filesystem::is_regular_file(file, ignored) || (!sources.Maps(file) && !sources.AddSource(file, info)))
    return true;
  std::string generated;
  int32_t line = 0;
  if (!sources.ToGenerated(file, std::stoi(lineText), generated, line)) {
    error = "no code at this line";
    return false;
  }
  placed = generated + ":" + std::to_string(line);
  return true;
}

} // namespace

int RunNativeDebugCommand(int argc, char **argv) {
  std::string program;
  std::vector<std::string> breakpoints;
  std::vector<std::pair<std::string, std::string>> commands; // in the order given
  std::vector<std::string> programArguments;
  // Starts at 2, after the program's own name and "--debug-native".
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--") {
      programArguments.assign(argv + i + 1, argv + argc);
      break;
    }
    // An option that lacks its value, such as a final "--eval", fails this test and ends in the
    // usage message through the "--" check below.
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
  // Opened before the breakpoints, as placing them needs the session's debug information.
  if (!session.Open(program, programArguments, {}, error)) {
    std::printf("%s\n", error.c_str());
    return 1;
  }
  debug::TGeneratedSourceMap sources;
  for (const std::string &location : breakpoints) {
    std::string placed;
    // Gdb is asked only when the location could be placed. A breakpoint that fails is reported,
    // and the run goes on with the others.
    if (!BreakLocation(location, session.Info(), sources, placed, error) ||
        session.Gdb().InsertBreakpoint(placed, "", 0, error) <= 0)
      std::printf("Breakpoint %s: %s\n", location.c_str(), error.c_str());
  }
  std::fflush(stdout);
  // Runs after all breakpoints are set; otherwise the program could pass them or end first.
  bool stopped = session.Gdb().Run() && session.WaitForStop();
  if (!stopped) {
    std::printf("Program ended\n");
    return 1;
  }
  std::printf("Stopped at %s\n", Position(session.StopFrame(), sources).c_str());
  std::fflush(stdout);
  // Each command works on the state that the one before it left, so "--step --eval x" shows x
  // after the step.
  for (const auto &command : commands) {
    if (command.first == "--eval") {
      std::printf("%s = %s\n", command.second.c_str(), session.Evaluate(command.second).c_str());
    } else if (command.first == "--stack") {
      for (const auto &frame : session.CallStack())
        std::printf("  %s %s\n", frame.Caption.empty() ? "???" : frame.Caption.c_str(), Position(frame, sources).c_str());
    } else {
      // The last branch can only be "--continue", because the argument loop lets no other command
      // through.
      bool ok = command.first == "--step"        ? session.Gdb().StepOver()
                : command.first == "--step-into" ? session.Gdb().StepInto()
                : command.first == "--finish"    ? session.Gdb().Finish()
                                                 : session.Gdb().Continue();
      if (!ok || !session.WaitForStop()) {
        std::printf("Program ended\n");
        // A program let go on may end; a step that ends it failed.
        return command.first == "--continue" && ok ? 0 : 1;
      }
      std::printf("Stopped at %s\n", Position(session.StopFrame(), sources).c_str());
    }
    std::fflush(stdout);
  }
  // Reached only while the program is still stopped, so it has to be ended here.
  session.Gdb().Kill();
  return 0;
}

} // namespace bravel::app
