// Message texts of the Firebird access layer, each written once. Arguments
// are filled in with rtl::Format.
#pragma once

namespace bravel::firebird::msg {

// The engine's folders.
inline constexpr const char CannotCreateFolder[] = "Cannot create the Firebird folder %s: %s";
// The first argument is the path of the link, not what it points to.
inline constexpr const char CannotLink[] = "Cannot link %s: %s";
// Raised when an existing "UDF" link cannot be removed to make way for the folder.
inline constexpr const char CannotReplaceLink[] = "Cannot replace the link %s: %s";
// Names the target, not the source; the caught exception's message fills the second place.
inline constexpr const char CannotCopy[] = "Cannot copy %s: %s";
inline constexpr const char CannotWrite[] = "Cannot write %s: %s";

// Errors of the client library.
inline constexpr const char UnknownError[] = "Unknown Firebird error %d";

// Statements: parameters and columns.
inline constexpr const char ParameterIndexOutOfRange[] = "Parameter index out of range: %d";
inline constexpr const char ColumnIndexOutOfRange[] = "Column index out of range: %d";
inline constexpr const char TextParameterTooLong[] = "Text parameter too long";
inline constexpr const char UnsupportedColumnType[] = "Unsupported column type of %s";
inline constexpr const char ColumnNotANumber[] = "Column is not a number: %s";
inline constexpr const char ColumnNotADateTime[] = "Column is not a date or time: %s";
// Arguments in order: column, actual length, declared length. NAME, 12 and 10 give "The value of
// column NAME is 12 bytes long, longer than its declared length of 10."
inline constexpr const char VaryingTooLong[] =
    "The value of column %s is %d bytes long, longer than its declared length of %d.";

// Trace lines handed to the monitor.
inline constexpr const char TraceAttach[] = "Attach \"%s\"";
// With a character set, one Create() traces this, then the detach and the attach.
inline constexpr const char TraceCreate[] = "Create \"%s\"";
// Close() traces this before detaching; the connection's destructor detaches without a trace.
inline constexpr const char TraceDetach[] = "Detach \"%s\"";
// Handed over without rtl::Format, like the next three, so a placeholder added here would stay
// unfilled.
inline constexpr const char TraceStartTransaction[] = "Start transaction";
inline constexpr const char TraceCommit[] = "Commit";
inline constexpr const char TraceCommitRetaining[] = "Commit retaining";
// Only an explicit Rollback() traces this, not the destructor's.
inline constexpr const char TraceRollback[] = "Rollback";
inline constexpr const char TraceAllocate[] = "Allocate";
inline constexpr const char TracePrepare[] = "Prepare: %s";
inline constexpr const char TraceDescribe[] = "Describe parameters";
// ExecuteImmediate does not use this text: it traces the bare SQL.
inline constexpr const char TraceExecute[] = "Execute: %s";
inline constexpr const char TraceFetch[] = "Fetch";
inline constexpr const char TraceCreateBlob[] = "Create blob of %d bytes";
inline constexpr const char TraceReadBlob[] = "Read blob of %d bytes";

} // namespace bravel::firebird::msg
