// The code views of an item editor ("Code", "BrowserCode", "DesignCode"):
// each a designer frame that holds one code stream of the item record in a
// text source and shows it in the code editor control.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QPointer>

#include "project/ItemEditor.h"

class QWidget;

namespace bravel::editor {
class THighlightParser;
}
namespace bravel::editor::gui {
class TBRMemo;
class TBRMemoSource;
} // namespace bravel::editor::gui
namespace bravel::project {
class TBRProjectItem;
}

namespace bravel::shell {

// The view's code kind is the record's stream number.
enum TCodeKind : int { ckServer = 2, ckBrowser = 3, ckDesign = 4 };

// One code view of an item. Owned by the item's editor; its text source
// lives as long as the frame, its editor control (made by CreateView) is a
// child of the editor's window. Main thread only.
class TModuleDesignerFrame : public project::TItemEditorFrame {
public:
  // tabId: 5 for the project object's views, else 0.
  TModuleDesignerFrame(project::TBRProjectItem &item, std::string name, std::string caption, int codeKind,
                       uint8_t debugDomain, int tabId = 0);
  ~TModuleDesignerFrame() override;

  // Reads stream CodeKind of the checked-out record (the template code of
  // a new item's empty stream) into the source; not modified afterwards.
  void LoadFromRecord() override;
  // Writes the text, without its final line break, into stream CodeKind of
  // the checked-out record in the item's encoding; the source's save point.
  bool SaveToRecord() override;
  std::string Text() const override;
  // A code view serves items of kinds above the query, on the sides the
  // item has code for.
  bool IsAvailable() override;

  // Marks the frame modified (with the time) and tells the robots (5228).
  void SetModified(bool value);
  // The parser of the item's language, or of a loose file's extension.
  void ChooseParser();

  // The panel holding the editor control, made on first use.
  QWidget *CreateView(QWidget *parent);
  // The code editor control, nullptr before CreateView.
  editor::gui::TBRMemo *GetMemo() const;
  editor::gui::TBRMemoSource &Source() const { return *FSource; }
  project::TBRProjectItem &Item() const { return FItem; }
  int CodeKind() const { return FCodeKind; }
  bool IsServerView() const { return Name != "BrowserCode"; }
  uint8_t GetDebugDomain() const { return FDebugDomain; }
  std::shared_ptr<const editor::THighlightParser> Parser() const { return FParser; }

private:
  project::TBRProjectItem &FItem;
  int FCodeKind;
  uint8_t FDebugDomain;
  std::unique_ptr<editor::gui::TBRMemoSource> FSource;
  std::shared_ptr<const editor::THighlightParser> FParser;
  QPointer<editor::gui::TBRMemo> FMemo;
  QPointer<QWidget> FView;
  bool FLoading = false;
};

// The editor's code view shown, nullptr when its single visible frame is
// none (or there is no editor).
TModuleDesignerFrame *VisibleCodeFrame(project::TBRProjectItem &item);

// Creates the code views of an item's editor and shows one: the browser
// view when the item has browser code, else the server view (widgets also
// get the hidden design view).
void CreateCodeFrames(project::TProjectItemEditor &editor);

} // namespace bravel::shell
