// The form designer and the component designer on a design surface:
// grid snap, panning steps, update brackets, insertion failures, message
// routing failures, design streams, part rights, the insertion mode, the
// missing-method question and the format painter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include <QMenu>
#include <QTextCursor>
#include <QTest>
#include <QWidget>

#include "controls/AdaptedControl.h"
#include "controls/Band.h"
#include "controls/BandPanel.h"
#include "controls/Container.h"
#include "controls/Control.h"
#include "controls/ControlFont.h"
#include "controls/CustomControl.h"
#include "controls/CustomControls.h"
#include "controls/Handles.h"
#include "controls/Widget.h"
#include "controls/Startup.h"
#include "controls/SubReport.h"
#include "controls/TextControls.h"
#include "controls/WebControl.h"
#include "controls/WebControlFactory.h"
#include "controls/gui/WinContainerWidget.h"
#include "controls/TabControl.h"
#include "controls/DropDown.h"
#include "controls/DynamicClasses.h"
#include "controls/gui/RichEdit.h"
#include "designers/gui/CompDesigner.h"
#include "designers/gui/CompDesignerPaste.h"
#include "designers/gui/DesignedFormDocument.h"
#include "designers/gui/FormatPainter.h"
#include "designers/gui/Messages.h"
#include "editor/CodeDesigner.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/script/ScriptEngine.h"
#include "platform/windowing/tests/OffscreenApplication.h"
#include "project/ProjectServices.h"

namespace bravel::designers::gui {
namespace {

using controls::TBRControl;

TEST(SnapToGridStep, RoundsHalvesToTheEvenMultiple) {
  // Each row holds the position, the grid step and the expected result.
  const int cases[][3] = {{13, 8, 16}, {12, 8, 16}, {20, 8, 16}, {28, 8, 32}, {4, 8, 0},
                          {11, 8, 8},  {-4, 8, 0}, {-12, 8, -16}, {7, 2, 8}, {5, 2, 4}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c[0]) + " on " + std::to_string(c[1]));
    EXPECT_EQ(SnapToGridStep(c[0], c[1]), c[2]);
  }
}

// PanStep returns the distance the surface may still travel, not its new position. A strip of 25
// pixels stays in reach at either side: with a client width of 300 the right edge stops at 300 -
// 25 = 275, and the left edge stops at 25. A surface already past a limit gets 0 and is not pulled
// back, as the row that starts at 30 shows.
TEST(PanStep, KeepsTheSurfaceWithinTheMargins) {
  struct TCase {
    int Pos, Size, Client, Delta, Expected;
  };
  const TCase cases[] = {
      {0, 400, 300, -50, -50},  // the right edge stays right of 275
      {0, 400, 300, -200, -125}, // stops with the right edge at 275
      {-125, 400, 300, -10, 0},  // already there
      {0, 400, 300, 50, 25},     // the left edge stops at 25
      {30, 400, 300, 10, 0},     // already past 25
      {0, 400, 300, 0, 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.Pos) + " by " + std::to_string(c.Delta));
    EXPECT_EQ(PanStep(c.Pos, c.Size, c.Client, c.Delta), c.Expected);
  }
}

// Messages shown through the program's handler.
class TRecordingServices : public project::TProjectServices {
public:
  // Messages are stored instead of shown, so a test can compare their texts and no dialog waits
  // for an answer.
  void ShowError(const std::string &text) override { Errors.push_back(text); }
  void ShowInformation(const std::string &text) override { Informations.push_back(text); }
  // Both lists are only appended to. The object is a member of the fixture, so each test starts
  // with empty lists, and a count taken late in a test includes what its earlier steps reported.
  std::vector<std::string> Errors, Informations;
};

// A control whose design parent refuses it.
class TRefusedControl : public TBRControl {
public:
  using TBRControl::TBRControl;
  // Throws whatever parent is offered. By then the control has been constructed and belongs to its
  // owner, so the code that inserts it has an object to take back.
  void ValidateParent(component::TComponent *) override { throw rtl::Exception("No place for it"); }
};
// A control whose construction fails.
class TBrokenControl : public TBRControl {
public:
  using TBRControl::TBRControl;
};

// A composite that notes the parts it hears are about to go.
class TNotedComposite : public controls::TCompositeControl {
public:
  using TCompositeControl::TCompositeControl;
  // The name is copied while the part still exists, so the list can be compared after the part has
  // been destroyed.
  void PartDeleting(TBRControl &part) override { Deleting.push_back(part.Name()); }
  std::vector<std::string> Deleting;

protected:
  // Parts stay where they are put; the test that uses this class looks at deletion and not at
  // layout.
  void ArrangeParts() override {}
};

// A designer working on a 400 x 300 pixel form that holds a button, a label and a container. Many
// tests press at fixed points, so the places given in SetUp are part of their expectations: (50,
// 20) hits the button, (20, 60) the label, and the form is bare below the container's bottom edge
// at 176. Moving one of these controls means checking every such point.
class FormDesignerTest : public ::testing::Test {
protected:
  // GoogleTest calls this once for each suite, and PasteChecksTest inherits it, so it runs again
  // for that suite in the same process. The static flag keeps the classes from being entered twice
  // in the process-wide registry.
  static void SetUpTestSuite() {
    static bool registered = false;
    if (registered)
      return;
    registered = true;
    component::RegisterComponentClasses();
    controls::Initialize({});
    component::TClassRegistry &registry = component::TClassRegistry::Instance();
    // The base class can be looked up only after the two registration calls above have filled the
    // registry.
    const component::TClassInfo *base = registry.FindClass("TBRControl");
    // This factory succeeds. The failure comes later, when the new control is asked to accept its
    // parent.
    auto &refused = registry.Register<TRefusedControl>(
        "RefusedControl", base, [](component::TComponent *owner) { return new TRefusedControl(owner); });
    // Here the factory itself throws, so no object ever exists, which is the other half of what
    // the insertion test covers. The return type has to be written out, because a lambda that only
    // throws would be deduced to return void.
    auto &broken = registry.Register<TBrokenControl>(
        "BrokenControl", base, [](component::TComponent *) -> component::TPersistent * {
          throw rtl::Exception("Out of resources");
        });
    controls::WebControlFactory().RegisterControl(refused, nullptr, false, false, controls::dkForms);
    controls::WebControlFactory().RegisterControl(broken, nullptr, false, false, controls::dkForms);
  }

  // The recording service is registered before the designer is built, so messages from any later
  // step land in it. Surface is created with Frame as its parent and is not deleted by the
  // fixture; TearDown therefore resets the designer first, while the surface it works on still
  // exists.
  void SetUp() override {
    foundation::RegisterService<project::TProjectServices>(&Services);
    Frame.resize(600, 500);
    Surface = new TDesignedFormDocument(-1, &Frame);
    // The content size is taken in microns, so the pixel sizes used throughout the tests are
    // converted here.
    Surface->SetContentSize(PixelsToMicrons(400), PixelsToMicrons(300));
    Surface->move(25, 25);
    Frame.show();
    Designer = std::make_unique<TBRCompDesigner>(Surface->Root(), *Surface);
    // The counter is attached before the controls are added. Add does not go through the
    // designer's selection, so the tests still start counting at zero.
    Designer->OnSelectionChanged = [this](TDCFormDesigner &) { ++SelectionEvents; };
    Designer->SetActive(true);
    // The order of these three calls is the order of the form's children, which the stream test
    // relies on when it reads child 0 as the button and child 1 as the label. Their names become
    // Button1, TextLabel1 and Container1.
    Button = Add("Button", &Surface->Root(), 16, 16, 80, 24);
    Label = Add("TextLabel", &Surface->Root(), 16, 56, 64, 16);
    Panel = Add("Container", &Surface->Root(), 160, 16, 200, 160);
  }
  // The pending insertion and the zoom mode are reached through static functions and are shared by
  // all designers. Some tests end with a class still waiting to be inserted, so both modes are
  // ended here, or the next test's first click would be taken for an insertion. The service is
  // unregistered last, before the Services member it points to goes away.
  void TearDown() override {
    Designer.reset();
    TBRCompDesigner::CancelInsert();
    TBRCompDesigner::EndZoomArea();
    foundation::UnregisterService<project::TProjectServices>();
  }

  // The script compiler and the script library, for tests of controls
  // written as scripts; StopScripts frees every control's engine first.
  static void StartScripts() {
    script::StartScriptCompiler(BRAVEL_SOURCE_DIR);
    script::SetScriptFolders(std::string(BRAVEL_SOURCE_DIR) + "/platform/script/library",
                             std::string(BRAVEL_SOURCE_DIR) + "/framework");
  }
  // Call this after the test has unregistered its scripts, as both script tests that use
  // StartScripts do at their end.
  static void StopScripts() {
    controls::CustomControlsManager().ReleaseAllScripters();
    script::StopScriptCompiler();
  }

  // Puts a control on the form without the designer, so no undo step and no selection event
  // results. The root is the owner however deep the parent lies. className must name a registered
  // class derived from TBRControl, because the result is cast without a check. A second label asks
  // for TextLabel1, which is taken, and becomes TextLabel11; the deletion test expects that name.
  TBRControl *Add(const std::string &className, component::TComponent *parent, int l, int t, int w, int h) {
    auto *control = static_cast<TBRControl *>(
        component::TClassRegistry::Instance().FindClass(className)->Create(&Surface->Root()));
    control->SetName(controls::MakeUniqueName(*control, className + "1"));
    control->SetParentControl(parent);
    control->SetBounds(l, t, w, h);
    return control;
  }
  // Asked from the designer on each use and not kept in a variable, because the view changes when
  // the designer is given another root.
  QWidget *View() const { return Designer->View(); }

  TRecordingServices Services;
  QWidget Frame;
  TDesignedFormDocument *Surface = nullptr;
  std::unique_ptr<TBRCompDesigner> Designer;
  TBRControl *Button = nullptr, *Label = nullptr, *Panel = nullptr;
  int SelectionEvents = 0;
};

// Selection changes inside BeginUpdate and EndUpdate are gathered into one event, and that event
// is raised only if the set of selected controls differs from the one before.
TEST_F(FormDesignerTest, OneSelectionEventPerBracketAndNoneForTheSameSet) {
  Designer->BeginUpdate();
  Designer->SelectOnly(Button);
  Designer->AddToSelection(Label);
  Designer->AddToSelection(Label); // cannot be selected twice
  Designer->EndUpdate();
  EXPECT_EQ(SelectionEvents, 1);
  EXPECT_EQ(Designer->Selection(), (std::vector<TBRControl *>{Button, Label}));

  // The set is emptied and rebuilt in the opposite order. Button and Label are still the selected
  // two, so neither the passing empty state nor the new order counts as a change.
  Designer->BeginUpdate();
  Designer->ClearSelection();
  Designer->AddToSelection(Label);
  Designer->AddToSelection(Button);
  Designer->EndUpdate();
  EXPECT_EQ(SelectionEvents, 1);

  // Without a bracket a single call raises its own event.
  Designer->SelectOnly(Panel);
  EXPECT_EQ(SelectionEvents, 2);
}

// Covers a failure before the object exists (BrokenControl) and one after it (RefusedControl). In
// both cases the exception reaches the caller, and the designer has to undo its own work on the
// way: the object, the undo step and the update bracket.
TEST_F(FormDesignerTest, AFailedInsertionLeavesNoHalfMadeControl) {
  Designer->SelectOnly(Button);
  const int before = Surface->Root().ComponentCount();
  for (const char *className : {"RefusedControl", "BrokenControl"}) {
    SCOPED_TRACE(className);
    EXPECT_THROW(Designer->CreateComponent(className, &Surface->Root(), QRect(10, 10, 40, 30)), rtl::Exception);
    // The component count covers everything the root owns, so it would also reveal a refused
    // control that never became a child but was left with its owner. The child count below covers
    // the visible tree.
    EXPECT_EQ(Surface->Root().ComponentCount(), before);
    EXPECT_EQ(Surface->Root().GetChildCount(), 3);
    EXPECT_TRUE(Designer->UndoList().empty());
    // A bracket left open would hold back all later selection events.
    EXPECT_FALSE(Designer->IsUpdating());
  }
  // The next insertion works.
  TBRControl *made = Designer->CreateComponent("Button", &Surface->Root(), QRect(10, 200, 40, 30));
  // A normal insertion straight after the failures shows that nothing was left behind. Button1
  // exists, so the new control becomes Button2, and it adds exactly one undo step. Kind 2 is the
  // step of an insertion; the deletion test below finds kind 1.
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Name(), "Button2");
  EXPECT_EQ(made->BoundsRect(), controls::BoundsRect(10, 200, 40, 30));
  ASSERT_EQ(Designer->UndoList().size(), 1u);
  EXPECT_EQ(Designer->UndoList()[0].Kind, 2);
}

// A handler that throws must not let the exception escape into the event loop. The designer
// reports the text through the services and treats the press as not taken, so it goes on to the
// window's own handler.
TEST_F(FormDesignerTest, AnExceptionWhileRoutingIsShownAndTheEventGoesOn) {
  int reachedTheWindow = 0;
  static_cast<controls::gui::TWinContainerWidget *>(View())->OnDesignMouseDown =
      [&](TBRControl *, uint8_t, QPoint, Qt::MouseButton, Qt::KeyboardModifiers) { ++reachedTheWindow; };
  Designer->OnMouseDown = [](TDCFormDesigner &, Qt::MouseButton, int, int, Qt::KeyboardModifiers) {
    throw rtl::Exception("Broken handler");
  };
  QTest::mousePress(View(), Qt::LeftButton, {}, QPoint(50, 20));
  EXPECT_EQ(Services.Errors, std::vector<std::string>{"Broken handler"});
  EXPECT_EQ(reachedTheWindow, 1);
  // The press lands on the button and would normally start a drag. After the failure neither a
  // drag nor an update bracket may remain.
  EXPECT_FALSE(Designer->Moving());
  EXPECT_FALSE(Designer->IsUpdating());

  // Without the failure the designer takes the press itself.
  Designer->OnMouseDown = nullptr;
  // The same press now selects the button and the designer keeps it, so the window's counter stays
  // at 1.
  QTest::mousePress(View(), Qt::LeftButton, {}, QPoint(50, 20));
  EXPECT_EQ(reachedTheWindow, 1);
  EXPECT_EQ(Designer->Selection(), std::vector<TBRControl *>{Button});
}

// Replaces the design while a drag is under way, when the designer still holds the pressed
// control, its outline and the position hint.
TEST_F(FormDesignerTest, ANewDesignMidDragLeavesNothingStale) {
  QTest::mousePress(View(), Qt::LeftButton, {}, QPoint(50, 20));
  // The move is built by hand so that it reports the left button as held; the designer needs that
  // to see a drag.
  QMouseEvent move(QEvent::MouseMove, QPointF(80, 40), QPointF(View()->mapToGlobal(QPoint(80, 40))), Qt::NoButton,
                   Qt::LeftButton, {});
  QApplication::sendEvent(View(), &move);
  // The smart grid keeps the button 6 pixels above the label below it.
  EXPECT_EQ(Designer->InfoHintText(), "46, 26");
  // The surface takes another design: its window, outline and hint go.
  Surface->SetRoot(std::make_unique<controls::TBRWinContainer>());
  // The surface changes its root first and the designer follows. Button, Label and Panel belonged
  // to the old design and must not be used from here on.
  Designer->SetRoot(Surface->Root());
  EXPECT_FALSE(Designer->Moving());
  EXPECT_TRUE(Designer->Selection().empty());
  EXPECT_EQ(Designer->InfoHintText(), "");
  // A complete drag on the new design shows that the designer works on the new view. The control
  // moves by (10, 10), from (10, 10) to (20, 20).
  TBRControl *added = Add("Button", &Surface->Root(), 10, 10, 60, 20);
  QTest::mousePress(View(), Qt::LeftButton, {}, QPoint(20, 15));
  QMouseEvent again(QEvent::MouseMove, QPointF(30, 25), QPointF(View()->mapToGlobal(QPoint(30, 25))), Qt::NoButton,
                    Qt::LeftButton, {});
  QApplication::sendEvent(View(), &again);
  QTest::mouseRelease(View(), Qt::LeftButton, {}, QPoint(30, 25));
  EXPECT_EQ(added->BoundsRect(), controls::BoundsRect(20, 20, 60, 20));
  Designer.reset();
}

// The cursor is set on the surface widget, so that is where the test reads it, although the mouse
// events go to the view.
TEST_F(FormDesignerTest, TheFormsCursorShowsHandlesAndInsertion) {
  Designer->SelectOnly(Button);
  const auto hover = [this](QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(View()->mapToGlobal(at)), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(View(), &move);
    // A widget without a cursor of its own still reports an inherited one. The attribute tells the
    // two cases apart, and the bitmap shape, which the designer does not use here, stands for none
    // set.
    return Surface->testAttribute(Qt::WA_SetCursor) ? Surface->cursor().shape() : Qt::BitmapCursor;
  };
  // Button1 covers (16, 16) to (96, 40): handle 8 at its bottom-right
  // corner, handle 5 in the middle of its right side.
  EXPECT_EQ(hover(QPoint(94, 38)), Qt::SizeFDiagCursor);
  // The points lie 2 pixels inside the button's edges at 96 and 40, within the handles; (50, 28)
  // is inside the button but away from them.
  EXPECT_EQ(hover(QPoint(94, 28)), Qt::SizeHorCursor);
  EXPECT_EQ(hover(QPoint(50, 28)), Qt::BitmapCursor); // none set
  TBRCompDesigner::BeginInsert(false, "Button", "");
  // The point is bare form, so the cross comes from the pending insertion and not from a control
  // under the mouse.
  EXPECT_EQ(hover(QPoint(300, 250)), Qt::CrossCursor);
}

// A container placed in a flow container cannot be moved freely, since the flow decides its place.
// Dragging it therefore moves the flow container, while the selection still names the container
// that was pressed.
TEST_F(FormDesignerTest, AContainerInAFlowMovesItsFlowContainer) {
  static_cast<controls::TBRContainer *>(Panel)->SetLayout(controls::TLayout::lFlow);
  TBRControl *cell = Add("Container", Panel, 0, 0, 100, 60);
  TBRControl *inCell = Add("Button", cell, 4, 4, 60, 20);
  // The cell is a container whose parent flows, so the answer is the panel. The button in the cell
  // has a parent without flow layout, and Button1 sits on the form itself; both answer with
  // themselves.
  EXPECT_EQ(TDCFormDesigner::OutermostFlowContainer(cell), Panel);
  EXPECT_EQ(TDCFormDesigner::OutermostFlowContainer(inCell), inCell);
  EXPECT_EQ(TDCFormDesigner::OutermostFlowContainer(Button), Button);
  const controls::TRect panelBefore = Panel->BoundsRect();
  // The flow places the cell, so its position is read back instead of being taken from the bounds
  // given to Add.
  const QRect cellRect = QRect(cell->GetDesignOffset().X, cell->GetDesignOffset().Y, cell->Width(), cell->Height());
  // Close to the lower right corner, so that the press misses the button in the cell, which covers
  // only its upper left part.
  const QPoint from = cellRect.bottomRight() - QPoint(5, 5);
  QTest::mousePress(View(), Qt::LeftButton, {}, from);
  QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(10, 20)), QPointF(View()->mapToGlobal(from + QPoint(10, 20))),
                   Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(View(), &move);
  QTest::mouseRelease(View(), Qt::LeftButton, {}, from + QPoint(10, 20));
  EXPECT_EQ(Designer->Selection(), std::vector<TBRControl *>{cell});
  EXPECT_EQ(Panel->Left(), panelBefore.Left + 10);
  EXPECT_EQ(Panel->Top(), panelBefore.Top + 20);
}

// Dragging a control inside a flow container shows the container's drop
// marker where it would land; the drop (or Esc) clears it.
TEST_F(FormDesignerTest, DraggingInAFlowShowsTheDropMarkerUntilTheDrop) {
  auto *flow = static_cast<controls::TBRContainer *>(Panel);
  flow->SetLayout(controls::TLayout::lFlow);
  TBRControl *first = Add("Button", Panel, 0, 0, 60, 20);
  Add("Button", Panel, 0, 0, 60, 20);
  // The point lies 10 pixels inside the first button, wherever the flow has put it.
  const QPoint from(first->GetDesignOffset().X + 10, first->GetDesignOffset().Y + 10);
  const auto moveTo = [this](QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(View()->mapToGlobal(at)), Qt::NoButton, Qt::LeftButton,
                     {});
    QApplication::sendEvent(View(), &move);
  };
  QTest::mousePress(View(), Qt::LeftButton, {}, from);
  moveTo(from + QPoint(90, 30));
  // A side of 0 means that no marker is shown, so any other value is enough here; which side it is
  // depends on the layout.
  EXPECT_NE(flow->DropMarkerSide(), 0);
  QTest::mouseRelease(View(), Qt::LeftButton, {}, from + QPoint(90, 30));
  EXPECT_EQ(flow->DropMarkerSide(), 0);
  QTest::mousePress(View(), Qt::LeftButton, {}, from);
  moveTo(from + QPoint(90, 30));
  EXPECT_NE(flow->DropMarkerSide(), 0);
  // Escape arrives while the mouse button is still held. The release that follows belongs to a
  // cancelled drag and must not bring the marker back.
  QTest::keyClick(Surface, Qt::Key_Escape);
  QTest::mouseRelease(View(), Qt::LeftButton, {}, from + QPoint(90, 30));
  EXPECT_EQ(flow->DropMarkerSide(), 0);
  // Outside a flow no marker shows.
  QTest::mousePress(View(), Qt::LeftButton, {}, QPoint(20, 20));
  // The drag goes from Button1 to bare form, left of the panel that starts at 160, so the flow
  // container is not involved.
  moveTo(QPoint(60, 80));
  EXPECT_EQ(flow->DropMarkerSide(), 0);
  QTest::mouseRelease(View(), Qt::LeftButton, {}, QPoint(60, 80));
}

// A click on a tab shows its sheet (a design change); the tab control's
// context commands add a sheet; a drop-down's open and close its popup.
TEST_F(FormDesignerTest, TabsSwitchOnClickAndTheMenuOffersTheControlsCommands) {
  auto *pages = static_cast<controls::TWebPageControl *>(Add("TabControl", &Surface->Root(), 20, 200, 200, 80));
  // A new tab control already has one sheet, so this makes two, and the sheet just added becomes
  // the active one. The click on the first tab below is then a real change.
  pages->AddNewSheet();
  ASSERT_EQ(pages->Sheets().size(), 2u);
  EXPECT_EQ(pages->ActivePage(), pages->Sheets()[1]);
  int modified = 0;
  // Attached after the second sheet was added, so only the clicks are counted.
  Designer->OnModified = [&modified](TDCFormDesigner &) { ++modified; };
  const controls::TRect firstTab = pages->TabRect(0);
  // TabRect is relative to the tab control, so the control's place, (20, 200), is added; 3 more
  // pixels move the point off the tab's border.
  QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(20 + firstTab.Left + 3, 200 + firstTab.Top + 3));
  EXPECT_EQ(pages->ActivePage(), pages->Sheets()[0]);
  EXPECT_EQ(modified, 1);
  QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(20 + firstTab.Left + 3, 200 + firstTab.Top + 3));
  EXPECT_EQ(modified, 1) << "the shown tab again changes nothing";

  Designer->SelectOnly(pages);
  std::vector<controls::TDesignerVerb> verbs = Designer->SelectionVerbs();
  ASSERT_EQ(verbs.size(), 1u);
  EXPECT_EQ(verbs[0].Caption, "Add Sheet");
  // The command works on the selected tab control and brings its two sheets to three.
  verbs[0].Run();
  EXPECT_EQ(pages->Sheets().size(), 3u);

  // A control on a sheet offers its own commands, not the tab control's.
  TBRControl *onSheet = Add("Button", pages->ActivePage(), 4, 4, 60, 20);
  Designer->SelectOnly(onSheet);
  EXPECT_TRUE(Designer->SelectionVerbs().empty());
  auto *drop = static_cast<controls::TWebDropDown *>(Add("DropDown", &Surface->Root(), 250, 200, 100, 24));
  Designer->SelectOnly(drop);
  // The captions are collected anew on each call and filtered by Enabled, because the same
  // selection offers Open while the popup is closed and Close while it is open.
  const auto captions = [this] {
    std::vector<std::string> shown;
    for (const controls::TDesignerVerb &verb : Designer->SelectionVerbs())
      if (verb.Enabled())
        shown.push_back(verb.Caption);
    return shown;
  };
  EXPECT_EQ(captions(), (std::vector<std::string>{"Open", "Edit Parts"}));
  for (controls::TDesignerVerb &verb : Designer->SelectionVerbs())
    if (verb.Caption == "Open")
      verb.Run();
  EXPECT_TRUE(drop->IsPopupOpen());
  EXPECT_EQ(captions(), (std::vector<std::string>{"Close", "Edit Parts"}));
  // Fetches the commands again for every run, so that each one is looked up in the control's
  // present state.
  const auto run = [this](const std::string &caption) {
    for (controls::TDesignerVerb &verb : Designer->SelectionVerbs())
      if (verb.Caption == caption)
        verb.Run();
  };
  run("Edit Parts");
  EXPECT_TRUE(drop->PartEditing());
  run("Close");
  EXPECT_FALSE(drop->IsPopupOpen());
  EXPECT_FALSE(drop->PartEditing()) << "closing ends the editing of its parts";
}

// F2 lays the rich edit over a label; leaving it hands over the text and
// its bold run, Escape drops what was typed.
TEST_F(FormDesignerTest, F2EditsALabelsCaptionInPlace) {
  auto *label = static_cast<controls::TWebLabel *>(Label);
  Designer->SelectOnly(Label);
  QTest::keyClick(Surface, Qt::Key_F2);
  controls::gui::TBravelRichEdit *editor = Designer->InplaceEditor();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "Hello world");
  QTextCursor cursor = editor->textCursor();
  // Selects positions 0 to 5, the word Hello, so the stored format has to hold a bold run that
  // starts at 0 and covers 5 characters.
  cursor.setPosition(0);
  cursor.setPosition(5, QTextCursor::KeepAnchor);
  editor->setTextCursor(cursor);
  editor->SetSelBold(true);
  // Sent directly, so the result does not depend on whether the window really has the keyboard
  // focus. The editor is closed by this event, so its pointer is not used afterwards.
  QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
  QApplication::sendEvent(editor, &out);
  EXPECT_EQ(Designer->InplaceEditor(), nullptr);
  EXPECT_EQ(label->Caption(), "Hello world");
  EXPECT_NE(label->RichTextFormat().find("\"S(0:5:t=B)\""), std::string::npos) << label->RichTextFormat();

  QTest::keyClick(Surface, Qt::Key_F2);
  ASSERT_NE(Designer->InplaceEditor(), nullptr);
  // The typed text must not reach the label, whose caption stays as the first session left it.
  QTest::keyClicks(Designer->InplaceEditor(), "Gone");
  QTest::keyClick(Designer->InplaceEditor(), Qt::Key_Escape);
  EXPECT_EQ(Designer->InplaceEditor(), nullptr);
  EXPECT_EQ(label->Caption(), "Hello world");
  // A control without in-place editing opens nothing.
  Designer->SelectOnly(Panel);
  QTest::keyClick(Surface, Qt::Key_F2);
  EXPECT_EQ(Designer->InplaceEditor(), nullptr);
}

// The second double-click lands on bare form, below the container's bottom edge at 176, and must
// raise no edit event.
TEST_F(FormDesignerTest, DoubleClickEditsAControlButNotTheForm) {
  std::vector<TBRControl *> edited;
  Designer->OnEditComponent = [&](TDCFormDesigner &, TBRControl &control) { edited.push_back(&control); };
  QTest::mouseDClick(View(), Qt::LeftButton, {}, QPoint(50, 20));
  QTest::mouseDClick(View(), Qt::LeftButton, {}, QPoint(300, 280));
  EXPECT_EQ(edited, std::vector<TBRControl *>{Button});

  // A label first fits its text, 5 pixels wider and 2 higher, and keeps
  // its own auto-size setting.
  Label->SetCaption("Total amount");
  Label->SetBounds(16, 56, 200, 40);
  // A second label with the same text and auto-size on gives the natural size. Text measures
  // differ with the installed fonts, so the expectation is taken from this label and not written
  // as numbers.
  TBRControl *measure = Add("TextLabel", &Surface->Root(), 0, 250, 10, 10);
  measure->SetCaption("Total amount");
  measure->SetAutoSize(true);
  QTest::mouseDClick(View(), Qt::LeftButton, {}, QPoint(20, 60));
  // The label was given 200 x 40, so the new size shows that the double-click fitted it. Its
  // auto-size must be off afterwards, as it was before.
  EXPECT_EQ(edited.back(), Label);
  EXPECT_EQ(Label->Width(), measure->Width() + 5);
  EXPECT_EQ(Label->Height(), measure->Height() + 2);
  EXPECT_FALSE(Label->AutoSize());
}

// Saves one design in three formats, loads each into an empty root and saves that as XML. One
// common output format makes the three results comparable.
TEST_F(FormDesignerTest, BinaryTextAndXMLFormsLoadToTheSameXML) {
  Add("TextEdit", Panel, 8, 8, 96, 24);
  std::string forms[3];
  for (int i = 0; i < 3; ++i) {
    rtl::TMemoryStream stream;
    // The two flags choose XML and binary. Pass 0 is binary, pass 1 has neither and is text, and
    // pass 2 is XML.
    Designer->SaveToStream(stream, "Orders", i == 2, i == 0);
    forms[i] = std::string(stream.Bytes());
  }
  EXPECT_EQ(forms[0].substr(0, 4), "TPF0");
  EXPECT_EQ(forms[1].substr(0, 6), "object");
  EXPECT_EQ(forms[2].substr(0, 1), "<");
  std::string xml[3];
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    controls::TBRWinContainer root;
    rtl::TStringStream in(forms[i]);
    std::string rootName;
    Designer->LoadFromStream(in, root, rootName);
    // A second designer on its own surface does the saving, because the root just loaded does not
    // belong to the fixture's designer.
    TDesignedFormDocument other(-1);
    TBRCompDesigner reader(root, other);
    rtl::TMemoryStream out;
    reader.SaveToStream(out, "Orders", true, false);
    xml[i] = std::string(out.Bytes());
  }
  EXPECT_TRUE(Services.Informations.empty());
  // Looks for the control nested in the panel. Without this check three equally incomplete results
  // would also compare as equal.
  EXPECT_NE(xml[0].find("TextEdit1"), std::string::npos);
  EXPECT_EQ(xml[0], xml[2]);
  EXPECT_EQ(xml[1], xml[2]);

  // Classes stored under older names load as the registry's current ones.
  {
    std::string old = forms[1];
    // The lengths passed to replace cover the colon, the blank and the class name: 2 + 9 = 11 for
    // TextLabel and 2 + 6 = 8 for Button. Only the first occurrence of each is changed.
    old.replace(old.find(": TextLabel"), 11, ": TWebLabel");
    old.replace(old.find(": Button"), 8, ": button");
    controls::TBRWinContainer root;
    rtl::TStringStream in(old);
    std::string rootName;
    Designer->LoadFromStream(in, root, rootName);
    EXPECT_EQ(Services.Informations, std::vector<std::string>{});
    // Three children at the top level; the text edit lies inside the container and is not counted
    // here.
    ASSERT_EQ(root.GetChildCount(), 3);
    EXPECT_EQ(root.GetChild(0)->ClassInfo()->Name(), "Button");
    EXPECT_EQ(root.GetChild(1)->ClassInfo()->Name(), "TextLabel");
  }

  // A damaged stream is reported, and what was read stays.
  controls::TBRWinContainer root;
  // The text is cut at the first occurrence of Container, which is in the container's own name, so
  // the stream breaks off inside an object header after the button and the label.
  rtl::TStringStream damaged(forms[1].substr(0, forms[1].find("Container")));
  std::string rootName;
  Designer->LoadFromStream(damaged, root, rootName);
  // The list was empty until here, so the one entry is the report about this stream.
  EXPECT_EQ(Services.Informations.size(), 1u);
}

// The rights depend on the control's class, on a reserved name and on the parent. The panel gets
// its restrictions from the name __NavigationPanel, and the button inside it is restricted because
// of where it lies.
TEST_F(FormDesignerTest, PartsOfDocumentsHaveTheirRights) {
  auto *band = new controls::TWebBand(&Surface->Root());
  auto *resizer = new controls::TWebDocumentPanelResizer(&Surface->Root());
  auto *caption = new controls::TWebDocumentCaptionPanel(&Surface->Root());
  TBRControl *navigation = Add("Container", &Surface->Root(), 0, 250, 400, 40);
  navigation->SetName("__NavigationPanel");
  TBRControl *inside = Add("Button", navigation, 4, 4, 60, 20);
  // Set before the limits are worked out, so that they are those of a report.
  Designer->IsReport = true;
  for (component::TComponent *c : std::initializer_list<component::TComponent *>{band, resizer, caption, navigation,
                                                                                inside, Button})
    Designer->SetupSizeLimits(c);
  struct TCase {
    const char *Name;
    component::TComponent *Component;
    bool Select, Move, Resize, Delete;
  };
  // The four flags of each row stand for select, move, resize and delete. The plain button has
  // every right, which shows that the restrictions are not applied to all controls of a report.
  const TCase cases[] = {
      {"band", band, true, false, true, false},          {"resizer", resizer, true, true, false, false},
      {"caption", caption, false, false, false, false},  {"navigation", navigation, false, false, false, false},
      {"inside navigation", inside, false, false, false, false}, {"button", Button, true, true, true, true},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Designer->ActionAllowed(c.Component, atSelect), c.Select);
    EXPECT_EQ(Designer->ActionAllowed(c.Component, atMove), c.Move);
    EXPECT_EQ(Designer->ActionAllowed(c.Component, atResize), c.Resize);
    EXPECT_EQ(Designer->ActionAllowed(c.Component, atDelete), c.Delete);
  }
  // A report's controls hide their browser events.
  EXPECT_FALSE(Designer->IsPropertyVisible(Button, "OnClick"));
  // A property that is not a browser event stays visible, so the rule does not hide everything.
  EXPECT_TRUE(Designer->IsPropertyVisible(Button, "Caption"));
  // A control inside the navigation panel cannot be selected by a click.
  Designer->SelectOnly(inside);
  // The request is ignored rather than reported: the selection ends up empty and no exception is
  // thrown.
  EXPECT_TRUE(Designer->Selection().empty());
}

// Follows the shared insertion state through its changes, then uses it to insert an adapted
// control, and finally inserts into a flow container.
TEST_F(FormDesignerTest, InsertionModeAdapterAndFlowInsertion) {
  TBRCompDesigner::BeginInsert(false, "Button", "");
  EXPECT_EQ(InsertionState().InsertClassName, "Button");
  // A second click on the pressed button lets go of the class.
  TBRCompDesigner::BeginInsert(true, "Button", "");
  EXPECT_EQ(InsertionState().InsertClassName, "");
  // A class the registry lacks is not taken up; an empty name or one in
  // braces is.
  const struct {
    const char *Name;
    bool Taken;
  } names[] = {{"Rectangle", true}, {"NoSuchControl", false}, {"", true}, {"{4A0F}", true}};
  for (const auto &c : names) {
    SCOPED_TRACE(c.Name);
    // Put back before every case, so that a refused name can be seen to leave the earlier class in
    // place.
    InsertionState().InsertClassName = "Button";
    EXPECT_EQ(TBRCompDesigner::SetInsertClassName(c.Name), c.Taken);
    EXPECT_EQ(InsertionState().InsertClassName, c.Taken ? c.Name : "Button");
  }
  InsertionState().InsertClassName.clear();
  TBRCompDesigner::BeginInsert(false, "NoSuchControl", "");
  // An unknown class leaves no insertion pending, just as if none had been begun.
  EXPECT_EQ(InsertionState().InsertClassName, "");

  // The pending state holds the adapter and the base of the name. InsertAt is given only the
  // class, and still the new control is called Box1 and uses RedBox. CancelInsert therefore has to
  // come after the insertion.
  TBRCompDesigner::BeginAdapterInsert("RedBox", "Box");
  EXPECT_EQ(InsertionState().InsertClassName, "AdaptedControl");
  TBRControl *adapted = Designer->InsertAt("AdaptedControl", &Surface->Root(), 200, 200);
  ASSERT_NE(adapted, nullptr);
  EXPECT_EQ(adapted->Name(), "Box1");
  EXPECT_EQ(static_cast<controls::TAdaptedControl *>(adapted)->AdapterName(), "RedBox");
  EXPECT_EQ(adapted->Left(), 200);
  TBRCompDesigner::CancelInsert();

  // A flow container takes a registered class beside a control of its own.
  static_cast<controls::TBRContainer *>(Panel)->SetLayout(controls::TLayout::lFlow);
  TBRControl *inPanel = Add("Button", Panel, 0, 0, 60, 20);
  // The search finds the flow container a control sits in. Button1 lies directly on the form,
  // which does not flow, so the result is null.
  EXPECT_EQ(TBRCompDesigner::FindFlowContainer(inPanel), Panel);
  EXPECT_EQ(TBRCompDesigner::FindFlowContainer(Button), nullptr);
  // The class is given under its older name, TWebLabel, which is accepted here as it is in
  // streams. The new control joins the panel and becomes the selection.
  TBRControl *flowed = Designer->InsertFlowControl(inPanel, "TWebLabel", "");
  ASSERT_NE(flowed, nullptr);
  EXPECT_EQ(flowed->DesignParent(), Panel);
  EXPECT_EQ(Designer->Selection(), std::vector<TBRControl *>{flowed});
  // An unknown class and a control outside any flow container both give null instead of an
  // exception.
  EXPECT_EQ(Designer->InsertFlowControl(inPanel, "NoSuchControl", ""), nullptr);
  EXPECT_EQ(Designer->InsertFlowControl(Button, "TextLabel", ""), nullptr);
}

// In this mode a drag marks an area to enlarge and selects nothing. The mode ends by itself at the
// release.
TEST_F(FormDesignerTest, ZoomAreaZoomsToTheBandAndEnds) {
  TBRCompDesigner::BeginZoomArea();
  QTest::mousePress(View(), Qt::LeftButton, {}, QPoint(100, 100));
  QMouseEvent move(QEvent::MouseMove, QPointF(200, 150), QPointF(View()->mapToGlobal(QPoint(200, 150))), Qt::NoButton,
                   Qt::LeftButton, {});
  QApplication::sendEvent(View(), &move);
  QTest::mouseRelease(View(), Qt::LeftButton, {}, QPoint(200, 150));
  EXPECT_FALSE(InsertionState().ZoomArea);
  // 100 x 50 pixels fill the 600 x 500 frame: 6 times as large.
  EXPECT_DOUBLE_EQ(Surface->ZoomFactor(), 6.0);
  // The width allows 600 / 100 = 6 and the height 500 / 50 = 10; the smaller factor is used so
  // that the whole band fits. The band's corner at (100, 100) then lies at (600, 600), and moving
  // the surface to (-600, -600) brings it to the frame's corner.
  EXPECT_EQ(Surface->pos(), QPoint(-600, -600));
  EXPECT_TRUE(Designer->Selection().empty());
}

// Yes drops a name, No keeps it, All drops the remaining missing ones without further questions,
// and Cancel stops with the result false. With yes, no, yes, Gone3 goes, Gone2 stays and Gone1
// goes. With yes, cancel, Gone3 is already gone when the check stops at Gone2, and it is not put
// back.
TEST_F(FormDesignerTest, MissingMethodsAreOfferedForRemoval) {
  struct TCase {
    const char *Name;
    std::vector<int> Answers;
    std::vector<std::string> Left;
    bool Result;
  };
  // The names are asked from the last to the first; "Kept" exists.
  const TCase cases[] = {
      {"yes, no, yes", {mmYes, mmNo, mmYes}, {"Kept", "Gone2"}, true},
      {"all", {mmAll}, {"Kept"}, true},
      {"yes, cancel", {mmYes, mmCancel}, {"Kept", "Gone1", "Gone2"}, false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    Designer->MethodNames = {"Kept", "Gone1", "Gone2", "Gone3"};
    // Reset for every case. Each case removes at least one name, so each must mark the design as
    // modified, the cancelled one included.
    Designer->IsModified = false;
    Designer->IsMethodMissing = [](const std::string &name) { return name != "Kept"; };
    std::vector<std::string> asked;
    size_t next = 0;
    Designer->AskMissingMethod = [&](const std::string &text) {
      asked.push_back(text);
      // An extra question would run past the prepared answers and make at throw; the count below
      // catches too few questions.
      return c.Answers.at(next++);
    };
    EXPECT_EQ(Designer->ValidateMethodReferences(), c.Result);
    EXPECT_EQ(Designer->MethodNames, c.Left);
    EXPECT_EQ(asked.size(), c.Answers.size());
    EXPECT_EQ(asked.front(), "Referenced method Gone3 does not exist. Remove the reference?");
    EXPECT_TRUE(Designer->IsModified);
  }
}

// Copies the format of one label to a button and to another label. Cursor, font and colour belong
// to both classes and are carried over, while Style is taken only by a control of the same class.
TEST_F(FormDesignerTest, FormatPainterCopiesCommonPropertiesButStyleOnlyWithinAClass) {
  // Run-time classes of a label and a button that both publish "Style".
  component::TClassRegistry &registry = component::TClassRegistry::Instance();
  component::TClassInfo &labelClass = registry.Declare("StyledLabel", *registry.FindClass("TextLabel"));
  component::TClassInfo &buttonClass = registry.Declare("StyledButton", *registry.FindClass("Button"));
  // The registry outlives the test, so when the tests are repeated in one process the property is
  // already there and must not be added again.
  if (!labelClass.FindProperty("Style")) {
    labelClass.AddStoredValueProperty("Style", component::TPropertyKind::pkString);
    buttonClass.AddStoredValueProperty("Style", component::TPropertyKind::pkString);
  }
  auto *label = static_cast<TBRControl *>(labelClass.Create(&Surface->Root()));
  auto *other = static_cast<TBRControl *>(labelClass.Create(&Surface->Root()));
  auto *button = static_cast<TBRControl *>(buttonClass.Create(&Surface->Root()));
  labelClass.FindProperty("Style")->Set(*label, std::string("Heading"));
  labelClass.FindProperty("WordWrap")->Set(*label, int64_t(1));
  label->SetCursor(21);
  label->Font()->SetName("Liberation Serif");
  controls::SetSizeStored(*label->Font(), 14);
  label->Font()->SetStyle(1); // bold
  label->SetColor(0x00FF00);

  Designer->SelectOnly(label);
  // KeyDown takes the key by reference and sets it to 0 once the designer has used it, which is
  // how the test sees that the shortcut was recognised.
  int key = Qt::Key_C;
  Designer->KeyDown(key, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(key, 0);
  Designer->SelectList({button, other});
  key = Qt::Key_V;
  Designer->KeyDown(key, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(key, 0);

  const auto style = [](const component::TClassInfo &cls, TBRControl *c) {
    return std::get<std::string>(cls.FindProperty("Style")->Get(*c));
  };
  // The button also publishes a string property called Style, yet it keeps its empty value,
  // because its class is not that of the source.
  EXPECT_EQ(style(buttonClass, button), "");
  EXPECT_EQ(style(labelClass, other), "Heading");
  for (TBRControl *target : {button, other}) {
    SCOPED_TRACE(target == button ? "button" : "label");
    EXPECT_EQ(target->Cursor(), 21);
    EXPECT_EQ(target->Font()->Name(), "Liberation Serif");
    EXPECT_EQ(target->Font()->Size(), 14);
    EXPECT_EQ(target->Font()->Style(), 1);
    EXPECT_EQ(target->Color(), 0x00FF00);
  }
  EXPECT_TRUE(Designer->IsModified);

  // An entry without a type and one of another type are skipped.
  FormatObject().Values() = {"Cursor=5", "Cursor=7:String", "Opacity=40:Integer"};
  // Entries have the form name=value:type. The two Cursor entries would set 5 or 7 but are passed
  // over, so the cursor keeps 21, while the complete Opacity entry is applied.
  FormatObject().ApplyTo(*button);
  EXPECT_EQ(button->Cursor(), 21);
  EXPECT_EQ(button->Opacity(), 40);
}

// The fixture's designer is released first, so that the surface has one designer at a time. The
// replacement is a local variable and is gone before TearDown runs, where resetting the empty
// pointer does nothing.
TEST_F(FormDesignerTest, AClickWithThePainterPressedPastesTheFormatOnce) {
  Designer.reset();
  TBRWebDocumentDesigner designer(Surface->Root(), *Surface);
  designer.SetActive(true);
  Label->SetCursor(21);
  designer.SelectOnly(Label);
  designer.CopyFormat();
  designer.FormatPainterOn = true;
  // One click on the button selects it, applies the label's cursor 21 and switches the painter
  // off.
  QTest::mouseClick(designer.View(), Qt::LeftButton, {}, QPoint(50, 20));
  EXPECT_EQ(designer.Selection(), std::vector<TBRControl *>{Button});
  EXPECT_EQ(Button->Cursor(), 21);
  EXPECT_FALSE(designer.IsFormatPainterOn());
  // The next click only selects.
  Label->SetCursor(5);
  // The copied format still holds cursor 21. If the painter were still on, this click would change
  // the label's 5 back to it.
  QTest::mouseClick(designer.View(), Qt::LeftButton, {}, QPoint(20, 60));
  EXPECT_EQ(Label->Cursor(), 5);
  // The host's menu, not the standard one.
  EXPECT_FALSE(designer.UseStandardEditMenu);
}

// The menu belongs to the release of the right button, and the press selects the control under the
// mouse.
TEST_F(FormDesignerTest, StandardEditMenuAtTheRightButtonsRelease) {
  QTest::mousePress(View(), Qt::RightButton, {}, QPoint(50, 20));
  QTest::mouseRelease(View(), Qt::RightButton, {}, QPoint(50, 20));
  ASSERT_NE(Designer->LastContextMenu(), nullptr);
  QStringList captions;
  for (QAction *action : Designer->LastContextMenu()->actions())
    captions << (action->isSeparator() ? "-" : action->text());
  EXPECT_EQ(captions.join("|").toStdString(),
            "Align To &Grid|Bring To &Front|Send To &Back|-|&Align...|&Size...|Scal&e...");
  EXPECT_EQ(Designer->Selection(), std::vector<TBRControl *>{Button});
  Designer->LastContextMenu()->hide();

  // A right click inside a selection keeps the target's siblings, the
  // target first.
  TBRControl *inPanel = Add("Button", Panel, 8, 8, 60, 20);
  // The selection mixes two parents. The click hits the label, so the button, which has the same
  // parent, stays behind it, and the button inside the panel is dropped.
  Designer->SelectList({Button, inPanel, Label});
  QTest::mousePress(View(), Qt::RightButton, {}, QPoint(30, 60));
  QTest::mouseRelease(View(), Qt::RightButton, {}, QPoint(30, 60));
  EXPECT_EQ(Designer->Selection(), (std::vector<TBRControl *>{Label, Button}));
  Designer->LastContextMenu()->hide();

  // Its first items align to the grid and change the z-order.
  Designer->SelectOnly(Button);
  // Off the grid in both directions. On a grid of 8, 13 goes to 16, and 20 lies halfway between 16
  // and 24 and goes to 16, the even multiple. The size is left alone.
  Button->SetBounds(13, 20, 80, 24);
  // Runs an entry by its caption without showing the menu, so the caption must match including its
  // ampersand.
  const auto trigger = [this](const char *caption) {
    for (QAction *action : Designer->EditMenu()->actions())
      if (action->text() == caption)
        action->trigger();
  };
  trigger("Align To &Grid");
  EXPECT_EQ(Button->BoundsRect(), controls::BoundsRect(16, 16, 80, 24));
  EXPECT_EQ(Designer->UndoList().size(), 1u);
  trigger("Bring To &Front");
  // The order of the children is the z-order: the last child is in front and the first at the
  // back.
  EXPECT_EQ(Surface->Root().Children().back(), Button);
  trigger("Send To &Back");
  EXPECT_EQ(Surface->Root().Children().front(), Button);
  std::vector<std::string> dialogs;
  // The entries that need a dialog are handed to the host with their caption as the command; the
  // designer opens nothing itself here.
  Designer->OnEditCommand = [&](TDCFormDesigner &, const std::string &command) { dialogs.push_back(command); };
  trigger("&Size...");
  trigger("Scal&e...");
  EXPECT_EQ(dialogs, (std::vector<std::string>{"&Size...", "Scal&e..."}));
}

// The read-outs are in design pixels, so the view's rectangle is divided by the zoom. Handles 2
// and 7 change the height, 4 and 5 the width, and the corners 1 and 8 both.
TEST_F(FormDesignerTest, ResizeReadOutsFollowTheHandle) {
  Surface->SetZoomFactor(2);
  const QRect rect(40, 40, 161, 49); // 80.5 x 24.5 design pixels at zoom 2: halves go to even
  struct TCase {
    int Handle;
    std::string Texts;
  };
  const TCase cases[] = {{2, "h24"}, {4, "w80"}, {8, "w80 h24"}, {1, "w80 h24"}, {7, "h24"}, {5, "w80"}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Handle);
    // Each call replaces the read-outs of the one before, since the loop does not clear them
    // between the cases.
    Designer->AddSizingDimensions(c.Handle, rect);
    std::string texts;
    for (int i = 0; i < Designer->MeasurementCount(); ++i)
      texts += std::string(texts.empty() ? "" : " ") + (Designer->GetMeasurement(i).Vertical ? "h" : "w") +
               Designer->GetMeasurement(i).Text;
    EXPECT_EQ(texts, c.Texts);
  }
  Designer->ClearSizingDimensions();
  EXPECT_EQ(Designer->MeasurementCount(), 0);
}

// By default Ctrl with an arrow moves the selection by one pixel and the plain arrow selects a
// neighbour; the option exchanges the two.
TEST_F(FormDesignerTest, LockToggleAndTheSwappedCtrlOption) {
  Designer->SelectList({Button, Label});
  EXPECT_FALSE(Designer->AnyLocked());
  Designer->ToggleLock();
  EXPECT_TRUE(Designer->IsLocked(Button));
  EXPECT_TRUE(Designer->IsLocked(Label));
  // Locked controls do not move.
  int key = Qt::Key_Right;
  // The key would take the button to 17 if it were not locked.
  Designer->KeyDown(key, Qt::ControlModifier);
  EXPECT_EQ(Button->Left(), 16);
  Designer->ToggleLock();
  EXPECT_FALSE(Designer->AnyLocked());

  // With the option set, the plain arrow moves and Ctrl+arrow selects.
  Designer->CtrlResizeMoveShortcuts = true;
  Designer->SelectOnly(Button);
  key = Qt::Key_Right;
  Designer->KeyDown(key, {});
  EXPECT_EQ(key, 0);
  EXPECT_EQ(Button->Left(), 17);
  key = Qt::Key_Right;
  // From the button, which ends at 96, the next control to the right is the panel at 160.
  Designer->KeyDown(key, Qt::ControlModifier);
  EXPECT_EQ(Designer->Selection(), std::vector<TBRControl *>{Panel});
  // Enter and Backspace never reach the controls; letters pass on.
  for (int swallowed : {int(Qt::Key_Return), int(Qt::Key_Backspace)}) {
    key = swallowed;
    Designer->KeyDown(key, {});
    EXPECT_EQ(key, 0);
  }
  key = Qt::Key_A;
  // A key the designer has no use for keeps its value, which lets the caller pass it on.
  Designer->KeyDown(key, {});
  EXPECT_EQ(key, int(Qt::Key_A));
}

// A script control that refuses moving or sizing keeps its place or size
// whichever way the designer would change it: a drag of its body or of a
// sizing handle, the arrow keys with Ctrl or Shift. One that cannot be
// sized shows inactive handles.
TEST_F(FormDesignerTest, AScriptControlThatRefusesMovingOrSizingKeepsItsBounds) {
  // All four combinations are tried, so each refusal is shown to work without the other and the
  // plain case proves that the gestures do change the bounds.
  const struct {
    bool DisableMoving, DisableSizing;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.DisableMoving) + "/" + std::to_string(c.DisableSizing));
    auto *control =
        static_cast<controls::TBRCustomControl *>(Add("TBRCustomControl", &Surface->Root(), 20, 200, 100, 60));
    control->SetDisableMoving(c.DisableMoving);
    control->SetDisableSizing(c.DisableSizing);
    const controls::TRect before = control->BoundsRect();
    const auto select = [&] {
      Designer->ClearSelection();
      Designer->SelectOnly(control);
    };
    // Drags by 16 pixels in both directions, two steps of the grid, so that snapping cannot turn
    // the movement into none.
    const auto drag = [&](QPoint from) {
      QTest::mousePress(View(), Qt::LeftButton, {}, from);
      const QPoint to = from + QPoint(16, 16);
      QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(View()->mapToGlobal(to)), Qt::NoButton,
                       Qt::LeftButton, {});
      QApplication::sendEvent(View(), &move);
      QTest::mouseRelease(View(), Qt::LeftButton, {}, to);
    };
    select();
    // Kind 2 stands for the inactive handles and kind 1 for the active ones.
    EXPECT_EQ(control->HandleKind(), c.DisableSizing ? 2 : 1);

    const controls::TPoint at = control->GetDesignOffset();
    // The point is the middle of the 100 x 60 control, well away from the handles on its border.
    drag(QPoint(at.X + 50, at.Y + 30));
    // The comparison asks whether the left edge changed, and that has to be the opposite of the
    // refusal.
    EXPECT_EQ(control->BoundsRect().Left != before.Left, !c.DisableMoving) << "body drag";
    select();
    int key = Qt::Key_Right;
    Designer->KeyDown(key, Qt::ControlModifier);
    EXPECT_EQ(control->BoundsRect().Left != before.Left, !c.DisableMoving) << "Ctrl+Right";

    // Measured again after the moving part, so that only the sizing gestures below can make a
    // difference.
    const int width = control->BoundsRect().Right - control->BoundsRect().Left;
    const auto widthNow = [control] { return control->BoundsRect().Right - control->BoundsRect().Left; };
    select();
    const controls::TRect corner = control->GetHandleRectAt(false, 8);
    drag(QPoint((corner.Left + corner.Right) / 2, (corner.Top + corner.Bottom) / 2));
    EXPECT_EQ(widthNow() != width, !c.DisableSizing) << "handle drag";
    select();
    key = Qt::Key_Right;
    Designer->KeyDown(key, Qt::ShiftModifier);
    EXPECT_EQ(widthNow() != width, !c.DisableSizing) << "Shift+Right";
    Designer->ClearSelection();
    // The selection is cleared first so that the designer does not keep a pointer to the deleted
    // control. Deleting it also leaves the place free for the next case's control.
    delete control;
  }
}

// The result is the same with one of the band's controls selected and with nothing selected. The
// button, label and container lying directly on the form are not taken.
TEST_F(FormDesignerTest, SelectAllInBandsTakesTheBandsChildren) {
  auto *band = new controls::TWebBand(&Surface->Root());
  band->SetName("Detail");
  band->SetParentControl(&Surface->Root());
  TBRControl *first = Add("Button", band, 4, 4, 60, 20);
  TBRControl *second = Add("TextLabel", band, 80, 4, 60, 20);
  Designer->SelectOnly(first);
  Designer->SelectAllInBands();
  EXPECT_EQ(Designer->Selection(), (std::vector<TBRControl *>{first, second}));
  Designer->ClearSelection();
  Designer->SelectAllInBands();
  EXPECT_EQ(Designer->Selection(), (std::vector<TBRControl *>{first, second}));
}

// The text has to convert completely. Two of the refused samples begin like a design in the text
// or the XML format but break off, so looking at the first characters would not be enough.
TEST_F(FormDesignerTest, ClipboardHasDesignOnlyForDesignsThatConvert) {
  rtl::TMemoryStream text, xml;
  Designer->SaveToStream(text, "Form1", false, false);
  Designer->SaveToStream(xml, "Form1", true, false);
  EXPECT_TRUE(TBRCompDesigner::ClipboardHasDesign(std::string(text.Bytes())));
  EXPECT_TRUE(TBRCompDesigner::ClipboardHasDesign(std::string(xml.Bytes())));
  for (const char *bad : {"", "hello", "object X: TWebButton\n  Left = ", "<brn:object brn:name="}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(TBRCompDesigner::ClipboardHasDesign(bad));
  }
}

// ---- clipboard and deletion

std::string BoundsOf(const TBRControl *control) {
  // Joined into one string so that a failed comparison prints all four numbers at once.
  return std::to_string(control->Left()) + "," + std::to_string(control->Top()) + "," +
         std::to_string(control->Width()) + "," + std::to_string(control->Height());
}

TEST_F(FormDesignerTest, PastedCopiesTakeFreeNamesAndStepByTheGrid) {
  auto *button = dynamic_cast<controls::TWebControl *>(Button);
  ASSERT_NE(button, nullptr);
  // Given a handler and a lock so that the test can tell what a copy takes along and what it
  // leaves.
  button->SetEventHandler("OnClick", "ButtonClick");
  button->SetLocked(true);
  Designer->SelectOnly(Button);
  const std::string text = Designer->SelectionAsText();
  EXPECT_NE(text.find("brn:objects"), std::string::npos);
  // Each paste of the same copy lands one grid step further.
  std::vector<TBRControl *> first = Designer->PasteText(text);
  // Steps of 8 from the original at (16, 16) give (24, 24) and then (32, 32). The count belongs to
  // the copied text, not to the number of controls on the form.
  std::vector<TBRControl *> second = Designer->PasteText(text);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0]->Name(), "Button2");
  EXPECT_EQ(second[0]->Name(), "Button3");
  EXPECT_EQ(BoundsOf(first[0]), "24,24,80,24");
  EXPECT_EQ(BoundsOf(second[0]), "32,32,80,24");
  EXPECT_EQ(first[0]->DesignParent(), &Surface->Root());
  // The handler travels with the copy; the lock does not.
  auto *copy = dynamic_cast<controls::TWebControl *>(first[0]);
  EXPECT_EQ(copy->EventHandler("OnClick"), "ButtonClick");
  EXPECT_FALSE(copy->Locked());
  EXPECT_EQ(Designer->Selection(), std::vector<TBRControl *>{second[0]});
  ASSERT_EQ(Designer->UndoList().size(), 2u);
  EXPECT_EQ(Designer->UndoList().back().Kind, 2);
  EXPECT_EQ(Designer->UndoList().back().Name, "Button3");
  EXPECT_TRUE(Designer->IsModified);

  // A container carries its children; both take free names.
  TBRControl *inner = Add("TextLabel", Panel, 10, 10, 50, 16);
  // The label is selected together with the panel that contains it. It is copied once, as the
  // panel's child, so the paste gives a single control at the top level.
  Designer->SelectList({Panel, inner});
  std::vector<TBRControl *> panels = Designer->PasteText(Designer->SelectionAsText());
  ASSERT_EQ(panels.size(), 1u);
  const controls::TBRContainer *pasted = panels[0]->AsContainer();
  ASSERT_NE(pasted, nullptr);
  ASSERT_EQ(pasted->Children().size(), 1u);
  EXPECT_EQ(pasted->Children()[0]->Name(), "TextLabel2");
  EXPECT_NE(panels[0]->Name(), Panel->Name());
  // Kept inside the parent's client area: the copy of the panel at
  // 160 + 8 still fits in 400 pixels.
  EXPECT_EQ(BoundsOf(panels[0]), "168,24,200,160");
}

TEST_F(FormDesignerTest, PastingTextFormsAndFailures) {
  // Lengths in micrometres: 100, 200, 60 and 20 pixels.
  const std::string text = "object Copied: TextLabel\nend\n"
                           "object Second: Button\n  Left = 26458\n  Top = 52917\n  Width = 15875\n  Height = 5292\nend\n";
  // At 96 pixels to the inch one pixel is 25400 / 96 = 264.58 micrometres, so 26458 is 100 pixels.
  // Both names are free and are kept, and the second control lands exactly where its text says.
  std::vector<TBRControl *> pasted = Designer->PasteText(text);
  ASSERT_EQ(pasted.size(), 2u);
  EXPECT_EQ(pasted[0]->Name(), "Copied");
  EXPECT_EQ(pasted[1]->Name(), "Second");
  EXPECT_EQ(BoundsOf(pasted[1]), "100,200,60,20");
  EXPECT_EQ(Designer->Selection(), (std::vector<TBRControl *>{pasted[0], pasted[1]}));
  // Broken text, an unknown class: nothing more, no exception, no bracket
  // left open.
  const int count = Surface->Root().GetChildCount();
  // Each sample fails at another point: a missing value, broken XML, text that is no design and a
  // class the registry lacks. The result is empty in every case, and the updating and pasting
  // states are ended.
  for (const char *bad : {"object X: Button\n  Left = \n", "<brn:objects><brn:object", "hello",
                          "object X: NoSuchClass\nend\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_TRUE(Designer->PasteText(bad).empty());
    EXPECT_EQ(Surface->Root().GetChildCount(), count);
    EXPECT_FALSE(Designer->IsUpdating());
    EXPECT_FALSE(Designer->Pasting());
  }
  // A design without paste rights takes nothing.
  Designer->Options = 1;
  EXPECT_TRUE(Designer->PasteText(text).empty());
}

// The handler sees the new controls before the paste is completed. Returning false removes them
// again, and no undo step is recorded.
TEST_F(FormDesignerTest, OnPastedMayDiscardThePaste) {
  std::vector<std::string> seen;
  Designer->OnPasted = [&seen](TDCFormDesigner &, const std::vector<component::TComponent *> &components) {
    for (component::TComponent *c : components)
      seen.push_back(c->Name());
    return false;
  };
  Add("TextLabel", Panel, 10, 10, 50, 16);
  Designer->SelectOnly(Panel);
  // Counted after the panel was filled, so the later comparison sees only what the paste would
  // have added.
  const int count = Surface->Root().GetChildCount();
  EXPECT_TRUE(Designer->PasteText(Designer->SelectionAsText()).empty());
  // The pasted panel and the label inside it were offered.
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(Surface->Root().GetChildCount(), count);
  EXPECT_TRUE(Designer->UndoList().empty());
}

TEST_F(FormDesignerTest, DeleteTakesTheDeletableSelectionOnce) {
  TBRControl *inner = Add("TextLabel", Panel, 10, 10, 50, 16);
  std::vector<std::string> removed;
  Designer->OnRemoveNotify = [&removed](TDCFormDesigner &, TBRControl &control) { removed.push_back(control.Name()); };
  // The label inside the panel goes with it, once; a control without the
  // right to be deleted stays.
  Designer->AddLimit(Label).Allowed = ActionBit(atSelect);
  // The label has lost every right except selection. The inner label is listed before its panel,
  // so it could be deleted twice if the designer did not notice that the panel takes it along.
  Designer->SelectList({inner, Panel, Button, Label});
  Designer->DeleteSelection();
  // A child is announced before the container it goes with. TextLabel11 is the inner label;
  // TextLabel1 stays.
  EXPECT_EQ(removed, (std::vector<std::string>{"Button1", "TextLabel11", "Container1"}));
  EXPECT_EQ(Surface->Root().GetChildCount(), 1);
  EXPECT_EQ(Designer->Selection(), std::vector<TBRControl *>{Label});
  ASSERT_EQ(Designer->UndoList().size(), 2u);
  // Two steps for two top-level deletions, as the inner label has none of its own. Each step names
  // the parent the control was taken from and holds the deleted control as a stream.
  for (const TUndoInfo &step : Designer->UndoList()) {
    EXPECT_EQ(step.Kind, 1);
    EXPECT_EQ(step.Name, Surface->Root().Name());
    EXPECT_FALSE(step.Stream.empty());
  }
  EXPECT_TRUE(Designer->IsModified);
  // Nothing to delete: nothing happens.
  Designer->DeleteSelection();
  // The label is still selected but may not be deleted, so the second call finds nothing to do.
  EXPECT_EQ(Surface->Root().GetChildCount(), 1);
}

// Uses the real keys and the application's clipboard, unlike the tests above that pass the text
// directly.
TEST_F(FormDesignerTest, ClipboardKeysCopyPasteCutAndDelete) {
  Designer->SelectOnly(Label);
  QWidget *view = View();
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_NE(TDCFormDesigner::ClipboardText().find("brn:object"), std::string::npos);
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(Designer->Selection().size(), 1u);
  TBRControl *copy = Designer->Selection().front();
  EXPECT_EQ(copy->Name(), "TextLabel2");
  EXPECT_EQ(Surface->Root().GetChildCount(), 4);
  // The pasted copy is the selection at this point, so Delete removes it and leaves the original
  // label.
  QTest::keyClick(view, Qt::Key_Delete);
  EXPECT_EQ(Surface->Root().GetChildCount(), 3);
  // Shift+Delete cuts, Shift+Insert pastes it back.
  Designer->SelectOnly(Button);
  // Cutting frees both the name and the place. The control comes back as Button1 at (16, 16),
  // without the grid step a copy beside its original gets.
  QTest::keyClick(view, Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(Surface->Root().GetChildCount(), 2);
  QTest::keyClick(view, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(Surface->Root().GetChildCount(), 3);
  ASSERT_EQ(Designer->Selection().size(), 1u);
  EXPECT_EQ(Designer->Selection().front()->Name(), "Button1");
  EXPECT_EQ(BoundsOf(Designer->Selection().front()), "16,16,80,24");
}

// ---- paste checks

TEST(PasteChecks, HandlerNamesAreQuotedForTheLanguage) {
  // Each row holds the name, the number of the language and the expected text. A plain identifier
  // stays as it is; a blank, dot, dash, tilde or dollar sign calls for quoting, with double quotes
  // for 0, square brackets for 1 and at signs for 2 and 3.
  const std::tuple<const char *, int, const char *> cases[] = {
      {"Click", 0, "Click"},          {"my click", 0, "\"my click\""}, {"a.b", 1, "[a.b]"},
      {"a-b", 2, "@a-b@"},            {"x~y", 3, "@x~y@"},             {"cost$", 0, "\"cost$\""},
  };
  for (const auto &[name, language, quoted] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(QuoteHandlerName(name, language), quoted);
  }
}

// Adds the services the paste checks ask for, with callbacks that record what they are given. A
// test sets Answer and reads Created and Questions afterwards.
class PasteChecksTest : public FormDesignerTest {
protected:
  void SetUp() override {
    // The base class has to run first, as it creates the button used here.
    FormDesignerTest::SetUp();
    auto *button = dynamic_cast<controls::TWebControl *>(Button);
    // One handler that the code lacks and one that it has. The blank in the missing one also makes
    // its name need quotes.
    button->SetEventHandler("OnClick", "Missing Click");
    button->SetEventHandler("OnBlur", "ButtonBlur");
    Checks.MethodExists = [](const std::string &name) { return name == "ButtonBlur"; };
    Checks.CreateHandler = [this](component::TComponent &c, const std::string &event, const std::string &handler) {
      Created.push_back(c.Name() + "." + event + "=" + handler);
    };
    // The callback reads Answer when it is called, so a test can change the answer between checks
    // without replacing the callback.
    Checks.AskEvents = [this](const std::string &text) {
      Questions.push_back(text);
      return Answer;
    };
    Checks.AskDataFields = Checks.AskEvents;
    Checks.RefreshEvents = [this] { ++Refreshes; };
  }
  std::string Handler(const char *event) const {
    return dynamic_cast<controls::TWebControl *>(Button)->EventHandler(event);
  }
  TPasteCheckServices Checks;
  TPasteAnswer Answer = TPasteAnswer::Ignore;
  std::vector<std::string> Created, Questions;
  int Refreshes = 0;
};

// Yes creates the missing handler, No clears the reference, Ignore leaves it, and Cancel returns
// false so that the paste is given up. On a page the question is skipped and the reference is
// cleared, whatever answer is prepared.
TEST_F(PasteChecksTest, MissingHandlersAreOfferedForRepair) {
  const std::vector<component::TComponent *> pasted{Button, Label};
  struct TCase {
    TPastedItemKind Kind;
    TPasteAnswer Answer;
    bool Kept, Asked, Cleared;
    size_t Created;
  };
  const TCase cases[] = {
      {TPastedItemKind::Form, TPasteAnswer::Yes, true, true, false, 1},
      {TPastedItemKind::Report, TPasteAnswer::No, true, true, true, 0},
      {TPastedItemKind::Widget, TPasteAnswer::Ignore, true, true, false, 0},
      {TPastedItemKind::Form, TPasteAnswer::Cancel, false, true, false, 0},
      {TPastedItemKind::Page, TPasteAnswer::Cancel, true, false, true, 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(int(c.Answer));
    // Some cases clear the handler, so it is set again before each one.
    dynamic_cast<controls::TWebControl *>(Button)->SetEventHandler("OnClick", "Missing Click");
    Created.clear();
    Questions.clear();
    Checks.Kind = c.Kind;
    Answer = c.Answer;
    EXPECT_EQ(CheckPastedEvents(pasted, Checks), c.Kept);
    EXPECT_EQ(Questions.size(), c.Asked ? 1u : 0u);
    EXPECT_EQ(Handler("OnClick"), c.Cleared ? "" : "Missing Click");
    EXPECT_EQ(Handler("OnBlur"), "ButtonBlur");
    EXPECT_EQ(Created.size(), c.Created);
  }
  EXPECT_EQ(Created, std::vector<std::string>{});
  // The question names each missing handler.
  dynamic_cast<controls::TWebControl *>(Button)->SetEventHandler("OnClick", "Missing Click");
  Questions.clear();
  Checks.Kind = TPastedItemKind::Form;
  Answer = TPasteAnswer::Yes;
  CheckPastedEvents(pasted, Checks);
  ASSERT_EQ(Questions.size(), 1u);
  // The question and the creation callback use the name as it is stored, without quotes.
  EXPECT_NE(Questions[0].find("this form:\r\nButton1.OnClick = Missing Click\r\n\r\nChoose"), std::string::npos);
  EXPECT_EQ(Created, std::vector<std::string>{"Button1.OnClick=Missing Click"});
  // The code is asked for the quoted name.
  std::vector<std::string> asked;
  // Only the lookup in the code uses the quoted form. The label has no handlers and causes no
  // lookup, and OnBlur is looked up before OnClick.
  Checks.MethodExists = [&asked](const std::string &name) {
    asked.push_back(name);
    return true;
  };
  EXPECT_TRUE(CheckPastedEvents(pasted, Checks));
  EXPECT_EQ(asked, (std::vector<std::string>{"ButtonBlur", "\"Missing Click\""}));
}

// A control inside the repeater is checked against the repeater's source, Lines, and one on the
// form against the document's source, Orders.
TEST_F(PasteChecksTest, DataFieldsAreCheckedAgainstTheirDataSource) {
  TBRControl *edit = Add("TextEdit", &Surface->Root(), 10, 200, 80, 20);
  TBRControl *repeater = Add("Repeater", &Surface->Root(), 10, 230, 200, 60);
  dynamic_cast<controls::TWebRepeater *>(repeater)->SetDataSource("Lines");
  TBRControl *inRepeater = Add("TextEdit", repeater, 4, 4, 80, 20);
  const auto setField = [](TBRControl *control, const std::string &field) {
    component::TClassRegistry::Instance().ClassOf(*control)->FindProperty("DataField")->Set(*control, field);
  };
  const auto field = [](TBRControl *control) {
    return std::get<std::string>(
        component::TClassRegistry::Instance().ClassOf(*control)->FindProperty("DataField")->Get(*control));
  };
  std::vector<std::string> reads;
  Checks.InOpenProject = true;
  Checks.DocumentDataSource = "Orders";
  Checks.ReadFields = [&reads](const std::string &source) {
    reads.push_back(source);
    return source == "Orders" ? std::vector<std::string>{"CustomerName", "Total"}
                              : std::vector<std::string>{"Quantity"};
  };
  const std::vector<component::TComponent *> pasted{edit, repeater, inRepeater};
  // Fields that differ only in case raise no question; each source is read
  // once.
  setField(edit, "customername");
  // Both fields exist except for their case. The names stay as they were typed and are not
  // adjusted to the source's spelling.
  setField(inRepeater, "QUANTITY");
  EXPECT_TRUE(CheckPastedDataFields(pasted, Checks));
  EXPECT_TRUE(Questions.empty());
  EXPECT_EQ(reads, (std::vector<std::string>{"Orders", "Lines"}));
  // A field of the other source is missing; OK clears it.
  setField(inRepeater, "Total");
  // Total is a field of Orders but not of Lines, so it counts as missing for the control in the
  // repeater. Clearing it leaves the other control's field alone.
  Checks.Kind = TPastedItemKind::Report;
  Answer = TPasteAnswer::OK;
  EXPECT_TRUE(CheckPastedDataFields(pasted, Checks));
  ASSERT_EQ(Questions.size(), 1u);
  EXPECT_NE(Questions[0].find("the data source of this report:\r\n" + inRepeater->Name() + ".DataField = Total\r\n"),
            std::string::npos);
  EXPECT_EQ(field(inRepeater), "");
  EXPECT_EQ(field(edit), "customername");
  // Cancel discards, Ignore keeps; outside an open project nothing is asked.
  setField(edit, "Nothing");
  // Nothing is in neither source. The control in the repeater has an empty field by now, so the
  // edit on the form is the one that raises the question.
  Answer = TPasteAnswer::Cancel;
  EXPECT_FALSE(CheckPastedDataFields(pasted, Checks));
  Answer = TPasteAnswer::Ignore;
  EXPECT_TRUE(CheckPastedDataFields(pasted, Checks));
  EXPECT_EQ(field(edit), "Nothing");
  // The missing field is still set, so the silence comes from the project being closed and not
  // from a corrected field.
  Checks.InOpenProject = false;
  Questions.clear();
  EXPECT_TRUE(CheckPastedDataFields(pasted, Checks));
  EXPECT_TRUE(Questions.empty());
}


// A part deleted by itself is announced to its composite before it goes;
// a control that is no part is not.
TEST_F(FormDesignerTest, ACompositeHearsOfItsPartBeforeTheDesignerDeletesIt) {
  auto *composite = new TNotedComposite(&Surface->Root());
  composite->SetName("Composite1");
  composite->SetParentControl(&Surface->Root());
  composite->SetBounds(200, 220, 120, 60);
  auto *part = static_cast<TBRControl *>(
      composite->CreatePart(*component::TClassRegistry::Instance().FindClass("Button"), nullptr, "Knob"));
  // The part needs the right to be deleted, and its composite has to be in part editing. The
  // assertion below makes sure the part itself is selected, so that the deletion really concerns
  // it.
  part->SetPartCanBeDeleted(true);
  composite->SetPartEditing(true);
  // Copied beforehand, because the part no longer exists when the names are compared.
  const std::string partName = part->Name();
  Designer->SelectOnly(part);
  ASSERT_EQ(Designer->Selection(), std::vector<TBRControl *>{part});
  Designer->DeleteSelection();
  EXPECT_EQ(composite->Deleting, std::vector<std::string>{partName});
  EXPECT_EQ(composite->GetChildCount(), 0);
  Designer->SelectOnly(Button);
  Designer->DeleteSelection();
  // The button on the form is deleted too, but the composite's list does not grow.
  EXPECT_EQ(composite->Deleting.size(), 1u);
}

// A placed widget selected alone is shown (its script's Show runs); one
// whose code registers actions shows the action handle;
// a press on it opens the control's context menu with the actions first,
// and choosing one runs it on that control: a change is one undo step
// and marks the design modified, an action that changes nothing is none.
TEST_F(FormDesignerTest, AWidgetsActionsAreOfferedByItsActionHandleAndRunAsOneUndoStep) {
  StartScripts();
  controls::TCustomControlsManager &manager = controls::CustomControlsManager();
  // The widget's code comes from memory instead of a file. The return value says whether the
  // requested file is known, so any other name counts as missing. Tint is registered with its
  // class name and Idle without it, and both ways have to work.
  manager.SetCodeReader([](const std::string &file, std::string &text) {
    text = "Unit Tinted;\r\nInterface\r\nType\r\nTinted = Class(Widget)\r\nPublic\r\n"
           "    Procedure Tint;\r\n    Procedure Idle;\r\n    Procedure Show;\r\nEnd;\r\nImplementation\r\n"
           "Procedure Tinted.Show;\r\nBegin\r\n    Caption := 'shown';\r\nEnd;\r\n"
           "Procedure Tinted.Tint;\r\nBegin\r\n    Caption := 'tinted';\r\nEnd;\r\n"
           "Procedure Tinted.Idle;\r\nBegin\r\nEnd;\r\n"
           "Procedure Register;\r\nBegin\r\n    RegisterWidget('Tinted');\r\n"
           "    RegisterWidgetAction('Tint It', 'Tinted.Tint');\r\n    RegisterWidgetAction('Rest', 'Idle');\r\nEnd;\r\nEnd.";
    return file == "Tinted.BWG";
  });
  ASSERT_TRUE(manager.RegisterWidgetFile("Tinted.BWG"));
  auto *widget = static_cast<controls::TWidgetControl *>(Add("Tinted", &Surface->Root(), 120, 220, 120, 60));
  // Called by hand, because Add creates the control without the designer.
  widget->AfterDesignerCreation();
  Designer->UndoEnabled = true;
  int modified = 0;
  Designer->OnModified = [&modified](TDCFormDesigner &) { ++modified; };
  // The host's own entry shows where the widget's commands are inserted in a menu that already has
  // content.
  QMenu host;
  host.addAction("Host Entry");
  Designer->PopupMenu = &host;
  Designer->UseStandardEditMenu = false;

  Designer->SelectOnly(Button);
  EXPECT_FALSE(Button->HandlePositions() & controls::PositionBit(controls::HandleSmartTag));
  Designer->SelectOnly(widget);
  EXPECT_EQ(widget->Caption(), "shown") << "selecting it alone shows it";
  ASSERT_TRUE(widget->HandlePositions() & controls::PositionBit(controls::HandleSmartTag));
  const controls::TRect tag = widget->GetHandleRectAt(false, controls::HandleSmartTag);
  // Clicks the middle of the action handle, which is shown because the widget is selected alone.
  QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint((tag.Left + tag.Right) / 2, (tag.Top + tag.Bottom) / 2));
  ASSERT_EQ(Designer->LastContextMenu(), &host);
  EXPECT_TRUE(host.isVisible());
  EXPECT_TRUE(controls::IsSmartTagMenuOpen());
  QStringList captions;
  for (QAction *action : host.actions())
    captions << (action->isSeparator() ? "-" : action->text());
  EXPECT_EQ(captions.join("|").toStdString(), "Tint It|Rest|Edit Parts|-|Host Entry");
  // Hiding the menu ends the open state but leaves its entries in place, so they can still be
  // triggered below.
  host.hide();
  EXPECT_FALSE(controls::IsSmartTagMenuOpen());

  const size_t steps = Designer->UndoList().size();
  // Rest runs the empty routine Idle. The design is the same before and after, so neither an undo
  // step nor a modified event may appear.
  for (QAction *action : host.actions())
    if (action->text() == "Rest")
      action->trigger();
  EXPECT_EQ(Designer->UndoList().size(), steps) << "nothing changed";
  EXPECT_EQ(modified, 0);
  for (QAction *action : host.actions())
    if (action->text() == "Tint It")
      action->trigger();
  EXPECT_EQ(widget->Caption(), "tinted");
  EXPECT_EQ(Designer->UndoList().size(), steps + 1);
  EXPECT_EQ(modified, 1);
  // The undo returns to the caption set by Show and not to the one before the selection, so
  // showing the widget is not part of the step.
  Designer->Undo();
  EXPECT_EQ(widget->Caption(), "shown");

  // The menu is a local variable and ends with this function, before TearDown releases the
  // designer, so the designer must let go of it here.
  Designer->PopupMenu = nullptr;
  manager.UnregisterScriptFile("Tinted.BWG");
  manager.SetCodeReader(nullptr);
  StopScripts();
}

// A pasted copy of a control written as a script in a folder runs the
// script's UpdateAfterPlacement; the control copied does not.
TEST_F(FormDesignerTest, APastedScriptControlRunsItsPlacementRoutine) {
  StartScripts();
  char name[] = "/tmp/bravel-designer-placed-XXXXXX";
  // mkdtemp writes the folder's final name into the array, which is why the array cannot be a
  // constant string.
  const std::string folder = mkdtemp(name);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the folder is loaded.
  std::ofstream(folder + "/Placed.pas", std::ios::binary)
      << "unit Placed;\ninterface\nuses BravelScript;\ntype\n  TPlaced = class(TBRCustomControl)\n  published\n"
         "    Level: Integer;\n  public\n    procedure UpdateAfterPlacement;\n  end;\n"
         "procedure RegisterCustomControls;\nimplementation\n"
         "procedure RegisterCustomControls;\nbegin\n  RegisterCustomControl('TPlaced');\nend;\n"
         "procedure TPlaced.UpdateAfterPlacement;\nbegin\n  Level := Level + 7;\nend;\nend.\n";
  controls::TCustomControlsManager &manager = controls::CustomControlsManager();
  ASSERT_TRUE(manager.LoadFromFolder(folder, ""));
  const controls::TCustomControlInfo *info = manager.FindByClassName("TPlaced");
  ASSERT_NE(info, nullptr);
  const component::TPropertyInfo *level = info->ControlClass->FindProperty("Level");
  TBRControl *original = Add("TPlaced", &Surface->Root(), 20, 200, 100, 40);
  Designer->SelectOnly(original);
  std::vector<TBRControl *> pasted = Designer->PasteText(Designer->SelectionAsText());
  ASSERT_EQ(pasted.size(), 1u);
  // The routine adds 7 to a level that starts at 0. A result of 7 shows that it ran exactly once
  // for the copy; a second run would give 14. The original still has 0.
  EXPECT_EQ(std::get<int64_t>(level->Get(*pasted[0])), 7);
  EXPECT_EQ(std::get<int64_t>(level->Get(*original)), 0);

  Designer->ClearSelection();
  // Both controls are deleted before the script behind their class is unregistered.
  delete pasted[0];
  delete original;
  manager.UnregisterScriptFile(folder + "/Placed.pas");
  StopScripts();
  std::error_code error;
  // With the error code argument a folder that cannot be removed does not throw and so does not
  // fail the test.
  std::filesystem::remove_all(folder, error);
}

// The events a widget's code declares get handlers with the parameters of
// their type, in the form's browser code; one its code marks ServerSide
// goes to the server's code; a built-in event keeps the sender alone. Each
// event's drop-down lists the handlers of its type.
TEST_F(FormDesignerTest, AWidgetsDeclaredEventsGetHandlersWithTheirTypesParametersOnTheirSide) {
  StartScripts();
  // Passes each server event found in a script on to the code designer, which can then tell on
  // which side a handler belongs.
  controls::SetServerEventRegistration([](const std::string &className, const std::string &eventName) {
    editor::RegisterCodeDesignerClass(className, eventName);
  });
  controls::TCustomControlsManager &manager = controls::CustomControlsManager();
  manager.SetCodeReader([](const std::string &file, std::string &text) {
    text = "Unit Dial;\r\nInterface\r\nType\r\n"
           "TLevelChangedEvent = Procedure(Sender: TObject; Var Level: Integer; Const Why: String);\r\n"
           "TPrintedEvent = Procedure(Sender: TObject); ['ServerSide'];\r\n"
           "TAskEvent = Function(Sender: TObject): Boolean;\r\n"
           "Dial = Class(Widget)\r\nPublished\r\n    OnLevelChanged: TLevelChangedEvent;\r\n"
           "    OnPrinted: TPrintedEvent;\r\n    OnAsk: TAskEvent;\r\nEnd;\r\nImplementation\r\n"
           "Procedure Register;\r\nBegin\r\n    RegisterWidget('Dial');\r\nEnd;\r\nEnd.";
    return file == "Dial.BWG";
  });
  ASSERT_TRUE(manager.RegisterWidgetFile("Dial.BWG"));
  TBRControl *widget = Add("Dial", &Surface->Root(), 120, 220, 120, 60);
  ASSERT_NE(widget, nullptr);
  // The handler names expected below are built from this name.
  Designer->RenameComponent(widget, "Dial1");

  std::vector<std::string> server = {"Unit Home;", "Interface", "Type", "Home = Class(Form)", "End;",
                                     "Implementation", "End."};
  // The server and the browser code start as equal copies, so a header found in one and not in the
  // other must have been written there.
  std::vector<std::string> lines = server;
  editor::TLinesEditSource serverCode(server), browserCode(lines);
  auto code = editor::CreateCodeDesigner(0, editor::ikForm);
  code->SetRootName("Home");
  code->SetServerLines(&serverCode);
  code->SetBrowserLines(&browserCode);
  Designer->OnGetCodeDesigner = [&code] { return code.get(); };

  const struct {
    const char *Event, *Handler, *Header;
    bool Server;
  } cases[] = {
      {"OnLevelChanged", "Dial1LevelChanged",
       "Procedure Home.Dial1LevelChanged(Sender: TObject; Var Level: Integer; const Why: String);", false},
      {"OnAsk", "Dial1Ask", "Function Home.Dial1Ask(Sender: TObject): Boolean;", false},
      {"OnPrinted", "Dial1Printed", "Procedure Home.Dial1Printed(Sender: TObject);", true},
      {"OnClick", "Dial1Click", "Procedure Home.Dial1Click(Sender: TObject);", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Event);
    // The default name is the control's name followed by the event's name without its leading On:
    // Dial1 and OnAsk give Dial1Ask.
    EXPECT_EQ(TDCFormDesigner::DefaultHandlerName(*widget, c.Event), c.Handler);
    EXPECT_TRUE(Designer->CreateMethod(c.Handler, widget, c.Event, false));
    const std::string mine = (c.Server ? serverCode : browserCode).Text();
    const std::string other = (c.Server ? browserCode : serverCode).Text();
    // The header carries the form's class name, and the parameters come from the event's type in
    // the script. OnAsk has a function type, so a function with a Boolean result is written.
    EXPECT_NE(mine.find(c.Header), std::string::npos) << mine;
    EXPECT_EQ(other.find(c.Handler), std::string::npos) << other;
  }
  // An event's drop-down offers the handlers of its own type.
  EXPECT_EQ(Designer->GetMethods(widget, "OnLevelChanged"), std::vector<std::string>{"Dial1LevelChanged"});
  EXPECT_EQ(Designer->GetMethods(widget, "OnAsk"), std::vector<std::string>{"Dial1Ask"});
  // OnClick and OnPrinted both pass just the sender, so their handlers fit each other and both are
  // listed, even though one is in the server's code and the other in the browser's.
  EXPECT_EQ(Designer->GetMethods(widget, "OnClick"), (std::vector<std::string>{"Dial1Click", "Dial1Printed"}));

  // The callback refers to the local code designer, and the designer outlives it until TearDown.
  // The event registration is global and is reset too, so that later tests do not inherit it.
  Designer->OnGetCodeDesigner = nullptr;
  controls::SetServerEventRegistration(nullptr);
  manager.UnregisterScriptFile("Dial.BWG");
  manager.SetCodeReader(nullptr);
  StopScripts();
}

} // namespace
} // namespace bravel::designers::gui
