/*
 * Adapts a ResultList to Qt's table model, caching its shape (each column's caption and width) and
 * its row count. rowCount and columnCount report the cache, while data reads rows from the list
 * itself. sync compares the cache with the list and either resets the model or signals that every
 * cell changed. The Look given at construction decides whether there are checkboxes (for every
 * look but Plain) and the Summary styling of columns 1 and 2.
 */
#include "app/ResultListModel.h"
#include "app/QtText.h"


#include <QBrush>
#include <QFont>
#include <QSize>

namespace kestrane::app {

namespace {


}  // namespace

ResultListModel::ResultListModel(ResultList& list, Look look, QObject* parent)
    : QAbstractTableModel(parent), m_list(list), m_look(look), m_shape(shape()),
      m_rows(static_cast<int>(list.count())) {}

// Caption and width are joined, e.g. "Name/120", so a changed width alone also counts as a new
// shape and forces a reset.
QStringList ResultListModel::shape() const {
    QStringList out;
    for (const auto& c : m_list.columns())
        out << qt(c.caption) + QLatin1Char('/') + QString::number(c.width);
    return out;
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_shape.size());
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    // Checked against the live list, not m_rows, because the list can shrink before the next sync;
    // rows past its end then read as empty.
    if (!index.isValid() || index.row() >= static_cast<int>(m_list.count())) return {};
    const ResultRow& row = m_list.rows()[static_cast<std::size_t>(index.row())];
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // Column 0 shows the row caption; column n shows subitem n−1, so column 2 reads subitem 1.
        return col == 0 ? qt(row.caption) : qt(row.subitem(static_cast<std::size_t>(col - 1)));
    case Qt::CheckStateRole:
        if (col == 0 && m_look != Look::Plain) return row.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
        if (m_look == Look::Summary && col == 1) return QBrush(QColor(255, 0, 0));
        if (m_look == Look::Summary && col == 2) return QBrush(QColor(0, 0, 0));
        return {};
    case Qt::FontRole:
        if (m_look == Look::Summary && col == 1) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (m_look == Look::Summary && col == 1) return QVariant::fromValue(Qt::AlignCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The header of the columns shown: the list may have new ones before the next sync.
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(m_shape.size()) ||
        section >= static_cast<int>(m_list.columns().size()))
        return {};
    const Column& c = m_list.columns()[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole) return qt(c.caption);
    if (role == Qt::SizeHintRole) return QSize(c.width, 20);
    if (role == Qt::TextAlignmentRole && m_look == Look::Summary && section == 1)
        return QVariant::fromValue(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags ResultListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0 && m_look != Look::Plain) f |= Qt::ItemIsUserCheckable;
    return f;
}

bool ResultListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || m_look == Look::Plain || index.column() != 0 ||
        index.row() >= static_cast<int>(m_list.count()))
        return false;
    // The check is stored in the list's own row. Any value other than Qt::Checked, including
    // partially checked, clears it.
    m_list.rows()[static_cast<std::size_t>(index.row())].checked = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

void ResultListModel::sync() {
    QStringList now = shape();
    const int rows = static_cast<int>(m_list.count());
    // Views learn of new columns or a new row count only through a reset. With an unchanged shape
    // it is enough to repaint the cells.
    if (now != m_shape || rows != m_rows) {
        beginResetModel();
        m_shape = now;
        m_rows = rows;
        endResetModel();
        return;
    }
    // With no rows there is no valid range, and index(rows − 1, …) would be invalid, so nothing is
    // emitted.
    if (rows > 0) emit dataChanged(index(0, 0), index(rows - 1, static_cast<int>(m_shape.size()) - 1));
}

}  // namespace kestrane::app
