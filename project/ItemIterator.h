// Walking the items of a project by kind, and what a file name tells of the
// item it holds: item-file kinds, companion files, text files, loose files
// and the fields stored in a loose file's record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/BRClasses.h"
#include "project/ItemKinds.h"

namespace bravel::project {

class TBRProject;
class TBRProjectItem;

// A snapshot list of the items of one project, or of the open application
// project followed by the miscellaneous-files project, filtered by kind.
class TBRItemIterator : public foundation::TBRObject {
public:
  TBRItemIterator(TBRProject *project, TItemKinds kinds);

  TBRProjectItem *First();
  TBRProjectItem *Next();
  int Count() const { return int(Items.size()); }

  TItemKinds Kinds;
  TBRProject *Project;
  std::vector<TBRProjectItem *> Items;
  int Position = -1;

private:
  void Collect(TBRProject &project);
};

// Companion-file code of (kind, type); false, with code untouched, when the
// kind has none.
bool ItemFileCode(int kind, int type, std::string &code);
std::string FindItemSourceFile(const std::string &fileName, int type);
bool IsCompanionFileSet(const std::string &fileName);
bool IsTextChar(uint8_t byte);
// True for a file whose first 2001 bytes hold no more than 30 bytes that are
// neither text characters nor parts of well-formed UTF-8 sequences.
bool IsTextFile(const std::string &fileName);
int ItemKindOfFile(const std::string &fileName, bool alsoCodes);
// A field of the loose file's record, read through the miscellaneous-files
// project's store.
std::string ReadStoredField(const std::string &storageName, int fieldNumber);
int StoredModuleKind(const std::string &storageName);
int StoredLanguage(const std::string &storageName);
// The module side of a stored "ModuleKind" text: names or a number.
int ModuleKindOfText(const std::string &text);
bool IsItemSourceFile(const std::string &fileName, bool alsoCodes);
bool IsLooseFileName(const std::string &fileName);
bool IsNotProjectBinary(const std::string &fileName);

} // namespace bravel::project
