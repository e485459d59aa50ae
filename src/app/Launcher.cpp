/*
 * Launcher carries the program from its command line to the end of its event loop. main parses the
 * arguments, takes the single-instance lock before any QApplication exists, then start opens a
 * Computer on the chosen prefix, shows the splash when asked and builds the MainWindow. exec runs
 * the event loop, and finish runs after it. The window holds a reference to the Computer, so every
 * teardown path here removes the window before the Computer it was built on.
 */
#include "app/Launcher.h"

#include <csignal>
#include <iostream>

#include <QApplication>
#include <QTimer>

#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "app/MessageBox.h"
#include "app/SplashWindow.h"
#include "controls/Artwork.h"
#include "platform/SingleInstance.h"
#include "results/Settings.h"
#include "scan/Categories.h"

namespace kestrane::app {

Launcher::Launcher(LaunchOptions options) : m_options(std::move(options)) {}

// The window goes first because it refers to m_computer; resetting them in the other order would
// leave the window pointing at a destroyed Computer.
Launcher::~Launcher() {
    m_window.reset();
    m_computer.reset();
}

// The lock is kept in m_lock, so it is held until finish releases it.
bool Launcher::lock() {
    m_lock = std::make_unique<files::SingleInstance>();
    return !m_lock->anotherInstanceRuns();
}

Launcher::Outcome Launcher::start() {
    // The application title, as the application's name. Qt appends a display
    // name, when one is set, to the window system's title of every window;
    // the main window's title is exactly its own.
    QApplication::setApplicationName(QStringLiteral("Kestrane Professional"));
    // The desktop entry's name, which the window gives the desktop to find
    // its entry (the application id under Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral(KESTRANE_APP_ID));
    QApplication::setWindowIcon(controls::Artwork::productIcon());
    QApplication::setFont(MainWindow::windowFont());
    m_frontend.setPacing(m_options.pace);

    auto prefix = choosePrefix(m_options.prefix);
    if (!prefix) {
        MessageBox::error(nullptr, QStringLiteral("Kestrane Professional cannot start: %1.")
                                       .arg(QString::fromStdString(prefix.error().message)));
        return Outcome::Failed;
    }
    auto computer = Computer::open(prefix.value(), m_frontend);
    if (!computer) {
        MessageBox::error(nullptr, QStringLiteral("Kestrane Professional cannot start: %1.")
                                       .arg(QString::fromStdString(computer.error().message)));
        return Outcome::Failed;
    }
    m_computer = std::move(computer.value());

    // The splash is only presented, and held for its delay, when splashFlag comes back true from
    // its construction.
    bool splashFlag = false;
    auto splash = std::make_unique<SplashWindow>(Settings(m_computer->store()), splashFlag);
    if (splashFlag) {
        splash->present();
        splash->busyDelay();
    }
    // The window is built hidden while the splash is up. showWindow then connects the switch
    // signal before the window appears.
    m_window = std::make_unique<MainWindow>(*m_computer, m_frontend, builtCategories());
    m_window->hide();
    splash->hide();
    splash.reset();
    showWindow();

    // A first-run scan can end the program through MainWindow::terminate. The result is then
    // Ended, and main finishes without entering the event loop.
    m_window->firstRunScan();
    return m_window->terminated() ? Outcome::Ended : Outcome::Running;
}

void Launcher::showWindow() {
    // The switch runs once the chooser's menu has closed, outside the
    // window's own handlers.
    QObject::connect(m_window.get(), &MainWindow::prefixSwitchRequested, m_window.get(), [this](const QString& path) {
        // The delay matters because switchPrefix destroys the very window that emits this signal.
        QTimer::singleShot(0, [this, path] { switchPrefix(path.toStdString()); });
    });
    m_window->show();
}

// The new Computer is opened before anything is torn down, so a prefix that fails to open leaves
// the current window and Computer as they were. The old window saves its settings through
// FormDestroy and is destroyed before m_computer is replaced. The new window takes the old one's
// position.
bool Launcher::switchPrefix(const std::filesystem::path& prefix) {
    auto computer = Computer::open(prefix, m_frontend);
    if (!computer) {
        MessageBox::error(m_window.get(), QStringLiteral("The prefix cannot be opened: %1.")
                                              .arg(QString::fromStdString(computer.error().message)));
        return false;
    }
    const QPoint at = m_window ? m_window->pos() : QPoint();
    if (m_window) m_window->FormDestroy();
    m_window.reset();
    m_computer = std::move(computer.value());
    m_window = std::make_unique<MainWindow>(*m_computer, m_frontend, builtCategories());
    m_window->move(at);
    showWindow();
    return true;
}

int Launcher::exec() {
    int status = QApplication::exec();
    finish();
    return status;
}

// Teardown runs window first, then the Computer it refers to, then the lock last.
void Launcher::finish() {
    if (m_window) m_window->FormDestroy();
    m_window.reset();
    m_computer.reset();
    m_lock.reset();
}

// The exit status is 0 for help, for a second instance and for a normal end. It is 2 for a bad
// command line, and 1 when start fails or an exception escapes.
int Launcher::main(int argc, char** argv) {
    // A hive written past the file size limit fails with an error, not the program.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine line = CommandLine::parse(args);
    if (line.help) {
        std::cout << CommandLine::helpText();
        return 0;
    }
    if (!line.error.empty()) {
        std::cerr << "kestrane: " << line.error << "\n" << CommandLine::helpText();
        return 2;
    }
    Launcher launcher(LaunchOptions{.prefix = line.prefix});
    if (!launcher.lock()) return 0;
    QApplication application(argc, argv);
    try {
        switch (launcher.start()) {
        case Outcome::Failed:
            return 1;
        case Outcome::Ended:
            launcher.finish();
            return 0;
        case Outcome::Running:
            break;
        }
        return launcher.exec();
    } catch (const std::exception& e) {
        MessageBox::error(nullptr, QStringLiteral("Kestrane Professional stopped: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
}

}  // namespace kestrane::app
