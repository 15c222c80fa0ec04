// Converting the open project in place into another code language.
#include "shell/dialogs/ProjectLanguageWizard.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <memory>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "database/StorageRecord.h"
#include "foundation/BRClasses.h"
#include "foundation/Charsets.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/Exception.h"
#include "project/ItemEditor.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"
#include "project/ProjectSaveAs.h"
#include "editor/gui/CodeMemo.h"
#include "shell/CommonCommands.h"
#include "shell/ItemActions.h"
#include "shell/ModuleDesignerFrame.h"
#include "shell/ProjectCommands.h"

namespace bravel::shell::dialogs {

namespace {

constexpr char CompilingMessage[] = "Compiling the project, please wait...";
constexpr char WorkingMessage[] = "The wizard is working, please wait...";
constexpr char CompileErrorsMessage[] = "Wizard found errors in the project. Can't proceed";

// The order items are converted in (the project's own first).
int KindRank(int kind) {
  switch (kind) {
  case project::ikProject:
    return 0;
  case project::ikTable:
    return 1;
  case project::ikQuery:
    return 2;
  case project::ikPage:
    return 3;
  case project::ikReport:
    return 4;
  case project::ikForm:
    return 5;
  case project::ikModule:
    return 6;
  case project::ikWebMethod:
    return 7;
  case project::ikWidget:
    return 8;
  default:
    return 9;
  }
}

std::string StreamBytes(foundation::TBRMemoryStream *stream) {
  if (!stream || stream->Size() == 0)
    return {};
  return std::string(static_cast<const char *>(stream->Memory()), size_t(stream->Size()));
}

void SetStreamBytes(foundation::TBRMemoryStream *stream, const std::string &bytes) {
  if (!stream)
    return;
  stream->Clear();
  if (!bytes.empty())
    stream->WriteBuffer(bytes.data(), int32_t(bytes.size()));
}

constexpr int CodeStreams[2] = {database::sdServerCode, database::sdBrowserCode};

// One item's code before and after.
struct TItemCode {
  project::TBRProjectItem *Item = nullptr;
  bool Printed[2] = {false, false};
  std::string Text[2];
  std::string Old[2];
  int OldLanguage = 0;
  bool Written = false;
};

// Writes an item's record: the streams and the language; raises when the
// record cannot be had.
void WriteItem(TItemCode &code, int targetLanguage, std::vector<std::string> &notConverted) {
  project::TBRProjectItem &item = *code.Item;
  if (!item.Data->CheckOut(true, true))
    throw rtl::Exception("The item " + item.GetName() + " cannot be checked out.");
  try {
    const std::string charset = item.GetCharset();
    code.OldLanguage = item.Data->GetCodeLanguage();
    bool kept = false;
    for (int side = 0; side < 2; ++side) {
      foundation::TBRMemoryStream *stream = item.Data->GetEditStream(CodeStreams[side]);
      code.Old[side] = StreamBytes(stream);
      if (code.Old[side].empty())
        continue;
      if (code.Printed[side])
        SetStreamBytes(stream, foundation::WideToCharset(code.Text[side], charset));
      else {
        SetStreamBytes(stream, NotConvertedLine(item.GetName(), targetLanguage) + code.Old[side]);
        kept = true;
      }
    }
    item.Data->SetCodeLanguage(targetLanguage);
    code.Written = true;
    item.Data->CheckIn(false);
    if (kept)
      notConverted.push_back(item.GetName());
  } catch (...) {
    item.Data->CheckIn(true);
    code.Written = false;
    throw;
  }
}

// Puts a written item back as it was.
void RestoreItem(TItemCode &code) {
  project::TBRProjectItem &item = *code.Item;
  if (!code.Written || !item.Data->CheckOut(true, true))
    return;
  for (int side = 0; side < 2; ++side)
    if (!code.Old[side].empty() || !item.Data->IsStreamEmpty(CodeStreams[side]))
      SetStreamBytes(item.Data->GetEditStream(CodeStreams[side]), code.Old[side]);
  item.Data->SetCodeLanguage(code.OldLanguage);
  item.Data->CheckIn(false);
  code.Written = false;
}

} // namespace

std::string EncodeQueryValue(std::string_view text) {
  static const std::string_view Kept = "!$'()*-.@_";
  std::string result;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 128 && std::isalnum(u)) || Kept.find(c) != std::string_view::npos)
      result += c;
    else if (c == ' ')
      result += '+';
    else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02x", u);
      result += hex;
    }
  }
  return result;
}

std::string NotConvertedLine(const std::string &itemName, int targetLanguage) {
  return std::string(targetLanguage == 1 ? "'" : "//") + "Unit " + itemName +
         " not converted. Most likely it's not used in the project\r\n";
}

bool ConvertProjectItems(project::TBRProject &project, project::TProjectConverter &converter, int targetLanguage,
                         std::string &error, std::vector<std::string> &notConverted) {
  std::vector<project::TBRProjectItem *> items;
  project.CollectItems(items);
  std::erase(items, nullptr);
  std::erase(items, static_cast<project::TBRProjectItem *>(&project));
  std::stable_sort(items.begin(), items.end(), [](project::TBRProjectItem *a, project::TBRProjectItem *b) {
    return KindRank(a->Kind) < KindRank(b->Kind);
  });
  items.insert(items.begin(), &project);
  // Everything is printed before anything is written.
  std::vector<TItemCode> codes;
  for (project::TBRProjectItem *item : items) {
    TItemCode code;
    code.Item = item;
    for (int side = 0; side < 2; ++side)
      code.Printed[side] = converter.PrintUnit(item->GetName(), side == 0, targetLanguage, code.Text[side]);
    codes.push_back(std::move(code));
  }
  // The project's own editor holds its code: its views are converted
  // through the printers and saved. Other items are written in their
  // records; a failure puts back every item written so far.
  std::vector<std::string> kept;
  try {
    for (TItemCode &code : codes) {
      project::TBRProjectItem &item = *code.Item;
      if (item.Editor && (item.Editor->FindFrame("Code") || item.Editor->FindFrame("BrowserCode"))) {
        for (const char *name : {"Code", "BrowserCode"})
          if (auto *frame = dynamic_cast<TModuleDesignerFrame *>(item.Editor->FindFrame(name)))
            if (frame->IsAvailable() && !frame->Source().Text().empty())
              frame->ConvertToLanguage(targetLanguage);
        item.SetCodeLanguage(targetLanguage);
        item.Save();
        continue;
      }
      WriteItem(code, targetLanguage, kept);
    }
  } catch (const std::exception &failure) {
    for (TItemCode &code : codes)
      RestoreItem(code);
    error = failure.what();
    return false;
  }
  notConverted = std::move(kept);
  return true;
}

bool ShowExportProjectLangWizard() {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *project = manager ? manager->GetProject() : nullptr;
  if (!project)
    return false;
  QDialog dialog(foundation::gui::MainForm());
  dialog.setObjectName("ExportProjectLangDialog");
  dialog.setWindowTitle("Convert Language");
  auto *layout = new QVBoxLayout(&dialog);
  auto *title = new QLabel("Choose Desired Programming Language", &dialog);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  layout->addWidget(title);
  auto *intro = new QLabel(
      "The wizard will guide you through the steps involved in converting a project to a different language.", &dialog);
  intro->setWordWrap(true);
  layout->addWidget(intro);
  layout->addWidget(new QLabel("Programming Language", &dialog));
  auto *languages = new QComboBox(&dialog);
  languages->setObjectName("LanguageComboBox");
  for (const TLanguageChoice &choice : LanguageChoices)
    languages->addItem(choice.Caption, choice.Language);
  const int current = languages->findData(project->GetCodeLanguage());
  languages->setCurrentIndex(current);
  layout->addWidget(languages);
  auto *warning = new QLabel("WARNING", &dialog);
  warning->setFont(bold);
  layout->addWidget(warning);
  auto *notice = new QLabel(
      "This operation is NOT reversible.  Please be sure to have created a backup copy of your project.", &dialog);
  notice->setWordWrap(true);
  layout->addWidget(notice);
  layout->addWidget(new QLabel("The wizard needs to compile the project before generating code.", &dialog));
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  const int target = languages->currentIndex() < 0 ? 1 : languages->currentData().toInt();
  if (target == project->GetCodeLanguage())
    return false;

  std::unique_ptr<project::TProjectConverter> converter = MakeProjectConverter();
  if (!converter) {
    foundation::gui::ShowError(CompileErrorsMessage);
    return false;
  }
  // The records are written directly: the documents are saved and closed
  // first (one refusal ends the command).
  SaveAllDocuments();
  CloseAllDocuments();
  if (CanCloseAllDocuments())
    return false;
  foundation::gui::ShowWaitMessage(CompilingMessage, true, false);
  const bool compiled = converter->Compile({});
  foundation::gui::HideWaitMessage(true, true);
  if (!compiled) {
    foundation::gui::ShowError(CompileErrorsMessage);
    return false;
  }
  foundation::gui::ShowWaitMessage(WorkingMessage, true, false);
  std::string error;
  std::vector<std::string> kept;
  const bool converted = ConvertProjectItems(*project, *converter, target, error, kept);
  if (converted)
    converter->Compile({});
  foundation::gui::HideWaitMessage(true, true);
  if (!converted) {
    foundation::gui::ShowError(error);
    return false;
  }
  std::string text;
  for (const std::string &name : kept)
    text += (text.empty() ? "" : "\n") + NotConvertedLine(name, target).substr(target == 1 ? 1 : 2);
  if (!text.empty())
    foundation::gui::ShowInformation(text);
  return true;
}

} // namespace bravel::shell::dialogs
