// Loads designs of design-time controls, applies scripted edits, dumps the
// tree, and checks round trips and damaged copies of a design.
#include "controls/AdaptedControl.h"
#include "controls/Band.h"
#include "controls/Button.h"
#include "controls/Container.h"
#include "controls/ContainerSet.h"
#include "controls/FileUploader.h"
#include "controls/Menus.h"
#include "controls/DateTimeEdit.h"
#include "controls/ControlAdapters.h"
#include "controls/DropDown.h"
#include "controls/FormDescription.h"
#include "controls/Handles.h"
#include "controls/gui/BorderPainter.h"
#include "controls/gui/DesignPainter.h"
#include "controls/gui/BandPanelPainter.h"
#include "controls/gui/QtFont.h"
#include "controls/LengthUnits.h"
#include "platform/rtl/SysUtils.h"
#include "controls/ListControls.h"
#include "controls/Panel.h"
#include "controls/Registration.h"
#include "controls/SimpleControls.h"
#include "controls/Splitter.h"
#include "controls/BandPanel.h"
#include "controls/FormSection.h"
#include "controls/NavigationButtons.h"
#include "controls/SubForm.h"
#include "controls/TabControl.h"
#include "controls/TextControls.h"
#include "controls/WebControlFactory.h"
#include "controls/tests/FloatingBlockTable.h"
#include "designers/WebForm.h"
#include "foundation/Processes.h"
#include "foundation/ComponentStreaming.h"
#include "foundation/Hooks.h"
#include "foundation/ServiceRegistry.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPainter>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace bravel;
using namespace bravel::controls;

namespace {

// Gives the exit code as well, so that a command can write "return Usage()". Code 2 means a wrong
// command line, 1 a failed check or an error, and 77 a skipped comparison.
int Usage() {
  std::cerr << "usage:\n"
               "  bravel_designcheck adapter ADAPTERS ADAPTER CONTROL PNG [--expect drawn|placeholder]\n"
               "      places the adapter's control (configured with a caption holding a\n"
               "      quote, a design-only secret and a green fill) on a page, renders it\n"
               "      into PNG, prints its class and setup line and whether the library drew it\n"
               "  bravel_designcheck dump DESIGN\n"
               "      the design's control tree, one control a line\n"
               "  bravel_designcheck run DESIGN SCRIPT [--expect DUMP] [--save OUT]\n"
               "      applies the script's edits (rename, reparent, resize, drag, zorder,\n"
               "      layout, restyle, group, split, merge, mode, position), one a line, then dumps\n"
               "      the tree; with --expect compares the output with a file; --save writes\n"
               "      the design in the form of OUT's extension (.xml or binary); restyle\n"
               "      NAME VALUE-NAME VALUE [STATE] sets a themed value (\"Font.Size\" for\n"
               "      a font value, \"-\" for an empty one) in the state's style item;\n"
               "      group NAME GROUP makes the control join its container's style group\n"
               "  bravel_designcheck roundtrip DESIGN [--save OUT]\n"
               "      load, save, load, save in the design's own form: both saves and the\n"
               "      file must have the same bytes\n"
               "  bravel_designcheck damage DESIGN\n"
               "      loads the design cut at every byte: each copy loads or fails with a\n"
               "      message\n"
               "  bravel_designcheck render DESIGN PNG [--zoom Z] [--select NAME]... [--probe]\n"
               "      [--opacity-zero NAME] [--open DROPDOWN] [--golden PNG]\n"
               "      paints the design at the zoom into a PNG with the named controls\n"
               "      selected; --probe reads the PNG back and checks that each selected\n"
               "      control's top-left handle is 8 pixels at its zoomed corner;\n"
               "      --opacity-zero checks that the control at opacity 0 leaves the\n"
               "      picture as it is without the control; --open drops a drop-down first;\n"
               "      --golden compares the picture with a PNG (at most 1 pixel in 200 off)\n"
               "  bravel_designcheck floatoracle TABLE PAGE [--write]\n"
               "      lays out the table's floating-block cases in headless Chromium (the\n"
               "      page reads the cases from its address) and compares the corners with\n"
               "      the table's; --write puts Chromium's corners in the table; exit code 77\n"
               "      when no chromium is on PATH\n"
               "  bravel_designcheck borderoracle PAGE [--save PNG]\n"
               "      screenshots the page's solid-border boxes in headless Chromium and\n"
               "      paints the same boxes (their data-box attributes) with the border\n"
               "      painter; every pixel must agree; --save keeps Chromium's picture;\n"
               "      exit code 77 when no chromium is on PATH\n"
               "  bravel_designcheck sample OUT\n"
               "      writes the sample design (.xml or binary by OUT's extension)\n"
               "  bravel_designcheck bands OUT\n"
               "      writes the document of bands\n"
               "  bravel_designcheck standard OUT\n"
               "      writes the design holding one of every standard control\n"
               "  bravel_designcheck emit DESIGN [--project DIR] [--expect LINES] [--pascal OUT]\n"
               "      prints the setup lines of the design's controls (project files such\n"
               "      as a Flash movie are found in DIR, else beside the design); --expect\n"
               "      compares them with a file; --pascal writes a program that declares the\n"
               "      controls and runs the lines, for fpc with the stub unit SetupStub\n"
               "  bravel_designcheck bandstack DESIGN PNG [--zoom Z] [--active BAND] [--golden PNG]\n"
               "      paints each band's caption panel, band panel at the zoom and resizer\n"
               "      top to bottom, the named band active\n"
               "  bravel_designcheck navtemplates FOLDER\n"
               "      draws the navigation button templates of the \"Round\" style into FOLDER\n"
               "  bravel_designcheck navbuttons FOLDER PNG [--golden PNG]\n"
               "      paints every button of the templates in FOLDER in three bar colours,\n"
               "      small and large, normal, mouse-over and disabled\n"
               "  bravel_designcheck sections OUT\n"
               "      writes the form of bands holding a two-level sub-form and a cyclic pair\n"
               "  bravel_designcheck pagestate DESIGN FORMS [--expect TEXT]\n"
               "      shows the design as a page of the forms of FORMS and prints each\n"
               "      sub-form's page-state text; --expect compares it with a file\n"
               "render takes --navigation FOLDER: the header's and footer's navigation\n"
               "panels built with the button templates of FOLDER\n"
               "render and pagestate take --forms FORMS: the project's forms, one\n"
               "\"Form = record\" line each (a form without records: \"Form =\"), and the\n"
               "page's choices as \"choice Container:Control = Form!parameters\" lines.\n"
               "A design is XML when its first byte is \"<\", else a binary component stream.\n";
  return 2;
}

// When loading, the content decides the form and the file's name plays no part. An empty file
// counts as binary, so the component reader is the one to refuse it.
bool IsXML(const std::string &bytes) { return !bytes.empty() && bytes[0] == '<'; }
// When saving there is no content to look at, so the name decides. The comparison is
// case-sensitive: "page.XML" is written in binary form.
bool WantsXML(const std::string &fileName) {
  return fileName.size() >= 4 && fileName.compare(fileName.size() - 4, 4, ".xml") == 0;
}

// Both forms go through one reader: XML is first turned into a component stream. A damaged design
// leaves through an exception, and the half-built root is freed by its unique_ptr.
std::unique_ptr<TBRWinContainer> LoadDesign(const std::string &bytes) {
  std::string binary = bytes;
  if (IsXML(bytes)) {
    rtl::TStringStream xml(bytes);
    rtl::TMemoryStream out;
    foundation::XMLStreamToComponentStream(xml, out);
    binary.assign(out.Bytes());
  }
  auto root = std::make_unique<TBRWinContainer>();
  // A form's or report's settings on the root are read and saved again as
  // they stand.
  auto settings = std::make_shared<designers::TDesignRootSettings>();
  // The handler holds the shared pointer by value, so the settings live as long as the root does
  // and are still there when SaveDesign writes it.
  root->OnDefineProperties = [settings](component::TFiler &filer) { settings->DefineProperties(filer); };
  rtl::TStringStream stream(binary);
  component::ReadComponent(stream, *root);
  return root;
}

std::string SaveDesign(TBRWinContainer &root, bool xml) {
  rtl::TMemoryStream binary;
  component::WriteComponent(binary, root);
  if (!xml)
    return std::string(binary.Bytes());
  // Writing left the position at the end; without going back to the start the conversion would
  // find nothing to read.
  binary.Seek(0, rtl::TSeekOrigin::soBeginning);
  rtl::TMemoryStream out;
  foundation::ComponentStreamToXMLStream(binary, out, "UTF-8");
  return std::string(out.Bytes());
}

// The three tables are indexed by the value of their enumeration when dumping and searched by
// IndexOf when a script names a value. Their order must therefore follow the enumerations.
const char *const LayoutNames[] = {"lAbsolute", "lFlow", "lHorzFlow", "lVertFlow"};
const char *const SplitNames[] = {"sdNone", "sdHorizontal", "sdVertical"};
const char *const ModeNames[] = {"smRatio", "smFixArea1", "smFixArea2"};

// Writes one line for the control and then its children two spaces further in. Everything after
// the bounds appears only when it is set, so a dump stays short and an edit changes few lines of
// an expected file.
void DumpControl(const TBRControl &control, int depth, std::ostream &out) {
  out << std::string(size_t(depth) * 2, ' ') << control.ClassInfo()->Name() << " " << control.Name() << " ("
      << control.Left() << "," << control.Top() << "," << control.Width() << "," << control.Height() << ")";
  if (!control.Caption().empty())
    out << " caption=\"" << control.Caption() << "\"";
  // Parts of composite controls keep no margins.
  if (const TBRMargins *margins = control.Margins();
      margins && (margins->Left() || margins->Top() || margins->Right() || margins->Bottom()))
    out << " margins=" << margins->Left() << "," << margins->Top() << "," << margins->Right() << ","
        << margins->Bottom();
  // The look of the default item and of each state item: its own values.
  if (const themes::TControlStyles *styles = control.GetControlStyles())
    for (int i = 0; i < styles->Count(); ++i) {
      const themes::TStyleItem &item = *styles->GetItem(i);
      // An item's own lines and those of its font are kept apart, so both have to be empty before
      // the item is left out.
      const auto &lines = item.Properties().Lines();
      const auto &font = item.Properties().FontPart()->Lines();
      if (lines.empty() && font.empty())
        continue;
      // The default item has no state name and is shown as "Normal". A result looks like
      // [MouseOver Color=... Font.Size=...], depending on how each line writes its text.
      out << " [" << (item.RuntimeState().empty() ? std::string("Normal") : item.RuntimeState());
      for (const themes::TThemedLine &line : lines)
        out << " " << line.Text();
      for (const themes::TThemedLine &line : font)
        out << " Font." << line.Text();
      out << "]";
    }
  if (!control.GroupStyle().empty())
    out << " group=" << control.GroupStyle();
  if (!control.IsDesignVisible())
    out << " hidden";
  if (auto *splitter = dynamic_cast<const TBRSplitter *>(&control))
    out << " " << ModeNames[int(splitter->SplitMode())] << " " << splitter->Position();
  // A container ends its own line before it writes its children and returns, so the newline at the
  // bottom belongs to the other controls alone.
  if (const TBRContainer *container = control.AsContainer()) {
    if (container->HasLayout())
      out << " " << LayoutNames[int(container->Layout())];
    if (container->SplitDirection() != TSplitDirection::sdNone)
      out << " " << SplitNames[int(container->SplitDirection())];
    out << "\n";
    for (const TBRControl *child : container->Children())
      DumpControl(*child, depth + 1, out);
    return;
  }
  out << "\n";
}

// The root is no child of anything and has no place of its own, so its line gives the size alone.
// Its children start at depth 1, which makes two spaces.
std::string Dump(const TBRWinContainer &root) {
  std::ostringstream out;
  out << "TBRWinContainer " << root.Name() << " (" << root.Width() << "," << root.Height() << ")\n";
  for (const TBRControl *child : root.Children())
    DumpControl(*child, 1, out);
  return out.str();
}

// Searches depth first in the order of the children, so the first of two controls with the same
// name is found. The list passed in is not compared itself: the root cannot be found by its own
// name.
TBRControl *Find(const TControlList &list, const std::string &name) {
  for (TBRControl *child : list.Children()) {
    if (child->Name() == name)
      return child;
    if (TBRContainer *container = child->AsContainer())
      if (TBRControl *found = Find(*container, name))
        return found;
  }
  return nullptr;
}

// Turns a missing control into an exception, so that callers can work with a reference. In a
// script this makes the edit fail with a message and the run go on.
TBRControl &Need(TBRWinContainer &root, const std::string &name) {
  TBRControl *control = Find(root, name);
  if (!control)
    throw rtl::Exception("no control named " + name);
  return *control;
}

TBRContainer &NeedContainer(TBRWinContainer &root, const std::string &name) {
  TBRContainer *container = Need(root, name).AsContainer();
  if (!container)
    throw rtl::Exception(name + " is not a container");
  return *container;
}

// The array is taken by reference so that its length comes from the type. The result is meant to
// be cast to the enumeration whose names the table holds; an unknown name throws and is never
// turned into a value.
template <size_t N> int IndexOf(const char *const (&names)[N], const std::string &name) {
  for (size_t i = 0; i < N; ++i)
    if (name == names[i])
      return int(i);
  throw rtl::Exception("unknown value " + name);
}

// Carries out one script line, read as words parted by blanks, so no name or value in a script can
// hold a space. Numbers that are left out keep the defaults set before reading: "margins Box 4"
// sets the left margin to 4 and the other three to 0.
void Apply(TBRWinContainer &root, const std::string &line) {
  std::istringstream in(line);
  std::string command;
  in >> command;
  std::string name;
  in >> name;
  if (command == "rename") {
    std::string newName;
    in >> newName;
    Need(root, name).SetName(newName);
  } else if (command == "reparent") {
    std::string parent;
    in >> parent;
    // The root has to be tested by name here because Need does not find it. Moving a control to
    // the top level is written with the root's own name, such as "reparent Hint Page".
    component::TComponent *target = parent == root.Name() ? static_cast<component::TComponent *>(&root)
                                                          : static_cast<component::TComponent *>(&Need(root, parent));
    Need(root, name).SetParentControl(target);
  } else if (command == "resize" || command == "drag") {
    int l = 0, t = 0, w = 0, h = 0, mode = 1;
    in >> l >> t >> w >> h;
    if (command == "drag")
      in >> mode;
    // A resize is a drag in mode 1. A drag line may name another mode as its last number, and
    // without one it stays at 1.
    Need(root, name).ApplyDragRect(BoundsRect(l, t, w, h), command == "drag" ? mode : 1);
  } else if (command == "zorder") {
    int kind = 0;
    in >> kind;
    Need(root, name).ChangeZOrder(kind);
  } else if (command == "layout") {
    std::string layout;
    in >> layout;
    NeedContainer(root, name).SetLayout(TLayout(IndexOf(LayoutNames, layout)));
  } else if (command == "split") {
    // The word "horizontal" gives a horizontal split and any other word a vertical one.
    std::string direction;
    in >> direction;
    Split(NeedContainer(root, name), direction == "horizontal" ? TSplitDirection::sdHorizontal : TSplitDirection::sdVertical);
  } else if (command == "merge") {
    std::string pane;
    in >> pane;
    // The first name is the split container and the second the pane to be removed from it; both
    // must be containers.
    RemoveSplitPane(NeedContainer(root, name), NeedContainer(root, pane));
  } else if (command == "mode" || command == "position") {
    auto *splitter = dynamic_cast<TBRSplitter *>(&Need(root, name));
    if (!splitter)
      throw rtl::Exception(name + " is not a splitter");
    std::string value;
    in >> value;
    if (command == "mode")
      splitter->SetSplitMode(TSplitMode(IndexOf(ModeNames, value)));
    else
      splitter->SetPosition(std::stoi(value));
  } else if (command == "restyle") {
    // restyle NAME VALUE-NAME VALUE [STATE]: a themed value of a state's
    // item ("Font.Size" for a font value); "-" for an empty value.
    std::string valueName, value, state;
    in >> valueName >> value >> state;
    // Reading a word cannot give an empty text, so the script writes a dash for it. It is emptied
    // before both branches below, for plain values and font values alike.
    if (value == "-")
      value.clear();
    TBRControl &control = Need(root, name);
    // Without a state the empty string is passed, which is also how the dump recognises the
    // default item.
    themes::TThemedProperties &list = control.GetStyleItem(state)->Properties();
    // Cutting off the five characters of "Font." leaves the name within the font part: "Font.Size"
    // sets "Size" there. Other names go to the item's own list.
    if (valueName.rfind("Font.", 0) == 0)
      list.FindPart("Font")->SetValue(valueName.substr(5), value);
    else
      list.SetValue(valueName, value);
  } else if (command == "group") {
    // group NAME GROUP: the control joins its container's style group.
    std::string group;
    in >> group;
    Need(root, name).SetSharedStyle(group);
  } else if (command == "margins") {
    int l = 0, t = 0, r = 0, b = 0;
    in >> l >> t >> r >> b;
    // The order in the script is left, top, right, bottom, the same as in the dump's margins text.
    TBRMargins &m = *Need(root, name).Margins();
    m.SetLeft(l);
    m.SetTop(t);
    m.SetRight(r);
    m.SetBottom(b);
  } else {
    throw rtl::Exception("unknown command " + command);
  }
}

// Plays a script on a design. All output is gathered first and then used twice, for stdout and for
// the comparison, so that the two cannot differ.
int Run(const std::string &designFile, const std::string &scriptFile, const std::string &expectFile,
        const std::string &saveFile) {
  std::unique_ptr<TBRWinContainer> root = LoadDesign(rtl::ReadFileBytes(designFile));
  std::ostringstream out;
  std::ifstream script(scriptFile);
  if (!script)
    throw rtl::Exception("cannot read " + scriptFile);
  std::string line;
  int number = 0;
  while (std::getline(script, line)) {
    ++number;
    if (line.empty() || line[0] == '#')
      continue;
    // Each edit is repeated in the output, so that an error line can be matched to the edit that
    // caused it and the expected file documents the script.
    out << "> " << line << "\n";
    try {
      Apply(*root, line);
    } catch (const rtl::Exception &e) {
      // A refused edit changes nothing; the script goes on.
      out << "error: " << e.Message() << "\n";
    }
  }
  out << Dump(*root);
  std::cout << out.str();
  // Saving comes before the comparison, so the design is written even when the output turns out to
  // differ.
  if (!saveFile.empty())
    rtl::WriteFileBytes(saveFile, SaveDesign(*root, WantsXML(saveFile)));
  if (expectFile.empty())
    return 0;
  if (rtl::ReadFileBytes(expectFile) != out.str()) {
    std::cerr << "output differs from " << expectFile << "\n";
    return 1;
  }
  return 0;
}

// saveFile: where the first save goes (regenerating a fixture after a
// change of what a load keeps).
int RoundTrip(const std::string &designFile, const std::string &saveFile = {}) {
  const std::string bytes = rtl::ReadFileBytes(designFile);
  const bool xml = IsXML(bytes);
  // The loaded root is a temporary that is freed after each save, so the second round starts from
  // the saved bytes and shares nothing with the first.
  const std::string first = SaveDesign(*LoadDesign(bytes), xml);
  if (!saveFile.empty())
    rtl::WriteFileBytes(saveFile, first);
  const std::string second = SaveDesign(*LoadDesign(first), xml);
  std::cout << (first == second ? "ok   " : "FAIL ") << "save, load, save gives the same bytes\n";
  std::cout << (first == bytes ? "ok   " : "FAIL ") << "the first save gives the file's bytes\n";
  return first == second && first == bytes ? 0 : 1;
}

// Tries each proper beginning of the file: ten bytes give ten copies of 0 to 9 bytes, and the
// complete file is not among them. Loading a cut copy is allowed, and so is failing, as long as
// the failure says something.
int Damage(const std::string &designFile) {
  const std::string bytes = rtl::ReadFileBytes(designFile);
  int loaded = 0;
  int failed = 0;
  int silent = 0;
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    try {
      LoadDesign(bytes.substr(0, cut));
      ++loaded;
    } catch (const rtl::Exception &e) {
      ++failed;
      // Only a failure without a message makes the command fail, because it would leave a user
      // with an empty error.
      if (e.Message().empty())
        ++silent;
    }
  }
  std::cout << bytes.size() << " cuts: " << loaded << " loaded, " << failed << " failed with a message";
  if (silent)
    std::cout << ", " << silent << " failed without one";
  std::cout << "\n";
  return silent ? 1 : 0;
}

// The top-left handle of a selected control in the written picture: a black
// 8 x 8 frame around white at the zoomed corner less 4.
bool ProbeHandle(const windowing::TBitmap &image, const TBRControl &control, double zoom) {
  // The place of the handle is worked out twice, once by the control and once here from the design
  // offset and the zoom, and the two must agree. With the zoomed corner at pixel 30 the handle has
  // to start at 26.
  const TRect r = control.GetHandleRectAt(false, 1);
  // The corner from the design units, zoomed here.
  const TPoint corner = control.GetDesignOffset();
  if (r.Left != ZoomToPixels(corner.X, zoom) - 4 || r.Top != ZoomToPixels(corner.Y, zoom) - 4) {
    std::cout << "FAIL " << control.Name() << ": handle at (" << r.Left << "," << r.Top << "), not at the zoomed corner\n";
    return false;
  }
  const windowing::TColor black = windowing::RGBColor(0, 0, 0);
  const windowing::TColor white = windowing::RGBColor(255, 255, 255);
  // Offsets 0 and 7 lie on the black frame and 3 lies in the white inside. Offset 8 is the first
  // pixel beyond the handle and must not be black, which catches a handle that grew with the zoom.
  const bool ok = RectWidth(r) == 8 && image.Pixel(r.Left, r.Top) == black &&
                  image.Pixel(r.Left + 7, r.Top + 7) == black && image.Pixel(r.Left + 3, r.Top + 3) == white &&
                  image.Pixel(r.Left + 8, r.Top + 3) != black;
  std::cout << (ok ? "ok   " : "FAIL ") << control.Name() << ": handle at (" << r.Left << "," << r.Top << "), 8 pixels\n";
  return ok;
}

// Anti-aliased text may differ by a few pixels between font builds;
// anything more is a change of look.
bool MatchesGolden(const QImage &picture, const std::string &golden) {
  // A golden file that cannot be read gives a null image of size 0 by 0, so it fails the size
  // check below and is not taken for a match.
  QImage expected(QString::fromStdString(golden));
  const QImage actual = picture.convertToFormat(QImage::Format_ARGB32);
  expected = expected.convertToFormat(QImage::Format_ARGB32);
  if (expected.size() != actual.size()) {
    std::cout << "FAIL picture size differs from " << golden << "\n";
    return false;
  }
  int differing = 0;
  for (int y = 0; y < actual.height(); ++y)
    for (int x = 0; x < actual.width(); ++x) {
      const QColor a = actual.pixelColor(x, y), e = expected.pixelColor(x, y);
      // A pixel counts as differing when any of red, green or blue is more than 48 away. Alpha is
      // not compared.
      if (std::abs(a.red() - e.red()) > 48 || std::abs(a.green() - e.green()) > 48 ||
          std::abs(a.blue() - e.blue()) > 48)
        ++differing;
    }
  // A picture of 400 by 300 has 120000 pixels and may differ in 600. The division drops the rest,
  // so a picture of fewer than 200 pixels must agree everywhere.
  const int allowed = actual.width() * actual.height() / 200;
  std::cout << (differing <= allowed ? "ok   " : "FAIL ") << differing << " pixels differ from " << golden
            << " (at most " << allowed << ")\n";
  return differing <= allowed;
}

// A project of forms read from a text: "Form = record line" (a form with
// no records: "Form ="), and the page's choices "choice Container:Control =
// Form!parameters". Sub-forms then show their sections.
struct TFormsProject {
  // The records of each form, in the order of the file. A form with an empty list is known but has
  // no records, which is not the same as a form that is missing.
  std::map<std::string, std::vector<std::string>> Forms;
  // The key is "Container:Control" and the value is the chosen form with its parameters, the two
  // parts around the exclamation mark.
  std::map<std::string, std::pair<std::string, std::string>> Choices;
  bool Page = false;
};

// The one project that the installed callbacks read. It is a static, so it is still there when
// they are called after InstallFormsProject has returned.
TFormsProject &FormsProject() {
  static TFormsProject project;
  return project;
}

// Reads the project file and installs the callbacks through which sub-forms ask for records and
// choices. It has to run before the sections are built, or they would find no forms.
void InstallFormsProject(const std::string &fileName, bool page) {
  TFormsProject &project = FormsProject();
  project.Page = page;
  std::istringstream lines(rtl::ReadFileBytes(fileName));
  std::string line;
  while (std::getline(lines, line)) {
    // A line is split at its first equals sign, so a record may hold more of them. Lines without
    // one are passed over, like comments.
    const size_t equals = line.find('=');
    if (line.empty() || line[0] == '#' || equals == std::string::npos)
      continue;
    const std::string name = rtl::Trim(line.substr(0, equals)), value = rtl::Trim(line.substr(equals + 1));
    if (name.rfind("choice ", 0) == 0) {
      // An example: "choice Body:Sub1 = Orders!id=5" has the name "choice Body:Sub1" and the value
      // "Orders!id=5". Cutting seven characters leaves the key "Body:Sub1"; the part before the
      // mark is the form and "id=5" the parameters. Without a mark the whole value is the form.
      const size_t bang = value.find('!');
      project.Choices[rtl::Trim(name.substr(7))] = {value.substr(0, bang),
                                                     bang == std::string::npos ? "" : value.substr(bang + 1)};
      continue;
    }
    // The lookup creates the entry, so "Orders =" makes the form known even though no record is
    // added. Several lines with the same name add up to several records.
    std::vector<std::string> &records = project.Forms[name];
    if (!value.empty())
      records.push_back(value);
  }
  TSubFormServices services;
  // An unknown form is answered with false and leaves the list as it was; a known one without
  // records gives true and an empty list.
  services.SubFormRecords = [](const std::string &form, std::vector<std::string> &records) {
    const auto found = FormsProject().Forms.find(form);
    if (found == FormsProject().Forms.end())
      return false;
    records = found->second;
    return true;
  };
  services.IsPage = [](const component::TComponent &) { return FormsProject().Page; };
  // The key is put together in the same way as it stands in the file. When there is no choice,
  // form and parameters are left alone and the caller keeps its own.
  services.PageChoice = [](const component::TComponent &, const std::string &container, const std::string &control,
                           std::string &form, std::string &params) {
    const auto found = FormsProject().Choices.find(container + ":" + control);
    if (found == FormsProject().Choices.end())
      return false;
    form = found->second.first;
    params = found->second.second;
    return true;
  };
  SetSubFormServices(services);
}

// Every sub-form of the tree shows its form again with the project's
// forms, as a designer does after loading.
void RebuildSections(const TControlList &list) {
  for (TBRControl *control : list.Children()) {
    if (auto *sub = dynamic_cast<TWebSubForm *>(control); sub && sub->RootSection()) {
      // The form's name is set first, because Rebuild then works from it.
      sub->RootSection()->SetFormName(sub->Form());
      // A page's designer rebuilds once more, now with the page's choices.
      sub->RootSection()->Rebuild();
    } else if (const TBRContainer *container = control->AsContainer())
      RebuildSections(*container);
  }
}

int PageState(const std::vector<std::string> &args) {
  // The forms are installed with the page flag on, so IsPage answers true and the choices of the
  // file take effect while the sections are built.
  InstallFormsProject(args[2], true);
  std::unique_ptr<TBRWinContainer> root = LoadDesign(rtl::ReadFileBytes(args[1]));
  RebuildSections(*root);
  // The navigation panels of the document's header and footer, as the
  // designer builds them after laying the bands out.
  TNavigationButtonTable navigationTable;
  // The options are scanned one by one and each hit uses the argument after it; stopping one
  // before the end keeps that argument in range.
  for (size_t i = 3; i + 1 < args.size(); ++i)
    if (args[i] == "--navigation") {
      SetNavigationButtonsFolder(args[i + 1]);
      SetProjectNavigationButtons(&navigationTable);
      for (TBRControl *child : root->Children())
        if (auto *band = dynamic_cast<TWebBand *>(child))
          BuildNavigationPanel(*band);
    }
  std::string text;
  // A lambda cannot name itself, so it receives itself as its second argument and passes that on
  // when it enters a container. The return type is written out because the body calls itself.
  const auto walk = [&text](const TControlList &list, const auto &self) -> void {
    for (TBRControl *control : list.Children()) {
      if (auto *sub = dynamic_cast<TWebSubForm *>(control); sub && sub->RootSection())
        text += sub->Name() + ": I(" + sub->Form() + "!!)I" + sub->RootSection()->GetPageStateText() + "\n";
      else if (const TBRContainer *container = control->AsContainer())
        self(*container, self);
    }
  };
  walk(*root, walk);
  std::cout << text;
  // The comparison is made when --expect and its file are the only options. The texts have been
  // printed by then, so a failing run shows them.
  if (args.size() == 5 && args[3] == "--expect") {
    if (rtl::ReadFileBytes(args[4]) != text) {
      std::cerr << "error: the page-state texts differ from " << args[4] << "\n";
      return 1;
    }
  } else if (args.size() != 3) {
    return Usage();
  }
  return 0;
}

// The navigation button templates of the "Round" style: a grey disc (its
// light and shade become the bar colour's) with a light glyph on the
// fuchsia key colour, at 20 and 28 pixels, and the two wide counter fields.
int NavTemplates(const std::string &folder) {
  // QApplication keeps references to argc and argv, so both are locals that live at least as long
  // as the application object. The name array is writable because Qt takes char pointers.
  int argc = 1;
  char name[] = "bravel_designcheck";
  char *argv[] = {name, nullptr};
  QApplication app(argc, argv);
  // Pixels of this colour are the transparent ones. The painter's anti-aliasing stays at Qt's
  // default, off, so that no edge pixel becomes a blend of the key colour and the drawing.
  const QColor key(255, 0, 255);
  // Writes the picture as a 24-bit BMP. The file name carries style, key colour, size and button,
  // for example "Nav_Round[FF00FF]_20_Separator.bmp", and these parts are what a reader of the
  // folder has to go by.
  const auto save = [&folder](const QImage &image, int size, const std::string &button) {
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    TBitmap32 picture(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
      for (int x = 0; x < rgb.width(); ++x) {
        const QRgb c = rgb.pixel(x, y);
        picture.SetPixel(x, y, themes::raster::Color32(qRed(c), qGreen(c), qBlue(c)));
      }
    rtl::WriteFileBytes(folder + "/Nav_Round[FF00FF]_" + std::to_string(size) + "_" + button + ".bmp",
                        WriteBmp24(picture));
  };
  for (const int size : {20, 28}) {
    // With a scale of 1.4 for the 28-pixel set, the same coordinates serve both sizes.
    const double u = size / 20.0; // glyphs are drawn on a 20-pixel grid
    for (const TNavigationButtonInfo &info : NavigationButtonInfos()) {
      // Codes below 2 get no template. Of the entries with code 6 only the separator is drawn in
      // this loop, as a bare bar without the disc.
      if (info.Code < 2)
        continue;
      if (info.Code == 6 && std::string(info.Name) != "Separator")
        continue;
      QImage image(size, size, QImage::Format_RGB32);
      image.fill(key);
      QPainter painter(&image);
      painter.scale(u, u);
      const QColor glyph(235, 235, 235);
      if (info.Code == 6) {
        painter.fillRect(QRectF(9, 2, 2, 16), QColor(110, 110, 110));
        // The painter has to end before the image is read by save; the same holds at the other two
        // places that save a picture.
        painter.end();
        save(image, size, info.Name);
        continue;
      }
      painter.setPen(QPen(QColor(70, 70, 70), 1));
      painter.setBrush(QColor(128, 128, 128));
      painter.drawEllipse(QRectF(1, 1, 17.5, 17.5));
      painter.setPen(Qt::NoPen);
      painter.setBrush(glyph);
      // Draws a triangle 4 wide and 8 high around the middle line at 10, with x as its left edge.
      // It points left or right by moving the single corner to the other side.
      const auto triangle = [&painter](double x, bool left) {
        QPolygonF t;
        if (left)
          t << QPointF(x + 4, 6) << QPointF(x + 4, 14) << QPointF(x, 10);
        else
          t << QPointF(x, 6) << QPointF(x, 14) << QPointF(x + 4, 10);
        painter.drawPolygon(t);
      };
      // Most glyphs are put together from bars and triangles. Code 2 is a bar from 6 to 7.5 and a
      // left triangle from 8 to 12; code 5 is its mirror image around 10, a right triangle from 8
      // to 12 and a bar from 12.5 to 14.
      switch (info.Code) {
      case 2: painter.fillRect(QRectF(6, 6, 1.5, 8), glyph); triangle(8, true); break;
      case 3: triangle(7.5, true); break;
      case 4: triangle(8.5, false); break;
      case 5: triangle(8, false); painter.fillRect(QRectF(12.5, 6, 1.5, 8), glyph); break;
      case 7: painter.fillRect(QRectF(4.5, 6, 1.5, 8), glyph); triangle(6.5, true); triangle(10.5, true); break;
      case 8: triangle(5.5, true); triangle(9.5, true); break;
      case 9: triangle(5.5, false); triangle(9.5, false); break;
      case 10: triangle(5, false); triangle(9, false); painter.fillRect(QRectF(13.5, 6, 1.5, 8), glyph); break;
      case 11:
        painter.setPen(QPen(glyph, 1.6));
        painter.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree. The arc starts at 30 degrees and runs
        // 280 degrees counter-clockwise, which leaves a gap of 80 degrees beside the arrow head.
        painter.drawArc(QRectF(5.5, 5.5, 9, 9), 30 * 16, 280 * 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glyph);
        painter.drawPolygon(QPolygonF() << QPointF(12, 4) << QPointF(15.5, 7.5) << QPointF(11, 8.5));
        break;
      case 12:
        painter.setPen(QPen(glyph, 2));
        painter.drawPolyline(QPolygonF() << QPointF(5.5, 10) << QPointF(8.5, 13) << QPointF(14.5, 7));
        break;
      case 13: painter.fillRect(QRectF(9, 5, 2, 10), glyph); painter.fillRect(QRectF(5, 9, 10, 2), glyph); break;
      case 14: painter.fillRect(QRectF(5, 9, 10, 2), glyph); break;
      case 15:
        painter.setPen(QPen(glyph, 2));
        painter.drawLine(QPointF(6, 14), QPointF(14, 6));
        painter.drawLine(QPointF(5.5, 14.5), QPointF(7, 14.5));
        break;
      case 16:
        painter.setPen(QPen(glyph, 2));
        painter.drawLine(QPointF(6.5, 6.5), QPointF(13.5, 13.5));
        painter.drawLine(QPointF(13.5, 6.5), QPointF(6.5, 13.5));
        break;
      case 17:
        for (const double y : {6.0, 9.25, 12.5})
          painter.fillRect(QRectF(5.5, y, 9, 1.5), glyph);
        break;
      // A code without a glyph of its own is saved as a plain disc.
      default:
        break;
      }
      painter.end();
      save(image, size, info.Name);
    }
    // The counters' fields: a rounded grey box.
    for (const char *button : {"CurrentRecordLarge", "RecordCountLarge"}) {
      // The two widths are given outright, not scaled: 44 times 1.4 would be 61.6, not 60. The
      // painter is not scaled here either, so the corner radius is multiplied by u, giving 4 or
      // 5.6.
      const int width = size == 20 ? 44 : 60;
      QImage image(width, size, QImage::Format_RGB32);
      image.fill(key);
      QPainter painter(&image);
      painter.setPen(QPen(QColor(70, 70, 70), 1));
      painter.setBrush(QColor(128, 128, 128));
      painter.drawRoundedRect(QRectF(1, 1, width - 2.5, size - 2.5), 4 * u, 4 * u);
      painter.end();
      save(image, size, button);
    }
  }
  return 0;
}

// Every button of the templates' sets in three bar colours, small and
// large: for each a row of normal pictures, one of mouse-over and one of
// disabled pictures, over a light grey bar.
int NavButtons(const std::vector<std::string> &args) {
  int argc = 1;
  char name[] = "bravel_designcheck";
  char *argv[] = {name, nullptr};
  QApplication app(argc, argv);
  SetNavigationButtonsFolder(args[1]);
  std::string golden;
  // Exactly three arguments, or five with --golden in the fourth place, are accepted; everything
  // else gets the usage text before anything is drawn.
  if (args.size() == 5 && args[3] == "--golden")
    golden = args[4];
  else if (args.size() != 3)
    return Usage();
  TNavigationButtonTable table;
  // Two sizes and three bar colours make six sets, the small ones first. This order is the order
  // of the rows in the picture, so changing it changes the golden file.
  for (const bool small : {true, false})
    for (const uint32_t colour : {0xFFFFFFu, 0xC08040u, 0x202020u})
      table.FindOrAdd(colour, false, "Round", small);
  int width = 0, height = 0;
  // The first walk over the table only measures, since the picture needs its size before anything
  // can be painted. Its numbers must match the second walk: 2 pixels after each button, 2 after
  // each row, 6 after each set. With buttons 20 high a set takes 3 times 22 plus 6, which is 72.
  for (int i = 0; i < table.Count(); ++i) {
    int rowWidth = 0;
    for (const auto &button : table.Items(i).Buttons())
      rowWidth += NavigationButtonWidth(button->Name(), table.Items(i).SmallImages()) + 2;
    width = std::max(width, rowWidth + 4);
    height += 3 * (NavigationButtonHeight(table.Items(i).SmallImages()) + 2) + 6;
  }
  QImage picture(width, height, QImage::Format_ARGB32);
  picture.fill(QColor(0xE0, 0xE0, 0xE0));
  QPainter painter(&picture);
  int y = 2;
  // The QImage wraps the bitmap's own pixels without copying them, four bytes each, so it is
  // painted at once while the bitmap still exists. An empty bitmap is skipped and leaves the grey
  // ground.
  const auto draw = [&painter](const TBitmap32 &image, int x, int y) {
    if (image.Empty())
      return;
    const QImage q(reinterpret_cast<const uchar *>(image.Bits()), image.Width(), image.Height(), image.Width() * 4,
                   QImage::Format_ARGB32);
    painter.drawImage(x, y, q);
  };
  for (int i = 0; i < table.Count(); ++i) {
    TNavigationButtonSet &set = table.Items(i);
    const int rowHeight = NavigationButtonHeight(set.SmallImages()) + 2;
    int x = 2;
    for (const auto &button : set.Buttons()) {
      draw(button->GetNormalImage(), x, y);
      // The info buttons show their normal picture only. Their two lower places stay empty, and x
      // moves on by the same width so that the columns stay aligned.
      if (!IsInfoButton(button->Name())) {
        draw(button->GetMouseOverImage(), x, y + rowHeight);
        draw(button->GetDisabledImage(), x, y + 2 * rowHeight);
      }
      x += NavigationButtonWidth(button->Name(), set.SmallImages()) + 2;
    }
    y += 3 * rowHeight + 6;
  }
  painter.end();
  if (!picture.save(QString::fromStdString(args[2]), "PNG"))
    throw rtl::Exception("cannot write " + args[2]);
  // Without a golden file the command succeeds once the picture is written; the condition covers
  // both tests because the conditional operator binds last.
  return golden.empty() || MatchesGolden(picture, golden) ? 0 : 1;
}

// The document designer's stack for every band of a design: its caption
// panel, its band panel at the zoom and its resizer, top to bottom.
int BandStack(const std::vector<std::string> &args) {
  int argc = 1;
  char name[] = "bravel_designcheck";
  char *argv[] = {name, nullptr};
  QApplication app(argc, argv);
  std::unique_ptr<TBRWinContainer> root = LoadDesign(rtl::ReadFileBytes(args[1]));
  double zoom = 1.0;
  std::string golden, active;
  // Options are read in pairs of name and value, starting after the design and the picture.
  for (size_t i = 3; i + 1 < args.size(); i += 2) {
    if (args[i] == "--zoom")
      zoom = std::stod(args[i + 1]);
    else if (args[i] == "--active")
      active = args[i + 1];
    else if (args[i] == "--golden")
      golden = args[i + 1];
    else
      return Usage();
  }
  // The three parts belonging to one band. The pointers own nothing; the captions and resizers are
  // created with the root as owner, so the root must outlive the stacks.
  struct TStack {
    TWebDocumentCaptionPanel *Caption;
    TWebBandPanel *Panel;
    TWebDocumentPanelResizer *Resizer;
  };
  std::vector<TStack> stacks;
  std::vector<TWebBand *> bands;
  // The bands are listed first, because the next loop creates controls on the same root and should
  // not do so while walking its children.
  for (TBRControl *child : root->Children())
    if (auto *band = dynamic_cast<TWebBand *>(child))
      bands.push_back(band);
  int top = 0, width = 0;
  for (TWebBand *band : bands) {
    // The size is read before the band gets its panel, so that the zoom is applied to the design's
    // own size. Naming TBRControl picks its Width and Height even where the band's class has
    // others.
    const int bandWidth = band->TBRControl::Width(), bandHeight = band->TBRControl::Height();
    TWebBandPanel *panel = EnsureBandPanel(*band);
    auto *caption = new DocumentCaptionPanel(root.get());
    caption->SetBand(band);
    caption->SetDisplayText(band->Name());
    auto *resizer = new DocumentPanelResizer(root.get());
    resizer->SetName(band->Name() + "Resizer");
    resizer->SetBandPanel(panel);
    panel->SetCaptionPanel(caption);
    panel->SetResizer(resizer);
    panel->SetZoomFactor(zoom);
    const int w = int(std::lround(bandWidth * zoom)), h = int(std::lround(bandHeight * zoom));
    // top is the running height of the stack. A band of 460 by 40 at zoom 1.5 gets a panel of 690
    // by 60, and with 18 for the caption and 5 for the resizer it takes 83 pixels.
    caption->SetBounds(0, top, w, 18);
    top += 18;
    panel->SetBounds(0, top, w, h);
    top += h;
    resizer->SetBounds(0, top, w, 5);
    top += 5;
    width = std::max(width, w);
    // Without --active, or with a name no band has, no band is set active here.
    if (band->Name() == active)
      band->SetActive(true);
    stacks.push_back({caption, panel, resizer});
  }
  QImage picture(width, top, QImage::Format_ARGB32);
  picture.fill(Qt::white);
  {
    // The block ends the painter before the picture is saved. Each part is painted at its own
    // origin: the shift to its place is undone by restore, so the shifts do not add up.
    QPainter painter(&picture);
    for (const TStack &stack : stacks) {
      painter.save();
      painter.translate(stack.Caption->PixelLeft(), stack.Caption->PixelTop());
      gui::PaintCaptionPanel(*stack.Caption, painter, false);
      painter.restore();
      painter.save();
      painter.translate(stack.Panel->PixelLeft(), stack.Panel->PixelTop());
      gui::PaintBandPanel(*stack.Panel, painter);
      painter.restore();
      painter.save();
      painter.translate(stack.Resizer->PixelLeft(), stack.Resizer->PixelTop());
      gui::PaintPanelResizer(*stack.Resizer, painter);
      painter.restore();
    }
  }
  if (!picture.save(QString::fromStdString(args[2]), "PNG"))
    throw rtl::Exception("cannot write " + args[2]);
  // What the stack holds, for the log.
  for (const TStack &stack : stacks)
    std::cout << stack.Caption->DisplayText() << ": band " << stack.Panel->Band()->TBRControl::Width() << "x"
              << stack.Panel->Band()->TBRControl::Height() << " in panel " << stack.Panel->TBRWinContainer::Width()
              << "x" << stack.Panel->TBRWinContainer::Height() << ", resizer " << stack.Resizer->Name()
              << (stack.Caption->Active() ? ", active" : "") << "\n";
  return golden.empty() || MatchesGolden(picture, golden) ? 0 : 1;
}

int Render(const std::vector<std::string> &args) {
  int argc = 1;
  char name[] = "bravel_designcheck";
  char *argv[] = {name, nullptr};
  QApplication app(argc, argv);
  // The forms are looked for in a pass of their own, ahead of loading, because RebuildSections
  // needs them. The main loop over the options further down steps over this pair.
  for (size_t i = 3; i + 1 < args.size(); ++i)
    if (args[i] == "--forms") {
      InstallFormsProject(args[i + 1], false);
      // The sections' captions take their size from the text.
      foundation::RegisterService<TTextMeasure>(&gui::QtTextMeasure());
    }
  std::unique_ptr<TBRWinContainer> root = LoadDesign(rtl::ReadFileBytes(args[1]));
  RebuildSections(*root);
  // The navigation panels of the document's header and footer, as the
  // designer builds them after laying the bands out.
  TNavigationButtonTable navigationTable;
  for (size_t i = 3; i + 1 < args.size(); ++i)
    if (args[i] == "--navigation") {
      SetNavigationButtonsFolder(args[i + 1]);
      // The table is a local and only its address is handed on, which is why the function resets
      // it to null before it returns.
      SetProjectNavigationButtons(&navigationTable);
      for (TBRControl *child : root->Children())
        if (auto *band = dynamic_cast<TWebBand *>(child))
          BuildNavigationPanel(*band);
    }
  std::vector<TBRControl *> selected;
  bool probe = false;
  TBRControl *faded = nullptr;
  std::string golden;
  // The remaining options act in the order given, each on the design as the earlier ones left it.
  // An option that takes a value moves i past it; an unknown option, or one whose value is
  // missing, ends with the usage text.
  for (size_t i = 3; i < args.size(); ++i) {
    if (args[i] == "--open" && i + 1 < args.size()) {
      // The cast is checked, as a name on the command line may belong to any kind of control. By
      // the time of the message i already points at the name.
      auto *drop = dynamic_cast<TCustomDropDown *>(&Need(*root, args[++i]));
      if (!drop)
        throw rtl::Exception(args[i] + " is no drop-down");
      drop->SetDropped(true);
    } else if (args[i] == "--golden" && i + 1 < args.size()) {
      golden = args[++i];
    } else if (args[i] == "--zoom" && i + 1 < args.size()) {
      root->SetZoomFactor(std::stod(args[++i]));
    } else if (args[i] == "--select" && i + 1 < args.size()) {
      TBRControl &control = Need(*root, args[++i]);
      control.SetHandles(1, 0x1FE, 0);
      // Remembered so that --probe can look for the handles after the picture is written, wherever
      // --probe stands among the options.
      selected.push_back(&control);
    } else if ((args[i] == "--forms" || args[i] == "--navigation") && i + 1 < args.size()) {
      ++i;
    } else if (args[i] == "--select-section" && i + 1 < args.size()) {
      // SUBFORM/CONTROL/CONTROL...: the section the path leads to.
      std::istringstream path(args[++i]);
      std::string part;
      // The first part of the path names the sub-form, and each further part a control within the
      // section reached so far. "SubForm1" alone selects the root section; "SubForm1/Lines"
      // selects the section shown by Lines.
      std::getline(path, part, '/');
      auto *sub = dynamic_cast<TWebSubForm *>(&Need(*root, part));
      if (!sub || !sub->RootSection())
        throw rtl::Exception(part + " is no sub-form");
      TFormSection *section = sub->RootSection();
      // A part that matches no child makes section null. That ends the loop, even with parts left
      // over, and leads to the message below.
      while (section && std::getline(path, part, '/')) {
        TFormSection *next = nullptr;
        for (TFormSection *child : section->Sections())
          if (child->ControlName() == part)
            next = child;
        section = next;
      }
      if (!section)
        throw rtl::Exception("no section " + args[i]);
      sub->SelectSection(section);
    } else if (args[i] == "--probe") {
      probe = true;
    } else if (args[i] == "--opacity-zero" && i + 1 < args.size()) {
      faded = &Need(*root, args[++i]);
    } else {
      return Usage();
    }
  }
  const windowing::TBitmap image = gui::RenderDesign(*root, gui::TPaintOptions{});
  if (!image.SaveToFile(args[2], "PNG"))
    throw rtl::Exception("cannot write " + args[2]);
  bool ok = true;
  if (probe) {
    // The probe works on the file and not on the image in memory, so it covers the writing of the
    // PNG as well.
    windowing::TBitmap written;
    if (!written.LoadFromFile(args[2]))
      throw rtl::Exception("cannot read " + args[2]);
    for (const TBRControl *control : selected)
      ok = ProbeHandle(written, *control, root->ZoomFactor()) && ok;
  }
  if (!golden.empty())
    ok = MatchesGolden(image.Image(), golden) && ok;
  if (faded) {
    // At opacity 0 the picture is the one without the control; shown, the
    // control changes it.
    faded->SetOpacity(0);
    const windowing::TBitmap transparent = gui::RenderDesign(*root, gui::TPaintOptions{});
    // The control is made opaque again before it is hidden, so that the third picture differs from
    // the first in its visibility alone.
    faded->SetOpacity(100);
    faded->SetIsDesignVisible(false);
    const windowing::TBitmap without = gui::RenderDesign(*root, gui::TPaintOptions{});
    const bool same = transparent.Image() == without.Image();
    // Guards against an empty success: a control that paints nothing would look the same at every
    // opacity. Both conditions have to hold.
    const bool shows = image.Image() != without.Image();
    std::cout << (same && shows ? "ok   " : "FAIL ") << faded->Name() << ": opacity 0 leaves the pixels"
              << (same ? "" : " changed") << (shows ? "" : " (the control paints nothing)") << "\n";
    ok = same && shows && ok;
  }
  SetProjectNavigationButtons(nullptr);
  return ok ? 0 : 1;
}

// Builds the sample design in code. It gathers what a saved design can hold: nested containers,
// themed values, a second state, margins, a layout and a split.
int Sample(const std::string &outFile) {
  TBRWinContainer root;
  root.SetName("Page");
  root.SetBounds(640, 480);
  // Names the control, places it in its parent and only then sets its bounds, so that they are
  // taken relative to that parent. The result has the base type; callers that need more cast it
  // back to the type they have just created.
  auto add = [&root](component::TComponent *parent, TBRControl *control, const std::string &name, TRect bounds) {
    control->SetName(name);
    control->SetParentControl(parent);
    control->SetBounds(bounds.Left, bounds.Top, RectWidth(bounds), RectHeight(bounds));
    (void)root;
    return control;
  };
  TBRControl *header = add(&root, new TBRContainer(&root), "Header", BoundsRect(8, 8, 624, 60));
  auto *title = static_cast<TBRTooltip *>(add(header, new TBRTooltip(&root), "Title", BoundsRect(10, 10, 120, 20)));
  title->SetCaption("Orders");
  // A look of its own: themed values, a font, padding and a second state.
  header->SetColor(0x00C0FF);
  header->SetBorderStyle(THTMLBorderStyle::bsSingle);
  header->SetBorderWidth(1);
  header->SetBorderSides(0x0A);
  header->Font()->SetName("DejaVu Sans");
  SetSizeStored(*header->Font(), 12);
  header->Padding()->SetLeft(4);
  header->GetStyleItem("MouseOver")->Properties().SetValue("Color", "16777215");
  TBRControl *body = add(&root, new TBRContainer(&root), "Body", BoundsRect(8, 76, 400, 300));
  auto *list = static_cast<TBRContainer *>(add(&root, new TBRContainer(&root), "List", BoundsRect(416, 76, 216, 300)));
  for (int i = 0; i < 3; ++i) {
    TBRControl *row = add(list, new TBRContainer(&root), "Row", BoundsRect(0, 0, 200, 40));
    // The margins come out as 4 and 6, 10 and -5, 10 and 6 for top and bottom, so that neighbours
    // have differing margins and one of them is negative.
    row->Margins()->SetTop(i == 0 ? 4 : 10);
    row->Margins()->SetBottom(i == 1 ? -5 : 6);
  }
  // The layout is set once the rows are there. They all start with the same bounds, and the flow
  // gives them their places.
  list->SetLayout(TLayout::lVertFlow);
  // Shown in a state it has no item for: the item is temporary, the state stored.
  add(body, new TBRContainer(&root), "Filter", BoundsRect(20, 20, 120, 40))->SetDisplayState("Disabled");
  add(body, new TBRTooltip(&root), "Hint", BoundsRect(20, 70, 80, 18))->SetTag("help");
  // The split comes last, when the body already holds Filter and Hint, so that the saved design
  // shows how a split treats existing children.
  Split(*body->AsContainer(), TSplitDirection::sdVertical);
  rtl::WriteFileBytes(outFile, SaveDesign(root, WantsXML(outFile)));
  return 0;
}

// The program on PATH, or empty.
std::string FindOnPath(const std::string &program) {
  const char *path = std::getenv("PATH");
  // An unset PATH is read as an empty text, which gives no folders and therefore no program.
  std::istringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An empty entry in PATH means the current folder, as a shell reads it.
    const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / program;
    std::error_code error;
    // The file must be a regular one and executable for this user. The error code keeps an
    // unreadable folder from throwing, so the search goes on with the next entry.
    if (std::filesystem::is_regular_file(candidate, error) && access(candidate.c_str(), X_OK) == 0)
      return candidate.string();
  }
  return {};
}

std::string PercentEncoded(const std::string &text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  // The bytes are taken as unsigned, so that the shift gives an index from 0 to 15 for bytes above
  // 127 too. A newline, byte 10, becomes "%0A" and a space "%20".
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_') {
      out += char(c);
      continue;
    }
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

// Lets a real browser lay out the cases of the table and compares. The steps depend on each other:
// write the cases as text, run the page on them, cut the answer out of the dumped page, then match
// the corners to the blocks by their order.
int FloatOracle(const std::string &tableFile, const std::string &pageFile, bool write) {
  const std::string chromium = FindOnPath("chromium");
  if (chromium.empty()) {
    std::cout << "skipped: no chromium on PATH\n";
    // This code lets a test runner tell a skipped comparison from a failed one.
    return 77;
  }
  const std::string table = rtl::ReadFileBytes(tableFile);
  const std::vector<test::TFloatingCase> cases = test::ParseFloatingCases(table);
  std::string request;
  for (const test::TFloatingCase &c : cases) {
    // Each case is one width line followed by a line of six numbers per block: width, height and
    // the margins left, top, right, bottom. The page has to read them in this order.
    request += "width " + std::to_string(c.Width) + "\n";
    for (const TLayoutItem &b : c.Blocks)
      request += std::to_string(b.Width) + " " + std::to_string(b.Height) + " " + std::to_string(b.MarginLeft) + " " +
                 std::to_string(b.MarginTop) + " " + std::to_string(b.MarginRight) + " " +
                 std::to_string(b.MarginBottom) + "\n";
  }
  std::string scratch = (std::filesystem::temp_directory_path() / "designcheck-chromium-XXXXXX").string();
  // mkdtemp writes the final name over the six X characters, so it needs the string's own buffer
  // and scratch must not be const. The browser's profile and the output both go below this folder.
  if (!mkdtemp(scratch.data()))
    throw rtl::Exception("cannot make a scratch folder");
  const std::string output = scratch + "/dom.txt";
  // The cases travel in the fragment, the part after "#", so they are no part of the file's path.
  // Encoding keeps their blanks and line ends intact.
  const std::string url = "file://" + std::filesystem::absolute(pageFile).string() + "#" + PercentEncoded(request);
  // A page from a file: no network is asked for, and the browser's own
  // background traffic is switched off.
  const std::vector<std::string> arguments = {"--headless",
                                              "--no-sandbox",
                                              "--disable-gpu",
                                              "--no-first-run",
                                              "--no-default-browser-check",
                                              "--disable-background-networking",
                                              "--disable-component-update",
                                              "--disable-sync",
                                              "--disable-extensions",
                                              "--force-device-scale-factor=1",
                                              "--user-data-dir=" + scratch + "/profile",
                                              "--dump-dom",
                                              url};
  const foundation::TProcessResult run = foundation::RunProcess(chromium, arguments, scratch, false, output);
  std::string dom;
  if (run.Error == 0)
    dom = rtl::ReadFileBytes(output);
  std::error_code ignored;
  // The scratch folder is removed as soon as the output is in memory, ahead of the checks, so that
  // a failed run leaves nothing behind either. An error in removing it does not matter to the
  // result.
  std::filesystem::remove_all(scratch, ignored);
  // The answer lies between the two markers. For "BEGIN\ncase\n8 8\nEND" they are found at 0 and
  // 14, so eight characters from 6 on are taken: "case" and "8 8".
  const size_t begin = dom.find("BEGIN\n"), end = dom.find("\nEND");
  if (run.Error != 0 || begin == std::string::npos || end == std::string::npos) {
    std::cerr << "error: chromium gave no positions (exit code " << run.ExitCode << ")\n";
    return 1;
  }
  std::istringstream answer(dom.substr(begin + 6, end - begin - 6));
  std::vector<std::pair<int, int>> corners;
  std::string line;
  while (std::getline(answer, line)) {
    // The corners are gathered into one flat list over all cases. A line that does not hold two
    // numbers adds nothing, and the count below then shows that a block is missing.
    if (line == "case")
      continue;
    std::istringstream fields(line);
    int x = 0, y = 0;
    if (fields >> x >> y)
      corners.emplace_back(x, y);
  }
  size_t blocks = 0;
  for (const test::TFloatingCase &c : cases)
    blocks += c.Blocks.size();
  // Corners are matched to blocks by order alone, so with a wrong count every later pair would be
  // shifted. The run ends here, before the table can be overwritten.
  if (corners.size() != blocks) {
    std::cerr << "error: chromium placed " << corners.size() << " of " << blocks << " blocks\n";
    return 1;
  }
  if (write) {
    // The table is rebuilt from its own text with the new corners put in; no comparison is made,
    // since it would be against the old answers.
    rtl::WriteFileBytes(tableFile, test::WriteFloatingAnswers(table, corners));
    return 0;
  }
  int wrong = 0;
  size_t index = 0;
  // index runs on through all cases while b starts again for each, which ties the flat list of
  // corners to the nested blocks.
  for (size_t c = 0; c < cases.size(); ++c)
    for (size_t b = 0; b < cases[c].Blocks.size(); ++b, ++index) {
      // A block without an answer in the table is compared with -1,-1, so a newly added case is
      // reported and not passed over.
      const std::pair<int, int> expected = b < cases[c].Expected.size() ? cases[c].Expected[b] : std::pair{-1, -1};
      if (corners[index] == expected)
        continue;
      ++wrong;
      std::cerr << "case " << c + 1 << " block " << b + 1 << ": chromium " << corners[index].first << ","
                << corners[index].second << ", table " << expected.first << "," << expected.second << "\n";
    }
  std::cout << blocks - size_t(wrong) << " of " << blocks << " blocks where the table has them\n";
  return wrong ? 1 : 0;
}

// One box of the border page: the painter's arguments.
struct TBorderBox {
  // All numbers are pixels of the page; they are turned into design units only when the painter is
  // called.
  int Left = 0, Top = 0, Width = 0, Height = 0;
  THTMLBorderSides Sides = 0;
  int BorderWidth = 0;
  TColor BorderColor = 0, Fill = 0;
};

// "RRGGBB" as a colour (red in the low byte).
TColor HexColor(const std::string &hex) {
  // "FF8000" reads as 0xFF8000. Red moves from the high byte to the low one, green stays in the
  // middle and blue goes up, which gives 0x0080FF.
  const uint32_t rgb = uint32_t(std::stoul(hex, nullptr, 16));
  return TColor((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
}

std::vector<TBorderBox> ReadBorderBoxes(const std::string &page) {
  std::vector<TBorderBox> boxes;
  static const std::string key = "data-box=\"";
  // Finds the attribute wherever it stands in the text of the page, without parsing HTML, so the
  // spelling has to be exactly data-box=" with double quotes.
  for (size_t at = page.find(key); at != std::string::npos; at = page.find(key, at + 1)) {
    const size_t start = at + key.size();
    std::istringstream fields(page.substr(start, page.find('"', start) - start));
    TBorderBox box;
    std::string sides, colour, fill;
    // Eight words are needed, for example "10 10 80 40 LTRB 3 FF0000 FFFFFF". Stopping at an
    // unreadable box keeps it from dropping out of the comparison unnoticed.
    if (!(fields >> box.Left >> box.Top >> box.Width >> box.Height >> sides >> box.BorderWidth >> colour >> fill))
      throw rtl::Exception("unreadable data-box at byte " + std::to_string(at));
    // Letters other than L, T, R and B add no side. A box without borders still needs some word
    // here, because the fields are read by position.
    for (char c : sides)
      box.Sides |= c == 'L' ? bsLeft : c == 'T' ? bsTop : c == 'R' ? bsRight : c == 'B' ? bsBottom : 0;
    box.BorderColor = HexColor(colour);
    box.Fill = HexColor(fill);
    boxes.push_back(box);
  }
  return boxes;
}

// Headless Chromium's picture of the page against the border painter's of
// the same boxes. Only solid borders are compared: Chromium draws dashes
// and dots of its own length and blends its inset shades, where the
// painter keeps the 3-on, 3-off pattern and the system's shades.
int BorderOracle(const std::string &pageFile, const std::string &save) {
  const std::string chromium = FindOnPath("chromium");
  if (chromium.empty()) {
    std::cout << "skipped: no chromium on PATH\n";
    return 77;
  }
  // The boxes come from the same file the browser is shown, so the page is the one place where a
  // case is added or changed.
  const std::vector<TBorderBox> boxes = ReadBorderBoxes(rtl::ReadFileBytes(pageFile));
  if (boxes.empty()) {
    std::cerr << "error: the page has no data-box\n";
    return 1;
  }
  int width = 0, height = 0;
  for (const TBorderBox &box : boxes) {
    // The window reaches 10 pixels beyond the farthest box. A box at 10 with a width of 80 asks
    // for a window at least 100 wide.
    width = std::max(width, box.Left + box.Width + 10);
    height = std::max(height, box.Top + box.Height + 10);
  }
  std::string scratch = (std::filesystem::temp_directory_path() / "designcheck-chromium-XXXXXX").string();
  if (!mkdtemp(scratch.data()))
    throw rtl::Exception("cannot make a scratch folder");
  const std::string shot = scratch + "/shot.png";
  const std::vector<std::string> arguments = {"--headless",
                                              "--no-sandbox",
                                              "--disable-gpu",
                                              "--no-first-run",
                                              "--no-default-browser-check",
                                              "--disable-background-networking",
                                              "--disable-component-update",
                                              "--disable-sync",
                                              "--disable-extensions",
                                              "--hide-scrollbars",
                                              "--force-device-scale-factor=1",
                                              "--user-data-dir=" + scratch + "/profile",
                                              "--window-size=" + std::to_string(width) + "," + std::to_string(height),
                                              "--screenshot=" + shot,
                                              "file://" + std::filesystem::absolute(pageFile).string()};
  std::string ignored;
  const foundation::TProcessResult run = foundation::RunProcess(chromium, arguments, scratch, false, ignored);
  // The picture is loaded, and kept if asked for, before the scratch folder that holds it is
  // removed.
  QImage browser(QString::fromStdString(shot));
  if (!save.empty() && !browser.isNull())
    browser.save(QString::fromStdString(save));
  std::error_code removeError;
  std::filesystem::remove_all(scratch, removeError);
  // The picture is tested as well as the run, since the browser may end without having written
  // one.
  if (run.Error != 0 || browser.isNull()) {
    std::cerr << "error: chromium gave no picture (exit code " << run.ExitCode << ")\n";
    return 1;
  }
  // Both pictures get the same format and size, so that their pixel values can be compared
  // directly.
  browser = browser.convertToFormat(QImage::Format_RGB32);
  QImage painted(browser.size(), QImage::Format_RGB32);
  painted.fill(Qt::white);
  {
    // The painter lives in a block of its own, so that it has finished before the pixels are read.
    QPainter painter(&painted);
    for (const TBorderBox &box : boxes)
      gui::PaintHTMLBorder(painter,
                           TRect{PixelsToUnits(box.Left), PixelsToUnits(box.Top), PixelsToUnits(box.Left + box.Width),
                                 PixelsToUnits(box.Top + box.Height)},
                           THTMLBorderStyle::bsSingle, box.Sides, false, false, box.Fill, box.BorderColor,
                           PixelsToUnits(box.BorderWidth));
  }
  int wrong = 0, checked = 0;
  // Only pixels inside a box are compared, and only as far as the browser's picture reaches. Where
  // boxes overlap, a pixel is counted once for each of them.
  for (const TBorderBox &box : boxes)
    for (int y = box.Top; y < box.Top + box.Height && y < browser.height(); ++y)
      for (int x = box.Left; x < box.Left + box.Width && x < browser.width(); ++x) {
        ++checked;
        if (browser.pixel(x, y) == painted.pixel(x, y))
          continue;
        // At most ten pixels are listed, in hexadecimal without the alpha byte, while the count
        // goes on, so that one wrong box does not flood the log.
        if (++wrong <= 10)
          std::cerr << "pixel " << x << "," << y << ": chromium " << std::hex << (browser.pixel(x, y) & 0xFFFFFF)
                    << ", painter " << (painted.pixel(x, y) & 0xFFFFFF) << std::dec << "\n";
      }
  std::cout << checked - wrong << " of " << checked << " pixels of " << boxes.size() << " boxes agree\n";
  return wrong ? 1 : 0;
}

// An adapted control of an adapter below the ADAPTERS folder, rendered
// through the adapter's library; the picture is probed at the control's
// frame (red when the red-box library drew it) and its centre.
int Adapter(const std::vector<std::string> &args) {
  std::string expect;
  // The first five arguments are the command, the adapters' folder, the adapter, the control and
  // the picture; options come after them in pairs.
  for (size_t i = 5; i < args.size(); i += 2) {
    if (args[i] != "--expect" || i + 1 >= args.size())
      return Usage();
    expect = args[i + 1];
  }
  // A static, because its address is registered as a service and may still be asked for after this
  // function returns.
  static TControlAdapterManager manager(args[1]);
  foundation::RegisterService<TControlAdapterManager>(&manager);
  // The class has to be registered before the registry is asked for it below; main's registrations
  // do not include it.
  RegisterAdaptedControl();
  TBRWinContainer root;
  root.SetName("Page");
  root.SetBounds(200, 150);
  auto *control = dynamic_cast<TAdaptedControl *>(
      component::TClassRegistry::Instance().FindClass("AdaptedControl")->Create(&root));
  control->SetName("Adapted1");
  control->SetParentControl(&root);
  control->SetBounds(20, 10, 105, 105);
  control->SetAdapterName(args[2]);
  control->SetAdaptedControlName(args[3]);
  // The apostrophe shows how the setup line quotes a text, the secret shows whether a design-only
  // value stays out of that line, and the fill is the colour looked for at the centre of the
  // picture.
  control->SetConfiguration({"Caption:String=It's red", "Secret:String=hidden", "Fill:Color=00C000"});

  // The setup line is written from a description of the control, not from the control. Its
  // attributes hold source text, so the names are put in quotes here.
  TAdaptedControlObject node;
  node.SetName(control->Name());
  node.SetClassName("AdaptedControl");
  node.SetAttribute("AdapterName", "'" + control->AdapterName() + "'");
  node.SetAttribute("AdaptedControlName", "'" + control->AdaptedControlName() + "'");
  node.SetStringsAttribute("CONFIGURATION.STRINGS", control->Configuration());
  // Follows the attributes, since the class name printed below depends on the adapter and control
  // they name.
  node.ApplyDefinitionClassName();
  std::vector<std::string> lines;
  node.WriteSetupCode(lines, "");
  std::cout << "class " << node.ClassName() << "\n";
  for (const std::string &line : lines)
    std::cout << line << "\n";

  int argc = 1;
  char name[] = "bravel_designcheck";
  char *argv[] = {name, nullptr};
  QApplication app(argc, argv);
  gui::TPaintOptions options;
  // The bounding rectangle is left out because it would be drawn at the control's edge, where the
  // frame's colour is read.
  options.ShowBoundingRect = false;
  options.Offscreen = true;
  const windowing::TBitmap image = gui::RenderDesign(root, options);
  if (!image.SaveToFile(args[4], "PNG"))
    throw rtl::Exception("cannot write " + args[4]);
  windowing::TBitmap written;
  // The colours are read from the written file, so the check covers saving as well.
  if (!written.LoadFromFile(args[4]))
    throw rtl::Exception("cannot read " + args[4]);
  // The control starts at 20,10, which makes that pixel its top-left corner. It is 105 wide and
  // high, and half of that, 52, leads to the centre at 72,62.
  const QColor frame = written.Image().pixelColor(20, 10);
  const QColor centre = written.Image().pixelColor(20 + 52, 10 + 52);
  // Both colours must fit. A library that drew only its frame, or another fill, counts as a
  // placeholder.
  const bool drawn = frame == QColor(255, 0, 0) && centre == QColor(0, 0xC0, 0);
  std::cout << (drawn ? "drawn" : "placeholder") << "\n";
  // Without --expect either outcome is a success; with it, the printed word has to be the expected
  // one.
  return expect.empty() || expect == (drawn ? "drawn" : "placeholder") ? 0 : 1;
}

// One of every standard control, with the values the setup lines show.
int Standard(const std::string &outFile) {
  // The tabs measure their captions.
  int argc = 1;
  char name[] = "bravel_designcheck";
  char *argv[] = {name, nullptr};
  QApplication app(argc, argv);
  foundation::RegisterService<TTextMeasure>(&gui::QtTextMeasure());
  TBRWinContainer root;
  root.SetName("Page");
  root.SetBounds(820, 400);
  // Gives each control its name, parent and themed defaults, then moves it and keeps the size its
  // class starts with. Controls that need another size get new bounds afterwards.
  const auto add = [&root](TBRControl *control, const std::string &name, int left, int top) {
    control->SetName(name);
    control->SetParentControl(&root);
    control->SetDefaultThemedValues();
    // A face from a Debian package, so that the pictures are the same
    // everywhere.
    control->Font()->SetName("Liberation Sans");
    control->SetBounds(left, top, control->TBRControl::Width(), control->TBRControl::Height());
    return control;
  };
  add(new Button(&root), "Button1", 10, 10);
  auto *edit = static_cast<TextEdit *>(add(new TextEdit(&root), "Edit1", 120, 10));
  edit->SetMultiLine(true);
  // Set after add, which had given the control its class's own size.
  edit->SetBounds(120, 10, 140, 44);
  edit->SetCaption("First line\r\nSecond line");
  edit->SetEmptyText("It's empty");
  auto *label = static_cast<TextLabel *>(add(new TextLabel(&root), "Label1", 280, 10));
  label->SetColor(clNone);
  auto *check = static_cast<CheckBox *>(add(new CheckBox(&root), "CheckBox1", 380, 10));
  check->SetChecked(true);
  check->SetCanGrow(TCanGrow::No);
  add(new OptionButton(&root), "Option1", 380, 34);
  static_cast<OptionButton *>(add(new OptionButton(&root), "Option2", 380, 58))->SetChecked(true);
  auto *list = static_cast<ListBox *>(add(new ListBox(&root), "ListBox1", 10, 60));
  list->SetItems({"Red", "Bob's", "Blue"});
  auto *combo = static_cast<ComboBox *>(add(new ComboBox(&root), "ComboBox1", 140, 70));
  combo->SetItems({"One", "Two"});
  // Items come first, since the index refers to them: 1 is the second item, "Two".
  combo->SetItemIndex(1);
  add(new DropDown(&root), "DropDown1", 140, 110);
  add(new DropDown(&root), "DropDown2", 280, 110)->SetCaption("Open");
  auto *progress = static_cast<ProgressBar *>(add(new ProgressBar(&root), "ProgressBar1", 10, 180));
  progress->SetPosition(50);
  add(new Rectangle(&root), "Rectangle1", 10, 220);
  auto *image = static_cast<Image *>(add(new Image(&root), "Image1", 180, 220));
  image->SetPicture("logo.png");
  auto *flash = static_cast<Flash *>(add(new Flash(&root), "Flash1", 300, 220));
  flash->SetSource("intro.swf");
  add(new Timer(&root), "Timer1", 420, 220);
  auto *panel = add(new Container(&root), "Container1", 460, 90);
  panel->SetBounds(460, 90, 170, 80);
  auto *tabs = static_cast<TabControl *>(add(new TabControl(&root), "TabControl1", 460, 260));
  // Placing the control made its first sheet.
  tabs->AddNewSheet();
  tabs->AddNewSheet();
  // A button's font is its shown state's: set it while the button is
  // active, so that it lands in the default style item.
  for (int i = 0; i < int(tabs->Sheets().size()); ++i) {
    tabs->SelectTab(i);
    tabs->Sheets()[size_t(i)]->TabButton()->Font()->SetName("Liberation Sans");
  }
  // The font changed the width of the captions, so the buttons are laid out again before the
  // control gets its final bounds.
  tabs->LayoutTabs();
  tabs->SetBounds(460, 260, 170, 100);
  // The loop left the last tab selected; this fixes the tab the saved design shows.
  tabs->SelectTab(1);
  add(new Calendar(&root), "Calendar1", 650, 10);
  static_cast<DateTimeEdit *>(add(new DateTimeEdit(&root), "DateTimeEdit1", 650, 250))->SetReadOnly(true);
  auto *sub = static_cast<SubForm *>(add(new SubForm(&root), "SubForm1", 10, 335));
  sub->SetBounds(10, 335, 300, 50);
  sub->AssignForm("Orders");
  rtl::WriteFileBytes(outFile, SaveDesign(root, WantsXML(outFile)));
  return 0;
}

// A document of bands: a group header holding a panel, and a footer with
// a visible navigation bar.
int Bands(const std::string &outFile) {
  TBRWinContainer root;
  root.SetName("Document");
  root.SetBounds(460, 120);
  // Each band is as wide as the document and 40 high, so the tops 0, 40 and 80 fill the height of
  // 120 without a gap.
  const auto band = [&root](const std::string &name, TBandType type, int top, TColor color) {
    auto *control = new Band(&root);
    control->SetName(name);
    control->SetParentControl(&root);
    control->SetDefaultThemedValues();
    control->SetBandTypeValue(type);
    control->SetBounds(0, top, 460, 40);
    control->SetColor(color);
    return control;
  };
  // The types of group headers count downwards from btGroupHeader0, so subtracting 3 gives the
  // header of group 3, in line with its name.
  Band *group = band("GHeader3", TBandType(btGroupHeader0 - 3), 0, 0xF0F0F0);
  auto *panel = new Container(&root);
  panel->SetName("Container1");
  // The panel's parent is the band, so its bounds are relative to the band and not to the
  // document.
  panel->SetParentControl(group);
  panel->SetDefaultThemedValues();
  panel->SetBounds(10, 5, 120, 30);
  band("Detail", btDetail, 40, 0xFFFFFF);
  band("DocumentFooter", btDocumentFooter, 80, 0xE0E0FF)
      ->SetNavigationBar("visible:true;Buttons:FirstRecord,NextRecord;");
  rtl::WriteFileBytes(outFile, SaveDesign(root, WantsXML(outFile)));
  return 0;
}

// A form of bands: a header, a detail band holding a sub-form that shows
// a form with a nested sub-form (two levels) and one showing a form of a
// cyclic pair, and a footer.
int Sections(const std::string &outFile) {
  TBRWinContainer root;
  root.SetName("Document");
  root.SetBounds(460, 230);
  // Unlike the bands of the other document these take their height as an argument: 30, 170 and 30
  // add up to the document's 230.
  const auto band = [&root](const std::string &name, TBandType type, int top, int height, TColor color) {
    auto *control = new Band(&root);
    control->SetName(name);
    control->SetParentControl(&root);
    control->SetDefaultThemedValues();
    control->SetBandTypeValue(type);
    control->SetBounds(0, top, 460, height);
    control->SetColor(color);
    return control;
  };
  band("DocumentHeader", btDocumentHeader, 0, 30, 0xF0F0F0);
  Band *detail = band("Detail", btDetail, 30, 170, 0xFFFFFF);
  // The sizes are given in pixels and converted to design units. The first sub-form spans 10 to
  // 250 and the second 260 to 450, both inside the band's 460; at top 10 and 150 high they also
  // fit its height of 170.
  const auto sub = [&root, detail](const std::string &name, const std::string &form, int left, int width) {
    auto *control = new SubForm(&root);
    control->SetName(name);
    control->SetParentControl(detail);
    control->SetDefaultThemedValues();
    control->SetWidth(PixelsToUnits(width));
    control->SetHeight(PixelsToUnits(150));
    control->SetLeft(PixelsToUnits(left));
    control->SetTop(PixelsToUnits(10));
    control->AssignForm(form);
  };
  // The forms are given by name only. What they contain comes from the forms file passed to render
  // or pagestate, so the names there must match these.
  sub("SubForm1", "Orders", 10, 240);
  sub("SubForm2", "Ping", 260, 190);
  band("DocumentFooter", btDocumentFooter, 200, 30, 0xE0E0FF);
  rtl::WriteFileBytes(outFile, SaveDesign(root, WantsXML(outFile)));
  return 0;
}

// The project folder whose files the emitters may name; a name that leaves
// it, or names no file, resolves to nothing.
std::string &ProjectFolder() {
  static std::string folder;
  return folder;
}

std::string ResolveInProjectFolder(const std::string &fileName) {
  if (fileName.empty() || ProjectFolder().empty())
    return {};
  const std::filesystem::path relative(fileName);
  if (relative.is_absolute())
    return {};
  // The name is checked part by part, so "../logo.png" is refused while "logo..png", where the
  // dots are within a name, is allowed.
  for (const auto &part : relative)
    if (part == "..")
      return {};
  const std::filesystem::path path = std::filesystem::path(ProjectFolder()) / relative;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error))
    return {};
  return path.string();
}

// A control's name as fpc reads it: the emitted lines quote a name that is
// no identifier ("Main Menu"), which the program names by its letters,
// digits and "_" ("Main_Menu").
std::string FpcName(const std::string &name) {
  // The cast keeps isalnum defined for bytes above 127, which a signed char would pass as negative
  // numbers. Each byte that does not fit becomes one underscore, so the length stays the same.
  std::string result;
  for (char c : name)
    result += std::isalnum(static_cast<unsigned char>(c)) || c == '_' ? c : '_';
  return result;
}

int Emit(const std::vector<std::string> &args) {
  std::string expect, pascal;
  // The design's own folder is the default, and --project replaces it. The path is made absolute
  // first, because a bare file name has an empty parent path and would resolve nothing.
  ProjectFolder() = std::filesystem::absolute(args[1]).parent_path().string();
  for (size_t i = 2; i + 1 < args.size(); i += 2) {
    if (args[i] == "--project")
      ProjectFolder() = args[i + 1];
    else if (args[i] == "--expect")
      expect = args[i + 1];
    else if (args[i] == "--pascal")
      pascal = args[i + 1];
    else
      return Usage();
  }
  // Installed before the lines are written, since that is when the emitters look for project
  // files.
  foundation::hooks::ResolveProjectFileName = ResolveInProjectFolder;
  const auto root = LoadDesign(rtl::ReadFileBytes(args[1]));
  const std::vector<std::string> lines = WriteSetupLines(*root, "");
  std::string text;
  for (const std::string &line : lines)
    text += line + "\n";
  std::cout << text;
  if (!pascal.empty()) {
    // The program has two parts built from two sources: the declarations from a walk over the
    // controls, the body from the setup lines. A control used in a line but not declared would
    // keep it from compiling.
    std::string program = "program EmitCheck;\n\n{$mode delphi}\n\nuses SetupStub;\n\nvar\n";
    std::vector<std::string> quoted;
    const auto declare = [&](const TControlList &list, const auto &self) -> void {
      for (const TBRControl *control : list.Children()) {
        // A part of a composite control is not declared on its own, but the walk still goes into
        // containers below it.
        if (const auto node = DescribeControl(*control); node && !node->IsCompositePart()) {
          program += "  " + FpcName(node->Name()) + ": " + node->CodeClassName() + ";\n";
          // Names changed by FpcName are remembered, because the setup lines still hold them in
          // their quoted form.
          if (FpcName(node->Name()) != node->Name())
            quoted.push_back(node->Name());
        }
        if (const TBRContainer *container = control->AsContainer())
          self(*container, self);
      }
    };
    declare(*root, declare);
    program += "\nbegin\n";
    // Each line is copied, so that the changes for fpc stay out of the lines printed and compared.
    for (std::string line : lines) {
      // The name is replaced together with its two quotes, hence the length plus 2: "Main Menu" in
      // quotes becomes Main_Menu. The search starts from the beginning each time and ends because
      // the replacement holds no quotes.
      for (const std::string &name : quoted)
        for (size_t at = line.find('"' + name + '"'); at != std::string::npos; at = line.find('"' + name + '"'))
          line.replace(at, name.size() + 2, FpcName(name));
      program += "  " + line + "\n";
    }
    program += "end.\n";
    rtl::WriteFileBytes(pascal, program);
  }
  if (expect.empty())
    return 0;
  // The comparison uses the lines as printed, before any renaming for fpc, and ignores whether a
  // program was written.
  const std::string expected = rtl::ReadFileBytes(expect);
  if (expected == text)
    return 0;
  std::cerr << "error: the setup lines differ from " << expect << "\n";
  return 1;
}

} // namespace

int main(int argc, char **argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty())
    return Usage();
  // The classes are registered before any command runs, because a design names its controls by
  // class and the reader has to find each of them.
  RegisterControlClasses();
  RegisterPanelClasses();
  RegisterButtonClasses();
  RegisterTextControlClasses();
  RegisterListControlClasses();
  RegisterDropDownClasses();
  RegisterSimpleControlClasses();
  RegisterTabControlClasses();
  RegisterDateTimeEditClasses();
  RegisterBandClasses();
  RegisterSubFormClasses();
  RegisterBandPanelClasses();
  RegisterFileUploaderClasses();
  RegisterContainerSetClasses();
  RegisterMenuClasses();
  // Designs show a fixed moment, so that their pictures and texts stay the
  // same from day to day.
  struct TFixedClock : TCalendarClock {
    double Now() override { return rtl::EncodeDateTime(2026, 2, 17, 10, 30, 0, 0); }
  };
  // Static for the same reason as any registered service: the registry keeps the address. It is
  // registered before a command can load a design and ask for the time.
  static TFixedClock clock;
  foundation::RegisterService<TCalendarClock>(&clock);
  try {
    // A command is taken only with a fitting number of arguments. Otherwise the tests below all
    // fail and the usage text at the end is the answer.
    const std::string &command = args[0];
    if (command == "dump" && args.size() == 2) {
      std::cout << Dump(*LoadDesign(rtl::ReadFileBytes(args[1])));
      return 0;
    }
    if (command == "run" && args.size() >= 3) {
      std::string expect, save;
      // The options come in pairs after the design and the script, and may stand in either order.
      for (size_t i = 3; i + 1 < args.size(); i += 2) {
        if (args[i] == "--expect")
          expect = args[i + 1];
        else if (args[i] == "--save")
          save = args[i + 1];
        else
          return Usage();
      }
      return Run(args[1], args[2], expect, save);
    }
    if (command == "roundtrip" && args.size() == 2)
      return RoundTrip(args[1]);
    if (command == "roundtrip" && args.size() == 4 && args[2] == "--save")
      return RoundTrip(args[1], args[3]);
    if (command == "damage" && args.size() == 2)
      return Damage(args[1]);
    if (command == "render" && args.size() >= 3)
      return Render(args);
    if (command == "floatoracle" && (args.size() == 3 || (args.size() == 4 && args[3] == "--write")))
      return FloatOracle(args[1], args[2], args.size() == 4);
    if (command == "borderoracle" && (args.size() == 2 || (args.size() == 4 && args[2] == "--save")))
      return BorderOracle(args[1], args.size() == 4 ? args[3] : std::string());
    if (command == "sample" && args.size() == 2)
      return Sample(args[1]);
    if (command == "standard" && args.size() == 2)
      return Standard(args[1]);
    if (command == "bands" && args.size() == 2)
      return Bands(args[1]);
    if (command == "navbuttons" && args.size() >= 3)
      return NavButtons(args);
    if (command == "navtemplates" && args.size() == 2)
      return NavTemplates(args[1]);
    if (command == "bandstack" && args.size() >= 3)
      return BandStack(args);
    if (command == "sections" && args.size() == 2)
      return Sections(args[1]);
    if (command == "pagestate" && args.size() >= 3)
      return PageState(args);
    if (command == "emit" && args.size() >= 2)
      return Emit(args);
    if (command == "adapter" && args.size() >= 5)
      return Adapter(args);
  } catch (const rtl::Exception &e) {
    // Errors of the commands end up here as one line on stderr and exit code 1, the same code as a
    // failed check.
    std::cerr << "error: " << e.Message() << "\n";
    return 1;
  }
  return Usage();
}
