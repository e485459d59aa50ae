// The main window model: its creation handler, the check of the category
// table, and what the other parts of the model share.

#include "results/MainWindowModel.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <stdexcept>

#include "platform/Registry.h"
#include "results/SummaryRows.h"

namespace kestrane {

namespace {

// The settings key under the current user: setting() reads its values (`autoscan`, `alwaysontop`,
// …) from here, and FormClose writes `autoscan` back into it.
constexpr std::string_view kSettingsKey = "Software\\KestranePro";

// lvall and lvapply share these three columns.
const std::vector<Column> kSummaryColumns{{"Scanned Items", 210}, {"Number of Errors", 100}, {"Category", 100}};

// The "Category" column of the computer summary row with this caption;
// nothing when lvall has no such row.
std::optional<std::string_view> computerRowColumn(std::string_view caption) {
    // The scan starts at 1, so the first computer row never matches a category's caption.
    for (std::size_t row = 1; row < kComputerRows.size(); ++row)
        if (kComputerRows[row].caption == caption) return kComputerRows[row].category;
    return std::nullopt;
}

// Takes the table by value and returns it pruned; without a clipboard, every category marked
// needsClipboard is dropped. This runs in the initializer, before checkTable, the lists and the
// scanned flags see the table.
std::vector<Category> withoutUnavailable(std::vector<Category> table, const ScanContext& ctx) {
    if (!ctx.clipboard)
        std::erase_if(table, [](const Category& c) { return c.needsClipboard; });
    return table;
}

}  // namespace

// ------------------------------------------------------------------ creation

MainWindowModel::MainWindowModel(ScanContext& ctx, Frontend& frontend, std::vector<Category> categories)
    : m_ctx(ctx), m_frontend(frontend), m_categories(withoutUnavailable(std::move(categories), ctx)),
      m_lvall("lvall", kSummaryColumns), m_lvapply("lvapply", kSummaryColumns),
      m_LVbackup("LVbackup", {{"Backup File", 300}, {"Date Create", 100}, {"Time Create", 100}}),
      m_badges{Badge{.name = "Oberror", .timer = "Timer1"}, Badge{.name = "obmainerror", .timer = "Timer4"},
               Badge{.name = "obpriv", .timer = "Timer3"}} {
    // A mistake in the category table shows at once, not as a row the drivers skip.
    checkTable();
    // Each category its list and its scanned flag; the privacy views on the
    // shared buttons start with everything selected.
    for (const auto& c : m_categories) {
        // Each list starts without columns and is keyed by the category's list name; listOf and
        // count later find it there without checking.
        m_lists.emplace(c.list, ResultList(c.list, {}));
        // One flag per scan action. checkTable has already refused duplicates, so emplace never
        // silently drops a second category.
        m_scanned.emplace(c.scan, false);
        // Indexing is in range only because checkTable ran first: a privacy view's number is 1 to
        // kSharedViews, and m_allSelected has kSharedViews + 1 slots.
        if (c.isPrivacyView()) m_allSelected[static_cast<std::size_t>(c.viewNumber)] = true;
    }

    // Without backups in the context, m_backupreg stays empty until setBackupAction, and
    // backupAvailable() is false.
    if (m_ctx.backups)
        m_backupreg = [this] { return backupreg(); };
    // Both hooks capture `this`; the destructor clears them, so the context never calls into a
    // model that is gone.
    m_ctx.letMessagesRun = [this] { m_frontend.processMessages(); };
    m_ctx.statusLabel = [this](const std::string& text) { m_labeldeep = text; };

    m_mode = SummaryMode::Computer;
    // Read once at creation; firstRunScanDue() treats any text but "0" as a request for a complete
    // scan.
    m_autoscan = setting("autoscan");
    setStatus("Status : Ready");
    showSummary(SummaryMode::Computer);
    buildSummaryLists();
}

MainWindowModel::~MainWindowModel() {
    m_ctx.letMessagesRun = nullptr;
    m_ctx.statusLabel = nullptr;
}

// Each failure throws std::logic_error naming the category's scan action, e.g. "category table,
// Startup: no opener, or one named twice".
void MainWindowModel::checkTable() const {
    auto fail = [](const Category& c, const std::string& what) {
        throw std::logic_error("category table, " + c.scan + ": " + what);
    };
    std::set<std::string, std::less<>> scans, lists, openers, menuItems;
    // The key pairs the family flag with the caption. The same caption may therefore appear once
    // in lvall and once in lvapply, but not twice in either.
    std::set<std::pair<bool, std::string>> summaryRows;  // (an application's, caption)
    std::set<int> views;
    for (const auto& c : m_categories) {
        if (c.scan.empty()) fail(c, "no scan action name");
        if (!scans.insert(c.scan).second) fail(c, "a scan action named twice: one scanned flag for two categories");
        if (c.list.empty() || !lists.insert(c.list).second) fail(c, "its list " + c.list + " is not its own");
        if (!c.scanAction) fail(c, "no scan action to run");
        // The repair name and the repair action must be both set or both empty.
        if (c.repair.empty() != !c.repairAction) fail(c, "a repair name without its action, or the other way");
        const bool application = c.family == BadgeFamily::Recentlist;
        if (c.summaryRow.empty() || !summaryRows.emplace(application, c.summaryRow).second)
            fail(c, "its summary row \"" + c.summaryRow + "\" is not its own");
        if (!application && c.presence.probe != Presence::Probe::Always)
            fail(c, "only an application is looked for before it gets its summary row");
        if (!application) {
            // fail throws, so the dereference below is reached only when the row exists.
            auto column = computerRowColumn(c.summaryRow);
            if (!column) fail(c, "no row \"" + c.summaryRow + "\" in lvall");
            // The recent documents are a registry scanner among the privacy threats:
            // the badge wording follows the summary row.
            if (*column != (c.family == BadgeFamily::Privacy ? kPrivacyColumn : kRegistryColumn))
                fail(c, "its family is not that of its summary row");
        }
        // 0 means the category has its own buttons; any other number must be 1 to kSharedViews and
        // unused.
        if (c.viewNumber != 0 &&
            (c.viewNumber < 1 || c.viewNumber > kSharedViews || !views.insert(c.viewNumber).second))
            fail(c, "view number " + std::to_string(c.viewNumber) + " out of range or taken");
        if (!c.usesSharedButtons() && std::any_of(c.buttons.begin(), c.buttons.end(),
                                                  [](const std::string& b) { return b.empty(); }))
            fail(c, "a view of its own needs its four buttons");
        if (c.opener.empty() || !openers.insert(c.opener).second) fail(c, "no opener, or one named twice");
        if ((c.menu == Menu::None) != c.menuCaption.empty()) fail(c, "a menu without an item caption, or the other way");
        // The key is menu name plus caption, e.g. "pabprivacy/Obselete Software". The same caption
        // may stand in two different menus.
        if (c.menu != Menu::None &&
            !menuItems.insert(std::string(menuName(c.menu)) + '/' + c.menuCaption).second)
            fail(c, "the menu item \"" + c.menuCaption + "\" is taken");
        if (c.family == BadgeFamily::Recentlist && c.menu != Menu::None && c.menu != Menu::Applications)
            fail(c, "an application's item belongs to the applications menu");
    }
}

// ------------------------------------------------------------------ helpers

void MainWindowModel::guarded(const std::function<void()>& handler) {
    // An error raised inside an action ends the whole handler; the toolkit
    // shows it in its standard error box.
    try {
        // Only exceptions derived from std::exception are caught; anything else leaves the
        // handler.
        handler();
    } catch (const std::exception& e) {
        m_frontend.showError(e.what());
    }
}

std::string MainWindowModel::setting(std::string_view name) const {
    return reg::regReadString(m_ctx.store, reg::Root::CurrentUser, kSettingsKey, name);
}

void MainWindowModel::setStatus(std::string text) {
    // The front end is told after the text is stored, so it reads the new status.
    m_status = std::move(text);
    m_frontend.statusChanged(m_status);
}

// An action with no flag counts as not scanned.
bool MainWindowModel::scanned(std::string_view action) const {
    auto it = m_scanned.find(action);
    return it != m_scanned.end() && it->second;
}

bool MainWindowModel::allSelected(int view) const {
    // Numbers outside 1 to kSharedViews, including 0, give false without indexing.
    return view >= 1 && view <= kSharedViews && m_allSelected[static_cast<std::size_t>(view)];
}

std::string MainWindowModel::buttonCaption(std::string_view button) const {
    auto it = m_selectCaptions.find(button);
    // A toggle whose caption was never recorded reads "Unselect All".
    return it == m_selectCaptions.end() ? std::string(kUnselectAll) : it->second;
}

ResultList* MainWindowModel::list(std::string_view name) {
    auto it = m_lists.find(name);
    return it == m_lists.end() ? nullptr : &it->second;
}

const ResultList* MainWindowModel::list(std::string_view name) const {
    auto it = m_lists.find(name);
    return it == m_lists.end() ? nullptr : &it->second;
}

// No check that the list exists: `c` must come from m_categories, whose lists the constructor
// built.
ResultList& MainWindowModel::listOf(const Category& c) { return m_lists.find(c.list)->second; }

const Category* MainWindowModel::category(std::string_view scanAction) const {
    for (const auto& c : m_categories)
        if (c.scan == scanAction) return &c;
    return nullptr;
}

const Category* MainWindowModel::categoryOfOpener(std::string_view opener) const {
    for (const auto& c : m_categories)
        if (c.opener == opener) return &c;
    return nullptr;
}

// Out-of-range rows and the computer backup row give nothing. Otherwise the caption is matched
// only against categories of the mode's family; e.g. lvapply row "MS Paint" finds the Recentlist
// category with that summary row.
const Category* MainWindowModel::categoryOfRow(SummaryMode mode, int row) const {
    const ResultList& summary = mode == SummaryMode::Computer ? m_lvall : m_lvapply;
    if (row < 0 || static_cast<std::size_t>(row) >= summary.count()) return nullptr;
    if (mode == SummaryMode::Computer && row == kBackupRow) return nullptr;
    const std::string& caption = summary.rows()[static_cast<std::size_t>(row)].caption;
    bool application = mode == SummaryMode::Applications;
    for (const auto& c : m_categories)
        if ((c.family == BadgeFamily::Recentlist) == application && c.summaryRow == caption) return &c;
    return nullptr;
}

const Category* MainWindowModel::categoryOfView(int view) const {
    // Categories with their own buttons all have view number 0, so 0 must not match any of them.
    if (view == 0) return nullptr;
    for (const auto& c : m_categories)
        if (c.viewNumber == view) return &c;
    return nullptr;
}

// Walks lvall and then lvapply row by row, so items follow summary-row order. An application with
// no lvapply row gets no item.
std::vector<const Category*> MainWindowModel::menuItems(Menu menu) const {
    std::vector<const Category*> items;
    for (SummaryMode mode : {SummaryMode::Computer, SummaryMode::Applications}) {
        const ResultList& summary = mode == SummaryMode::Computer ? m_lvall : m_lvapply;
        for (std::size_t row = 0; row < summary.count(); ++row)
            if (const Category* c = categoryOfRow(mode, static_cast<int>(row)); c && c->menu == menu)
                items.push_back(c);
    }
    return items;
}

int MainWindowModel::count(const Category& c) const {
    if (c.countsRecycleBin) return m_ctx.recycleCount;
    // Dereferences without a check; this relies on the constructor having built a list for every
    // category.
    return static_cast<int>(list(c.list)->count());
}

void MainWindowModel::FormClose() {
    // Writing "0" makes firstRunScanDue() false at the next start unless the setting is changed
    // again.
    guarded([&] { reg::regWriteString(m_ctx.store, reg::Root::CurrentUser, kSettingsKey, "autoscan", "0"); });
}

}  // namespace kestrane
