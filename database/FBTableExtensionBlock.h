// The Firebird table extension block: the settings a Firebird table keeps in
// its description for what the database itself has no place for.
#pragma once

#include <string>

#include "database/ExtensionBlock.h"

namespace bravel::database {

// Stored in RDB$RELATIONS.RDB$DESCRIPTION; the root element carries the
// class name. Section and key names are the stored format ("$TEB_DESCIPTION"
// is spelled this way in stored blocks). One thread at a time.
class TFBTableExtensionBlock : public TExtensionBlock {
public:
  TFBTableExtensionBlock() : TExtensionBlock("TFBTableExtensionBlock") {}
};

bool FBReadSynchronisable(TFBTableExtensionBlock &block);
void FBWriteSynchronisable(TFBTableExtensionBlock &block, bool value);
std::string FBReadDescription(TFBTableExtensionBlock &block, const std::string &field);
void FBWriteDescription(TFBTableExtensionBlock &block, const std::string &field, const std::string &value);
std::string FBReadDisplayFormat(TFBTableExtensionBlock &block, const std::string &field);
void FBWriteDisplayFormat(TFBTableExtensionBlock &block, const std::string &field, const std::string &value);
std::string FBReadDefaultValue(TFBTableExtensionBlock &block, const std::string &field);
void FBWriteDefaultValue(TFBTableExtensionBlock &block, const std::string &field, const std::string &value);
int FBReadPosition(TFBTableExtensionBlock &block, const std::string &field);
void FBWritePosition(TFBTableExtensionBlock &block, const std::string &field, int value);
int FBReadRelationshipKind(TFBTableExtensionBlock &block, const std::string &field);
void FBWriteRelationshipKind(TFBTableExtensionBlock &block, const std::string &field, int value);
std::string FBReadRelatedTable(TFBTableExtensionBlock &block, const std::string &field);
void FBWriteRelatedTable(TFBTableExtensionBlock &block, const std::string &field, const std::string &value);
std::string FBReadRelatedKeyField(TFBTableExtensionBlock &block, const std::string &field);
void FBWriteRelatedKeyField(TFBTableExtensionBlock &block, const std::string &field, const std::string &value);
std::string FBReadRelatedLabelField(TFBTableExtensionBlock &block, const std::string &field);
void FBWriteRelatedLabelField(TFBTableExtensionBlock &block, const std::string &field, const std::string &value);
// The storage variant of the field.
int FBReadSubType(TFBTableExtensionBlock &block, const std::string &field);
void FBWriteSubType(TFBTableExtensionBlock &block, const std::string &field, int value);
std::string FBReadURLRoot(TFBTableExtensionBlock &block, const std::string &field);
void FBWriteURLRoot(TFBTableExtensionBlock &block, const std::string &field, const std::string &value);
// 0 "Cache", 1 "Do Not Cache", 2 "Auto"; anything else reads as 1.
int FBReadBrowserCache(TFBTableExtensionBlock &block, const std::string &field);
void FBWriteBrowserCache(TFBTableExtensionBlock &block, const std::string &field, int value);
bool FBReadPublicProxy(TFBTableExtensionBlock &block, const std::string &field);
void FBWritePublicProxy(TFBTableExtensionBlock &block, const std::string &field, bool value);
bool FBReadServerCache(TFBTableExtensionBlock &block, const std::string &field);
void FBWriteServerCache(TFBTableExtensionBlock &block, const std::string &field, bool value);
int FBReadCacheFrequency(TFBTableExtensionBlock &block, const std::string &field);
void FBWriteCacheFrequency(TFBTableExtensionBlock &block, const std::string &field, int value);
// Name, start and increment are updated in place; a name of another table
// followed by "_G" and digits reads as the given table's.
void FBReadGenerator(TFBTableExtensionBlock &block, const std::string &field, std::string &name,
                     const std::string &tableName, int &start, int &increment);
void FBWriteGenerator(TFBTableExtensionBlock &block, const std::string &field, const std::string &name,
                      const std::string &tableName, int start, int increment);
// The project name of an index or foreign key; the database name when none.
std::string FBReadIndexName(TFBTableExtensionBlock &block, const std::string &dbName);
std::string FBReadForeignKeyName(TFBTableExtensionBlock &block, const std::string &dbName);

} // namespace bravel::database
