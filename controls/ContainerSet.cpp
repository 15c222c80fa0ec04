/*
 * Shows one page at a time by sliding a strip of pages behind the set's frame. A set holds one
 * ribbon, the ribbon holds the pages side by side or stacked, and the ribbon's negative offset
 * decides which page is in view. InitializeInserted builds the ribbon and a first page for a newly
 * placed set, while Loaded finds the ribbon among the children that were read. Changes of size,
 * orientation, order or page count end in LayoutPages or PlaceRibbon, which derive positions from
 * the set's size and the active index. The registration at the end must have run before a set can
 * create its parts, because they are made by class name.
 */
#include "controls/ContainerSet.h"

#include "controls/ColorTexts.h"
#include "controls/LengthUnits.h"
#include "controls/Registration.h"
#include "controls/Startup.h"
#include "controls/WebControlFactory.h"
#include "foundation/SystemNames.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Exception.h"

namespace bravel::controls {

using component::TClassInfo;
using component::TClassRegistry;
using component::TComponent;
using component::TPropertyKind;

namespace {

constexpr const char *CannotDeleteLastPage = "Cannot delete last page";

// Both live as long as the program because the control factory is handed their addresses.
const TDFMObjectClass SetObject = DFMObjectClass<TContainerSetObject>("TContainerSetObject");
const TDFMObjectClass RibbonObject = DFMObjectClass<TDFMObject>("TContainerObject");

// Climbs two levels, page to ribbon to set; nullptr when the page is not on a ribbon or the ribbon
// is not in a set.
TWebContainerSet *SetOf(const TBRControl &page) {
  const auto *ribbon = dynamic_cast<const TWebContainerSetRibbon *>(page.DesignParent());
  return ribbon ? dynamic_cast<TWebContainerSet *>(ribbon->DesignParent()) : nullptr;
}

// The first name base + n, n from 1, no other component of the owner bears.
std::string FreeName(TComponent *owner, const std::string &base) {
  // With ContainerSetPage1 and ContainerSetPage3 taken the result is ContainerSetPage2, so gaps
  // are filled. Without an owner nothing can clash and the number is 1.
  for (int n = 1;; ++n) {
    const std::string name = base + std::to_string(n);
    if (!owner || !owner->FindComponent(name))
      return name;
  }
}

} // namespace

TWebContainerSetRibbon::TWebContainerSetRibbon(TComponent *owner) : Container(owner) {}

TWebContainerSetPage::TWebContainerSetPage(TComponent *owner) : Container(owner) {}

// The index is the page's position among the ribbon's children, so it changes when pages are moved
// or removed; -1 off a ribbon.
int TWebContainerSetPage::PageIndex() const {
  const auto *ribbon = dynamic_cast<const TWebContainerSetRibbon *>(DesignParent());
  return ribbon ? ribbon->IndexOfChild(this) : -1;
}

void TWebContainerSetPage::SetDefaultThemedValues() {
  Container::SetDefaultThemedValues();
  const TRect bounds = BoundsRect();
  SetBorderStyle(THTMLBorderStyle::bsNone);
  SetBorderWidth(0);
  SetColor(0xFFFFFF);
  // Puts back the bounds read before the border calls. It goes to the base directly, since the
  // page's own SetBounds ignores such a call for a page in a set.
  Container::SetBounds(bounds.Left, bounds.Top, bounds.Right - bounds.Left, bounds.Bottom - bounds.Top);
}

// A page inside a set keeps the bounds its set gives it: PlacePage raises FPlacing around its
// call, and other callers are ignored. Bounds still pass while loading, while runtime states are
// shown, and for a page that is not in a set.
void TWebContainerSetPage::SetBounds(int left, int top, int width, int height) {
  if (FPlacing || Loading() || ShowRuntimeStates() || !SetOf(*this))
    Container::SetBounds(left, top, width, height);
}

// Raises when the page is the ribbon's only child, so a set keeps at least one page.
// RemoveActivePage relies on this being called before the delete.
void TWebContainerSetPage::ValidateDelete() {
  const auto *ribbon = dynamic_cast<const TWebContainerSetRibbon *>(DesignParent());
  if (ribbon && ribbon->GetChildCount() <= 1)
    throw rtl::Exception(CannotDeleteLastPage);
  Container::ValidateDelete();
}

TWebContainerSet::TWebContainerSet(TComponent *owner) : THTMLBorderContainer(owner) {
  SetBounds(TBRControl::Left(), TBRControl::Top(), 200, 100);
}

int TWebContainerSet::PageCount() const { return FRibbon ? FRibbon->GetChildCount() : 0; }

// Accepts an index out of range, including an active index of -1, and answers nullptr; callers
// test the result instead of the index.
TWebContainerSetPage *TWebContainerSet::Page(int index) const {
  if (!FRibbon || index < 0 || index >= FRibbon->GetChildCount())
    return nullptr;
  return dynamic_cast<TWebContainerSetPage *>(FRibbon->GetChild(index));
}

void TWebContainerSet::SetDefaultThemedValues() {
  THTMLBorderContainer::SetDefaultThemedValues();
  const TRect bounds = BoundsRect();
  SetColor(int(clNone));
  SetBorderStyle(THTMLBorderStyle::bsSingle);
  SetBorderWidth(PixelsToUnits(1));
  SetBounds(bounds.Left, bounds.Top, bounds.Right - bounds.Left, bounds.Bottom - bounds.Top);
}

// Does nothing once a ribbon exists, so a second call adds neither a ribbon nor a page.
void TWebContainerSet::InitializeInserted() {
  if (FRibbon)
    return;
  TComponent *owner = Owner();
  auto *ribbon = dynamic_cast<TWebContainerSetRibbon *>(
      TClassRegistry::Instance().FindClass("ContainerSetRibbon")->Create(owner));
  ribbon->SetName(FreeName(owner, "ContainerSetRibbon"));
  ribbon->SetCanBeSelectedAtDesignTime(false);
  ribbon->SetColor(int(clNone));
  ribbon->SetBorderStyle(THTMLBorderStyle::bsNone);
  ribbon->SetBorderWidth(0);
  ribbon->SetLayout(TLayout::lAbsolute);
  ribbon->SetParentControl(this);
  ribbon->SetBounds(0, 0, TBRControl::Width(), TBRControl::Height());
  // Must be set before AddPage, which returns nullptr without a ribbon.
  FRibbon = ribbon;
  AddPage();
}

// Appends a page at the end and makes it the active one; nullptr when there is no ribbon yet.
TWebContainerSetPage *TWebContainerSet::AddPage() {
  if (!FRibbon)
    return nullptr;
  TComponent *owner = Owner();
  auto *page =
      dynamic_cast<TWebContainerSetPage *>(TClassRegistry::Instance().FindClass("ContainerSetPage")->Create(owner));
  // The page takes the set's style name without its qualifier: "A.B.Card" becomes "Card", and a
  // name without a dot is kept whole. An empty name applies no style.
  std::string style = FindThemedProperties() ? FindThemedProperties()->GetValue("Style") : std::string();
  if (const size_t dot = style.rfind('.'); dot != std::string::npos)
    style.erase(0, dot + 1);
  if (!style.empty())
    page->ApplyStyleRecursive(style, false);
  page->SetName(FreeName(owner, "ContainerSetPage"));
  page->SetHorizontalPlacement(THorizontalPlacement::hpLeftJustify);
  page->SetVerticalPlacement(TVerticalPlacement::vpTopJustify);
  // From here PageCount includes the new page, which the ribbon's length and the page's offset
  // below depend on.
  page->SetParentControl(FRibbon);
  page->SetShrinkOnHide(false);
  page->SetCanGrow(TCanGrow::No);
  PlaceRibbon();
  const int extent = FPageOrientation == TPageOrientation::poHorizontal ? TBRControl::Width() : TBRControl::Height();
  // The third page of a horizontal set 200 wide lands at 200 * (3 - 1) = 400.
  PlacePage(extent * (PageCount() - 1), *page);
  SetActivePage(PageCount() - 1, true);
  return page;
}

void TWebContainerSet::RemoveActivePage() {
  TWebContainerSetPage *page = Page(FActivePageIndex);
  if (!page)
    return;
  // Raises for the last page, which leaves the set untouched because nothing has been deleted yet.
  page->ValidateDelete();
  const int index = FActivePageIndex;
  delete page;
  LayoutPages();
  FActivePageIndex = -1;
  // The page that moved up into the freed index is shown, or the new last one when the end was
  // removed: of three pages, removing index 1 shows index 1 again, removing index 2 shows index 1.
  ShowPage(index < PageCount() ? index : PageCount() - 1, true);
}

// On the first page this wraps to the last when FInfiniteLoop is set, otherwise it stays. With a
// single page the wrap targets the active index, which SetActivePage ignores.
void TWebContainerSet::ShowPreviousPage() {
  if (FActivePageIndex > 0)
    SetActivePage(FActivePageIndex - 1, true);
  else if (FInfiniteLoop)
    SetActivePage(PageCount() - 1, true);
}

void TWebContainerSet::ShowNextPage() {
  if (FActivePageIndex < PageCount() - 1)
    SetActivePage(FActivePageIndex + 1, true);
  else if (FInfiniteLoop)
    SetActivePage(0, true);
}

void TWebContainerSet::MovePageBack() {
  if (FActivePageIndex > 0)
    MovePage(FActivePageIndex, FActivePageIndex - 1);
}

void TWebContainerSet::MovePageForward() {
  if (FActivePageIndex >= 0 && FActivePageIndex < PageCount() - 1)
    MovePage(FActivePageIndex, FActivePageIndex + 1);
}

// Callers pass the active index as from, so showing to keeps the same page in view. Offsets come
// from the child order, hence the layout after the move: in a horizontal set 200 wide, moving 2 to
// 1 takes the page from 400 to 200 and the ribbon from -400 to -200.
void TWebContainerSet::MovePage(int from, int to) {
  FRibbon->MoveChild(from, to);
  LayoutPages();
  ShowPage(to, true);
}

void TWebContainerSet::SetActivePage(int index, bool select) {
  if (Loading()) {
    // The pages may not have been read yet, so the index is only noted; Loaded applies it.
    FLoadedIndex = index;
    return;
  }
  if (!FRibbon)
    return;
  // An index out of range or already active is ignored without an error.
  if (index >= 0 && index < PageCount() && index != FActivePageIndex)
    ShowPage(index, select);
}

// Does not check the index, so callers must. FLoadedIndex follows along because Loaded takes the
// page to show from it.
void TWebContainerSet::ShowPage(int index, bool select) {
  FActivePageIndex = index;
  FLoadedIndex = index;
  PlaceRibbon();
  (void)select; // the designer's selection follows the set's verbs
}

void TWebContainerSet::SetPageOrientation(TPageOrientation value) {
  if (value == FPageOrientation)
    return;
  FPageOrientation = value;
  // While loading only the value is kept; Loaded lays out the pages at its end.
  if (!Loading())
    LayoutPages();
}

void TWebContainerSet::LayoutPages() {
  if (!FRibbon)
    return;
  PlaceRibbon();
  const int extent = FPageOrientation == TPageOrientation::poHorizontal ? TBRControl::Width() : TBRControl::Height();
  for (int i = 0; i < PageCount(); ++i)
    if (TWebContainerSetPage *page = Page(i))
      PlacePage(i * extent, *page);
}

// For a 200 by 100 set with three pages and index 2 active, the ribbon gets left -400, width 600
// and height 100 when horizontal, or top -200, width 200 and height 300 when vertical. A ribbon
// without pages still gets the size of one.
void TWebContainerSet::PlaceRibbon() {
  if (!FRibbon)
    return;
  const int w = TBRControl::Width(), h = TBRControl::Height(), n = std::max(PageCount(), 1);
  if (FPageOrientation == TPageOrientation::poHorizontal)
    FRibbon->SetBounds(-w * FActivePageIndex, 0, w * n, h);
  else
    FRibbon->SetBounds(0, -h * FActivePageIndex, w, h * n);
}

// Offset is measured along the ribbon, not the set, so a page stays put when the active page
// changes. FPlacing has to surround SetBounds, or the page would refuse the new bounds.
void TWebContainerSet::PlacePage(int offset, TWebContainerSetPage &page) {
  page.FPlacing = true;
  if (FPageOrientation == TPageOrientation::poHorizontal)
    page.SetBounds(offset, 0, TBRControl::Width(), TBRControl::Height());
  else
    page.SetBounds(0, offset, TBRControl::Width(), TBRControl::Height());
  page.FPlacing = false;
}

void TWebContainerSet::Loaded() {
  THTMLBorderContainer::Loaded();
  for (TBRControl *child : Children())
    if (auto *ribbon = dynamic_cast<TWebContainerSetRibbon *>(child)) {
      FRibbon = ribbon;
      break;
    }
  const int index = FLoadedIndex;
  // Cleared so that SetActivePage cannot take the loaded index for the one already shown and skip
  // it. A negative loaded index selects the first page.
  FActivePageIndex = -1;
  SetActivePage(index < 0 ? 0 : index, false);
  LayoutPages();
}

void TWebContainerSet::BoundsChanged(bool moved, bool resized) {
  THTMLBorderContainer::BoundsChanged(moved, resized);
  // A mere move needs no layout, as ribbon and pages are placed relative to their parents.
  if (resized)
    LayoutPages();
}

// Adds one setup call whose arguments stand in a fixed order. Attributes that are absent or empty
// get the fallbacks, so an object with none of them ends in (0,True,True,poHorizontal);
void TContainerSetObject::WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const {
  const auto value = [this](std::string_view name, const char *fallback) {
    const std::string text = GetAttributeValue(name);
    return text.empty() ? std::string(fallback) : text;
  };
  lines.push_back(std::string(indentation) + foundation::QuoteName(Name(), '"', '"') + "." +
                  foundation::QuoteName("Setup" + ClassName() + "Attrs", '"', '"') + "(" +
                  value("ActivePageIndex", "0") + "," + value("AnimateScroll", "True") + "," +
                  value("InfiniteLoop", "True") + "," + value("PageOrientation", "poHorizontal") + ");");
}

// Can be called again: the classes are skipped once ContainerSet is found, and each factory entry
// once its class is known there.
void RegisterContainerSetClasses() {
  TClassRegistry &registry = TClassRegistry::Instance();
  if (!registry.FindClass("ContainerSet")) {
    const component::TEnumInfo &orientation = registry.RegisterEnum("TPageOrientation", {"poHorizontal", "poVertical"});
    // The classes with the T prefix carry the properties and get no factory; the names without it
    // derive from them and are the ones AddPage and InitializeInserted create. Each base must be
    // registered first because its address is passed on.
    TClassInfo &set =
        registry.Register<TWebContainerSet>("TWebContainerSet", registry.FindClass("THTMLBorderContainer"), nullptr);
    AddProperty(set, "ActivePageIndex", TPropertyKind::pkInteger, &TWebContainerSet::ActivePageIndex,
                &TWebContainerSet::SetActivePageIndex)
        .HasDefault = true;
    AddProperty(set, "AnimateScroll", TPropertyKind::pkBoolean, &TWebContainerSet::AnimateScroll,
                &TWebContainerSet::SetAnimateScroll);
    AddProperty(set, "InfiniteLoop", TPropertyKind::pkBoolean, &TWebContainerSet::InfiniteLoop,
                &TWebContainerSet::SetInfiniteLoop);
    AddProperty(set, "PageOrientation", TPropertyKind::pkEnum, &TWebContainerSet::PageOrientation,
                &TWebContainerSet::SetPageOrientation, &orientation);
    // The event's value is the handler's name as text, kept by the control under the event's own
    // name.
    component::TPropertyInfo event;
    event.Name = "OnActivePageChanged";
    event.Kind = TPropertyKind::pkMethod;
    event.Get = [](const component::TPersistent &o) {
      return component::TValue(static_cast<const TWebContainerSet &>(o).EventHandler("OnActivePageChanged"));
    };
    event.Set = [](component::TPersistent &o, const component::TValue &v) {
      static_cast<TWebContainerSet &>(o).SetEventHandler("OnActivePageChanged", std::get<std::string>(v));
    };
    set.AddProperty(std::move(event));
    registry.Register<ContainerSet>("ContainerSet", &set, ControlFactory<ContainerSet>());
    TClassInfo &ribbon =
        registry.Register<TWebContainerSetRibbon>("TWebContainerSetRibbon", registry.FindClass("Container"), nullptr);
    registry.Register<ContainerSetRibbon>("ContainerSetRibbon", &ribbon, ControlFactory<ContainerSetRibbon>());
    TClassInfo &page =
        registry.Register<TWebContainerSetPage>("TWebContainerSetPage", registry.FindClass("Container"), nullptr);
    // The index follows from the page's place on the ribbon, so writing it does nothing and it is
    // never stored.
    component::TPropertyInfo index;
    index.Name = "PageIndex";
    index.Kind = TPropertyKind::pkInteger;
    index.Get = [](const component::TPersistent &o) {
      return component::TValue(int64_t(static_cast<const TWebContainerSetPage &>(o).PageIndex()));
    };
    index.Set = [](component::TPersistent &, const component::TValue &) {};
    index.Stored = [](const component::TPersistent &) { return false; };
    page.AddProperty(std::move(index));
    registry.Register<ContainerSetPage>("ContainerSetPage", &page, ControlFactory<ContainerSetPage>());
  }
  TWebControlFactory &factory = WebControlFactory();
  // A page is written out with the same node class as a plain Container; it stays null when
  // Container has no entry in the factory.
  const TClassInfo *panelEntry = registry.FindClass("Container");
  const TDFMObjectClass *panelNode = nullptr;
  if (panelEntry)
    if (const TWebControlInfo *info = factory.FindByClass(*panelEntry))
      panelNode = info->EmitterClass;
  const std::pair<const char *, const TDFMObjectClass *> entries[] = {
      {"ContainerSet", &SetObject}, {"ContainerSetRibbon", &RibbonObject}, {"ContainerSetPage", panelNode}};
  for (const auto &[name, node] : entries)
    if (const TClassInfo *cls = registry.FindClass(name); cls && !factory.FindByClass(*cls))
      factory.RegisterControl(*cls, node, true, false, dkForms);
  HideProperties("ContainerSet", {"Layout"});
  // The set dictates a page's position and size, so editing these would have no lasting effect.
  HideProperties("ContainerSetPage", {"CanGrow", "CanShrink", "HorizontalPlacement", "Hyperlink", "Layout",
                                      "ShrinkOnHide", "VerticalPlacement", "Width", "Height", "Left", "Top"});
}

} // namespace bravel::controls
