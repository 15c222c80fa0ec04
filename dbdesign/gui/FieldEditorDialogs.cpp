// The modal editors of blob, file blob and hyperlink values.
#include "dbdesign/gui/FieldEditorDialogs.h"

#include "database/DataTypeManager.h"
#include "dbdesign/FieldEditors.h"
#include "dbdesign/Messages.h"
#include "dbdesign/TableQueryViewFrame.h"
#include "foundation/BRUtils.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/Stream.h"
#include "project/Project.h"
#include "project/ProjectItem.h"

#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>

namespace bravel::dbdesign::gui {

namespace {

QString Q(const std::string &text) { return QString::fromStdString(text); }

constexpr char AllFiles[] = "All files (*)";

// The box and its buttons are children of the dialog, so Qt frees them with it. The caller still
// has to put the box in a layout. The two connections turn OK into QDialog::Accepted and Cancel
// into QDialog::Rejected, which every editor here tests after exec().
QDialogButtonBox *OKCancel(QDialog &dialog) {
  auto *buttons = new QDialogButtonBox(&dialog);
  buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole)->setObjectName("OKButton");
  buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole)->setObjectName("CancelButton");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  return buttons;
}

QPushButton *AddButton(QBoxLayout *row, QWidget *parent, const char *name, const char *text) {
  auto *button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(name);
  // QDialog makes its push buttons auto-default, so Enter in a line edit could press Load or
  // Clear. Switching that off here leaves Enter to the OK and Cancel box.
  button->setAutoDefault(false);
  row->addWidget(button);
  return button;
}

// Our own file dialogs (not the platform's), so that a script can answer
// them like any other dialog: the name typed and Enter.
QString AskFileName(QWidget *owner, bool save, const QString &filter) {
  QFileDialog dialog(owner);
  dialog.setObjectName(save ? "SaveFileDialog" : "OpenFileDialog");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // AnyFile lets a save name a file that does not exist yet, while ExistingFile accepts only one
  // that does. An empty result means cancelled, and the callers then change nothing.
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilter(filter);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  return dialog.selectedFiles().front();
}

// Empty text shows nothing, so callers can pass on an error string without testing it first.
void Inform(const std::string &text) {
  if (!text.empty())
    foundation::gui::ShowInformation(text);
}

// A date of the record (UTC) in local time.
QString LocalDate(double utc) {
  // The date counts days, with 25569 falling on the Unix epoch. For 25570.5 the difference is 1.5
  // days, times 86400000 is 129600000 ms, which is noon UTC on 2 January 1970. Rounding keeps a
  // floating-point remainder just below a whole millisecond from being cut down to the one before.
  const qint64 ms = qint64(std::llround((utc - 25569.0) * 86400000.0));
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime().toString(Qt::TextDate);
}

// "Blob Field Editor": the bytes of a binary blob.
bool EditBlob(QWidget *owner, TTableQueryViewFrame &frame, int row, int field) {
  foundation::gui::TDialogForm dialog(owner);
  dialog.setObjectName("TBlobFieldEditor");
  dialog.setWindowTitle(QStringLiteral("Blob Field Editor"));
  // All buttons work on this copy and the record is written only after OK, so Cancel drops a load
  // or a clear. A null value starts as an empty one. The lambdas below capture the copy by
  // reference, which holds because exec() returns before this function does.
  std::string bytes = frame.Value(row, field).value_or(std::string());
  auto *layout = new QVBoxLayout(&dialog);
  auto *size = new QLabel(&dialog);
  size->setObjectName("SizeLabel");
  layout->addWidget(size);
  auto *row1 = new QHBoxLayout;
  QPushButton *load = AddButton(row1, &dialog, "LoadButton", "Load...");
  QPushButton *save = AddButton(row1, &dialog, "SaveButton", "Save...");
  QPushButton *clear = AddButton(row1, &dialog, "ClearButton", "Clear...");
  row1->addStretch();
  layout->addLayout(row1);
  layout->addWidget(OKCancel(dialog));
  const auto show = [&] { size->setText(Q(BlobSizeText(bytes.size()))); };
  QObject::connect(load, &QPushButton::clicked, &dialog, [&] {
    const QString name = AskFileName(&dialog, false, QString::fromUtf8(AllFiles));
    if (name.isEmpty())
      return;
    try {
      // When the read throws, the assignment never happens: the bytes keep their former content
      // and the size shown afterwards is unchanged.
      bytes = rtl::ReadFileBytes(name.toStdString());
    } catch (const std::exception &error) {
      Inform(error.what());
    }
    show();
  });
  QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
    const QString name = AskFileName(&dialog, true, QString::fromUtf8(AllFiles));
    if (name.isEmpty())
      return;
    try {
      // Writes the working copy, so a file just loaded can be saved elsewhere before OK has stored
      // it in the record.
      rtl::WriteFileBytes(name.toStdString(), bytes);
    } catch (const std::exception &error) {
      Inform(error.what());
    }
  });
  QObject::connect(clear, &QPushButton::clicked, &dialog, [&] {
    bytes.clear();
    show();
  });
  show();
  if (dialog.exec() != QDialog::Accepted)
    return false;
  return frame.SetValue(row, field, bytes);
}

// "Hyperlink Editor": description + "#" + address.
bool EditHyperLink(QWidget *owner, TTableQueryViewFrame &frame, int row, int field) {
  foundation::gui::TDialogForm dialog(owner);
  dialog.setObjectName("THyperlinkEditor");
  dialog.setWindowTitle(QStringLiteral("Hyperlink Editor"));
  std::string description, address;
  // Both parts are filled from the stored text; a null value is split as empty text.
  SplitHyperLink(frame.Value(row, field).value_or(std::string()), description, address);
  auto *layout = new QVBoxLayout(&dialog);
  auto *form = new QFormLayout;
  auto *descriptionEdit = new QLineEdit(Q(description), &dialog);
  descriptionEdit->setObjectName("DescriptionEdit");
  auto *addressEdit = new QLineEdit(Q(address), &dialog);
  addressEdit->setObjectName("AddressEdit");
  form->addRow(QStringLiteral("Description"), descriptionEdit);
  form->addRow(QStringLiteral("Address"), addressEdit);
  layout->addLayout(form);
  layout->addWidget(OKCancel(dialog));
  dialog.resize(460, dialog.sizeHint().height());
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // The join may give no value at all, and that is stored as an empty string in the line below.
  const std::optional<std::string> text =
      JoinHyperLink(descriptionEdit->text().toStdString(), addressEdit->text().toStdString());
  return frame.SetValue(row, field, text.value_or(std::string()));
}

// "Field Editor": a Picture, Document or MultiMedia value.
class TFileBlobEditor : public foundation::gui::TDialogForm {
public:
  // Three blobs start out equal. FBlob is the one being edited, FSnapshot is what Store compares
  // it with and hands to Save, and FOriginal keeps the value as first loaded so that Store can
  // still find the file it replaces after LoadFile has cleared the snapshot.
  TFileBlobEditor(QWidget *owner, TTableQueryViewFrame &frame, int row, int field)
      : TDialogForm(owner), FFrame(frame), FRow(row), FField(field),
        FBlob(IsEmbeddedFileKind(frame.FieldKind(field)), frame.LinkedFolder(field)),
        FSnapshot(FBlob.Embedded, FBlob.Folder), FOriginal(FBlob.Embedded, FBlob.Folder) {
    setObjectName("TFileBlobFieldEditor");
    setWindowTitle(QStringLiteral("Field Editor"));
    std::string error;
    // A load error is kept until the end of the constructor, so the widgets are complete and
    // filled before the message appears.
    FBlob.Load(frame.Value(row, field), false, error);
    FBlob.AssignTo(FSnapshot);
    FBlob.AssignTo(FOriginal);
    const int kind = frame.FieldKind(field);
    // A kind that is neither picture nor document leaves both flags false and is treated as
    // multimedia: video and audio filters, and a "Play" button.
    FPicture = kind == database::gdtPicture || kind == database::gdtLinkedPicture;
    FDocument = kind == database::gdtDocument || kind == database::gdtLinkedDocument;
    FFilter = FPicture    ? "jpg files (*.jpg);;Gif Files (*.gif);;Bitmap Files (*.bmp);;"
              : FDocument ? "MS Word documents (*.doc);;MS Excel documents (*.xls);;Adobe Acrobat files (*.pdf);;"
                          : "Video files (*.avi);;Movie files (*.mpeg);;Audio files (*.wav);;";
    // Each filter list above ends in ";;", the separator of Qt name filters, so the entry for all
    // files can simply be appended as the last choice.
    FFilter += AllFiles;

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    FContentType = Label("ContentTypeLabel");
    form->addRow(QStringLiteral("Content Type"), FContentType);
    FDescription = new QLineEdit(this);
    FDescription->setObjectName("DescriptionEdit");
    form->addRow(QStringLiteral("Description"), FDescription);
    FSize = Label("SizeLabel");
    form->addRow(QStringLiteral("Size"), FSize);
    FCreated = Label("CreatedLabel");
    form->addRow(QStringLiteral("Creation Date"), FCreated);
    FModified = Label("ModifiedLabel");
    form->addRow(QStringLiteral("Last Modified"), FModified);
    FPath = Label("PathLabel");
    form->addRow(QString(), FPath);
    layout->addLayout(form);
    FPreview = new QLabel(this);
    FPreview->setObjectName(FPicture ? "PictureView" : "ContentView");
    FPreview->setAlignment(Qt::AlignCenter);
    FPreview->setMinimumSize(320, FPicture ? 200 : 24);
    layout->addWidget(FPreview, 1);
    auto *buttons = new QHBoxLayout;
    QPushButton *load = AddButton(buttons, this, "LoadButton", "Load...");
    FSave = AddButton(buttons, this, "SaveButton", "Save...");
    FClear = AddButton(buttons, this, "ClearButton", "Clear...");
    FView = AddButton(buttons, this, "ViewButton", FPicture ? "" : FDocument ? "View Document" : "Play");
    // A picture is drawn in the preview label, so it needs no outside program. The button is still
    // created, because ShowBlob enables and disables it for every kind.
    FView->setVisible(!FPicture);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(OKCancel(*this));
    connect(load, &QPushButton::clicked, this, [this] { LoadFile(); });
    connect(FSave, &QPushButton::clicked, this, [this] { SaveFile(); });
    connect(FClear, &QPushButton::clicked, this, [this] { ClearValue(); });
    connect(FView, &QPushButton::clicked, this, [this] { ViewContent(); });
    resize(520, FPicture ? 520 : 320);
    ShowBlob();
    Inform(error);
  }
  // The temporary file stays on disk as long as the editor exists, since the program opened on it
  // may still be reading it.
  ~TFileBlobEditor() override { DropTempFile(); }

  // OK: the description typed, then the value stored when it differs from
  // the snapshot; the replaced linked file goes only once it is stored.
  bool Store() {
    // The typed description lives only in the line edit until now. It has to reach the record
    // before the comparison, or a change to the description alone would count as no change.
    FBlob.Record.Description = FDescription->text().toStdString();
    // An unchanged value writes nothing and returns false, so EditFieldValue also reports false
    // after an OK that altered nothing.
    if (!FBlob.Differs(FSnapshot))
      return false;
    std::optional<std::string> value;
    try {
      // If saving throws, the frame has not been touched yet: the message is shown and the record
      // keeps its old value.
      value = FBlob.Save(FSnapshot);
    } catch (const std::exception &error) {
      Inform(error.what());
      return false;
    }
    if (!FFrame.SetValue(FRow, FField, value.value_or(std::string())))
      return false;
    std::string error;
    // By now the new value is stored, so failing to remove the old file is only reported and the
    // result stays true.
    if (!FBlob.DropReplaced(FOriginal, error))
      Inform(error);
    return true;
  }

private:
  QLabel *Label(const char *name) {
    auto *label = new QLabel(this);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
  }

  std::string MimeType() const {
    project::TBRProject *project = FFrame.Item().Project;
    const project::TMIMEType *type = project ? project->MimeTypes.FindByExt(FBlob.Record.Extension) : nullptr;
    return type ? type->MimeType : "?\?\?/?\?\?";
  }

  // Rewrites every widget from FBlob, including the description box, so text typed there is
  // replaced. It has to run after each change of FBlob, because it also decides which buttons are
  // enabled.
  void ShowBlob() {
    const bool empty = FBlob.IsEmpty();
    FDescription->setText(empty ? QString() : Q(FBlob.Record.Description));
    FContentType->setText(empty ? QString() : Q(MimeType() + " - (*." + FBlob.Record.Extension + ")"));
    FSize->setText(empty ? QString() : QString::number(qulonglong(FBlob.Record.Content.size())));
    FCreated->setText(empty ? QString() : LocalDate(FBlob.Record.Created));
    FModified->setText(empty ? QString() : LocalDate(FBlob.Record.Modified));
    QString path;
    if (!empty) {
      try {
        // Working out the path of a linked file can throw. The message then takes the place of the
        // path, and the rest of the dialog stays usable.
        path = FBlob.Embedded ? QStringLiteral("Data for this field is embedded") : Q(FBlob.FilePath());
      } catch (const std::exception &error) {
        path = Q(error.what());
      }
    }
    FPath->setText(path);
    FDescription->setEnabled(!empty);
    FSave->setEnabled(!empty);
    FClear->setEnabled(!empty);
    FView->setEnabled(!empty);
    FSize->setEnabled(!empty);
    // Removes the former picture or text first, so nothing of the old value remains when the new
    // one is empty or not a picture.
    FPreview->clear();
    if (FPicture && !empty) {
      QPixmap picture;
      // Qt detects the image format from the bytes, not from the extension. The target is the
      // label's size, but at least 320 by 200, with proportions kept: a 640 by 640 picture in a
      // 320 by 200 label is drawn 200 by 200. Bytes Qt cannot decode give a text instead.
      if (picture.loadFromData(reinterpret_cast<const uchar *>(FBlob.Record.Content.data()),
                               uint(FBlob.Record.Content.size())))
        FPreview->setPixmap(picture.scaled(FPreview->size().expandedTo(QSize(320, 200)), Qt::KeepAspectRatio,
                                           Qt::SmoothTransformation));
      else
        FPreview->setText(QStringLiteral("The picture cannot be shown."));
    }
  }

  void LoadFile() {
    const QString name = AskFileName(this, false, Q(FFilter));
    if (name.isEmpty())
      return;
    std::string error;
    FBlob.LoadFromFile(name.toStdString(), error);
    // A new file: the save picks a free name for it.
    FSnapshot.Clear();
    ShowBlob();
    Inform(error);
  }

  void SaveFile() {
    const QString name = AskFileName(this, true, Q(FFilter));
    if (name.isEmpty())
      return;
    try {
      // Only the content bytes go to the file, without the description and dates of the record.
      // The edited value itself does not change.
      rtl::WriteFileBytes(name.toStdString(), FBlob.Record.Content);
    } catch (const std::exception &error) {
      Inform(error.what());
    }
  }

  void ClearValue() {
    // An empty value returns before the question is asked. Clearing touches only FBlob, so the
    // record and a linked file stay as they are until Store runs after OK.
    if (FBlob.IsEmpty() || !foundation::gui::ConfirmYesNo(msg::ConfirmClearField))
      return;
    // The snapshot keeps the value as it was, so that OK stores the empty
    // one (both cleared, only their clocks would tell them apart).
    FBlob.Clear();
    ShowBlob();
  }

  void ViewContent() {
    // FTempFile remembers a single name, so the file of an earlier view has to go before a new one
    // replaces it.
    DropTempFile();
    try {
      FTempFile = FBlob.SaveContentToTempFile();
    } catch (const std::exception &error) {
      Inform(error.what());
      return;
    }
    // No message appears when no temporary file was made. Otherwise openUrl returning false means
    // the desktop could not hand the file to a program.
    if (!FTempFile.empty() && !QDesktopServices::openUrl(QUrl::fromLocalFile(Q(FTempFile))))
      Inform("No program opens \"" + FTempFile + "\".");
  }

  void DropTempFile() {
    if (FTempFile.empty())
      return;
    std::error_code error;
    // The error_code overload does not throw when the file is missing or still held open. That
    // matters because the destructor calls this, and an exception leaving a destructor ends the
    // program. The name is forgotten even if the removal failed.
    std::filesystem::remove(FTempFile, error);
    FTempFile.clear();
  }

  // Held by reference, so the frame must outlive the editor; Store writes through it after exec()
  // has returned.
  TTableQueryViewFrame &FFrame;
  int FRow, FField;
  // The declaration order counts: members are initialised in this order, and FSnapshot and
  // FOriginal are built from the Embedded and Folder values of FBlob.
  TDBFileBlob FBlob, FSnapshot, FOriginal;
  bool FPicture = false, FDocument = false;
  std::string FFilter;
  std::string FTempFile;
  // These pointers are set in the constructor before its ShowBlob call, which uses them all. The
  // widgets belong to the dialog as Qt children and are not deleted here.
  QLabel *FContentType, *FSize, *FCreated, *FModified, *FPath, *FPreview;
  QLineEdit *FDescription;
  QPushButton *FSave, *FClear, *FView;
};

} // namespace

bool ChooseShownColumns(QWidget *owner, const std::vector<std::string> &fields, std::vector<bool> &shown) {
  foundation::gui::TDialogForm dialog(owner);
  dialog.setObjectName("TShowColumnsDialog");
  dialog.setWindowTitle(QStringLiteral("Show Columns"));
  auto *layout = new QVBoxLayout(&dialog);
  auto *list = new QListWidget(&dialog);
  list->setObjectName("ColumnList");
  for (size_t i = 0; i < fields.size(); ++i) {
    auto *item = new QListWidgetItem(Q(fields[i]), list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // Flags belong to fields by position, and a field beyond the end of the list counts as hidden.
    // With three fields and shown holding just one true, only the first box is ticked.
    item->setCheckState(i < shown.size() && shown[i] ? Qt::Checked : Qt::Unchecked);
  }
  layout->addWidget(list);
  layout->addWidget(OKCancel(dialog));
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // Reached only after OK, so Cancel leaves the caller's flags alone. The list is resized to one
  // flag for each field, whatever length it came with.
  shown.assign(fields.size(), false);
  for (int i = 0; i < list->count() && size_t(i) < fields.size(); ++i)
    shown[size_t(i)] = list->item(i)->checkState() == Qt::Checked;
  return true;
}

bool EditDataFilter(QWidget *owner, const std::vector<std::string> &fields, std::vector<TFilterCondition> &conditions) {
  constexpr int Rows = 4;
  foundation::gui::TDialogForm dialog(owner);
  dialog.setObjectName("TDataFilterDialog");
  dialog.setWindowTitle(QStringLiteral("Filter Data"));
  auto *layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QStringLiteral("Show the records that meet all of these conditions:"), &dialog));
  auto *grid = new QGridLayout;
  QComboBox *fieldBoxes[Rows], *operatorBoxes[Rows];
  QLineEdit *valueEdits[Rows];
  for (int r = 0; r < Rows; ++r) {
    const QString n = QString::number(r + 1);
    fieldBoxes[r] = new QComboBox(&dialog);
    fieldBoxes[r]->setObjectName("Field" + n);
    // The blank first entry marks an unused row and shifts the fields by one: field 2 sits at
    // index 3, and after OK index 3 is read back as field 2.
    fieldBoxes[r]->addItem(QString());
    for (const std::string &field : fields)
      fieldBoxes[r]->addItem(Q(field));
    operatorBoxes[r] = new QComboBox(&dialog);
    operatorBoxes[r]->setObjectName("Operator" + n);
    // The box index is cast to and from TFilterOperator, so the names must come in the order of
    // the enum's values.
    for (const std::string &name : FilterOperatorNames())
      operatorBoxes[r]->addItem(Q(name));
    valueEdits[r] = new QLineEdit(&dialog);
    valueEdits[r]->setObjectName("Value" + n);
    if (size_t(r) < conditions.size()) {
      fieldBoxes[r]->setCurrentIndex(conditions[size_t(r)].Field + 1);
      operatorBoxes[r]->setCurrentIndex(int(conditions[size_t(r)].Operator));
      valueEdits[r]->setText(Q(conditions[size_t(r)].Value));
    }
    // "is blank" and "is not blank" take no value.
    const auto enable = [edit = valueEdits[r], box = operatorBoxes[r]] {
      // Relies on the enum's order: operators before Blank take a value, while Blank and those
      // after it do not. The lambda copies the two pointers, because it is called long after this
      // pass of the loop has ended.
      edit->setEnabled(box->currentIndex() < int(TFilterOperator::Blank));
    };
    QObject::connect(operatorBoxes[r], &QComboBox::currentIndexChanged, &dialog, enable);
    // The operator was set before the signal was connected, so the value box needs this first call
    // to match it.
    enable();
    grid->addWidget(fieldBoxes[r], r, 0);
    grid->addWidget(operatorBoxes[r], r, 1);
    grid->addWidget(valueEdits[r], r, 2);
  }
  layout->addLayout(grid);
  auto *row = new QHBoxLayout;
  QPushButton *clear = AddButton(row, &dialog, "ClearButton", "C&lear");
  // Resets only the widgets; the caller's conditions change on OK. Going back to the first
  // operator also enables a value box again through the signal connected above.
  QObject::connect(clear, &QPushButton::clicked, &dialog, [&] {
    for (int r = 0; r < Rows; ++r) {
      fieldBoxes[r]->setCurrentIndex(0);
      operatorBoxes[r]->setCurrentIndex(0);
      valueEdits[r]->clear();
    }
  });
  row->addStretch();
  row->addWidget(OKCancel(dialog));
  layout->addLayout(row);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // The list is rebuilt from the rows and so holds at most four conditions. Rows without a field
  // are skipped and the rest move up: with rows 1 and 3 used, two conditions result, and they fill
  // rows 1 and 2 the next time.
  conditions.clear();
  for (int r = 0; r < Rows; ++r)
    if (fieldBoxes[r]->currentIndex() > 0)
      conditions.push_back({fieldBoxes[r]->currentIndex() - 1, TFilterOperator(operatorBoxes[r]->currentIndex()),
                            valueEdits[r]->text().toStdString()});
  return true;
}

bool EditFieldValue(QWidget *owner, TTableQueryViewFrame &frame, int row, int field) {
  // Valid rows run from 0 to RecordCount() - 1, so an empty table or a row of -1 opens no editor.
  if (row < 0 || row >= frame.RecordCount())
    return false;
  // The kind of the field picks the editor. True means that a value was stored; cancelling, or a
  // kind without an editor, gives false.
  switch (FieldEditorKindOf(frame.FieldKind(field))) {
  case TFieldEditorKind::Blob:
    return EditBlob(owner, frame, row, field);
  case TFieldEditorKind::HyperLink:
    return EditHyperLink(owner, frame, row, field);
  case TFieldEditorKind::FileBlob: {
    TFileBlobEditor editor(owner, frame, row, field);
    // Store runs only after OK and while the editor still exists, because it reads the description
    // from the dialog's line edit.
    return editor.exec() == QDialog::Accepted && editor.Store();
  }
  case TFieldEditorKind::None:
    break;
  }
  return false;
}

} // namespace bravel::dbdesign::gui
