// File synchronisation: the node's files (step 6), the local files and the
// actions (step 7), and the update package that carries them (step 8).
#include "deploy/FileSynchronization.h"
#include "deploy/AgentService.h"
#include "deploy/DeploymentThread.h"
#include "deploy/Messages.h"

#include "foundation/FileUtils.h"
#include "foundation/MD5.h"
#include "foundation/Processes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace bravel::deploy {

// Tries the exact name first, and scans the folder only when that fails. With no match at all it
// returns the exact path anyway, so callers have to test that the result exists.
std::string FindIgnoringCase(const std::string &folder, const std::string &name) {
  if (foundation::AbsoluteFileExists(folder + "/" + name))
    return folder + "/" + name;
  for (const foundation::TFolderEntry &entry : foundation::ReadFolder(folder))
    if (entry.File && rtl::SameText(entry.Name, name))
      return folder + "/" + entry.Name;
  return folder + "/" + name;
}

namespace {

// The result includes the dot. A dot before the last separator belongs to a folder, so ".\App.bvr"
// gives ".bvr" while ".\App" gives an empty string.
std::string Extension(const std::string &name) {
  const size_t dot = name.rfind('.');
  const size_t slash = name.find_last_of("\\/");
  return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : name.substr(dot);
}

// Writes the low byte first whatever the machine's own byte order: 258 becomes 02 01 00 00.
void WriteInteger(rtl::TStream &out, uint32_t value) {
  const char bytes[4] = {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                         char((value >> 24) & 0xFF)};
  out.WriteBuffer(bytes, 4);
}

// The length goes first, counted in bytes and without a terminator, so a reader knows where the
// text ends.
void WriteString(rtl::TStream &out, const std::string &text) {
  WriteInteger(out, uint32_t(text.size()));
  out.WriteText(text);
}

// Appends the file's size and bytes.
void WriteContent(rtl::TStream &out, const std::string &fileName) {
  const std::string bytes = rtl::ReadFileBytes(fileName);
  WriteInteger(out, uint32_t(bytes.size()));
  out.WriteText(bytes);
}

} // namespace

// Accepts exactly 32 hex digits in either case. Step 7 builds cache file names from checksums that
// pass, so the text can hold no separators or dots.
bool IsDigestText(const std::string &checksum) {
  return checksum.size() == 32 && checksum.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// Names from the node have to start with ".\" and stay below it. ".\Files\a.png" passes; ".\..\a",
// ".\Files\\a" and a name with "/" fail.
bool IsNodeRelativeName(const std::string &name) {
  if (name.size() < 3 || name.compare(0, 2, ".\\") != 0 || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return false;
  size_t start = 2;
  // The bound is <= so that a trailing backslash still yields its last, empty part. For ".\a\"
  // (size 4) the second pass starts at 4, finds "" and rejects the name. Without a further
  // backslash, end is the size and start moves past it, which ends the loop.
  while (start <= name.size()) {
    const size_t end = std::min(name.find('\\', start), name.size());
    const std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..")
      return false;
    start = end + 1;
  }
  return true;
}

void RunXDelta(const std::string &program, const std::string &oldFile, const std::string &newFile,
               const std::string &deltaFile) {
  // xdelta3 encodes (-e) newFile against the source oldFile (-s) and may overwrite the delta file
  // (-f). Error tells that the program could not be run, ExitCode that it ran and failed, hence
  // the two messages.
  const foundation::TProcessResult result =
      foundation::RunProcess(program, {"-e", "-f", "-s", oldFile, newFile, deltaFile}, "", false);
  if (result.Error != 0)
    throw rtl::Exception(messages::XDeltaMissing);
  if (result.ExitCode != 0)
    throw rtl::Exception(rtl::Format(messages::XDeltaFailed, newFile, result.ExitCode));
}

// The package is a run of records, each a code and a name with content where needed, closed by a
// zero code. The complete list of local files with their checksums follows. Any exception from
// reading a file or making a delta passes through to the caller.
void WriteUpdatePackage(const std::string &packageFile, const std::vector<std::unique_ptr<TResourceFileMacro>> &actions,
                        const std::vector<std::unique_ptr<TResourceFileAttributes>> &localFiles,
                        const std::string &projectDir, const std::string &xdeltaProgram) {
  // Saved whole or not at all: a delta that fails halfway leaves no torn
  // package for a later commit to send.
  rtl::WriteFileBytes(packageFile, [&](rtl::TStream &out) {
    for (const auto &action : actions) {
      if (action->Action == saNone)
        continue;
      // Codes on the wire: 1 deletes, 2 carries the whole file, 3 carries a delta against the
      // version the node already has.
      const uint32_t code = action->Action == saUpload ? 2 : action->Action == saDelete ? 1 : 3;
      WriteInteger(out, code);
      WriteString(out, action->DisplayName());
      // A delete record ends after its name. It also has to leave here because its Local is null,
      // and the next line dereferences it.
      if (code == 1)
        continue;
      const std::string local = foundation::ExpandRelativePath(projectDir, action->Local->FileName);
      if (code == 2) {
        WriteContent(out, local);
        continue;
      }
      // The delta lives in a temporary file only until its bytes are in the package; it is removed
      // on success and on failure alike.
      const std::string delta = foundation::NewTempFileName(foundation::TempFolder());
      try {
        RunXDelta(xdeltaProgram, action->CacheFile, local, delta);
        WriteContent(out, delta);
      } catch (...) {
        foundation::DeleteFolder(delta);
        throw;
      }
      foundation::DeleteFolder(delta);
    }
    // Zero is no action code, so it marks the end of the records. The list after it also names the
    // files that were skipped as unchanged.
    WriteInteger(out, 0);
    WriteInteger(out, uint32_t(localFiles.size()));
    for (const auto &file : localFiles)
      WriteString(out, file->FileName + "*" + file->Checksum);
  });
}

// Returns names in the node's form, ".\" plus a path with backslashes, so they can be compared
// with the server's list.
std::vector<std::string> SynchronisedLocalNames(TDeploymentData &data) {
  TDeploymentProject &project = data.Project;
  const std::string folder = project.ProjectDir();
  std::vector<std::string> names;
  // Adds one file of the project folder, spelled as it is on disk; a missing file is left out
  // without an error.
  const auto single = [&](const std::string &name) {
    const std::string found = FindIgnoringCase(folder, name);
    if (foundation::AbsoluteFileExists(found))
      names.push_back(".\\" + found.substr(folder.size() + 1));
  };
  // Walks a folder tree with an explicit stack, listing a folder's files before those of its
  // subfolders. The root has to lie below the project folder, since the relative name is cut off
  // by that folder's length. Subfolders whose names start with a dot are skipped.
  const auto walk = [&](const std::string &root) {
    std::vector<std::string> pending{root};
    while (!pending.empty()) {
      const std::string current = pending.back();
      pending.pop_back();
      std::vector<foundation::TFolderEntry> entries = foundation::ReadFolder(current);
      // Sorting makes the order of names, and so of the package, independent of the file system.
      std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.Name < b.Name; });
      std::vector<std::string> folders;
      for (const foundation::TFolderEntry &entry : entries) {
        const std::string path = current + "/" + entry.Name;
        if (entry.File) {
          std::string relative = path.substr(folder.size() + 1);
          std::replace(relative.begin(), relative.end(), '/', '\\');
          names.push_back(".\\" + relative);
        } else if (entry.Folder && entry.Name[0] != '.') {
          folders.push_back(path);
        }
      }
      // Pushed in reverse because the stack pops the last one first: with a and b, b goes in first
      // and a is walked next.
      for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        pending.push_back(*it);
    }
  };
  const std::string stem = project::TProjectFiles(project.FileName()).BaseName();
  if (project.HasFeature(0)) {
    single(stem + ".bvr");
    single(data.ModuleFileName());
  }
  if (data.HasProjectFeature(2))
    single(stem + ".bvd");
  if (!project.HasFeature(0) || !project.Options().PackageResources)
    walk(project.ResourceDir());
  walk(project.LanguagesDir());
  return names;
}

// ---------------------------------------------------------------------------
// Steps 6, 7 and 8

void TDeploymentBackgroundThread::ReadServerFiles() {
  TDeploymentData &data = *FData;
  const std::string stem = project::TProjectFiles(data.Project.FileName()).BaseName();
  const std::string moduleName = ".\\" + data.ModuleFileName();
  const std::string resourceName = ".\\" + stem + ".bvr";
  const std::string databaseName = ".\\" + stem + ".bvd";
  // The list is built apart from the data, so a failure halfway leaves the previous ServerFiles
  // and actions untouched.
  std::vector<std::unique_ptr<TResourceFileAttributes>> files;
  try {
    auto agent = CreateAgentClient();
    TWireList<TTFileAttributes> *list = agent->GetNodeFileList("");
    if (!agent->FaultCode().empty())
      throw rtl::Exception(agent->FaultDetail());
    for (int i = 0; list && i < list->Count(); ++i) {
      const TTFileAttributes &file = *list->Item(i);
      // One bad name or checksum fails the whole step, as later steps build paths and delete
      // actions from these entries.
      if (!IsNodeRelativeName(file.Filename))
        throw rtl::Exception(rtl::Format(messages::BadServerFileName, file.Filename));
      if (file.Checksum != "unknown" && !IsDigestText(file.Checksum))
        throw rtl::Exception(rtl::Format(messages::BadServerChecksum, file.Filename));
      const bool known = rtl::SameText(file.Filename, moduleName) || rtl::SameText(file.Filename, resourceName) ||
                         rtl::SameText(file.Filename, databaseName);
      // Keeps the three project files and whatever lies in a subfolder. The search starts after
      // ".\", so ".\Files\a.png" is kept and ".\notes.txt" is dropped, and step 7 then never asks
      // to delete it.
      if (known || file.Filename.find('\\', 2) != std::string::npos)
        files.push_back(std::make_unique<TResourceFileAttributes>(file.Filename, false, file.Checksum));
    }
  } catch (const rtl::Exception &e) {
    RaiseServerError("retrieving server files list", e.Message());
  }
  // The actions point into the old ServerFiles, so they go before the list they refer to is
  // replaced.
  data.SyncActions.clear();
  data.ServerFiles = std::move(files);
}

void TDeploymentBackgroundThread::CompareLocalFiles() {
  TDeploymentData &data = *FData;
  // Cleared before LocalFiles for the same reason: actions hold plain pointers to entries of both
  // lists.
  data.SyncActions.clear();
  data.LocalFiles.clear();
  auto &localFiles = data.LocalFiles;
  const std::string projectDir = data.Project.ProjectDir();
  const std::string deploymentDir = data.Project.DeploymentDir();
  const std::string stem = project::TProjectFiles(data.Project.FileName()).BaseName();
  const std::string databaseName = ".\\" + stem + ".bvd";
  const std::string moduleName = ".\\" + data.ModuleFileName();
  const std::string resourceName = ".\\" + stem + ".bvr";
  for (const std::string &name : SynchronisedLocalNames(data)) {
    const std::string file = foundation::ExpandRelativePath(projectDir, name);
    std::string checksum = foundation::MD5OfFile(file);
    // An empty checksum can mean an empty file or an unreadable one. The empty file gets the
    // digest of no bytes; anything else becomes "unknown", which matches nothing below and so
    // forces an upload.
    if (checksum.empty())
      checksum = foundation::AbsoluteFileExists(file) && foundation::FileSizeOf(file) == 0 ? foundation::MD5OfString("")
                                                                                         : "unknown";
    localFiles.push_back(std::make_unique<TResourceFileAttributes>(name, rtl::SameText(name, databaseName), checksum));
  }
  data.EnsureDeploymentFolder();
  for (const auto &local : localFiles) {
    const bool cached = rtl::SameText(local->FileName, moduleName) || rtl::SameText(local->FileName, resourceName);
    const std::string extension = Extension(local->FileName);
    TResourceFileAttributes *server = nullptr;
    for (const auto &candidate : data.ServerFiles)
      if (rtl::SameText(candidate->FileName, local->FileName)) {
        server = candidate.get();
        break;
      }
    uint8_t action = saUpload;
    std::string cacheFile;
    if (server) {
      // A database the node already has is left alone even when the checksums differ, so the
      // node's data is not overwritten by the local file.
      if (local->IsDatabase)
        action = saNone;
      else if (rtl::SameText(local->Checksum, server->Checksum) && local->Checksum != "unknown")
        action = saNone;
      // Only the module and the .bvr file can go as deltas, and only if a cached copy of exactly
      // the version on the node exists here. Otherwise the action stays a full upload.
      if (action == saUpload && cached && IsDigestText(server->Checksum)) {
        cacheFile = deploymentDir + "/Cache_" + rtl::LowerCase(server->Checksum) + extension;
        if (foundation::AbsoluteFileExists(cacheFile))
          action = saDelta;
        // Drops cached versions with this extension other than the one the node runs. That one
        // stays, so a run that fails later can still make its delta next time.
        for (const foundation::TFolderEntry &entry : foundation::ReadFolder(deploymentDir)) {
          const std::string path = deploymentDir + "/" + entry.Name;
          if (entry.File && entry.Name.compare(0, 6, "Cache_") == 0 && rtl::SameText(Extension(entry.Name), extension) &&
              path != cacheFile)
            foundation::DeleteFolder(path);
        }
      }
    } else if (local->IsDatabase) {
      // The node has no database yet, so the file is uploaded whole and the upgrade steps 9 and 10
      // are marked as done.
      data.DoneSteps = data.DoneSteps | Steps(9, 10);
    }
    data.SyncActions.push_back(std::make_unique<TResourceFileMacro>(action, cacheFile, server, local.get()));
    // Caches the local version under its own digest. Doing so before the upload succeeds does no
    // harm, as the copy is used only once the node reports that digest.
    if (cached && IsDigestText(local->Checksum))
      foundation::CopyFiles(foundation::ExpandRelativePath(projectDir, local->FileName),
                            deploymentDir + "/Cache_" + local->Checksum + extension, false);
  }
  // What the node has and the project no longer does is deleted; these actions have a server entry
  // and a null local one.
  for (const auto &server : data.ServerFiles) {
    const bool local = std::any_of(localFiles.begin(), localFiles.end(),
                                   [&](const auto &file) { return rtl::SameText(file->FileName, server->FileName); });
    if (!local)
      data.SyncActions.push_back(std::make_unique<TResourceFileMacro>(saDelete, "", server.get(), nullptr));
  }
}

void TDeploymentBackgroundThread::UploadPackage() {
  TDeploymentData &data = *FData;
  // Set up before the disconnect, so the database is reconnected however the step ends, including
  // when the package or the upload throws.
  rtl::TScopeExit reconnect([&data] { data.Project.ReconnectAppDatabase(); });
  data.Project.DisconnectAppDatabase();
  const std::string package = foundation::NewTempFileName(foundation::TempFolder());
  try {
    WriteUpdatePackage(package, data.SyncActions, data.LocalFiles, data.Project.ProjectDir(),
                       data.Settings.XDeltaProgram);
    UploadFile(package, "_BRNAgent.Update");
  } catch (...) {
    foundation::DeleteFolder(package);
    throw;
  }
  foundation::DeleteFolder(package);
}

} // namespace bravel::deploy
