// The desktop clipboard as the privacy scan reads it, through Qt's own
// clipboard on the offscreen platform: text, a picture, copied files named
// as the prefix's programs see them (their paths as text left out), and
// the clearing.

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <memory>

#include "app/DesktopClipboard.h"
#include "computer/Computer.h"
#include "support/Recorders.h"
#include "support/TempPrefix.h"

namespace kestrane::test {

class DesktopClipboardTest : public QObject {
    Q_OBJECT

    TempPrefix m_prefix;
    RecordingPacer m_pacer;
    std::unique_ptr<Computer> m_computer;
    std::unique_ptr<app::DesktopClipboard> m_clipboard;

    static QClipboard& desktop() { return *QGuiApplication::clipboard(); }
    // Puts these mime data on the desktop clipboard, as a file manager or an editor does.
    static void copy(QMimeData* data) { desktop().setMimeData(data); }

private slots:
    void initTestCase() {
        auto opened = Computer::open(m_prefix.path(), m_pacer);
        QVERIFY2(opened.ok(), opened.ok() ? "" : opened.error().message.c_str());
        m_computer = std::move(opened.value());
        m_clipboard = std::make_unique<app::DesktopClipboard>(
            [this](const std::string& hostPath) { return m_computer->windowsPath(hostPath); });
    }

    void textIsReadAsItIs() {
        desktop().setText(QStringLiteral("a secret \u00e9"));
        auto c = m_clipboard->read();
        QVERIFY(c.has_value());
        QCOMPARE(c->text, std::optional<std::string>("a secret \xC3\xA9"));
        QVERIFY(!c->picture);
        QVERIFY(c->files.empty());
    }

    void aPictureIsSeen() {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        desktop().setImage(image);
        auto c = m_clipboard->read();
        QVERIFY(c.has_value());
        QVERIFY(c->picture);
        QVERIFY(!c->text.has_value());
        QVERIFY(c->files.empty());
    }

    void copiedFilesAreWindowsPathsOfThePrefixAndTheirTextIsLeftOut() {
        const std::filesystem::path inside = m_prefix.write("drive_c/Docs/report one.txt", "x");
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(QString::fromStdString(inside.string())),
                       QUrl(QStringLiteral("https://example.org/page.html"))});
        data->setText(QString::fromStdString(inside.string()));
        copy(data);
        auto c = m_clipboard->read();
        QVERIFY(c.has_value());
        QCOMPARE(c->files, std::vector<std::string>{"C:\\Docs\\report one.txt"});  // a web address is no file
        QVERIFY(!c->text.has_value());
        QVERIFY(!c->picture);

        // Only web addresses: no file was copied, the text is the clipboard's text.
        data = new QMimeData;
        data->setUrls({QUrl(QStringLiteral("https://example.org/page.html"))});
        data->setText(QStringLiteral("https://example.org/page.html"));
        copy(data);
        c = m_clipboard->read();
        QVERIFY(c.has_value());
        QVERIFY(c->files.empty());
        QCOMPARE(c->text, std::optional<std::string>("https://example.org/page.html"));
    }

    void clearEmptiesEveryFormat() {
        auto* data = new QMimeData;
        data->setText(QStringLiteral("left behind"));
        data->setImageData(QImage(2, 2, QImage::Format_RGB32));
        copy(data);
        m_clipboard->clear();
        auto c = m_clipboard->read();
        QVERIFY(!c || (!c->text && !c->picture && c->files.empty()));
        QVERIFY(!desktop().mimeData() || desktop().mimeData()->formats().isEmpty());
    }
};

}  // namespace kestrane::test

QTEST_MAIN(kestrane::test::DesktopClipboardTest)
#include "DesktopClipboardTest.moc"
