// The panels a document designer stacks for every band: the caption panel
// with the band's name and kind, the band panel that hosts the band at the
// document's zoom, and the resizer below it. They belong to the designer:
// no code is ever written for them.
#pragma once

#include "controls/Band.h"
#include "controls/CustomPanel.h"
#include "controls/DFMObject.h"

#include <functional>
#include <string>

namespace bravel::controls {

class TWebBandPanel;

// The band's caption: 18 pixels high, an outset border of 1 pixel in the
// button face colour. Active while the user works in its band.
class TWebDocumentCaptionPanel : public TBRCustomPanel {
public:
  explicit TWebDocumentCaptionPanel(component::TComponent *owner = nullptr);
  const std::string &DisplayText() const { return FDisplayText; }
  void SetDisplayText(const std::string &value);
  bool Active() const { return FActive; }
  // Repaints the panel and the window that holds its band.
  void SetActive(bool value);
  TWebBand *Band() const { return FBand; }
  void SetBand(TWebBand *band) { FBand = band; }
  // The band-kind picture of the small images: 10 for the document's
  // header and footer, 9 for the page's, 8 for every other band; -1
  // without a band.
  int KindImageIndex() const;

private:
  std::string FDisplayText;
  bool FActive = false;
  TWebBand *FBand = nullptr;
};
class DocumentCaptionPanel : public TWebDocumentCaptionPanel {
public:
  using TWebDocumentCaptionPanel::TWebDocumentCaptionPanel;
};
class TWebReportCaptionPanel : public TWebDocumentCaptionPanel {
public:
  using TWebDocumentCaptionPanel::TWebDocumentCaptionPanel;
};
class ReportCaptionPanel : public TWebReportCaptionPanel {
public:
  using TWebReportCaptionPanel::TWebReportCaptionPanel;
};

// The thin bar below a band panel that the user drags to change the band's
// height: 5 pixels, button face, the north-south sizing cursor.
class TWebDocumentPanelResizer : public TBRCustomPanel {
public:
  explicit TWebDocumentPanelResizer(component::TComponent *owner = nullptr);
  // The name and the first number from 1 that no other component of the
  // owner has with it (a number is always added).
  void SetName(const std::string &newName) override;
  // Dropped once when the skip flag is set with a band panel and the
  // designer's state query answers false; the flag is then cleared.
  void SetBounds(int left, int top, int width, int height) override;
  int Cursor() const;
  TWebBandPanel *BandPanel() const { return FBandPanel; }
  void SetBandPanel(TWebBandPanel *panel) { FBandPanel = panel; }
  TBRWinContainer *ScrollPanel() const { return FScrollPanel; }
  void SetScrollPanel(TBRWinContainer *panel) { FScrollPanel = panel; }
  // The designer sets it when the user acts on a resizer that is the only
  // selected control.
  bool SkipNextBounds() const { return FSkipNextBounds; }
  void SetSkipNextBounds(bool value) { FSkipNextBounds = value; }

private:
  TWebBandPanel *FBandPanel = nullptr;
  TBRWinContainer *FScrollPanel = nullptr;
  bool FSkipNextBounds = false;
};
class DocumentPanelResizer : public TWebDocumentPanelResizer {
public:
  using TWebDocumentPanelResizer::TWebDocumentPanelResizer;
};
class TWebReportPanelResizer : public TWebDocumentPanelResizer {
public:
  using TWebDocumentPanelResizer::TWebDocumentPanelResizer;
};
class ReportPanelResizer : public TWebReportPanelResizer {
public:
  using TWebReportPanelResizer::TWebReportPanelResizer;
};

// The window that hosts one band at the document's zoom: 60 pixels high
// by default. Resizing it gives the band the panel's size at zoom 1 unless
// updates are held; a band that stays in the design's window (the document
// designer shows it there) keeps its place.
class TWebBandPanel : public TBRCustomPanel {
public:
  explicit TWebBandPanel(component::TComponent *owner = nullptr);
  TWebBand *Band() const { return FBand; }
  void SetBand(TWebBand *band) { FBand = band; }
  TWebDocumentPanelResizer *Resizer() const { return FResizer; }
  void SetResizer(TWebDocumentPanelResizer *resizer) { FResizer = resizer; }
  TWebDocumentCaptionPanel *CaptionPanel() const { return FCaptionPanel; }
  void SetCaptionPanel(TWebDocumentCaptionPanel *panel) { FCaptionPanel = panel; }
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate() { --FUpdateCount; }
  int UpdateCount() const { return FUpdateCount; }
  void Realign(int newWidth, int newHeight, int oldWidth, int oldHeight) override;

private:
  TWebBand *FBand = nullptr;
  TWebDocumentPanelResizer *FResizer = nullptr;
  TWebDocumentCaptionPanel *FCaptionPanel = nullptr;
  int FUpdateCount = 0;
};
class WebBandPanel : public TWebBandPanel {
public:
  using TWebBandPanel::TWebBandPanel;
};

// The band's panel: the one it sits in, else a new panel of the band's
// owner with the band's bounds, holding the band, in the owner's window.
TWebBandPanel *EnsureBandPanel(TWebBand &band);


// Nodes of the panels: no field in the document class and not written as
// controls.
class TWebBandGenericBandObject : public TDFMObject {
public:
  bool GetsField() const override { return false; }
  bool WrittenAsControl() const override { return false; }
};
class TWebDocumentCaptionPanelObject : public TWebBandGenericBandObject {};
class TWebReportCaptionPanelObject : public TWebBandGenericBandObject {};
class TWebDocumentPanelResizerObject : public TWebBandGenericBandObject {};
class TWebReportPanelResizerObject : public TWebBandGenericBandObject {};
class TWebBandPanelObject : public TWebBandGenericBandObject {};

// Registers the panel classes and their inspector filters. Part of
// start-up; repeating it does nothing.
void RegisterBandPanelClasses();

} // namespace bravel::controls
