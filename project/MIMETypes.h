// The project's table of file extensions and their MIME types, saved with
// the project options.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/BRClasses.h"

namespace bravel::foundation {
class TBRMemIniStream;
}

namespace bravel::project {

class TMIMEType : public foundation::TBRObject {
public:
  TMIMEType(std::string ext, std::string mimeType) : Ext(std::move(ext)), MimeType(std::move(mimeType)) {}
  std::string Ext;
  std::string MimeType;
};

// Owned entries in table order; one per project. Main thread.
class TMIMETypes : public foundation::TBRObject {
public:
  // The built-in table.
  TMIMETypes();
  void Clear() { FEntries.clear(); }
  void AssignTo(TMIMETypes &other) const;
  std::unique_ptr<TMIMETypes> Clone() const;
  // The first entry with that extension (ignoring case), nullptr when none.
  TMIMEType *FindByExt(const std::string &ext) const;
  TMIMEType &Add(std::string ext, std::string mimeType);
  void Remove(TMIMEType *entry);
  int Count() const { return int(FEntries.size()); }
  TMIMEType &Item(int index) const { return *FEntries[size_t(index)]; }
  // Section "MIMETypes": "Version" 3, "Count", "Ext"n and "Type"n from 0.
  void SaveToIni(foundation::TBRMemIniStream &ini) const;
  // A stale table (no "Version", exactly 32 entries) and an empty one keep
  // the current table.
  void LoadFromIni(foundation::TBRMemIniStream &ini);

private:
  std::vector<std::unique_ptr<TMIMEType>> FEntries;
};

// The check of the entry dialog's OK: the text of the information box that
// keeps the dialog open, empty when ext may be written into entry. entry is
// the one being edited (a new one is not in the table yet).
std::string CheckMIMETypeEdit(const TMIMETypes &table, const TMIMEType *entry, const std::string &ext);

} // namespace bravel::project
