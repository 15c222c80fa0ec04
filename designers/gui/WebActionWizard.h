// The new web method wizard with the pages of web actions: the action of an
// event and the web action editor run it over the known web actions.
#pragma once

#include <memory>
#include <string>

#include "project/gui/ItemWizards.h"

class QWidget;

namespace bravel::designers {
class TWebActionList;
}

namespace bravel::designers::gui {

// The web action pages only (the action and its parameters); Finish
// creates nothing. Created, run once and freed by its caller. Main thread.
class TWebActionWizard : public project::gui::TNewWebMethodWizard {
public:
  explicit TWebActionWizard(project::TBRProject *project);
  ~TWebActionWizard() override;
  // The chosen web action (at most one after the actions page).
  TWebActionList &Actions() { return *FActions; }
  // The owner new web actions are made for (the control or document whose
  // event they serve).
  const void *ActionOwner = nullptr;
  // The parameter kinds the parameters page shows (bit n for kind n).
  uint8_t ParameterKinds = (1u << 1) | (1u << 2);

private:
  std::unique_ptr<TWebActionList> FActions;
};

// The web action editor ("Web Actions Editor"): the web action parameters
// page on the actions. OK stores the values and writes each action's
// statement in the language into code, every further one on a new line
// indented by column spaces. True when confirmed.
bool EditWebActions(project::TBRProject *project, TWebActionList &actions, int language, int column,
                    std::string &code, QWidget *parent = nullptr);
// The web action of an event: the wizard's action pages, from the actions
// page, for new actions of owner; actions holds the event's action on
// entry (or none) and the chosen one after Finish. True when finished.
bool EditWebActionWithWizard(project::TBRProject *project, const void *owner, TWebActionList &actions);

} // namespace bravel::designers::gui
