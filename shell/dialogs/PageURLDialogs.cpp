// The page address dialogs.
#include "shell/dialogs/PageURLDialogs.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "designers/WebDocumentItem.h"
#include "foundation/Folders.h"
#include "foundation/WebParameterList.h"
#include "foundation/XMLIniFile.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/Packages.h"
#include "project/PageStates.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"
#include "shell/ItemActions.h"
#include "shell/RobotEvents.h"
#include "foundation/ServiceRegistry.h"
#include "shell/dialogs/NewPageDialog.h"

namespace bravel::shell::dialogs {

namespace {

// The section of the configuration file that ManageURLsShowDomain reads and
// SetManageURLsShowDomain writes; both must use the same one for the choice to survive between
// runs.
constexpr char ConfigSection[] = "ManageURLs";

// Splits a stored parameter list at each back quote. Empty text gives no parts rather than one
// empty part, so a page without parameters has an empty list. Empty parts inside a text are kept:
// "a`b" gives "a" and "b", and "a`" gives "a" and "".
std::vector<std::string> SplitBackQuotes(const std::string &text) {
  std::vector<std::string> parts;
  if (text.empty())
    return parts;
  size_t start = 0;
  for (;;) {
    const size_t mark = text.find('`', start);
    parts.push_back(text.substr(start, mark == std::string::npos ? std::string::npos : mark - start));
    if (mark == std::string::npos)
      return parts;
    start = mark + 1;
  }
}

// The reverse of SplitBackQuotes: the mark goes before every part but the first, so {"a", "b"}
// gives "a`b" and an empty list gives an empty text.
std::string JoinBackQuotes(const std::vector<std::string> &parts) {
  std::string text;
  for (size_t i = 0; i < parts.size(); ++i)
    text += (i ? "`" : "") + parts[i];
  return text;
}

bool IsBlank(const std::string &text) { return rtl::Trim(text).empty(); }

// Puts a in place of the first "%s" and b in place of the next one. The search starts again from
// the beginning each time, which works because the first mark has been replaced by then. A format
// with a single mark ends the loop on the second pass, so b can be left out.
std::string Quoted(const char *format, const std::string &a, const std::string &b = {}) {
  std::string text = format;
  for (const std::string *value : {&a, &b}) {
    const size_t at = text.find("%s");
    if (at == std::string::npos)
      break;
    text.replace(at, 2, *value);
  }
  return text;
}

// The project's pages in list order, as pointers the project's list still holds, so callers must
// not delete them. List entries that are not TBRWebPage are skipped by the cast.
std::vector<designers::TBRWebPage *> PagesOf(project::TBRProject &project) {
  std::vector<designers::TBRWebPage *> pages;
  const project::TBRItemList &list = project.ItemList(project::ItemListIndex(project::ikPage));
  for (int i = 0; i < list.Count(); ++i)
    if (auto *page = dynamic_cast<designers::TBRWebPage *>(list.GetItem(i)))
      pages.push_back(page);
  return pages;
}

QString Q(const std::string &text) { return QString::fromStdString(text); }
std::string S(const QString &text) { return text.toStdString(); }

// Adds nothing to a layout; the caller places the returned box. The buttons belong to the dialog
// and get fixed object names, by which they can be found. Accept is virtual, so connecting
// QDialog::accept still runs the override of a TCheckedDialog and with it the check.
QDialogButtonBox *OKCancel(QDialog &dialog) {
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OKButton");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelButton");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  return buttons;
}

// A dialog whose OK runs a check first: a refusal is shown and the dialog
// stays open.
class TCheckedDialog : public QDialog {
public:
  using QDialog::QDialog;
  // Returns the refusal to show, or an empty text to let the dialog close. Without a function set,
  // OK closes the dialog at once. It runs on each press of OK, so it has to read the current
  // contents of the widgets.
  std::function<std::string()> Check;
  QWidget *FocusOnRefusal = nullptr;

  // Every way of accepting the dialog comes through here, so a caller that sees Accepted knows
  // that Check returned no refusal for the contents at that moment.
  void accept() override {
    if (Check)
      if (const std::string refusal = Check(); !refusal.empty()) {
        foundation::gui::ShowError(refusal);
        if (FocusOnRefusal)
          FocusOnRefusal->setFocus();
        return;
      }
    QDialog::accept();
  }
};

// Evaluated as each dialog is built, so a dialog opened from the Manage URLs dialog gets that
// dialog as its parent while it is the active window. It is null when no window of the application
// is active, which leaves the new dialog without a parent.
QWidget *DialogParent() { return QApplication::activeWindow(); }

} // namespace

// Takes a copy of the address and SEO fields, so a dialog can edit it freely and Cancel needs no
// undo. A field added to TPageURLValues has to be added here and in the assign step of
// StorePageURLValues, or it is lost on the way.
TPageURLValues PageURLValuesOf(const designers::TBRWebPage &page) {
  TPageURLValues values;
  values.URLs = page.URLs;
  values.URLParams = page.URLParams;
  values.Params = page.Params;
  values.Title = page.Title;
  values.Description = page.Description;
  values.SEOOptions = page.SEOOptions;
  return values;
}

// Writes the values between a check-out and a check-in. False means that the page has no data or
// could not be checked out, and then nothing has been changed. A failing check-in is passed on as
// an exception, after the earlier values are back in the page.
bool StorePageURLValues(designers::TBRWebPage &page, const TPageURLValues &values) {
  if (!page.Data || !page.Data->CheckOut(true, true))
    return false;
  // Has to be taken before assign runs, since it is what the catch block restores.
  const TPageURLValues previous = PageURLValuesOf(page);
  const auto assign = [&page](const TPageURLValues &v) {
    page.URLs = v.URLs;
    page.URLParams = v.URLParams;
    page.Params = v.Params;
    page.Title = v.Title;
    page.Description = v.Description;
    page.SEOOptions = v.SEOOptions;
  };
  assign(values);
  try {
    page.Data->CheckIn(false);
  } catch (...) {
    // The old values go back first, so that the second CheckIn sees the page as it was before the
    // edit; the exception then goes on to the caller.
    assign(previous);
    page.Data->CheckIn(true);
    throw;
  }
  return true;
}

std::vector<std::string> PageURLLines(const TPageURLValues &values) {
  return designers::PublishedURLLines(values.URLs, values.URLParams);
}

// Returns the first refusal found, or an empty text when every line may be used. Blank lines are
// passed over. Only the address part is compared, without the parameters, so the same address with
// other parameters still clashes with another page. The page being edited is left out, which lets
// it keep its own URLs.
std::string CheckPageURLLines(project::TBRProject &project, const designers::TBRWebPage &page,
                              const std::vector<std::string> &lines) {
  for (const std::string &line : lines) {
    if (IsBlank(line))
      continue;
    std::string address, params;
    project::SplitPageURL(line, address, params);
    if (IsBlank(address))
      return PageNameEmptyMessage;
    for (designers::TBRWebPage *other : PagesOf(project)) {
      if (other == &page)
        continue;
      for (const std::string &url : other->URLs) {
        std::string otherAddress, otherParams;
        project::SplitPageURL(url, otherAddress, otherParams);
        if (rtl::SameText(otherAddress, address))
          return Quoted("URL \"%s\" is already published by page \"%s\"", address, other->GetName());
      }
    }
  }
  return {};
}

// The counterpart of PageURLLines. URLs and URLParams are replaced together because their entries
// belong together by index; Params, Title and the other values stay as they are.
void SetPageURLLines(TPageURLValues &values, const std::vector<std::string> &lines) {
  designers::SplitPublishedURLLines(lines, values.URLs, values.URLParams);
}

// The address is looked up among all items of the project, not just its pages, so a form of that
// name also refuses it. Finding the page itself is no clash, which allows a change of parameters
// alone. With a null page, any item found is a refusal.
std::string CheckRenamePageText(project::TBRProject &project, const designers::TBRWebPage *page,
                                const std::string &text) {
  std::string address, params;
  project::SplitPageURL(text, address, params);
  if (IsBlank(address))
    return PageNameEmptyMessage;
  project::TBRProjectItem *item = project.FindItem(address);
  if (item && item != page)
    return Quoted("Page \"%s\" already exists. Please specify unique name.", address);
  return {};
}

std::string ApplicationAddress(project::TBRProject &project, bool withSlash) {
  std::string address = rtl::Trim(project.Domain);
  if (address.empty())
    address = "http://localhost:" + std::to_string(project.HTTPPort);
  // Reading the last character is valid because the address was given a value above if it was
  // empty.
  if (withSlash && address.back() != '/')
    address += "/";
  return address;
}

// The list shows one line for each page, built from its first published URL, or from the page's
// name when there is no URL or the first one is empty. Further URLs of the page do not appear.
std::string ManageURLsEntry(project::TBRProject &project, const std::string &pageName, const TPageURLValues &values,
                            bool showDomain) {
  const std::string first = values.URLs.empty() || values.URLs.front().empty() ? pageName : values.URLs.front();
  const std::string path = project::JoinPageURL(first, SplitBackQuotes(values.Params));
  return showDomain ? ApplicationAddress(project, true) + path : path;
}

std::string FullURLText(project::TBRProject &project, const std::string &pageName,
                        const std::vector<std::string> &params) {
  std::string text = ApplicationAddress(project, false);
  // The domain may or may not bring its own slash, so one is added only where it is missing;
  // otherwise the address would have two before the page name.
  if (text.back() != '/')
    text += "/";
  return project::JoinPageURL(text + pageName, params);
}

// Collects parameter names from the page's own form, its state forms and, level by level, the
// forms shown inside those. Names already in the URL are left out, as are repeats from several
// forms, both without regard to case. The result is sorted by name, since the order of the walk
// means nothing to the user.
std::vector<std::string> AvailableURLParameters(project::TBRProject &project, designers::TBRWebPage &page,
                                                const std::vector<std::string> &urlParams) {
  std::vector<std::string> forms{page.WebDocName};
  for (const std::string &form : page.GetStateForms())
    forms.push_back(form);
  // Visited holds form names and ends the walk when forms contain each other or one is reached
  // twice. Taken holds parameter names and starts with those already in the URL, so one insert
  // test covers both exclusions.
  std::set<std::string> visited, taken;
  for (const std::string &name : urlParams)
    taken.insert(rtl::LowerCase(name));
  std::vector<std::string> available;
  // The list of forms grows inside the loop, so it is walked by index and its size is read again
  // on each pass; an iterator or a reference kept across push_back could become invalid.
  for (size_t i = 0; i < forms.size(); ++i) {
    if (forms[i].empty() || !visited.insert(rtl::LowerCase(forms[i])).second)
      continue;
    auto *document = dynamic_cast<designers::TBRWebDocument *>(project.FindItem(forms[i]));
    if (!document)
      continue;
    foundation::TWebParameterList list;
    document->GetParameters(list);
    for (int p = 0; p < list.Count(); ++p) {
      const foundation::TWebParameter &parameter = *list[p];
      // The insert comes last in the condition, so a parameter of kind 0 does not reserve its name
      // and a later form can still offer the same name with another kind.
      if (parameter.ParamKind() != 0 && !parameter.Name().empty() &&
          taken.insert(rtl::LowerCase(parameter.Name())).second)
        available.push_back(parameter.Name());
    }
    // The forms shown inside it.
    const std::string children = document->GetChildForms();
    size_t start = 0;
    // Splits at the commas and trims each name, so "A, B" adds "A" and "B". An empty list still
    // adds one empty name, which the test at the top of the outer loop drops.
    while (start <= children.size()) {
      const size_t comma = children.find(',', start);
      forms.push_back(rtl::Trim(children.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
      if (comma == std::string::npos)
        break;
      start = comma + 1;
    }
  }
  std::sort(available.begin(), available.end(),
            [](const std::string &a, const std::string &b) { return rtl::CompareText(a, b) < 0; });
  return available;
}

// Edits only values.Params, and only on OK. False means Cancel or a page without a project; the
// values are then as they were. Storing them in the page is left to the caller.
bool ShowURLParametersDialog(designers::TBRWebPage &page, TPageURLValues &values) {
  project::TBRProject *project = page.Project;
  if (!project)
    return false;
  QDialog dialog(DialogParent());
  dialog.setObjectName("URLParametersDialog");
  dialog.setWindowTitle("URL Parameters");
  auto *available = new QListWidget(&dialog);
  available->setObjectName("AvailableList");
  auto *inURL = new QListWidget(&dialog);
  inURL->setObjectName("URLList");
  // Dragging inside the URL list reorders it.
  inURL->setDragDropMode(QAbstractItemView::InternalMove);
  auto *add = new QPushButton(">", &dialog);
  add->setObjectName("AddButton");
  auto *remove = new QPushButton("<", &dialog);
  remove->setObjectName("RemoveButton");
  auto *full = new QLabel(&dialog);
  full->setObjectName("FullURLLabel");

  const std::vector<std::string> inURLNames = SplitBackQuotes(values.Params);
  for (const std::string &name : inURLNames)
    inURL->addItem(Q(name));
  for (const std::string &name : AvailableURLParameters(*project, page, inURLNames))
    available->addItem(Q(name));
  // Row -1 stands for no current row, which is what update tests to disable the button of an empty
  // list.
  available->setCurrentRow(available->count() ? 0 : -1);
  inURL->setCurrentRow(inURL->count() ? 0 : -1);

  // The list widget itself holds the order of the parameters: the label and the final result are
  // both read from it, top to bottom.
  const auto urlNames = [inURL] {
    std::vector<std::string> names;
    for (int i = 0; i < inURL->count(); ++i)
      names.push_back(S(inURL->item(i)->text()));
    return names;
  };
  const auto update = [&] {
    full->setText(Q("Full URL: " + FullURLText(*project, page.GetName(), urlNames())));
    add->setEnabled(available->currentRow() >= 0);
    remove->setEnabled(inURL->currentRow() >= 0);
  };
  // Moves the current item to the other list. The target position is the end, or with sorted the
  // place before the first greater text: moving "B" into "A", "C" stops at row 1 and gives "A",
  // "B", "C". TakeItem hands the item over to this code, and insertItem passes it on, so it must
  // reach a list on every path after that.
  const auto move = [&](QListWidget *from, QListWidget *to, bool sorted) {
    const int row = from->currentRow();
    if (row < 0)
      return;
    QListWidgetItem *item = from->takeItem(row);
    int at = to->count();
    if (sorted)
      for (int i = 0; i < to->count(); ++i)
        if (QString::compare(to->item(i)->text(), item->text(), Qt::CaseInsensitive) > 0) {
          at = i;
          break;
        }
    to->insertItem(at, item);
    to->setCurrentRow(at);
    // Keeps the selection near the removed row, so repeated clicks move one item after another.
    // Taking row 2 of three leaves two items, and min(2, 1) selects the new last row.
    from->setCurrentRow(from->count() ? std::min(row, from->count() - 1) : -1);
    update();
  };
  // Parameters enter the URL at the end, where the user can drag them into place, and return to
  // the available list in sorted order.
  QObject::connect(add, &QPushButton::clicked, &dialog, [&] { move(available, inURL, false); });
  QObject::connect(available, &QListWidget::itemDoubleClicked, &dialog, [&] { move(available, inURL, false); });
  QObject::connect(remove, &QPushButton::clicked, &dialog, [&] { move(inURL, available, true); });
  QObject::connect(available, &QListWidget::currentRowChanged, &dialog, [&] { update(); });
  QObject::connect(inURL, &QListWidget::currentRowChanged, &dialog, [&] { update(); });
  // A drag changes the order without going through move, so the address shown needs its own
  // refresh.
  QObject::connect(inURL->model(), &QAbstractItemModel::rowsMoved, &dialog, [&] { update(); });

  auto *lists = new QHBoxLayout;
  auto *left = new QVBoxLayout;
  left->addWidget(new QLabel("Available Parameters:", &dialog));
  left->addWidget(available);
  auto *middle = new QVBoxLayout;
  middle->addStretch();
  middle->addWidget(add);
  middle->addWidget(remove);
  middle->addStretch();
  auto *right = new QVBoxLayout;
  right->addWidget(new QLabel("URL Parameters:", &dialog));
  right->addWidget(inURL);
  lists->addLayout(left);
  lists->addLayout(middle);
  lists->addLayout(right);
  auto *layout = new QVBoxLayout(&dialog);
  layout->addLayout(lists);
  layout->addWidget(full);
  layout->addWidget(OKCancel(dialog));
  // The rows were made current before the signals were connected, so the label and the buttons are
  // set once by hand.
  update();
  if (dialog.exec() != QDialog::Accepted)
    return false;
  values.Params = JoinBackQuotes(urlNames());
  return true;
}

// Text is the starting value and, on OK, the result; Cancel leaves it alone. The check uses the
// page's project, or the open project when there is no page. Without any project, every text is
// accepted. Nothing is renamed here: the caller decides what the new address means.
bool ShowRenamePageDialog(const std::string &title, std::string &text, designers::TBRWebPage *page) {
  project::TBRProject *project = page ? page->Project : nullptr;
  if (!project && project::ProjectManager())
    project = project::ProjectManager()->Project;
  TCheckedDialog dialog(DialogParent());
  dialog.setObjectName("RenamePageDialog");
  dialog.setWindowTitle(Q(title));
  auto *edit = new QLineEdit(Q(text), &dialog);
  edit->setObjectName("PageURLEdit");
  auto *help = new QLabel(
      "Page parameters are written in square brackets after the page's address.\n"
      "One parameter: Products/[ProductID] is served as http://www.example.com/Products/12\n"
      "Two parameters: Forum/[ThreadID]/[PostID] is served as http://www.example.com/Forum/7/3",
      &dialog);
  help->setObjectName("HelpLabel");
  auto *layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel("Page URL:", &dialog));
  layout->addWidget(edit);
  layout->addWidget(help);
  layout->addWidget(OKCancel(dialog));
  dialog.FocusOnRefusal = edit;
  dialog.Check = [&] { return project ? CheckRenamePageText(*project, page, S(edit->text())) : std::string(); };
  edit->setFocus();
  if (dialog.exec() != QDialog::Accepted)
    return false;
  text = S(edit->text());
  return true;
}

// Shows the page's URLs one to a line and puts the lines back into values on OK, after
// CheckPageURLLines has accepted them. The page itself is not touched.
bool ShowPageURLsDialog(designers::TBRWebPage &page, TPageURLValues &values) {
  project::TBRProject *project = page.Project;
  if (!project)
    return false;
  TCheckedDialog dialog(DialogParent());
  dialog.setObjectName("PageURLsDialog");
  dialog.setWindowTitle("Page URLs");
  auto *memo = new QPlainTextEdit(&dialog);
  memo->setObjectName("URLMemo");
  std::string text;
  for (const std::string &line : PageURLLines(values))
    text += (text.empty() ? "" : "\n") + line;
  memo->setPlainText(Q(text));
  auto *help = new QLabel("The application's domain is not part of a URL. Page parameters are written in square\n"
                          "brackets: Products/[ProductID], Forum/[ThreadID]/[PostID].",
                          &dialog);
  auto *layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel("Page can be published under multiple URLs. Enter every URL in a separate line:", &dialog));
  layout->addWidget(memo);
  layout->addWidget(help);
  layout->addWidget(OKCancel(dialog));
  // Used by both the check and the final store, so what is stored is the text that was checked. An
  // empty memo gives a single empty line, which the check passes over.
  const auto lines = [memo] {
    std::vector<std::string> result;
    for (const QString &line : memo->toPlainText().split('\n'))
      result.push_back(S(line));
    return result;
  };
  dialog.FocusOnRefusal = memo;
  dialog.Check = [&] { return CheckPageURLLines(*project, page, lines()); };
  memo->setFocus();
  if (dialog.exec() != QDialog::Accepted)
    return false;
  SetPageURLLines(values, lines());
  return true;
}

// The domain is shown by default: also when the configuration cannot be opened or has no such
// entry yet.
bool ManageURLsShowDomain() {
  const auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true, false, true);
  return !ini || ini->ReadBool(ConfigSection, "ShowDomain", true);
}

void SetManageURLsShowDomain(bool show) {
  const auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", false, false, true);
  if (ini)
    ini->WriteBool(ConfigSection, "ShowDomain", show);
}

// Works on copies of every page's values and writes to the pages only after OK, so Cancel discards
// all edits at once, including those made in the dialogs opened from here. True means that the
// dialog was accepted, even if some page could not be checked out.
bool ShowManageURLsDialog() {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *project = manager ? manager->Project : nullptr;
  if (!project)
    return false;
  // The copies every edit works on, in the list's order.
  struct TEntry {
    designers::TBRWebPage *Page;
    TPageURLValues Values;
  };
  std::vector<TEntry> entries;
  // Page classes are left out. The vector must not change size after this loop, because the
  // functions below hand out pointers into it.
  for (designers::TBRWebPage *page : PagesOf(*project))
    if (!page->Data || !page->Data->IsPageClass())
      entries.push_back({page, PageURLValuesOf(*page)});

  QDialog dialog(DialogParent());
  dialog.setObjectName("ManageURLsDialog");
  dialog.setWindowTitle("Manage URLs");
  dialog.resize(620, 520);
  auto *list = new QListWidget(&dialog);
  list->setObjectName("URLList");
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto *showDomain = new QCheckBox("Show domain", &dialog);
  showDomain->setObjectName("ShowDomainBox");
  showDomain->setChecked(ManageURLsShowDomain());
  auto *edit = new QPushButton("Edit", &dialog);
  edit->setObjectName("EditButton");
  auto *panel = new QGroupBox("URL information", &dialog);
  panel->setObjectName("InfoPanel");
  auto *title = new QLineEdit(panel);
  title->setObjectName("TitleEdit");
  auto *description = new QPlainTextEdit(panel);
  description->setObjectName("DescriptionMemo");
  struct TOption {
    designers::TSEOOption Option;
    const char *Caption, *Name;
  };
  static constexpr TOption options[] = {{designers::soIndexURL, "Index this URL", "IndexURLBox"},
                                        {designers::soIndexLinks, "Follow links from this URL", "IndexLinksBox"},
                                        {designers::soAllowArchive, "Allow this URL to be archived", "AllowArchiveBox"},
                                        {designers::soAllowODP, "Allow ODP description", "AllowODPBox"}};
  std::vector<QCheckBox *> boxes;
  // Boxes are matched to options by index from here on, so the two must stay in the same order and
  // of the same length.
  for (const TOption &option : options) {
    boxes.push_back(new QCheckBox(option.Caption, panel));
    boxes.back()->setObjectName(option.Name);
  }
  auto *parameters = new QPushButton("Parameters...", panel);
  parameters->setObjectName("ParametersButton");
  auto *package = new QLabel(panel);
  package->setObjectName("PackageLabel");
  auto *form = new QFormLayout(panel);
  form->addRow("Title:", title);
  form->addRow("Description:", description);
  form->addRow(new QLabel("Search Engine options:", panel));
  for (QCheckBox *box : boxes)
    form->addRow(box);
  form->addRow(parameters);
  form->addRow(package);

  auto *top = new QHBoxLayout;
  top->addWidget(showDomain);
  top->addStretch();
  top->addWidget(edit);
  auto *layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel("URLs", &dialog));
  layout->addWidget(list);
  layout->addLayout(top);
  layout->addWidget(panel);
  layout->addWidget(OKCancel(dialog));

  // Set while showSelection loads the panel. Each setter fires a change signal, and without this
  // flag the first would write a half-loaded panel into all selected pages.
  bool filling = false;
  // Sorting separates the row from the position in entries, so each item carries its index as user
  // data. A null item or an index out of range gives nullptr.
  const auto entryOf = [&](QListWidgetItem *item) -> TEntry * {
    const int index = item ? item->data(Qt::UserRole).toInt() : -1;
    return index >= 0 && size_t(index) < entries.size() ? &entries[size_t(index)] : nullptr;
  };
  // The current item counts only while it is also selected, because with extended selection a
  // click can deselect it and leave it current. Edit and Parameters work on this one page, while
  // the panel writes to all selected ones.
  const auto focused = [&]() -> TEntry * {
    QListWidgetItem *item = list->currentItem();
    return item && item->isSelected() ? entryOf(item) : nullptr;
  };
  const auto showSelection = [&] {
    TEntry *entry = focused();
    // With the current item deselected, the panel shows the first of the items still selected.
    if (!entry && !list->selectedItems().isEmpty())
      entry = entryOf(list->selectedItems().front());
    panel->setVisible(entry != nullptr);
    edit->setEnabled(entry != nullptr);
    if (!entry)
      return;
    filling = true;
    title->setText(Q(entry->Values.Title));
    description->setPlainText(Q(entry->Values.Description));
    for (size_t i = 0; i < boxes.size(); ++i)
      boxes[i]->setChecked((entry->Values.SEOOptions & options[i].Option) != 0);
    // The label stays hidden both for a page without a package ID and for an ID that the project's
    // packages do not know.
    const project::TPackage *owner =
        entry->Page->PackageID.empty() ? nullptr : project->Packages().FindPackage(entry->Page->PackageID);
    package->setVisible(owner != nullptr);
    package->setText(owner ? Q("Package: " + owner->GetTitle()) : QString());
    filling = false;
  };
  const auto entryText = [&](const TEntry &entry) {
    return Q(ManageURLsEntry(*project, entry.Page->GetName(), entry.Values, showDomain->isChecked()));
  };
  const auto fill = [&] {
    // Remembered as an entry rather than a list item, because clear deletes the items while the
    // entries stay in place.
    TEntry *keep = focused();
    list->clear();
    for (size_t i = 0; i < entries.size(); ++i) {
      auto *item = new QListWidgetItem(entryText(entries[i]));
      item->setData(Qt::UserRole, int(i));
      list->addItem(item);
    }
    // An edited address can move its page to another row, so the row to select is looked up again
    // by entry. When no entry was focused, the first row is chosen.
    list->sortItems();
    for (int i = 0; i < list->count(); ++i)
      if (entryOf(list->item(i)) == keep || (!keep && i == 0))
        list->setCurrentRow(i);
    // With no entries no row ever becomes current, and this call is what hides the panel and
    // disables the Edit button.
    showSelection();
  };
  // Every selected page takes the panel's texts and options.
  const auto panelEdited = [&] {
    if (filling)
      return;
    // The mask is built anew from the boxes, so an option without a box in the table is not
    // carried over.
    designers::TSEOOptions chosen = 0;
    for (size_t i = 0; i < boxes.size(); ++i)
      if (boxes[i]->isChecked())
        chosen |= options[i].Option;
    // The whole panel is written, not just the field that changed: with three pages selected,
    // typing a title also gives all three the description and options shown.
    for (QListWidgetItem *item : list->selectedItems())
      if (TEntry *entry = entryOf(item)) {
        entry->Values.Title = S(title->text());
        entry->Values.Description = S(description->toPlainText());
        entry->Values.SEOOptions = chosen;
      }
  };
  QObject::connect(title, &QLineEdit::textChanged, &dialog, panelEdited);
  QObject::connect(description, &QPlainTextEdit::textChanged, &dialog, panelEdited);
  for (QCheckBox *box : boxes)
    QObject::connect(box, &QCheckBox::toggled, &dialog, panelEdited);
  QObject::connect(list, &QListWidget::itemSelectionChanged, &dialog, showSelection);
  QObject::connect(list, &QListWidget::currentRowChanged, &dialog, showSelection);
  QObject::connect(showDomain, &QCheckBox::toggled, &dialog, [&] {
    // The same prefix is added to or taken from every row, so the sorted order still holds and the
    // texts can change in place, leaving the selection alone.
    for (int i = 0; i < list->count(); ++i)
      if (TEntry *entry = entryOf(list->item(i)))
        list->item(i)->setText(entryText(*entry));
  });
  QObject::connect(edit, &QPushButton::clicked, &dialog, [&] {
    TEntry *entry = focused();
    if (!entry)
      return;
    // The same choice as in ManageURLsEntry, so the text to edit starts from the address the list
    // shows.
    const std::string first =
        entry->Values.URLs.empty() || entry->Values.URLs.front().empty() ? entry->Page->GetName() : entry->Values.URLs.front();
    std::string text = project::MakePageURLFromText(first, entry->Values.Params);
    if (!ShowRenamePageDialog("Rename page", text, entry->Page))
      return;
    std::string address, params;
    project::SplitPageURL(text, address, params);
    // Only the first URL is replaced; the others keep their places. The page's name is not changed
    // here, unlike in EditPageAddress.
    if (entry->Values.URLs.empty())
      entry->Values.URLs.push_back(address);
    else
      entry->Values.URLs.front() = address;
    // URLParams is matched to URLs by index, so it must be at least as long; the added entries are
    // empty.
    if (entry->Values.URLParams.size() < entry->Values.URLs.size())
      entry->Values.URLParams.resize(entry->Values.URLs.size());
    entry->Values.Params = params;
    fill();
  });
  QObject::connect(parameters, &QPushButton::clicked, &dialog, [&] {
    if (TEntry *entry = focused(); entry && ShowURLParametersDialog(*entry->Page, entry->Values))
      fill();
  });
  // A double click takes the list as it stands, as OK does.
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  fill();
  if (dialog.exec() != QDialog::Accepted)
    return false;
  SetManageURLsShowDomain(showDomain->isChecked());
  // Pages whose values equal the stored ones are skipped, so they are not checked out for nothing.
  // A page that cannot be checked out is reported and the loop goes on with the next.
  for (TEntry &entry : entries)
    if (!(entry.Values == PageURLValuesOf(*entry.Page)) && !StorePageURLValues(*entry.Page, entry.Values))
      foundation::gui::ShowError("The page \"" + entry.Page->GetName() + "\" cannot be checked out: its URLs are not changed.");
  InvalidateSystemCatalog(*project);
  return true;
}

// Here the address is the page's name, so a changed one renames the item through the project
// manager, while the list of published URLs is left alone. False covers an item that is not a
// page, Cancel, a refused rename and a failed check-out.
bool EditPageAddress(project::TBRProjectItem &item) {
  auto *page = dynamic_cast<designers::TBRWebPage *>(&item);
  project::TProjectManager *manager = project::ProjectManager();
  if (!page || !manager)
    return false;
  std::string text = project::MakePageURLFromText(page->GetName(), page->Params);
  if (!ShowRenamePageDialog("Rename page", text, page))
    return false;
  std::string name, params;
  project::SplitPageURL(text, name, params);
  // The comparison is exact, so a change of letter case alone is also a rename. If the rename is
  // refused, the parameters are not stored either.
  if (name != page->GetName() && !manager->RenameProjectItem(*page, name))
    return false;
  // Read after the rename, so that storing the parameters does not put back field values from
  // before it.
  TPageURLValues values = PageURLValuesOf(*page);
  if (values.Params != params) {
    values.Params = params;
    if (!StorePageURLValues(*page, values))
      return false;
  }
  if (page->Project)
    InvalidateSystemCatalog(*page->Project);
  return true;
}

// The values are stored on every OK, even when the parameters are unchanged. A page without a
// project ends in the dialog function, which returns false for it.
bool EditPageParameters(project::TBRProjectItem &item) {
  auto *page = dynamic_cast<designers::TBRWebPage *>(&item);
  if (!page)
    return false;
  TPageURLValues values = PageURLValuesOf(*page);
  if (!ShowURLParametersDialog(*page, values) || !StorePageURLValues(*page, values))
    return false;
  if (page->Project)
    InvalidateSystemCatalog(*page->Project);
  return true;
}

// The three arguments supply the starting values and receive the result on OK only. The caller
// passes copies or writes them to the page itself.
bool ShowSEOOptionsDialog(std::string &title, std::string &description, designers::TSEOOptions &options) {
  QDialog dialog(DialogParent());
  dialog.setObjectName("SEOOptionsForm");
  dialog.setWindowTitle("Page SEO Options");
  auto *tabs = new QTabWidget(&dialog);
  auto *page = new QWidget(tabs);
  auto *titleEdit = new QLineEdit(Q(title), page);
  titleEdit->setObjectName("Edit_Title");
  auto *memo = new QPlainTextEdit(Q(description), page);
  memo->setObjectName("Memo_Description");
  struct TBox {
    designers::TSEOOption Option;
    const char *Caption, *Name;
  };
  // Each row pairs an option with its box, and the index links this table to checks. A new option
  // needs a row here and one in the table of ShowManageURLsDialog to be editable in both places.
  static constexpr TBox boxes[] = {{designers::soIndexURL, "Index this page", "chkIndexPage"},
                                   {designers::soIndexLinks, "Follow links from this page", "chkIndexLinks"},
                                   {designers::soAllowArchive, "Allow this page to be archived", "chkAllowArchive"},
                                   {designers::soAllowODP, "Allow ODP description", "chkAllowODP"}};
  auto *layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel("Page Title:", page));
  layout->addWidget(titleEdit);
  layout->addWidget(new QLabel("Page Description:", page));
  layout->addWidget(memo);
  std::vector<QCheckBox *> checks;
  for (const TBox &box : boxes) {
    checks.push_back(new QCheckBox(box.Caption, page));
    checks.back()->setObjectName(box.Name);
    checks.back()->setChecked((options & box.Option) != 0);
    layout->addWidget(checks.back());
  }
  tabs->addTab(page, "Search Engines");
  auto *outer = new QVBoxLayout(&dialog);
  outer->addWidget(tabs);
  outer->addWidget(OKCancel(dialog));
  titleEdit->setFocus();
  if (dialog.exec() != QDialog::Accepted)
    return false;
  title = S(titleEdit->text());
  description = S(memo->toPlainText());
  // Starts from zero, so an option cleared by the user is dropped; so is any bit that has no box
  // in the table.
  options = 0;
  for (size_t i = 0; i < checks.size(); ++i)
    if (checks[i]->isChecked())
      options |= boxes[i].Option;
  return true;
}

// Edits copies and writes them back only after OK. The page is changed directly and marked as
// modified, without the check-out and check-in that StorePageURLValues uses.
bool EditPageSEO(project::TBRProjectItem &item) {
  auto *page = dynamic_cast<designers::TBRWebPage *>(&item);
  if (!page)
    return false;
  std::string title = page->Title, description = page->Description;
  designers::TSEOOptions options = page->SEOOptions;
  if (!ShowSEOOptionsDialog(title, description, options))
    return false;
  page->Title = title;
  page->Description = description;
  page->SEOOptions = options;
  page->MarkModified();
  return true;
}

namespace {

// Lets other parts of the program reach these dialogs through the TPageDialogs service; each
// method just forwards to a function that can also be called directly.
class TShellPageDialogs final : public TPageDialogs {
public:
  int NewPage(project::TBRProjectItem *&templatePage, std::string &name) override {
    return AskNewPage(templatePage, name);
  }
  bool ManageURLs() override { return ShowManageURLsDialog(); }
  // The namespace has to be named: inside the class, the plain name finds this method first and
  // the call would repeat itself without end.
  bool EditPageAddress(project::TBRProjectItem &page) override { return dialogs::EditPageAddress(page); }
  bool PageParameters(project::TBRProjectItem &page) override { return EditPageParameters(page); }
  bool PageSEO(project::TBRProjectItem &page) override { return EditPageSEO(page); }
};

// The service registry is given the address of this object, so it has static lifetime and exists
// as long as the registration does.
TShellPageDialogs GPageDialogs;

} // namespace

// The first function registers the service and the second takes it back, both with the same
// object. Callers find the page dialogs only between the two.
foundation::TStartupStep PageDialogsStep() {
  return {"PageDialogs", [] { foundation::RegisterService<TPageDialogs>(&GPageDialogs); },
          [] { foundation::UnregisterService<TPageDialogs>(&GPageDialogs); }, {}};
}

} // namespace bravel::shell::dialogs
