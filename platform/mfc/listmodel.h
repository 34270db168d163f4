// The data of a report-view list: columns (title, format) and rows of
// sub-item texts. A row keeps texts by sub-item index; deleting a column
// shifts the later sub-items down, as the original control does.
//
// Text changes are told to the views (and, through them, to assistive
// technology) once the event loop runs again, as one change of the rows
// they touched: a download sets six texts of every row it inserts, and a
// notification for each cell would keep the window busy answering them.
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
    void noteChangedRow(int row);
    void tellChangedRows();

    struct Column {
        QString title;
        int format;
    };
    std::vector<Column> m_columns;
    std::vector<std::vector<QString>> m_rows;
    // Rows whose texts changed since the views were last told; -1 for none.
    int m_changedFirst = -1;
    int m_changedLast = -1;
    bool m_tellQueued = false;
};

} // namespace mfc
