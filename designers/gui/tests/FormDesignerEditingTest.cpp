// The form designer's editing: undo and redo of moves, deletions, pastes,
// grouped changes and the splits and merges of containers, the undo limit, names with spaces on the
// clipboard, a paste failing halfway, the permission answers, the
// arrangement commands and the smart grid's guide lines during a drag.
#include <gtest/gtest.h>

#include <cstring>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include "compiler/frontend/BravelSyntax.h"
#include "controls/Container.h"
#include "controls/Control.h"
#include "controls/Splitter.h"
#include "controls/Startup.h"
#include "controls/TextControls.h"
#include "controls/WebControl.h"
#include "controls/WebControlFactory.h"
#include "controls/gui/WinContainerWidget.h"
#include "designers/DesignGeometry.h"
#include "designers/gui/CompDesigner.h"
#include "designers/gui/DesignedFormDocument.h"
#include "designers/gui/DesignerHooks.h"
#include "editor/CodeDesigner.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/windowing/tests/OffscreenApplication.h"
#include "project/ProjectServices.h"

namespace bravel::designers::gui {
namespace {

using controls::TBRControl;

// Collects the messages reported through the project services in a list, so that a test can count
// them and read their text. SetUp registers one instance before the designer is made.
class TEditingServices : public project::TProjectServices {
public:
  void ShowError(const std::string &text) override { Errors.push_back(text); }
  std::vector<std::string> Errors;
};

// A control that no parent takes.
class TUnplaceableControl : public TBRControl {
public:
  using TBRControl::TBRControl;
  // Refuses whatever parent is offered. The control can be created, but placing it throws, which
  // is how the paste test gets a failure after an earlier control of the same text has already
  // been handled.
  void ValidateParent(component::TComponent *) override { throw rtl::Exception("No place for it"); }
};

// Gives "left,top,width,height" as one string, so a single comparison covers all four numbers and
// a failing test prints them together.
std::string EditedBounds(const TBRControl *control) {
  return std::to_string(control->Left()) + "," + std::to_string(control->Top()) + "," +
         std::to_string(control->Width()) + "," + std::to_string(control->Height());
}

// Builds a 400 by 300 pixel form with a button, a label and an empty container, and a designer
// working on it. The tests below count on the exact bounds given in SetUp: their mouse points,
// snap results and neighbour distances are worked out from them, so a changed number there breaks
// expectations throughout.
class FormDesignerEditingTest : public ::testing::Test {
protected:
  // Runs once for the suite and fills process-wide state. The reserved words are what lets the
  // rename tests see "Begin" and "End" refused as names.
  static void SetUpTestSuite() {
    compiler::frontend::SetReservedWordsFile(std::string(BRAVEL_SOURCE_DIR) +
                                             "/compiler/frontend/System/ReservedWords.txt");
    component::TClassRegistry &registry = component::TClassRegistry::Instance();
    // The class registry is one shared instance, so the standard classes are registered only when
    // another suite in the same process has not done it already.
    if (!registry.FindClass("TextLabel")) {
      component::RegisterComponentClasses();
      controls::Initialize({});
    }
    // The same check for the test's own class. It is registered in the class registry and also
    // with the control factory for forms, under the class name that the paste test writes in its
    // text.
    if (!registry.FindClass("UnplaceableControl")) {
      auto &cls = registry.Register<TUnplaceableControl>(
          "UnplaceableControl", registry.FindClass("TBRControl"),
          [](component::TComponent *owner) { return new TUnplaceableControl(owner); });
      controls::WebControlFactory().RegisterControl(cls, nullptr, false, false, controls::dkForms);
    }
  }

  // Prepares the surface, the designer and the three controls. One test calls it again for each of
  // its cases, so it must be able to replace an earlier set: assigning Designer destroys the one
  // before it.
  void SetUp() override {
    // Both calls are static: a pending insert or zoom belongs to no single designer, and one left
    // by an earlier test would otherwise change what the first mouse press does.
    TBRCompDesigner::CancelInsert();
    TBRCompDesigner::EndZoomArea();
    foundation::RegisterService<project::TProjectServices>(&Services);
    Frame.resize(600, 500);
    Surface = new TDesignedFormDocument(-1, &Frame);
    // The content size is given in microns. The 400 pixels of width matter later: a control 50
    // wide centred in the form must land at (400 - 50) / 2 = 175.
    Surface->SetContentSize(PixelsToMicrons(400), PixelsToMicrons(300));
    Surface->move(25, 25);
    Frame.show();
    Designer = std::make_unique<TBRCompDesigner>(Surface->Root(), *Surface);
    Designer->SetActive(true);
    // The order of these three calls is the child order that Names() reports, and the names become
    // Button1, TextLabel1 and Container1. Several tests compare against both.
    Button = Add("Button", &Surface->Root(), 16, 16, 80, 24);
    Label = Add("TextLabel", &Surface->Root(), 16, 56, 64, 16);
    Panel = Add("Container", &Surface->Root(), 160, 16, 200, 160);
  }
  // The designer goes first, while the surface it works on and the registered services still
  // exist. Resetting an already empty Designer does nothing, so a test may drop it earlier itself.
  void TearDown() override {
    Designer.reset();
    foundation::UnregisterService<project::TProjectServices>();
  }

  // Creates a control by its class name. The owner is the form's root even when the parent is the
  // panel, so FindComponent on the root also finds nested controls, while the parent alone decides
  // whose child it is. The suggested name ends in 1 and is made unique, so a second Button gets
  // another name. A class name missing from the registry would crash here on the null class.
  TBRControl *Add(const std::string &className, component::TComponent *parent, int l, int t, int w, int h) {
    auto *control = static_cast<TBRControl *>(
        component::TClassRegistry::Instance().FindClass(className)->Create(&Surface->Root()));
    control->SetName(controls::MakeUniqueName(*control, className + "1"));
    control->SetParentControl(parent);
    control->SetBounds(l, t, w, h);
    return control;
  }
  QWidget *View() const { return Designer->View(); }
  void Press(QPoint at, Qt::KeyboardModifiers mods = {}) { QTest::mousePress(View(), Qt::LeftButton, mods, at); }
  // Sends the move event by hand, because QTest::mouseMove has no parameter for modifiers. The
  // event names no button as changed but the left one as held, which is how Qt describes a move
  // during a drag.
  void MoveTo(QPoint at, Qt::KeyboardModifiers mods = {}) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(View()->mapToGlobal(at)), Qt::NoButton, Qt::LeftButton,
                     mods);
    QApplication::sendEvent(View(), &move);
  }
  void Release(QPoint at, Qt::KeyboardModifiers mods = {}) { QTest::mouseRelease(View(), Qt::LeftButton, mods, at); }
  // The first window point showing the handle of the one selected control.
  QPoint HandlePoint(uint8_t wanted) {
    // The cast is unchecked and relies on the designer's view being this widget class.
    auto *window = static_cast<controls::gui::TWinContainerWidget *>(View());
    // Goes row by row from the top left, so the point returned is the leftmost pixel of the
    // handle's topmost row, not its centre. Drags starting there are given as offsets from it, so
    // the exact pixel does not matter.
    for (int y = 0; y < window->height(); ++y)
      for (int x = 0; x < window->width(); ++x) {
        uint8_t handle = 0;
        if (window->HandleAt(QPoint(x, y), handle) && handle == wanted)
          return QPoint(x, y);
      }
    // ADD_FAILURE does not stop the test: the caller goes on with the point (0, 0), and the
    // failures that follow it are consequences of this one.
    ADD_FAILURE() << "no handle " << int(wanted);
    return {};
  }
  // Lists the form's direct children in child order, for example "Button1,TextLabel1,Container1".
  // Controls inside the panel do not appear; Tree() shows those.
  std::string Names() const {
    std::string names;
    for (TBRControl *c : Surface->Root().Children())
      names += (names.empty() ? "" : ",") + c->Name();
    return names;
  }

  TEditingServices Services;
  QWidget Frame;
  // Held as a plain pointer, since some tests delete the surface themselves. A test that does so
  // and goes on using the fixture must clear or replace the pointer.
  TDesignedFormDocument *Surface = nullptr;
  // Declared after Frame, so that even without TearDown it would be destroyed before the widgets
  // it works on.
  std::unique_ptr<TBRCompDesigner> Designer;
  // Plain pointers to the first objects created. Undoing a deletion creates new objects under the
  // old names, so after a deletion these must not be used; look the control up by name instead.
  TBRControl *Button = nullptr, *Label = nullptr, *Panel = nullptr;
};

TEST_F(FormDesignerEditingTest, ADragOfThreeControlsUndoesAndRedoesAsOneStep) {
  Designer->SnapToGrid = true; // no neighbours pull at the outlines
  Designer->SelectList({Button, Label, Panel});
  ASSERT_EQ(Designer->Selection().size(), 3u);
  // The point lies on the button (16 to 96 across, 16 to 40 down), which is part of the selection,
  // so the press starts a move of all three and does not select the button alone.
  Press(QPoint(30, 25));
  EXPECT_TRUE(Designer->Moving());
  MoveTo(QPoint(46, 49));
  Release(QPoint(46, 49));
  // The mouse went from (30, 25) to (46, 49), that is 16 right and 24 down. Each control shifts by
  // exactly that: the button from 16,16 to 32,40, the label's top from 56 to 80, the panel's left
  // from 160 to 176.
  EXPECT_EQ(EditedBounds(Button), "32,40,80,24");
  EXPECT_EQ(EditedBounds(Label), "32,80,64,16");
  EXPECT_EQ(EditedBounds(Panel), "176,40,200,160");
  // The list holds one record per control, not one per step. A single Undo below still takes back
  // all three records, after which CanUndo is false.
  EXPECT_EQ(Designer->UndoList().size(), 3u);
  ASSERT_TRUE(Designer->CanUndo());
  Designer->Undo();
  EXPECT_EQ(EditedBounds(Button), "16,16,80,24");
  EXPECT_EQ(EditedBounds(Label), "16,56,64,16");
  EXPECT_EQ(EditedBounds(Panel), "160,16,200,160");
  EXPECT_FALSE(Designer->CanUndo());
  ASSERT_TRUE(Designer->CanRedo());
  Designer->Redo();
  EXPECT_EQ(EditedBounds(Panel), "176,40,200,160");
  EXPECT_EQ(Designer->UndoList().size(), 3u);
  EXPECT_FALSE(Designer->CanRedo());
  // A new change empties the redo list.
  Designer->Undo();
  EXPECT_TRUE(Designer->CanRedo());
  Designer->SelectOnly(Button);
  // Ctrl with an arrow key moves the selected control by one pixel, here from left 16 to 17.
  // Without Ctrl the arrows change the selection instead.
  QTest::keyClick(View(), Qt::Key_Right, Qt::ControlModifier);
  EXPECT_FALSE(Designer->CanRedo());
  EXPECT_EQ(EditedBounds(Button), "17,16,80,24");
}

TEST_F(FormDesignerEditingTest, DeletionsAndPastesUndoAndRedo) {
  TBRControl *inner = Add("TextLabel", Panel, 10, 10, 50, 16);
  const std::string innerName = inner->Name();
  std::vector<std::string> created;
  Designer->OnComponentCreated = [&created](TDCFormDesigner &, TBRControl &control) { created.push_back(control.Name()); };
  Designer->SelectList({Panel, Button});
  // The selection keeps the order in which the controls were listed. The undo below brings them
  // back in this same order, panel first.
  ASSERT_EQ(Designer->Selection(), (std::vector<TBRControl *>{Panel, Button}));
  Designer->DeleteSelection();
  EXPECT_EQ(Names(), "TextLabel1");
  Designer->Undo();
  // Both come back under their names, the label inside the panel.
  EXPECT_EQ(Names(), "TextLabel1,Container1,Button1");
  // The hook hears of the two deleted controls but not of the label inside the panel, which comes
  // back as part of its container. The restored controls are appended behind the label, so the
  // child order differs from the one before the deletion.
  EXPECT_EQ(created, (std::vector<std::string>{"Container1", "Button1"}));
  // The restored panel is a new object, so the fixture's Panel pointer is of no use any more and
  // the panel is found by name.
  auto *panel = dynamic_cast<TBRControl *>(Surface->Root().FindComponent("Container1"));
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->AsContainer()->Children().size(), 1u);
  EXPECT_EQ(panel->AsContainer()->Children()[0]->Name(), innerName);
  EXPECT_EQ(EditedBounds(panel), "160,16,200,160");
  // The redo has to delete the restored objects, not the ones first deleted, so it cannot depend
  // on the old pointers.
  Designer->Redo();
  EXPECT_EQ(Names(), "TextLabel1");

  // A paste is taken back whole; undoing it again is redone.
  Designer->SelectOnly(Label);
  Designer->PasteText(Designer->SelectionAsText());
  // The pasted text still says TextLabel1, which is taken, so the copy gets the next number.
  EXPECT_EQ(Names(), "TextLabel1,TextLabel2");
  Designer->Undo();
  EXPECT_EQ(Names(), "TextLabel1");
  Designer->Redo();
  EXPECT_EQ(Names(), "TextLabel1,TextLabel2");
  // Records of components gone are skipped.
  Designer->SelectOnly(Label);
  QTest::keyClick(View(), Qt::Key_Right, Qt::ControlModifier);
  // Deletes the label behind the designer's back while the newest undo record still speaks of it.
  delete Label;
  Label = nullptr;
  Designer->Undo();
  // The undo finds no label to move back and must neither crash nor go on to the paste before it:
  // the pasted TextLabel2 is still there.
  EXPECT_EQ(Names(), "TextLabel2");
  // Off, nothing is undone.
  Designer->UndoEnabled = false;
  Designer->Undo();
  EXPECT_EQ(Names(), "TextLabel2");
}

// A control with what it holds: "Name[child,child]" for a container, its
// panes first when split.
std::string Tree(const TBRControl &control) {
  std::string text = control.Name();
  const controls::TBRContainer *container = control.AsContainer();
  if (!container)
    return text;
  // The text of names alone would not show a broken link between a split container, its panes and
  // its splitter. A missing pane or splitter, or a splitter pointing to another container, adds
  // "(unlinked)", so the comparison with the expected text fails.
  if (container->SplitDirection() != controls::TSplitDirection::sdNone &&
      (!container->FirstPane() || !container->SecondPane() || !container->Splitter() ||
       container->Splitter()->SplitContainer() != container))
    text += "(unlinked)";
  // Written for an empty container too, so an empty pane reads "Container3[]" and can be told from
  // a control that holds nothing by nature.
  text += "[";
  for (size_t i = 0; i < container->Children().size(); ++i)
    text += (i ? "," : "") + Tree(*container->Children()[i]);
  return text + "]";
}

TEST_F(FormDesignerEditingTest, ASplitUndoesAndRedoesAsOneStep) {
  Add("TextLabel", Panel, 10, 10, 50, 16)->SetName("Inner");
  const std::string before = Tree(*Panel);
  ASSERT_EQ(before, "Container1[Inner]");
  Designer->SplitContainer(*Panel->AsContainer(), controls::TSplitDirection::sdVertical);
  const std::string split = Tree(*Panel);
  // What the container held moves into the first pane, the second pane starts empty, and the
  // splitter comes third among the children.
  EXPECT_EQ(split, "Container1[Container2[Inner],Container3[],Splitter1]");
  // The split created three components and moved a fourth, yet it is one record, of kind 4.
  // Deleting a pane gives kind 5 and a property change kind 3.
  ASSERT_EQ(Designer->UndoList().size(), 1u);
  EXPECT_EQ(Designer->UndoList().back().Kind, 4);
  // Splitting again changes nothing and records nothing.
  Designer->SplitContainer(*Panel->AsContainer(), controls::TSplitDirection::sdHorizontal);
  EXPECT_EQ(Designer->UndoList().size(), 1u);
  Designer->Undo();
  // The undo must do more than remove the panes and the splitter: the inner label has to return to
  // the container itself, and the direction to sdNone.
  EXPECT_EQ(Tree(*Panel), before);
  EXPECT_EQ(Panel->AsContainer()->SplitDirection(), controls::TSplitDirection::sdNone);
  Designer->Redo();
  // The redo brings the same names back, not newly numbered ones. Later records may refer to these
  // components by name.
  EXPECT_EQ(Tree(*Panel), split);
  EXPECT_EQ(Panel->AsContainer()->SplitDirection(), controls::TSplitDirection::sdVertical);
  // Undoing once more shows that the redo left behind a record that can itself be undone.
  Designer->Undo();
  EXPECT_EQ(Tree(*Panel), before);
}

TEST_F(FormDesignerEditingTest, DeletingAPaneMergesAndTheUndoSplitsAgain) {
  struct TCase {
    int Pane;              // the pane deleted: 1 the first, 2 the second
    bool BothSelected;     // both panes selected (only the first listed goes)
    const char *Merged;
  };
  // The content of the pane that stays moves up into the container. Deleting pane 2 therefore
  // leaves Inner, and deleting pane 1 leaves Other. With both panes and the splitter selected, the
  // result is the same as for the first listed pane alone.
  for (const TCase &c : {TCase{2, false, "Container1[Inner]"}, TCase{1, false, "Container1[Other]"},
                         TCase{1, true, "Container1[Other]"}}) {
    SCOPED_TRACE(c.Pane);
    // Each case needs an unsplit panel and fresh names, since the expected texts contain
    // Container2, Container3 and Splitter1.
    SetUp();
    Add("TextLabel", Panel, 10, 10, 50, 16)->SetName("Inner");
    Designer->SplitContainer(*Panel->AsContainer(), controls::TSplitDirection::sdHorizontal);
    controls::TBRContainer &split = *Panel->AsContainer();
    Add("Button", split.SecondPane(), 4, 4, 40, 20)->SetName("Other");
    const std::string whole = Tree(*Panel);
    ASSERT_EQ(whole, "Container1[Container2[Inner],Container3[Other],Splitter1]");
    // Drops the record of the split, so that the count of one below is the merge alone.
    Designer->ClearUndo();
    TBRControl *pane = c.Pane == 1 ? split.FirstPane() : split.SecondPane();
    // The order of this list decides the outcome: the pane to be deleted comes first, and the
    // other pane is listed after it.
    if (c.BothSelected)
      Designer->SelectList({pane, c.Pane == 1 ? split.SecondPane() : split.FirstPane(), split.Splitter()});
    else
      Designer->SelectOnly(pane);
    Designer->DeleteSelection();
    EXPECT_EQ(Tree(*Panel), c.Merged);
    ASSERT_EQ(Designer->UndoList().size(), 1u);
    EXPECT_EQ(Designer->UndoList().back().Kind, 5);
    Designer->Undo();
    // The comparison covers names, contents and links: the undo rebuilds the deleted pane with
    // what was in it and returns the other pane's content from the container to its pane.
    EXPECT_EQ(Tree(*Panel), whole);
    // The redo merges the same pane away again.
    Designer->Redo();
    EXPECT_EQ(Tree(*Panel), c.Merged);
    Designer->Undo();
    EXPECT_EQ(Tree(*Panel), whole);
    // The designer has to go before the surface it works on, so TearDown comes ahead of the
    // delete.
    TearDown();
    delete Surface;
  }
}

TEST_F(FormDesignerEditingTest, ASplitterAloneIsNeverDeleted) {
  Designer->SplitContainer(*Panel->AsContainer(), controls::TSplitDirection::sdVertical);
  const std::string split = Tree(*Panel);
  Designer->SelectOnly(Panel->AsContainer()->Splitter());
  Designer->DeleteSelection();
  EXPECT_EQ(Tree(*Panel), split);
  // The one record is the split from the start of the test; the refused deletion added none.
  EXPECT_EQ(Designer->UndoList().size(), 1u);
}

TEST_F(FormDesignerEditingTest, ALiveMoveShowsGhostsThatLeaveNothingBehind) {
  struct TCase {
    const char *ClassName;
    const char *GhostClass; // a copy of its kind, else a plain panel
  };
  Designer->LiveMove = true;
  Designer->SnapToGrid = true;
  for (const TCase &c : {TCase{"Button", "Button"}, TCase{"Container", "Container"},
                         TCase{"DropDown", "DropDown"}, TCase{"TextLabel", "TextLabel"}}) {
    SCOPED_TRACE(c.ClassName);
    TBRControl *moved = Add(c.ClassName, &Surface->Root(), 16, 200, 80, 24);
    moved->SetCaption("Moved");
    const std::string names = Names();
    rtl::TMemoryStream stream;
    // The written form of the design before the drag. The same bytes are expected while the ghost
    // is on the form.
    Designer->WriteComponent(Surface->Root(), stream);
    const std::string before(stream.Bytes());
    // Adding the control and the cases before it may have left records; the check after the drop
    // expects exactly one.
    Designer->ClearUndo();
    Designer->SelectOnly(moved);
    Press(QPoint(40, 212));
    EXPECT_TRUE(Designer->Ghosts().empty()); // a click alone makes none
    MoveTo(QPoint(72, 236));
    ASSERT_EQ(Designer->Ghosts().size(), 1u);
    TBRControl &ghost = *Designer->Ghosts().front();
    EXPECT_EQ(component::TClassRegistry::Instance().ClassOf(ghost)->Name(), c.GhostClass);
    EXPECT_TRUE(ghost.IsShadowCopy());
    // The ghost has a parent, so that it is drawn in the same place as the control, but no owner,
    // so it does not belong to the form's components.
    EXPECT_EQ(ghost.Owner(), nullptr);
    EXPECT_EQ(ghost.DesignParent(), moved->DesignParent());
    // The last child is drawn in front, so the ghost is not hidden behind a sibling.
    EXPECT_EQ(moved->DesignParent() ? controls::ChildListOf(moved->DesignParent())->Children().back() : nullptr,
              &ghost); // in front
    EXPECT_EQ(ghost.Color(), GhostFillColor);
    EXPECT_EQ(ghost.BorderColor(), GhostBorderColor);
    EXPECT_EQ(ghost.Opacity(), GhostOpacity);
    // The mouse moved from (40, 212) to (72, 236), that is 32 right and 24 down: 16,200 becomes
    // 48,224.
    EXPECT_EQ(EditedBounds(&ghost), "48,224,80,24");
    EXPECT_EQ(EditedBounds(moved), "16,200,80,24"); // the control waits for the drop
    // A save while the drag lasts writes the design without its ghost.
    rtl::TMemoryStream during;
    // The ghost is a child of the form at this moment, so the writer has to leave it out;
    // otherwise a save during a drag would store it as a real control.
    Designer->WriteComponent(Surface->Root(), during);
    EXPECT_EQ(std::string(during.Bytes()), before);
    Release(QPoint(72, 236));
    EXPECT_TRUE(Designer->Ghosts().empty());
    EXPECT_EQ(EditedBounds(moved), "48,224,80,24");
    EXPECT_EQ(Names(), names);
    EXPECT_EQ(Designer->UndoList().size(), 1u);
    // The selection is cleared before the control is deleted, so that the designer keeps no
    // selected control that is gone.
    Designer->ClearSelection();
    controls::DeleteControl(moved);
  }
}

TEST_F(FormDesignerEditingTest, GroupedChangesAreStepsOfTheirOwn) {
  auto *label = dynamic_cast<controls::TWebControl *>(Label);
  ASSERT_NE(label, nullptr);
  const component::TPropertyInfo *caption = Label->ClassInfo()->FindProperty("Caption");
  ASSERT_NE(caption, nullptr);
  const std::string before = std::get<std::string>(caption->Get(*Label));
  // Two merged changes of one name in one update bracket: one step.
  Designer->BeginUpdate();
  // Adds a record of the label's bounds to the same bracket, which gives the undo below a
  // neighbouring record that it must leave alone.
  Designer->RecordBoundsOf(Label);
  for (const char *text : {"One", "Two"}) {
    // The second argument asks for merging and the third names the change. The second pass has the
    // same name and control, so it joins the first record and does not add another.
    Designer->BeginChange({Label}, true, "Caption");
    caption->Set(*Label, std::string(text));
    Designer->EndChange();
  }
  Designer->EndUpdate();
  // One record for the bounds and one for both caption changes; without merging there would be
  // three.
  ASSERT_EQ(Designer->UndoList().size(), 2u);
  EXPECT_EQ(Designer->UndoList().back().Kind, 3);
  // The property state goes back alone, though the bounds share its serial.
  Designer->Undo();
  // The merged record keeps the state before the first change, so the undo goes straight to the
  // original caption and does not stop at "One". The redo leads to the final "Two".
  EXPECT_EQ(std::get<std::string>(caption->Get(*Label)), before);
  EXPECT_EQ(Designer->UndoList().size(), 1u);
  Designer->Redo();
  EXPECT_EQ(std::get<std::string>(caption->Get(*Label)), "Two");
  // A change that changes nothing leaves no step; nested brackets record once.
  const size_t steps = Designer->UndoList().size();
  Designer->BeginChangeOf(Label);
  Designer->EndChange();
  EXPECT_EQ(Designer->UndoList().size(), steps);
  Designer->BeginChangeOf(Button);
  Designer->BeginChangeOf(Button);
  // The brackets watch the button, but it is the label that is locked here. The button has not
  // changed when the outer bracket closes, so no step is recorded, and the label enters the lock
  // command below already locked.
  label->SetLocked(true);
  Designer->EndChange();
  Designer->EndChange();
  EXPECT_EQ(Designer->UndoList().size(), steps);
  // The lock command is one step.
  Designer->SelectList({Button, Label});
  Designer->ToggleLock();
  EXPECT_EQ(Designer->UndoList().size(), steps + 1);
  // The two controls started with different states, one free and one locked. The undo gives each
  // its own former state back, not one common value.
  Designer->Undo();
  EXPECT_TRUE(label->Locked()) << "the label was locked before";
  EXPECT_FALSE(dynamic_cast<controls::TWebControl *>(Button)->Locked());
}

TEST_F(FormDesignerEditingTest, TheUndoLimitKeepsExactlyTheNewest) {
  Designer->SelectOnly(Button);
  for (int i = 0; i < 40; ++i)
    QTest::keyClick(View(), Qt::Key_Right, Qt::ControlModifier);
  // Each key press is a record of its own, and the forty of them are cut to 32, the limit that
  // applies before one is set.
  EXPECT_EQ(Designer->UndoList().size(), 32u);
  Designer->SetUndoLimit(10);
  // A lower limit trims the list at once, without waiting for the next change.
  EXPECT_EQ(Designer->UndoList().size(), 10u);
  QTest::keyClick(View(), Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(Designer->UndoList().size(), 10u);
  for (int i = 0; i < 10; ++i)
    Designer->Undo();
  // After 41 presses the left edge is at 16 + 41 = 57. Ten records remain, so ten undos lead back
  // to 47. Had the oldest records been kept instead, the position would be another.
  EXPECT_EQ(EditedBounds(Button), "47,16,80,24");
  Designer->SetUndoLimit(0);
  EXPECT_TRUE(Designer->UndoList().empty());
}

TEST_F(FormDesignerEditingTest, NamesWithSpacesTravelAsThePlaceholder) {
  Label->SetName("My Label");
  // The handler's name holds the same space, so the clipboard text must replace it there as well
  // as in the control's name.
  dynamic_cast<controls::TWebControl *>(Label)->SetEventHandler("OnClick", "My LabelClick");
  Designer->SelectOnly(Label);
  Designer->CopySelection();
  const QMimeData *data = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(data->hasFormat(DesignClipboardFormat));
  const std::string clip = data->data(DesignClipboardFormat).toStdString();
  // In the text the space is written as the letters ZjXqK, so "My Label" stays one word that the
  // form's text syntax can read.
  EXPECT_NE(clip.find("MyZjXqKLabel"), std::string::npos) << clip;
  // The search covers the whole clip, so a handler name left with its space would fail here too.
  EXPECT_EQ(clip.find("My Label"), std::string::npos);
  EXPECT_EQ(Label->Name(), "My Label");
  // Plain text beside it holds the same design.
  EXPECT_NE(data->text().toStdString().find("MyZjXqKLabel"), std::string::npos);
  // Where the name is free it comes back with its space.
  const std::string text = TDCFormDesigner::ClipboardText();
  // Removes the label so that its name is free for the first paste.
  Designer->DeleteSelection();
  std::vector<TBRControl *> pasted = Designer->PasteText(text);
  ASSERT_EQ(pasted.size(), 1u);
  EXPECT_EQ(pasted[0]->Name(), "My Label");
  EXPECT_EQ(dynamic_cast<controls::TWebControl *>(pasted[0])->EventHandler("OnClick"), "My LabelClick");
  // Where it is taken the copy gets a numbered name.
  pasted = Designer->PasteText(text);
  ASSERT_EQ(pasted.size(), 1u);
  // The label gave up the name TextLabel1 at the start of the test, so that number is free again.
  // The copy is named after its class, not after "My Label".
  EXPECT_EQ(pasted[0]->Name(), "TextLabel1");
  // An empty private format falls back to plain text.
  auto *mime = new QMimeData();
  // A single zero byte counts as empty, although hasFormat would say that the format is present.
  mime->setData(DesignClipboardFormat, QByteArray(1, '\0'));
  mime->setText("object Plain: TextLabel\nend\n");
  // The clipboard takes ownership of the mime data, so the test does not delete it.
  QApplication::clipboard()->setMimeData(mime);
  EXPECT_EQ(TDCFormDesigner::ClipboardText(), "object Plain: TextLabel\nend\n");
}

TEST_F(FormDesignerEditingTest, APasteFailingHalfwayIsTakenBackAndSaysWhy) {
  const std::string names = Names();
  const size_t steps = Designer->UndoList().size();
  // The first object is valid and the second throws when it is given a parent. The paste must then
  // remove the first one as well.
  const std::string text = "object First: TextLabel\nend\nobject Second: UnplaceableControl\nend\n";
  EXPECT_TRUE(Designer->PasteText(text).empty());
  EXPECT_EQ(Names(), names);
  // A paste taken back leaves no undo step; one left here would refer to controls that are gone.
  EXPECT_EQ(Designer->UndoList().size(), steps);
  ASSERT_EQ(Services.Errors.size(), 1u);
  EXPECT_NE(Services.Errors[0].find("No place for it"), std::string::npos) << Services.Errors[0];
  // The exception leaves the paste in the middle of its work. Both states have to be reset on that
  // path too, or the designer would go on behaving as if a paste or an update were still running.
  EXPECT_FALSE(Designer->Pasting());
  EXPECT_FALSE(Designer->IsUpdating());
  // Foreign text changes nothing and says nothing.
  for (const char *bad : {"<html><body>", "object X: Button\n  Left = \n", "\x01\x02garbage"}) {
    SCOPED_TRACE(bad);
    EXPECT_TRUE(Designer->PasteText(bad).empty());
    EXPECT_EQ(Names(), names);
  }
  // Still the one message from the failed paste above.
  EXPECT_EQ(Services.Errors.size(), 1u);
}

TEST_F(FormDesignerEditingTest, PermissionsCombineLimitsLocksAndTheHost) {
  // The limit item lists the actions allowed, one bit each. What is not listed is refused for this
  // component.
  Designer->AddLimit(Label).Allowed = ActionBit(atSelect) | ActionBit(atEdit);
  Designer->AddLimit(&Surface->Root()).Allowed = 0;
  struct TCase {
    const char *Name;
    const component::TComponent *Component;
    TActionSet Actions;
    bool LockAll, Expected;
  };
  // Several actions asked for together are allowed only if each of them is: with LockAll,
  // selecting alone passes, but resizing and selecting together does not.
  const TCase cases[] = {
      {"limited: select", Label, ActionBit(atSelect), false, true},
      {"limited: edit", Label, ActionBit(atEdit), false, true},
      {"limited: move", Label, ActionBit(atMove), false, false},
      {"limited: resize", Label, ActionBit(atResize), false, false},
      {"limited: delete", Label, ActionBit(atDelete), false, false},
      {"the form ignores limit items", &Surface->Root(), ActionBit(atInsertInto), false, true},
      {"lock all: move", Button, ActionBit(atMove), true, false},
      {"lock all: resize and select", Button, ActionBit(atResize) | ActionBit(atSelect), true, false},
      {"lock all: select", Button, ActionBit(atSelect), true, true},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    Designer->LockAll = c.LockAll;
    EXPECT_EQ(Designer->AreActionsAllowed(c.Component, c.Actions), c.Expected);
  }
  // LockAll is on after the last case and would refuse the moves checked next, whatever the single
  // locks say.
  Designer->LockAll = false;
  // A locked control may not move; a free one may, unless the host says no.
  dynamic_cast<controls::TWebControl *>(Button)->SetLocked(true);
  EXPECT_FALSE(Designer->IsActionAllowed(Button, atMove));
  EXPECT_TRUE(Designer->IsActionAllowed(Panel, atMove));
  // The host's answer comes in through the reference and can turn a yes into a no. The hook writes
  // it for each action, so selecting stays possible while moving is vetoed.
  Designer->OnActionAllowed = [](const TDCFormDesigner &, const component::TComponent *, bool &allowed,
                                 TActionType action) { allowed = action != atMove; };
  EXPECT_FALSE(Designer->IsActionAllowed(Panel, atMove));
  EXPECT_TRUE(Designer->IsActionAllowed(Panel, atSelect));
  // Through the mouse: the limited label is not moved.
  Designer->OnActionAllowed = nullptr;
  // The press lies on the label (16 to 80 across, 56 to 72 down). Its limit allows selecting and
  // editing but not moving, so the drag leaves its bounds alone.
  Press(QPoint(30, 62));
  MoveTo(QPoint(90, 120));
  Release(QPoint(90, 120));
  EXPECT_EQ(EditedBounds(Label), "16,56,64,16");
  Designer->SelectOnly(Label);
  // The deletion is refused in the same way: the label's limit has no bit for atDelete.
  Designer->DeleteSelection();
  EXPECT_NE(Names().find("TextLabel1"), std::string::npos);
}

TEST_F(FormDesignerEditingTest, PropertyListsAndTheHostDecideWhatTheInspectorEdits) {
  Designer->AddLimit(Label).ReadOnlyProps = {"Caption"};
  // A second AddLimit for the same component does not cancel the first: the cases below find both
  // the read-only Caption and the hidden OnClick in force.
  Designer->AddLimit(Label).HiddenProps = {"OnClick"};
  Designer->ReadOnlyProperties = {"tag"};
  Designer->HiddenProperties = {"Hint"};
  bool hostAllows = true;
  // The hook overwrites the answer with hostAllows, which the test switches further down to act as
  // a consenting or a refusing host.
  Designer->OnCanEditProperty = [&hostAllows](const TDCFormDesigner &, const component::TComponent *, bool &allowed,
                                              const std::string &) { allowed = hostAllows; };
  struct TCase {
    const char *Name;
    const component::TComponent *Component;
    const char *Property;
    bool Editable, Visible;
  };
  // Read-only and hidden are independent. A hidden property still counts as editable and a
  // read-only one stays visible, and the names match whatever their case.
  const TCase cases[] = {
      {"free", Button, "Caption", true, true},
      {"the item's read-only list, ignoring case", Label, "caption", false, true},
      {"the item's hidden list", Label, "ONCLICK", true, false},
      {"the designer's list refuses every component", Button, "Tag", false, true},
      {"the designer's hidden list", Button, "hint", true, false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Designer->CanEditProperty(c.Component, c.Property), c.Editable);
    EXPECT_EQ(Designer->IsPropertyVisible(c.Component, c.Property), c.Visible);
  }
  // An empty property name matches no entry of the lists, so the limits do not refuse it.
  EXPECT_TRUE(Designer->PropertyEditAllowedByLimits(Label, ""));
  // The host's veto; a read-only listed property stays refused even when
  // the host allows it.
  hostAllows = false;
  EXPECT_FALSE(Designer->CanEditProperty(Button, "Caption"));
  hostAllows = true;
  EXPECT_FALSE(Designer->CanEditProperty(Button, "Tag"));
  // Affects the property Name alone; Caption stays editable on the same control.
  Designer->NameReadOnly = true;
  EXPECT_FALSE(Designer->CanEditProperty(Button, "Name"));
  EXPECT_TRUE(Designer->CanEditProperty(Button, "Caption"));
}

TEST_F(FormDesignerEditingTest, ArrangementCommandsAreOneUndoStepEach) {
  TBRControl *third = Add("Button", &Surface->Root(), 100, 250, 50, 20);
  Button->SetBounds(0, 200, 50, 20);
  Label->SetBounds(500 - 400, 100, 50, 16);
  // Lefts 0, 100 (the label, middle) and the third at 100: spread first.
  third->SetBounds(300, 250, 50, 20);
  Designer->SelectList({Button, Label, third});
  Designer->Align(acSpaceEqually, acNone);
  // The outer two stay at 0 and 300. With widths of 50 the free space is 350 - 150 = 200, so 100
  // pixels go on each side of the label: 50 + 100 = 150.
  EXPECT_EQ(EditedBounds(Label), "150,100,50,16");
  Designer->Align(acNone, acTops);
  // The tops follow the button, the first control selected, whose top is 200.
  EXPECT_EQ(EditedBounds(Label), "150,200,50,16");
  EXPECT_EQ(EditedBounds(third), "300,200,50,20");
  Designer->Undo();
  // One Undo takes back the tops alone. The spacing was a step of its own, so the label's left
  // stays at 150.
  EXPECT_EQ(EditedBounds(Label), "150,100,50,16");
  EXPECT_EQ(EditedBounds(third), "300,250,50,20");
  // A control in another parent leaves the selection first.
  TBRControl *inner = Add("TextLabel", Panel, 10, 10, 50, 16);
  Designer->SelectList({Button, inner});
  Designer->Align(acLeftSides, acNone);
  // Alignment compares positions within one parent. The label in the panel is therefore dropped
  // from the selection, and its bounds are not touched.
  EXPECT_EQ(Designer->Selection(), std::vector<TBRControl *>{Button});
  EXPECT_EQ(EditedBounds(inner), "10,10,50,16");
  // Centre in the form's 400 pixels; same size; grid.
  Designer->SelectOnly(third);
  Designer->Align(acCentreInWindow, acNone);
  // The form is 400 pixels wide and the button 50: (400 - 50) / 2 = 175.
  EXPECT_EQ(third->Left(), 175);
  Designer->SelectList({Button, third});
  Designer->MakeSameSize(-3, -1);
  EXPECT_EQ(Button->Width(), 50);
  Designer->MakeSameSize(80, -2);
  // A positive number is taken as the width in pixels. The height stays 20, since both buttons
  // have that height.
  EXPECT_EQ(EditedBounds(Button), "0,200,80,20");
  third->SetBounds(13, 4, 50, 20);
  Designer->SetGridX(8);
  Designer->SetGridY(8);
  Designer->SelectOnly(third);
  Designer->AlignToGrid();
  // With a grid of 8, left 13 goes to 16, the nearer line, while top 4 lies exactly halfway and
  // goes down to 0. The size is kept.
  EXPECT_EQ(EditedBounds(third), "16,0,50,20");
  Designer->Undo();
  EXPECT_EQ(EditedBounds(third), "13,4,50,20");
  // Scaling: sizes times the factor, positions kept, children too; one step.
  Designer->LockAll = false;
  const std::string panelBefore = EditedBounds(Panel), innerBefore = EditedBounds(inner);
  Designer->ScaleDesign(1.5);
  // 200 by 160 times 1.5 is 300 by 240, and the label inside goes from 50 by 16 to 75 by 24.
  EXPECT_EQ(EditedBounds(Panel), "160,16,300,240");
  EXPECT_EQ(EditedBounds(inner), "10,10,75,24");
  // One Undo restores the panel and its child, so the scaling of the whole design is a single
  // step.
  Designer->Undo();
  EXPECT_EQ(EditedBounds(Panel), panelBefore);
  EXPECT_EQ(EditedBounds(inner), innerBefore);
  // Locked everything: nothing moves.
  Designer->LockAll = true;
  Designer->Align(acCentreInWindow, acCentreInWindow);
  EXPECT_EQ(EditedBounds(third), "13,4,50,20");
}

TEST_F(FormDesignerEditingTest, TabOrderIsNumberedInTheGivenOrderAsOneStep) {
  TBRControl *second = Add("Button", &Surface->Root(), 16, 250, 80, 24);
  TBRControl *inner = Add("Button", Panel, 10, 10, 60, 20);
  // Reads the tab order through the property table, where it is held as a 64-bit integer; std::get
  // throws if the type differs.
  const auto order = [](TBRControl *c) {
    return std::get<int64_t>(c->ClassInfo()->FindProperty("TabOrder")->Get(*c));
  };
  // The form's controls with a tab order; the panel's button is not among them.
  EXPECT_EQ(Designer->TabOrderControls(), (std::vector<TBRControl *>{Button, Label, Panel, second}));
  // The numbers run from 0 in the order of this list: second 0, the first button 1, the label 2
  // and the panel 3.
  Designer->ApplyTabOrder({second, Button, Label, Panel});
  EXPECT_EQ(order(second), 0);
  EXPECT_EQ(order(Button), 1);
  EXPECT_EQ(order(Panel), 3);
  // The list now follows the numbers and no longer the order in which the controls were added.
  EXPECT_EQ(Designer->TabOrderControls(), (std::vector<TBRControl *>{second, Button, Label, Panel}));
  // Takes all numbers back in one step. Both buttons return to 0, the value they had before any
  // order was applied.
  Designer->Undo();
  EXPECT_EQ(order(second), 0);
  EXPECT_EQ(order(Button), 0);
  // A selection inside the panel takes the panel's controls.
  Designer->SelectOnly(inner);
  // The parent of the selected control decides whose children are listed, so the panel's one
  // button stands alone.
  EXPECT_EQ(Designer->TabOrderControls(), std::vector<TBRControl *>{inner});
}

TEST_F(FormDesignerEditingTest, ArrowsSelectTheNearestNeighbourBeyondTheEdge) {
  // Button (16,16)-(96,40), Label (16,56)-(80,72), Panel (160,16)-(360,176).
  TBRControl *below = Add("Button", &Surface->Root(), 200, 200, 40, 20);
  struct TCase {
    TBRControl *From;
    int Key;
    TBRControl *Expected;
  };
  const TCase cases[] = {
      {Button, Qt::Key_Down, Label},  // the smallest top below 40
      {Label, Qt::Key_Up, Button},    // the greatest bottom above 56
      {Label, Qt::Key_Right, Panel},  // the smallest left right of 80
      {Panel, Qt::Key_Left, Button},  // the greatest right left of 160: 96 beats 80
      {Panel, Qt::Key_Down, below},
      {below, Qt::Key_Down, below},   // nothing below: the selection stays
      {Button, Qt::Key_Up, Button},   // no bottom lies above 16
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.From->Name() + " " + std::to_string(c.Key));
    Designer->SelectOnly(c.From);
    // A plain arrow key, without Ctrl, changes the selection and moves nothing, so the bounds in
    // the comment above hold for each case.
    QTest::keyClick(View(), Qt::Key(c.Key));
    EXPECT_EQ(Designer->Selection(), std::vector<TBRControl *>{c.Expected});
  }
}

TEST_F(FormDesignerEditingTest, DraggingNearASiblingShowsAGuideLineUnlessSnapToGrid) {
  // The label, dragged to 5 pixels right of the button's left edge and
  // well below it, snaps to that edge: a blue vertical line shows.
  Press(QPoint(30, 62));
  // The mouse moves 5 right and 70 down, which would put the label at 21,126. The left edge is
  // pulled to the button's 16; the top finds no neighbour to snap to.
  MoveTo(QPoint(35, 132));
  std::vector<QWidget *> lines = Designer->GuideLines();
  // The list has four places, and a place without a line may be null, so the pointer is checked
  // before it is used.
  ASSERT_EQ(lines.size(), 4u);
  ASSERT_NE(lines[0], nullptr);
  EXPECT_TRUE(lines[0]->isVisible());
  // The line stands at the shared left edge, 16, and spans both controls: from the button's top at
  // 16 to the label's bottom at 126 + 16 = 142, which makes 126 pixels.
  EXPECT_EQ(lines[0]->geometry(), QRect(16, 16, 1, 126));
  EXPECT_EQ(lines[0]->width(), 1);
  EXPECT_EQ(lines[0]->palette().color(QPalette::Window), QColor(65, 105, 225));
  EXPECT_EQ(Designer->InfoHintText(), "16, 126");
  // Alt lets go of the neighbours.
  MoveTo(QPoint(35, 132), Qt::AltModifier);
  // The pointer fetched earlier is still used here: during the drag a line is hidden, not
  // destroyed. The hint shows the unsnapped left edge, 21.
  EXPECT_FALSE(lines[0]->isVisible());
  EXPECT_EQ(Designer->InfoHintText(), "21, 126");
  // The move is sent again without Alt, so that the drop lands on the snapped position.
  MoveTo(QPoint(35, 132));
  Release(QPoint(35, 132));
  EXPECT_EQ(EditedBounds(Label), "16,126,64,16");
  EXPECT_TRUE(Designer->GuideLines().empty());
  // With SnapToGrid no line shows.
  Designer->SnapToGrid = true;
  Press(QPoint(30, 132));
  // The label now lies at 16,126, so the press at (30, 132) hits it. The loop below accepts an
  // empty list, a null place or a hidden line alike.
  MoveTo(QPoint(42, 200));
  for (QWidget *line : Designer->GuideLines())
    EXPECT_TRUE(!line || !line->isVisible());
  Release(QPoint(42, 200));
}

TEST_F(FormDesignerEditingTest, HandleResizesKeepTheGridMinimumTheRatioAndEscape) {
  Designer->SetGridX(20);
  Designer->SetGridY(20);
  Designer->SnapToGrid = true;
  Designer->SelectOnly(Button);
  // The bottom-right handle dragged far up and left: 20 x 20 at least.
  QPoint handle = HandlePoint(8);
  Press(handle);
  // The drag is larger than the button's 80 by 24, so the size would turn negative. It stops at
  // one grid step, 20 in each direction.
  MoveTo(handle - QPoint(200, 200));
  Release(handle - QPoint(200, 200));
  EXPECT_EQ(Button->Width(), 20);
  EXPECT_EQ(Button->Height(), 20);
  // Ctrl on the right edge: 100 x 50 to 200 wide is 200 x 100.
  Designer->SnapToGrid = false;
  Designer->SetGridX(8);
  Designer->SetGridY(8);
  Button->SetBounds(16, 100, 100, 50);
  Designer->SelectOnly(Label);
  Designer->SelectOnly(Button);
  handle = HandlePoint(5);
  Press(handle);
  // Ctrl is held only for the move and the release, not for the press, so the ratio is taken from
  // the modifiers during the drag.
  MoveTo(handle + QPoint(100, 0), Qt::ControlModifier);
  Release(handle + QPoint(100, 0), Qt::ControlModifier);
  EXPECT_EQ(EditedBounds(Button), "16,100,200,100");
  // Escape mid-resize: the bounds stay, no step.
  const size_t steps = Designer->UndoList().size();
  handle = HandlePoint(8);
  Press(handle);
  MoveTo(handle + QPoint(30, 30));
  // Escape comes while the button is still held. The release that follows must then find no resize
  // to finish, neither changing the bounds nor adding a step.
  QTest::keyClick(View(), Qt::Key_Escape);
  Release(handle + QPoint(30, 30));
  EXPECT_EQ(EditedBounds(Button), "16,100,200,100");
  EXPECT_EQ(Designer->UndoList().size(), steps);
}

TEST_F(FormDesignerEditingTest, AnOpenPopupsHandleResizesThePopupInOneUndoStep) {
  struct TCase {
    const char *Alignment;
    int ControlWidening; // the control's right edge follows a far popup
  };
  for (const TCase &c : {TCase{"paPopupCenter", 0}, TCase{"paPopupFar", 40}}) {
    SCOPED_TRACE(c.Alignment);
    TBRControl *drop = Add("DropDown", &Surface->Root(), 16, 100, 100, 24);
    const component::TClassInfo *cls = component::TClassRegistry::Instance().ClassOf(*drop);
    const component::TPropertyInfo *alignment = cls->FindProperty("PopupAlignment");
    ASSERT_NE(alignment, nullptr);
    // The property is set by its number: 2 for the far alignment and 1 for the centred one.
    // ControlWidening tells the two cases apart.
    alignment->Set(*drop, component::TValue(int64_t(c.ControlWidening ? 2 : 1)));
    auto *composite = dynamic_cast<controls::TCompositeControl *>(drop);
    ASSERT_NE(composite, nullptr);
    composite->SetPopupDropped(true);
    // The popup has to be open and part editing on before the popup's own handles can be reached.
    composite->SetPartEditing(true);
    Designer->SelectOnly(drop);
    // The mask 0x1FE keeps bits 1 to 8, one for each of the handles numbered 1 to 8, and drops bit
    // 0.
    EXPECT_EQ(drop->HandlePositions() & 0x1FE, drop->GetResizeHandles(true));
    TBRControl *popup = composite->GetPopupPart();
    const std::string controlBefore = EditedBounds(drop), popupBefore = EditedBounds(popup);
    const int popupWidth = popup->Width(), popupHeight = popup->Height();
    const size_t steps = Designer->UndoList().size();
    const QPoint handle = HandlePoint(8);
    // The control ends at 100 + 24 = 124, so a handle found lower than that belongs to the popup.
    EXPECT_GT(handle.y(), 124) << "drawn on the popup, below the control";
    // Alt: no smart-grid snap towards the panel.
    Press(handle, Qt::AltModifier);
    MoveTo(handle + QPoint(40, 20), Qt::AltModifier);
    Release(handle + QPoint(40, 20), Qt::AltModifier);
    EXPECT_EQ(popup->Width(), popupWidth + 40);
    EXPECT_EQ(popup->Height(), popupHeight + 20);
    // A far popup's dragged edge lies inside the border: a pixel short.
    EXPECT_NEAR(drop->Width(), 100 + c.ControlWidening, 1);
    EXPECT_EQ(drop->Left(), 16);
    EXPECT_EQ(Designer->UndoList().size(), steps + 1);
    Designer->Undo();
    // The drag may have changed the popup and, when it is aligned far, the control as well. One
    // Undo has to restore both.
    EXPECT_EQ(EditedBounds(drop), controlBefore);
    EXPECT_EQ(EditedBounds(popup), popupBefore);
    // The selection is cleared before the control is deleted, so that the next case starts with
    // none and can place its own control in the same spot.
    Designer->ClearSelection();
    delete drop;
  }
}

TEST_F(FormDesignerEditingTest, RenamesCheckTheNameAndTakeTheHandlersAlong) {
  TBRControl *edit = Add("TextEdit", &Surface->Root(), 10, 200, 100, 20);
  auto *web = dynamic_cast<controls::TWebControl *>(edit);
  ASSERT_NE(web, nullptr);
  Designer->RenameComponent(edit, "Edit1");
  // Three handlers for three situations: the name at the start, the name at the start in another
  // case, and the name further inside.
  web->SetEventHandler("OnClick", "Edit1Click");
  web->SetEventHandler("OnBlur", "edit1Exit");
  web->SetEventHandler("OnFocus", "MyEdit1Change");
  Designer->RenameComponent(edit, "Name");
  EXPECT_EQ(edit->Name(), "Name");
  EXPECT_EQ(web->EventHandler("OnClick"), "NameClick");
  EXPECT_EQ(web->EventHandler("OnBlur"), "NameExit");
  // Only a handler that begins with the old name is taken along. Here "Edit1" stands in the
  // middle, so the handler stays as it is.
  EXPECT_EQ(web->EventHandler("OnFocus"), "MyEdit1Change");
  // Refused names keep the old one and say why.
  for (const char *bad : {"1Name", "Na!me", "Button1", ""}) {
    SCOPED_TRACE(bad);
    if (std::string(bad).empty()) {
      EXPECT_NO_THROW(Designer->RenameComponent(edit, bad)); // a control may lose its name
      // Gives the name back, because the checks after this case expect the control to be called
      // "Name".
      Designer->RenameComponent(edit, "Name");
      continue;
    }
    EXPECT_THROW(Designer->RenameComponent(edit, bad), rtl::Exception);
    EXPECT_EQ(edit->Name(), "Name");
  }
  try {
    // A null component stands for the form itself. Unlike a control, the form may not lose its
    // name.
    Designer->RenameComponent(nullptr, "");
    ADD_FAILURE() << "an empty form name was taken";
  } catch (const rtl::Exception &error) {
    EXPECT_STREQ(error.what(), "Form name can not be empty");
  }
  // A reserved word of the item's language is refused.
  EXPECT_THROW(Designer->RenameComponent(edit, "Begin"), rtl::Exception);
  EXPECT_EQ(edit->Name(), "Name");
}

// The item's code as its code designer edits it: the form's class with
// one control and its handler.
const char *NameCode = "Unit Home;\r\n"
                       "\r\n"
                       "Interface\r\n"
                       "\r\n"
                       "Type\r\n"
                       "Home = Class(Form)\r\n"
                       "    Name : TextEdit;\r\n"
                       "    Procedure NameClick(Sender: TObject); Message;\r\n"
                       "  Private\r\n"
                       "End;\r\n"
                       "\r\n"
                       "Implementation\r\n"
                       "\r\n"
                       "Procedure Home.NameClick(Sender: TObject);\r\n"
                       "Begin\r\n"
                       "End;\r\n"
                       "\r\n"
                       "End.";

TEST_F(FormDesignerEditingTest, RenamesHandlersAndHandlerListsGoThroughTheItemsCode) {
  TBRControl *edit = Add("TextEdit", &Surface->Root(), 10, 200, 100, 20);
  auto *web = dynamic_cast<controls::TWebControl *>(edit);
  ASSERT_NE(web, nullptr);
  Designer->RenameComponent(edit, "Name");
  web->SetEventHandler("OnClick", "NameClick");
  web->SetEventHandler("OnBlur", "NameClick");
  // Without code the design's events are the handlers.
  EXPECT_EQ(Designer->GetMethods(), std::vector<std::string>{"NameClick"}) << "listed once";
  EXPECT_TRUE(Designer->MethodExists(" NameClick "));
  EXPECT_FALSE(Designer->MethodExists("NameExit"));
  EXPECT_FALSE(Designer->CreateMethod("NameExit", edit, "OnBlur", false)) << "no code to write it in";
  const auto events = Designer->GetEventMethods();
  // The events are listed one by one, so the same shared handler appears twice here.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].second.Component, edit);

  std::vector<std::string> lines;
  // Cuts the text at each line break. The last line has none, so the rest is taken and the
  // position jumps to the end, which ends the loop.
  for (size_t from = 0; from < std::strlen(NameCode);) {
    const size_t end = std::string(NameCode).find("\r\n", from);
    lines.push_back(std::string(NameCode).substr(from, end == std::string::npos ? std::string::npos : end - from));
    from = end == std::string::npos ? std::strlen(NameCode) : end + 2;
  }
  // The server's and the browser's code.
  editor::TLinesEditSource code(lines), browser(lines);
  auto designer = editor::CreateCodeDesigner(0, editor::ikForm);
  designer->SetRootName("Home");
  designer->SetServerLines(&code);
  designer->SetBrowserLines(&browser);
  // The hook refers to a local of this test, while the designer lives on until TearDown. It is
  // therefore cleared at the end of the test.
  Designer->OnGetCodeDesigner = [&designer] { return designer.get(); };
  // The field, the handler and both events follow the new name.
  Designer->RenameComponent(edit, "OkEdit");
  const std::string text = code.Text();
  EXPECT_NE(text.find("OkEdit : TextEdit;"), std::string::npos) << text;
  EXPECT_NE(text.find("Procedure Home.OkEditClick(Sender: TObject);"), std::string::npos) << text;
  // The old handler name has to vanish from both places, the declaration in the class and the body
  // in the implementation.
  EXPECT_EQ(text.find("NameClick"), std::string::npos) << text;
  EXPECT_EQ(web->EventHandler("OnClick"), "OkEditClick");
  EXPECT_EQ(web->EventHandler("OnBlur"), "OkEditClick");
  // A refused name leaves code and events alone.
  EXPECT_THROW(Designer->RenameComponent(edit, "End"), rtl::Exception);
  // The name is checked before anything is rewritten, so a refused rename does not leave the code
  // half changed.
  EXPECT_EQ(code.Text(), text);
  // A new handler is written into its event's side, and listed from there.
  EXPECT_EQ(TDCFormDesigner::DefaultHandlerName(*edit, "OnBlur"), "OkEditBlur");
  EXPECT_TRUE(Designer->CreateMethod("OkEditBlur", edit, "OnBlur", false));
  EXPECT_NE(browser.Text().find("Procedure Home.OkEditBlur(Sender: TObject);"), std::string::npos) << browser.Text();
  // OnBlur runs in the browser, so its handler goes into the browser's code and the server's text
  // stays exactly as it was.
  EXPECT_EQ(code.Text(), text);
  // The list covers both sides: one handler was just written to the browser's code, the other is
  // the one renamed above.
  EXPECT_EQ(Designer->GetMethods(), (std::vector<std::string>{"OkEditBlur", "OkEditClick"}));
  // While loading, renames reach neither the code nor the events.
  Designer->BeginLoading();
  // The control's name does change here, but the code keeps OkEdit. The removal below is therefore
  // called with that old name.
  Designer->RenameComponent(edit, "Loaded");
  Designer->EndLoading();
  EXPECT_EQ(web->EventHandler("OnClick"), "OkEditClick");
  EXPECT_NE(code.Text().find("OkEdit : TextEdit;"), std::string::npos);
  // A control that goes takes its field out of the code, not its handlers.
  Designer->ComponentRenamed(edit, "OkEdit", {});
  EXPECT_EQ(code.Text().find("OkEdit : TextEdit;"), std::string::npos) << code.Text();
  EXPECT_NE(code.Text().find("Procedure Home.OkEditClick(Sender: TObject);"), std::string::npos);
  // The design's root is the document: its server event's handler goes to
  // the server's code with the parameters the run time's document passes,
  // its browser event's to the browser's.
  EXPECT_TRUE(Designer->CreateMethod("HomeBeforeExecute", &Surface->Root(), "OnBeforeExecute", false));
  EXPECT_TRUE(Designer->CreateMethod("HomeNextRecord", &Surface->Root(), "OnNextRecord", false));
  EXPECT_TRUE(Designer->CreateMethod("HomeReady", &Surface->Root(), "OnReady", false));
  EXPECT_NE(code.Text().find("Procedure Home.HomeBeforeExecute(Sender: TObject; Var PContinue: Boolean);"),
            std::string::npos)
      << code.Text();
  EXPECT_NE(code.Text().find("Procedure Home.HomeNextRecord(Sender: TObject; Var EndOfDocument: Boolean);"),
            std::string::npos)
      << code.Text();
  EXPECT_EQ(code.Text().find("HomeReady"), std::string::npos) << code.Text();
  EXPECT_NE(browser.Text().find("Procedure Home.HomeReady(Sender: TObject);"), std::string::npos) << browser.Text();
  EXPECT_EQ(browser.Text().find("HomeBeforeExecute"), std::string::npos) << browser.Text();
  // The code designer and both texts are locals that end with this function; the designer must not
  // be left with a hook that refers to them.
  Designer->OnGetCodeDesigner = nullptr;
}

TEST_F(FormDesignerEditingTest, EditKeysStayWithEditBoxesAndVerbsFollowTheSurface) {
  // Installed by hand for this test and uninstalled at its end, so that the hooks do not stay
  // active for other tests.
  DesignerHooksStep().Install();
  EXPECT_TRUE(DesignerHooksInstalled());
  // Which keys stay with which widgets.
  QLineEdit line;
  QComboBox fixed, editable;
  editable.setEditable(true);
  QPushButton button;
  struct TCase {
    QObject *Widget;
    int Key;
    Qt::KeyboardModifiers Mods;
    bool Kept;
  };
  // Only the plain editing shortcuts stay, and only with a widget that takes text. Ctrl+A and
  // Ctrl+Shift+C are not among them, and a combo box counts only when it is editable.
  const TCase cases[] = {
      {&line, Qt::Key_C, Qt::ControlModifier, true},      {&line, Qt::Key_Z, Qt::ControlModifier, true},
      {&line, Qt::Key_A, Qt::ControlModifier, false},     {&line, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, false},
      {&editable, Qt::Key_V, Qt::ControlModifier, true},  {&fixed, Qt::Key_V, Qt::ControlModifier, false},
      {&button, Qt::Key_X, Qt::ControlModifier, false},   {View(), Qt::Key_C, Qt::ControlModifier, false},
  };
  for (const TCase &c : cases) {
    // Qt sends ShortcutOverride to the focus widget before it tries the shortcuts; a widget that
    // accepts it gets the key as ordinary input.
    QKeyEvent event(QEvent::ShortcutOverride, c.Key, c.Mods);
    EXPECT_EQ(KeepsEditKey(c.Widget, &event), c.Kept) << c.Widget->metaObject()->className() << " " << c.Key;
  }
  // Ctrl+C in a dialog's line edit copies its text, not the design, even
  // with a window-wide Copy shortcut that copies the design.
  Designer->SelectOnly(Label);
  QAction copyDesign(&Frame);
  copyDesign.setShortcut(QKeySequence::Copy);
  // The widest context, so that the shortcut also applies while the dialog has the focus and
  // really competes with the line edit.
  copyDesign.setShortcutContext(Qt::ApplicationShortcut);
  Frame.addAction(&copyDesign);
  QObject::connect(&copyDesign, &QAction::triggered, [this] { Designer->CopySelection(); });
  QDialog dialog(&Frame);
  auto *typed = new QLineEdit("typed", &dialog);
  dialog.show();
  // A widget gets the keyboard focus only in an active window, so the dialog is made active before
  // setFocus.
  QApplication::setActiveWindow(&dialog);
  typed->setFocus();
  typed->selectAll();
  QTest::keyClick(typed, Qt::Key_C, Qt::ControlModifier);
  // Had the shortcut won, the clipboard's text would be the label's design.
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "typed");
  dialog.hide();
  // The verbs act on the designer in front while its surface shows.
  Designer->SelectList({Button, Label});
  EXPECT_TRUE(DesignerVerbEnabled("Designer.AlignLeftEdges"));
  EXPECT_FALSE(DesignerVerbEnabled("Designer.NoSuchVerb"));
  Label->SetBounds(40, 56, 64, 16);
  EXPECT_TRUE(ExecuteDesignerVerb("Designer.AlignLeftEdges"));
  // The button was selected first, so the label moves to the button's left edge, from 40 to 16.
  EXPECT_EQ(Label->Left(), 16);
  bool checked = true;
  EXPECT_TRUE(ExecuteDesignerVerb("Designer.ChangeLockControls"));
  EXPECT_TRUE(DesignerVerbEnabled("Designer.ChangeLockControls", &checked));
  EXPECT_TRUE(checked);
  // Adding or removing a verb changes this count, so it has to be adapted together with the table
  // of verbs.
  EXPECT_EQ(DesignerVerbNames().size(), 16u);
  // The surface going deactivates its designer: the verbs are off.
  delete Surface;
  Surface = nullptr;
  // The designer object outlives its surface: it can still be asked, but it is no longer active
  // and is not the one the verbs act on.
  EXPECT_FALSE(Designer->Active());
  EXPECT_EQ(GetActiveDesigner(), nullptr);
  EXPECT_FALSE(DesignerVerbEnabled("Designer.AlignLeftEdges"));
  EXPECT_FALSE(ExecuteDesignerVerb("Designer.AlignLeftEdges"));
  // The designer is dropped before the hooks are uninstalled. TearDown then finds the pointer
  // empty.
  Designer.reset();
  DesignerHooksStep().Uninstall();
  EXPECT_FALSE(DesignerHooksInstalled());
}

} // namespace
} // namespace bravel::designers::gui
