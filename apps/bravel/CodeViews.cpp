// The program's wiring of the code views.
#include "apps/bravel/CodeViews.h"

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "project/compilation/ProjectProgrammes.h"
#include "compiler/loaders/ModuleLoader.h"
#include "compiler/model/BlockEntities.h"
#include "compiler/model/Diagnostics.h"
#include "compiler/codegen/PrintCodeGenerator.h"
#include "compiler/frontend/BravelSyntax.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/TransactionGuard.h"
#include "compiler/model/UnitEntities.h"
#include "controls/AdaptedControl.h"
#include "controls/Control.h"
#include "controls/CustomControl.h"
#include "controls/DFMObject.h"
#include "controls/WebControlFactory.h"
#include "designers/DesignedForm.h"
#include "designers/SmartTagManager.h"
#include "designers/WebMethod.h"
#include "designers/WebPage.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "designers/gui/CompDesignerPaste.h"
#include "designers/gui/DesignerFrame.h"
#include "designers/gui/WebActionWizard.h"
#include "dbdesign/gui/DataSourceDialog.h"
#include "editor/CodeDesigner.h"
#include "foundation/Folders.h"
#include "foundation/SystemNames.h"
#include "foundation/WebParameterList.h"
#include "foundation/gui/MessageDialogs.h"
#include "foundation/XMLIniFile.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemEditor.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"
#include "project/Vapp.h"
#include "project/gui/ItemWizards.h"
#include "project/gui/NavigationBarDialog.h"
#include "shell/ItemEditorForm.h"
#include "shell/ModuleDesignerFrame.h"
#include "shell/RibbonManager.h"
#include "shell/dialogs/HyperlinkDialog.h"
#include "shell/dialogs/MaskEditDialog.h"
#include "shell/dialogs/PageURLDialogs.h"
#include "shell/dialogs/ProjectImage.h"
#include "shell/dialogs/StringsEditForm.h"
#include "shell/inspector/PropertyEditors.h"
#include "foundation/ServiceRegistry.h"
#include "apps/bravel/Intellisense.h"

namespace bravel::app {

namespace {

// A control as the code designer sees it (the form designer's description).
editor::TDesignedComponent DescribeControl(controls::TBRControl &control) {
  return designers::gui::TDCFormDesigner::DescribeComponent(control);
}

// The control's event names its handler; the design is changed.
void LinkHandler(project::TBRProjectItem &item, controls::TBRControl &control, const char *eventName,
                 const std::string &methodName) {
  // The event is looked up by name in the control's class information. An unknown name, a property
  // that is not an event, or one that cannot be set ends the call without a change.
  const component::TClassInfo *info = control.ClassInfo();
  const component::TPropertyInfo *event = info ? info->FindProperty(eventName) : nullptr;
  if (!event || event->Kind != component::TPropertyKind::pkMethod || !event->Set)
    return;
  // If the event already names this handler, nothing is set and the design is not marked as
  // modified. A second double click on the same control therefore only leads back to the code.
  if (event->Get) {
    const component::TValue current = event->Get(control);
    if (const std::string *name = std::get_if<std::string>(&current); name && *name == methodName)
      return;
  }
  event->Set(control, component::TValue(methodName));
  if (project::TItemEditorFrame *designer = item.Editor ? item.Editor->FindFrame("Designer") : nullptr)
    designer->SetModified(true);
}

// Writes (or shows) the handler of the control's click event in the item's
// code through the form designer and names it in the control's event.
void EditComponent(designers::gui::TDCFormDesigner &designer, project::TBRProjectItem &item,
                   controls::TBRControl &control) {
  // The name is derived from the control and its click event. If CreateMethod answers false, the
  // routine stops before the link, so the event does not get the name of a handler that was
  // refused.
  const std::string methodName = designers::gui::TDCFormDesigner::DefaultHandlerName(control, "OnClick");
  if (!designer.CreateMethod(methodName, &control, "OnClick", false))
    return;
  // Shown once the views are up to date: the caret stays in it.
  designer.ShowMethod(methodName);
  LinkHandler(item, control, "OnClick", methodName);
}

// The item's code designer with its views' texts in place.
editor::TAbstractCodeDesignerInterface *ReadyCodeDesigner(project::TProjectItemEditor &editor) {
  // FrameWidget is called for its effect and its result is dropped. Both views are visited before
  // the code designer is asked for, and a view the item does not have is skipped.
  if (shell::TItemEditorForm *form = shell::EditorFormOf(editor.Item))
    for (const char *name : {"Code", "BrowserCode"})
      if (project::TItemEditorFrame *frame = editor.FindFrame(name))
        form->FrameWidget(*frame);
  return shell::CodeDesignerOf(editor);
}

void RefreshCodeViews(project::TProjectItemEditor &editor) {
  // The cast passes over a frame that is absent or of another class, so an item with only one code
  // view, or none, can be given here too.
  for (const char *name : {"Code", "BrowserCode"})
    if (auto *frame = dynamic_cast<shell::TModuleDesignerFrame *>(editor.FindFrame(name)))
      frame->RefreshOutline();
}

// The field names of a table, else of a query, of the project's database.
std::vector<std::string> DataSourceFields(project::TBRProject *project, const std::string &source) {
  // The list stays empty when there is no database, no source name, no table or query of that
  // name, or when loading its definition throws. Callers cannot tell these cases apart.
  std::vector<std::string> names;
  database::TDatabase *database = project ? project->AppDatabase() : nullptr;
  if (!database || source.empty())
    return names;
  try {
    // Tables are tried first, so a table hides a query of the same name.
    if (project->FindTable(source)) {
      database::TDBTableDefinition table(database, source);
      database->LoadTableDefinition(table, false, false);
      for (const database::TDBFieldDefinition *field : table.Fields)
        if (field)
          names.push_back(field->Name);
    } else if (project->FindQuery(source)) {
      database::TDBQueryDefinition query(database, source);
      database->LoadQueryDefinition(query, true);
      for (const database::TDBFieldDefinition *field : query.Fields)
        if (field)
          names.push_back(field->Name);
    }
  } catch (const std::exception &) {
    // A source the database cannot describe has no fields to offer.
  }
  return names;
}

// The paste checks of a designed item: missing handlers, then unknown data
// fields. False discards the paste.
bool CheckPasted(project::TProjectItemEditor &editor, designers::gui::TDCFormDesigner &designer,
                 const std::vector<component::TComponent *> &pasted) {
  using designers::gui::TPasteAnswer;
  project::TBRProjectItem &item = editor.Item;
  designers::gui::TPasteCheckServices checks;
  // Pages, reports and widgets have a kind of their own; every other item is checked as a form.
  switch (item.Kind) {
  case project::ikPage:
    checks.Kind = designers::gui::TPastedItemKind::Page;
    break;
  case project::ikReport:
    checks.Kind = designers::gui::TPastedItemKind::Report;
    break;
  case project::ikWidget:
    checks.Kind = designers::gui::TPastedItemKind::Widget;
    break;
  default:
    checks.Kind = designers::gui::TPastedItemKind::Form;
    break;
  }
  checks.Language = item.GetCodeLanguage();
  // The two functions that touch code are set only when the item has a code designer; otherwise
  // they stay empty in the structure handed to the checks.
  if (editor::TAbstractCodeDesignerInterface *code = ReadyCodeDesigner(editor)) {
    checks.MethodExists = [code](const std::string &name) { return code->MethodExists(name); };
    // Each handler made for a paste gets the same signature, one parameter Sender of type TObject,
    // whatever its event is; the event's name is ignored. The component is described to the code
    // designer only when it is a control, and null is passed for anything else.
    checks.CreateHandler = [code, &item](component::TComponent &component, const std::string &,
                                         const std::string &handler) {
      editor::TMethodTypeData type;
      type.Params.push_back({0, "Sender", "TObject"});
      auto *control = dynamic_cast<controls::TBRControl *>(&component);
      const editor::TDesignedComponent described = control ? DescribeControl(*control) : editor::TDesignedComponent();
      code->CreateMethod(handler, &type, control ? &described : nullptr);
      if (project::TItemEditorFrame *frame = item.Editor ? item.Editor->FindFrame("Designer") : nullptr)
        frame->SetModified(true);
    };
  }
  // Turns the dialog's result into the paste's own answer type. Any result that is not Yes, No, OK
  // or Ignore counts as Cancel.
  const auto ask = [](const std::string &text, foundation::gui::TMsgDlgButtons buttons) {
    switch (foundation::gui::ShowMessageDialog(text, foundation::gui::mtConfirmation, buttons)) {
    case foundation::gui::mrYes:
      return TPasteAnswer::Yes;
    case foundation::gui::mrNo:
      return TPasteAnswer::No;
    case foundation::gui::mrOk:
      return TPasteAnswer::OK;
    case foundation::gui::mrIgnore:
      return TPasteAnswer::Ignore;
    default:
      return TPasteAnswer::Cancel;
    }
  };
  // The question about events offers Yes and No, the one about data fields a single OK. Ignore and
  // Cancel are common to both.
  checks.AskEvents = [ask](const std::string &text) {
    return ask(text, foundation::gui::mbYes | foundation::gui::mbNo | foundation::gui::mbIgnore |
                         foundation::gui::mbCancel);
  };
  checks.AskDataFields = [ask](const std::string &text) {
    return ask(text, foundation::gui::mbOK | foundation::gui::mbIgnore | foundation::gui::mbCancel);
  };
  checks.RefreshEvents = [&editor] { RefreshCodeViews(editor); };
  checks.InOpenProject = item.Project != nullptr;
  // The design's own data source, when its root publishes one.
  controls::TBRWinContainer &root = designer.Root();
  // The root's class is taken from the registry and its "DataSource" property is read by name.
  // Only a value that holds a string is used; in every other case DocumentDataSource keeps its
  // initial value.
  if (const component::TClassInfo *info = component::TClassRegistry::Instance().ClassOf(root))
    if (const component::TPropertyInfo *source = info->FindProperty("DataSource"); source && source->Get)
      if (const component::TValue value = source->Get(root); const auto *text = std::get_if<std::string>(&value))
        checks.DocumentDataSource = *text;
  project::TBRProject *project = item.Project;
  checks.ReadFields = [project](const std::string &source) { return DataSourceFields(project, source); };
  // The order matters: the data fields are looked at only if the event check let the paste
  // through, so a paste refused there asks no second question.
  return designers::gui::CheckPastedEvents(pasted, checks) && designers::gui::CheckPastedDataFields(pasted, checks);
}

// The form designer of a designed item talks to the item's code: a new
// control gets its field, a double click writes a handler, and the
// question about handlers the design names but the code lacks is answered
// from the code.
void ConnectDesigner(designers::gui::TBRDesignedFormEditor &editor) {
  designers::gui::TBRWebDocumentDesigner &designer = editor.DesignerFrame().Designer();
  // The callbacks below keep this bare pointer and not a copy, so they may run only while the
  // editor exists. They are stored in the designer of the editor's own frame.
  project::TProjectItemEditor *owner = &editor;
  // Renames, new handlers and the handler lists go through the designer to
  // the item's code designer.
  designer.OnGetCodeDesigner = [owner] { return ReadyCodeDesigner(*owner); };
  designer.CodeLanguage = editor.Item.GetCodeLanguage();
  designer.OnCodeChanged = [owner](designers::gui::TDCFormDesigner &) { RefreshCodeViews(*owner); };
  designer.OnEditComponent = [owner](designers::gui::TDCFormDesigner &designer, controls::TBRControl &control) {
    EditComponent(designer, owner->Item, control);
  };
  // Runs inside the designer's input handling: a refusal is shown, never
  // thrown back into it.
  designers::gui::TDCFormDesigner *form = &designer;
  designer.OnComponentCreated = [](designers::gui::TDCFormDesigner &designer, controls::TBRControl &control) {
    try {
      // A rename from the empty name stands for a new control, just as OnRemoveNotify below uses a
      // rename to the empty name for a deleted one. For a control Button1 the pairs are ("",
      // "Button1") on creation and ("Button1", "") on removal.
      designer.ComponentRenamed(&control, {}, control.Name());
    } catch (const std::exception &error) {
      foundation::gui::ShowError(error.what());
    }
  };
  designer.IsMethodMissing = [form](const std::string &name) {
    // Without a code designer no method counts as missing, so the user is not asked about handlers
    // that cannot be looked up.
    return form->CodeDesigner() && !form->MethodExists(name);
  };
  // Pasted controls are checked against the item's code and data.
  designer.OnPasted = [owner](designers::gui::TDCFormDesigner &designer,
                              const std::vector<component::TComponent *> &pasted) {
    return CheckPasted(*owner, designer, pasted);
  };
  // A deleted control's field leaves the code.
  designer.OnRemoveNotify = [](designers::gui::TDCFormDesigner &designer, controls::TBRControl &control) {
    designer.ComponentRenamed(&control, control.Name(), {});
  };
  // Whatever is neither Yes nor No is passed on as Cancel, a dialog result this switch does not
  // know included.
  designer.AskMissingMethod = [](const std::string &text) {
    switch (foundation::gui::ConfirmYesNoCancel(text)) {
    case foundation::gui::mrYes:
      return int(designers::gui::mmYes);
    case foundation::gui::mrNo:
      return int(designers::gui::mmNo);
    default:
      return int(designers::gui::mmCancel);
    }
  };
}

// The view's unit as the compiler last bound it, printed in the dialect;
// false when the project's programmes hold no such unit yet.
bool PrintBoundUnit(shell::TModuleDesignerFrame &frame, int language, std::string &text) {
  project::TBRProjectItem &item = frame.Item();
  compiler::build::TProjectProgrammes *programmes =
      item.Project ? compiler::build::GetProjectProgrammes(item.Project) : nullptr;
  // Only 1 to 3 may be cast to TPrinterLanguage below. Values such as 0 or 4, and an item without
  // a project, are refused before the lock is taken.
  if (!programmes || language < 1 || language > 3)
    return false;
  // The lock covers both the lookup and the printing, because the unit belongs to the shared map.
  // It is released by hand, once on the normal path and once in the handler, so a new return
  // inside the try block would have to release it as well.
  compiler::model::LockSemanticMaps();
  try {
    // The view decides the programme: a server view prints the unit of the server programme, any
    // other view that of the browser programme. The unit is found by the item's name.
    auto *programme = static_cast<compiler::model::TProgramme *>(
        frame.IsServerView() ? programmes->Map().GetServerProgramme() : programmes->Map().GetBrowserProgramme());
    compiler::model::TUnit *unit = programme ? programme->FindUnit(item.GetName()) : nullptr;
    if (unit)
      compiler::codegen::PrintUnit(programme, unit, item.GetName(), text,
                                   compiler::codegen::TPrinterLanguage(language));
    compiler::model::UnlockSemanticMaps();
    // Only the pointer is compared after the unlock; the unit itself is not read any more.
    return unit != nullptr;
  } catch (const std::exception &) {
    // A construct the dialect has no form for leaves the unit unprinted.
    compiler::model::UnlockSemanticMaps();
    return false;
  }
}

} // namespace

// Carries a new control name into the item's code. CarryRename decides whether the design is
// marked as modified, while the outlines are refreshed in either case. An item without a
// "Designer" frame merely skips the marking.
void ControlNameChanged(project::TProjectItemEditor &editor, controls::TBRControl &control, const std::string &oldName,
                        const std::string &newName) {
  // The form designer's rename, for the controls of any item's code.
  if (designers::gui::TDCFormDesigner::CarryRename(ReadyCodeDesigner(editor), editor.Item.GetCodeLanguage(), control,
                                                   oldName, newName))
    if (project::TItemEditorFrame *designer = editor.FindFrame("Designer"))
      designer->SetModified(true);
  RefreshCodeViews(editor);
}

namespace {

// Designed items open with their design shown and their code views beside
// it; a web method's code opens beside its parameter grid.
class TCodeViewItemViews final : public designers::gui::TDesignerItemViews {
public:
  // The code frames are made before the designer is connected, since its callbacks find the views
  // by the names "Code" and "BrowserCode" when they run.
  std::unique_ptr<project::TProjectItemEditor> MakeEditor(designers::TBRDesignedForm &item) override {
    auto editor = std::make_unique<designers::gui::TBRDesignedFormEditor>(item);
    shell::CreateCodeFrames(*editor);
    ConnectDesigner(*editor);
    return editor;
  }
  // Only the code frames are added here; no form designer is connected for a web method.
  void AddWebMethodCodeFrames(project::TProjectItemEditor &editor) override { shell::CreateCodeFrames(editor); }
};

// The code views convert their bound unit into another dialect; their
// editors get completion, hints and live spelling (Intellisense.h).
class TProgramCodeViewServices final : public shell::TCodeViewServices {
public:
  // False means that no text was produced: an unknown dialect, no bound unit of that name yet, or
  // a construct the printer threw on.
  bool ConvertCode(shell::TModuleDesignerFrame &frame, int language, std::string &text) override {
    return PrintBoundUnit(frame, language, text);
  }
  void SetUpMemo(shell::TModuleDesignerFrame &frame, editor::gui::TBRCodeMemo &memo) override {
    SetUpCodeMemo(frame, memo);
  }
  void ExtendMenu(shell::TModuleDesignerFrame &frame, editor::gui::TBRCodeMemo &memo, QMenu &menu,
                  const QPoint &at) override {
    ExtendCodeMenu(frame, memo, menu, at);
  }
};

// Both objects have static lifetime, so they exist for as long as a registration made in
// InstallCodeViews can refer to them.
TCodeViewItemViews GItemViews;
TProgramCodeViewServices GCodeViewServices;
// The two above over the designers' own views (put back at shut-down).
foundation::TServiceRegistry &CodeViewRegistrations() {
  // Created on the first call, which makes it independent of the order in which global objects are
  // initialised. Install and uninstall reach the same registry through this function.
  static foundation::TServiceRegistry registry;
  return registry;
}

} // namespace

// Registers the two services, applies the stored editor option and announces the ribbon tab.
// UninstallCodeViews is its counterpart.
static void InstallCodeViews() {
  CodeViewRegistrations().Register<designers::TDesignedItemViews>(GItemViews);
  CodeViewRegistrations().Register<shell::TCodeViewServices>(GCodeViewServices);
  // The environment option of the method drop-down.
  const auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true, false, true);
  // If the configuration cannot be opened or lacks the entry, the option is false.
  shell::SetShowMethodContentOnly(ini && ini->ReadBool("Editor", "ShowMethodContentOnly", false));
  shell::RibbonManager().RegisterRibbonFactory(shell::CreateCodeEditorRibbonTabForm);
}

namespace {

// Takes what the scratch unit's text reports: nothing of it reaches a panel.
class TDroppingSink final : public compiler::model::TDiagnosticSink {
public:
  // The reports arrive as owning pointers, so ignoring them also frees them on return.
  void AddError(std::unique_ptr<compiler::model::TBravelError>) override {}
  void AddWarning(std::unique_ptr<compiler::model::TBravelError>) override {}
};

// The one web action a Pascal handler's body is: the body becomes the
// routine "DummyMethod" of a unit of its own, loaded in a context of the
// project's map that is dropped afterwards, and its statements must be
// exactly one call of an action the smart-tag manager knows. 1 when it is,
// 0 for any other body or another language, -1 when the map could not be
// read now.
int ParseHandlerAction(project::TBRProject &project, int language, const std::string &body,
                        shell::inspector::TInspectorServices::TWebActionCall &call) {
  namespace cm = compiler::model;
  designers::TSmartTagManager *manager = designers::SmartTagManagerIfAny();
  cm::TSemanticMap *map = compiler::build::GetProjectSemanticMap(&project);
  // This is a final answer, unlike the -1 results further down: HandlerWebAction remembers a 0 for
  // the same body but tries again after a -1.
  if (!manager || language != 0)
    return 0;
  // If a transaction is already current, the probe does not start one inside it; the caller is
  // told to try later.
  if (!map || cm::TSemanticMap::GetCurrentTransaction())
    return -1;
  // The guard may fail to get the map, hence the test of Held before anything is read. As a local
  // object it ends the transaction on each of the returns below.
  const cm::TTransactionGuard transaction(*map, cm::TTransactionKind::None);
  if (!transaction.Held())
    return -1;
  // The browser programme is preferred and the server programme is the fallback. With neither of
  // them the map is not ready, which again means -1.
  auto *programme = cm::EntityAs<cm::TProgramme>(map->GetBrowserProgramme());
  if (!programme)
    programme = cm::EntityAs<cm::TProgramme>(map->GetServerProgramme());
  if (!programme)
    return -1;
  TDroppingSink dropping;
  // The sink is in place before the unit is created and loaded. The scope is declared after the
  // sink and is therefore gone before it.
  cm::TDiagnosticSinkScope scope(&dropping);
  constexpr char UnitName[] = "BravelHandlerActionProbe";
  cm::TUnit *unit = programme->CreateUnit(UnitName);
  unit->SetLanguage(uint8_t(language));
  // The body is placed between begin and end of a complete unit. The line break in front of end
  // keeps a closing // comment in the body from swallowing it.
  const std::string text = std::string("unit ") + UnitName + ";\ninterface\nimplementation\nprocedure DummyMethod;\nbegin\n" +
                           body + "\nend;\nend.\n";
  try {
    std::unique_ptr<compiler::loaders::TModuleLoader> loader = compiler::loaders::CreateLoader(language, programme, unit);
    if (!loader)
      return 0;
    loader->LoadFromText(unit, text);
  } catch (const std::exception &) {
    // A body that cannot be loaded is not a web action; this is a final 0 and not a reason to try
    // again.
    return 0;
  }
  // The unit is looked up afresh after loading, and the new pointer is used from here on. A null
  // unit, block or list falls through to the test of statement, which then gives 0.
  unit = cm::EntityAs<cm::TUnit>(cm::ResolveEntity(unit));
  cm::TBlock *block = unit ? unit->GetBlock() : nullptr;
  const cm::TCodeEntity *statement = nullptr;
  const cm::TAbstractCodeEntityList *functions = block ? block->GetFunctions() : nullptr;
  // Stops at the first function header that has a block with a body, which in this unit is that of
  // DummyMethod.
  for (int32_t i = 0; !statement && i < cm::EntityListCount(functions); ++i)
    if (auto *header = cm::EntityAs<cm::TFunctionHeader>(functions->GetItem(i)))
      if (cm::TBlock *inner = header->GetBlock())
        statement = inner->GetBody();
  designers::TSmartTagActionList found;
  designers::TSmartTagManager::TProcessOptions options;
  options.Language = language;
  options.ResolvedOnly = false;
  // Exactly one action is required. An empty body finds none and a body with two calls finds two,
  // and both give 0, because the inspector could show only a single action.
  if (!statement || !manager->ProcessStatement(statement, options, found) || found.size() != 1)
    return 0;
  const designers::TSmartTagActionEditor &action = *found.front();
  call.Name = action.ActionName();
  // Parameters are matched by position. If the call has two arguments and the definition four
  // parameters, the first loop adds positions 0 and 1 from the call, and the second adds 2 and 3
  // from the definition.
  call.Params.clear();
  for (const designers::TSmartTagActionEditorParam &param : action.Params)
    call.Params.emplace_back(param.ParamName, param.DefaultValue);
  // Parameters the call leaves to their defaults show the defaults.
  if (const designers::TSmartTagActionEditor *definition =
          manager->FindActionFor(action.ActionName(), designers::CodeClassBit(action.CodeClass)))
    for (size_t i = call.Params.size(); i < definition->Params.size(); ++i)
      call.Params.emplace_back(definition->Params[i].ParamName, definition->Params[i].DefaultValue);
  return 1;
}

// The open editor of the designed item whose design holds the component.
project::TProjectItemEditor *EditorOfComponent(component::TComponent &component) {
  // Follows the owners up to the component without one. That root is what the open editors are
  // compared with, so a control nested at any depth leads to its design.
  component::TComponent *root = &component;
  while (root->Owner())
    root = root->Owner();
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *project = manager ? manager->GetProject() : nullptr;
  if (!project)
    return nullptr;
  std::vector<project::TBRProjectItem *> items;
  project->CollectItems(items);
  for (project::TBRProjectItem *item : items) {
    // Items that are not open, or whose editor is not a form designer, give null from the cast and
    // are passed over. A component of a closed design therefore has no editor here.
    auto *editor = item ? dynamic_cast<designers::gui::TBRDesignedFormEditor *>(item->Editor.get()) : nullptr;
    if (editor && editor->DesignerFrame().DesignRoot() == root)
      return editor;
  }
  return nullptr;
}

// The form designer of the open design holding the component.
designers::gui::TDCFormDesigner *DesignerOfComponent(component::TComponent &component) {
  // A null editor passes through the cast as null, so the callers need only one test.
  auto *editor = dynamic_cast<designers::gui::TBRDesignedFormEditor *>(EditorOfComponent(component));
  return editor ? &editor->DesignerFrame().Designer() : nullptr;
}

// The measurement unit of the environment's options ("EnvironmentOptions",
// "MeasurementUnit": 0 pixels, 1 millimetres, 2 inches, 3 centimetres, 4
// points).
controls::TMeasurementUnit ConfiguredUnit() {
  const auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true, false, true);
  const int unit = ini ? ini->ReadInteger("EnvironmentOptions", "MeasurementUnit", 0) : 0;
  // The stored number is cast only when it lies in 0 to 4: 2 gives inches, while 5 or -1 falls
  // back to pixels. A configuration that cannot be opened gives pixels too.
  return unit >= 0 && unit <= 4 ? controls::TMeasurementUnit(unit) : controls::TMeasurementUnit::ucsPixels;
}

// The application object's designer: its handlers live in the project's
// own code, whose class is the application object's, with the signatures
// of its event types; its events all run on the server. A project whose
// code is still empty gets its application unit before a handler is
// written (listing the handlers writes nothing).
editor::TAbstractCodeDesignerInterface *VappCodeDesigner(project::TVapp &vapp, bool writing) {
  // The editor is that of the project itself, not of one of its items. Without a project, an open
  // editor or a server code view there is no code designer, and the result is null.
  project::TBRProject *project = vapp.Project;
  project::TProjectItemEditor *editor = project ? project->Editor.get() : nullptr;
  auto *server = editor ? dynamic_cast<shell::TModuleDesignerFrame *>(editor->FindFrame("Code")) : nullptr;
  editor::TAbstractCodeDesignerInterface *code = server ? ReadyCodeDesigner(*editor) : nullptr;
  if (!code)
    return nullptr;
  editor::TCodeLines &lines = server->DesignerLines();
  // Code counts as empty when each line is blank after trimming; the loop ends at the first line
  // with text.
  bool empty = true;
  for (int i = 0; i < lines.Count() && empty; ++i)
    empty = rtl::Trim(lines.Line(i)).empty();
  // Stays empty unless the code is empty and a handler is about to be written, so the count tested
  // below stands for both conditions.
  rtl::TStringList unit;
  if (empty && writing)
    project->WriteSourceTemplate(unit, project::ssServer);
  if (unit.Count() > 0) {
    // An editor keeps one line at least: the blank ones are overwritten.
    lines.BeginUpdate();
    const int blank = lines.Count();
    for (int i = 0; i < unit.Count(); ++i)
      if (i < blank)
        lines.SetLine(i, unit[i]);
      else
        lines.InsertLine(i, unit[i]);
    for (int i = lines.Count() - 1; i >= unit.Count(); --i)
      lines.DeleteLine(i);
    lines.EndUpdate();
  }
  return code;
}

// Builds the description that a control gets from DescribeControl, but from the application
// object's class information. The class chain runs from its own class up to the root class, and
// each event property is listed as a server event.
editor::TDesignedComponent DescribeVapp(const project::TVapp &vapp) {
  editor::TDesignedComponent described;
  described.Name = vapp.Name();
  for (const component::TClassInfo *c = vapp.ClassInfo(); c; c = c->Parent())
    described.ClassChain.push_back(c->Name());
  described.IsDocument = true;
  if (const component::TClassInfo *info = vapp.ClassInfo())
    for (const component::TPropertyInfo *property : info->Properties())
      if (property && property->Kind == component::TPropertyKind::pkMethod)
        described.ServerEvents.push_back(property->Name);
  return described;
}

// Makes or finds the handler and shows it. Its name goes back through handler; the event property
// itself is not set here. An event without known parameters is refused, since no signature could
// be written for it.
bool CreateVappHandler(project::TVapp &vapp, const std::string &eventName, std::string &handler) {
  editor::TAbstractCodeDesignerInterface *code = VappCodeDesigner(vapp, true);
  const std::vector<project::TVappEventParameter> parameters = project::VappEventParameters(eventName);
  if (!code || parameters.empty())
    return false;
  // A name given by the caller is kept; only an empty one is replaced by the default for this
  // event.
  if (handler.empty())
    handler = designers::gui::TDCFormDesigner::DefaultHandlerName(vapp, eventName);
  editor::TMethodTypeData type;
  // The signature follows the event's own parameter list, and a parameter passed by reference
  // carries the mpVar flag.
  for (const project::TVappEventParameter &parameter : parameters)
    type.Params.push_back({uint8_t(parameter.IsVar ? editor::mpVar : 0), parameter.Name, parameter.TypeName});
  const editor::TDesignedComponent described = DescribeVapp(vapp);
  // An existing method is left as it is and only shown, so choosing the same handler again does
  // not write a second one.
  if (!code->MethodExists(handler))
    code->CreateMethod(handler, &type, &described, eventName);
  RefreshCodeViews(*vapp.Project->Editor);
  // Shown once the operation is over: the caret goes into its body.
  code->ShowMethod(handler);
  return code->MethodExists(handler);
}

} // namespace

// Fills one set of functions and hands it over at the end. Most of them look up the project,
// editor and designer when they are called, not now, so they follow whichever project is open and
// can be installed before there is one.
static void InstallInspectorServices() {
  shell::inspector::TInspectorServices services;
  services.EditStrings = [](std::vector<std::string> &lines, const std::string &title, const std::string &charset) {
    return shell::dialogs::EditStringLines(lines, title, charset);
  };
  services.EditText = [](std::string &text, const std::string &title, const std::string &charset) {
    return shell::dialogs::EditWideTextEditable(text, title, charset);
  };
  // The handlers go through the form designer of the inspected design.
  services.CreateEventHandler = [](component::TComponent &component, const std::string &eventName,
                                   std::string &handler) {
    // The application object is dealt with first, because it belongs to no form design and the
    // designer lookup below would find nothing for it.
    if (auto *vapp = dynamic_cast<project::TVapp *>(&component))
      return CreateVappHandler(*vapp, eventName, handler);
    designers::gui::TDCFormDesigner *designer = DesignerOfComponent(component);
    // A control's events, or the design root's (its document's).
    if (!designer || !designer->CodeDesigner() ||
        !(dynamic_cast<controls::TBRControl *>(&component) || &component == &designer->Root()))
      return false;
    if (handler.empty())
      handler = designers::gui::TDCFormDesigner::DefaultHandlerName(component, eventName);
    const bool made = designer->CreateMethod(handler, &component, eventName, false);
    // Shown once the views are up to date: the caret stays in it.
    designer->ShowMethod(handler);
    return made;
  };
  // Web actions are offered only if a manager exists and knows at least one action.
  services.WebActionsAvailable = [] {
    designers::TSmartTagManager *manager = designers::SmartTagManagerIfAny();
    return manager && !manager->Actions().empty();
  };
  services.EditWebAction = [](component::TComponent &component, const std::string &eventName, std::string &handler) {
    project::TProjectItemEditor *editor = EditorOfComponent(component);
    designers::gui::TDCFormDesigner *designer = DesignerOfComponent(component);
    editor::TAbstractCodeDesignerInterface *code = designer ? designer->CodeDesigner() : nullptr;
    // All three are needed: a control to act on, the open editor of its design, and code to write
    // into.
    if (!dynamic_cast<controls::TBRControl *>(&component) || !editor || !code)
      return false;
    designers::TWebActionList actions;
    // A handler that is an action already opens on that action and its
    // arguments (a quoted literal as its text, anything else as an
    // expression in brackets).
    shell::inspector::TInspectorServices::TWebActionCall call;
    // The installed set is asked, not the local variable of the same name outside, which is moved
    // away at the end of the installation.
    const auto &services = shell::inspector::InspectorServices();
    // If the handler is empty or holds other code, the list stays empty and the wizard opens
    // without a preset action.
    if (!handler.empty() && services.HandlerWebAction && services.HandlerWebAction(component, handler, call)) {
      auto action = std::make_unique<designers::TWebAction>(&component);
      action->SetActionName(call.Name);
      // Arguments are matched to the action's parameters by name, ignoring case. An argument
      // without a matching parameter is left out.
      for (const auto &[name, value] : call.Params)
        for (int i = 0; i < action->Parameters.Count(); ++i)
          if (foundation::TWebParameter *parameter = action->Parameters[i];
              parameter && rtl::SameText(parameter->Name(), name)) {
            // The text 'It''s' loses its outer quotes and becomes It's, while Count + 1 becomes
            // [Count + 1]. The length test keeps a lone quote from being taken for both ends of a
            // literal.
            const bool literal = value.size() >= 2 && value.front() == '\'' && value.back() == '\'';
            parameter->SetDefaultValue(literal ? rtl::StringReplace(value.substr(1, value.size() - 2), "''", "'",
                                                                    rtl::rfReplaceAll)
                                               : "[" + value + "]");
          }
      actions.Add(std::move(action));
    }
    // Cancelling the wizard or leaving it with no action ends here, before a handler name is
    // chosen or code is written.
    if (!designers::gui::EditWebActionWithWizard(editor->Item.Project, &component, actions) || !actions.Count())
      return false;
    if (handler.empty())
      handler = designers::gui::TDCFormDesigner::DefaultHandlerName(component, eventName);
    if (!designer->CreateMethod(handler, &component, eventName, false))
      return false;
    // Only the first action of the list is written, as a statement in the item's own language. The
    // method has to exist by now, which is why CreateMethod comes before this.
    code->SetMethodBody(handler, actions.Items(0)->GetStatement(editor->Item.GetCodeLanguage(), true, false), true);
    RefreshCodeViews(*editor);
    return code->MethodExists(handler);
  };
  services.HandlerWebAction = [](component::TComponent &component, const std::string &handler,
                                 shell::inspector::TInspectorServices::TWebActionCall &call) {
    designers::TSmartTagManager *manager = designers::SmartTagManagerIfAny();
    // Without a known action no body could match, so the search for the editor is skipped.
    project::TProjectItemEditor *editor = manager && !manager->Actions().empty() ? EditorOfComponent(component) : nullptr;
    editor::TAbstractCodeDesignerInterface *code = editor ? ReadyCodeDesigner(*editor) : nullptr;
    std::vector<std::string> lines;
    // The body is parsed in the project's map, so an item outside a project and a loose file are
    // turned away, as is a handler whose text cannot be found.
    if (!code || !editor->Item.Project || editor->Item.IsLooseFile() || !code->GetMethodText(handler, lines))
      return false;
    std::string body;
    for (const std::string &line : lines)
      body += line + "\n";
    // The inspector reads its values often: each body is parsed once for
    // the definitions known then.
    using TAnswer = std::pair<bool, shell::inspector::TInspectorServices::TWebActionCall>;
    // Shared by all calls for the life of the program. The key joins language, number of known
    // actions and body, such as "0:12:" followed by the text, so a changed number of actions leads
    // to a new parse.
    static std::map<std::string, TAnswer> answers;
    const int language = editor->Item.GetCodeLanguage();
    const std::string key = std::to_string(language) + ":" + std::to_string(manager->Actions().size()) + ":" + body;
    auto known = answers.find(key);
    if (known == answers.end()) {
      // Keeps the cache bounded: once it holds 257 answers it is emptied as a whole before the
      // next one goes in.
      if (answers.size() > 256)
        answers.clear();
      TAnswer answer;
      const int parsed = ParseHandlerAction(*editor->Item.Project, language, body, answer.second);
      // The map could not be read at this moment, so nothing is remembered and the next call
      // parses again.
      if (parsed < 0)
        return false;
      // A negative answer is kept as well, so ordinary code is not parsed again each time the
      // inspector reads the value.
      answer.first = parsed == 1;
      known = answers.emplace(key, std::move(answer)).first;
    }
    // The caller's call is changed only when the body is an action.
    if (known->second.first)
      call = known->second.second;
    return known->second.first;
  };
  services.WriteWebAction = [](component::TComponent &component, const std::string &eventName,
                               const std::string &actionName, std::string &handler) {
    auto *control = dynamic_cast<controls::TBRControl *>(&component);
    project::TProjectItemEditor *editor = EditorOfComponent(component);
    editor::TAbstractCodeDesignerInterface *code = editor ? ReadyCodeDesigner(*editor) : nullptr;
    // The action must be known to the library by name before anything is built from it.
    if (!control || !code || !designers::WebActionLibrary().FindAction(actionName))
      return false;
    designers::TWebAction action(&component);
    action.SetActionName(actionName);
    // The statement is made before the handler, so an action that yields no text leaves the code
    // untouched.
    const std::string statement = action.GetStatement(editor->Item.GetCodeLanguage(), true, false);
    if (statement.empty())
      return false;
    editor::TMethodTypeData type;
    type.Params.push_back({0, "Sender", "TObject"});
    const editor::TDesignedComponent described = DescribeControl(*control);
    // With no name given, CreateEventHandler makes the handler and returns its name. With a name,
    // the method is created only if the code lacks it. Either way it exists before its body is
    // set.
    if (handler.empty()) {
      if (!shell::CreateEventHandler(editor->Item, described, eventName, type, handler))
        return false;
    } else if (!code->MethodExists(handler)) {
      code->CreateMethod(handler, &type, &described, eventName);
    }
    code->SetMethodBody(handler, statement, false);
    RefreshCodeViews(*editor);
    return code->MethodExists(handler);
  };
  services.IsWidgetDesign = [](component::TComponent &component) {
    project::TProjectItemEditor *editor = EditorOfComponent(component);
    return editor && editor->Item.Kind == project::ikWidget;
  };
  services.ShowText = [](const std::string &text, const std::string &title, const std::string &charset) {
    shell::dialogs::ShowText(text, title, charset);
  };
  services.EditNavigationBar = [](component::TPersistent &, std::string &description) {
    project::TProjectManager *manager = project::ProjectManager();
    return project::gui::EditNavigationBar(foundation::gui::MainForm(), manager ? manager->GetProject() : nullptr,
                                           "$00FFFFFF", description);
  };
  services.EditHyperlink = [](std::string &link, std::string &title, std::string &target) {
    // The dialog works on copies. The caller's three strings are written only after it is
    // confirmed, so cancelling leaves them as they were.
    shell::dialogs::THyperlinkValues values{link, title, target};
    if (!shell::dialogs::ShowHyperlinkDialog(values))
      return false;
    link = values.Link;
    title = values.Title;
    target = values.Target;
    return true;
  };
  services.HandlerNames = [](component::TComponent &component, const std::string &eventName) {
    std::vector<std::string> names;
    if (auto *vapp = dynamic_cast<project::TVapp *>(&component)) {
      editor::TMethodTypeData type;
      type.Params.push_back({0, "Sender", "TObject"});
      // Passing false asks for the code without writing the unit template, so opening the list
      // does not change an empty project.
      if (editor::TAbstractCodeDesignerInterface *code = VappCodeDesigner(*vapp, false))
        code->GetMethods(&type, names);
      return names;
    }
    designers::gui::TDCFormDesigner *designer = DesignerOfComponent(component);
    // Without an open design or its code the list is empty.
    return designer && designer->CodeDesigner() ? designer->GetMethods(&component, eventName)
                                                : std::vector<std::string>();
  };
  services.ComponentRenamed = [](component::TComponent &component, const std::string &oldName) {
    designers::gui::TDCFormDesigner *designer = DesignerOfComponent(component);
    // Only a control in an open design has its new name carried into the code; other components
    // are ignored.
    if (!designer || !dynamic_cast<controls::TBRControl *>(&component))
      return;
    // The component already bears its new name at this point, so the old one has to come from the
    // caller.
    designer->ComponentRenamed(&component, oldName, component.Name());
    designer->Modified();
  };
  services.EditMask = [](component::TPersistent &control) { return shell::dialogs::ShowMaskDialog(control); };
  services.DataSourceFields = [](const std::string &source) {
    project::TProjectManager *manager = project::ProjectManager();
    return DataSourceFields(manager ? manager->GetProject() : nullptr, source);
  };
  // The option is read once, while the services are being installed, and the function returns that
  // stored value. A later change of the setting shows only after the services are installed again.
  services.MeasurementUnit = [unit = ConfiguredUnit()] { return unit; };
  services.EditPageURLs = [](designers::TBRWebPage &page, std::vector<std::string> &lines) {
    // Starts from the page's values and lays the inspector's lines over them, so the dialog shows
    // the text being edited. The lines are written back only on confirmation.
    shell::dialogs::TPageURLValues values = shell::dialogs::PageURLValuesOf(page);
    shell::dialogs::SetPageURLLines(values, lines);
    if (!shell::dialogs::ShowPageURLsDialog(page, values))
      return false;
    lines = shell::dialogs::PageURLLines(values);
    return true;
  };
  services.EditURLParameters = [](designers::TBRWebPage &page, std::string &params) {
    shell::dialogs::TPageURLValues values = shell::dialogs::PageURLValuesOf(page);
    // The inspector's text replaces the page's own parameters before the dialog opens, and only
    // this one value is taken back.
    values.Params = params;
    if (!shell::dialogs::ShowURLParametersDialog(page, values))
      return false;
    params = values.Params;
    return true;
  };
  // The choosers; their failures (a picture that cannot be copied) are
  // shown and change nothing.
  const auto shown = [](const std::function<bool()> &run) {
    try {
      return run();
    } catch (const std::exception &error) {
      foundation::gui::ShowError(error.what());
      return false;
    }
  };
  // The wrapper is captured by value, because this function outlives the installing one in which
  // the wrapper is a local.
  services.ChooseProjectImage = [shown](std::string &name) {
    return shown([&name] { return shell::dialogs::PromptProjectImage(name); });
  };
  services.ChooseDataSource = [](const std::string &current, std::string &picked) {
    return dbdesign::gui::ShowDataSourceDialog(current, nullptr, false, picked, "all");
  };
  services.ChooseDocument = [](int kind, const std::string &current, const std::string &exclude,
                               std::string &picked) {
    // The chooser takes a list of names to leave out, so the single one is wrapped. The list lives
    // until the dialog returns.
    const std::vector<std::string> without{exclude};
    // Reports have their own chooser; every other kind is offered the forms.
    return kind == project::ikReport ? dbdesign::gui::ShowReportsDialog(current, &without, picked)
                                     : dbdesign::gui::ShowFormsDialog(current, &without, picked);
  };
  services.PromptSaveAs = [shown](std::string &name, const std::string &filter, const std::string &folder,
                                  const std::string &extension) {
    // Capturing by reference is enough here, since the wrapper runs the inner function before this
    // call returns.
    return shown([&] { return shell::dialogs::PromptSaveAs(name, filter, folder, extension); });
  };
  // The whole set is handed over at once and the local one is moved from, so a further service has
  // to be assigned above this line.
  shell::inspector::SetInspectorServices(std::move(services));
}

// Installs an empty set in place of the full one. Its functions are then unset, so a user has to
// test one before calling it, as EditWebAction does with HandlerWebAction.
static void UninstallInspectorServices() { shell::inspector::SetInspectorServices({}); }

// Withdraws both service registrations together and then frees the editor's ribbon.
static void UninstallCodeViews() {
  CodeViewRegistrations().Clear();
  shell::FreeCodeEditorRibbon();
}

// Pairs the installing and removing halves under one name, so that whoever runs the step can undo
// exactly what it set up.
TStartupStep CodeViewsStep() { return {"CodeViews", InstallCodeViews, UninstallCodeViews, {}}; }

// Separate from the code views' step: it touches only the inspector's set of functions, and
// undoing it leaves the registered views in place.
TStartupStep InspectorServicesStep() { return {"InspectorServices", InstallInspectorServices, UninstallInspectorServices, {}}; }

} // namespace bravel::app
