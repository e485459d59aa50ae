// The main window driven as a user drives it: the category panel, the
// pop-up menus, the summary, a registry category's buttons, the badges and
// their blinking, the About view and the pages it opens, and a window that
// takes no input while a handler runs.

#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "app/ButtonStrip.h"
#include "app/PopupMenus.h"
#include "app/StatusStrip.h"
#include "app/ViewArea.h"
#include "app/WebPages.h"
#include "controls/CategoryPanel.h"
#include "controls/CountBadge.h"
#include "controls/FramedProgressBar.h"
#include "controls/FlatButton.h"
#include "controls/GradientButton.h"
#include "controls/ReportListView.h"
#include "WindowFixture.h"

namespace kestrane::test {

// Takes the pages the window asks the desktop to open.
class PageCatcher : public QObject {
    Q_OBJECT
public:
    // Holds every URL handed to open(), in the order the window asked for them, so tests can check
    // both how many pages were opened and which page came at which position.
    QList<QUrl> opened;
    // Registers this object for the http, https and file schemes, so QDesktopServices::openUrl
    // calls open() instead of starting a browser. Including "file" means local help pages are
    // caught as well as web pages.
    PageCatcher() {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // Removes the three registrations, so QDesktopServices goes back to its default handling once
    // a test's PageCatcher leaves scope.
    ~PageCatcher() override {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
public slots:
    // Qt finds this slot by the name "open" given to setUrlHandler, not through a compile-time
    // check. Renaming it means nothing gets recorded, and Qt reports no compile error.
    void open(const QUrl& url) { opened << url; }
};

// A fresh prefix and window are built in init() and torn down in cleanup() around every test slot.
// The helpers below find widgets by object name, so each test drives the window only through what
// a user could reach.
class NavigationTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempPrefix> m_prefix;
    // Declared after m_prefix, but cleanup() resets it first, so the window is gone before the
    // prefix folders it works in are removed.
    std::unique_ptr<Started> m_started;
    app::MainWindow* w = nullptr;

    // A failed QVERIFY2 here returns only from this helper. The failure is still recorded, but the
    // calling test keeps running. The visibility check turns a click on a hidden button into a
    // test failure.
    void click(const char* name) {
        auto* b = part<QAbstractButton>(w, name);
        QVERIFY2(b, name);
        QVERIFY2(b->isVisible(), name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The caption must match the panel's text exactly, including its spaces, as in " Registry "
    // with a trailing space.
    void clickPanel(const QString& caption) {
        auto* b = w->categoryPanel()->item(caption);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Looks up a pop-up menu by the object name the menus object keeps for it, such as
    // "pabregistry".
    QMenu* menu(const char* name) { return w->menus()->menu(QString::fromLatin1(name)); }
    QStringList captions(QMenu* m) {
        QStringList out;
        for (QAction* a : m->actions())
            out << a->text();
        return out;
    }
    // Triggers the matching action directly instead of clicking inside the pop-up. It then hides
    // the menu that the panel click left open, as a user's choice would. Both the lookup and the
    // hide go through menu(), so they act on the same menu. If no caption matches exactly, the
    // test fails with QFAIL.
    void choose(const char* menuName, const QString& item) {
        for (QAction* a : menu(menuName)->actions())
            if (a->text() == item) {
                a->trigger();
                menu(menuName)->hide();
                return;
            }
        QFAIL("no such item");
    }
    // Returns false both for a hidden widget and for a name with no widget at all. Because of
    // this, the "must be hidden" loops also pass for names that do not exist.
    bool visible(const char* name) {
        auto* widget = part(w, name);
        return widget && widget->isVisible();
    }
    controls::CountBadge* badge(const char* name) { return part<controls::CountBadge>(w, name); }
    controls::ReportListView* list(const char* name) { return w->viewArea()->listView(QString::fromLatin1(name)); }
    QString buttonText(const char* name) { return part<QAbstractButton>(w, name)->text(); }

private slots:
    void initTestCase() { usePrivateFolders(); }

    // Runs before each test. Setting autoscan to "0" keeps the window from running the first-run
    // complete scan. The second text adds an application key, which later shows up as the sixth
    // entry of the applications menu.
    void init() {
        m_prefix = windowPrefix("\"autoscan\"=\"0\"\n", "\n[Software\\\\WinRAR] 1\n\"x\"=\"1\"\n");
        m_started = std::make_unique<Started>(m_prefix->path());
        QCOMPARE(m_started->outcome, app::Launcher::Outcome::Running);
        w = m_started->window();
    }
    // Tears down in the reverse order of init(): the window first, then the prefix it reads and
    // writes.
    void cleanup() {
        m_started.reset();
        m_prefix.reset();
    }

    void theSummaryFirst() {
        QVERIFY(visible("lvall"));
        // The summary list has a fixed 21 rows. Its column 1 is the error count per category.
        QCOMPARE(list("lvall")->model()->rowCount(), 21);
        QCOMPARE(list("lvall")->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Number of Errors"));
        for (const char* b : {"OBall1", "OBall2", "OBall3", "OBall4", "OBhelp", "OBscanpc"})
            QVERIFY2(visible(b), b);
        QCOMPARE(buttonText("OBall4"), QStringLiteral("Repair Errors Now !"));
        QVERIFY(!part<QAbstractButton>(w, "OBall3")->isEnabled());
        for (const char* hidden : {"lvsp", "OBsp1", "OBhis1", "paneloption", "panelabout", "Oberror", "obpriv"})
            QVERIFY2(!visible(hidden), hidden);
        // The summary draws its counts red and bold, its categories black.
        QAbstractItemModel* m = list("lvall")->model();
        // Row 1's count cell is drawn red and bold, while column 2 of the same row is black. Only
        // the role data is checked, not any pixels.
        QCOMPARE(m->index(1, 1).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
        QVERIFY(m->index(1, 1).data(Qt::FontRole).value<QFont>().bold());
        QCOMPARE(m->index(1, 2).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 0));
        // The last summary row, index 20, starts unchecked.
        QCOMPARE(m->index(20, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    }

    void theCategoryPanel() {
        controls::CategoryPanel* panel = w->categoryPanel();
        QCOMPARE(panel->groupCaptions(), (QStringList{QStringLiteral("Scan"), QStringLiteral("More Options")}));
        QCOMPARE(panel->itemCaptions(0), (QStringList{QStringLiteral(" Registry "), QStringLiteral(" Privacy Threats"),
                                                      QStringLiteral(" Applications")}));
        QCOMPARE(panel->itemCaptions(1),
                 (QStringList{QStringLiteral(" Registry Optimizer"), QStringLiteral(" Backups"), QStringLiteral(" About"),
                              QStringLiteral(" Settings")}));
        // Each panel item is a fixed 150 by 28 pixels.
        QCOMPARE(panel->item(QStringLiteral(" About"))->size(), QSize(150, 28));
        clickPanel(QStringLiteral(" About"));
        // Selecting one item clears the selection of the item that was selected before, even when
        // it sits in the other group.
        QVERIFY(panel->item(QStringLiteral(" About"))->isSelected());
        QVERIFY(!panel->item(QStringLiteral(" Registry "))->isSelected());
    }

    void theMenusAndWhereTheyOpen() {
        QCOMPARE(captions(menu("pabregistry")),
                 (QStringList{QStringLiteral("Running While Startup"), QStringLiteral("Uninstaller Bugs"),
                              QStringLiteral("Unused Extensions"), QStringLiteral("Missing ActiveX and DLLs"),
                              QStringLiteral("Help Files"), QStringLiteral("Fonts Registration"),
                              QStringLiteral("Virtual Components"), QStringLiteral("Obselete Software"),
                              QStringLiteral("Progressive Analysis")}));
        QCOMPARE(captions(menu("pabprivacy")).size(), 11);
        QCOMPARE(captions(menu("pabprivacy")).last(), QStringLiteral("Advanced Analysis"));
        // The five applets, then the application found at start, at its row's index.
        QCOMPARE(captions(menu("pabapply")),
                 (QStringList{QStringLiteral("MS Paint"), QStringLiteral("MS Wordpad"),
                              QStringLiteral("MS Management Console"), QStringLiteral("Registry Editor"),
                              QStringLiteral("Media Player"), QStringLiteral("WinRAR")}));
        // The model's application rows use the same order as the menu: the sixth menu item matches
        // row 5.
        QCOMPARE(w->model().lvapply().rows()[5].caption, std::string("WinRAR"));

        // The flag moves the registry and privacy menus from x 755 to x 975 and keeps their y. For
        // the applications menu, with the flag set, x stays at 755.
        const QPoint at(100, 50);
        using app::PopupMenus;
        QCOMPARE(PopupMenus::position(QStringLiteral("pabregistry"), at, false), QPoint(755, 264));
        QCOMPARE(PopupMenus::position(QStringLiteral("pabregistry"), at, true), QPoint(975, 264));
        QCOMPARE(PopupMenus::position(QStringLiteral("pabprivacy"), at, false), QPoint(755, 292));
        QCOMPARE(PopupMenus::position(QStringLiteral("pabprivacy"), at, true), QPoint(975, 292));
        QCOMPARE(PopupMenus::position(QStringLiteral("pabapply"), at, true), QPoint(755, 319));

        clickPanel(QStringLiteral(" Registry "));
        QVERIFY(menu("pabregistry")->isVisible());
        // Clicking " Registry " shows the summary and its error badge as well as opening the menu.
        // It does not open a category view.
        QVERIFY(visible("lvall"));  // the summary refresh came first
        QVERIFY(visible("obmainerror"));
        menu("pabregistry")->hide();
        clickPanel(QStringLiteral(" Applications"));
        QVERIFY(menu("pabapply")->isVisible());
        // Clicking " Applications " also swaps the summary for the applications list, and the
        // privacy badge shows this view's caption.
        QVERIFY(visible("lvapply"));
        QVERIFY(!visible("lvall"));
        QCOMPARE(badge("obpriv")->caption(), QStringLiteral("No Recentlist Found"));
        menu("pabapply")->hide();
    }

    void aRegistryCategoryView() {
        clickPanel(QStringLiteral(" Registry "));
        // This menu item opens the startup view. The prefix's Run key holds two dead entries,
        // "Ghost" and "Gone", which become the list's two rows.
        choose("pabregistry", QStringLiteral("Running While Startup"));
        QVERIFY(visible("lvsp"));
        for (const char* b : {"OBsp1", "OBsp2", "OBsp3", "OBsp4", "OBhelp"})
            QVERIFY2(visible(b), b);
        for (const char* hidden : {"lvall", "OBall1", "OBall2", "OBhis1", "obmainerror", "obpriv"})
            QVERIFY2(!visible(hidden), hidden);
        QCOMPARE(buttonText("OBsp2"), QStringLiteral("Ignore Items"));
        QCOMPARE(buttonText("OBsp3"), QStringLiteral("Remove Checked Items"));
        QCOMPARE(w->statusStrip()->status(), QStringLiteral("Status : Scanned Startup Programs"));
        QAbstractItemModel* m = list("lvsp")->model();
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Error Items"));
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("Ghost"));
        QCOMPARE(m->index(0, 3).data().toString(), QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"));
        QVERIFY(visible("Oberror"));
        QCOMPARE(badge("Oberror")->caption(), QStringLiteral("2 Errors Found"));
        QCOMPARE(badge("Oberror")->frameColour(), QColor(255, 0, 0));
        // The summary keeps the same count in row 1, column 1 (subitem 0): 2, matching the badge.
        QCOMPARE(w->model().lvall().rows()[1].subitem(0), std::string("2"));

        // Select toggle: everything off, then on again; the list is not rescanned.
        click("OBsp1");
        // The list starts with every row checked. The first click unchecks all rows and changes
        // the button's caption to "Select All".
        QCOMPARE(m->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(m->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(buttonText("OBsp1"), QStringLiteral("Select All"));
        click("OBsp1");
        QCOMPARE(m->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(buttonText("OBsp1"), QStringLiteral("Unselect All"));

        // Uncheck "Ghost" in the list, remove the checked rows: only "Gone"
        // leaves the registry, on disk.
        QVERIFY(m->setData(m->index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
        // Only rows still checked are removed. "Gone" is deleted from the stored registry, "Ghost"
        // keeps its value, and both the badge and the summary count drop from 2 to 1.
        click("OBsp3");
        QCOMPARE(w->statusStrip()->status(), QStringLiteral("Status : Repaired Startup Programs"));
        // storedValue returns "<no value>" when the name is absent from the key.
        QCOMPARE(storedValue(*m_prefix, kRunKey, "Gone"), std::string("<no value>"));
        QCOMPARE(storedValue(*m_prefix, kRunKey, "Ghost"), std::string("C:\\nowhere\\ghost.exe"));
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("Ghost"));
        QCOMPARE(badge("Oberror")->caption(), QStringLiteral("1 Errors Found"));
        QCOMPARE(w->model().lvall().rows()[1].subitem(0), std::string("1"));

        // Ignore the selected row: it leaves the list and goes to the ignore file.
        list("lvsp")->setCurrentIndex(m->index(0, 0));
        click("OBsp2");
        QCOMPARE(m->rowCount(), 0);
        // The ignore file gets one line per ignored entry, name=key, ending in CR LF.
        QCOMPARE(readFile(m_prefix->driveC() / "Program Files/Kestrane Pro/Datasp.dat"),
                 std::string("Ghost=HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\r\n"));
        // With nothing selected, "Ignore Items" does nothing.
        click("OBsp2");

        // Refresh scans again: the startup scan does not skip ignored entries.
        click("OBsp4");
        // Because the ignore file is not consulted, the refresh brings "Ghost" back as the only
        // row.
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("Ghost"));
    }

    void aViewOnTheSharedButtons() {
        clickPanel(QStringLiteral(" Registry "));
        // The caption has to be spelled "Obselete" exactly as the menu gives it, because choose()
        // matches text exactly. This view uses the shared OBhis buttons.
        choose("pabregistry", QStringLiteral("Obselete Software"));
        QVERIFY(visible("lvos"));
        for (const char* b : {"OBhis1", "obhis2", "OBhis3", "OBhis4"})
            QVERIFY2(visible(b), b);
        QVERIFY(!visible("OBsp1"));
        // This status text starts with two spaces, unlike the startup view's. QCOMPARE checks the
        // text exactly.
        QCOMPARE(w->statusStrip()->status(), QStringLiteral("  Status : Scanned Obsolete Software"));
        // activeView numbers the views: here obsolete software is 4, Log Files is 8, Paint is 13,
        // and the archiver entry is 22.
        QCOMPARE(w->model().activeView(), 4);
    }

    void everyPrivacyItemOpensItsView() {
        const std::vector<std::pair<const char*, const char*>> views{
            {"Recent Documents", "lvpc"}, {"Recycle Bin", "lvbin"},   {"Temporary Files", "lvdel"},
            {"Clipboard", "lvclip"},      {"Memory Dumps", "lvdump"}, {"Chkdsk Files", "lvchk"},
            {"Log Files", "lvlog"},       {"Cookies", "lvco"},        {"History", "lvhis"},
            {"Temporary IE", "lvtempie"}, {"Advanced Analysis", "lvadvanced"}};
        // The panel is clicked again before every choice, because choose() hid the menu opened by
        // the previous click.
        for (const auto& [item, list] : views) {
            clickPanel(QStringLiteral(" Privacy Threats"));
            choose("pabprivacy", QString::fromLatin1(item));
            QVERIFY2(visible(list), item);
            QVERIFY2(!visible("lvall"), item);
            QVERIFY2(part(w, "Oberror")->isVisible(), item);
        }
        // The cookies have buttons of their own; the others share OBhis1-4.
        clickPanel(QStringLiteral(" Privacy Threats"));
        choose("pabprivacy", QStringLiteral("Cookies"));
        // In the Cookies view, OBco3 replaces the shared OBhis3.
        QVERIFY(visible("OBco3"));
        QVERIFY(!visible("OBhis3"));
        clickPanel(QStringLiteral(" Privacy Threats"));
        choose("pabprivacy", QStringLiteral("Log Files"));
        QVERIFY(visible("OBhis3"));
        QCOMPARE(w->model().activeView(), 8);
        QCOMPARE(w->statusStrip()->status(), QStringLiteral("Status : Scanned Log Files"));
    }

    void theApplicationsViewAndAnApplicationsView() {
        clickPanel(QStringLiteral(" Applications"));
        QVERIFY(visible("lvapply"));
        choose("pabapply", QStringLiteral("WinRAR"));
        QVERIFY(visible("lvwinrar"));
        QVERIFY(visible("OBhis3"));
        QCOMPARE(w->model().activeView(), 22);
        QCOMPARE(w->statusStrip()->status(), QStringLiteral("  Status : Scanned WinRAR"));
        QCOMPARE(part<controls::CountBadge>(w, "Oberror")->caption(), QStringLiteral("No Recentlist Found"));
        // A double-click on an application's row opens its view.
        clickPanel(QStringLiteral(" Applications"));
        controls::ReportListView* lvapply = list("lvapply");
        const QModelIndex paint = lvapply->model()->index(0, 0);
        lvapply->setCurrentIndex(paint);
        // The signal is emitted directly, without a mouse double-click. The row is made current
        // first so the handler finds it selected. Row 0 is the first applet, Paint.
        emit lvapply->doubleClicked(paint);
        QVERIFY(visible("lvpaint"));
        QCOMPARE(w->model().activeView(), 13);
        // Opening an application's view leaves the panel selection on " Applications ".
        QCOMPARE(w->model().selectedPanelItem(), std::string(" Applications"));
    }

    void aPrivacyViewWithRowsAndItsRepair() {
        // Of the three files only the two ".tmp" files are listed. "keep.log" never becomes a row,
        // so no repair can touch it. kst1.tmp holds five bytes, which is why its size reads "5
        // bytes".
        writeFile(m_prefix->driveC() / "windows/Temp/kst1.tmp", "12345");
        writeFile(m_prefix->driveC() / "windows/Temp/kst2.tmp", "");
        writeFile(m_prefix->driveC() / "windows/Temp/keep.log", "");
        clickPanel(QStringLiteral(" Privacy Threats"));
        choose("pabprivacy", QStringLiteral("Temporary Files"));
        QAbstractItemModel* m = list("lvdel")->model();
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Size"));
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("kst1.tmp"));
        QCOMPARE(m->index(0, 3).data().toString(), QStringLiteral("C:\\windows\\Temp\\"));
        QCOMPARE(m->index(0, 4).data().toString(), QStringLiteral("5 bytes"));
        QCOMPARE(m->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(badge("Oberror")->caption(), QStringLiteral("2 Privacy Threats Found"));
        // One row unchecked: "Remove Checked Items" deletes the other file only.
        QVERIFY(m->setData(m->index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
        click("OBhis3");
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("kst2.tmp"));
        QVERIFY(!std::filesystem::exists(m_prefix->driveC() / "windows/Temp/kst1.tmp"));
        QVERIFY(std::filesystem::exists(m_prefix->driveC() / "windows/Temp/kst2.tmp"));
        QVERIFY(std::filesystem::exists(m_prefix->driveC() / "windows/Temp/keep.log"));
    }

    void anApplicationsViewWithRows() {
        // A prefix whose WinRAR keeps two archives in its history.
        m_started.reset();
        m_prefix = windowPrefix("\"autoscan\"=\"0\"\n", "\n[Software\\\\WinRAR\\\\ArcHistory] 1\n"
                                                         "\"0\"=\"C:\\\\Docs\\\\old.rar\"\n"
                                                         "\"1\"=\"C:\\\\Docs\\\\older.rar\"\n");
        m_started = std::make_unique<Started>(m_prefix->path());
        QCOMPARE(m_started->outcome, app::Launcher::Outcome::Running);
        w = m_started->window();
        clickPanel(QStringLiteral(" Applications"));
        choose("pabapply", QStringLiteral("WinRAR"));
        QAbstractItemModel* m = list("lvwinrar")->model();
        QCOMPARE(m->rowCount(), 2);
        // Each history value becomes a row: value name, key, the type text "Registry Data", then
        // the value's data. Row 1 is the value named "1".
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("0"));
        QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("HKCU\\Software\\WinRAR\\ArcHistory"));
        QCOMPARE(m->index(0, 2).data().toString(), QStringLiteral("Registry Data"));
        QCOMPARE(m->index(1, 3).data().toString(), QStringLiteral("C:\\Docs\\older.rar"));
        QCOMPARE(badge("Oberror")->caption(), QStringLiteral("2 Recentlist Found"));
        // With both rows checked by default, the repair removes them both from the list and
        // deletes value "0" from the stored key.
        click("OBhis3");
        QCOMPARE(m->rowCount(), 0);
        QCOMPARE(storedValue(*m_prefix, "Software\\WinRAR\\ArcHistory", "0"), std::string("<no value>"));
    }

    void theBackupsViewWithTwoBackups() {
        clickPanel(QStringLiteral(" Backups"));
        QVERIFY(visible("LVbackup"));
        // LVbackup is the list with grid lines; lvsp is checked as one without them.
        QVERIFY(list("LVbackup")->gridLines());  // the one list with grid lines
        QVERIFY(!list("lvsp")->gridLines());
        QCOMPARE(buttonText("OBbackup"), QStringLiteral("Create Backup Now"));
        QCOMPARE(buttonText("OBrestorebackup"), QStringLiteral("Restore Selected Backup"));
        QCOMPARE(buttonText("OBdeletebackup"), QStringLiteral("Delete Selected"));
        // The setting stored before the backups.
        auto* onTop = part<QCheckBox>(w, "alwaysontop");
        QVERIFY(onTop);
        // The Settings view is shown first so the check box is visible when it is clicked. The
        // click lands at x 8, mid-height, rather than at the widget's centre.
        clickPanel(QStringLiteral(" Settings"));
        QTest::mouseClick(onTop, Qt::LeftButton, {}, QPoint(8, onTop->height() / 2));
        // The state is recorded after the first toggle, so the backups capture this value.
        const bool before = onTop->isChecked();
        clickPanel(QStringLiteral(" Backups"));
        click("OBbackup");
        click("OBbackup");  // within the same second: it waits for the next one
        QAbstractItemModel* m = list("LVbackup")->model();
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Date Create"));
        // The two backups made in a row get different file names. Each is a Backup_*.reg file in
        // the Backups folder.
        QVERIFY(m->index(0, 0).data().toString() != m->index(1, 0).data().toString());
        for (int row = 0; row < 2; ++row) {
            const QString file = m->index(row, 0).data().toString();
            QVERIFY2(file.startsWith(QStringLiteral("Backup_")) && file.endsWith(QStringLiteral(".reg")), qPrintable(file));
            QVERIFY(std::filesystem::is_regular_file(m_prefix->driveC() / "Program Files/Kestrane Professional/Backups" /
                                                     file.toStdString()));
            QVERIFY(!m->index(row, 1).data().toString().isEmpty());
            QVERIFY(m->index(row, 2).data().toString().endsWith(QStringLiteral("M")));  // "h:mm:ss tt"
        }
        // A setting changed after the backup comes back with its restore, and
        // the settings page shows it.
        clickPanel(QStringLiteral(" Settings"));
        // A second toggle leaves the setting different from what the backups hold, so the restore
        // has something to undo.
        QTest::mouseClick(onTop, Qt::LeftButton, {}, QPoint(8, onTop->height() / 2));
        QCOMPARE(onTop->isChecked(), !before);
        clickPanel(QStringLiteral(" Backups"));
        list("LVbackup")->setCurrentIndex(m->index(0, 0));
        // Messages collects message boxes, so the restore is expected to finish without showing
        // any.
        Messages messages;
        click("OBrestorebackup");
        QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(QStringLiteral("; "))));
        // The restore puts back both the check box and the stored setting, as "1" or "0".
        QCOMPARE(onTop->isChecked(), before);
        QCOMPARE(storedSetting(*m_prefix, "alwaysontop"), std::string(before ? "1" : "0"));
    }

    void theOptimizerAtItsEnd() {
        // The registry files are read before optimizing, so the optimizer can be shown to leave
        // both hives byte-for-byte unchanged.
        const std::string system = readFile(m_prefix->systemReg()), user = readFile(m_prefix->userReg());
        clickPanel(QStringLiteral(" Registry Optimizer"));
        QVERIFY(visible("Panel4"));
        QCOMPARE(part<QLabel>(w, "Hivetext")->text(), QStringLiteral("Hive"));
        QVERIFY(!visible("labelnode"));
        // After the run, both progress bars are shown at 100, the node label is empty, and the
        // hive label reports two hives.
        click("OBoptimize");
        QCOMPARE(part<QLabel>(w, "Hivetext")->text(), QStringLiteral("Optimize Complete: Two Hives Completed"));
        QVERIFY(visible("labelvalues"));
        QCOMPARE(part<QLabel>(w, "labelvalues")->text(), QStringLiteral("Scan Complete..."));
        QCOMPARE(part<QLabel>(w, "labelnode")->text(), QString());
        for (const char* bar : {"PBHive", "PBNodes"}) {
            auto* pb = part<controls::FramedProgressBar>(w, bar);
            QVERIFY2(pb && pb->isVisible(), bar);
            QCOMPARE(pb->value(), 100);  // both bars full
        }
        QCOMPARE(w->statusStrip()->status(), QStringLiteral("  Status : Optimizing System Complete"));
        QCOMPARE(readFile(m_prefix->systemReg()), system);
        QCOMPARE(readFile(m_prefix->userReg()), user);
    }

    void theSummaryLeadsToTheDetails() {
        // "OBall3" stays disabled until a summary row is current. Row 1 is the startup category,
        // and its name becomes the model's selected category.
        QVERIFY(!part<QAbstractButton>(w, "OBall3")->isEnabled());
        controls::ReportListView* lvall = list("lvall");
        lvall->setCurrentIndex(lvall->model()->index(1, 0));
        QVERIFY(part<QAbstractButton>(w, "OBall3")->isEnabled());
        QCOMPARE(w->model().selectedCategory(), std::string("Running While Startup"));
        click("OBall3");
        QVERIFY(visible("lvsp"));
        // Jumping to the details also moves the panel selection to " Registry ".
        QVERIFY(w->categoryPanel()->item(QStringLiteral(" Registry "))->isSelected());
        // "Back to Main Menu" swaps the startup view for the summary, which again shows a count of
        // 2.
        click("OBscanpc");
        QVERIFY(visible("lvall"));
        QVERIFY(!visible("lvsp"));
        QCOMPARE(w->model().lvall().rows()[1].subitem(0), std::string("2"));
        QCOMPARE(badge("obmainerror")->caption(), QStringLiteral("2 Errors Found"));
        QCOMPARE(badge("obpriv")->caption(), QStringLiteral("No Privacy Threats Found"));
        // A double-click on a privacy row whose category is not built does nothing.
        const QRect row = lvall->visualRect(lvall->model()->index(16, 0));
        QTest::mouseDClick(lvall->viewport(), Qt::LeftButton, {}, row.center());
        QVERIFY(visible("lvall"));
    }

    void theBadgesBlinkEachSecond() {
        clickPanel(QStringLiteral(" Registry "));
        choose("pabregistry", QStringLiteral("Running While Startup"));
        auto* timer = part<QTimer>(w, "Timer1");
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        // timeout is invoked directly so the test does not wait a second. Each call flips the
        // badge frame between grey (192, 192, 192) and red.
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        QCOMPARE(badge("Oberror")->frameColour(), QColor(192, 192, 192));
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        QCOMPARE(badge("Oberror")->frameColour(), QColor(255, 0, 0));
        // Showing another view stops it; the summary's registry badge blinks instead.
        click("OBscanpc");
        QVERIFY(!timer->isActive());
        // On the summary, Timer4 runs and Timer3 does not, while the privacy badge frame is black.
        QVERIFY(part<QTimer>(w, "Timer4")->isActive());
        QVERIFY(!part<QTimer>(w, "Timer3")->isActive());
        QCOMPARE(badge("obpriv")->frameColour(), QColor(0, 0, 0));
    }

    void theAboutViewAndItsPages() {
        // The catcher is scoped to this test, so its URL handlers are removed when the test
        // returns.
        PageCatcher pages;
        clickPanel(QStringLiteral(" About"));
        QVERIFY(visible("panelabout"));
        QCOMPARE(part(w, "panelabout")->findChild<QLabel*>(QStringLiteral("versionlabel"))->text(),
                 QStringLiteral("3.7.8"));
        QVERIFY(!visible("lvall"));
        QVERIFY(!visible("OBall2"));
        QCOMPARE(buttonText("OBhomepage"), QStringLiteral("Visit Homepage"));
        QCOMPARE(buttonText("OBproupdate"), QStringLiteral("Update Kestrane Pro"));
        click("OBhomepage");
        click("OBproupdate");
        // Both About buttons open pages without minimizing the window. The update page is the
        // second one opened.
        QCOMPARE(pages.opened.size(), 2);
        QVERIFY(pages.opened[1].toString().endsWith(QStringLiteral("/update.html")));
        QVERIFY(!w->isMinimized());

        click("OBscanpc");
        // Help is pressed from the summary. It opens an existing local file, and unlike the About
        // pages, it minimizes the window.
        click("OBhelp");
        QCOMPARE(pages.opened.size(), 3);
        QVERIFY(pages.opened[2].isLocalFile());
        QVERIFY(QFileInfo::exists(pages.opened[2].toLocalFile()));
        QVERIFY(w->isMinimized());
    }

    void theInstalledHelpPage() {
        // An installed program (PREFIX/bin) opens the help page installed
        // with it, in PREFIX/share/kestrane/help, and one with a help folder
        // beside it takes that one.
        TempDir tree;
        const auto installed = tree.path() / "share/kestrane/help/index.html";
        std::filesystem::create_directories(installed.parent_path());
        std::filesystem::create_directories(tree.path() / "bin");
        { std::ofstream(installed) << "<html></html>"; }
        const QString bin = QString::fromStdString((tree.path() / "bin").string());
        // canonicalFilePath resolves links in the temporary path, so both sides are compared in
        // resolved form.
        QCOMPARE(app::web::helpPageFor(bin).toLocalFile(),
                 QFileInfo(QString::fromStdString(installed.string())).canonicalFilePath());
        const auto beside = tree.path() / "bin/help/index.html";
        std::filesystem::create_directories(beside.parent_path());
        { std::ofstream(beside) << "<html></html>"; }
        // Once a help folder exists beside bin, it takes precedence over the installed share copy.
        QCOMPARE(app::web::helpPageFor(bin).toLocalFile(),
                 QFileInfo(QString::fromStdString(beside.string())).canonicalFilePath());
    }

    void theSettingsAndEmptyViews() {
        clickPanel(QStringLiteral(" Settings"));
        QVERIFY(visible("paneloption"));
        QVERIFY(!visible("lvall"));
        QVERIFY(!visible("OBhelp"));
        clickPanel(QStringLiteral(" Backups"));
        QVERIFY(!visible("paneloption"));
        QVERIFY(!visible("lvall"));
        clickPanel(QStringLiteral(" Registry Optimizer"));
        QVERIFY(!visible("lvall"));
    }

    // The zero-delay timer can fire only when the event loop turns. During choose() that happens
    // inside the startup scan, so the lambda sees the window while it is busy.
    void noInputWhileAHandlerRuns() {
        // While the opener scans, a click on "Back to Main Menu" is dropped
        // and the cursor is the hourglass.
        bool busy = false, hourglass = false, pressed = false;
        auto* back = part<QAbstractButton>(w, "OBscanpc");
        // The pressed flag shows whether the click reached the button at all.
        connect(back, &QAbstractButton::pressed, this, [&] { pressed = true; });
        clickPanel(QStringLiteral(" Registry "));
        QTimer::singleShot(0, w, [&] {
            busy = w->busy();
            hourglass = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            QTest::mouseClick(back, Qt::LeftButton);
        });
        choose("pabregistry", QStringLiteral("Running While Startup"));
        QVERIFY(busy);
        QVERIFY(hourglass);
        QVERIFY(!pressed);
        QVERIFY(visible("lvsp"));
        QVERIFY(!visible("lvall"));
        // The override cursor is gone once the handler has returned.
        QVERIFY(!QApplication::overrideCursor());
        // Closing is refused while busy, too.
        bool closed = true;
        // The close is attempted inside the OBsp4 refresh, while the window is busy. close()
        // returns false and the window stays shown.
        QTimer::singleShot(0, w, [&] { closed = w->close(); });
        click("OBsp4");
        QVERIFY(!closed);
        QVERIFY(w->isVisible());
    }

    void repairsAreRefusedWhileWineRuns() {
        Messages messages;
        clickPanel(QStringLiteral(" Registry "));
        choose("pabregistry", QStringLiteral("Running While Startup"));
        const std::string before = readFile(m_prefix->userReg());
        {
            // While the FakeWineServer lives, repairs show a message and change nothing. The
            // startup list keeps its two rows, and a second attempt from the summary adds a second
            // message.
            FakeWineServer wine(m_prefix->path());
            click("OBsp3");
            QCOMPARE(messages.texts.size(), 1);
            QVERIFY2(messages.texts[0].contains(QStringLiteral("Close all Wine programs of this prefix first")),
                     qPrintable(messages.texts[0]));
            QVERIFY(w->statusStrip()->notice().contains(QStringLiteral("Wine is running")));
            QCOMPARE(list("lvsp")->model()->rowCount(), 2);
            click("OBscanpc");
            click("OBall4");
            QCOMPARE(messages.texts.size(), 2);
        }
        // The user registry file is unchanged from before the refused repairs.
        QCOMPARE(readFile(m_prefix->userReg()), before);
        // After the server ends, the same button repairs without a new message.
        click("OBall4");  // Wine ended: the repair runs
        QCOMPARE(messages.texts.size(), 2);
        QCOMPARE(w->statusStrip()->status(), QStringLiteral("Status : Repair Complete"));
        // The Wine notice gives way to the undo file the repair wrote.
        const QString notice = w->statusStrip()->notice();
        QVERIFY2(notice.startsWith(QStringLiteral("Undo file: Undo_")) && notice.endsWith(QStringLiteral(".reg")),
                 qPrintable(notice));
        QVERIFY(std::filesystem::is_regular_file(m_prefix->driveC() / "Program Files/Kestrane Professional/Undo" /
                                                 notice.mid(11).toStdString()));
        QCOMPARE(storedValue(*m_prefix, kRunKey, "Gone"), std::string("<no value>"));
    }
};

}  // namespace kestrane::test

// QTEST_MAIN provides main(). The .moc include is needed because the Q_OBJECT classes are declared
// in this .cpp file.
QTEST_MAIN(kestrane::test::NavigationTest)
#include "NavigationTest.moc"
