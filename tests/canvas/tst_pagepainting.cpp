/*
 * Paints single pages and the fold strip into transparent images in memory and compares chosen
 * pixels with the expected colours. The background checks go through paintInto, whose pixelsPerMm
 * picks the path: 0 draws as on the screen, from the cached picture, and a positive value draws
 * output, from the picture file under the album folder. Where both sources exist they have
 * different colours, so a sample shows which one was used. A pixel whose alpha is still 0 was not
 * painted, which is how gaps and overflow are found.
 */
#include "albumdata.h"
#include "canvastestutil.h"
#include "page.h"
#include "pagemask.h"
#include "pagesequence.h"
#include "pelmoraresources.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Left half one colour, right half another: shows whether a picture was stretched or tiled.
QImage halves(int w, int h, const QColor &left, const QColor &right)
{
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(left);
    QPainter painter(&picture);
    // The right part takes w - w / 2 columns so that an odd width is covered too: for w = 5 it
    // starts at column 2 and is 3 wide.
    painter.fillRect(QRect(w / 2, 0, w - w / 2, h), right);
    return picture;
}

QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before alpha 0 can mean "not
    // painted".
    image.fill(Qt::transparent);
    return image;
}

QImage paintInto(Gui::Page &page, int w, int h, bool decorations, bool withBackground, int pixelsPerMm)
{
    QImage image = blank(w, h);
    QPainter painter(&image);
    page.paintPage(&painter, nullptr, nullptr, decorations, withBackground, pixelsPerMm, nullptr);
    return image;
}

// True as soon as one pixel in the area has alpha above 0. QRect's bottom() and right() belong to
// the rectangle, hence <= in both loops; an empty area gives false. The area must lie inside the
// image, since pixel() is undefined outside it.
bool anyInk(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
        }
    }
    return false;
}

using Samples = QList<QPair<QPoint, QColor>>;

} // namespace

// Qt Test runs the private slots in the order declared, initTestCase once before the rest. A slot
// ending in _data fills the rows for the slot of the same name, which then runs once for each row.
class TstPagePainting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initPelmoraResources(); }
    void outputFillsThePageColour();
    void screenDrawingSwitchesSmoothingOff();
    void plainWhiteWithoutDecorationsOrBackground();
    void backgroundModes_data();
    void backgroundModes();
    void centredBackgroundFollowsPictureAndSize();
    void outputWithoutAlbumDrawsNoPicture();
    void screenWithoutCachedPictureDrawsNone();
    void labels();
    void labelsAndShadowAreDrawn();
    void foldStrip_data();
    void foldStrip();
};

void TstPagePainting::outputFillsThePageColour()
{
    Gui::Page page(0, 0, 1320, 930);
    const QColor colour(10, 120, 200);
    page.setBackgroundColor(colour);
    // A page is 3 units to the millimetre: 1320 x 930 units are 440 x 310 mm, so 10 pixels per mm
    // give 4400 x 3100. The image is 10 pixels larger each way, so that paint running over the
    // right or bottom edge has somewhere to show.
    const QImage image = paintInto(page, 4400 + 10, 3100 + 10, false, true, 10);
    for (const QPoint point : {QPoint(0, 0), QPoint(4399, 0), QPoint(0, 3099), QPoint(4399, 3099), QPoint(2200, 1550)})
        QCOMPARE(image.pixelColor(point), colour);
    QCOMPARE(qAlpha(image.pixel(4400, 1550)), 0);
    QCOMPARE(qAlpha(image.pixel(2200, 3100)), 0);
    // A coarse grid of 50 x 32 samples finds unpainted bands between the corners without reading
    // all 13.6 million pixels.
    for (int y = 0; y < 3100; y += 97) {
        for (int x = 0; x < 4400; x += 89)
            QCOMPARE(image.pixelColor(x, y), colour);
    }
}

void TstPagePainting::screenDrawingSwitchesSmoothingOff()
{
    Gui::Page page(0, 0, 100, 100);
    QImage image = blank(100, 100);
    QPainter painter(&image);
    // Both hints are off in a new painter, so they are switched on first; otherwise the checks
    // would pass even if paintPage left them alone. The painter is made here and not by paintInto
    // because its state is read after the call.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    page.paintPage(&painter, nullptr, nullptr, false, true, 0, nullptr);
    QVERIFY(!painter.testRenderHint(QPainter::Antialiasing));
    QVERIFY(!painter.testRenderHint(QPainter::SmoothPixmapTransform));
    QCOMPARE(image.pixelColor(50, 50), QColor(Qt::white));
}

void TstPagePainting::plainWhiteWithoutDecorationsOrBackground()
{
    Gui::Page page(0, 0, 300, 150);
    // Neither the page colour nor either half of the cached picture is white, so any of them
    // showing through fails a sample.
    page.setBackgroundColor(Qt::red);
    page.setBackgroundName(QStringLiteral("bg.png"));
    page.setCachedBackground(halves(60, 30, Qt::green, Qt::yellow));
    const QImage image = paintInto(page, 300, 150, false, false, 0);
    for (const QPoint point : {QPoint(1, 1), QPoint(150, 75), QPoint(298, 148)})
        QCOMPARE(image.pixelColor(point), QColor(Qt::white));
}

void TstPagePainting::backgroundModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("pixelsPerMm");
    QTest::addColumn<Samples>("samples");
    // Stands for "nothing painted here"; backgroundModes compares only the alpha of such samples.
    const QColor none(0, 0, 0, 0);
    // screen: cached 60 x 30 green | yellow on a 300 x 150 page
    QTest::newRow("stretched, screen") << 0 << 0
        << Samples{{QPoint(10, 5), Qt::green}, {QPoint(100, 140), Qt::green}, {QPoint(200, 75), Qt::yellow},
                   {QPoint(299, 149), Qt::yellow}};
    // The tile repeats every 60 pixels and turns yellow at 30: x = 70 is column 10 of the second
    // tile, green, and x = 100 is its column 40, yellow.
    QTest::newRow("tiled, screen") << 1 << 0
        << Samples{{QPoint(10, 5), Qt::green}, {QPoint(40, 5), Qt::yellow}, {QPoint(70, 5), Qt::green},
                   {QPoint(100, 40), Qt::yellow}, {QPoint(299, 149), Qt::yellow}};
    // centred at half the page: 150 x 75 at (75, 38)
    QTest::newRow("centred, screen") << 2 << 0
        << Samples{{QPoint(74, 75), none}, {QPoint(76, 75), Qt::green}, {QPoint(224, 75), Qt::yellow},
                   {QPoint(226, 75), none}, {QPoint(150, 37), none}, {QPoint(150, 39), Qt::yellow},
                   {QPoint(150, 112), Qt::yellow}, {QPoint(150, 114), none}};
    // output at 6 px/mm: 600 x 300 from the full-size 100 x 50 blue | red
    QTest::newRow("stretched, output") << 0 << 6
        << Samples{{QPoint(10, 5), Qt::blue}, {QPoint(290, 290), Qt::blue}, {QPoint(310, 10), Qt::red},
                   {QPoint(599, 299), Qt::red}};
    // Here the tile is the file at its own 100 x 50: x = 110 falls on column 10, blue, and x = 599
    // on column 99, red.
    QTest::newRow("tiled, output") << 1 << 6
        << Samples{{QPoint(10, 5), Qt::blue}, {QPoint(60, 5), Qt::red}, {QPoint(110, 60), Qt::blue},
                   {QPoint(599, 299), Qt::red}};
    // centred at its own size: 100 x 50 at (250, 125)
    QTest::newRow("centred, output") << 2 << 6
        << Samples{{QPoint(249, 150), none}, {QPoint(251, 150), Qt::blue}, {QPoint(349, 150), Qt::red},
                   {QPoint(351, 150), none}, {QPoint(300, 124), none}, {QPoint(300, 126), Qt::red},
                   {QPoint(300, 176), none}};
    // Mode 5 leaves the centre unpainted although the page has both a black colour and a picture.
    QTest::newRow("unknown mode, screen") << 5 << 0 << Samples{{QPoint(150, 75), none}};
    QTest::newRow("unknown mode, output") << 5 << 6 << Samples{{QPoint(300, 150), none}};
}

void TstPagePainting::backgroundModes()
{
    QFETCH(int, mode);
    QFETCH(int, pixelsPerMm);
    QFETCH(Samples, samples);
    QTemporaryDir album;
    // Blue and red are in the file only, green and yellow in the cached copy only. PNG keeps
    // colours exactly, so the samples can be compared for equality.
    QVERIFY(halves(100, 50, Qt::blue, Qt::red).save(album.filePath(QStringLiteral("bg.png"))));
    // The folder has to exist before the rename, which does not create it.
    QDir().mkpath(album.filePath(QStringLiteral("backgrounds")));
    QVERIFY(QFile::rename(album.filePath(QStringLiteral("bg.png")), album.filePath(QStringLiteral("backgrounds/bg.png"))));

    Gui::Page page(0, 0, 300, 150);
    page.setBoxFolder(album.path());
    // Black is in none of the samples, so the page colour showing beside or instead of the picture
    // is noticed.
    page.setBackgroundColor(Qt::black);
    page.setBackgroundName(QStringLiteral("bg.png"));
    page.setBackgroundMode(mode);
    page.setCachedBackground(halves(60, 30, Qt::green, Qt::yellow));
    // The 300 x 150 page is 100 x 50 mm. The screen path draws one pixel per page unit, 3 to the
    // millimetre, while 6 pixels per mm make the image 600 x 300.
    const int scale = pixelsPerMm > 0 ? pixelsPerMm : 3;
    const QImage image = paintInto(page, 100 * scale, 50 * scale, false, true, pixelsPerMm);
    for (const auto &sample : samples) {
        const QColor found = image.pixelColor(sample.first);
        if (sample.second.alpha() == 0)
            QVERIFY2(found.alpha() == 0, qPrintable(QStringLiteral("at %1,%2").arg(sample.first.x()).arg(sample.first.y())));
        else
            QVERIFY2(found == sample.second, qPrintable(QStringLiteral("at %1,%2: %3").arg(sample.first.x())
                                                           .arg(sample.first.y()).arg(found.name())));
    }
}

// The centred screen picture is scaled once and kept: a new picture or a new page size shows.
void TstPagePainting::centredBackgroundFollowsPictureAndSize()
{
    Gui::Page page(0, 0, 300, 150);
    page.setBackgroundName(QStringLiteral("bg.png"));
    page.setBackgroundMode(2);
    page.setCachedBackground(halves(60, 30, Qt::green, Qt::yellow));
    QCOMPARE(paintInto(page, 300, 150, false, true, 0).pixelColor(76, 75), QColor(Qt::green));

    // Picture size and page size are the same as before, so a scaled copy renewed only on a change
    // of size would still show green here.
    page.setCachedBackground(halves(60, 30, Qt::blue, Qt::red));
    QImage image = paintInto(page, 300, 150, false, true, 0);
    QCOMPARE(image.pixelColor(76, 75), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(224, 75), QColor(Qt::red));

    // 600 x 300: the picture is 300 x 150 at (150, 75)
    page.setRect(0, 0, 600, 300);
    // The samples stand just inside and outside the new edges: the picture covers columns 150 to
    // 449.
    image = paintInto(page, 600, 300, false, true, 0);
    QCOMPARE(image.pixelColor(149, 150).alpha(), 0);
    QCOMPARE(image.pixelColor(151, 150), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(448, 150), QColor(Qt::red));
    QCOMPARE(image.pixelColor(451, 150).alpha(), 0);
}

void TstPagePainting::outputWithoutAlbumDrawsNoPicture()
{
    Gui::Page page(0, 0, 300, 150);
    page.setBackgroundName(QStringLiteral("bg.png"));
    // The cached copy is there but output must not fall back on it: with no album folder set, the
    // named file cannot be found and the page stays unpainted, colour included.
    page.setCachedBackground(halves(60, 30, Qt::green, Qt::yellow));
    const QImage image = paintInto(page, 600, 300, false, true, 6);
    QVERIFY(!anyInk(image, image.rect()));
}

// A page that names a picture but holds no cached copy (it could not be read) draws no
// background on the screen: no picture, and not its colour either.
void TstPagePainting::screenWithoutCachedPictureDrawsNone()
{
    for (int mode : {0, 1, 2}) {
        Gui::Page page(0, 0, 300, 150);
        page.setBackgroundColor(Qt::red);
        page.setBackgroundName(QStringLiteral("bg.png"));
        page.setBackgroundMode(mode);
        const QImage image = paintInto(page, 300, 150, false, true, 0);
        QVERIFY2(!anyInk(image, image.rect()), qPrintable(QStringLiteral("mode %1").arg(mode)));
    }
}

void TstPagePainting::labels()
{
    PageSequence sequence(1320, 930);
    sequence.addPages(3);
    // The page at list position i carries the labels 2i + 1 and 2i + 2, so position 2 gives 5 and
    // 6.
    QCOMPARE(sequence.pages().at(2)->pageLabels(), (QStringList{"5", "6"}));
    QCOMPARE(sequence.pages().at(0)->pageLabels(), (QStringList{"1", "2"}));
    sequence.addSpecialPage(1);
    QCOMPARE(sequence.specialPages().first()->pageLabels(), (QStringList{"Contraportada", "Portada"}));
    // A page of kind 2 has no labels even while it belongs to the sequence.
    sequence.pages().at(1)->setKind(2);
    QVERIFY(sequence.pages().at(1)->pageLabels().isEmpty());
    Gui::Page loose(0, 0, 1320, 930);
    // A number alone is not enough: without an owning sequence there are no labels.
    loose.setNumber(3);
    QVERIFY(loose.pageLabels().isEmpty());
}

void TstPagePainting::labelsAndShadowAreDrawn()
{
    PageSequence sequence(600, 300);
    sequence.addPages(1);
    Gui::Page loose(0, 0, 600, 300);
    for (Gui::Page *page : {sequence.pages().first(), &loose}) {
        QImage image = blank(680, 360);
        QPainter painter(&image);
        // Moves the page 40 pixels in, so the shadow left of it falls inside the image; 680 leaves
        // the same 40 on the right.
        painter.translate(40, 0);
        page->paintPage(&painter, nullptr, nullptr, true, false, 0, nullptr);
        painter.end();
        const bool owned = page != &loose;
        // the labels, 7 units under the page, clear of the 16-unit bottom shadow
        QCOMPARE(anyInk(image, QRect(40 + 100, 300 + 18, 100, 20)), owned);
        // One label lies under each half of the page, and only the page owned by a sequence has
        // them.
        QCOMPARE(anyInk(image, QRect(40 + 400, 300 + 18, 100, 20)), owned);
        // the shadow on both sides and below, none above
        QVERIFY(anyInk(image, QRect(40 + 600, 150, 3, 1)));
        QVERIFY(anyInk(image, QRect(40 - 3, 150, 3, 1)));
        QVERIFY(anyInk(image, QRect(40 + 300, 300, 1, 3)));
        QCOMPARE(image.pixelColor(40 + 300, 150), QColor(Qt::white));
    }
}

void TstPagePainting::foldStrip_data()
{
    QTest::addColumn<qreal>("width");
    QTest::addColumn<bool>("cover");
    QTest::addColumn<int>("firstColumn");
    QTest::addColumn<int>("endColumn"); // one past the strip
    // The strip is 114 columns wide, 603 to 716, around the page's middle at 660.
    QTest::newRow("album page") << qreal(1320) << false << 603 << 717;
    // The cover's strip is narrower, 66 columns from 629 to 694, around 661.5.
    QTest::newRow("cover of 11 pages") << qreal(1323) << true << 629 << 695;
}

void TstPagePainting::foldStrip()
{
    QFETCH(qreal, width);
    QFETCH(bool, cover);
    QFETCH(int, firstColumn);
    QFETCH(int, endColumn);
    Gui::Page page(0, 0, width, 930);
    Gui::PageMask mask(&page, QPointF(0, 0), QRectF(0, 0, width, 930), cover);
    QImage image = blank(int(width) + 1, 930);
    QPainter painter(&image);
    mask.paint(&painter, nullptr, nullptr);
    painter.end();
    const int middle = int(width / 2);
    // One column on either side of the strip is left unchecked, so a soft edge may spill by a
    // pixel: for the album page these are columns 602 and 717.
    QVERIFY(!anyInk(image, QRect(0, 0, firstColumn - 1, 930)));
    QVERIFY(!anyInk(image, QRect(endColumn + 1, 0, image.width() - endColumn - 1, 930)));
    // the darkest part of the strip runs down the middle, top to bottom
    for (int y : {0, 465, 929})
        QVERIFY(qAlpha(image.pixel(middle, y)) > 0);
}

// The macro creates the application object that fonts and pixmaps need before the slots run. The
// moc file is included after the class because Q_OBJECT stands in this source file.
QTEST_MAIN(TstPagePainting)
#include "tst_pagepainting.moc"
