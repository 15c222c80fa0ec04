/*
 * Checks a unit under compilation against the project's items and the application database.
 * TValidatorProjectChecks, registered as the TProjectDataChecks service, builds a fresh action for
 * each call, runs it and returns the text or list that the action filled in. Each DoExecute first
 * finds the unit's project item through UnitItem and gives up silently when the project, the item
 * or other data it needs is missing. An empty answer therefore means either that no problem was
 * found or that there was nothing to check.
 */
#include "project/compilation/ValidatorActions.h"

#include "compiler/build/DBCache.h"
#include "compiler/binder/Validator.h"
#include "compiler/binder/ValidatorMessages.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/UnitEntities.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/Project.h"

#include <memory>

namespace bravel::compiler::build {

namespace msg = binder::msg;

namespace {

TValidatorProjectChecks GChecks;

// False covers both a missing lookup service and an item the service does not know as a web
// document; the callers skip their check in either case.
bool DocumentData(project::TBRProjectItem &item, TWebDocumentData &data) {
  TWebDocumentDataLookup *lookup = foundation::FindService<TWebDocumentDataLookup>();
  return lookup && lookup->LookUpWebDocument(item, data);
}

// The class of a data source's provider, in the programme's unit of the
// data source's name.
const model::TClassDeclaration *ProviderClass(const model::TProgramme *programme, const std::string &name) {
  // For a data source named Customers this looks in the unit Customers for the type
  // CustomersProvider. A missing unit, block or type list ends the search with nullptr.
  const model::TUnit *unit = programme->FindUnit(name);
  const model::TBlock *block = unit ? unit->GetBlock() : nullptr;
  const model::TNamedEntityList *types = block ? block->GetTypes() : nullptr;
  return types ? model::EntityAs<model::TClassDeclaration>(types->FindByName(name + "Provider")) : nullptr;
}

std::vector<std::string> SplitCommaText(const std::string &text) {
  std::vector<std::string> entries;
  std::string current;
  // The added comma flushes the last entry inside the loop: "A, B" gives "A" and "B". An empty
  // text gives one empty entry, so callers have to skip empty ones.
  for (char c : text + ",") {
    if (c != ',') {
      current += c;
      continue;
    }
    entries.push_back(rtl::Trim(current));
    current.clear();
  }
  return entries;
}

} // namespace

project::TBRProjectItem *TValidatorAction::UnitItem() const {
  // The programme's side chooses the target, because the same unit name is looked up separately
  // for server and browser.
  const model::TProgramme *programme = Unit ? model::ProgrammeOf(Unit) : nullptr;
  if (!programme)
    return nullptr;
  return GetProjectItem(programme->IsServerSide() ? model::TargetServer : model::TargetBrowser, Unit->GetName());
}

void TValidateDatasource::DoExecute() {
  project::TBRProject *project = ProjectOf(Project());
  project::TBRProjectItem *item = UnitItem();
  TWebDocumentData data;
  if (!project || !item || !DocumentData(*item, data))
    return;
  const std::string name = rtl::Trim(data.DataSource);
  if (name.empty())
    return;
  // Tables are asked first, so a query is only looked up when no table has the name.
  project::TBRProjectItem *source = project->FindTable(name);
  if (!source)
    source = project->FindQuery(name);
  if (!source) {
    Message = msg::DataSourceNotFound + name;
    return;
  }
  // No null test is needed here: UnitItem has already returned nullptr for a unit without a
  // programme.
  const model::TProgramme *programme = model::ProgrammeOf(Unit);
  // Only forms compiled for the server go on to the provider check. vmContinuous stops here, while
  // vmSingle and vmContinuousEditable continue.
  if (!programme->IsServerSide() || item->Kind != project::ikForm || data.ViewMode == vmContinuous)
    return;
  const model::TClassDeclaration *provider = ProviderClass(programme, source->GetName());
  // A provider class that is absent and one that is not readable give the same message, with the
  // name as the document spells it.
  if (!provider || !provider->IsProviderReadable())
    Message = msg::DataSourceNotPublished + name;
}

void TValidateSubDocuments::DoExecute() {
  project::TBRProject *project = ProjectOf(Project());
  project::TBRProjectItem *item = UnitItem();
  TWebDocumentData data;
  if (!project || !item || !Messages || !DocumentData(*item, data))
    return;
  const bool form = item->Kind == project::ikForm;
  for (const std::string &entry : SplitCommaText(data.ChildForms)) {
    if (entry.empty())
      continue;
    // A form's entries are looked up among forms and a report's among reports. For another kind of
    // item nothing is found, so each entry that is not empty is reported as a missing sub-report.
    const bool found = form                              ? project->FindForm(entry) != nullptr
                       : item->Kind == project::ikReport ? project->FindReport(entry) != nullptr
                                                         : false;
    if (!found)
      Messages->push_back((form ? msg::SubFormNotFound : msg::SubReportNotFound) + entry);
  }
}

void TValidateRelationshipFields::DoExecute() {
  project::TBRProject *project = ProjectOf(Project());
  project::TBRProjectItem *item = UnitItem();
  if (!project || !item || item->Kind != project::ikTable)
    return;
  database::TDatabase *database = project->AppDatabase();
  if (!database)
    return;
  // A database that cannot be reached has nothing to check against; the
  // build itself reports what it cannot reach.
  try {
    // A foreground build reads each table once for all its units.
    auto definition = std::make_shared<database::TDBTableDefinition>(database, item->GetName());
    // When the cache does not supply the definition, it is loaded directly. The reference table is
    // bound only after this step, so it refers to the object that definition holds in the end.
    if (!CachedTableDefinition(database, definition, true, DatabaseDefinitionLoader(true)))
      database->LoadTableDefinition(*definition, true, true);
    const database::TDBTableDefinition &table = *definition;
    rtl::TStringList tables;
    database->GetTableNames(tables, true, false);
    // Compares without regard to case, so a related table "orders" matches a database table
    // "Orders".
    auto exists = [&](const std::string &name) {
      for (int at = 0; at < tables.Count(); ++at)
        if (rtl::SameText(tables[at], name))
          return true;
      return false;
    };
    // The empty test comes before exists, so a field without a related table is reported without a
    // search. The first field that fails ends the check, and later ones are not mentioned.
    for (const database::TDBFieldDefinition *field : table.Fields)
      if (field && field->LookupKind == 1 && (field->RelatedTable.empty() || !exists(field->RelatedTable))) {
        std::string text = msg::RelatedTableNotFound;
        Message = text.replace(text.find("%s"), 2, field->Name);
        return;
      }
  } catch (const std::exception &) {
  }
}

std::string TValidatorProjectChecks::ValidateDatasource(model::TUnit *unit) {
  // The action lives on this stack frame and Message is read straight after Run, so this relies on
  // Run returning only when DoExecute has finished.
  TValidateDatasource action(&binder::ProcessValidator(), unit);
  action.Run();
  return action.Message;
}

std::vector<std::string> TValidatorProjectChecks::ValidateSubDocuments(model::TUnit *unit) {
  std::vector<std::string> messages;
  // The action writes through the pointer into this local list, which must outlive the run.
  TValidateSubDocuments action(&binder::ProcessValidator(), unit, &messages);
  action.Run();
  return messages;
}

std::string TValidatorProjectChecks::ValidateRelationshipFields(model::TUnit *unit) {
  TValidateRelationshipFields action(&binder::ProcessValidator(), unit);
  action.Run();
  return action.Message;
}

static void InstallValidatorChecks() { foundation::RegisterService<compiler::binder::TProjectDataChecks>(&GChecks); }

static void UninstallValidatorChecks() {
  // Unregisters only while GChecks is still the service in use, so a replacement registered later
  // stays in place.
  if (&binder::ProjectDataChecks() == &GChecks)
    foundation::UnregisterService<compiler::binder::TProjectDataChecks>();
}

foundation::TStartupStep ValidatorChecksStep() { return {"ValidatorChecks", InstallValidatorChecks, UninstallValidatorChecks, {}}; }

} // namespace bravel::compiler::build
