// Message texts of the compiler code model's storage.
#pragma once

namespace bravel::compiler::model::msg {

// Semantic map transactions and the collector
inline constexpr const char TransactionPerThread[] =
    "Semantic Map Transaction Error: Only one transaction per thread is allowed";
inline constexpr const char UndefinedTransaction[] = "Semantic Map Transaction Error: undefined transaction.";
// Already starts with the text of InternalErrorPrefix, so adding that prefix would print it twice.
// The pieces join without a separator, so the space at the end of the first one must stay.
inline constexpr const char InvalidObjectDisposal[] =
    "Internal Error: Invalid object disposal. Semantic Map Objects are destroyed implicitly through garbage "
    "collection.";
inline constexpr const char NoSemanticMapContext[] =
    "Semantic Map Error: the calling thread has no semantic map context.";
// Holds a %d, so it has to pass through formatting with one integer, the limit, before it is
// shown.
inline constexpr const char SemanticMapFull[] = "Semantic Map Error: the map cannot hold more than %d entities.";
inline constexpr const char CommitBaseNotCurrent[] =
    "Semantic Map Transaction Error: the map was replaced while the write transaction ran; its changes are dropped.";
inline constexpr const char PrimaryChangedUnderWrite[] =
    "Semantic Map Transaction Error: the map cannot be changed outside a transaction while a write transaction "
    "runs.";

// Entity lines
inline constexpr const char IdentifierRedeclared[] = "Identifier redeclared: ";

// Expressions
inline constexpr const char InvalidExpressionTerm[] = "Invalid expression term ";
inline constexpr const char OperatorExpected[] = "Operator Expected";

// Diagnostics
inline constexpr const char TargetBrowserText[] = "Browser";
inline constexpr const char TargetServerText[] = "Server";
// Ends in a colon and a space so that the detail can be appended directly; InternalErrorBare is
// the form that needs no detail.
inline constexpr const char InternalErrorPrefix[] = "Internal Error: ";
inline constexpr const char InternalErrorBare[] = "Internal Error!";
inline constexpr const char CompilationTerminated[] = "Compilation terminated by user";
// Ends with an open quote: the module name and a closing quote have to follow.
inline constexpr const char ModuleSourceNotFound[] = "Module source not found: \"";
// Starts with a full stop and a space because it continues a message already begun; it does not
// read as a text of its own.
inline constexpr const char IndyModuleHint[] =
    ". Install Indy package and change used module name to \"brn_SystemInternetIndy\".";
// Like IndyModuleHint, a continuation that begins by closing the sentence before it.
inline constexpr const char FileUploaderModuleHint[] =
    ". FileUploader is now implemented in \"SystemControlsSTD\" module. To fix, remove the reference from the "
    "uses list.";
inline constexpr const char SQLSourceName[] = "SQL";
inline constexpr const char CompilerWarningPrefix[] = "Compiler warning: ";

} // namespace bravel::compiler::model::msg
