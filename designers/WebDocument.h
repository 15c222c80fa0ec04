// TWebDocument: the settings and rules of a form's or report's design
// document (data source, bindings, multi-column layout), the questions the
// project and the generators ask of it and the renames the project runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "designers/DocumentEvents.h"
#include "platform/component/Persistent.h"

namespace bravel::component {
class TClassInfo;
class TComponent;
class TFiler;
}
namespace bravel::controls {
class TBRWinContainer;
}
namespace bravel::rtl {
class TStream;
}

namespace bravel::designers {

// Stored by name in designs: append, never reorder.
enum class TDocumentColumnLayout : uint8_t { clDownThenAcross, clAcrossThenDown };
enum class TDocumentGroupKeepTogether : uint8_t { rktPerColumn, rktPerPage };

// One entry of the document's States.
struct TStateInfo {
  std::string StateName;
  std::string FormState;
};

// What the document asks of the designer frame that lays its bands out;
// the frame installs it while it hosts the document.
class TWebDocumentFrame {
public:
  virtual ~TWebDocumentFrame() = default;
  // The detail band's panel size in micrometres; false without one.
  virtual bool DetailBandSize(int32_t &width, int32_t &height) const = 0;
  virtual void RearrangeBands(bool keepSelection, bool scroll) = 0;
  virtual void Relayout() = 0;
  // A form's view mode changed outside loading: the designers and the
  // inspector hear it (what they show depends on it).
  virtual void ViewModeChanged() {}
};

// The document of a form or report design: its settings beside the
// design's window container (which the design surface owns). The forms and
// reports derive from it. Main thread only.
class TWebDocument : public component::TPersistent {
public:
  TWebDocument();
  ~TWebDocument() override;

  // The design whose controls the queries walk; not owned.
  void SetRoot(controls::TBRWinContainer *root) { FRoot = root; }
  controls::TBRWinContainer *Root() const { return FRoot; }
  void SetFrame(TWebDocumentFrame *frame) { FFrame = frame; }
  TWebDocumentFrame *Frame() const { return FFrame; }
  // While a design is read, writers only store their values.
  bool Loading() const { return FLoading; }
  void SetLoading(bool loading) { FLoading = loading; }

  const std::string &DataSource() const { return FDataSource; }
  const std::string &SQLFilter() const { return FSQLFilter; }
  std::vector<std::string> &SpecialBinding() { return FSpecialBinding; }
  // The binding lines as one text, CR LF between them (how they stream).
  std::string SpecialBindingText() const;
  void SetSpecialBindingText(const std::string &text);
  // The writers of the published text settings and events.
  void SetDataSourceValue(const std::string &name) { SetDataSource(name); }
  void SetSQLFilterValue(const std::string &text) { SetSQLFilter(text); }
  const std::vector<TStateInfo> &States() const { return FStates; }
  void SetStates(const std::vector<TStateInfo> &states) { FStates = states; }
  // The handlers the design names for the document's own events (its
  // root's), as stored: the published events read and write them, the
  // design's root streams them (DefineDocumentEvents).
  TDocumentEventHandlers &EventHandlers() { return FEventHandlers; }
  const TDocumentEventHandlers &EventHandlers() const { return FEventHandlers; }
  // The handler of an event (without regard to case); empty: none.
  std::string EventHandler(std::string_view event) const;
  // An empty name removes the event's handler.
  void SetEventHandler(std::string_view event, const std::string &handler);

  int32_t ColumnCount() const { return FColumnCount; }
  void SetColumnCount(int32_t value) { FColumnCount = value; }
  int32_t RowSpacing() const { return FRowSpacing; }
  void SetRowSpacing(int32_t value) { FRowSpacing = value; }
  // Micrometres.
  int32_t ColumnSpacing() const { return FColumnSpacing; }
  void SetColumnSpacing(int32_t value) { FColumnSpacing = value; }
  int32_t ColumnWidth() const { return FColumnWidth; }
  int32_t ColumnHeight() const { return FColumnHeight; }
  // A new size is the user's own: the column no longer follows the detail
  // band.
  void SetColumnWidth(int32_t value);
  void SetColumnHeight(int32_t value);
  TDocumentColumnLayout ColumnLayout() const { return FColumnLayout; }
  void SetColumnLayout(TDocumentColumnLayout value) { FColumnLayout = value; }
  bool ColumnSameAsDetail() const { return FColumnSameAsDetail; }
  // Turning it on takes the detail band's size (outside loading).
  void SetColumnSameAsDetail(bool value);
  TDocumentGroupKeepTogether GroupKeepTogether() const { return FGroupKeepTogether; }
  void SetGroupKeepTogether(TDocumentGroupKeepTogether value) { FGroupKeepTogether = value; }
  // Forms and reports keep their parameters with the item: reads empty,
  // writing is ignored.
  std::string Parameters() const { return {}; }
  void SetParameters(const std::string &) {}

  virtual void SetDataSource(const std::string &name) { FDataSource = name; }
  virtual void SetSQLFilter(const std::string &text) { FSQLFilter = text; }
  virtual void SetPageSize(int32_t records) { FPageSize = records; }
  // Not const: a form may first take an older design's page size.
  virtual int32_t GetPageSize() { return FPageSize; }
  virtual std::string GetSubFormsInfo() const { return {}; }
  virtual bool IsEditableList() const { return false; }
  virtual std::string GetSubFormNames() const { return {}; }
  virtual std::string GetSubFormAssignments() const { return {}; }
  virtual std::string GetLookupDataSources() const { return {}; }
  virtual void ApplySubFormAssignments(const std::string &) {}
  // A form or report renamed: the sub-forms and sub-reports showing it
  // (without regard to case) show the new name; true when one did.
  virtual bool RenameFormReferences(const std::string &oldName, const std::string &newName);
  virtual void RenameDataSource(const std::string &oldName, const std::string &newName);
  // Every control's hyperlink to the old page name is rewritten for the new
  // one, or cleared when newName is empty.
  virtual void RenameHyperLinks(const std::string &oldName, const std::string &newName);
  virtual void SyncEditControls(component::TComponent *, component::TComponent *) {}

  // The design size (micrometres) as a client rectangle in pixels at 96
  // dpi, whatever the zoom.
  static void GetClientRect(int32_t designWidth, int32_t designHeight, int &right, int &bottom);
  // The surface's hooks: a layout change takes the column size from the
  // detail band again; a size change rearranges the bands; a colour change
  // lays the frame out again.
  void LayoutChanged();
  void SizeChanged();
  void ColorChanged();

  // The non-empty hyperlinks of the design's controls in component order,
  // joined by ","; their HTML header texts joined by line breaks.
  std::string GetHyperLinks() const;
  std::string GetHTMLHeaders() const;

  // The children a design stream holds below the streaming root: the
  // contents of each band panel of the design that the root owns (band
  // panels themselves are not streamed), then, when the root is the
  // design itself, every component it owns that has no parent control.
  void GetChildren(const component::TComponent *streamingRoot,
                   const std::function<void(component::TComponent &)> &proc) const;
  // The document takes no design-time mouse messages of its own.
  static int DesignHitTest(int, int) { return 0; }
  // Every control of the design whose class is className (case-sensitive)
  // becomes a newClassName control in its place, keeping its name, parent,
  // bounds and place among its siblings; nothing when newClassName names
  // no registered control class. The number replaced.
  int ReplaceCustomControls(const std::string &className, const std::string &newClassName);

private:
  controls::TBRWinContainer *FRoot = nullptr;
  TWebDocumentFrame *FFrame = nullptr;
  bool FLoading = false;
  std::string FDataSource;
  std::string FSQLFilter;
  int32_t FPageSize = 10;
  std::vector<std::string> FSpecialBinding;
  std::vector<TStateInfo> FStates;
  TDocumentEventHandlers FEventHandlers;
  int32_t FColumnCount = 1;
  int32_t FRowSpacing = 0;
  int32_t FColumnSpacing = 10000;
  int32_t FColumnWidth = 0;
  int32_t FColumnHeight = 0;
  TDocumentColumnLayout FColumnLayout = TDocumentColumnLayout::clDownThenAcross;
  bool FColumnSameAsDetail = true;
  TDocumentGroupKeepTogether FGroupKeepTogether = TDocumentGroupKeepTogether::rktPerPage;
};

// The document's class with its published settings ("States" is not
// stored) and the inspector's filter that never shows its "Height". Part
// of start-up; once.
void RegisterWebDocumentClass();
// The multi-column layout a design's root stores for the run time's
// document (row and column spacing, column size, order, whether the column
// follows the detail band, what a group keeps together), each only when it
// is not the default, so that a design never given one keeps its bytes.
// Read, the values are taken as stored.
void DefineWebDocumentProperties(component::TFiler &filer, TWebDocument &document);
// Publishes a document event of a document class: its handler is the
// document's (EventHandler).
void AddDocumentEvent(component::TClassInfo &cls, const char *name);
// The published settings as a design stream holds them (those that differ
// from their defaults), and read back: while reading, the writers only
// store their values.
void WriteWebDocument(rtl::TStream &stream, TWebDocument &document);
void ReadWebDocument(rtl::TStream &stream, TWebDocument &document);

// The band a component sits in: walking up the design parents while the
// object is a design-time control that is no band; the band reached, or
// the first object that is no design-time control.
component::TComponent *BandOfComponent(component::TComponent *component);

} // namespace bravel::designers
