// The recent projects and files.
#include "shell/RecentFiles.h"

#include <filesystem>

#include "foundation/XMLIniFile.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"

namespace bravel::shell {

namespace {

const char FilesSection[] = "RecentlyUsedFiles";
const char ProjectsSection[] = "RecentlyUsedProjects";

// "#" separates the fields of a stored line, so it can't stay in a path. "%" is escaped too, or a
// path that really contains "%23" would come back with "#". For example, "a#1%" is stored as
// "a%231%25".
std::string Escaped(const std::string &path) {
  std::string out;
  for (char c : path)
    out += c == '#' ? "%23" : c == '%' ? "%25" : std::string(1, c);
  return out;
}

// Decodes in one pass from left to right, so "%2523" gives "%23" and is not decoded again to "#".
// Any other "%" is kept as it stands.
std::string Unescaped(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && text.compare(i, 3, "%23") == 0) {
      out += '#';
      i += 2;
    } else if (text[i] == '%' && text.compare(i, 3, "%25") == 0) {
      out += '%';
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The whole text must be a number: "12x" gives the fallback because stoi stops after two
// characters. Empty or overflowing text makes stoi throw and gives the fallback too.
int NumberOr(const std::string &text, int fallback) {
  try {
    size_t used = 0;
    const int value = std::stoi(text, &used);
    return used == text.size() ? value : fallback;
  } catch (const std::exception &) {
    return fallback;
  }
}

std::string KindName(int kind) { return kind >= 0 && kind < 10 ? project::ItemKindNames(kind) : std::string(); }

// The next field up to "#"; the rest of the line when there is none.
std::string NextField(std::string &rest) {
  const size_t hash = rest.find('#');
  std::string field = rest.substr(0, hash);
  // Without the npos test, hash + 1 would wrap to 0 and the last field would be returned again and
  // again.
  rest = hash == std::string::npos ? std::string() : rest.substr(hash + 1);
  return field;
}

std::string BaseFileName(const std::string &path) {
  return std::filesystem::path(path).filename().string();
}

// A relative path counts as missing, since its meaning would depend on the current directory. The
// error_code overload reports a failed lookup as false instead of throwing.
bool Exists(const std::string &path) {
  std::error_code error;
  return std::filesystem::path(path).is_absolute() && std::filesystem::exists(path, error);
}

} // namespace

std::string RecentLine(const TRecentFileRec &e) {
  return Escaped(e.FileName) + "#" + std::to_string(e.CodeLine) + "#" + KindName(e.Kind) + "#" +
         (e.MustExist ? "1" : "0") + "#" + std::to_string(e.BrowserCodeLine) + "#" + e.FrameName;
}

TRecentFileRec ParseRecentLine(const std::string &line) {
  TRecentFileRec entry;
  if (line.find('#') == std::string::npos)
    return entry;
  std::string rest = line;
  entry.FileName = Unescaped(NextField(rest));
  entry.CodeLine = NumberOr(NextField(rest), -1);
  const std::string kind = NextField(rest);
  // Stays 10 when the stored name matches none of the ten kinds.
  entry.Kind = 10;
  for (int k = 0; k < 10; ++k)
    if (rtl::SameText(KindName(k), kind)) {
      entry.Kind = k;
      break;
    }
  entry.MustExist = NextField(rest) == "1";
  entry.BrowserCodeLine = NumberOr(NextField(rest), -1);
  entry.FrameName = rest;
  return entry;
}

// A name already in either list, compared without case, only gets its new positions and frame; its
// place, kind and MustExist stay. To move it to the newest end, take it out with Find first.
void TRecentlyUsedFiles::Add(const std::string &fileName, int codeLine, bool mustExist, int kind,
                             const std::string &frameName, int browserCodeLine) {
  for (auto *list : {&Projects, &Files})
    for (TRecentFileRec &entry : *list)
      if (rtl::SameText(entry.FileName, fileName)) {
        entry.CodeLine = codeLine;
        entry.BrowserCodeLine = browserCodeLine;
        entry.FrameName = frameName;
        return;
      }
  auto &list = kind == project::ikProject ? Projects : Files;
  const size_t limit = kind == project::ikProject ? ProjectLimit : FileLimit;
  // New entries go to the back, so the front one is the oldest and makes room.
  if (list.size() >= limit)
    list.erase(list.begin());
  list.push_back({fileName, codeLine, kind, mustExist, browserCodeLine, frameName});
  FMenuDirty = true;
}

TRecentFileRec TRecentlyUsedFiles::Find(const std::string &fileName, bool remove) {
  if (remove)
    FMenuDirty = true;
  for (auto *list : {&Projects, &Files})
    for (auto it = list->rbegin(); it != list->rend(); ++it)
      if (rtl::SameText(it->FileName, fileName)) {
        // Copied before the erase, which destroys the element.
        TRecentFileRec found = *it;
        // A reverse iterator's base() points one element past the one it refers to, so it is
        // advanced first to erase the match itself.
        if (remove)
          list->erase(std::next(it).base());
        return found;
      }
  return {};
}

bool TRecentlyUsedFiles::Contains(const std::string &fileName) const {
  for (const auto *list : {&Projects, &Files})
    for (const TRecentFileRec &entry : *list)
      if (rtl::SameText(entry.FileName, fileName))
        return true;
  return false;
}

// Walks both lists backwards to put the newest first, and clears the dirty flag because the caller
// now has the current state.
std::vector<TRecentMenuEntry> TRecentlyUsedFiles::MenuEntries() {
  std::vector<TRecentMenuEntry> entries;
  for (auto it = Projects.rbegin(); it != Projects.rend() && entries.size() < ProjectLimit; ++it)
    entries.push_back({BaseFileName(it->FileName), it->FileName, true, false});
  entries.push_back({"-", "", false, true});
  size_t files = 0;
  // Project items are kept by their names only for where their views
  // were: the menu offers files.
  for (auto it = Files.rbegin(); it != Files.rend() && files < FileLimit; ++it) {
    if (!std::filesystem::path(it->FileName).is_absolute())
      continue;
    entries.push_back({it->FileName, it->FileName, false, false});
    ++files;
  }
  FMenuDirty = false;
  return entries;
}

// Erasing first removes numbered keys left by a longer list. Index 0 is the oldest entry, so
// Load's appending restores the order.
void TRecentlyUsedFiles::Save(foundation::TBRMemIniStream &ini) const {
  ini.EraseSection(FilesSection);
  ini.EraseSection(ProjectsSection);
  ini.WriteInteger(FilesSection, "Count", int32_t(Files.size()));
  for (size_t i = 0; i < Files.size(); ++i)
    ini.WriteString(FilesSection, "File" + std::to_string(i), RecentLine(Files[i]));
  ini.WriteInteger(ProjectsSection, "Count", int32_t(Projects.size()));
  for (size_t i = 0; i < Projects.size(); ++i)
    ini.WriteString(ProjectsSection, "Project" + std::to_string(i), RecentLine(Projects[i]));
}

void TRecentlyUsedFiles::Load(foundation::TBRMemIniStream &ini) {
  Files.clear();
  Projects.clear();
  const auto read = [&ini](const char *section, const char *key, size_t limit, std::vector<TRecentFileRec> &list) {
    // A negative count simply reads nothing.
    const int count = std::min<int>(ini.ReadInteger(section, "Count", 0), int(limit));
    for (int i = 0; i < count; ++i) {
      TRecentFileRec entry = ParseRecentLine(ini.ReadString(section, key + std::to_string(i), ""));
      // Drops blank or unreadable lines, and files marked MustExist that are gone.
      if (entry.FileName.empty() || (entry.MustExist && !Exists(entry.FileName)))
        continue;
      list.push_back(std::move(entry));
    }
  };
  read(FilesSection, "File", FileLimit, Files);
  read(ProjectsSection, "Project", ProjectLimit, Projects);
  FMenuDirty = true;
}

// The one shared instance, built on the first call.
TRecentlyUsedFiles &RecentlyUsedFiles() {
  static TRecentlyUsedFiles files;
  return files;
}

} // namespace bravel::shell
