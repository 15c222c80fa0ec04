// The new table, web method, module and package wizards' pages, dialogs and
// work.
#include "project/gui/ItemWizards.h"

#include <algorithm>
#include <filesystem>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTreeWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "database/DBImplementation.h"
#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "controls/NavigationBar.h"
#include "controls/NavigationButtons.h"
#include "database/Definitions.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/ItemIterator.h"
#include "project/Messages.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "project/ServiceConnectors.h"
#include "project/gui/NavigationBarDialog.h"
#include "project/gui/WizardForm.h"

namespace bravel::project::gui {

namespace fs = std::filesystem;

namespace {

// std::string texts are taken as UTF-8 in both directions. Q and S stand at the border between the
// widgets and the data objects, which hold no Qt strings.
QString Q(const std::string &text) { return QString::fromStdString(text); }
std::string S(const QString &text) { return text.toStdString(); }

// The wizards' texts keep their CR LF pairs; a label shows line breaks.
QString LabelText(const char *text) { return Q(text).remove('\r'); }

// Gives back the widget with its own type, so creating, naming and storing it fit in one
// expression. The name is read as Latin-1, so keep object names plain ASCII.
template <class TWidget> TWidget *Named(TWidget *widget, const char *name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// The label goes to the end of the layout, so the order of the calls is the order on the page.
QLabel *AddLabel(QVBoxLayout &layout, QWidget &page, const char *name, const char *text) {
  auto *label = Named(new QLabel(LabelText(text), &page), name);
  label->setWordWrap(true);
  layout.addWidget(label);
  return label;
}

// A page of an item wizard: one widget with a vertical layout.
class TItemWizardPage : public TWizardPage {
public:
  // The layout is built on the widget the base class provides, so the base has to be constructed
  // first, and the widget then owns the layout. Derived pages build their controls in the
  // constructor and fill them later in SetState_Controls, when the data may have changed.
  explicit TItemWizardPage(TWizard &wizard, const char *title)
      : TWizardPage(wizard), FLayout(new QVBoxLayout(Widget())) {
    Title = title;
    FLayout->setContentsMargins(0, 0, 0, 0);
  }

protected:
  QVBoxLayout *FLayout;
};

// The name page: one text and the edit; the name is checked whichever way
// the user leaves.
class TNamePage : public TItemWizardPage {
public:
  // The name comes as a function returning a reference, not as a reference, so it is looked up in
  // the wizard's data at each use. One page class thus serves tables, forms, reports, queries,
  // modules and web methods.
  TNamePage(TWizard &wizard, const char *title, const char *text, const char *editName, TBRProject *project,
            std::function<std::string &()> name)
      : TItemWizardPage(wizard, title), FProject(project), FName(std::move(name)) {
    AddLabel(*FLayout, *Widget(), "Label1", text);
    Edit = Named(new QLineEdit(Widget()), editName);
    FLayout->addWidget(Edit);
    FLayout->addStretch(1);
  }
  void SetState_Controls() override { Edit->setText(Q(FName())); }
  void GetState_Controls() override { FName() = S(Edit->text()); }
  // The direction is ignored on purpose, so a bad name stops Back as well as Next. The check reads
  // the edit itself and so does not depend on the name having been stored already.
  bool ExitFrame(bool) override {
    if (ValidateNewItemName(FProject, S(Edit->text())))
      return true;
    Edit->setFocus();
    return false;
  }
  QLineEdit *Edit;

private:
  TBRProject *FProject;
  std::function<std::string &()> FName;
};

// The list page: entries of the result object with Add, Edit and Remove
// (Insert, Enter and Delete too) and moves by dragging.
class TListPage : public TItemWizardPage {
public:
  // The functions tie the page to a list it knows nothing about. Rows are positions in that list,
  // so Captions must give one text per entry in the list's own order. Add and Edit return whether
  // anything changed, and the page is refilled only then.
  struct TEntries {
    std::function<std::vector<std::string>()> Captions;
    // Makes a new entry with the name and edits it; false frees it again.
    std::function<bool(const std::string &)> Add;
    std::function<bool(int)> Edit;
    std::function<void(int)> Remove;
    std::function<void(int, int)> Move;
  };
  // base is the stem from which a new entry's default name is made, and removeQuote is the mark
  // put round the caption in the remove question. A null minimumMessage lets the page be left with
  // an empty list, as the web method's parameters need. The message is kept as a pointer, so it
  // has to be a text that outlives the page.
  TListPage(TWizard &wizard, const char *title, const char *text, const char *listName, std::string base,
            std::string removeQuote, const char *minimumMessage, TEntries entries)
      : TItemWizardPage(wizard, title), FBase(std::move(base)), FQuote(std::move(removeQuote)),
        FMinimum(minimumMessage), FEntries(std::move(entries)) {
    AddLabel(*FLayout, *Widget(), "Label1", text);
    auto *row = new QHBoxLayout;
    List = Named(new QListWidget(Widget()), listName);
    // Dragging moves the rows in the widget first; the rowsMoved handler below then carries the
    // move over to the data.
    List->setDragDropMode(QAbstractItemView::InternalMove);
    row->addWidget(List, 1);
    auto *buttons = new QVBoxLayout;
    AddButton = Named(new QPushButton(QStringLiteral("&Add..."), Widget()), "AddButton");
    EditButton = Named(new QPushButton(QStringLiteral("&Edit..."), Widget()), "EditButton");
    RemoveButton = Named(new QPushButton(QStringLiteral("&Remove"), Widget()), "RemoveButton");
    for (QPushButton *button : {AddButton, EditButton, RemoveButton})
      buttons->addWidget(button);
    buttons->addStretch(1);
    row->addLayout(buttons);
    FLayout->addLayout(row);
    QObject::connect(AddButton, &QPushButton::clicked, Widget(), [this] { AddEntry(); });
    QObject::connect(EditButton, &QPushButton::clicked, Widget(), [this] { EditEntry(); });
    QObject::connect(RemoveButton, &QPushButton::clicked, Widget(), [this] { RemoveEntry(); });
    QObject::connect(List, &QListWidget::itemDoubleClicked, Widget(), [this] { EditEntry(); });
    // Insert adds, Delete removes and Enter edits (where there is Edit), as
    // the buttons do.
    auto onKey = [this](int key, std::function<void()> run) {
      // The shortcut is tied to the list with WidgetShortcut, so it fires only while the list
      // itself has the focus. With a wider context Delete or Enter would be taken from other
      // controls of the wizard too.
      auto *shortcut = new QShortcut(QKeySequence(key), List, nullptr, nullptr, Qt::WidgetShortcut);
      QObject::connect(shortcut, &QShortcut::activated, Widget(), std::move(run));
    };
    onKey(Qt::Key_Insert, [this] { AddEntry(); });
    onKey(Qt::Key_Delete, [this] { RemoveEntry(); });
    onKey(Qt::Key_Return, [this] {
      // isVisibleTo asks whether the button was hidden explicitly, whatever the state of the
      // window. The query's data sources page hides it, and Enter then does nothing.
      if (EditButton->isVisibleTo(Widget()))
        EditEntry();
    });
    QObject::connect(List->model(), &QAbstractItemModel::rowsMoved, Widget(),
                     [this](const QModelIndex &, int from, int, const QModelIndex &, int to) {
                       // Qt reports the position before which the row is put, counted while the
                       // row is still in its old place. Dragging row 0 behind row 2 gives from 0
                       // and to 3, so the row's final index is 2. A move upwards, from 2 to 0,
                       // needs no correction.
                       FEntries.Move(from, to > from ? to - 1 : to);
                     });
  }
  // The first entry is current when the page opens; an empty list has none.
  void SetState_Controls() override { Fill(0); }
  // Going back is free, so the user can leave an empty list to change an earlier page; the minimum
  // is asked for on the way forward.
  bool ExitFrame(bool back) override {
    if (back || !FMinimum || List->count() > 0)
      return true;
    ProjectServices().ShowError(FMinimum);
    return false;
  }
  // Rebuilds every row from the data rather than patching the widget, so the rows and the list's
  // positions cannot drift apart. A position outside the new list clears the current row.
  void Fill(int selected) {
    List->clear();
    for (const std::string &caption : FEntries.Captions())
      List->addItem(Q(caption));
    if (selected >= 0 && selected < List->count())
      List->setCurrentRow(selected);
    else
      List->setCurrentRow(-1);
  }
  void AddEntry() {
    // The default name is made from the present captions. The argument of Fill is the count before
    // the refill, which is the new entry's position: with two rows there, Fill(2) makes the third
    // one current.
    if (FEntries.Add(MakeListDefaultName(FEntries.Captions(), FBase)))
      Fill(List->count());
  }
  void EditEntry() {
    // currentRow is -1 in a list without a current row, and Edit must not be called with it, since
    // the callbacks use the row as an index.
    const int row = List->currentRow();
    if (row >= 0 && FEntries.Edit(row))
      Fill(row);
  }
  void RemoveEntry() {
    const int row = List->currentRow();
    if (row < 0)
      return;
    const std::string caption = S(List->item(row)->text());
    // Every answer but yes keeps the entry, a closed message box included.
    if (ProjectServices().Ask("Remove " + FQuote + caption + FQuote + "?", false) != anYes)
      return;
    FEntries.Remove(row);
    // The entry that moved up into the freed place becomes current. After removing the last of
    // three rows, row 2 is past the end and nothing is current. A Remove that refused has changed
    // nothing, and the refill makes the same row current again.
    Fill(row);
  }
  QListWidget *List;
  QPushButton *AddButton, *EditButton, *RemoveButton;

private:
  std::string FBase, FQuote;
  const char *FMinimum;
  TEntries FEntries;
};

// The last page: its text and, for tables, the open-after-creation box.
class TFinishedPage : public TItemWizardPage {
public:
  // note: a second text under the first (forms and reports say their
  // compile takes a while).
  TFinishedPage(TWizard &wizard, const char *text, const char *checkText, bool *flag, const char *note = nullptr)
      : TItemWizardPage(wizard, "Wizard Complete"), FFlag(flag) {
    AddLabel(*FLayout, *Widget(), "Label1", text);
    // The second label is left out altogether without a note, so pages without one have no gap.
    if (note)
      AddLabel(*FLayout, *Widget(), "Label2", note);
    // Without a text there is no box, and the flag is then never read or written; the module
    // wizard passes null for both.
    if (checkText) {
      Check = Named(new QCheckBox(Q(checkText), Widget()), "CheckBox_OpenAfterCreation");
      FLayout->addWidget(Check);
      // The flag is written at the click itself, so this page needs no GetState_Controls. It
      // points into the wizard's data, which has to outlive the page.
      QObject::connect(Check, &QCheckBox::toggled, Widget(), [this](bool on) { *FFlag = on; });
    }
    FLayout->addStretch(1);
  }
  void SetState_Controls() override {
    if (Check)
      Check->setChecked(*FFlag);
  }
  QCheckBox *Check = nullptr;

private:
  bool *FFlag;
};

// Finish on the last enabled page only.
void UpdateFinish(TWizard &wizard) {
  // The index is negative while no page is current yet; the first test then ends the expression
  // before the frame list is indexed.
  const int current = wizard.IndexOfFrame(wizard.CurrentFrame);
  wizard.ShowFinishButton(current < 0 || wizard.Frames[size_t(current)].FrameClass == wizard.LastEnabledFrameClass());
}

// The pages here are registered for modes 0, 1 and 2. The Run functions start a wizard in mode 0
// and NewDataSourceWizard in mode 1, so a page left out of a mode would be missing from that run.
constexpr uint8_t AllModes = WizardModes({0, 1, 2});

// ---------------------------------------------------------------------------
// New table

class TFrame_TablePrimaryKey : public TItemWizardPage {
public:
  explicit TFrame_TablePrimaryKey(TWizard &wizard) : TItemWizardPage(wizard, "Primary Key") {
    AddLabel(*FLayout, *Widget(), "Label1",
             "A primary key provides a way of uniquely identifying each record in the table, and is used in "
             "defining relationships.\r\n\r\n\r\nWould you like to define a primary key for your table?");
    NoRadioButton = Named(new QRadioButton(QStringLiteral("N&o"), Widget()), "NoRadioButton");
    YesRadioButton = Named(
        new QRadioButton(QStringLiteral("&Yes, use the following field(s) as the primary key:"), Widget()),
        "YesRadioButton");
    auto *row = new QHBoxLayout;
    Edit_PrimaryKey = Named(new QLineEdit(Widget()), "Edit_PrimaryKey");
    ChooseButton = Named(new QPushButton(QStringLiteral("&..."), Widget()), "ChooseButton");
    row->addWidget(Edit_PrimaryKey, 1);
    row->addWidget(ChooseButton);
    FLayout->addWidget(NoRadioButton);
    FLayout->addWidget(YesRadioButton);
    FLayout->addLayout(row);
    FLayout->addStretch(1);
    // Switching from one radio button to the other fires both signals. ShowKeyControls reads the
    // final state, so being called twice does no harm.
    for (QRadioButton *radio : {NoRadioButton, YesRadioButton})
      QObject::connect(radio, &QRadioButton::toggled, Widget(), [this] { ShowKeyControls(); });
    QObject::connect(ChooseButton, &QPushButton::clicked, Widget(), [this] {
      // The dialog starts from the typed text, not from the stored key, so a key typed a moment
      // ago is already selected in it. The edit changes only when the dialog is accepted.
      std::string key = S(Edit_PrimaryKey->text());
      if (ChoosePrimaryKey(Widget(), Data(), key))
        Edit_PrimaryKey->setText(Q(key));
    });
  }
  // The cast holds because the page is registered by TNewTableWizard alone; registering it with
  // another wizard would make it invalid.
  TNewTableData &Data() { return static_cast<TNewTableWizard &>(Wizard).TableData(); }
  // The radio buttons have no state of their own in the data: an empty key text means No. The
  // explicit ShowKeyControls is needed because setChecked sends no signal when the button is
  // already checked.
  void SetState_Controls() override {
    const std::string key = GetPrimaryKeyText(Data());
    Edit_PrimaryKey->setText(Q(key));
    (key.empty() ? NoRadioButton : YesRadioButton)->setChecked(true);
    ShowKeyControls();
  }
  void GetState_Controls() override {
    // With No the key is cleared in the table's fields, while the edit keeps its text, so
    // switching back to Yes on this page brings it back.
    SetPrimaryKeyFields(Data(), YesRadioButton->isChecked() ? S(Edit_PrimaryKey->text()) : std::string());
  }
  bool ExitFrame(bool back) override {
    // The typed names matter only with Yes and on the way forward; going back must stay possible
    // so a missing field can be added on the fields page.
    if (back || !YesRadioButton->isChecked())
      return true;
    std::string message;
    if (CheckPrimaryKey(Data(), S(Edit_PrimaryKey->text()), message))
      return true;
    ProjectServices().ShowError(message);
    Edit_PrimaryKey->setFocus();
    return false;
  }
  // The edit and the chooser go with the Yes button and are hidden, not greyed out, with No.
  void ShowKeyControls() {
    Edit_PrimaryKey->setVisible(YesRadioButton->isChecked());
    ChooseButton->setVisible(YesRadioButton->isChecked());
  }
  QRadioButton *NoRadioButton, *YesRadioButton;
  QLineEdit *Edit_PrimaryKey;
  QPushButton *ChooseButton;
};

} // namespace

// The table data is owned here, and the base class and the page factories get plain pointers to
// it. The factories run later, each making its page when the wizard wants it, so whatever they
// capture must live as long as the wizard.
TNewTableWizard::TNewTableWizard(TBRProject *project) : FData(std::make_unique<TNewTableData>(project)) {
  Data = FData.get();
  TNewTableData *data = FData.get();
  RegisterFrame(
      "TFrame_TableName",
      [data](TWizard &wizard) {
        auto page = std::make_unique<TNamePage>(
            wizard, "Table Name",
            "The wizard will guide you through the steps involved in creating a new table.\r\n\r\n\r\nPlease "
            "specify a na&me for your table:",
            "Edit_TableName", data->Project, [data]() -> std::string & { return data->Definition->Name; });
        return page;
      },
      AllModes);
  RegisterFrame(
      "TFrame_TableFields",
      [data](TWizard &wizard) {
        TListPage::TEntries entries;
        // A reference to the definition's own list, captured by the callbacks below. They see each
        // change at once, but the definition must not be replaced by another object while the page
        // exists.
        auto &fields = data->Definition->Fields;
        entries.Captions = [&fields] {
          std::vector<std::string> captions;
          for (const database::TDBFieldDefinition *field : fields)
            captions.push_back(field->Name);
          return captions;
        };
        // The field is made before the dialog opens, since the dialog edits an existing field of
        // the definition. When the user cancels, it is deleted again and false tells the page to
        // leave its rows alone.
        entries.Add = [data, &wizard](const std::string &name) {
          database::TDBFieldDefinition *field = data->NewField(name);
          if (EditTableField(static_cast<TWizardForm *>(wizard.Form), *field, *data->Definition))
            return true;
          delete field;
          return false;
        };
        entries.Edit = [data, &wizard, &fields](int row) {
          return EditTableField(static_cast<TWizardForm *>(wizard.Form), *fields[size_t(row)], *data->Definition);
        };
        // The list itself is not touched here: the code relies on the field's destruction taking
        // it out of the definition, as the page reads the captions again right after.
        entries.Remove = [&fields](int row) { delete fields[size_t(row)]; };
        entries.Move = [&fields](int from, int to) {
          // A negative result marks a move that is not to be carried out, and the list is then
          // left as it is.
          if (ListDropIndex(from, to, int(fields.size())) < 0)
            return;
          database::TDBFieldDefinition *field = fields[size_t(from)];
          // Taking out first and inserting at the final index gives the dragged order: with A, B,
          // C and a move from 0 to 2, the erase leaves B, C and the insert at 2 gives B, C, A.
          // Only the pointer moves; the field object stays where it is.
          fields.erase(fields.begin() + from);
          fields.insert(fields.begin() + to, field);
        };
        return std::make_unique<TListPage>(
            wizard, "Fields",
            "Data in a table is organised into a fixed set of columns (known as \"fields\").\r\n\r\n\r\nPlease "
            "define the &fields for your table using the list below.",
            "ListView_Fields", "Field", "\"", msg::AtLeastOneField, std::move(entries));
      },
      AllModes);
  // This page needs nothing but the wizard, from which it fetches the data itself, so the class is
  // registered without a factory function.
  RegisterFrame<TFrame_TablePrimaryKey>("TFrame_TablePrimaryKey", AllModes);
  RegisterFrame(
      "TFrame_TableFinished",
      [data](TWizard &wizard) {
        return std::make_unique<TFinishedPage>(
            wizard,
            "That's it - the wizard now has enough information to create your table.\r\n\r\n\r\nClick Finish to "
            "create your table.",
            "&Open table in Data view", &data->OpenInDataView);
      },
      AllModes);
}

// The pages point into FData. As a member of this class FData is destroyed before the base class's
// frame list, so the pages have to be dropped here, while their data still exists. The other
// wizards' destructors do the same.
TNewTableWizard::~TNewTableWizard() { Frames.clear(); }

// Every table page stays enabled, so there is nothing to switch here but the Finish button.
void TNewTableWizard::DataChanged() { UpdateFinish(*this); }

// Makes the item, lets the program's table service fill it, and saves it. Created is set after a
// successful save, so a caller finds it empty when the item could not be made or the database
// refused the design. The wait message lasts until the function is left, by whichever way.
void TNewTableWizard::DoFinish() {
  TWaitMessage wait(msg::WizardWorking);
  TBRProjectItem *item =
      CreateWizardItem(FData->Project, ikTable, FData->Name(), FData->OpenEditor, FData->Hidden);
  if (!item)
    return;
  // An item made without an editor has to be finished also when filling fails, or it would stay
  // open in the background. The exception then goes on to the caller.
  try {
    if (ItemWizardServices().FillTable)
      ItemWizardServices().FillTable(*item, *FData);
  } catch (...) {
    if (!FData->OpenEditor)
      FinishBackgroundItem(*item);
    throw;
  }
  // The table is made in the database as it is saved; a design the
  // database refuses leaves no item behind.
  if (!item->Save()) {
    // The close action is set before Close, which has to find it there; an item without an editor
    // has none to set. The item is closed first and removed from the project afterwards.
    if (item->Editor)
      item->Editor->CloseAction = 1;
    item->Close(true);
    ProjectManager()->RemoveProjectItem(item, true, false, true);
    return;
  }
  Created = item;
  // The data view is opened only for a table with an editor. For a background table the wish is
  // not lost: NewDataSourceWizard hands the flag back to its caller.
  if (!FData->OpenEditor)
    FinishBackgroundItem(*item);
  else if (FData->OpenInDataView && ItemWizardServices().OpenInDataView)
    ItemWizardServices().OpenInDataView(*item);
}

// ---------------------------------------------------------------------------
// The field dialog

namespace {

// The option rows of a type: captions of options 1 to 3 (empty: hidden),
// whether the default value and Required show, and the values a type change
// sets (default, option 1, 2, 3; nullptr: left).
struct TOptionLayout {
  // The three slots match the dialog's three option rows. An empty caption hides the row. In
  // Values a null pointer leaves the edit alone, whereas an empty string clears it, so the two
  // must not be exchanged.
  const char *Option[3];
  bool ShowDefault, ShowRequired;
  const char *DefaultValue;
  const char *Values[3];
};

// The captions returned here are also the keys by which OptionEdit finds an edit, for loading and
// for storing. A caption changed here has to be changed in the constructor's table and in Store
// too, ampersand included, or the value is silently neither shown nor saved. firstSubType matters
// for the types whose options belong to their first subtype alone.
TOptionLayout LayoutOf(const std::string &type, bool firstSubType) {
  if (type == "Text")
    return {{"Si&ze", "", ""}, true, true, "", {"64", nullptr, nullptr}};
  if (type == "Memo" || type == "Blob")
    return {{"", "", ""}, false, true, "", {}};
  if (type == "Number" || type == "Yes/No")
    return {{"", "", ""}, true, true, "0", {}};
  // Currency uses the second and third row, so its size sits in another edit than the size of
  // Text. For a fresh Currency field the rows show 15 and 2.
  if (type == "Currency")
    return {{"", "Si&ze", "Decimal &Places"}, true, true, "0", {nullptr, "15", "2"}};
  // Only the first subtype has a start and an increment, both 1 at first; the others show neither
  // a default value nor the Required box.
  if (type == "AutoNumber")
    return firstSubType ? TOptionLayout{{"", "Start Fr&om", "&Increment By"}, false, false, "", {nullptr, "1", "1"}}
                        : TOptionLayout{{"", "", ""}, false, false, "", {}};
  // The path belongs to the first subtype. Its value is an empty string and not null, so changing
  // to such a type clears whatever the edit held for the former type.
  if (type == "Picture" || type == "Document" || type == "MultiMedia")
    return firstSubType ? TOptionLayout{{"P&ath", "", ""}, false, true, "", {"", nullptr, nullptr}}
                        : TOptionLayout{{"", "", ""}, false, true, "", {}};
  // "DateTime", "HyperLink" and any other type.
  return {{"", "", ""}, true, true, "", {}};
}

// A definition not bound to a database has no type manager. The callers then show no types and no
// subtypes and keep the field's stored type.
database::TDBDataTypeManager *TypesOf(database::TDBTableDefinition &table) {
  return table.Database ? &table.Database->GetImplementation()->GetDataTypeManager() : nullptr;
}

// The whole trimmed text has to be a number: " 20 " gives 20, while "20a" and an empty text give
// the fallback. Zero and negative numbers pass unchanged.
int NumberOr(const QString &text, int fallback) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? value : fallback;
}

} // namespace

TForm_EditTableField::TForm_EditTableField(QWidget *parent, database::TDBFieldDefinition &field,
                                           database::TDBTableDefinition &table)
    : QDialog(parent), FField(field), FTable(table) {
  setObjectName(QStringLiteral("TForm_EditTableField"));
  setWindowTitle(QStringLiteral("Field"));
  auto *grid = new QGridLayout(this);
  int row = 0;
  // The row counter is raised after the control, so caption and control share a grid row. The
  // buddy makes the ampersand letter of the caption jump to the control. Callers that show or hide
  // the caption later ask for the label through the last argument.
  auto addRow = [&](const char *caption, QWidget *control, QLabel **label = nullptr) {
    auto *text = new QLabel(QString::fromUtf8(caption), this);
    text->setBuddy(control);
    grid->addWidget(text, row, 0);
    grid->addWidget(control, row++, 1);
    if (label)
      *label = text;
  };
  Edit_FieldName = Named(new QLineEdit(this), "Edit_FieldName");
  addRow("&Name", Edit_FieldName);
  Edit_Description = Named(new QLineEdit(this), "Edit_Description");
  QLabel *descriptionLabel = nullptr;
  addRow("&Description", Edit_Description, &descriptionLabel);
  ComboBox_Type = Named(new QComboBox(this), "ComboBox_Type");
  addRow("&Type", ComboBox_Type);
  ListBox_SubType = Named(new QListWidget(this), "ListBox_SubType");
  ListBox_SubType->setMaximumHeight(80);
  QLabel *subTypeLabel = nullptr;
  addRow("&Sub Type", ListBox_SubType, &subTypeLabel);
  Edit_Default = Named(new QLineEdit(this), "Edit_Default");
  addRow("Default &Value", Edit_Default, &Label_Default);
  // The captions of these rows change with the type, so the fixed object names are what identifies
  // them.
  static const char *const optionNames[3][2] = {
      {"Label_Option1", "Edit_Option1"}, {"Label_Option2", "Edit_Option2"}, {"Label_Option3", "Edit_Option3"}};
  for (int i = 0; i < 3; ++i) {
    Edit_Option[i] = Named(new QLineEdit(this), optionNames[i][1]);
    // The caption starts empty, which OptionEdit takes as an unused row, until LayoutOptions sets
    // it.
    addRow("", Edit_Option[i], &Label_Option[i]);
    Label_Option[i]->setObjectName(QString::fromLatin1(optionNames[i][0]));
  }
  CheckBox_Required = Named(new QCheckBox(QStringLiteral("&Required"), this), "CheckBox_Required");
  grid->addWidget(CheckBox_Required, row++, 1);
  auto *buttons = new QHBoxLayout;
  Button_MoreOrLess = Named(new QPushButton(QStringLiteral("<< &Fewer Options"), this), "Button_MoreOrLess");
  OKButton = Named(new QPushButton(QStringLiteral("OK"), this), "OKButton");
  CancelButton = Named(new QPushButton(QStringLiteral("Cancel"), this), "CancelButton");
  OKButton->setDefault(true);
  buttons->addWidget(Button_MoreOrLess);
  buttons->addStretch(1);
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  grid->addLayout(buttons, row, 0, 1, 2);
  // These two captions are not members, so they are remembered here for SetExpanded to hide along
  // with their controls.
  FExtraLabels = {descriptionLabel, subTypeLabel};
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button_MoreOrLess, &QPushButton::clicked, this, [this] { SetExpanded(!FExpanded); });
  // While FLoading is set, the type's default values must not run over the stored values being
  // loaded; the constructor calls the steps itself, in its own order.
  connect(ComboBox_Type, &QComboBox::currentIndexChanged, this, [this] {
    if (!FLoading)
      TypeChanged();
  });
  // A new subtype changes which rows show but not the typed values, hence the call without a
  // reset.
  connect(ListBox_SubType, &QListWidget::currentRowChanged, this, [this] {
    if (!FLoading)
      LayoutOptions(false);
  });
  // Goes through the OK button, so the name check in done applies to a double click as well.
  connect(ListBox_SubType, &QListWidget::itemDoubleClicked, this, [this] { OKButton->click(); });

  // Loading: the type list, the field's type and subtype, then its values.
  FLoading = true;
  database::TDBDataTypeManager *types = TypesOf(FTable);
  int selected = 0;
  if (types)
    for (const auto &definition : types->Types()) {
      // Domains are left out of the list here, and Store skips them in its search, so the two must
      // stay alike.
      if (definition->IsDomain())
        continue;
      // The shown text is the display name, and the type's code travels as item data. The code is
      // what finds the type again; the text is what LayoutOf compares.
      ComboBox_Type->addItem(Q(types->GetDefinitionDisplayName(*definition)), definition->Code);
      if (definition->Code == FField.DataType->Code)
        selected = ComboBox_Type->count() - 1;
    }
  ComboBox_Type->setCurrentIndex(selected);
  FillSubTypes();
  LayoutOptions(true);
  // Subtypes are matched by their number, kept as item data, because the number need not be the
  // row. A number that is not in the list leaves the first row current.
  for (int i = 0; i < ListBox_SubType->count(); ++i)
    if (ListBox_SubType->item(i)->data(Qt::UserRole).toInt() == FField.Options->SubType)
      ListBox_SubType->setCurrentRow(i);
  // The layout depends on the subtype just chosen, and the change signal is ignored while loading,
  // so it is laid out once more. This has to come before the stored values, since OptionEdit finds
  // the rows by the captions set here, and the reset would wipe values put in earlier.
  LayoutOptions(true);
  const database::TDBFieldOptions &options = *FField.Options;
  // Every option is offered by caption and taken up where the type has such a row. For a Currency
  // field with size 12 and scale 4, the second row gets "12", the third gets "4", and path, start
  // and increment find no row and are skipped.
  const std::pair<const char *, std::string> stored[] = {{"Si&ze", std::to_string(options.Size)},
                                                         {"P&ath", options.Path},
                                                         {"Decimal &Places", std::to_string(options.Scale)},
                                                         {"Start Fr&om", std::to_string(options.Start)},
                                                         {"&Increment By", std::to_string(options.Increment)}};
  for (const auto &[caption, value] : stored)
    if (QLineEdit *edit = OptionEdit(caption))
      edit->setText(Q(value));
  Edit_FieldName->setText(Q(FField.Name));
  Edit_Description->setText(Q(options.Description));
  Edit_Default->setText(Q(options.DefaultValue));
  // The box says the opposite of the stored option: a field that may be null is not required.
  // Store turns it round again.
  CheckBox_Required->setChecked(!options.Nullable);
  FLoading = false;
  // A field holding only its defaults shows the few controls.
  const std::string type = TypeName();
  // No subtype at all gives row -1 and counts as the first one; LayoutOptions uses the same test.
  const bool firstSubType = ListBox_SubType->currentRow() <= 0;
  const bool defaultValue = Edit_Default->text() == ((type == "Number" || type == "Currency" || type == "Yes/No") ? "0" : "");
  bool onlyDefaults = firstSubType && Edit_Description->text().isEmpty() && !CheckBox_Required->isChecked() &&
                      (defaultValue || !Edit_Default->isVisible());
  // The numbers in these three tests repeat the values LayoutOf gives a fresh field and have to be
  // changed together with them. A Text field of size 100, for instance, keeps the full dialog, so
  // its size is seen at once.
  if (type == "Text")
    onlyDefaults = onlyDefaults && options.Size == 64;
  if (type == "Currency")
    onlyDefaults = onlyDefaults && options.Size == 15 && options.Scale == 2;
  if (type == "AutoNumber")
    onlyDefaults = onlyDefaults && options.Start == 1 && options.Increment == 1;
  if (onlyDefaults)
    SetExpanded(false);
}

// The display name of the current type, empty when the list has no types; LayoutOf then falls
// through to its last case.
std::string TForm_EditTableField::TypeName() const { return S(ComboBox_Type->currentText()); }

// Finds an option's edit by the caption its row has at the moment, or null when the current type
// and subtype have no such option. It goes by the caption's text and not by visibility, so the
// options are found and stored also while the dialog shows its fewer controls.
QLineEdit *TForm_EditTableField::OptionEdit(const char *caption) const {
  for (int i = 2; i >= 0; --i)
    if (!Label_Option[i]->text().isEmpty() &&
        rtl::SameText(S(Label_Option[i]->text()), caption))
      return Edit_Option[i];
  return nullptr;
}

// Refills the list for the current type and makes the first subtype current. Outside of loading
// that would fire the row signal and lay out the options halfway, so the callers raise FLoading
// round it.
void TForm_EditTableField::FillSubTypes() {
  ListBox_SubType->clear();
  if (database::TDBDataTypeManager *types = TypesOf(FTable)) {
    rtl::TStringList names;
    types->GetSubTypeNames(ComboBox_Type->currentData().toInt(), names);
    for (int i = 0; i < names.Count(); ++i) {
      auto *item = new QListWidgetItem(Q(names[i]), ListBox_SubType);
      // The string list carries each subtype's number in its object pointer; it is a plain number
      // and is never followed as an address.
      item->setData(Qt::UserRole, int(reinterpret_cast<intptr_t>(names.Objects(i))));
    }
  }
  if (ListBox_SubType->count() > 0)
    ListBox_SubType->setCurrentRow(0);
}

// The subtype list is emptied and refilled under FLoading, so the options are laid out once, when
// the list is complete. The reset then replaces the former type's values: from Text to Currency,
// the size row moves and shows 15 in place of 64.
void TForm_EditTableField::TypeChanged() {
  FLoading = true;
  FillSubTypes();
  FLoading = false;
  LayoutOptions(true);
}

// Shows the rows the current type and subtype have. With reset the type's starting values are put
// in as well; without it the edits keep their texts, so folding the dialog or changing the subtype
// loses nothing that was typed.
void TForm_EditTableField::LayoutOptions(bool reset) {
  const TOptionLayout layout = LayoutOf(TypeName(), ListBox_SubType->currentRow() <= 0);
  for (int i = 0; i < 3; ++i) {
    // Two things decide on a row, whether the type has it and whether the dialog is expanded. The
    // caption is set in either case, because OptionEdit depends on it.
    const bool shown = *layout.Option[i] != 0;
    Label_Option[i]->setText(QString::fromUtf8(layout.Option[i]));
    Label_Option[i]->setVisible(shown && FExpanded);
    Edit_Option[i]->setVisible(shown && FExpanded);
    // A null value means the type has no say in this row, and a former text may stay in the hidden
    // edit. It is not stored, since its row no longer has a caption to be found by.
    if (reset && layout.Values[i])
      Edit_Option[i]->setText(QString::fromUtf8(layout.Values[i]));
  }
  Label_Default->setVisible(layout.ShowDefault && FExpanded);
  Edit_Default->setVisible(layout.ShowDefault && FExpanded);
  CheckBox_Required->setVisible(layout.ShowRequired && FExpanded);
  if (reset)
    Edit_Default->setText(QString::fromUtf8(layout.DefaultValue));
}

// FExpanded has to be set first, as LayoutOptions reads it. The name and the type stay visible in
// both forms. adjustSize comes last, when the hidden rows no longer count for the window's height.
void TForm_EditTableField::SetExpanded(bool expanded) {
  FExpanded = expanded;
  ListBox_SubType->setVisible(expanded);
  Edit_Description->setVisible(expanded);
  for (QLabel *label : FExtraLabels)
    if (label)
      label->setVisible(expanded);
  Button_MoreOrLess->setText(expanded ? QStringLiteral("<< &Fewer Options") : QStringLiteral("&More Options >>"));
  LayoutOptions(false);
  adjustSize();
}

// Writes the controls back into the field. It is called from done after the name was accepted, so
// it checks nothing itself; numbers that cannot be read become the defaults.
void TForm_EditTableField::Store() {
  database::TDBFieldOptions &options = *FField.Options;
  FField.Name = S(Edit_FieldName->text());
  options.Description = S(Edit_Description->text());
  // The type is searched again by code, and a new reference is put in place of the old one.
  // Without a current type or a type manager the field keeps the type it had.
  if (ComboBox_Type->currentIndex() >= 0)
    if (database::TDBDataTypeManager *types = TypesOf(FTable))
      for (const auto &definition : types->Types())
        if (!definition->IsDomain() && definition->Code == ComboBox_Type->currentData().toInt()) {
          FField.DataType = std::make_unique<database::TDBDataTypeReference>(definition->TypeName, definition->Code);
          break;
        }
  options.DefaultValue = S(Edit_Default->text());
  options.Nullable = !CheckBox_Required->isChecked();
  // The subtype's number comes from the item data, not from the row. A type without subtypes
  // stores 1.
  options.SubType = ListBox_SubType->currentRow() >= 0
                        ? ListBox_SubType->currentItem()->data(Qt::UserRole).toInt()
                        : 1;
  // The edits are looked up by caption, so an option the type does not have gives null and gets
  // its default below. An AutoNumber of a later subtype is stored with start 1 and increment 1,
  // whatever was typed before the subtype was changed.
  const QLineEdit *path = OptionEdit("P&ath"), *places = OptionEdit("Decimal &Places"),
                  *start = OptionEdit("Start Fr&om"), *step = OptionEdit("&Increment By"), *size = OptionEdit("Si&ze");
  options.Path = path ? S(path->text()) : std::string();
  options.Scale = places ? NumberOr(places->text(), 2) : 2;
  options.Start = start ? NumberOr(start->text(), 1) : 1;
  options.Increment = step ? NumberOr(step->text(), 1) : 1;
  // Types without a size row store 64 too, so the size is never left over from a former type.
  const int defaultSize = TypeName() == "Currency" ? 15 : 64;
  options.Size = size ? NumberOr(size->text(), defaultSize) : defaultSize;
}

// accept and reject both end here, so every way of confirming passes the name check. Returning
// without the base call keeps the dialog open with the user's input; a cancelled dialog skips the
// check and leaves the field untouched.
void TForm_EditTableField::done(int result) {
  if (result == QDialog::Accepted) {
    std::string message;
    if (!CheckTableFieldName(FTable, &FField, S(Edit_FieldName->text()), message)) {
      ProjectServices().ShowError(message);
      Edit_FieldName->setFocus();
      return;
    }
    Store();
  }
  QDialog::done(result);
}

// The field changes only when this returns true, so a caller that made it for the dialog can throw
// it away on false.
bool EditTableField(QWidget *owner, database::TDBFieldDefinition &field, database::TDBTableDefinition &table) {
  TForm_EditTableField dialog(owner, field, table);
  return dialog.exec() == QDialog::Accepted;
}

namespace {

class TForm_DefinePrimaryKey : public QDialog {
public:
  TForm_DefinePrimaryKey(QWidget *parent, TNewTableData &data, const std::string &keyText)
      : QDialog(parent), FData(data) {
    setObjectName(QStringLiteral("TForm_DefinePrimaryKey"));
    setWindowTitle(QStringLiteral("Define Primary Key"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select from the fields below:"), this));
    ListBox_Fields = Named(new QListWidget(this), "ListBox_Fields");
    ListBox_Fields->setSelectionMode(QAbstractItemView::MultiSelection);
    layout->addWidget(ListBox_Fields);
    std::vector<std::string> names;
    // The present key is taken apart into names, and each field found among them is selected
    // beforehand. A name in the key that matches no field is dropped when the dialog is accepted.
    ParseCommaText(keyText, names);
    for (const database::TDBFieldDefinition *field : data.Definition->Fields) {
      auto *item = new QListWidgetItem(Q(field->Name), ListBox_Fields);
      item->setSelected(std::any_of(names.begin(), names.end(),
                                    [&](const std::string &name) { return rtl::SameText(name, field->Name); }));
    }
    auto *buttons = new QHBoxLayout;
    auto *ok = Named(new QPushButton(QStringLiteral("OK"), this), "OKButton");
    auto *cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "CancelButton");
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // In a multiple selection a click can also take a selection away, so a double click confirms
    // only when something is still selected.
    connect(ListBox_Fields, &QListWidget::itemDoubleClicked, this, [this] {
      if (!ListBox_Fields->selectedItems().isEmpty())
        accept();
    });
  }
  // The names come out in the order of the table's fields, not in the order they were clicked or
  // typed. With fields A, B, C and the key "C,A" the result is "A,C". The comma goes before each
  // name but the first.
  std::string KeyText() const {
    std::string text;
    for (int i = 0; i < ListBox_Fields->count(); ++i)
      if (ListBox_Fields->item(i)->isSelected())
        text += (text.empty() ? "" : ",") + S(ListBox_Fields->item(i)->text());
    return text;
  }
  void done(int result) override {
    std::string message;
    // The selection passes the same check as a key typed on the wizard page; a refused one keeps
    // the dialog open.
    if (result == QDialog::Accepted && !CheckPrimaryKey(FData, KeyText(), message)) {
      ProjectServices().ShowError(message);
      return;
    }
    QDialog::done(result);
  }
  QListWidget *ListBox_Fields;

private:
  TNewTableData &FData;
};

} // namespace

// keyText is both the selection at the start and the result, and stays as it was when the user
// cancels.
bool ChoosePrimaryKey(QWidget *owner, TNewTableData &data, std::string &keyText) {
  TForm_DefinePrimaryKey dialog(owner, data, keyText);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  keyText = dialog.KeyText();
  return true;
}

bool RunNewTableWizard(TBRProject *project) {
  TNewTableWizard wizard(project);
  return wizard.Execute(0);
}

// ---------------------------------------------------------------------------
// New web method

namespace {

class TForm_EditWebMethodParameter : public QDialog {
public:
  TForm_EditWebMethodParameter(QWidget *parent, foundation::TWebParameter &parameter,
                               const foundation::TWebParameterList &list)
      : QDialog(parent), FParameter(parameter), FList(list) {
    setObjectName(QStringLiteral("TForm_EditWebMethodParameter"));
    setWindowTitle(QStringLiteral("Parameter"));
    auto *grid = new QGridLayout(this);
    int row = 0;
    // The description's caption has a line break of the kind LabelText cleans up. Caption and
    // control share a row, as the counter moves on after the control.
    auto addRow = [&](const char *caption, QWidget *control) {
      auto *label = new QLabel(LabelText(caption), this);
      label->setBuddy(control);
      grid->addWidget(label, row, 0);
      grid->addWidget(control, row++, 1);
    };
    Edit_Name = Named(new QLineEdit(this), "Edit_Name");
    addRow("&Name", Edit_Name);
    ComboBox_DataType = Named(new QComboBox(this), "ComboBox_DataType");
    ComboBox_DataType->addItems({"Integer", "String", "Boolean", "Double", "Currency"});
    addRow("Data &Type", ComboBox_DataType);
    Edit_DefaultValue = Named(new QLineEdit(this), "Edit_DefaultValue");
    addRow("Default &Value", Edit_DefaultValue);
    ComboBox_InOut = Named(new QComboBox(this), "ComboBox_InOut");
    ComboBox_InOut->addItems({"In", "Out", "In/Out"});
    addRow("&Input/Output", ComboBox_InOut);
    Edit_Description = Named(new QLineEdit(this), "Edit_Description");
    addRow("&Description\r\n(optional)", Edit_Description);
    auto *buttons = new QHBoxLayout;
    auto *ok = Named(new QPushButton(QStringLiteral("OK"), this), "OKButton");
    auto *cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "CancelButton");
    ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, row, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    Edit_Name->setText(Q(parameter.Name()));
    Edit_DefaultValue->setText(Q(parameter.DefaultValue()));
    Edit_Description->setText(Q(parameter.Description()));
    // findText gives -1 for a type the list does not know; the first entry, Integer, is then
    // shown, and it is what OK will store. The input and output choice below works alike and falls
    // back to In.
    ComboBox_DataType->setCurrentIndex(std::max(0, ComboBox_DataType->findText(Q(parameter.DataType()))));
    ComboBox_InOut->setCurrentIndex(std::max(0, ComboBox_InOut->findText(Q(parameter.InOut()))));
  }
  // Nothing is written to the parameter before the name is accepted, so a refused or cancelled
  // dialog leaves it whole. The five values are then set together.
  void done(int result) override {
    if (result == QDialog::Accepted) {
      std::string message;
      if (!CheckWebMethodParameterName(FList, &FParameter, S(Edit_Name->text()), message)) {
        ProjectServices().ShowError(message);
        Edit_Name->setFocus();
        return;
      }
      FParameter.SetName(S(Edit_Name->text()));
      FParameter.SetDataType(S(ComboBox_DataType->currentText()));
      FParameter.SetInOut(S(ComboBox_InOut->currentText()));
      FParameter.SetDescription(S(Edit_Description->text()));
      FParameter.SetDefaultValue(S(Edit_DefaultValue->text()));
    }
    QDialog::done(result);
  }
  QLineEdit *Edit_Name, *Edit_DefaultValue, *Edit_Description;
  QComboBox *ComboBox_DataType, *ComboBox_InOut;

private:
  foundation::TWebParameter &FParameter;
  const foundation::TWebParameterList &FList;
};

class TFrame_WebMethodFinished : public TItemWizardPage {
public:
  explicit TFrame_WebMethodFinished(TWizard &wizard) : TItemWizardPage(wizard, "Wizard Complete") {
    AddLabel(*FLayout, *Widget(), "Label1", "Click Finish to create your Web Method.");
    AddLabel(*FLayout, *Widget(), "Label2", "After the wizard creates the Web Method, what would you like to do?");
    ParametersRadioButton = Add("View the para&meters of the Web Method", "ParametersRadioButton");
    ServerRadioButton = Add("Edit &Server-side code", "ServerRadioButton");
    BrowserRadioButton = Add("Edit &Browser-side code", "BrowserRadioButton");
    CodeEditorRadioButton = Add("S&witch to code editor", "CodeEditorRadioButton");
    NoneRadioButton = Add("&None of above", "NoneRadioButton");
    FLayout->addStretch(1);
  }
  QRadioButton *Add(const char *text, const char *name) {
    auto *radio = Named(new QRadioButton(QString::fromUtf8(text), Widget()), name);
    FLayout->addWidget(radio);
    // Changing the choice fires for the button going off and for the one going on; only the latter
    // counts. Buttons set by the page itself are ignored through NotifyChanges.
    QObject::connect(radio, &QRadioButton::toggled, Widget(), [this, radio](bool on) {
      if (on && NotifyChanges)
        Clicked(radio);
    });
    return radio;
  }
  // The cast relies on the page being registered by TNewWebMethodWizard alone.
  TNewWebMethodData &Data() { return static_cast<TNewWebMethodWizard &>(Wizard).MethodData(); }
  void SetState_Controls() override {
    CodeEditorRadioButton->setVisible(Data().FinishMode != 1);
    NoneRadioButton->setVisible(Data().FinishMode != 1);
    Data().FinishMode = 3;
    // The preset must not count as the user's choice, so Clicked is kept from running. AfterFinish
    // 0 selects the server code and 1 the browser code; any other value, such as the 3 that
    // Clicked stores, selects the parameters.
    NotifyChanges = false;
    (Data().AfterFinish == 0   ? ServerRadioButton
     : Data().AfterFinish == 1 ? BrowserRadioButton
                               : ParametersRadioButton)
        ->setChecked(true);
    NotifyChanges = true;
  }
  // Translates the choice into two values. The code editor gives FinishMode 2 and none gives 0,
  // both leaving AfterFinish alone; the other three give FinishMode 3, with AfterFinish 0 for
  // server code, 1 for browser code and 3 for the parameters.
  void Clicked(QRadioButton *radio) {
    if (radio == CodeEditorRadioButton)
      Data().FinishMode = 2;
    else if (radio == NoneRadioButton)
      Data().FinishMode = 0;
    else {
      Data().FinishMode = 3;
      Data().AfterFinish = radio == BrowserRadioButton ? 1 : radio == ServerRadioButton ? 0 : 3;
    }
  }
  QRadioButton *ParametersRadioButton, *ServerRadioButton, *BrowserRadioButton, *CodeEditorRadioButton,
      *NoneRadioButton;
};

} // namespace

// As with table fields, the parameter is changed only when the dialog is accepted.
bool EditWebMethodParameter(QWidget *owner, foundation::TWebParameter &parameter,
                            const foundation::TWebParameterList &list) {
  TForm_EditWebMethodParameter dialog(owner, parameter, list);
  return dialog.exec() == QDialog::Accepted;
}

// Builds the pages for a whole web method. With actionsOnly the pages are still registered but
// switched off, so that pages put in through InsertFrameBeforeFinish are the ones the user sees.
TNewWebMethodWizard::TNewWebMethodWizard(TBRProject *project, bool actionsOnly)
    : FData(std::make_unique<TNewWebMethodData>(project)), FActionsOnly(actionsOnly) {
  Data = FData.get();
  TNewWebMethodData *data = FData.get();
  RegisterFrame(
      "TFrame_WebMethodName",
      [data](TWizard &wizard) {
        return std::make_unique<TNamePage>(
            wizard, "Web Method Name",
            "The wizard will guide you through the steps involved in creating a new Web Method.\r\n\r\n\r\nPlease "
            "specify a na&me for your Web Method",
            "Edit_WebMethodName", data->Project, [data]() -> std::string & { return data->Name; });
      },
      AllModes);
  RegisterFrame(
      "TFrame_WebMethodParameters",
      [data](TWizard &wizard) {
        TListPage::TEntries entries;
        // A reference into the wizard's data; the callbacks work on the list itself and need it to
        // stay in place for the life of the page.
        foundation::TWebParameterList &list = data->Parameters;
        entries.Captions = [&list] {
          std::vector<std::string> captions;
          for (int i = 0; i < list.Count(); ++i)
            captions.push_back(list[i]->Name());
          return captions;
        };
        // The new parameter is held here until the dialog is accepted, and the list takes it over
        // only then. A cancelled dialog frees it on return, and the list never contains a
        // half-made entry. It starts as an Integer input parameter, which the dialog shows as its
        // first choices.
        entries.Add = [&list, &wizard](const std::string &name) {
          auto parameter = std::make_unique<foundation::TWebParameter>();
          parameter->SetParamKind(foundation::wpkMethod);
          parameter->SetName(name);
          parameter->SetDataType("Integer");
          parameter->SetInOut("In");
          if (!EditWebMethodParameter(static_cast<TWizardForm *>(wizard.Form), *parameter, list))
            return false;
          list.Add(std::move(parameter));
          return true;
        };
        entries.Edit = [&list, &wizard](int row) {
          return EditWebMethodParameter(static_cast<TWizardForm *>(wizard.Form), *list[row], list);
        };
        entries.Remove = [&list](int row) { list.Delete(row); };
        // The parameters keep the order they were added in.
        entries.Move = [](int, int) {};
        auto page = std::make_unique<TListPage>(
            wizard, "Parameters",
            "Parameters allow you to attach data to a Web Method call.\r\n\r\nTo include para&meters in your Web "
            "Method, please add them to the list below.",
            "ListView_Parameters", "Parameter", "'", nullptr, std::move(entries));
        // Dragging is switched off in the widget, since Move does nothing for this list; a row
        // moved on the screen alone would no longer match the parameter at its position.
        page->List->setDragDropMode(QAbstractItemView::NoDragDrop);
        return page;
      },
      AllModes);
  RegisterFrame<TFrame_WebMethodFinished>("TFrame_WebMethodFinished", AllModes);
  if (actionsOnly) {
    // The lookup below is used without a test for null, so the three names have to match those
    // registered above.
    FData->Background = true;
    for (const char *page : {"TFrame_WebMethodName", "TFrame_WebMethodParameters", "TFrame_WebMethodFinished"})
      FindFrame(page)->Enabled = false;
  }
}

TNewWebMethodWizard::~TNewWebMethodWizard() { Frames.clear(); }

// Puts a page of another part of the program directly before the last one. The new page is
// registered at the end and then moved, so several calls in a row keep their order.
void TNewWebMethodWizard::InsertFrameBeforeFinish(std::string frameClass, TFrameFactory create) {
  RegisterFrame(std::move(frameClass), std::move(create), AllModes);
  // The search comes after the registration because adding a frame may move the list's storage and
  // would make an earlier iterator invalid.
  auto finish = std::find_if(Frames.begin(), Frames.end(), [](const TRegisteredFrame &frame) {
    return frame.FrameClass == "TFrame_WebMethodFinished";
  });
  // Moves the last frame to the finish page's place and the finish page one back: Name,
  // Parameters, Finished, New becomes Name, Parameters, New, Finished.
  if (finish != Frames.end())
    std::rotate(finish, Frames.end() - 1, Frames.end());
}

void TNewWebMethodWizard::DataChanged() { UpdateFinish(*this); }

// Makes and fills the web method. A background one is finished without being shown; otherwise it
// is saved and then opened in the way chosen on the last page. In the actions-only form there is
// no item to make, so nothing happens.
void TNewWebMethodWizard::DoFinish() {
  if (FActionsOnly)
    return;
  TWaitMessage wait(msg::WizardWorking);
  TBRProjectItem *item =
      CreateWizardItem(FData->Project, ikWebMethod, FData->Name, !FData->Background, FData->Background);
  if (!item)
    return;
  // If filling fails, a background item is still finished so it does not stay open, and the error
  // goes on to the caller. An item with an editor is left as it is.
  try {
    FillNewWebMethod(*item, *FData);
  } catch (...) {
    if (FData->Background)
      FinishBackgroundItem(*item);
    throw;
  }
  // Set before the two ways part, so the caller finds the item in either case.
  Created = item;
  if (FData->Background) {
    FinishBackgroundItem(*item);
    return;
  }
  item->Save();
  ShowNewWebMethod(*item, *FData);
}

bool RunNewWebMethodWizard(TBRProject *project) {
  TNewWebMethodWizard wizard(project);
  return wizard.Execute(0);
}

// ---------------------------------------------------------------------------
// Controls

TForm_EditControlList::TForm_EditControlList(QWidget *parent, const std::vector<TWizardControlInfo> &controls,
                                             TBRProject *project, const std::string &dataSource, bool editMode,
                                             bool labelsOnly)
    : QDialog(parent), Controls(controls), FEditMode(editMode), FLabelsOnly(labelsOnly) {
  // Controls is the dialog's own copy of the list; the buttons work on it, and EditControlList
  // copies it back when the user confirms.
  setObjectName(QStringLiteral("TForm_EditControlList"));
  setWindowTitle(QStringLiteral("Controls"));
  // The definition lives for this statement only, so names, kinds and type names are copied out of
  // it. Without a definition the field list stays empty, while the controls passed in are still
  // shown.
  if (std::unique_ptr<database::TDBTableDefinition> definition = LoadDataSourceDefinition(project, dataSource))
    for (database::TDBFieldDefinition *field : definition->Fields) {
      database::TDBDataTypeManager *types = field->DataTypeManager();
      // Kind -1 stands for a field without a type manager. The two lists are filled in step, since
      // one index serves both.
      FFields.emplace_back(field->Name, types ? types->GetFieldKind(*field) : -1);
      FTypeNames.push_back(types ? types->GetTypeName(*field->DataType) : std::string());
    }
  auto *grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("&Available Fields..."), this), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("...&Selected Fields"), this), 0, 2);
  ListView_FieldList = Named(new QTreeWidget(this), "ListView_FieldList");
  ListView_FieldList->setHeaderLabels({"Field", "Type"});
  ListView_FieldList->setRootIsDecorated(false);
  ListView_FieldList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (size_t i = 0; i < FFields.size(); ++i) {
    // System fields are left out.
    if (Q(FFields[i].first).startsWith(QStringLiteral("BRN$"), Qt::CaseInsensitive))
      continue;
    auto *item = new QTreeWidgetItem(ListView_FieldList, {Q(FFields[i].first), Q(FTypeNames[i])});
    // The row remembers the field's index, because leaving out the system fields shifts the rows:
    // if field 0 is a system field, the first row holds index 1. AddSelected reads the index back.
    item->setData(0, Qt::UserRole, int(i));
  }
  ListView_ControlList = Named(new QTreeWidget(this), "ListView_ControlList");
  ListView_ControlList->setHeaderLabels({"Field", "Control"});
  ListView_ControlList->setRootIsDecorated(false);
  auto *middle = new QVBoxLayout;
  auto *add = Named(new QPushButton(QStringLiteral("--&>"), this), "AddControlButton");
  auto *remove = Named(new QPushButton(QStringLiteral("&<--"), this), "RemoveControlButton");
  auto *clear = Named(new QPushButton(QStringLiteral("C&lear"), this), "ClearButton");
  auto *defaults = Named(new QPushButton(QStringLiteral("&Default"), this), "DefaultButton");
  for (QPushButton *button : {add, remove, clear, defaults})
    middle->addWidget(button);
  middle->addStretch(1);
  grid->addWidget(ListView_FieldList, 1, 0);
  grid->addLayout(middle, 1, 1);
  grid->addWidget(ListView_ControlList, 1, 2);
  auto *buttons = new QHBoxLayout;
  auto *ok = Named(new QPushButton(QStringLiteral("OK"), this), "OKButton");
  auto *cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "CancelButton");
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, 2, 0, 1, 3);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(add, &QPushButton::clicked, this, [this] { AddSelected(); });
  connect(ListView_FieldList, &QTreeWidget::itemDoubleClicked, this, [this] { AddSelected(); });
  connect(remove, &QPushButton::clicked, this, [this] { RemoveSelected(); });
  connect(ListView_ControlList, &QTreeWidget::itemDoubleClicked, this, [this] { RemoveSelected(); });
  connect(clear, &QPushButton::clicked, this, [this] { Clear(); });
  connect(defaults, &QPushButton::clicked, this, [this] { Default(); });
  // A click on the choice opens the type menu there.
  connect(ListView_ControlList, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int column) {
    // Only the second column, the control choice, opens the menu; a click on the field's name just
    // selects the row.
    if (column != 1 || !item)
      return;
    const int row = ListView_ControlList->indexOfTopLevelItem(item);
    QMenu menu(this);
    // Each entry stores a choice for editing and one for display, and the mode decides which one
    // this dialog shows and changes. Fill and SetChoice make the same distinction and have to stay
    // in line.
    const std::string current = FEditMode ? Controls[size_t(row)].EditChoice() : Controls[size_t(row)].DetailChoice();
    // The current choice is ticked. The action's text is handed to SetChoice as it is, so the menu
    // texts are values as well as captions and must not be reworded or given ampersands.
    for (const std::string &entry : MenuEntries()) {
      QAction *action = menu.addAction(Q(entry));
      action->setCheckable(true);
      action->setChecked(rtl::SameText(entry, current));
    }
    if (QAction *chosen = menu.exec(QCursor::pos()))
      SetChoice(row, S(chosen->text()));
  });
  Fill();
}

// Labels-only lists, as used for reports, offer display controls without any input controls. With
// no current row there is nothing to choose for, and the menu stays empty.
std::vector<std::string> TForm_EditControlList::MenuEntries() const {
  if (!ListView_ControlList->currentItem())
    return {};
  if (FLabelsOnly)
    return {"CheckBox", "Hyperlink", "Image", "TextLabel", "TextLabel (Multiline)"};
  return {"TextLabel", "TextEdit", "CheckBox", "ComboBox", "DateTimeEdit", "FileUploader", "Flash",
          "Hyperlink", "Image", "ListBox", "TextEdit (Multiline)", "TextLabel (Multiline)"};
}

// Rebuilds the rows from Controls in the same order, which lets a row's position be used as an
// index into Controls. The current row is remembered by position, since clear deletes the row
// objects, and it is put back if the position still exists.
void TForm_EditControlList::Fill() {
  const int current = ListView_ControlList->currentItem()
                          ? ListView_ControlList->indexOfTopLevelItem(ListView_ControlList->currentItem())
                          : -1;
  ListView_ControlList->clear();
  for (const TWizardControlInfo &entry : Controls)
    new QTreeWidgetItem(ListView_ControlList,
                        {Q(entry.FieldName), Q(FEditMode ? entry.EditChoice() : entry.DetailChoice())});
  if (current >= 0 && current < ListView_ControlList->topLevelItemCount())
    ListView_ControlList->setCurrentItem(ListView_ControlList->topLevelItem(current));
}

// Adds a control for each selected field with the default for its kind. Nothing stops a field from
// being added twice, which gives it two controls.
void TForm_EditControlList::AddSelected() {
  for (QTreeWidgetItem *item : ListView_FieldList->selectedItems()) {
    const auto &[name, kind] = FFields[size_t(item->data(0, Qt::UserRole).toInt())];
    Controls.push_back(TWizardControlInfo::Default(name, kind, FEditMode || FLabelsOnly));
  }
  Fill();
  // The last of the added entries becomes current, overriding the position that Fill kept.
  if (const int count = ListView_ControlList->topLevelItemCount(); count > 0)
    ListView_ControlList->setCurrentItem(ListView_ControlList->topLevelItem(count - 1));
}

// The row's position is taken before Fill, which deletes the row object. Fill then makes the entry
// that moved up current, or none if the last one was removed.
void TForm_EditControlList::RemoveSelected() {
  QTreeWidgetItem *item = ListView_ControlList->currentItem();
  if (!item)
    return;
  Controls.erase(Controls.begin() + ListView_ControlList->indexOfTopLevelItem(item));
  Fill();
}

void TForm_EditControlList::Clear() {
  Controls.clear();
  Fill();
}

// Replaces the whole list, changed choices included, by one control for each field in the order of
// the data source. FFields holds the system fields too, so they have to be filtered here again.
void TForm_EditControlList::Default() {
  Controls.clear();
  for (const auto &[name, kind] : FFields)
    if (!Q(name).startsWith(QStringLiteral("BRN$"), Qt::CaseInsensitive))
      Controls.push_back(TWizardControlInfo::Default(name, kind, FEditMode || FLabelsOnly));
  Fill();
}

void TForm_EditControlList::SetChoice(int row, const std::string &text) {
  // The row was taken before the menu opened, so it is checked against the list as it is now.
  if (row < 0 || row >= int(Controls.size()))
    return;
  if (FEditMode)
    Controls[size_t(row)].SetEditChoice(text);
  else
    Controls[size_t(row)].SetDetailChoice(text);
  Fill();
}

// The caller's list is replaced as a whole when the dialog is confirmed and is otherwise not
// touched.
bool EditControlList(QWidget *owner, std::vector<TWizardControlInfo> &controls, TBRProject *project,
                     const std::string &dataSource, bool editMode, bool labelsOnly) {
  TForm_EditControlList dialog(owner, controls, project, dataSource, editMode, labelsOnly);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  controls = dialog.Controls;
  return true;
}

// ---------------------------------------------------------------------------
// Sorting and grouping

TDocumentGroupingDialog::TDocumentGroupingDialog(QWidget *parent, TBRProject *project, const std::string &dataSource,
                                                 int kind, const TWizardGroups &groups)
    : QDialog(parent), Groups(groups) {
  // Groups is a copy of the ten levels passed in. The controls are filled from it here and written
  // back to it in done.
  setObjectName(QStringLiteral("TDocumentGroupingDialog"));
  setWindowTitle(QStringLiteral("Sorting and Grouping"));
  auto *grid = new QGridLayout(this);
  const bool form = kind == ikForm;
  const char *const headings[] = {"Field/Expression", "Sort Order", "Show Group Header/Footer", "Keep Together"};
  // A form has no Keep Together column: its heading is left out here, and the boxes are hidden
  // below.
  for (int c = 0; c < (form ? 3 : 4); ++c)
    grid->addWidget(new QLabel(QString::fromUtf8(headings[c]), this), 0, c);
  // The first choice is an empty one, so a level can be cleared from the list as well as by
  // deleting the text. Unlike the control list, this one leaves out fields with the system mark
  // anywhere in their name.
  QStringList fields{QString()};
  if (std::unique_ptr<database::TDBTableDefinition> definition = LoadDataSourceDefinition(project, dataSource))
    for (const database::TDBFieldDefinition *field : definition->Fields)
      if (!Q(field->Name).contains(QStringLiteral("BRN$"), Qt::CaseInsensitive))
        fields << Q(field->Name);
  for (int k = 1; k <= 10; ++k) {
    // k counts from 1 and appears in the object names and grid rows; i is the index in the control
    // arrays. Row 1 belongs to level 9 and row 10 to level 0.
    const int i = k - 1;
    // Row k edits level 10 - k: the first row is the outermost level.
    const TWizardGroup &group = Groups[size_t(10 - k)];
    FieldCombo[i] = new QComboBox(this);
    FieldCombo[i]->setObjectName(QStringLiteral("FieldCombo%1").arg(k));
    // Editable, so an expression can be typed in place of a field's name.
    FieldCombo[i]->setEditable(true);
    FieldCombo[i]->addItems(fields);
    // The text is set before the change signal is connected, so filling a row does not set off the
    // handler that puts in default choices.
    FieldCombo[i]->setEditText(Q(group.DataField));
    SortCombo[i] = new QComboBox(this);
    SortCombo[i]->setObjectName(QStringLiteral("SortCombo%1").arg(k));
    SortCombo[i]->addItems({"Ascending", "Descending"});
    ShowGroupHeaderFooterChkbox[i] = new QCheckBox(this);
    ShowGroupHeaderFooterChkbox[i]->setObjectName(QStringLiteral("ShowGroupHeaderFooterChkbox%1").arg(k));
    KeepTogetherComboBox[i] = new QComboBox(this);
    KeepTogetherComboBox[i]->setObjectName(QStringLiteral("KeepTogetherComboBox%1").arg(k));
    KeepTogetherComboBox[i]->addItems({"None", "Whole Group", "With First Detail"});
    // The box is made for forms too, only hidden, so the handlers and done can use the arrays
    // without asking for the kind.
    KeepTogetherComboBox[i]->setVisible(!form);
    const bool set = !group.DataField.empty();
    // Index -1 shows an empty choice, which marks an unused level.
    SortCombo[i]->setCurrentIndex(set ? (group.Descending ? 1 : 0) : -1);
    // The index is the stored value, 0 to 2 in the order of the entries above; a larger value is
    // shown as the last one.
    KeepTogetherComboBox[i]->setCurrentIndex(set ? std::min<int>(group.KeepTogether, 2) : -1);
    ShowGroupHeaderFooterChkbox[i]->setChecked(set && group.ShowHeaderFooter);
    // A row given a field shows its level's settings (ascending, kept
    // together by none); a row without one shows empty choices (OK clears
    // such a level whole).
    connect(FieldCombo[i], &QComboBox::editTextChanged, this, [this, i](const QString &text) {
      const bool set = !text.trimmed().isEmpty();
      // Only an empty choice is filled in, so changing the field's name later does not overwrite a
      // sort order the user has picked.
      if (set && SortCombo[i]->currentIndex() < 0)
        SortCombo[i]->setCurrentIndex(0);
      if (set && KeepTogetherComboBox[i]->currentIndex() < 0)
        KeepTogetherComboBox[i]->setCurrentIndex(0);
      if (!set) {
        SortCombo[i]->setCurrentIndex(-1);
        KeepTogetherComboBox[i]->setCurrentIndex(-1);
      }
    });
    // Bands that hold controls go only when the user agrees.
    connect(ShowGroupHeaderFooterChkbox[i], &QCheckBox::toggled, this, [this, i, level = 10 - k](bool on) {
      // Showing bands never needs a question, nor does a level without controls. LevelHasControls
      // is set after construction and may be absent, as in the wizards, where no design exists
      // yet.
      if (on || !LevelHasControls || !LevelHasControls(level))
        return;
      if (ProjectServices().Ask(msg::GroupControlsDeleted, false) == anYes)
        return;
      // The tick is put back without sending the signal again, so nothing reacts to a change the
      // user did not make. The blocker ends with the handler.
      const QSignalBlocker blocker(ShowGroupHeaderFooterChkbox[i]);
      ShowGroupHeaderFooterChkbox[i]->setChecked(true);
    });
    grid->addWidget(FieldCombo[i], k, 0);
    grid->addWidget(SortCombo[i], k, 1);
    grid->addWidget(ShowGroupHeaderFooterChkbox[i], k, 2);
    grid->addWidget(KeepTogetherComboBox[i], k, 3);
  }
  auto *buttons = new QHBoxLayout;
  auto *ok = Named(new QPushButton(QStringLiteral("OK"), this), "OKButton");
  auto *cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "CancelButton");
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, 11, 0, 1, 4);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Writes the rows back with the same reversal as in the constructor. A level whose trimmed field
// text is empty gets all its settings cleared, so nothing of a former group stays behind.
// Cancelling skips this and leaves Groups alone.
void TDocumentGroupingDialog::done(int result) {
  if (result == QDialog::Accepted)
    for (int k = 1; k <= 10; ++k) {
      const int i = k - 1;
      TWizardGroup &group = Groups[size_t(10 - k)];
      group.DataField = S(FieldCombo[i]->currentText().trimmed());
      const bool set = !group.DataField.empty();
      // Index 1 is Descending; index 0 and an empty choice both mean ascending.
      group.Descending = set && SortCombo[i]->currentIndex() == 1;
      group.ShowHeaderFooter = set && ShowGroupHeaderFooterChkbox[i]->isChecked();
      // An empty choice is -1 and would wrap to 255 in the unsigned type, so it is raised to 0,
      // which is None.
      group.KeepTogether = set ? uint8_t(std::max(0, KeepTogetherComboBox[i]->currentIndex())) : 0;
    }
  QDialog::done(result);
}

// The check for controls reaches the dialog after construction, which is early enough, since the
// boxes can be clicked only once it runs. The groups are copied back on OK alone.
bool EditDocumentGroups(QWidget *owner, TBRProject *project, const std::string &dataSource, int kind,
                        TWizardGroups &groups, std::function<bool(int level)> levelHasControls) {
  TDocumentGroupingDialog dialog(owner, project, dataSource, kind, groups);
  dialog.LevelHasControls = std::move(levelHasControls);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  groups = dialog.Groups;
  return true;
}

// ---------------------------------------------------------------------------
// New form and report

namespace {

// A table or query of the project: the program's "Data Sources" dialog
// under the connector filter, else a list of the project's tables and
// queries by name; true with the chosen one.
bool ChooseDataSource(QWidget *parent, TBRProject *project, const std::string &connectorFilter, std::string &name) {
  if (!project)
    return false;
  // The program's own dialog is used when it is registered. It answers into a separate string, so
  // name keeps its value when the user cancels or picks nothing.
  if (ItemWizardServices().ChooseDataSource) {
    std::string picked;
    if (!ItemWizardServices().ChooseDataSource(name, connectorFilter, picked) || picked.empty())
      return false;
    name = picked;
    return true;
  }
  QStringList names;
  // Tables come first and queries after them, each in project order. The connector filter plays no
  // part in this simple list.
  for (int kind : {ikTable, ikQuery}) {
    const TBRItemList &list = project->ItemList(kind);
    for (int i = 0; i < list.Count(); ++i)
      names << Q(list.GetItem(i)->GetName());
  }
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("DataSourceDialog"));
  dialog.setWindowTitle(QStringLiteral("Data Source"));
  auto *layout = new QVBoxLayout(&dialog);
  auto *list = Named(new QListWidget(&dialog), "DataSourceList");
  list->addItems(names);
  // The source in use is made current if it is in the list; MatchFixedString compares without
  // regard to case.
  if (const auto found = list->findItems(Q(name), Qt::MatchFixedString); !found.isEmpty())
    list->setCurrentItem(found.front());
  layout->addWidget(list);
  auto *ok = Named(new QPushButton(QStringLiteral("OK"), &dialog), "OKButton");
  auto *cancel = Named(new QPushButton(QStringLiteral("Cancel"), &dialog), "CancelButton");
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  // OK without a current row, as in a project with no tables and queries, counts as no choice and
  // leaves name as it was.
  if (dialog.exec() != QDialog::Accepted || !list->currentItem())
    return false;
  name = S(list->currentItem()->text());
  return true;
}

// Two choices; the "yes" one may carry a button shown only while chosen.
class TYesNoPage : public TItemWizardPage {
public:
  // prefix names the radio buttons ("<prefix>NoRadioButton", ...).
  TYesNoPage(TWizard &wizard, const char *title, const char *text, const char *no, const char *yes,
             const std::string &prefix, std::function<bool &()> flag)
      : TItemWizardPage(wizard, title), FFlag(std::move(flag)) {
    AddLabel(*FLayout, *Widget(), "Label1", text);
    NoRadioButton = new QRadioButton(QString::fromUtf8(no), Widget());
    NoRadioButton->setObjectName(Q(prefix + "NoRadioButton"));
    YesRadioButton = new QRadioButton(QString::fromUtf8(yes), Widget());
    YesRadioButton->setObjectName(Q(prefix + "YesRadioButton"));
    FLayout->addWidget(NoRadioButton);
    FLayout->addWidget(YesRadioButton);
    FLayout->addStretch(1);
    // The two buttons exclude each other, so the signal of the Yes button covers both choices,
    // with on false when No is taken. The flag is written before CommitFrame, so whatever that
    // sets off sees the new choice.
    QObject::connect(YesRadioButton, &QRadioButton::toggled, Widget(), [this](bool on) {
      if (!NotifyChanges)
        return;
      FFlag() = on;
      CommitFrame();
    });
  }
  void SetState_Controls() override {
    // Setting the button from the flag must not write the flag and commit the page again, so
    // notifications are off meanwhile.
    NotifyChanges = false;
    (FFlag() ? YesRadioButton : NoRadioButton)->setChecked(true);
    NotifyChanges = true;
    // Called directly because setChecked sends no signal when the button already has the right
    // state, as on a second visit.
    ShowButton();
  }
  // A button shown only while "yes" is chosen.
  void AddButton(const char *text, const char *name, std::function<void()> click) {
    Button = Named(new QPushButton(QString::fromUtf8(text), Widget()), name);
    // The layout's last element is the stretch, so the button goes in just before it and stays
    // with the radio buttons at the top. ShowButton follows the Yes button through a connection of
    // its own, which works whether or not notifications are on.
    FLayout->insertWidget(FLayout->count() - 1, Button);
    QObject::connect(Button, &QPushButton::clicked, Widget(), std::move(click));
    QObject::connect(YesRadioButton, &QRadioButton::toggled, Widget(), [this] { ShowButton(); });
  }
  // Pages without an extra button have a null pointer here and nothing to show.
  void ShowButton() {
    if (Button)
      Button->setVisible(YesRadioButton->isChecked());
  }
  QRadioButton *NoRadioButton, *YesRadioButton;
  QPushButton *Button = nullptr;

private:
  std::function<bool &()> FFlag;
};

// Checked boxes mirroring flags.
class TBandsPage : public TItemWizardPage {
public:
  // One box of the page. Flag points into the wizard's data, where the value is read and stored,
  // so the data must outlive the page.
  struct TBox {
    const char *Text;
    const char *Name;
    bool *Flag;
  };
  TBandsPage(TWizard &wizard, const char *text, std::vector<TBox> boxes)
      : TItemWizardPage(wizard, "Headers and Footers"), FBoxes(std::move(boxes)) {
    AddLabel(*FLayout, *Widget(), "Label1", text);
    for (const TBox &box : FBoxes) {
      auto *check = Named(new QCheckBox(QString::fromUtf8(box.Text), Widget()), box.Name);
      FLayout->addWidget(check);
      // Kept in step with FBoxes: the box at an index shows the flag at the same index.
      FChecks.push_back(check);
    }
    FLayout->addStretch(1);
  }
  void SetState_Controls() override {
    for (size_t i = 0; i < FBoxes.size(); ++i)
      FChecks[i]->setChecked(*FBoxes[i].Flag);
  }
  // The flags follow the boxes here and not at each click, as nothing else in the wizard depends
  // on them before the page is stored.
  void GetState_Controls() override {
    for (size_t i = 0; i < FBoxes.size(); ++i)
      *FBoxes[i].Flag = FChecks[i]->isChecked();
  }

private:
  std::vector<TBox> FBoxes;
  std::vector<QCheckBox *> FChecks;
};

// The data source: none, or a table or query of the project by name.
class TDataSourcePage : public TItemWizardPage {
public:
  // source points to the wizard's own text, and rebuild is called on leaving when it has changed.
  // singleQuotes marks the report wizard and decides on the question, on the error text and on the
  // spelling of the filter passed to the chooser.
  TDataSourcePage(TWizard &wizard, const char *text1, const char *no, TBRProject *project, std::string *source,
                  std::function<void()> rebuild, bool singleQuotes)
      : TItemWizardPage(wizard, "Data Source"), FProject(project), FSource(source), FRebuild(std::move(rebuild)),
        FSingleQuotes(singleQuotes) {
    AddLabel(*FLayout, *Widget(), "Label1", text1);
    AddLabel(*FLayout, *Widget(), "Label2", singleQuotes ? "Do you want to link this report to a data source?"
                                                         : "Do you want to link this form to a data source?");
    NoRadioButton = Named(new QRadioButton(QString::fromUtf8(no), Widget()), "NoRadioButton");
    YesRadioButton =
        Named(new QRadioButton(QStringLiteral("&Yes, link to the following data source:"), Widget()), "YesRadioButton");
    auto *row = new QHBoxLayout;
    Edit_DataSource = Named(new QLineEdit(Widget()), "Edit_DataSource");
    ChooseButton = Named(new QPushButton(QStringLiteral("&..."), Widget()), "ChooseButton");
    row->addWidget(Edit_DataSource, 1);
    row->addWidget(ChooseButton);
    FLayout->addWidget(NoRadioButton);
    FLayout->addWidget(YesRadioButton);
    FLayout->addLayout(row);
    FLayout->addStretch(1);
    for (QRadioButton *radio : {NoRadioButton, YesRadioButton})
      QObject::connect(radio, &QRadioButton::toggled, Widget(), [this] { Changed(); });
    QObject::connect(Edit_DataSource, &QLineEdit::textChanged, Widget(), [this] { Changed(); });
    QObject::connect(ChooseButton, &QPushButton::clicked, Widget(), [this] { Choose(); });
  }
  // An empty source means No. The source found on entry is remembered, so that ExitFrame can tell
  // whether the user changed it during the visit.
  void SetState_Controls() override {
    NotifyChanges = false;
    FRemembered = *FSource;
    (FSource->empty() ? NoRadioButton : YesRadioButton)->setChecked(true);
    Edit_DataSource->setText(Q(*FSource));
    ShowControls();
    NotifyChanges = true;
  }
  void GetState_Controls() override {
    *FSource = YesRadioButton->isChecked() ? S(Edit_DataSource->text().trimmed()) : std::string();
  }
  bool ExitFrame(bool back) override {
    // The test uses the stored source and not the edit, so the controls must have been stored
    // before the page is left. It applies to a linked form or report on the way forward; going
    // back needs no valid name.
    if (!back && YesRadioButton->isChecked() && !DataSourceExists(FProject, *FSource)) {
      ProjectServices().ShowError(FSingleQuotes
                                      ? msg::ReportDataSourceMissingHead + *FSource + msg::ReportDataSourceMissingTail
                                      : msg::DataSourceMissingHead + *FSource + msg::DataSourceMissingTail);
      Edit_DataSource->setFocus();
      return false;
    }
    // The control list is made anew only when the source differs from the one last used, in either
    // direction. Passing through the page without a change keeps the controls the user has
    // customised. The source is then remembered, so leaving again does not rebuild a second time.
    if (*FSource != FRemembered) {
      FRebuild();
      FRemembered = *FSource;
    }
    return true;
  }
  void Changed() {
    ShowControls();
    CommitFrame();
  }
  // The edit and its chooser are of use only with Yes; hiding them follows the buttons at every
  // change.
  void ShowControls() {
    Edit_DataSource->setVisible(YesRadioButton->isChecked());
    ChooseButton->setVisible(YesRadioButton->isChecked());
  }
  // The typed name is the chooser's starting point. Putting the answer into the edit sends its
  // change signal, which stores the new name like a typed one.
  void Choose() {
    std::string name = S(Edit_DataSource->text());
    if (ChooseDataSource(Widget(), FProject, FSingleQuotes ? "All" : "all", name))
      Edit_DataSource->setText(Q(name));
  }
  QRadioButton *NoRadioButton, *YesRadioButton;
  QLineEdit *Edit_DataSource;
  QPushButton *ChooseButton;

private:
  TBRProject *FProject;
  std::string *FSource;
  std::function<void()> FRebuild;
  bool FSingleQuotes;
  std::string FRemembered;
};

class TFrame_FormViewMode : public TItemWizardPage {
public:
  explicit TFrame_FormViewMode(TWizard &wizard) : TItemWizardPage(wizard, "View Mode") {
    AddLabel(*FLayout, *Widget(), "Label1", "Bravel supports three form styles (\"view modes\"):");
    const char *const modes[3][3] = {
        {"&Single Form", "SingleRadioButton", "- data is editable\r\n- one record per page"},
        {"C&ontinuous Form", "ContinuousRadioButton",
         "- data is read-only\r\n- multiple records per page\r\n- sorting and grouping are supported"},
        {"Continuous &Editable Form", "EditableRadioButton", "- data is editable\r\n- multiple records per page\r\n"}};
    for (int i = 0; i < 3; ++i) {
      // The index of the button is the view mode itself: 0 single, 1 continuous, 2 continuous and
      // editable. The order of the table above must therefore not be changed on its own.
      Radio[i] = Named(new QRadioButton(QString::fromUtf8(modes[i][0]), Widget()), modes[i][1]);
      FLayout->addWidget(Radio[i]);
      auto *description = new QLabel(LabelText(modes[i][2]), Widget());
      description->setIndent(24);
      FLayout->addWidget(description);
      QObject::connect(Radio[i], &QRadioButton::toggled, Widget(), [this, i](bool on) {
        // Reacts to the button that goes on, not to the one that goes off with it, and not to the
        // preset in SetState_Controls.
        if (!on || !NotifyChanges)
          return;
        // Set before CommitFrame, because which pages are enabled depends on the view mode.
        Data().SetViewMode(uint8_t(i));
        CommitFrame();
      });
    }
    FLayout->addStretch(1);
  }
  TNewFormData &Data() { return static_cast<TNewFormWizard &>(Wizard).FormData(); }
  void SetState_Controls() override {
    NotifyChanges = false;
    // Remembers the mode on entry; ExitFrame compares with it to see whether the controls have to
    // be made anew.
    FRemembered = Data().ViewMode;
    // The index is held to the last button in case the stored mode is larger than 2.
    Radio[std::min<int>(2, Data().ViewMode)]->setChecked(true);
    NotifyChanges = true;
  }
  // Leaving is never refused. Controls depend on whether the form is edited, so a changed mode
  // rebuilds the list; an unchanged one leaves customised controls alone.
  bool ExitFrame(bool) override {
    if (Data().ViewMode != FRemembered) {
      Data().RebuildControlList();
      FRemembered = Data().ViewMode;
    }
    return true;
  }
  QRadioButton *Radio[3];

private:
  uint8_t FRemembered = 0;
};

// Switches a group of pages on or off together. Names not registered in this wizard are passed
// over.
void EnableWithSource(TWizard &wizard, bool withSource, std::initializer_list<const char *> frames) {
  for (const char *name : frames)
    if (TRegisteredFrame *frame = wizard.FindFrame(name))
      frame->Enabled = withSource;
}

} // namespace

// Registers the pages in the order the user walks through them. All pages are registered, and
// DataChanged then switches off those that do not apply, so choices made later can bring them in.
TNewFormWizard::TNewFormWizard(TBRProject *project) : FData(std::make_unique<TNewFormData>(project)) {
  Data = FData.get();
  TNewFormData *data = FData.get();
  RegisterFrame(
      "TFrame_FormName",
      [data](TWizard &wizard) {
        return std::make_unique<TNamePage>(
            wizard, "Form Name",
            "The wizard will guide you through the steps involved in creating a new form.\r\n\r\n\r\nPlease "
            "specify a name for your form:",
            "Edit_FormName", data->Project, [data]() -> std::string & { return data->Name; });
      },
      AllModes);
  RegisterFrame(
      "TFrame_FormHeaderFooter",
      [data](TWizard &wizard) {
        return std::make_unique<TBandsPage>(
            wizard,
            "Header and footer bands provide a space for content, such as a title, which is not part of an "
            "individual database record.\r\n\r\n\r\nWould you like to add a header or footer to this form?",
            std::vector<TBandsPage::TBox>{{"Yes, include a &header band", "CheckBox_Header", &data->Header},
                                          {"Yes, include a &footer band", "CheckBox_Footer", &data->Footer}});
      },
      AllModes);
  RegisterFrame(
      "TFrame_FormDataSource",
      [data](TWizard &wizard) {
        return std::make_unique<TDataSourcePage>(
            wizard, "A form is often used to display data from a table or query \r\n(a \"data source\").",
            "N&o, this form will have static content only", data->Project, &data->DataSource,
            [data] { data->RebuildControlList(); }, false);
      },
      AllModes);
  RegisterFrame<TFrame_FormViewMode>("TFrame_FormViewMode", AllModes);
  RegisterFrame(
      "TFrame_FormNavigationBar",
      [data](TWizard &wizard) {
        auto page = std::make_unique<TYesNoPage>(
            wizard, "Navigation Bar",
            "A navigation bar allows users to select and edit records from the form's data source.\r\n\r\n\r\nDo "
            "you want a navigation bar on this form?",
            "N&o", "&Yes, add a navigation bar", "NavigationBar", [data]() -> bool & { return data->NavigationBar; });
        TYesNoPage *shown = page.get();
        // The button edits a copy of the bar's text, and the form's text changes only when the
        // dialog is confirmed.
        page->AddButton("C&ustomize...", "CustomizeNavigationBarButton", [data, shown] {
          // The current bar, made visible.
          std::string text = data->CurrentNavigationBarText();
          // Without a text of its own the bar starts with the default set of buttons.
          if (text.empty())
            text = "Buttons:" + controls::TNavigationButtonSet::DefaultButtons();
          // Trailing semicolons go first, so appending the next setting leaves exactly one between
          // them: "Buttons:X;;" becomes "Buttons:X;visible:true;" before the builder reads it.
          while (!text.empty() && text.back() == ';')
            text.pop_back();
          text = controls::TNavigationBarBuilder(text + ";visible:true;").GetSettings();
          // The bar sits on a white footer.
          try {
            // An error in the bar's dialog is shown here, as an exception must not travel through
            // Qt's signal handling.
            if (EditNavigationBar(shown->Widget(), data->Project, "$00FFFFFF", text))
              data->NavigationBarText = text;
          } catch (const std::exception &error) {
            ProjectServices().ShowError(error.what());
          }
        });
        return page;
      },
      AllModes);
  RegisterFrame(
      "TFrame_FormControls",
      [data](TWizard &wizard) {
        auto page = std::make_unique<TYesNoPage>(
            wizard, "Controls",
            "The wizard can add controls automatically to your form. A control will be added for each field in "
            "the form's data source.\r\n\r\n\r\nWould you like to add controls to this form?",
            "N&o", "&Yes, add controls automatically", "Controls", [data]() -> bool & { return data->AddControls; });
        TYesNoPage *shown = page.get();
        page->AddButton("C&ustomize...", "CustomizeControlsButton", [data, shown] {
          // The list is for editing only in view mode 2 here; the other modes work with the
          // display choices. A cancelled dialog leaves the controls as they were.
          EditControlList(shown->Widget(), data->Controls, data->Project, data->DataSource, data->ViewMode == 2,
                          false);
        });
        return page;
      },
      AllModes);
  RegisterFrame(
      "TFrame_FormSortingGrouping",
      [data](TWizard &wizard) {
        auto page = std::make_unique<TYesNoPage>(
            wizard, "Sorting and Grouping",
            "Bravel can sort and group the data in the form's data source according to rules you specify.\r\n\r\n"
            "\r\nDo you wish to sort or group the data in this form?",
            "N&o", "&Yes, perform sorting and grouping", "SortingGrouping",
            [data]() -> bool & { return data->SortingGrouping; });
        TYesNoPage *shown = page.get();
        page->AddButton("&Rules...", "RulesButton", [data, shown] {
          // No check for controls is passed, since the form does not exist yet and no band can
          // hold any.
          EditDocumentGroups(shown->Widget(), data->Project, data->DataSource, ikForm, data->Groups);
        });
        return page;
      },
      AllModes);
  RegisterFrame(
      "TFrame_FormFinished",
      [data](TWizard &wizard) {
        auto page = std::make_unique<TFinishedPage>(
            wizard,
            "That's it - the wizard now has enough information to create your form.\r\n\r\n\r\nClick Finish to "
            "create your form.",
            "&Open form in browser", &data->OpenInBrowser, "(there will be a short delay while your form is compiled)");
        return page;
      },
      AllModes);
  // A new form has its pages switched according to the data it starts with, before the wizard is
  // run.
  DataChanged();
}

TNewFormWizard::~TNewFormWizard() { Frames.clear(); }

// Decides which pages the user gets. Without a source the form is static, so view mode, navigation
// bar, controls and grouping are passed over. With a source and view mode 1 all pages show; modes
// 0 and 2 leave out grouping. The Finish button is updated last, since it depends on which page is
// the last enabled one.
void TNewFormWizard::DataChanged() {
  EnableWithSource(*this, !FData->DataSource.empty(),
                   {"TFrame_FormViewMode", "TFrame_FormNavigationBar", "TFrame_FormControls"});
  // Sorting and grouping are the read-only continuous form's.
  EnableWithSource(*this, !FData->DataSource.empty() && FData->ViewMode == 1, {"TFrame_FormSortingGrouping"});
  UpdateFinish(*this);
}

namespace {

// Creates the document item, lays it out and stores it; a background item
// is saved and closed also when the layout fails.
TBRProjectItem *MakeDocument(TBRProject *project, int kind, const std::string &name, bool background,
                             const TDocumentPlan &plan, bool openInBrowser) {
  TBRProjectItem *item = nullptr;
  {
    // The block bounds the wait message, which disappears at its end.
    TWaitMessage wait(msg::WizardWorking);
    // A background document is made hidden and without an editor; otherwise it opens in one.
    item = CreateWizardItem(project, kind, name, !background, background);
    if (!item)
      return nullptr;
    // Without a registered layout service the document stays as it was created. The item is
    // finished and the exception passed on, so the caller learns of the failure and no background
    // item stays open.
    try {
      if (ItemWizardServices().FillDocument)
        ItemWizardServices().FillDocument(*item, plan);
    } catch (...) {
      if (background)
        FinishBackgroundItem(*item);
      throw;
    }
    // Returns before the browser step: a background document is never opened there, whatever the
    // flag says.
    if (background) {
      FinishBackgroundItem(*item);
      return item;
    }
    item->Save();
  }
  // The build and the browser come after the wait window went.
  if (openInBrowser && ItemWizardServices().OpenInBrowser)
    ItemWizardServices().OpenInBrowser(*item);
  return item;
}

} // namespace

void TNewFormWizard::DoFinish() {
  // A subform is the background case: it is made for another form and not shown. Plan turns the
  // wizard's choices into the description that the layout service works from.
  Created = MakeDocument(FData->Project, ikForm, FData->Name, FData->Subform, FData->Plan(), FData->OpenInBrowser);
}

bool RunNewFormWizard(TBRProject *project) {
  TNewFormWizard wizard(project);
  return wizard.Execute(0);
}

// Built like the form wizard, without view mode and navigation bar, since a report is not edited
// by its users.
TNewReportWizard::TNewReportWizard(TBRProject *project) : FData(std::make_unique<TNewReportData>(project)) {
  Data = FData.get();
  TNewReportData *data = FData.get();
  RegisterFrame(
      "TFrame_ReportName",
      [data](TWizard &wizard) {
        return std::make_unique<TNamePage>(
            wizard, "Report Name",
            "The wizard will guide you through the steps involved in creating a new report.\r\n\r\n\r\nPlease "
            "specify a na&me for your report:",
            "Edit_ReportName", data->Project, [data]() -> std::string & { return data->Name; });
      },
      AllModes);
  RegisterFrame(
      "TFrame_ReportHeaderFooter",
      [data](TWizard &wizard) {
        return std::make_unique<TBandsPage>(
            wizard, "Include a &header band:          Include a &footer band:",
            std::vector<TBandsPage::TBox>{
                {"At the beginning of each page", "CheckBox_PageHeader", &data->PageHeader},
                {"At the beginning of the report", "CheckBox_DocumentHeader", &data->DocumentHeader},
                {"At the end of each page", "CheckBox_PageFooter", &data->PageFooter},
                {"At the end of the report", "CheckBox_DocumentFooter", &data->DocumentFooter}});
      },
      AllModes);
  RegisterFrame(
      "TFrame_ReportDataSource",
      [data](TWizard &wizard) {
        return std::make_unique<TDataSourcePage>(
            wizard, "A report is often used to display data from a table or query (a \"data source\").",
            "N&o, this report will have static content only", data->Project, &data->DataSource,
            [data] { data->RebuildControlList(); }, true);
      },
      AllModes);
  RegisterFrame(
      "TFrame_ReportControls",
      [data](TWizard &wizard) {
        auto page = std::make_unique<TYesNoPage>(
            wizard, "Controls",
            "The wizard can add controls automatically to your report. A control will be added for each field in "
            "the report's data source.\r\n\r\n\r\nWould you like to add controls to this report?",
            "N&o", "&Yes, add controls automatically", "Controls", [data]() -> bool & { return data->AddControls; });
        TYesNoPage *shown = page.get();
        // A report shows labels only.
        page->AddButton("C&ustomize...", "CustomizeControlsButton", [data, shown] {
          // Passes false for editing and true for labels only, which limits the choices to display
          // controls.
          EditControlList(shown->Widget(), data->Controls, data->Project, data->DataSource, false, true);
        });
        return page;
      },
      AllModes);
  RegisterFrame(
      "TFrame_ReportSortingGrouping",
      [data](TWizard &wizard) {
        auto page = std::make_unique<TYesNoPage>(
            wizard, "Sorting and Grouping",
            "Bravel NJ can sort and group the data in the report's data source according to rules you specify.\r\n"
            "\r\n\r\nDo you wish to sort or group the data in this report?",
            "N&o", "&Yes, perform sorting and grouping", "SortingGrouping",
            [data]() -> bool & { return data->SortingGrouping; });
        TYesNoPage *shown = page.get();
        page->AddButton("&Rules...", "RulesButton", [data, shown] {
          // The kind makes the dialog show the Keep Together column, which forms do not have.
          EditDocumentGroups(shown->Widget(), data->Project, data->DataSource, ikReport, data->Groups);
        });
        return page;
      },
      AllModes);
  RegisterFrame(
      "TFrame_ReportFinished",
      [data](TWizard &wizard) {
        return std::make_unique<TFinishedPage>(
            wizard,
            "That's it - the wizard now has enough information to create your report.\r\n\r\n\r\nClick Finish "
            "to create your report.",
            "&Open report in browser", &data->OpenInBrowser,
            "(there will be a short delay while your report is compiled)");
      },
      AllModes);
  // Applies the starting source, so a report without one skips the controls and grouping pages
  // from the beginning.
  DataChanged();
}

TNewReportWizard::~TNewReportWizard() { Frames.clear(); }

// Both pages need fields to work on. The Finish button follows afterwards, as in the form wizard.
void TNewReportWizard::DataChanged() {
  EnableWithSource(*this, !FData->DataSource.empty(), {"TFrame_ReportControls", "TFrame_ReportSortingGrouping"});
  UpdateFinish(*this);
}

void TNewReportWizard::DoFinish() {
  Created =
      MakeDocument(FData->Project, ikReport, FData->Name, FData->Subreport, FData->Plan(), FData->OpenInBrowser);
}

bool RunNewReportWizard(TBRProject *project) {
  TNewReportWizard wizard(project);
  return wizard.Execute(0);
}

// ---------------------------------------------------------------------------
// New query

namespace {

// The data source chosen last in the field dialog, for the process.
std::string &LastQuerySource() {
  // A function-local static, made at the first use. It is kept between dialogs and between
  // wizards, so adding several fields of one source needs the source chosen once.
  static std::string name;
  return name;
}

class TForm_EditQueryField : public QDialog {
public:
  // The field is loaded into the controls here and written back in done alone, so cancelling
  // leaves it as it was.
  TForm_EditQueryField(QWidget *parent, TWizardQueryField &field, TNewQueryData &data)
      : QDialog(parent), FField(field), FData(data) {
    setObjectName(QStringLiteral("TForm_EditQueryField"));
    setWindowTitle(QStringLiteral("Field"));
    auto *grid = new QGridLayout(this);
    int row = 0;
    auto addRow = [&](const char *caption, QWidget *control) {
      auto *label = new QLabel(QString::fromUtf8(caption), this);
      label->setBuddy(control);
      grid->addWidget(label, row, 0);
      grid->addWidget(control, row++, 1);
    };
    ComboBox_DataSource = Named(new QComboBox(this), "ComboBox_DataSource");
    addRow("&Data Source", ComboBox_DataSource);
    ListBox_Fields = Named(new QListWidget(this), "ListBox_Fields");
    addRow("F&ield", ListBox_Fields);
    Edit_Alias = Named(new QLineEdit(this), "Edit_Alias");
    addRow("&Alias", Edit_Alias);
    ComboBox_Total = Named(new QComboBox(this), "ComboBox_Total");
    // The empty first entry stands for no total. The texts are stored in the field as they are and
    // looked up again by text, so they are values as well as captions; the sorting list works the
    // same way.
    ComboBox_Total->addItems({"", "Group By", "Sum", "Avg", "Min", "Max", "Count", "StDev", "Var", "First", "Last",
                              "Expression", "Where"});
    addRow("&Total", ComboBox_Total);
    ComboBox_Sorting = Named(new QComboBox(this), "ComboBox_Sorting");
    ComboBox_Sorting->addItems({"", "Ascending", "Descending"});
    addRow("&Sorting", ComboBox_Sorting);
    Edit_Criteria = Named(new QLineEdit(this), "Edit_Criteria");
    addRow("&Criteria", Edit_Criteria);
    CheckBox_Hide = Named(new QCheckBox(QStringLiteral("&Hide"), this), "CheckBox_Hide");
    grid->addWidget(CheckBox_Hide, row++, 1);
    auto *buttons = new QHBoxLayout;
    auto *ok = Named(new QPushButton(QStringLiteral("OK"), this), "OKButton");
    auto *cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "CancelButton");
    ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, row, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox_Fields, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    for (const std::string &source : data.DataSources)
      ComboBox_DataSource->addItem(Q(source));
    // A field being edited names its source. A new one names none and gets the source used last,
    // if the query still has it; failing both, the first source is taken.
    int selected = ComboBox_DataSource->findText(Q(field.DataSource), Qt::MatchFixedString);
    if (selected < 0)
      selected = ComboBox_DataSource->findText(Q(LastQuerySource()), Qt::MatchFixedString);
    ComboBox_DataSource->setCurrentIndex(std::max(0, selected));
    // Filled by hand before the signal is connected, so that the field chosen below is not lost to
    // a later refill.
    FillFields();
    connect(ComboBox_DataSource, &QComboBox::currentIndexChanged, this, [this] { FillFields(); });
    // FillFields has made the first field current; the stored one replaces it if the source still
    // has it.
    if (const auto found = ListBox_Fields->findItems(Q(field.FieldName()), Qt::MatchFixedString); !found.isEmpty())
      ListBox_Fields->setCurrentItem(found.front());
    Edit_Alias->setText(Q(field.Alias()));
    // A text not in the list falls back to the empty first entry.
    ComboBox_Total->setCurrentIndex(std::max(0, ComboBox_Total->findText(Q(field.Total))));
    ComboBox_Sorting->setCurrentIndex(std::max(0, ComboBox_Sorting->findText(Q(field.Sorting))));
    Edit_Criteria->setText(Q(field.Criteria));
    CheckBox_Hide->setChecked(field.Hide);
  }
  // The source's fields, "BRN$" ones left out.
  void FillFields() {
    ListBox_Fields->clear();
    // Loaded anew for each chosen source. If the definition cannot be had the list stays empty,
    // and done then refuses to confirm.
    std::unique_ptr<database::TDBTableDefinition> definition =
        LoadDataSourceDefinition(FData.Project, S(ComboBox_DataSource->currentText()));
    if (definition)
      for (const database::TDBFieldDefinition *field : definition->Fields)
        if (!QString::fromStdString(field->Name).startsWith(QStringLiteral("BRN$"), Qt::CaseInsensitive))
          ListBox_Fields->addItem(Q(field->Name));
    if (ListBox_Fields->count() > 0)
      ListBox_Fields->setCurrentRow(0);
  }
  void done(int result) override {
    if (result == QDialog::Accepted) {
      // A query field needs a source and a field. Without them OK does nothing and the dialog
      // stays open, without a message.
      if (ComboBox_DataSource->currentIndex() < 0 || !ListBox_Fields->currentItem())
        return;
      const std::string source = S(ComboBox_DataSource->currentText());
      const std::string name = S(ListBox_Fields->currentItem()->text());
      const std::string alias = S(Edit_Alias->text());
      FField.DataSource = source;
      // The alias goes before the name with a colon: "Price" with the alias "Cost" becomes
      // "Cost:Price", and without an alias stays "Price". An alias that has a colon already is
      // taken as the complete text, and the field chosen in the list is then not added.
      FField.Field = alias.empty() ? name : alias.find(':') != std::string::npos ? alias : alias + ":" + name;
      FField.Total = S(ComboBox_Total->currentText());
      FField.Sorting = S(ComboBox_Sorting->currentText());
      FField.Criteria = S(Edit_Criteria->text());
      FField.Hide = CheckBox_Hide->isChecked();
      // Remembered on confirmation only, so looking through other sources and cancelling has no
      // effect on the next dialog.
      LastQuerySource() = source;
    }
    QDialog::done(result);
  }
  QComboBox *ComboBox_DataSource, *ComboBox_Total, *ComboBox_Sorting;
  QListWidget *ListBox_Fields;
  QLineEdit *Edit_Alias, *Edit_Criteria;
  QCheckBox *CheckBox_Hide;

private:
  TWizardQueryField &FField;
  TNewQueryData &FData;
};

} // namespace

// The caller can pass a fresh field and add it to the query when this returns true.
bool EditQueryField(QWidget *owner, TWizardQueryField &field, TNewQueryData &data) {
  TForm_EditQueryField dialog(owner, field, data);
  return dialog.exec() == QDialog::Accepted;
}

TNewQueryWizard::TNewQueryWizard(TBRProject *project) : FData(std::make_unique<TNewQueryData>(project)) {
  Data = FData.get();
  TNewQueryData *data = FData.get();
  RegisterFrame(
      "TFrame_QueryName",
      [data](TWizard &wizard) {
        return std::make_unique<TNamePage>(
            wizard, "Query Name",
            "The wizard will guide you through the steps involved in creating a new query.\r\n\r\n\r\nPlease "
            "specify a na&me for your query:",
            "Edit_QueryName", data->Project, [data]() -> std::string & { return data->Name; });
      },
      AllModes);
  RegisterFrame(
      "TFrame_QueryDataSources",
      [data](TWizard &wizard) {
        TListPage::TEntries entries;
        // The captions are the data itself here: a source is nothing more than its name.
        entries.Captions = [data] { return data->DataSources; };
        // The proposed name is not used, since a source is chosen among existing items and cannot
        // be named.
        entries.Add = [data, &wizard](const std::string &) {
          // The sources of the query's own database only.
          std::string name, filter;
          // An empty connector name stands for the default database, and the filter then stays
          // empty. So it does when the connector is no longer found.
          if (!data->ConnectorName.empty())
            if (TServiceConnector *connector = ServiceManager().FindConnectorDef(*data->Project, data->ConnectorName))
              filter = connector->ReadableID;
          if (!ChooseDataSource(static_cast<TWizardForm *>(wizard.Form), data->Project, filter, name))
            return false;
          data->DataSources.push_back(name);
          return true;
        };
        // There is nothing to edit in a source. A double click still ends here, and false leaves
        // the list as it is.
        entries.Edit = [](int) { return false; };
        entries.Remove = [data](int row) {
          std::string message;
          // A copy, not a reference, as the name has to stay valid apart from the list it comes
          // from.
          const std::string name = data->DataSources[size_t(row)];
          // A source can be refused for removal, in which case the reason is shown and the list
          // stays unchanged; the page refills itself to the same rows.
          if (!CanRemoveDataSource(*data, name, message)) {
            ProjectServices().ShowError(message);
            return;
          }
          data->DataSources.erase(data->DataSources.begin() + row);
        };
        entries.Move = [data](int from, int to) {
          // The copy is taken before the erase, which destroys the original. to is the final
          // index, so it is used as it is after the erase.
          if (ListDropIndex(from, to, int(data->DataSources.size())) < 0)
            return;
          const std::string name = data->DataSources[size_t(from)];
          data->DataSources.erase(data->DataSources.begin() + from);
          data->DataSources.insert(data->DataSources.begin() + to, name);
        };
        auto page = std::make_unique<TListPage>(
            wizard, "Data Sources",
            "A query obtains its data from other tables or queries in the project (its data sources).\r\n\r\n\r\n"
            "Please specify the &data sources you wish to use in this query:",
            "ListView_DataSources", "", "\"", msg::AtLeastOneDataSource, std::move(entries));
        // Hiding the button also switches off the Enter key of the list, which asks for the
        // button's visibility.
        page->EditButton->hide();
        return page;
      },
      AllModes);
  RegisterFrame(
      "TFrame_QueryFields",
      [data](TWizard &wizard) {
        TListPage::TEntries entries;
        entries.Captions = [data] {
          std::vector<std::string> captions;
          for (const TWizardQueryField &field : data->Fields)
            captions.push_back(field.Field);
          return captions;
        };
        // The field lives here until the dialog is confirmed and is then copied into the list, so
        // cancelling needs no clean-up.
        entries.Add = [data, &wizard](const std::string &) {
          TWizardQueryField field;
          if (!EditQueryField(static_cast<TWizardForm *>(wizard.Form), field, *data))
            return false;
          data->Fields.push_back(field);
          return true;
        };
        entries.Edit = [data, &wizard](int row) {
          // Edits the stored field in place; the dialog writes to it on confirmation only.
          return EditQueryField(static_cast<TWizardForm *>(wizard.Form), data->Fields[size_t(row)], *data);
        };
        entries.Remove = [data](int row) { data->Fields.erase(data->Fields.begin() + row); };
        entries.Move = [data](int from, int to) {
          if (ListDropIndex(from, to, int(data->Fields.size())) < 0)
            return;
          // Moves the whole field with its criteria and totals. The order of this list is the
          // order shown on the page.
          const TWizardQueryField field = data->Fields[size_t(from)];
          data->Fields.erase(data->Fields.begin() + from);
          data->Fields.insert(data->Fields.begin() + to, field);
        };
        return std::make_unique<TListPage>(
            wizard, "Fields",
            "A query can present any fields belonging to its original data sources.\r\n\r\n\r\nPlease specify the "
            "&fields you wish to include in this query:",
            "ListView_Fields", "", "'", msg::AtLeastOneField, std::move(entries));
      },
      AllModes);
  RegisterFrame(
      "TFrame_QueryFinished",
      [data](TWizard &wizard) {
        return std::make_unique<TFinishedPage>(
            wizard,
            "That's it - the wizard now has enough information to create your query.\r\n\r\n\r\nClick Finish to "
            "create your query.",
            "&Open query in Data view", &data->OpenInDataView);
      },
      AllModes);
}

TNewQueryWizard::~TNewQueryWizard() { Frames.clear(); }

void TNewQueryWizard::DataChanged() { UpdateFinish(*this); }

// Creates the query from the collected data. A background query is finished and left at that; one
// with an editor gets its sources loaded into the design and may then open in the data view.
// Created is set first, so the caller has the item in both cases.
void TNewQueryWizard::DoFinish() {
  TWaitMessage wait(msg::WizardWorking);
  Created = CreateWizardQuery(*FData);
  if (!Created)
    return;
  if (!FData->OpenEditor) {
    FinishBackgroundItem(*Created);
    return;
  }
  // The design is loaded before the data view opens, so the view finds the query with its sources
  // in place.
  if (ItemWizardServices().LoadQueryDesign)
    ItemWizardServices().LoadQueryDesign(*Created, FData->DataSources);
  if (FData->OpenInDataView && ItemWizardServices().OpenInDataView)
    ItemWizardServices().OpenInDataView(*Created);
}

bool RunNewQueryWizard(TBRProject *project) {
  // The project is used before the wizard runs, to ask for its connectors, so a missing one has to
  // be caught here.
  if (!project)
    return false;
  TNewQueryWizard wizard(project);
  // The database is asked for only if the project has connectors to choose from. Cancelling that
  // question cancels the whole wizard before its first page.
  if (ServiceManager().HasDatabaseConnectors(*project)) {
    std::string connector, readable;
    if (!ProjectServices().ChooseServiceConnector(*project, msg::SelectDatabase, connector, readable))
      return false;
    // The default database is kept as an empty name, the form in which the data sources page
    // expects it.
    wizard.QueryData().ConnectorName = connector == "default" ? std::string() : connector;
  }
  return wizard.Execute(0);
}

// Makes a table or a query for another part of the program, which wants the name rather than an
// open editor. Both outputs are written on success only, so a caller may rely on its values being
// unchanged after false.
bool NewDataSourceWizard(TBRProject *project, bool query, bool hidden, std::string &name, bool &openInDataView) {
  if (!project)
    return false;
  if (query) {
    TNewQueryWizard wizard(project);
    TNewQueryData &data = wizard.QueryData();
    data.OpenEditor = false;
    data.Hidden = hidden;
    // Created is tested as well, because finishing the wizard does not yet mean that the item was
    // made.
    if (!wizard.Execute(1) || !wizard.Created)
      return false;
    name = wizard.Created->GetName();
    // The wizard does not open the data view for an item without an editor, so the user's wish is
    // passed on to the caller.
    openInDataView = data.OpenInDataView;
    return true;
  }
  TNewTableWizard wizard(project);
  TNewTableData &data = wizard.TableData();
  data.OpenEditor = false;
  data.Hidden = hidden;
  // A table the database refused at saving is removed by DoFinish and leaves Created empty, which
  // ends here as false.
  if (!wizard.Execute(1) || !wizard.Created)
    return false;
  // Taken from the item that was made and not from the wizard's data, so it is the name under
  // which the project knows it.
  name = wizard.Created->GetName();
  openInDataView = data.OpenInDataView;
  return true;
}

// ---------------------------------------------------------------------------
// New module

namespace {

class TFrame_ModuleServerBrowser : public TItemWizardPage {
public:
  explicit TFrame_ModuleServerBrowser(TWizard &wizard) : TItemWizardPage(wizard, "Server or Browser Code") {
    AddLabel(*FLayout, *Widget(), "Label1",
             "The module may contain server-side code (executed on the server), or browser-side code (executed "
             "in the browser).\r\n\r\n\r\nWhat kind of code will this module contain?");
    const char *const texts[3][2] = {{"&Server code", "ServerRadioButton"},
                                     {"&Browser code", "BrowserRadioButton"},
                                     {"Server &and browser code", "BothRadioButton"}};
    for (int i = 0; i < 3; ++i) {
      Radio[i] = Named(new QRadioButton(QString::fromUtf8(texts[i][0]), Widget()), texts[i][1]);
      FLayout->addWidget(Radio[i]);
      QObject::connect(Radio[i], &QRadioButton::toggled, Widget(), [this, i](bool on) {
        // The index is the module kind: 0 server, 1 browser, 2 both. It is written straight to the
        // data when a button goes on, so the page needs no GetState_Controls; the button going off
        // is ignored.
        if (on)
          static_cast<TNewModuleWizard &>(Wizard).ModuleData().ModuleKind = uint8_t(i);
      });
    }
    FLayout->addStretch(1);
  }
  void SetState_Controls() override {
    // A kind above 2 is shown as the last button. The preset sends the same signal as a click,
    // which stores the shown kind again and for a valid kind changes nothing.
    Radio[std::min<int>(2, static_cast<TNewModuleWizard &>(Wizard).ModuleData().ModuleKind)]->setChecked(true);
  }
  QRadioButton *Radio[3];
};

} // namespace

// The shortest of the item wizards: a name, the kind of code and the last page.
TNewModuleWizard::TNewModuleWizard(TBRProject *project) : FData(std::make_unique<TNewModuleData>(project)) {
  Data = FData.get();
  TNewModuleData *data = FData.get();
  RegisterFrame(
      "TFrame_ModuleName",
      [data](TWizard &wizard) {
        return std::make_unique<TNamePage>(
            wizard, "Module Name",
            "The wizard will guide you through the steps involved in creating a new module.\r\n\r\n\r\nPlease "
            "specify a na&me for your module:",
            "Edit_ModuleName", data->Project, [data]() -> std::string & { return data->Name; });
      },
      AllModes);
  RegisterFrame<TFrame_ModuleServerBrowser>("TFrame_ModuleServerBrowser", AllModes);
  RegisterFrame(
      "TFrame_ModuleFinished",
      [](TWizard &wizard) {
        return std::make_unique<TFinishedPage>(
            wizard,
            "That's it - the wizard now has enough information to create your module.\r\n\r\n\r\nClick Finish "
            "to create your module.",
            nullptr, nullptr);
      },
      AllModes);
}

TNewModuleWizard::~TNewModuleWizard() { Frames.clear(); }

void TNewModuleWizard::DataChanged() { UpdateFinish(*this); }

// The work lies in CreateWizardModule. The wizard records no created item, so callers learn only
// whether the wizard was finished.
void TNewModuleWizard::DoFinish() {
  TWaitMessage wait(msg::WizardWorking);
  CreateWizardModule(FData->Project, FData->Name, FData->ModuleKind);
}

bool RunNewModuleWizard(TBRProject *project) {
  TNewModuleWizard wizard(project);
  return wizard.Execute(0);
}

// ---------------------------------------------------------------------------
// New package

namespace {

class TFrame_PackageFileName : public TItemWizardPage {
public:
  // Shows the package's file as two edits, name and folder, though the data keeps one file name.
  // The name is put together when the page is stored and when the file dialog opens.
  explicit TFrame_PackageFileName(TWizard &wizard) : TItemWizardPage(wizard, "Select Location") {
    AddLabel(*FLayout, *Widget(), "Label1", "The package is ready to be created now.");
    AddLabel(*FLayout, *Widget(), "Label2", "Project name:");
    ProjectMainFileEdit = Named(new QLineEdit(Widget()), "ProjectMainFileEdit");
    FLayout->addWidget(ProjectMainFileEdit);
    AddLabel(*FLayout, *Widget(), "Label3", "Project location:");
    auto *row = new QHBoxLayout;
    ProjectPathEdit = Named(new QLineEdit(Widget()), "ProjectPathEdit");
    BrowseButton = Named(new QPushButton(QStringLiteral("Browse..."), Widget()), "BrowseButton");
    row->addWidget(ProjectPathEdit, 1);
    row->addWidget(BrowseButton);
    FLayout->addLayout(row);
    chkCreateDirectory =
        Named(new QCheckBox(QStringLiteral("Create directory for project"), Widget()), "chkCreateDirectory");
    FLayout->addWidget(chkCreateDirectory);
    AddLabel(*FLayout, *Widget(), "Label4", "Package prefix (put before the name of every item of the package):");
    PackagePrefixEdit = Named(new QLineEdit(Widget()), "PackagePrefixEdit");
    FLayout->addWidget(PackagePrefixEdit);
    FLayout->addStretch(1);
    QObject::connect(BrowseButton, &QPushButton::clicked, Widget(), [this] {
      // The dialog starts at the file the two edits describe at the moment, and not at the stored
      // one. A cancelled dialog returns an empty text and leaves both edits alone.
      const QString chosen = QFileDialog::getSaveFileName(
          Widget(), QStringLiteral("New Project File Name"),
          Q(ComposePackageFileName(S(ProjectPathEdit->text()), S(ProjectMainFileEdit->text()))),
          QStringLiteral("Bravel Projects (*.bvp)"));
      if (chosen.isEmpty())
        return;
      // Taken apart into folder and file name, the reverse of ComposePackageFileName: "a/b/c.bvp"
      // gives "a/b" and "c.bvp".
      const fs::path name(S(chosen));
      ProjectPathEdit->setText(Q(name.parent_path().string()));
      ProjectMainFileEdit->setText(Q(name.filename().string()));
    });
  }
  // The cast holds as long as only TNewPackageWizard registers this page.
  TNewPackageData &Data() { return static_cast<TNewPackageWizard &>(Wizard).PackageData(); }
  // Splits the stored name in the same way as the Browse button does, so storing the page without
  // changes puts the same parts together again.
  void SetState_Controls() override {
    const fs::path name(Data().FileName);
    ProjectPathEdit->setText(Q(name.parent_path().string()));
    ProjectMainFileEdit->setText(Q(name.filename().string()));
    chkCreateDirectory->setChecked(Data().CreateDirectory);
    PackagePrefixEdit->setText(Q(Data().PackagePrefix));
  }
  void GetState_Controls() override {
    Data().FileName = ComposePackageFileName(S(ProjectPathEdit->text()), S(ProjectMainFileEdit->text()));
    Data().CreateDirectory = chkCreateDirectory->isChecked();
    // Trimmed here and in ExitFrame alike, so the prefix that was checked is the prefix that is
    // stored.
    Data().PackagePrefix = S(PackagePrefixEdit->text().trimmed());
  }
  bool ExitFrame(bool back) override {
    std::string message;
    // Going back skips the check. Otherwise the page is left only with an accepted prefix; a
    // refused one shows the reason and gets the focus.
    if (back || CheckPackagePrefix(S(PackagePrefixEdit->text().trimmed()), message))
      return true;
    ProjectServices().ShowError(message);
    PackagePrefixEdit->setFocus();
    return false;
  }
  QLineEdit *ProjectMainFileEdit, *ProjectPathEdit, *PackagePrefixEdit;
  QPushButton *BrowseButton;
  QCheckBox *chkCreateDirectory;
};

} // namespace

// One page does it all, so it is the first and the last and carries the Finish button. No project
// is passed in, since the package becomes a project of its own.
TNewPackageWizard::TNewPackageWizard() : FData(std::make_unique<TNewPackageData>()) {
  Data = FData.get();
  RegisterFrame<TFrame_PackageFileName>("TFrame_PackageFileName", AllModes);
}

TNewPackageWizard::~TNewPackageWizard() { Frames.clear(); }

void TNewPackageWizard::DataChanged() { UpdateFinish(*this); }

void TNewPackageWizard::DoFinish() {
  TWaitMessage wait(msg::WizardWorking);
  // A failure to create the package, such as a folder that cannot be written, is shown here and
  // does not leave the function as an exception.
  try {
    CreatePackageProject(*FData);
  } catch (const std::exception &error) {
    ProjectServices().ShowError(error.what());
  }
}

bool RunNewPackageWizard() {
  TNewPackageWizard wizard;
  return wizard.Execute(0);
}

} // namespace bravel::project::gui
