// The environment's exported callbacks (IdeCallbacksApi.h) as the program
// sees them: their table by name, and the parsing of a language exception's
// text that IDEAPI_GetLGXcpt does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bravel::debug {

struct TIdeCallback {
  const char *Name;
  void *Address;
};

// Every exported callback, in the order of IdeCallbacksApi.h. The program
// refers to the table so that the callbacks are linked into it and
// exported by name.
const std::vector<TIdeCallback> &IdeCallbacks();

// "_Exception at <address>, EBP = <frame>;<class> ..." gives the address,
// the frame value and the class; any other text is the class name whole.
// A part that is no number reads as 0.
void ParseLanguageException(const std::string &text, int64_t &address, int64_t &frame, std::string &className);

// The main window's messages that the callbacks post: 0x2405 recalculates
// the watches, 0x2406 steps over, 0x2407 continues. Binds the last two to
// the controller on the main dispatcher.
void BindDebuggerMessages();

} // namespace bravel::debug
