// The environment's action object: a named command with caption, shortcuts
// and state, and the action made for one run with parameters.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/BRClasses.h"
#include "shell/ShortCuts.h"

namespace bravel::shell {

class TAction;
using TActionEvent = std::function<void(TAction &action)>;

// Main thread only; owned by the action module (or by its runner for a
// parameter action).
class TAction : public foundation::TBRObject {
public:
  explicit TAction(std::string name) : FName(std::move(name)) {}

  const std::string &Name() const { return FName; }
  std::string Caption, Hint;
  int GroupIndex = 0;
  int ImageIndex = -1;
  bool Enabled = true;
  bool Visible = true;
  // Checking an action of a group above 0 unchecks the others of its group
  // (the owner's SetChecked does that).
  bool Checked = false;
  TShortCut ShortCut = scNone;
  // Secondary shortcuts, as texts.
  std::vector<std::string> SecondaryShortCuts;

  TActionEvent OnExecute, OnUpdate;
  // Told when the shortcuts change (the buttons and menu items showing them).
  std::vector<std::function<void(TAction &)>> Clients;
  void Changed();

  // Runs OnExecute; false when there is none.
  bool Execute();
  // Executes when enabled; true when the action took the shortcut.
  bool HandleShortCut();
  void Update();

private:
  std::string FName;
};

// An action created for one run, carrying "Name=Value" pairs separated by
// commas.
class TParameterAction : public TAction {
public:
  TParameterAction(std::string name, std::string parameters)
      : TAction(std::move(name)), Parameters(std::move(parameters)) {}
  std::string Parameters;
  // The value of the first pair whose name matches, ignoring case; empty when
  // none.
  std::string GetParameterValue(const std::string &name) const;
};

} // namespace bravel::shell
