// Loads designs of design-time controls, applies scripted edits, dumps the
// tree, and checks round trips and damaged copies of a design.
#include "controls/AdaptedControl.h"
#include "controls/Container.h"
#include "controls/ControlAdapters.h"
#include "controls/Handles.h"
#include "controls/gui/DesignPainter.h"
#include "controls/Registration.h"
#include "controls/Splitter.h"
#include "foundation/ComponentStreaming.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <QApplication>
#include <QColor>

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace bravel;
using namespace bravel::controls;

namespace {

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
               "      layout, split, merge, mode, position), one a line, then dumps the tree;\n"
               "      with --expect compares the output with a file; --save writes the design\n"
               "      in the form of OUT's extension (.xml or binary)\n"
               "  bravel_designcheck roundtrip DESIGN\n"
               "      load, save, load, save in the design's own form: both saves and the\n"
               "      file must have the same bytes\n"
               "  bravel_designcheck damage DESIGN\n"
               "      loads the design cut at every byte: each copy loads or fails with a\n"
               "      message\n"
               "  bravel_designcheck render DESIGN PNG [--zoom Z] [--select NAME]... [--probe]\n"
               "      paints the design at the zoom into a PNG with the named controls\n"
               "      selected; --probe reads the PNG back and checks that each selected\n"
               "      control's top-left handle is 8 pixels at its zoomed corner\n"
               "  bravel_designcheck sample OUT\n"
               "      writes the sample design (.xml or binary by OUT's extension)\n"
               "A design is XML when its first byte is \"<\", else a binary component stream.\n";
  return 2;
}

bool IsXML(const std::string &bytes) { return !bytes.empty() && bytes[0] == '<'; }
bool WantsXML(const std::string &fileName) {
  return fileName.size() >= 4 && fileName.compare(fileName.size() - 4, 4, ".xml") == 0;
}

std::unique_ptr<TBRWinContainer> LoadDesign(const std::string &bytes) {
  std::string binary = bytes;
  if (IsXML(bytes)) {
    rtl::TStringStream xml(bytes);
    rtl::TMemoryStream out;
    foundation::XMLStreamToComponentStream(xml, out);
    binary.assign(out.Bytes());
  }
  auto root = std::make_unique<TBRWinContainer>();
  rtl::TStringStream stream(binary);
  component::ReadComponent(stream, *root);
  return root;
}

std::string SaveDesign(TBRWinContainer &root, bool xml) {
  rtl::TMemoryStream binary;
  component::WriteComponent(binary, root);
  if (!xml)
    return std::string(binary.Bytes());
  binary.Seek(0, rtl::TSeekOrigin::soBeginning);
  rtl::TMemoryStream out;
  foundation::ComponentStreamToXMLStream(binary, out, "UTF-8");
  return std::string(out.Bytes());
}

const char *const LayoutNames[] = {"lAbsolute", "lFlow", "lHorzFlow", "lVertFlow"};
const char *const SplitNames[] = {"sdNone", "sdHorizontal", "sdVertical"};
const char *const ModeNames[] = {"smRatio", "smFixArea1", "smFixArea2"};

void DumpControl(const TBRControl &control, int depth, std::ostream &out) {
  out << std::string(size_t(depth) * 2, ' ') << control.ClassInfo()->Name() << " " << control.Name() << " ("
      << control.Left() << "," << control.Top() << "," << control.Width() << "," << control.Height() << ")";
  if (!control.Caption().empty())
    out << " caption=\"" << control.Caption() << "\"";
  const TBRMargins &m = *control.Margins();
  if (m.Left() || m.Top() || m.Right() || m.Bottom())
    out << " margins=" << m.Left() << "," << m.Top() << "," << m.Right() << "," << m.Bottom();
  if (!control.IsDesignVisible())
    out << " hidden";
  if (auto *splitter = dynamic_cast<const TBRSplitter *>(&control))
    out << " " << ModeNames[int(splitter->SplitMode())] << " " << splitter->Position();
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

std::string Dump(const TBRWinContainer &root) {
  std::ostringstream out;
  out << "TBRWinContainer " << root.Name() << " (" << root.Width() << "," << root.Height() << ")\n";
  for (const TBRControl *child : root.Children())
    DumpControl(*child, 1, out);
  return out.str();
}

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

template <size_t N> int IndexOf(const char *const (&names)[N], const std::string &name) {
  for (size_t i = 0; i < N; ++i)
    if (name == names[i])
      return int(i);
  throw rtl::Exception("unknown value " + name);
}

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
    component::TComponent *target = parent == root.Name() ? static_cast<component::TComponent *>(&root)
                                                          : static_cast<component::TComponent *>(&Need(root, parent));
    Need(root, name).SetParentControl(target);
  } else if (command == "resize" || command == "drag") {
    int l = 0, t = 0, w = 0, h = 0, mode = 1;
    in >> l >> t >> w >> h;
    if (command == "drag")
      in >> mode;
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
    std::string direction;
    in >> direction;
    Split(NeedContainer(root, name), direction == "horizontal" ? TSplitDirection::sdHorizontal : TSplitDirection::sdVertical);
  } else if (command == "merge") {
    std::string pane;
    in >> pane;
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
  } else if (command == "margins") {
    int l = 0, t = 0, r = 0, b = 0;
    in >> l >> t >> r >> b;
    TBRMargins &m = *Need(root, name).Margins();
    m.SetLeft(l);
    m.SetTop(t);
    m.SetRight(r);
    m.SetBottom(b);
  } else {
    throw rtl::Exception("unknown command " + command);
  }
}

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

int RoundTrip(const std::string &designFile) {
  const std::string bytes = rtl::ReadFileBytes(designFile);
  const bool xml = IsXML(bytes);
  const std::string first = SaveDesign(*LoadDesign(bytes), xml);
  const std::string second = SaveDesign(*LoadDesign(first), xml);
  std::cout << (first == second ? "ok   " : "FAIL ") << "save, load, save gives the same bytes\n";
  std::cout << (first == bytes ? "ok   " : "FAIL ") << "the first save gives the file's bytes\n";
  return first == second && first == bytes ? 0 : 1;
}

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
bool ProbeHandle(const windowing::TBitmap &image, const TBRControl &control) {
  const TRect r = control.GetHandleRectAt(false, 1);
  const windowing::TColor black = windowing::RGBColor(0, 0, 0);
  const windowing::TColor white = windowing::RGBColor(255, 255, 255);
  const bool ok = RectWidth(r) == 8 && image.Pixel(r.Left, r.Top) == black &&
                  image.Pixel(r.Left + 7, r.Top + 7) == black && image.Pixel(r.Left + 3, r.Top + 3) == white &&
                  image.Pixel(r.Left + 8, r.Top + 3) != black;
  std::cout << (ok ? "ok   " : "FAIL ") << control.Name() << ": handle at (" << r.Left << "," << r.Top << "), 8 pixels\n";
  return ok;
}

int Render(const std::vector<std::string> &args) {
  std::unique_ptr<TBRWinContainer> root = LoadDesign(rtl::ReadFileBytes(args[1]));
  std::vector<TBRControl *> selected;
  bool probe = false;
  for (size_t i = 3; i < args.size(); ++i) {
    if (args[i] == "--zoom" && i + 1 < args.size()) {
      root->SetZoomFactor(std::stod(args[++i]));
    } else if (args[i] == "--select" && i + 1 < args.size()) {
      TBRControl &control = Need(*root, args[++i]);
      control.SetHandles(1, 0x1FE, 0);
      selected.push_back(&control);
    } else if (args[i] == "--probe") {
      probe = true;
    } else {
      return Usage();
    }
  }
  int argc = 1;
  char name[] = "bravel_designcheck";
  char *argv[] = {name, nullptr};
  QApplication app(argc, argv);
  const windowing::TBitmap image = gui::RenderDesign(*root, gui::TPaintOptions{});
  if (!image.SaveToFile(args[2], "PNG"))
    throw rtl::Exception("cannot write " + args[2]);
  if (!probe)
    return 0;
  windowing::TBitmap written;
  if (!written.LoadFromFile(args[2]))
    throw rtl::Exception("cannot read " + args[2]);
  bool ok = true;
  for (const TBRControl *control : selected)
    ok = ProbeHandle(written, *control) && ok;
  return ok ? 0 : 1;
}

int Sample(const std::string &outFile) {
  TBRWinContainer root;
  root.SetName("Page");
  root.SetBounds(640, 480);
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
  TBRControl *body = add(&root, new TBRContainer(&root), "Body", BoundsRect(8, 76, 400, 300));
  auto *list = static_cast<TBRContainer *>(add(&root, new TBRContainer(&root), "List", BoundsRect(416, 76, 216, 300)));
  for (int i = 0; i < 3; ++i) {
    TBRControl *row = add(list, new TBRContainer(&root), "Row", BoundsRect(0, 0, 200, 40));
    row->Margins()->SetTop(i == 0 ? 4 : 10);
    row->Margins()->SetBottom(i == 1 ? -5 : 6);
  }
  list->SetLayout(TLayout::lVertFlow);
  add(body, new TBRContainer(&root), "Filter", BoundsRect(20, 20, 120, 40));
  add(body, new TBRTooltip(&root), "Hint", BoundsRect(20, 70, 80, 18))->SetTag("help");
  Split(*body->AsContainer(), TSplitDirection::sdVertical);
  rtl::WriteFileBytes(outFile, SaveDesign(root, WantsXML(outFile)));
  return 0;
}

// An adapted control of an adapter below the ADAPTERS folder, rendered
// through the adapter's library; the picture is probed at the control's
// frame (red when the red-box library drew it) and its centre.
int Adapter(const std::vector<std::string> &args) {
  std::string expect;
  for (size_t i = 5; i < args.size(); i += 2) {
    if (args[i] != "--expect" || i + 1 >= args.size())
      return Usage();
    expect = args[i + 1];
  }
  SetControlAdapterManager(std::make_unique<TControlAdapterManager>(args[1]));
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
  control->SetConfiguration({"Caption:String=It's red", "Secret:String=hidden", "Fill:Color=00C000"});

  TAdaptedControlObject node;
  node.SetName(control->Name());
  node.SetClassName("AdaptedControl");
  node.SetAttribute("AdapterName", "'" + control->AdapterName() + "'");
  node.SetAttribute("AdaptedControlName", "'" + control->AdaptedControlName() + "'");
  node.SetStringsAttribute("CONFIGURATION.STRINGS", control->Configuration());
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
  options.ShowBoundingRect = false;
  options.Offscreen = true;
  const windowing::TBitmap image = gui::RenderDesign(root, options);
  if (!image.SaveToFile(args[4], "PNG"))
    throw rtl::Exception("cannot write " + args[4]);
  windowing::TBitmap written;
  if (!written.LoadFromFile(args[4]))
    throw rtl::Exception("cannot read " + args[4]);
  const QColor frame = written.Image().pixelColor(20, 10);
  const QColor centre = written.Image().pixelColor(20 + 52, 10 + 52);
  const bool drawn = frame == QColor(255, 0, 0) && centre == QColor(0, 0xC0, 0);
  std::cout << (drawn ? "drawn" : "placeholder") << "\n";
  return expect.empty() || expect == (drawn ? "drawn" : "placeholder") ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty())
    return Usage();
  RegisterControlClasses();
  try {
    const std::string &command = args[0];
    if (command == "dump" && args.size() == 2) {
      std::cout << Dump(*LoadDesign(rtl::ReadFileBytes(args[1])));
      return 0;
    }
    if (command == "run" && args.size() >= 3) {
      std::string expect, save;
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
    if (command == "damage" && args.size() == 2)
      return Damage(args[1]);
    if (command == "render" && args.size() >= 3)
      return Render(args);
    if (command == "sample" && args.size() == 2)
      return Sample(args[1]);
    if (command == "adapter" && args.size() >= 5)
      return Adapter(args);
  } catch (const rtl::Exception &e) {
    std::cerr << "error: " << e.Message() << "\n";
    return 1;
  }
  return Usage();
}
