// The band control of form and report documents, its kinds, paging
// options and navigation bar, and its form-description node.
#pragma once

#include "controls/DFMObject.h"
#include "controls/WebControl.h"

#include <string>
#include <string_view>

namespace bravel::controls {

// Band kinds in document order; stored by ordinal. Append, never reorder.
inline constexpr TBandType btDocumentHeader = 0, btPageHeader = 1, btGroupHeader9 = 2, btGroupHeader0 = 11,
                           btDetailEditable = 13, btGroupFooter0 = 14, btGroupFooter9 = 23, btPageFooter = 24,
                           btDocumentFooter = 25;
// "btDocumentHeader" ... "btDocumentFooter".
std::string BandTypeName(TBandType type);
// The kind a band's code name stands for ("GHeader3" -> btGroupHeader3,
// "ReportFooter" -> btDocumentFooter, ignoring case); btDetail for any
// other name.
TBandType BandTypeFromCodeName(std::string_view name);

enum class TBandPageBreak : uint8_t { pbNone, pbBefore, pbAfter, pbBeforeAndAfter };
enum class TNewRowColumnType : uint8_t { rcNone, rcBefore, rcAfter, rcBeforeAndAfter };

// One band of a form or report document: a container of the band's
// controls with its kind, paging options and navigation bar text. The
// document designer places it in a band panel. Main thread.
class TWebBand : public TBRCustomContainer {
public:
  explicit TWebBand(component::TComponent *owner);

  TBandPageBreak ForceNewPage() const { return FForceNewPage; }
  void SetForceNewPage(TBandPageBreak value) { FForceNewPage = value; }
  TCanGrow CanGrow() const { return FCanGrow; }
  // Inside a report Scroll is stored as Yes.
  void SetCanGrow(TCanGrow value);
  bool CanShrink() const { return FCanShrink; }
  void SetCanShrink(bool value) { FCanShrink = value; }
  bool KeepTogether() const { return FKeepTogether; }
  void SetKeepTogether(bool value) { FKeepTogether = value; }
  TNewRowColumnType NewRowOrColumn() const { return FNewRowOrColumn; }
  void SetNewRowOrColumn(TNewRowColumnType value) { FNewRowOrColumn = value; }
  bool RepeatBand() const { return FRepeatBand; }
  void SetRepeatBand(bool value) { FRepeatBand = value; }
  const std::string &NavigationBar() const { return FNavigationBar; }
  // A transparent bar of a header or footer takes the band's colour.
  void SetNavigationBar(const std::string &value);
  TBandType BandTypeValue() const { return FBandType; }
  void SetBandTypeValue(TBandType value) { FBandType = value; }
  int LayoutHeight() const { return FLayoutHeight; }
  bool Active() const { return FActive; }
  // The caption panel of the band's panel follows.
  void SetActive(bool value);
  bool IsDocumentHeaderOrFooter() const {
    return FBandType == btDocumentHeader || FBandType == btDocumentFooter;
  }
  // The names the inspector hides for this band (kind and document).
  std::vector<std::string> HiddenProperties(bool inReport) const;
  // A transparent bar of a header or footer takes the band's colour.
  void SyncNavigationBarColor(bool loading);

  TBandType GetBandType() const override { return FBandType; }
  bool IsBand() const override { return true; }
  bool AcceptsChildren() const override { return true; }
  bool AllowImageEffects() const override { return true; }
  bool CanBeSplit() const override { return true; }
  void ResetEffect() override {}
  void SetDefaultThemedValues() override;
  std::vector<std::string> GetRuntimeStates() const override { return {"CurrentRecord", "AlternateRecord"}; }
  // Once read, a document header or footer shows its navigation bar when
  // the open project has a table of button sets.
  void Loaded() override;
  void ColorChanged() override;
  // Outside a preview only the smart tag has a place: 10 x 10 pixels, 12
  // left of the right edge and 2 below the top; a band has no move handle.
  TRect HandleRectAround(const TRect &bounds, uint8_t position) const override;
  bool DrawsMoveHandle() const override { return IsPreview() && TBRCustomContainer::DrawsMoveHandle(); }
  // The navigation panel is built from the bar's text: never stored.
  void GetChildren(const std::function<void(component::TComponent &)> &proc) const override;

private:
  TBandPageBreak FForceNewPage = TBandPageBreak::pbNone;
  TCanGrow FCanGrow = TCanGrow::Yes;
  bool FCanShrink = true, FKeepTogether = true, FRepeatBand = false, FActive = false;
  TNewRowColumnType FNewRowOrColumn = TNewRowColumnType::rcNone;
  std::string FNavigationBar;
  TBandType FBandType = btDetail;
  int FLayoutHeight = 0;
};
class Band : public TWebBand {
public:
  using TWebBand::TWebBand;
};

// Band(Name).SetupBandAttrs('image?cls=Res',btKind,'navigation',CanGrow,
// CanShrink,Layout).
class TWebBandObject : public TDFMObject {
public:
  void WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const override;
};

// Registers TWebBand and Band. Part of start-up; repeating it does nothing.
void RegisterBandClasses();

} // namespace bravel::controls
