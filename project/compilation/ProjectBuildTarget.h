// The project side of a build: what a build of an open stored project
// builds (its target and catalog), read from the project model on the main
// thread.
#pragma once

#include <memory>
#include <string>

namespace bravel::compiler::codegen {
struct TCatalogInput;
}
namespace bravel::project {
class TBRProject;
class TBackground;
class TVapp;
class TDesignTheme;
} // namespace bravel::project

namespace bravel::compiler::build {

struct TBuildTarget;

// The target of a build of an open stored project: its semantic map, the
// project as its programmes read it, its code items as the units loaded,
// its folders and options. nullptr for a project without programmes. Main
// thread.
std::shared_ptr<TBuildTarget> ProjectBuildTarget(project::TBRProject &project);

// The catalog of an open stored project as the catalog generator reads it:
// its options, its pages with their URLs, its forms and reports, and its
// tables with their fields as the application database defines them. Main
// thread.
std::shared_ptr<codegen::TCatalogInput> ProjectCatalogInput(project::TBRProject &project);
// The application's background as the catalog serves it: the colour, the
// image-effect height, the developer's picture (a file of the project's
// folder) and the texture and glare of the given folders with the
// placement their names code; the files to serve go to BackgroundFiles,
// a picture that is no such file to BackgroundNotices.
void CatalogBackground(const project::TBackground &background, const std::string &projectFolder,
                       const std::string &texturesFolder, const std::string &glaresFolder,
                       codegen::TCatalogInput &catalog);
// The application's background gradient as the pages' band: a picture
// BackgroundEffectWidth wide under the name the run time looks for (the
// project theme's "System_Styles_" + the application's name +
// "_Background.png"), repeated across by the page; nothing without a
// gradient.
inline constexpr int BackgroundEffectWidth = 2000;
void CatalogBackgroundEffect(project::TVapp &vapp, codegen::TCatalogInput &catalog);
// The theme colours the controls' theme references name ("Colors.Color3",
// "Colors.Color3.2") with their values, as the catalog's theme: the
// project record's colour part when it holds colours, else the installed
// theme the part (or the record) was taken from. Nothing without colours.
void CatalogThemeColors(const project::TDesignTheme &theme, codegen::TCatalogInput &catalog);

} // namespace bravel::compiler::build
