// The item clipboard: what travels between projects and running instances
// when items are copied, cut and pasted is a reference to each item (name,
// storage key, kind, language, the addresses of its store and database),
// written as a "clipboard" settings text. The system clipboard itself is
// reached through a backend that the GUI installs.
#pragma once

#include "foundation/ServiceRegistry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/DBAddress.h"
#include "project/ItemKinds.h"

namespace bravel::foundation {
class TXMLIniFile;
}

namespace bravel::project {

class TBRProjectItem;

// One clipboard entry.
class TCBItem {
public:
  void FillFromItem(TBRProjectItem &item);
  void WriteToIni(foundation::TXMLIniFile &ini, int n) const;
  // Missing keys keep the entry's values.
  void ReadFromIni(foundation::TXMLIniFile &ini, int n);
  // Whether the entry denotes this very item of this very project.
  bool IsSameAs(TBRProjectItem &item) const;
  // Every field, the addresses field by field.
  void Assign(const TCBItem &other);

  std::string Name, SID, PackageID;
  uint8_t Kind = ikNone;
  uint8_t Language = 0;
  database::TDBAddress StoreAddress, DataAddress;
  std::string Charset = "utf-8";
  int QueryKind = 0;
  bool DeleteOnPaste = false;
};

// The system clipboard's text of our own format. False when it cannot be
// reached (or, reading, holds no text of the format).
class TClipboardBackend {
public:
  virtual ~TClipboardBackend() = default;
  virtual bool GetText(std::string &text) = 0;
  virtual bool SetText(const std::string &text) = 0;
};
// nullptr: a clipboard of the process alone (tools and tests).

enum TClipboardMode : int { cmIdle = 0, cmReading = 1, cmWriting = 2 };

// The process's one clipboard. Main thread only.
class TBRClipboard {
public:
  // Reading fills Items from the clipboard, writing empties them.
  void Open(int mode);
  // Writing: the entries go to the clipboard (a failure is shown, the
  // entries stay). The mode becomes idle.
  void Close();
  bool IsEmpty();
  void Clear() { Items.clear(); }
  TCBItem &CreateItem();

  // The clipboard text of the entries, and the entries of a text (a text
  // that cannot be read gives none).
  std::string SaveToText() const;
  void LoadFromText(const std::string &text);

  std::vector<std::unique_ptr<TCBItem>> Items;
  int Mode = cmIdle;
};

TBRClipboard &GetClipboard();

// The kind code written for a kind ("BTB", ...), empty for kinds without.
std::string ClipboardKindCode(int kind);

} // namespace bravel::project
