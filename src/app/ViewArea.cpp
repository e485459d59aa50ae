/*
 * Stacks one report list view per result list of the main window model, plus any panels added, all
 * filling the same rectangle; render shows or hides each one. addList pairs each view with a
 * ResultListModel, keyed by the list's name, and render passes that name to the model's shown
 * check; panels are matched by object name instead. Summary lists also forward row changes and
 * double-clicks as summarySelected and summaryActivated.
 */
#include "app/ViewArea.h"

#include "app/ResultListModel.h"
#include "controls/ReportListView.h"

namespace kestrane::app {

ViewArea::ViewArea(MainWindowModel& model, QWidget* parent) : QWidget(parent) {
    addList(model.lvall(), Kind::Summary);
    addList(model.lvapply(), Kind::Summary);
    for (const auto& c : model.categories())
        if (ResultList* l = model.list(c.list)) addList(*l, Kind::Category);
    addList(model.LVbackup(), Kind::Plain);
}

void ViewArea::addList(ResultList& list, Kind kind) {
    const bool summary = kind == Kind::Summary;
    const QString name = QString::fromStdString(list.name());
    auto* view = new controls::ReportListView(this);
    view->setObjectName(name);
    auto* itemModel = new ResultListModel(list,
                                          summary                ? ResultListModel::Look::Summary
                                          : kind == Kind::Plain ? ResultListModel::Look::Plain
                                                                 : ResultListModel::Look::Category,
                                          view);
    view->setModel(itemModel);
    view->setGridLines(kind == Kind::Plain);  // the backups list, the one plain list, has grid lines
    view->setGeometry(rect());
    view->hide();
    if (summary) {
        // Only the list named "lvall" maps to Computer; the other summary list maps to
        // Applications.
        const SummaryMode mode = list.name() == "lvall" ? SummaryMode::Computer : SummaryMode::Applications;
        connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, mode](const QModelIndex& current) { emit summarySelected(mode, current.row()); });
        connect(view, &QAbstractItemView::doubleClicked, this,
                [this, mode](const QModelIndex& index) { emit summaryActivated(mode, index.row()); });
    }
    // If two lists share a name, emplace keeps the first entry, and the later view stays an
    // untracked hidden child.
    m_lists.emplace(name, View{view, itemModel});
}

void ViewArea::addPanel(QWidget* panel) {
    panel->setParent(this);
    panel->setGeometry(rect());
    panel->hide();
    m_panels.push_back(panel);
}

void ViewArea::resizeEvent(QResizeEvent*) {
    for (auto& [name, v] : m_lists)
        v.view->setGeometry(rect());
    for (QWidget* panel : m_panels)
        panel->setGeometry(rect());
}

controls::ReportListView* ViewArea::listView(const QString& name) const {
    auto it = m_lists.find(name);
    return it == m_lists.end() ? nullptr : it->second.view;
}

void ViewArea::render(const MainWindowModel& model) {
    // A hidden list catches up when it is shown again.
    for (auto& [name, v] : m_lists) {
        const bool shown = model.shown(name.toStdString());
        // Only shown lists sync, so hidden models are not reset for nothing.
        if (shown) v.model->sync();
        v.view->setVisible(shown);
    }
    for (QWidget* panel : m_panels)
        panel->setVisible(model.shown(panel->objectName().toStdString()));
}

}  // namespace kestrane::app
