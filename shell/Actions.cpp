// Actions and parameter actions.
#include "shell/Actions.h"

#include <strings.h>

namespace bravel::shell {

// Calls each client in list order; a client must not add to or remove from Clients meanwhile, as
// that would invalidate the loop.
void TAction::Changed() {
  for (auto &client : Clients)
    client(*this);
}

bool TAction::Execute() {
  if (!OnExecute)
    return false;
  OnExecute(*this);
  return true;
}

bool TAction::HandleShortCut() {
  // Refreshes Enabled first, so the test below doesn't use stale state.
  Update();
  if (!Enabled)
    return false;
  return Execute();
}

void TAction::Update() {
  if (OnUpdate)
    OnUpdate(*this);
}

std::string TParameterAction::GetParameterValue(const std::string &name) const {
  size_t start = 0;
  while (start <= Parameters.size()) {
    size_t end = Parameters.find(',', start);
    if (end == std::string::npos)
      end = Parameters.size();
    const std::string pair = Parameters.substr(start, end - start);
    const size_t eq = pair.find('=');
    // Comparing lengths first stops prefix matches: "File" skips "FileName=x". Spaces count, so in
    // "A=1, B=2" the name "B" isn't found.
    if (eq != std::string::npos && eq == name.size() && strncasecmp(pair.c_str(), name.c_str(), eq) == 0)
      return pair.substr(eq + 1);
    start = end + 1;
  }
  return {};
}

} // namespace bravel::shell
