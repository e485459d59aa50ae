// The privacy views of the window on the program's own categories and a
// prefix laid out as Wine lays one out: the active view that the cookies
// view leaves alone, and the recycle bin view, which counts the items in
// the bin and empties the bin whatever its row's check box says.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/MinimalPe.h"
#include "scan/ModelOnPrefix.h"
#include "scan/PrivacyPrefix.h"
#include "support/EnvGuard.h"
#include "support/TempDir.h"

namespace kestrane::test {
namespace {

namespace fs = std::filesystem;

const fs::path kDay = kLocal / "History/History.IE5/MSHist012007122420071225";

class PrivacyViews : public ModelOnPrefix {
protected:
    void SetUp() override {
        // The prefix's recycle bin is the Trash of this test's own data folder.
        data.emplace("XDG_DATA_HOME", dataDir.path().string());
        open(kSystem, kShellFolders);
        MinimalPeOptions shell;
        shell.versionMs = 0x00060000;
        prefix->write("drive_c/windows/system32/shell32.dll", minimalPe(shell));
        startModel();
    }
    fs::path trashed(const std::string& name, const std::string& original) {
        const fs::path trash = dataDir.path() / "Trash";
        writeFile(trash / "files" / name, "deleted");
        writeFile(trash / "info" / (name + ".trashinfo"),
                  "[Trash Info]\nPath=" + original + "\nDeletionDate=2026-12-09T16:34:20\n");
        return trash / "files" / name;
    }

    TempDir dataDir{"kestrane-data"};
    std::optional<EnvGuard> data;
};

TEST_F(PrivacyViews, TheCookiesViewLeavesTheSharedButtonsOnTheHistoryView) {
    prefix->write(kDay / "a.url", "a");
    prefix->write(kDay / "b.url", "b");
    prefix->write(kLocal / "INetCookies/me@ads.example[1].txt", "cookie");
    model->openView(category("history"));
    ASSERT_EQ(model->activeView(), 1);
    ASSERT_EQ(list("lvhis").count(), 2u);

    model->openView(category("Cookies"));
    EXPECT_EQ(model->activeView(), 1);
    EXPECT_TRUE(model->shown("lvco"));
    EXPECT_FALSE(model->shown("lvhis"));
    ASSERT_EQ(list("lvco").count(), 1u);

    // "Remove Checked Items" of the shared buttons still repairs the history.
    list("lvhis").rows()[0].checked = false;
    model->OBhis3Click();
    EXPECT_EQ(model->status(), "  Status : Repaired History");
    EXPECT_TRUE(fs::exists(prefix->path() / kDay / "a.url"));
    EXPECT_FALSE(fs::exists(prefix->path() / kDay / "b.url"));
    EXPECT_TRUE(fs::exists(prefix->path() / kLocal / "INetCookies/me@ads.example[1].txt"));
    EXPECT_EQ(list("lvhis").count(), 1u);
    EXPECT_EQ(list("lvco").count(), 1u);
    EXPECT_EQ(model->Oberror().caption, "1 Errors Found");
    EXPECT_EQ(summaryCount("History"), "1");
    EXPECT_EQ(summaryCount("Cookies"), "1");
}

TEST_F(PrivacyViews, TheRecycleBinViewCountsItemsAndEmptiesTheBinWhateverItsRowSays) {
    const fs::path docs = prefix->path() / "dosdevices/c:/Docs";
    const fs::path a = trashed("a.txt", (docs / "a.txt").string());
    const fs::path b = trashed("b.txt", (docs / "b.txt").string());
    const fs::path c = trashed("c.txt", (docs / "c.txt").string());
    const fs::path foreign = trashed("linux.txt", "/home/someone/linux.txt");

    model->openView(category("recycle"));
    EXPECT_EQ(model->activeView(), 3);
    ASSERT_EQ(list("lvbin").count(), 1u);  // one row for the three items
    EXPECT_EQ(list("lvbin").rows()[0].caption, "3 files in Recycle Bin");
    EXPECT_EQ(model->Oberror().caption, "3 Privacy Threats Found");
    EXPECT_EQ(summaryCount("Recycle Bin"), "3");
    EXPECT_EQ(model->recycleCount(), 3);

    list("lvbin").rows()[0].checked = false;
    model->OBhis3Click();
    EXPECT_EQ(model->status(), "  Status : Repaired Recycle Bin");
    EXPECT_EQ(list("lvbin").count(), 0u);
    for (const fs::path& item : {a, b, c}) EXPECT_FALSE(fs::exists(item)) << item;
    EXPECT_TRUE(fs::exists(foreign));
    EXPECT_EQ(model->recycleCount(), 0);
    EXPECT_EQ(model->lastCount(), 0);
    EXPECT_EQ(model->Oberror().caption, "No Errors Found");
    EXPECT_EQ(summaryCount("Recycle Bin"), "0");
}

}  // namespace
}  // namespace kestrane::test
