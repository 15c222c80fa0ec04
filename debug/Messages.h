// Message texts of the debugger core, each written once. Arguments are filled
// in with rtl::Format.
#pragma once

namespace bravel::debug::msg {

// Cross-reference files.
inline constexpr const char CannotSaveCrossRef[] = "Error: cannot save debug X-Reference file.";
// Takes no argument, like the text for saving: neither names the file concerned.
inline constexpr const char CannotLoadCrossRef[] = "Error: cannot load debug X-Reference file.";

// The subscriber list of breakpoints.
inline constexpr const char ListCapacityOutOfBounds[] = "List capacity out of bounds (%d)";
// The four texts of this group each hold one %d, so each needs exactly one integer argument.
inline constexpr const char ListCountOutOfBounds[] = "List count out of bounds (%d)";
inline constexpr const char ListIndexOutOfBounds[] = "List index out of bounds (%d)";
inline constexpr const char InvalidItemSize[] = "Invalid item size (%d)";

// Execution points that do not map to the project's source.
inline constexpr const char SwitchToIntermediateSource[] =
    "Execution stopped due to encountering a breakpoint.\rCannot locate execution point in \"%s\". "
    "Switch to intermediate source?";

// The debug session.
inline constexpr const char DebuggerAlreadyRunning[] = "Debugger is already running.";
// The quotes around Plug-in belong to the text; there is nothing to fill in.
inline constexpr const char PluginVappsCannotBeDebugged[] =
    "Cannot start debugger! \"Plug-in\" Vapps cannot be debugged.";
// The text admits Linux as well as Win32 targets, although the constant's name mentions only
// Win32.
inline constexpr const char OnlyWin32CanBeDebugged[] =
    "Cannot start debugger! Only applications that are targeted for the Linux or Win32 platform can be debugged.";
// Worded as a notice, not a refusal: it says that the project does run, as the Linux server.
inline constexpr const char WindowsKindRunsAsLinuxServer[] =
    "The project targets Win32: it runs here as the Linux stand-alone server.";
inline constexpr const char ConfirmTerminateSession[] = "Debug session in Progress. Terminate?";
// The quotes are already in the text, so the program's name is passed without them.
inline constexpr const char ServerProgramMissing[] =
    "Cannot start debugger! The server program \"%s\" was not found: build the project first.";
// Takes a string and then an integer, in that order: "Main" and 12 give "Breakpoint Main:12: no
// code at this line or below it; it was not placed."
inline constexpr const char BreakpointHasNoCode[] =
    "Breakpoint %s:%d: no code at this line or below it; it was not placed.";
inline constexpr const char DataBreakpointNeedsPause[] = "A data breakpoint is placed while the program is paused.";
// The argument is the name as a string, without quotes.
inline constexpr const char DataBreakpointNoGlobal[] = "\"%s\" is not a global variable of the program.";
inline constexpr const char DataBreakpointWritesOnly[] = "A data breakpoint stops where the value is written; reads are not watched.";
inline constexpr const char ErrorDetectingVapp[] = "Error detecting Vapp!";
inline constexpr const char ErrorConnectingToVapp[] = "Error connecting to Vapp";
// Takes the code as an integer: 5 gives "Error : 5", with the space before the colon.
inline constexpr const char ProbeErrorCode[] = "Error : %d";
inline constexpr const char CannotLocateExecutionPoint[] = "Cannot locate execution point.";
inline constexpr const char ProcessNotAccessible[] = "process not accessible";

// The watch evaluator.
inline constexpr const char UnexpectedSymbol[] = "Unexpected symbol : %s";
inline constexpr const char InvalidConstant[] = "Invalid constant";
// The argument comes first in the sentence and names what was missing: ")" gives ") expected".
inline constexpr const char SymbolExpected[] = "%s expected";
inline constexpr const char ArrayTypeRequired[] = "Array type is required";
inline constexpr const char PointerTypeRequired[] = "Pointer type is required";
inline constexpr const char PropertyDoesNotExist[] = "Property %s does not exist";
inline constexpr const char ObjectExpected[] = "Object or structure expected";
inline constexpr const char UnknownName[] = "Unknown name : %s";
inline constexpr const char UnterminatedString[] = "Unterminated string";
inline constexpr const char ExpressionTooComplex[] = "Expression too complex";
// The address is passed as text, not as a number, and without the dollar sign that marks
// hexadecimal in Pascal notation: "4010" gives "Cannot read memory at $4010".
inline constexpr const char CannotReadMemory[] = "Cannot read memory at $%s";
inline constexpr const char InvalidOperation[] = "Invalid operation";
inline constexpr const char DivisionByZero[] = "Division by zero";

// The native debugger.
inline constexpr const char DebuggerEnded[] = "The debugger ended unexpectedly.";

// The local application host.
inline constexpr const char HostFileNotValid[] = "\"%s\" not valid!";
inline constexpr const char HostNotValidPlugin[] = "\"%s\" not a valid plugin!";
// The argument ends the sentence and stands without quotes, unlike the names in the neighbouring
// host texts.
inline constexpr const char HostNoHandler[] = "There is no handler defined for: %s";
inline constexpr const char HostNotProjectService[] = "\"%s\" is not a service of the project";
// Takes the port as an integer. The text announces that the host will end, so it suits only the
// case where no other port could be had.
inline constexpr const char HostPortBusy[] =
    "port %d is busy and no alternative port is available; the VappHost will now terminate";

// The debug panels.
inline constexpr const char NoExpressionEntered[] = "No expression entered";
// The argument is the rejected input as a string, hence %s in a text about integers: "1x" gives
// "'1x' is not a valid integer value".
inline constexpr const char NotAnInteger[] = "'%s' is not a valid integer value";
// Takes the count as an integer: 3 gives "3 records dropped".
inline constexpr const char RecordsDropped[] = "%d records dropped";

} // namespace bravel::debug::msg
