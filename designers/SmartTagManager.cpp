// The smart-tag manager: web-action definitions from compiled units, their
// storage in the user configuration, and the calls of them in statements.
#include "designers/SmartTagManager.h"

#include "compiler/model/BlockEntities.h"
#include "compiler/model/ClassEntities.h"
#include "compiler/model/CodeEntityList.h"
#include "compiler/model/CodeEntityStrings.h"
#include "compiler/model/ContainerEntities.h"
#include "compiler/model/ExpressionEntities.h"
#include "compiler/model/StatementEntities.h"
#include "compiler/model/UnitEntities.h"
#include "controls/SubForm.h"
#include "project/ProjectManager.h"
#include "controls/WebControl.h"
#include "designers/SmartTags.h"
#include "foundation/Folders.h"
#include "foundation/XMLIniFile.h"
#include "platform/component/Component.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItem.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace bravel::designers {

namespace model = compiler::model;

// ---- the editors ----

void TSmartTagEditor::Assign(const TSmartTagEditor &source) {
  // Only the range is shared by all editors. The derived versions call this first, so a source of
  // another kind still hands over its range.
  StartPos = source.StartPos;
  EndPos = source.EndPos;
}

// Each derived editor overrides this to create its own type; a copy made here would lose the
// derived fields.
std::unique_ptr<TSmartTagEditor> TSmartTagEditor::Clone() const {
  auto copy = std::make_unique<TSmartTagEditor>();
  copy->Assign(*this);
  return copy;
}

// Takes the colour only from another colour editor; any other source leaves Color as it was.
void TSmartTagColorEditor::Assign(const TSmartTagEditor &source) {
  TSmartTagEditor::Assign(source);
  if (auto *colour = dynamic_cast<const TSmartTagColorEditor *>(&source))
    Color = colour->Color;
}

// The lowest byte of Color is printed first and the third byte last: 0xFF8000 gives "#0080FF".
// Bits above the third byte are dropped.
std::string TSmartTagColorEditor::GetDisplayText() const {
  // Room for "#", six digits and the closing zero; the masks below keep each part to two digits.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", unsigned(Color & 0xFF), unsigned((Color >> 8) & 0xFF),
                unsigned((Color >> 16) & 0xFF));
  return text;
}

std::unique_ptr<TSmartTagEditor> TSmartTagColorEditor::Clone() const {
  auto copy = std::make_unique<TSmartTagColorEditor>();
  copy->Assign(*this);
  return copy;
}

void TSmartTagActionEditor::Assign(const TSmartTagEditor &source) {
  TSmartTagEditor::Assign(source);
  auto *action = dynamic_cast<const TSmartTagActionEditor *>(&source);
  if (!action)
    return;
  // Sets the field directly. SetActionName on a temporary editor would look up the definition and
  // call Assign again.
  FActionName = action->FActionName;
  UnitIdentifier = action->UnitIdentifier;
  Description = action->Description;
  Params = action->Params;
  CodeClass = action->CodeClass;
  Language = action->Language;
  Temporary = action->Temporary;
  DisplayValue = action->DisplayValue;
  Visible = action->Visible;
  Category = action->Category;
  AutoSynchronize = action->AutoSynchronize;
}

std::unique_ptr<TSmartTagEditor> TSmartTagActionEditor::Clone() const {
  auto copy = std::make_unique<TSmartTagActionEditor>();
  copy->Assign(*this);
  return copy;
}

// Renames a definition plainly, but on a temporary editor, which stands for a call in a statement,
// also exchanges the contents for those of the newly named action.
void TSmartTagActionEditor::SetActionName(const std::string &name) {
  if (name == FActionName)
    return;
  if (!Temporary) {
    FActionName = name;
    return;
  }
  // Asks for the manager without creating one; without a manager the name counts as unknown. The
  // search is limited to the editor's own code class.
  TSmartTagActionEditor *definition =
      SmartTagManagerIfAny() ? SmartTagManagerIfAny()->FindActionFor(name, CodeClassBit(CodeClass)) : nullptr;
  if (definition) {
    // Assign overwrites the range, the language and Temporary with the definition's, but these
    // belong to the call. They are saved here and put back after it.
    const TSmartTagPoint start = StartPos, end = EndPos;
    const int language = Language;
    Assign(*definition);
    Temporary = true;
    StartPos = start, EndPos = end, Language = language;
  } else {
    // The parameters belonged to the former action and say nothing about an unknown one.
    Params.clear();
  }
  // The lookup ignores case, so this keeps the spelling the caller gave: "openform" may find
  // "OpenForm" and still stays "openform".
  FActionName = name;
}

// ---- parameter editors ----

namespace {

// Appends the names of the project's items of one kind. Without a project manager or an open
// project the list stays as it was.
void AddItemNames(int kind, std::vector<std::string> &values) {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *project = manager ? manager->GetProject() : nullptr;
  if (!project)
    return;
  const project::TBRItemList &list = project->ItemList(kind);
  for (int i = 0; i < list.Count(); ++i)
    values.push_back(list.GetItem(i)->GetName());
}

// Offers the project items of the kind fixed at construction; the component passed as context
// plays no part.
class TItemListParamEditor : public TSmartTagActionParamEditor {
public:
  TItemListParamEditor(std::string name, int kind) : TSmartTagActionParamEditor(std::move(name)), FKind(kind) {}
  void FillValues(const component::TComponent *, std::vector<std::string> &values) const override {
    AddItemNames(FKind, values);
  }

private:
  int FKind;
};

// Offers the web controls that the context lists directly as its components. Components of another
// type are skipped, and no context gives no names.
class TControlParamEditor : public TSmartTagActionParamEditor {
public:
  using TSmartTagActionParamEditor::TSmartTagActionParamEditor;
  void FillValues(const component::TComponent *context, std::vector<std::string> &values) const override {
    if (!context)
      return;
    for (int i = 0; i < context->ComponentCount(); ++i)
      if (auto *control = dynamic_cast<const controls::TWebControl *>(context->Components(i)))
        values.push_back(control->Name());
  }
};

// Offers the form itself, its sub-forms as "form:subform" and four fixed targets. A form Main with
// sub-forms Right and Left gives Main, Main:Left, Main:Right, Blank, None, Top, Float; without a
// context only the fixed four remain.
class TFormTargetParamEditor : public TSmartTagActionParamEditor {
public:
  using TSmartTagActionParamEditor::TSmartTagActionParamEditor;
  void FillValues(const component::TComponent *context, std::vector<std::string> &values) const override {
    std::vector<std::string> targets;
    if (context) {
      targets.push_back(context->Name());
      std::vector<std::string> subForms;
      for (int i = 0; i < context->ComponentCount(); ++i)
        if (auto *sub = dynamic_cast<const controls::TWebSubForm *>(context->Components(i)))
          subForms.push_back(context->Name() + ":" + sub->Name());
      // Sorts the sub-forms alone so that the form stays in front. FillParameterValues sorts the
      // whole list again, so this order reaches only those who call FillValues directly.
      std::sort(subForms.begin(), subForms.end());
      targets.insert(targets.end(), subForms.begin(), subForms.end());
    }
    for (const char *fixed : {"Blank", "None", "Top", "Float"})
      targets.push_back(fixed);
    values.insert(values.end(), targets.begin(), targets.end());
  }
};

// Marks its parameter as holding a list within its value; ProcessCall then splits that value into
// SubItems.
class TWebMethodOpenParametersEditor : public TSmartTagActionParamEditor {
public:
  using TSmartTagActionParamEditor::TSmartTagActionParamEditor;
  bool HasSubItems() const override { return true; }
};

} // namespace

// ---- the manager ----

TSmartTagManager::TSmartTagManager() {
  // Files an editor under its own name; a second one of that name would replace the first.
  // std::move is only a cast here: the pointer is taken by the assignment, after the key has been
  // read from the editor.
  auto add = [this](std::unique_ptr<TSmartTagActionParamEditor> editor) {
    FParamEditors[editor->Name] = std::move(editor);
  };
  // These names are what a definition's EditorName refers to, so renaming one cuts off the
  // definitions that use it, stored ones included.
  for (const char *name : {"FormRef", "FormName"})
    add(std::make_unique<TItemListParamEditor>(name, project::ikForm));
  add(std::make_unique<TItemListParamEditor>("ReportName", project::ikReport));
  add(std::make_unique<TItemListParamEditor>("Query", project::ikQuery));
  for (const char *name : {"WebServiceName", "WebMethodName"})
    add(std::make_unique<TItemListParamEditor>(name, project::ikWebMethod));
  add(std::make_unique<TControlParamEditor>("ControlName"));
  add(std::make_unique<TFormTargetParamEditor>("FormTarget"));
  add(std::make_unique<TWebMethodOpenParametersEditor>("OpenParameters"));
}

TSmartTagManager::~TSmartTagManager() = default;

namespace {

// Holds the count; each action has a section below it and each parameter one below that, as in
// "WebActions\Action0\Param0". Load and Save must build these paths alike.
constexpr const char *StoreSection = "WebActions";

// Lists are stored as their lines joined by a line feed.
std::string JoinLines(const std::vector<std::string> &lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i)
    text += (i ? "\n" : "") + lines[i];
  return text;
}

// Undoes JoinLines: "a\nb" gives a and b, and blank lines in between are kept. A final line feed
// starts no further line, so "a\n" gives just a, and an empty text gives no lines.
std::vector<std::string> SplitLines(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

} // namespace

// Replaces all definitions with the stored ones. A missing entry falls back to the default given
// with its read, so a partly filled section still loads.
void TSmartTagManager::Load(foundation::TBRMemIniStream &ini) {
  FActions.clear();
  try {
    const int count = ini.ReadInteger(StoreSection, "Count", 0);
    // The bound keeps a damaged count from running the loop for billions of rounds; the parameter
    // count below is bounded likewise.
    for (int i = 0; i < count && i < 100000; ++i) {
      const std::string section = std::string(StoreSection) + "\\Action" + std::to_string(i);
      auto action = std::make_unique<TSmartTagActionEditor>();
      action->SetActionName(ini.ReadString(section, "ActionName", ""));
      // An action without a name could not be found by a call; this also passes over numbers whose
      // section is missing.
      if (action->ActionName().empty())
        continue;
      action->UnitIdentifier = ini.ReadString(section, "UnitIdentifier", "");
      action->Description = ini.ReadString(section, "Description", "");
      // Any stored value but 1 reads as browser code.
      action->CodeClass = ini.ReadInteger(section, "CodeClass", 0) == 1 ? mcServerCode : mcBrowserCode;
      // Brings a value outside the range to its nearest end, so 7 becomes 3. AutoSynchronize is
      // clamped before its cast for the same purpose, with 2 as its upper end.
      action->Language = std::clamp(ini.ReadInteger(section, "Language", 0), 0, 3);
      action->DisplayValue = ini.ReadString(section, "DisplayValue", "");
      action->Visible = ini.ReadBool(section, "Visible", true);
      action->Category = ini.ReadString(section, "Category", "");
      action->AutoSynchronize = TAutoSynchronizeStyle(std::clamp(ini.ReadInteger(section, "AutoSynchronize", 0), 0, 2));
      const int params = ini.ReadInteger(section, "ParamCount", 0);
      for (int j = 0; j < params && j < 1000; ++j) {
        const std::string key = section + "\\Param" + std::to_string(j);
        TSmartTagActionEditorParam param;
        param.ParamName = ini.ReadString(key, "ParamName", "");
        param.ParamType = ini.ReadString(key, "ParamType", "String");
        param.DisplayValue = ini.ReadString(key, "DisplayValue", "");
        param.DefaultValue = ini.ReadString(key, "DefaultValue", "");
        param.Description = ini.ReadString(key, "Description", "");
        param.ParamInout = ini.ReadString(key, "ParamInout", "In");
        param.ParamValues = SplitLines(ini.ReadString(key, "ParamValues", ""));
        param.SubItems = SplitLines(ini.ReadString(key, "SubItems", ""));
        param.EditorName = ini.ReadString(key, "EditorName", "");
        param.HasSubItems = ini.ReadBool(key, "HasSubItems", false);
        action->Params.push_back(std::move(param));
      }
      FActions.push_back(std::move(action));
    }
  } catch (const std::exception &) {
    // An error halfway drops what was read so far, so that a partial list is not taken for the
    // whole.
    FActions.clear();
  }
}

void TSmartTagManager::Save(foundation::TBRMemIniStream &ini) const {
  rtl::TStringList old;
  // The old sections go first. If five actions were stored and three remain, Action3 and Action4
  // would otherwise stay in the file.
  ini.ReadSubSections(StoreSection, old, true);
  for (int i = 0; i < old.Count(); ++i)
    ini.EraseSection(std::string(StoreSection) + "\\" + old[i]);
  ini.EraseSection(StoreSection);
  ini.WriteInteger(StoreSection, "Count", int32_t(FActions.size()));
  // Numbers the sections from 0 without gaps, as Load counts them.
  for (size_t i = 0; i < FActions.size(); ++i) {
    const TSmartTagActionEditor &action = *FActions[i];
    const std::string section = std::string(StoreSection) + "\\Action" + std::to_string(i);
    ini.WriteString(section, "ActionName", action.ActionName());
    ini.WriteString(section, "UnitIdentifier", action.UnitIdentifier);
    ini.WriteString(section, "Description", action.Description);
    ini.WriteInteger(section, "CodeClass", action.CodeClass);
    ini.WriteInteger(section, "Language", action.Language);
    ini.WriteString(section, "DisplayValue", action.DisplayValue);
    ini.WriteBool(section, "Visible", action.Visible);
    ini.WriteString(section, "Category", action.Category);
    ini.WriteInteger(section, "AutoSynchronize", int32_t(action.AutoSynchronize));
    ini.WriteInteger(section, "ParamCount", int32_t(action.Params.size()));
    for (size_t j = 0; j < action.Params.size(); ++j) {
      const TSmartTagActionEditorParam &param = action.Params[j];
      const std::string key = section + "\\Param" + std::to_string(j);
      ini.WriteString(key, "ParamName", param.ParamName);
      ini.WriteString(key, "ParamType", param.ParamType);
      ini.WriteString(key, "DisplayValue", param.DisplayValue);
      ini.WriteString(key, "DefaultValue", param.DefaultValue);
      ini.WriteString(key, "Description", param.Description);
      ini.WriteString(key, "ParamInout", param.ParamInout);
      ini.WriteString(key, "ParamValues", JoinLines(param.ParamValues));
      ini.WriteString(key, "SubItems", JoinLines(param.SubItems));
      ini.WriteString(key, "EditorName", param.EditorName);
      ini.WriteBool(key, "HasSubItems", param.HasSubItems);
    }
  }
}

// Searches from the newest definition to the oldest, ignoring case in names. Without params the
// newest match wins. With params the parameter count and names must agree too; if none agrees, the
// oldest match by name is returned. With matches at 1, 4 and 6, a search without params gives 6
// and one with unfitting params gives 1. The manager keeps ownership of the result.
TSmartTagActionEditor *TSmartTagManager::FindActionFor(const std::string &name, uint8_t codeClasses,
                                                       const std::vector<TSmartTagActionEditorParam> *params) const {
  TSmartTagActionEditor *earliest = nullptr;
  for (auto it = FActions.rbegin(); it != FActions.rend(); ++it) {
    TSmartTagActionEditor *action = it->get();
    // codeClasses is a set of bits, so one search can cover several code classes.
    if (!(codeClasses & CodeClassBit(action->CodeClass)) || !rtl::SameText(action->ActionName(), name))
      continue;
    if (!params)
      return action;
    // Overwritten on each match while walking backwards, so it ends up as the oldest one.
    earliest = action;
    if (action->Params.size() != params->size())
      continue;
    bool same = true;
    for (size_t i = 0; i < params->size() && same; ++i)
      same = rtl::SameText(action->Params[i].ParamName, (*params)[i].ParamName);
    if (same)
      return action;
  }
  return earliest;
}

// The editor remains the manager's; an unknown name gives nullptr, which FillParameterValues takes
// as a parameter without an editor.
TSmartTagActionParamEditor *TSmartTagManager::FindParamEditor(const std::string &name) const {
  auto found = FParamEditors.find(name);
  return found == FParamEditors.end() ? nullptr : found->second.get();
}

void TSmartTagManager::RemoveUnitActions(TBravelCodeClass codeClass, const std::string &unitName) {
  // Runs backwards so that an erase moves only elements already visited. The test comes before the
  // decrement, so the unsigned index stops at 0 instead of wrapping round. A unit of the same name
  // in the other code class keeps its definitions.
  for (size_t i = FActions.size(); i-- > 0;)
    if (FActions[i]->CodeClass == codeClass && rtl::SameText(FActions[i]->UnitIdentifier, unitName))
      FActions.erase(FActions.begin() + std::ptrdiff_t(i));
}

namespace {

// Collects the entries that are of type T, in list order, and leaves out the others. The pointers
// still belong to the model and are valid only as long as it is.
template <class T> std::vector<T *> ItemsOf(const model::TAbstractCodeEntityList *list) {
  std::vector<T *> items;
  for (int32_t i = 0; i < model::EntityListCount(list); ++i)
    if (auto *item = model::EntityAs<T>(list->GetItem(i)))
      items.push_back(item);
  return items;
}

std::string Trimmed(const std::string &text) { return rtl::Trim(text); }

// A default value as source text: a literal or a name; other forms are
// left out.
std::string PrintedValue(const model::TExpression *expression, int language) {
  if (!expression)
    return {};
  const model::TReference *reference = expression->GetSingleReference();
  // A qualified name or a call is more than one part and gives an empty text.
  if (!reference || reference->HasPrevious() || reference->GetNext())
    return {};
  const uint32_t token = (reference->GetFlags() & model::TReference::TokenKindMask) >> model::TReference::TokenKindShift;
  std::string text = reference->GetName();
  // The model holds a string without its quotes, so they are added again and the contents escaped
  // by the rules of the language.
  if (token == model::TReference::TokenString) {
    const char quote = QuoteChar(language);
    text = quote + EscapeText(text, language) + quote;
  }
  // The sign is held by the expression, not by the literal: -5 arrives as 5 with a unary minus.
  if (expression->GetUnaryOperator() == model::TExpression::UnaryMinus)
    text = "-" + text;
  return text;
}

// The attribute lines of a header named name (any case, trimmed), as their
// trimmed values.
std::vector<std::string> AttributeValues(const model::TFunctionHeader &header, const std::string &name) {
  // Each matching line gives one value, in order, so a header can carry a WAParam line for every
  // parameter. Lines without "=" are passed over, and only the first "=" divides, so a value may
  // contain more of them.
  std::vector<std::string> values;
  const model::TCodeEntityStrings *lines = header.GetAttributes();
  const int32_t count = lines ? lines->GetCount() : 0;
  for (int32_t i = 0; i < count; ++i) {
    const std::string line = lines->GetLine(i);
    const size_t equals = line.find('=');
    if (equals == std::string::npos || !rtl::SameText(Trimmed(line.substr(0, equals)), name))
      continue;
    values.push_back(Trimmed(line.substr(equals + 1)));
  }
  return values;
}

// Reads entries such as "name=Mode;values=a,b;editor=Query" and applies them to the parameter of
// that name. Keys ignore case and a repeated key keeps its last value. Without a name, or with one
// the action does not have, nothing changes.
void ReadWAParam(const std::string &value, TSmartTagActionEditor &definition) {
  std::map<std::string, std::string> entries;
  size_t start = 0;
  // Ends because start moves past the size after the last entry. An empty entry, as after a
  // closing semicolon, has no "=" and is skipped.
  while (start <= value.size()) {
    size_t end = value.find(';', start);
    if (end == std::string::npos)
      end = value.size();
    const std::string entry = value.substr(start, end - start);
    const size_t equals = entry.find('=');
    if (equals != std::string::npos)
      entries[rtl::LowerCase(Trimmed(entry.substr(0, equals)))] = Trimmed(entry.substr(equals + 1));
    start = end + 1;
  }
  auto name = entries.find("name");
  if (name == entries.end())
    return;
  for (TSmartTagActionEditorParam &param : definition.Params) {
    if (!rtl::SameText(param.ParamName, name->second))
      continue;
    if (auto found = entries.find("displayvalue"); found != entries.end())
      param.DisplayValue = found->second;
    if (auto found = entries.find("values"); found != entries.end()) {
      // The values form a comma-separated list of their own; they cannot contain a semicolon,
      // which has already ended the entry.
      rtl::TStringList values;
      values.SetCommaText(found->second);
      param.ParamValues.clear();
      for (int i = 0; i < values.Count(); ++i)
        param.ParamValues.push_back(values[i]);
    }
    if (auto found = entries.find("editor"); found != entries.end())
      param.EditorName = found->second;
    return;
  }
}

// Divides the documentation comment between the action and its parameters. "Opens a form", "@param
// Name the form", "to open" gives the action "Opens a form" and the parameter Name "the form" and
// "to open" on two lines. Ordinary comments are ignored.
void ReadDescription(const model::TFunctionHeader &header, TSmartTagActionEditor &definition) {
  const model::TDescription *description = header.GetDescription();
  if (!description || !description->IsDocumentation())
    return;
  const std::string text = description->GetCleanText();
  TSmartTagActionEditorParam *named = nullptr;
  for (std::string line : SplitLines(text)) {
    // SplitLines cuts at the line feed only, so a carriage return before it is still on the line.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    const size_t tag = line.find("@param");
    if (tag == std::string::npos) {
      std::string &target = named ? named->Description : definition.Description;
      // The text of the "@param" line stays a line of its own.
      if (!target.empty() && target.back() != '\n')
        target += "\r\n";
      target += line + "\r\n";
      continue;
    }
    // Skips the six characters of "@param"; what stands before the tag on that line is dropped.
    const std::string rest = Trimmed(line.substr(tag + 6));
    const size_t space = rest.find_first_of(" \t");
    const std::string word = rest.substr(0, space);
    // After a tag with an unknown parameter name, the following lines go to the action's
    // description again, not to the parameter before.
    named = nullptr;
    for (TSmartTagActionEditorParam &param : definition.Params)
      if (rtl::SameText(param.ParamName, word))
        named = &param;
    if (named)
      named->Description = space == std::string::npos ? std::string() : Trimmed(rest.substr(space));
  }
}

} // namespace

void TSmartTagManager::RegisterUnitActions(TBravelCodeClass codeClass, const model::TUnit &unit) {
  const std::string unitName = unit.GetName();
  // Must come before the search below: the unit's former definitions would count as already known
  // and block the new ones. It also runs for a unit without a block, which then has no actions
  // left.
  RemoveUnitActions(codeClass, unitName);
  const model::TBlock *block = unit.GetBlock();
  if (!block)
    return;
  const int language = int(unit.GetLanguage());
  // Gathers the candidates in order of precedence: methods of public classes, then declared
  // functions, then implemented ones.
  std::vector<model::TFunctionHeader *> headers;
  for (auto *type : ItemsOf<model::TTypeDeclaration>(block->GetTypes()))
    if (auto *classType = model::EntityAs<model::TClassDeclaration>(type); classType && classType->IsPublic())
      for (auto *method : ItemsOf<model::TFunctionHeader>(classType->GetMethods()))
        headers.push_back(method);
  for (auto *header : ItemsOf<model::TFunctionHeader>(block->GetFunctionDeclarations()))
    headers.push_back(header);
  // Methods are left out here, since they count only through a public class above.
  for (auto *header : ItemsOf<model::TFunctionHeader>(block->GetFunctions()))
    if (!header->IsMethod())
      headers.push_back(header);
  for (model::TFunctionHeader *header : headers) {
    // The first header of a name wins within a code class, also across units. A function both
    // declared and implemented is therefore registered once, from its declaration.
    if (!header->IsWebAction() || FindActionFor(header->GetName(), CodeClassBit(codeClass)))
      continue;
    auto definition = std::make_unique<TSmartTagActionEditor>();
    definition->SetActionName(header->GetName());
    definition->UnitIdentifier = unitName;
    definition->CodeClass = codeClass;
    definition->Language = std::clamp(language, 0, 3);
    std::string value;
    if (header->GetAttribute("WADisplaValue", value))
      definition->DisplayValue = value;
    // Without the attribute the default stays; with it, any text but "True" hides the action.
    if (header->GetAttribute("WAVisible", value))
      definition->Visible = rtl::SameText(value, "True");
    if (header->GetAttribute("WACategory", value))
      definition->Category = value;
    for (auto *parameter : ItemsOf<model::TFunctionParameter>(header->GetParameters())) {
      TSmartTagActionEditorParam param;
      param.ParamName = parameter->GetName();
      param.DefaultValue = PrintedValue(parameter->GetDefaultValue(), definition->Language);
      switch (parameter->GetParameterMode()) {
      case model::TFunctionParameter::ModeVar:
        param.ParamInout = "In/Out";
        break;
      case model::TFunctionParameter::ModeOut:
        param.ParamInout = "Out";
        break;
      // Other modes keep the direction a new parameter starts with.
      default:
        break;
      }
      if (const model::TReference *type = parameter->GetTypeReference())
        param.ParamType = type->GetName();
      definition->Params.push_back(std::move(param));
    }
    // WAParam lines and the description find parameters by name, so both need the list to be
    // complete.
    for (const std::string &line : AttributeValues(*header, "WAParam"))
      ReadWAParam(line, *definition);
    ReadDescription(*header, *definition);
    FActions.push_back(std::move(definition));
  }
}

// Refreshes the parameters that name a known editor; the others keep the values of their
// definition. The old values are replaced, not added to.
void TSmartTagManager::FillParameterValues(TSmartTagActionEditor &definition,
                                           const component::TComponent *context) const {
  for (TSmartTagActionEditorParam &param : definition.Params) {
    const TSmartTagActionParamEditor *editor = param.EditorName.empty() ? nullptr : FindParamEditor(param.EditorName);
    if (!editor)
      continue;
    param.ParamValues.clear();
    editor->FillValues(context, param.ParamValues);
    std::sort(param.ParamValues.begin(), param.ParamValues.end());
    param.HasSubItems = editor->HasSubItems();
    // Empties the sub-items, so a caller that wants them must split the value after this call, as
    // ProcessCall does.
    param.SubItems.clear();
  }
}

namespace {

// The upper 16 bits become the first member and the lower 16 the second: 0x000C0005 gives {12, 5}.
TSmartTagPoint PointOf(uint32_t packed) { return {int32_t(packed >> 16), int32_t(packed & 0xFFFF)}; }

} // namespace

// A call takes the range of its expression. A compound statement runs from the start of its first
// inner statement to the end of its last, worked out recursively; an empty one uses its own
// positions. No statement gives two default points.
void GetStatementRange(const model::TCodeEntity *statement, TSmartTagPoint &start, TSmartTagPoint &end) {
  start = end = {};
  if (!statement)
    return;
  if (auto *call = model::EntityAs<model::TFunctionCall>(statement); call && call->GetExpression()) {
    start = PointOf(call->GetExpression()->GetStartPosition());
    end = PointOf(call->GetExpression()->GetEndPosition());
    return;
  }
  if (auto *compound = model::EntityAs<model::TCompoundStatement>(statement)) {
    const auto inner = ItemsOf<model::TStatement>(compound->GetStatements());
    if (!inner.empty()) {
      // Takes the end of the range that is not wanted in each of the two calls.
      TSmartTagPoint ignored;
      GetStatementRange(inner.front(), start, ignored);
      GetStatementRange(inner.back(), ignored, end);
      return;
    }
  }
  start = PointOf(statement->GetStartPosition());
  end = PointOf(statement->GetEndPosition());
}

// Turns a call of a known web action into a temporary editor at the end of list. Whenever it
// returns false, list is unchanged, which ProcessStatement relies on when it tests a call.
bool TSmartTagManager::ProcessCall(const model::TCodeEntity *statement, const TProcessOptions &options,
                                   TSmartTagActionList &list) const {
  auto *call = model::EntityAs<model::TFunctionCall>(statement);
  const model::TExpression *expression = call ? call->GetExpression() : nullptr;
  const model::TReference *reference = expression ? expression->GetSingleReference() : nullptr;
  if (!reference || reference->IsImplicit() || reference->HasPrevious())
    return false;
  // The called name is the last part before the argument part, which ends
  // the chain.
  const model::TReference *named = reference, *arguments = nullptr;
  // For A.B.Run(x) named moves on to Run and arguments to the bracket part. In Run(x).Next a part
  // follows the bracket, so the call is refused.
  for (const model::TReference *part = reference->GetNext(); part; part = part->GetNext()) {
    if (arguments)
      return false;
    if (part->IsSymbolChar('('))
      arguments = part;
    else
      named = part;
  }
  reference = named;
  const model::TCodeEntity *declaration = reference->GetDeclaration();
  // Under ResolvedOnly a name the compiler has not tied to a declaration is refused, even if an
  // action of that name exists.
  if (options.ResolvedOnly && !declaration)
    return false;
  const auto *resolved = declaration ? model::EntityAs<model::TDeclaration>(declaration) : nullptr;
  // Prefers the name as declared; the written one serves when there is no usable declaration.
  const std::string name = resolved ? resolved->GetName() : reference->GetName();
  const TSmartTagActionEditor *definition = FindActionFor(name, options.CodeClasses);
  if (!definition)
    return false;
  auto editor = std::make_unique<TSmartTagActionEditor>();
  // Works on a copy, because the definition is shared by all calls of the action. Temporary and
  // the language are set afterwards, as Assign copies both from the definition.
  editor->Assign(*definition);
  editor->Temporary = true;
  editor->Language = options.Language;
  if (options.WithArguments) {
    const int32_t count = arguments ? arguments->GetArgumentCount() : 0;
    // Arguments beyond the known parameters are ignored, and parameters without an argument keep
    // the default of the definition.
    for (int32_t i = 0; i < count && size_t(i) < editor->Params.size(); ++i) {
      const model::TExpression *argument = arguments->GetArgument(i);
      if (!argument)
        continue;
      std::string text;
      // Prefers the argument exactly as it stands in the source. Without that, PrintedValue
      // supplies literals and plain names, and an empty text for anything longer.
      if (options.SourceText)
        text = options.SourceText(PointOf(argument->GetStartPosition()), PointOf(argument->GetEndPosition()));
      if (text.empty())
        text = PrintedValue(argument, options.Language);
      editor->Params[size_t(i)].DefaultValue = text;
    }
    // Must come before the loop below, which reads the HasSubItems set here and fills the SubItems
    // emptied here.
    FillParameterValues(*editor, options.Context);
    for (TSmartTagActionEditorParam &param : editor->Params) {
      if (param.HasSubItems) {
        // Strips the quotes from a copy; DefaultValue keeps them, as it is the argument's source
        // text.
        std::string text = param.DefaultValue;
        // The list stands in a literal of the language.
        if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') && text.back() == text.front())
          text = text.substr(1, text.size() - 2);
        ParseParameterList(text, param.SubItems);
      }
    }
  }
  // Comes after Assign, which has put the definition's range into the editor.
  GetStatementRange(statement, editor->StartPos, editor->EndPos);
  list.push_back(std::move(editor));
  return true;
}

// Walks the statement and appends an editor for each action call it finds, in the order visited.
// The result says something narrower: for a call, that it is an action; for a compound statement,
// that it consists of nothing but action calls. Branches, handlers and the like return false
// although calls inside them were added; a unit or block returns true whatever it holds.
bool TSmartTagManager::ProcessStatement(const model::TCodeEntity *statement, const TProcessOptions &options,
                                        TSmartTagActionList &list) const {
  if (!statement)
    return false;
  if (auto *unit = model::EntityAs<model::TUnit>(statement)) {
    ProcessStatement(unit->GetBlock(), options, list);
    ProcessStatement(unit->GetInitialization(), options, list);
    ProcessStatement(unit->GetFinalization(), options, list);
    return true;
  }
  if (auto *block = model::EntityAs<model::TBlock>(statement)) {
    ProcessStatement(block->GetBody(), options, list);
    // Functions within a block have blocks of their own, so nested functions are reached by the
    // recursion.
    for (auto *header : ItemsOf<model::TFunctionHeader>(block->GetFunctions()))
      if (const model::TFunctionBody *body = header->GetBodyField())
        ProcessStatement(body->GetBlock(), options, list);
    return true;
  }
  if (model::EntityAs<model::TFunctionCall>(statement))
    return ProcessCall(statement, options, list);
  if (auto *compound = model::EntityAs<model::TCompoundStatement>(statement)) {
    const auto inner = ItemsOf<model::TStatement>(compound->GetStatements());
    // An empty compound statement does not count as a list of actions.
    bool all = !inner.empty();
    for (auto *item : inner) {
      if (!all)
        break;
      // The test writes to a list that is thrown away; the loop below adds the calls, which would
      // otherwise appear twice. A nested compound is no call, so it makes the result false even if
      // it holds only actions.
      TSmartTagActionList probe;
      all = ProcessCall(item, options, probe);
    }
    for (auto *item : inner)
      ProcessStatement(item, options, list);
    return all;
  }
  if (auto *ifStatement = model::EntityAs<model::TIf>(statement)) {
    ProcessStatement(ifStatement->GetStatement(), options, list);
    ProcessStatement(ifStatement->GetElseStatement(), options, list);
    return false;
  }
  if (auto *caseStatement = model::EntityAs<model::TCase>(statement)) {
    for (auto *selector : ItemsOf<model::TCaseSelector>(caseStatement->GetSelectors()))
      ProcessStatement(selector->GetStatement(), options, list);
    ProcessStatement(caseStatement->GetElseStatement(), options, list);
    return false;
  }
  if (auto *tryStatement = model::EntityAs<model::TTryStatement>(statement)) {
    ProcessStatement(tryStatement->GetBody(), options, list);
    ProcessStatement(tryStatement->GetFinallyStatement(), options, list);
    return false;
  }
  if (auto *handler = model::EntityAs<model::TOnException>(statement)) {
    ProcessStatement(handler->GetHandler(), options, list);
    return false;
  }
  if (auto *with = model::EntityAs<model::TWith>(statement)) {
    ProcessStatement(with->GetBody(), options, list);
    return false;
  }
  if (auto *control = model::EntityAs<model::TControlStatement>(statement)) {
    ProcessStatement(control->GetStatement(), options, list);
    return false;
  }
  return false;
}

// ---- opening a target ----

bool OpenWebActionTarget(project::TBRProject &project, const TSmartTagActionEditor &action, std::string &error) {
  // A false result with an empty error means there is nothing to open for this action; only a name
  // missing from the project sets a text.
  error.clear();
  if (action.Params.empty())
    return false;
  // The target is the first parameter, held as source text, so a literal 'Main' must lose its
  // quotes before the search.
  std::string name = Trimmed(action.Params.front().DefaultValue);
  if (name.size() >= 2 && (name.front() == '\'' || name.front() == '"') && name.back() == name.front())
    name = name.substr(1, name.size() - 2);
  project::TBRProjectItem *item = project.FindItem(name);
  if (!item) {
    error = "ProjectItem " + name + " does not exist";
    return false;
  }
  // Only two pairs of item kind and action are opened; an existing item of another kind, or under
  // another action, gives false.
  const char *frame = nullptr;
  if (item->Kind == project::ikWebMethod && rtl::SameText(action.ActionName(), "RunWebMethod"))
    frame = "WebMethod";
  else if (item->Kind == project::ikForm && rtl::SameText(action.ActionName(), "OpenForm"))
    frame = "Form";
  if (!frame)
    return false;
  item->EditorView = 0;
  item->Open(false, project::ooShowTab);
  // The editor is looked at only after Open. If it is absent or lacks the frame, the item still
  // counts as opened.
  if (item->Editor && item->Editor->HasFrame(frame))
    item->Editor->ShowFrame(frame, false);
  return true;
}

// ---- the process's manager ----

namespace {

// The one place that owns the manager, created on first use. It returns a reference to the pointer
// so that installing and uninstalling can replace or clear it.
std::unique_ptr<TSmartTagManager> &Installed() {
  static std::unique_ptr<TSmartTagManager> manager;
  return manager;
}

// Web actions of the designs take their definitions from the manager.
class TSmartTagActionLibrary final : public TWebActionLibrary {
public:
  // Builds a new definition from the manager's current data on every call, so changes made by a
  // compilation are seen. The library owns the result, and the next successful lookup of the same
  // name, in any case, deletes it; callers must not keep the pointer beyond that.
  TWebActionDefinition *FindAction(const std::string &actionName) override {
    TSmartTagManager *manager = SmartTagManagerIfAny();
    const TSmartTagActionEditor *source = manager ? manager->FindAction(actionName) : nullptr;
    if (!source)
      return nullptr;
    auto definition = std::make_unique<TWebActionDefinition>();
    definition->ActionName = source->ActionName();
    definition->Description = source->Description;
    definition->Category = source->Category;
    definition->UnitIdentifier = source->UnitIdentifier;
    definition->CodeClass = source->CodeClass;
    for (const TSmartTagActionEditorParam &param : source->Params) {
      foundation::TWebParameter *parameter =
          definition->Parameters.Add(std::make_unique<foundation::TWebParameter>());
      parameter->SetParamKind(foundation::wpkMethod);
      parameter->SetName(param.ParamName);
      parameter->SetDataType(param.ParamType);
      parameter->SetInOut(param.ParamInout);
      parameter->SetDescription(param.Description);
      parameter->SetDisplayValue(param.DisplayValue);
      for (const std::string &value : param.ParamValues)
        parameter->ParamValues().Add(value);
    }
    // The lower-case key lets all spellings of a name share one entry.
    FDefinitions[rtl::LowerCase(actionName)] = std::move(definition);
    return FDefinitions[rtl::LowerCase(actionName)].get();
  }

private:
  std::map<std::string, std::unique_ptr<TWebActionDefinition>> FDefinitions;
};

// Lives until the process ends, so the pointer given to the service registry stays valid while it
// is registered.
TSmartTagActionLibrary &ActionLibrary() {
  static TSmartTagActionLibrary library;
  return library;
}

} // namespace

// Gives nullptr before the manager exists and after it was uninstalled.
TSmartTagManager *SmartTagManagerIfAny() { return Installed().get(); }

// Creates an empty manager on demand, without reading the configuration. Installing and
// uninstalling delete the current object, so the reference must not be kept across them.
TSmartTagManager &SmartTagManager() {
  if (!Installed())
    Installed() = std::make_unique<TSmartTagManager>();
  return *Installed();
}

static void InstallSmartTagManager() {
  // Exists before the file is opened, so an error there still leaves a working, empty manager and
  // the service is registered all the same.
  Installed() = std::make_unique<TSmartTagManager>();
  try {
    auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true, false, true);
    Installed()->Load(*ini);
  } catch (const std::exception &) {
    // An unreadable configuration leaves no definitions.
  }
  foundation::RegisterService<designers::TWebActionLibrary>(&ActionLibrary());
}

static void UninstallSmartTagManager() {
  if (!Installed())
    return;
  // Withdrawn first, so that designs no longer get definitions through the service while the
  // manager is saved and deleted.
  foundation::UnregisterService<designers::TWebActionLibrary>();
  try {
    std::error_code error;
    // The error_code form does not throw; if the folder cannot be made, the steps below still run.
    std::filesystem::create_directories(foundation::UserDataFolder(), error);
    // A session that never knew a definition leaves the file as it was.
    if (Installed()->Actions().empty()) {
      // With no definitions left, the file is opened for a look first. If it has the section, the
      // code goes on and Save replaces the old entries with a count of 0.
      auto kept = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true, false, true);
      if (!kept->SectionExists(StoreSection)) {
        // This early return skips the reset at the end, so the manager is deleted here.
        Installed().reset();
        return;
      }
    }
    auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", false);
    Installed()->Save(*ini);
    // Save only changes the copy in memory; this call writes it to the file.
    ini->UpdateFile();
  } catch (const std::exception &) {
    // The definitions come back with the next compilation.
  }
  // Reached after a failed save too, so the manager is gone in either case.
  Installed().reset();
}

foundation::TStartupStep SmartTagManagerStep() { return {"SmartTags", InstallSmartTagManager, UninstallSmartTagManager, {}}; }

} // namespace bravel::designers
