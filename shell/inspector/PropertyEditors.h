// The environment's own property editors (colours, lengths, date-time
// formats, captions and texts in the document's character set, string
// lists, events) and their registration.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "controls/LengthUnits.h"
#include "shell/inspector/InspectorRows.h"

namespace bravel::component {
class TComponent;
}
namespace bravel::designers {
class TBRWebPage;
}

namespace bravel::shell::inspector {

// What the editors ask of the environment; the program's start-up installs
// them (the dialogs, the code module's handlers). An empty service does
// nothing (the editor's dialog reports no change). Main thread.
struct TInspectorServices {
  // The string list editor: lines edited under a title in a character
  // set; true on OK.
  std::function<bool(std::vector<std::string> &lines, const std::string &title, const std::string &charset)>
      EditStrings;
  // The one-text form of the string list editor.
  std::function<bool(std::string &text, const std::string &title, const std::string &charset)> EditText;
  // Writes (or shows) the handler of an event of a component in its code
  // module; handler is the handler's name (a new one's chosen by the code
  // designer). True when the handler exists now.
  std::function<bool(component::TComponent &component, const std::string &eventName, std::string &handler)>
      CreateEventHandler;
  // Web actions are known (the event drop-down offers "<New WebAction>").
  std::function<bool()> WebActionsAvailable;
  // Chooses a web action for the event and writes its call as the
  // handler's code (a new handler named as a new one is); handler is the
  // event's handler. True when the handler exists now with the action.
  std::function<bool(component::TComponent &component, const std::string &eventName, std::string &handler)>
      EditWebAction;
  // The handlers the component's code module holds that fit the event (the
  // event drop-down).
  std::function<std::vector<std::string>(component::TComponent &component, const std::string &eventName)>
      HandlerNames;
  // The input mask dialog on an edit control; true on OK (applied).
  std::function<bool(component::TPersistent &control)> EditMask;
  // The field names of a table or query of the open project's database.
  std::function<std::vector<std::string>(const std::string &dataSource)> DataSourceFields;
  // The environment's measurement unit of lengths.
  std::function<controls::TMeasurementUnit()> MeasurementUnit;
  // A component's name changed through the inspector (its code follows);
  // raises to refuse the name.
  std::function<void(component::TComponent &component, const std::string &oldName)> ComponentRenamed;
  // A page's "Page URLs" dialog on its published URLs as lines
  // ("Products/[ProductID]"), and its "URL Parameters" dialog on its URL
  // parameters (backquote-separated); true on OK with the edited value.
  std::function<bool(designers::TBRWebPage &page, std::vector<std::string> &lines)> EditPageURLs;
  std::function<bool(designers::TBRWebPage &page, std::string &params)> EditURLParameters;
  // The web action a handler's whole body calls: its name and its
  // arguments by parameter name; false for any other handler.
  struct TWebActionCall {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Params;
  };
  std::function<bool(component::TComponent &component, const std::string &handler, TWebActionCall &call)>
      HandlerWebAction;
  // The action of that name written as the handler's code (a handler
  // named as a new one is made when handler is empty); false, with
  // nothing written, when no action has the name.
  std::function<bool(component::TComponent &component, const std::string &eventName, const std::string &actionName,
                     std::string &handler)>
      WriteWebAction;
  // The component is part of a widget's own design, whose events belong to
  // no code module.
  std::function<bool(component::TComponent &component)> IsWidgetDesign;
  // A text shown read-only under a title.
  std::function<void(const std::string &text, const std::string &title, const std::string &charset)> ShowText;
  // The "Edit Hyperlink" dialog on a link, its title and its target; true
  // on OK with the edited texts.
  std::function<bool(std::string &link, std::string &title, std::string &target)> EditHyperlink;
  // The "Navigation Bar" dialog on a band's navigation bar description;
  // true on OK with the edited description.
  std::function<bool(component::TPersistent &band, std::string &description)> EditNavigationBar;
  // The project image chooser on a picture's name (relative to the
  // project's resource folder, "/" between folders); true on OK with the
  // chosen picture's name, a file from elsewhere copied into the project.
  std::function<bool(std::string &name)> ChooseProjectImage;
  // The "Data Sources" dialog on a data source's name; true with the
  // chosen one.
  std::function<bool(const std::string &current, std::string &picked)> ChooseDataSource;
  // The forms (kind 2) or reports (kind 3) chooser on a name, without the
  // document being designed; true with the chosen one.
  std::function<bool(int kind, const std::string &current, const std::string &exclude, std::string &picked)>
      ChooseDocument;
  // A save dialog for a file in a folder, with a filter ("Text|*.ext|...")
  // and a default extension; true with the chosen full name.
  std::function<bool(std::string &name, const std::string &filter, const std::string &folder,
                     const std::string &extension)>
      PromptSaveAs;
};
void SetInspectorServices(TInspectorServices services);
const TInspectorServices &InspectorServices();

// The character set of a component's document ("utf-8" without one).
std::string ComponentCharset(const component::TPersistent *object);
// Raises the character-set refusal when text does not survive the
// object's character set.
void CheckCharset(const component::TPersistent *object, const std::string &text);

// The four date-time format labels ("Long    (", ...), the value text of a
// format with its sample, and the format a typed text chooses (-1: none).
std::string DateTimeFormatText(int format, int mode, double when);
int DateTimeFormatOfText(const std::string &text);

// The name a new embedded document gets: the design root's name, then
// (unless the object is the root) the object's name without ".", "[" and
// "]", then the suffix ("SubForm", "SubReport"). Raises "Cannot create a
// method for an unnamed component" when the names are empty.
std::string DefaultSubDocumentName(const std::string &rootName, const std::string &objectName, bool isRoot,
                                   const std::string &suffix);

// Binds the environment's editors (start-up, once; again after
// ClearPropertyEditors).
void RegisterEnvironmentEditors();

} // namespace bravel::shell::inspector
