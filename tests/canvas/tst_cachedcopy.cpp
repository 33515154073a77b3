/*
 * Compares cached copies with a reference worked out here the plain way: decode the whole
 * original, crop it if needed, then scale it smoothly. One test goes through a Container and its
 * record, the other calls CachedCopy::reduced() directly. Both write a generated picture to a
 * temporary folder first and end in compareClose(), which allows small differences in scaling but
 * none in size. The cases come from the _data slots, one run per row.
 */
#include "cachedcopy.h"
#include "container.h"
#include "containerdata.h"
#include "pelmoraresources.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

// The cached copies decoded at their own size against the copies a whole decode made.
namespace {

// A photo with detail everywhere, so a wrong part or a poor scale shows.
QImage photo(int w, int h, bool alpha = false)
{
    // With alpha the surroundings of the ellipse stay fully transparent, so clipart and border
    // cases also test how transparent edges are scaled.
    QImage picture(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    picture.fill(alpha ? QColor(0, 0, 0, 0) : QColor(Qt::white));
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, w, h);
    gradient.setColorAt(0, QColor(200, 40, 40));
    gradient.setColorAt(1, QColor(30, 60, 210));
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(w * 0.05, h * 0.05, w * 0.9, h * 0.9));
    // The width follows the picture, 16 pixels at 1600 wide, and never falls below 2, so small
    // pictures keep visible lines.
    painter.setPen(QPen(QColor(250, 230, 40), qMax(2, w / 100)));
    // Each line runs from w * i / 8 at the top to the mirrored point at the bottom, so all seven
    // cross in the centre and a shifted crop moves the crossing.
    for (int i = 1; i < 8; ++i)
        painter.drawLine(QPointF(w * i / 8.0, 0), QPointF(w * (8 - i) / 8.0, h));
    return picture;
}

struct Difference
{
    // Average absolute difference per channel value, on the scale of 0 to 255.
    double mean = 0;
    // share of the channel values more than 48 apart
    double far = 0;
};

// Compared as drawn (premultiplied): what a transparent pixel holds does not show.
Difference difference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Difference d;
    qint64 sum = 0;
    qint64 far = 0;
    // Walks the size of the first picture and reads the second at the same places. Both must have
    // equal size and not be empty, or the reads leave the second picture or the division below is
    // by zero; compareClose() checks this first.
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            for (int channel : {qRed(p[col]) - qRed(q[col]), qGreen(p[col]) - qGreen(q[col]),
                                qBlue(p[col]) - qBlue(q[col]), qAlpha(p[col]) - qAlpha(q[col])}) {
                sum += std::abs(channel);
                far += std::abs(channel) > 48 ? 1 : 0;
            }
        }
    }
    // Four channels per pixel: a 300 by 210 picture has 252000 values.
    const double values = 4.0 * x.width() * x.height();
    d.mean = double(sum) / values;
    d.far = double(far) / values;
    return d;
}

// Close enough to the whole decode to look the same: the scales differ a little along the
// sharp lines only.
void compareClose(const QImage &made, const QImage &whole)
{
    QVERIFY(!made.isNull());
    QCOMPARE(made.size(), whole.size());
    // The checks above return on failure, so this line is reached only with two pictures of the
    // same size.
    const Difference d = difference(made, whole);
    // The two limits catch different faults: the mean a slight change all over, the share a strong
    // change in a small area, such as a shifted line. At 300 by 210 fewer than 5040 values may be
    // far apart.
    QVERIFY2(d.mean < 3.0, qPrintable(QStringLiteral("mean difference %1").arg(d.mean)));
    QVERIFY2(d.far < 0.02, qPrintable(QStringLiteral("share far apart %1").arg(d.far)));
}

} // namespace

class TstCachedCopy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initPelmoraResources(); }
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once per row.
    void boxCopiesMatchTheWholeDecode_data();
    void boxCopiesMatchTheWholeDecode();
    void reducedCopiesMatchTheWholeDecode_data();
    void reducedCopiesMatchTheWholeDecode();
};

void TstCachedCopy::boxCopiesMatchTheWholeDecode_data()
{
    // The column names and types must match the QFETCH lines of the test, which look them up by
    // name while it runs.
    QTest::addColumn<QString>("subfolder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<QRect>("zone");
    QTest::addColumn<QSizeF>("box");

    QTest::newRow("zonedPhotoCopyShowsItsZone")
        << "containers" << "zoned.jpg" << QSize(1600, 1200) << QRect(220, 130, 900, 700) << QSizeF(300, 210);
    QTest::newRow("unzonedPhotoCopyIsTheCentralCrop")
        << "containers" << "centred.jpg" << QSize(1600, 1200) << QRect() << QSizeF(300, 210);
    // The box is far narrower in proportion than the picture, so the crop takes from the left and
    // right. Its fractional size also tests the truncation to 150 by 390.
    QTest::newRow("tallBoxCopyCutsTheSides")
        << "containers" << "tall.jpg" << QSize(1201, 803) << QRect() << QSizeF(150.7, 390.2);
    // The zone starts at (2000, 2000), beyond a picture of 1000 by 700, so nothing of it remains
    // after the intersection.
    QTest::newRow("zoneOffThePictureIsTheCentralCrop")
        << "containers" << "offzone.jpg" << QSize(1000, 700) << QRect(2000, 2000, 50, 50) << QSizeF(240, 240);
    QTest::newRow("photoSmallerThanItsBoxIsScaledUp")
        << "containers" << "small.png" << QSize(160, 120) << QRect() << QSizeF(300, 210);
    // Nothing is cropped here: 900 by 640 scaled to cover 300 by 210 gives 300 by 213, a little
    // taller than the box.
    QTest::newRow("clipartCopyIsTheWholePicture")
        << "cliparts" << "clip.png" << QSize(900, 640) << QRect() << QSizeF(300, 210);
}

// The copy the box makes on opening (and shows) is the one the whole decode made before.
void TstCachedCopy::boxCopiesMatchTheWholeDecode()
{
    QFETCH(QString, subfolder);
    QFETCH(QString, name);
    QFETCH(QSize, pictureSize);
    QFETCH(QRect, zone);
    QFETCH(QSizeF, box);

    QTemporaryDir album;
    QVERIFY(QDir().mkpath(album.filePath(subfolder)));
    const bool clipart = subfolder == QLatin1String("cliparts");
    const QString original = album.filePath(subfolder + QLatin1Char('/') + name);
    QVERIFY(photo(pictureSize.width(), pictureSize.height(), clipart).save(original, nullptr, 95));

    // what the whole decode made
    QImage whole(original);
    // The reference starts from the saved file, not from the generated picture, so JPEG losses are
    // the same on both sides.
    if (!clipart) {
        QRect part = zone.intersected(whole.rect());
        // A null zone means none was chosen, and an empty part means the zone misses the picture;
        // both fall back to the central crop. A zone partly outside is cut to the picture.
        if (zone.isNull() || part.isEmpty())
            part = Gui::Container::centralCrop(whole.width(), whole.height(), box.width(), box.height());
        whole = whole.copy(part);
    }
    // Expanding covers the box and keeps the proportions, so one side may exceed it: the 900 by
    // 700 zone becomes 300 by 233 for a 300 by 210 box.
    whole = whole.scaled(QSize(int(box.width()), int(box.height())), Qt::KeepAspectRatioByExpanding,
                         Qt::SmoothTransformation);

    ContainerData record;
    record.width = box.width();
    record.height = box.height();
    record.image = name;
    record.paintZone = zone;
    Gui::Container container;
    container.setAlbumFolder(album.path());
    container.loadContainerData(&record);

    compareClose(container.sourcePicture().toImage(), whole);
    QCOMPARE(container.isClipart(), clipart);
    // The file on disk is checked for its size only. If it were missing or unreadable the image
    // would be null, and its size of 0 by 0 would fail the comparison.
    const QImage written(album.filePath(subfolder + QStringLiteral("/snapshoot/") + name));
    QCOMPARE(written.size(), whole.size());
}

void TstCachedCopy::reducedCopiesMatchTheWholeDecode_data()
{
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<QString>("format");

    QTest::newRow("borderReducedToThreeTenths") << QSize(1500, 1100) << "png";
    // The height becomes 61 * 3 = 183 and the exact width about 297.6, so the two ways of scaling
    // must round alike to agree in size.
    QTest::newRow("oddWidthRoundsAsTheWholeScale") << QSize(997, 613) << "png";
    QTest::newRow("photoClipartReducedToThreeTenths") << QSize(1203, 899) << "jpg";
    // The height becomes 6 and the exact width 0.67, which must still give one column.
    QTest::newRow("lowPictureKeepsAtLeastOnePixel") << QSize(3, 27) << "png";
    QTest::newRow("pictureUnderTenPixelsHasNoCopy") << QSize(400, 9) << "png";
}

void TstCachedCopy::reducedCopiesMatchTheWholeDecode()
{
    QFETCH(QSize, pictureSize);
    QFETCH(QString, format);

    QTemporaryDir folder;
    const QString original = folder.filePath(QStringLiteral("border.") + format);
    // Only the PNG cases get transparency, since JPEG cannot store it.
    QVERIFY(photo(pictureSize.width(), pictureSize.height(), format == QLatin1String("png")).save(original, nullptr, 95));
    const QImage whole(original);
    // The integer division comes first, so the last digit is dropped: 27 gives 2 * 3 = 6, not 8,
    // and a height of 9 gives 0.
    const int height = (whole.height() / 10) * 3;
    const QImage reduced = Gui::CachedCopy::reduced(original);
    // With no height left there is nothing to compare, and a null picture is the expected answer.
    if (height <= 0) {
        QVERIFY(reduced.isNull());
        return;
    }
    compareClose(reduced, whole.scaledToHeight(height, Qt::SmoothTransformation));
}

QTEST_MAIN(TstCachedCopy)
#include "tst_cachedcopy.moc"
