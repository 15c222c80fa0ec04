// The Object Pascal generator of a bound server programme: one unit file per
// server unit, one typed list unit per element type of a list type, and the
// main program, for an outside Pascal compiler to build.
#pragma once

#include "compiler/codegen/CodeGenerator.h"
#include "runtime/catalog/VappType.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::compiler::model {
class TBlock;
class TClassDeclaration;
class TCodeEntity;
class TCompoundStatement;
class TConstant;
class TContainerDeclaration;
class TDeclaration;
class TDynaListTypeDeclaration;
class TRecordFieldSection;
class TExpression;
class TFunctionHeader;
class TReference;
class TStatement;
class TTypeDeclaration;
class TUnit;
class TVariable;
} // namespace bravel::compiler::model

namespace bravel::compiler::codegen {

// The switches of one server generation run; nothing here is process-wide.
struct TPascalGenerationOptions {
  // The build folder the files go to ("_" + project name + "Build" beside
  // the project file).
  std::string OutputFolder;
  // The project's outside compiler: "FPC" or "BPC".
  std::string Compiler = "FPC";
  // The project's target platform ("Linux", "WIN32").
  std::string TargetPlatform = "Linux";
  // The project's kind of program.
  runtime::TVappType VappType = runtime::TVappType::wvStandAlone;
  // The server framework folder (holds "ListTemplate.tem").
  std::string FrameworkFolder;
  // Asked before each unit; a true answer ends the run with
  // TCompilationTerminatedError.
  std::function<bool()> StopRequested;
  // A unit whose item is open in an editor with unsaved changes; nil: none.
  std::function<bool(const std::string &unitName)> IsOpenWithChanges;
};

// The generator marks, one byte per code entity: kept in the semantic
// map's scratch bytes (GetMark) while the caller holds them, and in the
// run's answer.
// Web-method classes, their units and every type reachable from a web
// method's published members.
inline constexpr uint8_t SerializableMark = 1;
// Web-method classes that are not outside ones, and the units declaring
// them.
inline constexpr uint8_t WebMethodUnitMark = 4;

// The marks of one run, for the WSDL writer.
struct TGeneratorMarks {
  std::set<const model::TCodeEntity *> Serializable;
  std::set<const model::TCodeEntity *> WebMethodUnits;
  // The mark bits of the entity (0 for none).
  uint8_t MarkOf(const model::TCodeEntity *entity) const;
};

// What one run wrote: the files whose contents changed (or were missing),
// and every file the build needs (written or kept); the marks it set.
struct TPascalGenerationResult {
  std::vector<std::string> Written;
  std::vector<std::string> Files;
  std::string MainProgram;
  TGeneratorMarks Marks;
};

// One statement of a unit's source and the generated lines written for it
// (all from 0; the end is the first line after the statement's).
struct TPasStatementLines {
  int32_t GeneratedLine = 0;
  int32_t GeneratedEndLine = 0;
  int32_t SourceLine = 0;
  int32_t SourceColumn = 0;

  friend bool operator==(const TPasStatementLines &, const TPasStatementLines &) = default;
};

// The line map written beside a generated unit (its name with ".lines"):
// one line "generated line<TAB>generated end<TAB>source line<TAB>source
// column" per statement of the unit's own source, in the order written.
// The build places the outside compiler's messages with it.
std::string PasLineMapText(const std::vector<TPasStatementLines> &lines);
// The map read back; a line that is not four numbers is skipped.
std::vector<TPasStatementLines> ReadPasLineMap(std::string_view text);
// The innermost statement whose generated lines hold the line (from 0);
// nullptr when the line belongs to none (declarations, generated code).
const TPasStatementLines *StatementAtGeneratedLine(const std::vector<TPasStatementLines> &lines, int32_t line);

// Writes the programme's units, list units and main program into the
// output folder. Raises TGeneratorError for what cannot be generated (a
// missing list template, an interface or unknown type) and for a file that
// cannot be written; files written before stay.
TPascalGenerationResult GeneratePascal(model::TProgramme *programme, const TPascalGenerationOptions &options);

// Only the mark pass, for the programme's side: on the server side every
// web-method class that is not abstract, its unit and the types its
// published members reach; on the browser side the classes and their units
// alone. Writes nothing; the marks also go to the scratch bytes when the
// caller holds them.
TGeneratorMarks MarkWebMethodTypes(model::TProgramme *programme);

// The pattern with its first "%s" replaced by the value.
std::string FillIn(const char *pattern, const std::string &value);

// The type a routine written Type.Method is attached to when that type is
// not a class (a record, an enumeration, ...); nil for any other routine.
model::TTypeDeclaration *ValueMethodOwner(const model::TFunctionHeader *header);
// The routine such a method becomes: "__" + type + "_" + method, "___" for
// a class method.
std::string ValueMethodName(const model::TFunctionHeader *header);
// The class of the typed list unit of a list type ("_" + element + "List").
std::string TypedListClassName(const model::TDynaListTypeDeclaration *list);
// The body of the routine gives Self a new value.
bool AssignsSelf(const model::TFunctionHeader *header);
// A field of the record whose method encloses the reference, named without
// a receiver before it.
bool IsValueSelfField(const model::TReference *part);

// The identifier as fpc reads it: a word fpc reserves gets "&" in front.
std::string PascalIdentifier(std::string_view name);

// The generator; one lives for one GeneratePascal call on the compilation
// run's thread, or prints single expressions without programme.
class TPascalCodeGenerator : public TCodeGenerator {
public:
  // Longest generated line before it is broken.
  static constexpr int32_t MaxLineLength = 200;
  // String literals of this length or more are split.
  static constexpr int32_t LiteralSplitLength = 150;
  // The longest string literal server code takes (16 MB): a unit holds
  // larger data as a resource.
  static constexpr size_t MaxLiteralLength = size_t(16) << 20;

  enum class TMode : uint8_t { UnitCode = 0, ListUnits = 1, SourcePrinting = 2 };

  TPascalCodeGenerator(model::TProgramme *programme, const TPascalGenerationOptions &options);
  ~TPascalCodeGenerator() override;

  void Reset() override;
  // The prefix and level indent units; a negative level removes up to that
  // many leading units.
  std::string Indent(std::string_view text, int level) const override;
  // Long texts are cut after a bracket, comma or semicolon.
  void Write(std::string_view text) override;
  void NewLine() override;
  std::string GetOutputName() const override { return FOutputName; }
  std::string GetOutputName(model::TUnit *unit) const;

  virtual void WriteStatements(const std::string &indent, model::TCompoundStatement *statements);
  virtual void WriteStatement(const std::string &indent, model::TStatement *statement);

  void WriteExpression(model::TExpression *expression);
  void WriteReference(model::TReference *reference);
  void WriteLiteral(model::TReference *reference);

  TPascalGenerationResult Run();
  // The text of one unit (written to the output only by Run).
  void WriteUnit(model::TUnit *unit);
  void WriteMainProgram(model::TUnit *unit);
  // The typed list unit of a list type; answers whether a file was written.
  bool WriteListUnit(model::TDynaListTypeDeclaration *list);

  void SetLineBreaking(bool value) { FLineBreaking = value; }
  void SetMode(TMode mode) { FMode = mode; }
  int32_t Column() const { return FColumn; }

private:
  // Reports a located generator error on the entity and stops the run.
  [[noreturn]] void Fail(model::TCodeEntity *entity, const std::string &text);

  // Driver.
  bool NeedsGeneration(model::TUnit *unit) const;
  std::vector<std::string> UsesNames(model::TUnit *unit, int section, const std::vector<std::string> &interfaceNames);
  void WriteUsesClause(const std::vector<std::string> &names);
  void WriteExports(const std::string &indent, model::TBlock *block);
  void WriteHeaderDirectives(model::TUnit *unit);
  bool Save(const std::string &fileName, bool always);
  void CheckStop() const;
  // closure (server side): also the web-method unit marks and the types
  // the published members reach.
  void MarkSerialisableTypes(bool closure = true);
  // The marks of the pass: into the answer, and into the scratch bytes
  // when they are held.
  void KeepMarks();
  friend TGeneratorMarks MarkWebMethodTypes(model::TProgramme *programme);
  void MarkType(model::TTypeDeclaration *type);
  // Marked, descends from TSerializable and has a field that is not
  // private: the class gets the serialisation methods it lacks.
  bool IsSerialisedClass(model::TClassDeclaration *type) const;
  bool UnitSerialises(model::TUnit *unit) const;
  void WriteSerialisationDeclarations(const std::string &indent, model::TClassDeclaration *type);

  // Declarations.
  void WriteBlock(const std::string &indent, model::TBlock *block, int section);
  void WriteType(const std::string &indent, model::TTypeDeclaration *type, bool &pending, bool inLine);
  void WriteVariable(const std::string &indent, model::TVariable *variable, bool &pending, bool inLine);
  void WriteConstant(const std::string &indent, model::TConstant *constant, bool &pending);
  void WriteConstantValue(model::TCodeEntity *value);
  void WriteRoutine(const std::string &indent, model::TFunctionHeader *header, bool &pending);
  void WriteOneRoutine(const std::string &indent, model::TFunctionHeader *header);
  // The fields of a record's section in declaration order, then its case
  // part with each variant's own section.
  void WriteRecordSection(const std::string &indent, model::TRecordFieldSection *section);
  void WriteClass(const std::string &indent, model::TClassDeclaration *type);
  void WriteParameters(model::TFunctionHeader *header, const std::string &first = {});
  std::string Directives(model::TFunctionHeader *header) const;
  std::string TypeText(model::TContainerDeclaration *declaration);
  std::string TypeReferenceText(model::TReference *reference);
  void WriteSerialisation(model::TUnit *unit);
  void WriteWebMethodEntries(model::TUnit *unit);
  void WriteWebMethodRegistration(model::TUnit *unit);

  // Statements and expressions.
  void WriteIf(const std::string &indent, model::TStatement *statement);
  void WriteCase(const std::string &indent, model::TStatement *statement);
  // "Begin", the body one level in, "End;". The body of a loop is written
  // with the loop open (what a continue inside it needs), followed by the
  // loop's increment when it has one.
  void WriteBeginEnd(const std::string &indent, model::TStatement *body, model::TStatement *loop = nullptr,
                     model::TStatement *increment = nullptr);
  void WriteAssignment(const std::string &indent, model::TStatement *statement);
  void WriteTerm(model::TCodeEntity *term);
  // The parts from part on; written tells whether a part came before.
  void WriteParts(model::TReference *part, bool written);
  // A call of a value-type method: the routine, the receiver first.
  bool WriteValueMethodCall(model::TReference *chain);
  // A list value declared as a plain pointer: its members are reached
  // through its typed list class, the list type's name is that class.
  bool WriteListMemberAccess(model::TReference *chain);
  std::string ChainText(model::TReference *start, model::TReference *end);
  void WriteArguments(model::TReference *part);
  template <class F> std::string CaptureText(F &&write);
  std::string ExpressionText(model::TExpression *expression);
  std::string ReferenceText(model::TReference *reference);
  // A part's arguments written as indexes: "[a,b]".
  void WriteIndexes(model::TReference *part);

  // Notes where a statement of the unit's source starts; the end is set by
  // the caller once the statement is written (-1: not noted).
  int32_t NoteStatementStart(model::TStatement *statement);
  void WriteLineMap(const std::string &unitFileName);

  const TPascalGenerationOptions &FOptions;
  TMode FMode = TMode::UnitCode;
  // The statements of the unit being written, for its line map; text taken
  // aside (CaptureText) is not counted in lines.
  std::vector<TPasStatementLines> FStatementLines;
  int32_t FCaptureDepth = 0;
  bool FLineBreaking = true;
  int32_t FColumn = 0;
  std::string FOutputName;
  // Element types whose list unit this run has handled.
  std::set<std::string> FListElementTypes;
  // The loop statements being written, innermost last (a continue in a
  // C-style loop runs its increment first).
  std::vector<model::TStatement *> FLoops;
  // Inside the body of a value-type method: "Self" is its "__self".
  int32_t FValueMethodDepth = 0;
  // Routine headers are written without their bodies (the interface
  // declarations of value-type methods).
  bool FHeadsOnly = false;
  TPascalGenerationResult FResult;
  // The generator marks of this run: types reached from a web method's
  // published members (and their units), and web-method classes with
  // their units.
  std::set<const model::TCodeEntity *> FSerializableMarks;
  std::set<const model::TCodeEntity *> FWebMethodMarks;
};

// What write puts out, taken aside on one line; the output, its column and
// line count stay as they were.
template <class F> std::string TPascalCodeGenerator::CaptureText(F &&write) {
  const std::string saved = std::move(MutableOutput());
  const int32_t column = FColumn, lines = LineCount();
  const bool breaking = FLineBreaking;
  MutableOutput().clear();
  FLineBreaking = false;
  ++FCaptureDepth;
  try {
    write();
  } catch (...) {
    --FCaptureDepth;
    throw;
  }
  --FCaptureDepth;
  std::string text = std::move(MutableOutput());
  MutableOutput() = saved;
  FColumn = column;
  SetLineCount(lines);
  FLineBreaking = breaking;
  return text;
}

} // namespace bravel::compiler::codegen
