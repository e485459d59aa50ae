// The two summary lists: their rows, their counts and totals, the summary
// badges, the summary refresh and the summary's buttons and double-clicks.

#include <charconv>

#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"
#include "platform/Wow64.h"
#include "results/MainWindowModel.h"
#include "results/SummaryRows.h"

namespace kestrane {

namespace {

constexpr std::array<std::string_view, 4> kSummaryButtons{"OBall1", "OBall2", "OBall3", "OBall4"};

}  // namespace

// Fills lvall from kComputerRows and lvapply from the category table. Row 0 (kBackupRow) gets a
// single empty subitem and is checked only when the "autobackup" setting is exactly "1". Every
// other computer row starts with count "0" and its Category column text, checked as checkedAtStart
// says. lvapply gets a row only for Recentlist categories whose presence probe succeeds, in table
// order, so its row indices follow that filtered order.
void MainWindowModel::buildSummaryLists() {
    for (std::size_t row = 0; row < kComputerRows.size(); ++row) {
        const auto& r = kComputerRows[row];
        if (row == kBackupRow)
            m_lvall.add(std::string(r.caption), {""}, setting("autobackup") == "1");
        else
            m_lvall.add(std::string(r.caption), {"0", std::string(r.category)}, r.checkedAtStart);
    }
    for (const auto& c : m_categories)
        if (c.family == BadgeFamily::Recentlist && applicationFound(c.presence))
            m_lvapply.add(c.summaryRow, {"0", std::string(kApplicationsColumn)});
}

// Reports whether an application's presence probe finds it. Always is true. AppDataFolder needs a
// file system, a folder table and a non-empty appData, and then tests appData + path, for example
// appData + "\\Macromedia\\Flash Player". Key falls through to the registry lookup below, under
// the probe's root.
bool MainWindowModel::applicationFound(const Presence& where) const {
    switch (where.probe) {
    case Presence::Probe::Always:
        return true;
    case Presence::Probe::AppDataFolder:
        if (!m_ctx.files || !m_ctx.folders || m_ctx.folders->appData.empty())
            return false;
        return m_ctx.files->folderExists(m_ctx.folders->appData + where.path);
    case Presence::Probe::Key:
        break;
    }
    // Each lookup uses a fresh TRegistry on the context's store. The key counts only if openKey
    // succeeds with false as its second argument and keyExists also reports it.
    auto found = [&](std::string_view path) {
        reg::TRegistry r(m_ctx.store);
        r.setRootKey(where.root);
        return r.openKey(path, false) && r.keyExists(path);
    };
    if (found(where.path))
        return true;
    // A 32-bit program's machine-wide key is in the 32-bit view of a 64-bit prefix.
    if (where.root != reg::Root::LocalMachine || !m_ctx.wow64)
        return false;
    // When wow64KeyPath yields no path the probe fails. The 32-bit path is also refused when
    // reachesThroughLink reports that it is reached through a link.
    auto path32 = reg::wow64KeyPath(where.path);
    return path32 && !reg::reachesThroughLink(m_ctx.store, where.root, *path32) && found(*path32);
}

// Writes the count text into the row's first subitem, creating that subitem when the row has none.
// The row index must already be valid.
void MainWindowModel::setRowCount(ResultList& summary, std::size_t row, std::string text) {
    auto& subitems = summary.rows()[row].subitems;
    if (subitems.empty()) subitems.resize(1);
    subitems[0] = std::move(text);
}

// Recentlist rows live in lvapply and every other family in lvall. Only the first row whose
// caption equals the category's summaryRow is updated; when no row matches, nothing changes.
void MainWindowModel::setSummaryCount(const Category& c, std::string text) {
    ResultList& summary = c.family == BadgeFamily::Recentlist ? m_lvapply : m_lvall;
    for (std::size_t row = 0; row < summary.count(); ++row)
        if (summary.rows()[row].caption == c.summaryRow) {
            setRowCount(summary, row, std::move(text));
            return;
        }
}

// from_chars leaves n at 0 on empty, non-numeric or overflowing text, such as row 0's "", so such
// rows add nothing to a total. Text like "12 items" reads as 12.
int MainWindowModel::rowCount(const ResultList& summary, std::size_t row) const {
    const std::string& text = summary.rows()[row].subitem(0);
    int n = 0;
    std::from_chars(text.data(), text.data() + text.size(), n);
    return n;
}

// The counts of the computer rows whose category is of the family.
int MainWindowModel::computerTotal(BadgeFamily family) const {
    int total = 0;
    // Starts at row 1 so the backup row is never counted. Rows with no category, or with a
    // category of another family, are skipped.
    for (std::size_t row = 1; row < m_lvall.count(); ++row)
        if (const Category* c = categoryOfRow(SummaryMode::Computer, static_cast<int>(row)); c && c->family == family)
            total += rowCount(m_lvall, row);
    return total;
}

int MainWindowModel::registryErrors() const { return computerTotal(BadgeFamily::Registry); }

int MainWindowModel::privacyThreats() const { return computerTotal(BadgeFamily::Privacy); }

// Sums every lvapply row, row 0 included, since lvapply has no backup row.
int MainWindowModel::recentLists() const {
    int total = 0;
    for (std::size_t row = 0; row < m_lvapply.count(); ++row)
        total += rowCount(m_lvapply, row);
    return total;
}

// Gives the figure for the current mode. For example, computer rows counting 3 registry errors and
// 5 privacy threats give 8, while in Applications mode only lvapply counts.
int MainWindowModel::repairableTotal() const {
    return m_mode == SummaryMode::Computer ? registryErrors() + privacyThreats() : recentLists();
}

// Every row's count from its category's list (the recycle bin from its
// count); rows of categories not built keep their text.
void MainWindowModel::refreshCounts(SummaryMode mode) {
    ResultList& summary = summaryList(mode);
    for (std::size_t row = 0; row < summary.count(); ++row)
        if (const Category* c = categoryOfRow(mode, static_cast<int>(row)))
            setRowCount(summary, row, std::to_string(count(*c)));
}

// Badge 2 shows privacy threats in Computer mode and recent lists in Applications mode. Badge 1 is
// set and shown only in Computer mode; after showSummary, which hides every badge, it stays hidden
// in Applications mode.
void MainWindowModel::updateSummaryBadges() {
    Badge& priv = m_badges[2];
    if (m_mode == SummaryMode::Computer) {
        priv.setCount(BadgeFamily::Privacy, privacyThreats(), true);
        priv.visible = true;
        m_badges[1].setCount(BadgeFamily::Registry, registryErrors(), true);
        m_badges[1].visible = true;
    } else {
        priv.setCount(BadgeFamily::Recentlist, recentLists(), true);
        priv.visible = true;
    }
}

// m_mode is set first, so later totals and OBall1 work on this mode. hideAllViews also hides every
// badge and stops its blinking; then only the summary buttons, OBhelp and the list of this mode
// are shown.
void MainWindowModel::showSummary(SummaryMode mode) {
    m_mode = mode;
    hideAllViews();
    for (auto button : kSummaryButtons)
        m_shown.emplace(button);
    m_shown.emplace("OBhelp");
    m_shown.emplace(mode == SummaryMode::Computer ? "lvall" : "lvapply");
}

// Only the exact values "1" and "0" change the backup row's check; any other text leaves the check
// as it was. Counts are refreshed before the badges because the badge totals are read back from
// the rows' count text.
void MainWindowModel::summaryRefresh() {
    showSummary(SummaryMode::Computer);
    std::string backup = setting("autobackup");
    if (backup == "1") m_lvall.rows()[kBackupRow].checked = true;
    if (backup == "0") m_lvall.rows()[kBackupRow].checked = false;
    refreshCounts(SummaryMode::Computer);
    updateSummaryBadges();
}

void MainWindowModel::OBscanpcClick() {
    guarded([&] { summaryRefresh(); });
}

// The panel item text is set before the refresh, and the registry menu pops up after it.
void MainWindowModel::CB1Categories0Items0Click() {
    m_panelItem = " Registry ";
    OBscanpcClick();
    m_frontend.popupMenu(menuName(Menu::Registry));
}

void MainWindowModel::CB1Categories0Items1Click() {
    m_panelItem = " Privacy Threats";
    OBscanpcClick();
    m_frontend.popupMenu(menuName(Menu::Privacy));
}

// Unlike the other two items, this one does not go through OBscanpcClick. It shows the
// applications summary and refreshes lvapply's counts before setting its badge.
void MainWindowModel::CB1Categories0Items2Click() {
    m_panelItem = " Applications";
    guarded([&] {
        showSummary(SummaryMode::Applications);
        refreshCounts(SummaryMode::Applications);
        updateSummaryBadges();
    });
    m_frontend.popupMenu(menuName(Menu::Applications));
}

// Select-all toggle on the list of the current mode. The button's caption decides whether the rows
// become checked or unchecked, and the flipped caption is stored back for OBall1.
void MainWindowModel::OBall1Click() {
    std::string caption = buttonCaption("OBall1");
    selectToggle(summaryList(m_mode), caption);
    m_selectCaptions["OBall1"] = caption;
}

// An out-of-range row, including -1, clears the selection but leaves m_selectedCategory and
// m_detailItemsEnabled as they were. A valid row records its caption as the selected category and
// enables OBall3.
void MainWindowModel::lvallSelect(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= m_lvall.count()) {
        m_lvallSelected.reset();
        return;
    }
    m_lvallSelected = row;
    m_selectedCategory = m_lvall.rows()[static_cast<std::size_t>(row)].caption;
    m_detailItemsEnabled = true;
}

// Only the index is kept; the category is resolved when the row is double-clicked.
void MainWindowModel::lvapplySelect(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= m_lvapply.count())
        m_lvapplySelected.reset();
    else
        m_lvapplySelected = row;
}

void MainWindowModel::lvallDblClick() {
    if (!m_lvallSelected) return;
    m_selectedCategory = m_lvall.rows()[static_cast<std::size_t>(*m_lvallSelected)].caption;
    detailsDispatch();
}

// Opens the details only after a valid lvall row has been selected through lvallSelect.
void MainWindowModel::OBall3Click() {
    if (m_detailItemsEnabled) detailsDispatch();
}

// The selected category looked up among the rows of lvall: its panel item
// is selected and its view opened. Row 0 and other captions do nothing.
void MainWindowModel::detailsDispatch() {
    // Matches by caption rather than by the selected index, so the first row with that caption
    // wins. A matched row without a category ends the search instead of trying later rows.
    for (std::size_t row = 1; row < m_lvall.count(); ++row) {
        if (m_lvall.rows()[row].caption != m_selectedCategory) continue;
        const Category* c = categoryOfRow(SummaryMode::Computer, static_cast<int>(row));
        if (!c) return;
        // Every family other than Privacy maps to the Registry panel item.
        m_panelItem = c->family == BadgeFamily::Privacy ? " Privacy Threats" : " Registry ";
        openView(*c);
        return;
    }
}

void MainWindowModel::lvapplyDblClick() {
    if (!m_lvapplySelected) return;
    m_selectedCategory = m_lvapply.rows()[static_cast<std::size_t>(*m_lvapplySelected)].caption;
    // m_selectedCategory is already updated even when no category is found for this index.
    const Category* c = categoryOfRow(SummaryMode::Applications, *m_lvapplySelected);
    if (!c) return;
    m_panelItem = " Applications";
    openView(*c);
}

}  // namespace kestrane
