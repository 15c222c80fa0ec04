// The projects and loose files closed recently, with where the user was in
// them, for the application menu and the welcome page.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace bravel::foundation {
class TBRMemIniStream;
}

namespace bravel::shell {

// One entry; kind 6 is a project, 10 unknown.
struct TRecentFileRec {
  std::string FileName;
  int CodeLine = -1;
  int Kind = 10;
  bool MustExist = false;
  int BrowserCodeLine = -1;
  std::string FrameName;
  bool operator==(const TRecentFileRec &) const = default;
};

// The stored line: FileName#CodeLine#kind name#1/0#BrowserCodeLine#FrameName,
// a "#" (and "%") of the file name written as "%23" ("%25").
std::string RecentLine(const TRecentFileRec &entry);
// A line without "#" gives an empty FileName; bad numbers give -1, an
// unknown kind name 10. Lines written before the escape read as before.
TRecentFileRec ParseRecentLine(const std::string &line);

// One entry of the application menu's recent pane.
struct TRecentMenuEntry {
  std::string Caption, FileName;
  bool IsProject = false;
  bool IsSeparator = false;
};

// One per process (RecentlyUsedFiles). Main thread only.
class TRecentlyUsedFiles {
public:
  static constexpr size_t FileLimit = 10;
  static constexpr size_t ProjectLimit = 4;

  // An entry already listed (either list, any case) only takes the lines
  // and the frame; a new one goes to Projects (kind 6) or Files, the
  // oldest dropped when the list is full.
  void Add(const std::string &fileName, int codeLine, bool mustExist, int kind, const std::string &frameName,
           int browserCodeLine);
  // Newest first, projects then files; with remove the entry leaves its
  // list. Empty FileName when none.
  TRecentFileRec Find(const std::string &fileName, bool remove);
  // Whether either list holds the file (any case).
  bool Contains(const std::string &fileName) const;
  void MarkDirty() { FMenuDirty = true; }
  bool MenuDirty() const { return FMenuDirty; }
  // Up to 4 projects newest first, "-", up to 10 files newest first; the
  // menu is then clean.
  std::vector<TRecentMenuEntry> MenuEntries();

  void Save(foundation::TBRMemIniStream &ini) const;
  void Load(foundation::TBRMemIniStream &ini);

  // Oldest first.
  std::vector<TRecentFileRec> Files, Projects;

private:
  bool FMenuDirty = true;
};

TRecentlyUsedFiles &RecentlyUsedFiles();

} // namespace bravel::shell
