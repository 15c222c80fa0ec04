// The list box (rows drawn from one row-template part) and the combo box
// (a button editor with a popup list), and their form-description nodes.
#pragma once

#include "controls/Button.h"
#include "controls/TextControls.h"

#include <functional>
#include <string>
#include <vector>

namespace bravel::controls {

// A list of texts published as a sub-object whose lines travel under the
// name given: "WideStrings" (the list box's "Items.WideStrings"), or
// "Strings" (a list property a control's script declares). Owned by its
// control; OnChange runs after every change.
class TWideStringList : public component::TPersistent {
public:
  explicit TWideStringList(std::string storedName = "WideStrings") : FStoredName(std::move(storedName)) {}
  const std::vector<std::string> &Lines() const { return FLines; }
  void SetLines(std::vector<std::string> lines);
  std::function<void()> OnChange;
  void DefineProperties(component::TFiler &filer) override;

private:
  std::string FStoredName;
  std::vector<std::string> FLines;
};

// The row template of a list box: a borderless button.
class TListBoxItem : public TSimpleButton {
public:
  explicit TListBoxItem(component::TComponent *owner);
  TAlignment GetDefaultAlignment() const override { return TAlignment::taLeftJustify; }
  std::vector<std::string> GetRuntimeStates() const override;
};
class ListBoxItem : public TListBoxItem {
public:
  using TListBoxItem::TListBoxItem;
};

// A list of text items; the first row is the row part, the others are
// painted from it below. Main thread.
class TWebListBox : public TCompositeControl {
public:
  explicit TWebListBox(component::TComponent *owner);
  const std::vector<std::string> &Items() const { return FItems.Lines(); }
  TWideStringList *ItemList() const { return const_cast<TWideStringList *>(&FItems); }
  void SetItems(std::vector<std::string> items);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool value) { FMultiSelect = value; }
  bool Sorted() const { return FSorted; }
  void SetSorted(bool value);
  const std::string &DataField() const { return FDataField; }
  void SetDataField(const std::string &value) { FDataField = value; }
  TBRControl *RowPart() const { return LivePart(FRowPart); }
  // Told when the items change (the combo box of a popup list).
  std::function<void()> OnItemsChanged;
  // The height of one row for a text height in pixels.
  static int RowHeight(int textHeight) { return textHeight + 2; }

  bool AllowImageEffects() const override { return true; }
  TBRControlImageEffect *CreateImageEffect() override;
  void ResetSizeFromStyle() override;
  void SetDefaultThemedValues() override;
  std::vector<std::string> GetRuntimeStates() const override;

protected:
  void ArrangeParts() override;

private:
  void ItemsChanged();
  TWideStringList FItems;
  bool FMultiSelect = false, FSorted = false;
  std::string FDataField;
  TBRControl *FRowPart = nullptr;
};

class ListBox : public TWebListBox {
public:
  using TWebListBox::TWebListBox;
};
class PopupListbox : public TWebListBox {
public:
  explicit PopupListbox(component::TComponent *owner);
};
class ComboInplaceEdit : public TPartEdit {
public:
  using TPartEdit::TPartEdit;
};
class ComboInplaceButton : public TPartButton {
public:
  using TPartButton::TPartButton;
  void SetDefaultThemedValues() override;
};

enum class TComboStyle : uint8_t { csDropDown, csDropDownList };

// An edit with an arrow and a popup list. ItemIndex and Text follow each
// other: an index out of range clears the text, a text that is no item
// gives -1. Main thread.
class TWebComboBox : public TButtonEditor {
public:
  explicit TWebComboBox(component::TComponent *owner);
  ~TWebComboBox() override;
  PopupListbox *PopupList() const { return dynamic_cast<PopupListbox *>(LivePart(FPopup)); }
  // The stored popup list takes the made one's place: its notification is
  // bound again.
  void Loaded() override;
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int value);
  std::string GetText() const { return Text(); }
  void SetTextValue(const std::string &value) { SetText(value); }
  const std::vector<std::string> &Items() const;
  void SetItems(std::vector<std::string> items);
  TComboStyle Style() const { return FStyle; }
  void SetStyle(TComboStyle value) { FStyle = value; }
#define BRAVEL_COMBO_FLAG(Name)                                                                                        \
  bool Name() const { return F##Name; }                                                                                \
  void Set##Name(bool v) { F##Name = v; }
  BRAVEL_COMBO_FLAG(AutoFilter)
  BRAVEL_COMBO_FLAG(AutoComplete)
  BRAVEL_COMBO_FLAG(AutoDropDown)
#undef BRAVEL_COMBO_FLAG
  int AutoCompleteDelay() const { return FAutoCompleteDelay; }
  void SetAutoCompleteDelay(int value) { FAutoCompleteDelay = value; }
  int LookupMaxRecords() const { return FLookupMaxRecords; }
  void SetLookupMaxRecords(int value) { FLookupMaxRecords = value; }
  const std::string &DataField() const { return FDataField; }
  void SetDataField(const std::string &value) { FDataField = value; }
  const std::string &LookupDataSource() const { return FLookupDataSource; }
  void SetLookupDataSource(const std::string &value) { FLookupDataSource = value; }
  const std::string &LookupDataField() const { return FLookupDataField; }
  void SetLookupDataField(const std::string &value) { FLookupDataField = value; }
  const std::string &LookupTextField() const { return FLookupTextField; }
  void SetLookupTextField(const std::string &value) { FLookupTextField = value; }

  bool AllowImageEffects() const override { return true; }
  void ResetSizeFromStyle() override;
  void SetDefaultThemedValues() override;

protected:
  void EditTextChanged() override;
  void ArrangeParts() override;

private:
  void BindPopupList();
  TBRControl *FPopup = nullptr;
  int FItemIndex = -1;
  bool FSuppressTextChange = false;
  TComboStyle FStyle = TComboStyle::csDropDown;
  bool FAutoFilter = false, FAutoComplete = false, FAutoDropDown = false;
  int FAutoCompleteDelay = 100, FLookupMaxRecords = 50;
  std::string FDataField, FLookupDataSource, FLookupDataField, FLookupTextField;
};

class ComboBox : public TWebComboBox {
public:
  using TWebComboBox::TWebComboBox;
};

// SetupListBoxAttrs('items joined by `',MultiSelect).
class TListBoxObject : public TDFMObject {
public:
  void WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const override;
};
class TPopupListboxObject : public TListBoxObject {
public:
  bool IsCompositePart() const override { return true; }
};
// SetupComboBoxAttrs(AutoFilter,AutoComplete,AutoDropDown,AutoCompleteDelay,
// Style,'LookupDataSource','LookupTextField','LookupDataField').
class TComboBoxObject : public TDFMObject {
public:
  void WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const override;
};

// Registers the list box and combo box with their parts. Part of start-up;
// repeating it does nothing.
void RegisterListControlClasses();

} // namespace bravel::controls
