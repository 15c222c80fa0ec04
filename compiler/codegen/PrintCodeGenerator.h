// The language printers: the bound code model written back as source text
// in Basic, C# or Java, the dialects the loaders of the other three
// languages read.
#pragma once

#include "compiler/codegen/CodeGenerator.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::compiler::model {
class TAbstractCodeEntityList;
class TArrayTypeDeclaration;
class TBlock;
class TCaseSelector;
class TClassDeclaration;
class TCodeEntity;
class TCodeEntityList;
class TCompoundStatement;
class TConstant;
class TConstantArray;
class TConstantExpression;
class TConstantRecord;
class TDeclaration;
class TExpression;
class TField;
class TFunctionHeader;
class TOnException;
class TProgramme;
class TProperty;
class TRecordDeclaration;
class TRecordFieldSection;
class TReference;
class TStatement;
class TTypeDeclaration;
class TUnit;
class TVariable;
} // namespace bravel::compiler::model

namespace bravel::compiler::codegen {

// The printer of a language code: 1 Basic, 2 C#, 3 Java.
enum class TPrinterLanguage : uint8_t { Basic = 1, CSharp = 2, Java = 3 };

// What a printer raises for a construct its dialect has no form for (an
// interface type); the caller treats the unit as not printed.
class EPrinterError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The common printer: the traversal of a unit, its block, statements and
// types, the output with its column and indent level; the dialect writes
// each construct.
class TLanguageBaseCodeGenerator : public TCodeGenerator {
public:
  explicit TLanguageBaseCodeGenerator(model::TProgramme *programme);
  // The type a method of a record, an enumeration or another value type
  // belongs to ("Type.Method", written at unit level with that name); nil
  // for routines and class methods.
  static model::TDeclaration *ValueMethodOwner(const model::TFunctionHeader *header);

  std::string GetOutputName() const override { return {}; }
  void Write(std::string_view text) override;
  void NewLine() override;

  virtual void WriteUnit(model::TUnit *unit) = 0;
  virtual void WriteEmptyUnit(const std::string &name) = 0;
  // A single expression or reference (smart-tag texts use depth above 0).
  void WriteExpression(model::TExpression *expression, bool call, int depth);
  virtual void WriteReference(model::TReference *reference, bool call, int depth) = 0;
  virtual std::string GetHexPrefix() const = 0;
  virtual std::string QuoteIdentifier(const std::string &name) const = 0;

protected:
  // Output
  std::string IndentText() const;
  void WriteLine(std::string_view text);
  void WriteBlankLine();
  void ResetUnit(model::TUnit *unit);

  // Traversal shared by the dialects
  void WriteBlock(model::TBlock *block);
  void WriteStatement(model::TStatement *statement);
  void WriteCompound(model::TStatement *statement);
  void WriteType(model::TTypeDeclaration *type, bool isInline);
  void WriteDescription(model::TDeclaration *declaration);
  void WriteConstantValue(model::TConstantExpression *value);
  std::vector<std::pair<std::string, bool>> CollectUsedUnits(model::TUnit *unit) const;
  static bool HasStatements(model::TStatement *statement);
  static uint8_t GetMemberVisibility(const model::TDeclaration *declaration);
  // The header's name, "Type.Method" for a value type's method and for a
  // method its class does not declare.
  std::string GetFunctionName(model::TFunctionHeader *header);
  // A method implemented at unit level that its class does not declare:
  // written there as "Class.Method", private to the unit.
  static bool IsUndeclaredMethod(const model::TFunctionHeader *header);
  static bool IsSimpleStatement(const model::TStatement *statement);
  // The declarations of a class in written order: fields, methods,
  // properties; by visibility, then by sequence.
  static std::vector<model::TDeclaration *> ClassMembers(model::TClassDeclaration *type);
  // A declaration that shares the type reference of the one before it
  // ("A, B: Integer"): written with that one.
  static bool SharesType(const model::TDeclaration *declaration);
  // The declaration and those after it in the list that share its type.
  static std::vector<model::TDeclaration *> SharedGroup(model::TDeclaration *first,
                                                        const model::TAbstractCodeEntityList *list);
  // Their names, separated by ", ".
  std::string GroupNames(const std::vector<model::TDeclaration *> &group) const;
  static bool IsInsideFunction(const model::TDeclaration *declaration);
  // A part of a reference chain that names a constructor (or destructor):
  // the resolved kind, else the usual name when unresolved.
  static bool IsConstructorPart(const model::TReference *part);
  static bool IsDestructorPart(const model::TReference *part);
  // The implementation of a header declared ahead (in a unit's public part).
  static bool ImplementsDeclaredHeader(const model::TFunctionHeader *header);

  // Names
  std::string GetReferenceText(model::TReference *reference) const;
  std::string GetDeclarationName(model::TDeclaration *declaration) const;
  // The type of a declaration: written inline when its reference owns an
  // anonymous type, else the referenced type's name.
  std::string TypeText(model::TReference *typeReference);
  // The dimensions of an array type, separated by ", ".
  std::string DimensionsText(model::TArrayTypeDeclaration *array);
  // A reference part's arguments, separated by ", ", between open and
  // close.
  void WriteArguments(model::TReference *part, std::string_view open, std::string_view close);
  // The elements of a set constructor part in the dialect's brackets.
  void WriteSetConstructor(model::TReference *part);
  // A literal (or reserved word) at the start of a chain, with the "."
  // before a name after it. Answers the part the chain goes on with:
  // reference itself when it starts otherwise, nullptr when it ends.
  model::TReference *WriteLiteralStart(model::TReference *reference, int depth);
  // The expressions of a list, separated by ", ".
  void WriteExpressionList(const model::TCodeEntityList *expressions);
  // Text written to a scratch output.
  template <class F> std::string Capture(F &&write);

  // The dialect's constructs
  virtual bool UsesBlockComments() const { return true; }
  virtual std::string GetCommentPrefix(bool inBlockComment) const = 0;
  // A function with the rest of its overload group, in source order.
  void WriteFunction(model::TFunctionHeader *header);
  virtual void WriteOneFunction(model::TFunctionHeader *header) = 0;
  // The declaration whose attributes a function shows: the header declared
  // ahead when that one has them, else the function itself.
  static model::TDeclaration *AttributesHolder(model::TFunctionHeader *header);
  // A function written in JavaScript: its script as a comment block.
  // Answers false when it has none.
  bool WriteScriptBody(model::TFunctionHeader *header);
  // The block's declarations and statements, one level in.
  void WriteFunctionBlock(model::TFunctionHeader *header, model::TBlock *block);
  virtual void WriteVariable(model::TVariable *variable, bool isInline) = 0;
  virtual void WriteConstant(model::TConstant *constant) = 0;
  virtual void WriteTypeForm(model::TTypeDeclaration *type, bool isInline) = 0;
  // The dialect's brackets and separators of constant arrays, records and
  // sets.
  struct TConstantSyntax {
    std::string_view ArrayOpen, ArrayClose, RecordOpen, FieldSeparator, RecordClose, SetOpen, SetRange, SetClose;
  };
  virtual TConstantSyntax GetConstantSyntax() const = 0;
  void WriteConstantArray(model::TConstantArray *array);
  void WriteConstantRecord(model::TConstantRecord *record);
  // An element of a constant array or record: a constant value or an
  // expression.
  void WriteConstantElement(model::TCodeEntity *element);
  virtual void WriteStatementForm(model::TStatement *statement) = 0;
  // A statement written one level in (a block in braces where the dialect
  // has them).
  virtual void WriteBody(model::TStatement *statement) = 0;
  // The words of the statements the dialects write alike: each simple
  // statement ends with End; the bare forms are whole lines.
  struct TStatementSpelling {
    std::string_view End, Return, ReturnResult, ReturnBare, Raise, RaiseBare, Break, Continue;
  };
  // An assignment, a call, a return, a raise, a break or a continue;
  // answers false for any other statement.
  bool WriteSimpleStatement(model::TStatement *statement, const TStatementSpelling &words);
  // Head, what writeHead writes and close on one line, the body, then the
  // end line when there is one.
  template <class F>
  void WriteHeadedBody(std::string_view head, F &&writeHead, std::string_view close, model::TStatement *body,
                       std::string_view end = {});
  // A case selector's labels separated by ", ", a range's bounds by range.
  void WriteCaseLabels(const model::TCodeEntityList *labels, std::string_view range);
  // The words of the type forms written as one text.
  struct TTypeSpelling {
    std::string_view ClassOf, RangeTo, SetOf, ArrayOpen, ArrayClose, ConstElement, ListOf, FileOf, RefBefore, RefAfter;
  };
  // The form of a class reference, subrange, set, array, list, file or
  // pointer type; nothing for any other type.
  std::optional<std::string> ContainerTypeForm(model::TTypeDeclaration *type, const TTypeSpelling &words);
  // A record's field sections: its own, then its variants' in turn.
  static std::vector<model::TRecordFieldSection *> RecordSections(model::TRecordDeclaration *record);
  virtual void WriteInterfaceType(model::TTypeDeclaration *type);
  // The text before and after an expression for its unary operator.
  struct TUnaryText {
    std::string_view Before, After;
  };
  virtual TUnaryText GetUnaryText(uint8_t prefix) const = 0;
  virtual void WriteOperator(model::TCodeEntity *op, model::TExpression *holder) = 0;
  // A literal: a string in the dialect's form (as it stands inside a set
  // constructor's brackets, depth above 0), nil as the dialect's word for
  // it, anything else as its text.
  void WriteLiteral(model::TReference *reference, int depth);
  virtual std::string StringLiteral(std::string_view value) const = 0;
  virtual std::string_view NilWord() const = 0;
  // A class's members in written order, a blank line after each method
  // and property; the dialect writes each field with its attributes.
  void WriteClassMembers(model::TClassDeclaration *type);
  virtual void WriteField(model::TField *field, model::TClassDeclaration *type) = 0;
  virtual void WriteProperty(model::TProperty *property) = 0;
  // The class's ancestors separated by ", "; empty for a class derived
  // from TObject alone or from nothing.
  std::string AncestorsText(model::TClassDeclaration *type);

  int32_t FColumn = 0;
  int32_t FIndentLevel = 0;
  bool FWrap = false;
  std::vector<std::string> FImplicitUnits;
  // The function whose body is being written, for "return result".
  model::TFunctionHeader *FFunction = nullptr;
};

template <class F> std::string TLanguageBaseCodeGenerator::Capture(F &&write) {
  std::string saved = std::move(MutableOutput());
  const int32_t column = FColumn, lines = LineCount();
  MutableOutput().clear();
  write();
  std::string text = std::move(MutableOutput());
  MutableOutput() = std::move(saved);
  FColumn = column;
  SetLineCount(lines);
  return text;
}

template <class F>
void TLanguageBaseCodeGenerator::WriteHeadedBody(std::string_view head, F &&writeHead, std::string_view close,
                                                 model::TStatement *body, std::string_view end) {
  Write(IndentText());
  Write(head);
  writeHead();
  WriteLine(close);
  WriteBody(body);
  if (!end.empty())
    WriteLine(IndentText() + std::string(end));
}

// Java, and with the C# subclass's own unit form and keywords, C#.
class TJavaCodeGenerator : public TLanguageBaseCodeGenerator {
public:
  using TLanguageBaseCodeGenerator::TLanguageBaseCodeGenerator;

  void WriteUnit(model::TUnit *unit) override;
  void WriteEmptyUnit(const std::string &name) override;
  void WriteReference(model::TReference *reference, bool call, int depth) override;
  std::string GetHexPrefix() const override { return "0X"; }
  std::string QuoteIdentifier(const std::string &name) const override;

  virtual std::string GetInheritedKeyword() const { return "super"; }
  virtual std::string GetConstKeyword() const { return "final"; }
  virtual std::string GetExtendsKeyword() const { return "extends"; }
  virtual std::string GetDirectiveName(int code) const;
  // The keyword of a used unit in the uses clause.
  virtual std::string GetImportKeyword(bool isPublic) const;
  // A string literal of the dialect.
  std::string StringLiteral(std::string_view value) const override;

protected:
  std::string GetCommentPrefix(bool inBlockComment) const override { return inBlockComment ? "" : "//"; }
  std::string GetVisibilityKeyword(const model::TDeclaration *declaration) const;
  void WriteOneFunction(model::TFunctionHeader *header) override;
  void WriteFunctionHeader(model::TFunctionHeader *header);
  void WriteParameters(model::TFunctionHeader *header);
  bool WriteDirectives(model::TFunctionHeader *header);
  void WriteAttributes(model::TDeclaration *declaration, bool suppress, bool lineEnd);
  void WriteVariable(model::TVariable *variable, bool isInline) override;
  void WriteConstant(model::TConstant *constant) override;
  void WriteTypeForm(model::TTypeDeclaration *type, bool isInline) override;
  void WriteClass(model::TClassDeclaration *type);
  void WriteField(model::TField *field, model::TClassDeclaration *type) override;
  void WriteProperty(model::TProperty *property) override;
  TConstantSyntax GetConstantSyntax() const override { return {"{", "}", "Struct {", "; ", "}", "[", "..", "]"}; }
  void WriteStatementForm(model::TStatement *statement) override;
  void WriteBody(model::TStatement *statement) override;
  void WriteIf(model::TStatement *statement);
  void WriteCase(model::TStatement *statement);
  void WriteCaseBranch(model::TStatement *statement);
  void WriteTry(model::TStatement *statement);
  void WriteHandler(model::TOnException *handler);
  std::string_view NilWord() const override { return "null"; }
  TUnaryText GetUnaryText(uint8_t prefix) const override;
  void WriteOperator(model::TCodeEntity *op, model::TExpression *holder) override;
  void WriteUsesClause(model::TUnit *unit);
  void WriteUnitSections(model::TUnit *unit);

  bool FInReferenceChain = false;
};

class TCSharpCodeGenerator : public TJavaCodeGenerator {
public:
  using TJavaCodeGenerator::TJavaCodeGenerator;

  void WriteUnit(model::TUnit *unit) override;
  void WriteEmptyUnit(const std::string &name) override;
  std::string QuoteIdentifier(const std::string &name) const override;
  std::string GetInheritedKeyword() const override { return "base"; }
  std::string GetConstKeyword() const override { return "const"; }
  std::string GetExtendsKeyword() const override { return ":"; }
  std::string GetDirectiveName(int code) const override;
  std::string GetImportKeyword(bool isPublic) const override;
  std::string StringLiteral(std::string_view value) const override;
};

class TBasicCodeGenerator : public TLanguageBaseCodeGenerator {
public:
  using TLanguageBaseCodeGenerator::TLanguageBaseCodeGenerator;

  void WriteUnit(model::TUnit *unit) override;
  void WriteEmptyUnit(const std::string &name) override;
  void WriteReference(model::TReference *reference, bool call, int depth) override;
  std::string GetHexPrefix() const override { return "&H"; }
  std::string QuoteIdentifier(const std::string &name) const override;

protected:
  std::string GetCommentPrefix(bool inBlockComment) const override { return inBlockComment ? "" : "'"; }
  std::string GetVisibilityKeyword(const model::TDeclaration *declaration) const;
  void WriteOneFunction(model::TFunctionHeader *header) override;
  void WriteFunctionHeader(model::TFunctionHeader *header);
  void WriteParameters(model::TFunctionHeader *header);
  bool WriteDirectives(model::TFunctionHeader *header);
  void WriteAttributes(model::TDeclaration *declaration, bool suppress, bool atLineStart);
  void WriteVariable(model::TVariable *variable, bool isInline) override;
  void WriteConstant(model::TConstant *constant) override;
  void WriteTypeForm(model::TTypeDeclaration *type, bool isInline) override;
  void WriteClass(model::TClassDeclaration *type);
  void WriteField(model::TField *field, model::TClassDeclaration *type) override;
  void WriteProperty(model::TProperty *property) override;
  TConstantSyntax GetConstantSyntax() const override { return {"(", ")", "Structure ", " : ", " End Structure", "{", " To ", "}"}; }
  void WriteStatementForm(model::TStatement *statement) override;
  void WriteBody(model::TStatement *statement) override;
  void WriteIf(model::TStatement *statement, bool elseIf);
  std::string StringLiteral(std::string_view value) const override;
  std::string_view NilWord() const override { return "Nothing"; }
  TUnaryText GetUnaryText(uint8_t prefix) const override;
  void WriteOperator(model::TCodeEntity *op, model::TExpression *holder) override;
  static bool IsStringConcatenation(model::TExpression *expression);

  bool FInReferenceChain = false;
};

// Prints the unit (or, when there is none, the dialect's empty unit of the
// name) with the printer of the language, appending the text to out. The
// naming switches of this thread and the programme's output switches are
// set for source text while it runs and restored afterwards, also when it
// raises.
void PrintUnit(model::TProgramme *programme, model::TUnit *unit, const std::string &unitName, std::string &out,
               TPrinterLanguage language);

// The language of a name: "basic", "csharp", "java" (any case); false for
// another.
bool PrinterLanguageOf(std::string_view name, TPrinterLanguage &language);
// The extension of a language's files: ".bas", ".cs", ".java".
std::string PrinterFileExtension(TPrinterLanguage language);

} // namespace bravel::compiler::codegen
