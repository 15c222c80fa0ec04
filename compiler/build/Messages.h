// The texts of the compilation driver: status lines, Output-panel lines and
// errors.
#pragma once

namespace bravel::compiler::build::messages {

// Stops after an opening quote, as StartForeground does: the code using it has to append the name
// and the closing quote.
inline constexpr const char StartBackground[] = "Start Background Compilation: \"";
inline constexpr const char StartForeground[] = "Compile: \"";
// The placeholder takes a floating-point number of seconds: 1.5 shows as "1.500".
inline constexpr const char Successful[] = "Successful, %.3f Seconds.";
inline constexpr const char Separator[] = "++++";
// Singular form with the count built in; ThereAre leaves the count to be appended. Both end in a
// blank, so the next word follows directly.
inline constexpr const char ThereIsOne[] = "There is 1 ";
inline constexpr const char ThereAre[] = "There are ";
// The leading blank lets it be joined straight onto the text before it.
inline constexpr const char Seconds[] = " %.3f Seconds.";
// Ends in an open bracket that the code using it has to fill and close.
inline constexpr const char PlatformErrorFound[] =
    "Platform compiler error found! Refer to complete output log at [";
inline constexpr const char FailedUnlisted[] = "Error: The build failed without an error message of its own";
inline constexpr const char PlatformErrorRebuild[] = "Please try to rebuild the project using Build command (Shift + F9)";
// A background picture the build cannot serve: not a file of the project's
// folder (the developer's picture) or of the system's texture and glare
// folders.
inline constexpr const char BackgroundPictureLeftOut[] = "Warning: Background picture left out, no such file: \"";
inline constexpr const char ClearingCache[] = "Clearing Compiler Cache...";
inline constexpr const char CannotRemoveBuildFolder[] = "Error: Cannot remove auto-build folder.";
inline constexpr const char CannotPrepareBuildFolder[] = "Error: Cannot prepare auto-build folder!";
inline constexpr const char MainThreadOnly[] = "This function can only be used from the main thread";
inline constexpr const char SyntaxErrorMark[] = "_SyntaxError_";
// TFPCompiler::Build appends the compiler's path directly, hence the blank at the end.
inline constexpr const char CannotFindCompiler[] = "Error: Cannot Find Compiler Executable: ";
// Build sends this line through ParseOutput, which lists only lines that read as errors. The
// "Error:" in it is therefore needed: without it a failed start could go unreported.
inline constexpr const char RunningCompilerFailed[] = "Error: Running Platform Compiler Executable: ";
// Stands in when the compiler exits with a failure but no line of its log reads as an error.
inline constexpr const char PlatformCompilerError[] = "Error: Platform Compiler Error!";
// Takes an integer and then two strings, in this order: 1, "Shop" and "Server" give: Pass 1 -
// Project "Shop", Compiling Server Code...
inline constexpr const char PassHeading[] = "Pass %d - Project \"%s\", Compiling %s Code...";
inline constexpr const char GenerateHeading[] = "Pass %d - Project \"%s\", Generating Code";
inline constexpr const char TargetPlatform[] = "Target Platform:";
inline constexpr const char Compiling[] = "Compiling...";
inline constexpr const char Binding[] = "Binding...";
inline constexpr const char GeneratingIntermediate[] = "Generating Intermediate Code...";
inline constexpr const char OptimizingCode[] = "Optimizing Code...";
inline constexpr const char CompilerNotAllowed[] =
    "Error: The project's compiler is not on this machine's allow-list: ";
inline constexpr const char OptionNotAllowed[] =
    "Error: A compiler option of the project is not on this machine's allow-list: ";
inline constexpr const char GeneratingLanguageData[] = "Generating language data...";
inline constexpr const char CannotWriteBuildFolder[] = "Error: Cannot write the build folder: ";
// Around the project's name.
inline constexpr const char GeneratingPackageHead[] = "Generating Package \"";
// Holds the extension and the closing quote, so the name goes between head and tail without
// either: "Shop" shows as "Shop.BRPackage".
inline constexpr const char GeneratingPackageTail[] = ".BRPackage\" ...";
inline constexpr const char CannotCreatePackage[] = "Cannot create package";
inline constexpr const char GeneratingWikiHead[] = "Generating Wiki Documentation \"";
inline constexpr const char GeneratingWikiTail[] = "\" ...";
// After "Error: The project "<name>"".
inline constexpr const char LinksNoItem[] =
    " has no item its program links (a form, report, page, table, query, web method or code module): a program "
    "without one serves nothing.";
// Starts with a blank because it follows the closing quote of the project's name, like the text
// above.
inline constexpr const char EmptyBrowserMain[] =
    " is browser-only and has no form, table or query: its main program would have an empty block and run nothing.";

} // namespace bravel::compiler::build::messages
