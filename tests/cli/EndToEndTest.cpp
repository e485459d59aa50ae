// kestrane-cli with the real categories on the demo prefix: a complete scan,
// repair all, and a second scan that finds only what was ignored.

#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/Cli.h"
#include "demo/DemoPrefix.h"
#include "platform/RegistryStore.h"
#include "support/TempDir.h"
#include "support/TempPrefix.h"

namespace kestrane::test {
namespace {

using nlohmann::json;

// Result of one CLI run. The status starts at -1 so an outcome that was never filled in cannot
// pass as success. The report stays a null json when the run printed nothing on standard output.
struct Outcome {
    int status = -1;
    json report;
    std::string err;
};

// Runs the CLI in-process with both streams captured in string streams, so nothing reaches the
// terminal. Standard output is parsed as JSON only when it is non-empty. A malformed report makes
// json::parse throw, and gtest then fails the test that called this.
Outcome runCli(std::vector<std::string> args) {
    std::ostringstream out, err;
    cli::Cli cli(cli::Io{out, err, false});
    Outcome o;
    o.status = cli.run(args);
    o.err = err.str();
    // Only parsed when there is output: a failing run may write only to the error stream, and an
    // empty string is not valid JSON.
    if (!out.str().empty())
        o.report = json::parse(out.str());
    return o;
}

// Maps caption to count for the summary rows that are available and have a row index above 0. For
// example, {"caption":"Cookies","row":3,"available":true,"count":5} gives out["Cookies"] = 5.
// Unavailable rows such as Clipboard and row 0 are left out, so the "all zero after repair" loops
// never see them.
std::map<std::string, int> counts(const json& report) {
    std::map<std::string, int> out;
    for (const auto& row : report["summary"])
        if (row["available"].get<bool>() && row["row"].get<int>() > 0)
            out[row["caption"]] = row["count"].get<int>();
    return out;
}

TEST(EndToEnd, RepairAllOnTheDemoLeavesOnlyWhatWasIgnored) {
    const TempDir folder("kestrane-e2e");
    // The false argument reuses an existing demo instead of remaking it; the DemoPrefix tests pass
    // true to reset.
    auto demo = demo::ensureDemoPrefix(folder.path() / "demo", false);
    ASSERT_TRUE(demo.ok()) << demo.error().message;
    const std::string prefix = demo.value().string();
    // The user ignored one uninstall entry in an earlier run.
    std::filesystem::create_directories(demo.value() / "drive_c/Program Files/Kestrane Pro");
    // Dataue.dat is the ignore list of the "ue" category, one Name=key pair per CRLF-ended line,
    // the same format ScanContext::ignore writes. With it in place the scan must leave "Old
    // Toolbar" out of the uninstall list.
    writeFile(demo.value() / "drive_c/Program Files/Kestrane Pro/Dataue.dat",
              "Old Toolbar=HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Old Toolbar\r\n");
    // The same --only list is given to the scan, the repair and the rescan, so all three runs
    // cover the same summary rows.
    const std::string rows = "1,2,3,4,5,6,7,8,9,20";

    Outcome first = runCli({"--prefix", prefix, "scan", "--only", rows, "--json"});
    ASSERT_EQ(first.status, 0) << first.err;
    // std::map::operator[] yields 0 for a caption that counts() dropped. A missing or unavailable
    // category therefore fails EXPECT_GT instead of being skipped.
    auto before = counts(first.report);
    for (const char* row : {"Running While Startup", "Uninstaller Bugs", "Unused Extensions",
                            "Missing ActiveX and DLLs", "Obsolete Software", "Recent Documents",
                            "Progressive Registry Analysis"})
        EXPECT_GT(before[row], 0) << row;
    // lvue is the uninstall category's list; the ignored entry must not be among its rows.
    for (const auto& r : first.report["lists"]["lvue"]["rows"])
        EXPECT_NE(r["caption"], "Old Toolbar");

    // The repair report's own counts must already be zero for every row it covers.
    Outcome repaired = runCli({"--prefix", prefix, "repair", "--only", rows, "--no-backup", "--json"});
    ASSERT_EQ(repaired.status, 0) << repaired.err;
    for (const auto& [row, n] : counts(repaired.report))
        EXPECT_EQ(n, 0) << row;

    Outcome second = runCli({"--prefix", prefix, "scan", "--only", rows, "--json"});
    ASSERT_EQ(second.status, 0) << second.err;
    for (const auto& [row, n] : counts(second.report))
        EXPECT_EQ(n, 0) << row << " after the repair";

    // The ignored entry is still in the registry; what was found is gone.
    auto store = reg::RegistryStore::openPrefix(demo.value());
    ASSERT_TRUE(store.ok());
    const std::string uninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
    EXPECT_TRUE(store.value()->keyExists(reg::Root::LocalMachine, uninstall + "Old Toolbar"));
    // "Shared Runtime 2005" is one of the demo's seeded uninstall entries without markers, so its
    // absence shows the repair deleted a finding.
    EXPECT_FALSE(store.value()->keyExists(reg::Root::LocalMachine, uninstall + "Shared Runtime 2005"));
}

// Every category of both summaries on the demo: each finds something (but
// the three that look at nothing), repair all leaves nothing a rescan finds
// but what a repair cannot delete (the Flash Player's folders).
TEST(EndToEnd, EveryCategoryOnTheDemo) {
    const TempDir folder("kestrane-e2e-all");
    auto demo = demo::ensureDemoPrefix(folder.path() / "demo", false);
    ASSERT_TRUE(demo.ok()) << demo.error().message;
    const std::string prefix = demo.value().string();

    // Without --only every row of the computer summary is scanned.
    Outcome scanned = runCli({"--prefix", prefix, "scan", "--json"});
    ASSERT_EQ(scanned.status, 0) << scanned.err;
    for (const auto& row : scanned.report["summary"]) {
        const std::string caption = row["caption"];
        // Row 0 is passed over here, as counts() passes it over.
        if (row["row"] == 0) continue;
        if (caption == "Clipboard") {
            EXPECT_FALSE(row["available"].get<bool>());  // no desktop here
            continue;
        }
        // These three categories are expected to find nothing on the demo; every other available
        // row must find at least one item.
        const bool empty = caption == "Help Files" || caption == "Fonts Registration" || caption == "Virtual Components";
        if (caption == "Progressive Registry Analysis") continue;  // unchecked at start
        EXPECT_EQ(row["count"].get<int>() > 0, !empty) << caption;
    }
    // The Recycle Bin list sums its contents in the caption of its first row.
    EXPECT_EQ(scanned.report["lists"]["lvbin"]["rows"][0]["caption"], "3 files in Recycle Bin");

    Outcome repaired = runCli({"--prefix", prefix, "repair", "--no-backup", "--json"});
    ASSERT_EQ(repaired.status, 0) << repaired.err;
    Outcome again = runCli({"--prefix", prefix, "scan", "--json"});
    ASSERT_EQ(again.status, 0) << again.err;
    for (const auto& [row, n] : counts(again.report))
        EXPECT_EQ(n, 0) << row << " after the repair";
    // The other prefix's entry stays in the demo's Trash.
    EXPECT_TRUE(std::filesystem::exists(demo.value() / ".Trash-demo/files/elsewhere.txt"));

    // --applications switches to the second summary. It has exactly 16 rows, and on the demo each
    // of them is available with findings.
    Outcome apps = runCli({"--prefix", prefix, "scan", "--applications", "--json"});
    ASSERT_EQ(apps.status, 0) << apps.err;
    ASSERT_EQ(apps.report["summary"].size(), 16u);
    for (const auto& row : apps.report["summary"]) {
        EXPECT_TRUE(row["available"].get<bool>()) << row["caption"];
        EXPECT_GT(row["count"].get<int>(), 0) << row["caption"];
    }
    // This repair runs without --no-backup, unlike the computer-summary repair above.
    Outcome appsRepaired = runCli({"--prefix", prefix, "repair", "--applications", "--json"});
    ASSERT_EQ(appsRepaired.status, 0) << appsRepaired.err;
    Outcome appsAgain = runCli({"--prefix", prefix, "scan", "--applications", "--json"});
    for (const auto& [row, n] : counts(appsAgain.report))
        EXPECT_EQ(n, 0) << row << " after the repair";
}

}  // namespace
}  // namespace kestrane::test
