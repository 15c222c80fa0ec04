// The inline code of designed documents: forms, reports and widgets on the
// browser and the server side.
#include "compiler/codegen/DocumentCodeGenerators.h"
#include "compiler/codegen/CatalogGenerator.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/CodeEntityStrings.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/ProgrammeProject.h"
#include "compiler/model/UnitEntities.h"
#include "foundation/ComponentStreaming.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace bravel::compiler::codegen {

using namespace model;

namespace {

// Window geometry a form description adds to its content (96 dpi units).
constexpr int FormFrameWidth = 4;
constexpr int FormCaptionHeight = 22;
constexpr int FormHeightAllowance = 30;

// The server-side events and properties InitializeControls connects, in
// this order.
constexpr const char *ServerEventNames[] = {
    "OnBeforePrint",        "OnAfterPrint",           "OnPrintStyle",        "OnPrintHTML",
    "OnPrintHTMLHeader",    "OnPrintHTMLBodyStart",   "OnPrintHTMLBodyEnd",  "OnPrintLoadingMessage",
    "OnAfterExecute",       "OnBeforeExecute",        "OnFirstRecord",       "OnNextRecord",
    "OnShutdown",           "OnStart",                "OnPaint",             "OnBeforeUploadFinalize",
    "OnProcessFileUpload"};

// A handler runs on the server when its name ends with a server-side event
// name without its "On".
bool IsServerHandler(std::string_view handler) {
  for (const char *event : ServerEventNames) {
    const std::string_view tail = std::string_view(event).substr(2);
    if (handler.size() >= tail.size() && rtl::SameText(handler.substr(handler.size() - tail.size()), tail))
      return true;
  }
  return false;
}

int IntAttribute(const TDesignNode &object, std::string_view name, int fallback) {
  const std::string text = object.GetAttributeText(name);
  if (text.empty())
    return fallback;
  try {
    return int(std::stol(text));
  } catch (...) {
    return fallback;
  }
}

// A design keeps its sizes in micrometres; a browser window is measured in
// pixels at 96 to the inch.
int DesignPixels(const TDesignNode &form, std::string_view content, std::string_view size, int fallbackPixels) {
  const int microns = IntAttribute(form, content, IntAttribute(form, size, -1));
  return microns < 0 ? fallbackPixels : int(std::lround(microns * 96.0 / 25400.0));
}

int WindowWidth(const TDesignNode &form) {
  return DesignPixels(form, "ContentWidth", "Width", 400) + 2 * FormFrameWidth;
}

int WindowHeight(const TDesignNode &form, bool allowance) {
  return DesignPixels(form, "ContentHeight", "Height", 200) + 2 * FormFrameWidth + FormCaptionHeight +
         (allowance ? FormHeightAllowance : 0);
}

// The colour of a colour attribute: a number as it stands, a known name by
// its value; 16777215 (white) when absent or "clNone".
std::string ColourValue(const TDesignNode &object, std::string_view name) {
  const std::string text = object.GetAttributeText(name);
  if (text.empty() || rtl::SameText(text, "clNone"))
    return "16777215";
  static const std::pair<const char *, const char *> Names[] = {
      {"clBlack", "0"},        {"clMaroon", "128"},     {"clGreen", "32768"},     {"clOlive", "32896"},
      {"clNavy", "8388608"},   {"clPurple", "8388736"}, {"clTeal", "8421376"},    {"clGray", "8421504"},
      {"clSilver", "12632256"}, {"clRed", "255"},       {"clLime", "65280"},      {"clYellow", "65535"},
      {"clBlue", "16711680"},  {"clFuchsia", "16711935"}, {"clAqua", "16776960"}, {"clWhite", "16777215"}};
  for (const auto &[colour, value] : Names)
    if (rtl::SameText(text, colour))
      return value;
  bool number = true;
  for (size_t i = 0; i < text.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i])) && !(i == 0 && text[i] == '-'))
      number = false;
  return number ? text : "16777215";
}

std::string Cursor(const TDesignNode &object) {
  std::string cursor = object.GetAttributeText("Cursor");
  if (cursor.size() > 2 && rtl::SameText(cursor.substr(0, 2), "cr"))
    cursor = rtl::LowerCase(cursor.substr(2));
  return IsPlainIdentifier(cursor) && !rtl::SameText(cursor, "Default") ? cursor : "default";
}

// An enumeration value of the design, written only when it is one.
std::string Identifier(const TDesignNode &object, std::string_view name, std::string_view fallback) {
  const std::string text = object.GetAttributeText(name);
  return IsPlainIdentifier(text) ? text : std::string(fallback);
}

// A default as the browser's parameter table takes it: each quote closes
// the literal, adds a literal quote and opens it again.
std::string DefaultLiteral(std::string_view text) {
  std::string literal = "'";
  for (char c : text) {
    if (c == '\'')
      literal += "' + '''' + '";
    else if (static_cast<unsigned char>(c) < 32)
      literal += "' + #" + std::to_string(int(c)) + " + '";
    else
      literal += c;
  }
  return literal + "'";
}

bool IsOut(const TInlineParameter &parameter) { return rtl::SameText(parameter.InOut, "Out"); }
bool IsIn(const TInlineParameter &parameter) { return rtl::SameText(parameter.InOut, "In"); }

std::string BandKind(std::string_view name) {
  static const char *const Plain[][2] = {{"DocumentHeader", "btDocumentHeader"}, {"PageHeader", "btPageHeader"},
                                         {"Detail", "btDetail"},                 {"DetailEditable", "btDetailEditable"},
                                         {"PageFooter", "btPageFooter"},         {"DocumentFooter", "btDocumentFooter"}};
  for (const auto &entry : Plain)
    if (name == entry[0])
      return entry[1];
  if (name.size() == 8 && std::isdigit(static_cast<unsigned char>(name[7]))) {
    if (name.substr(0, 7) == "GHeader")
      return std::string("btGroupHeader") + name[7];
    if (name.substr(0, 7) == "GFooter")
      return std::string("btGroupFooter") + name[7];
  }
  return "btDocumentHeader";
}

// A calculated control's expression reaches the code as it stands, so it
// may hold only what an expression is made of: names, numbers, string
// literals, operators, brackets and commas; no statement separator,
// assignment or comment.
bool IsPlainExpression(std::string_view text) {
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') {
      const size_t close = text.find('\'', i + 1);
      if (close == std::string_view::npos)
        return false;
      i = close;
      continue;
    }
    if (std::isalnum(static_cast<unsigned char>(c)) || std::string_view(" _.+-*/<>=,$").find(c) != std::string_view::npos) {
      if (c == '/' && i + 1 < text.size() && text[i + 1] == '/')
        return false;
      continue;
    }
    if (c == '(') {
      if (i + 1 < text.size() && text[i + 1] == '*')
        return false;
      ++depth;
      continue;
    }
    if (c == ')' && --depth >= 0)
      continue;
    return false;
  }
  return depth == 0 && text.find_first_not_of(' ') != std::string_view::npos;
}

bool IsBand(const TDesignNode &node) { return rtl::SameText(node.ClassName, "Band") || rtl::SameText(node.ClassName, "WebBand"); }

// A part of a composite control (a date edit's button and calendar): the
// control makes its parts itself, so the document's code names none.
bool IsControlPart(const TDesignNode &node) {
  const TDesignControls *controls = DesignControls();
  return controls && controls->IsCompositePart(node);
}

// The project's widgets, by their item names.
std::vector<std::string> ProjectWidgets(const TProgrammeProject &project) {
  std::vector<std::string> widgets;
  for (const TProgrammeItem &item : project.GetItems())
    if (item.Kind == uint8_t(TUnitItemKind::Widget))
      widgets.push_back(item.Name);
  return widgets;
}

// A design in any stored form as XML; empty when it cannot be read.
std::string StoredDesignXml(const std::string &design) {
  if (design.empty())
    return {};
  // XML already, with or without its declaration.
  if (rtl::TrimLeft(design).starts_with("<"))
    return design;
  try {
    return foundation::DesignToXMLText(design);
  } catch (const std::exception &) {
    return {};
  }
}

bool IsOneOf(const std::vector<std::string> &names, std::string_view name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string &entry) { return rtl::SameText(entry, name); });
}

} // namespace

std::string DesignWithWidgetParts(const TProgramme *programme, const std::string &design,
                                  std::string_view placedClass) {
  const TProgrammeProject *project = programme ? programme->GetProjectInfo() : nullptr;
  if (!project)
    return design;
  const std::vector<std::string> widgets = ProjectWidgets(*project);
  if (widgets.empty())
    return design;
  const std::string xml = StoredDesignXml(design);
  if (xml.empty())
    return design;
  auto widgetDesign = [&](std::string_view className) {
    std::string data;
    std::vector<std::string> lines;
    if (!IsOneOf(widgets, className) || !project->GetComponentData(className, programme->IsServerSide(), data, lines))
      return std::string();
    return StoredDesignXml(data);
  };
  try {
    const std::string text = TemplateWithWidgetParts(xml, widgetDesign, placedClass);
    return text == xml ? design : text;
  } catch (const std::exception &) {
    return design;
  }
}

namespace {

// The controls a widget placed on the document brings that the control
// library makes: those below a control of a project widget's class, each
// on the way of a class the library knows (the creation statements make
// nothing below a control of a class it does not know).
bool IsWidgetPart(const TDesignNode &node, const std::vector<std::string> &widgets) {
  const TDesignControls *controls = DesignControls();
  for (const TDesignNode *up = &node; up->Parent && up->Parent->Parent; up = up->Parent) {
    if (!controls || controls->RunTimeClass(up->StreamClassName).empty())
      return false;
    if (IsOneOf(widgets, up->Parent->ClassName) || IsOneOf(widgets, up->Parent->StreamClassName))
      return true;
  }
  return false;
}

// Every node below root (as ForEachDesignNode walks) whose stream class
// is className takes that class as its run-time class.
void KeepStreamClass(TDesignNode &root, std::string_view className) {
  for (const auto &child : root.Children) {
    if (rtl::SameText(child->StreamClassName, className))
      child->ClassName = child->StreamClassName;
    if (child->HasNameAndClass())
      KeepStreamClass(*child, className);
  }
}

} // namespace

// Designed documents

const TDesignNode *TDisplayCodeGenerator::FormObject() const {
  if (!FDesignRead) {
    FDesignRead = true;
    if (!Data().Design.empty() && Unit()) {
      try {
        FDesign = ReadDesign(Data().Design, Unit()->GetName());
        // A script control whose package declares its class is of that
        // class in the programme, not of the one script controls share.
        for (const auto &entry : Data().PackagedControlUnits)
          KeepStreamClass(*FDesign, entry.first);
      } catch (const std::exception &failure) {
        ReportGeneratorError("The design of " + Unit()->GetName() + " cannot be read: " + failure.what());
      }
    }
  }
  return FDesign.get();
}

// The class as the unit declares it, in its own letter case.
std::string TDisplayCodeGenerator::ClassName() const {
  const TDesignNode *form = FormObject();
  if (!form)
    return {};
  const TClassDeclaration *type = FindClass(form->ClassName);
  return type ? type->GetName() : form->ClassName;
}

bool TDisplayCodeGenerator::HasInlineCode() const {
  const TDesignNode *form = FormObject();
  return form && FindClass(form->ClassName);
}

// The units of the project's widgets and of the packaged script controls
// placed on the document, each once in the order first met, unless the
// unit's own uses name them: the class of a placed widget is declared in
// its unit, a packaged control's run-time class in its package's. A unit
// named like the document is never used.
void TDisplayCodeGenerator::WriteUsesSource() {
  const TDesignNode *form = FormObject();
  if (!form)
    return;
  const TProgrammeProject *project = Programme() ? Programme()->GetProjectInfo() : nullptr;
  const std::vector<std::string> widgets = project ? ProjectWidgets(*project) : std::vector<std::string>();
  const std::vector<std::pair<std::string, std::string>> &packaged = Data().PackagedControlUnits;
  const TNamedEntityList *own = Unit()->GetUsedUnits();
  std::vector<std::string> used;
  auto use = [&](const std::string &name) {
    if (name.empty() || rtl::SameText(name, form->Name) || rtl::SameText(name, form->ClassName) ||
        rtl::SameText(name, Unit()->GetName()) || (own && own->FindByName(rtl::LowerCase(name))) ||
        IsOneOf(used, name))
      return;
    used.push_back(name);
  };
  ForEachDesignNode(*form, [&](const TDesignNode &node) {
    if (!node.HasNameAndClass())
      return;
    for (const std::string &widget : widgets)
      if (rtl::SameText(widget, node.ClassName))
        use(widget);
    // A script control's run-time class is the framework's until its
    // package's unit names it: the stream keeps the script's class.
    for (const auto &[className, unit] : packaged)
      if (rtl::SameText(className, node.StreamClassName) || rtl::SameText(className, node.ClassName))
        use(unit);
  });
  if (!used.empty())
    WriteUses(used);
}

void TDisplayCodeGenerator::AddControlFields() {
  const TDesignNode *form = FormObject();
  if (!form)
    return;
  const std::string className = ClassName();
  TClassDeclaration *type = FindClass(className);
  ForEachDesignNode(*form, [&](const TDesignNode &node) {
    if (!node.HasNameAndClass() || node.IsLocal() || node.IsDesigntimeOnly() || IsControlPart(node))
      return;
    if (type && type->GetFields() && type->GetFields()->FindByName(node.Name))
      return;
    if (TField *field = AddField(className, node.Name, node.ClassName))
      field->SetVisibility(1);
  });
}

std::string TDisplayCodeGenerator::DeclaredFieldType(std::string_view name) const {
  const TClassDeclaration *type = FindClass(ClassName());
  const auto *field = type && type->GetFields() ? EntityAs<TField>(type->GetFields()->FindByName(name)) : nullptr;
  return field && field->GetTypeReference() ? field->GetTypeReference()->GetName() : std::string();
}

void TDisplayCodeGenerator::WriteEventBindings(const TDesignNode &node, bool root, std::string_view indent) {
  const TProgrammeProject *project = Programme() ? Programme()->GetProjectInfo() : nullptr;
  // The events a widget's code declares: one whose handler the browser's
  // class lacks runs on the server (the code designer put its handler into
  // the server's code), and the browser binds it not.
  const bool widget = !root && project && IsOneOf(ProjectWidgets(*project), node.ClassName);
  // A control written as a script is the framework's CustomControl in the
  // page, which has none of the events its script declares (the script
  // runs in the designer only): nothing is bound on it.
  // So is one the developer's class declares so (placed before its
  // package shipped the unit of its own class).
  const bool scriptControl = !root && (rtl::SameText(node.ClassName, "CustomControl") ||
                                       rtl::SameText(DeclaredFieldType(node.Name), "CustomControl"));
  if ((node.HasNameAndClass() || root) && !scriptControl) {
    for (const std::string &name : node.Events) {
      const std::string handler = node.GetAttributeText(name);
      if (handler.empty() || IsServerHandler(handler) || (widget && !HasMethod(ClassName(), handler)))
        continue;
      if (!IsPlainIdentifier(handler)) {
        ReportGeneratorError("The handler \"" + handler + "\" of " + node.Name + "." + name +
                             " is not a method name");
        continue;
      }
      WriteLn(std::string(indent) + (root ? "" : Quoted(node.Name) + ".") + name + " := " + Quoted(handler) + ";");
    }
  }
  if (root || node.HasNameAndClass())
    for (const auto &child : node.Children)
      WriteEventBindings(*child, false, indent);
}

void TDisplayCodeGenerator::WriteLocalDeclarations(const TDesignNode &root,
                                                   const std::vector<const TDesignNode *> &more) {
  bool any = false;
  const auto declare = [&](const TDesignNode &node) {
    if (!any)
      WriteLn("Var");
    any = true;
    WriteLn("    " + Quoted(node.Name) + ": " + Quoted(node.ClassName) + ";");
  };
  ForEachDesignNode(root, [&](const TDesignNode &node) {
    if (node.HasNameAndClass() && node.IsLocal() && !node.IsDesigntimeOnly() && !IsControlPart(node))
      declare(node);
  });
  for (const TDesignNode *node : more)
    declare(*node);
}

// Browser side of forms

void TFormBrowserCodeGenerator::WriteDeclarationsSource() {
  const TDesignNode *form = FormObject();
  if (!form)
    return;
  const std::string className = ClassName();
  for (const TInlineParameter &parameter : Data().Parameters) {
    if (parameter.Kind == 0)
      continue;
    if (TFunctionHeader *getter = AddMethod(className, "GetProperty_" + parameter.Name, 3, "String", 0))
      getter->SetVisibility(1);
    if (!IsOut(parameter)) {
      TFunctionHeader *setter = AddMethod(className, "SetProperty_" + parameter.Name, 2, {}, 0);
      AddParameter(setter, "V", 0, "String");
      if (setter)
        setter->SetVisibility(1);
    }
  }
  for (const TInlineParameter &parameter : Data().Parameters)
    if (parameter.Kind != 0)
      AddProperty(className, parameter.Name, "String", "GetProperty_" + parameter.Name,
                  IsOut(parameter) ? std::string() : "SetProperty_" + parameter.Name);
  WriteLn("Function " + Quoted("Get" + className) + " : " + Quoted(className) + ";");
}

void TFormBrowserCodeGenerator::WriteImplementationSource() {
  const TDesignNode *form = FormObject();
  if (!form)
    return;
  const std::string className = ClassName();
  const std::string f = Quoted(className);
  AddControlFields();
  const TProgrammeProject *project = Programme() ? Programme()->GetProjectInfo() : nullptr;
  const bool browserOnly = project && !project->HasServerSide();
  if (browserOnly)
    AddMethod(className, "GetFormHtml", 3, "String", fdOverride | fdInline | fdJavaScript);
  AddMethod(className, "SetupFormFromDFM", 2, {}, fdOverride);
  AddMethod(className, "CreateFormControls", 2, {}, fdOverride);
  AddMethod(className, "SetupControlEvents", 2, {}, fdOverride);
  AddParameter(AddMethod(className, "EvaluateSubformParameters", 3, "string", fdOverride), "aSubform", 0,
               "TWebControl");
  AddParameter(AddMethod(className, "DoIsKeyParameter", 3, "boolean", fdOverride), "Parameter", 0, "string");

  WriteSetupFormFromDFM(*form);
  WriteCreateFormControls(*form);
  WriteLn("Procedure " + f + ".SetupControlEvents;");
  WriteLn("Begin");
  WriteEventBindings(*form, true, "    ");
  WriteLn("End;");
  WriteLn("Function " + f + ".EvaluateSubformParameters(aSubform : TWebControl) : String;");
  WriteLn("Begin");
  WriteLn("If aSubform = Nil Then");
  WriteLn("Begin");
  WriteLn("    Result := '';");
  WriteLn("    Exit;");
  WriteLn("End;");
  WriteLn("Result := '';");
  WriteLn("End;");
  WriteLn("Function " + f + ".DoIsKeyParameter(Parameter : String) : Boolean;");
  WriteLn("Begin");
  WriteLn("    Result := Inherited DoIsKeyParameter(Parameter); ");
  WriteLn("    If Not Result Then Exit;");
  // The browser framework's strings are primitive values without methods:
  // a plain comparison, as exact as a string's Equals.
  for (const TInlineParameter &parameter : Data().Parameters)
    WriteLn("  If Parameter = " + PascalLiteral(parameter.Name) + " Then Exit;");
  WriteLn("    Result := False; ");
  WriteLn("End;");
  if (browserOnly) {
    // The JavaScript generator writes the function the body calls, under
    // the form's name as a script identifier.
    std::string script;
    for (char c : className)
      script += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    WriteLn("Function " + f + ".GetFormHtml : String; ['optimize=false']; Javascript;");
    WriteLn("(*!");
    WriteLn("    return _getformhtml_" + script + "();");
    WriteLn("*)");
  }
  for (const TInlineParameter &parameter : Data().Parameters) {
    if (parameter.Kind == 0)
      continue;
    WriteLn("Function " + f + "." + Quoted("GetProperty_" + parameter.Name) + " : String;");
    WriteLn("Begin");
    WriteLn("    Result := GetParameterValue(" + PascalLiteral(parameter.Name) + ");");
    WriteLn("End;");
    WriteLn("");
    if (!IsOut(parameter)) {
      WriteLn("Procedure " + f + "." + Quoted("SetProperty_" + parameter.Name) + "(V : String);");
      WriteLn("Begin");
      WriteLn("    SetParameterValue(" + PascalLiteral(parameter.Name) + ",V);");
      WriteLn("End;");
    }
  }
  WriteLn("Function " + Quoted("Get" + className) + " : " + f + ";");
  WriteLn("Begin");
  WriteLn("    Result := " + f + "(Vapp.Forms[" + PascalLiteral(className) + "]);");
  WriteLn("End;");
}

void TFormBrowserCodeGenerator::WriteSetupFormFromDFM(const TDesignNode &form) {
  const TDesignNode &object = form;
  const std::string width = std::to_string(WindowWidth(object));
  WriteLn("Procedure " + Quoted(ClassName()) + ".SetupFormFromDFM;");
  WriteLn("Begin");
  WriteLn("    Name         :=" + PascalLiteral(ClassName()) + ";");
  WriteLn("    ModuleName   :=" + PascalLiteral(Unit()->GetName()) + ";");
  WriteLn("    Attrs.Width  :=" + width + ";");
  WriteLn("    Attrs.Height :=" + std::to_string(WindowHeight(object, false)) + ";");
  WriteLn("    WinWidth     :=" + width + ";");
  WriteLn("    WinHeight    :=" + std::to_string(WindowHeight(object, true)) + ";");
  WriteLn("    Cursor       :=" + PascalLiteral(Cursor(object)) + ";");
  WriteLn("    SetColorByName(" + ColourValue(object, "Color") + ");");
  WriteLn("    Attrs.HorizontalPlacement := " + Identifier(object, "HorizontalPlacement", "hpNone") + ";");
  WriteLn("    Attrs.VerticalPlacement := " + Identifier(object, "VerticalPlacement", "vpNone") + ";");
  WriteLn(std::string("    BrowserHistory:=") +
          (rtl::SameText(object.GetAttributeText("BrowserHistory"), "False") ? "False" : "True") + ";");
  for (const TInlineParameter &parameter : Data().Parameters)
    WriteLn("    CurrentParameters.Define(" + PascalLiteral(parameter.Name) + "," +
            DefaultLiteral(parameter.DefaultValue) + "," + PascalLiteral(parameter.InOut) + ");");
  const std::string dataSource = object.GetAttributeValue("DataSource");
  if (!dataSource.empty()) {
    if (IsPlainIdentifier(dataSource))
      WriteLn("    DataSource :=" + dataSource + ";");
    else
      ReportGeneratorError("The data source \"" + dataSource + "\" of " + ClassName() + " is not a name");
  }
  WriteLn("End;");
}

void TFormBrowserCodeGenerator::WriteCreateFormControls(const TDesignNode &form) {
  WriteLn("Procedure " + Quoted(ClassName()) + ".CreateFormControls;");
  // The parts of the widgets placed on the form are made with the form's
  // controls, under their placed widget, as locals: the widget's own code
  // binds them by control identifier (else by name).
  const std::string design = DesignWithWidgetParts(Programme(), Data().Design);
  std::unique_ptr<TDesignNode> withParts;
  if (design != Data().Design) {
    try {
      withParts = ReadDesign(design, Unit()->GetName());
    } catch (const std::exception &) {
      withParts.reset();
    }
  }
  const TProgrammeProject *project = Programme() ? Programme()->GetProjectInfo() : nullptr;
  const std::vector<std::string> widgets = withParts && project ? ProjectWidgets(*project) : std::vector<std::string>();
  std::vector<const TDesignNode *> parts;
  if (withParts)
    ForEachDesignNode(*withParts, [&](const TDesignNode &node) {
      if (node.HasNameAndClass() && !node.IsDesigntimeOnly() && !IsControlPart(node) && IsWidgetPart(node, widgets))
        parts.push_back(&node);
    });
  WriteLocalDeclarations(form, parts);
  WriteLn("Begin");
  // The control library writes the statements from the stored design.
  if (const TDesignControls *controls = DesignControls()) {
    TDesignCreation creation;
    for (const auto &[className, unit] : Data().PackagedControlUnits)
      creation.OwnClasses.push_back(className);
    controls->WriteCreation(design, Unit()->GetName(), "    ", creation);
    for (const std::string &message : creation.Messages)
      ReportGeneratorError("The design of " + Unit()->GetName() + ": " + message);
    for (const std::string &line : creation.Lines)
      WriteLn(line);
    for (const TDesignNode *part : parts)
      if (const std::string id = part->GetControlID(); !id.empty())
        WriteLn("    " + Quoted(part->Name) + ".ControlID := " + PascalLiteral(id) + ";");
  }
  WriteLn("End;");
}

// Browser side of widgets

void TWidgetBrowserCodeGenerator::WriteImplementationSource() {
  const TDesignNode *root = FormObject();
  if (!root)
    return;
  const std::string className = ClassName();
  AddControlFields();
  AddMethod(className, "InitParts", 2, {}, fdOverride);
  WriteLn("Procedure " + Quoted(className) + ".InitParts;");
  WriteLocalDeclarations(*root);
  WriteLn("Begin");
  if (root->Children.size() == 1)
    ForEachDesignNode(*root->Children.front(), [&](const TDesignNode &node) {
      if (!node.HasNameAndClass() || node.IsDesigntimeOnly() || IsControlPart(node))
        return;
      const std::string id = node.GetControlID();
      WriteLn("    " + Quoted(node.Name) + " := " + Quoted(node.ClassName) + "(GetSubControlByID(" +
              PascalLiteral(id.empty() ? node.Name : id) + ",True));");
    });
  WriteEventBindings(*root, true, "    ");
  WriteLn("End;");
}

// Server side of designed documents

void TDisplayServerCodeGenerator::WriteDeclarationsSource() {
  if (!FormObject())
    return;
  const std::string className = ClassName();
  TFunctionHeader *create = AddMethod(className, "Create", 0, {}, fdOverride);
  AddParameter(create, "aHttpServer", 0, "THttpServer");
  AddParameter(create, "aDocumentName", 0, "String");
  AddParameter(create, "aTemplateFile", 0, "String");
  AddParameter(create, "Capabilities", 0, "String");
  AddMethod(className, "InitializeControls", 2, {}, fdOverride);
}

void TDisplayServerCodeGenerator::WriteImplementationSource() {
  const TDesignNode *form = FormObject();
  if (!form)
    return;
  const std::string f = Quoted(ClassName());
  WriteLn("Constructor " + f + ".Create(");
  WriteLn("aHttpServer : THttpServer; aDocumentName : String; aTemplateFile : String; Capabilities : String);");
  WriteLn("Begin");
  WriteLn("    Inherited Create(aHttpServer,aDocumentName,aTemplateFile, Capabilities);");
  WriteLn("    DocumentProcName := " + PascalLiteral(ClassName()) + ";");
  WriteLn("    Try");
  WriteLn("        Load(TemplateFile);");
  WriteLn("    Except");
  WriteLn("    End;");
  WriteLn("End;");
  WriteLn("");
  WriteLn("Type ___=Pointer;");
  WriteLn("Procedure " + f + ".InitializeControls;");
  WriteLn("Begin");
  ForEachDesignNode(*form, [&](const TDesignNode &node) {
    if (node.HasNameAndClass() && !node.IsLocal() && !IsControlPart(node))
      WriteLn("___(" + Quoted(node.Name) + ") := GetControlByName(" + PascalLiteral(node.Name) + ");");
  });
  WriteAssignments(*form);
  WriteLn("End;");
  WriteLn("");
}

void TDisplayServerCodeGenerator::WriteAssignments(const TDesignNode &node) {
  std::vector<std::string> written;
  for (const char *name : ServerEventNames) {
    WriteControlProperty(node, name);
    written.emplace_back(name);
  }
  // A widget's events its code marks ['ServerSide'] are the code
  // designer's registrations for its class, which the widget makes only
  // once its code is compiled (a control of it placed or read in this
  // process); the code designer wrote the handler of such an event into
  // the server's code, so the class holding the handler is the lasting
  // mark, whatever this process compiled. Other classes: the registered
  // names. A name registered twice, or under a name of the table, is
  // assigned once.
  const TProgrammeProject *project = Programme() ? Programme()->GetProjectInfo() : nullptr;
  const bool widget = node.Parent && project && IsOneOf(ProjectWidgets(*project), node.ClassName);
  const auto assign = [&](const std::string &event) {
    if (IsOneOf(written, event))
      return;
    WriteControlProperty(node, event);
    written.push_back(event);
  };
  if (widget) {
    for (const std::string &event : node.Events)
      if (const std::string handler = node.GetAttributeText(event);
          !handler.empty() && HasMethod(ClassName(), handler))
        assign(event);
  } else if (!node.ClassName.empty()) {
    for (const auto &[className, event] : Data().RegisteredServerEvents)
      if (rtl::SameText(className, node.ClassName))
        assign(event);
  }
  for (const auto &child : node.Children)
    WriteAssignments(*child);
}

void TDisplayServerCodeGenerator::WriteControlProperty(const TDesignNode &node, std::string_view name) {
  const std::string value = node.GetAttributeText(name);
  if (value.empty())
    return;
  if (!IsPlainIdentifier(value)) {
    ReportGeneratorError("The value \"" + value + "\" of " + node.Name + "." + std::string(name) +
                         " is not a method name");
    return;
  }
  WriteLn(Quoted(node.Name) + "." + std::string(name) + " := " + Quoted(value) + ";");
}

void TDocumentServerCodeGenerator::WriteControlProperty(const TDesignNode &node, std::string_view name) {
  const std::string value = node.GetAttributeText(name);
  if (value.empty())
    return;
  if (!IsPlainIdentifier(value)) {
    ReportGeneratorError("The value \"" + value + "\" of " + node.Name + "." + std::string(name) +
                         " is not a method name");
    return;
  }
  if (!node.Parent)
    WriteLn(std::string(name) + " := " + Quoted(value) + ";");
  else if (IsBand(node))
    WriteLn("SystemControlsSTD.Band(Bands[" + BandKind(node.Name) + "])." + std::string(name) + " := " +
            Quoted(value) + ";");
  else
    TDisplayServerCodeGenerator::WriteControlProperty(node, name);
}

std::vector<std::pair<std::string, std::string>> TDocumentServerCodeGenerator::CalculatedControls() const {
  std::vector<std::pair<std::string, std::string>> result;
  if (Data().DataFields.empty())
    return result;
  for (const auto &[control, field] : Data().BoundControls) {
    bool plain = false;
    for (const auto &[name, database] : Data().DataFields)
      if (field == name)
        plain = true;
    if (plain || field.empty() || field[0] != '=')
      continue;
    const std::string expression = field.substr(1);
    // The last function of the SQL library met decides whether the
    // expression aggregates rows.
    bool aggregate = false;
    for (size_t i = 0; i < expression.size();) {
      if (std::isalpha(static_cast<unsigned char>(expression[i])) || expression[i] == '_') {
        size_t end = i;
        while (end < expression.size() &&
               (std::isalnum(static_cast<unsigned char>(expression[end])) || expression[end] == '_'))
          ++end;
        const std::string word = expression.substr(i, end - i);
        for (const char *name : {"Sum", "Avg", "Min", "Max", "Count", "StDev", "Var"})
          if (rtl::SameText(word, name))
            aggregate = true;
        for (const char *name : {"No", "GetDate", "CCur", "GenerateGUID", "GenerateGUIDEx"})
          if (rtl::SameText(word, name))
            aggregate = false;
        i = end;
      } else if (expression[i] == '\'') {
        const size_t close = expression.find('\'', i + 1);
        i = close == std::string::npos ? expression.size() : close + 1;
      } else {
        ++i;
      }
    }
    if (!aggregate)
      result.emplace_back(control, expression);
  }
  return result;
}

void TDocumentServerCodeGenerator::WriteDeclarationsSource() {
  if (!FormObject())
    return;
  TDisplayServerCodeGenerator::WriteDeclarationsSource();
  AddControlFields();
  const std::string className = ClassName();
  AddParameter(AddMethod(className, "SetGroupingInfo", 2, {}, fdOverride), "Band", 0, "TAbstractWebBand");
  AddParameter(AddMethod(className, "RecalculateExpressions", 2, {}, fdOverride), "BandType", 0, "TBandType");
  for (const auto &[name, database] : Data().DataFields)
    if (TFunctionHeader *accessor = AddMethod(className, name, 3, "TAnyDBField", 0))
      {
        if (TCodeEntityStrings *attributes = accessor->GetAttributes())
          attributes->Add("DBField=true");
      }
  AddMethod(className, "SetupDefaultParameters", 2, {}, fdOverride);
  if (!IsReport())
    AddParameter(AddMethod(className, "InsertOutParametersIntoHTML", 2, {}, fdOverride), "Canvas", 0,
                 "THTMLCanvas");
  AddParameter(AddMethod(className, "BindParameters", 2, {}, fdOverride), "BandType", 0, "TBandType");
  for (const TInlineParameter &parameter : Data().Parameters) {
    if (parameter.Kind == 0)
      continue;
    if (TFunctionHeader *getter = AddMethod(className, "GetProperty_" + parameter.Name, 3, "String", 0))
      getter->SetVisibility(1);
    if (!IsIn(parameter)) {
      TFunctionHeader *setter = AddMethod(className, "SetProperty_" + parameter.Name, 2, {}, 0);
      AddParameter(setter, "V", 0, "String");
      if (setter)
        setter->SetVisibility(1);
    }
  }
  for (const TInlineParameter &parameter : Data().Parameters)
    if (parameter.Kind != 0)
      AddProperty(className, parameter.Name, "String", "GetProperty_" + parameter.Name,
                  IsIn(parameter) ? std::string() : "SetProperty_" + parameter.Name);
  WriteLn("Procedure " + Quoted("Register" + Unit()->GetName()) + ";");
}

void TDocumentServerCodeGenerator::WriteImplementationSource() {
  const TDesignNode *form = FormObject();
  if (!form)
    return;
  TDisplayServerCodeGenerator::WriteImplementationSource();
  const std::string f = Quoted(ClassName());
  WriteLn("Procedure " + f + ".SetGroupingInfo(Band : TAbstractWebBand);");
  WriteLn("Begin");
  bool grouped = false;
  for (const TInlineGroup &group : Data().Groups)
    grouped = grouped || !group.GroupID.empty();
  if (grouped) {
    WriteLn("    Case Band.Kind of");
    for (int n = 9; n >= 0; --n) {
      const TInlineGroup &group = Data().Groups[size_t(n)];
      if (group.GroupID.empty())
        continue;
      const std::string level = std::to_string(n);
      const char *keep = group.KeepTogether == 1   ? "gktWholeGroup"
                         : group.KeepTogether == 2 ? "gktHearWithFirstBand"
                                                   : "gktNone";
      WriteLn("       btGroupHeader" + level + ",");
      WriteLn("       btGroupFooter" + level + " : Begin Band.GroupID           := " + PascalLiteral(group.GroupID) +
              "; Band.SortOrder         := '" + (group.Descending ? "DESC" : "ASC") +
              "'; If Band.Kind = btGroupHeader" + level + " Then    Band.GroupKeepTogether := " + keep + "; End;");
    }
    WriteLn("    End;");
  }
  WriteLn("End;");
  WriteLn("");
  for (size_t i = 0; i < Data().DataFields.size(); ++i) {
    const auto &[name, database] = Data().DataFields[i];
    WriteLn("Function " + f + "." + Quoted(name) + " : TAnyDBField;");
    WriteLn("Begin");
    WriteLn("    Result := GetDBField(" + std::to_string(i) + "," + PascalLiteral(database) + ");");
    WriteLn("End;");
    WriteLn("");
  }
  for (const TInlineParameter &parameter : Data().Parameters) {
    if (parameter.Kind == 0)
      continue;
    WriteLn("Function " + f + "." + Quoted("GetProperty_" + parameter.Name) + " : String;");
    WriteLn("Begin");
    WriteLn("    Result := GetParameterValueByName(" + PascalLiteral(parameter.Name) + ");");
    WriteLn("End;");
    if (!IsIn(parameter)) {
      WriteLn("Procedure " + f + "." + Quoted("SetProperty_" + parameter.Name) + "(V : String);");
      WriteLn("Begin");
      WriteLn("    HTTPServer.Request.SetURLParameterValue(" + PascalLiteral(parameter.Name) + ",V);");
      WriteLn("End;");
    }
  }
  WriteLn("Procedure " + f + ".SetupDefaultParameters;");
  WriteLn("Begin");
  for (const TInlineParameter &parameter : Data().Parameters)
    if (!IsOut(parameter))
      WriteLn("    DefaultParameters.Add(" + PascalLiteral(parameter.Name + "=" + parameter.DefaultValue) + ");");
  WriteLn("End;");
  if (!IsReport()) {
    WriteLn("Procedure " + f + ".InsertOutParametersIntoHTML(Canvas : THTMLCanvas);");
    WriteLn("Begin");
    WriteLn("    Canvas.WritelnString('<div>');");
    WriteLn("    Inherited InsertOutParametersIntoHTML(Canvas);");
    // The instance name (which a request may give) and the value go
    // through the HTML escaping; the parameter's name is checked to be a
    // plain identifier when the parameter is declared.
    for (const TInlineParameter &parameter : Data().Parameters)
      if (parameter.Kind != 0 && !IsIn(parameter))
        WriteLn("    Canvas.WritelnString('<input id=\"' + HTMLEncode(InstanceName) + " +
                PascalLiteral("_PM" + parameter.Name) + " + '\" type=\"hidden\" value=\"' + HTMLEncode(" +
                Quoted(parameter.Name) + ") + '\"/>');");
    WriteLn("    Canvas.WritelnString('</div>');");
    WriteLn("End;");
  }
  WriteLn("Procedure " + f + ".BindParameters(BandType : TBandType);");
  WriteLn("Var");
  WriteLn("    I     : Integer;");
  WriteLn("    S     : String;");
  WriteLn("    Param : TAnyDBParameter;");
  WriteLn("Begin");
  WriteLn("    For I := 0 to BandRecordSets[BandType].ParamCount - 1 Do");
  WriteLn("    Begin");
  WriteLn("        Param := BandRecordSets[BandType].ParamByName(BandRecordSets[BandType].ParamName(I));");
  WriteLn("        S     := RemoveQuoteMark(Param.Name);");
  for (const TInlineParameter &parameter : Data().Parameters)
    if (parameter.Kind != 0 && !IsOut(parameter))
      WriteLn("        If StringsEqual(S," + PascalLiteral(parameter.Name) + ") Then Param.AsString :=ChangeEncoding(" +
              Quoted(parameter.Name) +
              ",BrowserCharSetToDatabaseCharSet(Catalog.VappBrowserCharSet),GetDBCharSet) Else");
  WriteLn("    End;");
  WriteLn("End;");
  WriteLn("Procedure " + f + ".RecalculateExpressions(BandType : TBandType);");
  WriteLn("Begin");
  for (const auto &[control, expression] : CalculatedControls()) {
    if (!IsPlainExpression(expression)) {
      ReportGeneratorError("The expression \"" + expression + "\" of " + control + " is not an expression");
      continue;
    }
    WriteLn("         Try " + Quoted(control) + ".Value := " + expression + ";");
    WriteLn("         Except " + Quoted(control) + ".Value := '#Error'; End;");
  }
  WriteLn("End;");
  WriteLn("");
  WriteLn("Procedure " + Quoted("Register" + Unit()->GetName()) + ";");
  WriteLn("Begin");
  if (!form->ClassName.empty())
    WriteLn("         Catalog.RegisterDocClass(" + PascalLiteral(ClassName()) + ", " + f + ", " +
            (IsReport() ? "True" : "False") + ");");
  WriteLn("End;");
}

// Server side of widgets

void TWidgetServerCodeGenerator::WriteDeclarationsSource() {
  if (!FormObject())
    return;
  const std::string className = ClassName();
  AddControlFields();
  AddMethod(className, "InitializeParts", 2, {}, fdOverride);
  if (!HasMethod(className, "InitFromTemplate")) {
    AddParameter(AddMethod(className, "InitFromTemplate", 2, {}, fdOverride), "Template", 0, "TWebControl");
    FAddedInitFromTemplate = true;
  }
}

void TWidgetServerCodeGenerator::WriteImplementationSource() {
  const TDesignNode *root = FormObject();
  if (!root)
    return;
  const std::string w = Quoted(ClassName());
  WriteLn("Procedure " + w + ".InitializeParts;");
  WriteLn("Begin");
  if (root->Children.size() == 1) {
    // The frame itself is a part too: user code reaches the widget's
    // controls through it.
    const auto bind = [&](const TDesignNode &node) {
      if (!node.HasNameAndClass() || node.IsLocal() || IsControlPart(node))
        return;
      const std::string id = node.GetControlID();
      WriteLn(Quoted(node.Name) + " := " + Quoted(node.ClassName) + "(GetPartByID(" +
              PascalLiteral(id.empty() ? node.Name : id) + "));");
    };
    bind(*root->Children.front());
    ForEachDesignNode(*root->Children.front(), bind);
  }
  WriteAssignments(*root);
  WriteLn("End;");
  WriteLn("");
  if (FAddedInitFromTemplate) {
    // A copy made for a request takes from its template the values the
    // description gave the properties the widget's class publishes (the
    // ones its design-time code declares): the run time copies only its
    // own.
    WriteLn("Procedure " + w + ".InitFromTemplate(Template : TWebControl);");
    WriteLn("Begin");
    WriteLn("    Inherited InitFromTemplate(Template);");
    for (const std::string &name : TemplateCopyProperties())
      WriteLn("        " + Quoted(name) + " := " + w + "(Template)." + Quoted(name) + ";");
    WriteLn("End;");
    WriteLn("");
  }
}

namespace {

// Whether the type name names a procedural type of the unit or of another
// unit of the programme (an event's type).
bool IsProceduralTypeName(const TProgramme *programme, const TUnit *unit, std::string_view name) {
  const auto procedural = [&](const TUnit *owner) {
    const TBlock *block = owner ? owner->GetBlock() : nullptr;
    const TNamedEntityList *types = block ? block->GetTypes() : nullptr;
    const TAbstractCodeEntity *found = types ? types->FindByName(name) : nullptr;
    return found && found->GetEntityKind() == TEntityKind::FunctionType;
  };
  if (procedural(unit))
    return true;
  const TNamedEntityList *units = programme ? programme->GetUnits() : nullptr;
  for (int32_t i = 0; i < EntityListCount(units); ++i)
    if (const auto *other = EntityAs<TUnit>(units->GetItem(i)); other && other != unit && procedural(other))
      return true;
  return false;
}

} // namespace

std::vector<std::string> TWidgetServerCodeGenerator::TemplateCopyProperties() const {
  std::vector<std::string> names;
  const TClassDeclaration *type = FindClass(ClassName());
  const TNamedEntityList *properties = type ? type->GetProperties() : nullptr;
  for (int32_t i = 0; i < EntityListCount(properties); ++i) {
    const auto *property = EntityAs<TProperty>(properties->GetItem(i));
    // Published, and one that can be set: the reader gave the template its
    // value through the same published writer. Not an event: the reader
    // gives none, and a handler the template held would be another
    // document's; the document connects its handlers on each copy.
    const TReference *typeName = property ? property->GetTypeReference() : nullptr;
    if (property && property->GetVisibility() == 2 && !property->HasParameters() && property->GetEffectiveWriter() &&
        IsPlainIdentifier(property->GetName()) &&
        !(typeName && IsProceduralTypeName(Programme(), Unit(), typeName->GetName())))
      names.push_back(property->GetName());
  }
  return names;
}

void TWidgetServerCodeGenerator::WriteInitializationSource() {
  if (!FormObject())
    return;
  WriteLn("Begin");
  WriteLn("    WebControlFactory.RegisterWebControl(" + ClassName() + ", [ccForm])");
  WriteLn("End;");
}

} // namespace bravel::compiler::codegen
