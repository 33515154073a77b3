/*
 * Checks how border pictures are shared between boxes, by loading real boxes from a temporary
 * album and comparing what they hold. Equal cacheKey() values show that two pixmaps share their
 * data, and BorderPictures::count() shows how many pictures are kept. That store is shared by the
 * whole process, so each test starts by dropping what earlier ones left, and the lifetime of the
 * boxes decides what can be dropped.
 */
#include "borderpictures.h"
#include "container.h"
#include "containerdata.h"
#include "pelmoraresources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Boxes that share a border file share one reduced border picture.
namespace {

// Draws a frame 40 pixels wide around a transparent middle. At 600 by 500 the columns 0 to 39 and
// 560 to 599 are coloured; at 90 by 60 the top and bottom bands overlap and the whole picture is
// filled.
void writeBorder(const QString &path, const QColor &colour, int w = 600, int h = 500)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage picture(w, h, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (x < 40 || y < 40 || x >= w - 40 || y >= h - 40)
                picture.setPixelColor(x, y, colour);
        }
    }
    // A failure here marks the test as failed but returns only from this helper, so the caller
    // carries on.
    QVERIFY(picture.save(path));
}

// Goes through a record, as opening an album does. The record holds just the border's file name,
// so the folder is set before loading.
std::unique_ptr<Gui::Container> boxWithBorder(const QString &folder, const QString &border)
{
    ContainerData record;
    record.width = 120;
    record.height = 90;
    record.border = border;
    auto box = std::make_unique<Gui::Container>();
    box->setAlbumFolder(folder);
    box->loadContainerData(&record);
    return box;
}

} // namespace

class TstBorderPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initPelmoraResources(); }
    // Qt Test runs this before each test. The boxes of the previous one are gone by then, so its
    // pictures can be dropped and the exact counts below hold.
    void init() { Gui::BorderPictures::dropUnused(); }
    void boxesWithOneBorderFileShareOnePicture();
    void changedBorderFileIsReadAgain();
    void borderNoBoxUsesIsLetGo();
    void differentBorderFilesAreNotShared();
};

void TstBorderPictures::boxesWithOneBorderFileShareOnePicture()
{
    QTemporaryDir album;
    writeBorder(album.filePath(QStringLiteral("borders/marco.png")), Qt::darkRed);
    auto first = boxWithBorder(album.path(), QStringLiteral("marco.png"));
    // Loading the first box has already written the reduced copy, so the later boxes find it on
    // disk.
    QVERIFY(QFileInfo::exists(album.filePath(QStringLiteral("borders/snapshoot/marco.png"))));
    auto second = boxWithBorder(album.path(), QStringLiteral("marco.png"));
    auto third = boxWithBorder(album.path(), QStringLiteral("marco.png"));
    QVERIFY(!first->borderPicture().isNull());
    // The copy has three tenths of the height: 500 / 10 * 3 = 150, and 600 becomes 180 in
    // proportion.
    QCOMPARE(first->borderPicture().size(), QSize(180, 150));
    QCOMPARE(second->borderPicture().cacheKey(), first->borderPicture().cacheKey());
    QCOMPARE(third->borderPicture().cacheKey(), first->borderPicture().cacheKey());
    QCOMPARE(Gui::BorderPictures::count(), 1);
}

void TstBorderPictures::changedBorderFileIsReadAgain()
{
    QTemporaryDir album;
    writeBorder(album.filePath(QStringLiteral("borders/marco.png")), Qt::darkRed);
    auto first = boxWithBorder(album.path(), QStringLiteral("marco.png"));
    // another reduced copy of another size under the same name (a style updated)
    const QString copy = album.filePath(QStringLiteral("borders/snapshoot/marco.png"));
    // The original stays untouched. A copy made from it again would be 180 by 150, so the 90 by 60
    // expected below proves that the replaced file was read.
    QVERIFY(QFile::remove(copy));
    writeBorder(copy, Qt::darkBlue, 90, 60);
    auto second = boxWithBorder(album.path(), QStringLiteral("marco.png"));
    QCOMPARE(second->borderPicture().size(), QSize(90, 60));
    QVERIFY(second->borderPicture().cacheKey() != first->borderPicture().cacheKey());
    // The box already open keeps the picture it loaded, although the file under that name has
    // changed.
    QCOMPARE(first->borderPicture().size(), QSize(180, 150));
}

void TstBorderPictures::borderNoBoxUsesIsLetGo()
{
    QTemporaryDir album;
    writeBorder(album.filePath(QStringLiteral("borders/marco.png")), Qt::darkRed);
    auto first = boxWithBorder(album.path(), QStringLiteral("marco.png"));
    auto second = boxWithBorder(album.path(), QStringLiteral("marco.png"));
    QCOMPARE(Gui::BorderPictures::count(), 1);
    // The second box still holds the picture, so dropUnused() must leave it; it may go only once
    // the last box is destroyed.
    first.reset();
    Gui::BorderPictures::dropUnused();
    QCOMPARE(Gui::BorderPictures::count(), 1);
    second.reset();
    Gui::BorderPictures::dropUnused();
    QCOMPARE(Gui::BorderPictures::count(), 0);
}

void TstBorderPictures::differentBorderFilesAreNotShared()
{
    QTemporaryDir album;
    writeBorder(album.filePath(QStringLiteral("borders/marco.png")), Qt::darkRed);
    writeBorder(album.filePath(QStringLiteral("borders/otro.png")), Qt::darkGreen);
    auto first = boxWithBorder(album.path(), QStringLiteral("marco.png"));
    auto second = boxWithBorder(album.path(), QStringLiteral("otro.png"));
    // Both files have the same size and shape, so only the file name and the colour tell them
    // apart.
    QVERIFY(second->borderPicture().cacheKey() != first->borderPicture().cacheKey());
    // The 40-pixel frame shrinks to about 12 pixels, so (2, 2) lies well inside it, away from the
    // blended edge.
    QCOMPARE(second->borderPicture().toImage().pixelColor(2, 2), QColor(Qt::darkGreen));
    QCOMPARE(Gui::BorderPictures::count(), 2);
}

// Supplies main() with the application object that pixmaps need. The moc include after it is
// required because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TstBorderPictures)
#include "tst_borderpictures.moc"
