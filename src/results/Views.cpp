// The category views: hiding every view, the view opener, "Refresh", the
// select toggle, "Ignore Items", "Remove Checked Items", the shared buttons
// of the views with a view number, and the blink timers.

#include <exception>
#include <optional>

#include "platform/FileSystem.h"
#include "platform/RegFile.h"
#include "results/Backups.h"
#include "results/MainWindowModel.h"

namespace kestrane {

namespace {

constexpr std::array<std::string_view, 4> kSharedButtons{"OBhis1", "obhis2", "OBhis3", "OBhis4"};

}  // namespace

// Empties the shown set and turns every badge off, stopping its blinking. Callers then add back
// what should be visible.
void MainWindowModel::hideAllViews() {
    m_shown.clear();
    for (auto& b : m_badges) {
        b.visible = false;
        b.blinking = false;
    }
}

void MainWindowModel::showPanel(std::initializer_list<std::string_view> controls) {
    hideAllViews();
    for (auto control : controls)
        m_shown.emplace(control);
}

// Ticks every badge whose timer name matches, so several badges can share one timer.
void MainWindowModel::timerTick(std::string_view timer) {
    for (auto& b : m_badges)
        if (b.timer == timer) b.tick();
}

// The scan frame: the list emptied and given its columns, the progress bar
// at 0 before and after, and the category's count left in the last count.
void MainWindowModel::runScan(const Category& c) {
    ResultList& l = listOf(c);
    m_ctx.setProgress(0);
    l.clear();
    l.setColumns(c.columns);
    {
        // The FileAction exists only for the duration of scanAction, in its own scope. Without a
        // file system none is created.
        std::optional<files::FileAction> action;
        if (m_ctx.files) action.emplace(*m_ctx.files);
        c.scanAction(m_ctx, l);
    }
    // Read after the scan so that it reflects the rows the scan left.
    m_lastCount = count(c);
    m_ctx.setProgress(0);
}

// Runs repairs so that registry removals can be undone. Without an undo writer, or when a journal
// is already running (a nested call), repairs run directly and any outer journal records them.
// Otherwise an exception is held back, so the journal is always stopped and its removals handled
// before the exception is rethrown.
void MainWindowModel::undoable(const std::function<void()>& repairs) {
    if (!m_ctx.undo || m_ctx.store.journaling()) {
        repairs();
        return;
    }
    m_ctx.store.startJournal();
    std::exception_ptr failure;
    try {
        repairs();
    } catch (...) {
        failure = std::current_exception();
    }
    std::vector<reg::Removal> removed = m_ctx.store.stopJournal();
    // An empty journal writes no file, so repairs that removed nothing leave m_lastUndo unchanged.
    if (!removed.empty()) {
        const std::string file = reg::undoFile(std::move(removed));
        auto written = m_ctx.undo->write(file);
        if (written) {
            m_lastUndo = written.value();
            m_frontend.undoWritten(m_lastUndo);
        } else {
            // Nothing is saved that could not be undone: the registry is read
            // again as it is on disk (or, held in memory only, given back what
            // was taken).
            if (!m_ctx.store.reload()) (void)reg::importRegistry(m_ctx.store, file, "undo");
            m_frontend.showError("The undo file could not be written: " + written.error().message +
                                 ". The registry was left as it was.");
        }
    }
    // Rethrown only after the journal is closed and its undo written or rolled back, so a repair
    // that fails part way still leaves an undo file for what it removed first.
    if (failure) std::rethrow_exception(failure);
}

// The FileAction is scoped inside the journal, around the repair only. m_lastCount is read after
// the journal has finished.
void MainWindowModel::runRepair(const Category& c) {
    undoable([&] {
        std::optional<files::FileAction> action;
        if (m_ctx.files) action.emplace(*m_ctx.files);
        c.repairAction(m_ctx, listOf(c));
    });
    m_lastCount = count(c);
    m_ctx.setProgress(0);
}

// Shared-button categories set m_activeView so that the OBhis buttons find them; other categories
// show their own non-empty button names. A scan runs only when its name is not yet marked scanned,
// so categories sharing a scan name share one result. Badge 0 then gets the count with false as
// its third argument, and the summary row receives the same number.
void MainWindowModel::openView(const Category& c) {
    guarded([&] {
        hideAllViews();
        if (c.usesSharedButtons()) {
            m_activeView = c.viewNumber;
            for (auto button : kSharedButtons)
                m_shown.emplace(button);
            // The privacy views restore the caption their view last left.
            if (c.isPrivacyView())
                m_selectCaptions["OBhis1"] = allSelected(c.viewNumber) ? kUnselectAll : kSelectAll;
        } else {
            for (const auto& button : c.buttons)
                if (!button.empty()) m_shown.emplace(button);
        }
        m_shown.emplace(c.list);
        m_shown.emplace("OBhelp");
        setStatus(c.openerStatus.before);
        // Lets the front end show the "before" status ahead of a scan that may take long.
        m_frontend.processMessages();
        if (!scanned(c.scan)) {
            runScan(c);
            // The flag is set only after runScan returns, so a scan that throws is retried the
            // next time the view opens.
            m_scanned[c.scan] = true;
        }
        int n = count(c);
        m_badges[0].setCount(c.family, n, false);
        m_badges[0].visible = true;
        setStatus(c.openerStatus.after);
        setSummaryCount(c, std::to_string(n));
    });
}

// Clearing the flag forces openView to scan again.
void MainWindowModel::refreshView(const Category& c) {
    m_scanned[c.scan] = false;
    openView(c);
}

// The caption holds the state: anything other than kUnselectAll means "check all". For example,
// kSelectAll checks every row and becomes kUnselectAll. The return value tells whether the rows
// are now checked.
bool MainWindowModel::selectToggle(ResultList& l, std::string& caption) {
    bool check = caption != kUnselectAll;
    for (auto& row : l.rows())
        row.checked = check;
    caption = check ? kUnselectAll : kSelectAll;
    return check;
}

// Shared-button categories use OBhis1 and remember, per view number, whether all rows are
// selected; openView uses this to restore OBhis1's caption on privacy views. Other categories use
// their first button.
void MainWindowModel::toggleSelect(const Category& c) {
    if (!c.hasSelectToggle)
        return;
    std::string button = c.usesSharedButtons() ? "OBhis1" : c.buttons[0];
    std::string caption = buttonCaption(button);
    bool all = selectToggle(listOf(c), caption);
    m_selectCaptions[button] = caption;
    if (c.usesSharedButtons()) m_allSelected[static_cast<std::size_t>(c.viewNumber)] = all;
}

// Needs an ignore code, a selected row in range and an ignore writer; otherwise nothing happens.
// The row is copied before the write, and the ignore record is made from its caption and third
// subitem.
void MainWindowModel::ignoreItems(const Category& c, std::optional<int> selectedRow) {
    ResultList& list = listOf(c);
    if (c.ignoreCode.empty() || !selectedRow || *selectedRow < 0 ||
        static_cast<std::size_t>(*selectedRow) >= list.count() || !m_ctx.ignore)
        return;
    const ResultRow row = list.rows()[static_cast<std::size_t>(*selectedRow)];
    Status written = m_ctx.ignore(c.ignoreCode, row.caption, row.subitem(2));
    if (!written) {
        m_frontend.showError(written.error().message);  // the row stays
        return;
    }
    // Erased only after the ignore record was written, so a failed write keeps the row.
    list.rows().erase(list.rows().begin() + *selectedRow);
}

// Categories without a repair action do nothing. RowsLeft categories report the rows left on badge
// 0 and in the summary. Others change the badge only when the list is empty, yet always write "0"
// to the summary row. Badge 0 is shown in every case.
void MainWindowModel::removeChecked(const Category& c) {
    if (!c.repairAction) return;
    guarded([&] {
        setStatus(c.removeStatus.before);
        m_frontend.processMessages();
        runRepair(c);
        int n = count(c);
        Badge& badge = m_badges[0];
        if (c.removeReport == RemoveReport::RowsLeft) {
            badge.setCount(BadgeFamily::Registry, n, true);
        } else if (n == 0) {
            // Recentlist keeps its family; every other family, Privacy included, is shown as
            // Registry.
            badge.setCount(c.family == BadgeFamily::Recentlist ? BadgeFamily::Recentlist : BadgeFamily::Registry, 0,
                           true);
        }
        badge.visible = true;
        setStatus(c.removeStatus.after);
        setSummaryCount(c, c.removeReport == RemoveReport::RowsLeft ? std::to_string(n) : "0");
    });
}

// The OBhis buttons act on the view last opened through openView. When categoryOfView finds no
// category, nothing happens.
void MainWindowModel::OBhis1Click() {
    if (const Category* c = categoryOfView(m_activeView)) toggleSelect(*c);
}

void MainWindowModel::OBhis3Click() {
    if (const Category* c = categoryOfView(m_activeView)) removeChecked(*c);
}

void MainWindowModel::OBhis4Click() {
    if (const Category* c = categoryOfView(m_activeView)) refreshView(*c);
}

}  // namespace kestrane
