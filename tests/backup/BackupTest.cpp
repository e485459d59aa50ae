// Registry backups: their names, the backups folder with the program's own
// registry editor, and the optimizer's read-only walk.

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <sys/stat.h>

#include "backup/BackupFolder.h"
#include "backup/BackupNames.h"
#include "backup/Optimizer.h"
#include "platform/Registry.h"
#include "support/PrefixFixture.h"

namespace kestrane::test {
namespace {

namespace fs = std::filesystem;
using backup::NameDate;
using backup::readBackupName;
using reg::Root;

// The six fields appear as plain decimals with no padding, time before date: hour-minute-second,
// then day-month-year. So {2024, 12, 3, 9, 5, 7} becomes 9-5-7 and 3-12-2024, and midnight on 1
// January 2025 becomes 0-0-0_1-1-2025.
TEST(BackupNames, NamedAfterTheLocalTimeWithoutLeadingZeros) {
    EXPECT_EQ(backup::backupFileName({2025, 1, 1, 0, 0, 0}), "Backup_0-0-0_1-1-2025.reg");
    EXPECT_EQ(backup::backupFileName({2024, 12, 3, 9, 5, 7}), "Backup_9-5-7_3-12-2024.reg");
    EXPECT_EQ(backup::backupFileName({2026, 10, 31, 23, 59, 58}), "Backup_23-59-58_31-10-2026.reg");
}

// readBackupName reads the date and the time apart. Each is an optional that is set only when its
// own part parses and is in range, and complete is true only when both are set.
TEST(BackupNames, ReadBackAsTheListingReadsThem) {
    // Zero is a valid hour, minute and second, so the first backup of a day still reads
    // completely.
    NameDate midnight = readBackupName("Backup_0-0-0_1-1-2025.reg");
    ASSERT_TRUE(midnight.complete);
    EXPECT_EQ(midnight.date->year, 2025);
    EXPECT_EQ(midnight.time->hour, 0);
    // Not a backup's name: nothing read.
    NameDate mine = readBackupName("MyBackup.reg");
    // None of the three fields is set, so the listing has neither a date nor a time to show for
    // such a name.
    EXPECT_FALSE(mine.complete);
    EXPECT_FALSE(mine.date);
    EXPECT_FALSE(mine.time);
    // Hour 25: the date is read, the time is not.
    NameDate late = readBackupName("Backup_25-0-0_1-1-2025.reg");
    // Hour 25 is out of range, which drops only the time part. Day 1, month 1 and year 2025 still
    // come through, and complete stays false.
    EXPECT_FALSE(late.complete);
    ASSERT_TRUE(late.date);
    EXPECT_EQ(late.date->day, 1);
    EXPECT_FALSE(late.time);
    // Dates that do not exist, leap years, numbers that are no numbers.
    EXPECT_FALSE(readBackupName("Backup_1-2-3_31-2-2025.reg").date);
    // 29 February is refused in the common year 2025 and accepted in the leap year 2024, where
    // both parts read.
    EXPECT_FALSE(readBackupName("Backup_1-2-3_29-2-2025.reg").date);
    EXPECT_TRUE(readBackupName("Backup_1-2-3_29-2-2024.reg").complete);
    // A letter in the seconds field loses the time alone.
    EXPECT_FALSE(readBackupName("Backup_1-2-x_1-1-2025.reg").time);
    EXPECT_FALSE(readBackupName("Backup_1-2-3_1-1-2025.REG").date);  // ".reg" is removed as written
    // A time with only two fields is refused too.
    EXPECT_FALSE(readBackupName("Backup_1-2_1-1-2025.reg").time);
}

// A default RegionalFormats gives an unpadded month/day/year date and a 12-hour time with AM and
// PM. Hour 0 shows as 12 and hour 13 as 1 PM, while minutes and seconds keep two digits.
TEST(BackupNames, RegionalFormats) {
    backup::RegionalFormats us;
    const files::LocalTime t{2025, 1, 1, 0, 5, 7};
    EXPECT_EQ(backup::formatDate(us, t), "1/1/2025");
    EXPECT_EQ(backup::formatTime(us, t), "12:05:07 AM");
    EXPECT_EQ(backup::formatTime(us, {2025, 1, 1, 13, 0, 0}), "1:00:00 PM");
    // Doubled letters pad to two digits, and HH counts hours 0 to 23, so five past midnight is
    // 00:05:07; the empty designators add nothing.
    backup::RegionalFormats de{.shortDate = "dd.MM.yyyy", .longTime = "HH:mm:ss", .am = "", .pm = ""};
    EXPECT_EQ(backup::formatDate(de, t), "01.01.2025");
    EXPECT_EQ(backup::formatTime(de, t), "00:05:07");
    // Text in single quotes is copied as it stands, without the quotes. yy keeps the last two
    // digits of the year, so 2009 gives 09, and a lone M gives the month unpadded.
    backup::RegionalFormats quoted{.shortDate = "yy'y'M", .longTime = "H'h'm t", .am = "AM", .pm = "PM"};
    EXPECT_EQ(backup::formatDate(quoted, {2009, 3, 1}), "09y3");
    // Pictures that name the month and the day of the week.
    backup::RegionalFormats named{.shortDate = "ddd dd-MMM-yy"};
    EXPECT_EQ(backup::formatDate(named, t), "Wed 01-Jan-25");
    EXPECT_EQ(backup::formatDate(named, {2024, 2, 29}), "Thu 29-Feb-24");
    // Four letters give the full names, and a lone d gives the day unpadded, so 6 December 2026, a
    // Sunday, reads as shown.
    named.shortDate = "dddd, MMMM d, yyyy";
    EXPECT_EQ(backup::formatDate(named, {2026, 12, 6}), "Sunday, December 6, 2026");
    // A lone t gives only the first letter of the designator, so 14:30 gives P from PM. H gives
    // the hour unpadded in 24-hour form.
    EXPECT_EQ(backup::formatTime(quoted, {2009, 3, 1, 14, 30, 0}), "14h30 P");
}

// Only a bare file name passes. Empty names, the two dot names, and any name holding a forward
// slash or a backslash are refused, whether they climb out, are absolute or go down into a
// subfolder.
TEST(BackupNames, PlainFileNamesOnly) {
    EXPECT_TRUE(backup::plainFileName("Backup_1-2-3_1-1-2025.reg"));
    for (const char* bad : {"", ".", "..", "../x.reg", "/tmp/x.reg", "a\\b.reg", "sub/x.reg"})
        EXPECT_FALSE(backup::plainFileName(bad)) << bad;
}

// ---------------------------------------------------------------- the backups folder

class FixedClock : public files::Clock {
public:
    // now() always returns t, so tests move time by changing its fields, and each change gives a
    // new backup a new name.
    files::LocalTime t{2025, 1, 1, 0, 0, 0};
    files::LocalTime now() const override { return t; }
};

// The machine hive holds ProgramFilesDir, which the backups folder's Windows path lies under, and
// a Vendor key with one hex(7) and one hex(1) value. The user hive holds the Kept value that later
// tests change and restore.
class Backups : public PrefixTest {
protected:
    void SetUp() override {
        open(R"(
[Software\\Microsoft\\Windows\\CurrentVersion] 1
"ProgramFilesDir"="C:\\Program Files"

[Software\\Vendor] 1
"multi"=hex(7):61,00,00,00,62,00
"odd"=hex(1):41
)",
             R"(
[Software\\Kept] 1
"Value"="original"
)");
    }
    // Every folder shares the fixture's prefix, store, files and fixed clock; only the editor
    // differs. This lets tests hand in /bin/false, /bin/true, a missing path, an empty path or a
    // bare name. The reloaded callback counts each time the folder has the registry read again.
    backup::BackupFolder folder(fs::path regedit = KESTRANE_TEST_REGEDIT) {
        return backup::BackupFolder({.prefix = prefix->path(),
                                     .store = *store,
                                     .files = *files,
                                     .folder = "C:\\Program Files\\Kestrane Professional\\Backups",
                                     .regedit = std::move(regedit),
                                     .clock = &clock,
                                     .reloaded = [this] { ++reloads; }});
    }
    // The host path of the same Backups folder, through which tests read the exports and plant
    // files beside them.
    fs::path hostFolder() const { return prefix->driveC() / "Program Files/Kestrane Professional/Backups"; }

    FixedClock clock;
    int reloads = 0;
};

// The callback handed to create runs once, and the name comes from the clock. Date and time use
// the default regional formats, so midnight shows as 12:00:00 AM, and the file on disk must pass
// looksLikeRegistryExport.
TEST_F(Backups, ABackupIsTheRegistryEditorsExportWaitedForAndChecked) {
    auto backups = folder();
    int ran = 0;
    auto made = backups.create([&] { ++ran; });
    ASSERT_TRUE(made.ok()) << made.error().message;
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(made.value().file, "Backup_0-0-0_1-1-2025.reg");
    EXPECT_EQ(made.value().date, "1/1/2025");
    EXPECT_EQ(made.value().time, "12:00:00 AM");
    const std::string bytes = readFile(hostFolder() / made.value().file);
    EXPECT_TRUE(backup::looksLikeRegistryExport(bytes));
    // Listed with the date and time its name gives; a name that gives none ends the list.
    clock.t.second = 1;
    // With the clock one second on, the name becomes Backup_0-0-1_1-1-2025.reg, so the second
    // export does not clash with the first.
    ASSERT_TRUE(backups.create({}).ok());
    writeFile(hostFolder() / "Backup_25-0-0_1-1-2025.reg", "x");
    writeFile(hostFolder() / "MyBackup.reg", "x");  // after "Backup_..." in the listing
    // The hour-25 name reads only partly. It is listed, with its date and an empty time, and ends
    // the listing, so MyBackup.reg is left out and three rows remain.
    auto rows = backups.list();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].file, "Backup_0-0-0_1-1-2025.reg");
    EXPECT_EQ(rows[1].file, "Backup_0-0-1_1-1-2025.reg");
    EXPECT_EQ(rows[2].file, "Backup_25-0-0_1-1-2025.reg");
    EXPECT_EQ(rows[2].date, "1/1/2025");
    EXPECT_EQ(rows[2].time, "");
}

// Each row is joined as file | date | time. A name that gives nothing still gets its row, with
// both fields empty, and no name after it is listed: Zz.reg is missing, while notes.txt is skipped
// for its extension.
TEST_F(Backups, ANameThatIsNoBackupsIsListedWithoutDateOrTimeAndEndsTheListing) {
    auto backups = folder();
    ASSERT_TRUE(backups.create({}).ok());
    writeFile(hostFolder() / "MyBackup.reg", "x");
    writeFile(hostFolder() / "Zz.reg", "x");  // after "MyBackup.reg" in the listing
    writeFile(hostFolder() / "notes.txt", "x");  // not "*.reg"
    std::vector<std::string> listed;
    for (const auto& row : backups.list()) listed.push_back(row.file + " | " + row.date + " | " + row.time);
    EXPECT_EQ(listed, (std::vector<std::string>{"Backup_0-0-0_1-1-2025.reg | 1/1/2025 | 12:00:00 AM",
                                                "MyBackup.reg |  | "}));
}

TEST_F(Backups, TheSecondBackupOfASecondOverwritesNothing) {
    auto backups = folder();
    ASSERT_TRUE(backups.create({}).ok());
    // The first export's bytes, kept to prove that the refused second backup leaves them as they
    // were.
    const std::string first = readFile(hostFolder() / "Backup_0-0-0_1-1-2025.reg");
    // Changing and saving the Kept value makes a second export differ from the first, so any
    // overwrite would show in the bytes.
    ASSERT_TRUE(store->setValue(*store->createKey(Root::CurrentUser, "Software\\Kept"),
                                reg::Value::string("Value", "changed")));
    ASSERT_TRUE(store->save().ok());
    // The clock stands still here: the second backup gives up rather than overwrite.
    auto second = backups.create({});
    // With the clock unchanged, both backups get the same name, and create fails with a message
    // saying the file exists already.
    ASSERT_FALSE(second.ok());
    EXPECT_NE(second.error().message.find("exists already"), std::string::npos) << second.error().message;
    EXPECT_EQ(readFile(hostFolder() / "Backup_0-0-0_1-1-2025.reg"), first);
}

TEST_F(Backups, AFailedExportAddsNoBackup) {
    auto failing = folder("/bin/false");
    auto made = failing.create({});
    ASSERT_FALSE(made.ok());
    // /bin/false exits with status 1, which the error message reports, and no backup is listed
    // afterwards.
    EXPECT_NE(made.error().message.find("exit status 1"), std::string::npos) << made.error().message;
    EXPECT_TRUE(failing.list().empty());
    // An editor that ends well but writes nothing is caught too.
    auto silent = folder("/bin/true");
    // /bin/true ends with status 0, yet create still fails, since no export file appears.
    ASSERT_FALSE(silent.create({}).ok());
    EXPECT_TRUE(silent.list().empty());
    // An editor path that does not exist fails as well.
    auto missing = folder("/nonexistent/regedit");
    ASSERT_FALSE(missing.create({}).ok());
    // Without an editor of the program's own nothing is started; a bare name
    // is never looked for in the backups folder, which lies in the prefix.
    auto none = folder("");
    auto notFound = none.create({});
    ASSERT_FALSE(notFound.ok());
    // An empty editor path fails at once with the not-found message.
    EXPECT_NE(notFound.error().message.find("registry editor was not found"), std::string::npos);
    // A script named regedit is planted in the backups folder. If create, restore or startRestore
    // ran it, it would leave regedit.ran beside itself.
    auto planted = folder("regedit");
    auto host = planted.hostFolder();
    ASSERT_TRUE(host.ok());
    const std::filesystem::path trap = *host / "regedit";
    writeFile(trap, "#!/bin/sh\ntouch \"$0.ran\"\n");
    // owner_all makes the script executable, so only the way the bare name is looked up keeps it
    // from running.
    std::filesystem::permissions(trap, std::filesystem::perms::owner_all);
    EXPECT_FALSE(planted.create({}).ok());
    EXPECT_FALSE(planted.restore("Backup_0-0-0_1-1-2025.reg", {}).status.ok());
    EXPECT_FALSE(planted.startRestore("Backup_0-0-0_1-1-2025.reg").ok());
    // No marker file means none of the three calls ran the planted script.
    EXPECT_FALSE(std::filesystem::exists(*host / "regedit.ran"));
}

TEST_F(Backups, ARestoreGivesBackTheSavedBytesAndReadsTheRegistryAgain) {
    auto backups = folder();
    auto made = backups.create({});
    ASSERT_TRUE(made.ok()) << made.error().message;
    // The registry changes after the backup: a value and a value with
    // unusual bytes, which the repair never touches.
    {
        // Kept is changed and the multi value removed from the machine's Vendor key, so the
        // restore has both hives to put back.
        auto kept = store->openKey(Root::CurrentUser, "Software\\Kept", reg::KEY_ALL_ACCESS);
        ASSERT_TRUE(store->setValue(*kept, reg::Value::string("Value", "changed")));
        ASSERT_TRUE(store->deleteValue(*store->openKey(Root::LocalMachine, "Software\\Vendor", reg::KEY_ALL_ACCESS),
                                       "multi"));
        ASSERT_TRUE(store->save().ok());
    }
    int ran = 0;
    // restore runs its callback once and has the registry read again through reloaded. The
    // result's reloaded flag and the fixture's counter both record that.
    Restored restored = backups.restore(made.value().file, [&] { ++ran; });
    ASSERT_TRUE(restored.status.ok()) << restored.status.error().message;
    EXPECT_TRUE(restored.reloaded);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(reloads, 1);
    // The store reads the restored data, the multi-string without its terminator as it was.
    EXPECT_EQ(reg::regReadString(*store, Root::CurrentUser, "Software\\Kept", "Value"), "original");
    auto vendor = store->openKey(Root::LocalMachine, "Software\\Vendor");
    ASSERT_TRUE(vendor.ok());
    // Six bytes, exactly as the hex(7) line of the fixture lists them; the one-byte hex(1) value
    // reads back as A.
    EXPECT_EQ(store->queryValue(*vendor, "multi")->data, std::string("a\0\0\0b\0", 6));
    EXPECT_EQ(store->queryValue(*vendor, "odd")->data, "A");
    // system.reg on disk holds the same hex(7) line again, so the restored bytes reached the hive
    // file too.
    EXPECT_NE(readFile(prefix->systemReg()).find("\"multi\"=hex(7):61,00,00,00,62,00"), std::string::npos);
}

TEST_F(Backups, AFailedImportIsReportedAfterTheRegistryIsReadAgain) {
    ASSERT_TRUE(folder().create({}).ok());
    // An editor that fails may have written part of the file: what is there is read.
    auto failing = folder("/bin/false");
    // The failing editor ran against an existing backup, so the error names the import of that
    // file.
    Restored restored = failing.restore("Backup_0-0-0_1-1-2025.reg", {});
    ASSERT_FALSE(restored.status.ok());
    EXPECT_NE(restored.status.error().message.find("the import of Backup_0-0-0_1-1-2025.reg failed"),
              std::string::npos)
        << restored.status.error().message;
    // Even after the failure the registry was read again, once.
    EXPECT_TRUE(restored.reloaded);
    EXPECT_EQ(reloads, 1);
    // An editor that cannot be started reads nothing again.
    restored = folder("/nonexistent/regedit").restore("Backup_0-0-0_1-1-2025.reg", {});
    EXPECT_FALSE(restored.status.ok());
    // Here the editor never started, so reloaded is false and the counter stays at one.
    EXPECT_FALSE(restored.reloaded);
    EXPECT_EQ(reloads, 1);
}

TEST_F(Backups, RestoreAndDeleteTakeOnlyFilesOfTheFolder) {
    auto backups = folder();
    ASSERT_TRUE(backups.create({}).ok());
    writeFile(prefix->driveC() / "Program Files/Kestrane Professional/outside.reg", "x");
    // A name that climbs out, an absolute path and .. are each NotFound, for restore and for
    // remove alike.
    for (const char* bad : {"../outside.reg", "/tmp/x.reg", ".."}) {
        EXPECT_EQ(backups.restore(bad, {}).status.error().kind, ErrorKind::NotFound) << bad;
        EXPECT_EQ(backups.remove(bad).error().kind, ErrorKind::NotFound) << bad;
    }
    // A plain name that is not in the folder is NotFound as well, and nothing is read again.
    EXPECT_EQ(backups.restore("NoSuch.reg", {}).status.error().kind, ErrorKind::NotFound);
    EXPECT_FALSE(backups.restore("NoSuch.reg", {}).reloaded);
    // The file beside the folder survived the remove attempts, and no restore reached the
    // registry.
    EXPECT_TRUE(fs::exists(prefix->driveC() / "Program Files/Kestrane Professional/outside.reg"));
    EXPECT_EQ(reloads, 0);
    // A real backup name is removed from the host folder.
    ASSERT_TRUE(backups.remove("Backup_0-0-0_1-1-2025.reg").ok());
    EXPECT_FALSE(fs::exists(hostFolder() / "Backup_0-0-0_1-1-2025.reg"));
}

// ---------------------------------------------------------------- the optimizer

class Optimizer : public PrefixTest {
protected:
    // openWith writes the product name into the machine hive, and that name decides which hives
    // the walk covers. The machine hive holds a Run value at level three and a value four levels
    // down under App Paths. The user hive holds an empty Explorer key and a Bags key with one
    // DWORD.
    void openWith(const std::string& product) {
        open(R"(
[Software\\Microsoft\\Windows NT\\CurrentVersion] 1
"ProductName"=")" + product + R"("

[Software\\Microsoft\\Windows\\CurrentVersion\\Run] 1
"Tool"="C:\\tool.exe"

[Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\x.exe\\Deep] 1
"AtLevelFour"="not listed in the machine's pass"
)",
             R"(
[Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Empty] 1

[Software\\Microsoft\\Windows\\Shell\\Bags\\1\\Desktop] 1
"ViewMode"=dword:00000001
)");
    }
};

TEST_F(Optimizer, WalksBothHivesAndEndsWithItsTexts) {
    openWith("Microsoft Windows 7");
    // Write times are taken before the walk, so even a rewrite with the same bytes would show.
    const auto systemTime = fs::last_write_time(prefix->systemReg());
    const auto userTime = fs::last_write_time(prefix->userReg());
    const std::string systemBytes = readFile(prefix->systemReg());
    const std::string userBytes = readFile(prefix->userReg());
    std::vector<std::string> labels;
    // statusLabel collects the status texts: one per hive walked, then an empty one.
    ctx->statusLabel = [&](const std::string& t) { labels.push_back(t); };
    OptimizerPanel panel;
    // The panel's labels stay hidden until optimize shows them.
    EXPECT_FALSE(panel.labelsShown);
    backup::optimize(*ctx, panel);
    EXPECT_EQ(labels, (std::vector<std::string>{"Current Hives: 1 of 2 - HKEY_CURRENT_USER",
                                                "Current Hives: 2 of 2 - HKEY_LOCAL_MACHINE", ""}));
    EXPECT_TRUE(panel.labelsShown);
    EXPECT_EQ(panel.hivetext, "Optimize Complete: Two Hives Completed");
    EXPECT_EQ(panel.labelnode, "");
    EXPECT_EQ(panel.labelvalues, "Scan Complete...");
    // At the end both bars stand at 10, the hive bar's maximum.
    EXPECT_EQ(panel.PBHive.maximum, 10);
    EXPECT_EQ(panel.PBHive.position, 10);
    EXPECT_EQ(panel.PBNodes.position, 10);
    // Nothing was written, the files were not even touched.
    EXPECT_FALSE(store->changed());
    EXPECT_EQ(readFile(prefix->systemReg()), systemBytes);
    EXPECT_EQ(readFile(prefix->userReg()), userBytes);
    EXPECT_EQ(fs::last_write_time(prefix->systemReg()), systemTime);
    EXPECT_EQ(fs::last_write_time(prefix->userReg()), userTime);
}

// stepped is called with the panel at each step, so the test records the node, the value label and
// the hive bar as they stood then.
TEST_F(Optimizer, ShowsEachKeyAndValueAsItPassesThem) {
    openWith("Microsoft Windows 7");
    struct Step {
        std::string node, values;
        int hive, hiveMax;
    };
    std::vector<Step> steps;
    OptimizerPanel panel;
    panel.stepped = [&](const OptimizerPanel& p) {
        steps.push_back({p.labelnode, p.labelvalues, p.PBHive.position, p.PBHive.maximum});
    };
    backup::optimize(*ctx, panel);
    // Returns the first step whose node is the given path, or end if none is.
    auto shown = [&](const std::string& node) {
        return std::find_if(steps.begin(), steps.end(), [&](const Step& s) { return s.node == node; });
    };
    auto valueShown = [&](const std::string& name) {
        return std::any_of(steps.begin(), steps.end(), [&](const Step& s) { return s.values == name; });
    };
    // The user's hive: its fourth level lists its values too.
    ASSERT_NE(shown("HKCU\\SOFTWARE\\Microsoft\\Windows\\Shell\\Bags\\1\\Desktop"), steps.end());
    EXPECT_TRUE(valueShown("ViewMode"));
    // A key with neither subkeys nor values: its path, and the value name
    // shown before it stays.
    auto empty = shown("HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Empty");
    ASSERT_NE(empty, steps.end());
    EXPECT_EQ(empty->values, std::prev(empty)->values);
    // The machine's fourth level: the path is shown, its values are not read.
    ASSERT_NE(shown("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\x.exe\\Deep"), steps.end());
    EXPECT_FALSE(valueShown("AtLevelFour"));
    EXPECT_TRUE(valueShown("Tool"));  // level 3 of the machine's hive
    // The hive bar counts the keys of levels 1 and 2: CurrentVersion and
    // Shell below the user's start key.
    auto level1 = shown("HKCU\\SOFTWARE\\Microsoft\\Windows\\Shell");
    ASSERT_NE(level1, steps.end());
    EXPECT_EQ(level1->hiveMax, 1);
    EXPECT_EQ(level1->hive, 1);
}

TEST_F(Optimizer, KeysThatCannotBeOpenedGiveNoNamesAndNoHiveIsTouched) {
    openWith("Microsoft Windows 7");
    // The machine's hive opens for reading only: none of its keys opens with full access.
    store->setReadOnly(Root::LocalMachine, true);
    const auto systemTime = fs::last_write_time(prefix->systemReg());
    const auto userTime = fs::last_write_time(prefix->userReg());
    std::vector<std::string> nodes, labels;
    ctx->statusLabel = [&](const std::string& t) { labels.push_back(t); };
    OptimizerPanel panel;
    panel.stepped = [&](const OptimizerPanel& p) { nodes.push_back(p.labelnode); };
    backup::optimize(*ctx, panel);
    EXPECT_EQ(labels, (std::vector<std::string>{"Current Hives: 1 of 2 - HKEY_CURRENT_USER",
                                                "Current Hives: 2 of 2 - HKEY_LOCAL_MACHINE", ""}));
    // Some user keys are still shown, so the walk did run.
    EXPECT_FALSE(nodes.empty());
    // rfind at position 0 tests that each node starts with HKCU\.
    for (const auto& node : nodes) EXPECT_EQ(node.rfind("HKCU\\", 0), 0u) << node;  // nothing of the machine's
    EXPECT_EQ(panel.hivetext, "Optimize Complete: Two Hives Completed");
    EXPECT_EQ(panel.labelvalues, "Scan Complete...");
    EXPECT_FALSE(store->changed());
    // The unchanged write times show that neither hive file was saved.
    EXPECT_EQ(fs::last_write_time(prefix->systemReg()), systemTime);
    EXPECT_EQ(fs::last_write_time(prefix->userReg()), userTime);
}

TEST_F(Optimizer, VistaWalksTheUsersHiveOnlyYetEndsWithTheSameTexts) {
    openWith("Windows Vista (TM) Ultimate");
    std::vector<std::string> labels;
    ctx->statusLabel = [&](const std::string& t) { labels.push_back(t); };
    OptimizerPanel panel;
    backup::optimize(*ctx, panel);
    // Only the user's hive gets a status label before the empty one, yet the hive text still
    // speaks of two.
    EXPECT_EQ(labels, (std::vector<std::string>{"Current Hives: 1 of 2 - HKEY_CURRENT_USER", ""}));
    EXPECT_EQ(panel.hivetext, "Optimize Complete: Two Hives Completed");
}

}  // namespace
}  // namespace kestrane::test
