/*
 * Turns a WSDL document into a new code module of the open project. ImportWebService loads the
 * document, derives an identifier from the wanted name, creates the item and hands both to
 * GenerateModule. That function generates the server and browser units and writes them into the
 * item's streams between a check-out and a check-in. Problems come back as text, and an item whose
 * generation fails is removed from the project again.
 */
#include "project/compilation/WebServiceImport.h"

#include "compiler/codegen/WsdlClientGenerator.h"
#include "compiler/codegen/WsdlImport.h"
#include "database/StorageRecord.h"
#include "foundation/BRClasses.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"

#include <cctype>
#include <exception>
#include <stdexcept>

namespace bravel::compiler::build {

namespace {

// Clearing first keeps the tail of a longer old source from surviving a shorter new one; an empty
// text leaves the stream empty. The exception for a missing stream ends in GenerateModule's catch,
// which turns it into the error text.
void ReplaceStream(project::TBRProjectItemData &data, int index, const std::string &text) {
  foundation::TBRMemoryStream *stream = data.GetEditStream(index);
  if (!stream)
    throw std::runtime_error("The item has no source stream");
  stream->Clear();
  if (!text.empty())
    stream->WriteBuffer(text.data(), int32_t(text.size()));
}

} // namespace

bool GenerateModule(const codegen::TWsdlImportDocument &document, project::TBRProjectItem &item, bool serverCode,
                    bool browserCode, std::string &error) {
  project::TBRProjectItemData &data = *item.Data;
  // The result decides whether this function checks in at all: both the success and the failure
  // path call CheckIn only when it is true.
  const bool checkedOut = data.CheckOut(true, true);
  try {
    // Both units are made before either stream changes.
    const std::string server = serverCode ? codegen::GenerateWsdlServerCode(document) : std::string();
    const std::string browser = browserCode ? codegen::GenerateWsdlBrowserCode(document) : std::string();
    if (serverCode)
      ReplaceStream(data, database::sdServerCode, server);
    if (browserCode)
      ReplaceStream(data, database::sdBrowserCode, browser);
    if (checkedOut)
      data.CheckIn(false);
    return true;
  } catch (const std::exception &e) {
    if (checkedOut)
      data.CheckIn(true);
    error = "Cannot create module for WSDL file \"" + document.Location + "\".\r\n" + e.what();
    return false;
  }
}

project::TBRProjectItem *ImportWebService(project::TBRProject &project, const std::string &location,
                                          const std::string &moduleName, std::vector<std::string> &errors) {
  project::TProjectManager *manager = project::ProjectManager();
  if (!manager)
    return nullptr;
  codegen::TWsdlImportDocument document(true);
  document.LoadFromLocation(location);
  if (!document.Errors.empty()) {
    // Load problems replace whatever errors held, while the later failures are appended to it.
    errors = document.Errors;
    return nullptr;
  }
  // The item's name is the unit's: an identifier.
  std::string wanted = moduleName.empty() ? document.ServiceName : moduleName;
  // "My Service-1" becomes "My_Service_1". The cast to unsigned char is needed because isalnum is
  // undefined for negative char values.
  for (char &c : wanted)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
      c = '_';
  // An identifier cannot be empty or start with a digit: "2Check" becomes "WebService2Check", and
  // an empty name becomes "WebService".
  if (wanted.empty() || std::isdigit(static_cast<unsigned char>(wanted[0])))
    wanted.insert(0, "WebService");
  std::string name;
  project.MakeUniqueItemName(project::ikModule, wanted, name, 0);
  // The client units are Pascal whatever the project's language.
  project::TBRProjectItem *item =
      manager->NewProjectItem(project, project::ikModule, 2, name, false, false, false, false, 0);
  if (!item) {
    errors.push_back("Cannot create module " + name + " for WSDL file \"" + location + "\".");
    return nullptr;
  }
  // Must be set before GenerateModule, which receives the document as const. The name is taken
  // from the item itself, so it is the one the item really got.
  document.ModuleName = item->GetName();
  std::string error;
  if (!GenerateModule(document, *item, true, true, error)) {
    errors.push_back(error);
    // The new module holds nothing of the service: it goes again.
    manager->RemoveProjectItem(item, true, false, true);
    return nullptr;
  }
  return item;
}

} // namespace bravel::compiler::build
