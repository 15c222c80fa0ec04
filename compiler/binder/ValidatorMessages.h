// The validator's texts. Where a text takes a value it is given as the
// pieces around it, or as a format with %s.
#pragma once

namespace bravel::compiler::binder::msg {

// Ends in a colon with no space after it, so whatever is appended has to bring its own separator.
inline constexpr char UnknownValidationError[] = "Unknown Validation Error :";

// Calls.
inline constexpr char NotEnoughParameters[] = "Not enough actual parameters. \"";
// Like the text before it, this one ends with an open quote: the name and then a closing quote
// have to be appended, or the sentence stays unbalanced.
inline constexpr char TooManyParameters[] = "Too many actual parameters. \"";
inline constexpr char IncompatibleCallParameterTypes[] = "Incompatible function call parameter types";

// Operands, assignments, loops and case labels.
inline constexpr char IncompatibleTypes[] = "Incompatible types";
// Opens with the same words as IncompatibleTypes but has two slots. They are filled from left to
// right, so the order of the values decides which type is named first.
inline constexpr char IncompatibleTypesFormat[] = "Incompatible types \"%s\" and \"%s\"";
inline constexpr char NoOperatorSpecified[] = "No operator specified";

// Function headers.
inline constexpr char DeclarationOf[] = "Declaration of \"";
// A closing piece: it begins with the quote that ends the name opened by DeclarationOf. With the
// name Foo between them the two read: Declaration of "Foo" differs from previous declaration -
// (Mismatching Declarations). The five pieces below join in the same way.
inline constexpr char MismatchingDeclarations[] = "\" differs from previous declaration - (Mismatching Declarations)";
inline constexpr char IncompatibleReturnTypes[] = "\" differs from previous declaration - (Incompatible return types)";
inline constexpr char MismatchedNames[] = "\" differs from previous declaration - (Mismatched names)";
inline constexpr char MismatchedParameterCount[] = "\" differs from previous declaration - (Mismatched parameter count)";
inline constexpr char MismatchedParameterNames[] = "\" differs from previous declaration - (Mismatched parameter names)";
inline constexpr char MismatchedParameterTypes[] = "\" differs from previous declaration - (Mismatched parameter types)";
// A format again, not a closing piece: the name goes in at %s, and DeclarationOf does not belong
// in front of it.
inline constexpr char MethodNotFoundInBase[] = "Method %s not found in base class";
inline constexpr char CannotOverrideStatic[] = "Cannot override a static method";
inline constexpr char IncompleteInlineJavaScript[] = "Incomplete inline JavaScript declaration";

inline constexpr char CannotDetermineSetType[] = "Cannot determine set type";

// Classes.
inline constexpr char TypeNotCompletelyDefined[] = "Type \"%s\" is not yet completely defined";
inline constexpr char ClassTypeRequired[] = "Class type required. \"%s\" not of class type";
inline constexpr char MultipleInheritanceServer[] = "Multiple-inheritance is not supported in server-side code";
inline constexpr char AncestorMustBeClass[] = "Ancestor must refer to a class type";
inline constexpr char MultipleInheritanceBrowser[] =
    "Multiple-inheritance can only be used when defining interface to external objects in browser-side code";
// The two literals are joined into one text, and the space at the end of the first keeps "not" and
// "allowed" apart.
inline constexpr char InvalidConstructorName[] = "Invalid constructor name \"%s\". Named constructors are not "
                                                 "allowed. All constructors must overload \"TObject.Create\".";
// Takes three values in this order: what cannot be published, what is not serializable, and the
// part in square brackets.
inline constexpr char CannotBePublished[] = "\"%s\" cannot be published. \"%s\" is not serializable. [%s]";

// Assignments.
inline constexpr char ReadOnlyProperty[] = "Cannot assign to a read-only property.";
inline constexpr char InvalidProcedureReference[] = "Invalid Procedure or function reference.";
inline constexpr char CannotAssignConstant[] = "Cannot assign to a constant.";
inline constexpr char CannotAssignConstantParameter[] = "Cannot assign to a constant parameter.";
inline constexpr char StringIndexReadOnly[] = "String[] operator is read-only.";

// Statements.
inline constexpr char InvalidStatement[] = "Invalid Statement.";
// This text and the four after it are complete as they stand. That suits ValidateCondition, whose
// message parameter is a plain character pointer with no values beside it to fill a slot.
inline constexpr char WhileNotBoolean[] = "Type of While statement expression must be boolean";
inline constexpr char DoUntilNotBoolean[] = "Type of Do Until statement expression must be boolean";
inline constexpr char RepeatNotBoolean[] = "Type of repeat statement expression must be boolean";
inline constexpr char DoWhileNotBoolean[] = "Type of do while statement expression must be boolean";
inline constexpr char IfNotBoolean[] = "Type of If statement expression must be boolean";
inline constexpr char ForVariableNotLocal[] = "For loop control variable \"%s\" must be simple local type";
inline constexpr char GotoNotSupported[] = "\"goto\" statements are not supported in the current implementation";
// Ends with an open quote, as the parameter count texts do, so a closing quote must follow the
// value.
inline constexpr char IncompatibleReturnType[] = "Incompatible function return type \"";

// Units and properties.
inline constexpr char UnsatisfiedForward[] = "Unsatisfied forward declaration: \"";
inline constexpr char IncompatibleParameterList[] = "Incompatible parameter list";

// Project data.
inline constexpr char DataSourceNotFound[] = "DataSource not found: ";
// A space stands before the colon here, unlike in the neighbouring texts; anything that compares
// messages has to match it exactly.
inline constexpr char DataSourceNotPublished[] = "DataSource is not published : ";
inline constexpr char SubFormNotFound[] = "SubForm not found: ";
inline constexpr char SubReportNotFound[] = "SubReport not found: ";
// CheckNode fills the slot with the trimmed handler name, so a handler Button1Click gives:
// Referenced Method : "Button1Click" does not exist.
inline constexpr char ReferencedMethodMissing[] = "Referenced Method : \"%s\" does not exist.";
inline constexpr char RelatedTableNotFound[] = "Relationship field %s: Related table is not found";

} // namespace bravel::compiler::binder::msg
