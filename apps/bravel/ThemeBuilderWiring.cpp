/*
 * Lets the theme builder read template forms from the open project and notes whether theme
 * authoring is wanted. The start-up step registers an opener as a service; asked for a form by
 * name, it fills in the form's detail band and a closing function. The caller uses the band first
 * and calls Close last, since closing may take away the form's editor. The authoring mode is set
 * from the keyboard separately and switched off again at shut-down.
 */
#include "apps/bravel/ThemeBuilderWiring.h"

#include "foundation/ServiceRegistry.h"
#include "controls/Band.h"
#include "designers/DesignedForm.h"
#include "designers/DocumentBands.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"
#include "themes/gui/ThemePackager.h"
#include "themes/gui/ThemesManager.h"

#include <QGuiApplication>

namespace bravel::app {

namespace {

// The open project's form of that name with its detail band; a form that
// was not open is opened without a tab and closed after the build.
bool OpenTemplateForm(const std::string &formName, themes::gui::TThemeTemplate &result) {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *project = manager ? manager->GetProject() : nullptr;
  // Gives null without a project, for an unknown name and for a form of another type; all three
  // end in false.
  auto *form = project ? dynamic_cast<designers::TBRDesignedForm *>(project->FindForm(formName)) : nullptr;
  if (!form)
    return false;
  bool opened = false;
  // Only a form that had no editor before and has one now counts as opened here, so an editor the
  // user already had open is left alone.
  if (!form->HasEditor()) {
    form->Open(true, project::ooFullEditor | project::ooNoTab);
    opened = form->HasEditor();
  }
  // Captures by value because the function is kept in the result and runs after this one has
  // returned. The form itself is held by plain pointer and must still exist then.
  const auto close = [form, opened] {
    if (opened)
      form->Close(false);
  };
  designers::TDesignSurfaceLink *surface = form->Surface();
  designers::TDocumentBandSet *bands = surface ? surface->DocumentBands() : nullptr;
  // On failure the caller gets no Close to call, so a form opened above is closed here and the
  // result stays untouched.
  if (!bands || !bands->DetailBand.Band) {
    close();
    return false;
  }
  result.Band = bands->DetailBand.Band;
  result.BandControl = bands->DetailBand.Band;
  result.Close = close;
  return true;
}

class TProjectTemplateForms final : public themes::gui::TThemeTemplateOpener {
public:
  bool OpenTemplate(const std::string &formName, themes::gui::TThemeTemplate &result) override {
    return OpenTemplateForm(formName, result);
  }
};

TProjectTemplateForms GTemplateForms;

} // namespace

void NoteThemeAuthoringMode() {
  const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
  // Comparing with both flags demands the two keys together: Ctrl alone fails, while Ctrl, Shift
  // and Alt pass. The mode is also cleared when they are not held.
  themes::gui::SetThemeAuthoringMode((QGuiApplication::queryKeyboardModifiers() & both) == both);
}

static void InstallThemeBuilderWiring() {
  foundation::RegisterService<themes::gui::TThemeTemplateOpener>(&GTemplateForms);
}

static void UninstallThemeBuilderWiring() {
  foundation::UnregisterService<themes::gui::TThemeTemplateOpener>(&GTemplateForms);
  themes::gui::SetThemeAuthoringMode(false);
}

TStartupStep ThemeBuilderStep() { return {"ThemeBuilder", InstallThemeBuilderWiring, UninstallThemeBuilderWiring, {}}; }

} // namespace bravel::app
