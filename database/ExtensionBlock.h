// Extension blocks: the settings kept beside a table or query in its
// project item, for what the database itself cannot hold.
#pragma once

#include <string>

#include "foundation/XMLIniFile.h"

namespace bravel::database {

// An in-memory settings document whose root is named after the kind of
// block. Section and key names are the stored format.
class TExtensionBlock : public foundation::TXMLIniFile {
public:
  explicit TExtensionBlock(const std::string &rootName) : TXMLIniFile("", rootName, true) {}

  // The XML text; setting takes XML or classic ini text.
  std::string GetBlockText() { return GetText(); }
  void SetBlockText(const std::string &text) { SetText(text); }

  bool GetIsParametric();
  void SetIsParametric(bool value);
  // Lines joined with line breaks.
  std::string GetFullSQL();
  // The statement as the database runs it (stored queries it uses written
  // out); empty when the block has none.
  std::string GetSystemSQL();
  void SetFullSQL(const std::string &sql);
  void SetSystemSQL(const std::string &sql);
  void SetParameterName(const std::string &key, const std::string &name);
  std::string GetOriginalName();
  void SetOriginalName(const std::string &name);
  std::string GetLocalName(const std::string &dbName);
  void SetLocalName(const std::string &dbName, const std::string &name);
  std::string GetFieldOriginalName(const std::string &name);
  void SetFieldOriginalName(const std::string &name, const std::string &originalName);
};

class TTableExtensionBlock : public TExtensionBlock {
public:
  TTableExtensionBlock() : TExtensionBlock("TableExtension") {}
};

class TQueryExtensionBlock : public TExtensionBlock {
public:
  TQueryExtensionBlock() : TExtensionBlock("QueryExtension") {}
};

} // namespace bravel::database
