// Band and group records of the document designers.
#include "designers/DocumentBands.h"

#include "controls/Band.h"
#include "controls/BandPanel.h"
#include "controls/Container.h"
#include "controls/LengthUnits.h"
#include "foundation/XMLIniFile.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/Component.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace bravel::designers {

// Keeps records of a design's bands and grouping levels, and brings the band controls in a window
// and the panels around them into line with those records. Flags come first, from LoadSettings and
// AttachLoadedBands; RearrangeBands then creates, deletes and stacks the controls, and PlacePanels
// lays panels over the result. AllBands supplies the one band order that stacking, placing and hit
// tests share. The records hold plain pointers to controls that can vanish from the window, so
// ShownBands drops stale ones first. Apart from this, EditControlsFor works out which edit
// controls match a detail band's data-bound controls.
TDocumentBand::TDocumentBand(controls::TBandType kind, std::string displayText, std::string name)
    : Kind(kind), Name(std::move(name)), DisplayText(std::move(displayText)) {}

// The record's own band counts first; the band held by its panel is asked only when Band is null.
bool TDocumentBand::IsEmpty() const {
  const controls::TWebBand *band = Band ? Band : BandPanel ? BandPanel->Band() : nullptr;
  return !band || band->GetChildCount() == 0;
}

// Copies the pointers, not the controls: afterwards both records refer to the same band and
// panels, so only one of them may be used to free them.
void TDocumentBand::CopyFrom(const TDocumentBand &other) {
  Name = other.Name;
  DisplayText = other.DisplayText;
  CaptionPanel = other.CaptionPanel;
  BandPanel = other.BandPanel;
  Resizer = other.Resizer;
  Band = other.Band;
}

void TDocumentBand::SaveTo(const std::string &section, foundation::TXMLIniFile &file) const {
  file.WriteString(section, "Name", Name);
  file.WriteString(section, "DisplayText", DisplayText);
}

void TDocumentBand::LoadFrom(const std::string &section, foundation::TXMLIniFile &file) {
  Name = file.ReadString(section, "Name", Name);
  DisplayText = file.ReadString(section, "DisplayText", DisplayText);
}

controls::TBandType GroupHeaderKind(int32_t number) {
  // Header kinds count down from btGroupHeader0 while footer kinds count up from btGroupFooter0:
  // level 3 gives btGroupHeader0 - 3 and btGroupFooter0 + 3. Both functions depend on that order
  // of the enumeration. Level 0 takes the fallback branch, which is its own kind.
  return number >= 1 && number <= 9 ? controls::TBandType(controls::btGroupHeader0 - number)
                                    : controls::btGroupHeader0;
}

controls::TBandType GroupFooterKind(int32_t number) {
  return number >= 1 && number <= 9 ? controls::TBandType(controls::btGroupFooter0 + number)
                                    : controls::btGroupFooter0;
}

// The number goes into the band names, so level 3 has "GHeader3" and "GFooter3"; AttachLoadedBands
// looks for the band controls under these names.
TDocumentGroup::TDocumentGroup(int32_t number)
    : Number(number), Header(GroupHeaderKind(number), "", "GHeader" + std::to_string(number)),
      Footer(GroupFooterKind(number), "", "GFooter" + std::to_string(number)) {
  SetDataField("");
}

void TDocumentGroup::SetDataField(const std::string &text) {
  DataField = text;
  Header.DisplayText = text + " Header";
  Footer.DisplayText = text + " Footer";
}

void TDocumentGroup::CopyFrom(const TDocumentGroup &other) {
  Number = other.Number;
  Header.CopyFrom(other.Header);
  Footer.CopyFrom(other.Footer);
  // Comes after the band copies, so the display texts are built from the data field whatever the
  // copied records held.
  SetDataField(other.DataField);
  SortStyle = other.SortStyle;
  ShowHeaderFooter = other.ShowHeaderFooter;
  KeepTogether = other.KeepTogether;
}

// Number goes to the constructor because CopyFrom leaves the band kinds alone; only the
// constructor derives them from the level.
std::unique_ptr<TDocumentGroup> TDocumentGroup::Clone() const {
  auto group = std::make_unique<TDocumentGroup>(Number);
  group->CopyFrom(*this);
  return group;
}

void TDocumentGroup::SaveTo(foundation::TXMLIniFile &file) const {
  const std::string section = "DocumentGroup" + std::to_string(Number);
  file.EraseSection(section);
  file.EraseSection(section + "Header");
  file.EraseSection(section + "Footer");
  Header.SaveTo(section + "Header", file);
  Footer.SaveTo(section + "Footer", file);
  file.WriteString(section, "DataField", DataField);
  file.WriteInteger(section, "SortStyle", SortStyle);
  file.WriteBool(section, "ShowHeaderFooter", ShowHeaderFooter);
  file.WriteInteger(section, "KeepTogether", KeepTogether);
}

void TDocumentGroup::LoadFrom(foundation::TXMLIniFile &file) {
  const std::string section = "DocumentGroup" + std::to_string(Number);
  // Without its section the group keeps all its current values, so a file that lacks some levels
  // leaves those untouched.
  if (!file.SectionExists(section))
    return;
  Header.LoadFrom(section + "Header", file);
  Footer.LoadFrom(section + "Footer", file);
  // Must follow the two band reads: it replaces the DisplayText they have just loaded, so of those
  // sections only Name has a lasting effect.
  SetDataField(file.ReadString(section, "DataField", DataField));
  SortStyle = uint8_t(file.ReadInteger(section, "SortStyle", SortStyle));
  bool show = false;
  for (const char *key : {"ShowHeader", "ShowFooter", "ShowHeaderFooter"})
    if (!show)
      show = file.ReadBool(section, key, ShowHeaderFooter);
  ShowHeaderFooter = show;
  KeepTogether = uint8_t(file.ReadInteger(section, "KeepTogether", KeepTogether));
}

// Rounds running totals instead of single heights. Three bands of 33 at zoom 1.5 have their
// boundaries at 49.5, 99 and 148.5, rounded to 50, 99 and 149, so the panels are 50, 49 and 50
// high; rounding each height alone would give 150 in all. The resizers start at 48, 97 and 147. A
// negative height counts as 0, and the result has one place for each height, in the same order.
std::vector<TBandPanelPlace> PlaceBandPanels(const std::vector<int> &heights, double zoom) {
  std::vector<TBandPanelPlace> places;
  places.reserve(heights.size());
  long long above = 0;
  int top = 0;
  for (const int height : heights) {
    above += std::max(0, height);
    const int bottom = int(std::lround(double(above) * zoom));
    places.push_back({top, bottom - top, bottom - 2});
    top = bottom;
  }
  return places;
}

// The test doubles delta, so the limit sets in once a shrink passes half the height. For a height
// of 100, -40 stays -40 (100 - 80 is not negative), while -60 becomes -50 (100 - 120 is).
int ClampBandHeightDelta(int height, int delta) {
  if (delta >= 0)
    return delta;
  if (height <= 0)
    return 0;
  return height + 2 * delta < 0 ? -int(std::lround(height / 2.0)) : delta;
}

// ---- TDocumentBandSet

namespace {

// A band's pixel bounds (its unit values follow them).
int PixelHeight(const controls::TWebBand &band) { return band.controls::TBRControl::Height(); }

// Looks at the window's direct children only and returns the first band whose name matches without
// regard to case.
controls::TWebBand *FindBand(controls::TBRWinContainer &window, const std::string &name) {
  for (controls::TBRControl *child : window.Children())
    if (auto *band = dynamic_cast<controls::TWebBand *>(child); band && rtl::SameText(band->Name(), name))
      return band;
  return nullptr;
}

} // namespace

TDocumentBandSet::TDocumentBandSet(bool form)
    : DetailBand(controls::btDetail, "Details", "Detail"),
      EditBand(controls::btDetailEditable, "Edit Band", "EditBand"),
      DocumentHeaderBand(controls::btDocumentHeader, form ? "Header" : "Report Header", "DocumentHeader"),
      DocumentFooterBand(controls::btDocumentFooter, form ? "Footer" : "Report Footer", "DocumentFooter"),
      PageHeaderBand(controls::btPageHeader, "Page Header", "PageHeader"),
      PageFooterBand(controls::btPageFooter, "Page Footer", "PageFooter"), FForm(form) {
  ShowPageHeader = ShowPageFooter = !form;
  // Each group's index equals its Number; AllBands relies on this for the band order, and the
  // group's settings section is named by the same number.
  for (int32_t level = 0; level < 10; ++level)
    Groups[size_t(level)] = std::make_unique<TDocumentGroup>(level);
}

// Defined here because the header only declares TComponent, and destroying FPanelOwner needs the
// complete type.
TDocumentBandSet::~TDocumentBandSet() = default;

// Clears all three pointers together, so a null BandPanel tells PlacePanels that the whole set
// must be made. Deleting a null pointer does nothing, so a record without panels may be passed.
void TDocumentBandSet::FreePanels(TDocumentBand &band) {
  delete band.CaptionPanel;
  delete band.Resizer;
  delete band.BandPanel;
  band.CaptionPanel = nullptr;
  band.Resizer = nullptr;
  band.BandPanel = nullptr;
}

// Builds a new list on each call: 25 records for a report, 26 for a form. The pointers lead to
// this object's members and to the groups it owns, so they hold as long as those do.
std::vector<TDocumentBand *> TDocumentBandSet::AllBands() {
  std::vector<TDocumentBand *> bands{&DocumentHeaderBand, &PageHeaderBand};
  for (int level = 9; level >= 0; --level)
    bands.push_back(&Groups[size_t(level)]->Header);
  bands.push_back(&DetailBand);
  if (FForm)
    bands.push_back(&EditBand);
  for (int level = 0; level <= 9; ++level)
    bands.push_back(&Groups[size_t(level)]->Footer);
  bands.push_back(&PageFooterBand);
  bands.push_back(&DocumentFooterBand);
  return bands;
}

// More than a query: it also clears Band, the panels and possibly CurrentBand for controls that
// have left the window. Before a window is known, nothing is checked. It does not ask IsShown, so
// a band whose flag was just turned off stays listed until RearrangeBands deletes its control.
std::vector<TDocumentBand *> TDocumentBandSet::ShownBands() {
  std::vector<TDocumentBand *> bands;
  for (TDocumentBand *band : AllBands()) {
    if (band->Band && FWindow) {
      // Compared by address only: a deleted band is never touched.
      const auto &children = FWindow->Children();
      if (std::find(children.begin(), children.end(), static_cast<controls::TBRControl *>(band->Band)) ==
          children.end()) {
        // The pointer is reset without SetActive(false), because the control may no longer exist.
        if (CurrentBand == band->Band)
          CurrentBand = nullptr;
        band->Band = nullptr;
        FreePanels(*band);
      }
    }
    if (band->Band && IsVisible(*band))
      bands.push_back(band);
  }
  return bands;
}

bool TDocumentBandSet::IsVisible(const TDocumentBand &band) const { return &band != &EditBand || ShowEditBand; }

// Records are told apart by address, so pass this set's own records; a copy matches none of them
// and gets false.
bool TDocumentBandSet::IsShown(const TDocumentBand &band) const {
  if (&band == &DetailBand)
    return true;
  if (&band == &EditBand)
    return FForm && EditableList;
  if (&band == &DocumentHeaderBand)
    return ShowDocumentHeader;
  if (&band == &DocumentFooterBand)
    return ShowDocumentFooter;
  if (&band == &PageHeaderBand)
    return ShowPageHeader;
  if (&band == &PageFooterBand)
    return ShowPageFooter;
  for (const auto &group : Groups)
    if (&band == &group->Header || &band == &group->Footer)
      return group->ShowHeaderFooter;
  return false;
}

int TDocumentBandSet::DefaultBandHeight(const TDocumentBand &band) const {
  return &band == &DetailBand && !FForm ? 100 : 60;
}

void TDocumentBandSet::AttachLoadedBands(controls::TBRWinContainer &window) {
  FWindow = &window;
  for (TDocumentBand *band : AllBands()) {
    band->Band = FindBand(window, band->Name);
    // 14 is the length of "DocumentHeader" and of "DocumentFooter", so a suffix carries over: a
    // record named "DocumentHeader2" would also be sought as "ReportHeader2". The older name is
    // tried only when the current one finds nothing.
    if (!band->Band && band->Name.rfind("DocumentHeader", 0) == 0)
      band->Band = FindBand(window, "ReportHeader" + band->Name.substr(14));
    if (!band->Band && band->Name.rfind("DocumentFooter", 0) == 0)
      band->Band = FindBand(window, "ReportFooter" + band->Name.substr(14));
    if (band->Band) {
      // An older name takes the current one.
      band->Band->SetName(band->Name);
      // The record decides the type, whatever the control was read with.
      band->Band->SetBandTypeValue(band->Kind);
    }
  }
  // Finding a band can only turn a flag on. A flag already set stays set without a band, and
  // RearrangeBands then creates the missing control.
  ShowDocumentHeader = ShowDocumentHeader || DocumentHeaderBand.Band;
  ShowDocumentFooter = ShowDocumentFooter || DocumentFooterBand.Band;
  ShowPageHeader = ShowPageHeader || PageHeaderBand.Band;
  ShowPageFooter = ShowPageFooter || PageFooterBand.Band;
  for (auto &group : Groups)
    group->ShowHeaderFooter = group->ShowHeaderFooter || group->Header.Band || group->Footer.Band;
  // The old band is not told, and no new one is chosen here; the next RearrangeBands makes the
  // detail band current.
  CurrentBand = nullptr;
}

int32_t TDocumentBandSet::RearrangeBands(controls::TBRWinContainer &window, int32_t width) {
  // Called for its side effect: controls deleted from the window are dropped before the loop below
  // reads or deletes them through their records. The test compares against FWindow, so it runs
  // only for the window the records belong to.
  if (FWindow == &window)
    ShownBands();
  FWindow = &window;
  const int widthPixels = controls::UnitsToPixels(width);
  int top = 0;
  for (TDocumentBand *band : AllBands()) {
    if (!IsShown(*band)) {
      if (band->Band) {
        // Reset before the delete, since SetCurrentBand would otherwise call SetActive on a freed
        // control.
        if (CurrentBand == band->Band)
          CurrentBand = nullptr;
        delete band->Band;
        band->Band = nullptr;
      }
      FreePanels(*band);
      continue;
    }
    if (!band->Band)
      CreateBand(window, *band, widthPixels, DefaultBandHeight(*band));
    controls::TWebBand &control = *band->Band;
    // A band keeps its own height; only its position and width are set. Visible bands 60, 100 and
    // 60 high get tops 0, 60 and 160, and the total of 220 pixels is converted to units once at
    // the end.
    const int height = PixelHeight(control);
    control.SetBounds(0, top, widthPixels, height);
    // A band put away keeps its controls but takes no room.
    const bool visible = IsVisible(*band);
    if (control.IsDesignVisible() != visible)
      control.SetIsDesignVisible(visible);
    // top is not advanced, so the next band gets the same top as the hidden one. A hidden band
    // cannot stay current either.
    if (!visible) {
      if (CurrentBand == &control)
        CurrentBand = nullptr;
      continue;
    }
    top += height;
  }
  // DetailBand.Band is not null here: IsShown is true for the detail band in every case, so the
  // loop has created it if it was missing.
  if (!CurrentBand)
    SetCurrentBand(DetailBand.Band);
  return controls::PixelsToUnits(top);
}

// The unique_ptr frees the control if a setter throws before the release; afterwards the record
// keeps a plain pointer. The band starts at the origin, and RearrangeBands gives it its place in
// the stack.
controls::TWebBand &TDocumentBandSet::CreateBand(controls::TBRWinContainer &window, TDocumentBand &band, int width,
                                                int height) {
  auto created = std::make_unique<controls::Band>(&window);
  created->SetName(band.Name);
  created->SetBandTypeValue(band.Kind);
  created->SetBounds(0, 0, width, height);
  created->SetParentControl(&window);
  band.Band = created.release();
  return *band.Band;
}

void TDocumentBandSet::GatherIntoDetailBand(controls::TBRWinContainer &window) {
  FWindow = &window;
  // The search by name also covers a band that is in the window but not yet attached to its
  // record.
  if (DetailBand.Band || FindBand(window, DetailBand.Name))
    return;
  // Collected first, because giving a control a new parent changes the child list that this loop
  // walks.
  std::vector<controls::TBRControl *> loose;
  for (controls::TBRControl *child : window.Children())
    if (!dynamic_cast<controls::TWebBand *>(child))
      loose.push_back(child);
  // The default height is the lower limit: a form's window 40 pixels high gets a detail band of
  // 60.
  controls::TWebBand &detail =
      CreateBand(window, DetailBand, window.Width(), std::max(window.Height(), DefaultBandHeight(DetailBand)));
  // The band lies at the window's origin: the controls keep their places.
  for (controls::TBRControl *child : loose)
    child->SetParentControl(&detail);
}

// The old band is told before the new one, so it must still exist; code that deletes a band resets
// CurrentBand first. A null band leaves none current, and the check of record->Band keeps a record
// without a band from matching that null.
void TDocumentBandSet::SetCurrentBand(controls::TWebBand *band) {
  if (band == CurrentBand)
    return;
  if (CurrentBand)
    CurrentBand->SetActive(false);
  CurrentBand = band;
  if (band)
    band->SetActive(true);
  // The captions show which band is current.
  for (TDocumentBand *record : AllBands())
    if (record->CaptionPanel)
      record->CaptionPanel->SetActive(record->Band && record->Band == CurrentBand);
}

// Uses the bands as they stand, so call it after RearrangeBands whenever bands, heights or show
// flags have changed. A zoom of 0 or less counts as 1.
void TDocumentBandSet::PlacePanels(double zoom) {
  if (zoom <= 0)
    zoom = 1.0;
  const std::vector<TDocumentBand *> shown = ShownBands();
  for (TDocumentBand *band : AllBands())
    if (std::find(shown.begin(), shown.end(), band) == shown.end())
      FreePanels(*band);
  if (!FPanelOwner)
    FPanelOwner = std::make_unique<component::TComponent>();
  // Heights, places and shown bands run in step, so index i means the same band in all three.
  std::vector<int> heights;
  for (TDocumentBand *band : shown)
    heights.push_back(PixelHeight(*band->Band));
  const std::vector<TBandPanelPlace> places = PlaceBandPanels(heights, zoom);
  for (size_t i = 0; i < shown.size(); ++i) {
    TDocumentBand &band = *shown[i];
    const TBandPanelPlace &place = places[i];
    if (!band.BandPanel) {
      band.BandPanel = new controls::WebBandPanel(FPanelOwner.get());
      band.CaptionPanel = new controls::DocumentCaptionPanel(FPanelOwner.get());
      band.CaptionPanel->SetName(band.Name + "Caption");
      band.Resizer = new controls::DocumentPanelResizer(FPanelOwner.get());
      band.Resizer->SetName(band.Name + "Resizer");
    }
    controls::TWebBandPanel &panel = *band.BandPanel;
    // The links are set on every call, not just for new panels, since AttachLoadedBands can give a
    // record another band control while its panels remain.
    panel.SetBand(band.Band);
    panel.SetCaptionPanel(band.CaptionPanel);
    panel.SetResizer(band.Resizer);
    panel.SetZoomFactor(zoom);
    band.CaptionPanel->SetBand(band.Band);
    band.CaptionPanel->SetDisplayText(band.DisplayText);
    band.CaptionPanel->SetActive(band.Band == CurrentBand);
    band.Resizer->SetBandPanel(&panel);
    const int width = int(std::lround(band.Band->controls::TBRControl::Width() * zoom));
    // Placing the panel over its band leaves the band as it is.
    panel.BeginUpdate();
    panel.SetBounds(0, place.Top, width, place.Height);
    panel.EndUpdate();
    // The caption is laid out lying down: its length along the band goes in as the width and its
    // thickness as the height. CaptionAt therefore measures its vertical reach by Width.
    band.CaptionPanel->SetBounds(-CaptionThickness, place.Top, place.Height, CaptionThickness);
    band.Resizer->SetBounds(-CaptionThickness, place.ResizerTop, CaptionThickness, ResizerHeight);
  }
}

// With a band boundary at 100 the resizer covers y from 98 to 102. Where resizers overlap, as with
// a band of height 0 below another, the upper band is found because the search runs from the top.
TDocumentBand *TDocumentBandSet::ResizerAt(int y) {
  for (TDocumentBand *band : ShownBands())
    if (band->Resizer && y >= band->Resizer->PixelTop() && y < band->Resizer->PixelTop() + ResizerHeight)
      return band;
  return nullptr;
}

// The lower end is excluded, so a y right on the boundary of two captions belongs to the lower
// band.
TDocumentBand *TDocumentBandSet::CaptionAt(int y) {
  for (TDocumentBand *band : ShownBands())
    if (band->CaptionPanel && y >= band->CaptionPanel->PixelTop() &&
        y < band->CaptionPanel->PixelTop() + band->CaptionPanel->TBRWinContainer::Width())
      return band;
  return nullptr;
}

bool TDocumentBandSet::ResizeBandTo(TDocumentBand &band, int height) {
  if (!band.BandPanel || !band.Band || height < 0)
    return false;
  const int before = PixelHeight(*band.Band);
  controls::TWebBandPanel &panel = *band.BandPanel;
  panel.SetBand(band.Band);
  const double zoom = panel.ZoomFactor() > 0 ? panel.ZoomFactor() : 1.0;
  // Unlike in PlacePanels, no BeginUpdate surrounds this call, so the new size reaches the band. A
  // height of 80 at zoom 1.5 makes the panel 120 high.
  panel.SetBounds(panel.PixelLeft(), panel.PixelTop(), panel.TBRWinContainer::Width(),
                  int(std::lround(height * zoom)));
  // The band is measured again instead of comparing with the requested height, so the answer tells
  // what really changed.
  return PixelHeight(*band.Band) != before;
}

// Climbs the design parents and stops at the nearest band. If no record holds that band, the
// answer is nullptr and outer parents are not tried. A parent that is no TBRControl ends the climb
// as well.
TDocumentBand *TDocumentBandSet::FindBandOfControl(const controls::TBRControl *control) {
  for (; control; control = dynamic_cast<const controls::TBRControl *>(control->DesignParent()))
    if (auto *band = dynamic_cast<const controls::TWebBand *>(control)) {
      for (TDocumentBand *record : AllBands())
        if (record->Band == band)
          return record;
      return nullptr;
    }
  return nullptr;
}

// Adds up the heights of the shown bands above. For a band that is not shown the loop runs to its
// end, and the result is the height of the whole stack.
int32_t TDocumentBandSet::BandTop(const TDocumentBand &band) {
  int top = 0;
  for (TDocumentBand *record : ShownBands()) {
    if (record == &band)
      break;
    top += PixelHeight(*record->Band);
  }
  return controls::PixelsToUnits(top);
}

TDocumentBand *TDocumentBandSet::EdgeBand(bool top) {
  const std::vector<TDocumentBand *> shown = ShownBands();
  if (shown.empty())
    return nullptr;
  return top ? shown.front() : shown.back();
}

void TDocumentBandSet::ResizeBand(TDocumentBand &band, int delta) {
  if (!band.Band)
    return;
  // delta is in pixels, so the bounds are read through the TBRControl base, as PixelHeight does. A
  // height of 60 with delta -80 ends at 0.
  controls::TBRControl &control = *band.Band;
  control.SetBounds(control.Left(), control.Top(), control.Width(), std::max(0, control.Height() + delta));
}

// EditableList is not written, so it has to be set apart from these settings.
void TDocumentBandSet::SaveSettings(foundation::TXMLIniFile &file) const {
  DetailBand.SaveTo("DetailsBand", file);
  for (const auto &group : Groups)
    group->SaveTo(file);
  file.WriteBool("DocumentHeaderFooter", "ShowDocumentHeader", ShowDocumentHeader);
  file.WriteBool("DocumentHeaderFooter", "ShowDocumentFooter", ShowDocumentFooter);
  file.WriteBool("PageHeaderFooter", "ShowPageHeader", ShowPageHeader);
  file.WriteBool("PageHeaderFooter", "ShowPageFooter", ShowPageFooter);
  if (FForm)
    file.WriteBool("DocumentEditBand", "ShowEditBand", ShowEditBand);
}

// Changes only records and flags; the band controls follow at the next RearrangeBands.
void TDocumentBandSet::LoadSettings(foundation::TXMLIniFile &file) {
  for (auto &group : Groups)
    group->LoadFrom(file);
  ShowDocumentHeader = file.ReadBool("DocumentHeaderFooter", "ShowDocumentHeader", ShowDocumentHeader);
  ShowDocumentFooter = file.ReadBool("DocumentHeaderFooter", "ShowDocumentFooter", ShowDocumentFooter);
  ShowPageHeader = file.ReadBool("PageHeaderFooter", "ShowPageHeader", ShowPageHeader);
  ShowPageFooter = file.ReadBool("PageHeaderFooter", "ShowPageFooter", ShowPageFooter);
  if (FForm)
    ShowEditBand = file.ReadBool("DocumentEditBand", "ShowEditBand", ShowEditBand);
}

namespace {

// A detail control's class and the class that edits its field.
struct TEditorOfClass {
  const char *Shown;
  const char *Editor;
};
// The first row whose Shown name matches wins, so a class should appear on the left only once. The
// right-hand names are returned as spelled here.
constexpr TEditorOfClass EditorsOfClasses[] = {
    {"TextLabel", "TextEdit"},       {"TextEdit", "TextEdit"},         {"MaskEdit", "MaskEdit"},
    {"CheckBox", "CheckBox"},        {"OptionButton", "OptionButton"}, {"ComboBox", "ComboBox"},
    {"ListBox", "ListBox"},          {"DateTimeEdit", "DateTimeEdit"},
};

} // namespace

// Case does not matter for className: "textlabel" also gives "TextEdit". EditControlsFor takes the
// empty result as a sign to skip the control.
std::string EditControlClass(const std::string &className) {
  for (const TEditorOfClass &each : EditorsOfClasses)
    if (rtl::SameText(each.Shown, className))
      return each.Editor;
  return {};
}

// Covers the detail band's direct children only. A "TextLabel" bound to "City" at 10, 20 and sized
// 80 by 15 yields the plan "TextEdit", "City", 10, 20, 80, 15.
std::vector<TEditControlPlan> EditControlsFor(const controls::TWebBand &detail) {
  std::vector<TEditControlPlan> plans;
  const component::TClassRegistry &registry = component::TClassRegistry::Instance();
  for (const controls::TBRControl *control : detail.Children()) {
    const component::TClassInfo *info = registry.ClassOf(*control);
    const component::TPropertyInfo *field = info ? info->FindProperty("DataField") : nullptr;
    // The kind is checked because std::get throws when the value holds another type. Passing this
    // test also means info is not null, which the call of info->Name() below needs.
    if (!field || field->Kind != component::TPropertyKind::pkString || !field->Get)
      continue;
    const std::string dataField = std::get<std::string>(field->Get(*control));
    const std::string editor = EditControlClass(info->Name());
    if (dataField.empty() || editor.empty())
      continue;
    // The values follow the member order of TEditControlPlan, so reordering its fields means
    // changing this line too.
    plans.push_back({editor, dataField, control->Left(), control->Top(), control->Width(), control->Height()});
  }
  return plans;
}

} // namespace bravel::designers
