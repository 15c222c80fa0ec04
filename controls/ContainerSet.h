// The container set (run-time class ContainerSet): one of several pages
// shown at a time in the same rectangle. The set holds a ribbon
// (ContainerSetRibbon) carrying its pages (ContainerSetPage) side by side,
// or one above the other, and shows a page by moving the ribbon so that the
// page lies within the set.
#pragma once

#include "controls/DFMObject.h"
#include "controls/Panel.h"
#include "controls/WebControl.h"

namespace bravel::controls {

enum class TPageOrientation : uint8_t { poHorizontal, poVertical };

class TWebContainerSet;

class TWebContainerSetRibbon : public Container {
public:
  explicit TWebContainerSetRibbon(component::TComponent *owner);
};

class TWebContainerSetPage : public Container {
public:
  explicit TWebContainerSetPage(component::TComponent *owner);
  // The page's index among its ribbon's children; -1 outside a ribbon.
  int PageIndex() const;
  void SetPageIndex(int) {}
  void SetDefaultThemedValues() override;
  // The set places its pages: other bounds changes are ignored.
  void SetBounds(int left, int top, int width, int height) override;
  // The only page of a set is not deleted: "Cannot delete last page".
  void ValidateDelete() override;

private:
  friend class TWebContainerSet;
  bool FPlacing = false;
};

// Main thread.
class TWebContainerSet : public THTMLBorderContainer {
public:
  explicit TWebContainerSet(component::TComponent *owner);

  int ActivePageIndex() const { return FActivePageIndex; }
  void SetActivePageIndex(int value) { SetActivePage(value, true); }
  bool AnimateScroll() const { return FAnimateScroll; }
  void SetAnimateScroll(bool value) { FAnimateScroll = value; }
  bool InfiniteLoop() const { return FInfiniteLoop; }
  void SetInfiniteLoop(bool value) { FInfiniteLoop = value; }
  TPageOrientation PageOrientation() const { return FPageOrientation; }
  void SetPageOrientation(TPageOrientation value);

  TWebContainerSetRibbon *Ribbon() const { return FRibbon; }
  int PageCount() const;
  TWebContainerSetPage *Page(int index) const;

  // A set the designer has just placed gets its ribbon and first page.
  void InitializeInserted();
  // The verbs.
  TWebContainerSetPage *AddPage();
  void RemoveActivePage();
  void ShowFirstPage() { SetActivePage(0, true); }
  void ShowPreviousPage();
  void ShowNextPage();
  void ShowLastPage() { SetActivePage(PageCount() - 1, true); }
  void MovePageBack();
  void MovePageForward();
  // Nothing outside 0 .. PageCount() - 1; while loading only remembered.
  void SetActivePage(int index, bool select);

  void SetDefaultThemedValues() override;
  void Loaded() override;
  void BoundsChanged(bool moved, bool resized) override;

private:
  void ShowPage(int index, bool select);
  void LayoutPages();
  void PlaceRibbon();
  void PlacePage(int offset, TWebContainerSetPage &page);
  void MovePage(int from, int to);
  TWebContainerSetRibbon *FRibbon = nullptr;
  int FActivePageIndex = -1;
  int FLoadedIndex = -1;
  bool FAnimateScroll = true;
  bool FInfiniteLoop = true;
  TPageOrientation FPageOrientation = TPageOrientation::poHorizontal;
};
class ContainerSet : public TWebContainerSet {
public:
  using TWebContainerSet::TWebContainerSet;
};
class ContainerSetRibbon : public TWebContainerSetRibbon {
public:
  using TWebContainerSetRibbon::TWebContainerSetRibbon;
};
class ContainerSetPage : public TWebContainerSetPage {
public:
  using TWebContainerSetPage::TWebContainerSetPage;
};

// The set's node: Name.SetupContainerSetAttrs(ActivePageIndex,
// AnimateScroll,InfiniteLoop,PageOrientation).
class TContainerSetObject : public TDFMObject {
public:
  void WriteSetupCode(std::vector<std::string> &lines, std::string_view indentation) const override;
};

// Registers the classes and their nodes and hides the pages' geometry and
// the set's Layout. Part of start-up.
void RegisterContainerSetClasses();

} // namespace bravel::controls
