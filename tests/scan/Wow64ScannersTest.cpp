// The registry categories on the 32-bit half of a 64-bit prefix: the entries
// of 32-bit programs are examined as those programs see the files, their
// rows name the key of the 32-bit view, and the repair deletes there only.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/Registry.h"
#include "results/MainWindowModel.h"
#include "scan/Categories.h"
#include "scan/apps/ApplicationScanners.h"
#include "scan/registry/RegistryScanners.h"
#include "support/PrefixFixture.h"
#include "support/Recorders.h"
#include "support/TempPrefix.h"

namespace kestrane::test {
namespace {

using reg::Root;
using Strings = std::vector<std::string>;

// The machine's folders as a 64-bit Wine prefix has them, the 32-bit
// program-files folder among them, and a link of the 32-bit view as Wine
// writes it.
const std::string kMachine =
    "\n[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion] 1\n"
    "\"CommonFilesDir\"=\"C:\\\\Program Files\\\\Common Files\"\n"
    "\"CommonFilesDir (x86)\"=\"C:\\\\Program Files (x86)\\\\Common Files\"\n"
    "\"ProgramFilesDir\"=\"C:\\\\Program Files\"\n"
    "\"ProgramFilesDir (x86)\"=\"C:\\\\Program Files (x86)\"\n"
    "\n[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion] 1\n"
    "\"SystemRoot\"=\"C:\\\\windows\"\n"
    "\n[System\\\\CurrentControlSet\\\\Control\\\\Session Manager\\\\Environment] 1\n"
    "\"PATH\"=str(2):\"%SystemRoot%\\\\system32;%SystemRoot%\"\n"
    "\n[Software\\\\Wow6432Node\\\\Classes] 1\n#link\n"
    "\"SymbolicLinkValue\"=hex(6):5c,00,52,00,65,00,67,00\n";

// Written with doubled backslashes so they can be spliced into registry text after `Software\\` or
// `Software\\Wow6432Node\\`.
const std::string kRun = "Microsoft\\\\Windows\\\\CurrentVersion\\\\Run";
const std::string kUninstall = "Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall";

// Fixture whose `open` can be called more than once in a case; each call replaces the prefix.
class Wow64Scanners : public PrefixTest {
protected:
    // A prefix with the architecture given, these machine keys and user keys,
    // and the files 32-bit and 64-bit programs leave.
    void open(const std::string& system, const std::string& user = "", const std::string& arch = "win64") {
        // The header and root line of a Wine registry file. The `#arch` line added below selects
        // the architecture; with `win32`, `ctx->wow64` is null.
        const std::string head = "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\";
        // The machine hive is `kMachine` followed by the case's keys; the user hive sits under one
        // fixed user key and holds only the case's keys.
        prefix = std::make_unique<TempPrefix>(head + "Machine\n\n#arch=" + arch + "\n" + kMachine + system,
                                              head + "User\\\\S-1-5-21-0-0-0-1000\n\n#arch=" + arch + "\n" + user);
        // The 32-bit-only files go in syswow64, the 64-bit-only ones and `drivers/etc/hosts` in
        // system32, and the kept program and library under the x86 program folder.
        for (const char* f : {"drive_c/windows/syswow64/x32only.dll", "drive_c/windows/syswow64/tool32.exe",
                              "drive_c/windows/system32/only64.dll", "drive_c/windows/system32/only64.exe",
                              "drive_c/windows/system32/notepad.exe", "drive_c/windows/system32/drivers/etc/hosts",
                              "drive_c/Program Files (x86)/Kept/kept.exe", "drive_c/Program Files (x86)/Kept/kept32.dll"})
            prefix->write(f, "MZ");
        // Both common-files folders exist as directories, and nothing is written inside them.
        for (const char* folder : {"drive_c/Program Files/Common Files", "drive_c/Program Files (x86)/Common Files"})
            std::filesystem::create_directories(prefix->path() / folder);
        reload();
    }
    // Turns each row into "caption @ column" so a whole list compares as one vector.
    Strings rows(const ResultList& list, std::size_t locationColumn) {
        Strings out;
        for (const auto& r : list.rows()) out.push_back(r.caption + " @ " + r.subitem(locationColumn));
        return out;
    }
};

TEST_F(Wow64Scanners, StartupReadsThe32BitRunKeyAsA32BitProgramStartsIt) {
    const std::string run32 = "\n[Software\\\\Wow6432Node\\\\" + kRun + "] 1\n";
    open("\n[Software\\\\" + kRun + "] 1\n"
         "\"GoneTool\"=\"C:\\\\windows\\\\system32\\\\notepad.exe\"\n"     // same name, a program that exists
         "\"Native64\"=\"C:\\\\windows\\\\system32\\\\only64.exe\"\n" +
         run32 +
         "\"GoneTool\"=\"\\\"C:\\\\Program Files (x86)\\\\Gone\\\\gone.exe\\\" /background\"\n"
         "\"KeptTool\"=\"C:\\\\Program Files (x86)\\\\Kept\\\\kept.exe\"\n"
         "\"InSysWow\"=\"C:\\\\windows\\\\system32\\\\tool32.exe -q\"\n"   // system32 is syswow64 to it
         "\"OnPath\"=\"tool32 /min\"\n"                                      // found on the search path
         "\"Only64\"=\"C:\\\\windows\\\\system32\\\\only64.exe\"\n");        // a 32-bit program cannot reach it
    // Only the 32-bit view's missing `GoneTool` and its `Only64` are rows. The native `GoneTool`
    // and `Native64` name present files, and the other 32-bit commands resolve through syswow64.
    ResultList lvsp = scan(Startup);
    const std::string loc32 = "HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
    ASSERT_EQ(rows(lvsp, 2), (Strings{"GoneTool @ " + loc32, "Only64 @ " + loc32}));
    // The command column keeps the value as written, quotes and arguments included.
    EXPECT_EQ(lvsp.rows()[0].subitem(1), "\"C:\\Program Files (x86)\\Gone\\gone.exe\" /background");
    // Still four ramps: the 32-bit key is read with the machine's.
    EXPECT_EQ(pacer.positions.size(), 31u + 31u + 21u + 21u);

    // The repair of the 32-bit GoneTool leaves the 64-bit value of that name.
    lvsp.rows()[1].checked = false;
    // Only the 32-bit `GoneTool` row is checked.
    repair(removesp, lvsp);
    reload();
    EXPECT_FALSE(has(Root::LocalMachine, "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run", "GoneTool"));
    EXPECT_TRUE(has(Root::LocalMachine, "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run", "Only64"));
    EXPECT_TRUE(has(Root::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "GoneTool"));
    EXPECT_EQ(rows(scan(Startup), 2), Strings{"Only64 @ " + loc32});
}

TEST_F(Wow64Scanners, UninstallEntriesOfBothViewsNativeFirst) {
    const std::string native = "\n[Software\\\\" + kUninstall + "\\\\";
    const std::string view32 = "\n[Software\\\\Wow6432Node\\\\" + kUninstall + "\\\\";
    // Natively, `Broken64` has only a Publisher and `GoneApp` a DisplayName. In the 32-bit view,
    // `GoneApp` has only a Publisher and `KeptApp` a DisplayName.
    open(native + "Broken64] 1\n\"Publisher\"=\"x\"\n" + native + "GoneApp] 1\n\"DisplayName\"=\"Native app\"\n" +
         view32 + "GoneApp] 1\n\"Publisher\"=\"Gone Software Ltd\"\n" + view32 +
         "KeptApp] 1\n\"DisplayName\"=\"Kept Application 1.0\"\n");
    ResultList lvue = scan(Uninstall);
    // Native rows come first, then the 32-bit view's, each located under its own view's key path.
    ASSERT_EQ(rows(lvue, 2),
              (Strings{"Broken64 @ HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Broken64",
                       "GoneApp @ HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\GoneApp"}));
    // Keep `Broken64`, so the repair deletes only the 32-bit `GoneApp`.
    lvue.rows()[0].checked = false;
    repair(removeue, lvue);
    reload();
    EXPECT_FALSE(store->keyExists(Root::LocalMachine, "Software\\Wow6432Node\\" + std::string(
        "Microsoft\\Windows\\CurrentVersion\\Uninstall\\GoneApp")));
    // The native key of the same name survives.
    EXPECT_TRUE(store->keyExists(Root::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\GoneApp"));
    EXPECT_TRUE(store->keyExists(Root::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Broken64"));
    EXPECT_TRUE(store->keyExists(Root::LocalMachine,
                                 "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KeptApp"));
}

TEST_F(Wow64Scanners, ClassesOfThe32BitViewWithItsFoldersAndFiles) {
    // `classes` is empty for a native class and `Wow6432Node\\` for a class of the 32-bit view.
    auto server = [](const std::string& classes, const std::string& clsid, const std::string& path) {
        return "\n[Software\\\\Classes\\\\" + classes + "CLSID\\\\" + clsid + "\\\\InprocServer32] 1\n@=\"" + path +
               "\"\n";
    };
    open(server("", "{A01}", "C:\\\\windows\\\\system32\\\\only64.dll") +         // present for 64-bit programs
         server("", "{A02}", "C:\\\\windows\\\\system32\\\\x32only.dll") +         // only in syswow64
         server("Wow6432Node\\\\", "{A01}", "C:\\\\Program Files (x86)\\\\Gone\\\\gone32.dll") +
         server("Wow6432Node\\\\", "{A02}", "C:\\\\windows\\\\system32\\\\x32only.dll") +
         server("Wow6432Node\\\\", "{A03}", "%ProgramFiles%\\\\Kept\\\\kept32.dll") +  // the 32-bit folder
         server("Wow6432Node\\\\", "{A04}", "x32only.dll") +                            // bare: system32 of 32 bits
         server("Wow6432Node\\\\", "{A05}", "C:\\\\windows\\\\system32\\\\only64.dll"));
    ResultList lvax = scan(ActiveX);
    // Native rows come first: `{A02}`'s DLL exists only in syswow64. Then come the 32-bit rows
    // `{A01}` and `{A05}`, located at `HKCR\Wow6432Node\CLSID`.
    ASSERT_EQ(rows(lvax, 2), (Strings{"C:\\windows\\system32\\x32only.dll @ HKCR\\CLSID",
                                      "C:\\Program Files (x86)\\Gone\\gone32.dll @ HKCR\\Wow6432Node\\CLSID",
                                      "C:\\windows\\system32\\only64.dll @ HKCR\\Wow6432Node\\CLSID"}));
    // The second column is the CLSID, so the same `{A01}` in both views is told apart only by the
    // location.
    EXPECT_EQ(lvax.rows()[1].subitem(1), "{A01}");
    // Keep the native `{A02}` row, so only the two 32-bit classes are deleted.
    lvax.rows()[0].checked = false;
    repair(removeax, lvax);
    reload();
    // Both checked 32-bit classes are gone as whole keys.
    EXPECT_FALSE(store->keyExists(Root::ClassesRoot, "Wow6432Node\\CLSID\\{A01}"));
    EXPECT_FALSE(store->keyExists(Root::ClassesRoot, "Wow6432Node\\CLSID\\{A05}"));
    EXPECT_TRUE(store->keyExists(Root::ClassesRoot, "CLSID\\{A01}\\InprocServer32"));  // the 64-bit class of that name
    EXPECT_TRUE(store->keyExists(Root::ClassesRoot, "Wow6432Node\\CLSID\\{A02}\\InprocServer32"));
    EXPECT_TRUE(store->keyExists(Root::LocalMachine, "Software\\Wow6432Node\\Classes"));  // the link untouched
}

TEST_F(Wow64Scanners, ProgressiveAnalysisTestsThe32BitViewsFilesAsItsProgramsSeeThem) {
    open("\n[Software\\\\Vendor] 1\n\"lib\"=\"C:\\\\windows\\\\system32\\\\x32only.dll\"\n"
         "\n[Software\\\\Wow6432Node\\\\Vendor\\\\App] 1\n"
         "\"lib\"=\"C:\\\\windows\\\\system32\\\\x32only.dll\"\n"
         "\"hosts\"=\"C:\\\\windows\\\\system32\\\\drivers\\\\etc\\\\hosts\"\n"
         "\"gone\"=\"C:\\\\windows\\\\system32\\\\gone32.dll\"\n"
         "\"only64\"=\"C:\\\\windows\\\\system32\\\\only64.dll\"\n"
         "\"program\"=\"C:\\\\Program Files (x86)\\\\Kept\\\\kept.exe\"\n"
         // The classes of the 32-bit view too; the native classes are native.
         "\n[Software\\\\Classes\\\\Wow6432Node\\\\Kept32] 1\n\"lib\"=\"C:\\\\windows\\\\system32\\\\x32only.dll\"\n"
         "\n[Software\\\\Classes\\\\Native] 1\n\"lib\"=\"C:\\\\windows\\\\system32\\\\x32only.dll\"\n");
    ResultList LV2 = scan(Deep);
    Strings found;
    for (const auto& r : LV2.rows()) found.push_back(r.caption + " @ " + r.subitem(2) + " " + r.subitem(1));
    // Rows follow key-name order. The native values naming `x32only.dll` are missing for 64-bit
    // programs. In the 32-bit view, `lib`, `hosts`, `program` and `Kept32`'s `lib` give no row,
    // though `hosts` exists only under system32.
    EXPECT_EQ(found, (Strings{"C:\\windows\\system32\\x32only.dll @ HKLM\\SOFTWARE\\Classes\\Native lib",
                              "C:\\windows\\system32\\x32only.dll @ HKLM\\SOFTWARE\\Vendor lib",
                              "C:\\windows\\system32\\gone32.dll @ HKLM\\SOFTWARE\\Wow6432Node\\Vendor\\App gone",
                              "C:\\windows\\system32\\only64.dll @ HKLM\\SOFTWARE\\Wow6432Node\\Vendor\\App only64"}));
}

TEST_F(Wow64Scanners, ObsoleteSoftwareOfThe32BitViewNeverItsOwnKey) {
    open("\n[Software\\\\Empty] 1\n\n[Software\\\\Wow6432Node\\\\Empty] 1\n"
         "\n[Software\\\\Wow6432Node\\\\Full] 1\n\"v\"=\"1\"\n");
    ResultList lvos = scan(Obsolete);
    // Both empty keys are rows, the 32-bit one located under `Software\Wow6432Node\`. The 32-bit
    // `Full` holds a value and gives no row.
    ASSERT_EQ(rows(lvos, 2), (Strings{"Empty @ HKLM\\Software\\", "Empty @ HKLM\\Software\\Wow6432Node\\"}));
    // Keep the native `Empty`, so only the 32-bit one is deleted.
    lvos.rows()[0].checked = false;
    repair(removeos, lvos);
    reload();
    EXPECT_TRUE(store->keyExists(Root::LocalMachine, "Software\\Empty"));
    EXPECT_FALSE(store->keyExists(Root::LocalMachine, "Software\\Wow6432Node\\Empty"));

    // An empty 32-bit view is not an empty key of the native one.
    open("\n[Software\\\\Wow6432Node] 1\n");
    // The empty `Wow6432Node` key itself is not reported.
    EXPECT_EQ(scan(Obsolete).count(), 0u);
}

TEST_F(Wow64Scanners, ApplicationListsAndPresenceInBothViews) {
    open("\n[Software\\\\SpeedBit\\\\Download Accelerator\\\\FileList] 1\n\"a\"=\"C:\\\\dl\\\\a.zip\"\n"
         "\n[Software\\\\Wow6432Node\\\\SpeedBit\\\\Download Accelerator\\\\FileList] 1\n\"b\"=\"C:\\\\dl\\\\b.zip\"\n"
         "\n[Software\\\\Wow6432Node\\\\Mozilla] 1\n");
    // File-list values from both views, native first, each located in its own view.
    ResultList lvdap = scan(dap);
    ASSERT_EQ(rows(lvdap, 0), (Strings{"a @ HKLM\\SOFTWARE\\SpeedBit\\Download Accelerator\\FileList",
                                       "b @ HKLM\\SOFTWARE\\Wow6432Node\\SpeedBit\\Download Accelerator\\FileList"}));
    // Keep `a`, so only the 32-bit view's `b` is deleted.
    lvdap.rows()[0].checked = false;
    repair(removedap, lvdap);
    reload();
    EXPECT_TRUE(has(Root::LocalMachine, "Software\\SpeedBit\\Download Accelerator\\FileList", "a"));
    EXPECT_FALSE(has(Root::LocalMachine, "Software\\Wow6432Node\\SpeedBit\\Download Accelerator\\FileList", "b"));

    // Firefox's key only in the 32-bit view: the applications summary has its row.
    RecordingFrontend frontend;
    // A fresh model fills its applications summary from the current prefix's keys.
    MainWindowModel model(*ctx, frontend, builtCategories());
    Strings apps;
    for (const auto& r : model.lvapply().rows()) apps.push_back(r.caption);
    EXPECT_NE(std::find(apps.begin(), apps.end(), "Mozilla Firefox"), apps.end());
}

TEST_F(Wow64Scanners, AnApplicationIsFoundInEitherViewAndGetsOneRow) {
    // Counts the Firefox rows in the applications summary of a new model built on the current
    // prefix.
    auto firefoxRows = [&] {
        RecordingFrontend frontend;
        MainWindowModel model(*ctx, frontend, builtCategories());
        return std::count_if(model.lvapply().rows().begin(), model.lvapply().rows().end(),
                             [](const ResultRow& r) { return r.caption == "Mozilla Firefox"; });
    };
    open("\n[Software\\\\Mozilla] 1\n");
    // Native key only: one row.
    EXPECT_EQ(firefoxRows(), 1);
    open("\n[Software\\\\Mozilla] 1\n\n[Software\\\\Wow6432Node\\\\Mozilla] 1\n");
    // Keys in both views still give one row, not two.
    EXPECT_EQ(firefoxRows(), 1);
    open("\n[Software\\\\Wow6432Node\\\\Mozilla] 1\n");
    // The 32-bit key alone gives the row as well.
    EXPECT_EQ(firefoxRows(), 1);
    open("");
    // No Mozilla key in either view: no row.
    EXPECT_EQ(firefoxRows(), 0);
}

TEST_F(Wow64Scanners, A32BitPrefixHasOneView) {
    const std::string wow = "\n[Software\\\\Wow6432Node\\\\";
    // One entry of each kind, every one of them below `Wow6432Node`, in a prefix whose arch line
    // is `win32`.
    open(wow + kRun + "] 1\n\"GoneTool\"=\"C:\\\\Gone\\\\gone.exe\"\n" + wow + kUninstall +
             "\\\\GoneApp] 1\n\"Publisher\"=\"x\"\n" + wow + "Mozilla] 1\n" +
             "\n[Software\\\\Classes\\\\Wow6432Node\\\\CLSID\\\\{A01}\\\\InprocServer32] 1\n@=\"C:\\\\gone.dll\"\n" +
             wow + "Vendor] 1\n\"lib\"=\"C:\\\\windows\\\\system32\\\\x32only.dll\"\n",
         "", "win32");
    // A `win32` prefix has no 32-bit view object at all.
    EXPECT_EQ(ctx->wow64, nullptr);
    // None of these keys is read as a 32-bit view, so none of them is reported.
    EXPECT_EQ(scan(Startup).count(), 0u);
    EXPECT_EQ(scan(Uninstall).count(), 0u);
    EXPECT_EQ(scan(ActiveX).count(), 0u);
    // A key named Wow6432Node is a key like any other there: the empty
    // Mozilla key below it is not directly under Software.
    EXPECT_EQ(scan(Obsolete).count(), 0u);
    // Nothing is redirected: a file a 32-bit program of a 64-bit prefix would
    // find in syswow64 is missing from system32 here.
    const ResultList LV2 = scan(Deep);
    Strings deep;
    for (const auto& r : LV2.rows()) deep.push_back(r.caption + " @ " + r.subitem(2) + " " + r.subitem(1));
    EXPECT_NE(std::find(deep.begin(), deep.end(),
                        "C:\\windows\\system32\\x32only.dll @ HKLM\\SOFTWARE\\Wow6432Node\\Vendor lib"),
              deep.end())
        << ::testing::PrintToString(deep);
    // The Mozilla key below `Wow6432Node` does not count as Firefox in a 32-bit prefix.
    RecordingFrontend frontend;
    MainWindowModel model(*ctx, frontend, builtCategories());
    for (const auto& r : model.lvapply().rows()) EXPECT_NE(r.caption, "Mozilla Firefox");
}

}  // namespace
}  // namespace kestrane::test
