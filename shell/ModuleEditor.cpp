// The code module item, its editor and the environment's item classes.
#include "shell/ModuleEditor.h"

#include "project/ItemIterator.h"
#include "project/ItemKinds.h"
#include "project/ProjectItemData.h"
#include "shell/ModuleDesignerFrame.h"

namespace bravel::shell {

// Ties the code module into the project: the factory function picks the item class for a stored
// kind, the constructor stamps that kind on the item, and the editor, made on request, fills
// itself with code views as it is constructed.
TBRModule::TBRModule(project::TBRProject *project, std::string name) : TBRProjectItem(project, std::move(name)) {
  Kind = project::ikModule;
  ImageIndex = 13;
}

// Read from the record on each call, so HasBrowserCode and HasServerCode follow the field as it
// stands; a dual module (2) answers true to both.
int TBRModule::ModuleKind() { return project::ModuleKindOfText(Data->GetField(project::ifModuleKind)); }

void TBRModule::CreateEditor(component::TComponent *owner) {
  (void)owner;
  Editor = std::make_unique<TModuleEditor>(*this);
}

TModuleEditor::TModuleEditor(project::TBRProjectItem &item) : TProjectItemEditor(item) { CreateCodeFrames(*this); }

std::unique_ptr<project::TBRProjectItem> MakeEnvironmentItem(project::TBRProject *project, const std::string &name,
                                                             uint8_t kind) {
  if (kind == project::ikModule)
    return std::make_unique<TBRModule>(project, name);
  return nullptr;
}

} // namespace bravel::shell
