// The web action pages of the new web method wizard (the action and its
// parameters), the web action editor and the wizard of an event's action.
#include "designers/gui/WebActionWizard.h"

#include <algorithm>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "designers/SmartTagManager.h"
#include "designers/SmartTags.h"
#include "designers/WebMethod.h"
#include "foundation/WebParameterList.h"
#include "platform/rtl/SysUtils.h"
#include "project/gui/WizardForm.h"

namespace bravel::designers::gui {

namespace {

QString Q(const std::string &text) { return QString::fromStdString(text); }
std::string S(const QString &text) { return text.toStdString(); }

// Sets the object name and hands the same pointer back, so a widget can be created, named and
// stored in one expression. The name must be Latin-1 text.
template <class TWidget> TWidget *Named(TWidget *widget, const char *name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// The wizards' texts keep their CR LF pairs; a label shows line breaks.
QLabel *AddLabel(QVBoxLayout &layout, QWidget &page, const char *name, const char *text) {
  auto *label = Named(new QLabel(Q(text).remove('\r'), &page), name);
  label->setWordWrap(true);
  layout.addWidget(label);
  return label;
}

// A page of the wizard: one widget with a vertical layout.
class TItemWizardPage : public project::gui::TWizardPage {
public:
  explicit TItemWizardPage(project::TWizard &wizard, const char *title)
      : TWizardPage(wizard), FLayout(new QVBoxLayout(Widget())) {
    // Title is set in the body because it is a member of the base class. The layout is already
    // installed on the page's widget by then, so derived constructors can add to FLayout at once.
    Title = title;
    FLayout->setContentsMargins(0, 0, 0, 0);
  }

protected:
  QVBoxLayout *FLayout;
};

// The action page: the categories of the known web actions and the actions
// of the chosen one.
class TFrame_WebActionsGroups : public TItemWizardPage {
public:
  // Holds its own set of candidate actions in FAvailable, apart from the wizard's list.
  // SetState_Controls builds the set and picks the row of the action chosen before, ListCategory
  // shows one category of it, and GetState_Controls puts a copy of the selected action into the
  // wizard's list.
  explicit TFrame_WebActionsGroups(project::TWizard &wizard) : TItemWizardPage(wizard, "Web Actions") {
    AddLabel(*FLayout, *Widget(), "Label1",
             "What action do you want to happen?\r\n\r\nDifferent actions are available for each category.");
    auto *row = new QHBoxLayout;
    auto *left = new QVBoxLayout, *right = new QVBoxLayout;
    left->addWidget(Named(new QLabel(QStringLiteral("&Categories"), Widget()), "CategoriesLabel"));
    CategoriesBox = Named(new QListWidget(Widget()), "CategoriesBox");
    left->addWidget(CategoriesBox);
    right->addWidget(Named(new QLabel(QStringLiteral("&Actions"), Widget()), "ActionsLabel"));
    ActionBox = Named(new QListWidget(Widget()), "ActionBox");
    right->addWidget(ActionBox);
    row->addLayout(left, 1);
    row->addLayout(right, 1);
    FLayout->addLayout(row, 1);
    // NotifyChanges is off while SetState_Controls refills the categories, since clearing and
    // selecting rows emit this signal too. On a change by the user the empty name makes
    // ListCategory select the first action.
    QObject::connect(CategoriesBox, &QListWidget::currentRowChanged, Widget(), [this](int) {
      if (NotifyChanges)
        ListCategory(std::string());
    });
  }
  // The cast is unchecked: this page may only be created for a TWebActionWizard.
  TWebActionWizard &MethodWizard() { return static_cast<TWebActionWizard &>(Wizard); }
  // Gives the category as shown, which is also the key for grouping: "DATA" and "data" both become
  // "Data" and share one entry, and an empty category becomes "Miscellaneous". The early return
  // also guarantees that text[0] exists.
  static std::string CategoryText(const std::string &category) {
    if (category.empty())
      return "Miscellaneous";
    std::string text = category;
    // The cast to unsigned char is needed because tolower is undefined for negative char values
    // other than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
  }
  void SetState_Controls() override {
    TWebActionList &chosen = MethodWizard().Actions();
    // Frees the candidates of the previous visit, so a pointer got from Selected() must not be
    // kept across this call.
    FAvailable.clear();
    // Without a manager no candidates are made, and both lists stay empty.
    if (TSmartTagManager *manager = SmartTagManagerIfAny())
      for (const auto &definition : manager->Actions()) {
        if (!definition->Visible)
          continue;
        auto action = std::make_unique<TWebAction>(MethodWizard().ActionOwner);
        action->SetActionName(definition->ActionName());
        action->Category = definition->Category;
        // An action chosen before keeps the values of its parameters.
        for (int i = 0; i < chosen.Count(); ++i) {
          if (!rtl::SameText(chosen.Items(i)->ActionName(), action->ActionName()))
            continue;
          // Values are carried over by parameter name, not position. A parameter the earlier
          // action lacks keeps the value it has, and an old one with no namesake here is dropped.
          for (int p = 0; p < action->Parameters.Count(); ++p)
            if (const foundation::TWebParameter *old =
                    chosen.Items(i)->Parameters.FindByName(action->Parameters[p]->Name()))
              action->Parameters[p]->SetDefaultValue(old->DefaultValue());
        }
        FAvailable.push_back(std::move(action));
      }
    NotifyChanges = false;
    CategoriesBox->clear();
    std::vector<std::string> categories;
    // Categories are listed in the order in which their first action appears, each once.
    for (const auto &action : FAvailable) {
      const std::string category = CategoryText(action->Category);
      if (std::find(categories.begin(), categories.end(), category) == categories.end())
        categories.push_back(category);
    }
    for (const std::string &category : categories)
      CategoriesBox->addItem(Q(category));
    const TWebAction *first = chosen.Count() ? chosen.Items(0) : nullptr;
    // Row 0 is the fallback when nothing was chosen before or its category is no longer offered.
    int row = 0;
    if (first)
      for (size_t i = 0; i < categories.size(); ++i)
        if (categories[i] == CategoryText(first->Category))
          row = int(i);
    if (!categories.empty())
      CategoriesBox->setCurrentRow(row);
    // The signal was muted for setCurrentRow, so the actions are listed explicitly here, with the
    // earlier choice selected.
    NotifyChanges = true;
    ListCategory(first ? first->ActionName() : std::string());
  }
  // Refills the action list for the current category. The row stays 0 unless select names a listed
  // action: with actions A, B and C and select "b", row becomes 1, the count just before B is
  // added.
  void ListCategory(const std::string &select) {
    ActionBox->clear();
    const QListWidgetItem *category = CategoriesBox->currentItem();
    if (!category)
      return;
    int row = 0;
    for (const auto &action : FAvailable) {
      if (!rtl::SameText(CategoryText(action->Category), S(category->text())))
        continue;
      if (!select.empty() && rtl::SameText(action->ActionName(), select))
        row = ActionBox->count();
      ActionBox->addItem(Q(action->ActionName()));
    }
    if (ActionBox->count())
      ActionBox->setCurrentRow(row);
  }
  // Looks the action up by its text, because ActionBox shows just one category and its row numbers
  // don't match the indexes of FAvailable. The result stays owned by FAvailable.
  TWebAction *Selected() const {
    const QListWidgetItem *item = ActionBox->currentItem();
    if (!item)
      return nullptr;
    for (const auto &action : FAvailable)
      if (rtl::SameText(action->ActionName(), S(item->text())))
        return action.get();
    return nullptr;
  }
  // Going back is allowed without a selection. Going forward needs one, else the focus moves to
  // the action list and false is returned.
  bool ExitFrame(bool back) override {
    if (back || Selected())
      return true;
    ActionBox->setFocus();
    return false;
  }
  void GetState_Controls() override {
    TWebActionList &chosen = MethodWizard().Actions();
    // The list is emptied first, so it holds one action afterwards, or none when nothing is
    // selected. A clone is added because FAvailable keeps its own object and frees it on the next
    // fill.
    chosen.ClearActions();
    if (TWebAction *action = Selected())
      chosen.Add(action->Clone());
  }
  QListWidget *CategoriesBox, *ActionBox;

private:
  std::vector<std::unique_ptr<TWebAction>> FAvailable;
};

// The parameters page: one control for each parameter of the first action,
// an edit, a combo of the values it offers, or a grid of name=value pairs.
class TFrame_WebActionsParams : public TItemWizardPage {
public:
  // Controls are built anew from the first action on each SetState_Controls, and GetState_Controls
  // writes their contents back. In between, FControls points straight at the parameters in the
  // wizard's list, so that list must not be cleared before the values are read back.
  explicit TFrame_WebActionsParams(project::TWizard &wizard) : TItemWizardPage(wizard, "WebAction Parameters") {
    AddLabel(*FLayout, *Widget(), "Label1", "Parameters allow you to attach data to a Web Action call.\r\n\r\n ");
    AddLabel(*FLayout, *Widget(), "Label2", "Action parameters:");
    ParameterBox = Named(new QScrollArea(Widget()), "ParameterBox");
    ParameterBox->setWidgetResizable(true);
    FLayout->addWidget(ParameterBox, 1);
  }
  TWebActionWizard &MethodWizard() { return static_cast<TWebActionWizard &>(Wizard); }
  void FreeControls() {
    // The pairs are dropped before the widgets they point to. takeWidget gives up the scroll
    // area's ownership, so the old box has to be deleted here; deleting null on the first call
    // does nothing.
    FControls.clear();
    delete ParameterBox->takeWidget();
  }
  void SetState_Controls() override {
    FreeControls();
    TWebActionList &actions = MethodWizard().Actions();
    if (!actions.Count())
      return;
    auto *box = new QWidget;
    auto *grid = new QGridLayout(box);
    TWebAction &action = *actions.Items(0);
    int row = 0;
    for (int i = 0; i < action.Parameters.Count(); ++i) {
      foundation::TWebParameter &parameter = *action.Parameters[i];
      // Tests the parameter's kind as a bit of the mask. With the default mask 6 (bits 1 and 2),
      // kind 2 gives 4 and is shown, while kind 0 gives 1 and is skipped. A skipped parameter
      // keeps its value and takes no row.
      if (!(MethodWizard().ParameterKinds & (1u << parameter.ParamKind())))
        continue;
      CreateControl(*box, *grid, row++, parameter);
    }
    // Each parameter has two grid rows, so three of them use rows 0 to 5 and row 6 takes the spare
    // height, which keeps the controls at the top.
    grid->setRowStretch(row * 2, 1);
    ParameterBox->setWidget(box);
  }
  void CreateControl(QWidget &box, QGridLayout &grid, int row, foundation::TWebParameter &parameter) {
    auto *label = new QLabel(Q(parameter.Name()), &box);
    label->setObjectName(Q("Label_" + parameter.Name()));
    QWidget *control = nullptr;
    if (parameter.HasSubItems()) {
      std::vector<std::string> pairs;
      ParseParameterList(parameter.DefaultValue(), pairs);
      // Leaves at least one blank row for a new pair: 4 pairs give 10 rows, 12 pairs give 13.
      auto *table = new QTableWidget(std::max(10, int(pairs.size()) + 1), 2, &box);
      table->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
      table->verticalHeader()->hide();
      for (size_t r = 0; r < pairs.size(); ++r) {
        // Splits at the first equals sign, so "a=b=c" gives the name "a" and the value "b=c".
        // Without one, the whole text is the name and the value is blank.
        const size_t equals = pairs[r].find('=');
        table->setItem(int(r), 0, new QTableWidgetItem(Q(pairs[r].substr(0, equals))));
        table->setItem(int(r), 1,
                       new QTableWidgetItem(Q(equals == std::string::npos ? std::string() : pairs[r].substr(equals + 1))));
      }
      table->setMinimumHeight(72);
      control = table;
      grid.addWidget(label, row * 2, 0, 1, 2);
      grid.addWidget(table, row * 2 + 1, 0, 1, 2);
    } else {
      std::vector<std::string> values;
      for (int v = 0; v < parameter.ParamValues().Count(); ++v)
        values.push_back(parameter.ParamValues()[v]);
      // A web method's parameter of the same type may stand for the value.
      if (parameter.ParamKind() == foundation::wpkMethod) {
        // The offer is the parameter's name in brackets: a web method parameter Id is offered as
        // "[Id]". The list may have been empty until now, so this alone can turn the edit into a
        // combo.
        const foundation::TWebParameterList &own = MethodWizard().MethodData().Parameters;
        for (int p = 0; p < own.Count(); ++p) {
          const std::string offer = "[" + own[p]->Name() + "]";
          if (rtl::SameText(own[p]->DataType(), parameter.DataType()) &&
              std::find(values.begin(), values.end(), offer) == values.end())
            values.push_back(offer);
        }
      }
      if (values.empty()) {
        auto *edit = new QLineEdit(Q(parameter.DefaultValue()), &box);
        control = edit;
      } else {
        auto *combo = new QComboBox(&box);
        combo->setEditable(true);
        for (const std::string &value : values)
          combo->addItem(Q(value));
        // Set after the items are added, because the first item added to an empty combo becomes
        // its current text. The combo is editable, so a stored value outside the offered ones
        // still shows.
        combo->setEditText(Q(parameter.DefaultValue()));
        control = combo;
      }
      grid.addWidget(label, row * 2, 0);
      grid.addWidget(control, row * 2, 1);
    }
    control->setObjectName(Q("Param_" + parameter.Name()));
    control->setToolTip(Q(parameter.Hint().empty() ? parameter.Description() : parameter.Hint()));
    label->setBuddy(control);
    // The pointer refers to the parameter inside the wizard's action, not to a copy.
    FControls.push_back({control, &parameter});
  }
  void GetState_Controls() override {
    // The kind of control decides how its value is read, so a new kind in CreateControl needs a
    // branch here too.
    for (const auto &[control, parameter] : FControls) {
      if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        parameter->SetDefaultValue(S(edit->text()));
      } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        parameter->SetDefaultValue(S(combo->currentText()));
      } else if (auto *table = qobject_cast<QTableWidget *>(control)) {
        std::string list;
        for (int r = 0; r < table->rowCount(); ++r) {
          const QTableWidgetItem *name = table->item(r, 0), *value = table->item(r, 1);
          if (!name || !value || name->text().isEmpty() || value->text().isEmpty())
            continue;
          // Writes each pair in double quotes with commas between: rows a, 1 and b, 2 become
          // "a=1","b=2". Rows with a blank name or value are left out, which also drops the spare
          // rows.
          list += (list.empty() ? "\"" : ",\"") + S(name->text()) + "=" + S(value->text()) + "\"";
        }
        parameter->SetDefaultValue(list);
      }
    }
  }
  QScrollArea *ParameterBox;

private:
  std::vector<std::pair<QWidget *, foundation::TWebParameter *>> FControls;
};

// The web action editor's window: the parameters page in a tab.
class TfrmWebActionEditor : public QDialog {
public:
  TfrmWebActionEditor(QWidget *parent, project::TWizardFrame &page, QWidget &pageWidget) : QDialog(parent), FPage(page) {
    setObjectName(QStringLiteral("TfrmWebActionEditor"));
    setWindowTitle(QStringLiteral("Web Actions Editor"));
    setFixedSize(382, 330);
    auto *layout = new QVBoxLayout(this);
    auto *tabs = new QTabWidget(this);
    FramePanel = Named(new QWidget(tabs), "FramePanel");
    FramePanel->setMinimumSize(350, 257);
    auto *inner = new QVBoxLayout(FramePanel);
    inner->setContentsMargins(0, 0, 0, 0);
    // The page's widget becomes a child of the dialog, and Qt deletes children with their parent.
    // The caller must detach it before the dialog is destroyed.
    pageWidget.setParent(FramePanel);
    inner->addWidget(&pageWidget);
    tabs->addTab(FramePanel, QString::fromStdString(page.Title));
    layout->addWidget(tabs, 1);
    auto *buttons = new QDialogButtonBox(this);
    btOk = Named(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), "btOk");
    btCancel = Named(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), "btCancel");
    btOk->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
  }
  QWidget *FramePanel;
  QPushButton *btOk, *btCancel;

private:
  project::TWizardFrame &FPage;
};

} // namespace

// Works on clones, so cancelling leaves the caller's actions as they were. The page edits just the
// first action; further ones pass through unchanged but still get their statements.
bool EditWebActions(project::TBRProject *project, TWebActionList &actions, int language, int column,
                    std::string &code, QWidget *parent) {
  // Cleared before the dialog runs, so code is empty after Cancel.
  code.clear();
  TWebActionWizard wizard(project);
  for (int i = 0; i < actions.Count(); ++i)
    wizard.Actions().Add(actions.Items(i)->Clone());
  TFrame_WebActionsParams page(wizard);
  TfrmWebActionEditor dialog(parent, page, *page.Widget());
  // The wizard itself is never run here; it only holds the actions for the page. Filling and
  // reading the page are therefore called by hand.
  page.SetState_Controls();
  if (dialog.exec() != QDialog::Accepted) {
    // The dialog is declared last and so destroyed first. Detaching keeps it from deleting the
    // widget while the page still exists.
    page.Widget()->setParent(nullptr);
    return false;
  }
  page.GetState_Controls();
  page.Widget()->setParent(nullptr);
  actions.ClearActions();
  for (int i = 0; i < wizard.Actions().Count(); ++i) {
    const TWebAction &action = *wizard.Actions().Items(i);
    // Each statement after the first starts on a new line: with column 4 it follows CR LF and four
    // spaces. A negative column counts as 0, since converted to size_t it would become a huge
    // length.
    code += (i ? "\r\n" + std::string(size_t(std::max(column, 0)), ' ') : std::string()) +
            action.GetStatement(language, true, false);
    actions.Add(action.Clone());
  }
  return true;
}

bool EditWebActionWithWizard(project::TBRProject *project, const void *owner, TWebActionList &actions) {
  TWebActionWizard wizard(project);
  wizard.ActionOwner = owner;
  for (int i = 0; i < actions.Count(); ++i)
    wizard.Actions().Add(actions.Items(i)->Clone());
  // Finds the index of the actions page by its registered name, which must stay the same as the
  // one given in the TWebActionWizard constructor.
  const int groups = int(std::find_if(wizard.Frames.begin(), wizard.Frames.end(),
                                      [](const project::TRegisteredFrame &frame) {
                                        return frame.FrameClass == "TFrame_WebActionsGroups";
                                      }) -
                         wizard.Frames.begin());
  // Starts at the actions page. On false the caller's list has not been touched, as the wizard
  // worked on clones.
  if (!wizard.Execute(groups))
    return false;
  // An event has one action, so just the first is taken over. If the wizard ends with none, the
  // caller's list ends up empty.
  actions.ClearActions();
  if (wizard.Actions().Count())
    actions.Add(wizard.Actions().Items(0)->Clone());
  return true;
}


TWebActionWizard::TWebActionWizard(project::TBRProject *project)
    : TNewWebMethodWizard(project, true), FActions(std::make_unique<TWebActionList>()) {
  // The order of the two calls matters: each page goes in just before the finish page, so the
  // parameters page follows the actions page whose choice it shows.
  InsertFrameBeforeFinish("TFrame_WebActionsGroups",
                          [](project::TWizard &wizard) { return std::make_unique<TFrame_WebActionsGroups>(wizard); });
  InsertFrameBeforeFinish("TFrame_WebActionsParams",
                          [](project::TWizard &wizard) { return std::make_unique<TFrame_WebActionsParams>(wizard); });
}

// The pages look at the actions: they go first.
TWebActionWizard::~TWebActionWizard() { Frames.clear(); }

} // namespace bravel::designers::gui
