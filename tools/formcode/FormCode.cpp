// formcode: the control-creation code of stored designs, as a Pascal unit
// that compiles against the stub run time, and the design's three stored
// forms.
#include "controls/Container.h"
#include "controls/Startup.h"
#include "controls/Widget.h"
#include "designers/FormDescription.h"
#include "designers/WebForm.h"
#include "foundation/ComponentStreaming.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/Stream.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace bravel;
using designers::TFormCode;
using designers::TFormNode;
using designers::TFormNodeKind;
using designers::TFormObject;

// Brings a stored design to the binary component stream first and makes the text and XML output
// from that stream. The unit command works from XML instead: it loads the design into a node tree,
// and the writers of that tree yield the lines of the Pascal unit. main initialises the controls,
// then picks a command by its word and exact argument count. Results are built in memory as
// strings before they are written, and failures travel as exceptions to main, which turns them
// into exit code 1.
constexpr char Usage[] =
    "usage: formcode unit DESIGN OUTDIR   the design's creation code as OUTDIR/<name>.pas and its\n"
    "                                     node dump as OUTDIR/<name>.txt (written only when all is well)\n"
    "       formcode xml DESIGN           the design's XML form on standard output\n"
    "       formcode model DESIGN          the design read into the control model and written as XML\n"
    "       formcode convert DESIGN OUT binary|text|xml\n"
    "DESIGN is the binary component stream, its text form or the design XML.\n";

std::string ReadFile(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Writes beside the target, then renames, so a failure leaves no file.
void WriteFile(const std::filesystem::path &path, const std::string &text) {
  // The suffix goes on the end of the full path, so both names are in one folder and the rename
  // does not have to cross file systems.
  const std::filesystem::path aside = path.string() + ".part";
  {
    std::ofstream file(aside, std::ios::binary | std::ios::trunc);
    file << text;
    // A write error may show only when buffered bytes are handed over, so the flush comes before
    // the test. A file that could not be opened fails the same test.
    file.flush();
    if (!file)
      throw std::runtime_error("cannot write " + aside.string());
  }
  // The block above has closed the stream by now; an existing target is replaced.
  std::filesystem::rename(aside, path);
}

// Looks only at the first character that is neither white space nor a byte of the UTF-8 mark.
// Those three bytes are skipped one by one, in any order, and empty or blank input counts as not
// XML.
bool IsXmlText(const std::string &bytes) {
  const size_t first = bytes.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  return first != std::string::npos && bytes[first] == '<';
}

// The binary component stream of any stored form.
std::string BinaryForm(const std::string &bytes) {
  rtl::TStringStream input(bytes);
  std::unique_ptr<rtl::TMemoryStream> converted = foundation::ToComponentStream(input);
  // Null means that nothing was converted, so the input is taken to be the binary stream already.
  if (!converted)
    return bytes;
  rtl::TStringStream output;
  converted->Seek(0, rtl::TSeekOrigin::soBeginning);
  output.CopyFrom(*converted, 0);
  return output.DataString();
}

// XML input takes the way through the binary stream too, so it is written anew and not passed
// through.
std::string XmlForm(const std::string &bytes) {
  rtl::TStringStream binary(BinaryForm(bytes));
  rtl::TStringStream xml;
  foundation::ComponentStreamToXMLStream(binary, xml, "utf-8");
  return xml.DataString();
}

std::string TextForm(const std::string &bytes) {
  rtl::TStringStream binary(BinaryForm(bytes));
  rtl::TStringStream text;
  foundation::ObjectBinaryToTextEx(binary, text);
  return text.DataString();
}

// The design read by the control model's component reader, written back
// as XML.
std::string ModelXml(const std::string &bytes) {
  controls::TBRWinContainer root;
  // The settings of a form or report the root holds go back as they came.
  designers::TDesignRootSettings settings;
  // The handler has to be in place before the read, and it serves the write as well: what the
  // reader puts in settings is there when the writer asks. It holds a reference, so settings must
  // last until both are done.
  root.OnDefineProperties = [&settings](component::TFiler &filer) { settings.DefineProperties(filer); };
  rtl::TStringStream input(BinaryForm(bytes));
  component::ReadComponent(input, root);
  rtl::TStringStream binary;
  component::WriteComponent(binary, root);
  // Writing leaves the position at the end, and the conversion below reads from the current
  // position.
  binary.Seek(0, rtl::TSeekOrigin::soBeginning);
  rtl::TStringStream xml;
  foundation::ComponentStreamToXMLStream(binary, xml, "utf-8");
  return xml.DataString();
}

// A widget's design holds the widget designer at its top.
bool IsWidgetDesign(const std::string &xml) { return xml.find("brn:class=\"TWidgetDesigner\"") != std::string::npos; }

// Takes the first name attribute in the text, which is the root's as long as no other comes before
// it. With the 10-character marker at 20 and the closing quote at 33, the name is the 3 characters
// from 30. A missing or unclosed attribute gives an empty name.
std::string RootName(const std::string &xml) {
  const std::string marker = "brn:name=\"";
  const size_t start = xml.find(marker);
  if (start == std::string::npos)
    return {};
  const size_t end = xml.find('"', start + marker.size());
  return end == std::string::npos ? std::string() : xml.substr(start + marker.size(), end - start - marker.size());
}

// The nodes that become fields of the form class: those created by the
// creation code outside a local variable.
void CollectFields(const TFormNode &node, std::vector<std::string> &fields) {
  for (const auto &child : node.Children()) {
    const bool created = child->Kind() != TFormNodeKind::nkPlain && child->IsRuntime();
    if (created && child->IsFormField() && designers::IsIdentifier(child->Name()))
      fields.push_back("    " + child->Name() + ": " + child->ClassName() + ";");
    // Does not depend on the test above: a container that gets no field itself can still hold
    // controls that do.
    if (child->IsContainer())
      CollectFields(*child, fields);
  }
}

// The handlers the bindings name: after ":=" or after the DOM event's name.
std::set<std::string> Handlers(const std::vector<std::string> &lines) {
  // A set, so a handler bound to several events is declared once, and the unit lists handlers in
  // sorted order.
  std::set<std::string> names;
  for (const std::string &line : lines) {
    // The name must follow the mark directly. In "A.OnClick:=AClick;" the mark is at 9, so the
    // name runs from 11 up to the semicolon at 17. Lines with neither mark are skipped.
    size_t start = line.find(":=");
    if (start != std::string::npos)
      start += 2;
    else if ((start = line.find("',")) != std::string::npos)
      start += 2;
    else
      continue;
    size_t end = start;
    while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_'))
      ++end;
    names.insert(line.substr(start, end - start));
  }
  return names;
}

int MakeUnit(const std::string &designPath, const std::string &outDir) {
  const std::string bytes = ReadFile(designPath);
  const std::string xml = IsXmlText(bytes) ? bytes : XmlForm(bytes);
  const bool widget = IsWidgetDesign(xml);
  std::vector<std::string> widgets;
  if (widget) {
    // The program declares a widget's class when it loads the widget item.
    widgets.push_back(RootName(xml));
    // Has to come before the tree is built and loaded; the same name also goes to the form classes
    // below.
    controls::DeclareWidgetClass(widgets.back());
  }
  // The data fields of the design's controls, when the corpus gives them.
  std::vector<std::string> fieldInfos;
  // The side file is optional: without it the list stays empty, and blank lines in it are dropped.
  if (std::ifstream fields(designPath + ".fields"); fields)
    for (std::string entry; std::getline(fields, entry);)
      if (!entry.empty())
        fieldInfos.push_back(entry);
  TFormObject root(designers::TFormClasses::Take(widgets), std::move(fieldInfos));
  root.LoadFromString(xml);
  const std::string className = root.ClassName();
  // The name is pasted into the Pascal source and into both output file names, so anything else
  // stops here, before a file is written.
  if (!designers::IsIdentifier(className))
    throw std::runtime_error("the design's name \"" + className + "\" is not an identifier");

  TFormCode declarations, creation, events, subforms;
  root.WriteDeclaration(declarations, "    ");
  root.WriteCreation(creation, "    ");
  root.WriteEventBindings(events, "    ");
  designers::WriteSubformParameterFunction(root, subforms, "    ", 0);
  // Messages are only printed; they change neither the exit code nor what is written.
  for (const TFormCode *code : {&declarations, &creation, &events, &subforms})
    for (const std::string &message : code->Messages)
      std::cerr << designPath << ": " << message << "\n";

  std::vector<std::string> fields;
  CollectFields(root, fields);
  // Read from the generated binding lines and not from the design, so the declared methods match
  // what SetupControlEvents refers to.
  const std::set<std::string> handlers = Handlers(events.Lines);
  std::string unit;
  auto line = [&](const std::string &text) { unit += text + "\n"; };
  // Unit name and file names share this spelling: a design named MainForm gives unit mainform in
  // mainform.pas.
  const std::string lower = [&] {
    std::string name = className;
    for (char &c : name)
      c = char(std::tolower(static_cast<unsigned char>(c)));
    return name;
  }();
  line("unit " + lower + ";");
  line("");
  line("{$mode delphi}");
  line("");
  line("interface");
  line("");
  line("uses SysUtils, formstub;");
  line("");
  line("type");
  line("  " + className + " = class(" + (widget ? "TWebWidget" : "TWebForm") + ")");
  line("  public");
  for (const std::string &field : fields)
    line(field);
  for (const std::string &handler : handlers)
    line("    procedure " + handler + "(Sender: TObject);");
  line("    procedure CreateFormControls;");
  line("    procedure SetupControlEvents;");
  line("    function EvaluateSubformParameters(aSubform: TWebControl): String;");
  line("  end;");
  line("");
  line("implementation");
  line("");
  // Empty bodies are enough, since the unit only has to compile.
  for (const std::string &handler : handlers)
    line("procedure " + className + "." + handler + "(Sender: TObject); begin end;");
  line("");
  line("procedure " + className + ".CreateFormControls;");
  // Pascal does not accept a Var section without declarations, so the heading is left out with
  // them.
  if (designers::HasLocalVariables(root)) {
    line("Var");
    for (const std::string &text : declarations.Lines)
      line(text);
  }
  line("Begin");
  for (const std::string &text : creation.Lines)
    line(text);
  line("End;");
  line("");
  line("procedure " + className + ".SetupControlEvents;");
  line("Begin");
  for (const std::string &text : events.Lines)
    line(text);
  line("End;");
  line("");
  line("function " + className + ".EvaluateSubformParameters(aSubform: TWebControl): String;");
  line("Begin");
  for (const std::string &text : subforms.Lines)
    line(text);
  line("End;");
  line("");
  line("end.");

  std::vector<std::string> dump;
  root.WriteText(dump, "");
  std::string text;
  for (const std::string &entry : dump)
    text += entry + "\n";
  WriteFile(std::filesystem::path(outDir) / (lower + ".pas"), unit);
  WriteFile(std::filesystem::path(outDir) / (lower + ".txt"), text);
  return 0;
}

// An unknown form name throws before anything is written, but only after the design has been read.
int Convert(const std::string &designPath, const std::string &outPath, const std::string &form) {
  const std::string bytes = ReadFile(designPath);
  if (form == "binary")
    WriteFile(outPath, BinaryForm(bytes));
  else if (form == "text")
    WriteFile(outPath, TextForm(bytes));
  else if (form == "xml")
    WriteFile(outPath, XmlForm(bytes));
  else
    throw std::runtime_error("unknown form " + form);
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    controls::Initialize({});
    if (args.size() == 3 && args[0] == "unit")
      return MakeUnit(args[1], args[2]);
    if (args.size() == 2 && args[0] == "xml") {
      std::cout << XmlForm(ReadFile(args[1]));
      return 0;
    }
    if (args.size() == 2 && args[0] == "model") {
      std::cout << ModelXml(ReadFile(args[1]));
      return 0;
    }
    if (args.size() == 4 && args[0] == "convert")
      return Convert(args[1], args[2], args[3]);
    // Reached for an unknown command and also for a known one with the wrong number of arguments.
    std::cerr << Usage;
    return 2;
  } catch (const std::exception &error) {
    std::cerr << (args.size() > 1 ? args[1] + ": " : std::string()) << error.what() << "\n";
    return 1;
  }
}
