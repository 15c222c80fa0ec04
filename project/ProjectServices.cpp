// The default project services and the installed set.
#include "project/ProjectServices.h"

#include <algorithm>

#include "foundation/Hooks.h"
#include "project/Project.h"

namespace bravel::project {

void TProjectServices::ShowError(const std::string &text) { foundation::ReportError(text); }

// A project reported twice is kept once, because ProcessMessages deletes each entry and a
// duplicate would be freed twice.
void TProjectServices::ProjectClosed(TBRProject &project) {
  if (std::find(FClosed.begin(), FClosed.end(), &project) == FClosed.end())
    FClosed.push_back(&project);
}

void TProjectServices::ProcessMessages() {
  // The handler of the posted message owns the closed project.
  std::vector<TBRProject *> closed;
  // Swapped out before the deletes, so that a ProjectClosed call made while a project is destroyed
  // lands in the emptied FClosed and waits for the next round, instead of growing the vector being
  // walked.
  closed.swap(FClosed);
  for (TBRProject *project : closed)
    delete project;
}

void TProjectServices::AddDocument(TBRProjectItem &item) {
  if (std::find(FDocuments.begin(), FDocuments.end(), &item) == FDocuments.end())
    FDocuments.push_back(&item);
}

void TProjectServices::RemoveDocument(TBRProjectItem &item) {
  std::erase(FDocuments, &item);
  // Removing the active tab makes the last remaining one active, or none; removing another leaves
  // FActive alone.
  if (FActive == &item)
    FActive = FDocuments.empty() ? nullptr : FDocuments.back();
}

void TProjectServices::ActivateDocument(TBRProjectItem &item) {
  AddDocument(item);
  FActive = &item;
}

namespace {
TProjectServices DefaultServices;
} // namespace

TProjectServices &ProjectServices() {
  // Looked up on each call, so a set registered later takes over at once; tabs and closed projects
  // already given to DefaultServices stay there.
  TProjectServices *services = foundation::FindService<TProjectServices>();
  return services ? *services : DefaultServices;
}

} // namespace bravel::project
