// The complete scan, repair all and the summary refresh, in computer and
// applications mode, with fake scan and repair actions.

#include <gtest/gtest.h>

#include "results/ModelFixture.h"

namespace kestrane::test {
namespace {

using Strings = std::vector<std::string>;

bool contains(const Strings& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

// Index of the first occurrence, or -1.
long indexOf(const Strings& list, const std::string& text) {
    auto it = std::find(list.begin(), list.end(), text);
    // The distance is returned as a signed long so that -1 can mean not found. Callers ASSERT_GE 0
    // before casting it back to size_t to index the list.
    return it == list.end() ? -1 : it - list.begin();
}

// Runs a full scan over the computer table. The fake actions find Startup 2 rows, helpfile 3,
// fontreg 1, VirtualDevice 1 and Cookies 4; every other action finds nothing.
TEST(CompleteScan, ComputerModeScansCheckedRowsInOrder) {
    ModelHarness h;
    h.log.findings = {{"Startup", 2}, {"helpfile", 3}, {"fontreg", 1}, {"VirtualDevice", 1}, {"Cookies", 4}};
    auto& m = h.make(computerCategories(h.log));
    // Summary row indices match row numbers, because index 0 is the backup row, which has no
    // category.
    m.lvall().rows()[3].checked = false;  // Unused Extensions
    m.OBall2Click();

    // Rows 1-19 in order; row 3 unchecked and row 20 unchecked at start.
    Strings expected;
    // scanOfRow maps each row number back to a scan name through the real table's captions, so the
    // expected order is summary-row order, not the order of the category table.
    for (int row = 1; row <= 19; ++row)
        if (row != 3) expected.push_back("scan:" + scanOfRow(row));
    EXPECT_EQ(h.log.calls, expected);

    // Each category: its scanning text, the messages, the scan, its scanned text.
    EXPECT_EQ(h.frontend.messages.front(), "Status : Scanning Startup");
    // 18 categories are scanned, so 19 messages are expected. The last one is the final status
    // text checked below.
    EXPECT_EQ(h.frontend.messages.size(), expected.size() + 1);  // one more before the autorepair check
    // Each category's Scanning and Scanned texts must sit next to each other, and the next
    // category's Scanning text must follow directly, with no other status recorded between them.
    long scanning = indexOf(h.frontend.statuses, "Status : Scanning Startup");
    ASSERT_GE(scanning, 0);
    EXPECT_EQ(h.frontend.statuses[static_cast<std::size_t>(scanning + 1)], "Status : Scanned Startup");
    EXPECT_EQ(h.frontend.statuses[static_cast<std::size_t>(scanning + 2)], "Status : Scanning Uninstall");
    // FileExt belongs to the unchecked row 3, so it never announces a scan.
    EXPECT_FALSE(contains(h.frontend.statuses, "Status : Scanning FileExt"));
    EXPECT_EQ(m.status(), "Status : Complete Scan Your PC");
    EXPECT_EQ(h.frontend.messages.back(), "Status : Complete Scan Your PC");

    // Counts: the last count of each action; rows 5 and 6 always "0".
    EXPECT_EQ(h.count(0), "");
    EXPECT_EQ(h.count(1), "2");
    // Unchecked rows are reset to "0" rather than left with an earlier value.
    EXPECT_EQ(h.count(3), "0");
    // helpfile found 3 rows, yet row 5 shows "0" because that row does not write its scan count.
    // The lvhelp check below shows that its list still holds all three rows.
    EXPECT_EQ(h.count(5), "0");
    EXPECT_EQ(h.count(6), "0");
    EXPECT_EQ(h.count(7), "1");
    EXPECT_EQ(h.count(16), "4");
    // Row 20 starts unchecked, so it is only reset.
    EXPECT_EQ(h.count(20), "0");
    EXPECT_EQ(m.list("lvhelp")->count(), 3u);  // the list itself keeps its rows

    // Only rows that actually ran mark their scan as scanned.
    EXPECT_TRUE(m.scanned("Startup"));
    EXPECT_TRUE(m.scanned("advanced"));
    EXPECT_FALSE(m.scanned("FileExt"));
    EXPECT_FALSE(m.scanned("Deep"));

    // Totals: registry 2 + 1, privacy 4.
    EXPECT_EQ(m.obmainerror().caption, "3 Errors Found");
    EXPECT_EQ(m.obmainerror().colour, kColourRed);
    EXPECT_TRUE(m.obmainerror().blinking);
    EXPECT_TRUE(m.obmainerror().visible);
    EXPECT_EQ(m.obpriv().caption, "4 Privacy Threats Found");
    EXPECT_TRUE(m.obpriv().visible);
    EXPECT_FALSE(m.Oberror().visible);
    // No autorepair setting: nothing repaired.
    EXPECT_EQ(h.frontend.terminations, 0);
}

// With every row unchecked, the scan still resets the counts and redraws both badges, in their
// empty black, non-blinking form.
TEST(CompleteScan, AllRowsUncheckedOnlyResetsTheCounts) {
    ModelHarness h;
    auto& m = h.make(computerCategories(h.log));
    for (auto& row : m.lvall().rows())
        row.checked = false;
    // A stale "9" shows that even rows that are not scanned are reset.
    m.lvall().rows()[4].subitems[0] = "9";
    m.OBall2Click();
    EXPECT_TRUE(h.log.calls.empty());
    EXPECT_EQ(h.count(4), "0");
    EXPECT_EQ(m.status(), "Status : Complete Scan Your PC");
    EXPECT_EQ(m.obpriv().caption, "No Privacy Threats Found");
    EXPECT_EQ(m.obpriv().colour, kColourBlack);
    EXPECT_FALSE(m.obpriv().blinking);
    EXPECT_EQ(m.obmainerror().caption, "No Errors Found");
    EXPECT_TRUE(m.obmainerror().visible);
}

// Rows 2 and 12 have no category, so their findings never run, and a stale "7" on row 2 is still
// reset to "0".
TEST(CompleteScan, RowsWithoutACategorySkippedAndKeepZero) {
    ModelHarness h;
    h.log.findings = {{"Uninstall", 5}, {"clip", 5}};
    auto& m = h.make(computerCategories(h.log, {2, 12}));
    m.lvall().rows()[2].subitems[0] = "7";
    m.OBall2Click();
    EXPECT_FALSE(contains(h.log.calls, "scan:Uninstall"));
    EXPECT_FALSE(contains(h.log.calls, "scan:clip"));
    EXPECT_EQ(h.count(2), "0");
    EXPECT_EQ(h.count(12), "0");
    // categoryOfRow returns null both for a row whose category was dropped and for row 0, the
    // backup row.
    EXPECT_EQ(m.categoryOfRow(SummaryMode::Computer, 2), nullptr);
    EXPECT_NE(m.categoryOfRow(SummaryMode::Computer, 1), nullptr);
    EXPECT_EQ(m.categoryOfRow(SummaryMode::Computer, 0), nullptr);
}

// Sets up the recycle bin row so that its count comes from the context's recycle count, not from
// the size of its list.
TEST(CompleteScan, RecycleBinRowShowsTheItemCount) {
    ModelHarness h;
    auto table = computerCategories(h.log);
    for (auto& c : table)
        if (c.scan == "recycle") {
            c.countsRecycleBin = true;
            // The action adds one list row but reports 3 items, so the summary shows "3" and the
            // privacy badge says 3, not 1.
            c.scanAction = [](ScanContext& ctx, ResultList& l) {
                l.add("3 files in Recycle Bin", {"Remove", "2.00 KB"});
                ctx.recycleCount = 3;
            };
        }
    auto& m = h.make(std::move(table));
    m.OBall2Click();
    EXPECT_EQ(h.count(10), "3");
    EXPECT_EQ(m.recycleCount(), 3);
    EXPECT_EQ(m.obpriv().caption, "3 Privacy Threats Found");
}

// The FileExt action throws, which should end the whole scan at that category.
TEST(CompleteScan, ErrorInAnActionEndsTheScanThere) {
    ModelHarness h;
    h.log.findings = {{"Startup", 1}};
    auto table = computerCategories(h.log);
    for (auto& c : table)
        if (c.scan == "FileExt")
            c.scanAction = [](ScanContext&, ResultList&) { throw reg::RegistryError("Failed to set data"); };
    auto& m = h.make(std::move(table));
    m.OBall2Click();
    // The exception text reaches the front end as one error. Counts already written (row 1 shows
    // "1") stay, and the actions after FileExt never run.
    EXPECT_EQ(h.frontend.errors, Strings{"Failed to set data"});
    EXPECT_EQ(h.count(1), "1");
    EXPECT_FALSE(contains(h.log.calls, "scan:ActiveX"));
    // The status is left at the failing category's Scanning text, and FileExt is not marked as
    // scanned.
    EXPECT_EQ(m.status(), "Status : Scanning FileExt");
    EXPECT_FALSE(m.scanned("FileExt"));
}

// Repair all after a scan with Startup 3, helpfile 2, Cookies 2 and log 1.
TEST(RepairAll, RepairsCheckedRowsAndWritesTheLastCounts) {
    ModelHarness h;
    h.log.findings = {{"Startup", 3}, {"helpfile", 2}, {"Cookies", 2}, {"log", 1}};
    auto& m = h.make(computerCategories(h.log));
    m.OBall2Click();
    h.log.calls.clear();
    // Unchecking one list row, Startup1, keeps it through the fake repair, which drops only
    // checked rows.
    m.list("lvsp")->rows()[1].checked = false;  // keep one startup entry
    m.lvall().rows()[15].checked = false;       // do not repair the log files
    h.frontend.statuses.clear();
    m.OBall4Click();

    Strings expected;
    for (int row = 1; row <= 19; ++row) {
        // Rows 5 to 7 have no repair action, and row 15, the log row, is unchecked. Every other
        // row from 1 to 19 is repaired, even rows whose scan found nothing.
        if (row >= 5 && row <= 7) continue;  // no repair actions
        if (row == 15) continue;
        // fakeCategory names each repair "remove" plus its scan name.
        expected.push_back("repair:remove" + scanOfRow(row));
    }
    EXPECT_EQ(h.log.calls, expected);
    EXPECT_EQ(m.list("lvsp")->count(), 1u);
    EXPECT_FALSE(m.list("lvsp")->rows()[0].checked);
    EXPECT_EQ(m.list("lvsp")->rows()[0].caption, "Startup1");
    EXPECT_EQ(h.count(1), "1");
    EXPECT_EQ(h.count(16), "0");
    // The first step refreshed every count from its list, repaired or not.
    EXPECT_EQ(h.count(5), "2");
    EXPECT_EQ(h.count(15), "1");
    // Rows without a repair action still get both texts.
    long repairing = indexOf(h.frontend.statuses, "Status : Repairing helpfile");
    ASSERT_GE(repairing, 0);
    EXPECT_EQ(h.frontend.statuses[static_cast<std::size_t>(repairing + 1)], "Status : Repaired helpfile");
    EXPECT_FALSE(contains(h.frontend.statuses, "Status : Repairing log"));
    // Autobackup is not set, so the backup row is unchecked and no backup status appears.
    EXPECT_FALSE(contains(h.frontend.statuses, "Status : Backing up Registry"));
    EXPECT_EQ(m.status(), "Status : Repair Complete");
    // The errors badge shows 3, from the 1 startup row kept plus the 2 help-file rows, which have
    // no repair. The privacy badge shows 1, from the unrepaired log row.
    EXPECT_EQ(m.obmainerror().caption, "3 Errors Found");  // 1 startup + 2 help files
    EXPECT_EQ(m.obpriv().caption, "1 Privacy Threats Found");
    EXPECT_TRUE(m.obpriv().visible);
    // A repair leaves the scanned flags set.
    EXPECT_TRUE(m.scanned("Startup"));
}

// When the scan found nothing, repair all returns before doing anything, even with backup and
// autoclose enabled.
TEST(RepairAll, NothingFoundChangesNothing) {
    ModelHarness h;
    writeSetting(*h.store, "autobackup", "1");
    writeSetting(*h.store, "autoclose", "1");
    auto& m = h.make(computerCategories(h.log));
    int backups = 0;
    // Counts calls, so that backups staying at 0 proves the early return happens before the backup
    // step.
    m.setBackupAction([&] {
        ++backups;
        return Status();
    });
    m.OBall2Click();
    // Confirms that autobackup "1" checked the backup row, so a backup would have run had repair
    // gone ahead.
    ASSERT_TRUE(m.lvall().rows()[0].checked);
    h.log.calls.clear();
    h.frontend.statuses.clear();
    h.frontend.messages.clear();
    m.OBall4Click();
    EXPECT_TRUE(h.log.calls.empty());
    EXPECT_TRUE(h.frontend.statuses.empty());
    EXPECT_TRUE(h.frontend.messages.empty());
    EXPECT_EQ(backups, 0);
    EXPECT_EQ(m.status(), "Status : Complete Scan Your PC");
    EXPECT_TRUE(m.obpriv().visible);
    EXPECT_EQ(h.frontend.terminations, 0);
}

// With autorepair set, a scan that finds something goes straight on to repair all, and autoclose
// then ends the program once.
TEST(RepairAll, AutorepairAndAutoclose) {
    ModelHarness h;
    writeSetting(*h.store, "autorepair", "1");
    writeSetting(*h.store, "autoclose", "1");
    h.log.findings = {{"Cookies", 2}};
    auto& m = h.make(computerCategories(h.log));
    m.OBall2Click();
    EXPECT_TRUE(contains(h.log.calls, "repair:removeCookies"));
    // The messages run once after the scan, before the repair starts.
    long complete = indexOf(h.frontend.messages, "Status : Complete Scan Your PC");
    ASSERT_GE(complete, 0);
    // The final scan message is followed directly by the first repair message, so the scan's last
    // status is emitted before the repair starts.
    EXPECT_EQ(h.frontend.messages[static_cast<std::size_t>(complete + 1)], "Status : Repairing Startup");
    EXPECT_EQ(m.status(), "Status : Repair Complete");
    EXPECT_EQ(h.count(16), "0");
    EXPECT_EQ(h.frontend.terminations, 1);
}

// With autorepair and autoclose set but nothing found, no repair runs and the program is not
// terminated.
TEST(RepairAll, AutocloseOnlyAfterARepair) {
    ModelHarness h;
    writeSetting(*h.store, "autorepair", "1");
    writeSetting(*h.store, "autoclose", "1");
    auto& m = h.make(computerCategories(h.log));
    m.OBall2Click();  // finds nothing
    EXPECT_EQ(h.frontend.terminations, 0);
    EXPECT_EQ(m.status(), "Status : Complete Scan Your PC");
}

TEST(RepairAll, BackupComesFirst) {
    ModelHarness h;
    writeSetting(*h.store, "autobackup", "1");
    h.log.findings = {{"Startup", 1}};
    auto& m = h.make(computerCategories(h.log));
    Strings order;
    m.setBackupAction([&] {
        // Records the status at the moment of the call, which proves that Backing up Registry is
        // set before the backup action runs.
        order.push_back("backup at " + m.status());
        return Status();
    });
    m.OBall2Click();
    h.log.calls.clear();
    h.frontend.statuses.clear();
    m.OBall4Click();
    EXPECT_EQ(order, Strings{"backup at Status : Backing up Registry"});
    ASSERT_GE(h.frontend.statuses.size(), 3u);
    // The backup's two texts come before the first repair status.
    EXPECT_EQ(h.frontend.statuses[0], "Status : Backing up Registry");
    EXPECT_EQ(h.frontend.statuses[1], "Status : Created Backup");
    EXPECT_EQ(h.frontend.statuses[2], "Status : Repairing Startup");
    EXPECT_EQ(h.count(1), "0");
}

TEST(RepairAll, FailedOrMissingBackupRepairsNothing) {
    // false leaves no backup action set; true sets one that fails. Either way repair must be
    // refused.
    for (bool available : {false, true}) {
        ModelHarness h;
        writeSetting(*h.store, "autobackup", "1");
        h.log.findings = {{"Startup", 2}, {"Cookies", 1}};
        auto& m = h.make(computerCategories(h.log));
        if (available)
            m.setBackupAction([] { return Status(makeError(ErrorKind::Failure, "regedit did not finish")); });
        m.OBall2Click();
        h.log.calls.clear();
        m.OBall4Click();
        // Streaming the flag labels a failure with the case it came from.
        EXPECT_TRUE(h.log.calls.empty()) << available;
        EXPECT_EQ(m.list("lvsp")->count(), 2u);
        EXPECT_EQ(h.count(1), "2");
        ASSERT_EQ(h.frontend.errors.size(), 1u);
        // The single error says that nothing was repaired. When there was a failing action, it
        // also carries that action's error text.
        EXPECT_NE(h.frontend.errors[0].find("Nothing was repaired"), std::string::npos);
        if (available) {
            EXPECT_NE(h.frontend.errors[0].find("regedit did not finish"), std::string::npos);
        }
        EXPECT_NE(m.status(), "Status : Repair Complete");
        // The summary badges come back with the counts as they stand.
        EXPECT_TRUE(m.obmainerror().visible);
        // The lists are untouched, so the badges are redrawn from the counts as they stand: the 2
        // Startup rows.
        EXPECT_EQ(m.obmainerror().caption, "2 Errors Found");
    }
}

TEST(RepairAll, UncheckedBackupRowMeansNoBackup) {
    ModelHarness h;
    h.log.findings = {{"Startup", 1}};
    auto& m = h.make(computerCategories(h.log));
    // Without an autobackup setting, the backup row starts unchecked, so repair needs no backup
    // action.
    ASSERT_FALSE(m.lvall().rows()[0].checked);
    m.OBall2Click();
    m.OBall4Click();  // no backup action set: not needed
    EXPECT_TRUE(h.frontend.errors.empty());
    EXPECT_EQ(m.status(), "Status : Repair Complete");
}

// Returning to the main menu recounts every row from its list and reapplies the autobackup setting
// to the backup row.
TEST(SummaryRefresh, BackToMainMenuRecountsFromTheLists) {
    ModelHarness h;
    writeSetting(*h.store, "autobackup", "1");
    h.log.findings = {{"Startup", 2}, {"history", 3}};
    auto& m = h.make(computerCategories(h.log));
    // By the counts checked below, opening these views fills their lists: lvsp with 2 rows and
    // lvhis with 3, before one is popped.
    m.openView(*m.category("Startup"));
    m.openView(*m.category("history"));
    m.list("lvhis")->rows().pop_back();
    m.lvall().rows()[0].checked = false;
    // Switches to applications mode first, so the click below must also switch back to computer
    // mode.
    m.CB1Categories0Items2Click();  // applications mode first
    m.OBscanpcClick();
    EXPECT_EQ(m.mode(), SummaryMode::Computer);
    // The row was unchecked by hand above; the setting "1" checks it again.
    EXPECT_TRUE(m.lvall().rows()[0].checked);  // autobackup "1"
    EXPECT_EQ(h.count(1), "2");
    // Row 17 reads "2" because one of the three history rows was removed from the list.
    EXPECT_EQ(h.count(17), "2");
    EXPECT_TRUE(m.shown("lvall"));
    EXPECT_TRUE(m.shown("OBall4"));
    EXPECT_FALSE(m.shown("lvhis"));
    EXPECT_FALSE(m.Oberror().visible);
    EXPECT_EQ(m.obmainerror().caption, "2 Errors Found");
    EXPECT_EQ(m.obpriv().caption, "2 Privacy Threats Found");

    // "0" unchecks the row; any other text leaves it.
    writeSetting(*h.store, "autobackup", "0");
    m.OBscanpcClick();
    EXPECT_FALSE(m.lvall().rows()[0].checked);
    writeSetting(*h.store, "autobackup", "yes");
    m.lvall().rows()[0].checked = true;
    m.OBscanpcClick();
    EXPECT_TRUE(m.lvall().rows()[0].checked);
}

TEST(SummaryRefresh, PanelItemsRefreshAndPopUpTheirMenus) {
    ModelHarness h;
    auto& m = h.make(computerCategories(h.log));
    m.CB1Categories0Items0Click();
    m.CB1Categories0Items1Click();
    m.CB1Categories0Items2Click();
    // Each panel item pops up its own menu, in click order.
    EXPECT_EQ(h.frontend.menus, (Strings{"pabregistry", "pabprivacy", "pabapply"}));
    EXPECT_EQ(m.selectedPanelItem(), " Applications");
    EXPECT_EQ(m.mode(), SummaryMode::Applications);
    EXPECT_TRUE(m.shown("lvapply"));
    EXPECT_FALSE(m.shown("lvall"));
    // In applications mode, the errors badge is hidden and the privacy badge uses the Recentlist
    // wording.
    EXPECT_FALSE(m.obmainerror().visible);
    EXPECT_EQ(m.obpriv().caption, "No Recentlist Found");
    EXPECT_TRUE(m.obpriv().visible);
}

// --- applications mode

struct ApplicationsHarness : ModelHarness {
    // Builds the computer table plus the application rows, with four of them faked. It then
    // switches to applications mode, so lvapply is the active list.
    ApplicationsHarness() {
        // WinZip is installed, Office is not.
        EXPECT_TRUE(store->createKey(reg::Root::CurrentUser, "Software\\Nico Mak Computing\\WinZip").ok());
        std::vector<Category> table = computerCategories(log);
        // fakeApplications keeps the real application rows in their order, each with its presence
        // probe, and substitutes these four fakes by scan name. The remaining rows find nothing.
        for (auto& c : fakeApplications({
                 fakeCategory(log, "mspaint", "lvpaint", "MS Paint", BadgeFamily::Recentlist),
                 fakeCategory(log, "regedit", "lvregedit", "Registry Editor", BadgeFamily::Recentlist),
                 fakeCategory(log, "msoffice", "lvoffice", "Microsoft Office", BadgeFamily::Recentlist),
                 fakeCategory(log, "winwinzip", "lvwinzip", "WinZip", BadgeFamily::Recentlist),
             }))
            table.push_back(std::move(c));
        make(std::move(table));
        model->CB1Categories0Items2Click();
    }
};

TEST(ApplicationsMode, ScansTheRowsOfFoundApplications) {
    ApplicationsHarness h;
    auto& m = *h.model;
    // lvapply holds one row per application row, six in all, and index 5 is the winwinzip row.
    ASSERT_EQ(m.lvapply().count(), 6u);
    ASSERT_EQ(m.lvapply().rows()[5].caption, "WinZip");
    h.log.findings = {{"mspaint", 4}, {"regedit", 1}, {"winwinzip", 2}, {"msoffice", 9}};
    // With mspaint unchecked and msoffice absent, only regedit and winwinzip scan, and msoffice's
    // 9 findings are never used.
    m.lvapply().rows()[0].checked = false;  // MS Paint
    writeSetting(*h.store, "autorepair", "1");
    m.OBall2Click();

    EXPECT_EQ(h.log.calls, (Strings{"scan:regedit", "scan:winwinzip"}));
    EXPECT_EQ(h.appCount(0), "0");
    EXPECT_EQ(h.appCount(3), "1");
    EXPECT_EQ(h.appCount(5), "2");
    EXPECT_EQ(m.status(), "Status : Complete Scan Your PC");
    // 1 regedit row plus 2 winwinzip rows gives 3, shown in red.
    EXPECT_EQ(m.obpriv().caption, "3 Recentlist Found");
    EXPECT_EQ(m.obpriv().colour, kColourRed);
    EXPECT_FALSE(m.obmainerror().visible);
    // Office is not installed: its category never runs; no automatic repair here.
    EXPECT_FALSE(m.scanned("msoffice"));
    EXPECT_TRUE(m.scanned("winwinzip"));
    // The computer summary was not touched.
    EXPECT_EQ(h.count(1), "0");
}

// Repair all in applications mode repairs every checked application row once something was found,
// including regedit, which found nothing.
TEST(ApplicationsMode, RepairAllRepairsCheckedApplications) {
    ApplicationsHarness h;
    auto& m = *h.model;
    h.log.findings = {{"mspaint", 2}, {"winwinzip", 2}};
    writeSetting(*h.store, "autoclose", "1");
    m.OBall2Click();
    h.log.calls.clear();
    m.list("lvwinzip")->rows()[0].checked = false;
    m.OBall4Click();
    EXPECT_EQ(h.log.calls, (Strings{"repair:removemspaint", "repair:removeregedit", "repair:removewinwinzip"}));
    EXPECT_EQ(h.appCount(0), "0");
    // The unchecked winwinzip row survives, so its count becomes "1" and the badge says 1.
    EXPECT_EQ(h.appCount(5), "1");
    EXPECT_EQ(m.status(), "Status : Repair Complete");
    EXPECT_EQ(m.obpriv().caption, "1 Recentlist Found");
    EXPECT_EQ(h.frontend.terminations, 1);
}

// With nothing found, repair all in applications mode calls no action and leaves the status as the
// scan left it.
TEST(ApplicationsMode, RepairAllWithNothingFoundStops) {
    ApplicationsHarness h;
    auto& m = *h.model;
    m.OBall2Click();
    h.log.calls.clear();
    std::string status = m.status();
    m.OBall4Click();
    EXPECT_TRUE(h.log.calls.empty());
    EXPECT_EQ(m.status(), status);
}

TEST(ApplicationsMode, SelectToggleActsOnLvapply) {
    ApplicationsHarness h;
    auto& m = *h.model;
    // The first click unchecks every lvapply row and flips the caption to Select All. lvall's rows
    // are left checked.
    m.OBall1Click();
    EXPECT_EQ(m.buttonCaption("OBall1"), "Select All");
    for (const auto& row : m.lvapply().rows())
        EXPECT_FALSE(row.checked);
    EXPECT_TRUE(m.lvall().rows()[1].checked);
    // The second click checks every lvapply row again and restores the Unselect All caption.
    m.OBall1Click();
    EXPECT_EQ(m.buttonCaption("OBall1"), "Unselect All");
    for (const auto& row : m.lvapply().rows())
        EXPECT_TRUE(row.checked);
}

}  // namespace
}  // namespace kestrane::test
