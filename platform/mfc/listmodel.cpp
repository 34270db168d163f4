/*
 * Holds a report list's column titles and formats and its rows of sub-item texts. Views hear of
 * structural changes at once through the begin and end calls. Text changes are gathered into a
 * span from the first to the last changed row and told as one dataChanged on the next turn of the
 * event loop.
 */
#include "mfc/listmodel.h"

#include "win32/winuser.h"

namespace mfc {

namespace {
Qt::Alignment alignmentOf(int format)
{
    // Only the justification bits count; any other value, 0 included, aligns left.
    switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
} // namespace

int ListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole)
        return text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        // The first column is always drawn left-aligned.
        const int format = index.column() == 0 ? LVCFMT_LEFT : columnFormat(index.column());
        return QVariant::fromValue(alignmentOf(format));
    }
    return QVariant();
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_columns[static_cast<size_t>(section)].title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignmentOf(columnFormat(section)));
    return QVariant();
}

int ListModel::insertColumn(int index, const QString &title, int format)
{
    if (index < 0)
        return -1;
    // An index past the end appends; inserting at 9 into 3 columns inserts at 3.
    index = std::min(index, columnCount());
    beginInsertColumns(QModelIndex(), index, index);
    m_columns.insert(m_columns.begin() + index, Column{title, format});
    // Rows are filled only as far as their texts go. Only a row that already holds a text at or
    // after the new column gets an empty cell there, which shifts its later texts right along with
    // the columns.
    for (auto &row : m_rows) {
        if (static_cast<int>(row.size()) > index)
            row.insert(row.begin() + index, QString());
    }
    endInsertColumns();
    return index;
}

bool ListModel::removeColumn(int index)
{
    if (index < 0 || index >= columnCount())
        return false;
    beginRemoveColumns(QModelIndex(), index, index);
    m_columns.erase(m_columns.begin() + index);
    for (auto &row : m_rows) {
        if (static_cast<int>(row.size()) > index)
            row.erase(row.begin() + index);
    }
    endRemoveColumns();
    return true;
}

QString ListModel::columnTitle(int column) const
{
    return column >= 0 && column < columnCount() ? m_columns[static_cast<size_t>(column)].title : QString();
}

int ListModel::columnFormat(int column) const
{
    return column >= 0 && column < columnCount() ? m_columns[static_cast<size_t>(column)].format : 0;
}

int ListModel::insertRow(int index, const QString &text)
{
    if (index < 0)
        return -1;
    index = std::min(index, rowCount());
    beginInsertRows(QModelIndex(), index, index);
    // A new row holds only its first text; setText adds the other sub-items.
    m_rows.insert(m_rows.begin() + index, std::vector<QString>{text});
    // Changed rows below the new one have moved down.
    if (m_changedFirst >= index)
        ++m_changedFirst;
    if (m_changedLast >= index)
        ++m_changedLast;
    endInsertRows();
    return index;
}

void ListModel::removeAllRows()
{
    beginResetModel();
    // A reset rather than a row removal; the pending change span is dropped because none of its
    // rows remain.
    m_rows.clear();
    m_changedFirst = m_changedLast = -1;
    endResetModel();
}

bool ListModel::setText(int row, int subItem, const QString &text)
{
    if (row < 0 || row >= rowCount() || subItem < 0)
        return false;
    auto &cells = m_rows[static_cast<size_t>(row)];
    // A sub-item beyond the columns is still stored, growing the row, but only a sub-item within
    // the columns is reported to the views.
    if (static_cast<int>(cells.size()) <= subItem)
        cells.resize(static_cast<size_t>(subItem) + 1);
    cells[static_cast<size_t>(subItem)] = text;
    if (subItem < columnCount())
        noteChangedRow(row);
    return true;
}

void ListModel::noteChangedRow(int row)
{
    // At most one tellChangedRows is queued at a time; changes made before it runs only widen the
    // span.
    if (!m_tellQueued) {
        m_tellQueued = true;
        QMetaObject::invokeMethod(
            this, [this] { tellChangedRows(); }, Qt::QueuedConnection);
    }
    m_changedFirst = m_changedFirst < 0 ? row : std::min(m_changedFirst, row);
    m_changedLast = std::max(m_changedLast, row);
}

void ListModel::tellChangedRows()
{
    m_tellQueued = false;
    const int first = m_changedFirst;
    // The span is clipped to the rows that exist now.
    const int last = std::min(m_changedLast, rowCount() - 1);
    m_changedFirst = m_changedLast = -1;
    if (first < 0 || first > last || columnCount() == 0)
        return;
    // For example, changes on rows 2 and 5 give one dataChanged for rows 2 to 5 across every
    // column, untouched rows 3 and 4 included.
    emit dataChanged(index(first, 0), index(last, columnCount() - 1), {Qt::DisplayRole});
}

QString ListModel::text(int row, int subItem) const
{
    if (row < 0 || row >= rowCount() || subItem < 0)
        return QString();
    const auto &cells = m_rows[static_cast<size_t>(row)];
    return subItem < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(subItem)] : QString();
}

} // namespace mfc
