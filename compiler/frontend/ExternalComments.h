// Documentation of the framework units kept outside their sources: the
// server's and the browser's documentation files, entries found by name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compiler/frontend/Token.h"
#include "foundation/BRClasses.h"

namespace bravel::compiler::frontend {

// One documentation file read into entries (comments of kind
// ExternalDocumentation). Loaded once, then only read, from any thread.
class TExternalComments {
public:
  // side 1 server ("ServerDoc.txt"), 0 browser ("BrowserDoc.txt"), both in
  // the framework's documentation folder. Loads the file.
  explicit TExternalComments(uint8_t side);
  // Loads the given file instead.
  TExternalComments(uint8_t side, std::string fileName);
  TExternalComments(const TExternalComments &) = delete;
  TExternalComments &operator=(const TExternalComments &) = delete;
  ~TExternalComments();

  // A missing file leaves the entries empty; an unreadable one raises the
  // string list's file error.
  void Load();
  // The entry whose key equals name ignoring case (the one added last when
  // several share it); nil when none.
  TComment *Find(const std::string &name) const;

  uint8_t Side() const { return FSide; }
  const std::string &FileName() const { return FFileName; }
  int EntryCount() const { return int(FEntries.size()); }
  TComment *EntryAt(int index) const { return FEntries[size_t(index)].get(); }

private:
  uint8_t FSide;
  std::string FFileName;
  std::vector<std::unique_ptr<TComment>> FEntries;
  foundation::TBRStringList FIndex;
};

// The two process-wide instances, made and loaded on first use.
TExternalComments *GetBrowserDocs();
TExternalComments *GetServerDocs();
// Frees both (shut-down); the next use loads them again.
void FreeExternalDocs();

} // namespace bravel::compiler::frontend
