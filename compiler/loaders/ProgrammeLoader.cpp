// The programme loader and the function replicator.
#include "compiler/loaders/ProgrammeLoader.h"

#include "compiler/frontend/ParserErrors.h"
#include "compiler/loaders/Messages.h"
#include "compiler/loaders/ModuleLoader.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/DeclarationEntities.h"
#include "compiler/model/ProgrammeProject.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

#include <atomic>
#include <deque>
#include <memory>

namespace bravel::compiler::loaders {

using namespace model;

namespace {


// Looked up afresh on each call, so no service pointer is kept between steps. The fallback lets
// callers use the result without a null test.
TProgrammeLoadServices &Services() {
  static TProgrammeLoadServices none;
  TProgrammeLoadServices *services = foundation::FindService<TProgrammeLoadServices>();
  return services ? *services : none;
}

// Serves two ends: LoadListed compares it with the kind of each listed source, and error reports
// carry it as the side they belong to.
uint8_t SideKind(const TProgramme *programme) { return programme->IsServerSide() ? TargetServer : TargetBrowser; }

// Counts the errors reported while it is the thread's sink and hands
// everything on to the sink it replaced.
class TCountingSink : public TDiagnosticSink {
public:
  TCountingSink() : FNext(CurrentDiagnosticSink()), FScope(this) {}
  void AddError(std::unique_ptr<TBravelError> error) override {
    // Counted before the hand-over, so an error still marks the unit when there is no outer sink
    // to take it.
    ++Errors;
    if (FNext)
      FNext->AddError(std::move(error));
  }
  // Warnings pass through uncounted: a unit that raised only warnings still ends up as loaded
  // without errors.
  void AddWarning(std::unique_ptr<TBravelError> warning) override {
    if (FNext)
      FNext->AddWarning(std::move(warning));
  }
  int Errors = 0;

private:
  // Must stay declared ahead of FScope. Members are initialised in declaration order, and the
  // previous sink has to be read before the scope installs this one; otherwise the sink would
  // forward to itself.
  TDiagnosticSink *FNext;
  TDiagnosticSinkScope FScope;
};

} // namespace

// Unlike Services(), this gives null when no service is installed, so callers have to test the
// result.
TProgrammeLoadServices *ProgrammeLoadServices() { return foundation::FindService<TProgrammeLoadServices>(); }

TProgrammeLoader::TProgrammeLoader(TProgramme *programme, const TSourceReferenceList *sources)
    : FProgramme(programme), FSources(sources) {}

bool TProgrammeLoader::Run(bool listedOnly) {
  const bool result = listedOnly ? LoadListed() : LoadAll();
  // Reached whether the load gave true or false, but not when it was cancelled, because the
  // cancellation leaves as an exception.
  Services().UnitsLoaded(FProgramme, FLoaded);
  return result;
}

void TProgrammeLoader::LoadUnit(TUnit *unit) {
  Services().ReportStatus("#", unit->GetName());
  Services().ShowMessage(msg::CompilingPrefix + unit->GetName() + msg::CompilingSuffix);
  // Asked before the loader is created, so a cancelled run stops between units rather than after
  // reading one more.
  Services().CheckTerminated();
  std::unique_ptr<TModuleLoader> loader = CreateLoader(unit->GetLanguage(), FProgramme, unit);
  if (!loader)
    return;
  loader->Load(unit);
}

// Turns failures of LoadUnit into reported errors and then finishes the unit's bookkeeping, so one
// bad unit does not stop the others. Only a cancellation escapes; it skips everything after the
// inner block, and the unit is then not added to FLoaded.
void TProgrammeLoader::ParseUnit(TUnit *unit) {
  Services().ClearUnitErrorState();
  if (FPreLoad)
    Services().PreLoadUnit(FProgramme, unit);
  // Cleared a second time so that whatever the pre-load step recorded is not held against the unit
  // about to be parsed.
  Services().ClearUnitErrorState();
  int errors = 0;
  {
    // The sink outlives the handlers below, so errors they report are counted along with those of
    // the parse. The count has to be copied out before the block ends and the previous sink
    // returns.
    TCountingSink sink;
    try {
      LoadUnit(unit);
    } catch (const frontend::EEndOfFileError &) {
      // Reported when it was raised.
    } catch (const TCompilationTerminatedError &) {
      // Without this clause a later handler, at the latest the catch-all, would list the
      // cancellation as an error of this unit and the run would go on.
      throw;
    } catch (const TBravelError &error) {
      // An error of the unit itself (its source cannot be read) is listed
      // as it stands; anything else is the loader's own failure.
      if (!error.Location().Source.Name.empty())
        model::ReportError(std::make_unique<TCompilerError>(error.Message(), error.Location()));
      else
        model::ReportError(std::make_unique<TUnknownError>(&error, SideKind(FProgramme), unit->GetName()));
    } catch (const std::exception &error) {
      model::ReportError(std::make_unique<TUnknownError>(&error, SideKind(FProgramme), unit->GetName()));
    } catch (...) {
      // The thrown object is of no known type here, so there is no exception to pass along, only
      // the side and the unit's name.
      model::ReportError(std::make_unique<TUnknownError>(nullptr, SideKind(FProgramme), unit->GetName()));
    }
    errors = sink.Errors;
  }
  // Two counted errors give 0, none gives 1. LoadListed reads this flag back as its result for an
  // ordinary unit.
  unit->SetLoadedWithoutErrors(errors == 0 ? 1 : 0);
  Services().DropCacheEntry(FProgramme, unit);
  // The comparison ignores case, so the spelling used in a uses list does not matter.
  if (rtl::SameText(unit->GetName(), TProgramme::GetSystemUnitName()))
    FProgramme->SetSystemUnit(unit);
  unit->SetLoadTime(rtl::Now());
  FLoaded.push_back(unit);
}

// Takes units from the front of the queue, links their unresolved uses entries, and puts newly
// created units at the back. If the project unit A uses B and B uses A, B is created, parsed and
// queued; A is then found for B's entry and only linked, so circular uses come to an end. Without
// a project unit nothing happens.
void TProgrammeLoader::LoadUsedUnits(bool skipCatalog) {
  std::deque<TUnit *> queue;
  TUnit *projectUnit = FProgramme->GetProjectUnit();
  if (projectUnit) {
    queue.push_back(projectUnit);
    // A main unit also seeds the queue with the units the programme already has, so their entries
    // are examined too and not just those of units created here.
    if (projectUnit->IsMainUnit())
      for (int32_t i = 0; i < EntityListCount(FProgramme->GetUnits()); ++i)
        queue.push_back(FProgramme->GetUnits()->Item<TUnit>(i));
  }
  while (!queue.empty()) {
    TUnit *unit = queue.front();
    queue.pop_front();
    TNamedEntityList *uses = unit->GetUsedUnits();
    for (int32_t i = 0; i < EntityListCount(uses); ++i) {
      auto *entry = EntityAs<TUsedUnitReference>(uses->GetItem(i));
      // Entries that already have a unit are passed over, which lets LoadAll walk the same lists
      // twice without repeating work.
      if (!entry || entry->GetUnitIndex() != 0)
        continue;
      // A copy of the name, since parsing the new unit may replace the list this entry came from.
      const std::string name = entry->GetUnitName();
      // The entry stays unresolved and is picked up by a later call with skipCatalog false.
      if (skipCatalog && IsCatalogUnitName(name))
        continue;
      TUnit *found = FProgramme->FindUnit(name);
      if (!found) {
        // A catalog name is accepted without asking for a source, because the pre-load step within
        // ParseUnit may first have to generate it.
        if (IsCatalogUnitName(name) || FProgramme->SourceExists(name)) {
          found = FProgramme->CreateUnit(name);
          ParseUnit(found);
          queue.push_back(found);
        } else {
          model::ReportError(std::make_unique<TModuleNotFoundError>(name, SideKind(FProgramme), unit->GetName(),
                                                                    entry->GetSourcePosition()));
        }
      }
      // The list may have been replaced while the new unit was parsed.
      entry = EntityAs<TUsedUnitReference>(unit->GetUsedUnits()->GetItem(i));
      // When the unit was reported missing, found is still null and the entry is left unresolved.
      if (entry && found)
        entry->SetUnit(found);
    }
  }
}

// Keeps a unit that is still current. An outdated one is removed and created anew, so the parse
// starts from an empty unit.
void TProgrammeLoader::LoadCatalogUnit(std::string_view name) {
  TUnit *existing = FProgramme->FindUnit(name);
  if (existing && FProgramme->IsUnitCurrent(existing))
    return;
  if (existing)
    FProgramme->RemoveUnit(existing, false);
  TUnit *unit = FProgramme->CreateUnit(name);
  // Has to precede ParseUnit, since LoadUnit chooses the loader by the unit's language.
  unit->SetLanguage(uint8_t(TUnitLanguage::Pascal));
  ParseUnit(unit);
}

// The result is true on both sides even if units had errors; those show in the diagnostics and in
// each unit's own flag.
bool TProgrammeLoader::LoadAll() {
  // Comes first so that LoadUsedUnits no longer finds the outdated units and parses them again.
  FProgramme->RemoveOutdatedUnits();
  TUnit *projectUnit = FProgramme->GetProjectUnit();
  if (projectUnit && !FProgramme->IsUnitCurrent(projectUnit))
    ParseUnit(projectUnit);
  LoadUsedUnits(true);
  // The server side ends here, with its uses entries for catalog units left as they are.
  if (FProgramme->IsServerSide())
    return true;
  LoadCatalogUnit("SystemInternalServices");
  LoadCatalogUnit("SystemCatalogBrowser");
  // The second pass resolves the catalog entries that the first one skipped, now that both catalog
  // units are present.
  LoadUsedUnits(false);
  return true;
}

// Gives false when there is no list or no source of this side in it. With a faulty unit followed
// by a clean one, the clean one decides and the result is true.
bool TProgrammeLoader::LoadListed() {
  bool result = false;
  if (!FSources)
    return result;
  const uint8_t side = SideKind(FProgramme);
  const TProgrammeProject *project = FProgramme->GetProjectInfo();
  const std::string projectName = project ? project->GetName() : std::string();
  for (int32_t i = 0; i < FSources->Count(); ++i) {
    if (FSources->GetKind(i) != side)
      continue;
    const std::string name = FSources->GetName(i);
    if (!projectName.empty() && rtl::SameText(name, projectName)) {
      FProgramme->ReplaceProjectUnit();
      // The project unit is fetched only after the replacement, so the new one is parsed. This
      // branch gives true whatever errors the parse reported.
      ParseUnit(FProgramme->GetProjectUnit());
      LoadUsedUnits(true);
      result = true;
    } else if (FProgramme->SourceExists(name)) {
      TUnit *old = FProgramme->FindUnit(name);
      // The old unit goes before its successor is created, so the programme does not hold two
      // units of one name.
      if (old)
        FProgramme->RemoveUnit(old, false);
      TUnit *unit = FProgramme->CreateUnit(name);
      ParseUnit(unit);
      LoadUsedUnits(true);
      result = unit->GetLoadedWithoutErrors() != 0;
    } else {
      // The source no longer exists, so its unit is dropped as well, and that counts as success.
      if (TUnit *old = FProgramme->FindUnit(name))
        FProgramme->RemoveUnit(old, false);
      result = true;
    }
  }
  return result;
}

// Function replication.

namespace {

// Replicate picks the copy by the entity's class and calls itself for the parts. Each replica
// starts under its source's parent; whoever takes it as a part then moves it with SetParent.
class TFunctionReplicator {
public:
  explicit TFunctionReplicator(bool withoutBody) : FWithoutBody(withoutBody) {}
  TCodeEntity *Replicate(TCodeEntity *source);

private:
  template <class T> T *Make(const T *source) {
    auto *replica = new T(source->GetParent(), source->IsImplicit(), source->IsPublic());
    CopyCommon(source, replica);
    return replica;
  }
  // The flags are taken over whole, ownership bits included, so a caller that does not copy an
  // owned part has to correct them.
  static void CopyCommon(const TCodeEntity *source, TCodeEntity *replica) {
    replica->SetFlags(source->GetFlags());
    replica->SetStartLine(source->GetStartLine());
    replica->SetStartColumn(source->GetStartColumn());
    replica->SetEndLine(source->GetEndLine());
    replica->SetEndColumn(source->GetEndColumn());
    replica->SetPosition(source->GetPosition());
  }
  void CopyDeclaration(const TDeclaration *source, TDeclaration *replica);
  // A description with a copy of its own of the text.
  TDescription *CopyDescription(const TDescription *description);
  void CopyContainer(const TContainerDeclaration *source, TContainerDeclaration *replica);
  template <class T> T *ReplicateAs(T *source) { return static_cast<T *>(source ? Replicate(source) : nullptr); }
  // A part the source owns is copied for the replica; one it only names,
  // the replica names too.
  template <class T> T *OwnCopyOrSame(T *part, bool owned, TCodeEntity *replica) {
    if (!owned)
      return part;
    T *copy = ReplicateAs(part);
    if (copy)
      copy->SetParent(replica);
    return copy;
  }

  // Holds for the whole run, so headers reached through the overloads lose their bodies too.
  bool FWithoutBody;
};

// The description must not be null; both callers test it first.
TDescription *TFunctionReplicator::CopyDescription(const TDescription *description) {
  auto *copy = Make(description);
  if (description->GetText()) {
    auto *text = new TCodeEntityStrings(copy);
    text->AssignFrom(description->GetText());
    copy->SetText(text);
  }
  copy->SetKind(description->GetKind());
  return copy;
}

void TFunctionReplicator::CopyDeclaration(const TDeclaration *source, TDeclaration *replica) {
  replica->SetNameSymbol(source->GetNameSymbol());
  replica->SetSequenceNumber(source->GetSequenceNumber());
  replica->SetShortNameNumber(source->GetShortNameNumber());
  replica->SetUsageMark(source->GetUsageMark());
  if (TCodeEntityStrings *attributes = source->GetAttributes(); attributes && replica->GetAttributes())
    replica->GetAttributes()->AssignFrom(attributes);
  if (TDescription *description = source->GetDescription()) {
    TDescription *copy = CopyDescription(description);
    copy->SetParent(replica);
    replica->SetDescription(copy);
  }
  // Pass 0 handles the references, pass 1 the external ones. The replica gets list objects of its
  // own, and a list the source lacks is not created.
  for (int pass = 0; pass < 2; ++pass) {
    TCodeEntityList *list = pass == 0 ? source->GetReferences() : source->GetExternalReferences();
    if (!list)
      continue;
    auto *copy = new TCodeEntityList();
    copy->AssignFrom(list);
    if (pass == 0)
      replica->SetReferences(copy);
    else
      replica->SetExternalReferences(copy);
  }
}

void TFunctionReplicator::CopyContainer(const TContainerDeclaration *source, TContainerDeclaration *replica) {
  CopyDeclaration(source, replica);
  TReference *type = source->GetTypeReference();
  if (!type)
    return;
  if (source->OwnsTypeReference()) {
    TReference *copy = ReplicateAs(type);
    if (copy)
      copy->SetParent(replica);
    replica->SetTypeReference(copy);
  } else {
    replica->SetTypeReference(type);
  }
}

TCodeEntity *TFunctionReplicator::Replicate(TCodeEntity *source) {
  if (!source)
    return nullptr;
  if (auto *header = EntityAs<TFunctionHeader>(source)) {
    auto *replica = Make(header);
    CopyContainer(header, replica);
    replica->SetDirectivesField(header->GetDirectivesField());
    replica->SetClassMethodField(header->GetClassMethodField());
    replica->SetOverloadedHeaderField(header->GetOverloadedHeaderField());
    // The settings are carried into the function type the replica already has. Replicating the
    // type instead could lead on to its header and so back here.
    if (TFunctionType *type = header->GetFunctionTypeField(); type && replica->GetFunctionTypeField()) {
      TFunctionType *own = replica->GetFunctionTypeField();
      own->SetOfObject(type->IsOfObject());
      own->SetListSortCompare(type->IsListSortCompare());
      own->SetNameSymbol(type->GetNameSymbol());
    }
    // Make copied the bit from the source. It is cleared so that a replica with no body, or with a
    // shared one, does not claim to own it, and set again below only for a body copied here.
    replica->SetFlags(replica->GetFlags() & ~TDeclaration::OwnsBodyFlag);
    if (!FWithoutBody && header->GetBodyField()) {
      if (header->OwnsBodyField()) {
        TFunctionBody *body = ReplicateAs(header->GetBodyField());
        body->SetParent(replica);
        replica->SetBodyField(body);
        replica->SetOwnsBody(true);
      } else {
        replica->SetBodyField(header->GetBodyField());
      }
    }
    if (TReference *owner = header->GetOwnerReferenceField()) {
      TReference *copy = ReplicateAs(owner);
      copy->SetParent(replica);
      replica->SetOwnerReferenceField(copy);
    }
    // Parameters keep their order; an entry of a class Replicate does not handle is left out.
    if (TNamedEntityList *parameters = header->GetParametersField())
      for (int32_t i = 0; i < parameters->GetCount(); ++i)
        if (TCodeEntity *copy = Replicate(parameters->Item<TCodeEntity>(i))) {
          copy->SetParent(replica);
          replica->GetParametersField()->Add(copy);
        }
    // The copied overloads keep the parent of their sources, unlike the parameters, which move
    // under the replica. An empty list is not reproduced.
    if (TCodeEntityList *overloads = header->GetOverloadsField(); overloads && overloads->GetCount() > 0) {
      auto *list = new TCodeEntityList();
      for (int32_t i = 0; i < overloads->GetCount(); ++i)
        if (TCodeEntity *copy = Replicate(overloads->Item<TCodeEntity>(i)))
          list->Add(copy);
      replica->SetOverloadsField(list);
    }
    return replica;
  }
  if (auto *body = EntityAs<TFunctionBody>(source)) {
    auto *replica = Make(body);
    // Both links still name the source's headers; they are not redirected to the replicated one.
    replica->SetImplementingHeader(body->GetImplementingHeader());
    replica->SetDeclaringHeader(body->GetDeclaringHeader());
    if (TBlock *block = body->GetBlock()) {
      // Only the block's own place: its declarations and statements stay.
      TBlock *own = replica->GetBlock();
      if (own)
        CopyCommon(block, own);
    }
    return replica;
  }
  if (auto *block = EntityAs<TBlock>(source))
    return Make(block);
  if (auto *parameter = EntityAs<TFunctionParameter>(source)) {
    auto *replica = Make(parameter);
    CopyContainer(parameter, replica);
    if (TExpression *value = parameter->GetDefaultValue())
      replica->SetDefaultValue(OwnCopyOrSame(value, parameter->OwnsTypeReference(), replica));
    return replica;
  }
  if (auto *type = EntityAs<TFunctionType>(source)) {
    auto *replica = Make(type);
    CopyDeclaration(type, replica);
    if (TDeclaration *header = type->GetHeader())
      replica->SetHeader(OwnCopyOrSame(header, type->OwnsHeader(), replica));
    return replica;
  }
  if (auto *reference = EntityAs<TReference>(source)) {
    auto *replica = Make(reference);
    replica->SetNameSymbol(reference->GetNameSymbol());
    if (TCodeEntity *declaration = reference->GetDeclaration()) {
      // An owned declaration is not copied: source and replica point at the same one, and the
      // replica is marked as sharing it.
      if (reference->OwnsDeclaration()) {
        replica->StoreDeclaration(declaration);
        replica->SetSharedDeclaration(true);
      } else {
        replica->SetDeclaration(declaration);
      }
    }
    // Index 0 stands for no argument list. The test keeps a reference without one apart from a
    // reference with an empty list, for which EnsureArguments still makes a list.
    if (reference->GetArgumentListIndex() != 0) {
      TCodeEntityList *arguments = replica->EnsureArguments();
      for (int32_t i = 0; i < reference->GetArgumentCount(); ++i)
        if (TCodeEntity *copy = Replicate(reference->GetArgument(i))) {
          copy->SetParent(replica);
          arguments->Add(copy);
        }
    }
    return replica;
  }
  if (auto *expression = EntityAs<TExpression>(source)) {
    auto *replica = Make(expression);
    for (int32_t i = 0; i < expression->GetTermCount(); ++i)
      if (TCodeEntity *copy = Replicate(expression->GetTerm(i))) {
        copy->SetParent(replica);
        replica->GetTerms()->Add(copy);
      }
    return replica;
  }
  if (auto *op = EntityAs<TOperator>(source)) {
    // Operators belong to the expressions they stand in.
    auto *replica = Make(op);
    replica->SetOperatorKind(op->GetOperatorKind());
    return replica;
  }
  if (auto *description = EntityAs<TDescription>(source))
    return CopyDescription(description);
  // Null tells the loops above to leave the entity out of the list they are filling.
  return nullptr;
}

} // namespace

TCodeEntity *ReplicateFunction(TCodeEntity *entity, bool withoutBody) {
  TFunctionReplicator replicator(withoutBody);
  return replicator.Replicate(entity);
}

} // namespace bravel::compiler::loaders
