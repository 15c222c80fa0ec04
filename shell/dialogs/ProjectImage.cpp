// The project image chooser.
#include "shell/dialogs/ProjectImage.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include <QFileDialog>

#include "foundation/Hooks.h"
#include "foundation/gui/GuiUtils.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/Exception.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "shell/dialogs/Messages.h"

namespace bravel::shell::dialogs {

namespace fs = std::filesystem;

namespace {

// The path with its links and "." or ".." resolved as far as it exists.
fs::path Resolved(const fs::path &path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
  // When resolving fails the path is only tidied as text, so links in it stay unresolved:
  // "a/./b/../c" still becomes "a/c".
  return error ? path.lexically_normal() : resolved;
}

// The part of path below folder, empty when path is not inside it (whole
// folder names are compared, as the file system spells them).
fs::path Below(const fs::path &path, const fs::path &folder) {
  auto at = path.begin();
  for (auto part = folder.begin(); part != folder.end(); ++part, ++at) {
    if (part->empty())
      continue;
    // Compared part by part, not as a text prefix, so "/p/res2/a.png" is not below "/p/res". A
    // path shorter than the folder ends the match too.
    if (at == path.end() || *at != *part)
      return {};
  }
  fs::path rest;
  for (; at != path.end(); ++at)
    rest /= *at;
  // "/p/res/Images/a.png" below "/p/res" gives "Images/a.png". A path equal to the folder gives
  // empty, the same answer as one outside it.
  return rest;
}

} // namespace

std::string ProjectImageFolder(project::TBRProject &project) {
  fs::path folder = project.GetResourceFolder(true);
  if (!project.HasServerSide())
    folder /= "Images";
  if (project.IsPackageProject())
    folder /= project.GetName();
  // The error is dropped and the path returned even if the folder could not be made;
  // AdoptProjectImage then raises when its copy fails.
  std::error_code error;
  fs::create_directories(folder, error);
  return folder.string();
}

std::string AdoptProjectImage(project::TBRProject &project, const std::string &chosen) {
  // Both the file and the resource folder are resolved before Below compares them, so a link is
  // judged by where it leads and not by how it is spelled.
  const fs::path file = Resolved(chosen);
  std::error_code error;
  // The overload with an error code answers false for a missing or unreadable file, so those raise
  // the same message as a folder does.
  if (!fs::is_regular_file(file, error))
    throw rtl::Exception(NotAPictureFileMessage(chosen));
  const fs::path resources = Resolved(project.GetResourceFolder(true));
  if (fs::path inside = Below(file, resources); !inside.empty())
    return inside.generic_string();
  // Resolved only after ProjectImageFolder has tried to make the folder, so that the copy's path
  // can be matched against the resolved resource folder below.
  const fs::path folder = Resolved(ProjectImageFolder(project));
  const fs::path copy = folder / file.filename();
  if (!fs::copy_file(file, copy, fs::copy_options::overwrite_existing, error))
    throw rtl::Exception(CannotCopyPictureMessage(chosen, error.message()));
  // For a project without a server side that is no package, a chosen "logo.png" from elsewhere
  // becomes "Images/logo.png".
  return Below(copy, resources).generic_string();
}

bool PromptProjectImage(std::string &name) {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *project = manager ? manager->GetProject() : nullptr;
  if (!project)
    return false;
  const std::string folder = ProjectImageFolder(*project);
  std::string start = name.empty() ? std::string() : foundation::ResolveProjectFileName(name);
  if (start.empty())
    start = folder;
  const QString chosen =
      QFileDialog::getOpenFileName(foundation::gui::MainForm(), QString(), QString::fromStdString(start));
  if (chosen.isEmpty())
    return false;
  // Assigned last, so name keeps its old value after a cancel or when adopting the file raises.
  name = AdoptProjectImage(*project, chosen.toStdString());
  return true;
}

bool PromptSaveAs(std::string &name, const std::string &filter, const std::string &folder,
                  const std::string &extension) {
  // Only the file name of a given full name is used: "/old/a.png" with the folder "/out" starts
  // the dialog at "/out/a.png".
  const fs::path start = name.empty() ? fs::path(folder) : fs::path(folder) / fs::path(name).filename();
  const QString chosen = QFileDialog::getSaveFileName(foundation::gui::MainForm(), QString(),
                                                      QString::fromStdString(start.string()),
                                                      QString::fromStdString(foundation::gui::FileDialogFilter(filter)));
  if (chosen.isEmpty())
    return false;
  fs::path file = chosen.toStdString();
  // The extension may come with or without its dot: "png" and ".png" both turn "a" into "a.png". A
  // name that already has some extension keeps it, even if it differs from the default.
  if (!file.has_extension() && !extension.empty())
    file += extension.front() == '.' ? extension : "." + extension;
  name = file.string();
  return true;
}

} // namespace bravel::shell::dialogs
