// Help topics of the environment's windows and their pages.
#include "shell/options/HelpContext.h"

#include <filesystem>
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QUrl>

#include "foundation/ServiceRegistry.h"
#include "foundation/Folders.h"
#include "foundation/Processes.h"
#include "foundation/XMLIniFile.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/SysUtils.h"
#include "shell/DockPanels.h"
#include "shell/EnvironmentOptions.h"
#include "shell/options/OptionsDialog.h"

namespace bravel::shell::options {

namespace {

// Finds the help page that fits a window and opens it for the user. F1 in a TDialogForm arrives
// through the registered TDialogHelpTopics object, F1 in another window through THelpKeyFilter,
// and both build a list of candidate topics that runs from specific to general. ChooseHelpTopic
// picks one candidate and HelpAddress turns it into a web or file address. The settings are read
// again at each opening, so an edited configuration takes effect without a restart. The state kept
// between calls is the filter and the dialog help object, which InstallHelp puts in place and
// UninstallHelp takes away.
struct TTopicEntry {
  // Part of the key: a name is found only under its own kind, so a panel and a dialog could share
  // a name without clashing.
  THelpContextKind Kind;
  // Matched ignoring case against a panel's Name() or a dialog's objectName, so renaming either
  // one loses its entry.
  const char *Name;
  // A page name, or a page and a fragment joined by "#". It is stored unencoded; the encoding
  // happens when a path or address is built.
  const char *Topic;
};

// The topic table, by the kind of window that owns each entry.
const TTopicEntry TopicTable[] = {
    {THelpContextKind::Main, "ACT_ProjectZoomIn", "Zoom in Project"},
    {THelpContextKind::Main, "ACT_ProjectZoomOut", "Zoom out Project"},
    {THelpContextKind::Main, "ACT_RelationshipRemoveTable", "Remove Table Relationship"},
    {THelpContextKind::Main, "ACT_RelationshipRemoveJoin", "Remove Join Relationship"},
    {THelpContextKind::Main, "ACT_RelationshipAddJoin", "Add Join"},
    {THelpContextKind::Main, "ACT_RelationshipJoinProperties", "Join Properties"},
    {THelpContextKind::Main, "ACT_ToggleObjectInspector", "Properties Toggle Object Inspector"},
    {THelpContextKind::Main, "ACT_ImportAccessData", "Access"},
    {THelpContextKind::Main, "ACT_AlignHCentreInWin", "Center In Container Horizontal"},
    {THelpContextKind::Main, "ACT_AlignVCentreInWin", "Center in Container Vertical"},
    {THelpContextKind::Main, "ACT_ToggleStylePanel", "Styles"},
    {THelpContextKind::Main, "ACT_ResetLayout", "Reset To Default"},
    {THelpContextKind::Main, "ACT_InsertRadioButton", "Option"},
    {THelpContextKind::Main, "ACT_DeleteAllBkpts", "Delete all"},
    {THelpContextKind::Main, "ACT_ImportFireBirdData", "Firebird"},
    {THelpContextKind::Main, "ACT_FormReportParameters", "Parameters FormReport"},
    {THelpContextKind::Main, "ACT_QueryParameters", "Parameters Query"},
    {THelpContextKind::Main, "ACT_QueryRemoveJoin", "Remove Join Query"},
    {THelpContextKind::Main, "ACT_ReportHeadFoot", "Report Header/Footer"},
    {THelpContextKind::Panel, "DbgScripts", "Right_Docking_Site#Debug_Scripts"},
    {THelpContextKind::Panel, "DbgIMC", "Right_Docking_Site#Debug_Source"},
    {THelpContextKind::Panel, "Output", "Bottom_Docking_Site#Output"},
    {THelpContextKind::Panel, "ErrorList", "Bottom_Docking_Site#Errors"},
    {THelpContextKind::Panel, "SearchResult", "Bottom_Docking_Site#Search"},
    {THelpContextKind::Panel, "Log", "Bottom_Docking_Site#Log"},
    {THelpContextKind::Panel, "Watches", "Bottom_Docking_Site#Watches"},
    {THelpContextKind::Panel, "BreakPts", "Bottom_Docking_Site#Breakpoints"},
    {THelpContextKind::Panel, "CallStack", "Bottom_Docking_Site#Call_Stack"},
    {THelpContextKind::Panel, "XMLMonitor", "Bottom_Docking_Site#XML"},
    {THelpContextKind::Panel, "JSONMonitor", "Bottom_Docking_Site#JSON"},
    {THelpContextKind::Panel, "SQLMonitor", "Bottom_Docking_Site#SQL"},
    {THelpContextKind::Panel, "HTTPMonitor", "Bottom_Docking_Site#HTTP"},
    {THelpContextKind::Panel, "Form", "Left_Docking_Site#Property_Inspector_Overview"},
    {THelpContextKind::Panel, "Events", "Left_Docking_Site#Events_Inspector_Overview"},
    {THelpContextKind::Panel, "Style", "Left_Docking_Site#Styles_Inspector_Overview"},
    {THelpContextKind::ProjectItemFrame, "TProjectMainFrame", "Bravel_Application_Workspace#Project_View"},
    {THelpContextKind::ProjectItemFrame, "TWebFormDesignerFrame", "Form_Designer"},
    {THelpContextKind::ProjectItemFrame, "TWebReportDesignerFrame", "Report_Designer"},
    {THelpContextKind::ProjectItemFrame, "TTableDesignFrame", "Table_Designer"},
    {THelpContextKind::ProjectItemFrame, "TQueryDesignerFrame", "Query_Designer"},
    {THelpContextKind::ProjectItemFrame, "TWebMethodDesignerFrame", "WebMethod_Designer"},
    {THelpContextKind::ProjectItemFrame, "TModuleDesignerFrame", "Module_Designer"},
    {THelpContextKind::DocumentForm, "TRelationshipForm", "Relationship_Designer"},
    {THelpContextKind::DocumentForm, "TCPUDbgViewForm", "Right_Docking_Site#CPU_View"},
    {THelpContextKind::DocumentForm, "TIntermediateSourceViewForm", "Right_Docking_Site#Debug_Source"},
    {THelpContextKind::DocumentForm, "TScriptViewForm", "Right_Docking_Site#Debug_Scripts"},
    {THelpContextKind::DocumentForm, "TWelcomePageForm", "Bravel_Application_Workspace"},
    {THelpContextKind::Dialog, "TDBBackupDlg", "Backup_Dialog"},
    {THelpContextKind::Dialog, "TDataSourceDialog", "Data_Source_Dialog"},
    {THelpContextKind::Dialog, "TOptionsMainForm", "Bravel_Options_and_Preferences"},
    {THelpContextKind::Dialog, "TBlobFieldEditor", "Field_Editor_Blob_Dialog"},
    {THelpContextKind::Dialog, "THyperLinkDlg", "Field_Editor_Hyperlink_Dialog"},
    {THelpContextKind::Dialog, "TfrmBreakPointProp", "Breakpoint_Properties_Dialog"},
    {THelpContextKind::Dialog, "TfrmWatchItemProp", "Watch_Item_Properties_Dialog"},
    {THelpContextKind::Dialog, "TJoinPropertyForm", "Join_Edit_Dialog"},
    {THelpContextKind::Dialog, "TRelationPropertyForm", "Relation_Edit_Dialog"},
    {THelpContextKind::Dialog, "TDBRestoreDlg", "Restore_Dialog"},
    {THelpContextKind::Dialog, "TDocumentGroupingDialog", "Document_Group_Dialog"},
    {THelpContextKind::Dialog, "THyperLinkForm", "HyperLink Dialog"},
    {THelpContextKind::Dialog, "TPackagesManagerForm", "Packages_Dialog"},
    {THelpContextKind::Dialog, "TPackageUpdateForm", "Package_Update_Dialog"},
    {THelpContextKind::Dialog, "TPublishPageForm", "Publish_URLs_Dialog"},
    {THelpContextKind::Dialog, "TItemPropertiesForm", "Item_Properties_Dialog"},
    {THelpContextKind::Dialog, "TLoginForm", "Login_Dialog"},
    {THelpContextKind::Dialog, "TMIMETypes", "MIME_Types_Dialog"},
    {THelpContextKind::Dialog, "TMIMETypeEditDlg", "MIME_Type_Editor_Dialog"},
    {THelpContextKind::Dialog, "TNewItemForm", "New_Project_Item_Dialog"},
    {THelpContextKind::Dialog, "TPathEditorForm", "Path_Editor_Dialog"},
    {THelpContextKind::Dialog, "TNavigationButtonsForm", "Properties_Editor_Navigation_Buttons_Dialog"},
    {THelpContextKind::Dialog, "TStringsEditForm", "Properties_Editor_Strings_Dialog"},
    {THelpContextKind::Dialog, "TStylesForm", "Theme_Control_Style_Dialog"},
    {THelpContextKind::Dialog, "TThemeFontEditor", "Theme_Editor_Fonts_Dialog"},
    {THelpContextKind::Dialog, "TColorSchemeGeneratorForm", "Theme_Editor_Color_Dialog"},
    {THelpContextKind::Document, "OpenIDFacebookConnect", "OpenID_Package_Widgets"},
    {THelpContextKind::Document, "SecurityPackage", "Security_Package_Widgets"},
    {THelpContextKind::Document, "SharingPackage", "Sharing_Package_Widgets"},
    {THelpContextKind::Document, "GoogleAdSense", "Google_AdSense_Widgets"},
    {THelpContextKind::Document, "GoogleAnalytics", "Google_Analytics_Package"},
    {THelpContextKind::Document, "AmazonS3", "Amazon_S3_File_Uploader"},
    {THelpContextKind::Document, "LongTailFLVPlayer", "LongTail_FLV_Player_Package"},
};

bool IsWebAddress(const std::string &text) {
  return rtl::SameText(text.substr(0, 7), "http://") || rtl::SameText(text.substr(0, 8), "https://");
}

// The page part of a topic and its fragment ("#" and what follows).
std::pair<std::string, std::string> SplitTopic(const std::string &topic) {
  // Cuts at the first "#" and drops the sign itself, so callers put it back when they build an
  // address. "Bottom_Docking_Site#Output" gives "Bottom_Docking_Site" and "Output".
  const size_t hash = topic.find('#');
  if (hash == std::string::npos)
    return {topic, {}};
  return {topic.substr(0, hash), topic.substr(hash + 1)};
}

// Only the page belongs here, without its fragment, as a "#" would be encoded into the file name.
// Since "/" becomes "%2F", the page stays a single name inside the folder: "Zoom in Project" is
// looked for as "Zoom%20in%20Project.html".
std::string PagePath(const std::string &page, const THelpSettings &settings) {
  return (std::filesystem::path(settings.Folder) / (EncodeHelpTopic(page) + ".html")).string();
}

} // namespace

// A linear search from the end of the table; the kind must be equal and the name may differ in
// case. Dialog with "tloginform" gives "Login_Dialog", while the same name under Panel gives an
// empty text, which ChooseHelpTopic later skips.
std::string FindHelpTopic(THelpContextKind kind, const std::string &name) {
  // The last entry of a name wins.
  for (size_t i = std::size(TopicTable); i-- > 0;)
    if (TopicTable[i].Kind == kind && rtl::SameText(TopicTable[i].Name, name))
      return TopicTable[i].Topic;
  return {};
}

// Starts from the defaults and replaces each one only with a usable value: a blank folder or a
// base that is not a web address leaves the default as it is. An empty BaseURL is what tells the
// other functions to use the folder.
THelpSettings ReadHelpSettings() {
  THelpSettings settings;
  settings.Folder = foundation::InstallFolder() + "/Help";
  try {
    auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true, false, true);
    const std::string folder = rtl::Trim(ini->ReadString("Help", "Folder", ""));
    if (!folder.empty())
      settings.Folder = folder;
    const std::string base = rtl::Trim(ini->ReadString("Help", "BaseURL", ""));
    if (IsWebAddress(base))
      settings.BaseURL = base;
  } catch (const std::exception &) {
    // The defaults stand.
  }
  return settings;
}

// Works on the bytes of the text, not its characters, so one accented letter in UTF-8 becomes two
// escapes, such as "%C3%A9". A space, 0x20, becomes "%20".
std::string EncodeHelpTopic(const std::string &topic) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string text;
  // The byte must be unsigned: with a signed char, bytes above 127 would be negative and c >> 4
  // would index before the start of Hex.
  for (const unsigned char c : topic) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      text += char(c);
      continue;
    }
    text += '%';
    text += Hex[c >> 4];
    text += Hex[c & 15];
  }
  return text;
}

// The page and fragment are split before encoding, because encoding the whole topic would turn the
// separating "#" into "%23" and lose the jump within the page.
std::string HelpAddress(const std::string &topic, const THelpSettings &settings) {
  const auto [page, fragment] = SplitTopic(topic.empty() ? std::string("Main_Page") : topic);
  if (!settings.BaseURL.empty()) {
    // Nothing is put between the base and the page, so the configured address must end with its
    // own separator, such as "/".
    std::string address = settings.BaseURL + EncodeHelpTopic(page);
    if (!fragment.empty())
      address += "#" + EncodeHelpTopic(fragment);
    return address;
  }
  // The file name on disk already holds escapes, and QUrl encodes their "%" again.
  // "Zoom%20in%20Project.html" therefore appears as "Zoom%2520in%2520Project.html" in the address,
  // and the browser decodes it back to the real name.
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(PagePath(page, settings)));
  if (!fragment.empty())
    url.setFragment(QString::fromStdString(fragment));
  return url.toString(QUrl::FullyEncoded).toStdString();
}

// Order is preference: an earlier candidate wins over a later one that also has a page. Empty
// candidates, which come from failed table lookups, are passed over.
std::string ChooseHelpTopic(const std::vector<std::string> &candidates, const THelpSettings &settings) {
  for (const std::string &topic : candidates) {
    if (topic.empty())
      continue;
    // Pages behind a web address are not probed, so the first non-empty candidate is taken as it
    // is.
    if (!settings.BaseURL.empty())
      return topic;
    // The overload with an error code makes a missing or unreadable folder count as "no page"
    // instead of throwing.
    std::error_code error;
    if (std::filesystem::is_regular_file(PagePath(SplitTopic(topic).first, settings), error))
      return topic;
  }
  // No candidate has a local page. The most specific one is returned all the same, so the result
  // is never empty.
  for (const std::string &topic : candidates)
    if (!topic.empty())
      return topic;
  return "Main_Page";
}

// For an options dialog with the object name "TOptionsMainForm" and the category "Compiler", the
// list starts with "Bravel Compiler Options" and goes on with "Bravel_Options_and_Preferences",
// the caption entry and "Main_Page".
std::vector<std::string> DialogHelpTopics(const QDialog &dialog) {
  std::vector<std::string> topics;
  const std::string caption = dialog.windowTitle().toStdString();
  // The same dialog class also serves the effects configuration, and only the caption tells the
  // two apart. A changed caption text would send the effects dialog to the "Bravel ... Options"
  // topics.
  if (auto *options = dynamic_cast<const TOptionsMainForm *>(&dialog)) {
    const std::string category = options->SelectedCategory();
    if (caption == "Configure Effects")
      topics.push_back(category.empty() ? std::string("Effects Dialog") : "Effects Dialog#" + category);
    else if (!category.empty())
      topics.push_back("Bravel " + category + " Options");
  }
  // The table is keyed by class name, but the lookup uses the Qt object name, so a dialog must
  // carry its class name there to be found. A miss adds an empty entry, which does no harm.
  const std::string className = dialog.objectName().toStdString();
  topics.push_back(FindHelpTopic(THelpContextKind::Dialog, className));
  if (!caption.empty())
    topics.push_back(caption + " Dialog");
  topics.push_back("Main_Page");
  return topics;
}

// Climbs from the widget through its parents and stops at the nearest dialog, panel or main
// window. A dialog is met before the main window that is its parent, so its own topics win. A null
// widget goes straight to "Main_Page".
std::vector<std::string> WidgetHelpTopics(QWidget *widget) {
  for (QWidget *w = widget; w; w = w->parentWidget()) {
    if (auto *dialog = qobject_cast<QDialog *>(w))
      return DialogHelpTopics(*dialog);
    if (auto *panel = dynamic_cast<TBRPanel *>(w))
      return {FindHelpTopic(THelpContextKind::Panel, panel->Name()), "Main_Page"};
    if (w == foundation::gui::MainForm())
      return {"Bravel_Application_Workspace"};
  }
  return {"Main_Page"};
}

// Opens exactly the topic given, without checking that its page is there.
void OpenHelpTopic(const std::string &topic) {
  foundation::ShellOpen(HelpAddress(topic, ReadHelpSettings()));
}

// One reading of the settings serves both steps, so the page that was found and the address that
// is opened belong to the same folder or base.
void OpenHelpTopics(const std::vector<std::string> &candidates) {
  const THelpSettings settings = ReadHelpSettings();
  foundation::ShellOpen(HelpAddress(ChooseHelpTopic(candidates, settings), settings));
}

namespace {

// The dialog must not be null, as it is dereferenced at once.
void ShowDialogHelp(foundation::gui::TDialogForm *dialog) { OpenHelpTopics(DialogHelpTopics(*dialog)); }

// F1 in a window that is not one of the environment's dialogs.
class THelpKeyFilter : public QObject {
public:
  using QObject::QObject;

protected:
  // Installed on the application, so it sees the events of other objects before they do and must
  // return false quickly for what it does not handle. The type is tested first because the casts
  // to QKeyEvent are valid only for key events. Shift+F1 and other combinations pass through.
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_F1 ||
        static_cast<QKeyEvent *>(event)->modifiers() != Qt::NoModifier)
      return false;
    // Key presses can also reach objects that are no widgets, such as the native window object.
    // They are let through here and handled when the widget gets the key.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || dynamic_cast<foundation::gui::TDialogForm *>(widget->window()))
      return false;
    // Returning true afterwards ends the delivery, so the widget does not act on the same F1 as
    // well.
    OpenHelpTopics(WidgetHelpTopics(widget));
    return true;
  }
};

// Null while no filter is installed, which InstallHelp uses to avoid adding a second one.
std::unique_ptr<THelpKeyFilter> GFilter;

// The service through which dialogs ask for help, so the foundation's dialogs need not know about
// the topics here.
class TDialogHelpTopics final : public foundation::gui::TDialogHelp {
public:
  void ShowHelp(foundation::gui::TDialogForm *dialog) override { ShowDialogHelp(dialog); }
};

// The registry is given only its address, so the object has static lifetime and must be
// unregistered with that same address.
TDialogHelpTopics GDialogHelp;

} // namespace

// Without an application object the filter is left out, and only the dialogs' own help is
// registered.
static void InstallHelp() {
  foundation::RegisterService<foundation::gui::TDialogHelp>(&GDialogHelp);
  if (!GFilter && qApp) {
    GFilter = std::make_unique<THelpKeyFilter>();
    qApp->installEventFilter(GFilter.get());
  }
}

// The filter is detached while it still exists and then destroyed. It is also destroyed when the
// application object is already gone, rather than being left to static destruction.
static void UninstallHelp() {
  foundation::UnregisterService<foundation::gui::TDialogHelp>(&GDialogHelp);
  if (GFilter && qApp)
    qApp->removeEventFilter(GFilter.get());
  GFilter.reset();
}

// Only describes the step. Nothing is registered or installed until the start-up runs InstallHelp.
foundation::TStartupStep HelpStep() { return {"Help", InstallHelp, UninstallHelp, {}}; }

} // namespace bravel::shell::options
