// Converting the open project in place into another code language.
#include "shell/dialogs/ProjectLanguageWizard.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <memory>

#include <QComboBox>
#include <QDialog>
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
#include "project/gui/WizardForm.h"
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
  // Only the order of the ranks matters. Kinds not listed share the last rank, and items of equal
  // rank keep the order they were collected in, because ConvertProjectItems sorts stably.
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
  // A null stream and an empty one both read as empty text, which WriteItem takes as "no code on
  // this side".
  if (!stream || stream->Size() == 0)
    return {};
  // The bytes are copied out, so the old code survives when the same stream is cleared and
  // rewritten afterwards.
  return std::string(static_cast<const char *>(stream->Memory()), size_t(stream->Size()));
}

void SetStreamBytes(foundation::TBRMemoryStream *stream, const std::string &bytes) {
  if (!stream)
    return;
  // Cleared first, so that a shorter new text leaves no tail of the old one; empty bytes leave the
  // stream empty.
  stream->Clear();
  if (!bytes.empty())
    stream->WriteBuffer(bytes.data(), int32_t(bytes.size()));
}

// The position is the side used throughout the conversion: 0 is server code, 1 is browser code.
// The arrays of TItemCode and the call of PrintUnit rely on the same order.
constexpr int CodeStreams[2] = {database::sdServerCode, database::sdBrowserCode};

// One item's code before and after.
struct TItemCode {
  // Borrowed from the project, not owned; the item must outlive the conversion.
  project::TBRProjectItem *Item = nullptr;
  // False for a side PrintUnit could not supply; WriteItem then keeps the old code under a note
  // instead of replacing it.
  bool Printed[2] = {false, false};
  std::string Text[2];
  // Old and OldLanguage are filled by WriteItem just before it changes the record, and are what
  // RestoreItem puts back.
  std::string Old[2];
  int OldLanguage = 0;
  // True only while the record holds converted code that RestoreItem may have to undo.
  bool Written = false;
};

// Writes an item's record: the streams and the language; raises when the
// record cannot be had.
void WriteItem(TItemCode &code, int targetLanguage, std::vector<std::string> &notConverted) {
  project::TBRProjectItem &item = *code.Item;
  // The check-out comes before the old code is read, so a refusal raises with the record unread
  // and unchanged.
  if (!item.Data->CheckOut(true, true))
    throw rtl::Exception("The item " + item.GetName() + " cannot be checked out.");
  try {
    const std::string charset = item.GetCharset();
    code.OldLanguage = item.Data->GetCodeLanguage();
    bool kept = false;
    for (int side = 0; side < 2; ++side) {
      foundation::TBRMemoryStream *stream = item.Data->GetEditStream(CodeStreams[side]);
      code.Old[side] = StreamBytes(stream);
      // A side that had no code stays empty, even if the converter printed something for it, and
      // gets no note either.
      if (code.Old[side].empty())
        continue;
      // The printed text is turned into the item's charset. The old code in the other branch is
      // already stored bytes and is put back unconverted, with only the note in front.
      if (code.Printed[side])
        SetStreamBytes(stream, foundation::WideToCharset(code.Text[side], charset));
      else {
        SetStreamBytes(stream, NotConvertedLine(item.GetName(), targetLanguage) + code.Old[side]);
        // A flag rather than a push here, so an item with both sides kept is listed once, and only
        // after its record has been checked in.
        kept = true;
      }
    }
    item.Data->SetCodeLanguage(targetLanguage);
    code.Written = true;
    item.Data->CheckIn(false);
    if (kept)
      notConverted.push_back(item.GetName());
  } catch (...) {
    // A failure ends the check-out with true where the normal path passes false, and clears
    // Written so that RestoreItem passes over this item. The exception goes on to
    // ConvertProjectItems, which undoes the earlier ones.
    item.Data->CheckIn(true);
    code.Written = false;
    throw;
  }
}

// Puts a written item back as it was.
void RestoreItem(TItemCode &code) {
  project::TBRProjectItem &item = *code.Item;
  // Doing nothing for an unwritten item lets the failure path call this on the whole list without
  // tracking how far it got.
  if (!code.Written || !item.Data->CheckOut(true, true))
    return;
  for (int side = 0; side < 2; ++side)
    if (!code.Old[side].empty() || !item.Data->IsStreamEmpty(CodeStreams[side]))
      SetStreamBytes(item.Data->GetEditStream(CodeStreams[side]), code.Old[side]);
  item.Data->SetCodeLanguage(code.OldLanguage);
  item.Data->CheckIn(false);
  code.Written = false;
}

// The pages of the conversion wizard: the language, the compilation, the
// end.
class TExportToLanguageWizardFrame : public project::gui::TWizardPage {
public:
  TExportToLanguageWizardFrame(project::TWizard &wizard, const char *title) : TWizardPage(wizard) {
    Title = title;
    FLayout = new QVBoxLayout(Widget());
  }
  // The cast is unchecked: these pages may only be made for a TExportProjectLangWizard, whose
  // constructor registers their makers.
  TExportProjectLangWizard &LangWizard() { return static_cast<TExportProjectLangWizard &>(Wizard); }
  TExportProjectLangData &Data() { return LangWizard().LangData(); }
  // Finish in Next's place on the last page.
  void ButtonsUpdated() override {
    // Asked by position, not by page type: with three frames the button shows at index 2, so a
    // page added at the end takes Finish over without a change here.
    Wizard.ShowFinishButton(Wizard.IndexOfFrame(this) == int(Wizard.Frames.size()) - 1);
  }

protected:
  QLabel *AddText(const char *text) {
    auto *label = new QLabel(QString::fromUtf8(text), Widget());
    label->setWordWrap(true);
    FLayout->addWidget(label);
    return label;
  }
  QVBoxLayout *FLayout;
};

class TFrame_ExportToLanguageName : public TExportToLanguageWizardFrame {
public:
  explicit TFrame_ExportToLanguageName(project::TWizard &wizard)
      : TExportToLanguageWizardFrame(wizard, "Choose Desired Programming Language") {
    AddText("The wizard will guide you through the steps involved in converting a project to a different language.");
    AddText("Programming Language");
    FLanguages = new QComboBox(Widget());
    FLanguages->setObjectName("LanguageComboBox");
    // The language code travels as the entry's data because the list order differs from the codes:
    // "Bravel Java" is the second entry but has code 3.
    for (const TLanguageChoice &choice : LanguageChoices)
      FLanguages->addItem(choice.Caption, choice.Language);
    FLayout->addWidget(FLanguages);
    QLabel *warning = AddText("WARNING");
    QFont bold = warning->font();
    bold.setBold(true);
    warning->setFont(bold);
    AddText("This operation is NOT reversible.  Please be sure to have created a backup copy of your project.");
    FLayout->addStretch(1);
  }
  // The entry of the stored language (Pascal selects none).
  void SetState_Controls() override { FLanguages->setCurrentIndex(FLanguages->findData(Data().Language)); }
  void GetState_Controls() override {
    // With nothing selected the choice falls back to 1, Basic. A stored 0 finds no entry and
    // clears the selection, so leaving the page untouched turns it into 1.
    Data().Language = FLanguages->currentIndex() < 0 ? 1 : FLanguages->currentData().toInt();
  }

private:
  QComboBox *FLanguages;
};

// Going back is tested first and so never compiles. Each step forwards compiles again, which
// brings Compiled up to date even if the user went back and returned.
class TFrame_ExportToLanguageCompile : public TExportToLanguageWizardFrame {
public:
  explicit TFrame_ExportToLanguageCompile(project::TWizard &wizard)
      : TExportToLanguageWizardFrame(wizard, "Full Project Compilation") {
    AddText("The wizard needs to compile the project before generating code. Press Next to proceed.");
    FLayout->addStretch(1);
  }
  // Forwards only with a project that compiles.
  bool ExitFrame(bool back) override { return back || LangWizard().CompileProject(); }
};

class TFrame_ExportToLanguageFinished : public TExportToLanguageWizardFrame {
public:
  explicit TFrame_ExportToLanguageFinished(project::TWizard &wizard)
      : TExportToLanguageWizardFrame(wizard, "Wizard Complete") {
    AddText("Click Finish to convert your project.");
    FLayout->addStretch(1);
  }
};

std::unique_ptr<project::TWizardFrame> MakeLanguageNamePage(project::TWizard &wizard) {
  return std::make_unique<TFrame_ExportToLanguageName>(wizard);
}
std::unique_ptr<project::TWizardFrame> MakeLanguageCompilePage(project::TWizard &wizard) {
  return std::make_unique<TFrame_ExportToLanguageCompile>(wizard);
}
std::unique_ptr<project::TWizardFrame> MakeLanguageFinishedPage(project::TWizard &wizard) {
  return std::make_unique<TFrame_ExportToLanguageFinished>(wizard);
}

} // namespace

std::string EncodeQueryValue(std::string_view text) {
  // The "+" is not among these, so a real plus becomes "%2b" and cannot be mistaken for an encoded
  // blank.
  static const std::string_view Kept = "!$'()*-.@_";
  std::string result;
  // Works on bytes, not characters: "a b&c" gives "a+b%26c", and a letter stored as two UTF-8
  // bytes gives two escapes, such as "%c3%a9".
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // The unsigned value is needed because isalnum is undefined for negative arguments; the limit
    // of 128 keeps locale-dependent letters out, so that they are escaped.
    if ((u < 128 && std::isalnum(u)) || Kept.find(c) != std::string_view::npos)
      result += c;
    else if (c == ' ')
      result += '+';
    else {
      // Room for "%", two digits and the closing zero.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02x", u);
      result += hex;
    }
  }
  return result;
}

std::string NotConvertedLine(const std::string &itemName, int targetLanguage) {
  // The line break at the end keeps the old code off the comment line. DoFinish cuts the comment
  // sign off again by its length, one character for Basic and two otherwise, so both places must
  // change together.
  return std::string(targetLanguage == 1 ? "'" : "//") + "Unit " + itemName +
         " not converted. Most likely it's not used in the project\r\n";
}

bool ConvertProjectItems(project::TBRProject &project, project::TProjectConverter &converter, int targetLanguage,
                         std::string &error, std::vector<std::string> &notConverted) {
  std::vector<project::TBRProjectItem *> items;
  project.CollectItems(items);
  // Nulls must go before the sort, which reads each item's Kind. The project is taken out as well
  // and put in front below, so that it is converted exactly once whether or not CollectItems
  // delivers it.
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
    // Printed and Text are filled per side, so an item may have one side converted and the other
    // kept.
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
      // An item whose editor has a code frame is converted there and saved through the item, since
      // the editor holds the code; its record is not written by WriteItem.
      if (item.Editor && (item.Editor->FindFrame("Code") || item.Editor->FindFrame("BrowserCode"))) {
        // Either frame may be missing or of another type, which the cast turns into null; frames
        // that are unavailable or empty are left alone.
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
    // The whole list is walked; entries not written, including the one that failed, are passed
    // over by RestoreItem.
    for (TItemCode &code : codes)
      RestoreItem(code);
    error = failure.what();
    return false;
  }
  // Handed over only on success, so after a failure the caller's list is unchanged and only error
  // is set.
  notConverted = std::move(kept);
  return true;
}

// ---- the wizard ----

TExportProjectLangWizard::TExportProjectLangWizard(project::TBRProject &project) : Project(project) {
  // The base's Data and LangData() lead to the same member, so the choice made on the language
  // page is what DoFinish reads.
  Data = &FLangData;
  RegisterFrame("TFrame_ExportToLanguageName", MakeLanguageNamePage, project::WizardModes({0, 1, 2}));
  RegisterFrame("TFrame_ExportToLanguageCompile", MakeLanguageCompilePage, project::WizardModes({0, 1, 2}));
  RegisterFrame("TFrame_ExportToLanguageFinished", MakeLanguageFinishedPage, project::WizardModes({0, 1, 2}));
}

// Defined here rather than in the header, which only declares TProjectConverter: deleting it
// through the unique_ptr needs the complete type.
TExportProjectLangWizard::~TExportProjectLangWizard() = default;

bool TExportProjectLangWizard::Execute(int startPage) {
  // Every page is on the path.
  for (project::TRegisteredFrame &frame : Frames)
    frame.Enabled = true;
  return project::TWizard::Execute(startPage);
}

std::unique_ptr<project::TWizardWindow> TExportProjectLangWizard::CreateForm() {
  std::unique_ptr<project::TWizardWindow> window = project::TWizard::CreateForm();
  // The name and title are set only if the base made a Qt dialog; another kind of window is
  // returned as it came.
  if (auto *dialog = dynamic_cast<QDialog *>(window.get())) {
    dialog->setObjectName("ExportProjectLangWizard");
    dialog->setWindowTitle("Convert Language");
  }
  return window;
}

bool TExportProjectLangWizard::CompileProject() {
  // The records are written directly: the documents are saved first and
  // the compilation reads them.
  SaveAllDocuments();
  // Made once and kept, so a repeated attempt reuses it and DoFinish prints from the converter
  // that was compiled here.
  if (!FConverter)
    FConverter = MakeProjectConverter();
  foundation::gui::ShowWaitMessage(CompilingMessage, true, false);
  // A converter that could not be made counts as a failed compilation.
  const bool compiled = FConverter && FConverter->Compile({});
  // Hidden before the error is shown, so that the wait message does not stay up behind the error
  // dialog.
  foundation::gui::HideWaitMessage(true, true);
  if (!compiled)
    foundation::gui::ShowError(CompileErrorsMessage);
  Compiled = compiled;
  return compiled;
}

void TExportProjectLangWizard::DoFinish() {
  const int target = FLangData.Language;
  // Ends quietly with Converted still false when there is no successful compilation or nothing to
  // change: a Basic project (1) with Basic chosen is left untouched.
  if (!Compiled || !FConverter || target == Project.GetCodeLanguage())
    return;
  // The documents go first (one refusal ends the conversion).
  CloseAllDocuments();
  if (CanCloseAllDocuments())
    return;
  foundation::gui::ShowWaitMessage(WorkingMessage, true, false);
  std::string error;
  std::vector<std::string> kept;
  Converted = ConvertProjectItems(Project, *FConverter, target, error, kept);
  // Compiles the converted project again; the answer is not looked at, so Converted stays true
  // whatever it is.
  if (Converted)
    FConverter->Compile({});
  foundation::gui::HideWaitMessage(true, true);
  if (!Converted) {
    foundation::gui::ShowError(error);
    return;
  }
  std::string text;
  // Reuses the note without its comment sign: "'Unit A not converted..." is cut by 1 for Basic,
  // "//Unit A not converted..." by 2 for the others. An item appears once here even if both its
  // sides were kept.
  for (const std::string &name : kept)
    text += (text.empty() ? "" : "\n") + NotConvertedLine(name, target).substr(target == 1 ? 1 : 2);
  if (!text.empty())
    foundation::gui::ShowInformation(text);
}

bool ShowExportProjectLangWizard() {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *project = manager ? manager->GetProject() : nullptr;
  if (!project)
    return false;
  TExportProjectLangWizard wizard(*project);
  // Finishing the wizard is not enough: DoFinish may end without converting, so Converted is asked
  // as well.
  return wizard.Execute() && wizard.Converted;
}

} // namespace bravel::shell::dialogs
