// The registry editor's confirmation as a dialog window, under the offscreen
// platform: Enter answers yes, as the restore's caller relies on.

#include <functional>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "DialogPrompter.h"

namespace kestrane::regedit {

class DialogPrompterTest : public QObject {
    Q_OBJECT

    // Runs `answer` on the first message box shown; rejects any box still
    // open after ten seconds, so that a test never waits for ever.
    static void whenShown(const std::function<void(QMessageBox&)>& answer) {
        auto* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    poll->deleteLater();
                    poll->stop();
                    answer(*box);
                    return;
                }
        });
        poll->start(10);
        QTimer::singleShot(10000, qApp, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w)) box->reject();
        });
    }

private slots:
    void enterAnswersTheConfirmationWithYes() {
        DialogPrompter prompter;
        QString title;
        whenShown([&](QMessageBox& box) {
            title = box.windowTitle();
            QTest::keyClick(&box, Qt::Key_Return);
        });
        QVERIFY(prompter.confirm("Registry Editor", "Are you sure you want to add the information in x.reg?"));
        QCOMPARE(title, QStringLiteral("Registry Editor"));
    }

    void escapeAnswersNo() {
        DialogPrompter prompter;
        whenShown([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
        QVERIFY(!prompter.confirm("Registry Editor", "Are you sure?"));
    }
};

}  // namespace kestrane::regedit

QTEST_MAIN(kestrane::regedit::DialogPrompterTest)
#include "DialogPrompterTest.moc"
