// The form's design document (`TWebForm`: view mode, content layout,
// record paging, the design's navigation bars) and the form item: the
// facts a closed form answers about them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "designers/DocumentEvents.h"
#include "designers/ReportPage.h"
#include "designers/WebDocument.h"
#include "designers/WebDocumentItem.h"

namespace bravel::component {
class TFiler;
}

namespace bravel::designers {

// Stored by number in the record's facts and by name in designs: append,
// never reorder.
enum class TPageViewMode : uint8_t { vmSingle, vmContinuous, vmContinuousEditable };
enum class TContentLayout : uint8_t { clHorizontal, clHorizontalFixed, clVertical, clVerticalFixed, clFlow };
enum class THorizontalPlacement : uint8_t { hpNone, hpLeftJustify, hpRightJustify, hpJustify, hpCentre, hpRelative };
enum class TVerticalPlacement : uint8_t { vpNone, vpTopJustify, vpBottomJustify, vpJustify, vpCentre, vpRelative };

// The document of a form's design: what a form adds to the web document.
// The form's design surface holds one while the editor lives. Main thread
// only.
class TWebForm : public TWebDocument {
public:
  TWebForm();

  TPageViewMode ViewMode() const { return FViewMode; }
  // Outside loading, switching to or from the editable list has the frame
  // lay its bands out again (the edit band comes or goes).
  void SetViewMode(TPageViewMode mode);
  TContentLayout ContentLayout() const { return FContentLayout; }
  void SetContentLayout(TContentLayout layout) { FContentLayout = layout; }
  int32_t MaxRecordsPerGroup() const { return FMaxRecordsPerGroup; }
  void SetMaxRecordsPerGroup(int32_t value) { FMaxRecordsPerGroup = value; }
  // An older design's way of giving the page size; -1: not set.
  int32_t MaxRecordsPerPage() const { return FMaxRecordsPerPage; }
  void SetMaxRecordsPerPage(int32_t value) { FMaxRecordsPerPage = value; }
  bool BrowserHistory() const { return FBrowserHistory; }
  void SetBrowserHistory(bool value) { FBrowserHistory = value; }
  const std::string &EditorForm() const { return FEditorForm; }
  void SetEditorForm(const std::string &name) { FEditorForm = name; }
  THorizontalPlacement HorizontalPlacement() const { return FHorizontalPlacement; }
  void SetHorizontalPlacement(THorizontalPlacement value) { FHorizontalPlacement = value; }
  TVerticalPlacement VerticalPlacement() const { return FVerticalPlacement; }
  void SetVerticalPlacement(TVerticalPlacement value) { FVerticalPlacement = value; }

  // Outside loading a page size given anew forgets an older design's
  // MaxRecordsPerPage.
  void SetPageSize(int32_t records) override;
  // In the list modes an older design's MaxRecordsPerPage becomes the
  // page size the first time it is read.
  int32_t GetPageSize() override;
  bool IsEditableList() const override { return FViewMode == TPageViewMode::vmContinuousEditable; }

  // The bar settings of the design's header (footer) band; empty for the
  // default bar or without such a band.
  std::string HeaderNavigationBar() const;
  std::string FooterNavigationBar() const;

private:
  TPageViewMode FViewMode = TPageViewMode::vmSingle;
  TContentLayout FContentLayout = TContentLayout::clHorizontal;
  int32_t FMaxRecordsPerGroup = 5;
  int32_t FMaxRecordsPerPage = -1;
  bool FBrowserHistory = true;
  std::string FEditorForm;
  THorizontalPlacement FHorizontalPlacement = THorizontalPlacement::hpNone;
  TVerticalPlacement FVerticalPlacement = TVerticalPlacement::vpNone;
};

// The form's settings its design's root stores, under the names the run
// time's document reads from the design it takes as its template:
// "ColumnCount" and "ContentLayout", each only when it is not the
// default, so that a design never given them keeps its bytes.
void DefineWebFormProperties(component::TFiler &filer, TWebForm &form);

// The settings a document's design keeps on its root (a form's columns
// and content layout, the multi-column layout, a report's page, the
// handlers of the document's own events), read and let go: for readers of a stored design that want its
// controls only (a plain container root knows none of them).
void SkipDesignRootProperties(component::TFiler &filer);

// The same settings kept for a reader of a stored design that writes it
// again without knowing the design's kind (form or report): whatever the
// root held is read as it stands and written back in the order the design
// surface writes it, so a design loaded and saved keeps its bytes. The
// root's definer for as long as the root lives.
class TDesignRootSettings {
public:
  TDesignRootSettings();
  void DefineProperties(component::TFiler &filer);

  TWebForm Form;
  TReportPageSettings Page;
  bool PageStored = false;
  TDocumentEventHandlers Handlers;
};

// The form's class for the object inspector ("TWebForm", a
// "TWebDocument"): the document's settings and the view mode and content
// layout. Start-up (through RegisterWebDocumentClass); repeating it does
// nothing.
void RegisterWebFormClass();

// Whether the object inspector shows a property of the form: never the
// column geometry, the editor form and the colour, nor a setting a save
// does not keep; in a single-record form no columns or content layout,
// outside the editable list not the data-mode events.
bool IsWebFormPropertyShown(const TWebForm &form, std::string_view name);

// The names of the enumerations as designs and parameters spell them; a
// name not known reads false.
std::string ViewModeName(TPageViewMode mode);
std::string ContentLayoutName(TContentLayout layout);
bool ContentLayoutOfName(const std::string &name, TContentLayout &layout);

// Main thread only. While the editor lives the answers are the open
// surface's form; closed, the record's (a missing key reads 0 or empty, an
// out-of-range number as the first value).
class TBRWebForm : public TBRWebDocument {
public:
  TBRWebForm(project::TBRProject *project, std::string name);

  // Also the open form's "ViewMode", "ColumnCount" and "ContentLayout",
  // and the header's and footer's navigation bar settings in
  // "NavigationBars" where they differ from the default bar (the key goes
  // otherwise).
  void SaveToRecord() override;

  TPageViewMode GetViewMode();
  int32_t GetColumnCount();
  TContentLayout GetContentLayout();
  // The open surface's form, nullptr while closed.
  TWebForm *GetForm();
  // The header's (footer's) bar settings; empty: the default navigation
  // bar (also for a band the design does not have).
  std::string GetHeaderNavigationBar();
  std::string GetFooterNavigationBar();
  // The project's form of that name, or nullptr.
  TBRWebForm *FindItemOfOwnKind(const std::string &name) override;
};

} // namespace bravel::designers
