// The wiki task of a compilation run: the reference pages of the built
// target's programmes, below the project folder ("Wiki/server",
// "Wiki/browser"). A build asks for it with its task word when the
// project's "Generate Wiki Help" option is on.
#pragma once

namespace bravel::compiler::build {

// Registers the task of tbWiki. Main thread, while no run exists.
void RegisterWikiTask();

} // namespace bravel::compiler::build
