// Message texts of the source loaders.
#pragma once

namespace bravel::compiler::loaders::msg {

// Load protocol and directives
inline constexpr const char ModuleNotFoundPrefix[] = "Module source not found: \"";
// Ends in an opening quote. The name goes between this and the suffix below, so the two are used
// together: Compiler directive "%foo" not recognised.
inline constexpr const char DirectiveNotRecognisedPrefix[] = "Compiler directive \"";
inline constexpr const char DirectiveNotRecognisedSuffix[] = "\" not recognised.";
inline constexpr const char FileNotFoundPrefix[] = "File not found: \"";
// Appended to the unit's name, hence the leading blank and no quotes.
inline constexpr const char OldWebServiceImport[] =
    " is an old webservice import unit and needs to be regenerated. Use Web Services command to recreate this module.";

// Services of the loader base
inline constexpr const char UndeclaredIdentifier[] = "Undeclared Identifier: ";
// The list key of the routine goes between prefix and suffix; both halves carry their own quote,
// so the caller adds none.
inline constexpr const char OverloadNotMarkedPrefix[] = "Overloaded procedure \"";
inline constexpr const char OverloadNotMarkedSuffix[] = "\" must be marked with the \"overload\" directive";
// A whole sentence without a name: the place of the diagnostic tells which statement is meant.
inline constexpr const char BreakOutsideLoop[] = "Break outside of loop";
inline constexpr const char ContinueOutsideLoop[] = "Continue outside of loop";

// Pascal module frame and declaration sections
inline constexpr const char ModuleNameMismatchPrefix[] = "Module name mismatch: [";
// This text and the two below it begin with the closing quote of a name, so whatever is put before
// them must end with an opening quote and that name.
inline constexpr const char CannotReferenceItself[] = "\" cannot reference itself.";
inline constexpr const char BrowserModuleInServer[] = "\" is a browser module and cannot be used within a server module";
inline constexpr const char ServerModuleInBrowser[] = "\" is a server module and cannot be used within a browser module";
inline constexpr const char LocalizableMustBeGlobal[] = "Localizable constants must be global";
inline constexpr const char IdentifierRedeclared[] = "Identifier redeclared: ";

// Pascal routines
inline constexpr const char InvalidConstructor[] = "Invalid constructor declaration.";

// Pascal statements
inline constexpr const char LabelNotDeclared[] = "':=' expected but ':' found";
inline constexpr const char ExpectedPrefix[] = "Expected \"";
// Begins with a blank and closes no quote; a quoted word put before it must bring its own closing
// quote.
inline constexpr const char ButEndOfFile[] = " but end of file found";
inline constexpr const char NestingTooDeep[] = "Statements, expressions or types nested too deeply";

// Basic loader
inline constexpr const char UnexpectedTokenPrefix[] = "Unexpected token: \"";
inline constexpr const char InternalError[] = "Internal error.";
inline constexpr const char TryWithoutHandler[] = "Try statement must have a Catch or Finally block.";
inline constexpr const char GlobalVariableVisibility[] = "Global variables may only have Public or Private visibility.";
inline constexpr const char GlobalFunctionVisibility[] = "Global function may only have Public or Private visibility.";
inline constexpr const char MinMaxRequired[] = "Min & Max must be specified";
// The property's name goes between prefix and suffix, as in: Read-only property "Size" cannot have
// a Set accessor.
inline constexpr const char ReadOnlyHasSetterPrefix[] = "Read-only property \"";
inline constexpr const char ReadOnlyHasSetterSuffix[] = "\" cannot have a Set accessor.";
inline constexpr const char WriteOnlyHasGetterPrefix[] = "Write-only property \"";
inline constexpr const char WriteOnlyHasGetterSuffix[] = "\" cannot have a Get accessor.";
inline constexpr const char SetterTwicePrefix[] = "Set accessor declared twice for property \"";
inline constexpr const char GetterTwicePrefix[] = "Get accessor declared twice for property \"";
// Shared ending of the two "declared twice" prefixes above, as in: Get accessor declared twice for
// property "Size".
inline constexpr const char AccessorTwiceSuffix[] = "\".";
// One prefix for the two suffixes below it, as in: Property "Size" must have a Get accessor.
inline constexpr const char PropertyPrefix[] = "Property \"";
inline constexpr const char NeedsGetterSuffix[] = "\" must have a Get accessor.";
inline constexpr const char NeedsSetterSuffix[] = "\" must have a Set accessor.";
// A relational expression with two or more comparisons: "And" and "Or"
// bind tighter than the comparisons, so "x > 0 And y > 0" is one chain.
inline constexpr const char ChainedComparison[] =
    "Chained comparison: \"And\", \"Or\" and the other operators bind tighter than comparisons; put each "
    "comparison in parentheses to join two of them";
inline constexpr const char NestedTooDeeply[] = "Statements or expressions nested too deeply";

// Programme loader
inline constexpr const char CompilingPrefix[] = "Compiling: \"";
inline constexpr const char CompilingSuffix[] = "\"...";

} // namespace bravel::compiler::loaders::msg
