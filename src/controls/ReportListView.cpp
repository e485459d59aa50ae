/*
 * Sets up a QTreeView as a flat, single-selection, read-only list and keeps its column widths in
 * step with the model. SetModel connects modelReset to applyColumnWidths, which takes each width
 * from the model's horizontal header size hint. SetGridLines swaps the item delegate between a
 * plain one and GridDelegate, which paints a cell and then its right and bottom edges in
 * gridColour.
 */
#include "controls/ReportListView.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace kestrane::controls {

namespace {

// Paints each cell as usual, then the grid lines at its right and bottom.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        // Saving and restoring the painter keeps the grid pen from reaching whatever is painted
        // next with the same painter.
        painter->save();
        painter->setPen(ReportListView::gridColour());
        const QRect r = option.rect;
        // Only the right and bottom edges are drawn; the neighbouring cells' lines make up the
        // left and top, so no line is painted twice.
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }
};

}  // namespace

ReportListView::ReportListView(QWidget* parent) : QTreeView(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    // The last column is not stretched, so the widths set by applyColumnWidths are kept as given.
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    setStyleSheet(QStringLiteral("QTreeView { background: white; border: 1px solid #8fa3bf; }"
                                 "QTreeView::item { height: 18px; }"
                                 "QTreeView::item:selected { background: #316ac5; color: white; }"));
}

void ReportListView::setModel(QAbstractItemModel* model) {
    // Drops every connection from the old model to this view, including modelReset, so a replaced
    // model no longer resizes the columns.
    if (this->model()) disconnect(this->model(), nullptr, this, nullptr);
    QTreeView::setModel(model);
    // A null model skips the width pass, which reads model().
    if (!model) return;
    connect(model, &QAbstractItemModel::modelReset, this, &ReportListView::applyColumnWidths);
    applyColumnWidths();
}

void ReportListView::setGridLines(bool on) {
    // When nothing changes, this returns early so the current delegate is not replaced.
    if (on == m_gridLines) return;
    m_gridLines = on;
    // The delegates belong to the view; the one replaced goes with it.
    setItemDelegate(on ? new GridDelegate(this) : new QStyledItemDelegate(this));
    viewport()->update();
}

int ReportListView::selectedRow() const {
    const auto rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    // With single selection at most one row is selected. No selection model or an empty selection
    // gives -1.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ReportListView::applyColumnWidths() {
    for (int i = 0; i < model()->columnCount(); ++i) {
        QSize hint = model()->headerData(i, Qt::Horizontal, Qt::SizeHintRole).toSize();
        // A header that gives no size hint converts to an invalid size with a negative width, so
        // that column keeps its current width.
        if (hint.width() > 0) header()->resizeSection(i, hint.width());
    }
}

}  // namespace kestrane::controls
