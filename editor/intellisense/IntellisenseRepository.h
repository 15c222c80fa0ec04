// The intellisense repository: the code editor's completion and hint
// requests answered from the code model, the entity at a text position, the
// completion lists and the descriptions of declarations.
#pragma once

#include "editor/intellisense/IntellisensePopup.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bravel::compiler::model {
class TCodeEntity;
class TDeclaration;
class TFunctionHeader;
class TReference;
class TSemanticMap;
class TTypeDeclaration;
class TUnit;
} // namespace bravel::compiler::model

namespace bravel::editor::intellisense {

// One request as it travels to the compiler's intellisense worker and back.
struct TIntellisenseWork {
  rtl::TObjectHandle Item;
  std::string UnitName;
  std::string Encoding;
  const TIntellisenseEditor *Editor = nullptr;
  TIntellisenseKind Kind = TIntellisenseKind::None;
  bool ServerSide = true;
  TTextPosition Position;
  TIntellisensePopup *Popup = nullptr;
  int32_t Language = LanguagePascal;
  // The open project's map when the request was made.
  compiler::model::TSemanticMap *Map = nullptr;
  // The editor's text when the request was made, lines joined by LF: the
  // worker binds it and searches it, never the editor itself.
  std::string Text;
  TTextPosition Caret;
};

// What the repository needs of the environment. The do-nothing default
// answers "no project"; the program installs the compiler's
// (apps/bravel's TCompilerIntellisenseServices), tools and tests their own. Main thread,
// except RunWork's caller.
class TIntellisenseServices {
public:
  virtual ~TIntellisenseServices() = default;
  virtual bool ProjectOpen() { return false; }
  // The open project's semantic map.
  virtual compiler::model::TSemanticMap *SemanticMap() { return nullptr; }
  // The unit name of a project item.
  virtual std::string UnitName(const rtl::TObjectHandle &) { return {}; }
  // Hands the request to the worker; false when it was not taken.
  virtual bool StartWork(const TIntellisenseWork &) { return false; }
  virtual bool WorkBusy() { return false; }
  // A key-down message waits in the main thread's queue: the user typed on.
  virtual bool KeyWaiting() { return false; }
  // Runs the worker's main-thread actions that wait, waiting at most 1 ms
  // for one.
  virtual void ServeActions() {}
};

// Entity filters of the searches.
enum class TEntitySearchFilter : uint8_t { None, SkipImplicitAndBlocks, SkipForDeclarationHint };

// The one repository of the process (IntellisenseRepository). Request,
// FillPopup and the lists: main thread. FindEntityInItem and FindEntityAt:
// the main thread and the compiler's intellisense worker; the search state
// is per thread. The code model is read as a thread without a transaction
// reads it: the open map's primary, taking no lock, so a commit of the
// background compiler never makes the editor wait; what was read is kept
// until the thread's EndPrimaryReads (the main thread's idle time, the
// worker's end of its part).
class TIntellisenseRepository {
public:
  TIntellisenseRepository();
  virtual ~TIntellisenseRepository();

  // Replaces the services (nil: the do-nothing ones). Not owned.
  void SetServices(TIntellisenseServices *services);
  TIntellisenseServices &Services() const { return *FServices; }
  // The longest the main thread waits for the worker, in ms.
  void SetWaitLimit(uint32_t milliseconds) { FWaitLimit = milliseconds; }

  virtual std::string DescribeDeclaration(int32_t language, const compiler::model::TCodeEntity *declaration,
                                          int32_t argumentIndex);
  virtual int32_t EntityImageIndex(const compiler::model::TCodeEntity *entity);
  virtual std::string ParameterListText(int32_t language, const compiler::model::TFunctionHeader *header,
                                        int32_t argumentIndex);
  virtual std::string TypeText(int32_t language, const compiler::model::TCodeEntity *declaration,
                               bool primitiveTypes);

  // True when the popup is to be shown.
  bool Request(int32_t language, TIntellisensePopup &popup, bool serverSide, TIntellisenseKind kind,
               const TIntellisenseEditor *editor, const std::string &encoding);
  // True when the popup has items.
  bool FillPopup(compiler::model::TCodeEntity *reference, const rtl::TObjectHandle &item, int32_t language,
                 TIntellisensePopup &popup, bool serverSide, TIntellisenseKind kind,
                 const TIntellisenseEditor *editor, const std::vector<std::string> *keywords);
  compiler::model::TCodeEntity *FindEntityInItem(const rtl::TObjectHandle &item, bool serverSide, bool wholeUnit,
                                                 const TIntellisenseEditor *editor, TIntellisenseKind kind,
                                                 TTextPosition position);
  compiler::model::TCodeEntity *FindEntityAt(TTextPosition position, compiler::model::TUnit *unit,
                                             TEntitySearchFilter filter, TIntellisenseKind kind,
                                             const TIntellisenseEditor *editor, bool wholeUnit);
  // The declaration called around the caret; call, argumentIndex and
  // typeCast are set as found.
  compiler::model::TCodeEntity *FindCallAt(compiler::model::TCodeEntity *entity, TIntellisenseKind kind,
                                           const TIntellisenseEditor *editor, TTextPosition caret,
                                           compiler::model::TReference *&call, int32_t &argumentIndex,
                                           compiler::model::TReference *&typeCast);

  // The worker's side of a request (any thread but the main one): finds
  // the entity and hands FillPopup to the main thread, in the calling
  // thread's semantic-map transaction when it has one. keywords: the words
  // the dialect's parser expects at the position (nil: none collected).
  void RunWork(const TIntellisenseWork &work, const std::vector<std::string> *keywords = nullptr);

  // Lists.
  void BuildMemberList(compiler::model::TCodeEntity *reference, bool describeOnly);
  void BuildIdentifierList(compiler::model::TCodeEntity *reference, bool describeOnly);
  bool MatchesExpectedType(const compiler::model::TCodeEntity *declaration,
                           const compiler::model::TCodeEntity *expected);
  bool TypeLeadsTo(const compiler::model::TCodeEntity *type, const compiler::model::TCodeEntity *expected);
  static int32_t ImageIndex(int32_t base, int32_t visibility);
  static std::string DialectTypeName(const std::string &typeName, int32_t language);
  std::string DocumentationText(const compiler::model::TCodeEntity *declaration, int32_t argumentIndex);

  // Candidates: sorted without regard to case, the first name added wins.
  // An entity, or nil for a plain word.
  struct TCandidates {
    std::map<std::string, const compiler::model::TCodeEntity *> ByKey;
    // The name the key shows (overload suffixes dropped).
    std::map<std::string, std::string> Shown;
    void Add(const std::string &name, const compiler::model::TCodeEntity *entity, const std::string &suffix = {});
  };
  void AddScope(TCandidates &list, compiler::model::TCodeEntity *entity, int32_t flags);
  void AddTypeMembers(TCandidates &list, const compiler::model::TCodeEntity *requester, bool outsideAccess,
                      const compiler::model::TCodeEntity *type);

private:
  void FillList(TCandidates &list, const compiler::model::TCodeEntity *expected, bool describeOnly);
  const compiler::model::TCodeEntity *ExpectedType(compiler::model::TCodeEntity *entity);
  void ParameterHint(compiler::model::TCodeEntity *reference);
  void DeclarationHint(compiler::model::TCodeEntity *reference);
  compiler::model::TUnit *UnitOfItem(const rtl::TObjectHandle &item, bool serverSide);
  static compiler::model::TUnit *FindUnit(compiler::model::TSemanticMap *map, const std::string &name,
                                          bool serverSide);
  compiler::model::TCodeEntity *FindEntityInUnit(compiler::model::TUnit *unit, bool wholeUnit,
                                                 const TIntellisenseEditor *editor, TIntellisenseKind kind,
                                                 TTextPosition position);

  TIntellisenseServices *FServices;
  uint32_t FWaitLimit = 2000;
  // The request being filled (main thread).
  TIntellisensePopup *FPopup = nullptr;
  int32_t FLanguage = 0;
  TIntellisenseKind FKind = TIntellisenseKind::None;
  const TIntellisenseEditor *FEditor = nullptr;
  const std::vector<std::string> *FKeywords = nullptr;
  // The expected-type filter's recursion guard and depth (main thread).
  int32_t FDepth = 0;
  std::vector<const compiler::model::TCodeEntity *> FExamined;
};

TIntellisenseRepository &IntellisenseRepository();
// Frees the repository (shut-down).
void FreeIntellisenseRepository();

// True when the entity lies in a function body's block and not in a
// variable declaration.
bool IsInsideCode(const compiler::model::TCodeEntity *entity);

} // namespace bravel::editor::intellisense
