// The popup window (run-time class PopupWindow): a header (a caption label
// and a close button, PopupHeader) above a content container
// (PopupWindowContainer) the developer drops controls into; at run time it
// shows as a window over the page.
#pragma once

#include "controls/DFMObject.h"
#include "controls/Panel.h"
#include "controls/WebControl.h"

namespace bravel::controls {

// The header's and the window's effect: resizeable unless its popup
// container keeps a fixed size; the margins its transforms produce reach
// beyond the control only while it is resizeable.
class TPopupContainerImageEffect : public TPrettyContainerImageEffect {
public:
  using TPrettyContainerImageEffect::TPrettyContainerImageEffect;
  bool IsResizeable() const;
  themes::raster::TRect GetClientMargins() const override;
  // Whether any of those margins is above 0.
  bool UsesClientMargins() const;
  void FollowControl() override;
};

// The common base of the header and the window: no run-time states.
class TPopupContainer : public TCompositeControl {
public:
  explicit TPopupContainer(component::TComponent *owner);
  bool FixedSize() const { return FFixedSize; }
  std::vector<std::string> GetRuntimeStates() const override { return {}; }
  TBRControlImageEffect *CreateImageEffect() override { return new TPopupContainerImageEffect(this); }
  void SetDefaultThemedValues() override;

protected:
  // The control's rectangle less its border on the bordered sides.
  TRect InnerRect() const;

private:
  bool FFixedSize = false;
};

// Main thread.
class TInplaceHeader : public TPopupContainer {
public:
  explicit TInplaceHeader(component::TComponent *owner);
  TBRControl *LabelPart() const { return LivePart(FLabel); }
  TBRControl *ButtonPart() const { return LivePart(FButton); }
  // The header's caption is its label's.
  std::string GetCaption() const override;
  void SetCaption(const std::string &value) override;

protected:
  void ArrangeParts() override;

private:
  TBRControl *FLabel = nullptr;
  TBRControl *FButton = nullptr;
};
class PopupHeader : public TInplaceHeader {
public:
  using TInplaceHeader::TInplaceHeader;
};

class TInplacePopupWindow : public TPopupContainer {
public:
  explicit TInplacePopupWindow(component::TComponent *owner);
  TInplaceHeader *Header() const { return dynamic_cast<TInplaceHeader *>(LivePart(FHeader)); }
  TBRControl *Content() const { return LivePart(FContent); }
  // The window's caption is its header's.
  std::string GetCaption() const override;
  void SetCaption(const std::string &value) override;
  // Whether the window shows and takes input at run time; the designer
  // shows it either way.
  bool Visible() const { return FVisible; }
  void SetVisible(bool value) { FVisible = value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }

protected:
  void ArrangeParts() override;

private:
  TBRControl *FHeader = nullptr;
  TBRControl *FContent = nullptr;
  bool FVisible = true, FEnabled = true;
};
class PopupWindow : public TInplacePopupWindow {
public:
  using TInplacePopupWindow::TInplacePopupWindow;
};

// The content container: no border, no colour.
class TInplaceContainer : public Container {
public:
  explicit TInplaceContainer(component::TComponent *owner);
  void SetDefaultThemedValues() override;
};
class PopupWindowContainer : public TInplaceContainer {
public:
  using TInplaceContainer::TInplaceContainer;
};

// The nodes: none writes a setup line; the header, the container and the
// header's parts are parts of the window.
class TPopupWindowObject : public TDFMObject {};
class TPopupPartObject : public TDFMObject {
public:
  bool IsCompositePart() const override { return true; }
};

// Registers the classes (system styles; only PopupWindow in the style
// editor) and hides the content container's placements. Part of start-up.
void RegisterPopupWindowClasses();

} // namespace bravel::controls
