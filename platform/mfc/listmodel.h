// The data of a report-view list: columns (title, format) and rows of
// sub-item texts. A row keeps texts by sub-item index; deleting a column
// shifts the later sub-items down, as the original control does.
#pragma once

#include <QAbstractTableModel>

#include <vector>

namespace mfc {

class ListModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int insertColumn(int index, const QString &title, int format);
    bool removeColumn(int index);
    QString columnTitle(int column) const;
    int columnFormat(int column) const;

    int insertRow(int index, const QString &text);
    void removeAllRows();
    bool setText(int row, int subItem, const QString &text);
    QString text(int row, int subItem) const;

private:
    struct Column {
        QString title;
        int format;
    };
    std::vector<Column> m_columns;
    std::vector<std::vector<QString>> m_rows;
};

} // namespace mfc
