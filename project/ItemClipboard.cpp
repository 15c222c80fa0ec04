// The item clipboard's entries, their settings text and the clipboard.
#include "project/ItemClipboard.h"

#include <exception>

#include "database/Database.h"
#include "foundation/SystemNames.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/SysUtils.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectServices.h"

namespace bravel::project {

namespace {

// Carries references to project items from one project or running instance to another as a
// settings text. A copy opens the clipboard for writing, fills entries with CreateItem and
// FillFromItem, and Close turns them into text for the backend. A paste opens it for reading,
// which rebuilds the entries from that text. Each Open should be paired with a Close, which is
// what sends the entries out and returns the mode to idle.
constexpr char RootName[] = "clipboard";
constexpr char MainSection[] = "Bravel Clipboard";

// The clipboard of the process when no backend is installed.
class TProcessClipboard : public TClipboardBackend {
public:
  bool GetText(std::string &text) override {
    text = FText;
    // Empty text counts as nothing to read, which makes Open clear the entries.
    return !FText.empty();
  }
  bool SetText(const std::string &text) override {
    FText = text;
    return true;
  }

private:
  std::string FText;
};

TProcessClipboard GProcessClipboard;

// Looked up on each call, so a backend installed later is used from then on. Text already in the
// process clipboard is not carried over to it.
TClipboardBackend &Backend() {
  TClipboardBackend *backend = foundation::FindService<TClipboardBackend>();
  return backend ? *backend : GProcessClipboard;
}

std::string LanguageName(int language) {
  return language >= 0 && language < 4 ? foundation::SourceLanguageNames[size_t(language)] : "";
}

// An unknown name gives 0, which cannot be told from the language at index 0.
uint8_t LanguageOfName(const std::string &name) {
  for (size_t i = 0; i < foundation::SourceLanguageNames.size(); ++i)
    if (rtl::SameText(name, foundation::SourceLanguageNames[i]))
      return uint8_t(i);
  return 0;
}

// Without a database the entry must be blank, which is how FillFromItem leaves an address it has
// no source for. A user ID equal to the default login's still counts as blank.
bool SameOrEmpty(const database::TDBAddress &entry, const database::TDatabase *database) {
  if (database)
    return entry.SameAs(database->Address());
  return entry.DriverID.empty() && entry.DBName.empty() && entry.DBLocation.empty() && entry.Base.empty() &&
         entry.GenericConnectionString.empty() && entry.DBMSName.empty() && entry.Password.empty() &&
         (entry.UserID.empty() || entry.UserID == database::DefaultLogin().UserID);
}

} // namespace

// ReadFromIni passes these codes to foundation::ExtensionItemKind, so a code added or changed here
// must be known there too, or the kind is lost on the way.
std::string ClipboardKindCode(int kind) {
  switch (kind) {
  case ikTable:
    return "BTB";
  case ikQuery:
    return "BQR";
  case ikForm:
    return "BFR";
  case ikReport:
    return "BRP";
  case ikWebMethod:
    return "BWS";
  case ikModule:
    return "BKD";
  case ikPage:
    return "BPG";
  case ikWidget:
    return "BWG";
  default:
    return "";
  }
}

// Copies by hand: a new field must be added here as well as in WriteToIni and ReadFromIni.
void TCBItem::Assign(const TCBItem &other) {
  Name = other.Name;
  SID = other.SID;
  PackageID = other.PackageID;
  Kind = other.Kind;
  Language = other.Language;
  other.StoreAddress.AssignTo(StoreAddress);
  other.DataAddress.AssignTo(DataAddress);
  Charset = other.Charset;
  QueryKind = other.QueryKind;
  DeleteOnPaste = other.DeleteOnPaste;
}

void TCBItem::FillFromItem(TBRProjectItem &item) {
  Name = item.GetName();
  SID = item.GetStorageKey();
  PackageID = item.PackageID;
  Kind = item.Kind;
  Language = uint8_t(item.GetCodeLanguage());
  QueryKind = item.Data->GetQueryKind();
  // A caller that wants the item removed after pasting must set this after the call.
  DeleteOnPaste = false;
  // Blanks both addresses first, so that a reused entry does not keep those of an earlier item
  // when this one has no project or database.
  database::TDBAddress().AssignTo(StoreAddress);
  database::TDBAddress().AssignTo(DataAddress);
  if (TBRProject *project = item.Project) {
    Charset = project->GetCharset();
    if (database::TDatabase *store = item.Data->GetDatabase())
      store->Address().AssignTo(StoreAddress);
    if (database::TDatabase *data = project->AppDatabase())
      data->Address().AssignTo(DataAddress);
  }
}

void TCBItem::WriteToIni(foundation::TXMLIniFile &ini, int n) const {
  std::string section = "ITEM" + std::to_string(n);
  ini.WriteString(section, "Name", Name);
  ini.WriteString(section, "SID", SID);
  ini.WriteString(section, "PackageID", PackageID);
  ini.WriteString(section, "Kind", ClipboardKindCode(Kind));
  ini.WriteString(section, "Lang", LanguageName(Language < 4 ? Language : 0));
  ini.WriteString(section, "Charset", Charset);
  ini.WriteBool(section, "DeleteOnPaste", DeleteOnPaste);
  ini.WriteInteger(section, "QueryKind", QueryKind);
  // The store address shares the item's section, while the data address gets its own because both
  // are written by the same Save. Entry 0 uses "ITEM0" and "ITEM_BVD0".
  StoreAddress.Save(section, ini);
  DataAddress.Save("ITEM_BVD" + std::to_string(n), ini);
}

void TCBItem::ReadFromIni(foundation::TXMLIniFile &ini, int n) {
  std::string section = "ITEM" + std::to_string(n);
  Name = ini.ReadString(section, "Name", Name);
  SID = ini.ReadString(section, "SID", SID);
  PackageID = ini.ReadString(section, "PackageID", PackageID);
  // Tested first because converting an empty default would overwrite the entry's value;
  // LanguageOfName, for one, would give 0. The other fields pass their present value as the
  // default instead.
  if (ini.ValueExists(section, "Kind"))
    Kind = foundation::ExtensionItemKind(ini.ReadString(section, "Kind", ""));
  if (ini.ValueExists(section, "Lang"))
    Language = LanguageOfName(ini.ReadString(section, "Lang", ""));
  Charset = ini.ReadString(section, "Charset", Charset);
  DeleteOnPaste = ini.ReadBool(section, "DeleteOnPaste", DeleteOnPaste);
  QueryKind = ini.ReadInteger(section, "QueryKind", QueryKind);
  StoreAddress.Load(section, ini);
  DataAddress.Load("ITEM_BVD" + std::to_string(n), ini);
}

// Charset, QueryKind and DeleteOnPaste do not take part. For an item without a project both
// addresses must be blank.
bool TCBItem::IsSameAs(TBRProjectItem &item) const {
  if (Name != item.GetName() || SID != item.GetStorageKey() || PackageID != item.PackageID || Kind != item.Kind ||
      Language != item.GetCodeLanguage())
    return false;
  TBRProject *project = item.Project;
  return SameOrEmpty(StoreAddress, project ? item.Data->GetDatabase() : nullptr) &&
         SameOrEmpty(DataAddress, project ? project->AppDatabase() : nullptr);
}

// The reference stays valid while more entries are added, since the vector moves only the
// pointers. Clear and a further Open for reading or writing end it.
TCBItem &TBRClipboard::CreateItem() {
  Items.push_back(std::make_unique<TCBItem>());
  return *Items.back();
}

std::string TBRClipboard::SaveToText() const {
  foundation::TXMLIniFile ini("", RootName);
  ini.WriteInteger(MainSection, "Count", int32_t(Items.size()));
  for (size_t n = 0; n < Items.size(); ++n)
    Items[n]->WriteToIni(ini, int(n));
  return ini.GetText();
}

void TBRClipboard::LoadFromText(const std::string &text) {
  // Done before parsing, so an unreadable text leaves no entries instead of the old ones.
  Clear();
  foundation::TXMLIniFile ini("", RootName, true);
  try {
    ini.SetText(text);
  } catch (const std::exception &) {
    return;
  }
  // Count alone decides how many sections are read: 2 reads "ITEM0" and "ITEM1", and a missing or
  // negative Count reads none.
  int count = ini.ReadInteger(MainSection, "Count", 0);
  for (int n = 0; n < count; ++n)
    CreateItem().ReadFromIni(ini, n);
}

void TBRClipboard::Open(int mode) {
  Mode = mode;
  if (mode == cmWriting) {
    Clear();
  } else if (mode == cmReading) {
    std::string text;
    if (Backend().GetText(text))
      LoadFromText(text);
    else
      Clear();
  }
}

void TBRClipboard::Close() {
  // The mode is tested first, so closing after reading leaves the clipboard's text untouched. The
  // entries remain in Items in either case.
  if (Mode == cmWriting && !Backend().SetText(SaveToText()))
    ProjectServices().ShowInformation("The clipboard cannot be written.");
  Mode = cmIdle;
}

// Reloads Items from the clipboard and leaves the mode idle. Called between Open for writing and
// Close, it would discard the entries gathered so far.
bool TBRClipboard::IsEmpty() {
  try {
    Open(cmReading);
    bool empty = Items.empty();
    Close();
    return empty;
  } catch (const std::exception &) {
    // The exception skipped Close, so the mode is put back by hand.
    Mode = cmIdle;
    return true;
  }
}

TBRClipboard &GetClipboard() {
  static TBRClipboard clipboard;
  return clipboard;
}

} // namespace bravel::project
