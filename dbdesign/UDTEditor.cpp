// The user-defined type editor's list, controls and commands.
#include "dbdesign/UDTEditor.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/FireBird_IBODataTypeManager.h"
#include "dbdesign/Messages.h"
#include "foundation/BRUtils.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::dbdesign {

using database::TDataTypeDefinition;

namespace {

// Edits a list of domains through a set of control values that stand for the one current type.
// ShowCurrent copies that type into the controls and StoreControls copies them back, so each
// change of the current type stores first and shows afterwards. FTypes owns the types and FCurrent
// only points into it, so it must be cleared when its type is erased. Edits stay in memory until
// Apply hands the whole list to the database. Number texts are read strictly, and a bad one throws
// out of the command that was storing them.
int ReadNumber(const std::string &text) {
  const std::string trimmed = rtl::Trim(text);
  size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(trimmed, &used);
  } catch (...) {
    used = 0;
  }
  // The used count rejects trailing text: "12a" reads 2 of 3 characters. Empty text needs its own
  // test, because there 0 read equals a length of 0.
  if (trimmed.empty() || used != trimmed.size())
    throw rtl::Exception("'" + text + "' is not a valid integer value");
  return value;
}

} // namespace

TUDTEditor::TUDTEditor(database::TDatabase &database) : FDatabase(database) {
  if (database::TDBDataTypeManager *manager = database.GetDataTypeManager())
    for (const auto &type : manager->Types())
      if (!type->IsDomain())
        BaseTypeNames.push_back(type->DisplayName);
  FDatabase.GetDomains(FTypes);
  FillList({});
}

TUDTEditor::~TUDTEditor() = default;

// The current type's name comes from the control, as typing is not in the type until StoreControls
// runs.
std::vector<std::string> TUDTEditor::TypeNames() const {
  std::vector<std::string> names;
  for (const auto &type : FTypes)
    names.push_back(type.get() == FCurrent ? Name : type->DomainName);
  return names;
}

int TUDTEditor::CurrentPosition() const {
  for (size_t i = 0; i < FTypes.size(); ++i)
    if (FTypes[i].get() == FCurrent)
      return int(i);
  return -1;
}

// An empty or unmatched name keeps the current position. Without one the first type is selected,
// or none when the list is empty.
void TUDTEditor::FillList(const std::string &name) {
  int position = CurrentPosition();
  for (size_t i = 0; i < FTypes.size(); ++i)
    if (!name.empty() && foundation::IsSameText(FTypes[i]->DomainName, name))
      position = int(i);
  if (position <= 0 || position >= int(FTypes.size()))
    position = 0;
  SelectType(FTypes.empty() ? -1 : position);
}

// Matches the display name chosen in the control, not the stored type, so what is shown follows a
// choice not stored yet. An unmatched name gives 0.
int TUDTEditor::BaseKind() const {
  database::TDBDataTypeManager *manager = FDatabase.GetDataTypeManager();
  if (manager)
    for (const auto &type : manager->Types())
      if (!type->IsDomain() && type->DisplayName == BaseType)
        return type->Code;
  return 0;
}

bool TUDTEditor::SizeShown() const {
  const int kind = BaseKind();
  return kind == database::fbtText || kind == database::fbtCurrency;
}

bool TUDTEditor::ScaleShown() const { return BaseKind() == database::fbtCurrency; }

bool TUDTEditor::DetailsShown() const {
  const int kind = BaseKind();
  return kind != database::fbtMemo && kind != database::fbtPicture && kind != database::fbtBlob;
}

void TUDTEditor::FillSubTypes(int code) {
  SubTypes.clear();
  SubTypeCodes.clear();
  if (database::TDBDataTypeManager *manager = FDatabase.GetDataTypeManager()) {
    rtl::TStringList names;
    manager->GetSubTypeNames(code, names);
    for (int i = 0; i < names.Count(); ++i) {
      SubTypes.push_back(names[i]);
      // The list's object slot carries the subtype's number itself, not a pointer to anything, so
      // it must not be dereferenced.
      SubTypeCodes.push_back(int(reinterpret_cast<intptr_t>(names.Objects(i))));
    }
  }
}

// Preselects the subtype with code 1, or none if the base type lacks it; the current type itself
// changes only in StoreControls.
void TUDTEditor::SetBaseType(const std::string &displayName) {
  BaseType = displayName;
  FillSubTypes(BaseKind());
  SubType = -1;
  for (size_t i = 0; i < SubTypeCodes.size(); ++i)
    if (SubTypeCodes[i] == 1)
      SubType = int(i);
  Help = FDatabase.GetTypeHelp(BaseKind(), 1, 24);
}

// If no base type matches the control, the type keeps its code and type name. The numbers are read
// after the names and the subtype, so a bad number throws when those are already written.
void TUDTEditor::StoreControls() {
  if (!FCurrent)
    return;
  FCurrent->DomainName = Name;
  FCurrent->DisplayName = Name;
  database::TDBDataTypeManager *manager = FDatabase.GetDataTypeManager();
  if (manager)
    for (const auto &type : manager->Types())
      if (!type->IsDomain() && type->DisplayName == BaseType) {
        FCurrent->Code = type->Code;
        FCurrent->TypeName = type->TypeName;
      }
  database::TDBFieldOptions &options = FCurrent->DefaultOptions;
  options.SubType = SubType >= 0 && SubType < int(SubTypeCodes.size()) ? SubTypeCodes[size_t(SubType)] : 1;
  options.Size = ReadNumber(Size);
  // The sign is dropped, as ShowCurrent also does: "-2" and "2" both store 2.
  options.Scale = std::abs(ReadNumber(Scale));
  // A fixed-point type's size is its precision.
  if (FCurrent->Code == database::fbtCurrency)
    options.Precision = options.Size;
  options.DefaultValue = Default;
  options.ValidationSource = rtl::Trim(ValidationRule);
}

void TUDTEditor::ShowCurrent() {
  // Cleared before the null test, so an empty list shows blank controls. The sizes get "0" because
  // ReadNumber refuses empty text.
  Name = BaseType = Default = ValidationRule = Help = {};
  Size = Scale = "0";
  SubTypes.clear();
  SubTypeCodes.clear();
  SubType = -1;
  if (!FCurrent)
    return;
  Name = FCurrent->DomainName;
  database::TDBDataTypeManager *manager = FDatabase.GetDataTypeManager();
  BaseType = manager ? manager->GetDefinitionDisplayName(*FCurrent) : FCurrent->TypeName;
  const database::TDBFieldOptions &options = FCurrent->DefaultOptions;
  FillSubTypes(FCurrent->Code);
  for (size_t i = 0; i < SubTypeCodes.size(); ++i)
    if (SubTypeCodes[i] == options.SubType)
      SubType = int(i);
  // Mirrors StoreControls, which keeps a fixed-point type's size in Precision as well.
  Size = std::to_string(FCurrent->Code == database::fbtCurrency ? options.Precision : options.Size);
  Scale = std::to_string(std::abs(options.Scale));
  Default = options.DefaultValue;
  ValidationRule = options.ValidationSource;
  Help = FDatabase.GetTypeHelp(FCurrent->Code, options.SubType, 24);
}

// Storing comes first, while FCurrent still names the type that the controls belong to. If a
// number is invalid, the exception leaves the selection where it was.
void TUDTEditor::SelectType(int position) {
  StoreControls();
  FCurrent = position >= 0 && position < int(FTypes.size()) ? FTypes[size_t(position)].get() : nullptr;
  ShowCurrent();
}

void TUDTEditor::NewType() {
  StoreControls();
  database::TDBDataTypeManager *manager = FDatabase.GetDataTypeManager();
  auto type = std::make_unique<TDataTypeDefinition>();
  if (manager) {
    std::unique_ptr<database::TDBDataTypeReference> base = manager->GetDefaultType();
    type->TypeName = base->Name;
    type->Code = base->Code;
  }
  int n = 1;
  const auto used = [&](const std::string &name) {
    return std::any_of(FTypes.begin(), FTypes.end(), [&](const auto &other) {
      return foundation::IsSameText(other.get() == FCurrent ? Name : other->DomainName, name);
    });
  };
  // Takes the lowest free number: with Domain1 and Domain3 present, the new type is Domain2.
  while (used("Domain" + std::to_string(n)))
    ++n;
  type->DomainName = type->DisplayName = "Domain" + std::to_string(n);
  type->DefaultOptions.SubType = 1;
  type->DefaultOptions.Scale = 0;
  type->DefaultOptions.Size = type->Code == database::fbtText ? 15 : 0;
  FTypes.push_back(std::move(type));
  // The old type was stored at the start, so clearing this keeps SelectType from storing the
  // controls a second time. FillList then finds the new type by its name.
  FCurrent = nullptr;
  FillList(FTypes.back()->DomainName);
}

// Without a Confirm handler nothing is deleted.
void TUDTEditor::DeleteType() {
  if (!FCurrent || !Confirm || !Confirm(msg::DeleteTypeQuestion + Name + "\"?"))
    return;
  // Asks by the stored name, since the name in the control may have been edited. A type with no
  // stored name skips the question.
  if (!FCurrent->StoredDomainName.empty() && FDatabase.IsDomainInUse(FCurrent->StoredDomainName)) {
    if (ShowError)
      ShowError(msg::TypeInUse);
    return;
  }
  FTypes.erase(FTypes.begin() + CurrentPosition());
  // The erased type is already freed; SelectType would otherwise write the controls into it.
  FCurrent = nullptr;
  FillList({});
}

// Storing first includes the edits still in the controls, and a bad number throws before the
// database is touched. The type manager is reloaded even when the update reports failure.
bool TUDTEditor::Apply() {
  StoreControls();
  const bool ok = FDatabase.UpdateDomains(FTypes);
  if (database::TDBDataTypeManager *manager = FDatabase.GetDataTypeManager())
    manager->Reload();
  return ok;
}

} // namespace bravel::dbdesign
