// What each action does: the one table of the environment's actions
// (ActionTable.inc), each row with the handler of every command module that
// handles it. The handlers are in ActionHandlers.cpp, in a namespace named
// after their module (`handlers::Common::RunBuild` is the row's
// `ON(Common, RunBuild(true))`).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "shell/Actions.h"

namespace bravel::shell {

// A command module's handler of one action: what it runs, and how the idle
// pass updates the action's state (none: enabled).
struct TActionHandler {
  TActionHandler(TActionEvent execute = {}, TActionEvent update = {})
      : Execute(std::move(execute)), Update(std::move(update)) {}
  TActionEvent Execute, Update;
};

// One row of the action table, in list order.
struct TActionRow {
  const char *Name, *Caption, *Hint, *ShortCut, *Secondary;
  int GroupIndex;
  // The icon name of the action's picture (ActionPictures.h).
  const char *Picture;
  struct TModuleHandler {
    // The module class: it and the classes made from it handle the action.
    const char *Module;
    // Makes the handler; null when the module handles the action without
    // acting yet (the action stays disabled and names Feature).
    TActionHandler (*Make)(const std::string &action);
    const char *Feature;
  };
  std::vector<TModuleHandler> Handlers;
};

// The action table's rows in list order.
const std::vector<TActionRow> &ActionRows();

} // namespace bravel::shell
