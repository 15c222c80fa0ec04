// The HTTP, SOAP, JSON and SQL monitors of the application under test.
#include "debug/gui/DebugPanels.h"
#include "debug/gui/PanelText.h"

#include "debug/Debugger.h"
#include "debug/Messages.h"
#include "debug/MonitorRouting.h"
#include "debug/MonitorTexts.h"
#include "platform/rtl/Format.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include <filesystem>
#include <map>

#include <cstdlib>
#include <unistd.h>

namespace bravel::debug::gui {
namespace {

// The bytes are read as UTF-8, and toStdString gives UTF-8 back, so texts pass between the models
// and the widgets unchanged as long as they are valid UTF-8.
QString Q(const std::string &text) { return QString::fromStdString(text); }

QPlainTextEdit *MakeViewer(QWidget *owner, const char *name) {
  auto *editor = new QPlainTextEdit(owner);
  editor->setObjectName(name);
  editor->setReadOnly(true);
  editor->setLineWrapMode(QPlainTextEdit::NoWrap);
  editor->setFrameShape(QFrame::NoFrame);
  return editor;
}

// The one text window, shared by the HTTP and SQL monitors. It deletes itself when closed, and the
// QPointer then turns null by itself, so the next view makes a new one instead of touching a
// deleted dialog.
QPointer<QDialog> GViewer;

// Writes the lines to a fresh file of the open project's build folder (the
// system's temporary folder without one) that only its owner can read, and
// shows it read-only in a window of the environment. Never opened through
// the desktop's shell or as a page.
void ViewAsTextDocument(const char *prefix, const std::vector<std::string> &lines) {
  std::string folder;
  // The debugger and its project are both optional here. Without either the folder stays empty and
  // the temporary folder is taken below.
  if (TDebugger *debugger = DebuggerIfMade(); debugger && debugger->Project())
    folder = debugger->Project()->BuildFolder();
  std::error_code error;
  // A build folder that is named but not yet on disk counts as none. The error_code overloads
  // report a failure in the variable rather than by an exception.
  if (folder.empty() || !std::filesystem::is_directory(folder, error))
    folder = std::filesystem::temp_directory_path(error).string();
  std::string name = folder + "/" + prefix + "XXXXXX.txt";
  // The 4 is the length of ".txt", which tells mkstemps that the six X stand just before it. It
  // replaces them in place, so name holds the real path afterwards; the prefix "HTTP" gives HTTP,
  // six chosen characters and .txt. The file is created and opened in one step, with read and
  // write rights for its owner alone.
  const int fd = mkstemps(name.data(), 4);
  if (fd < 0)
    return;
  std::string text;
  for (const std::string &line : lines)
    text += line + "\n";
  // A single write may take fewer bytes than it was given, so done moves on by what was taken and
  // the next call starts there. Of 10000 bytes, a first write of 4096 leaves 5904 for the
  // following ones.
  for (size_t done = 0; done < text.size();) {
    const ssize_t written = write(fd, text.data() + done, text.size() - done);
    if (written <= 0)
      break;
    done += size_t(written);
  }
  close(fd);
  // A window that is still open is reused: its title and text are replaced below, so a second view
  // doesn't open a second window.
  if (!GViewer) {
    GViewer = new QDialog(QApplication::activeWindow());
    GViewer->setObjectName("TextViewWindow");
    GViewer->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(GViewer);
    layout->addWidget(MakeViewer(GViewer, "TextView"));
    GViewer->resize(720, 520);
  }
  GViewer->setWindowTitle(Q(name));
  // The viewer is filled from the text in memory; the file isn't read back. The lookup relies on
  // the object name given to MakeViewer above, so the two must stay the same.
  GViewer->findChild<QPlainTextEdit *>("TextView")->setPlainText(Q(text));
  GViewer->show();
  GViewer->raise();
}

QTreeWidget *MakeList(QWidget *owner, const char *name, const std::vector<std::string> &captions) {
  auto *list = new QTreeWidget(owner);
  list->setObjectName(name);
  list->setRootIsDecorated(false);
  list->setAlternatingRowColors(false);
  // Several rows can be selected at once, which the Copy command depends on: it takes the selected
  // rows, while Save takes them all.
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Every row has the same height, so Qt can measure one row instead of each of them, which
  // matters in a long trace.
  list->setUniformRowHeights(true);
  QStringList headers;
  for (const std::string &caption : captions)
    headers << Q(caption);
  list->setHeaderLabels(headers);
  return list;
}


std::vector<std::string> RowTexts(const QTreeWidgetItem &row) {
  std::vector<std::string> texts;
  // The cells come in column order, so that ListLines can hand them to MonitorRowLine beside the
  // captions.
  for (int c = 0; c < row.columnCount(); ++c)
    texts.push_back(row.text(c).toStdString());
  return texts;
}

// A viewer's text as lines.
std::vector<std::string> MemoLines(const QPlainTextEdit &memo) {
  std::vector<std::string> lines;
  const QString text = memo.toPlainText();
  // Splitting an empty string would give one empty line. The test makes an empty viewer give no
  // lines at all.
  if (!text.isEmpty())
    for (const QString &line : text.split('\n'))
      lines.push_back(line.toStdString());
  return lines;
}

QString DroppedText(int64_t dropped) { return QString::fromStdString(rtl::Format(msg::RecordsDropped, dropped)); }

// A record's row goes ahead of the row that counts the dropped records.
void AddMonitorRow(QTreeWidget &tree, QTreeWidgetItem *dropped, QTreeWidgetItem *row) {
  if (dropped)
    tree.insertTopLevelItem(tree.indexOfTopLevelItem(dropped), row);
  else
    tree.addTopLevelItem(row);
}

// The row that counts the dropped records, made at the first drop.
void ShowDroppedRow(QTreeWidget &tree, QTreeWidgetItem *&dropped, int64_t count) {
  if (!dropped)
    dropped = new QTreeWidgetItem(&tree);
  dropped->setText(0, DroppedText(count));
}

// A list's rows as lines under its captions (all, or the selected ones);
// the dropped records' row as its own text.
std::vector<std::string> ListLines(const QTreeWidget &list, const QTreeWidgetItem *dropped,
                                   const std::vector<std::string> &captions, bool selectedOnly) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.topLevelItemCount(); ++i) {
    const QTreeWidgetItem *row = list.topLevelItem(i);
    // The dropped-records row has a text in its first cell only, so it is written as it stands and
    // not paired with the captions.
    if (!selectedOnly || row->isSelected())
      lines.push_back(row == dropped ? row->text(0).toStdString() : MonitorRowLine(captions, RowTexts(*row)));
  }
  return lines;
}

// ---- HTTP ----

class THTTPPanel : public TMonitorPanel {
public:
  // Each row carries the index of its record in FRecords, and the view and dialog commands go from
  // row to record through it. Save writes all rows, Copy the selected ones. View HTTP shows every
  // record, a double click just the one under the mouse.
  THTTPPanel(int order, int group, int image, int site, const std::string &caption, const std::string &name)
      : TMonitorPanel(mkHTTP, order, group, image, site, caption, name) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FList = MakeList(this, "HTTPListView", HttpColumnCaptions());
    layout->addWidget(FList);
    AddMonitorCommands(*FList, [this] { SaveLinesWithDialog(this, Lines(false)); }, [this] { CopyLines(Lines(true)); });
    auto *view = new QAction(QStringLiteral("View HTTP"), this);
    view->setObjectName("ViewHTTP");
    connect(view, &QAction::triggered, this, [this] { ViewRecords(-1); });
    auto *dialog = new QAction(QStringLiteral("HTTP Request/Response"), this);
    dialog->setObjectName("ShowHTTPDialog");
    connect(dialog, &QAction::triggered, this, [this] { ShowDialog(); });
    FList->addAction(view);
    FList->addAction(dialog);
    connect(FList, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item, int) { ViewRecords(FList->indexOfTopLevelItem(item)); });
  }
  QWidget *GetMainControl() override { return FList; }
  std::vector<std::string> Rows() const override { return Lines(false); }

protected:
  // clear() deletes all the items, the dropped-records row among them. FDropped has to be null
  // afterwards, or AddMonitorRow would look up a deleted item. The rows' indexes start again from
  // 0 together with FRecords.
  void Reset() override {
    FList->clear();
    FRecords.clear();
    FDropped = nullptr;
  }
  void AddRecord(const std::string &head, const std::string &body, int32_t) override {
    FRecords.push_back(ParseHttpRecord(head, body));
    const std::vector<std::string> texts = HttpRowTexts(FRecords.back());
    QStringList cells;
    for (const std::string &text : texts)
      cells << Q(text);
    auto *row = new QTreeWidgetItem(cells);
    // The index of the record just stored: the first row gets 0, the second 1. FRecords only grows
    // until Reset, so an index stays valid for as long as its row exists.
    row->setData(0, Qt::UserRole, int(FRecords.size() - 1));
    AddMonitorRow(*FList, FDropped, row);
    // The newest request becomes the current row, so the list follows the traffic and ShowDialog
    // works on the latest record unless the user picks another.
    FList->setCurrentItem(row);
  }
  void ShowDropped(int64_t dropped) override { ShowDroppedRow(*FList, FDropped, dropped); }

private:
  std::vector<std::string> Lines(bool selectedOnly) const {
    return ListLines(*FList, FDropped, HttpColumnCaptions(), selectedOnly);
  }
  // A row of -1 takes all records; any other value is a position among the top-level items. The
  // dropped-records row has no record behind it and is skipped, so a double click on it leaves no
  // lines and opens nothing.
  void ViewRecords(int row) {
    std::vector<std::string> lines;
    for (int i = 0; i < FList->topLevelItemCount(); ++i) {
      const QTreeWidgetItem *item = FList->topLevelItem(i);
      if (item == FDropped || (row >= 0 && i != row))
        continue;
      for (std::string &line : HttpTextView(FRecords[size_t(item->data(0, Qt::UserRole).toInt())]))
        lines.push_back(std::move(line));
    }
    if (!lines.empty())
      ViewAsTextDocument("HTTP", lines);
  }
  // Shows the current row's record on two pages, each with its own headers first and its body
  // after them. Without a current row, or on the dropped-records row, nothing opens.
  void ShowDialog() {
    QTreeWidgetItem *row = FList->currentItem();
    if (!row || row == FDropped)
      return;
    const THttpRecord &record = FRecords[size_t(row->data(0, Qt::UserRole).toInt())];
    QDialog dialog(this);
    dialog.setObjectName("HTTPDialog");
    dialog.setWindowTitle(QStringLiteral("HTTP Request/Response"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *pages = new QTabWidget(&dialog);
    // Both directions share one header list in the record, told apart by the four-character
    // prefix. An entry "REQ_Accept: text/xml" appears on the Request page as "Accept: text/xml"
    // and is left out of the Response page.
    for (const auto &[caption, prefix, body] :
         {std::tuple{"Request", "REQ_", &record.RequestBody}, std::tuple{"Response", "RES_", &record.ResponseBody}}) {
      // The caption is a plain char pointer here, so it is made a std::string to compare its
      // characters rather than its address.
      QPlainTextEdit *memo = MakeViewer(&dialog, std::string(caption) == "Request" ? "RequestMemo" : "ResponseMemo");
      QString text;
      for (const std::string &entry : record.Headers)
        if (entry.size() >= 4 && entry.compare(0, 4, prefix) == 0)
          text += Q(entry.substr(4)) + "\n";
      text += "\n\n" + Q(*body);
      memo->setPlainText(text);
      pages->addTab(memo, QString::fromUtf8(caption));
    }
    layout->addWidget(pages);
    auto *close = new QPushButton(QStringLiteral("&Close"), &dialog);
    close->setObjectName("CloseButton");
    connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(close);
    dialog.resize(640, 480);
    // exec runs an event loop, in which CatchUp can add records and move the elements of FRecords.
    // The record reference must therefore not be used after this point; the memos already have
    // their own copies of the text.
    dialog.exec();
  }

  QTreeWidget *FList;
  std::vector<THttpRecord> FRecords;
  QTreeWidgetItem *FDropped = nullptr;
};

// ---- SOAP ----

// Reads an XML text into nodes under the parent, keeping what was read
// before a malformed part. Each element is a node; its text one more node.
// The method name: the first element whose parent is a SOAP body.
void ReadXmlTree(const std::string &text, QTreeWidgetItem *parent, std::string *method) {
  QXmlStreamReader reader(Q(text));
  // The stack of open elements, each with its node and its qualified name. The bottom entry is the
  // parent passed in, with an empty name, so back() exists even before the first element.
  std::vector<std::pair<QTreeWidgetItem *, std::string>> open{{parent, std::string()}};
  // After a malformed part the reader is at its end, so the loop stops there and the nodes made so
  // far stay in the tree.
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      const std::string name = reader.qualifiedName().toString().toStdString();
      auto *node = new QTreeWidgetItem(open.back().first, QStringList{Q(name)});
      node->setData(0, Qt::UserRole + 1, 7);
      // Only the first match counts, since a name once found is never replaced. A caller that
      // needs no name passes null, as is done for the response.
      if (method && method->empty()) {
        std::string parentName = open.back().second;
        // The parent's name is compared in capitals, so "Body" and "body" both match. The cast
        // matters because toupper is undefined for negative char values, which bytes of UTF-8 text
        // can be.
        for (char &c : parentName)
          c = char(std::toupper(static_cast<unsigned char>(c)));
        const size_t colon = parentName.rfind(':');
        // The body is known by its name without the prefix, whatever prefix the sender chose. For
        // GetPrice inside soapenv:Body, the parent becomes SOAPENV:BODY, the part after the colon
        // is BODY, and the method is GetPrice. The result is taken from name(), so a prefix on the
        // method itself is dropped too.
        if (parentName.find("SOAP-ENV:BODY") != std::string::npos ||
            (open.size() > 1 && parentName.substr(colon == std::string::npos ? 0 : colon + 1) == "BODY"))
          *method = reader.name().toString().toStdString();
      }
      open.emplace_back(node, name);
    } else if (token == QXmlStreamReader::EndElement) {
      // The bottom entry is never popped, because later nodes still need a parent.
      if (open.size() > 1)
        open.pop_back();
    } else if (token == QXmlStreamReader::Characters && !reader.isWhitespace()) {
      auto *textNode = new QTreeWidgetItem(open.back().first, QStringList{reader.text().toString().trimmed()});
      textNode->setData(0, Qt::UserRole + 1, 7);
    } else if (token == QXmlStreamReader::Comment) {
      auto *comment = new QTreeWidgetItem(open.back().first, QStringList{reader.text().toString().trimmed()});
      comment->setData(0, Qt::UserRole + 1, 2);
    }
  }
}

// The monitors that show their messages as a tree beside the text of the
// message chosen: the tree's rows, the viewer's lines for Save and Copy,
// and the dropped-records row.
class TTreeMonitorPanel : public TMonitorPanel {
public:
  // The splitter owns the tree and the viewer, and a derived panel fills both: AddRecord builds
  // the nodes, and its handler for a changed current item sets the text. Save and Copy both take
  // the viewer's text, not the tree's rows.
  TTreeMonitorPanel(uint8_t kind, int order, int group, int image, int site, const std::string &caption,
                    const std::string &name, const char *memoName)
      : TMonitorPanel(kind, order, group, image, site, caption, name) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(this);
    FTree = new QTreeWidget(split);
    FTree->setObjectName("TreeView");
    FTree->setHeaderHidden(true);
    FMemo = MakeViewer(split, memoName);
    layout->addWidget(split);
    AddMonitorCommands(*FTree, [this] { SaveLinesWithDialog(this, MemoLines(*FMemo)); },
                       [this] { CopyLines(MemoLines(*FMemo)); });
  }
  QWidget *GetMainControl() override { return FTree; }
  // Only nodes that exist are listed, whether they are expanded or not. A panel that makes child
  // nodes on demand therefore shows fewer rows until they have been opened.
  std::vector<std::string> Rows() const override {
    std::vector<std::string> rows;
    for (int i = 0; i < FTree->topLevelItemCount(); ++i)
      Lines(FTree->topLevelItem(i), 0, rows);
    return rows;
  }

protected:
  // As in the lists, clearing deletes the dropped-records row with the rest, so its pointer is
  // reset in the same step.
  void Reset() override {
    FTree->clear();
    FMemo->clear();
    FDropped = nullptr;
  }
  void ShowDropped(int64_t dropped) override { ShowDroppedRow(*FTree, FDropped, dropped); }

  QTreeWidget *FTree;
  QPlainTextEdit *FMemo;
  QTreeWidgetItem *FDropped = nullptr;

private:
  // Goes depth first, a node before its children, with two spaces for each level: a node at level
  // 2 starts after four spaces.
  static void Lines(const QTreeWidgetItem *node, int level, std::vector<std::string> &rows) {
    rows.push_back(std::string(size_t(level) * 2, ' ') + node->text(0).toStdString());
    for (int i = 0; i < node->childCount(); ++i)
      Lines(node->child(i), level + 1, rows);
  }
};

class TXMLPanel : public TTreeMonitorPanel {
public:
  TXMLPanel(int order, int group, int image, int site, const std::string &caption, const std::string &name)
      : TTreeMonitorPanel(mkSOAP, order, group, image, site, caption, name, "XMLMemo") {
    // The current item can become null, as when the tree is emptied; the loop then ends at once
    // and the viewer is left alone.
    connect(FTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node, QTreeWidgetItem *) {
      // The raw text of the message the node belongs to; a call's node
      // shows its request.
      QTreeWidgetItem *top = node;
      // Climbs until the node is a call or a direct child of one. From Envelope/Body/GetPrice
      // under Response it stops at the Response node, which holds the whole raw text of that
      // message.
      while (top && top->parent() && top->parent()->parent())
        top = top->parent();
      if (!top)
        return;
      FMemo->setPlainText(top->data(0, Qt::UserRole).toString());
      // A call's own node holds no raw text, so the text just set was empty. Its first child is
      // the Request node, because AddRecord makes that one first. The dropped-records row has no
      // children and leaves the viewer empty.
      if (!top->parent() && top->childCount() > 0)
        FMemo->setPlainText(top->child(0)->data(0, Qt::UserRole).toString());
    });
  }
protected:
  void AddRecord(const std::string &, const std::string &body, int32_t) override {
    std::string request, response, method;
    SplitSoapText(body, request, response);
    // The call is built as a loose item and joins the tree only when complete. Its handler for the
    // current item then finds the Request node and its text already in place.
    auto *root = new QTreeWidgetItem;
    root->setData(0, Qt::UserRole + 1, 6);
    auto *requestNode = new QTreeWidgetItem(root, QStringList{QStringLiteral("Request")});
    requestNode->setData(0, Qt::UserRole, Q(request));
    requestNode->setData(0, Qt::UserRole + 1, 6);
    ReadXmlTree(request, requestNode, &method);
    auto *responseNode = new QTreeWidgetItem(root, QStringList{QStringLiteral("Response")});
    responseNode->setData(0, Qt::UserRole, Q(response));
    responseNode->setData(0, Qt::UserRole + 1, 6);
    ReadXmlTree(response, responseNode, nullptr);
    // The caption waits until the request has been read, since the method name comes from there.
    // If no element sits in a SOAP body, the caption is just "SOAP: ".
    root->setText(0, Q("SOAP: " + method));
    AddMonitorRow(*FTree, FDropped, root);
    FTree->setCurrentItem(root);
  }
};

// ---- JSON ----

// A node's data: what it shows in the editor and how it expands.
struct TJsonNodeData {
  enum TKind { jkCall, jkTop, jkList, jkValue } Kind = jkValue;
  QJsonValue Value;            // jkTop, jkList: the object or array; jkValue: the value
  QString Text;                // shown in the editor ("" for nested lists)
  QJsonValue Request, Response; // jkCall
  // The texts of the two messages as sent, or the error texts from Read. Expand hands them on to
  // the Request and Response nodes.
  QString RequestText, ResponseText;
};

class TJSONPanel : public TTreeMonitorPanel {
public:
  // The tree is filled on demand: a call arrives as a single node, and each expansion makes one
  // more level through Expand. That keeps long JSON messages cheap until someone looks into them.
  TJSONPanel(int order, int group, int image, int site, const std::string &caption, const std::string &name)
      : TTreeMonitorPanel(mkJSON, order, group, image, site, caption, name, "MemoPanel") {
    connect(FTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *node) { Expand(node); });
    connect(FTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node, QTreeWidgetItem *) {
      // A nested object or array has no text of its own, so the search goes up to the nearest
      // ancestor that has one, which is the message it belongs to. The dropped-records row has no
      // data and no parent, so the viewer keeps what it shows.
      for (; node; node = node->parent())
        if (const TJsonNodeData *data = DataOf(node); data && !data->Text.isEmpty()) {
          FMemo->setPlainText(data->Text);
          return;
        }
    });
  }
protected:
  void Reset() override {
    // The nodes hold plain addresses of the entries in FData, so they must be gone before the
    // entries are freed.
    TTreeMonitorPanel::Reset();
    FData.clear();
  }
  void AddRecord(const std::string &, const std::string &body, int32_t) override {
    std::string title, request, response;
    SplitJsonText(body, title, request, response);
    TJsonNodeData data;
    data.Kind = TJsonNodeData::jkCall;
    data.RequestText = Read(request, "Request Error: %1", data.Request);
    data.ResponseText = Read(response, "Response Error: %1", data.Response);
    // The two-argument form of arg puts in both texts in one pass. With two separate calls, a "%2"
    // inside the request text would be taken for the place of the response.
    data.Text = QStringLiteral("Request  : %1\r\nResponse : %2").arg(data.RequestText, data.ResponseText);
    auto *root = NewNode(nullptr, Q("JSON: " + title), std::move(data));
    AddMonitorRow(*FTree, FDropped, root);
    // Only a tree without a current item gets one. Unlike the HTTP and SOAP monitors, this one
    // stays on the user's choice when new calls come in.
    if (FTree->topLevelItemCount() > 0 && !FTree->currentItem())
      FTree->setCurrentItem(FTree->topLevelItem(0));
  }
private:
  // The text as it was sent when it reads as an object or array; else an
  // empty object and the error text with the reader's message.
  static QString Read(const std::string &text, const QString &errorText, QJsonValue &value) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    if (error.error != QJsonParseError::NoError || document.isNull()) {
      // The empty object lets the node be expanded like any other: it gives no children, and the
      // editor shows the error text.
      value = QJsonObject();
      return errorText.arg(error.error != QJsonParseError::NoError ? error.errorString()
                                                                    : QStringLiteral("empty document"));
    }
    value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    return Q(text);
  }
  // Makes the node and stores its data in FData. Without a parent the node is loose, and the
  // caller has to add it to the tree.
  QTreeWidgetItem *NewNode(QTreeWidgetItem *parent, const QString &caption, TJsonNodeData data) {
    auto *node = parent ? new QTreeWidgetItem(parent, QStringList{caption}) : new QTreeWidgetItem(QStringList{caption});
    const bool complex = data.Kind != TJsonNodeData::jkValue;
    // Calls, messages and lists have no children yet when they are made, so the expand mark is
    // forced on; without it the user couldn't open them and Expand would never run.
    node->setChildIndicatorPolicy(complex ? QTreeWidgetItem::ShowIndicator
                                          : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // Each entry is allocated on its own, so its address stays the same when the vector grows. A
    // vector of plain structs would move them and leave the nodes with stale addresses.
    FData.push_back(std::make_unique<TJsonNodeData>(std::move(data)));
    node->setData(0, Qt::UserRole, QVariant::fromValue<quintptr>(quintptr(FData.back().get())));
    return node;
  }
  // Gives null for a node without data, such as the dropped-records row, since an unset value
  // reads as 0. Callers must test for it.
  static TJsonNodeData *DataOf(QTreeWidgetItem *node) {
    return reinterpret_cast<TJsonNodeData *>(node->data(0, Qt::UserRole).value<quintptr>());
  }
  static QString ValueText(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Bool:
      return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QJsonValue::Double:
      return QString::number(value.toDouble(), 'g', 17).length() > QString::number(value.toDouble()).length()
                 ? QString::number(value.toDouble(), 'g', 15)
                 : QString::number(value.toDouble());
    case QJsonValue::String:
      return value.toString();
    case QJsonValue::Null:
      return QStringLiteral("<#Null#>");
    case QJsonValue::Array:
    case QJsonValue::Object:
    case QJsonValue::Undefined:
      break;
    }
    // AddMember handles arrays and objects before it asks for a text, so its calls come here only
    // with an undefined value.
    return QStringLiteral("#Unknown node type#");
  }
  // A nested object or array becomes a list node that is filled when expanded. A simple value gets
  // its node at once, named by its key, with one child that shows the value: "id": 7 gives a node
  // "id" with a node "7" below it.
  void AddMember(QTreeWidgetItem *parent, const QString &name, const QJsonValue &value) {
    TJsonNodeData data;
    if (value.isArray() || value.isObject()) {
      data.Kind = TJsonNodeData::jkList;
      data.Value = value;
      NewNode(parent, name, std::move(data));
      return;
    }
    data.Value = value;
    data.Text = ValueText(value);
    // The data is copied here and not moved, because its text is used again for the child node.
    QTreeWidgetItem *node = NewNode(parent, name, data);
    // An empty string gets no child, as that would be a row without text. Null does get one, with
    // its own marker text.
    if (!(value.isString() && value.toString().isEmpty())) {
      TJsonNodeData text;
      text.Text = data.Text;
      NewNode(node, data.Text, std::move(text));
    }
  }
  void Expand(QTreeWidgetItem *node) {
    TJsonNodeData *data = DataOf(node);
    // Nodes that already have children were filled earlier, so closing and opening a node again
    // doesn't double them.
    if (!data || node->childCount() > 0)
      return;
    switch (data->Kind) {
    case TJsonNodeData::jkCall: {
      TJsonNodeData request, response;
      request.Kind = response.Kind = TJsonNodeData::jkTop;
      request.Value = data->Request;
      request.Text = data->RequestText;
      response.Value = data->Response;
      response.Text = data->ResponseText;
      NewNode(node, QStringLiteral("Request"), std::move(request));
      NewNode(node, QStringLiteral("Response"), std::move(response));
      break;
    }
    case TJsonNodeData::jkTop:
    case TJsonNodeData::jkList:
      if (data->Value.isObject()) {
        const QJsonObject object = data->Value.toObject();
        // QJsonObject keeps its members sorted by key, so they appear in that order and not in the
        // order sent.
        for (auto member = object.begin(); member != object.end(); ++member)
          AddMember(node, member.key(), member.value());
      } else {
        const QJsonArray array = data->Value.toArray();
        // Array elements have no names, so their positions from 0 serve as captions.
        for (qsizetype i = 0; i < array.size(); ++i)
          AddMember(node, QString::number(i), array.at(i));
      }
      break;
    case TJsonNodeData::jkValue:
      break;
    }
    // An empty object or array turns out to have nothing below it only now, so the expand mark is
    // taken away again.
    if (node->childCount() == 0)
      node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
  }
  std::vector<std::unique_ptr<TJsonNodeData>> FData;
};

// ---- SQL ----

class TSQLPanel : public TMonitorPanel {
public:
  // Works like the HTTP list, with the statement's lines in FEntries in place of a parsed record
  // and no dialog of its own.
  TSQLPanel(int order, int group, int image, int site, const std::string &caption, const std::string &name)
      : TMonitorPanel(mkSQL, order, group, image, site, caption, name) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FList = MakeList(this, "SQLListView", SqlColumnCaptions());
    layout->addWidget(FList);
    AddMonitorCommands(*FList, [this] { SaveLinesWithDialog(this, Lines(false)); }, [this] { CopyLines(Lines(true)); });
    auto *view = new QAction(QStringLiteral("View SQL Trace"), this);
    view->setObjectName("ViewSqlTrace");
    connect(view, &QAction::triggered, this, [this] { ViewEntries(-1); });
    FList->addAction(view);
    connect(FList, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item, int) { ViewEntries(FList->indexOfTopLevelItem(item)); });
  }
  QWidget *GetMainControl() override { return FList; }
  std::vector<std::string> Rows() const override { return Lines(false); }

protected:
  void Reset() override {
    FList->clear();
    FEntries.clear();
    FDropped = nullptr;
  }
  void AddRecord(const std::string &head, const std::string &body, int32_t flags) override {
    // The statement is taken from the body, or from the head when the body is empty. A record with
    // neither makes no row and no entry, so the row indexes still match FEntries.
    const std::string &entry = body.empty() ? head : body;
    if (entry.empty())
      return;
    FEntries.push_back(SqlEntryLines(entry));
    QStringList cells;
    for (const std::string &text : SqlRowTexts(FEntries.back()))
      cells << Q(text);
    auto *row = new QTreeWidgetItem(cells);
    row->setData(0, Qt::UserRole, int(FEntries.size() - 1));
    // Image 1 for the environment's own connections, 0 for the application's.
    row->setData(0, Qt::UserRole + 1, flags != 0 ? 1 : 0);
    AddMonitorRow(*FList, FDropped, row);
  }
  void ShowDropped(int64_t dropped) override { ShowDroppedRow(*FList, FDropped, dropped); }

private:
  std::vector<std::string> Lines(bool selectedOnly) const {
    return ListLines(*FList, FDropped, SqlColumnCaptions(), selectedOnly);
  }
  // A row of -1 joins all entries in list order; otherwise only the entry at that position is
  // shown.
  void ViewEntries(int row) {
    std::vector<std::string> lines;
    for (int i = 0; i < FList->topLevelItemCount(); ++i) {
      const QTreeWidgetItem *item = FList->topLevelItem(i);
      if (item == FDropped || (row >= 0 && i != row))
        continue;
      for (const std::string &line : FEntries[size_t(item->data(0, Qt::UserRole).toInt())])
        lines.push_back(line);
    }
    if (!lines.empty())
      ViewAsTextDocument("SQL", lines);
  }

  QTreeWidget *FList;
  std::vector<std::vector<std::string>> FEntries;
  QTreeWidgetItem *FDropped = nullptr;
};

} // namespace

// ---- The shared part ----

TMonitorPanel::TMonitorPanel(uint8_t kind, int order, int group, int image, int site, const std::string &caption,
                             const std::string &name)
    : TBRPanel(nullptr, order, group, image, site, caption, name), FKind(kind) {
  // Without a debugger there is no model to listen to, and the panel stays empty.
  if (TMonitorModel *model = Model())
    model->SetListener([panel = QPointer<TMonitorPanel>(this)] {
      // The records that come in one event-loop turn are shown together.
      if (!panel || panel->FPending)
        return;
      panel->FPending = true;
      QTimer::singleShot(0, panel, [panel] {
        if (panel)
          panel->CatchUp();
      });
    });
}

// Takes the listener off the model, so that the model doesn't go on calling for a panel that is
// gone.
TMonitorPanel::~TMonitorPanel() {
  if (TMonitorModel *model = Model())
    model->SetListener({});
}

void TMonitorPanel::AddMonitorCommands(QAbstractItemView &list, std::function<void()> save,
                                       std::function<void()> copy) {
  AddListCommands(list, std::move(save), std::move(copy), [this] {
    // Only the model is cleared here. The rows go when CatchUp next sees a new generation, so the
    // tree and the model are never emptied separately.
    if (TMonitorModel *model = Model())
      model->Clear();
  }, [] {});
}

// Looked up at each use instead of being kept, so a panel made before the debugger can still find
// its model later. Callers must handle null.
TMonitorModel *TMonitorPanel::Model() const {
  TDebugger *debugger = DebuggerIfMade();
  return debugger ? &debugger->Monitors().Monitor(TMonitorKind(FKind)) : nullptr;
}

void TMonitorPanel::CatchUp() {
  // Cleared first, so that a record arriving while the rows are being added can ask for another
  // turn.
  FPending = false;
  TMonitorModel *model = Model();
  if (!model)
    return;
  // A changed generation means that the rows shown no longer belong to the model's records.
  // Everything is thrown away and read again from record 0.
  if (model->Generation() != FGeneration) {
    FGeneration = model->Generation();
    FShown = 0;
    Reset();
  }
  // Shows at most BatchSize records in one turn. If that were 100, then 250 records would take
  // three turns, ending at 100, 200 and 250.
  const int end = std::min(model->Count(), FShown + BatchSize);
  for (; FShown < end; ++FShown) {
    const TMonitorRecord &record = model->Record(FShown);
    AddRecord(record.Head, record.Body, record.Flags);
  }
  // The count of dropped records appears only after the last record is shown, not between two
  // batches.
  if (FShown >= model->Count() && model->Dropped() > 0)
    ShowDropped(model->Dropped());
  // More than a batch: the rest in the next turns, so that the window
  // stays responsive.
  if (FShown < model->Count() && !FPending) {
    FPending = true;
    QTimer::singleShot(0, this, [this] { CatchUp(); });
  }
}

// The window's title comes first, then its text line by line. The text ends with a line break, so
// a view of two lines gives the title, both lines and one empty row. A closed or hidden window
// gives no rows.
std::vector<std::string> TextViewerRows() {
  if (!GViewer || !GViewer->isVisible())
    return {};
  std::vector<std::string> rows{GViewer->windowTitle().toStdString()};
  for (const QString &line : GViewer->findChild<QPlainTextEdit *>("TextView")->toPlainText().split('\n'))
    rows.push_back(line.toStdString());
  return rows;
}

// The name chooses the class. Every name other than the three tested gives the SQL monitor, so a
// new monitor needs its own test ahead of the last line.
shell::TBRPanel *MakeMonitorPanel(const std::string &name, int order, int group, int image, int site,
                                  const std::string &caption) {
  if (name == "HTTPMonitor")
    return new THTTPPanel(order, group, image, site, caption, name);
  if (name == "XMLMonitor")
    return new TXMLPanel(order, group, image, site, caption, name);
  if (name == "JSONMonitor")
    return new TJSONPanel(order, group, image, site, caption, name);
  return new TSQLPanel(order, group, image, site, caption, name);
}

} // namespace bravel::debug::gui
