// The node image builder, writing its archive with libzip.
#include "deploy/NodeImageBuilder.h"
#include "deploy/FirebirdTools.h"
#include "deploy/Messages.h"

#include "foundation/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>

namespace bravel::deploy {

namespace {

// Builds a project's node image by gathering a database backup, a filtered copy of the project
// folder and an info file in a work folder, then packing that folder into one zip archive. The
// constructor starts with an empty work folder and the destructor removes it, so an object serves
// one build. Build fixes the order: everything must be in the work folder before it is zipped, and
// older images go only after the new one is in place. The list of existing images is used twice,
// to keep them out of the copy and to clean them up.
std::string WithoutFolder(const std::string &path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The length test keeps both substr calls in range and stops prefix and suffix from overlapping.
// With "Shop_" and ".BRImage" a name needs 13 characters: "shop_1.2.brimage" matches,
// "Shop.BRImage" with 12 does not.
bool Matches(const std::string &name, const std::string &prefix, const std::string &suffix) {
  return name.size() >= prefix.size() + suffix.size() && rtl::SameText(name.substr(0, prefix.size()), prefix) &&
         rtl::SameText(name.substr(name.size() - suffix.size()), suffix);
}

} // namespace

TNodeImageBuilder::TNodeImageBuilder(TDeploymentProject &project, TDeploymentSettings settings,
                                     std::string adminPassword)
    : FProject(project), FSettings(std::move(settings)), FAdminPassword(std::move(adminPassword)),
      FName(project.Name()), FProjectFolder(project.ProjectDir()), FImageID(project.Options().VersionText()),
      FWorkFolder(project.BuildDir() + "/BravelSpaceImage") {
  // Files left by an interrupted build would otherwise end up in the new archive.
  if (foundation::DirectoryAccessible(FWorkFolder))
    foundation::DeleteFolder(FWorkFolder);
  foundation::EnsureFolder(FWorkFolder);
}

TNodeImageBuilder::~TNodeImageBuilder() { foundation::DeleteFolder(FWorkFolder); }

// Scans the folder so that "Shop.BVD" on disk is found for "Shop.bvd" and returned in its real
// spelling. Without a match the expected path comes back, which Build then names in its error.
std::string TNodeImageBuilder::DatabaseFile() const {
  const std::string name = FName + ".bvd";
  for (const foundation::TFolderEntry &entry : foundation::ReadFolder(FProjectFolder))
    if (entry.File && rtl::SameText(entry.Name, name))
      return FProjectFolder + "/" + entry.Name;
  return FProjectFolder + "/" + name;
}

// Version "1.2" gives the ending "_1.2.BRImage": a rebuild of the same version replaces its file,
// a new version gets its own.
std::string TNodeImageBuilder::ImageFile() const {
  return FProject.WithExtension("_" + FImageID + ".BRImage");
}

// Any version matches, so an existing image of the current version is in the list too and Build
// has to skip it.
std::vector<std::string> TNodeImageBuilder::OlderImages() const {
  const std::string stem = WithoutFolder(FProject.WithExtension(""));
  std::vector<std::string> images;
  for (const foundation::TFolderEntry &entry : foundation::ReadFolder(FProjectFolder))
    if (entry.File && Matches(entry.Name, stem + "_", ".BRImage"))
      images.push_back(FProjectFolder + "/" + entry.Name);
  return images;
}

// The database file is left out even when UseBVD is off; its data enters the image only as the
// backup that Build makes.
std::vector<std::string> TNodeImageBuilder::Exclusions() const {
  std::vector<std::string> names = {"CVS",
                                    FName + ".BVP",
                                    FName + ".BVS",
                                    FName + ".BVD",
                                    FName + ".WSDL",
                                    FName + ".Thumbnails",
                                    "_" + FName + " Source",
                                    "_" + FName + " Units",
                                    "_" + FName + "Build",
                                    "_" + FName + "Packages",
                                    "_" + FName + "Deployment",
                                    "_" + FName + "Theme",
                                    "_" + FName + "Cache",
                                    "_" + FName + "Bin"};
  if (FProject.Options().PackageResources)
    names.push_back("_" + FName + "Resources");
  // Images lie in the project folder itself, so without this each new image would contain the
  // earlier ones.
  for (const std::string &image : OlderImages())
    names.push_back(WithoutFolder(image));
  return names;
}

void TNodeImageBuilder::CopyFolder(const std::string &source, const std::string &target,
                                   const std::vector<std::string> &exclusions) {
  const std::string buildFolder = FProject.BuildDir();
  for (const foundation::TFolderEntry &entry : foundation::ReadFolder(source)) {
    const std::string from = source + "/" + entry.Name;
    const std::string to = target + "/" + entry.Name;
    // The build folder is skipped by its full path because the work folder, the target of this
    // copy, lies inside it; the copy would otherwise descend into itself.
    if (from == buildFolder || std::any_of(exclusions.begin(), exclusions.end(),
                                           [&](const std::string &name) { return rtl::SameText(name, entry.Name); }))
      continue;
    // An entry that is neither a folder nor a file is passed over without an error.
    if (entry.Folder) {
      if (!foundation::EnsureFolder(to))
        throw rtl::Exception(rtl::Format(messages::CopyFailed, from));
      CopyFolder(from, to, exclusions);
    } else if (entry.File) {
      if (!foundation::CopyFiles(from, to, false))
        throw rtl::Exception(rtl::Format(messages::CopyFailed, from));
    }
  }
}

void TNodeImageBuilder::ZipWorkFolder(const std::string &archive) {
  const std::string aside = archive + ".part";
  foundation::DeleteFolder(aside);
  int error = 0;
  zip_t *zip = zip_open(aside.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) {
    // There is no archive handle to ask after a failed open, so the text is made from the bare
    // error code.
    zip_error_t reason;
    zip_error_init_with_code(&reason, error);
    const std::string text = zip_error_strerror(&reason);
    zip_error_fini(&reason);
    throw rtl::Exception(rtl::Format(messages::ZipFailed, archive, text));
  }
  // Always throws, so callers need no return after it. The parameter is a string copy of libzip's
  // text, which stays valid after zip_discard frees the handle.
  const auto fail = [&](const std::string &text) {
    zip_discard(zip);
    foundation::DeleteFolder(aside);
    throw rtl::Exception(rtl::Format(messages::ZipFailed, archive, text));
  };
  namespace fs = std::filesystem;
  std::vector<fs::path> entries;
  std::error_code walkError;
  // On an error the iterator becomes the end iterator and the loop stops, so the error is tested
  // once afterwards.
  for (fs::recursive_directory_iterator it(FWorkFolder, walkError), end; it != end; it.increment(walkError))
    entries.push_back(it->path());
  if (walkError)
    fail(walkError.message());
  // Makes the entry order independent of the directory listing and puts a folder before its
  // contents.
  std::sort(entries.begin(), entries.end());
  for (const fs::path &path : entries) {
    // Names are relative to the work folder with forward slashes, such as "res/a.png".
    const std::string name = fs::relative(path, FWorkFolder).generic_string();
    // Folders get entries of their own, so empty ones survive in the archive.
    if (fs::is_directory(path)) {
      if (zip_dir_add(zip, name.c_str(), ZIP_FL_ENC_UTF_8) < 0)
        fail(zip_strerror(zip));
      continue;
    }
    zip_source_t *source = zip_source_file(zip, path.c_str(), 0, 0);
    if (!source)
      fail(zip_strerror(zip));
    // libzip owns the source only once the add succeeds; after a failure it must be freed here,
    // before the archive is discarded.
    if (zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      zip_source_free(source);
      fail(zip_strerror(zip));
    }
  }
  // libzip reads the source files and writes the archive here, so the work folder must still be
  // complete. A failed close leaves the handle open, hence the discard, and the error text is
  // copied before it.
  if (zip_close(zip) != 0) {
    const std::string text = zip_strerror(zip);
    zip_discard(zip);
    foundation::DeleteFolder(aside);
    throw rtl::Exception(rtl::Format(messages::ZipFailed, archive, text));
  }
  // The packed archive takes the image's place through the file save, so
  // a failure there leaves an older image whole.
  try {
    rtl::TFileStream packed(aside, rtl::fmOpenRead);
    rtl::WriteFileBytes(archive, [&packed](rtl::TStream &target) { target.CopyFrom(packed, 0); });
  } catch (const rtl::Exception &failure) {
    foundation::DeleteFolder(aside);
    throw rtl::Exception(rtl::Format(messages::ZipFailed, archive, failure.Message()));
  }
  foundation::DeleteFolder(aside);
}

void TNodeImageBuilder::Build() {
  const std::string database = DatabaseFile();
  if (FProject.Options().UseBVD) {
    // Tested first so that a missing database is reported as such and not as a gbak failure.
    if (!foundation::AbsoluteFileExists(database))
      throw rtl::Exception(rtl::Format(messages::FileNotFound, database));
    RunGbak(FSettings, {"-b"}, FSettings.DatabaseAdminUser, FAdminPassword, database, DatabaseBackup());
  }
  CopyFolder(FProjectFolder, FWorkFolder, Exclusions());
  const std::string info = "[Node Image]\r\nProject=" + FName + "\r\nImageID=" + FImageID +
                           "\r\nBvdFileName=" + WithoutFolder(database) + "\r\n";
  rtl::WriteFileBytes(InfoFile(), info);
  const std::string image = ImageFile();
  ZipWorkFolder(image);
  // Reached only when the new archive is in place, so a failed build keeps the older images.
  for (const std::string &older : OlderImages())
    if (older != image)
      foundation::DeleteFolder(older);
}

void GenerateNodeImage(TDeploymentProject &project, const std::function<void(const std::string &status)> &reportStatus) {
  if (reportStatus)
    reportStatus(messages::GeneratingNodeImage);
  TDeploymentSettings settings;
  settings.Read();
  // The temporary builder is destroyed at the end of this statement, also when Build raises, and
  // takes the work folder with it.
  TNodeImageBuilder(project, settings, ReadDatabaseAdminPassword()).Build();
}

} // namespace bravel::deploy
