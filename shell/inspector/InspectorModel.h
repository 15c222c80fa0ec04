// The object inspector's grid on Qt: the item model over the rows (name
// and value columns) and the delegate that edits a value in place (a
// drop-down for value lists, a line with an ellipsis for dialogs).
#pragma once

#include <functional>
#include <string>

#include <QAbstractItemModel>
#include <QStyledItemDelegate>

#include "shell/inspector/InspectorRows.h"

namespace bravel::shell::inspector {

// The rows as a two-column tree. Owns nothing but its view of the rows;
// the rows belong to the panel. Main thread.
class TInspectorModel : public QAbstractItemModel {
public:
  explicit TInspectorModel(TInspectorRows &rows, QObject *parent = nullptr);

  // The rows were built again.
  void Reload();
  // Reads the values again; only rows whose text changed are repainted.
  void RefreshValues();
  TInspectorRow *RowOf(const QModelIndex &index) const;
  QModelIndex IndexOf(const TInspectorRow *row, int column = 0) const;
  // An edit that failed: the message (the inspector shows it).
  std::function<void(const std::string &message)> OnError;

  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // Writes a text into a row, reporting a failure through OnError; true
  // when written.
  bool WriteText(TInspectorRow &row, const std::string &text);
  // Runs a row's dialog, reporting a failure through OnError.
  bool RunEditor(TInspectorRow &row);

private:
  TInspectorRows &FRows;
};

// Edits the value column in place. Main thread.
class TInspectorDelegate : public QStyledItemDelegate {
public:
  TInspectorDelegate(TInspectorModel &model, QObject *parent = nullptr);
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
  void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const override;
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
  TInspectorModel &FModel;
};

} // namespace bravel::shell::inspector
