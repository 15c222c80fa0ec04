// The text description of a stored project.
#include "project/ProjectDescription.h"

#include <algorithm>
#include <vector>

#include "database/Database.h"
#include "database/StorageRecord.h"
#include "foundation/BRClasses.h"
#include "foundation/MD5.h"
#include "foundation/SystemNames.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "project/Project.h"

namespace bravel::project {

// Builds the text section by section and ends with one line for each recognised record in the
// store, made of its nine fields and the MD5 digests of its five streams. Records are loaded
// read-only, and the lines are sorted before they are added, so the order in which the store lists
// its records does not show.
std::string DescribeProject(TBRProject &project) {
  std::string text = "Version=" + project.Version + "\n";
  foundation::TBRMemIniStream options;
  project.WriteOptions(options);
  text += "[Options]\n" + options.GetText() + "\n";
  text += "[HiddenTables]\n";
  for (const auto &table : project.HiddenTables)
    text += table + "\n";
  text += "[MIMETypes]\n";
  for (int i = 0; i < project.MimeTypes.Count(); ++i)
    text += project.MimeTypes.Item(i).Ext + "=" + project.MimeTypes.Item(i).MimeType + "\n";
  text += "[Records]\n";
  database::TDatabase &store = *project.Store();
  // Remembers whether this call opened the storage; it is closed below only then.
  bool opened = store.OpenStorage();
  rtl::TStringList packages, keys;
  store.ListStoredItems(packages, keys);
  std::vector<std::string> lines;
  for (int i = 0; i < keys.Count(); ++i) {
    std::string package = i < packages.Count() ? packages[i] : std::string();
    bool own = package.empty() && rtl::SameText(keys[i], project.GetStorageKey());
    size_t dot = keys[i].find('.');
    // A key must end in a known kind's extension after its first dot; the project's own key is let
    // through without this test.
    if (!own && (dot == std::string::npos ||
                 foundation::ExtensionItemKind(keys[i].substr(dot + 1)) == foundation::NoItemKind))
      continue;
    database::TStorageRecord record(package, keys[i], &store, project.BrowserCharSet, true, database::smReadOnly);
    record.Load();
    std::string line = package + "/" + (own ? std::string("<project>") : keys[i]);
    for (int field = 1; field <= 9; ++field)
      line += " f" + std::to_string(field) + "=" + record.Field(field);
    for (int stream = 0; stream <= 4; ++stream) {
      foundation::TBRMemoryStream *data = record.Data(stream);
      // A missing stream prints "-", which keeps it apart from an empty one, whose digest is still
      // printed.
      line += " s" + std::to_string(stream) + "=" +
              (data ? foundation::MD5OfBuffer(data->Memory(), size_t(data->Size())) : std::string("-"));
    }
    lines.push_back(line);
  }
  if (opened)
    store.CloseStorage();
  std::sort(lines.begin(), lines.end());
  for (const auto &line : lines)
    text += line + "\n";
  return text;
}

} // namespace bravel::project
