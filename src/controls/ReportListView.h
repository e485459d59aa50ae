#pragma once
// A report list: rows with check boxes selected whole, no editing, columns
// as wide as the model's header asks (Qt::SizeHintRole) each time the model
// is reset, and grid lines between its cells when asked for.

#include <QTreeView>

namespace kestrane::controls {

class ReportListView : public QTreeView {
    Q_OBJECT
public:
    explicit ReportListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // The selected row, or -1.
    int selectedRow() const;
    // Grid lines: each cell framed on its right and at its bottom.
    void setGridLines(bool on);
    bool gridLines() const { return m_gridLines; }
    static QColor gridColour() { return QColor(192, 192, 192); }

private:
    void applyColumnWidths();

    bool m_gridLines = false;
};

}  // namespace kestrane::controls
