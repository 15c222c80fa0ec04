// The list box, the combo box and their parts.
#include "controls/ListControls.h"
#include "controls/StandardEffects.h"

#include "controls/LengthUnits.h"
#include "controls/Registration.h"
#include "controls/StandardGeometry.h"
#include "controls/Startup.h"
#include "controls/WebControlFactory.h"
#include "platform/component/BinaryStream.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/Messages.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace bravel::controls {

using namespace component;

namespace {

// Implements the list box, the combo box, their parts, the nodes that write their setup code, and
// their registration. A change of the items runs from TWideStringList through its OnChange to
// TWebListBox::ItemsChanged, which sorts if asked, updates the sample row and calls
// OnItemsChanged. The combo box keeps no items of its own: it reads those of its popup list and
// listens to that event to match its index to its text. The constructors look up part classes by
// name and dereference the result, so RegisterListControlClasses must run before a control is
// made.
const TDFMObjectClass ListBoxObject = DFMObjectClass<TListBoxObject>("TListBoxObject");
const TDFMObjectClass PopupListboxObject = DFMObjectClass<TPopupListboxObject>("TPopupListboxObject");
const TDFMObjectClass ComboBoxObject = DFMObjectClass<TComboBoxObject>("TComboBoxObject");
const TDFMObjectClass PartButtonObject = DFMObjectClass<TPartButtonObject>("TListBoxItemObject");
const TDFMObjectClass PartEditObject = DFMObjectClass<TPartEditObject>("TComboInplaceEditObject");
constexpr const char *ListEvents[] = {"OnKeyDown", "OnKeyUp", "OnChange"};

// The vertical scroll bar's width that the rows leave free.
constexpr int ScrollBarPixels = 17;
constexpr const char *EmptyRowCaption = "List Item";

// Consumes the kind byte and lets it choose the reader, so a list may mix short, long, UTF-8 and
// wide strings. Another kind raises, since its length in the stream is not handled here.
std::string ReadStringValue(TBinaryReader &reader) {
  switch (TValueKind(reader.ReadKindByte())) {
  case TValueKind::vaString:
    return reader.ReadShortString();
  case TValueKind::vaLString:
  case TValueKind::vaUTF8String:
    return reader.ReadLongString();
  case TValueKind::vaWString:
    return reader.ReadWideString();
  default:
    throw rtl::EReadError(component::msg::InvalidPropertyValue);
  }
}

// A quoted literal with one pair of enclosing quotes removed.
std::string StripQuotes(const std::string &text) {
  // The size test keeps a lone quote from counting as both the opening and the closing one.
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
    return text.substr(1, text.size() - 2);
  return text;
}

} // namespace

// ---- the list of texts

void TWideStringList::SetLines(std::vector<std::string> lines) {
  // Reports each assignment, also one that leaves the texts as they were;
  // TWebListBox::ItemsChanged relies on this call to finish its work after sorting.
  FLines = std::move(lines);
  if (OnChange)
    OnChange();
}

void TWideStringList::DefineProperties(TFiler &filer) {
  filer.DefineProperty(
      FStoredName,
      [this](TBinaryReader &reader) {
        if (reader.ReadKindByte() != uint8_t(TValueKind::vaList))
          throw rtl::EReadError(component::msg::InvalidPropertyValue);
        // Lines are gathered aside, so a read error leaves the present list untouched and no
        // change is reported.
        std::vector<std::string> lines;
        while (!reader.EndOfList())
          lines.push_back(ReadStringValue(reader));
        reader.ReadListEnd();
        // Goes through SetLines, so loaded texts are sorted and shown like assigned ones.
        SetLines(std::move(lines));
      },
      [this](TBinaryWriter &writer) {
        writer.WriteKind(TValueKind::vaList);
        // Writes wide strings, one of the kinds that ReadStringValue accepts.
        for (const std::string &line : FLines)
          writer.WriteWideString(line);
        writer.WriteListEnd();
      },
      !FLines.empty());
}

// ---- row template

TListBoxItem::TListBoxItem(TComponent *owner) : TSimpleButton(owner) {
  SetAlignment(TAlignment::taLeftJustify);
  SetCaption(EmptyRowCaption);
}

// Extends the states of the base class; callers get a copy that they may change.
std::vector<std::string> TListBoxItem::GetRuntimeStates() const {
  std::vector<std::string> states = TSimpleButton::GetRuntimeStates();
  states.insert(states.end(), {"Selected", "Focused"});
  return states;
}

// ---- TWebListBox

TWebListBox::TWebListBox(TComponent *owner) : TCompositeControl(owner) {
  SetShadowCopyRequired(true);
  // Set before the row exists; ItemsChanged allows for a missing row.
  FItems.OnChange = [this] { ItemsChanged(); };
  CreatePart(*TClassRegistry::Instance().FindClass("ListBoxItem"), &FRowPart, "ListItem");
  FRowPart->SetCaption(EmptyRowCaption);
  // SetWidth and SetHeight take internal units: 121 pixels are 32014.58, so 32015 units.
  SetWidth(PixelsToUnits(121));
  SetHeight(PixelsToUnits(102));
}

void TWebListBox::SetItems(std::vector<std::string> items) { FItems.SetLines(std::move(items)); }

// Switching on sorts at once. Switching off leaves the items as they are, because the order before
// sorting is not kept.
void TWebListBox::SetSorted(bool value) {
  if (value == FSorted)
    return;
  FSorted = value;
  if (FSorted)
    ItemsChanged();
}

void TWebListBox::ItemsChanged() {
  TBRControl *row = RowPart();
  // The is_sorted test ends the recursion. With "b", "a" the first call stores "a", "b"; SetLines
  // calls this method again, which finds them in order, sets the row to "a" and notifies; the
  // outer call then returns, so listeners hear of the change once.
  if (FSorted && !std::is_sorted(Items().begin(), Items().end())) {
    std::vector<std::string> sorted = Items();
    // Compares bytes, not by language: "Zoo" comes before "apple".
    std::sort(sorted.begin(), sorted.end());
    FItems.SetLines(std::move(sorted)); // runs this again, sorted
    return;
  }
  Invalidate();
  // The row part is a sample that shows the first item, or the placeholder while the list is
  // empty.
  if (row)
    row->SetCaption(Items().empty() ? std::string(EmptyRowCaption) : Items().front());
  // Comes last, so a listener such as the combo box reads items that are already sorted.
  if (OnItemsChanged)
    OnItemsChanged();
}

// The TBRControl accessors are named outright because SetBounds takes pixels, while Width and
// Height of this class are in internal units, as ArrangeParts shows.
void TWebListBox::ResetSizeFromStyle() { SetBounds(TBRControl::Left(), TBRControl::Top(), 121, 97); }

void TWebListBox::SetDefaultThemedValues() {
  // The base goes first, so the border values below replace its own.
  TCompositeControl::SetDefaultThemedValues();
  TWebControlThemedProperties &list = ThemedProperties();
  list.BeginUpdate();
  // The themed value is text in internal units: one pixel is stored as "265".
  list.SetValue("BorderWidth", std::to_string(PixelsToUnits(1)));
  list.SetValue("BorderStyle", BorderStyleName(THTMLBorderStyle::bsSingle));
  list.EndUpdate();
}

std::vector<std::string> TWebListBox::GetRuntimeStates() const {
  std::vector<std::string> states = TCompositeControl::GetRuntimeStates();
  states.push_back("Focused");
  return states;
}

void TWebListBox::ArrangeParts() {
  TBRControl *row = RowPart();
  if (!row)
    return;
  const TBRPadding &padding = *Padding();
  // The border comes off in internal units; padding and scroll bar are in pixels and come off
  // after the conversion. A content width of 31485 units gives 119 pixels, and without padding the
  // row is 119 - 17 = 102 wide.
  const TRect content = DeflateByBorder(TRect{0, 0, Width(), Height()}, BorderStyle(), BorderSides(), BorderWidth());
  const int left = UnitsToPixels(content.Left) + padding.Left();
  const int top = UnitsToPixels(content.Top) + padding.Top();
  const int width = UnitsToPixels(RectWidth(content)) - padding.Left() - padding.Right() - ScrollBarPixels;
  // The text height of "Wq" in a 10-point face, without a text measure here.
  row->SetBounds(left, top, std::max(width, 0), RowHeight(15));
}

PopupListbox::PopupListbox(TComponent *owner) : TWebListBox(owner) { SetIsPopupPart(true); }

void ComboInplaceButton::SetDefaultThemedValues() {
  TPartButton::SetDefaultThemedValues();
  Icon()->SetPicture("combo_arrow.png");
}

// ---- TWebComboBox

TWebComboBox::TWebComboBox(TComponent *owner) : TButtonEditor(owner) {
  const TClassRegistry &registry = TClassRegistry::Instance();
  CreateEditorParts(*registry.FindClass("ComboInplaceEdit"), *registry.FindClass("ComboInplaceButton"));
  CreatePart(*registry.FindClass("PopupListbox"), &FPopup, "PopupListBox");
  // Needs the popup part made just above; without it the binding does nothing.
  BindPopupList();
  SetBorderStyle(THTMLBorderStyle::bsSingle);
  SetWidth(PixelsToUnits(167));
  SetHeight(PixelsToUnits(20));
}

// The handler holds a pointer to this combo box. It is cleared first, so a change of the list
// during the rest of the destruction cannot call into it.
TWebComboBox::~TWebComboBox() {
  if (PopupListbox *list = PopupList())
    list->OnItemsChanged = nullptr;
}

void TWebComboBox::Loaded() {
  TButtonEditor::Loaded();
  // Binds again once loading is done, so the handler sits on the list that is the popup then.
  // Assigning replaces the former handler, so a repeat does not notify twice.
  BindPopupList();
}

void TWebComboBox::BindPopupList() {
  if (PopupListbox *list = PopupList())
    list->OnItemsChanged = [this] {
      // New items can move or remove the entry that matches the text, so the index is looked up
      // again while the text stays.
      EditTextChanged();
      Invalidate();
    };
}

const std::vector<std::string> &TWebComboBox::Items() const {
  // Gives the returned reference something lasting to point to when there is no popup list.
  static const std::vector<std::string> none;
  return PopupList() ? PopupList()->Items() : none;
}

// The items are stored in the popup list, so without one they are dropped. Its change event then
// brings ItemIndex up to date.
void TWebComboBox::SetItems(std::vector<std::string> items) {
  if (PopupListbox *list = PopupList())
    list->SetItems(std::move(items));
}

void TWebComboBox::SetItemIndex(int value) {
  if (value == FItemIndex)
    return;
  FItemIndex = value;
  // Keeps EditTextChanged from replacing the chosen index while the text is set. With items "a",
  // "a" and index 1, its search would find the first "a" and put the index back to 0.
  FSuppressTextChange = true;
  try {
    const std::vector<std::string> &items = Items();
    // An index outside the items is kept as given and empties the text: with three items, 7 stays
    // 7.
    SetText(value >= 0 && size_t(value) < items.size() ? items[size_t(value)] : std::string());
  } catch (...) {
    // The flag must also fall on an error, otherwise later edits of the text would no longer
    // update the index.
    FSuppressTextChange = false;
    throw;
  }
  FSuppressTextChange = false;
}

void TWebComboBox::EditTextChanged() {
  if (FSuppressTextChange)
    return;
  const std::vector<std::string> &items = Items();
  // Takes the first item that equals the whole text, case included; text that matches none gives
  // -1.
  const auto found = std::find(items.begin(), items.end(), Text());
  FItemIndex = found == items.end() ? -1 : int(found - items.begin());
}

void TWebComboBox::ArrangeParts() {
  // The base class arranges its own parts before the popup is placed.
  TButtonEditor::ArrangeParts();
  if (TBRControl *popup = PopupList())
    popup->SetBounds(popup->Left(), TBRControl::Height(), TBRControl::Width(), popup->Height());
}

void TWebComboBox::ResetSizeFromStyle() { SetBounds(TBRControl::Left(), TBRControl::Top(), 168, 24); }

void TWebComboBox::SetDefaultThemedValues() {
  TButtonEditor::SetDefaultThemedValues();
  // Sets the field directly, without going through SetStyle.
  FStyle = TComboStyle::csDropDownList;
}

// ---- nodes

void TListBoxObject::WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const {
  // The arguments are told apart by position: first the quoted items, then MultiSelect, written as
  // False when the design has no value.
  lines.push_back(SetupLine(indentation, {"'" + GetStringsAttributeText("ITEMS.WIDESTRINGS") + "'",
                                          AttributeOr(*this, "MultiSelect", "False")},
                            {}));
}

void TComboBoxObject::WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const {
  // A value the design does not store is the control's own default.
  const auto quoted = [this](std::string_view name) {
    // Takes off the enclosing quotes, doubles those inside and encloses the result again: O'Neil
    // becomes 'O''Neil'.
    std::string text;
    for (char c : StripQuotes(GetAttributeText(name))) {
      text += c;
      if (c == '\'')
        text += '\'';
    }
    return "'" + text + "'";
  };
  // The eight arguments go by position, so their order here must stay that of the receiving setup
  // call. The three lookup names are quoted as strings; the others are written bare.
  lines.push_back(SetupLine(indentation, {AttributeOr(*this, "AutoFilter", "False"),
                                          AttributeOr(*this, "AutoComplete", "False"),
                                          AttributeOr(*this, "AutoDropDown", "False"),
                                          AttributeOr(*this, "AutoCompleteDelay", "100"),
                                          AttributeOr(*this, "Style", "csDropDown"), quoted("LookupDataSource"),
                                          quoted("LookupTextField"), quoted("LookupDataField")}));
}

// ---- registration

void RegisterListControlClasses() {
  // Runs ahead of the lookups below, which find the base classes by name.
  RegisterTextControlClasses();
  TClassRegistry &registry = TClassRegistry::Instance();
  // Shared by the first run and the repeat below. It dereferences the lookups, so all six classes
  // must be registered before it runs. The node objects are passed by address and live at file
  // level, so they outlast this call.
  const auto registerEntries = [&registry] {
    TWebControlFactory &factory = WebControlFactory();
    factory.RegisterControl(*registry.FindClass("ListBox"), &ListBoxObject, true, false, dkForms);
    factory.RegisterControl(*registry.FindClass("ListBoxItem"), &PartButtonObject, false, false, dkForms);
    factory.RegisterControl(*registry.FindClass("ComboBox"), &ComboBoxObject, true, false, dkForms);
    factory.RegisterControl(*registry.FindClass("PopupListbox"), &PopupListboxObject, false, false, dkForms);
    factory.RegisterControl(*registry.FindClass("ComboInplaceButton"), &PartButtonObject, false, false, dkForms);
    factory.RegisterControl(*registry.FindClass("ComboInplaceEdit"), &PartEditObject, false, false, dkForms);
  };
  // Makes a repeated call harmless: a registered "ListBox" means the classes are in place, and
  // they are not registered twice. The factory is checked on its own, so its entries are added
  // again if it lacks them.
  if (const TClassInfo *published = registry.FindClass("ListBox")) {
    if (!WebControlFactory().FindByClass(*published))
      registerEntries();
    return;
  }
  const TEnumInfo &comboStyle = registry.RegisterEnum("TComboStyle", {"csDropDown", "csDropDownList"});
  // Registered before the list box, whose Items property refers to this class information.
  const TClassInfo &strings =
      registry.Register<TWideStringList>("TWideStringList", registry.FindClass("TPersistent"), nullptr);
  // The T classes are registered without a factory and serve as parents; the names without T that
  // descend from them get one and can be created.
  TClassInfo &item = registry.Register<TListBoxItem>("TListBoxItem", registry.FindClass("TSimpleButton"), nullptr);
  registry.Register<ListBoxItem>("ListBoxItem", &item, ControlFactory<ListBoxItem>());

  RegisterStandardEffectClasses();
  // Properties and events go on this shared parent, so ListBox and PopupListbox both descend from
  // the class that carries them.
  TClassInfo &list = registry.Register<TWebListBox>("TWebListBox", registry.FindClass("TCompositeControl"), nullptr);
  AddProperty(list, "MultiSelect", TPropertyKind::pkBoolean, &TWebListBox::MultiSelect, &TWebListBox::SetMultiSelect)
      .HasDefault = true;
  AddObjectProperty(list, "Items", strings, &TWebListBox::ItemList);
  AddProperty(list, "TabOrder", TPropertyKind::pkInteger, &TWebListBox::TabOrder, &TWebListBox::SetTabOrder)
      .HasDefault = true;
  AddProperty(list, "DataField", TPropertyKind::pkString, &TWebListBox::DataField, &TWebListBox::SetDataField);
  AddProperty(list, "Sorted", TPropertyKind::pkBoolean, &TWebListBox::Sorted, &TWebListBox::SetSorted).HasDefault =
      true;
  PublishEvents<TWebListBox>(list, DOMEvents);
  PublishEvents<TWebListBox>(list, ListEvents);
  PublishEvents<TWebListBox>(list, PushEvents);
  PublishEvents<TWebListBox>(list, PrintEvents);
  registry.Register<ListBox>("ListBox", &list, ControlFactory<ListBox>());
  // The parent is TWebListBox, not ListBox, as in the C++ class.
  registry.Register<PopupListbox>("PopupListbox", &list, ControlFactory<PopupListbox>());
  registry.Register<ComboInplaceEdit>("ComboInplaceEdit", registry.FindClass("TPartEdit"),
                                      ControlFactory<ComboInplaceEdit>());
  registry.Register<ComboInplaceButton>("ComboInplaceButton", registry.FindClass("TPartButton"),
                                        ControlFactory<ComboInplaceButton>());

  TClassInfo &combo = registry.Register<TWebComboBox>("TWebComboBox", registry.FindClass("TButtonEditor"), nullptr);
  AddProperty(combo, "AutoFilter", TPropertyKind::pkBoolean, &TWebComboBox::AutoFilter, &TWebComboBox::SetAutoFilter);
  AddProperty(combo, "AutoComplete", TPropertyKind::pkBoolean, &TWebComboBox::AutoComplete,
              &TWebComboBox::SetAutoComplete);
  AddProperty(combo, "AutoDropDown", TPropertyKind::pkBoolean, &TWebComboBox::AutoDropDown,
              &TWebComboBox::SetAutoDropDown);
  AddProperty(combo, "AutoCompleteDelay", TPropertyKind::pkInteger, &TWebComboBox::AutoCompleteDelay,
              &TWebComboBox::SetAutoCompleteDelay);
  // The enumeration registered above supplies the value names of this property.
  AddProperty(combo, "Style", TPropertyKind::pkEnum, &TWebComboBox::Style, &TWebComboBox::SetStyle, &comboStyle);
  AddProperty(combo, "ItemIndex", TPropertyKind::pkInteger, &TWebComboBox::ItemIndex, &TWebComboBox::SetItemIndex);
  AddProperty(combo, "DataField", TPropertyKind::pkString, &TWebComboBox::DataField, &TWebComboBox::SetDataField);
  AddProperty(combo, "LookupDataSource", TPropertyKind::pkString, &TWebComboBox::LookupDataSource,
              &TWebComboBox::SetLookupDataSource);
  AddProperty(combo, "LookupDataField", TPropertyKind::pkString, &TWebComboBox::LookupDataField,
              &TWebComboBox::SetLookupDataField);
  AddProperty(combo, "LookupTextField", TPropertyKind::pkString, &TWebComboBox::LookupTextField,
              &TWebComboBox::SetLookupTextField);
  AddProperty(combo, "LookupMaxRecords", TPropertyKind::pkInteger, &TWebComboBox::LookupMaxRecords,
              &TWebComboBox::SetLookupMaxRecords);
  PublishEvents<TWebComboBox>(combo, DOMEvents);
  PublishEvents<TWebComboBox>(combo, ListEvents);
  PublishEvents<TWebComboBox>(combo, PushEvents);
  PublishEvents<TWebComboBox>(combo, PrintEvents);
  registry.Register<ComboBox>("ComboBox", &combo, ControlFactory<ComboBox>());
  HideProperties("TWebListBox", {"Transparent", "Layout"});
  // Several of these are set by the list box itself: ArrangeParts places the row and ItemsChanged
  // writes its caption.
  HideProperties("TListBoxItem", {"Left", "Top", "Width", "Caption", "Default", "Down", "Enabled", "GroupIndex",
                                  "Hint", "HorizontalPlacement", "VerticalPlacement", "Name", "Opacity", "Taborder",
                                  "Visible"});
  HideProperties("ComboBox", {"CaseSensitive", "ButtonColor", "Transparent", "Layout"});
  // Height is not in this list: the combo box's ArrangeParts sets the popup's top and width but
  // keeps its height.
  HideProperties("PopupListbox", {"Sorted", "Left", "Top", "Width", "Enabled", "Visible", "Name", "DataField",
                                  "MultiSelect", "Items"});
  HideProperties("ComboInplaceButton", {"Caption", "Left", "Top", "Height", "Font", "Visible", "Opacity", "Alignment"});
  // Comes last, once every class that the entries look up is registered.
  registerEntries();
}

} // namespace bravel::controls
