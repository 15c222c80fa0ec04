// The band, caption and resizer panels of the document designer.
#include "controls/BandPanel.h"

#include "controls/Cursors.h"
#include "controls/LengthUnits.h"
#include "controls/Registration.h"
#include "controls/Startup.h"
#include "controls/WebControlFactory.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>

namespace bravel::controls {

using namespace component;

namespace {

// Builds the panels that frame a band on the design surface and registers them. EnsureBandPanel
// puts a band into a hosting panel; from then on size changes flow from the panel through Realign
// to the band, divided by the zoom. The caption panel repaints itself and the window around the
// band's panel when its active state changes, while the resizer numbers its own name and can drop
// one bounds change. Registration enters the classes first and then pairs them with the node
// constants below, because the pairing looks each class up by name.
const TDFMObjectClass CaptionPanelObject =
    DFMObjectClass<TWebDocumentCaptionPanelObject>("TWebDocumentCaptionPanelObject");
const TDFMObjectClass ReportCaptionPanelObject =
    DFMObjectClass<TWebReportCaptionPanelObject>("TWebReportCaptionPanelObject");
const TDFMObjectClass ResizerObject = DFMObjectClass<TWebDocumentPanelResizerObject>("TWebDocumentPanelResizerObject");
const TDFMObjectClass ReportResizerObject =
    DFMObjectClass<TWebReportPanelResizerObject>("TWebReportPanelResizerObject");
const TDFMObjectClass BandPanelObject = DFMObjectClass<TWebBandPanelObject>("TWebBandPanelObject");

// The panel's pixel size kept, its position and height changed.
void SetPixelHeight(TBRCustomPanel &panel, int height) {
  panel.SetBounds(panel.PixelLeft(), panel.PixelTop(), panel.TBRWinContainer::Width(), height);
}

} // namespace

// --- caption panel

TWebDocumentCaptionPanel::TWebDocumentCaptionPanel(TComponent *owner) : TBRCustomPanel(owner) {
  SetPanelBorderWidth(PixelsToUnits(1));
  SetPanelBorderStyle(THTMLBorderStyle::bsOutSet);
  SetPanelBorderColor(clBtnFace);
  SetColor(clBtnFace);
  // The border grew the panel outward: the panel starts at the origin.
  SetBounds(0, 0, TBRWinContainer::Width(), 18);
}

void TWebDocumentCaptionPanel::SetDisplayText(const std::string &value) {
  if (value == FDisplayText)
    return;
  FDisplayText = value;
  Invalidate();
}

void TWebDocumentCaptionPanel::SetActive(bool value) {
  if (value == FActive)
    return;
  FActive = value;
  Invalidate();
  // The window that holds the band's panel shows the active band's frame.
  TBRWinContainer *host = nullptr;
  // Without a band, or with a band whose design parent is not a band panel, the cast leaves panel
  // null and only the caption itself is repainted.
  if (auto *panel = FBand ? dynamic_cast<TWebBandPanel *>(FBand->DesignParent()) : nullptr)
    host = panel->ParentWindow();
  if (host)
    host->InvalidateRect(TRect{0, 0, host->Width(), host->Height()});
}

int TWebDocumentCaptionPanel::KindImageIndex() const {
  if (!FBand)
    return -1;
  switch (FBand->BandTypeValue()) {
  case btDocumentHeader:
  case btDocumentFooter:
    return 10;
  case btPageHeader:
  case btPageFooter:
    return 9;
  default:
    return 8;
  }
}

// --- resizer

TWebDocumentPanelResizer::TWebDocumentPanelResizer(TComponent *owner) : TBRCustomPanel(owner) {
  // This reaches the SetBounds override below. The field initialisers have already run, so the
  // skip flag is false and the height is applied.
  SetPixelHeight(*this, 5);
  SetColor(clBtnFace);
}

void TWebDocumentPanelResizer::SetName(const std::string &newName) {
  // The name rules store a checked name through SetName again, marked "@".
  if (!newName.empty() && newName.front() == '@')
    return TBRCustomPanel::SetName(newName);
  const TComponent *owner = Owner();
  // The loop ends at the first free number. With Bar1 and Bar2 in the owner, "Bar" becomes Bar3;
  // without an owner nothing is taken and it becomes Bar1.
  for (int number = 1;; ++number) {
    const std::string candidate = newName + std::to_string(number);
    bool taken = false;
    if (owner)
      for (int i = 0; i < owner->ComponentCount() && !taken; ++i) {
        const TComponent *other = owner->Components(i);
        // Names are compared without regard to case, and the resizer itself is left out so that
        // its present name does not block it.
        taken = other != this && rtl::SameText(other->Name(), candidate);
      }
    if (!taken) {
      TBRCustomPanel::SetName(candidate);
      return;
    }
  }
}

void TWebDocumentPanelResizer::SetBounds(int left, int top, int width, int height) {
  // The designer is asked only when the flag and a band panel are both set. If it answers true,
  // the bounds are applied and the flag stays set for a later call.
  if (FSkipNextBounds && FBandPanel && !DesignerQueries().DesignerMovesResizer()) {
    FSkipNextBounds = false;
    return;
  }
  TBRCustomPanel::SetBounds(left, top, width, height);
}

int TWebDocumentPanelResizer::Cursor() const { return crSizeNS; }

// --- band panel

TWebBandPanel::TWebBandPanel(TComponent *owner) : TBRCustomPanel(owner) { SetPixelHeight(*this, 60); }

// Carries a new panel size over to the band. It does nothing while updates are held or before
// SetBand has given the panel a band.
void TWebBandPanel::Realign(int newWidth, int newHeight, int oldWidth, int oldHeight) {
  if (FUpdateCount > 0 || !FBand)
    return;
  TBRControl &band = *FBand;
  // A band that stays in the design's window (the panel only shows where
  // it lies) keeps its place there.
  const bool inside = band.DesignParent() == this;
  // Inside the panel the band sits at the origin; elsewhere its own position is passed back
  // unchanged.
  const int left = inside ? 0 : band.Left(), top = inside ? 0 : band.Top();
  // With no size change the band keeps its exact size instead of one computed from the panel. At
  // zoom 0.5 a band 101 wide could not be recovered: a panel of 50 gives 100 and one of 51 gives
  // 102.
  if (newWidth == oldWidth && newHeight == oldHeight) {
    band.SetBounds(left, top, band.Width(), band.Height());
    return;
  }
  // A zoom of zero or less counts as 1, which keeps the divisions below valid. At zoom 1.5 a panel
  // of 300 by 90 gives a band of 200 by 60.
  const double zoom = ZoomFactor() > 0 ? ZoomFactor() : 1.0;
  band.SetBounds(left, top, int(std::nearbyint(newWidth / zoom)), int(std::nearbyint(newHeight / zoom)));
}

TWebBandPanel *EnsureBandPanel(TWebBand &band) {
  // A band that already sits in a panel gets that one back, with the link from panel to band set
  // again, so repeated calls do not stack panels.
  if (auto *panel = dynamic_cast<TWebBandPanel *>(band.DesignParent())) {
    panel->SetBand(&band);
    return panel;
  }
  auto *panel = new WebBandPanel(band.Owner());
  // Read before the band is moved into the panel, so that the panel takes the place the band had
  // in its old parent.
  const TRect bounds = band.TBRControl::BoundsRect();
  // Realign does nothing while this count is above 0. Each BeginUpdate needs its EndUpdate, or
  // later resizing of the panel would no longer reach the band.
  panel->BeginUpdate();
  panel->SetBounds(bounds.Left, bounds.Top, RectWidth(bounds), RectHeight(bounds));
  panel->EndUpdate();
  panel->SetBand(&band);
  band.SetParentControl(panel);
  // An owner that is not a window container makes the cast null, and null is what is passed on.
  panel->SetParentWindow(dynamic_cast<TBRWinContainer *>(band.Owner()));
  return panel;
}

namespace {

// The panels' entries in the control registry, for the form description's
// node classes only (no document kind offers them); entered again when the
// registry was freed and made anew since the classes were registered.
void RegisterBandPanelNodes() {
  const TClassRegistry &registry = TClassRegistry::Instance();
  const struct {
    const char *Class;
    const TDFMObjectClass *Node;
  } nodes[] = {
      {"DocumentCaptionPanel", &CaptionPanelObject}, {"ReportCaptionPanel", &ReportCaptionPanelObject},
      {"DocumentPanelResizer", &ResizerObject},     {"ReportPanelResizer", &ReportResizerObject},
      {"WebBandPanel", &BandPanelObject},
  };
  for (const auto &node : nodes) {
    // The result is dereferenced without a test, so all five classes must be in the class registry
    // before this runs.
    const TClassInfo &cls = *registry.FindClass(node.Class);
    if (!WebControlFactory().FindByClass(cls))
      WebControlFactory().RegisterControl(cls, node.Node, false, false, 0);
  }
}

} // namespace

void RegisterBandPanelClasses() {
  RegisterCustomPanelClass();
  RegisterBandClasses();
  TClassRegistry &registry = TClassRegistry::Instance();
  // This one name stands for the whole set: when it is found, no class is registered again and
  // only the control entries are filled in.
  if (registry.FindClass("TWebBandPanel")) {
    RegisterBandPanelNodes();
    return;
  }
  const TClassInfo *base = registry.FindClass("TBRCustomPanel");
  // The null pointer passed as tag carries nothing but its type. The inner function captures
  // nothing and creates an object of that type for the given owner.
  const auto make = [](auto *tag) {
    using T = std::remove_pointer_t<decltype(tag)>;
    return [](TComponent *owner) -> TPersistent * { return new T(owner); };
  };
  // The base classes are entered with a null factory; the published class derived from each gets
  // the factory from make.
  TClassInfo &caption = registry.Register<TWebDocumentCaptionPanel>("TWebDocumentCaptionPanel", base, nullptr);
  AddProperty(caption, "DisplayText", TPropertyKind::pkString, &TWebDocumentCaptionPanel::DisplayText,
              &TWebDocumentCaptionPanel::SetDisplayText);
  AddProperty(caption, "Active", TPropertyKind::pkBoolean, &TWebDocumentCaptionPanel::Active,
              &TWebDocumentCaptionPanel::SetActive);
  registry.Register<DocumentCaptionPanel>(
      "DocumentCaptionPanel", &caption, make(static_cast<DocumentCaptionPanel *>(nullptr)));
  TClassInfo &reportCaptionBase = registry.Register<TWebReportCaptionPanel>("TWebReportCaptionPanel", &caption, nullptr);
  registry.Register<ReportCaptionPanel>(
      "ReportCaptionPanel", &reportCaptionBase, make(static_cast<ReportCaptionPanel *>(nullptr)));
  TClassInfo &bandPanelBase = registry.Register<TWebBandPanel>("TWebBandPanel", base, nullptr);
  registry.Register<WebBandPanel>("WebBandPanel", &bandPanelBase, make(static_cast<WebBandPanel *>(nullptr)));
  TClassInfo &resizer = registry.Register<TWebDocumentPanelResizer>("TWebDocumentPanelResizer", base, nullptr);
  registry.Register<DocumentPanelResizer>(
      "DocumentPanelResizer", &resizer, make(static_cast<DocumentPanelResizer *>(nullptr)));
  TClassInfo &reportResizerBase =
      registry.Register<TWebReportPanelResizer>("TWebReportPanelResizer", &resizer, nullptr);
  registry.Register<ReportPanelResizer>(
      "ReportPanelResizer", &reportResizerBase, make(static_cast<ReportPanelResizer *>(nullptr)));
  HideProperties("TWebDocumentPanelResizer", {"Cursor", "Height", "Top", "Left", "Width", "Name"});
  for (const char *panel : {"TWebDocumentCaptionPanel", "TWebBandPanel"})
    HideProperties(panel, {"Height", "Cursor", "Width", "DisplayText", "Left", "Top", "Name"});
  // Comes last because it needs the published classes entered above.
  RegisterBandPanelNodes();
}

} // namespace bravel::controls
