// The component designer: designs through the control registry, part
// rights, panning, zoom area, insertion mode, missing handlers.
#include "designers/gui/CompDesigner.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWidget>

#include "controls/Band.h"
#include "controls/BandPanel.h"
#include "controls/Container.h"
#include "controls/ContainerSet.h"
#include "controls/Menus.h"
#include "controls/Splitter.h"
#include "controls/ControlAdapters.h"
#include "controls/Control.h"
#include "controls/CustomControl.h"
#include "controls/CustomControls.h"
#include "controls/TabControl.h"
#include "controls/TextControls.h"
#include "controls/WebControl.h"
#include "controls/WebControlFactory.h"
#include "controls/gui/InplaceEdit.h"
#include "controls/gui/RichEdit.h"
#include "controls/gui/WinContainerWidget.h"
#include "designers/gui/DesignedFormDocument.h"
#include "designers/gui/FormatPainter.h"
#include "designers/gui/Messages.h"
#include "foundation/ComponentStreaming.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "project/ProjectServices.h"
#include "foundation/ServiceRegistry.h"

namespace bravel::designers::gui {

using controls::TBRControl;

namespace {
// How far, in pixels, an edge of the panned surface may be pulled inside the frame.
constexpr int PanMargin = 25;
// Squared distance a right drag must pass before it pans.
constexpr int PanThreshold = 32;
} // namespace

// Cuts a step short instead of refusing it. Moving left with pos -200, size 800, client 600 and
// delta -40: the right edge is at 600 and may go to 575, so the step is -25. Moving right from pos
// 10 by 40, the left edge may go to 25, so the step is 15.
int PanStep(int pos, int size, int client, int delta) {
  if (delta < 0) {
    const int right = pos + size;
    // An edge already at or past its limit gives 0, never a step back, so a surface smaller than
    // the frame does not jump when a pan starts.
    if (right <= client - PanMargin)
      return 0;
    return std::max(delta, client - PanMargin - right);
  }
  if (delta > 0) {
    if (pos >= PanMargin)
      return 0;
    return std::min(delta, PanMargin - pos);
  }
  return 0;
}

// The standard edit menu makes ShowContextMenu use EditMenu instead of PopupMenu; the web document
// designer switches this off again.
TBRCompDesigner::TBRCompDesigner(controls::TBRWinContainer &root, QWidget &form) : TDCFormDesigner(root, form) {
  UseStandardEditMenu = true;
  UndoEnabled = true;
}

// Null when the form widget is not a TDesignedFormDocument, so callers test it before zooming or
// asking for the zoom.
TDesignedFormDocument *TBRCompDesigner::Surface() const { return dynamic_cast<TDesignedFormDocument *>(&Form()); }

// ---- streams ----

void ResolveStoredClassNames(rtl::TStream &binary, rtl::TStream &output) {
  // The class names are replaced in the text form, where a name of another length needs no more
  // than a changed line; the result is then written back as binary into output.
  rtl::TMemoryStream text;
  foundation::ObjectBinaryToTextEx(binary, text);
  std::string lines(text.Bytes());
  std::string rewritten;
  rewritten.reserve(lines.size());
  size_t from = 0;
  while (from < lines.size()) {
    size_t end = lines.find('\n', from);
    // The line break stays part of the line, so the pieces joined again give the text unchanged
    // wherever no class is renamed. A last line without a break is taken to the end of the text.
    end = end == std::string::npos ? lines.size() : end + 1;
    std::string line = lines.substr(from, end - from);
    from = end;
    // "object Name: Class" (or inherited, inline): a class the registry
    // knows by an older name takes its current one.
    const size_t word = line.find_first_not_of(' ');
    const size_t colon = line.find(':');
    // The keywords are compared with the space that follows them, so a property whose name merely
    // begins with "object" does not match. Lines with neither a keyword nor a colon pass through
    // as they are.
    if (word != std::string::npos && colon != std::string::npos &&
        (line.compare(word, 7, "object ") == 0 || line.compare(word, 10, "inherited ") == 0 ||
         line.compare(word, 7, "inline ") == 0)) {
      const size_t start = line.find_first_not_of(' ', colon + 1);
      // When nothing follows the colon, start is npos; the loop then does not run and the test
      // after it skips the line.
      size_t stop = start;
      while (stop < line.size() && (std::isalnum(static_cast<unsigned char>(line[stop])) || line[stop] == '_'))
        ++stop;
      if (start != std::string::npos && stop > start) {
        // The lookup gets a copy it may change to the current name. That copy replaces only the
        // class part, so the indent, the object's name and anything after the class are kept. A
        // class the registry does not know is left as it stands.
        std::string className = line.substr(start, stop - start);
        if (controls::WebControlFactory().FindControlClass(className))
          line.replace(start, stop - start, className);
      }
    }
    rewritten += line;
  }
  rtl::TStringStream in(rewritten);
  foundation::ObjectTextToBinaryEx(in, output);
  // Rewound so that the reader can start at once.
  output.Seek(0, rtl::TSeekOrigin::soBeginning);
}

// Reads a design into an existing root. Errors are shown to the user and not passed on, so a
// caller learns of a failure only by rootName keeping its old value; what was read before the
// error may already be in the root.
void TBRCompDesigner::LoadFromStream(rtl::TStream &stream, controls::TBRWinContainer &root, std::string &rootName) {
  // With nothing left to read, the root and rootName are left as they are.
  if (stream.Size() - stream.Position() <= 0)
    return;
  try {
    // A null result means the stream can be read as it is; otherwise the converted copy is read,
    // and binary must live until the end of the block because source refers to it.
    std::unique_ptr<rtl::TMemoryStream> binary = foundation::ToComponentStream(stream);
    rtl::TStream &source = binary ? *binary : stream;
    rtl::TMemoryStream resolved;
    ResolveStoredClassNames(source, resolved);
    component::ReadComponent(resolved, root);
    rootName = root.Name();
  } catch (const std::exception &error) {
    project::ProjectServices().ShowInformation(error.what());
  }
}

// Raw writes the component's binary form at the stream's current position. The other two forms
// replace the whole content of the stream, as XML or as object text; rootName counts only for XML.
void TBRCompDesigner::SaveToStream(rtl::TStream &stream, const std::string &rootName, bool asXML, bool raw) {
  if (raw) {
    WriteComponent(*FRoot, stream);
    return;
  }
  rtl::TMemoryStream binary;
  const std::string name = FRoot->Name();
  // The root carries the other name only while it is written. Both ways out put the old name back,
  // since the live design would otherwise stay renamed after a failed save.
  if (asXML)
    FRoot->SetName(rootName);
  try {
    WriteComponent(*FRoot, binary);
  } catch (...) {
    FRoot->SetName(name);
    throw;
  }
  FRoot->SetName(name);
  binary.Seek(0, rtl::TSeekOrigin::soBeginning);
  // Emptied only after the component has been written to memory, so a failure in WriteComponent
  // leaves the old content of the stream in place.
  stream.SetSize(0);
  stream.Seek(0, rtl::TSeekOrigin::soBeginning);
  if (asXML)
    foundation::ComponentStreamToXMLStream(binary, stream, "UTF-8");
  else
    foundation::ObjectBinaryToTextEx(binary, stream);
}

// ---- part rights ----

void TBRCompDesigner::SetupSizeLimits(component::TComponent *component) {
  // The old limit goes first, so the method can be run again on the same component. An ordinary
  // control then gets no limit at all unless it is in a report.
  RemoveLimit(component);
  auto *control = dynamic_cast<TBRControl *>(component);
  // A navigation panel is told by its name as well as its type; renaming one would make it an
  // ordinary container here.
  if (dynamic_cast<controls::TBRCustomContainer *>(component) &&
      (rtl::SameText(component->Name(), "__NavigationPanel") ||
       rtl::SameText(component->Name(), "__HNavigationPanel"))) {
    // Navigation panels and what they hold can be neither selected nor
    // changed.
    AddLimit(component).Allowed = 0;
    // Both lists are needed: Children holds the controls placed in the panel, Components holds
    // those it owns, and neither has to include the other.
    if (auto *container = control->AsContainer())
      for (TBRControl *child : container->Children())
        AddLimit(child).Allowed = 0;
    for (int i = 0; i < component->ComponentCount(); ++i)
      AddLimit(component->Components(i)).Allowed = 0;
  } else if (control && NavigationPanelOf(control)) {
    // Set up after its panel, a control inside it stays out of reach too.
    AddLimit(component).Allowed = 0;
  } else if (dynamic_cast<controls::TWebDocumentCaptionPanel *>(component) ||
             dynamic_cast<controls::TWebBandPanel *>(component))
    AddLimit(component).Allowed = ActionBit(atShow);
  else if (dynamic_cast<controls::TWebBand *>(component))
    AddLimit(component).Allowed = ActionBit(atSelect) | ActionBit(atInsertInto) | ActionBit(atResize) |
                                  ActionBit(atShow) | ActionBit(atEdit) | ActionBit(atPaste);
  else if (dynamic_cast<controls::TWebDocumentPanelResizer *>(component))
    AddLimit(component).Allowed = ActionBit(atSelect) | ActionBit(atMove) | ActionBit(atShow);
  // In reports the script events are hidden from the property list. The limit set above is reused
  // when there is one, so that what it allows stays in force and only the hidden names are added.
  if (IsReport && control) {
    TLimitInfoItem *item = FindLimit(component);
    if (!item)
      item = &AddLimit(component);
    for (const char *event : {"OnBlur", "OnChange", "OnClick", "OnDblClick", "OnFocus", "OnKeyDown", "OnKeyUp",
                              "OnMouseDown", "OnMouseMove", "OnMouseOut", "OnMouseOver", "OnMouseUp", "OnUpdate"})
      item->HiddenProps.insert(event);
  }
}

// Sets up every control below the root, the root itself not included. Each container comes before
// its children: a panel's setup limits what it holds, then each child's own setup removes that
// limit and sets it again through NavigationPanelOf.
void TBRCompDesigner::SetupAllSizeLimits() {
  std::function<void(const controls::TControlList &)> walk = [&](const controls::TControlList &list) {
    for (TBRControl *child : list.Children()) {
      SetupSizeLimits(child);
      if (const controls::TBRContainer *container = child->AsContainer())
        walk(*container);
    }
  };
  walk(*FRoot);
}

// The margins of a part belong to the composite control, so they are not offered on the part. All
// other properties follow the base class.
bool TBRCompDesigner::IsPropertyVisible(const component::TComponent *component, const std::string &propName) const {
  if (auto *control = dynamic_cast<const TBRControl *>(component);
      control && control->IsCompositePart() && rtl::SameText(propName, "Margins"))
    return false;
  return TDCFormDesigner::IsPropertyVisible(component, propName);
}

// ---- mouse: right-button panning ----

void TBRCompDesigner::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, bool doubleClick, int x, int y) {
  FPanning = false;
  if (button == Qt::RightButton) {
    // Global coordinates are kept because panning moves the form itself: positions relative to it
    // would shift with every step.
    FRightPressX = FGlobalPoint.x();
    FRightPressY = FGlobalPoint.y();
  }
  // A click on a tab shows its sheet, then selects as any click does.
  if (button == Qt::LeftButton && !doubleClick && InsertionState().InsertClassName.empty() &&
      !InsertionState().ZoomArea && SwitchTabAt(x, y))
    Modified();
  // A double click on a label first fits it to its text.
  if (button == Qt::LeftButton && doubleClick && !(shift & Qt::ShiftModifier) && !LockAll)
    if (auto *label = dynamic_cast<controls::TWebLabel *>(ResolveTarget(FMessageTarget)); label && !IsLocked(label)) {
      // In pixels: the label's own Width and Height are design units.
      TBRControl &control = *label;
      // Automatic sizing is switched on just long enough to measure the text and is then set back
      // to what it was. The measured size is applied with 5 pixels more in width and 2 more in
      // height.
      const bool autoSize = control.AutoSize();
      control.SetAutoSize(true);
      const int width = control.Width(), height = control.Height();
      control.SetAutoSize(autoSize);
      control.SetBounds(control.Left(), control.Top(), width + 5, height + 2);
    }
  // The base class sees the press after the tab switch and the label fit, so it selects on the
  // sheet now shown and works with the label's new bounds.
  TDCFormDesigner::MouseDown(button, shift, doubleClick, x, y);
}

// A right drag moves the surface inside its frame once it has gone far enough to be told from a
// click. The base class gets each move as well.
void TBRCompDesigner::MouseMove(Qt::KeyboardModifiers shift, int x, int y) {
  if ((FButtons & Qt::RightButton) && FRightPressX >= 0) {
    const int dx = FGlobalPoint.x() - FRightPressX, dy = FGlobalPoint.y() - FRightPressY;
    // Compared as squares, which saves the root: 4 across and 4 down give 32 and do not pan yet, 5
    // and 3 give 34 and do.
    if (!FPanning && dx * dx + dy * dy > PanThreshold) {
      FPanning = true;
      // Counting starts from the press and not from the present point, so the first step makes up
      // the distance spent on the threshold.
      FPanLastX = FRightPressX;
      FPanLastY = FRightPressY;
      Form().setCursor(Qt::SizeAllCursor);
      // With the mouse grabbed, moves and the release arrive even outside the form; MouseUp must
      // let it go.
      Form().grabMouse();
    }
    if (FPanning) {
      QWidget &panel = Form();
      if (QWidget *frame = panel.parentWidget()) {
        // Each direction is limited by itself, so a surface stopped sideways can still move up or
        // down.
        const int moveX = PanStep(panel.x(), panel.width(), frame->width(), FGlobalPoint.x() - FPanLastX);
        const int moveY = PanStep(panel.y(), panel.height(), frame->height(), FGlobalPoint.y() - FPanLastY);
        if (moveX != 0 || moveY != 0)
          panel.move(panel.x() + moveX, panel.y() + moveY);
      }
      // Updated even when the step was cut short or was 0. Distance beyond the limit is not saved
      // up, and the surface follows at once when the mouse turns back.
      FPanLastX = FGlobalPoint.x();
      FPanLastY = FGlobalPoint.y();
    }
  }
  TDCFormDesigner::MouseMove(shift, x, y);
}

void TBRCompDesigner::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  // The release that ends a pan does not reach the base class, which therefore does not handle it
  // as the end of a click.
  if (FPanning)
    Form().releaseMouse();
  else
    TDCFormDesigner::MouseUp(button, shift, x, y);
  FPanning = false;
  Form().unsetCursor();
  FRightPressX = -1;
}

// Climbs from the control under the mouse to the nearest tab control, and that one alone decides:
// a point on none of its tabs ends the search, even when it lies in an outer tab control. True
// only when another sheet was shown, so that a click on the current tab does not mark the design
// as changed.
bool TBRCompDesigner::SwitchTabAt(int x, int y) {
  for (component::TComponent *c = FMessageTarget; c;
       c = c->IsControl() ? static_cast<TBRControl *>(c)->DesignParent() : nullptr) {
    auto *pages = dynamic_cast<controls::TWebPageControl *>(c);
    if (!pages)
      continue;
    const controls::TPoint offset = pages->GetDesignOffset();
    // The tab control expects design units measured from its own corner, so the point is converted
    // first and the control's offset then taken off.
    const int index = pages->TabAtPoint({ToDesign(x) - offset.X, ToDesign(y) - offset.Y});
    if (index < 0 || pages->Sheets()[size_t(index)] == pages->ActivePage())
      return false;
    pages->SelectTab(index);
    pages->Invalidate();
    return true;
  }
  return false;
}

// ---- in-place caption editing ----

bool TBRCompDesigner::BeginInplaceEdit() {
  // One edit at a time, on exactly one selected control, and not while the whole form is locked. A
  // false result lets KeyDown pass F2 on.
  if (FInplaceEditor || FSelection.size() != 1 || LockAll)
    return false;
  auto *control = dynamic_cast<controls::TWebControl *>(FSelection.front());
  controls::gui::TWinContainerWidget *host = View();
  // Parts of composites, locked controls and controls whose Caption may not be edited are refused
  // before an editor is made.
  if (!control || !host || !control->SupportsInplaceEdit() || control->IsCompositePart() || IsLocked(control) ||
      !CanEditProperty(control, "Caption"))
    return false;
  // The host view is the editor's parent, so the editor goes with the view if that is destroyed
  // first.
  auto *editor = new controls::gui::TBravelRichEdit(host, false);
  editor->setObjectName("InplaceEditor");
  controls::gui::PrepareInplaceEditor(*control, *editor, host->Options().ShowBoundingRect);
  // Both fields are set before the hooks are attached, because the hooks compare against
  // FInplaceEditor.
  FInplaceEditor = editor;
  FInplaceControl = control;
  SetOwnEditor(editor);
  editor->SetEditing(true);
  // The hooks stay on the editor until it goes (they may be running when
  // the edit ends): an edit that ended is told by the editor not being the
  // designer's any more.
  editor->OnEditorKeyDown = [this](controls::gui::TBravelRichEdit &edit, int &key, bool &handled,
                                   Qt::KeyboardModifiers) {
    if (key != Qt::Key_Escape || &edit != FInplaceEditor)
      return;
    handled = true;
    EndInplaceEdit(false);
  };
  editor->OnEditorExit = [this](controls::gui::TBravelRichEdit &edit, QWidget *) {
    // Leaving the editor applies the text, except while it reports that it is formatting; the edit
    // then goes on.
    if (!edit.Formatting() && &edit == FInplaceEditor)
      EndInplaceEdit(true);
  };
  editor->show();
  editor->setFocus();
  editor->selectAll();
  return true;
}

// Ends the edit from Escape, without applying, or from a loss of focus, with applying. Does
// nothing when no edit is open.
void TBRCompDesigner::EndInplaceEdit(bool apply) {
  controls::gui::TBravelRichEdit *editor = FInplaceEditor;
  TBRControl *control = FInplaceControl;
  if (!editor)
    return;
  // Cleared before anything else: hiding the editor takes its focus away, and its exit hook would
  // otherwise call this method a second time.
  FInplaceEditor = nullptr;
  FInplaceControl = nullptr;
  SetOwnEditor(nullptr);
  editor->SetEditing(false);
  bool changed = false;
  if (apply && control) {
    // The caption's change is one undo step.
    BeginChangeOf(control);
    // The change must be closed on the way out of an error too, or later edits would fall into the
    // same undo step.
    try {
      controls::gui::TRichEditInplaceEditor read(*editor);
      changed = controls::FinishInplaceEdit(*control, read);
    } catch (...) {
      EndChange();
      throw;
    }
    EndChange();
  }
  editor->hide();
  // The editor may be inside its own event handler.
  editor->deleteLater();
  // Changed stays false for a cancelled edit or when nothing was applied, and the design is then
  // not marked as modified.
  if (changed) {
    control->Invalidate();
    Modified();
  }
  Form().setFocus();
}

// ---- the selected control's commands ----

std::vector<controls::TDesignerVerb> TBRCompDesigner::ContainerSetVerbs(controls::TWebContainerSet &set) {
  // Wraps each page command in the same frame: clear the selection, run, select the page now
  // shown. The verbs hold the set by reference and may be run only while it exists.
  const auto verb = [this, &set](const char *caption, std::function<void()> operation,
                                 std::function<bool()> enabled) {
    return controls::TDesignerVerb{caption, std::move(enabled), [this, &set, operation = std::move(operation)] {
                                     // The selection may hold the page that goes; afterwards the
                                     // shown page is selected. The only page refuses to go ("Cannot
                                     // delete last page"): the warning, and the set stays as it was.
                                     ClearSelection();
                                     bool changed = true;
                                     try {
                                       operation();
                                     } catch (const rtl::Exception &refused) {
                                       project::ProjectServices().ShowError(refused.what());
                                       changed = false;
                                     }
                                     // Falls back to the set itself when there is no active page,
                                     // so that something stays selected.
                                     TBRControl *shown = set.Page(set.ActivePageIndex());
                                     SelectOnly(shown ? shown : &set);
                                     set.Invalidate();
                                     if (changed)
                                       Modified();
                                   }};
  };
  const auto always = [] { return true; };
  // The two move commands are enabled only where there is room: with three pages, page 0 cannot go
  // back and page 2 cannot go forward.
  return {verb("Add Page", [&set] { set.AddPage(); }, always),
          verb("Remove Page", [&set] { set.RemoveActivePage(); }, always),
          verb("First Page", [&set] { set.ShowFirstPage(); }, always),
          verb("Previous Page", [&set] { set.ShowPreviousPage(); }, always),
          verb("Next Page", [&set] { set.ShowNextPage(); }, always),
          verb("Last Page", [&set] { set.ShowLastPage(); }, always),
          verb("Move Page Back", [&set] { set.MovePageBack(); }, [&set] { return set.ActivePageIndex() > 0; }),
          verb("Move Page Forward", [&set] { set.MovePageForward(); },
               [&set] { return set.ActivePageIndex() < set.PageCount() - 1; })};
}

// Which entries can be added depends on the kind of menu: a bar takes menus, the other kinds take
// sub-menus and items. Any other control gets an empty list, so SelectionVerbs can add the result
// without a test.
std::vector<controls::TDesignerVerb> TBRCompDesigner::MenuVerbs(TBRControl &control) {
  // The new entry is made in place; the designer shows it unselected.
  const auto verb = [this, &control](const char *caption, controls::TBRControl *(*add)(controls::TBRControl &)) {
    return controls::TDesignerVerb{caption, [] { return true; }, [this, &control, add] {
                                     // A null result means that nothing was made, and the design
                                     // is then not marked as changed.
                                     if (add(control)) {
                                       control.Invalidate();
                                       Modified();
                                     }
                                   }};
  };
  if (dynamic_cast<controls::TWebMenuBar *>(&control))
    return {verb("New Menu", &controls::AddMenu), verb("New Separator", &controls::AddSeparator)};
  if (dynamic_cast<controls::TWebMenu *>(&control) || dynamic_cast<controls::TWebSubMenu *>(&control) ||
      dynamic_cast<controls::TWebSubMenuBar *>(&control))
    return {verb("New SubMenu", &controls::AddSubMenu), verb("New MenuItem", &controls::AddMenuItem),
            verb("New Separator", &controls::AddSeparator)};
  return {};
}

// The position of a caption in the list is the index RunAction gets, so the captions must not be
// sorted or filtered here. Controls in a preview offer no actions.
std::vector<controls::TDesignerVerb> TBRCompDesigner::ScriptActionVerbs(TBRControl &control) {
  auto *custom = dynamic_cast<controls::TBRCustomControl *>(&control);
  if (!custom || custom->IsPreview())
    return {};
  std::vector<controls::TDesignerVerb> verbs;
  const std::vector<std::string> captions = controls::CustomControlsManager().GetActionNames(*custom);
  for (size_t index = 0; index < captions.size(); ++index)
    verbs.push_back({captions[index], [] { return true; }, [this, custom, index] { RunScriptAction(*custom, int(index)); }});
  return verbs;
}

// Compares the property states of the control and its contents before and after the script,
// because the script's own result does not say whether it changed anything. That result is
// returned apart from this.
bool TBRCompDesigner::RunScriptAction(controls::TBRCustomControl &control, int index) {
  // The control and every control inside it: what the script changes of
  // them is one undo step.
  const auto inside = [&control] {
    // Collected afresh at each call: the script may add or free parts, and a list from before the
    // run could hold freed ones.
    std::vector<component::TComponent *> list;
    controls::WalkDesignTree(control, [&list](TBRControl &c) { list.push_back(&c); });
    return list;
  };
  const auto same = [](const std::vector<TPropertyState> &a, const std::vector<TPropertyState> &b) {
    // Given both ends, std::equal is also false for lists of different length, so an added or
    // removed part counts as a change.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TPropertyState &x, const TPropertyState &y) {
      return x.Path == y.Path && x.Property == y.Property && x.Value == y.Value;
    });
  };
  const std::vector<TPropertyState> before = TakePropertyStates(Root(), inside());
  BeginChange(inside(), false, {});
  bool ran = false;
  try {
    ran = controls::CustomControlsManager().RunAction(control, index);
  } catch (...) {
    // Closes the undo step before the error goes on to the caller.
    EndChange();
    throw;
  }
  EndChange();
  // The script frees only the control's parts, never the control.
  if (!same(before, TakePropertyStates(Root(), inside()))) {
    control.Invalidate();
    Modified();
  }
  return ran;
}

// The commands at the top of the context menu, for a single selected control only. Tab controls
// and container sets return their own commands alone; other controls collect script actions, menu
// commands and those of composites.
std::vector<controls::TDesignerVerb> TBRCompDesigner::SelectionVerbs() {
  if (FSelection.size() != 1)
    return {};
  TBRControl *control = FSelection.front();
  // A tab control, one of its sheets or one of its tabs takes a new sheet.
  auto *pages = dynamic_cast<controls::TWebPageControl *>(control);
  // For a sheet or a tab the design parent is asked for; if that is not a tab control, pages stays
  // null and the search goes on below.
  if (!pages && (dynamic_cast<controls::TWebTabSheet *>(control) || dynamic_cast<controls::TWebTabButton *>(control)))
    pages = dynamic_cast<controls::TWebPageControl *>(control->DesignParent());
  if (pages)
    return {{"Add Sheet", [] { return true; },
             [this, pages] {
               pages->AddNewSheet();
               pages->Invalidate();
               Modified();
             }}};
  // A container set, its ribbon or one of its pages: the set's page commands.
  auto *set = dynamic_cast<controls::TWebContainerSet *>(control);
  component::TComponent *up = control;
  // A page lies in the ribbon and the ribbon in the set, so a page needs two steps up and the
  // ribbon itself one.
  if (!set && dynamic_cast<controls::TWebContainerSetPage *>(control))
    up = control->DesignParent();
  if (!set && up && dynamic_cast<controls::TWebContainerSetRibbon *>(up))
    set = dynamic_cast<controls::TWebContainerSet *>(static_cast<TBRControl *>(up)->DesignParent());
  if (set)
    return ContainerSetVerbs(*set);
  // A part that cannot be selected by itself stands for its owner, whose commands are offered
  // instead.
  if (control->IsCompositePart() && !control->IsSelectableAtDesignTime())
    control = control->GetOwnerControl();
  std::vector<controls::TDesignerVerb> verbs = ScriptActionVerbs(*control);
  const std::vector<controls::TDesignerVerb> menu = MenuVerbs(*control);
  verbs.insert(verbs.end(), menu.begin(), menu.end());
  auto *composite = dynamic_cast<controls::TCompositeControl *>(control);
  if (!composite)
    return verbs;
  if (auto *drop = dynamic_cast<controls::TWebDropDown *>(composite)) {
    std::vector<controls::TDesignerVerb> own = drop->DesignerVerbs();
    verbs.insert(verbs.end(), own.begin(), own.end());
  }
  else if (composite->GetPopupPart())
    verbs = {{"Open", [composite] { return !composite->IsPopupShown(); },
              [composite] {
                // Part editing goes on before the popup opens and off after it closes.
                composite->SetPartEditing(true);
                composite->SetPopupDropped(true);
                composite->Invalidate();
              }},
             {"Close", [composite] { return composite->IsPopupShown(); },
              [composite] {
                composite->SetPopupDropped(false);
                composite->SetPartEditing(false);
                composite->Invalidate();
              }}};
  // The caption is chosen when the list is built, while the command turns the state round when it
  // runs. The list must therefore be built anew for each menu, as ShowContextMenu does.
  verbs.push_back({composite->PartEditing() ? "End Editing Parts" : "Edit Parts", [] { return true; },
                   [composite] {
                     composite->SetPartEditing(!composite->PartEditing());
                     composite->Invalidate();
                   }});
  return verbs;
}

namespace {
// Looked up at each call and null when no provider is registered; the callers then show no
// environment commands.
TVerbProvider *VerbProvider() { return foundation::FindService<TVerbProvider>(); }
} // namespace

std::vector<TVerbEntry> TBRCompDesigner::EnvironmentVerbs(controls::TBRControl &control) {
  return VerbProvider() ? VerbProvider()->Verbs(*this, control) : std::vector<TVerbEntry>{};
}

// Puts the commands for the present selection in front of the menu's fixed entries, then lets the
// base class show the menu.
void TBRCompDesigner::ShowContextMenu(int x, int y) {
  QMenu *menu = UseStandardEditMenu ? EditMenu() : PopupMenu;
  if (menu) {
    // The menu object is used again each time, so the entries of the last showing are taken out
    // first. They stay until then because their triggered signal may still be running when the
    // menu closes.
    for (QAction *action : FVerbActions) {
      menu->removeAction(action);
      if (QMenu *sub = action->menu())
        sub->deleteLater();
      delete action;
    }
    FVerbActions.clear();
    // The first fixed entry is the mark before which the commands are inserted, which keeps them
    // in list order. In an empty menu it is null, and insertAction then appends.
    QAction *first = menu->actions().isEmpty() ? nullptr : menu->actions().front();
    for (controls::TDesignerVerb &verb : SelectionVerbs()) {
      auto *action = new QAction(QString::fromStdString(verb.Caption), menu);
      // A command without an Enabled function is always available.
      action->setEnabled(!verb.Enabled || verb.Enabled());
      QObject::connect(action, &QAction::triggered, [this, run = verb.Run] {
        run();
        // The handles follow an opened or closed popup.
        ShowSingleHandles();
        Form().update();
      });
      menu->insertAction(first, action);
      FVerbActions.push_back(action);
    }
    // The environment's verbs of the control's class, sub-menus by group.
    if (VerbProvider() && FSelection.size() == 1) {
      // Groups are kept in the order they are first met, so a sub-menu stands where its first
      // entry would have stood.
      std::vector<std::pair<std::string, QMenu *>> groups;
      for (TVerbEntry &entry : VerbProvider()->Verbs(*this, *FSelection.front())) {
        QMenu *target = menu;
        if (!entry.Group.empty()) {
          auto found = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == entry.Group; });
          if (found == groups.end()) {
            auto *sub = new QMenu(QString::fromStdString(entry.Group), menu);
            QAction *head = sub->menuAction();
            menu->insertAction(first, head);
            FVerbActions.push_back(head);
            groups.emplace_back(entry.Group, sub);
            found = groups.end() - 1;
          }
          target = found->second;
        }
        auto *action = new QAction(QString::fromStdString(entry.Caption), target);
        // A caption of "-" makes a dividing line. Other entries need both the Enabled flag and
        // something to run to be available.
        action->setSeparator(entry.Caption == "-");
        action->setEnabled(entry.Enabled && entry.Run);
        // Only an entry that is checked now becomes checkable; an unchecked one looks like any
        // plain command.
        action->setCheckable(entry.Checked);
        action->setChecked(entry.Checked);
        QObject::connect(action, &QAction::triggered, [this, run = entry.Run] {
          if (run)
            run();
          ShowSingleHandles();
          Form().update();
        });
        // Only entries put directly into the menu are remembered for removal. Those in a sub-menu
        // belong to it and go when it is deleted.
        if (target == menu) {
          menu->insertAction(first, action);
          FVerbActions.push_back(action);
        } else
          target->addAction(action);
      }
    }
    // Inserted last before the same mark, the separator falls between the commands and the fixed
    // entries. Without commands there is none.
    if (!FVerbActions.empty()) {
      auto *separator = new QAction(menu);
      separator->setSeparator(true);
      menu->insertAction(first, separator);
      FVerbActions.push_back(separator);
    }
  }
  TDCFormDesigner::ShowContextMenu(x, y);
}

// ---- keys ----

void TBRCompDesigner::KeyDown(int &key, Qt::KeyboardModifiers shift) {
  if (FInplaceEditor && key == Qt::Key_Escape) {
    EndInplaceEdit(false);
    key = 0;
    return;
  }
  TInsertionState &insertion = InsertionState();
  // While a widget holds the mouse, as during a drag, Escape is left to the base class and the
  // insertion mode stays.
  if (key == Qt::Key_Escape && (!insertion.InsertClassName.empty() || insertion.ZoomArea) &&
      !QWidget::mouseGrabber()) {
    CancelInsert();
    EndZoomArea();
    key = 0;
    return;
  }
  // Other modifier bits, such as the keypad's, are masked out so that they do not spoil the
  // comparisons below.
  const auto mods = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  // F2 counts as used only when an edit really began; otherwise it goes on to the base class.
  if (key == Qt::Key_F2 && mods == Qt::NoModifier && BeginInplaceEdit()) {
    key = 0;
    return;
  }
  if (mods == (Qt::ShiftModifier | Qt::ControlModifier) && (key == Qt::Key_C || key == Qt::Key_V)) {
    if (key == Qt::Key_C)
      CopyFormat();
    else
      PasteFormat();
    key = 0;
    return;
  }
  TDCFormDesigner::KeyDown(key, shift);
}

// ---- zoom area, rubber band, select target ----

void TBRCompDesigner::ZoomToRectangle(const QRect &rect) {
  // The mode ends with the first rectangle, even when there is no surface to zoom.
  EndZoomArea();
  if (TDesignedFormDocument *surface = Surface())
    surface->ZoomToRect(rect);
}

void TBRCompDesigner::SelectByRectangle() {
  // The base class must make the new selection first, since the painter applies the format to
  // whatever is selected.
  TDCFormDesigner::SelectByRectangle();
  ApplyFormatPainter();
}

void TBRCompDesigner::AdjustSelectTarget(component::TComponent *&component) {
  if (OnAdjustSelectTarget)
    OnAdjustSelectTarget(*this, component);
}

// ---- guide measurements ----

void TBRCompDesigner::ClearSizingDimensions() {
  // The listener is told after the list is emptied, so that it takes away the measurements on
  // show.
  FMeasurements.clear();
  if (OnShowMeasurements)
    OnShowMeasurements(*this);
}

// Replaces the measurements with those for the handle being dragged and tells the listener once at
// the end.
void TBRCompDesigner::AddSizingDimensions(int handle, const QRect &rect) {
  FMeasurements.clear();
  const double zoom = Surface() ? Surface()->ZoomFactor() : 1.0;
  // Corner handles 1, 3, 6 and 8 show both measurements, 4 and 5 only the width, 2 and 7 only the
  // height.
  const bool width = handle == 1 || handle == 3 || handle == 4 || handle == 5 || handle == 6 || handle == 8;
  const bool height = handle == 1 || handle == 2 || handle == 3 || handle == 6 || handle == 7 || handle == 8;
  // The line lies 6 pixels below the rectangle and the text gives the size at zoom 1: 300 pixels
  // at a zoom of 1.5 read "200".
  if (width)
    AddMeasurement(QRect(rect.left(), rect.bottom() + 6, rect.width(), 1),
                   std::to_string(long(std::nearbyint(rect.width() / zoom))), false);
  if (height)
    AddMeasurement(QRect(rect.right() + 6, rect.top(), 1, rect.height()),
                   std::to_string(long(std::nearbyint(rect.height() / zoom))), true);
  if (OnShowMeasurements)
    OnShowMeasurements(*this);
}

// Without a view or a frame around the form the rectangle is stored as given.
void TBRCompDesigner::AddMeasurement(const QRect &windowRect, const std::string &text, bool vertical) {
  QRect rect = windowRect;
  // In the frame view's pixels: the surface's place in it added.
  if (QWidget *view = View())
    if (QWidget *frame = Form().parentWidget())
      rect.moveTopLeft(view->mapTo(frame, rect.topLeft()));
  FMeasurements.push_back(TSizingDimension{rect, text, vertical});
}

// ---- ribbon commands ----

bool TBRCompDesigner::AnyLocked() const {
  // Only the control's own Locked property counts, and controls in a preview are left out.
  return std::any_of(Selection().begin(), Selection().end(),
                     [](const TBRControl *c) { return IsLockedByProperty(c) && !c->IsPreview(); });
}

void TBRCompDesigner::ToggleLock() {
  // One locked control is enough to make the command unlock: a selection of two locked and one
  // free control ends with all three free.
  const bool lock = !AnyLocked();
  const std::vector<component::TComponent *> changed(Selection().begin(), Selection().end());
  BeginChange(changed, false, {});
  for (TBRControl *control : Selection()) {
    // Locked is set through the registered property, so this works for any class. Controls without
    // a writable boolean of that name are passed over.
    const component::TClassInfo *cls = component::TClassRegistry::Instance().ClassOf(*control);
    const component::TPropertyInfo *locked = cls ? cls->FindProperty("Locked") : nullptr;
    if (locked && locked->Kind == component::TPropertyKind::pkBoolean && locked->Set)
      locked->Set(*control, int64_t(lock ? 1 : 0));
  }
  EndChange();
  // The markers are redrawn in one update after the change is closed, because a lock alters how a
  // selected control is shown.
  BeginUpdate();
  for (TBRControl *control : Selection())
    ShowSelectionState(control, true);
  EndUpdate();
  Modified();
}

// Adds to the selection and does not clear it first, so selected controls that lie in no band stay
// selected.
void TBRCompDesigner::SelectAllInBands() {
  BeginUpdate();
  std::vector<TBRControl *> bands;
  const auto addBand = [&bands](TBRControl *band) {
    if (std::find(bands.begin(), bands.end(), band) == bands.end())
      bands.push_back(band);
  };
  // Climbs from each selected control to its nearest band, a selected band being its own. Controls
  // in the same band add it once.
  for (TBRControl *control : Selection())
    for (auto *c = control; c; c = dynamic_cast<TBRControl *>(c->DesignParent()))
      if (dynamic_cast<controls::TWebBand *>(c)) {
        addBand(c);
        break;
      }
  // With no band touched by the selection, the bands directly below the root are all taken.
  if (bands.empty())
    for (TBRControl *child : FRoot->Children())
      if (dynamic_cast<controls::TWebBand *>(child))
        addBand(child);
  for (TBRControl *band : bands) {
    // The band itself leaves the selection in favour of its direct children. Nested bands are
    // passed over, as are controls that may not be selected.
    RemoveFromSelection(band);
    if (const controls::TBRContainer *container = band->AsContainer())
      for (TBRControl *child : container->Children())
        if (!dynamic_cast<controls::TWebBand *>(child) && CanSelect(child))
          AddToSelection(child);
  }
  EndUpdate();
}

// Tries a real conversion instead of guessing from the text, and any error in it means no.
bool TBRCompDesigner::ClipboardHasDesign(const std::string &text) {
  try {
    if (text.empty())
      return false;
    rtl::TStringStream in(text);
    rtl::TMemoryStream binary;
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
      return false;
    // The first character after the white space tells the two forms apart: "<" begins XML,
    // anything else is read as object text.
    if (text[start] == '<')
      foundation::XMLStreamToComponentStream(in, binary);
    else
      foundation::ObjectTextToBinaryEx(in, binary);
    return binary.Size() > 0;
  } catch (...) {
    return false;
  }
}

// ---- missing handlers ----

bool TBRCompDesigner::ValidateMethodReferences() {
  // Nothing can be checked without the test function, and the references then pass as valid.
  if (!IsMethodMissing)
    return true;
  bool removed = false, all = false, result = true;
  // Runs from the last name to the first: erasing a name moves only those after it, which have
  // already been looked at.
  for (int i = int(MethodNames.size()) - 1; i >= 0; --i) {
    const std::string name = MethodNames[size_t(i)];
    if (!IsMethodMissing(name))
      continue;
    // This default is what applies to the remaining names once "all" has been answered, since the
    // question is then skipped.
    int answer = mmYes;
    if (!all) {
      std::string text = msg::MissingMethod;
      // The message must contain "%s", whose first place takes the method's name.
      text.replace(text.find("%s"), 2, name);
      // With no way to ask, the reference is kept.
      answer = AskMissingMethod ? AskMissingMethod(text) : mmNo;
    }
    // Cancelling stops the check and makes the result false, but names removed before it stay
    // removed and still count as a change.
    if (answer == mmCancel) {
      result = false;
      break;
    }
    if (answer == mmAll)
      all = true;
    if (answer == mmYes || answer == mmAll) {
      MethodNames.erase(MethodNames.begin() + i);
      removed = true;
    }
  }
  if (removed)
    Modified();
  return result;
}

// ---- format painter ----

void TBRCompDesigner::CopyFormat() {
  // The format comes from the first selected control only; an empty selection keeps the format
  // copied before.
  if (!Selection().empty())
    FormatObject().CopyFrom(*Selection().front());
}

void TBRCompDesigner::PasteFormat() {
  // The whole paste of the format is one undo step.
  const std::vector<component::TComponent *> changed(Selection().begin(), Selection().end());
  BeginUpdate();
  BeginChange(changed, false, {});
  // The update and the undo step are closed on both ways out; one left open would swallow later
  // changes or keep the display from refreshing.
  try {
    for (TBRControl *control : Selection())
      FormatObject().ApplyTo(*control);
  } catch (...) {
    EndChange();
    EndUpdate();
    throw;
  }
  EndChange();
  EndUpdate();
  Modified();
}

// Works once for each time it is switched on: the format goes to the new selection and the painter
// turns itself off.
void TBRCompDesigner::ApplyFormatPainter() {
  if (!FormatPainterOn)
    return;
  PasteFormat();
  FormatPainterOn = false;
}

// ---- insertion mode ----

void TBRCompDesigner::BeginZoomArea() {
  // Inserting and zooming exclude each other, so each mode ends the other when it begins.
  CancelInsert();
  InsertionState().ZoomArea = true;
}

void TBRCompDesigner::EndZoomArea() { InsertionState().ZoomArea = false; }

// Needs no designer object: the insertion state is shared, and the next click in whichever
// designer uses it. A true checked means the palette entry was already on, so choosing it again
// leaves insertion mode.
void TBRCompDesigner::BeginInsert(bool checked, const std::string &className, const std::string &styleName) {
  EndZoomArea();
  if (checked) {
    CancelInsert();
    return;
  }
  // A plain insert names its control after its class and takes no adapter.
  if (!SetInsertClassName(className))
    return;
  TInsertionState &insertion = InsertionState();
  insertion.InsertStyleName = styleName;
  // Emptied so that names from an earlier adapter insert do not carry over to this control.
  insertion.InsertAltName.clear();
  insertion.AdapterName.clear();
  insertion.AdaptedControlName.clear();
}

bool TBRCompDesigner::SetInsertClassName(const std::string &className) {
  // Looked up through a copy, as the lookup may change the name, while the state keeps the name as
  // given. An empty name, or one that begins with "{", is accepted without a lookup.
  std::string lookup = className;
  if (!lookup.empty() && lookup.front() != '{' && !controls::WebControlFactory().FindControlClass(lookup))
    return false;
  InsertionState().InsertClassName = className;
  return true;
}

void TBRCompDesigner::CancelInsert() {
  InsertionState().InsertClassName.clear();
  InsertionState().InsertAltName.clear();
}

void TBRCompDesigner::BeginAdapterInsert(const std::string &adapterName, const std::string &controlName) {
  if (adapterName.empty())
    return;
  // Must come first, because BeginInsert clears the adapter fields that are filled in afterwards.
  BeginInsert(false, "AdaptedControl", {});
  TInsertionState &insertion = InsertionState();
  insertion.AdapterName = adapterName;
  insertion.AdaptedControlName = controlName;
  insertion.InsertAltName = controlName;
}

void FillWidgetInsertMenu(QMenu &menu) {
  for (const controls::TCustomControlInfo *info : controls::CustomControlsManager().GetWidgetControls()) {
    // Copied out of the info, so the menu entry can be used after the list of controls has
    // changed. The same goes for the names in the adapter menu.
    const std::string className = info->ControlClass->Name();
    QAction *entry = menu.addAction(QString::fromStdString(info->GetDisplayName()));
    entry->setObjectName(QString::fromStdString(className));
    QObject::connect(entry, &QAction::triggered, [className] { TBRCompDesigner::BeginInsert(false, className, {}); });
  }
  // A disabled line tells the user why the menu is empty.
  if (menu.actions().isEmpty())
    menu.addAction(QStringLiteral("No widgets"))->setEnabled(false);
}

void FillAdapterInsertMenu(QMenu &menu) {
  for (const auto &adapter : controls::ControlAdapterManager().Adapters()) {
    const auto &definitions = adapter->Definitions();
    if (definitions.empty())
      continue;
    QMenu *target = &menu;
    // An adapter with one definition puts it straight into the menu; from two on they share a
    // sub-menu with the adapter's name.
    if (definitions.size() >= 2)
      target = menu.addMenu(QString::fromStdString(adapter->GetAdapterName()));
    for (const auto &definition : definitions) {
      const std::string adapterName = adapter->GetAdapterName(), controlName = definition->Name();
      QAction *entry = target->addAction(
          QString::fromStdString(definition->DisplayName.empty() ? controlName : definition->DisplayName));
      entry->setObjectName(QString::fromStdString(adapterName + "." + controlName));
      QObject::connect(entry, &QAction::triggered,
                       [adapterName, controlName] { TBRCompDesigner::BeginAdapterInsert(adapterName, controlName); });
    }
  }
  // Controls written as scripts that may be placed: those of no package
  // and those their package offers.
  const component::TClassInfo *widget = component::TClassRegistry::Instance().FindClass("TWidgetControl");
  for (const controls::TCustomControlInfo *info : controls::CustomControlsManager().GetControls()) {
    const std::string className = info->ControlClass->Name();
    // Widgets are left out because FillWidgetInsertMenu lists them. If the widget class is not
    // registered, nothing is left out on that ground.
    if ((widget && info->ControlClass->InheritsFrom(*widget)) || (!info->PackageID.empty() && !info->Offered))
      continue;
    QAction *entry = menu.addAction(QString::fromStdString(info->GetDisplayName()));
    entry->setObjectName(QString::fromStdString(className));
    QObject::connect(entry, &QAction::triggered, [className] { TBRCompDesigner::BeginInsert(false, className, {}); });
  }
  if (menu.actions().isEmpty())
    menu.addAction(QStringLiteral("No control adapters"))->setEnabled(false);
}

// The nearest container that accepts children decides: if it has no layout the answer is null, and
// outer containers with a layout are not tried.
controls::TBRContainer *TBRCompDesigner::FindFlowContainer(TBRControl *control) {
  if (!control)
    return nullptr;
  for (auto *c = dynamic_cast<TBRControl *>(control->DesignParent()); c;
       c = dynamic_cast<TBRControl *>(c->DesignParent()))
    if (controls::TBRContainer *container = c->AsContainer(); container && container->AcceptsChildren())
      return container->HasLayout() ? container : nullptr;
  return nullptr;
}

TBRControl *TBRCompDesigner::InsertFlowControl(TBRControl *control, const std::string &registeredName,
                                               const std::string &styleName) {
  // A copy, since the lookup may replace the name with the current one. An unknown class, or a
  // control in no flow container, gives null and nothing is created.
  std::string name = registeredName;
  const controls::TWebControlInfo *info = controls::WebControlFactory().FindControlClass(name);
  if (!info || !info->ControlClass)
    return nullptr;
  controls::TBRContainer *container = FindFlowContainer(control);
  if (!container)
    return nullptr;
  return CreateControlIn(container, *info->ControlClass, styleName, true, {});
}

// Creates a control, styles, places and names it, then selects it if asked. Null when the class
// does not make a TBRControl; errors while setting it up are passed on.
TBRControl *TBRCompDesigner::CreateControlIn(component::TComponent *container, const component::TClassInfo &cls,
                                             const std::string &styleName, bool select, const std::string &caption) {
  // The new control gets the same owner as its container, so that all controls of a form share
  // one. A container without an owner, such as the root, becomes the owner itself.
  component::TComponent *owner = container->Owner() ? container->Owner() : container;
  component::TPersistent *made = cls.Create(owner);
  auto *control = dynamic_cast<TBRControl *>(made);
  if (!control) {
    delete made;
    return nullptr;
  }
  try {
    // The style asked for, else the "Default" one the theme gives the class.
    if (!styleName.empty() || control->HasNamedStyle({}))
      control->ApplyStyleRecursive(styleName, false);
    control->SetParentControl(container);
    std::string base = cls.Name();
    // A leading T is dropped only before another capital: "TWebLabel" gives "WebLabel", while
    // "Table" stays whole.
    if (base.size() > 1 && base[0] == 'T' && std::isupper(static_cast<unsigned char>(base[1])))
      base.erase(0, 1);
    std::string name;
    // Counts up until MakeUniqueName returns the name unchanged, which means that it is free. With
    // WebLabel1 taken, the new control becomes WebLabel2.
    for (int n = 1; name.empty() || controls::MakeUniqueName(*control, name) != name; ++n)
      name = base + std::to_string(n);
    control->SetName(name);
    if (!caption.empty())
      control->SetCaption(caption);
  } catch (...) {
    // Deletes the half-made control so that a failure leaves nothing behind in the container.
    delete control;
    throw;
  }
  if (select)
    SelectOnly(ResolveTarget(control));
  return control;
}

// ---- web documents ----

TBRWebDocumentDesigner::TBRWebDocumentDesigner(controls::TBRWinContainer &root, QWidget &form)
    : TBRCompDesigner(root, form) {
  // Set after the base constructor, which turns it on: web documents show PopupMenu as their
  // context menu.
  UseStandardEditMenu = false;
}

void TBRWebDocumentDesigner::DropSelection(bool &moved) {
  TBRCompDesigner::DropSelection(moved);
  // A drag that moved controls is no choice of a target, so the format painter stays on until a
  // drop that moved nothing.
  if (!moved)
    ApplyFormatPainter();
}

} // namespace bravel::designers::gui
