// The project image chooser: a picture for a control picked from the
// project's images, a file from elsewhere copied into the project first so
// that a design never names a file outside its project.
#pragma once

#include <string>

namespace bravel::project {
class TBRProject;
}

namespace bravel::shell::dialogs {

// The folder a project's new pictures go in: its resource folder, then
// "Images" for a project without a server side, then the package's name
// for a package project; made when missing.
std::string ProjectImageFolder(project::TBRProject &project);

// The picture name of a chosen file: its path below the project's resource
// folder ("/" between folders) when it lies there, else the name of its
// copy in the image folder (a file of that name there is replaced). A file
// that is no regular file or cannot be copied raises with its reason.
std::string AdoptProjectImage(project::TBRProject &project, const std::string &chosen);

// The open dialog of the resource files on a picture name (started at the
// picture when the project has it, else in the image folder); true on OK
// with the adopted picture's name. False without an open project.
bool PromptProjectImage(std::string &name);

// A save dialog for a file, started in folder, with a filter in pairs
// ("Png Files(*.png)|*.png|All Files|*.*") and a default extension (".png")
// given to a name without one; true with the chosen full name.
bool PromptSaveAs(std::string &name, const std::string &filter, const std::string &folder,
                  const std::string &extension);

} // namespace bravel::shell::dialogs
