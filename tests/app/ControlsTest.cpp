// The owner-drawn controls as they paint and behave: the badge's frame, the
// progress bar's fill, the flat button's hover font, the category panel's
// one selected button, the report list's column widths.

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include "controls/Artwork.h"
#include "controls/CategoryPanel.h"
#include "controls/ColourRef.h"
#include "controls/CountBadge.h"
#include "controls/FlatButton.h"
#include "controls/FramedProgressBar.h"
#include "controls/GradientButton.h"
#include "controls/ReportListView.h"

#include <QHeaderView>

namespace kestrane::controls {

// The tests paint each control by grabbing it and checking single pixels, and they drive clicks
// through QTest and QSignalSpy.
class ControlsTest : public QObject {
    Q_OBJECT

    static QColor pixel(QWidget& w, QPoint at) { return w.grab().toImage().pixelColor(at); }

private slots:
    // A colour ref packs red in the low byte and blue in the high byte. So 0xFF8000 gives red
    // 0x00, green 0x80 and blue 0xFF, and 12632256 is 0xC0C0C0, which gives 192 for each channel.
    void coloursOfTheWindowState() {
        QCOMPARE(fromColourRef(255), QColor(255, 0, 0));
        QCOMPARE(fromColourRef(12632256), QColor(192, 192, 192));
        QCOMPARE(fromColourRef(0), QColor(0, 0, 0));
        QCOMPARE(fromColourRef(0xFF8000), QColor(0x00, 0x80, 0xFF));
    }

    void theBadgePaintsItsFrameInTheColourGiven() {
        // The badge is 183 pixels wide, so x = 91 is its middle column, and y = 1 must fall on the
        // frame's top edge.
        CountBadge badge;
        badge.resize(183, 28);
        badge.setCaption(QStringLiteral("3 Errors Found"));
        badge.setFrameColour(QColor(255, 0, 0));
        QCOMPARE(pixel(badge, QPoint(91, 1)), QColor(255, 0, 0));
        // Setting the frame colour again must repaint the frame, not keep the first colour.
        badge.setFrameColour(QColor(192, 192, 192));
        QCOMPARE(pixel(badge, QPoint(91, 1)), QColor(192, 192, 192));
        // The face inside the frame is light, whatever the frame.
        QVERIFY(pixel(badge, QPoint(8, 14)).lightness() > 200);
        // It takes no clicks.
        QVERIFY(badge.testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void theProgressBarFillsFromTheLeft() {
        FramedProgressBar bar;
        bar.resize(233, 20);
        const QColor empty = pixel(bar, QPoint(170, 10));
        // At 50 the fill covers about half of the 233-pixel width. So x = 50 must be filled and x
        // = 170 must not be.
        bar.setValue(50);
        QCOMPARE(bar.value(), 50);
        QVERIFY(pixel(bar, QPoint(50, 10)) != empty);
        QCOMPARE(pixel(bar, QPoint(170, 10)), empty);
        // Values above 100 clamp to 100, which fills the bar out to x = 225 near its right edge.
        bar.setValue(250);
        QCOMPARE(bar.value(), 100);
        QVERIFY(pixel(bar, QPoint(225, 10)) != empty);
        // A negative value clamps to 0, and x = 50 then shows the empty colour again.
        bar.setValue(-3);
        QCOMPARE(bar.value(), 0);
        QCOMPARE(pixel(bar, QPoint(50, 10)), empty);
    }

    void theFlatButtonsHoverFont() {
        FlatButton button(QStringLiteral("Remove Checked Items"));
        button.setGlyph(Artwork::glyph(Glyph::Remove));
        // Only the hover font is bold and underlined; the resting font stays plain.
        QVERIFY(button.hoverFont().bold());
        QVERIFY(button.hoverFont().underline());
        QVERIFY(!button.font().bold());
        // Wide enough for the caption in its hover font, glyph included.
        QVERIFY(button.sizeHint().width() > QFontMetrics(button.hoverFont()).horizontalAdvance(button.text()) + 16);
        QSignalSpy clicks(&button, &FlatButton::clicked);
        // The button is shown at its size hint, because QTest::mouseClick presses at the widget's
        // centre, which must lie on the button.
        button.resize(button.sizeHint());
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks.size(), 1);
    }

    void theCategoryPanelSelectsOneButton() {
        CategoryPanel panel;
        // addGroup returns the group's id, and addItem uses that id to place its buttons.
        int scan = panel.addGroup(QStringLiteral("Scan"));
        // Captions keep their leading and trailing spaces, and item lookups must use the exact
        // same string, " Registry ".
        panel.addItem(scan, QStringLiteral(" Registry "));
        panel.addItem(scan, QStringLiteral(" Privacy Threats"));
        int more = panel.addGroup(QStringLiteral("More Options"));
        panel.addItem(more, QStringLiteral(" About"));
        panel.resize(panel.sizeHint());
        panel.show();
        QSignalSpy clicked(&panel, &CategoryPanel::itemClicked);

        GradientButton* about = panel.item(QStringLiteral(" About"));
        // Every category button is a fixed 150 by 28 pixels.
        QCOMPARE(about->size(), QSize(150, 28));
        // The groups flow down: the second group's buttons are below the first's.
        QVERIFY(about->y() > panel.item(QStringLiteral(" Privacy Threats"))->y() + 28);
        QTest::mouseClick(panel.item(QStringLiteral(" Registry ")), Qt::LeftButton);
        // itemClicked carries the clicked caption as its first argument, and takeFirst removes the
        // emission the spy recorded.
        QCOMPARE(clicked.takeFirst().at(0).toString(), QStringLiteral(" Registry "));
        QTest::mouseClick(about, Qt::LeftButton);
        QCOMPARE(panel.selected(), QStringLiteral(" About"));
        QVERIFY(about->isSelected());
        // Selecting About clears the earlier selection, so only one button is selected at a time.
        QVERIFY(!panel.item(QStringLiteral(" Registry "))->isSelected());
        // The selected face is sky blue.
        QColor face = pixel(*about, QPoint(75, 24));
        // The face is compared by hue within 12 degrees rather than exactly, and a failure prints
        // the colour that was sampled.
        QVERIFY2(qAbs(face.hue() - GradientButton::selectedColour().hue()) < 12, qPrintable(face.name()));
        // A caption that was never added gives a null pointer.
        QVERIFY(!panel.item(QStringLiteral("nothing")));
    }

    void theReportListTakesItsColumnWidthsFromTheModel() {
        QStandardItemModel model(0, 2);
        // The width of each column's SizeHintRole header value becomes that section's size.
        model.setHeaderData(0, Qt::Horizontal, QSize(210, 20), Qt::SizeHintRole);
        model.setHeaderData(1, Qt::Horizontal, QSize(100, 20), Qt::SizeHintRole);
        ReportListView view;
        view.setModel(&model);
        QCOMPARE(view.header()->sectionSize(0), 210);
        QCOMPARE(view.header()->sectionSize(1), 100);
        model.appendRow({new QStandardItem(QStringLiteral("a")), new QStandardItem(QStringLiteral("b"))});
        // With no current row, selectedRow reports -1.
        QCOMPARE(view.selectedRow(), -1);
        // The current cell is in column 1, yet selectedRow reports row 0, because the view selects
        // whole rows.
        view.setCurrentIndex(model.index(0, 1));
        QCOMPARE(view.selectedRow(), 0);
        QCOMPARE(view.selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    void theReportListDrawsGridLinesWhenAsked() {
        QStandardItemModel model(0, 2);
        model.setHeaderData(0, Qt::Horizontal, QSize(120, 20), Qt::SizeHintRole);
        model.setHeaderData(1, Qt::Horizontal, QSize(100, 20), Qt::SizeHintRole);
        for (int i = 0; i < 3; ++i)
            model.appendRow({new QStandardItem(QStringLiteral("x")), new QStandardItem(QStringLiteral("y"))});
        ReportListView view;
        view.setModel(&model);
        // The view is resized so that the first row and both columns are fully visible before
        // pixels are sampled.
        view.resize(300, 150);
        // The right edge of the first cell and the bottom of the first row, well away from the text.
        const QRect cell = view.visualRect(model.index(0, 0));
        // visualRect is in viewport coordinates, but grab paints the whole view, so both points
        // are mapped into the view's coordinates.
        const QPoint right = view.viewport()->mapTo(&view, QPoint(cell.right(), cell.center().y()));
        // x = left + 100 stays inside the 120-pixel first column and well away from the "x" text.
        const QPoint bottom = view.viewport()->mapTo(&view, QPoint(cell.left() + 100, cell.bottom()));
        // Grid lines are off by default, so neither sampled edge shows the grid colour.
        QVERIFY(!view.gridLines());
        QVERIFY(pixel(view, right) != ReportListView::gridColour());
        QVERIFY(pixel(view, bottom) != ReportListView::gridColour());
        view.setGridLines(true);
        QVERIFY(view.gridLines());
        QCOMPARE(pixel(view, right), ReportListView::gridColour());
        QCOMPARE(pixel(view, bottom), ReportListView::gridColour());
        // Turning grid lines off must repaint the cell edge without the line.
        view.setGridLines(false);
        QVERIFY(pixel(view, right) != ReportListView::gridColour());
    }
};

}  // namespace kestrane::controls

// QTEST_MAIN provides main, which creates the application and runs each private slot in turn. The
// moc include is needed because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(kestrane::controls::ControlsTest)
#include "ControlsTest.moc"
