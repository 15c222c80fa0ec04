// Replays a script of mouse and key events on a design surface with its
// form designer (offscreen) and checks the design and the designer's state.
//
//   bravel_designreplay FORM.xml SCRIPT [SHOT.png]
//
// The form is shown on a design surface in a designer frame's view of
// 500 x 400 pixels. Points are the view's pixels; a press goes to the
// widget under the point and the moves and release that follow go to the
// same widget, as the window system does. Script lines ("#" comments):
//   press left|right X Y [shift] [ctrl] [double]
//   move X Y                     the mouse moves with the pressed buttons
//   release left|right X Y [shift] [ctrl]
//   drag left|right X1 Y1 X2 Y2 [shift] [ctrl]  press, move, release
//   key KEY[+KEY...]            e.g. Ctrl+Shift+Left, Escape, Return
//   insert CLASS | noinsert      the class waiting to be inserted
//   snap on|off | grid N | frame W H | zoom F
//   tick                         one tick of the designer's auto-scroll
//   reselect                     selects the selection again, reversed,
//                                inside one update bracket
//   expect selection = A,B      (in selection order; "-" for none)
//   expect bounds NAME = L,T,W,H  pixels in the design parent's client area
//   expect controls = A,B        every control of the design
//   expect undo = N | expect selectionevents = N | expect menus = N
//   expect surface = X,Y         the surface's corner in the view
//   expect hint = TEXT           the size or position hint shown ("-" none)
//   expect moving = 0|1 | expect banding = 0|1 | expect autoscroll = 0|1
//   expect ghosts = L,T,W,H ...  the live move's ghosts and the resize's
//                                shadow in their parents' client areas
//   shot FILE                    the view's picture
// The exit code is the number of failed expectations (1 for a bad script).
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QTest>

#include "controls/Container.h"
#include "controls/Control.h"
#include "controls/Startup.h"
#include "controls/gui/WinContainerWidget.h"
#include "designers/gui/CompDesigner.h"
#include "designers/gui/DesignedFormDocument.h"
#include "designers/gui/DesignerFrame.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Stream.h"
#include "project/ProjectServices.h"

using namespace bravel;
using namespace bravel::designers::gui;

namespace {

// Messages the designer shows go to the error output.
class TReplayServices : public project::TProjectServices {
public:
  void ShowError(const std::string &text) override { std::cerr << "error shown: " << text << "\n"; }
  void ShowInformation(const std::string &text) override { std::cerr << "information shown: " << text << "\n"; }
};

std::vector<std::string> Words(const std::string &line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;)
    words.push_back(w);
  return words;
}

std::string Join(const std::vector<std::string> &parts) {
  std::string text;
  for (const std::string &p : parts)
    text += (text.empty() ? "" : ",") + p;
  return text.empty() ? "-" : text;
}

void CollectNames(const controls::TControlList &list, std::vector<std::string> &names) {
  for (controls::TBRControl *c : list.Children()) {
    names.push_back(c->Name());
    if (const controls::TBRContainer *container = c->AsContainer())
      CollectNames(*container, names);
  }
}

controls::TBRControl *FindControl(const controls::TControlList &list, const std::string &name) {
  for (controls::TBRControl *c : list.Children()) {
    if (c->Name() == name)
      return c;
    if (const controls::TBRContainer *container = c->AsContainer())
      if (controls::TBRControl *found = FindControl(*container, name))
        return found;
  }
  return nullptr;
}

class TReplay {
public:
  TReplay(const std::string &formFile) {
    Frame.resize(500, 400);
    Frame.show();
    Surface = new TDesignedFormDocument(-1);
    Frame.SetSurface(Surface);
    std::ifstream in(formFile, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    rtl::TStringStream stream(bytes);
    Designer = std::make_unique<TBRWebDocumentDesigner>(Surface->Root(), *Surface);
    auto root = std::make_unique<controls::TBRWinContainer>();
    std::string rootName;
    Designer->LoadFromStream(stream, *root, rootName);
    Surface->SetRoot(std::move(root));
    Designer->SetRoot(Surface->Root());
    Surface->SetContentSize(PixelsToMicrons(Surface->Root().Width()), PixelsToMicrons(Surface->Root().Height()));
    Frame.UpdateSurfaceLayout();
    Designer->PopupMenu = Designer->EditMenu();
    Designer->OnSelectionChanged = [this](TDCFormDesigner &) { ++SelectionEvents; };
    // As the designer frame hosts it: ghosts show where moved and resized
    // controls land, the view scrolls towards a move.
    Designer->LiveMove = true;
    Designer->OnScrollRequest = [this](TDCFormDesigner &designer, const QRect &rect) {
      return designer.View() ? Frame.ScrollInView(*designer.View(), rect) : QPoint();
    };
    Designer->SetActive(true);
    Designer->SetupAllSizeLimits();
    QApplication::processEvents();
  }

  int Run(const std::string &scriptFile) {
    std::ifstream script(scriptFile);
    if (!script) {
      std::cerr << "cannot read " << scriptFile << "\n";
      return 1;
    }
    int failures = 0;
    for (std::string line; std::getline(script, line);) {
      const std::vector<std::string> w = Words(line);
      if (w.empty() || w[0][0] == '#')
        continue;
      try {
        if (w[0] == "expect") {
          if (!Expect(line, w))
            ++failures;
        } else
          Do(w);
      } catch (const std::exception &error) {
        std::cerr << "script error: " << line << ": " << error.what() << "\n";
        return 1;
      }
      QApplication::processEvents();
    }
    return failures;
  }

  TDesignedFormScrollBox Frame;
  TDesignedFormDocument *Surface = nullptr;
  std::unique_ptr<TBRWebDocumentDesigner> Designer;
  int SelectionEvents = 0;

private:
  static Qt::KeyboardModifiers Modifiers(const std::vector<std::string> &w, size_t from) {
    Qt::KeyboardModifiers mods;
    for (size_t i = from; i < w.size(); ++i) {
      if (w[i] == "shift")
        mods |= Qt::ShiftModifier;
      else if (w[i] == "ctrl")
        mods |= Qt::ControlModifier;
    }
    return mods;
  }
  static bool Has(const std::vector<std::string> &w, const char *word) {
    return std::find(w.begin(), w.end(), word) != w.end();
  }
  static Qt::MouseButton Button(const std::string &name) {
    if (name == "left")
      return Qt::LeftButton;
    if (name == "right")
      return Qt::RightButton;
    throw std::runtime_error("no button " + name);
  }

  void Press(Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers mods, bool dbl) {
    QWidget *target = Frame.childAt(at);
    if (!target)
      target = &Frame;
    FPressed = target;
    FButtons |= button;
    const QPoint local = target->mapFrom(&Frame, at);
    if (dbl)
      QTest::mouseDClick(target, button, mods, local);
    else
      QTest::mousePress(target, button, mods, local);
  }
  void Move(QPoint at) {
    QWidget *target = FPressed ? FPressed.data() : Frame.childAt(at);
    if (!target)
      target = &Frame;
    const QPoint local = target->mapFrom(&Frame, at);
    QMouseEvent event(QEvent::MouseMove, QPointF(local), QPointF(target->mapToGlobal(local)), Qt::NoButton, FButtons,
                      FModifiers);
    QApplication::sendEvent(target, &event);
  }
  void Release(Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers mods) {
    QWidget *target = FPressed ? FPressed.data() : &Frame;
    if (QWidget *grabber = QWidget::mouseGrabber())
      target = grabber;
    const QPoint local = target->mapFrom(&Frame, at);
    FButtons &= ~button;
    QTest::mouseRelease(target, button, mods, local);
    FPressed = nullptr;
  }

  void Do(const std::vector<std::string> &w) {
    const std::string &c = w[0];
    if (c == "press") {
      FModifiers = Modifiers(w, 4);
      Press(Button(w.at(1)), QPoint(std::stoi(w.at(2)), std::stoi(w.at(3))), FModifiers, Has(w, "double"));
    } else if (c == "move")
      Move(QPoint(std::stoi(w.at(1)), std::stoi(w.at(2))));
    else if (c == "release")
      Release(Button(w.at(1)), QPoint(std::stoi(w.at(2)), std::stoi(w.at(3))), Modifiers(w, 4));
    else if (c == "drag") {
      const Qt::MouseButton button = Button(w.at(1));
      FModifiers = Modifiers(w, 6);
      const QPoint from(std::stoi(w.at(2)), std::stoi(w.at(3))), to(std::stoi(w.at(4)), std::stoi(w.at(5)));
      Press(button, from, FModifiers, false);
      Move(to);
      Release(button, to, FModifiers);
    } else if (c == "key") {
      const QKeySequence sequence(QString::fromStdString(w.at(1)));
      const QKeyCombination combination = sequence[0];
      QTest::keyClick(Surface, combination.key(), combination.keyboardModifiers());
    } else if (c == "insert")
      InsertionState().InsertClassName = w.at(1);
    else if (c == "noinsert")
      TBRCompDesigner::CancelInsert();
    else if (c == "snap")
      Designer->SnapToGrid = w.at(1) == "on";
    else if (c == "grid") {
      Designer->SetGridX(std::stoi(w.at(1)));
      Designer->SetGridY(std::stoi(w.at(1)));
    } else if (c == "frame") {
      Frame.resize(std::stoi(w.at(1)), std::stoi(w.at(2)));
      Frame.UpdateSurfaceLayout();
    } else if (c == "tick")
      Designer->AutoScrollTick();
    else if (c == "zoom")
      Surface->SetZoomFactor(std::stod(w.at(1)));
    else if (c == "reselect") {
      std::vector<controls::TBRControl *> list(Designer->Selection().rbegin(), Designer->Selection().rend());
      Designer->BeginUpdate();
      Designer->ClearSelection();
      for (controls::TBRControl *control : list)
        Designer->AddToSelection(control);
      Designer->EndUpdate();
    } else if (c == "shot") {
      QApplication::processEvents();
      if (!Frame.grab().save(QString::fromStdString(w.at(1)), "PNG"))
        throw std::runtime_error("cannot save " + w.at(1));
    } else
      throw std::runtime_error("unknown command");
  }

  std::string Value(const std::vector<std::string> &w, size_t &valueAt) {
    valueAt = 3;
    const std::string &key = w.at(1);
    if (key == "selection") {
      std::vector<std::string> names;
      for (controls::TBRControl *control : Designer->Selection())
        names.push_back(control->Name());
      return Join(names);
    }
    if (key == "controls") {
      std::vector<std::string> names;
      CollectNames(Surface->Root(), names);
      return Join(names);
    }
    if (key == "bounds") {
      valueAt = 4;
      controls::TBRControl *control = FindControl(Surface->Root(), w.at(2));
      if (!control)
        return "none";
      return std::to_string(control->Left()) + "," + std::to_string(control->Top()) + "," +
             std::to_string(control->Width()) + "," + std::to_string(control->Height());
    }
    if (key == "undo")
      return std::to_string(Designer->UndoList().size());
    if (key == "selectionevents")
      return std::to_string(SelectionEvents);
    if (key == "menus")
      return std::to_string(Designer->ContextMenuCount);
    if (key == "surface")
      return std::to_string(Surface->x()) + "," + std::to_string(Surface->y());
    if (key == "hint") {
      const std::string hint = Designer->InfoHintText();
      return hint.empty() ? "-" : hint;
    }
    if (key == "moving")
      return Designer->Moving() ? "1" : "0";
    if (key == "banding")
      return Designer->RubberBanding() ? "1" : "0";
    if (key == "autoscroll")
      return Designer->AutoScrolling() ? "1" : "0";
    if (key == "ghosts") {
      // Each ghost as "L,T,W,H" in its parent's client area, the resize's
      // shadow last.
      std::vector<std::string> ghosts;
      std::vector<controls::TBRControl *> shown = Designer->Ghosts();
      if (Designer->SizeShadow())
        shown.push_back(Designer->SizeShadow());
      for (controls::TBRControl *ghost : shown)
        ghosts.push_back(std::to_string(ghost->Left()) + "," + std::to_string(ghost->Top()) + "," +
                         std::to_string(ghost->Width()) + "," + std::to_string(ghost->Height()));
      std::string text;
      for (const std::string &g : ghosts)
        text += (text.empty() ? "" : " ") + g;
      return text.empty() ? "-" : text;
    }
    throw std::runtime_error("unknown key " + key);
  }

  bool Expect(const std::string &line, const std::vector<std::string> &w) {
    size_t valueAt = 3;
    const std::string actual = Value(w, valueAt);
    // The expected text: everything after the "=".
    const size_t eq = line.find(" = ");
    if (eq == std::string::npos)
      throw std::runtime_error("no \" = \"");
    std::string expected = line.substr(eq + 3);
    while (!expected.empty() && (expected.back() == ' ' || expected.back() == '\r'))
      expected.pop_back();
    if (actual == expected)
      return true;
    std::cerr << "FAILED: " << line << "\n  actual: " << actual << "\n";
    return false;
  }

  QPointer<QWidget> FPressed;
  Qt::MouseButtons FButtons;
  Qt::KeyboardModifiers FModifiers;
};

} // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    std::cerr << "usage: bravel_designreplay FORM.xml SCRIPT [SHOT.png]\n";
    return 1;
  }
  QApplication app(argc, argv);
  component::RegisterComponentClasses();
  controls::Initialize({});
  TReplayServices services;
  foundation::RegisterService<project::TProjectServices>(&services);
  TReplay replay(argv[1]);
  const int failures = replay.Run(argv[2]);
  if (argc > 3) {
    QApplication::processEvents();
    replay.Frame.grab().save(argv[3], "PNG");
  }
  std::cout << (failures == 0 ? "ok" : "failed") << "\n";
  return failures;
}
