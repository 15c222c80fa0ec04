// The JavaScript generator of a bound browser programme.
#pragma once

#include "compiler/codegen/CodeGenerator.h"
#include "compiler/codegen/JsNames.h"
#include "compiler/codegen/JsTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::compiler::model {
class TBlock;
class TClassDeclaration;
class TCodeEntity;
class TConstantExpression;
class TContainerDeclaration;
class TExpression;
class TFunctionHeader;
class TReference;
class TStatement;
class TTypeDeclaration;
class TUnit;
class TVariable;
} // namespace bravel::compiler::model

namespace bravel::foundation {
class TLocaleInfo;
}

namespace bravel::compiler::codegen {

class TJsUnitCache;

// Where generated scripts go: the compilation run's resources, or files.
class TScriptSink {
public:
  virtual ~TScriptSink() = default;
  virtual void AddScript(const std::string &name, const std::string &text) = 0;
  // A data record of the run's resources (the records that locate the
  // localizable constants in the scripts). Sinks that keep only scripts
  // drop it.
  virtual void AddData(const std::string &name, const std::string &bytes) {
    (void)name;
    (void)bytes;
  }
  // A browser-only application's start page; sinks without pages keep it
  // as a script.
  virtual void AddPage(const std::string &name, const std::string &text) { AddScript(name, text); }
  // An outside script file the start page loads beside the scripts, under
  // the name the page gives it. Sinks that keep only generated text drop it.
  virtual void AddFile(const std::string &name, const std::string &fileName) {
    (void)name;
    (void)fileName;
  }
  // The run's line map (JsLineMapText), under the main script's name with
  // ".lines"; it goes beside the scripts for the debugger, never into the
  // application. Sinks that keep only scripts drop it.
  virtual void AddLineMap(const std::string &name, const std::string &text) {
    (void)name;
    (void)text;
  }
};

// One statement of a unit's source and the script line the generator wrote
// it on (both lines from 0).
struct TJsStatementLine {
  std::string Script;
  std::string Unit;
  int32_t SourceLine = 0;
  int32_t ScriptLine = 0;
};

// The line map's text: one line "script<TAB>unit<TAB>source line<TAB>script
// line" per source line that has a statement, the first statement of a line
// only, in the order written.
std::string JsLineMapText(const std::vector<TJsStatementLine> &lines);

// One picture of a style item's image bundle.
struct TJsStyleImage {
  std::string Image;
  std::string Slice;
  std::string Source;
  std::string Bundle;
  std::string Position;
  std::string Repeat;
  // RGB, red in the high byte.
  int32_t Color = 0;
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;
  bool UseBackground = false;
  bool UseText = false;
  bool HasImage = false;
};

// One style item of a control: the look of one run-time state.
struct TJsStyleItem {
  std::string Name;
  // The state's suffix of the item name ("Default", "Hover" ...).
  std::string StateSuffix;
  std::string RuntimeState;
  std::string Theme;
  int32_t Color = 0;
  int32_t BorderColor = 0;
  // Names as the designer stores them: a border style name, border sides
  // and font styles as comma lists of names.
  std::string BorderStyle;
  std::string BorderSides;
  int32_t BorderWidth = 0;
  std::string FontName;
  int32_t FontHeight = 0;
  std::string FontStyle;
  int32_t FontColor = 0;
  std::string Cursor;
  std::vector<TJsStyleImage> Images;
};

// The style data of one form (or of the application, or of the navigator):
// a named set of style items and the text of its image bundle.
struct TJsStyleSet {
  std::string Name;
  std::vector<TJsStyleItem> Items;
  std::string BundleText;
};

// The project's current theme: its name and its values (the "Colors" and
// "Fonts" values, then the others) as parallel lists.
struct TJsTheme {
  std::string Name;
  std::vector<std::string> Names;
  std::vector<std::string> Values;
};

// What a form's HTML is rendered from, for one browser.
struct TJsFormRendering {
  std::string FormName;
  std::string ThemeName;
  // The theme's names and values as lines, name and value alternating.
  std::string ThemeText;
  std::string BundleText;
  std::string Browser;
  int32_t Version = 0;
};

// What the start page of a browser-only project shows. The page's body is
// the project's rendered root page; without a renderer the page is not
// written and the run reports an error.
struct TJsStartPage {
  bool Write = false;
  std::string ProjectFolder;
  std::string MainFormName;
  std::string ThemeName;
  std::string Charset = "utf-8";
  std::string BaseURL;
  // Fills the body's HTML; answers false when it cannot.
  std::function<bool(std::string &body)> RenderBody;
};

// The switches of one generation run. Nothing here is process-wide: two
// runs on two threads each carry their own.
struct TJsGenerationOptions {
  // The project's obfuscation option: compact names and the packed layout.
  bool Obfuscate = false;
  // The project's optimisation option: the routine writer drops unused
  // prologue lines and writes returns, compound and conditional
  // assignments.
  bool Optimize = false;
  // The project has a server side (no start routine call at the end).
  bool ServerSide = false;
  // A browser-only project that packages its resources writes its module
  // units and outside files into the main script.
  bool PackageResources = true;
  bool EnableAnimations = false;
  bool EnableScreenDimming = false;
  // The folders searched, in order, for outside script files.
  std::vector<std::string> SearchPath;
  // Asked before each unit; a true answer ends the run with
  // TCompilationTerminatedError.
  std::function<bool()> StopRequested;
  // The texts of earlier runs; a unit that has not changed since is copied
  // from it byte for byte. Nil: every unit is written anew.
  TJsUnitCache *UnitCache = nullptr;
  TJsStartPage StartPage;
  // The project's current theme; nil: no theme script is written.
  const TJsTheme *Theme = nullptr;
  // The cached style data of a form, the application ("<project>Vapp") or
  // the navigator ("Navigator_Styles"); nil when there is none.
  std::function<const TJsStyleSet *(const std::string &name)> StyleData;
  // The project's locales folder; each "*.xml" in it becomes a locale
  // script. Empty: none.
  std::string LocalesFolder;
  // The project's option for old Internet Explorer versions.
  bool OldBrowsers = false;
  // Renders a form's HTML; answers false when it cannot. Without it a
  // form's HTML function is not written and the run reports an error.
  std::function<bool(const TJsFormRendering &request, std::string &html)> RenderForm;
  // The project's locale among the installed ones; nil when it is not
  // installed (only the invariant table is written then).
  const foundation::TLocaleInfo *CurrentLocale = nullptr;
};

// Generation types: the first (obfuscated) and second (readable) call of an
// obfuscating build, and the one call of a build without obfuscation.
enum class TJsGenerationType : uint8_t { Resources = 0, ScriptList = 1, Both = 2 };

// Writes the programme's main script (and module scripts) into the sink.
// Raises TGeneratorError for a missing outside file,
// TCompilationTerminatedError when stopped, and TUnknownError for any other
// failure; the sink then has nothing of the script being written.
void GenerateJavaScript(model::TProgramme *programme, TJsGenerationType type, const TJsGenerationOptions &options,
                        TScriptSink &sink);

// The JavaScript string literal of a text, in single quotes: backslash,
// quotes and line terminators (also U+2028 and U+2029) escaped, control
// characters as "\x" escapes and "</" written "<\/" so that the text can
// stand inside a script element.
std::string JsStringLiteral(std::string_view text);

// A written name made safe as a script identifier: every byte other than a
// letter, a digit or "_" becomes "$" and its two lower-case hexadecimal
// digits (so "$" followed by an upper-case letter is left to the generator's
// own temporaries), a
// leading digit gets a "$" in front, and a name the script reserves or the
// run time's own globals use (any case) gets a trailing "_". Declarations
// and the references to them pass through it alike.
std::string JsIdentifier(std::string_view name);

// A text as a double-quoted script string literal, escaped as
// JsStringLiteral escapes.
std::string JsDoubleQuoted(std::string_view text);

// The generator itself; one lives for one GenerateJavaScript call, on the
// compilation run's thread.
class TJScriptCodeGenerator : public TCodeGenerator {
public:
  TJScriptCodeGenerator(model::TProgramme *programme, const TJsGenerationOptions &options);
  ~TJScriptCodeGenerator() override;

  std::string Indent(std::string_view text, int level) const override;
  void Write(std::string_view text) override;
  void NewLine() override;
  std::string GetOutputName() const override { return FOutputName; }

  void Generate(TJsGenerationType type, TScriptSink &sink);
  // The unit whose script is being written (empty before the first): a
  // failure is that unit's.
  const std::string &CurrentUnitName() const { return FCurrentUnit; }

  // The written form of a name-table role in this run's naming variant.
  std::string Name(TJsName role) const { return std::string(JsName(role, FObfuscated)); }
  // The run-time support functions (written once per run).
  void WriteRunTimeSupport();
  // The set and class helper library (written once per run).
  void WriteSetLibrary();
  bool CompactOutput() const { return FCompactOutput; }
  bool PackLines() const { return FPackLines; }

private:
  // Driver.
  std::vector<model::TUnit *> CollectUnits() const;
  void CollectExternalFiles(const std::vector<model::TUnit *> &units);
  void WriteUnit(model::TUnit *unit);
  void WriteLocalizableConstants(model::TUnit *unit, std::vector<std::string> &declared,
                                 std::vector<std::string> &written);
  void WriteStartPage(TScriptSink &sink);
  // The file of an outside script along the search path; raises the
  // "Cannot find external file" error when none is there.
  std::string FindExternalFile(const std::string &name) const;
  void WriteLocaleTable(const foundation::TLocaleInfo &locale, const std::string &variable);
  void WriteThemeScripts(const std::vector<model::TUnit *> &units, TScriptSink &sink);
  void WriteLocaleScripts(TScriptSink &sink);
  void WriteControlStyles(const std::vector<model::TUnit *> &units);
  void WriteStyleImages(const std::vector<TJsStyleImage> &images);
  std::string SystemStyleName(const TJsStyleItem &item, const std::vector<model::TUnit *> &units) const;
  void WriteFormHtmlFunction(model::TUnit *unit, const TJsTheme &theme);
  void WriteHtmlArray(const std::string &name, const std::string &html);
  // Empties the output for the next script.
  void RestartOutput();
  // The localizable constants of the main script (unit nil) or of one
  // module script, with the record that locates them in the script.
  void WriteLocalizableConstantRecords(const std::vector<model::TUnit *> &mainUnits, model::TUnit *unit,
                                       TScriptSink &sink);
  void WriteRegistrationFlags(const std::vector<model::TUnit *> &units);
  void WriteRegClasses(const std::vector<model::TUnit *> &units);
  void WriteJMain(const std::vector<model::TUnit *> &units);
  void WriteClassRegistrationCalls(const std::string &indent, model::TUnit *unit);
  void CheckStop() const;
  // The programme has a form or an application object, whose rendering
  // the start page's body is.
  bool HasDesign() const;
  void EndOfRoutine(bool flag);
  // Notes the script line a statement of the user's source starts on.
  void RecordStatementLine(model::TStatement *statement);
  bool Generated(const std::string &name) const { return FGeneratedNames.count(name) > 0; }
  void MarkGenerated(const std::string &name) { FGeneratedNames.insert(name); }
  // A line at a level below the indent given.
  void Line(const std::string &indent, int level, std::string_view text);

  // Declarations.
  void WriteTypeSupport(const std::string &indent, model::TTypeDeclaration *type);
  void WriteSharedInitialiser(const std::string &indent, model::TTypeDeclaration *type, const std::string &defaultText,
                              bool classVariant);
  void WriteRecordSupport(const std::string &indent, model::TTypeDeclaration *record);
  void WriteStaticArraySupport(const std::string &indent, model::TTypeDeclaration *array);
  void WriteDynamicArraySupport(const std::string &indent, model::TTypeDeclaration *array);
  void WriteMethodPointerSupport(const std::string &indent);
  void WriteClassSupport(const std::string &indent, model::TClassDeclaration *type);
  void WriteVariables(const std::string &indent, model::TBlock *block);
  void WriteConstants(const std::string &indent, model::TBlock *block);
  // A variable of the main program that no routine and no other unit
  // reaches, without an initial value: it can live in the start routine.
  bool IsMainBodyVariable(model::TVariable *variable);
  void WriteValueHolder(const std::string &indent, model::TBlock *block, model::TContainerDeclaration *holder,
                        model::TConstantExpression *value, bool valueAsked);
  void WriteConstantValue(model::TCodeEntity *value);
  void EndRule(model::TTypeDeclaration *type);
  std::string InitialiserName(model::TTypeDeclaration *type) const;
  std::string SetterName(model::TTypeDeclaration *type) const;
  std::string InitialiserCall(model::TTypeDeclaration *type, bool wrapped, bool valueAsked,
                              const std::string &source = {}) const;
  std::string ArrayLength(model::TCodeEntity *dimension);
  std::string ArrayLowBound(model::TCodeEntity *dimension);

  // Routines and statements.
  void WriteRoutine(const std::string &indent, model::TFunctionHeader *header);
  void WriteOneRoutine(const std::string &indent, model::TFunctionHeader *header);
  bool WriteBlock(const std::string &indent, model::TBlock *block, bool withStatements);
  bool WriteStatement(const std::string &indent, model::TStatement *statement);
  bool WriteAssignment(const std::string &indent, model::TStatement *assignment, model::TExpression *condition,
                       model::TExpression *alternative);
  bool WriteIf(const std::string &indent, model::TStatement *statement);
  bool WriteCase(const std::string &indent, model::TStatement *statement);
  void WriteTry(const std::string &indent, model::TStatement *statement);
  void WriteFor(const std::string &indent, model::TStatement *statement);
  void WriteReturn(const std::string &indent, model::TStatement *statement);
  // Raises the exit flags of the try-finally statements around an exit of
  // the routine being written.
  void RaiseExitFlags(const std::string &indent);
  // The variable holding the with object a chain's first part is a member
  // of; empty when it has none.
  std::string WithObjectName(model::TReference *part) const;
  // A warning at the entity, given once per run.
  void WarnOnce(model::TCodeEntity *entity, const std::string &text);
  // SetLength of an array of arrays with a length per dimension; false
  // when the call is not one.
  bool WriteSetLengths(const std::string &indent, model::TReference *call);
  bool WriteCall(const std::string &indent, model::TStatement *statement);
  void StatementEnd();
  std::string ResultValue();
  std::string WrappedValue(model::TTypeDeclaration *type, model::TExpression *value);
  bool IsRealValue(model::TExpression *value);
  std::string WrittenValue(model::TExpression *value);

  // Expressions and references.
  void WriteExpression(model::TExpression *expression);
  void WriteTerm(model::TCodeEntity *term);
  void WriteOperator(model::TCodeEntity *op);
  std::string ReferenceOperatorText(model::TCodeEntity *op);
  void WriteReference(model::TReference *part, bool wholeChain, bool nameOnly);
  void WriteChain(model::TReference *part, bool wholeChain, bool nameOnly);
  // Arguments in brackets: Self first for a this-call, else the receiver
  // when one is given.
  void WriteArguments(model::TReference *part, bool thisCall, const std::string &receiver = {});
  // A call of a value-type method: its routine, the receiver first.
  bool WriteValueMethodCall(model::TReference *chain);
  void WriteLiteral(model::TReference *part);
  bool WriteLowHigh(model::TReference *part);
  bool NeedsUnwrapping(model::TReference *part) const;
  std::string ExpressionText(model::TExpression *expression);
  // A method pointer value as a new object of its two members.
  std::string MethodPointerText(model::TExpression *value);
  std::string ReferenceText(model::TReference *part, bool wholeChain, bool nameOnly);

  // Sets (JsSets.cpp). How a set value is held: Known false for a set
  // constructor, which takes the form its place asks for; else the bits of
  // an integer (Bits, with its shape) or an object keyed by element.
  struct TSetForm {
    bool Known = false;
    bool Bits = false;
    TBitSetShape Shape;
  };
  static TSetForm SetFormOfType(model::TCodeEntity *type);
  // The form of a term's value; a constructor's own type in Own.
  TSetForm SetFormOfTerm(model::TCodeEntity *term, TSetForm *own = nullptr) const;
  // The value of a set expression in the form asked for (converted when
  // its own form differs).
  std::string SetText(model::TExpression *value, const TSetForm &form);
  std::string ConvertSet(const std::string &text, const TSetForm &from, const TSetForm &to) const;
  // A set operation or comparison, a membership test, a set constructor,
  // Include or Exclude; false when the expression is none of them.
  bool WriteSetOperation(model::TExpression *expression);
  bool WriteMembership(model::TExpression *expression);
  void WriteSetConstructor(model::TReference *part);
  bool WriteIncludeExclude(const std::string &indent, model::TReference *call);
  // The bit index of an element: its ordinal less the shape's low bound.
  std::string BitIndexText(model::TExpression *element, const TBitSetShape &shape);

  const TJsGenerationOptions &FOptions;
  bool FObfuscated;
  bool FCompactOutput;
  bool FPackLines;
  int32_t FLineLength = 0;
  std::set<std::string> FGeneratedNames;
  std::vector<std::string> FExternalFiles;
  std::string FOutputName;
  std::string FCurrentUnit;
  TJsGenerationType FType = TJsGenerationType::Both;
  std::vector<model::TUnit *> FUnits;
  std::unique_ptr<std::vector<std::string>> FLineBuffer;
  std::string FCurrentLine;
  int32_t FFreeDepth = 0;
  int32_t FNoBreakDepth = 0;
  bool FCommaMode = false;
  // Uses of the result and object variable names in the routine being
  // written.
  int32_t FResultUses = 0;
  int32_t FSelfUses = 0;
  // The routines being written, innermost last.
  std::vector<model::TFunctionHeader *> FRoutines;
  // Per routine being written: its result is passed to a var parameter and
  // so lives in a wrapper.
  std::vector<bool> FResultWrapped;
  // Try statements whose except part is being written, innermost last.
  int32_t FExceptDepth = 0;
  // The try-finally statements around the statement being written whose
  // body exits its function, innermost last, with the depth of their
  // routine in FRoutines: an exit raises their flags, and each finally part
  // returns the result again once it has run, so the function answers the
  // result as the finally parts left it.
  std::vector<std::pair<size_t, std::string>> FExitFlags;
  // The entities a warning was given at: text written twice (a value
  // compared with its cut form) warns once.
  std::set<const model::TCodeEntity *> FWarned;
  // The with statements whose objects are held in variables, with the
  // variables' names by object index.
  std::map<const model::TCodeEntity *, std::vector<std::string>> FWithObjects;
  // A temporary name counter for loop ends evaluated once.
  int32_t FTemporaries = 0;
  // While set, a chain's last part passed to a var parameter is still
  // unwrapped (Inc and Dec write the operation in place).
  bool FForceUnwrap = false;
  // While set, integer products are written with Math.imul: the value goes
  // to a 32-bit variable and needs only its low 32 bits.
  bool FWrap32 = false;
  // Inside the body of a value-type method: Self is its receiver.
  int32_t FValueMethodDepth = 0;
  // The form a set constructor being written takes (unknown: its own
  // type's).
  TSetForm FSetContext;
  // The statements' lines of the run, for the line map.
  std::vector<TJsStatementLine> FStatementLines;
};

} // namespace bravel::compiler::codegen
