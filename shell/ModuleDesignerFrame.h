// The code views of an item editor ("Code", "BrowserCode", "DesignCode"):
// each a designer frame that holds one code stream of the item record in a
// text source and shows it in the code editor control.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>

#include "editor/CodeDesignerBase.h"
#include "editor/gui/CodeOutline.h"
#include "project/ItemEditor.h"

class QComboBox;
class QLabel;
class QMenu;
class QPoint;
class QTimer;
class QWidget;

namespace bravel::editor {
class THighlightParser;
}
namespace bravel::editor::gui {
class TBRMemo;
class TBRMemoSource;
class TBRCodeMemo;
class TBRCodeMemoSource;
struct TSmartTag;
} // namespace bravel::editor::gui
namespace bravel::compiler::model {
class TCodeEntity;
}
namespace bravel::designers {
class TSmartTagActionEditor;
}
namespace bravel::project {
class TBRProjectItem;
}
namespace bravel::editor {
class TCodeSnippetStorageItem;
class TAbstractCodeDesignerInterface;
struct TDesignedComponent;
struct TMethodTypeData;
} // namespace bravel::editor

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
  // The parser of the item's language, or of a loose file's extension,
  // and the snippets of that language.
  void ChooseParser();

  // The parse of the text: folding regions and the drop-down entries. A
  // missing outline leaves both as they are.
  // The outline is moved into the frame.
  void UpdateFromParse(editor::gui::TCodeOutline *outline);
  // Reads the outline of the current text and applies it.
  void RefreshOutline();
  // The web actions called in a unit of this view's text (bound by the
  // compiler) become the view's action smart tags; nullptr drops them.
  void ApplySmartTags(const compiler::model::TCodeEntity *statement);
  // An entry of an action smart tag's menu: "Design Form" and "Design Web
  // Method" open the item the call names.
  void RunSmartTag(const editor::gui::TSmartTag &tag, const std::string &entry);
  int ActionTagCount() const { return int(FActionTags.size()); }
  // A colour literal's smart tag: the colour picker, whose choice replaces
  // the literal as "#RRGGBB" (one undo step).
  void EditColorLiteral(const editor::gui::TSmartTag &tag);
  // An action call's "Web Actions Editor": the web action editor on the
  // call, whose statement then replaces the call (one undo step).
  void EditActionCall(const designers::TSmartTagActionEditor &tag);
  const editor::gui::TCodeOutline &Outline() const { return FOutline; }
  // The lines that start a region, each folded when it is in the kept set
  // (the collapsed ones, with the lines the item kept from its last save).
  void ApplyFoldingRegions(const std::vector<std::pair<int, int>> &regions);
  // The collapsed region starts of the main view, in order.
  std::vector<int> CollapsedLines() const;
  // Folds or unfolds the region starting at the line; false when none does.
  bool SetLineCollapsed(int line, bool collapsed);

  // The class and method drop-downs: refilled from the entries and set to
  // the caret (never navigating), and a choice in one of them.
  void FillDropDowns();
  void SyncDropDownsToCaret();
  void DropDownChosen(bool classList, int index);

  // Shows only lines first..last of the main view; (-1, -1) all of them.
  void ShowLineRange(int first, int last);

  // Prints the bound unit in the dialect (1 Basic, 2 C#, 3 Java) over the
  // text; false, with a status message, when the unit is not bound.
  bool ConvertToLanguage(int language);
  // Whether the unit is bound so that its code can be printed in the
  // language (nothing is changed).
  bool CanConvertTo(int language);

  // The snippets of the view's dialect (none for other languages).
  const editor::TCodeSnippetStorageItem &Snippets() const { return *FSnippets; }

  // Text that could not be read as it is stored opens read-only, with the
  // reason shown above the editor.
  bool IsReadOnly() const { return !FNotice.empty(); }
  const std::string &Notice() const { return FNotice; }

  // The panel holding the editor control, made on first use.
  QWidget *CreateView(QWidget *parent);
  // The code editor control, nullptr before CreateView.
  editor::gui::TBRMemo *GetMemo() const;
  editor::gui::TBRCodeMemo *GetCodeMemo() const;
  editor::gui::TBRCodeMemoSource &Source() const { return *FSource; }
  project::TBRProjectItem &Item() const { return FItem; }
  int CodeKind() const { return FCodeKind; }
  bool IsServerView() const { return Name != "BrowserCode"; }
  uint8_t GetDebugDomain() const { return FDebugDomain; }
  std::shared_ptr<const editor::THighlightParser> Parser() const { return FParser; }

  // The caret moved: the robots hear of it and the drop-downs follow.
  void CaretMoved();
  // The main view's caret line; a line asked for before the view exists
  // is where its caret starts.
  int CaretLine() const override;
  void GotoLine(int line) override;

  // The declaration the name at (line, column) names in this view's text,
  // gone to through the code model's navigator with jump; false when it
  // is the name's own place or unknown.
  bool GoToDeclaration(int line, int column, bool jump);

  // From the routine header at the caret's line inside a class to the
  // routine's body (toBody), or from inside a routine's body to its
  // declaration; false when there is none.
  bool JumpBetweenRoutineParts(int line, bool toBody);

  // The editor's context menu: the shell's actions in their groups (with
  // the "Debug" sub-menu), each enabled as its update says and run by it.
  // Owned by the caller.
  QMenu *CreateContextMenu(QWidget *parent);

  // The lines the code designer edits: this view's document, so that an
  // operation is one undo step and the caret stays on its text.
  editor::TCodeLines &DesignerLines();

private:
  void ApplyPendingFolding();
  void ScheduleOutline();

  project::TBRProjectItem &FItem;
  int FCodeKind;
  uint8_t FDebugDomain;
  std::unique_ptr<editor::gui::TBRCodeMemoSource> FSource;
  std::shared_ptr<const editor::THighlightParser> FParser;
  QPointer<editor::gui::TBRCodeMemo> FMemo;
  QPointer<QWidget> FView;
  QPointer<QLabel> FNoticeLabel;
  std::unique_ptr<QTimer> FOutlineTimer;
  std::unique_ptr<editor::TCodeSnippetStorageItem> FSnippets;
  std::unique_ptr<editor::TCodeLines> FDesignerLines;
  editor::gui::TCodeOutline FOutline;
  std::vector<std::unique_ptr<designers::TSmartTagActionEditor>> FActionTags;
  // Read from the item's configuration; applied with the next regions.
  std::optional<std::vector<int>> FPendingCollapsed;
  std::string FNotice;
  bool FLoading = false;
  int FPendingLine = -1;
};

// The hidden form of the code editor's ribbon tab "Home": its groups as a
// ribbon tab form, the class and method drop-downs the code views fill, and
// the change lock under which filling them never navigates. One per
// process, made on first use; main thread only.
class TCodeEditorRibbonForm {
public:
  TCodeEditorRibbonForm();
  ~TCodeEditorRibbonForm();
  void Lock() { ++FLockCount; }
  void Unlock() { --FLockCount; }
  bool IsLocked() const { return FLockCount > 0; }
  QComboBox *ClassCombobox();
  QComboBox *MethodCombobox();
  // The bar holding both drop-downs (made on first use); the shown code
  // view carries it.
  QWidget *NavigationBar();
  // The entry of a drop-down row (nullptr for "Global").
  editor::gui::TDeclarationInfo *Entry(bool classList, int index) const;
  // Fills a drop-down, sorted by name, under the lock.
  void Fill(bool classList, std::vector<editor::gui::TDeclarationInfo *> entries);
  // Selects an entry (nullptr: none) under the lock.
  void Select(bool classList, const editor::gui::TDeclarationInfo *entry);
  editor::gui::TDeclarationInfo *Selected(bool classList);

private:
  void Changed(bool classList, int index);
  QPointer<QWidget> FBar;
  QPointer<QComboBox> FClassCombo, FMethodCombo;
  std::vector<editor::gui::TDeclarationInfo *> FClassEntries, FMethodEntries;
  int FLockCount = 0;
};
TCodeEditorRibbonForm &CodeEditorRibbon();
// The "Home" tab of the code views, the query SQL views and the debugger's
// source views, as a ribbon tab form for the ribbon manager. The drop-downs
// are not ribbon items: the shown code view carries them above its editor.
std::unique_ptr<struct TRibbonTabForm> CreateCodeEditorRibbonTabForm();
void FreeCodeEditorRibbon();

// The environment option: choosing a method shows only its lines.
bool ShowMethodContentOnly();
void SetShowMethodContentOnly(bool value);

// What the program gives the code views, registered by its start-up
// (foundation/ServiceRegistry.h); without it a view converts nothing and its
// editor is a plain one. Main thread.
class TCodeViewServices {
public:
  virtual ~TCodeViewServices() = default;
  // The bound unit of a view printed in another dialect (false when the
  // view's unit is not bound).
  virtual bool ConvertCode(TModuleDesignerFrame &frame, int language, std::string &text) = 0;
  // What each code view's editor gets as it is made (completion, hints,
  // live spelling), and the editor's context menu as it opens at a point of
  // the editor (spelling entries).
  virtual void SetUpMemo(TModuleDesignerFrame &frame, editor::gui::TBRCodeMemo &memo) = 0;
  virtual void ExtendMenu(TModuleDesignerFrame &frame, editor::gui::TBRCodeMemo &memo, QMenu &menu,
                          const QPoint &at) = 0;
};


// The editor's code view shown, nullptr when its single visible frame is
// none (or there is no editor).
TModuleDesignerFrame *VisibleCodeFrame(project::TBRProjectItem &item);

// The code designer of an item's editor over its code views, made on first
// use (and again after the item's language changed); nullptr when the
// editor has no code views. Owned by the editor's "Code" view.
editor::TAbstractCodeDesignerInterface *CodeDesignerOf(project::TProjectItemEditor &editor);
// Forgets the editor's code designer (its language changed).
void ResetCodeDesigner(project::TProjectItemEditor &editor);

// Writes the handler of a control's event into the module through the code
// designer (on the side the event runs on) and shows it with the caret in
// its body. The handler's name is the control's name and the event's
// without "On"; an existing handler is only shown. False without code
// views.
bool CreateEventHandler(project::TBRProjectItem &item, const editor::TDesignedComponent &component,
                        const std::string &eventName, const editor::TMethodTypeData &typeData,
                        std::string &methodName);

// Creates the code views of an item's editor and shows one: the browser
// view when the item has browser code, else the server view (widgets also
// get the hidden design view).
void CreateCodeFrames(project::TProjectItemEditor &editor);

} // namespace bravel::shell
