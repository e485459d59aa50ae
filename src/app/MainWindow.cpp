/*
 * MainWindow is the Qt face of MainWindowModel, laid out at fixed pixel positions. The constructor
 * gives the Computer's context a desktop clipboard, builds the model on that context, lays out the
 * widgets and maps each button's object name to an action. Every action goes through run, which
 * blocks input while the model handler runs and the window re-renders from the model. Actions that
 * write the registry also save it and refresh the Wine notice afterwards. Repairs are refused
 * outright while a wineserver runs on the prefix. Closing and FormDestroy apply the settings and
 * save the registry.
 */
#include "app/MainWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

#include "app/AboutPage.h"
#include "app/ButtonStrip.h"
#include "app/DesktopClipboard.h"
#include "app/MessageBox.h"
#include "app/OptimizerPage.h"
#include "app/PopupMenus.h"
#include "app/PrefixChooser.h"
#include "app/QtText.h"
#include "app/SettingsController.h"
#include "app/SettingsPage.h"
#include "app/StatusStrip.h"
#include "app/TrayIcon.h"
#include "app/ViewArea.h"
#include "app/WebPages.h"
#include "app/WindowFrontend.h"
#include "controls/Artwork.h"
#include "controls/CategoryPanel.h"
#include "controls/ColourRef.h"
#include "controls/CountBadge.h"
#include "controls/FlatButton.h"
#include "controls/ReportListView.h"
#include "platform/Registry.h"
#include "computer/Computer.h"

namespace kestrane::app {

using controls::Artwork;
using controls::Glyph;

namespace {


// These are the fixed client size and view-area rectangle that every other widget is placed
// against.
constexpr int kClientWidth = 803;
constexpr int kClientHeight = 576;
const QRect kViewArea(10, 121, 586, 380);
constexpr int kRight = 608;  // the right column
constexpr int kRightWidth = 183;

// This text is appended to the warning shown when a repair is refused because Wine is running.
const QString kRefusedRepair = QStringLiteral("Close all Wine programs of this prefix first; nothing was changed.");

}  // namespace

// ------------------------------------------------------------------ creation

QFont MainWindow::windowFont() {
    // The families are tried in order, so the same 8-point font falls back to common Linux fonts.
    QFont f;
    f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    f.setPointSize(8);
    return f;
}

MainWindow::MainWindow(Computer& computer, WindowFrontend& frontend, std::vector<Category> categories)
    : QWidget(nullptr), m_computer(computer), m_frontend(frontend), m_settings(computer.store()) {
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Kestrane Professional ver 3.7.8"));
    setWindowIcon(Artwork::productIcon());
    setFont(windowFont());
    setFixedSize(kClientWidth, kClientHeight);
    // The window is centred using rect(), which is only correct because setFixedSize has already
    // run.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The window has a desktop: its clipboard is the one the privacy scan reads.
    m_clipboard = std::make_unique<DesktopClipboard>(
        [&computer](const std::string& hostPath) { return computer.windowsPath(hostPath); });
    // The clipboard is placed in the context before the model is built on that context. The
    // destructor clears it again.
    computer.context().clipboard = m_clipboard.get();
    m_model = std::make_unique<MainWindowModel>(computer.context(), frontend, std::move(categories));
    m_frontend.attach(this);
    buildLayout();
    buildActions();

    // The program folders are created before the SettingsController is given the application
    // folder's Windows path. A registry error while applying settings is shown but does not stop
    // construction. The save then keeps whatever was changed.
    m_computer.createProgramFolders();
    m_settingsControl = new SettingsController(
        m_settings, *m_settingsPage, *this, *m_tray,
        m_computer.windowsPath(QCoreApplication::applicationDirPath().toStdString()), this);
    try {
        m_settingsControl->applyAtStart();
    } catch (const reg::RegistryError& e) {
        MessageBox::error(this, QString::fromUtf8(e.what()));
    }
    saveRegistry();
    checkWine();
    render();
}

// The model is a member, so it is destroyed before QWidget's destructor deletes the child widgets.
// That is why the view area has to be deleted here by hand.
MainWindow::~MainWindow() {
    m_frontend.attach(nullptr);
    m_computer.context().clipboard = nullptr;
    // The lists show the model's rows: they go before the model does.
    delete m_views;
}

void MainWindow::buildLayout() {
    m_banner = new QLabel(this);
    m_banner->setObjectName(QStringLiteral("banner"));
    m_banner->setGeometry(0, 0, kClientWidth, 81);
    m_banner->setPixmap(Artwork::banner(m_banner->size()));

    m_strip = new StatusStrip(this);
    m_strip->setGeometry(0, 81, kClientWidth, 32);

    m_prefixes = new PrefixChooser(this);
    m_prefixes->setCurrent(m_computer.prefix());
    m_prefixes->adjustSize();
    m_prefixes->move(kClientWidth - m_prefixes->width() - 8, 6);
    // A prefix choice is dropped while a handler is running.
    connect(m_prefixes, &PrefixChooser::prefixChosen, this, [this](const QString& path) {
        if (!busy()) emit prefixSwitchRequested(path);
    });

    m_views = new ViewArea(*m_model, this);
    m_views->setGeometry(kViewArea);
    m_settingsPage = new SettingsPage();
    m_views->addPanel(m_settingsPage);
    m_views->addPanel(new AboutPage());
    m_optimizerPage = new OptimizerPage();
    m_views->addPanel(m_optimizerPage);
    connect(m_views, &ViewArea::summarySelected, this, &MainWindow::summarySelected);
    connect(m_views, &ViewArea::summaryActivated, this, &MainWindow::summaryActivated);
    connect(m_settingsPage, &SettingsPage::boxClicked, this, &MainWindow::settingClicked);

    // The label sits just under the view area; render shows it only when the model gives it text.
    m_labeldeep = new QLabel(this);
    m_labeldeep->setObjectName(QStringLiteral("labeldeep"));
    m_labeldeep->setGeometry(kViewArea.left(), kViewArea.bottom() + 2, kViewArea.width(), 14);
    m_labeldeep->hide();

    m_buttons = new ButtonStrip(*m_model, this);
    m_buttons->setGeometry(kViewArea.left(), kViewArea.bottom() + 18, kViewArea.width(), 28);

    m_back = new controls::FlatButton(QStringLiteral("Back to Main Menu"), this);
    m_back->setObjectName(QStringLiteral("OBscanpc"));
    m_back->setGlyph(Artwork::glyph(Glyph::Back));
    m_back->setGeometry(kRight, kViewArea.top(), kRightWidth, 30);

    m_panel = new controls::CategoryPanel(this);
    m_panel->setObjectName(QStringLiteral("CB1"));
    int scan = m_panel->addGroup(QStringLiteral("Scan"));
    m_panel->addItem(scan, QStringLiteral(" Registry "), Artwork::glyph(Glyph::Registry));
    m_panel->addItem(scan, QStringLiteral(" Privacy Threats"), Artwork::glyph(Glyph::Privacy));
    m_panel->addItem(scan, QStringLiteral(" Applications"), Artwork::glyph(Glyph::Applications));
    int more = m_panel->addGroup(QStringLiteral("More Options"));
    m_panel->addItem(more, QStringLiteral(" Registry Optimizer"), Artwork::glyph(Glyph::Optimizer));
    m_panel->addItem(more, QStringLiteral(" Backups"), Artwork::glyph(Glyph::Backups));
    m_panel->addItem(more, QStringLiteral(" About"), Artwork::glyph(Glyph::About));
    m_panel->addItem(more, QStringLiteral(" Settings"), Artwork::glyph(Glyph::Settings));
    m_panel->setGeometry(kRight, kViewArea.top() + 38, kRightWidth, m_panel->sizeHint().height());
    connect(m_panel, &controls::CategoryPanel::itemClicked, this, &MainWindow::panelItemClicked);

    // obmainerror above obpriv; Oberror where obpriv is.
    // Level with the buttons below the view area.
    const int badgeTop = kViewArea.bottom() - 14;
    // With kViewArea's bottom at 121+380-1 = 500, badgeTop is 486. "obmainerror" sits there and
    // every other badge sits at 518. Each badge gets a one-second timer whose tick goes to blink
    // with that timer's name. renderBadges later looks both of them up by these same names.
    for (const Badge& b : m_model->badges()) {
        auto* badge = new controls::CountBadge(this);
        badge->setObjectName(qt(b.name));
        badge->setGeometry(kRight, b.name == "obmainerror" ? badgeTop : badgeTop + 32, kRightWidth, 28);
        badge->hide();
        m_badges.emplace(b.name, badge);
        auto* timer = new QTimer(this);
        timer->setObjectName(qt(b.timer));
        timer->setInterval(1000);
        connect(timer, &QTimer::timeout, this, [this, t = b.timer] { blink(qt(t)); });
        m_timers.emplace(b.timer, timer);
    }

    m_menus = new PopupMenus(this, *m_model);
    connect(m_menus, &PopupMenus::openerChosen, this, &MainWindow::openerChosen);

    m_tray = new TrayIcon(windowIcon(), this);
    connect(m_tray, &TrayIcon::showWindowRequested, this, &MainWindow::showWindow);
    // Exiting from the tray is ignored while a handler is running.
    connect(m_tray, &TrayIcon::exitRequested, this, [this] {
        if (!busy()) terminate();
    });
}

// ------------------------------------------------------------------ clicks

void MainWindow::buildActions() {
    // Actions are keyed by the object names that ButtonStrip reports. run handles plain actions,
    // and repair handles those that change the registry and must not run under Wine.
    MainWindowModel* m = m_model.get();
    m_actions[QStringLiteral("OBall1")] = [this, m] { run([m] { m->OBall1Click(); }); };
    m_actions[QStringLiteral("OBall2")] = [this] { scanYourPc(); };
    m_actions[QStringLiteral("OBall3")] = [this, m] { run([m] { m->OBall3Click(); }); };
    m_actions[QStringLiteral("OBall4")] = [this, m] { repair([m] { m->OBall4Click(); }); };
    m_actions[QStringLiteral("OBhis1")] = [this, m] { run([m] { m->OBhis1Click(); }); };
    m_actions[QStringLiteral("OBhis3")] = [this, m] { repair([m] { m->OBhis3Click(); }); };
    m_actions[QStringLiteral("OBhis4")] = [this, m] { run([m] { m->OBhis4Click(); }); };
    m_actions[QStringLiteral("OBbackup")] = [this, m] { run([m] { m->OBbackupClick(); }); };
    m_actions[QStringLiteral("OBrestorebackup")] = [this, m] {
        const std::optional<int> row = selectedRow(QStringLiteral("LVbackup"));
        run([m, row] { m->OBrestorebackupClick(row); });
    };
    m_actions[QStringLiteral("OBdeletebackup")] = [this, m] {
        const std::optional<int> row = selectedRow(QStringLiteral("LVbackup"));
        run([m, row] { m->OBdeletebackupClick(row); });
    };
    m_actions[QStringLiteral("OBoptimize")] = [this, m] { run([m] { m->OBoptimizeClick(); }); };
    m_actions[QStringLiteral("OBhomepage")] = [this] { openPage(web::homepage(), false); };
    m_actions[QStringLiteral("OBproupdate")] = [this] { openPage(web::updatePage(), false); };
    m_actions[QStringLiteral("OBhelp")] = [this] { openPage(web::helpPage(), true); };
    // Categories that use shared buttons are served by the common entries above. Every other
    // category gets its own four buttons.
    for (const auto& c : m->categories())
        if (!c.usesSharedButtons()) addCategoryActions(c);
    // A name with no entry in the map is ignored.
    connect(m_buttons, &ButtonStrip::clicked, this, [this](const QString& name) {
        auto it = m_actions.find(name);
        if (it != m_actions.end()) it->second();
    });
    connect(m_back, &controls::FlatButton::clicked, this, [this, m] { run([m] { m->OBscanpcClick(); }); });
}

// The buttons are, in order: select toggle, ignore, remove checked, refresh. The lambdas keep a
// pointer to c, so c has to outlive them. buildActions passes entries of the model's own category
// list.
void MainWindow::addCategoryActions(const Category& c) {
    MainWindowModel* m = m_model.get();
    const Category* cat = &c;
    m_actions[qt(c.buttons[0])] = [this, m, cat] { run([m, cat] { m->toggleSelect(*cat); }); };
    m_actions[qt(c.buttons[1])] = [this, m, cat] {
        const std::optional<int> row = selectedRow(qt(cat->list));
        run([m, cat, row] { m->ignoreItems(*cat, row); });
    };
    // A category that repairs nothing: its "Remove Checked Items" does nothing.
    if (c.repairAction)
        m_actions[qt(c.buttons[2])] = [this, m, cat] { repair([m, cat] { m->removeChecked(*cat); }); };
    m_actions[qt(c.buttons[3])] = [this, m, cat] { run([m, cat] { m->refreshView(*cat); }); };
}

// The result is empty when the named list does not exist or has no selected row.
std::optional<int> MainWindow::selectedRow(const QString& list) const {
    controls::ReportListView* view = m_views->listView(list);
    if (view && view->selectedRow() >= 0) return view->selectedRow();
    return std::nullopt;
}

// Input stays blocked through the handler and the render. Saving and the notice refresh happen
// after the block ends.
void MainWindow::run(const std::function<void()>& handler, Writes writes) {
    if (busy()) return;  // nothing re-enters a handler
    {
        InputBlocker::Scope blocked(m_blocker);
        handler();
        render();
    }
    if (writes == Writes::Registry) {
        saveRegistry();
        checkWine();  // and names the undo file of a repair
    }
}

// The Wine check comes before run, so a refused repair changes nothing and does not re-render.
void MainWindow::repair(const std::function<void()>& handler) {
    if (busy() || !wineAllows()) return;
    run(handler, Writes::Registry);
}

// The notice is refreshed first. A repair is allowed exactly when no wineserver process is
// reported.
bool MainWindow::wineAllows() {
    checkWine();
    auto pid = m_computer.wineServer();
    if (!pid) return true;
    MessageBox::warning(this, QStringLiteral("Wine is running on %1 (wineserver pid %2). %3")
                                  .arg(QString::fromStdString(m_computer.prefix().string()))
                                  .arg(*pid)
                                  .arg(kRefusedRepair));
    return false;
}

// The Wine-running notice takes priority over the last undo file. With neither, the notice is
// cleared.
void MainWindow::checkWine() {
    if (m_computer.wineServer())
        m_strip->setNotice(QStringLiteral("Wine is running on this prefix: repairs are off until it ends."));
    else if (!m_model->lastUndo().empty())
        m_strip->setNotice(QStringLiteral("Undo file: %1").arg(qt(m_model->lastUndo())));
    else
        m_strip->setNotice(QString());
}

// Nothing is written when the store has not changed. A failed save only warns.
void MainWindow::saveRegistry() {
    if (!m_computer.store().changed()) return;
    Status saved = m_computer.store().save();
    if (!saved)
        MessageBox::warning(this, QStringLiteral("The registry was not saved: %1").arg(qt(saved.error().message)));
}

// When an automatic repair would follow a scan while Wine runs, only the scan is completed,
// without a registry save. wineAllows then shows the refusal warning.
void MainWindow::scanYourPc() {
    MainWindowModel* m = m_model.get();
    // The automatic repair after the scan is a repair like any other.
    if (m->mode() == SummaryMode::Computer && m_settings.text("autorepair") == "1" && m_computer.wineServer()) {
        run([m] { m->completeScan(); });
        wineAllows();
        return;
    }
    run([m] { m->OBall2Click(); }, Writes::Registry);
}

void MainWindow::firstRunScan() {
    if (m_model->firstRunScanDue()) scanYourPc();
}

// The captions must match the ones added in buildLayout, leading and trailing blanks included. Any
// other caption does nothing.
void MainWindow::panelItemClicked(const QString& caption) {
    MainWindowModel* m = m_model.get();
    if (caption == QLatin1String(" Registry "))
        run([m] { m->CB1Categories0Items0Click(); });
    else if (caption == QLatin1String(" Privacy Threats"))
        run([m] { m->CB1Categories0Items1Click(); });
    else if (caption == QLatin1String(" Applications"))
        run([m] { m->CB1Categories0Items2Click(); });
    else if (caption == QLatin1String(" About"))
        run([m] { m->showPanel({"panelabout", "OBhomepage", "OBproupdate"}); });
    else if (caption == QLatin1String(" Settings"))
        run([m] { m->showPanel({"paneloption"}); });
    else if (caption == QLatin1String(" Registry Optimizer"))
        run([m] { m->CB1Categories1Items3Click(); });
    else if (caption == QLatin1String(" Backups"))
        run([m] { m->CB1Categories1Items0Click(); });
}

void MainWindow::openerChosen(const QString& opener) {
    MainWindowModel* m = m_model.get();
    if (const Category* c = m->categoryOfOpener(opener.toStdString()))
        run([m, c] { m->openView(*c); });
}

void MainWindow::summarySelected(SummaryMode mode, int row) {
    MainWindowModel* m = m_model.get();
    run([m, mode, row] {
        if (mode == SummaryMode::Computer)
            m->lvallSelect(row);
        else
            m->lvapplySelect(row);
    });
}

void MainWindow::summaryActivated(SummaryMode mode, int row) {
    MainWindowModel* m = m_model.get();
    run([m, mode, row] {
        if (mode == SummaryMode::Computer) {
            m->lvallSelect(row);
            m->lvallDblClick();
        } else {
            m->lvapplySelect(row);
            m->lvapplyDblClick();
        }
    });
}

// The registry error is reported inside the handler, so run still renders and saves whatever was
// applied.
void MainWindow::settingClicked(const QString& value, bool checked) {
    run(
        [this, value, checked] {
            try {
                m_settingsControl->clicked(value, checked);
            } catch (const reg::RegistryError& e) {
                MessageBox::error(this, QString::fromUtf8(e.what()));
            }
        },
        Writes::Registry);
}

// Only the help page minimizes the window after opening.
void MainWindow::openPage(const QUrl& url, bool minimize) {
    QDesktopServices::openUrl(url);
    if (minimize) showMinimized();
}

void MainWindow::showWindow() {
    showNormal();
    raise();
    activateWindow();
}

// ------------------------------------------------------------------ drawing

void MainWindow::render() {
    showStatus(qt(m_model->status()));
    showProgress();
    m_labeldeep->setText(qt(m_model->labeldeep()));
    m_labeldeep->setVisible(!m_model->labeldeep().empty());
    m_views->render(*m_model);
    m_optimizerPage->render(m_model->optimizer());
    m_buttons->render(*m_model);
    renderBadges();
    // The panel selection is set only when the model's choice changes, not on every render.
    if (m_model->selectedPanelItem() != m_lastPanelItem) {
        m_lastPanelItem = m_model->selectedPanelItem();
        m_panel->setSelected(qt(m_lastPanelItem));
    }
}

// Timers are started or stopped only when their state differs. A badge that keeps blinking
// therefore keeps its one-second rhythm across renders.
void MainWindow::renderBadges() {
    for (const Badge& b : m_model->badges()) {
        controls::CountBadge* badge = m_badges.at(b.name);
        badge->setCaption(qt(b.caption));
        badge->setFrameColour(controls::fromColourRef(b.colour));
        badge->setVisible(b.visible);
        QTimer* timer = m_timers.at(b.timer);
        if (b.blinking && !timer->isActive()) timer->start();
        if (!b.blinking && timer->isActive()) timer->stop();
    }
}

// The model advances the named timer's state, and only the badges are redrawn.
void MainWindow::blink(const QString& timer) {
    m_model->timerTick(timer.toStdString());
    renderBadges();
}

void MainWindow::showStatus(const QString& text) { m_strip->setStatus(text); }

void MainWindow::showProgress() { m_strip->setProgress(m_model->progress()); }

void MainWindow::popupMenu(const QString& name) {
    m_menus->popup(name, PopupMenus::position(name, frameGeometry().topLeft(), isMaximized()));
}

// ------------------------------------------------------------------ ending

void MainWindow::closeEvent(QCloseEvent* event) {
    if (busy()) {
        event->ignore();
        return;
    }
    if (!m_terminated) {
        m_model->FormClose();
        saveRegistry();
    }
    event->accept();
    QCoreApplication::quit();
}

void MainWindow::setTopmost(bool topmost) { m_settingsControl->showTopmost(topmost); }

void MainWindow::showStoredSettings() { m_settingsControl->showStored(); }

// Setting m_terminated first makes closeEvent skip FormClose, and it makes terminated() report
// Ended to the Launcher.
void MainWindow::terminate() {
    m_terminated = true;
    hide();
    QCoreApplication::quit();
}

// A registry error from the destruction settings is shown, and the registry is still saved.
void MainWindow::FormDestroy() {
    try {
        m_settingsControl->applyAtDestruction();
    } catch (const reg::RegistryError& e) {
        MessageBox::error(this, QString::fromUtf8(e.what()));
    }
    saveRegistry();
}

}  // namespace kestrane::app
