// The designed item (pages, forms, reports, widgets): its design in the
// record's design stream and the facts it answers about that design.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "project/Project.h"
#include "project/ProjectItem.h"

namespace bravel::controls {
class TBRWinContainer;
}

namespace bravel::foundation {
class TXMLDocument;
}

namespace bravel::rtl {
class TStrings;
}

namespace bravel::project {
class TProjectItemEditor;
}

namespace bravel::windowing {
class TCanvas;
}

namespace bravel::designers {

class TDocumentBandSet;
class TWebDocument;
class TWebPage;

// The record's stream that holds the design.
inline constexpr int DesignStream = 1;

// One entry of "WidgetsUsed": "ControlName.WidgetClass.Revision".
struct TUsedWidgetInfoRec {
  std::string WidgetClass;
  std::string ControlName;
  int32_t Revision = 0;

  std::string Text() const;
  // False for an entry without exactly three parts; a revision that is not
  // a number reads as 0.
  static bool Parse(const std::string &text, TUsedWidgetInfoRec &entry);
};

// "Name.Class": false without exactly two parts.
bool ParseTwoPartName(const std::string &text, std::string &first, std::string &second);

// What the open editor shows: the design's root and the content size. Set
// by the designer frame while the editor lives; main thread.
class TDesignSurfaceLink {
public:
  virtual ~TDesignSurfaceLink() = default;
  virtual controls::TBRWinContainer *DesignRoot() = 0;
  // µm.
  virtual int32_t ContentWidth() = 0;
  virtual int32_t ContentHeight() = 0;
  // A form's or report's bands and groups, nullptr when the design shows none.
  virtual TDocumentBandSet *DocumentBands() { return nullptr; }
  // The document of a form's (a TWebForm) or report's design the surface
  // holds; nullptr when it holds none (the item then keeps one itself).
  virtual TWebDocument *WebDocument() { return nullptr; }
  // A page's surface: the page as the object inspector shows it.
  virtual TWebPage *WebPage() { return nullptr; }
  // Deletes the design's controls of exactly that class, the last first,
  // each announced to the item's code as a deletion by the user is; the
  // number deleted.
  virtual int DeleteControlsOfClass(const std::string &className) {
    (void)className;
    return 0;
  }
  // The editor's designer frame is marked modified.
  virtual void MarkDesignModified() {}
};

// The item of every visually designed kind. Questions are answered from the
// open editor's surface, else from the record's "FastLookup" facts (a
// missing key reads as empty or 0). Main thread only.
class TBRDesignedForm : public project::TBRProjectItem {
public:
  TBRDesignedForm(project::TBRProject *project, std::string name, uint8_t kind);
  // The editor goes first: its designer frame still tells this item that
  // the surface is gone.
  ~TBRDesignedForm() override;

  // "Page", "Form", "Report", "Widget".
  virtual std::string DocumentKindName() const;
  void CreateEditor(component::TComponent *owner) override;
  void SaveToRecord() override;
  // Also drops the widget designs kept in the item's settings ("Widget_"
  // and the widget's name) that no control of the design places any more.
  bool FlushEditor() override;
  // A saved widget's registration reads its new revision, and the
  // documents placing it follow its design.
  bool Save() override;
  // The design stream is the saved design, also while the item is open.
  void SaveSourceToStream(foundation::TBRMemoryStream *stream, int streamIndex) override;
  // The open item's live surface, else its saved picture from the item's
  // thumbnail file, with its top-left corner at (x, y) in design pixels
  // (the drawer the program installs; nothing without one).
  void DrawThumbnail(windowing::TCanvas &canvas, int x, int y) override;

  TDesignSurfaceLink *Surface() const { return FSurface; }
  // The designer frame tells the item when its surface comes and goes.
  virtual void SetSurface(TDesignSurfaceLink *surface) { FSurface = surface; }

  std::string GetStylesUsed();
  std::string GetWidgetsUsed();
  std::string GetCustomControlsUsed();
  // The translatable texts ("LanguageData"): "Item.Control.Property=Text"
  // for the hints, captions and item lines of at least two characters that
  // are not the control's name; data-bound controls and controls another
  // document owns have none.
  void GetLanguageData(rtl::TStrings &list) override;
  // µm; 0 and 0 when never saved open.
  void GetContentSize(int32_t &width, int32_t &height);
  std::vector<std::string> GetUsedWidgetNames();

  // Runs transform over the stored design's XML and writes it back, in one
  // check-out of the record. When this call did the check-out a failure is
  // shown to the user, the stored design stays and the answer is false;
  // inside a caller's check-out the failure is passed on. An empty design
  // is left as it is.
  using TDesignTransform = std::function<void(foundation::TXMLDocument &document)>;
  bool TransformStoredDesign(const TDesignTransform &transform);
  // The style references of the stored design and the "StylesUsed" fact
  // follow a renamed style; the open surface's controls too. False when
  // the stored design could not be rewritten.
  bool RenameStyle(const std::string &oldName, const std::string &newName);
  // The open design's controls take their styles from the current theme
  // again: a control whose style the theme lacks takes "Default". What a
  // control holds itself (a value that is not a reference to the theme:
  // what its user set) stays as it is. The number of controls styled;
  // nothing while the item is closed.
  int ApplyTheme();

  // Brackets changes program code makes to the item: the first begin opens
  // a closed item's editor for the update (with its document tab unless
  // quiet); the last end saves and closes an editor so opened, or marks an
  // editor the user had open modified.
  void BeginItemUpdate(bool quiet);
  void EndItemUpdate();
  int UpdateCount() const { return FUpdateCount; }
  // The controls of exactly that class leave the design (a removed widget
  // or custom control), opened for the update when closed. The number
  // removed.
  int RemoveControlsOfClass(const std::string &className);
  // A removed widget's controls go (newName empty with dkWidget).
  void CarryRename(int dependencyKind, const std::string &oldName, const std::string &newName) override;

private:
  std::string StoredFact(const char *key);
  TDesignSurfaceLink *FSurface = nullptr;
  int FUpdateCount = 0;
  bool FOpenedForUpdate = false;
};

// The styles used by a design's controls, each once (ignoring case), joined
// with ",".
std::string StylesUsedIn(controls::TBRWinContainer &root);

// Theme references to a style ("#Theme#Styles.Old" alone or followed by
// ".") in the control styles of every object of a design, rewritten to the
// new name and stored in single quotes.
void RenameStyleReferences(foundation::TXMLDocument &document, const std::string &oldName,
                           const std::string &newName);

// The windows of designed items, which the designers' window layer
// registers and the program's code-view layer extends
// (foundation/ServiceRegistry.h). Without them a designed item gets the
// placeholder editor and draws no thumbnail, and a web method's editor has
// its parameter grid alone. Main thread.
class TDesignedItemViews {
public:
  virtual ~TDesignedItemViews() = default;
  // The editor of a designed item (the designer frame is a window).
  virtual std::unique_ptr<project::TProjectItemEditor> MakeEditor(TBRDesignedForm &item) = 0;
  // Draws a designed item's thumbnail (TBRDesignedForm::DrawThumbnail).
  virtual void DrawThumbnail(TBRDesignedForm &item, windowing::TCanvas &canvas, int x, int y) = 0;
  // Adds the code views of a web method's editor beside its parameter grid.
  virtual void AddWebMethodCodeFrames(project::TProjectItemEditor &editor) = 0;
};

// The item of a stored record of a designed kind or a web method, nullptr
// for other kinds.
std::unique_ptr<project::TBRProjectItem> MakeDesignedItem(project::TBRProject *project, const std::string &name,
                                                          uint8_t kind);
// A project's item factory of the designed kinds alone (tools and tests).
class TDesignedItemFactory : public project::TItemFactory {
public:
  std::unique_ptr<project::TBRProjectItem> MakeItem(project::TBRProject *project, const std::string &name,
                                                    uint8_t kind) override {
    return MakeDesignedItem(project, name, kind);
  }
};

} // namespace bravel::designers
