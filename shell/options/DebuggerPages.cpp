// The "Debugger" and "Exceptions" pages.
#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "foundation/gui/MessageDialogs.h"
#include "shell/options/Messages.h"
#include "shell/options/OptionPages.h"
#include "shell/options/OptionSettings.h"

namespace bravel::shell::options {

// Builds the debugger preferences page and the exceptions page, and converts between stored
// milliseconds and slider positions. On each page LoadPageState creates the widgets from the
// shared options or lists, and ApplyChanges reads the widgets back, so it can run only after
// LoadPageState. Changes are applied to the running program first and saved afterwards; a failed
// save is reported but does not undo them. The converters work in whole steps, so a stored time
// between two steps is rounded down when the page is accepted.
int ToolTipPosition(int milliseconds) { return std::clamp(milliseconds / 250 - 2, 0, 4); }
// Steps of 250 ms from 500: position 0 is 500, 3 is 1250, 4 is 1500. A stored 1100 gives position
// 1100 / 250 - 2 = 2, which comes back as 1000.
int ToolTipDelayOf(int position) { return std::clamp(position, 0, 4) * 250 + 500; }
// Steps of 500 ms: 1000 gives 1, 5000 gives 9, and 2700 gives 5 - 1 = 4. Anything below 1000 is
// held at 1, anything above 5000 at 9.
int EvaluatePosition(int milliseconds) { return std::clamp(milliseconds / 500 - 1, 1, 9); }
// The inverse for exact steps: position 4 gives 2500 and 9 gives 5000. The clamp keeps the result
// within 1000 to 5000 whatever position comes in.
int EvaluateTimeOutOf(int position) { return std::clamp(position, 1, 9) * 500 + 500; }

namespace {

QCheckBox *Check(QLayout *layout, QWidget *parent, const char *name, const char *caption, bool checked) {
  auto *box = new QCheckBox(QString::fromLatin1(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setChecked(checked);
  layout->addWidget(box);
  return box;
}

// Puts the slider between its two end labels, as one row of the given layout.
QSlider *Bar(QLayout *layout, QWidget *parent, const char *name, int low, int high, const char *lowText,
             const char *highText) {
  auto *row = new QHBoxLayout();
  row->addWidget(new QLabel(QString::fromLatin1(lowText), parent));
  auto *bar = new QSlider(Qt::Horizontal, parent);
  bar->setObjectName(QString::fromLatin1(name));
  bar->setRange(low, high);
  // Qt's default page step of 10 would jump across the whole range, which is at most 9 here.
  bar->setPageStep(1);
  bar->setTickPosition(QSlider::TicksBelow);
  row->addWidget(bar, 1);
  row->addWidget(new QLabel(QString::fromLatin1(highText), parent));
  // QLayout itself has no addLayout, hence the cast. It is unchecked, so the layout passed in must
  // be a QBoxLayout, as both callers' QVBoxLayout is.
  static_cast<QBoxLayout *>(layout)->addLayout(row);
  return bar;
}

// "Debugger": the evaluation and stepping preferences.
class TDebuggerOptPage : public TTabForm {
public:
  explicit TDebuggerOptPage(QWidget *parent) : TTabForm(parent) {}

  void LoadPageState() override {
    const TDebuggerEnvOptions &options = DebuggerEnvOptions();
    auto *layout = new QVBoxLayout(this);
    auto *evaluation = new QGroupBox(QStringLiteral("  Evaluation Options"), this);
    auto *ev = new QVBoxLayout(evaluation);
    FToolTips = Check(ev, evaluation, "ToolTips", "Tooltip e&xpression evaluation", options.ShowToolTip);
    FToolTipBar = Bar(ev, evaluation, "ToolTrackBar", 0, 4, "0.5 sec", "1.5 sec");
    FToolTipBar->setValue(ToolTipPosition(options.ToolTipDelay));
    FSideEffects = Check(ev, evaluation, "SideEffects", "Allow &side effects", options.AllowSideEffects);
    ev->addWidget(new QLabel(QStringLiteral("Evaluation Time&Out:"), evaluation));
    FEvaluateBar = Bar(ev, evaluation, "EvalTrackBar", 1, 9, "1 sec", "5 sec");
    FEvaluateBar->setValue(EvaluatePosition(options.EvaluateTimeOut));
    layout->addWidget(evaluation);
    auto *debugger = new QGroupBox(QStringLiteral("  Debugger Options"), this);
    auto *db = new QVBoxLayout(debugger);
    FIntermediate = Check(db, debugger, "IntermediateCheckBox", "Intermediate Source Debugging",
                          options.IntermediateSrcDbg);
    FAutoSwitch = Check(db, debugger, "AutoSwitchCheckBox", "Auto Switch", options.AutoSwitch);
    FScriptErrors = Check(db, debugger, "StopOnScriptErrorsCheckbox", "Stop on script errors",
                          options.StopOnScriptErrors);
    FServerExceptions = Check(db, debugger, "StopOnServerExceptionsCheckbox", "Stop on server-side exceptions",
                              options.StopOnServerExceptions);
    auto *format = new QFormLayout();
    FIntegerFormat = new QComboBox(debugger);
    FIntegerFormat->setObjectName(QStringLiteral("IntegerFormatComboBox"));
    // The index is what gets stored: 0 for Hex, 1 for Decimal, 2 for Both. Reordering the entries
    // would change the meaning of saved settings.
    FIntegerFormat->addItems({QStringLiteral("Hex"), QStringLiteral("Decimal"), QStringLiteral("Both")});
    // A stored value outside 0 to 2 shows the nearest end instead of an empty box.
    FIntegerFormat->setCurrentIndex(std::clamp(options.IntegerFormat, 0, 2));
    format->addRow(QStringLiteral("Integer Format"), FIntegerFormat);
    db->addLayout(format);
    layout->addWidget(debugger);
    layout->addStretch(1);
    connect(FToolTips, &QCheckBox::toggled, this, [this] { UpdateStates(); });
    connect(FIntermediate, &QCheckBox::toggled, this, [this] { UpdateStates(); });
    // The boxes were set before the signals were connected, so the dependent controls need this
    // first call.
    UpdateStates();
  }

  void ApplyChanges() override {
    TDebuggerEnvOptions &options = DebuggerEnvOptions();
    options.ShowToolTip = FToolTips->isChecked();
    // Written back even when the slider was not touched, so a stored delay of 1100 becomes 1000.
    // Disabled controls are read as well and keep their settings.
    options.ToolTipDelay = ToolTipDelayOf(FToolTipBar->value());
    options.AllowSideEffects = FSideEffects->isChecked();
    options.EvaluateTimeOut = EvaluateTimeOutOf(FEvaluateBar->value());
    options.IntermediateSrcDbg = FIntermediate->isChecked();
    options.AutoSwitch = FAutoSwitch->isChecked();
    options.StopOnScriptErrors = FScriptErrors->isChecked();
    options.StopOnServerExceptions = FServerExceptions->isChecked();
    options.IntegerFormat = FIntegerFormat->currentIndex();
    ApplyDebuggerEnvOptions();
    try {
      // Saving comes after applying, so when it throws the new options stay in force for this
      // session and the user sees the reason.
      SaveDebuggerEnvOptions();
    } catch (const std::exception &e) {
      foundation::gui::ShowError(e.what());
    }
  }

private:
  // The tooltip delay matters just with tooltips on, and Auto Switch just with intermediate
  // debugging on; a disabled control keeps its value.
  void UpdateStates() {
    FToolTipBar->setEnabled(FToolTips->isChecked());
    FAutoSwitch->setEnabled(FIntermediate->isChecked());
  }

  QCheckBox *FToolTips = nullptr, *FSideEffects = nullptr, *FIntermediate = nullptr, *FAutoSwitch = nullptr;
  QCheckBox *FScriptErrors = nullptr, *FServerExceptions = nullptr;
  QSlider *FToolTipBar = nullptr, *FEvaluateBar = nullptr;
  QComboBox *FIntegerFormat = nullptr;
};

// Giving the list to the constructor appends the item and makes the list its owner. The check
// state has to be set even when unchecked, because Qt draws no box for an item without one.
QListWidgetItem *CheckItem(QListWidget *list, const std::string &text, bool checked) {
  auto *item = new QListWidgetItem(QString::fromStdString(text), list);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  return item;
}

// "Exceptions": where a debugged server program stops. Additions,
// removals and check marks stay on the page until OK; Cancel leaves the
// stored lists as they were.
class TDbgExceptionsPage : public TTabForm {
public:
  explicit TDbgExceptionsPage(QWidget *parent) : TTabForm(parent) {}

  void LoadPageState() override {
    const TDbgExceptionLists &lists = DbgExceptionLists();
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("  Exception Options"), this);
    auto *columns = new QHBoxLayout(group);
    auto *os = new QVBoxLayout();
    os->addWidget(new QLabel(QStringLiteral("Operating system Exceptions:"), group));
    FOS = new QListWidget(group);
    FOS->setObjectName(QStringLiteral("OSEXcptListBox"));
    // Row i, table entry i and OSFlags[i] belong together, and ApplyChanges relies on the same
    // order. OSFlags needs an entry for every row of the table.
    for (size_t i = 0; i < OSExceptionTable().size(); ++i)
      CheckItem(FOS, OSExceptionTable()[i].Name, lists.OSFlags[i]);
    os->addWidget(FOS);
    columns->addLayout(os);
    auto *language = new QVBoxLayout();
    language->addWidget(new QLabel(QStringLiteral("Language Exceptions:"), group));
    FLanguage = new QListWidget(group);
    FLanguage->setObjectName(QStringLiteral("LXcptListBox"));
    for (const auto &[name, stop] : lists.Language)
      CheckItem(FLanguage, name, stop);
    language->addWidget(FLanguage);
    auto *buttons = new QHBoxLayout();
    auto *add = new QPushButton(QStringLiteral("Add"), group);
    add->setObjectName(QStringLiteral("AddButton"));
    add->setAutoDefault(false);
    auto *remove = new QPushButton(QStringLiteral("Remove"), group);
    remove->setObjectName(QStringLiteral("RemoveButton"));
    remove->setAutoDefault(false);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    language->addLayout(buttons);
    columns->addLayout(language);
    layout->addWidget(group);
    connect(add, &QPushButton::clicked, this, [this] {
      std::string name;
      // A cancelled box or an empty name adds nothing. A new exception starts checked and becomes
      // the current row; a name already listed is not refused.
      if (foundation::gui::InputQueryBox(msg::AddLanguageException, msg::ExceptionType, name) && !name.empty())
        FLanguage->setCurrentItem(CheckItem(FLanguage, name, true));
    });
    connect(remove, &QPushButton::clicked, this, [this] {
      if (QListWidgetItem *item = FLanguage->currentItem())
        delete item;
    });
  }

  void ApplyChanges() override {
    TDbgExceptionLists &lists = DbgExceptionLists();
    // Bounded by both the rows and the flags, so the shorter of the two decides.
    for (int i = 0; i < FOS->count() && size_t(i) < lists.OSFlags.size(); ++i)
      lists.OSFlags[size_t(i)] = FOS->item(i)->checkState() == Qt::Checked;
    // The stored list is rebuilt from the rows, which carries over additions, removals and check
    // marks in one go, in the order shown.
    lists.Language.clear();
    for (int i = 0; i < FLanguage->count(); ++i)
      lists.Language.emplace_back(FLanguage->item(i)->text().toStdString(),
                                  FLanguage->item(i)->checkState() == Qt::Checked);
    // Applied before saving, as on the debugger page: a save that throws leaves the new lists in
    // force.
    ApplyDbgExceptionLists();
    try {
      SaveDbgExceptionLists();
    } catch (const std::exception &e) {
      foundation::gui::ShowError(e.what());
    }
  }

private:
  // Null until LoadPageState has run; the widgets belong to the group box.
  QListWidget *FOS = nullptr, *FLanguage = nullptr;
};

} // namespace

// The static description is built once and shared by all callers, while its function makes a fresh
// page for each owner.
const TPageClass &DebuggerOptForm() {
  static const TPageClass page{"TDebuggerOptForm", "Debugger", "Debugger Options", 50,
                               [](QWidget *owner) -> TTabForm * { return new TDebuggerOptPage(owner); }};
  return page;
}

const TPageClass &DbgExceptionsForm() {
  static const TPageClass page{"TDbgExceptionsForm", "Exceptions", "Debugger Options", 50,
                               [](QWidget *owner) -> TTabForm * { return new TDbgExceptionsPage(owner); }};
  return page;
}

} // namespace bravel::shell::options
