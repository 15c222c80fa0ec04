// The program's wiring of the code views.
#include "apps/bravel/CodeViews.h"

#include <QApplication>
#include <QMouseEvent>

#include <memory>
#include <utility>
#include <variant>

#include "compiler/build/ProjectProgrammes.h"
#include "compiler/codegen/PrintCodeGenerator.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/UnitEntities.h"
#include "controls/Control.h"
#include "controls/gui/WinContainerWidget.h"
#include "designers/DesignedForm.h"
#include "designers/gui/DesignerFrame.h"
#include "editor/CodeDesignerBase.h"
#include "foundation/Folders.h"
#include "foundation/XMLIniFile.h"
#include "platform/component/ClassRegistry.h"
#include "project/ItemEditor.h"
#include "project/ProjectItem.h"
#include "shell/ItemEditorForm.h"
#include "shell/ModuleDesignerFrame.h"
#include "shell/RibbonManager.h"

namespace bravel::app {

namespace {

// The item whose editor window holds the widget, nullptr outside one.
project::TBRProjectItem *ItemOfWidget(QWidget *widget) {
  for (; widget; widget = widget->parentWidget())
    if (auto *form = dynamic_cast<shell::TItemEditorForm *>(widget))
      return &form->Item();
  return nullptr;
}

// A control as the code designer sees it: its name and class chain.
editor::TDesignedComponent DescribeControl(controls::TBRControl &control) {
  editor::TDesignedComponent component;
  component.Name = control.Name();
  for (const component::TClassInfo *info = control.ClassInfo(); info; info = info->Parent())
    component.ClassChain.push_back(info->Name());
  return component;
}

// The control's event names its handler; the design is changed.
void LinkHandler(project::TBRProjectItem &item, controls::TBRControl &control, const char *eventName,
                 const std::string &methodName) {
  const component::TClassInfo *info = control.ClassInfo();
  const component::TPropertyInfo *event = info ? info->FindProperty(eventName) : nullptr;
  if (!event || event->Kind != component::TPropertyKind::pkMethod || !event->Set)
    return;
  if (event->Get) {
    const component::TValue current = event->Get(control);
    if (const std::string *name = std::get_if<std::string>(&current); name && *name == methodName)
      return;
  }
  event->Set(control, component::TValue(methodName));
  if (project::TItemEditorFrame *designer = item.Editor ? item.Editor->FindFrame("Designer") : nullptr)
    designer->SetModified(true);
}

// A double click on a control of a design writes (or shows) the handler of
// its click event in the item's code.
class TDesignDoubleClick : public QObject {
public:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::MouseButtonDblClick)
      return false;
    auto *window = dynamic_cast<controls::gui::TWinContainerWidget *>(watched);
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (!window || mouse->button() != Qt::LeftButton)
      return false;
    controls::TBRControl *control = window->ControlAt(mouse->position().toPoint());
    project::TBRProjectItem *item = ItemOfWidget(window);
    if (!control || !item)
      return false;
    editor::TMethodTypeData clickType;
    clickType.Params.push_back({0, "Sender", "TObject"});
    std::string methodName;
    if (shell::CreateEventHandler(*item, DescribeControl(*control), "OnClick", clickType, methodName))
      LinkHandler(*item, *control, "OnClick", methodName);
    return true;
  }
};

std::unique_ptr<TDesignDoubleClick> GDoubleClick;

// The view's unit as the compiler last bound it, printed in the dialect;
// false when the project's programmes hold no such unit yet.
bool PrintBoundUnit(shell::TModuleDesignerFrame &frame, int language, std::string &text) {
  project::TBRProjectItem &item = frame.Item();
  compiler::build::TProjectProgrammes *programmes =
      item.Project ? compiler::build::GetProjectProgrammes(item.Project) : nullptr;
  if (!programmes || language < 1 || language > 3)
    return false;
  compiler::model::LockSemanticMaps();
  try {
    auto *programme = static_cast<compiler::model::TProgramme *>(
        frame.IsServerView() ? programmes->Map().GetServerProgramme() : programmes->Map().GetBrowserProgramme());
    compiler::model::TUnit *unit = programme ? programme->FindUnit(item.GetName()) : nullptr;
    if (unit)
      compiler::codegen::PrintUnit(programme, unit, item.GetName(), text,
                                   compiler::codegen::TPrinterLanguage(language));
    compiler::model::UnlockSemanticMaps();
    return unit != nullptr;
  } catch (const std::exception &) {
    // A construct the dialect has no form for leaves the unit unprinted.
    compiler::model::UnlockSemanticMaps();
    return false;
  }
}

} // namespace

void InstallCodeViews() {
  // Designed items open with their design shown and their code views
  // beside it.
  designers::SetDesignedFormEditorFactory(
      [](designers::TBRDesignedForm &item) -> std::unique_ptr<project::TProjectItemEditor> {
        auto editor = std::make_unique<designers::gui::TBRDesignedFormEditor>(item);
        shell::CreateCodeFrames(*editor);
        return editor;
      });
  GDoubleClick = std::make_unique<TDesignDoubleClick>();
  qApp->installEventFilter(GDoubleClick.get());
  // The environment option of the method drop-down.
  const auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true, false, true);
  shell::SetShowMethodContentOnly(ini && ini->ReadBool("Editor", "ShowMethodContentOnly", false));
  shell::RibbonManager().RegisterRibbonFactory(shell::CreateCodeEditorRibbonTabForm);
  shell::SetCodeConverter(PrintBoundUnit);
}

void UninstallCodeViews() {
  if (GDoubleClick)
    qApp->removeEventFilter(GDoubleClick.get());
  GDoubleClick.reset();
  shell::SetCodeConverter(nullptr);
  shell::FreeCodeEditorRibbon();
}

} // namespace bravel::app
