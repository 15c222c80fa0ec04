// External documentation files.
#include "compiler/frontend/ExternalComments.h"

#include "foundation/Folders.h"
#include "platform/rtl/SysUtils.h"

#include <filesystem>
#include <mutex>

namespace bravel::compiler::frontend {

namespace {

std::string DocFileName(uint8_t side) {
  return foundation::DocsFolder() + (side == 1 ? "/ServerDoc.txt" : "/BrowserDoc.txt");
}

} // namespace

TExternalComments::TExternalComments(uint8_t side) : TExternalComments(side, DocFileName(side)) {}

TExternalComments::TExternalComments(uint8_t side, std::string fileName)
    : FSide(side), FFileName(std::move(fileName)) {
  // Both settings must stand before Load adds keys: Find needs a sorted list, and dupAccept keeps
  // a name that several entries share.
  FIndex.Duplicates = rtl::TDuplicates::dupAccept;
  FIndex.SetSorted(true);
  Load();
}

TExternalComments::~TExternalComments() = default;

void TExternalComments::Load() {
  // With an error code, a path that cannot be examined counts as missing instead of throwing.
  std::error_code error;
  if (!std::filesystem::exists(FFileName, error))
    return;
  rtl::TStringList lines;
  lines.LoadFromFile(FFileName);
  const int count = lines.Count();
  int i = 0;
  while (true) {
    while (i < count && rtl::Trim(lines.Get(i)).empty())
      ++i;
    if (i >= count)
      break;
    const std::string keyLine = rtl::LowerCase(rtl::Trim(lines.Get(i)));
    auto entry = std::make_unique<TComment>();
    entry->Kind = TCommentKind::ExternalDocumentation;
    // The search starts on the key line itself, so a comment may open there. When none opens
    // before the end of the file, the entry stays empty but is still indexed.
    while (i < count && rtl::Trim(lines.Get(i)).find("(*") == std::string::npos)
      ++i;
    // Without a closing "*)", the rest of the file goes into this entry.
    while (i < count) {
      const std::string line = rtl::Trim(lines.Get(i));
      entry->Lines.Add(line);
      ++i;
      if (line.find("*)") != std::string::npos)
        break;
    }
    // The index holds plain pointers. FEntries owns the comments, and their addresses stay put
    // when the vector grows.
    TComment *added = entry.get();
    FEntries.push_back(std::move(entry));
    rtl::TStringList keys;
    keys.SetCommaText(keyLine);
    for (int k = 0; k < keys.Count(); ++k) {
      std::string key = rtl::Trim(keys.Get(k));
      // Of "a=b" only "b" becomes the key.
      const size_t equals = key.find('=');
      if (equals != std::string::npos)
        key.erase(0, equals + 1);
      FIndex.AddObject(key, added);
    }
  }
}

TComment *TExternalComments::Find(const std::string &name) const {
  int index = 0;
  if (!FIndex.Find(rtl::LowerCase(name), index))
    return nullptr;
  return static_cast<TComment *>(FIndex.GetObject(index));
}

namespace {

struct TDocSingletons {
  std::mutex Lock;
  std::unique_ptr<TExternalComments> Items[2];
};

TDocSingletons &DocSingletons() {
  static TDocSingletons singletons;
  return singletons;
}

TExternalComments *Docs(uint8_t side) {
  TDocSingletons &all = DocSingletons();
  // The lock is held while the file loads, so a second thread waits for the finished instance.
  std::lock_guard<std::mutex> guard(all.Lock);
  if (!all.Items[side])
    all.Items[side] = std::make_unique<TExternalComments>(side);
  return all.Items[side].get();
}

} // namespace

TExternalComments *GetBrowserDocs() { return Docs(0); }
TExternalComments *GetServerDocs() { return Docs(1); }

// Pointers handed out earlier by the two getters dangle after this.
void FreeExternalDocs() {
  TDocSingletons &all = DocSingletons();
  std::lock_guard<std::mutex> guard(all.Lock);
  for (auto &item : all.Items)
    item.reset();
}

} // namespace bravel::compiler::frontend
