// Help topics: the window under F1 named as a topic of the documentation,
// and the topic opened in the user's browser from the local help folder
// (or a web address when a setting names one).
#pragma once

#include "foundation/StartupStep.h"

#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace bravel::shell::options {

// The kinds of window a topic is looked up for; each has its own table.
enum class THelpContextKind { Main, Panel, ProjectItemFrame, DocumentForm, Dialog, Document };

// The topic registered for the name under exactly that kind (names compare
// ignoring case), or empty.
std::string FindHelpTopic(THelpContextKind kind, const std::string &name);

// Where help is read: the "Help" section of the configuration file, key
// "Folder" (default: the "Help" folder beside the program) and "BaseURL"
// (an http or https address; any other value is ignored and the folder is
// used).
struct THelpSettings {
  std::string Folder;
  std::string BaseURL;
};
THelpSettings ReadHelpSettings();

// A topic as it stands in a file name or address: every byte but letters,
// digits, "-", "_", "." and "~" percent-encoded, so that no topic leaves the
// folder.
std::string EncodeHelpTopic(const std::string &topic);
// The page of a topic: with a base address the address followed by the
// encoded topic; else the file:// address of the encoded topic with ".html"
// in the folder, its "#" part kept as the page's fragment.
std::string HelpAddress(const std::string &topic, const THelpSettings &settings);
// The first candidate whose page is in the help folder (any candidate with
// a base address), else the first; "Main_Page" when there is none.
std::string ChooseHelpTopic(const std::vector<std::string> &candidates, const THelpSettings &settings);

// The candidates of a dialog, most specific first: an options dialog's
// category ("Bravel " + category + " Options", "Effects Dialog#" + category
// for the effects configuration), the dialog's entry, its caption followed
// by " Dialog".
std::vector<std::string> DialogHelpTopics(const QDialog &dialog);
// The candidates of the window that holds the widget (a dialog, a dock
// panel, the main window), ending with the window's default topic.
std::vector<std::string> WidgetHelpTopics(QWidget *widget);

// Opens the topic's page with the user's browser (xdg-open); an empty topic
// opens "Main_Page". Nothing is reported when it cannot be opened.
void OpenHelpTopic(const std::string &topic);
// The same for the chosen candidate.
void OpenHelpTopics(const std::vector<std::string> &candidates);

// F1 in the environment's windows: dialogs through their own F1, the other
// windows through an application event filter. Main thread; the start-up
// installs it (with the options).
foundation::TStartupStep HelpStep();

} // namespace bravel::shell::options
