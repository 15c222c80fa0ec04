// The tab control, its sheets and tab buttons, and their nodes.
#include "controls/TabControl.h"

#include "controls/LengthUnits.h"
#include "controls/Registration.h"
#include "controls/StandardGeometry.h"
#include "controls/Startup.h"
#include "controls/WebControlFactory.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace bravel::controls {

using namespace component;

namespace {

// Keeps a tab control, its sheets and their tab buttons joined through raw pointers held in both
// directions: the control lists its sheets, and each sheet and its button point at one another.
// Adding, removing or selecting a sheet updates those links first, then the display states and
// z-order, then the pixel layout of the tab row. While a design is loading, the setters mostly
// just store values, and Loaded rebuilds the sheet list from the design children. Deleting a sheet
// or its button also deletes the other unless that one is loading. The node classes write the
// setup lines, and registration publishes the classes and their properties.
const TDFMObjectClass PageControlObject = DFMObjectClass<TPageControlObject>("TPageControlObject");
const TDFMObjectClass TabSheetObject = DFMObjectClass<TTabSheetObject>("TTabSheetObject");
const TDFMObjectClass TabButtonObject = DFMObjectClass<TTabButtonObject>("TTabButtonObject");

// Pixels. With tabs 40 and 60 wide, the first spans 5 to 45 and the second starts at 49.
constexpr int TabStart = 5;
constexpr int TabGap = 4;
constexpr int TabPadding = 6;

// The border width in pixels on the top side, 0 without a top side.
int TopBorderPixels(const TBRControl &control) {
  // The border width is held in units, while the tab row is laid out in pixels, hence the
  // conversion.
  if (control.BorderStyle() == THTMLBorderStyle::bsNone || !(control.BorderSides() & bsTop))
    return 0;
  return UnitsToPixels(control.BorderWidth());
}

// The first "<base>N" (N from 1) that no component of the owner bears.
std::string FirstFreeName(const TComponent &owner, const std::string &base) {
  // Gaps are filled: with TabSheet1 and TabSheet3 taken, the result is TabSheet2. The loop needs
  // no upper limit because an owner holds finitely many components.
  for (int n = 1;; ++n) {
    std::string name = base + std::to_string(n);
    if (!owner.FindComponent(name))
      return name;
  }
}

// Climbs the Owner chain to the component that has no owner, which is the argument itself when it
// has none. New sheets and buttons are owned and named there.
TComponent &RootOwner(TComponent &component) {
  TComponent *root = &component;
  while (root->Owner())
    root = root->Owner();
  return *root;
}

} // namespace

TRect ComputeTabRect(const std::vector<int> &tabWidths, int index, int firstShown, int tabHeight,
                     int controlTopBorder, int sheetTopBorder) {
  // The test for a negative index is separate because firstShown alone would not keep one out of
  // the array if it were negative too.
  if (index < firstShown || index < 0 || index >= int(tabWidths.size()))
    return {};
  // Widths 40, 60 and 50 with index 2 give x = 5 + 44 + 64 = 113 and a right edge of 163.
  int x = TabStart;
  for (int i = firstShown; i < index; ++i)
    x += tabWidths[size_t(i)] + TabGap;
  TRect r{x, controlTopBorder, x + tabWidths[size_t(index)], controlTopBorder + tabHeight};
  // LayoutSheet starts the sheet where the plain tab height ends, so the extra height makes the
  // tab reach over the sheet's top border.
  r.Bottom += sheetTopBorder;
  return r;
}

// ---- TWebPageControl

TWebPageControl::TWebPageControl(TComponent *owner) : TBRCoordContainer(owner) {
  // Inside a constructor this call reaches this class's own SetBounds; with no sheets yet there is
  // nothing to lay out.
  SetBounds(TBRControl::Left(), TBRControl::Top(), 150, 100);
}

// Clears each sheet's back pointer without deleting the sheet. A sheet destroyed later then finds
// no page control and does not call RemoveSheet on a dead object.
TWebPageControl::~TWebPageControl() {
  for (TWebTabSheet *sheet : FSheets)
    sheet->FPageControl = nullptr;
  FSheets.clear();
  FActivePage = nullptr;
}

// Appends the sheet at the end of the tab order; one already listed is ignored. It does not take
// the sheet out of a previous control, which AttachTo does beforehand. The button must already be
// linked to the sheet to be placed on the control along with it.
void TWebPageControl::AddSheet(TWebTabSheet &sheet) {
  if (std::find(FSheets.begin(), FSheets.end(), &sheet) != FSheets.end())
    return;
  FSheets.push_back(&sheet);
  sheet.FPageControl = this;
  if (sheet.DesignParent() != this)
    sheet.SetParentControl(this);
  if (TWebTabButton *button = sheet.FTabButton; button && button->DesignParent() != this)
    button->SetParentControl(this);
  // The first sheet becomes active without SetActivePage, since ShowActive follows in either case.
  if (FSheets.size() == 1)
    FActivePage = &sheet;
  // Needed for later sheets too: it marks the new button inactive and brings the active sheet back
  // in front of the newcomer.
  ShowActive();
  LayoutSheet(sheet);
  LayoutTabs();
  Invalidate();
}

// Unlinks the sheet from the list and leaves its design parent and its button link as they are.
// The sheet's destructor relies on this, so it must not delete anything. A sheet that is not
// listed is ignored.
void TWebPageControl::RemoveSheet(TWebTabSheet &sheet) {
  const auto found = std::find(FSheets.begin(), FSheets.end(), &sheet);
  if (found == FSheets.end())
    return;
  // Taken before the erase, which invalidates the iterator.
  const size_t index = size_t(found - FSheets.begin());
  FSheets.erase(found);
  sheet.FPageControl = nullptr;
  if (FActivePage == &sheet) {
    FActivePage = nullptr;
    // The sheet that moves into the freed place becomes active, or the new last one. Removing B
    // from A, B, C picks C, as min(1, 1) = 1; removing C picks B, as min(2, 1) = 1. With no sheets
    // left the active page stays null.
    if (!FSheets.empty())
      FActivePage = FSheets[std::min(index, FSheets.size() - 1)];
    ShowActive();
  }
  LayoutTabs();
  Invalidate();
}

// Builds the sheet and its button, links them, then hands the sheet to AddSheet and makes it
// active. The link comes before the caption and before AddSheet, because SetSheetCaption does
// nothing without a button and AddSheet places only a linked button.
TWebTabSheet *TWebPageControl::AddNewSheet() {
  TComponent &owner = RootOwner(*this);
  auto *sheet = new TabSheet(&owner);
  sheet->SetName(FirstFreeName(owner, "TabSheet"));
  auto *button = new TabButton(&owner);
  button->SetName(FirstFreeName(owner, "TabButton"));
  button->SetTabSheet(sheet);
  button->SetHeight(PixelsToUnits(FTabHeight));
  // Counts the sheets before this one joins, so with two present the caption is " Tab3 ". The
  // number can differ from the one in the name, which is the first free one.
  sheet->SetSheetCaption(" Tab" + std::to_string(FSheets.size() + 1) + " ");
  AddSheet(*sheet);
  SetActivePage(sheet);
  LayoutTabs();
  return sheet;
}

// Acts only when the child is itself a sheet in this control's list; a button or any other child
// changes nothing.
void TWebPageControl::ShowChild(TBRControl &child) {
  auto *sheet = dynamic_cast<TWebTabSheet *>(&child);
  if (sheet && std::find(FSheets.begin(), FSheets.end(), sheet) != FSheets.end())
    SetActivePage(sheet);
}

// During loading the sheet is only remembered, because the list is not rebuilt until Loaded, which
// then checks the sheet and shows it. Afterwards the sheet is taken as given, so callers pass one
// from the list, or null for no active page.
void TWebPageControl::SetActivePage(TWebTabSheet *sheet) {
  if (Loading()) {
    FActivePage = sheet;
    return;
  }
  if (sheet == FActivePage)
    return;
  FActivePage = sheet;
  ShowActive();
  Invalidate();
}

// The active sheet and its button in front, the other buttons shown
// inactive; the others keep their order, so a stored control reads back
// as it was written.
void TWebPageControl::ShowActive() {
  for (TWebTabSheet *sheet : FSheets)
    if (TWebTabButton *button = sheet->FTabButton; button && sheet != FActivePage)
      button->SetDisplayState("Inactive");
  if (!FActivePage)
    return;
  // The sheet moves before its button, so the button ends up in front where the two overlap at the
  // sheet's top border.
  FActivePage->ChangeZOrder(3);
  if (TWebTabButton *button = FActivePage->FTabButton) {
    button->ChangeZOrder(3);
    button->SetDisplayState("");
  }
}

// An index out of range is ignored.
void TWebPageControl::SelectTab(int index) {
  if (index < 0 || index >= int(FSheets.size()))
    return;
  SetActivePage(FSheets[size_t(index)]);
  // Repaints even when the tab was already active, a case in which SetActivePage returns early.
  Invalidate();
}

void TWebPageControl::NextTab() {
  if (FSheets.empty())
    return;
  const auto found = std::find(FSheets.begin(), FSheets.end(), FActivePage);
  // Without a listed active page the index is -1, so the step forward lands on the first tab. From
  // the last of three, (2 + 1) % 3 = 0 wraps round to the first.
  const int index = found == FSheets.end() ? -1 : int(found - FSheets.begin());
  SelectTab((index + 1) % int(FSheets.size()));
}

void TWebPageControl::PreviousTab() {
  if (FSheets.empty())
    return;
  const auto found = std::find(FSheets.begin(), FSheets.end(), FActivePage);
  const int count = int(FSheets.size());
  // Count stands for no active page, which leads to the last tab. Adding count before the
  // remainder avoids a negative result: from the first of three, (0 - 1 + 3) % 3 = 2.
  const int index = found == FSheets.end() ? count : int(found - FSheets.begin());
  SelectTab((index - 1 + count) % count);
}

// Collects the width of every sheet's tab, measuring those not yet remembered. A sheet without a
// button counts as 0 wide but still takes up its gap.
TRect TWebPageControl::TabRect(int index) const {
  std::vector<int> widths;
  widths.reserve(FSheets.size());
  for (TWebTabSheet *sheet : FSheets)
    widths.push_back(sheet->FTabButton ? sheet->FTabButton->GetTabWidth() : 0);
  // The index is checked here as well, because the sheet is read before ComputeTabRect can turn a
  // bad index into an empty rectangle.
  const int sheetBorder = index >= 0 && index < int(FSheets.size()) ? TopBorderPixels(*FSheets[size_t(index)]) : 0;
  return ComputeTabRect(widths, index, FFirstShownTab, FTabHeight, TopBorderPixels(*this), sheetBorder);
}

// Left and top edges belong to a tab, right and bottom edges do not. With a first tab 40 wide, x =
// 45 to 48 falls in the gap and gives -1.
int TWebPageControl::TabAtPoint(TPoint point) const {
  for (int i = 0; i < int(FSheets.size()); ++i) {
    const TRect r = TabRect(i);
    if (point.X >= r.Left && point.X < r.Right && point.Y >= r.Top && point.Y < r.Bottom)
      return i;
  }
  return -1;
}

// Works in units: takes the control's border off, then the tab height off the top. With a tab
// height of 0 the sheet fills the whole inside, and a control lower than its tab row gives height
// 0.
void TWebPageControl::LayoutSheet(TWebTabSheet &sheet) {
  const TRect inner = DeflateByBorder(TRect{0, 0, Width(), Height()}, BorderStyle(), BorderSides(), BorderWidth());
  const int32_t tab = PixelsToUnits(FTabHeight);
  SetBoundsInUnits(sheet, inner.Left, inner.Top + tab, inner.Right - inner.Left,
                   std::max(0, inner.Bottom - inner.Top - tab));
}

// Drops all remembered widths before placing any button, so the first TabRect call measures every
// caption afresh and the later calls reuse those widths.
void TWebPageControl::LayoutTabs() {
  for (TWebTabSheet *sheet : FSheets)
    if (sheet->FTabButton)
      sheet->FTabButton->ForgetTabWidth();
  for (int i = 0; i < int(FSheets.size()); ++i) {
    TWebTabButton *button = FSheets[size_t(i)]->FTabButton;
    if (!button)
      continue;
    // A tab before the first shown one has an empty rectangle, so its button gets no size.
    const TRect r = TabRect(i);
    button->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  }
}

// Hidden tabs are tabs of height 0. Showing them again sets the default height, so a former height
// of 30 comes back as 24.
void TWebPageControl::SetHideTabs(bool value) {
  if (value == FHideTabs)
    return;
  FHideTabs = value;
  SetTabHeight(value ? 0 : DefaultTabHeight);
}

void TWebPageControl::SetTabHeight(int value) {
  if (value == FTabHeight)
    return;
  FTabHeight = value;
  // Buttons and sheets being loaded keep the bounds read for them.
  if (Loading())
    return;
  for (TWebTabSheet *sheet : FSheets) {
    if (sheet->FTabButton)
      sheet->FTabButton->SetHeight(PixelsToUnits(value));
    // Every sheet's top and height depend on the tab height, so the inactive ones are resized as
    // well.
    LayoutSheet(*sheet);
  }
  LayoutTabs();
  Invalidate();
}

void TWebPageControl::ParentChanged() {
  TBRCoordContainer::ParentChanged();
  // The loading checks keep a control being read from gaining an extra blank sheet, since its own
  // sheets are not listed until Loaded.
  if (DesignParent() && FSheets.empty() && Owner() && !Owner()->Loading() && !Loading())
    AddNewSheet();
}

void TWebPageControl::SetBounds(int left, int top, int width, int height) {
  // The base call comes first because LayoutSheet reads the new width and height.
  TBRCoordContainer::SetBounds(left, top, width, height);
  if (Loading())
    return;
  for (TWebTabSheet *sheet : FSheets)
    LayoutSheet(*sheet);
  LayoutTabs();
}

void TWebPageControl::ResetSizeFromStyle() {
  // Two sheets are made only for a control that has none; existing ones are just resized by
  // SetBounds below.
  if (FSheets.empty()) {
    AddNewSheet();
    AddNewSheet();
  }
  SetBounds(TBRControl::Left(), TBRControl::Top(), 150, 50);
}

void TWebPageControl::SetDefaultThemedValues() {
  // The inherited defaults come first so that the values below replace them.
  TBRCoordContainer::SetDefaultThemedValues();
  TWebControlThemedProperties &list = ThemedProperties();
  list.BeginUpdate();
  list.SetValue("BorderStyle", BorderStyleName(THTMLBorderStyle::bsNone));
  list.SetValue("BorderWidth", "0");
  list.EndUpdate();
  SetColor(clNone);
}

void TWebPageControl::GetChildren(const std::function<void(TComponent &)> &proc) const {
  TBRControl::GetChildren(proc);
  // Follows the sheet list instead of Children(), whose order ShowActive disturbs by bringing the
  // active sheet forward. Loaded takes the tab order from the children, so writing them in tab
  // order is what preserves it.
  for (TWebTabSheet *sheet : FSheets) {
    if (sheet->FTabButton && sheet->FTabButton->DesignParent() == this)
      proc(*sheet->FTabButton);
    proc(*sheet);
  }
  for (TBRControl *child : Children()) {
    const auto *sheet = dynamic_cast<const TWebTabSheet *>(child);
    const auto *button = dynamic_cast<const TWebTabButton *>(child);
    // Skips the sheets of this control and the buttons linked to them, which the loop above deals
    // with. A sheet that has been removed still passes through here while it remains a child.
    if (!(sheet && sheet->FPageControl == this) && !(button && button->FSheet && button->FSheet->FPageControl == this))
      proc(*child);
  }
}

// Rebuilds the list from the children in their order, so repeated calls add no duplicates. Nothing
// is laid out, which leaves the stored bounds in force.
void TWebPageControl::Loaded() {
  TBRCoordContainer::Loaded();
  FSheets.clear();
  for (TBRControl *child : Children())
    if (auto *sheet = dynamic_cast<TWebTabSheet *>(child)) {
      FSheets.push_back(sheet);
      sheet->FPageControl = this;
    }
  // An active page that was read but is not a child here is dropped before ShowActive would use
  // it.
  if (FActivePage && std::find(FSheets.begin(), FSheets.end(), FActivePage) == FSheets.end())
    FActivePage = nullptr;
  ShowActive();
}

// ---- TWebTabSheet

TWebTabSheet::TWebTabSheet(TComponent *owner) : TPrettyContainer(owner) { SetColor(clNone); }

// Leaves the page control first, while it still exists. Both halves of the button link are then
// cleared before the delete, otherwise the button's destructor would delete this sheet a second
// time. A button that is loading is only unlinked.
TWebTabSheet::~TWebTabSheet() {
  if (FPageControl)
    FPageControl->RemoveSheet(*this);
  if (TWebTabButton *button = FTabButton) {
    FTabButton = nullptr;
    button->FSheet = nullptr;
    if (!button->Loading())
      delete button;
  }
}

void TWebTabSheet::AttachTo(TWebPageControl *pageControl) {
  if (pageControl == FPageControl)
    return;
  // Leaving comes before joining, since RemoveSheet clears the page control pointer that AddSheet
  // sets.
  if (FPageControl)
    FPageControl->RemoveSheet(*this);
  if (pageControl)
    pageControl->AddSheet(*this);
}

std::string TWebTabSheet::SheetCaption() const { return FTabButton ? FTabButton->Caption() : std::string(); }

// The caption is kept by the button, so without one the value is dropped. A new caption changes
// the tab's width and shifts the tabs after it, hence the new layout.
void TWebTabSheet::SetSheetCaption(const std::string &value) {
  if (!FTabButton)
    return;
  FTabButton->SetCaption(value);
  if (FPageControl)
    FPageControl->LayoutTabs();
}

// ---- TWebTabButton

TWebTabButton::TWebTabButton(TComponent *owner) : TWebButton(owner) {
  Padding()->SetLeft(TabPadding);
  Padding()->SetRight(TabPadding);
}

// Mirrors the sheet's destructor: the links are cleared before the delete so that the sheet does
// not delete this button again. The sheet still removes itself from its page control as it goes.
TWebTabButton::~TWebTabButton() {
  if (TWebTabSheet *sheet = FSheet) {
    FSheet = nullptr;
    sheet->FTabButton = nullptr;
    if (!sheet->Loading())
      delete sheet;
  }
}

// Releases the former sheet before linking the new one; null only unlinks. Owner and parent are
// not touched, as AddSheet sees to the parent.
void TWebTabButton::SetTabSheet(TWebTabSheet *sheet) {
  if (sheet == FSheet)
    return;
  if (FSheet)
    FSheet->FTabButton = nullptr;
  FSheet = sheet;
  if (sheet)
    sheet->FTabButton = this;
}

int TWebTabButton::GetTabWidth() {
  // Negative means not measured, so a width of 0 is remembered like any other.
  if (FMeasuredWidth >= 0)
    return FMeasuredWidth;
  int text = 0;
  if (TTextMeasure *measure = GetTextMeasure(); measure && Font())
    text = measure->Measure(*Font(), Caption()).X;
  // Without a text measure or a font only the padding counts: 6 + 6 = 12 by default, against 50
  // for a caption 38 wide.
  FMeasuredWidth = text + Padding()->Left() + Padding()->Right();
  return FMeasuredWidth;
}

std::vector<std::string> TWebTabButton::GetRuntimeStates() const {
  std::vector<std::string> states = TWebButton::GetRuntimeStates();
  states.insert(states.end(), {"Inactive", "Inactive MouseOver"});
  return states;
}

// ---- nodes

void TPageControlObject::WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const {
  // Without an active page no line is written. Otherwise the five arguments follow a fixed order,
  // for example 'TabSheet1',No,False,False,24, where 24 stands in for an absent TabHeight and has
  // to agree with DefaultTabHeight.
  const std::string active = GetAttributeText("ActivePage");
  if (active.empty())
    return;
  const std::string canShrink = GetAttributeText("CanShrink");
  lines.push_back(SetupLine(indentation, {"'" + active + "'", AttributeOr(*this, "CanGrow", "No"),
                                          canShrink.empty() || rtl::SameText(canShrink, "False") ? "False" : "True",
                                          AttributeIsTrue(*this, "HideTabs") ? "True" : "False",
                                          AttributeOr(*this, "TabHeight", "24")}));
}

void TTabButtonObject::WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const {
  const std::string sheet = GetAttributeText("TabSheet");
  if (sheet.empty())
    return;
  lines.push_back(SetupLine(indentation, {"'" + sheet + "'"}));
}

// ---- registration

namespace {

// Publishes a pointer to another component as a property. The getter casts to TPersistent* so that
// the value holds the very type the setter asks for; the setter's dynamic_cast turns an object of
// another class into null.
template <class C, class T>
TPropertyInfo &AddReference(TClassInfo &cls, const char *name, const TClassInfo &target, T *(C::*get)() const,
                            void (C::*set)(T *)) {
  TPropertyInfo info;
  info.Name = name;
  info.Kind = TPropertyKind::pkComponent;
  info.Class = &target;
  info.Get = [get](const TPersistent &o) { return TValue(static_cast<TPersistent *>((static_cast<const C &>(o).*get)())); };
  info.Set = [set](TPersistent &o, const TValue &v) {
    (static_cast<C &>(o).*set)(dynamic_cast<T *>(std::get<TPersistent *>(v)));
  };
  return cls.AddProperty(std::move(info));
}

} // namespace

// Registers the button classes first because TWebButton is the base looked up for tab buttons
// below.
void RegisterTabControlClasses() {
  RegisterButtonClasses();
  TClassRegistry &registry = TClassRegistry::Instance();
  // When the classes are already known, only missing control factory entries are added. TabControl
  // is looked up on behalf of all three, which are registered together.
  if (const TClassInfo *published = registry.FindClass("TabControl")) {
    if (!WebControlFactory().FindByClass(*published)) {
      WebControlFactory().RegisterControl(*published, &PageControlObject, true, false, dkForms);
      WebControlFactory().RegisterControl(*registry.FindClass("TabSheet"), &TabSheetObject, false, false, dkForms);
      WebControlFactory().RegisterControl(*registry.FindClass("TabButton"), &TabButtonObject, false, false, dkForms);
    }
    return;
  }
  HideProperties("TabControl", {"Layout", "ActivePage", "ParentFont"});
  RegisterEffectClass<TWebTabSheetImageEffect>("TWebTabSheetImageEffect", "TPrettyContainerImageEffect");
  RegisterEffectClass<TWebTabButtonImageEffect>("TWebTabButtonImageEffect", "TWebButtonImageEffect");

  TClassInfo &sheet = registry.Register<TWebTabSheet>("TWebTabSheet", registry.FindClass("TPrettyContainer"), nullptr);
  PublishEvents<TWebTabSheet>(sheet, DOMEvents);
  PublishEvents<TWebTabSheet>(sheet, PushEvents);
  PublishEvents<TWebTabSheet>(sheet, GrowEvents);
  PublishEvents<TWebTabSheet>(sheet, PrintEvents);
  // Registered ahead of the page and the button, since their ActivePage and TabSheet references
  // need this class as their target.
  TClassInfo &publishedSheet = registry.Register<TabSheet>("TabSheet", &sheet, ControlFactory<TabSheet>());

  TClassInfo &page =
      registry.Register<TWebPageControl>("TWebPageControl", registry.FindClass("TBRCoordContainer"), nullptr);
  PublishBorderProperties(page);
  AddReference(page, "ActivePage", publishedSheet, &TWebPageControl::ActivePage, &TWebPageControl::SetActivePage);
  AddProperty(page, "CanGrow", TPropertyKind::pkEnum, &TWebPageControl::CanGrow, &TWebPageControl::SetCanGrow,
              registry.FindEnum("TCanGrow"))
      .HasDefault = true;
  AddProperty(page, "CanShrink", TPropertyKind::pkBoolean, &TWebPageControl::CanShrink,
              &TWebPageControl::SetCanShrink)
      .HasDefault = true;
  AddProperty(page, "HideTabs", TPropertyKind::pkBoolean, &TWebPageControl::HideTabs, &TWebPageControl::SetHideTabs)
      .HasDefault = true;
  TPropertyInfo &tabHeight = AddProperty(page, "TabHeight", TPropertyKind::pkInteger, &TWebPageControl::TabHeight,
                                         &TWebPageControl::SetTabHeight);
  tabHeight.HasDefault = true;
  tabHeight.Default = DefaultTabHeight;
  AddProperty(page, "TabOrder", TPropertyKind::pkInteger, &TWebPageControl::TabOrder, &TWebPageControl::SetTabOrder)
      .HasDefault = true;
  PublishEvents<TWebPageControl>(page, DOMEvents);
  PublishEvents<TWebPageControl>(page, PushEvents);
  PublishEvents<TWebPageControl>(page, PrintEvents);
  TClassInfo &publishedPage = registry.Register<TabControl>("TabControl", &page, ControlFactory<TabControl>());

  TClassInfo &button = registry.Register<TWebTabButton>("TWebTabButton", registry.FindClass("TWebButton"), nullptr);
  AddReference(button, "TabSheet", publishedSheet, &TWebTabButton::TabSheet, &TWebTabButton::SetTabSheet);
  TClassInfo &publishedButton = registry.Register<TabButton>("TabButton", &button, ControlFactory<TabButton>());
  HideProperties("TabButton", {"Default", "Down", "GroupIndex", "HorizontalPlacement", "VerticalPlacement"});

  WebControlFactory().RegisterControl(publishedPage, &PageControlObject, true, false, dkForms);
  WebControlFactory().RegisterControl(publishedSheet, &TabSheetObject, false, false, dkForms);
  WebControlFactory().RegisterControl(publishedButton, &TabButtonObject, false, false, dkForms);
}

} // namespace bravel::controls
