// Steps 9 and 10 of the pipeline: the node database's metadata and the
// upgrade script.
#include "deploy/DatabaseUpgrade.h"
#include "deploy/DeploymentThread.h"
#include "deploy/FileSynchronization.h"
#include "deploy/Messages.h"

#include "foundation/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <fstream>

namespace bravel::deploy {

// Fetches the node's metadata backup and turns it into an upgrade script on the node.
// DownloadMetadata has to run first, as it leaves the file that UpgradeDatabase looks for under
// MetadataFileName. UpgradeDatabase then rules out an error report, has BuildUpgradeScript compare
// the backup with the local database, and uploads the result. Both steps strip the agent's code
// from a message by cutting after the first "##".
bool ReadMetadataErrorReport(const std::string &metadataFile, std::string &message) {
  std::ifstream in(metadataFile, std::ios::binary);
  std::string line;
  if (!std::getline(in, line) || line.compare(0, 4, "####") != 0)
    return false;
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  std::string rest = line.substr(4);
  const size_t marker = rest.find("##");
  // From "####12##No access" this keeps "No access"; without a second marker the whole rest is the
  // message.
  message = marker == std::string::npos ? rest : rest.substr(marker + 2);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    message += " " + line;
  }
  return true;
}

// Doubles only the quotes and adds none around the text: "Owner's list" becomes "Owner''s list",
// and the caller supplies the enclosing quotes.
std::string DescriptionLiteral(const std::string &description) {
  std::string out;
  for (char c : description) {
    out += c;
    if (c == '\'')
      out += '\'';
  }
  return out;
}

void TDeploymentBackgroundThread::DownloadMetadata() {
  TDeploymentData &data = *FData;
  const std::string metadata = data.MetadataFileName();
  // Removes the file of an earlier run, which UpgradeDatabase could not tell from a fresh one.
  if (foundation::AbsoluteFileExists(metadata))
    foundation::DeleteFolder(metadata);
  try {
    // Both values are encoded because a key or project name may hold characters such as "&" that
    // would split the query.
    DownloadFile(AgentAddress("filetransfer.htm", "?pSessionKey=" + EncodeQueryValue(data.AgentSessionKey) +
                                                      "&cls=gbak&pNodeName=" + EncodeQueryValue(data.Project.Name())),
                 metadata);
  } catch (const rtl::Exception &e) {
    // The agent's report may carry a code before "##".
    const std::string &text = e.Message();
    const size_t marker = text.find("##");
    RaiseServerError(messages::DownloadingMetadata, marker == std::string::npos ? text : text.substr(marker + 2));
  }
}

void TDeploymentBackgroundThread::UpgradeDatabase() {
  TDeploymentData &data = *FData;
  const std::string metadata = data.MetadataFileName();
  if (!foundation::AbsoluteFileExists(metadata))
    RaiseServerError(messages::DownloadingMetadata, messages::NoMetadataFile);
  std::string message;
  if (ReadMetadataErrorReport(metadata, message))
    RaiseServerError(messages::DownloadingMetadata, message);
  const std::string name = data.Project.Name();
  const std::string script = data.Project.DeploymentDir() + "/" + name + ".ugr";
  // The database is looked up by the base name of the project file, without regard to case, since
  // the file on disk may be spelled differently.
  const std::string stem = project::TProjectFiles(data.Project.FileName()).BaseName();
  BuildUpgradeScript(data, metadata, FindIgnoringCase(data.Project.ProjectDir(), stem + ".bvd"), script);
  UploadFile(script, name + ".ugr");
}

} // namespace bravel::deploy
