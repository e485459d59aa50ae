// The texts of the views on the shared buttons and of the cookies view, as
// the window shows them: view number, opener, the status texts of the
// opener, of "Remove Checked Items", of the complete scan and of repair
// all, the summary row, how "Remove Checked Items" reports, and the list's
// columns. Written out here a second time, letter for letter (blanks
// included), so that a change to a text in the category table shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "results/Category.h"
#include "scan/Categories.h"

namespace kestrane::test {
namespace {

using Texts = std::pair<std::string, std::string>;
using Columns = std::vector<std::pair<std::string, int>>;

// One expected entry per category, found in builtCategories() by its scan key and then compared
// field by field. The brace rows below and application() fill the fields in this order.
struct View {
    int number;  // 0: the cookies' own buttons
    // scan is the lookup key; list and opener must equal the category's names exactly.
    std::string scan, list, opener;
    // opening is compared with openerStatus, scanning with scanStatus, repairing with repairStatus
    // and removing with removeStatus, each as a before/after pair.
    Texts opening, removing, scanning, repairing;  // removing: empty without a repair
    std::string summaryRow;
    // Only compared for views whose removing text is non-empty.
    RemoveReport report;
    // Caption and width pairs in column order, so a missing, extra or reordered column fails the
    // comparison.
    Columns columns;
};

// Shared by views 1, 2, 6, 7, 8 and 9 and by the cookies view.
const Columns kFiles{{"File Names", 180}, {"Repair Report", 100}, {"Detail Info", 220}, {"Path Location", 250},
                     {"Size", 100}};
// Shared by views 4, 11 and 12.
const Columns kRegistry{{"Error Items", 180}, {"Repair Report", 210}, {"Detail Info", 210},
                        {"Registry Location", 220}};
// Used by the five applets, views 13 to 17.
const Columns kApplets{{"Recentlist File", 180}, {"Repair Report", 100}, {"Detail Info", 220},
                       {"Registry Location", 250}};
// Used by views 18 to 27.
const Columns kApplications{{"File Name", 150}, {"File Location", 250}, {"File Type", 80}, {"File Info", 200},
                            {"File Size", 80}};
// kApplications without the "File Size" column; only view 28 uses it.
const Columns kFlash{{"File Name", 150}, {"File Location", 250}, {"File Type", 80}, {"File Info", 200}};

// Short names that keep the table rows below compact.
constexpr RemoveReport kRowsLeft = RemoveReport::RowsLeft;
constexpr RemoveReport kWhenEmpty = RemoveReport::WhenEmpty;

// "Status : Scanning X" / "Status : Scanned X" and the like, with `lead` in front of both.
Texts scanningOf(const std::string& x, const std::string& lead = "") {
    // With x "Clipboard" and no lead this gives {"Status : Scanning Clipboard", "Status : Scanned
    // Clipboard"}. With lead "  ", both texts start with two blanks.
    return {lead + "Status : Scanning " + x, lead + "Status : Scanned " + x};
}
// Same shape as scanningOf, using "Repairing" and "Repaired". For "Cookies" with lead "  ", the
// after text is "  Status : Repaired Cookies".
Texts repairingOf(const std::string& x, const std::string& lead = "") {
    return {lead + "Status : Repairing " + x, lead + "Status : Repaired " + x};
}

// An application's view: its opener's and its remove texts open with two blanks.
View application(int number, std::string scan, std::string list, std::string opener, const std::string& viewName,
                 const std::string& summaryRow, Columns columns, Texts scanning, Texts repairing) {
    // The opener and remove texts come from viewName with the two-blank lead. The scanning and
    // repairing pairs are passed in whole, because some applications name themselves differently
    // there. Every application expects kWhenEmpty.
    return {number, std::move(scan), std::move(list), std::move(opener), scanningOf(viewName, "  "),
            repairingOf(viewName, "  "), std::move(scanning), std::move(repairing), summaryRow, kWhenEmpty,
            std::move(columns)};
}
// Serves the applications whose scan and repair texts use the opener's name without the lead.
View application(int number, std::string scan, std::string list, std::string opener, const std::string& name,
                 const std::string& summaryRow, Columns columns) {
    return application(number, std::move(scan), std::move(list), std::move(opener), name, summaryRow,
                       std::move(columns), scanningOf(name), repairingOf(name));
}

// Builds the 29 expected entries: views 1 to 28 in number order, then the cookies view.
std::vector<View> expectedViews() {
    std::vector<View> v;
    v.push_back({1, "history", "lvhis", "History1Click", scanningOf("History", "  "), repairingOf("History", "  "),
                 scanningOf("History"), repairingOf("History"), "History", kRowsLeft, kFiles});
    // The remove texts are spelled out because the after text ends in "Temporary files" with a
    // small f, which repairingOf("Temporary Files", "  ") would not give.
    v.push_back({2, "temp_files", "lvdel", "emporaryFiles1Click", scanningOf("Temporary Files", "  "),
                 {"  Status : Repairing Temporary Files", "  Status : Repaired Temporary files"},
                 scanningOf("Temporary Files"), repairingOf("Temporary Files"), "Temporary Files", kRowsLeft, kFiles});
    // Only the before text of the opener has the two blanks, so neither form of scanningOf matches
    // this pair.
    v.push_back({3, "recycle", "lvbin", "RecycleBin2Click",
                 {"  Status : Scanning Recycle Bin", "Status : Scanned Recycle Bin"}, repairingOf("Recycle Bin", "  "),
                 scanningOf("Recycle Bin"), repairingOf("Recycle Bin"), "Recycle Bin", kWhenEmpty,
                 {{"Error Description", 150}, {"Repair Report", 120}, {"Total Size", 100}}});
    v.push_back({4, "Obsolete", "lvos", "ObseleteSoftware1Click", scanningOf("Obsolete Software", "  "),
                 repairingOf("Obsolete Software", "  "), scanningOf("Obsolete Software"),
                 repairingOf("Obsolete Software"), "Obsolete Software", kWhenEmpty, kRegistry});
    // From here to view 9, the opener texts carry no lead while the remove texts do.
    v.push_back({5, "clip", "lvclip", "Clipboard1Click", scanningOf("Clipboard"), repairingOf("Clipboard", "  "),
                 scanningOf("Clipboard"), repairingOf("Clipboard"), "Clipboard", kWhenEmpty,
                 {{"Filename", 250}, {"Repair Report", 100}, {"Detail Info", 150}}});
    // The remove texts say "Memory Dump" in the singular, unlike this view's other three pairs.
    v.push_back({6, "dump", "lvdump", "MemoryDumps1Click", scanningOf("Memory Dumps"),
                 repairingOf("Memory Dump", "  "), scanningOf("Memory Dumps"), repairingOf("Memory Dumps"),
                 "Memory Dumps", kWhenEmpty, kFiles});
    v.push_back({7, "chk", "lvchk", "ChkdskFiles2Click", scanningOf("Chkdsk Files"),
                 repairingOf("Chkdsk Files", "  "), scanningOf("Chkdsk Files"), repairingOf("Chkdsk Files"),
                 "Chkdsk Files", kWhenEmpty, kFiles});
    v.push_back({8, "log", "lvlog", "LogFiles2Click", scanningOf("Log Files"), repairingOf("Log Files", "  "),
                 scanningOf("Log Files"), repairingOf("Log Files"), "Log Files", kWhenEmpty, kFiles});
    v.push_back({9, "tempie", "lvtempie", "emporaryIE1Click", scanningOf("Temporary IE"),
                 repairingOf("Temporary IE", "  "), scanningOf("Temporary IE"), repairingOf("Temporary IE"),
                 "Temporary IE", kWhenEmpty, kFiles});
    // One pair serves as both opener and scan status, while the remove and repair texts name
    // "Privacy Threats".
    const Texts analysing{"Status : Advanced Privacy Threats Analyzing", "Status : Advanced Analyzing Completed"};
    v.push_back({10, "advanced", "lvadvanced", "AdvancedAnalysis1Click", analysing,
                 repairingOf("Privacy Threats", "  "), analysing, repairingOf("Privacy Threats"),
                 "Advanced Privacy Threats Analysis", kWhenEmpty,
                 {{"File Names", 180}, {"Repair Report", 180}, {"Detail Info", 220}, {"Path Location", 360}}});
    // Fonts and help files: no repair, so nothing for "Remove Checked Items" to say.
    v.push_back({11, "fontreg", "lvfont", "FontsRegistra1Click", scanningOf("Fonts Registration", "  "), {},
                 scanningOf("Fonts Registration"), repairingOf("Fonts Registration"), "Fonts Registration",
                 kRowsLeft, kRegistry});
    // As for view 11, removing is left empty. The test then expects repairAction to be unset and
    // compares neither removeStatus nor removeReport.
    v.push_back({12, "helpfile", "lvhelp", "H1Click", scanningOf("Help Files", "  "), {}, scanningOf("Help Files"),
                 repairingOf("Help Files"), "Help Files", kRowsLeft, kRegistry});

    // The status texts come from the name argument unless scanning and repairing are passed; the
    // summary row is given separately.
    v.push_back(application(13, "mspaint", "lvpaint", "MSPaint1Click", "MS Paint", "MS Paint", kApplets));
    v.push_back(application(14, "mswordpad", "lvwordpad", "MSWordpad1Click", "MS Wordpad", "MS Wordpad", kApplets));
    // The opener, remove and scan texts say "Management Console". The summary row and only the
    // after text of the repair say "MS Management Console".
    v.push_back(application(15, "mmc", "lvmmc", "MSMangementConsole1Click", "Management Console",
                            "MS Management Console", kApplets, scanningOf("Management Console"),
                            {"Status : Repairing Management Console", "Status : Repaired MS Management Console"}));
    v.push_back(application(16, "regedit", "lvregedit", "RegistryEditor1Click", "Registry Editor", "Registry Editor",
                            kApplets));
    v.push_back(application(17, "winplay", "lvwinplay", "MediaPlayer1Click", "Media Player", "Media Player",
                            kApplets));
    // The status texts say "MS Office", but the summary row reads "Microsoft Office".
    v.push_back(application(18, "msoffice", "lvoffice", "microoffice", "MS Office", "Microsoft Office",
                            kApplications));
    v.push_back(application(19, "operabro", "lvopera", "broopera", "Opera", "Opera", kApplications));
    v.push_back(application(20, "mozillabro", "lvmozilla", "bromozilla", "Mozilla", "Mozilla Firefox",
                            kApplications));
    v.push_back(application(21, "winwinzip", "lvwinzip", "winzipzip", "WinZip", "WinZip", kApplications));
    v.push_back(application(22, "winwinrar", "lvwinrar", "winrarrar", "WinRAR", "WinRAR", kApplications));
    v.push_back(application(23, "acrobat5", "lvacrobat5", "adobeacrobat5", "Acrobat Reader 5.0",
                            "Acrobat Reader 5.0", kApplications));
    v.push_back(application(24, "acrobat6", "lvacrobat6", "adobeacrobat6", "Acrobat Reader 6.0",
                            "Acrobat Reader 6.0", kApplications));
    v.push_back(application(25, "acrobat7", "lvacrobat7", "adobeacrobat7", "Acrobat Reader 7.0",
                            "Acrobat Reader 7.0", kApplications));
    v.push_back(application(26, "Nero", "lvnero", "nerorom", "Nero Burning ROM", "Nero Burning ROM",
                            kApplications));
    // Only the scan texts use the full "Download Accelerator Plus"; the opener, remove and repair
    // texts use the shorter name.
    v.push_back(application(27, "dap", "lvdap", "daplus", "Download Accelerator", "Download Accelerator Plus",
                            kApplications, scanningOf("Download Accelerator Plus"),
                            repairingOf("Download Accelerator")));
    v.push_back(application(28, "Flashplay", "lvflashplay", "flashplayer", "Flash Player",
                            "Macromedia Flash Player", kFlash));

    // The cookies: buttons of their own, the active view number left alone.
    v.push_back({0, "Cookies", "lvco", "Cookies1Click", scanningOf("Cookies", "  "), repairingOf("Cookies", "  "),
                 scanningOf("Cookies"), repairingOf("Cookies"), "Cookies", kRowsLeft, kFiles});
    return v;
}

// Copies each column's caption and width into the pair form of View::columns, so one comparison
// covers count, order, captions and widths.
Columns columnsOf(const Category& c) {
    Columns out;
    for (const auto& col : c.columns) out.emplace_back(col.caption, col.width);
    return out;
}

// Puts a StatusTexts into the same before/after pair form as the expected texts.
Texts textsOf(const StatusTexts& s) { return {s.before, s.after}; }

TEST(CategoryTexts, EveryViewOnTheSharedButtonsAndTheCookiesViewWordForWord) {
    const std::vector<Category> table = builtCategories();
    const std::vector<View> views = expectedViews();
    // Guards the expected table itself: an entry dropped from expectedViews() stops the test here.
    ASSERT_EQ(views.size(), 29u);
    // Counts the built categories on the shared buttons. 28 equals the expected entries numbered 1
    // to 28, so a new category on those buttons fails this count until it has an entry above.
    int shared = 0;
    for (const Category& c : table)
        if (c.usesSharedButtons()) ++shared;
    EXPECT_EQ(shared, 28);  // no view on the shared buttons is left unchecked here
    for (const View& v : views) {
        // Adds the view number and scan key to every failure in this iteration, for example "view
        // 15 mmc".
        SCOPED_TRACE("view " + std::to_string(v.number) + " " + v.scan);
        // Takes the first built category with the same scan key.
        auto it = std::find_if(table.begin(), table.end(), [&](const Category& c) { return c.scan == v.scan; });
        // An ASSERT returns from the test, so a missing category leaves every later view
        // unchecked.
        ASSERT_NE(it, table.end());
        const Category& c = *it;
        EXPECT_EQ(c.viewNumber, v.number);
        EXPECT_EQ(c.list, v.list);
        EXPECT_EQ(c.opener, v.opener);
        EXPECT_EQ(textsOf(c.openerStatus), v.opening);
        EXPECT_EQ(textsOf(c.scanStatus), v.scanning);
        EXPECT_EQ(textsOf(c.repairStatus), v.repairing);
        EXPECT_EQ(c.summaryRow, v.summaryRow);
        EXPECT_EQ(columnsOf(c), v.columns);
        // An empty removing text marks a category without repair. repairAction must then be unset,
        // and the remove texts and report are not compared.
        if (v.removing.first.empty()) {
            EXPECT_FALSE(c.repairAction);
        } else {
            // Ends the test before the remove texts are compared for a category that lacks its
            // repair action.
            ASSERT_TRUE(c.repairAction);
            EXPECT_EQ(textsOf(c.removeStatus), v.removing);
            EXPECT_EQ(c.removeReport, v.report);
        }
    }
}

}  // namespace
}  // namespace kestrane::test
