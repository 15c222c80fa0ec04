// "Used Packages": the packages installed in the open project, each with
// its publisher, version, icon and the controls it installs; another
// package file installed, an installed package removed.
#pragma once

class QWidget;

namespace bravel::shell::options {

// Modal; nothing without an open project. Main thread only.
void ShowPackagesManager(QWidget *parent);

} // namespace bravel::shell::options
