// The applications' views as the window runs them on registry keys of a
// prefix: the last count and the registry after "Remove Checked Items"
// with some, none and vanished rows checked, a list whose key is missing,
// and the lists of WinRAR and Download Accelerator Plus read and repaired
// on their own keys.

#include <gtest/gtest.h>

#include "platform/Registry.h"
#include "scan/ModelOnPrefix.h"

namespace kestrane::test {
namespace {

using reg::Root;
using Strings = std::vector<std::string>;

// The four file values and MRUList sit under the user's key. The view shows each file's name part
// as the row caption.
const std::string kPaint = "Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Paint\\Recent File List";
const std::string kPaintKey = R"(
[Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Paint\\Recent File List] 1
"File1"="C:\\Docs\\one.bmp"
"File2"="C:\\Docs\\two.bmp"
"File3"="C:\\Docs\\three.bmp"
"File4"="C:\\Docs\\four.bmp"
"MRUList"="abcd"
)";

// Where the undo files of the repairs go.
const std::string kProgramFiles = R"(
[Software\\Microsoft\\Windows\\CurrentVersion] 1
"ProgramFilesDir"="C:\\Program Files"
)";

// start prepends kProgramFiles to the machine text so that repairs can find ProgramFilesDir for
// their undo files. rowsOf tags unchecked rows, so one comparison checks both the order and the
// check state.
class ApplicationViews : public ModelOnPrefix {
protected:
    void start(const std::string& system, const std::string& user) {
        open(kProgramFiles + system, user);
        startModel();
    }
    Strings rowsOf(std::string_view name) {
        Strings out;
        for (const auto& r : list(name).rows()) out.push_back(r.caption + (r.checked ? "" : " (unchecked)"));
        return out;
    }
};

// Rows 1 and 3 stay unchecked, so only File1 and File3 are deleted and MRUList stays. Two rows are
// left, and an undo record is written.
TEST_F(ApplicationViews, TwoOfFourPaintRowsRepairedLeaveTwo) {
    start("", kPaintKey);
    model->openView(category("mspaint"));
    ASSERT_EQ(rowsOf("lvpaint"), (Strings{"one.bmp", "two.bmp", "three.bmp", "four.bmp"}));
    list("lvpaint").rows()[1].checked = false;
    list("lvpaint").rows()[3].checked = false;
    model->OBhis3Click();
    EXPECT_EQ(model->lastCount(), 2);
    EXPECT_EQ(rowsOf("lvpaint"), (Strings{"two.bmp (unchecked)", "four.bmp (unchecked)"}));
    EXPECT_FALSE(has(Root::CurrentUser, kPaint, "File1"));
    EXPECT_TRUE(has(Root::CurrentUser, kPaint, "File2"));
    EXPECT_FALSE(has(Root::CurrentUser, kPaint, "File3"));
    EXPECT_TRUE(has(Root::CurrentUser, kPaint, "File4"));
    EXPECT_TRUE(has(Root::CurrentUser, kPaint, "MRUList"));
    EXPECT_FALSE(model->lastUndo().empty());
    // Rows are left: the badge keeps its count; the summary row reads "0" all the same.
    EXPECT_EQ(model->Oberror().caption, "4 Recentlist Found");
    EXPECT_EQ(model->lvapply().rows()[0].subitem(0), "0");
}

// With no row checked, nothing is deleted. The store reports no change, the saved hive file is
// byte for byte the same, and no undo record is kept.
TEST_F(ApplicationViews, NoPaintRowCheckedLeavesTheRegistryAsItWas) {
    start("", kPaintKey);
    const std::string before = readFile(prefix->userReg());
    model->openView(category("mspaint"));
    model->OBhis1Click();  // "Unselect All"
    for (const auto& row : list("lvpaint").rows()) ASSERT_FALSE(row.checked);
    model->OBhis3Click();
    EXPECT_EQ(model->lastCount(), 4);
    EXPECT_EQ(list("lvpaint").count(), 4u);
    EXPECT_FALSE(store->changed());
    ASSERT_TRUE(store->save().ok());
    EXPECT_EQ(readFile(prefix->userReg()), before);
    EXPECT_TRUE(model->lastUndo().empty());  // nothing taken, nothing to undo
}

// Without the Wordpad key, the frame still sets the view's four columns, and the list, the badge
// and Wordpad's summary row, lvapply row 1, all stay at zero.
TEST_F(ApplicationViews, AMissingKeyGivesTheColumnsAndNoRows) {
    start("", "");
    model->openView(category("mswordpad"));
    EXPECT_EQ(list("lvwordpad").columns().size(), 4u);
    EXPECT_EQ(list("lvwordpad").columns()[0].caption, "Recentlist File");
    EXPECT_EQ(list("lvwordpad").count(), 0u);
    EXPECT_EQ(model->lastCount(), 0);
    EXPECT_EQ(model->Oberror().caption, "No Recentlist Found");
    EXPECT_EQ(model->lvapply().rows()[1].subitem(0), "0");
}

// File2 is deleted behind the view's back, then two.bmp and three.bmp are checked. The repair
// drops two.bmp without reporting an error and deletes File3.
TEST_F(ApplicationViews, ACheckedRowWhoseValueIsGoneIsDropped) {
    start("", kPaintKey);
    model->openView(category("mspaint"));
    ASSERT_TRUE(store->deleteValue(*store->openKey(Root::CurrentUser, kPaint, reg::KEY_ALL_ACCESS), "File2"));
    for (auto& row : list("lvpaint").rows()) row.checked = row.caption == "two.bmp" || row.caption == "three.bmp";
    model->OBhis3Click();
    EXPECT_TRUE(frontend.errors.empty());
    EXPECT_EQ(rowsOf("lvpaint"), (Strings{"one.bmp (unchecked)", "four.bmp (unchecked)"}));
    EXPECT_EQ(model->lastCount(), 2);
    EXPECT_FALSE(has(Root::CurrentUser, kPaint, "File3"));
    EXPECT_TRUE(has(Root::CurrentUser, kPaint, "File1"));
    EXPECT_TRUE(has(Root::CurrentUser, kPaint, "File4"));
}

// Of the three values under General, only LastFolder becomes a row. Its subitems are the key path,
// the type "Registry Data", the data and an empty last column.
TEST_F(ApplicationViews, WinRARTakesOnlyTheLastFolderOfItsGeneralKey) {
    start("", R"(
[Software\\WinRAR\\General] 1
"AppData"="0"
"LastFolder"="C:\\Docs\\Archives"
"Toolbar"=dword:00000001
)");
    model->openView(category("winwinrar"));
    ASSERT_EQ(list("lvwinrar").count(), 1u);
    const ResultRow& row = list("lvwinrar").rows()[0];
    EXPECT_EQ(row.caption, "LastFolder");
    EXPECT_EQ(row.subitems, (Strings{"HKCU\\Software\\WinRAR\\General", "Registry Data", "C:\\Docs\\Archives", ""}));
}

// The machine row comes first and the user row second. Removing only the checked user row deletes
// url1 from HistoryCombo and leaves the machine's url1 of the same name.
TEST_F(ApplicationViews, DownloadAcceleratorHistoryIsReadAndRepairedOnItsOwnKey) {
    // The same value name in the machine's file list and the user's history.
    start(R"(
[SOFTWARE\\SpeedBit\\Download Accelerator\\FileList] 1
"url1"="http://example.org/machine.zip"
)",
          R"(
[Software\\SpeedBit\\Download Accelerator\\HistoryCombo] 1
"MRUList"="a"
"url1"="http://example.org/user.zip"
)");
    model->openView(category("dap"));
    ASSERT_EQ(list("lvdap").count(), 2u);
    const ResultRow& machine = list("lvdap").rows()[0];
    const ResultRow& user = list("lvdap").rows()[1];
    EXPECT_EQ(machine.subitem(0), "HKLM\\SOFTWARE\\SpeedBit\\Download Accelerator\\FileList");
    EXPECT_EQ(user.caption, "url1");
    EXPECT_EQ(user.subitem(0), "HKCU\\Software\\SpeedBit\\Download Accelerator\\HistoryCombo");
    EXPECT_EQ(user.subitem(2), "http://example.org/user.zip");
    list("lvdap").rows()[0].checked = false;
    model->OBhis3Click();
    EXPECT_EQ(rowsOf("lvdap"), (Strings{"url1 (unchecked)"}));
    EXPECT_FALSE(has(Root::CurrentUser, "Software\\SpeedBit\\Download Accelerator\\HistoryCombo", "url1"));
    EXPECT_TRUE(has(Root::CurrentUser, "Software\\SpeedBit\\Download Accelerator\\HistoryCombo", "MRUList"));
    EXPECT_TRUE(has(Root::LocalMachine, "SOFTWARE\\SpeedBit\\Download Accelerator\\FileList", "url1"));
}

}  // namespace
}  // namespace kestrane::test
