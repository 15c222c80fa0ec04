// The tab control: the page control, its sheets and their tab buttons, the
// tab row's layout, and their form-description nodes.
#pragma once

#include "controls/Button.h"
#include "controls/DFMObject.h"
#include "controls/WebControl.h"

#include <string>
#include <vector>

namespace bravel::controls {

class TWebTabSheet;
class TWebTabButton;

class TWebTabSheetImageEffect : public TPrettyContainerImageEffect {
public:
  using TPrettyContainerImageEffect::TPrettyContainerImageEffect;
};
class TWebTabButtonImageEffect : public TWebControlImageEffect {
public:
  using TWebControlImageEffect::TWebControlImageEffect;
};

// The tab height of a new control and of one whose tabs show again.
inline constexpr int DefaultTabHeight = 24;

// The rectangle of tab `index` in pixels, relative to the page control,
// given every tab's width: empty before the first shown tab; else x starts
// at 5 and grows by each earlier shown tab's width + 4, the top is the
// control's top border width (0 without a top side), the height TabHeight
// plus the sheet's top border width when the sheet has a top side.
TRect ComputeTabRect(const std::vector<int> &tabWidths, int index, int firstShown, int tabHeight,
                     int controlTopBorder, int sheetTopBorder);

// Shows one of several sheets, chosen by a row of tab buttons above them.
// Its design children are the sheets and their buttons; the sheet list
// keeps the tab order. Main thread.
class TWebPageControl : public TBRCoordContainer {
public:
  explicit TWebPageControl(component::TComponent *owner);
  ~TWebPageControl() override;

  const std::vector<TWebTabSheet *> &Sheets() const { return FSheets; }
  TWebTabSheet *ActivePage() const { return FActivePage; }
  void SetActivePage(TWebTabSheet *sheet);
  // A control on one of the sheets is shown: its sheet becomes active.
  void ShowChild(TBRControl &child) override;
  bool HideTabs() const { return FHideTabs; }
  void SetHideTabs(bool value);
  int TabHeight() const { return FTabHeight; }
  void SetTabHeight(int value);
  TCanGrow CanGrow() const { return FCanGrow; }
  void SetCanGrow(TCanGrow value) { FCanGrow = value; }
  bool CanShrink() const { return FCanShrink; }
  void SetCanShrink(bool value) { FCanShrink = value; }
  int FirstShownTab() const { return FFirstShownTab; }

  void AddSheet(TWebTabSheet &sheet);
  void RemoveSheet(TWebTabSheet &sheet);
  // A new sheet owned by the design's root owner, named "TabSheet" and the
  // first free number, with its button, captioned " TabN ", made active.
  TWebTabSheet *AddNewSheet();
  void SelectTab(int index);
  void NextTab();
  void PreviousTab();
  // The index of the first tab whose rectangle holds the point (pixels,
  // relative to the control), else -1.
  int TabAtPoint(TPoint point) const;
  TRect TabRect(int index) const;
  void LayoutSheet(TWebTabSheet &sheet);
  void LayoutTabs();

  bool AcceptsChildren() const override { return true; }
  // A control placed on a design with no sheets gets its first sheet.
  void ParentChanged() override;
  void SetBounds(int left, int top, int width, int height) override;
  void ResetSizeFromStyle() override;
  void SetDefaultThemedValues() override;
  std::vector<std::string> GetRuntimeStates() const override { return {}; }
  // Each sheet after its button, in tab order, then any other child.
  void GetChildren(const std::function<void(component::TComponent &)> &proc) const override;
  // The stored sheets join in their stored order, each with the button
  // that names it; the active sheet and its button come to the front.
  void Loaded() override;

private:
  void ShowActive();
  std::vector<TWebTabSheet *> FSheets;
  TWebTabSheet *FActivePage = nullptr;
  bool FHideTabs = false;
  int FTabHeight = DefaultTabHeight;
  int FFirstShownTab = 0;
  TCanGrow FCanGrow = TCanGrow::No;
  bool FCanShrink = false;
};
class TabControl : public TWebPageControl {
public:
  using TWebPageControl::TWebPageControl;
};

// One page of a tab control. Its caption is its tab button's. Main thread.
class TWebTabSheet : public TPrettyContainer {
public:
  explicit TWebTabSheet(component::TComponent *owner);
  ~TWebTabSheet() override;

  TWebPageControl *PageControl() const { return FPageControl; }
  TWebTabButton *TabButton() const { return FTabButton; }
  // Leaves the old control and joins the new one (nullptr: none).
  void AttachTo(TWebPageControl *pageControl);
  std::string SheetCaption() const;
  void SetSheetCaption(const std::string &value);

  bool AcceptsChildren() const override { return true; }
  bool AllowImageEffects() const override { return true; }
  TBRControlImageEffect *CreateImageEffect() override { return new TWebTabSheetImageEffect(this); }
  std::vector<std::string> GetRuntimeStates() const override { return {}; }

private:
  friend class TWebPageControl;
  friend class TWebTabButton;
  TWebPageControl *FPageControl = nullptr;
  TWebTabButton *FTabButton = nullptr;
};
class TabSheet : public TWebTabSheet {
public:
  using TWebTabSheet::TWebTabSheet;
};

// The tab of a sheet: a button whose stored TabSheet names its sheet.
// Destroying it destroys its sheet. Main thread.
class TWebTabButton : public TWebButton {
public:
  explicit TWebTabButton(component::TComponent *owner);
  ~TWebTabButton() override;

  TWebTabSheet *TabSheet() const { return FSheet; }
  // Links the button and the sheet both ways (the stream's reference).
  void SetTabSheet(TWebTabSheet *sheet);
  // The caption's width in the button's font plus the left and right
  // padding, remembered until ForgetTabWidth.
  int GetTabWidth();
  void ForgetTabWidth() { FMeasuredWidth = -1; }
  std::vector<std::string> GetRuntimeStates() const override;
  TBRControlImageEffect *CreateImageEffect() override { return new TWebTabButtonImageEffect(this); }

private:
  friend class TWebTabSheet;
  friend class TWebPageControl;
  TWebTabSheet *FSheet = nullptr;
  int FMeasuredWidth = -1;
};
class TabButton : public TWebTabButton {
public:
  using TWebTabButton::TWebTabButton;
};

// SetupTabControlAttrs('ActivePage',CanGrow,CanShrink,HideTabs,TabHeight);
// nothing without an ActivePage.
class TPageControlObject : public TDFMObject {
public:
  void WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const override;
};
// A sheet writes no setup line.
class TTabSheetObject : public TDFMObject {};
// SetupTabButtonAttrs('SheetName'), the sheet its TabSheet names.
class TTabButtonObject : public TDFMObject {
public:
  void WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const override;
};

// Registers TabControl, TabSheet and TabButton. Part of start-up; repeating
// it does nothing.
void RegisterTabControlClasses();

} // namespace bravel::controls
