// The privacy categories' scans and repairs on prefixes laid out as Wine
// lays one out: each category's findings, what its repair deletes, and that
// nothing outside drive_c is offered, followed or deleted.

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/inotify.h>
#include <unistd.h>

#include "platform/MinimalPe.h"
#include "platform/Registry.h"
#include "scan/FileList.h"
#include "scan/PrivacyPrefix.h"
#include "scan/privacy/PrivacyScanners.h"
#include "support/EnvGuard.h"
#include "support/FakeClipboard.h"
#include "support/PrefixFixture.h"
#include "support/TempDir.h"

namespace kestrane::test {
namespace {

namespace fs = std::filesystem;
using reg::Root;

// A cookie file as Wine writes it: nine lines a cookie.
std::string cookie(const std::string& name, const std::string& hostPath) {
    // Each cookie is nine lines: the name, the fixed text "value", the host and path, five number
    // lines and a closing "*". The third line is what cookieSites reports; cookie("a",
    // "host.org/") gives the site "host.org/".
    return name + "\nvalue\n" + hostPath + "\n0\n3128338816\n32108254\n609518755\n31295483\n*\n";
}

// Fixture for the privacy scans: each test builds its prefix with open(), and the link tests point
// links at the outside folder.
class Privacy : public PrefixTest {
protected:
    // Each call makes a new TempPrefix from the two registry texts, replacing any earlier one, and
    // reload() reads it. A test may call it twice to scan a second layout.
    void open(const std::string& system = kSystem, const std::string& user = kShellFolders) {
        prefix = std::make_unique<TempPrefix>(system, user);
        reload();
    }
    // Scans with the file list's columns; the recycle bin, clipboard and advanced tests call
    // scan() directly instead.
    ResultList scanOf(const CategoryAction& action) { return scan(action, fileListColumns()); }
    // Collects the sub-th subitem of every row, in row order.
    static std::vector<std::string> column(const ResultList& list, std::size_t sub) {
        std::vector<std::string> out;
        for (const auto& r : list.rows())
            out.push_back(r.subitem(sub));
        return out;
    }

    // A folder outside the prefix for links to point at. The tests check that its files are
    // neither listed, opened nor deleted.
    TempDir outside{"kestrane-outside"};
};

// ---------------------------------------------------------------- cookies

TEST_F(Privacy, CookiesOfWineAndOfWindowsByTheirNamesAndRecords) {
    open();
    // The folder the "Cookies" shell folder of kShellFolders names, relative to the prefix.
    const fs::path jar = kLocal / "INetCookies";
    // Two cookies for the same site in one file; the info column shows that site once.
    prefix->write(jar / "BY8X1P29.txt", cookie("tracker", "ads.example.com/") + cookie("seen", "ads.example.com/"));
    prefix->write(jar / "ZGEX1P29.txt", cookie("session", "www.plainsite.org/"));
    prefix->write(jar / "shop[0].txt", cookie("cart", "www.plainsite.org/shop"));
    prefix->write(jar / "me@ads.example[1].txt", "x");        // Windows' name: the name decides
    prefix->write(jar / "ME@ADS.EXAMPLE[2].TXT", "x");        // capitals: no keyword
    prefix->write(jar / "gordon@plainsite[1].txt", "x");      // "go" in the user's name
    prefix->write(jar / "blog.txt", "not a cookie");          // "log"
    prefix->write(jar / "notes.txt", "not a cookie either");  // nothing
    prefix->write(jar / "index.dat", "WINE URLCache Ver 0.2012001");
    // ZGEX1P29.txt and shop[0].txt, whose sites carry no keyword, give no row. Neither do the
    // upper-case name, notes.txt or index.dat.
    ResultList lvco = scanOf(Cookies);
    EXPECT_EQ(captions(lvco), (std::vector<std::string>{"blog.txt", "BY8X1P29.txt", "gordon@plainsite[1].txt",
                                                        "me@ads.example[1].txt"}));
    // A record file shows its site in the info column, while a file listed by its name shows the
    // fixed text.
    EXPECT_EQ(column(lvco, 1), (std::vector<std::string>{"All items listed in Cookies", "ads.example.com/",
                                                         "All items listed in Cookies",
                                                         "All items listed in Cookies"}));
    // Row 1 is BY8X1P29.txt, listed from its records.
    const auto& wine = lvco.rows()[1];
    EXPECT_TRUE(wine.checked);
    EXPECT_EQ(wine.subitem(0), "Remove");
    // The location is the Windows path of the folder with a trailing backslash, not the cookie's
    // host path.
    EXPECT_EQ(wine.subitem(2), "C:\\users\\me\\AppData\\Local\\Microsoft\\Windows\\INetCookies\\");
    // The size column is the file's byte count followed by " bytes".
    EXPECT_EQ(wine.subitem(3), std::to_string(fs::file_size(prefix->path() / jar / "BY8X1P29.txt")) + " bytes");
    // Ramps 0-30 and 30-100.
    EXPECT_EQ(pacer.positions.size(), 31u + 71u);

    // Unchecks blog.txt, so the repair must leave both that row and its file.
    lvco.rows()[0].checked = false;
    // The checked rows' files are deleted and their rows dropped.
    repair(removeco, lvco);
    EXPECT_EQ(captions(lvco), (std::vector<std::string>{"blog.txt"}));
    EXPECT_TRUE(fs::exists(prefix->path() / jar / "blog.txt"));
    EXPECT_FALSE(fs::exists(prefix->path() / jar / "BY8X1P29.txt"));
    EXPECT_FALSE(fs::exists(prefix->path() / jar / "me@ads.example[1].txt"));
    // Files that never had a row stay whole.
    EXPECT_TRUE(fs::exists(prefix->path() / jar / "ZGEX1P29.txt"));
    EXPECT_TRUE(fs::exists(prefix->path() / jar / "index.dat"));
}

TEST(CookieRecords, SitesAndKeywords) {
    // Duplicate sites collapse to one entry, kept in first-seen order.
    EXPECT_EQ(cookieSites(cookie("a", "ads.example.com/") + cookie("b", "ads.example.com/") +
                          cookie("c", "www.x.org/shop")),
              (std::vector<std::string>{"ads.example.com/", "www.x.org/shop"}));
    // CRLF line ends are read the same as LF.
    EXPECT_EQ(cookieSites("a\r\nb\r\nhost.org/\r\n0\r\n1\r\n2\r\n3\r\n4\r\n*\r\n"),
              (std::vector<std::string>{"host.org/"}));
    EXPECT_TRUE(cookieSites("no records here").empty());
    EXPECT_TRUE(cookieSites("one\n*\n").empty());  // too short to name a site
    // The size and both ends are pinned, so any edit to the keyword list shows here.
    EXPECT_EQ(cookieKeywords().size(), 192u);
    EXPECT_EQ(cookieKeywords().front(), "yahoo");
    EXPECT_EQ(cookieKeywords().back(), "unicast");
    EXPECT_TRUE(hasCookieKeyword("root@ads.example.com/"));
    EXPECT_FALSE(hasCookieKeyword("ROOT@ADS.EXAMPLE.COM/"));  // byte-exact
    EXPECT_TRUE(hasCookieKeyword("x@y/adClutter"));
    EXPECT_FALSE(hasCookieKeyword("x@y/adclutter"));
}

TEST_F(Privacy, CookiesOfAUserWhoseNameHasAKeyword) {
    // Every cookie of a user named "adsman" is listed: the user's part counts.
    std::string user = kShellFolders;
    for (std::size_t at; (at = user.find("\\\\me\\\\")) != std::string::npos;)
        user.replace(at, 6, "\\\\adsman\\\\");
    open(kSystem, user);
    prefix->write("drive_c/users/adsman/AppData/Local/Microsoft/Windows/INetCookies/ZGEX1P29.txt",
                  cookie("session", "www.plainsite.org/"));
    ResultList lvco = scanOf(Cookies);
    // The same record file gives no row for user "me" in the first cookies test; here the keyword
    // in the user's part lists it.
    ASSERT_EQ(captions(lvco), (std::vector<std::string>{"ZGEX1P29.txt"}));
    EXPECT_EQ(lvco.rows()[0].subitem(1), "www.plainsite.org/");
}

// The names of the files opened in a folder while the object lives (inotify).
class OpenedFiles {
public:
    // Non-blocking so names() returns once the queue is drained instead of waiting. Close-on-exec
    // keeps the descriptor out of child processes.
    explicit OpenedFiles(const fs::path& folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(m_fd, 0);
        // Watches only the folder itself: opens and reads of files directly inside it.
        EXPECT_GE(::inotify_add_watch(m_fd, folder.c_str(), IN_OPEN | IN_ACCESS), 0);
    }
    ~OpenedFiles() { ::close(m_fd); }
    // Drains every queued event. Each event is an inotify_event header followed by e->len bytes of
    // name, so the pointer steps by the header size plus len. Events without a name, or for a
    // subfolder, are dropped.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        // Aligned so the header cast below reads a properly aligned struct.
        alignas(inotify_event) char buffer[4096];
        // With IN_NONBLOCK, an empty queue makes read fail instead of block, which ends the loop.
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len > 0 && !(e->mask & IN_ISDIR)) out.emplace_back(e->name);
                p += sizeof(inotify_event) + e->len;
            }
        return out;
    }

private:
    int m_fd;
};

TEST_F(Privacy, ACookiesFolderLinkedOutOfDriveCIsNotRead) {
    open();
    // Files like those the first cookies test lists: one by its records, one by its name.
    writeFile(outside.path() / "BY8X1P29.txt", cookie("tracker", "ads.example.com/"));
    writeFile(outside.path() / "me@ads.example[1].txt", "x");
    fs::create_directories(prefix->path() / kLocal);
    // The cookies folder itself is a link from drive_c to the outside folder.
    fs::create_symlink(outside.path(), prefix->path() / kLocal / "INetCookies");
    // Created after the files are written, so only opens during the scan are recorded.
    const OpenedFiles opened(outside.path());
    EXPECT_TRUE(scanOf(Cookies).rows().empty());
    // Not only unlisted: not even opened for reading.
    EXPECT_EQ(opened.names(), std::vector<std::string>{});
}

TEST_F(Privacy, NoCookiesFolderListsNothing) {
    // An empty user hive names no cookies folder. The scan lists nothing and does not turn to
    // other files in drive_c.
    open(kSystem, "");
    prefix->write("drive_c/ads.txt", "x");
    EXPECT_TRUE(scanOf(Cookies).rows().empty());
}

// ---------------------------------------------------------------- history and cache

TEST(HistoryFolder, TodaysName) {
    // The name is "MSHist01", then today's year, month and day without zero padding, then the next
    // day's. For 3 May 2008 this gives 200853 followed by 200854.
    EXPECT_EQ(todayHistoryFolder({2007, 12, 25}), "MSHist012007122520071226");
    EXPECT_EQ(todayHistoryFolder({2008, 5, 3}), "MSHist0120085032008504");
    // The next day rolls over the year: 31 December 2008 is followed by 2009, 1, 1.
    EXPECT_EQ(todayHistoryFolder({2008, 12, 31}), "MSHist01200812312009101");
    // 2024 is a leap year, so 28 February is followed by the 29th. The two literals join into one
    // string.
    EXPECT_EQ(todayHistoryFolder({2024, 2, 28}), "MSHist012024228202422" "9");
}

// Pins today to 3 May 2008, whose folder name is MSHist0120085032008504.
class FixedClock : public files::Clock {
public:
    files::LocalTime now() const override { return {2008, 5, 3, 10, 0, 0}; }
};

TEST_F(Privacy, HistoryWalksThreeLevelsAndSkipsToday) {
    open();
    FixedClock clock;
    // Set before scanning, so today's folder is computed from this clock.
    ctx->clock = &clock;
    const fs::path ie5 = kLocal / "History/History.IE5";
    prefix->write(ie5 / "index.dat", "top");
    prefix->write(ie5 / "desktop.ini", "ini");
    prefix->write(ie5 / "MSHist0120085032008504/index.dat", "today");           // skipped
    // The same days with zero padding form a different name, so this folder counts as another day.
    prefix->write(ie5 / "MSHist012008050320080504/index.dat", "another day");   // listed
    prefix->write(ie5 / "MSHist012007122420071225/index.dat", "day");
    prefix->write(ie5 / "MSHist012007122420071225/a.url", "a");
    prefix->write(ie5 / "MSHist012007122420071225/deeper/x.htm", "x");         // level 3
    fs::create_directories(prefix->path() / ie5 / "MSHist012007122420071225/deeper/folder");  // level 3: listed
    prefix->write(ie5 / "Low.IE5/sub/page.htm", "low");                        // descended
    prefix->write(ie5 / "Old.ie5/kept.htm", "old");                             // file-like: listed whole
    prefix->write(ie5 / "noext", "a file without extension is walked into");
    ResultList lvhis = scanOf(history);
    // noext gives no row. Of the four index.dat files, the one in today's folder is skipped and
    // two are listed; row 6 is the one in MSHist012008050320080504.
    ASSERT_EQ(captions(lvhis),
              (std::vector<std::string>{"desktop.ini", "page.htm", "a.url", "folder", "x.htm", "index.dat",
                                        "index.dat", "Old.ie5"}));
    const std::string base = "C:\\users\\me\\AppData\\Local\\Microsoft\\Windows\\History\\History.IE5\\";
    // A file found under Low.IE5 reports the folder it sits in.
    EXPECT_EQ(lvhis.rows()[1].subitem(2), base + "Low.IE5\\sub\\");
    EXPECT_EQ(lvhis.rows()[2].subitem(2), base + "MSHist012007122420071225\\");
    EXPECT_EQ(lvhis.rows()[3].subitem(2), base + "MSHist012007122420071225\\deeper\\");
    EXPECT_EQ(lvhis.rows()[6].subitem(2), base + "MSHist012008050320080504\\");
    // Row 7 is the Old.ie5 folder; its 3 bytes are kept.htm's content "old".
    EXPECT_EQ(lvhis.rows()[7].subitem(3), "3 bytes");  // a folder: the files in it
    EXPECT_EQ(lvhis.rows()[0].subitem(1), "All items listed in History Folder");
    EXPECT_EQ(pacer.positions.size(), 101u);
    // Two scans in a row give the same rows.
    EXPECT_EQ(captions(scanOf(history)), captions(lvhis));
}

TEST_F(Privacy, TemporaryInternetFilesLeaveEveryIndexAlone) {
    open();
    // The Content.IE5 folder below the "Cache" shell folder.
    const fs::path cache = kLocal / "INetCache/Content.IE5";
    prefix->write(cache / "index.dat", "top");
    prefix->write(cache / "7F0LY56O/index[0].html", "<html>");
    prefix->write(cache / "7F0LY56O/index.dat", "inner");
    prefix->write(cache / "7F0LY56O/noext", "not listed");
    fs::create_directories(prefix->path() / cache / "BNEY1P29");
    prefix->write(cache / "FVSB58YV/banner[0].gif", "GIF89a");
    // The index.dat files at both levels, the file without extension and the empty BNEY1P29 folder
    // give no rows.
    ResultList lvtempie = scanOf(tempie);
    EXPECT_EQ(captions(lvtempie), (std::vector<std::string>{"index[0].html", "banner[0].gif"}));
    // "GIF89a" is six bytes.
    EXPECT_EQ(lvtempie.rows()[1].subitem(3), "6 bytes");
    // Both listed files go, while the index files, never listed, stay.
    repair(removetempie, lvtempie);
    EXPECT_TRUE(lvtempie.rows().empty());
    EXPECT_FALSE(fs::exists(prefix->path() / cache / "FVSB58YV/banner[0].gif"));
    EXPECT_TRUE(fs::exists(prefix->path() / cache / "index.dat"));
    EXPECT_TRUE(fs::exists(prefix->path() / cache / "7F0LY56O/index.dat"));
}

TEST_F(Privacy, WalksNeverFollowALinkOutOfTheBrowserFolders) {
    open();
    writeFile(outside.path() / "secret.txt", "mine");
    writeFile(outside.path() / "deep/diary.doc", "mine");
    const fs::path cache = prefix->path() / kLocal / "INetCache/Content.IE5";
    fs::create_directories(cache);
    // A link inside the cache folder to the outside folder; its files give no row.
    fs::create_symlink(outside.path(), cache / "HOMELINK");
    prefix->write(kLocal / "INetCache/Content.IE5/REAL0001/page[0].htm", "x");
    EXPECT_EQ(captions(scanOf(tempie)), (std::vector<std::string>{"page[0].htm"}));
    // A browser folder that is itself a link out of drive_c is not walked.
    fs::create_symlink(outside.path(), prefix->path() / kLocal / "History");
    // Gives the outside folder a history layout, so a walk through the link would find something.
    fs::create_directories(outside.path() / "History.IE5/MSHist012000010120000102");
    writeFile(outside.path() / "History.IE5/MSHist012000010120000102/a.htm", "mine");
    // The history scan finds nothing because History itself is the link.
    EXPECT_TRUE(scanOf(history).rows().empty());
    // The scans leave the outside files in place.
    EXPECT_TRUE(fs::exists(outside.path() / "secret.txt"));
}

// ---------------------------------------------------------------- temporary files

TEST_F(Privacy, TemporaryFilesOfTheSystemThenOfTheUsersTempVariable) {
    open();
    prefix->write("drive_c/windows/temp/kst5e66.tmp", "");  // "C:\windows\Temp" found in any case
    prefix->write("drive_c/windows/temp/a.TMP", "12");
    prefix->write("drive_c/windows/temp/keep.log", "");
    prefix->write("drive_c/users/me/Temp/kst5e64.tmp", "");
    prefix->write("drive_c/users/me/Temp/sub/deeper.tmp", "");  // no subfolders
    writeFile(outside.path() / "home.tmp", "mine");
    // A link inside TEMP pointing at a file outside the prefix; it is listed under its own name.
    fs::create_symlink(outside.path() / "home.tmp", prefix->path() / "drive_c/users/me/Temp/link.tmp");
    ResultList lvdel = scanOf(temp_files);
    // The system folder's files come first, then TEMP's. a.TMP shows the extension match ignores
    // case, while keep.log and the file in sub give no row.
    EXPECT_EQ(captions(lvdel), (std::vector<std::string>{"a.TMP", "kst5e66.tmp", "kst5e64.tmp", "link.tmp"}));
    // The location spells the system folder "C:\windows\Temp\" even though on disk it is "temp".
    EXPECT_EQ(column(lvdel, 2), (std::vector<std::string>{"C:\\windows\\Temp\\", "C:\\windows\\Temp\\",
                                                          "C:\\users\\me\\Temp\\", "C:\\users\\me\\Temp\\"}));
    // The info text is compared letter for letter.
    EXPECT_EQ(lvdel.rows()[0].subitem(1), "All items listed in History Folder");
    repair(removetemp, lvdel);
    EXPECT_FALSE(fs::exists(prefix->path() / "drive_c/users/me/Temp/kst5e64.tmp"));
    // The link went, what it pointed to stays.
    EXPECT_FALSE(fs::exists(fs::symlink_status(prefix->path() / "drive_c/users/me/Temp/link.tmp")));
    EXPECT_EQ(readFile(outside.path() / "home.tmp"), "mine");
    EXPECT_TRUE(fs::exists(prefix->path() / "drive_c/windows/temp/keep.log"));
}

TEST_F(Privacy, TemporaryFilesOfLocalSettingsWhenThePrefixHasIt) {
    // Adds a "Local Settings" shell folder to the user hive.
    open(kSystem, kShellFolders + "\n[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders] 1\n"
                                   "\"Local Settings\"=\"C:\\\\users\\\\me\\\\Local Settings\"\n");
    prefix->write("drive_c/users/me/Local Settings/Temp/old.tmp", "");
    prefix->write("drive_c/users/me/Temp/not-searched.tmp", "");
    // With Local Settings present, its Temp is searched and the user's TEMP folder is not.
    EXPECT_EQ(captions(scanOf(temp_files)), (std::vector<std::string>{"old.tmp"}));
}

TEST_F(Privacy, TemporaryFilesOfTheUsersOwnTempOnly) {
    // The user's TEMP refers to the profile; the machine's TEMP is the
    // system's folder, which is not searched a second time for a user who
    // has none.
    std::string user = kShellFolders;
    // Makes the user's TEMP an expandable string (Wine's str(2)) naming %USERPROFILE%\Local\Temp
    // instead of a plain path.
    user.replace(user.find("\"TEMP\"="), std::string("\"TEMP\"=\"C:\\\\users\\\\me\\\\Temp\"").size(),
                 "\"TEMP\"=str(2):\"%USERPROFILE%\\\\Local\\\\Temp\"");
    const std::string machine = kSystem + R"(
[System\\CurrentControlSet\\Control\\Session Manager\\Environment] 1
"TEMP"=str(2):"%SystemRoot%\\TEMP"

[Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\S-1-5-21-0-0-0-1000] 1
"ProfileImagePath"="C:\\users\\me"
)";
    open(machine, user);
    prefix->write("drive_c/windows/temp/sys.tmp", "");
    prefix->write("drive_c/users/me/Local/Temp/mine.tmp", "");
    // sys.tmp comes from the system folder and mine.tmp from the expanded user TEMP.
    EXPECT_EQ(captions(scanOf(temp_files)), (std::vector<std::string>{"sys.tmp", "mine.tmp"}));

    std::string noTemp = kShellFolders;
    // Cuts the text from [Environment] to its end, so the user hive has no TEMP value.
    noTemp.erase(noTemp.find("[Environment]"));
    open(machine, noTemp);
    prefix->write("drive_c/windows/temp/sys.tmp", "");
    // The system folder is listed once, not searched again for the missing user TEMP.
    EXPECT_EQ(captions(scanOf(temp_files)), (std::vector<std::string>{"sys.tmp"}));
}

TEST_F(Privacy, ATemporaryFolderOutsideDriveCOffersNothing) {
    open();
    writeFile(outside.path() / "mine.tmp", "mine");
    fs::create_directories(prefix->path() / "drive_c/users/me");
    // The user's TEMP folder is a link to the outside folder.
    fs::create_symlink(outside.path(), prefix->path() / "drive_c/users/me/Temp");
    ResultList lvdel = scanOf(temp_files);
    EXPECT_TRUE(lvdel.rows().empty());
    EXPECT_EQ(readFile(outside.path() / "mine.tmp"), "mine");
}

// ---------------------------------------------------------------- recycle bin

class RecycleBinCategory : public Privacy {
protected:
    // trash follows the freedesktop layout: item data under files/ and one .trashinfo per item
    // under info/.
    void SetUp() override {
        // The prefix's recycle bin is the Trash of this test's own data folder.
        data.emplace("XDG_DATA_HOME", dataDir.path().string());
        open();
        trash = dataDir.path() / "Trash";
    }
    // Writes an item and its .trashinfo with the Path it was deleted from.
    void trashed(const std::string& name, const std::string& content, const fs::path& original) {
        writeFile(trash / "files" / name, content);
        writeFile(trash / "info" / (name + ".trashinfo"), "[Trash Info]\nPath=" + original.string() +
                                                              "\nDeletionDate=2026-12-09T16:34:20\n");
    }
    // Puts a shell32.dll with the given file version into the prefix. The high 16 bits are the
    // major version and the low 16 bits the minor, so 0x00060000 is 6.0.
    void shell(std::uint32_t version) {
        MinimalPeOptions o;
        o.versionMs = version;
        prefix->write("drive_c/windows/system32/shell32.dll", minimalPe(o));
    }
    TempDir dataDir{"kestrane-data"};
    // Optional so SetUp can emplace the guard once dataDir exists.
    std::optional<EnvGuard> data;
    fs::path trash;
};

TEST_F(RecycleBinCategory, OneRowForThePrefixsItemsAndTheirSize) {
    shell(0x00060000);
    // These 1536 bytes plus the 512 in Old Folder make 2048, shown as "2.00 KB".
    trashed("old.txt", std::string(1536, 'x'), prefix->path() / "dosdevices/c:/Docs/old.txt");
    writeFile(trash / "files/Old Folder/inside.txt", std::string(512, 'y'));
    // A trashed folder, its Path percent-encoded as trashinfo paths are.
    writeFile(trash / "info/Old Folder.trashinfo",
              "[Trash Info]\nPath=" + (prefix->path() / "dosdevices/c:/Docs/Old%20Folder").string() + "\n");
    // An item deleted from outside the prefix: it is neither counted nor removed.
    trashed("linux.txt", "someone else's", "/home/someone/linux.txt");
    ResultList lvbin = scan(recycle);
    // One summary row for all the prefix's items, not a row per item.
    ASSERT_EQ(lvbin.count(), 1u);
    EXPECT_EQ(lvbin.rows()[0].caption, "2 files in Recycle Bin");
    EXPECT_EQ(lvbin.rows()[0].subitems, (std::vector<std::string>{"Remove", "2.00 KB"}));
    // recycleCount holds the prefix's item count: old.txt and Old Folder.
    EXPECT_EQ(ctx->recycleCount, 2);

    lvbin.rows()[0].checked = false;  // the check box is not consulted
    repair(removebin, lvbin);
    EXPECT_TRUE(lvbin.rows().empty());
    EXPECT_EQ(ctx->recycleCount, 0);
    EXPECT_FALSE(fs::exists(trash / "files/old.txt"));
    EXPECT_FALSE(fs::exists(trash / "files/Old Folder"));
    // The item from outside the prefix and its info file both survive.
    EXPECT_TRUE(fs::exists(trash / "files/linux.txt"));
    EXPECT_TRUE(fs::exists(trash / "info/linux.txt.trashinfo"));
}

// Between shell version 4.71 and 4.72, the scan goes from finding nothing to finding the item.
TEST_F(RecycleBinCategory, AnOldShellIsNotAsked) {
    trashed("old.txt", "x", prefix->path() / "dosdevices/c:/Docs/old.txt");
    shell(0x00040047);  // 4.71
    EXPECT_TRUE(scan(recycle).rows().empty());
    EXPECT_EQ(ctx->recycleCount, 0);
    shell(0x00040048);  // 4.72
    EXPECT_EQ(scan(recycle).count(), 1u);
    EXPECT_EQ(ctx->recycleCount, 1);
}

// ---------------------------------------------------------------- clipboard

TEST_F(Privacy, ClipboardTextPictureAndFiles) {
    open();
    FakeClipboard clipboard;
    ctx->clipboard = &clipboard;
    clipboard.contents->text = "abc";
    clipboard.contents->picture = true;
    // Long paths keep their first 260 characters, whole: "\xC3\xA9" is one character of two bytes.
    std::string accents;
    // 300 two-byte characters, 600 bytes in all.
    for (int i = 0; i < 300; ++i) accents += "\xC3\xA9";
    // "C:\Docs\" plus 300 letters is cut at 260 characters. "C:\" is three characters, so 257
    // accented characters (514 bytes) follow it.
    clipboard.contents->files = {"C:\\Docs\\a.txt", "C:\\Docs\\" + std::string(300, 'n'), "C:\\" + accents};
    ResultList lvclip = scan(clip);
    EXPECT_EQ(captions(lvclip), (std::vector<std::string>{"abc", "Image File", "C:\\Docs\\a.txt",
                                                          ("C:\\Docs\\" + std::string(300, 'n')).substr(0, 260),
                                                          "C:\\" + accents.substr(0, 2 * 257)}));
    // The info column names the kind of clipboard content.
    EXPECT_EQ(column(lvclip, 1), (std::vector<std::string>{"Text File in Clipboard", "Image File in Clipboard",
                                                           "Path File in Clipboard", "Path File in Clipboard",
                                                           "Path File in Clipboard"}));
    // Even with the text row unchecked, the repair clears the clipboard once and empties the list.
    lvclip.rows()[0].checked = false;
    repair(removeclip, lvclip);
    EXPECT_EQ(clipboard.clears, 1);
    EXPECT_TRUE(lvclip.rows().empty());
    // A clipboard that cannot be read, and none at all, give no rows.
    clipboard.contents.reset();
    EXPECT_TRUE(scan(clip).rows().empty());
    ctx->clipboard = nullptr;
    EXPECT_TRUE(scan(clip).rows().empty());
}

// ---------------------------------------------------------------- dumps, chkdsk, logs

TEST_F(Privacy, LeftoverSystemFilesByPlaceAndExclusion) {
    open();
    // Files placed for the three categories, with upper- and lower-case twins where the case
    // decides.
    for (const char* f :
         {"drive_c/windows/memory.dmp", "drive_c/windows/Minidump/a.dmp", "drive_c/windows/Minidump/b.DMP",
          "drive_c/FILE0000.CHK", "drive_c/FOUND.000/FILE0001.CHK", "drive_c/windows/setupapi.log",
          "drive_c/windows/WindowsUpdate.log", "drive_c/windows/setuplog.txt", "drive_c/windows/SETUPLOG.TXT",
          "drive_c/windows/Debug/passwd.log", "drive_c/windows/Debug/PASSWD.LOG", "drive_c/windows/Debug/UserMode/u.bak",
          "drive_c/windows/system32/wbem/Logs/x.log", "drive_c/windows/system32/wbem/Logs/y.lo_",
          "drive_c/windows/security/logs/z.old", "drive_c/windows/security/logs/keep.txt"})
        prefix->write(f, "x");
    // memory.dmp in the windows folder and every file in Minidump, with the extension in either
    // case.
    EXPECT_EQ(captions(scanOf(dump)), (std::vector<std::string>{"memory.dmp", "a.dmp", "b.DMP"}));
    // Only the .CHK file at the root of drive_c is listed; the one in FOUND.000 gives no row.
    EXPECT_EQ(captions(scanOf(chk)), (std::vector<std::string>{"FILE0000.CHK"}));
    ResultList lvlog = scanOf(log);
    // WindowsUpdate.log, SETUPLOG.TXT, PASSWD.LOG and keep.txt give no row, and the wbem logs come
    // first.
    EXPECT_EQ(captions(lvlog), (std::vector<std::string>{"x.log", "y.lo_", "setupapi.log", "setuplog.txt",
                                                         "passwd.log", "u.bak", "z.old"}));
    EXPECT_EQ(lvlog.rows()[0].subitem(1), "All items listed in Temporary Folder");
    // Row 2, setupapi.log, reports its folder as a Windows path with a trailing backslash.
    EXPECT_EQ(lvlog.rows()[2].subitem(2), "C:\\windows\\");
    repair(removelog, lvlog);
    EXPECT_FALSE(fs::exists(prefix->path() / "drive_c/windows/setupapi.log"));
    // Files that never had a row stay.
    EXPECT_TRUE(fs::exists(prefix->path() / "drive_c/windows/WindowsUpdate.log"));
    EXPECT_TRUE(fs::exists(prefix->path() / "drive_c/windows/Debug/PASSWD.LOG"));
}

// ---------------------------------------------------------------- advanced analysis

TEST_F(Privacy, AdvancedAnalysisOfTheRecentlyUsedLists) {
    open(kSystem + R"(
[Software\\Microsoft\\Direct3D\\MostRecentApplication] 1
"Name"="game.exe"

[Software\\Microsoft\\DirectDraw\\MostRecentApplication] 1
"Name"="oldgame.exe"
"Other"="x"
)",
         kShellFolders + R"(
[Software\\Microsoft\\Internet Explorer] 1
"Download Directory"="C:\\Docs\\Downloads"
"Other"="x"

[Software\\Microsoft\\Internet Explorer\\Main] 1
"Save Directory"="C:\\Docs\\Saved\\"
"Start Page"="https://www.winehq.org"

[Software\\Microsoft\\Internet Explorer\\TypedURLs] 1
"url1"="http://www.plainsite.org/"
"url2"="http://ads.example.com/banner"

[Software\\Microsoft\\Search Assistant\\ACMru\\5603] 1
"000"="secret plans"

[Software\\Microsoft\\Search Assistant\\ACMru\\5604] 1
"000"="budget"

[Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU] 1
"a"="C:\\Docs\\report.doc"
"MRUList"="a"

[Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU\\txt] 1
"a"="C:\\Docs\\notes.txt"

[Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RunMRU] 1
"a"="notepad\\1"
"MRUList"="a"

[Software\\Microsoft\\Direct3D\\MostRecentApplication] 1
"Name"="game.exe"
)");
    ResultList lvadvanced = scan(advanced);
    // The "Other" values and the Start Page give no rows. The three Name rows come from HKCU's
    // Direct3D key and HKLM's Direct3D and DirectDraw keys.
    EXPECT_EQ(captions(lvadvanced), (std::vector<std::string>{"url1", "url2", "a", "MRUList", "Download Directory",
                                                              "Save Directory", "000", "000", "a", "Name", "Name",
                                                              "Name"}));
    // Each row holds the list's title, the value's data and the key in HKCU/HKLM form.
    EXPECT_EQ(lvadvanced.rows()[0].subitems,
              (std::vector<std::string>{"Recently Typed URLs", "http://www.plainsite.org/",
                                        "HKCU\\Software\\Microsoft\\Internet Explorer\\TypedURLs"}));
    // The search-term rows end their key with a backslash, unlike rows 0 and 10.
    EXPECT_EQ(lvadvanced.rows()[6].subitem(2), "HKCU\\Software\\Microsoft\\Search Assistant\\ACMru\\5603\\");
    EXPECT_EQ(lvadvanced.rows()[10].subitem(2), "HKLM\\Software\\Microsoft\\Direct3D\\MostRecentApplication");
    // The ramps: ten of eleven positions each.
    EXPECT_EQ(pacer.positions.size(), 110u);

    // Nothing checked: nothing changes. Then the machine's Direct3D "Name"
    // and a search term go, each from its own hive only.
    for (auto& r : lvadvanced.rows())
        r.checked = false;
    // With every row unchecked, the repair removes nothing and all 12 rows stay.
    repair(removeadvanced, lvadvanced);
    EXPECT_EQ(lvadvanced.count(), 12u);
    // Checks row 10 (HKLM Direct3D "Name") and row 6 (ACMru\5603 "000").
    lvadvanced.rows()[10].checked = true;
    lvadvanced.rows()[6].checked = true;
    repair(removeadvanced, lvadvanced);
    // The two checked rows go and the other ten stay.
    EXPECT_EQ(lvadvanced.count(), 10u);
    // Rereads the prefix's registry so the checks below see what the repair wrote.
    reload();
    EXPECT_FALSE(has(Root::LocalMachine, "Software\\Microsoft\\Direct3D\\MostRecentApplication", "Name"));
    // The same value in HKCU stays: the repair deletes only in the row's own hive.
    EXPECT_TRUE(has(Root::CurrentUser, "Software\\Microsoft\\Direct3D\\MostRecentApplication", "Name"));
    EXPECT_FALSE(has(Root::CurrentUser, "Software\\Microsoft\\Search Assistant\\ACMru\\5603", "000"));
    EXPECT_TRUE(has(Root::CurrentUser, "Software\\Microsoft\\Search Assistant\\ACMru\\5604", "000"));
    // Only the value is deleted; its key stays.
    EXPECT_TRUE(store->keyExists(Root::CurrentUser, "Software\\Microsoft\\Search Assistant\\ACMru\\5603"));
}

}  // namespace
}  // namespace kestrane::test
