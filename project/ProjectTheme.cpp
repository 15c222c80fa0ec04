// The project theme, the theme manager's project side and the navigation
// history.
#include "project/ProjectTheme.h"

#include "project/Messages.h"
#include "project/Project.h"
#include "project/ProjectServices.h"

namespace bravel::project {

TDesignTheme::TDesignTheme() {
  // Pairs the parts with SubThemeSections by index, so the order of that array decides which part
  // is which.
  for (size_t i = 0; i < SubThemes.size(); ++i)
    SubThemes[i].SectionName = SubThemeSections[i];
}

// Copies the base theme's fields only: on a TProjectTheme the owner Project and the Updated flag
// keep their values.
void TDesignTheme::AssignTheme(const TDesignTheme &source) {
  SourceName = source.SourceName;
  SourceDate = source.SourceDate;
  FileDate = source.FileDate;
  SubThemes = source.SubThemes;
}

std::string TProjectTheme::DisplayName() const {
  return SourceName.empty() ? std::string("Project Theme") : "Project Theme [" + SourceName + "]";
}

std::string TProjectTheme::ThemeFolder() const { return Project ? Project->GetThemeFolder(true) : std::string(); }

std::string TProjectTheme::ThemeFileName() const {
  if (!Project)
    return {};
  TProjectFiles files(Project->FileName);
  if (SourceName.empty())
    return files.WithExtension(".BRTheme");
  return files.ProjectFolder() + "/" + SourceName + ".BRTheme";
}

TThemeManager &ThemeManager() {
  static TThemeManager manager;
  return manager;
}

void TCodeNavigationHistory::RecordJump(const TCodeLocation &from, const TCodeLocation &to, uint8_t kind) {
  if (from == to)
    return;
  // A jump made after going back keeps the forward entries by folding them into the back list,
  // first reversed as copies, then in their own order. With A, B, C visited and two steps back to
  // A, FForward is [C, B]; a jump from A to D leaves FBack as [B, C, C, B, A]. The copies come
  // first because the second loop moves the entries out and leaves null pointers.
  if (!FForward.empty()) {
    for (auto it = FForward.rbegin(); it != FForward.rend(); ++it)
      FBack.push_back(std::make_unique<TNavigationHistoryItem>(*(*it)->Location, (*it)->Kind));
    for (auto &entry : FForward)
      FBack.push_back(std::move(entry));
    FForward.clear();
  }
  // Decided before FCurrent is moved away. When the jump starts somewhere other than the current
  // entry, or there is none yet, the starting place gets its own entry of kind 1.
  bool differs = !FCurrent || !(*FCurrent->Location == from);
  if (FCurrent)
    FBack.push_back(std::move(FCurrent));
  if (differs)
    FBack.push_back(std::make_unique<TNavigationHistoryItem>(from, 1));
  FCurrent = std::make_unique<TNavigationHistoryItem>(to, kind);
}

void TCodeNavigationHistory::Move(std::vector<std::unique_ptr<TNavigationHistoryItem>> &from,
                                  std::vector<std::unique_ptr<TNavigationHistoryItem>> &to,
                                  TNavigationHistoryItem *entry) {
  if (from.empty()) {
    ProjectServices().ShowInformation(msg::LocationStackEmpty);
    return;
  }
  // The last entry is the default, also when the given entry is not in this list.
  auto at = from.end() - 1;
  if (entry)
    for (auto it = from.begin(); it != from.end(); ++it)
      if (it->get() == entry)
        at = it;
  // Only the chosen entry leaves the list: entries after it stay where they are, and just the
  // former current one goes to the other list. The iterator stays valid because from and to are
  // different vectors.
  if (FCurrent)
    to.push_back(std::move(FCurrent));
  FCurrent = std::move(*at);
  from.erase(at);
  if (FGoTo)
    FGoTo(*FCurrent->Location, 2, FCurrent->Kind);
}

void TCodeNavigationHistory::Back(TNavigationHistoryItem *entry) { Move(FBack, FForward, entry); }
void TCodeNavigationHistory::Forward(TNavigationHistoryItem *entry) { Move(FForward, FBack, entry); }

} // namespace bravel::project
