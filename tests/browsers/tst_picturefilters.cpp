/*
 * Checks the picture arithmetic behind the editor on small made-up images and plain rectangles:
 * colour filters, cropping, turning, and the mapping between scene units and photo pixels. The
 * functions under test are static and keep no state between calls here, so the test functions can
 * run in any order. Most cases are table rows with hand-calculated results, and several of them
 * pin down rounding, strict comparisons and empty input, where a small change in the code would
 * first show.
 */
#include <picturefilters.h>
#include <straightening.h>

#include <QPainter>
#include <QTest>

using Gui::PictureFilters;


class TestPictureFilters : public QObject
{
    Q_OBJECT

private:
    // ARGB32 keeps the alpha value, which the rows with transparent input depend on.
    static QImage onePixel(QRgb colour)
    {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, colour);
        return image;
    }

    // A skin-coloured square with a red pupil disc in the middle: the red-eye fixture.
    static QImage redDiscFixture()
    {
        // Only the disc counts as red: 220 is more than 30 + 30, while the skin's 200 is less than
        // 150 + 120. Drawn without antialiasing, the disc has no mixed colours at its edge.
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(QColor(200, 150, 120));
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(220, 30, 30));
        painter.drawEllipse(QPoint(30, 20), 8, 8);
        return image;
    }

private slots:
    // The values match Qt's qGray, (11 * red + 16 * green + 5 * blue) / 32 with the fraction
    // dropped: (1100 + 2400 + 1000) / 32 = 140.6 gives 140. Alpha plays no part in the value, and
    // the result is opaque.
    void gray_data()
    {
        QTest::addColumn<QRgb>("in");
        QTest::addColumn<int>("value");
        QTest::newRow("red") << qRgb(255, 0, 0) << 87;
        QTest::newRow("green") << qRgb(0, 255, 0) << 127;
        QTest::newRow("blue") << qRgb(0, 0, 255) << 39;
        QTest::newRow("white") << qRgb(255, 255, 255) << 255;
        QTest::newRow("black") << qRgb(0, 0, 0) << 0;
        QTest::newRow("mixed") << qRgb(100, 150, 200) << 140;
        QTest::newRow("transparent becomes opaque") << qRgba(100, 150, 200, 0) << 140;
    }
    void gray()
    {
        QFETCH(QRgb, in);
        QFETCH(int, value);
        const QImage out = PictureFilters::gray(onePixel(in));
        QCOMPARE(out.pixel(0, 0), qRgba(value, value, value, 255));
    }

    // Grey 128 becomes red 172, so white would come to about 342 by the same scale; the 255 in its
    // row shows that channels are capped and do not wrap around.
    void sepia_data()
    {
        QTest::addColumn<QRgb>("in");
        QTest::addColumn<QRgb>("out");
        QTest::newRow("white") << qRgb(255, 255, 255) << qRgb(255, 255, 238);
        QTest::newRow("grey") << qRgb(128, 128, 128) << qRgb(172, 153, 119);
        QTest::newRow("mixed") << qRgb(100, 150, 200) << qRgb(192, 171, 133);
        QTest::newRow("black") << qRgb(0, 0, 0) << qRgb(0, 0, 0);
        QTest::newRow("pure red") << qRgb(255, 0, 0) << qRgb(100, 88, 69);
        QTest::newRow("transparent becomes opaque") << qRgba(0, 0, 0, 0) << qRgb(0, 0, 0);
    }
    void sepia()
    {
        QFETCH(QRgb, in);
        QFETCH(QRgb, out);
        QCOMPARE(PictureFilters::sepia(onePixel(in)).pixel(0, 0), out);
    }

    // A pixel is changed only if red is strictly greater than green plus blue, and red then takes
    // the blue value: 200 > 50 + 40 gives (40, 50, 40). With 110 = 60 + 50 it stays.
    void redEyePixel_data()
    {
        QTest::addColumn<QRgb>("in");
        QTest::addColumn<QRgb>("out");
        QTest::newRow("red eye") << qRgb(200, 50, 40) << qRgb(40, 50, 40);
        QTest::newRow("not above green plus blue") << qRgb(100, 60, 50) << qRgb(100, 60, 50);
        QTest::newRow("equal stays") << qRgb(110, 60, 50) << qRgb(110, 60, 50);
        QTest::newRow("transparent inside becomes opaque") << qRgba(10, 20, 30, 0) << qRgb(10, 20, 30);
    }
    void redEyePixel()
    {
        QFETCH(QRgb, in);
        QFETCH(QRgb, out);
        QCOMPARE(PictureFilters::redEye(onePixel(in), QRect(0, 0, 1, 1)).pixel(0, 0), out);
    }

    void redEyeRemovesTheDiscInsideTheBandOnly()
    {
        const QImage fixture = redDiscFixture();
        // The band covers the left half of the disc only.
        const QImage out = PictureFilters::redEye(fixture, QRect(20, 10, 10, 20));
        for (int y = 0; y < fixture.height(); ++y) {
            for (int x = 0; x < fixture.width(); ++x) {
                const QRgb before = fixture.pixel(x, y);
                const QRgb after = out.pixel(x, y);
                // The band covers x from 20 to 29 and y from 10 to 29. The ends are left out here,
                // as a QRect of width 10 starting at 20 does not include column 30.
                const bool inside = x >= 20 && x < 30 && y >= 10 && y < 30;
                const bool red = qRed(before) > qGreen(before) + qBlue(before);
                if (inside && red)
                    QCOMPARE(after, qRgb(qBlue(before), qGreen(before), qBlue(before)));
                else
                    QCOMPARE(after, before | 0xff000000u);
            }
        }
        // This pixel lies 5 left of the disc's centre, so its red falls from 220 to the blue value
        // 30.
        QVERIFY(qRed(out.pixel(25, 20)) < 50); // left half of the pupil is dark now
        QCOMPARE(out.pixel(34, 20), fixture.pixel(34, 20)); // right half still red
    }

    void redEyeEmptyOrOutsideBandChangesNothing_data()
    {
        QTest::addColumn<QRect>("band");
        QTest::newRow("no width") << QRect(20, 10, 0, 20);
        QTest::newRow("no height") << QRect(20, 10, 10, 0);
        QTest::newRow("outside the picture") << QRect(100, 100, 10, 10);
    }
    void redEyeEmptyOrOutsideBandChangesNothing()
    {
        QFETCH(QRect, band);
        // QImage compares formats too, so the fixture is converted to the format the filter
        // returns; otherwise equal colours would still count as different.
        const QImage fixture = redDiscFixture().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(PictureFilters::redEye(fixture, band), fixture);
    }

    // The filter makes pixels opaque only within the band. Here 200 > 10 + 10 changes the first
    // two pixels, and the last one must keep alpha 0.
    void redEyeKeepsTransparencyOutsideTheBand()
    {
        QImage image(4, 1, QImage::Format_ARGB32);
        image.fill(qRgba(200, 10, 10, 0));
        const QImage out = PictureFilters::redEye(image, QRect(0, 0, 2, 1));
        QCOMPARE(out.pixel(0, 0), qRgba(10, 10, 10, 255));
        QCOMPARE(qAlpha(out.pixel(3, 0)), 0);
    }

    void bandToPixels_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRectF>("band");
        QTest::addColumn<QRect>("pixels");
        // One pixel per scene unit.
        QTest::newRow("whole 1200 x 600") << QSize(1200, 600) << QRectF(-600, -300, 1200, 600)
                                          << QRect(0, 0, 1200, 600);
        // Two pixels per unit on the 800 x 600 crop box.
        QTest::newRow("part of 1600 x 1200") << QSize(1600, 1200) << QRectF(-350, -275, 400, 300)
                                             << QRect(100, 50, 800, 600);
        // Fractions are dropped, not rounded.
        QTest::newRow("truncated") << QSize(1600, 1200) << QRectF(-399.7, -299.7, 10.4, 10.9)
                                   << QRect(0, 0, 20, 21);
    }
    // In the truncated row, the offset of 0.3 units is 0.6 pixels and becomes 0, and 10.4 x 10.9
    // units are 20.8 x 21.8 pixels and become 20 x 21. Rounding would give 1, 1, 21 and 22.
    void bandToPixels()
    {
        QFETCH(QSize, picture);
        QFETCH(QRectF, band);
        QFETCH(QRect, pixels);
        // The cast comes before the division; in integers 1600 / 1200 would be 1 and the rectangle
        // would have the wrong shape.
        const QRectF C = PictureFilters::fittedRect(double(picture.width()) / picture.height());
        QCOMPARE(PictureFilters::bandToPixels(band, C, picture.width()), pixels);
    }

    void positionZoneCorners()
    {
        const QRectF C = PictureFilters::fittedRect(2.0);
        QCOMPARE(C, QRectF(-600, -300, 1200, 600));
        const QRect zone = PictureFilters::bandToPixels(QRectF(-600, -300, 1200, 600), C, 1200);
        QCOMPARE(zone.topLeft(), QPoint(0, 0));
        // QRect's bottomRight is the last pixel inside, hence 1199 and 599 for a size of 1200 x
        // 600.
        QCOMPARE(zone.bottomRight(), QPoint(1199, 599));
    }

    void paintZoneToBand_data()
    {
        QTest::addColumn<QRect>("zone");
        QTest::addColumn<QRectF>("band");
        QTest::newRow("part") << QRect(100, 50, 800, 600) << QRectF(-350, -275, 400, 300);
        QTest::newRow("whole") << QRect(0, 0, 1600, 1200) << QRectF(-400, -300, 800, 600);
        QTest::newRow("null zone: empty band at the top-left") << QRect() << QRectF(-400, -300, 0, 0);
    }
    // The reverse of bandToPixels: 100 / 2 - 400 = -350 and 50 / 2 - 300 = -275. A null zone has
    // no size to map back, so the return trip is checked only for a real one.
    void paintZoneToBand()
    {
        QFETCH(QRect, zone);
        QFETCH(QRectF, band);
        const QRectF C = PictureFilters::fittedRect(4.0 / 3.0);
        const QRectF got = PictureFilters::paintZoneToBand(zone, C, QSize(1600, 1200));
        QCOMPARE(got, band);
        // Mapping back gives the zone again, so positioning without moving changes nothing.
        if (zone.width() > 0)
            QCOMPARE(PictureFilters::bandToPixels(got, C, 1600), zone);
    }

    // One side of zero length is enough for the rectangle to count as empty, and the picture then
    // comes back whole. The marked pixel shows that a real cut begins exactly at the rectangle's
    // corner.
    void cropKeepsWholePictureForEmptyRect()
    {
        QImage image(30, 20, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        image.setPixel(10, 5, qRgb(1, 2, 3));
        QCOMPARE(PictureFilters::crop(image, QRect(4, 4, 0, 10)), image);
        QCOMPARE(PictureFilters::crop(image, QRect(4, 4, 10, 0)), image);
        const QImage part = PictureFilters::crop(image, QRect(10, 5, 8, 6));
        QCOMPARE(part.size(), QSize(8, 6));
        QCOMPARE(part.pixel(0, 0), qRgb(1, 2, 3));
    }

    void centredZone_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QRect>("zone");
        QTest::newRow("square box") << QSize(3000, 2000) << 1.0 << QRect(500, 0, 2000, 2000);
        QTest::newRow("wide box") << QSize(3000, 2000) << 3.0 << QRect(0, 500, 3000, 1000);
        QTest::newRow("same shape") << QSize(3000, 2000) << 1.5 << QRect(0, 0, 3000, 2000);
    }
    // The ratio is width over height. For 1.0 the full height of 2000 is kept and (3000 - 2000) /
    // 2 = 500 goes on each side; for 3.0 the width stays and the height becomes 3000 / 3 = 1000.
    void centredZone()
    {
        QFETCH(QSize, picture);
        QFETCH(double, ratio);
        QFETCH(QRect, zone);
        QCOMPARE(PictureFilters::centredZone(picture, ratio), zone);
        QVERIFY(PictureFilters::zoneFits(zone, picture));
    }

    // A zone must have a size and lie within the picture; one exactly as large still fits. The
    // second case is 100 high on a picture of height 50, as happens when width and height swap.
    void zoneFits()
    {
        QVERIFY(!PictureFilters::zoneFits(QRect(), QSize(100, 50)));
        QVERIFY(!PictureFilters::zoneFits(QRect(0, 0, 60, 100), QSize(100, 50))); // stale after a turn
        QVERIFY(PictureFilters::zoneFits(QRect(0, 0, 100, 50), QSize(100, 50)));
    }

    void straightenInset_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<double>("angle");
        QTest::addColumn<int>("inset");
        QTest::addColumn<QRect>("kept");
        QTest::newRow("800 x 600 at 10") << QSize(800, 600) << 10.0 << 152 << QRect(152, 152, 496, 296);
        QTest::newRow("800 x 600 at -10") << QSize(800, 600) << -10.0 << 152 << QRect(152, 152, 496, 296);
        QTest::newRow("angle 0") << QSize(800, 600) << 0.0 << 0 << QRect(0, 0, 800, 600);
        // atan(0.05 pi) = 0.15580, half the diagonal 500: 77.
        QTest::newRow("800 x 600 at 5") << QSize(800, 600) << 5.0 << 77 << QRect(77, 77, 646, 446);
        // The inset exceeds half the height: the whole turned picture stays.
        QTest::newRow("very long") << QSize(3000, 100) << 10.0 << 456 << QRect(0, 0, 3000, 100);
    }
    // The inset comes off all four sides: at 10 the size 800 x 600 loses 2 * 152 each way and
    // leaves 496 x 296. The sign of the angle makes no difference, and cut() must agree with
    // keptRect() even where nothing is cut.
    void straightenInset()
    {
        QFETCH(QSize, picture);
        QFETCH(double, angle);
        QFETCH(int, inset);
        QFETCH(QRect, kept);
        QCOMPARE(Gui::Straightening::inset(picture.width(), picture.height(), angle), inset);
        QCOMPARE(Gui::Straightening::keptRect(picture.width(), picture.height(), angle), kept);
        QImage image(picture, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QCOMPARE(Gui::Straightening::cut(image, angle).size(), kept.size());
    }

    // A turned picture needs a larger canvas, about 214 x 133 for 200 x 100 at 10 degrees. The
    // corners this adds must be transparent although the source format has no alpha, while angle 0
    // gives back the picture unchanged.
    void straightenTurnGivesTransparentCorners()
    {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(qRgb(10, 200, 30));
        QCOMPARE(Gui::Straightening::turn(image, 0.0), image);
        const QImage turned = Gui::Straightening::turn(image, 10.0);
        QVERIFY(turned.width() > 200 && turned.height() > 100);
        QCOMPARE(qAlpha(turned.pixel(0, 0)), 0);
        const QRgb centre = turned.pixel(turned.width() / 2, turned.height() / 2);
        QCOMPARE(qAlpha(centre), 255);
        QCOMPARE(qGreen(centre), 200);
    }

    // The red mark starts at the top left. Turned right it lands at the top right, (19, 0), and
    // turned left at the bottom left, (0, 39), so a swapped direction cannot pass.
    void quarterTurns()
    {
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        image.setPixel(0, 0, qRgb(255, 0, 0));
        const QImage right = PictureFilters::quarterTurn(image, true);
        QCOMPARE(right.size(), QSize(20, 40));
        QCOMPARE(right.pixel(19, 0), qRgb(255, 0, 0));
        const QImage left = PictureFilters::quarterTurn(image, false);
        QCOMPARE(left.size(), QSize(20, 40));
        QCOMPARE(left.pixel(0, 39), qRgb(255, 0, 0));
    }
};

// QImage and painting on it work without a GUI application, so this test needs no display. Code
// that uses QPixmap or widgets would not run under this main function.
QTEST_GUILESS_MAIN(TestPictureFilters)
#include "tst_picturefilters.moc"
