// Requests, their trip through the worker, and the entity at a position.
#include "editor/intellisense/IntellisenseRepository.h"

#include "editor/intellisense/IntellisenseModel.h"

#include "compiler/model/SemanticMap.h"
#include "foundation/MainThread.h"
#include "platform/rtl/ScopeExit.h"

#include <chrono>

namespace bravel::editor::intellisense {

using namespace compiler::model;

namespace {

// Answers the editor's requests for completion lists and hints from the code model. Request fills
// the popup directly for item and declaration hints; for the other kinds it starts a worker and
// serves main thread actions until the popup is answered or the wait ends. RunWork searches on the
// worker and sends an action back, whose FillPopup looks up the entity again and calls the builder
// for the kind. The popup's Answered flag ties the two paths together: whichever fills the popup
// first wins. The builders take their input from fields that FillPopup sets beforehand.
TIntellisenseServices GNoServices;
std::unique_ptr<TIntellisenseRepository> GRepository;

// The search state of one thread: the worker and the main thread search at
// the same time.
struct TSearchState {
  int32_t Column = 0;
  int32_t Line = 0;
  TCodeEntity *Best = nullptr;
};
// FindEntityAt loads the position, lets Walk and Offer update Best, then takes the result out and
// resets the state. A second search on the same thread may start after that, not from within a
// walk.
thread_local TSearchState GSearch;

bool Accepts(TEntitySearchFilter filter, TCodeEntity *entity) {
  switch (filter) {
  case TEntitySearchFilter::None:
    return true;
  case TEntitySearchFilter::SkipImplicitAndBlocks:
    return !entity->IsImplicit() && !entity->Is<TBlock>() && !entity->Is<TFunctionBody>();
  case TEntitySearchFilter::SkipForDeclarationHint: {
    if (entity->IsImplicit() || entity->Is<TBlock>() || entity->Is<TFunctionBody>())
      return false;
    const TCodeEntity *parent = entity->GetParent();
    // Refuses a statement that stands directly in a block, but accepts one whose parent is
    // something else.
    return !(entity->Is<TStatement>() && parent && parent->Is<TBlock>());
  }
  }
  return false;
}

// The position lies inside the entity's span, both ends included.
bool Contains(const TCodeEntity *entity, int32_t column, int32_t line) {
  const TSourceRange range = entity->GetRange();
  if (line < range.StartLine || line > range.EndLine)
    return false;
  if (line == range.StartLine && column < range.StartColumn)
    return false;
  if (line == range.EndLine && column > range.EndColumn)
    return false;
  return true;
}

// A reference wins over what it does not enclose: the call part "(" of a
// chain spans its arguments, and the walk offers the arguments first.
void Offer(TCodeEntity *entity) {
  if (!Contains(entity, GSearch.Column, GSearch.Line))
    return;
  TCodeEntity *best = GSearch.Best;
  if (!best || (entity->Is<TReference>() && !best->IsInside(entity)) || entity->GetStartLine() > best->GetStartLine())
    GSearch.Best = entity;
}

void Walk(TCodeEntity *root, TEntitySearchFilter filter) {
  if (!root)
    return;
  root->ForEach([](TCodeEntity *entity) { Offer(entity); },
                [filter](TCodeEntity *entity) { return Accepts(filter, entity); });
}

// The significant character at or before column: steps left past control
// characters, past the end of the line and past comments and strings, never
// beyond the line's first character. -1 when none.
int32_t SignificantColumn(const TIntellisenseEditor &editor, int32_t line, int32_t column) {
  const std::string text = editor.LineText(line);
  for (; column >= 0; --column) {
    if (size_t(column) >= text.size())
      continue;
    // A space has code 32 and is therefore returned like a visible character; tabs and other
    // control characters are stepped over.
    if (static_cast<unsigned char>(text[size_t(column)]) < 32)
      continue;
    if (editor.IsCommentOrString({column, line}))
      continue;
    return column;
  }
  return -1;
}

bool IsRequestKind(TIntellisenseKind kind, std::initializer_list<TIntellisenseKind> kinds) {
  for (TIntellisenseKind k : kinds)
    if (k == kind)
      return true;
  return false;
}

} // namespace

bool IsInsideCode(const TCodeEntity *entity) {
  if (!entity)
    return false;
  // Needs both a function body and a block among the owners, and refuses what belongs to a
  // variable. FillPopup gives no answer for an entity that fails this.
  return entity->FindOwnerExact(TEntityKind::FunctionBody) && entity->FindOwnerExact(TEntityKind::Block) &&
         !entity->FindOwnerExact(TEntityKind::Variable);
}

TIntellisenseRepository &IntellisenseRepository() {
  // Created on first use. After FreeIntellisenseRepository a later call builds a new one, which
  // has no services until SetServices is called again; references from before are dangling.
  if (!GRepository)
    GRepository = std::make_unique<TIntellisenseRepository>();
  return *GRepository;
}

void FreeIntellisenseRepository() { GRepository.reset(); }

TIntellisenseRepository::TIntellisenseRepository() : FServices(&GNoServices) {}
TIntellisenseRepository::~TIntellisenseRepository() = default;

void TIntellisenseRepository::SetServices(TIntellisenseServices *services) {
  // Null selects the stand-by object, so FServices can be used without a test. The pointer is
  // borrowed: the services must outlive their use here.
  FServices = services ? services : &GNoServices;
}

TUnit *TIntellisenseRepository::FindUnit(TSemanticMap *map, const std::string &name, bool serverSide) {
  if (!map || name.empty())
    return nullptr;
  // The server and the browser side have separate programmes, so the same unit name can lead to
  // different units.
  auto *programme = EntityAs<TProgramme>(serverSide ? map->GetServerProgramme() : map->GetBrowserProgramme());
  return programme ? programme->FindUnit(name) : nullptr;
}

TUnit *TIntellisenseRepository::UnitOfItem(const rtl::TObjectHandle &item, bool serverSide) {
  if (!item)
    return nullptr;
  return FindUnit(FServices->SemanticMap(), FServices->UnitName(item), serverSide);
}

bool TIntellisenseRepository::Request(int32_t language, TIntellisensePopup &popup, bool serverSide,
                                      TIntellisenseKind kind, const TIntellisenseEditor *editor,
                                      const std::string &encoding) {
  if (!FServices->ProjectOpen() || kind == TIntellisenseKind::None || !popup.Item)
    return false;
  // Must be cleared before the work starts: a flag left from the last request would end the wait
  // at once and make the worker's action drop its answer.
  popup.Answered = false;
  bool result = false;
  // These kinds are answered on the spot from the model as it is; no worker is started.
  if (IsRequestKind(kind, {TIntellisenseKind::IdentifierItemHint, TIntellisenseKind::MemberItemHint,
                           TIntellisenseKind::DeclarationHint})) {
    TCodeEntity *reference = FindEntityInItem(popup.Item, serverSide, true, editor, kind, popup.StartPos);
    result = FillPopup(reference, popup.Item, language, popup, serverSide, kind, editor, nullptr);
  } else {
    // With the editor's text the worker binds what is typed, so the model
    // as last bound only has to hold the unit: its positions may be stale.
    if (editor ? !UnitOfItem(popup.Item, serverSide)
               : !FindEntityInItem(popup.Item, serverSide, true, editor, kind, popup.StartPos))
      return false;
    // Carries what the worker needs by value, apart from the borrowed pointers to popup, editor
    // and map. The worker uses the editor pointer just to tell whether a text was copied.
    TIntellisenseWork work;
    work.Item = popup.Item;
    work.UnitName = FServices->UnitName(popup.Item);
    work.Encoding = encoding;
    work.Editor = editor;
    work.Kind = kind;
    work.ServerSide = serverSide;
    work.Position = popup.StartPos;
    work.Popup = &popup;
    work.Language = language;
    work.Map = FServices->SemanticMap();
    if (editor) {
      work.Caret = editor->Caret();
      // LF goes between lines and not after the last, so SplitLines restores the same line
      // numbers: "a", "" and "b" become "a\n\nb" and three lines again. Position and Caret rely on
      // that.
      for (int32_t line = 0, count = editor->LineCount(); line < count; ++line)
        work.Text += (line ? "\n" : "") + editor->LineText(line);
    }
    FServices->StartWork(work);
    // The main thread never blocks outright: it serves the worker's action
    // itself, and a key the user types ends the wait at once.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(FWaitLimit);
    // ServeActions runs the worker's action on this thread, and that sets Answered through
    // FillPopup. If the worker finishes without sending one, WorkBusy ends the loop.
    while (FServices->WorkBusy() && !popup.Answered) {
      if (FServices->KeyWaiting() || std::chrono::steady_clock::now() >= limit)
        break;
      FServices->ServeActions();
    }
    // A wait the user ended falls back to the code model as it is now.
    if (popup.Answered)
      result = !popup.Items.empty();
    else
      result = FillPopup(nullptr, popup.Item, language, popup, serverSide, kind, editor, nullptr);
  }
  // FillPopup leaves Reason alone for the two item hint kinds; here it is set for whichever kind
  // succeeded.
  if (result)
    popup.Reason = uint8_t(kind);
  return result;
}

void TIntellisenseRepository::RunWork(const TIntellisenseWork &work, const std::vector<std::string> *keywords) {
  // The worker reads the text as it was asked for, never the editor.
  std::unique_ptr<TTextIntellisenseEditor> snapshot;
  // The snapshot gets its own comment and string mask from the copied text. Without an editor none
  // is made, and the search below receives null.
  if (work.Editor)
    snapshot = std::make_unique<TTextIntellisenseEditor>(TTextIntellisenseEditor::SplitLines(work.Text), work.Language,
                                                         work.Caret);
  TCodeEntity *found = nullptr;
  try {
    // Uses the map and unit name stored in the work, not the services. With wholeUnit false, a
    // miss inside a function gives its body or header, so an empty spot in a function still counts
    // as found.
    found = FindEntityInUnit(FindUnit(work.Map, work.UnitName, work.ServerSide), false,
                             snapshot ? snapshot.get() : work.Editor, work.Kind, work.Position);
  } catch (...) {
    // Nothing crosses the hand-off; the main thread looks again.
    found = nullptr;
  }
  // What the worker read of the primary may go: the main thread looks
  // again when it fills the popup.
  EndPrimaryReads();
  // Sends no action, so the popup stays unanswered and Request falls back to its own FillPopup.
  // The parameter hint kinds go on even without a match.
  if (!found && IsRequestKind(work.Kind, {TIntellisenseKind::MemberList, TIntellisenseKind::IdentifierList}))
    return;
  class TFill : public foundation::TMainThreadAction {
  public:
    TFill(TIntellisenseRepository &repository, const TIntellisenseWork &work, const std::vector<std::string> *keywords)
        : FRepository(repository), FWork(work) {
      // Copied, so the action does not depend on the caller's list. When nothing was passed the
      // copy stays empty.
      if (keywords)
        FKeywords = *keywords;
    }
    void Execute() override {
      // The order matters: Answered may be read only once the popup is known to exist. It is
      // already set when Request gave up waiting and filled the popup itself.
      if (!TIntellisensePopup::IsAlive(FWork.Popup) || FWork.Popup->Answered)
        return;
      // The popup is filled from what the worker bound: its transaction is
      // this thread's while the action runs.
      TSemanticMapTransaction *previous = TSemanticMap::GetCurrentTransaction();
      // Set up before the switch, so the main thread gets its own transaction back however
      // FillPopup ends, an exception included.
      rtl::TScopeExit restore([previous] { TSemanticMap::SetCurrentTransaction(previous); });
      TSemanticMap::SetCurrentTransaction(FTransaction);
      FRepository.FillPopup(nullptr, FWork.Item, FWork.Language, *FWork.Popup, FWork.ServerSide, FWork.Kind,
                            FWork.Editor, &FKeywords);
    }

  private:
    TIntellisenseRepository &FRepository;
    TIntellisenseWork FWork;
    // Read while the action is constructed, which happens on the worker. The same call inside
    // Execute would return the main thread's transaction instead.
    TSemanticMapTransaction *FTransaction = TSemanticMap::GetCurrentTransaction();
    // The parser's expected words; none: the lists offer the names in scope.
    std::vector<std::string> FKeywords;
  } action(*this, work, found ? keywords : nullptr);
  // The action is a local variable, so it must be finished with before this call returns.
  foundation::RunInMainThread(action);
}

bool TIntellisenseRepository::FillPopup(TCodeEntity *reference, const rtl::TObjectHandle &item, int32_t language,
                                        TIntellisensePopup &popup, bool serverSide, TIntellisenseKind kind,
                                        const TIntellisenseEditor *editor,
                                        const std::vector<std::string> *keywords) {
  // Set before the early returns: finding nothing is an answer too, and it keeps a late action
  // from filling the popup again.
  popup.Answered = true;
  if (!reference)
    reference = FindEntityInItem(item, serverSide, true, editor, kind, popup.StartPos);
  if (!reference || !IsInsideCode(reference))
    return false;
  // Lends the arguments to the builders, which read them from these fields. They hold for this one
  // request.
  FPopup = &popup;
  FLanguage = language;
  FKind = kind;
  FEditor = editor;
  FKeywords = keywords;
  // The context is the unit's name, followed by the owner class inside a method: unit Main and
  // class TForm give "Main.TForm", a plain function in it gives "Main". PreselectedItem looks up
  // the popup's context in the history, so a changed format would miss the stored names.
  if (kind == TIntellisenseKind::MemberList || kind == TIntellisenseKind::IdentifierList) {
    std::string context;
    if (const TUnit *unit = reference->GetUnit())
      context = unit->GetName();
    if (const auto *body = EntityAs<TFunctionBody>(reference->FindOwnerExact(TEntityKind::FunctionBody)))
      if (const TClassDeclaration *owner = body->GetOwnerClass())
        context += "." + owner->GetName();
    popup.Context = context;
  }
  switch (kind) {
  case TIntellisenseKind::MemberList:
  case TIntellisenseKind::MemberItemHint:
    // An item hint concerns an entry of the list already in the popup, the one at HintIndex, so
    // that list must stay.
    if (kind == TIntellisenseKind::MemberList)
      popup.ClearItems();
    BuildMemberList(reference, kind == TIntellisenseKind::MemberItemHint);
    break;
  case TIntellisenseKind::IdentifierList:
  case TIntellisenseKind::IdentifierItemHint:
    if (kind == TIntellisenseKind::IdentifierList)
      popup.ClearItems();
    BuildIdentifierList(reference, kind == TIntellisenseKind::IdentifierItemHint);
    break;
  case TIntellisenseKind::ParameterHint:
  case TIntellisenseKind::ParameterHintRefresh:
    popup.ClearItems();
    ParameterHint(reference);
    break;
  case TIntellisenseKind::DeclarationHint:
    popup.ClearItems();
    DeclarationHint(reference);
    break;
  case TIntellisenseKind::None:
    break;
  }
  // The popup and keywords are borrowed; clearing the fields keeps a pointer from outliving the
  // request.
  FPopup = nullptr;
  FKeywords = nullptr;
  const bool result = !popup.Items.empty();
  if (result && kind != TIntellisenseKind::IdentifierItemHint && kind != TIntellisenseKind::MemberItemHint)
    popup.Reason = uint8_t(kind);
  return result;
}

TCodeEntity *TIntellisenseRepository::FindEntityInItem(const rtl::TObjectHandle &item, bool serverSide, bool wholeUnit,
                                                      const TIntellisenseEditor *editor, TIntellisenseKind kind,
                                                      TTextPosition position) {
  return FindEntityInUnit(UnitOfItem(item, serverSide), wholeUnit, editor, kind, position);
}

TCodeEntity *TIntellisenseRepository::FindEntityInUnit(TUnit *unit, bool wholeUnit, const TIntellisenseEditor *editor,
                                                      TIntellisenseKind kind, TTextPosition position) {
  if (!unit)
    return nullptr;
  TEntitySearchFilter filter = TEntitySearchFilter::None;
  switch (kind) {
  case TIntellisenseKind::DeclarationHint:
    filter = TEntitySearchFilter::SkipForDeclarationHint;
    break;
  case TIntellisenseKind::MemberList:
  case TIntellisenseKind::IdentifierList:
  case TIntellisenseKind::ParameterHint:
  case TIntellisenseKind::IdentifierItemHint:
  case TIntellisenseKind::MemberItemHint:
  case TIntellisenseKind::ParameterHintRefresh:
    filter = TEntitySearchFilter::SkipImplicitAndBlocks;
    break;
  case TIntellisenseKind::None:
    return nullptr;
  }
  return FindEntityAt(position, unit, filter, kind, editor, wholeUnit);
}

TCodeEntity *TIntellisenseRepository::FindEntityAt(TTextPosition position, TUnit *unit, TEntitySearchFilter filter,
                                                  TIntellisenseKind kind, const TIntellisenseEditor *editor,
                                                  bool wholeUnit) {
  if (!unit || position.Line < 0 || position.Column < 0)
    return nullptr;
  GSearch.Column = position.Column;
  GSearch.Line = position.Line;
  const bool memberKind = kind == TIntellisenseKind::MemberList || kind == TIntellisenseKind::MemberItemHint;
  const bool hintKind = IsRequestKind(kind, {TIntellisenseKind::ParameterHint, TIntellisenseKind::IdentifierItemHint,
                                             TIntellisenseKind::ParameterHintRefresh});
  if ((memberKind || hintKind) && GSearch.Column > 0) {
    if (memberKind && editor) {
      // In "foo." with the caret at column 4, the dot is at 3 and an "o" before it, so the search
      // moves to column 3, the end of the name. In "f(x)." at column 5 the character before the
      // dot closes a bracket, and the search moves to its opening at column 1, which may lie on an
      // earlier line.
      const int32_t first = SignificantColumn(*editor, GSearch.Line, GSearch.Column - 1);
      if (first >= 0 && editor->LineText(GSearch.Line)[size_t(first)] == '.') {
        const int32_t second = SignificantColumn(*editor, GSearch.Line, first - 1);
        const char c = second >= 0 ? editor->LineText(GSearch.Line)[size_t(second)] : '\0';
        TTextPosition opening;
        if (c == ')' || c == ']') {
          if (editor->MatchingBracket({second, GSearch.Line}, opening)) {
            GSearch.Column = opening.Column;
            GSearch.Line = opening.Line;
          }
        } else
          --GSearch.Column;
      }
    } else {
      const std::string text = editor ? editor->LineText(GSearch.Line) : std::string();
      const bool reachesCaret = editor && size_t(GSearch.Column) <= text.size();
      // Steps left onto the word that ends at the caret. In "ab" column 2 becomes 1; in " a" it
      // stays, because a space stands two to the left. Without an editor just column 1 moves, to
      // 0. reachesCaret keeps the index within the line.
      if (GSearch.Column == 1 || (reachesCaret && GSearch.Column >= 2 &&
                                  static_cast<unsigned char>(text[size_t(GSearch.Column - 2)]) > ' '))
        --GSearch.Column;
    }
  }
  GSearch.Best = nullptr;
  TFunctionHeader *function = GSearch.Line <= 0xFFFF ? unit->FindFunctionAtLine(uint16_t(GSearch.Line)) : nullptr;
  if (function && function->GetBody())
    Walk(function->GetBody(), filter);
  // Nothing matched in the function's body. The worker's search settles for the function itself; a
  // whole-unit search walks the unit, except for the list kinds, which then get null.
  if (!GSearch.Best) {
    if (function && !wholeUnit)
      GSearch.Best = function->GetBody() ? static_cast<TCodeEntity *>(function->GetBody()) : function;
    else if (kind != TIntellisenseKind::MemberList && kind != TIntellisenseKind::IdentifierList)
      Walk(unit, filter);
  }
  TCodeEntity *best = GSearch.Best;
  GSearch = {position.Column, position.Line, nullptr};
  return best;
}

// Finds the call around an entity and returns the declaration it calls, with the argument the
// caret is in. It tries the entity itself, then its parents, then the text's unclosed bracket.
// Null means no call, no known declaration, or a caret outside the brackets.
TCodeEntity *TIntellisenseRepository::FindCallAt(TCodeEntity *entity, TIntellisenseKind kind,
                                                const TIntellisenseEditor *editor, TTextPosition caret,
                                                TReference *&call, int32_t &argumentIndex, TReference *&typeCast) {
  call = nullptr;
  argumentIndex = 0;
  typeCast = nullptr;
  if (!entity)
    return nullptr;
  if (auto *reference = EntityAs<TReference>(entity); reference && reference->IsInvocation(false))
    call = reference;
  if (!call) {
    // The invoking reference whose argument the entity is.
    TCodeEntity *at = entity;
    while (at && at->GetParent() && (at->GetParent()->Is<TExpression>() || at->GetParent()->Is<TCodeEntityList>()))
      at = at->GetParent();
    for (TCodeEntity *parent = entity->GetParent(); parent && !call; parent = parent->GetParent()) {
      if (auto *reference = EntityAs<TReference>(parent)) {
        // A type cast looks like a call but takes no hint: the innermost one is noted and the
        // climb goes on to the call around it.
        if (reference->IsTypeCast()) {
          if (!typeCast)
            typeCast = reference;
          continue;
        }
        if (reference->IsInvocation(false)) {
          call = reference;
          break;
        }
      }
      if (auto *statement = EntityAs<TFunctionCall>(parent)) {
        const TSourceRange range = statement->GetRange();
        // Looks one column into the statement for the reference it starts with. No editor is
        // passed, so the text does not shift the position; for the hint kinds a start at column 0
        // gives column 1, which the search moves back to 0.
        TCodeEntity *found =
            FindEntityAt({range.StartColumn + 1, range.StartLine}, statement->GetUnit(),
                         TEntitySearchFilter::SkipImplicitAndBlocks, kind, nullptr, true);
        if (auto *reference = EntityAs<TReference>(found); reference && reference->IsInvocation(false))
          call = reference;
        break;
      }
      // A call beyond the enclosing statement or declaration does not take this entity as an
      // argument, so the climb ends here.
      if (parent->Is<TStatement>() || parent->Is<TDeclaration>())
        break;
    }
  }
  if (!call && editor) {
    TTextPosition opening;
    // For a call still being typed, where the model has no argument at the caret: the text
    // supplies the open bracket, and the entity at that place is taken as the call.
    if (editor->UnmatchedOpenBracket(caret, opening)) {
      TCodeEntity *found = FindEntityAt(opening, entity->GetUnit(), TEntitySearchFilter::SkipImplicitAndBlocks, kind,
                                        nullptr, true);
      call = EntityAs<TReference>(found);
    }
  }
  if (!call)
    return nullptr;
  for (int32_t i = 0; i < call->GetArgumentCount(); ++i) {
    const TExpression *argument = call->GetArgument(i);
    if (!argument)
      continue;
    // Counts the arguments that end before the caret: with ends at columns 5 and 9 and the caret
    // at 8, the index is 1. Empty argument slots were skipped above and do not count.
    const TSourceRange range = argument->GetRange();
    if (range.EndLine < caret.Line || (range.EndLine == caret.Line && range.EndColumn < caret.Column))
      ++argumentIndex;
  }
  // The bracket part of a chain holds the arguments, while the part before it names the function.
  // This must follow the count, which needs the bracket part.
  if (call->GetName() == "(" && call->HasPrevious())
    call = call->GetPrevious();
  TCodeEntity *declaration = call->GetDeclaration();
  if (declaration && declaration->Is<TFunctionHeader>() && editor) {
    // Recount from the text: commas at depth 1 between the reference's end
    // and the caret; a bracket closed before the caret puts the caret
    // outside the call.
    const TSourceRange range = call->GetRange();
    TTextPosition at{range.EndColumn, range.EndLine};
    if (at.Line > caret.Line || (at.Line == caret.Line && at.Column > caret.Column))
      return nullptr;
    int32_t depth = 0, commas = 0;
    bool opened = false;
    while (at.Line < caret.Line || (at.Line == caret.Line && at.Column < caret.Column)) {
      const std::string text = editor->LineText(at.Line);
      // Past a line's end the scan goes on at the start of the next. The line count test stops it
      // when the caret lies beyond the text.
      if (size_t(at.Column) >= text.size()) {
        if (at.Line >= editor->LineCount())
          break;
        at = {0, at.Line + 1};
        continue;
      }
      if (!editor->IsCommentOrString(at)) {
        const char c = text[size_t(at.Column)];
        if (c == '(') {
          ++depth;
          opened = true;
        } else if (c == ')') {
          // Back at depth 0 the call is closed. In "f(a, g(b, c), " the comma inside g is at depth
          // 2 and is ignored, and the two at depth 1 give index 2.
          --depth;
          if (depth <= 0)
            return nullptr;
        } else if (c == ',' && depth == 1)
          ++commas;
      }
      ++at.Column;
    }
    // Without a bracket between the name and the caret, the index counted from the model stands.
    if (opened)
      argumentIndex = commas;
  }
  return declaration;
}

void TIntellisenseRepository::ParameterHint(TCodeEntity *reference) {
  TReference *call = nullptr, *typeCast = nullptr;
  int32_t argumentIndex = -1;
  // Read before StartPos is overwritten below, since without an editor StartPos is the position
  // asked for.
  const TTextPosition caret = FEditor ? FEditor->Caret() : FPopup->StartPos;
  TCodeEntity *declaration = FindCallAt(reference, FKind, FEditor, caret, call, argumentIndex, typeCast);
  // With no call around the caret, a reference that itself names a function is still described,
  // with -1 for no current argument. A caret behind the closing bracket can end up here too.
  if (!declaration) {
    auto *own = EntityAs<TReference>(reference);
    if (!own || !own->GetDeclaration() || !own->GetDeclaration()->Is<TFunctionHeader>())
      return;
    call = own;
    declaration = own->GetDeclaration();
    argumentIndex = -1;
  }
  const TSourceRange range = call->GetRange();
  // From here on StartPos is the start of the call, no longer the position of the request.
  FPopup->StartPos = {range.StartColumn, range.StartLine};
  FPopup->IsMultiLine = false;
  FPopup->FirstHintLine = 0;
  FPopup->AddItem(DescribeDeclaration(FLanguage, declaration, argumentIndex), -1);
  if (const auto *header = EntityAs<TFunctionHeader>(declaration)) {
    const TCodeEntityList *overloads = header->GetOverloads();
    for (int32_t i = 0; i < EntityListCount(overloads); ++i) {
      const auto *overload = EntityAs<TFunctionHeader>(overloads->GetItem(i));
      // Leaves out the function already added first, and a header that belongs to another
      // declaring header, which would list the same overload twice.
      if (!overload || overload == header ||
          (overload->GetDeclaringHeader() && overload->GetDeclaringHeader() != overload))
        continue;
      FPopup->AddItem(DescribeDeclaration(FLanguage, overload, argumentIndex), -1);
    }
  }
}

void TIntellisenseRepository::DeclarationHint(TCodeEntity *reference) {
  auto *own = EntityAs<TReference>(reference);
  // Returning without an item leaves the list empty, which FillPopup reports as false.
  if (!own || !own->GetDeclaration())
    return;
  FPopup->AddItem(DescribeDeclaration(FLanguage, own->GetDeclaration(), -1), -1);
  const TSourceRange range = own->GetRange();
  FPopup->StartPos = {range.StartColumn, range.StartLine};
  FPopup->IsMultiLine = true;
}

} // namespace bravel::editor::intellisense
