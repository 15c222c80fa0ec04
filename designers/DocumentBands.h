// The designer's records of a form's or report's bands and grouping levels:
// names, display texts, the controls that show a band on the surface, and
// the group settings kept in the item's settings file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/WebControl.h"

namespace bravel::component {
class TComponent;
}

namespace bravel::foundation {
class TXMLIniFile;
}

namespace bravel::controls {
class TWebDocumentCaptionPanel;
class TWebBandPanel;
class TWebDocumentPanelResizer;
class TWebBand;
class TBRControl;
class TBRWinContainer;
} // namespace bravel::controls

namespace bravel::designers {

// The controls are the design surface's, never owned here.
class TDocumentBand {
public:
  TDocumentBand(controls::TBandType kind, std::string displayText, std::string name);

  // No band (nor band panel), or its band holds no controls.
  bool IsEmpty() const;
  // Name, display text and the controls; not the kind.
  void CopyFrom(const TDocumentBand &other);
  // Keys "Name" and "DisplayText" of the section.
  void SaveTo(const std::string &section, foundation::TXMLIniFile &file) const;
  // The same keys; the current values are the defaults.
  void LoadFrom(const std::string &section, foundation::TXMLIniFile &file);

  controls::TBandType Kind;
  std::string Name;
  std::string DisplayText;
  controls::TWebDocumentCaptionPanel *CaptionPanel = nullptr;
  controls::TWebBandPanel *BandPanel = nullptr;
  controls::TWebDocumentPanelResizer *Resizer = nullptr;
  // The band control on the design surface, when the band is shown.
  controls::TWebBand *Band = nullptr;
};

// The panels of a shown band beside and over the design's window, in the
// surface's pixels at the zoom: the band panel covers the band (Top,
// Height); the caption panel, as long as the band and CaptionThickness
// across, stands left of it; the resizer, ResizerHeight high, lies across
// the band's lower boundary, two pixels above it and three below.
struct TBandPanelPlace {
  int Top = 0;
  int Height = 0;
  int ResizerTop = 0;
  bool operator==(const TBandPanelPlace &) const = default;
};
inline constexpr int CaptionThickness = 18;
inline constexpr int ResizerHeight = 5;
// The places of bands of the given heights (pixels at zoom 1) stacked from
// the top: each boundary is the rounded sum of the heights above it, so
// that the places never drift from the bands at any zoom.
std::vector<TBandPanelPlace> PlaceBandPanels(const std::vector<int> &heights, double zoom);
// What a drag of a band's resizer (or of the surface's edge) by delta
// pixels changes the band's height by: nothing for 0; a shrink only while
// the band has a height, and at most half of it (rounded) when it would
// fall below nothing; any growth.
int ClampBandHeightDelta(int height, int delta);

// The band kinds of a grouping level: levels 1 to 9 their own, any other
// number those of level 0.
controls::TBandType GroupHeaderKind(int32_t number);
controls::TBandType GroupFooterKind(int32_t number);

// One grouping level (0 next to the detail band, 9 outermost).
class TDocumentGroup {
public:
  explicit TDocumentGroup(int32_t number);

  // The bands' display texts follow: text + " Header", text + " Footer".
  void SetDataField(const std::string &text);
  void CopyFrom(const TDocumentGroup &other);
  std::unique_ptr<TDocumentGroup> Clone() const;
  // Section "DocumentGroup" + number with its "Header" and "Footer"
  // sections, erased first so that older keys do not survive.
  void SaveTo(foundation::TXMLIniFile &file) const;
  // Nothing without the section. The display texts follow the stored data
  // field; older files kept "ShowHeader" and "ShowFooter" apart: either
  // shows both bands.
  void LoadFrom(foundation::TXMLIniFile &file);

  int32_t Number;
  TDocumentBand Header;
  TDocumentBand Footer;
  uint8_t SortStyle = 0;
  bool ShowHeaderFooter = false;
  uint8_t KeepTogether = 0;
  std::string DataField;
};

// The bands of a report's or form's design, stacked top to bottom in the
// design's window: document header, page header, group headers 9 to 0,
// detail, a form's edit band, group footers 0 to 9, page footer, document
// footer. Shown bands have a band control (Band) in the window at the
// window's width; hidden ones have none. A form's edit band exists while
// the form is an editable list and keeps its controls while it is put
// away (not visible): it then takes no room in the stack. Lengths in
// micrometres (whole pixels, as the bands keep them). Main thread.
class TDocumentBandSet {
public:
  // A report's bands: "Detail" ("Details"), "DocumentHeader" ("Report
  // Header"), "DocumentFooter" ("Report Footer"), "PageHeader" ("Page
  // Header"), "PageFooter" ("Page Footer"); page header and footer shown.
  // A form's: "Detail" ("Details"), "EditBand" ("Edit Band"),
  // "DocumentHeader" ("Header"), "DocumentFooter" ("Footer"), the page's
  // bands never shown; header and footer off.
  explicit TDocumentBandSet(bool form = false);

  bool IsForm() const { return FForm; }

  // Every record in band order, shown or not (the edit band a form's only).
  std::vector<TDocumentBand *> AllBands();
  // The records with a band control that is visible, in band order. A
  // band control that is no longer in the window (deleted) is let go
  // first.
  std::vector<TDocumentBand *> ShownBands();
  // Whether the record's band belongs on the surface.
  bool IsShown(const TDocumentBand &band) const;
  // Whether a shown band takes its room in the stack: all but a form's
  // edit band while it is put away.
  bool IsVisible(const TDocumentBand &band) const;
  // The height of a new band in pixels: 100 for a report's detail band,
  // else 60.
  int DefaultBandHeight(const TDocumentBand &band) const;

  // After a design was read: each record takes the band control of its
  // name (an older design's "ReportHeader" and "ReportFooter" stand for the
  // document's); a band found shows its header or footer pair or group.
  void AttachLoadedBands(controls::TBRWinContainer &window);
  // Creates the shown bands that have no band control (empty, at their
  // default height) and frees the hidden ones with their controls, then
  // stacks the bands from the top at width (µm). Answers the height of the
  // stack (µm). The detail band becomes current when none is.
  int32_t RearrangeBands(controls::TBRWinContainer &window, int32_t width);
  // A design kept without bands (its controls right in the window): the
  // detail band is made as high as the window and takes every control
  // that is no band, at the same place. Nothing when the window already
  // holds a detail band.
  void GatherIntoDetailBand(controls::TBRWinContainer &window);
  // Tells the previous current band it no longer is and the new one that
  // it is (its caption shows it).
  void SetCurrentBand(controls::TWebBand *band);
  // The record whose band holds control (itself a band or inside one);
  // nullptr for a control in no band.
  TDocumentBand *FindBandOfControl(const controls::TBRControl *control);
  // The band's top in the stack (µm).
  int32_t BandTop(const TDocumentBand &band);
  // The band a drag of the stack's top (or bottom) edge resizes: the first
  // (or last) shown band; nullptr when none.
  TDocumentBand *EdgeBand(bool top);
  // Changes the band's height by delta pixels without letting it fall
  // below 0; the caller stacks the bands again.
  static void ResizeBand(TDocumentBand &band, int delta);

  // Gives each shown band its caption panel ("Name"Caption, the band's
  // display text, active while the band is current), band panel (holding
  // the band at the zoom) and resizer ("Name"Resizer and a number), made
  // when missing, and places them (PlaceBandPanels); the panels of bands
  // no longer shown are freed. The panels are the designer's: never in
  // the design nor written with it.
  void PlacePanels(double zoom);
  // The shown band whose resizer holds y (the surface's pixels at the
  // zoom of the last PlacePanels); nullptr when none.
  TDocumentBand *ResizerAt(int y);
  // The shown band whose caption panel holds y (likewise).
  TDocumentBand *CaptionAt(int y);
  // Makes the band height pixels high (at zoom 1) through its band panel:
  // the panel takes the height at the zoom and gives it to the band. False
  // without a panel or when nothing changed; the caller stacks the bands
  // again.
  bool ResizeBandTo(TDocumentBand &band, int height);

  // The sections "DetailsBand", "DocumentGroup0".."DocumentGroup9" (with
  // their header and footer sections), "DocumentHeaderFooter" and
  // "PageHeaderFooter"; a form's also "DocumentEditBand".
  void SaveSettings(foundation::TXMLIniFile &file) const;
  // The groups and the show flags (the current values as defaults).
  void LoadSettings(foundation::TXMLIniFile &file);

  TDocumentBand DetailBand, EditBand, DocumentHeaderBand, DocumentFooterBand, PageHeaderBand, PageFooterBand;
  std::array<std::unique_ptr<TDocumentGroup>, 10> Groups;
  bool ShowDocumentHeader = false, ShowDocumentFooter = false, ShowPageHeader = true, ShowPageFooter = true;
  // A form's edit band: it exists while the form is an editable list and
  // is visible while ShowEditBand.
  bool EditableList = false, ShowEditBand = false;
  controls::TWebBand *CurrentBand = nullptr;

  ~TDocumentBandSet();
  TDocumentBandSet(const TDocumentBandSet &) = delete;
  TDocumentBandSet &operator=(const TDocumentBandSet &) = delete;

private:
  controls::TWebBand &CreateBand(controls::TBRWinContainer &window, TDocumentBand &band, int width, int height);
  static void FreePanels(TDocumentBand &band);
  bool FForm;
  // Owns the band, caption and resizer panels.
  std::unique_ptr<component::TComponent> FPanelOwner;
  // The window the bands were last attached to or stacked in.
  controls::TBRWinContainer *FWindow = nullptr;
};

// One control of a form's edit band, made for a data-bound control of its
// detail band: the run-time class, the data field and the bounds (pixels,
// in the band) of the detail control.
struct TEditControlPlan {
  std::string ClassName;
  std::string DataField;
  int Left = 0, Top = 0, Width = 0, Height = 0;
};

// The run-time class that edits what a detail band's control shows: a
// label or an edit gives "TextEdit", a masked edit "MaskEdit"; check boxes,
// option buttons, combo boxes, list boxes and date-time edits are their own
// editors; any other class gives none (empty).
std::string EditControlClass(const std::string &className);

// The edit controls of the detail band's controls that show a data field
// (a non-empty "DataField"), in child order, where the detail controls lie.
std::vector<TEditControlPlan> EditControlsFor(const controls::TWebBand &detail);

} // namespace bravel::designers
