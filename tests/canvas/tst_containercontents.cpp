/*
 * Tests how a box takes its contents: photos, cliparts and borders dropped on it, set directly or
 * loaded from a record. Each test builds an Album, which puts one page in a scene over a temporary
 * album folder and installs the fake main window and a message hook. The test then writes
 * generated pictures into that folder, calls setImage or sends a drop event, and compares the box,
 * the files under containers and what the window and the hook recorded. Album's destructor takes
 * the window and the hooks out again, so that no test sees the state of another.
 */
#include "boxdragdata.h"
#include "container.h"
#include "dialogs.h"
#include "dragtext.h"
#include "fakemainwindow.h"
#include "page.h"
#include "pagesequence.h"

#include <albumdata.h>
#include <albumfile.h>
#include <containerdata.h>
#include <pagedata.h>
#include <pelmoraresources.h>

#include <QCryptographicHash>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsSceneDragDropEvent>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// Opens the drop handler to the test.
class TestBox : public Gui::Container
{
public:
    using Gui::Container::dropEvent;
};

// A photo whose pixels all differ a little, so that a wrong part or a wrong file shows.
QImage makePhoto(int w, int h, const QColor &colour)
{
    // The outer sixth on each side keeps the plain colour and the gradient fills the middle: for
    // 3000 x 2000 it covers 2000 x 1333 pixels from (500, 333). The centre therefore lies in the
    // gradient, and its strongest channel is still that of the given colour.
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(colour);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, w, h);
    gradient.setColorAt(0, colour.lighter(150));
    gradient.setColorAt(1, colour.darker(150));
    painter.fillRect(QRect(w / 6, h / 6, w * 2 / 3, h * 2 / 3), gradient);
    return picture;
}

bool savePhoto(const QImage &picture, const QString &path, const char *format = "PNG")
{
    // QImage::save makes no folders, so the missing ones are made first; fixtures can name
    // cliparts or borders without preparing them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return picture.save(path, format);
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // A file that cannot be opened gives the same empty array as an empty file.
    return file.readAll();
}

// The strongest channel of the centre: tells the fixtures' photos apart at any scale.
char dominant(const QPixmap &picture)
{
    const QImage image = picture.toImage();
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    // On a tie red wins over green and green over blue, so yellow counts as 'r' and cyan as 'g'.
    // Tests that rely on this use plain red or blue photos.
    if (c.red() >= c.green() && c.red() >= c.blue())
        return 'r';
    return c.green() >= c.blue() ? 'g' : 'b';
}

QColor centreOf(const QPixmap &picture)
{
    // Unlike dominant, this gives the exact colour, which is meant for comparing a box with itself
    // before and after a step.
    const QImage image = picture.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

bool isDigestName(const QString &name, const QString &suffix)
{
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}"));
    // The pattern is anchored at the start only; the exact length is what rules out anything
    // between the 32 hexadecimal digits and the suffix. With ".jpg" the name must have 36
    // characters.
    return name.size() == 32 + suffix.size() && form.match(name).hasMatch() && name.endsWith(suffix);
}

// An open album with one page in a scene and the fake main window in place.
struct Album
{
    // The scene and the album folder are set before the page is added, and the window gets its
    // sequence and page before it is installed, so the canvas never meets a half-filled window.
    Album()
    {
        folder = dir.path();
        QDir().mkpath(folder + QStringLiteral("/galleries"));
        QDir().mkpath(folder + QStringLiteral("/containers/snapshoot"));
        sequence = std::make_unique<PageSequence>(1320, 930);
        sequence->setScene(&scene);
        sequence->album()->albumFolder = folder;
        sequence->addPages(1);
        page = sequence->pages().first();
        window.sequence = sequence.get();
        window.page = page;
        Gui::setMainWindowForTesting(&window);
        // Messages are collected and answered with Ok at once; a real message box would stop the
        // test until somebody closed it.
        Gui::Dialogs::setMessageHook([this](QWidget *, QMessageBox::Icon, const QString &, const QString &text,
                                            QMessageBox::StandardButtons) {
            messages << text;
            return QMessageBox::Ok;
        });
    }
    ~Album()
    {
        // The boxes update the window's list while they go.
        sequence.reset();
        // This has to follow the reset of the sequence: boxes destroyed later would find no window
        // to release their photos to.
        Gui::setMainWindowForTesting(nullptr);
        Gui::Dialogs::resetHooks();
        // Delivers what is still queued while the window and the scene exist, so that no event of
        // this test arrives during the next one.
        QCoreApplication::sendPostedEvents(nullptr, 0);
    }

    // The rectangle is centred on the box's own origin, so the position given is the centre of the
    // box on the page. With 300 x 200 it runs from (-150, -100).
    TestBox *addBox(double w, double h, const QPointF &at = QPointF(300, 300))
    {
        auto *box = new TestBox;
        box->setRect(-w / 2, -h / 2, w, h);
        box->setPos(at);
        page->addContainer(box);
        return box;
    }
    QString gallery(const QString &name) const { return folder + QStringLiteral("/galleries/") + name; }
    QString stored(const QString &name) const { return folder + QStringLiteral("/containers/") + name; }
    // Same file name as the stored photo, one folder deeper: containers holds the untouched bytes,
    // snapshoot the copy reduced to the box.
    QString cached(const QString &name) const { return folder + QStringLiteral("/containers/snapshoot/") + name; }
    // Lists files only, so the snapshoot folder, or a folder put in the place of a stored file,
    // does not count.
    QStringList storedFiles() const { return QDir(folder + QStringLiteral("/containers")).entryList(QDir::Files); }

    // Members are destroyed in reverse order, so the window declared first outlives the folder and
    // the scene.
    FakeMainWindow window;
    QTemporaryDir dir;
    QString folder;
    QGraphicsScene scene;
    std::unique_ptr<PageSequence> sequence;
    Gui::Page *page = nullptr;
    QStringList messages;
};

void drop(TestBox *box, QMimeData *data)
{
    // The handler is called directly, without a view or a real drag. Only the MIME data is set;
    // positions and buttons keep their defaults, and the data stays with the caller.
    QGraphicsSceneDragDropEvent event(QEvent::GraphicsSceneDrop);
    event.setMimeData(data);
    box->dropEvent(&event);
}

void dropUrls(TestBox *box, const QList<QUrl> &urls)
{
    QMimeData data;
    data.setUrls(urls);
    drop(box, &data);
}

void dropText(TestBox *box, const QString &text)
{
    // The text travels as a single URL, so a prefix such as "border:" arrives as the scheme of
    // that URL.
    dropUrls(box, {QUrl(text)});
}

// What a box shows and records, to see that a failed placement changed nothing.
struct BoxState
{
    // Copies values instead of keeping the box, so that the state before a step can be compared
    // with the state after it. The box's size and position are not part of it.
    explicit BoxState(const Gui::Container *box)
        : imageFile(box->imageFile())
        , photoPath(box->photoPath())
        , paintZone(box->record()->paintZone)
        , colour(centreOf(box->displayPicture()))
        , quality(box->quality())
    {
    }
    bool operator==(const BoxState &o) const
    {
        // The centre colour is compared as well, because the names could stay the same while
        // another picture is shown.
        return imageFile == o.imageFile && photoPath == o.photoPath && paintZone == o.paintZone
               && colour == o.colour && quality == o.quality;
    }
    QString imageFile, photoPath;
    QRect paintZone;
    QColor colour;
    int quality;
};

} // namespace

// Qt Test runs each private slot as a test, in the order declared here. A slot ending in _data
// only fills the table for the slot of the same name, which then runs once per row.
class TestContainerContents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void photoDropIsPlacedStoredAndReopened();
    void placedPart_data();
    void placedPart();
    void replacingRemovesOneUsedEntry();
    void editorModeTakesThePictureShape();
    void storedSuffix_data();
    void storedSuffix();
    void suffixFromOutsideTextStaysInContainers();
    void pictureInsertedFromDiskIsFound();
    void digestCoversTheWholePicture();
    void failedPlacementLeavesBoxAsItWas_data();
    void failedPlacementLeavesBoxAsItWas();
    void copyOntoItselfKeepsTheFile();
    void boxDragCarriesItsBox();
    void exchangeBetweenBoxes();
    void moveToEmptyBox();
    void moveThatCannotBePlacedKeepsTheSource();
    void outsideFilesAreNotAMove();
    void clipartDrop();
    void largeClipartIsDecodedAtItsOwnSize();
    void borderDrop();
    void clipartBoxTakesNoPhotoButPassesLayouts();
    void recordWithClipartOnlyIsAClipart();
    void writesStayInsideTheAlbum_data();
    void writesStayInsideTheAlbum();
    void bareNamesAreNotReadFromTheWorkingFolder();
    void placingReportsWhyAndTheCallerTells();
};

void TestContainerContents::initTestCase()
{
    // Runs once, before the first test.
    initPelmoraResources();
}

// Follows one photo through the whole round: dropped, stored, saved with the album, read again and
// shown from the stored file.
void TestContainerContents::photoDropIsPlacedStoredAndReopened()
{
    Album album;
    const QString photo = album.gallery(QStringLiteral("IMG_01.JPG"));
    QVERIFY(savePhoto(makePhoto(3000, 2000, Qt::darkCyan), photo, "JPG"));
    TestBox *box = album.addBox(300, 300);

    dropUrls(box, {QUrl::fromLocalFile(photo)});

    // A square box shows a square part: the height of 2000 limits it, and the spare width is split
    // evenly, (3000 - 2000) / 2 = 500 on each side.
    QCOMPARE(box->record()->paintZone, QRect(500, 0, 2000, 2000));
    QCOMPARE(box->quality(), 2);
    QCOMPARE(box->displayPicture().size(), QSize(300, 300));
    QCOMPARE(box->photoPath(), QStringLiteral("IMG_01.JPG"));
    // The suffix is written in lower case although the photo is called IMG_01.JPG; the original
    // name survives in photoPath.
    QVERIFY2(isDigestName(box->imageFile(), QStringLiteral(".jpg")), qPrintable(box->imageFile()));
    // Equal bytes show that the photo is copied and not encoded again, which would lose quality
    // with a JPEG.
    QCOMPARE(bytesOf(album.stored(box->imageFile())), bytesOf(photo));
    QCOMPARE(QImage(album.cached(box->imageFile())).size(), QSize(300, 300));
    QCOMPARE(album.window.photos, QStringList{QStringLiteral("IMG_01.JPG")});
    // One drop must give one refresh of each kind; a second would mean that the placement ran or
    // reported twice.
    QCOMPARE(album.window.count(QStringLiteral("slotRefreshInfo")), 1);
    QCOMPARE(album.window.count(QStringLiteral("slotRefreshList")), 1);
    QCOMPARE(album.window.count(QStringLiteral("rebuildAlbumPhotoGallery")), 1);
    QVERIFY(album.messages.isEmpty());
    const QString name = box->imageFile();
    const QColor shown = centreOf(box->displayPicture());

    // saved and opened again, without the cached copy: it is made again from the stored photo
    const QString file = album.folder + QStringLiteral("/album.pmx");
    QVERIFY(AlbumFile::write(file, album.sequence->syncToAlbum()));
    // Without this the reopened box could simply load the old reduced copy, and the stored photo
    // would never be read.
    QVERIFY(QFile::remove(album.cached(name)));
    AlbumData *read = AlbumFile::read(file);
    QVERIFY(read);
    // The pictures are looked up below this folder, so it has to be set before loadAlbum opens the
    // boxes.
    read->albumFolder = album.folder;
    // Declared after the Album, so it is destroyed first, while the window its boxes report to
    // still exists.
    PageSequence reopened(1320, 930);
    reopened.loadAlbum(read, &album.window);
    QCOMPARE(reopened.pages().size(), 1);
    QCOMPARE(reopened.pages().first()->containers().size(), 1);
    Gui::Container *again = reopened.pages().first()->containers().first();
    QCOMPARE(again->imageFile(), name);
    QCOMPARE(again->photoPath(), QStringLiteral("IMG_01.JPG"));
    QCOMPARE(again->record()->paintZone, QRect(500, 0, 2000, 2000));
    QCOMPARE(again->displayPicture().size(), QSize(300, 300));
    // The exact colour matches only if the copy was made again from the same part of the photo.
    QCOMPARE(centreOf(again->displayPicture()), shown);
    QVERIFY(QFileInfo::exists(album.cached(name)));
    again->computeQuality();
    QCOMPARE(again->quality(), 2);
}

void TestContainerContents::placedPart_data()
{
    QTest::addColumn<QSizeF>("box");
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<QRect>("part");
    QTest::addColumn<int>("quality");
    // The box shape decides which side is cut. Here 2000 / 1 gives a part 2000 wide, and 1000
    // spare columns are split into 500 left and 500 right.
    QTest::newRow("narrower box keeps the height") << QSizeF(300, 300) << QSize(3000, 2000)
                                                   << QRect(500, 0, 2000, 2000) << 2;
    // A box three times as wide as high needs 3000 / 3 = 1000 rows; the other 1000 are split into
    // 500 above and 500 below.
    QTest::newRow("wider box keeps the width") << QSizeF(900, 300) << QSize(3000, 2000)
                                               << QRect(0, 500, 3000, 1000) << 2;
    // The quality falls with the photo pixels per unit of box width: 1000 / 450 is about 2.2 here
    // and 749 / 450 about 1.7 in the next row, against 3000 / 900, about 3.3, in the row above.
    QTest::newRow("medium") << QSizeF(450, 450) << QSize(1000, 1000) << QRect(0, 0, 1000, 1000) << 1;
    QTest::newRow("low") << QSizeF(450, 450) << QSize(749, 749) << QRect(0, 0, 749, 749) << 0;
}

void TestContainerContents::placedPart()
{
    QFETCH(QSizeF, box);
    QFETCH(QSize, photo);
    QFETCH(QRect, part);
    QFETCH(int, quality);
    Album album;
    const QString path = album.gallery(QStringLiteral("p.png"));
    QVERIFY(savePhoto(makePhoto(photo.width(), photo.height(), Qt::darkRed), path));
    TestBox *target = album.addBox(box.width(), box.height());
    QVERIFY(target->setImage(path, false, false, false, nullptr, false, QString(), true));
    QCOMPARE(target->record()->paintZone, part);
    QCOMPARE(target->quality(), quality);
    // The displayed picture has the size of the box whatever the photo measures, even when the
    // quality is the lowest.
    QCOMPARE(target->displayPicture().size(), box.toSize());
    QCOMPARE(target->aspectRatio(), box.width() / box.height());
}

void TestContainerContents::replacingRemovesOneUsedEntry()
{
    Album album;
    QVERIFY(savePhoto(makePhoto(200, 200, Qt::red), album.gallery(QStringLiteral("a.png"))));
    QVERIFY(savePhoto(makePhoto(200, 200, Qt::blue), album.gallery(QStringLiteral("b.png"))));
    TestBox *box = album.addBox(200, 200);
    dropUrls(box, {QUrl::fromLocalFile(album.gallery(QStringLiteral("a.png")))});
    // the photo is placed in another box as well
    album.window.photos = {QStringLiteral("a.png"), QStringLiteral("x.png"), QStringLiteral("a.png")};

    dropUrls(box, {QUrl::fromLocalFile(album.gallery(QStringLiteral("b.png")))});

    // The list was a, x, a. Replacing a.png takes out its first entry only, since the other box
    // still shows it, and b.png is appended at the end.
    QCOMPARE(album.window.photos,
             (QStringList{QStringLiteral("x.png"), QStringLiteral("a.png"), QStringLiteral("b.png")}));
    QCOMPARE(box->photoPath(), QStringLiteral("b.png"));
}

// With the second argument of setImage true, the box shows the whole file and takes its
// proportions, instead of cutting the picture to the box.
void TestContainerContents::editorModeTakesThePictureShape()
{
    Album album;
    const QString photo = album.gallery(QStringLiteral("big.png"));
    QVERIFY(savePhoto(makePhoto(1600, 1200, Qt::darkGreen), photo));
    TestBox *box = album.addBox(300, 200);
    box->setPhotoPath(QStringLiteral("old.png"));
    album.window.photos = {QStringLiteral("old.png")};
    // Emptied here so that the check at the end covers the calls of this setImage only.
    album.window.calls.clear();
    const QStringList before = album.storedFiles();

    QVERIFY(box->setImage(photo, true, false, false, nullptr, false, QString(), true));

    // Half the picture's size, centred on the origin: 1600 x 1200 gives 800 x 600 from (-400,
    // -300).
    QCOMPARE(box->cropRect(), QRectF(-400, -300, 800, 600));
    // The width of 300 is kept and the height follows the picture: 300 * 1200 / 1600 = 225, half
    // of it above the origin.
    QCOMPARE(box->rect(), QRectF(-150, -112.5, 300, 225));
    // Compared with a tolerance, as 4 / 3 has no exact binary value.
    QVERIFY(qFuzzyCompare(box->aspectRatio(), 4.0 / 3.0));
    QCOMPARE(box->displayPicture().size(), QSize(1600, 1200));
    QCOMPARE(box->sourcePicture().size(), QSize(1600, 1200));
    // The name is the full path of the gallery file and not a digest name, because no copy was
    // stored.
    QCOMPARE(box->imageFile(), photo);
    // nothing written, the used-photo list and the gallery left alone
    QCOMPARE(album.storedFiles(), before);
    QCOMPARE(box->photoPath(), QStringLiteral("old.png"));
    QCOMPARE(album.window.photos, QStringList{QStringLiteral("old.png")});
    QVERIFY(album.window.calls.isEmpty());

    // a box on no page reads the file itself
    TestBox loose;
    QVERIFY(loose.setImage(photo, true, false, false, nullptr, false, QString(), true));
    // The crop rectangle depends on the picture alone, so it equals that of the box on the page.
    QCOMPARE(loose.cropRect(), QRectF(-400, -300, 800, 600));
    // The box was never given a size; its height again follows from its width, 96 * 3 / 4 = 72.
    QCOMPARE(loose.rect(), QRectF(-48, -36, 96, 72));
}

void TestContainerContents::storedSuffix_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("suffix");
    // With a dot in the file name, the text from that dot on is taken and put in lower case.
    QTest::newRow("gallery photo") << QStringLiteral("C:/Albums/Mio/galleries/IMG_01.JPG") << QStringLiteral(".jpg");
    // Without a dot the whole file name serves as the suffix, so a stored name can end in letters
    // directly after the digest.
    QTest::newRow("no dot") << QStringLiteral("/a/b/Foto") << QStringLiteral("foto");
    // The dots belong to folders and must not count: taking the text from the last of them would
    // bring "/galleries/shot" into the stored name.
    QTest::newRow("dot in a folder only") << QStringLiteral("/a/x.d/../galleries/shot") << QStringLiteral("shot");
    // Backslashes count as separators on every platform; otherwise the text after the first dot
    // would carry steps to parent folders.
    QTest::newRow("separators and dots") << QStringLiteral("/a/p.j\\..\\..\\pg") << QStringLiteral("pg");
    // Characters that file systems may refuse are dropped: ".j: p*g" loses the colon, the space
    // and the asterisk.
    QTest::newRow("odd characters") << QStringLiteral("/a/p.j: p*g") << QStringLiteral(".jpg");
    QTest::newRow("ends in a dot") << QStringLiteral("/a/p.") << QStringLiteral(".");
}

void TestContainerContents::storedSuffix()
{
    QFETCH(QString, fileName);
    QFETCH(QString, suffix);
    QCOMPARE(Gui::Container::storedSuffix(fileName), suffix);
}

void TestContainerContents::suffixFromOutsideTextStaysInContainers()
{
    Album album;
    QTemporaryDir outside;
    // The folder has to exist, because the system follows x.d/.. only through a real folder.
    QVERIFY(QDir().mkpath(outside.filePath(QStringLiteral("x.d"))));
    // The picture lies outside the album, but in a folder called galleries; this is how the drop
    // comes to be accepted as a gallery photo.
    QVERIFY(savePhoto(makePhoto(60, 60, Qt::blue), outside.filePath(QStringLiteral("galleries/shot"))));
    TestBox *box = album.addBox(60, 60);

    // the text names a gallery photo through a folder with a dot in its name
    dropUrls(box, {QUrl::fromLocalFile(outside.path() + QStringLiteral("/x.d/../galleries/shot"))});

    QVERIFY2(isDigestName(box->imageFile(), QStringLiteral("shot")), qPrintable(box->imageFile()));
    // Exactly one file, directly in containers and with the box's own name.
    QCOMPARE(album.storedFiles(), QStringList{box->imageFile()});
    QCOMPARE(QDir(album.folder + QStringLiteral("/containers")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("snapshoot")});
    // Nothing may appear beside the two folders either, which is where a suffix with "../" would
    // have led.
    QCOMPARE(QDir(album.folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("containers"), QStringLiteral("galleries")}));
}

void TestContainerContents::pictureInsertedFromDiskIsFound()
{
    Album album;
    QTemporaryDir outside;
    const QString chosen = outside.filePath(QStringLiteral("holiday.png"));
    QVERIFY(savePhoto(makePhoto(90, 90, Qt::blue), chosen));
    // a gallery photo of the same name is another photo
    QVERIFY(savePhoto(makePhoto(90, 90, Qt::red), album.gallery(QStringLiteral("holiday.png"))));

    // the open dialog starts in the user's data folder: keep it in a temporary one
    QTemporaryDir profile;
    // Kept to be put back below, as the environment belongs to the whole process and the later
    // tests share it.
    const QByteArray oldProfile = qgetenv("USERPROFILE");
    qputenv("USERPROFILE", profile.path().toLocal8Bit());
    // Answers with the chosen path in place of a dialog; Album's destructor resets the hooks.
    Gui::Dialogs::setOpenFileHook([&](QWidget *, const QString &, const QString &, const QString &) { return chosen; });
    album.page->InsertContainerFromDisk();
    // A null value stands for a variable that was not set, which is removed again instead of being
    // set to nothing.
    if (oldProfile.isNull())
        qunsetenv("USERPROFILE");
    else
        qputenv("USERPROFILE", oldProfile);
    QCOMPARE(album.page->containers().size(), 1);
    Gui::Container *box = album.page->containers().first();

    // Blue is the chosen file; red would mean that the gallery photo of the same name was taken.
    QCOMPARE(dominant(box->displayPicture()), 'b');
    QCOMPARE(box->photoPath(), QStringLiteral("holiday.png"));
    // the chosen path is no name of the album: it is stored under its digest name
    QVERIFY2(isDigestName(box->imageFile(), QStringLiteral(".png")), qPrintable(box->imageFile()));
    QCOMPARE(bytesOf(album.stored(box->imageFile())), bytesOf(chosen));
}

void TestContainerContents::digestCoversTheWholePicture()
{
    Album album;
    // BMP stores rows bottom up: these two differ only in their top rows, beyond the first
    // 64000 bytes of a 300 x 300 picture.
    QImage first = makePhoto(1500, 1000, Qt::darkGreen);
    // The copy shares its pixels until the painter below changes it, so first stays as it was.
    QImage second = first;
    {
        // The inner scope ends the painting before the picture is saved.
        QPainter painter(&second);
        // A square box shows columns 250 to 1250, reduced from 1000 to 300 pixels, so this band
        // fills the top 45 rows. At 900 bytes a row, 64000 bytes of BMP reach only about 71 rows
        // up from the bottom.
        painter.fillRect(QRect(250, 0, 1000, 150), Qt::yellow);
    }
    // and these two only outside the part a square box shows
    QImage third = first;
    {
        QPainter painter(&third);
        // The shown part starts at column 250, so these 200 columns are cut off and the displayed
        // picture is the same as without them.
        painter.fillRect(QRect(0, 0, 200, 1000), Qt::magenta);
    }
    const QString a = album.gallery(QStringLiteral("a.png"));
    const QString b = album.gallery(QStringLiteral("b.png"));
    const QString c = album.gallery(QStringLiteral("c.png"));
    QVERIFY(savePhoto(first, a) && savePhoto(second, b) && savePhoto(third, c));

    TestBox *x = album.addBox(300, 300);
    TestBox *y = album.addBox(300, 300);
    TestBox *z = album.addBox(300, 300);
    TestBox *w = album.addBox(300, 300);
    QVERIFY(x->setImage(a, false, false, false, nullptr, false, QString(), true));
    QVERIFY(y->setImage(b, false, false, false, nullptr, false, QString(), true));
    QVERIFY(z->setImage(c, false, false, false, nullptr, false, QString(), true));

    // the fixture shows the fault: equal leading bytes
    auto leading = [](const QPixmap &picture) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.toImage().save(&buffer, "BMP");
        return bytes.left(64000);
    };
    // This proves the fixture: a digest over the first 64000 bytes of the shown picture could not
    // tell these two apart.
    QCOMPARE(leading(x->displayPicture()), leading(y->displayPicture()));
    // Here the whole shown picture is equal, so only a digest that covers the photo file can
    // differ.
    QCOMPARE(x->displayPicture().toImage(), z->displayPicture().toImage());

    // A set drops equal names, so its size is 3 only if all three differ.
    QCOMPARE(QSet<QString>({x->imageFile(), y->imageFile(), z->imageFile()}).size(), 3);
    // Under a shared name the later photo would stand in the earlier one's file; the bytes show
    // that each kept its own.
    QCOMPARE(bytesOf(album.stored(x->imageFile())), bytesOf(a));
    QCOMPARE(bytesOf(album.stored(y->imageFile())), bytesOf(b));
    QCOMPARE(bytesOf(album.stored(z->imageFile())), bytesOf(c));

    // the same photo in a box of the same size gets the same name
    QVERIFY(w->setImage(a, false, false, false, nullptr, false, QString(), true));
    QCOMPARE(w->imageFile(), x->imageFile());
    // The fourth box adds no file, as it shares the one stored for the first.
    QCOMPARE(album.storedFiles().size(), 3);
}

void TestContainerContents::failedPlacementLeavesBoxAsItWas_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("messages");
    // A photo found nowhere gives no message, while the other two faults tell the user once.
    QTest::newRow("found nowhere") << QStringLiteral("missing") << 0;
    QTest::newRow("cannot be decoded") << QStringLiteral("undecodable") << 1;
    QTest::newRow("copy into containers fails") << QStringLiteral("copy") << 1;
}

void TestContainerContents::failedPlacementLeavesBoxAsItWas()
{
    QFETCH(QString, fault);
    QFETCH(int, messages);
    Album album;
    const QString old = album.gallery(QStringLiteral("old.png"));
    const QString fresh = album.gallery(QStringLiteral("new.png"));
    QVERIFY(savePhoto(makePhoto(400, 400, Qt::darkBlue), old));
    QVERIFY(savePhoto(makePhoto(400, 400, Qt::darkYellow), fresh));
    TestBox *box = album.addBox(300, 300);
    // The box needs a photo first, so that there is something a failed replacement could damage.
    dropUrls(box, {QUrl::fromLocalFile(old)});
    QCOMPARE(box->photoPath(), QStringLiteral("old.png"));

    if (fault == QLatin1String("missing")) {
        QVERIFY(QFile::remove(fresh));
    } else if (fault == QLatin1String("undecodable")) {
        // Closed at the end of this branch, so the text is on disk before the drop reads it. The
        // file still exists, which separates this case from the missing one.
        QFile file(fresh);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a picture at all");
    } else {
        // another box of the same size stores the new photo first; then a folder takes the
        // place of that file
        TestBox *other = album.addBox(300, 300, QPointF(800, 300));
        // The same photo in a box of the same size gets the same stored name, so this box reveals
        // the name the next placement will use.
        QVERIFY(other->setImage(fresh, false, false, false, nullptr, false, QString(), true));
        const QString name = other->imageFile();
        QVERIFY(QFile::remove(album.stored(name)));
        // A folder under that name cannot be overwritten by a file copy, which makes the copy fail
        // although the photo itself is readable.
        QVERIFY(QDir().mkpath(album.stored(name)));
    }
    // Taken after the fault is prepared, because the extra box of the last case changes the stored
    // files and the window's lists too.
    const BoxState before(box);
    const QStringList storedBefore = album.storedFiles();
    const QStringList usedBefore = album.window.photos;
    album.window.calls.clear();

    dropUrls(box, {QUrl::fromLocalFile(fresh)});

    QVERIFY(BoxState(box) == before);
    QCOMPARE(album.window.photos, usedBefore);
    QCOMPARE(album.storedFiles(), storedBefore);
    // The old photo must still be on disk as well: the box would look unchanged even with its
    // stored file gone.
    QCOMPARE(bytesOf(album.stored(box->imageFile())), bytesOf(old));
    QCOMPARE(album.messages.size(), messages);
    // No refresh, since nothing changed that the window could show.
    QCOMPARE(album.window.count(QStringLiteral("slotRefreshInfo")), 0);
}

// Places a photo whose source and target are the same file. A copy that removed its target first
// would destroy the only source, so the bytes are compared after each placement.
void TestContainerContents::copyOntoItselfKeepsTheFile()
{
    Album album;
    const QString photo = album.gallery(QStringLiteral("p.png"));
    QVERIFY(savePhoto(makePhoto(500, 400, Qt::darkMagenta), photo));
    TestBox *x = album.addBox(200, 200);
    QVERIFY(x->setImage(photo, false, false, false, nullptr, false, QString(), true));
    const QString name = x->imageFile();
    const QString stored = album.stored(name);
    const QByteArray bytes = bytesOf(stored);

    // the stored copy itself, placed in a box of the same size, names the same file
    TestBox *y = album.addBox(200, 200);
    // The seventh argument gives the photo's own name, which the digest name of the stored file
    // does not tell.
    QVERIFY(y->setImage(stored, false, false, false, nullptr, false, QStringLiteral("p.png"), true));
    QCOMPARE(y->imageFile(), name);
    QCOMPARE(bytesOf(stored), bytes);

    // a bare stored name, as the quarter turns and the layout change pass it
    QVERIFY(x->setImage(name, false, false, false, nullptr, false, x->photoPath(), false));
    QCOMPARE(x->imageFile(), name);
    QCOMPARE(bytesOf(stored), bytes);
    // Still one file: neither placement stored the photo under a second name.
    QCOMPARE(album.storedFiles(), QStringList{name});
}

void TestContainerContents::boxDragCarriesItsBox()
{
    Album album;
    QVERIFY(savePhoto(makePhoto(100, 100, Qt::red), album.gallery(QStringLiteral("a.jpg")), "JPG"));
    TestBox *x = album.addBox(100, 100);
    QVERIFY(x->setImage(album.gallery(QStringLiteral("a.jpg")), false, false, false, nullptr, false, QString(), true));
    // No real drag takes the data over here, so the test owns it.
    std::unique_ptr<QMimeData> data(x->createDragData());
    // A box drag carries the photo's bare name twice; outsideFilesAreNotAMove drops the same pair
    // without a source box.
    QCOMPARE(data->urls().size(), 2);
    QCOMPARE(data->urls().at(0), data->urls().at(1));
    QCOMPARE(data->urls().at(0).toString(), QStringLiteral("a.jpg"));
    QCOMPARE(data->text(), QStringLiteral("a.jpg"));
    QCOMPARE(Gui::BoxDragData::sourceOf(data.get()), x);
    // What other programs get: the URLs and the text, nothing that names the box's memory.
    QCOMPARE(data->formats(), (QStringList{QStringLiteral("text/uri-list"), QStringLiteral("text/plain")}));
    // The two base classes lie at different addresses within one box, so both numbers are looked
    // for in the data.
    const QByteArray address = QByteArray::number(reinterpret_cast<quintptr>(static_cast<QGraphicsItem *>(x)));
    const QByteArray addressOfObject = QByteArray::number(reinterpret_cast<quintptr>(static_cast<QObject *>(x)));
    for (const QString &format : data->formats()) {
        QVERIFY(!data->data(format).contains(address));
        QVERIFY(!data->data(format).contains(addressOfObject));
    }

    // Data that only looks the same (another process, the old private type) is no move.
    QMimeData lookalike;
    lookalike.setUrls(data->urls());
    lookalike.setData(QStringLiteral("application/x-pelmora-box"), address);
    // The source is known only for the data object the box itself made; equal URLs and an address
    // in a private format are not enough.
    QCOMPARE(Gui::BoxDragData::sourceOf(&lookalike), nullptr);
    TestBox *y = album.addBox(100, 100, QPointF(700, 300));
    drop(y, &lookalike);
    // The bare name must not be looked up in the gallery as a second way in: the target stays
    // empty and the source keeps its photo.
    QVERIFY(y->isEmpty());
    QCOMPARE(x->photoPath(), QStringLiteral("a.jpg"));

    // A box that is gone is not found again.
    delete x;
    // The data outlives the box, so a plain stored pointer would now lead to freed memory; the
    // answer has to be null.
    QCOMPARE(Gui::BoxDragData::sourceOf(data.get()), nullptr);
}

void TestContainerContents::exchangeBetweenBoxes()
{
    Album album;
    QVERIFY(savePhoto(makePhoto(400, 300, Qt::red), album.gallery(QStringLiteral("a.png"))));
    QVERIFY(savePhoto(makePhoto(400, 300, Qt::blue), album.gallery(QStringLiteral("b.png"))));
    TestBox *x = album.addBox(300, 300);
    // Half as wide as the other box, so the parts must be worked out again after the exchange and
    // cannot simply be swapped.
    TestBox *y = album.addBox(150, 300, QPointF(700, 300));
    dropUrls(x, {QUrl::fromLocalFile(album.gallery(QStringLiteral("a.png")))});
    dropUrls(y, {QUrl::fromLocalFile(album.gallery(QStringLiteral("b.png")))});

    std::unique_ptr<QMimeData> data(x->createDragData());
    drop(y, data.get());

    QCOMPARE(x->photoPath(), QStringLiteral("b.png"));
    QCOMPARE(y->photoPath(), QStringLiteral("a.png"));
    QCOMPARE(dominant(x->displayPicture()), 'b');
    QCOMPARE(dominant(y->displayPicture()), 'r');
    // placed afresh: centred parts for the new box shapes
    QCOMPARE(x->record()->paintZone, QRect(50, 0, 300, 300));
    // The full height of 300 is used with a width of 150, and (400 - 150) / 2 = 125.
    QCOMPARE(y->record()->paintZone, QRect(125, 0, 150, 300));
    QCOMPARE(bytesOf(album.stored(x->imageFile())), bytesOf(album.gallery(QStringLiteral("b.png"))));
    QCOMPARE(bytesOf(album.stored(y->imageFile())), bytesOf(album.gallery(QStringLiteral("a.png"))));
    // Sorted in a copy, since only the entries matter and not which of the two boxes was placed
    // first.
    QStringList used = album.window.photos;
    used.sort();
    QCOMPARE(used, (QStringList{QStringLiteral("a.png"), QStringLiteral("b.png")}));

    // onto itself: its own photo again, the centred part in place of a chosen one
    y->record()->paintZone = QRect(0, 0, 10, 20);
    // Source and target are one box: handled as a move, it would empty the source and lose the
    // photo.
    std::unique_ptr<QMimeData> self(y->createDragData());
    drop(y, self.get());
    QCOMPARE(y->photoPath(), QStringLiteral("a.png"));
    QCOMPARE(y->record()->paintZone, QRect(125, 0, 150, 300));
    // The self drop releases the photo as often as it places it, so the list does not grow.
    QCOMPARE(album.window.photos.size(), 2);
}

void TestContainerContents::moveToEmptyBox()
{
    Album album;
    QVERIFY(savePhoto(makePhoto(300, 300, Qt::red), album.gallery(QStringLiteral("a.png"))));
    TestBox *x = album.addBox(300, 300);
    TestBox *y = album.addBox(300, 300, QPointF(700, 300));
    dropUrls(x, {QUrl::fromLocalFile(album.gallery(QStringLiteral("a.png")))});
    album.window.photos << QString(); // the empty box, as the main window's rebuild lists it

    std::unique_ptr<QMimeData> data(x->createDragData());
    drop(y, data.get());

    QCOMPARE(y->photoPath(), QStringLiteral("a.png"));
    QCOMPARE(dominant(y->displayPicture()), 'r');
    QVERIFY(x->isEmpty());
    QVERIFY(x->photoPath().isEmpty());
    // The entry moves with the photo: two would mean the source never released it, none that the
    // target's was taken out.
    QCOMPARE(album.window.photos.count(QStringLiteral("a.png")), 1);
    // Both boxes measure 300 x 300, so they share one stored name; emptying the source must not
    // delete the file the target now uses.
    QVERIFY(QFileInfo::exists(album.stored(y->imageFile())));
}

void TestContainerContents::moveThatCannotBePlacedKeepsTheSource()
{
    Album album;
    const QString photo = album.gallery(QStringLiteral("a.png"));
    QVERIFY(savePhoto(makePhoto(300, 300, Qt::red), photo));
    TestBox *x = album.addBox(300, 300);
    TestBox *y = album.addBox(200, 200, QPointF(700, 300));
    dropUrls(x, {QUrl::fromLocalFile(photo)});
    // the gallery photo has been damaged since
    QFile file(photo);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("broken");
    // Closed before the drop, so that the damaged contents are on disk and not in the file's
    // buffer.
    file.close();
    const BoxState before(x);

    std::unique_ptr<QMimeData> data(x->createDragData());
    // The move reads the gallery photo again for the target's size and fails there; the source may
    // be emptied only once the target has its photo.
    drop(y, data.get());

    QVERIFY(BoxState(x) == before);
    QVERIFY(y->isEmpty());
    // Neither released nor listed twice, since the photo never left its box.
    QCOMPARE(album.window.photos, QStringList{QStringLiteral("a.png")});
    QCOMPARE(album.messages.size(), 1);
}

void TestContainerContents::outsideFilesAreNotAMove()
{
    Album album;
    QTemporaryDir outside;
    QVERIFY(savePhoto(makePhoto(300, 300, Qt::red), album.gallery(QStringLiteral("a.png"))));
    QVERIFY(savePhoto(makePhoto(300, 300, Qt::blue), album.gallery(QStringLiteral("b.png"))));
    QVERIFY(savePhoto(makePhoto(300, 300, Qt::green), album.gallery(QStringLiteral("c.png"))));
    const QString one = outside.filePath(QStringLiteral("one.png"));
    const QString two = outside.filePath(QStringLiteral("two.png"));
    // Neither file lies in a galleries folder, and their colours differ from those of both boxes,
    // so a wrong placement would show.
    QVERIFY(savePhoto(makePhoto(300, 300, Qt::yellow), one) && savePhoto(makePhoto(300, 300, Qt::cyan), two));
    TestBox *x = album.addBox(300, 300);
    TestBox *y = album.addBox(300, 300, QPointF(700, 300));
    dropUrls(x, {QUrl::fromLocalFile(album.gallery(QStringLiteral("a.png")))});
    dropUrls(y, {QUrl::fromLocalFile(album.gallery(QStringLiteral("b.png")))});
    album.page->setSelectedContainer(x); // the box a move would have come from
    const BoxState xBefore(x);
    const BoxState yBefore(y);
    const QStringList used = album.window.photos;

    // two outside files, as the explorer drags them, also as bare names
    dropUrls(y, {QUrl::fromLocalFile(one)});
    dropUrls(y, {QUrl::fromLocalFile(one), QUrl::fromLocalFile(two)});
    // The same form a box drag has, two equal bare names, and the selected box would fit as its
    // source; without a known source it is still no move.
    dropUrls(y, {QUrl(QStringLiteral("one.png")), QUrl(QStringLiteral("one.png"))});
    QVERIFY(BoxState(x) == xBefore);
    QVERIFY(BoxState(y) == yBefore);
    QCOMPARE(album.window.photos, used);

    // several gallery photos: the first is placed
    dropUrls(y, {QUrl::fromLocalFile(album.gallery(QStringLiteral("c.png"))),
                 QUrl::fromLocalFile(album.gallery(QStringLiteral("a.png")))});
    // Only the first URL counts. The second names the photo of the other box, which must not be
    // drawn into an exchange.
    QCOMPARE(y->photoPath(), QStringLiteral("c.png"));
    QVERIFY(BoxState(x) == xBefore);
}

void TestContainerContents::clipartDrop()
{
    Album album;
    const QString clipart = album.folder + QStringLiteral("/cliparts/star.png");
    QVERIFY(savePhoto(makePhoto(400, 300, Qt::darkGray), clipart));
    TestBox *box = album.addBox(300, 300);

    // The prefix tells a clipart from a photo; the folder alone does not decide it.
    dropText(box, Gui::DragText::prefixed(Gui::DragText::Clipart, clipart));

    QVERIFY(box->isClipart());
    // the box takes the reduced clipart's size, centred where it stood
    QCOMPARE(box->rect(), QRectF(-60, -45, 120, 90));
    // Only the rectangle changes, from 300 x 300 to 120 x 90 around the origin, so the centre
    // stays in place.
    QCOMPARE(box->pos(), QPointF(300, 300));
    // The reduced copy has three tenths of the size of 400 x 300 and is kept beside the cliparts.
    QCOMPARE(QImage(album.folder + QStringLiteral("/cliparts/snapshoot/star.png")).size(), QSize(120, 90));
    QVERIFY2(isDigestName(box->imageFile(), QStringLiteral(".png")), qPrintable(box->imageFile()));
    // The stored file is the clipart at full size; the reduced copy is for showing only.
    QCOMPARE(bytesOf(album.stored(box->imageFile())), bytesOf(clipart));
    // Empty, because a clipart is shown whole and has no chosen part.
    QCOMPARE(box->record()->paintZone, QRect());

    // a clipart that cannot be read leaves the box a photo box
    TestBox *other = album.addBox(300, 300, QPointF(700, 300));
    dropText(other, Gui::DragText::prefixed(Gui::DragText::Clipart, album.folder + QStringLiteral("/cliparts/none.png")));
    // The mark must not be left behind by the failure: a box marked as a clipart would refuse
    // photos from then on.
    QVERIFY(!other->isClipart());
    QVERIFY(other->isEmpty());
}

// A clipart from the gallery is decoded at its reduced copy's own size, never whole: one too large
// to decode whole within the reader's allocation limit is placed all the same.
void TestContainerContents::largeClipartIsDecodedAtItsOwnSize()
{
    Album album;
    const QString clipart = album.folder + QStringLiteral("/cliparts/grande.jpg");
    QVERIFY(savePhoto(makePhoto(4000, 3000, Qt::darkCyan), clipart));
    // The limit holds for the whole process, so the old value is kept and put back.
    const int limit = QImageReader::allocationLimit();
    // a whole decode needs 48 MB
    QImageReader::setAllocationLimit(24);
    TestBox *box = album.addBox(300, 300);
    dropText(box, Gui::DragText::prefixed(Gui::DragText::Clipart, clipart));
    // Put back before the first check, because a failing QVERIFY leaves the function at once.
    QImageReader::setAllocationLimit(limit);
    QVERIFY(box->isClipart());
    // Three tenths of 4000 x 3000. At four bytes a pixel this takes about 4.3 MB, well below the
    // limit of 24.
    QCOMPARE(box->rect().size(), QSizeF(1200, 900));
    QCOMPARE(QImage(album.folder + QStringLiteral("/cliparts/snapshoot/grande.jpg")).size(), QSize(1200, 900));
}

void TestContainerContents::borderDrop()
{
    Album album;
    QVERIFY(savePhoto(makePhoto(500, 400, Qt::black), album.folder + QStringLiteral("/borders/marco.png")));
    TestBox *box = album.addBox(300, 300);

    // the border is looked up as a PNG of the album, whatever the dropped file's folder and type
    dropText(box, QStringLiteral("border:file:///C:/x/marco.jpg"));
    QVERIFY(box->hasBorder());
    QCOMPARE(box->borderFile(), QStringLiteral("marco.png"));
    // Reduced like a clipart, to three tenths of 500 x 400.
    QCOMPARE(box->borderPicture().size(), QSize(150, 120));
    // The box gives up its own size of 300 x 300 and ends 90 smaller than the reduced border both
    // ways: 150 - 90 = 60 and 120 - 90 = 30.
    QCOMPARE(box->rect().size(), QSizeF(60, 30));
    QVERIFY(QFileInfo::exists(album.folder + QStringLiteral("/borders/snapshoot/marco.png")));

    // one that is not there changes nothing
    TestBox *other = album.addBox(300, 300, QPointF(700, 300));
    dropText(other, QStringLiteral("border:file:///C:/x/none.png"));
    QVERIFY(!other->hasBorder());
    QVERIFY(other->borderFile().isEmpty());
    // The size shows that the box is fitted only after the border has been found.
    QCOMPARE(other->rect().size(), QSizeF(300, 300));
}

void TestContainerContents::clipartBoxTakesNoPhotoButPassesLayouts()
{
    Album album;
    QVERIFY(savePhoto(makePhoto(300, 300, Qt::red), album.gallery(QStringLiteral("a.png"))));
    TestBox *box = album.addBox(300, 300);
    // Marked directly in the record, which gives a clipart box without any picture; a photo
    // accepted by mistake would show in isEmpty.
    box->record()->isClipart = true;

    dropUrls(box, {QUrl::fromLocalFile(album.gallery(QStringLiteral("a.png")))});
    QVERIFY(box->isEmpty());
    QVERIFY(album.window.photos.isEmpty());

    // A layout concerns the page and not the box, so the drop is handed to the main window with
    // the page's number.
    dropText(box, Gui::DragText::prefixed(Gui::DragText::Layout, QStringLiteral("/styles/l/page.pmp")));
    QCOMPARE(album.window.loadedLayouts.size(), 1);
    QCOMPARE(album.window.loadedLayouts.first().first, QStringLiteral("/styles/l/page.pmp"));
    QCOMPARE(album.window.loadedLayouts.first().second, album.page->index());

    // a box on no page, as the photo editor's crop box, takes no photo either
    TestBox loose;
    dropUrls(&loose, {QUrl::fromLocalFile(album.gallery(QStringLiteral("a.png")))});
    QVERIFY(loose.isEmpty());
}

void TestContainerContents::recordWithClipartOnlyIsAClipart()
{
    Album album;
    QVERIFY(savePhoto(makePhoto(200, 100, Qt::darkGreen), album.folder + QStringLiteral("/cliparts/a.png")));
    ContainerData record;
    record.width = 90;
    record.height = 60;
    record.image = QStringLiteral("a.png");
    Gui::Container box;
    // A box on no page has no album to ask, so it gets the folder before it looks for its picture.
    box.setAlbumFolder(album.folder);
    box.loadContainerData(&record, &album.window);
    // The record does not say that it is a clipart; the box finds out because the name exists
    // under cliparts and not under containers.
    QVERIFY(box.isClipart());
    // A small clipart is reduced less: 200 x 100 becomes 120 x 60, six tenths and not three.
    QCOMPARE(QImage(album.folder + QStringLiteral("/cliparts/snapshoot/a.png")).size(), QSize(120, 60));

    // a record without a picture gives an empty box whatever else it says
    record.image = Gui::Container::EmptyImage;
    record.imageOriginalName = QStringLiteral("x.jpg");
    // A fresh box for each record, so that nothing of the clipart loaded before can remain.
    Gui::Container empty;
    empty.setAlbumFolder(album.folder);
    empty.loadContainerData(&record, &album.window);
    QVERIFY(empty.isEmpty());
    // The original name in the record is dropped too, as it would name a photo the box does not
    // show.
    QVERIFY(empty.photoPath().isEmpty());
    record.image.clear();
    Gui::Container none;
    none.setAlbumFolder(album.folder);
    none.loadContainerData(&record, &album.window);
    QVERIFY(none.isEmpty());
    QVERIFY(none.photoPath().isEmpty());
    QVERIFY(!none.isClipart());
}

// The class is already complete here, so slots may still be defined further down. The moc file is
// included because a class with Q_OBJECT in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(TestContainerContents)
#include "tst_containercontents.moc"

void TestContainerContents::writesStayInsideTheAlbum_data()
{
    // The first column names the folder to replace, the second the call that would write there.
    QTest::addColumn<QString>("linked"); // the album folder a link to an outside folder replaces
    QTest::addColumn<QString>("action");
    QTest::newRow("placing, containers") << "containers" << "place";
    // The link can sit at either level: at containers it would catch the stored file, one folder
    // deeper only the reduced copy.
    QTest::newRow("placing, containers/snapshoot") << "containers/snapshoot" << "place";
    QTest::newRow("opening, containers/snapshoot") << "containers/snapshoot" << "load";
    QTest::newRow("opening, cliparts/snapshoot") << "cliparts/snapshoot" << "loadClipart";
    QTest::newRow("border, borders/snapshoot") << "borders/snapshoot" << "border";
}

// A folder of the album replaced by a link must not make the album write where the link leads.
void TestContainerContents::writesStayInsideTheAlbum()
{
    QFETCH(QString, linked);
    QFETCH(QString, action);
    Album album;
    QTemporaryDir outside;
    // All pictures are written before the link is made, as these writes would follow it
    // themselves.
    QVERIFY(savePhoto(makePhoto(400, 400, Qt::darkRed), album.gallery(QStringLiteral("p.png"))));
    QVERIFY(savePhoto(makePhoto(400, 400, Qt::darkRed), album.stored(QStringLiteral("s.png"))));
    QVERIFY(savePhoto(makePhoto(200, 100, Qt::darkGreen), album.folder + QStringLiteral("/cliparts/c.png")));
    QVERIFY(savePhoto(makePhoto(300, 300, Qt::darkGreen), album.folder + QStringLiteral("/borders/b.png")));
    const QString place = album.folder + QLatin1Char('/') + linked;
    // A link cannot be made where a folder stands. For a snapshoot folder that was never made this
    // succeeds without doing anything.
    QVERIFY(QDir(place).removeRecursively());
    // The link is made at place and points to the outside folder.
    QVERIFY(QFile::link(outside.path(), place));

    if (action == QLatin1String("place")) {
        TestBox *box = album.addBox(300, 300);
        // The result is not checked, since this test asks only where files end up.
        box->setImage(album.gallery(QStringLiteral("p.png")), false, false, false, nullptr, false, QString(), true);
    } else if (action == QLatin1String("border")) {
        TestBox *box = album.addBox(300, 300);
        box->setBorder(QStringLiteral("b.png"));
    } else {
        ContainerData record;
        record.width = 90;
        record.height = 60;
        // s.png lies under containers and c.png under cliparts, so the name alone leads to the
        // photo or the clipart branch of the loading.
        record.image = action == QLatin1String("load") ? QStringLiteral("s.png") : QStringLiteral("c.png");
        Gui::Container box;
        box.setAlbumFolder(album.folder);
        box.loadContainerData(&record, &album.window);
        QVERIFY(!box.sourcePicture().isNull()); // still shown, only not cached
    }
    // Hidden entries are listed as well, so a temporary file with a leading dot would also be
    // noticed.
    QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// With a picture of the same name in the working folder, the album's own file is the one meant.
void TestContainerContents::bareNamesAreNotReadFromTheWorkingFolder()
{
    Album album;
    QTemporaryDir elsewhere;
    const QString previous = QDir::currentPath();
    // Relative names now resolve to this folder, which holds both pictures, while the album has
    // only legit.png.
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    QVERIFY(savePhoto(makePhoto(400, 400, Qt::darkRed), elsewhere.filePath(QStringLiteral("stray.png"))));
    QVERIFY(savePhoto(makePhoto(400, 400, Qt::darkRed), elsewhere.filePath(QStringLiteral("legit.png"))));
    // The same name in another colour: blue is the album's file, red the one in the working
    // folder.
    QVERIFY(savePhoto(makePhoto(400, 400, Qt::darkBlue), album.stored(QStringLiteral("legit.png"))));

    TestBox *box = album.addBox(300, 300);
    // The outcomes are kept and checked only after the working folder is restored, so a failing
    // one does not leave the process in a folder about to be deleted.
    const bool stray = box->setImage(QStringLiteral("stray.png"), false, false, false, nullptr, false, QString(), true).ok();
    const bool legit = box->setImage(QStringLiteral("legit.png"), false, false, false, nullptr, false, QString(), false).ok();
    const char shown = dominant(box->displayPicture());
    // The editor's copy reads the full-size file the same way.
    TestBox *copy = album.addBox(300, 300, QPointF(800, 300));
    const bool edited = copy->setImage(QStringLiteral("legit.png"), true, false, false, nullptr, false, QString(), true).ok();
    const char editorShows = dominant(copy->displayPicture());
    QVERIFY(QDir::setCurrent(previous));

    // Found in the working folder only, so it has to count as not found.
    QVERIFY(!stray);
    QVERIFY(legit);
    QCOMPARE(shown, 'b');
    QVERIFY(edited);
    QCOMPARE(editorShows, 'b');
}

// The box reports and shows nothing itself; a single drop shows the text it always showed, and a
// batch of placements one summary.
void TestContainerContents::placingReportsWhyAndTheCallerTells()
{
    Album album;
    const QString broken = album.gallery(QStringLiteral("broken.png"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all");
    file.close();
    const QString missing = album.gallery(QStringLiteral("missing.png"));
    const QString good = album.gallery(QStringLiteral("good.png"));
    QVERIFY(savePhoto(makePhoto(400, 400, Qt::darkRed), good));

    TestBox *a = album.addBox(300, 300);
    TestBox *b = album.addBox(300, 300, QPointF(800, 300));
    TestBox *c = album.addBox(300, 300, QPointF(300, 700));
    // The three calls cover a file that is there but no picture, one that does not exist and one
    // that works.
    const Gui::PlacementResult unreadable = a->setImage(broken, false, false, false, nullptr, false, QString(), true);
    const Gui::PlacementResult notFound = b->setImage(missing, false, false, false, nullptr, false, QString(), true);
    const Gui::PlacementResult placed = c->setImage(good, false, false, false, nullptr, false, QString(), true);
    QCOMPARE(unreadable.failure(), Gui::PlacementResult::Unreadable);
    QCOMPARE(unreadable.path(), broken);
    // The message ends with the full path, so the user can tell which file is meant.
    QCOMPARE(unreadable.message(), QStringLiteral("No se ha podido leer la imagen:\n") + broken);
    QCOMPARE(notFound.failure(), Gui::PlacementResult::NotFound);
    QVERIFY(notFound.message().isEmpty()); // found nowhere is only logged
    QVERIFY(placed.ok());
    // Two placements have failed by now and nothing was shown: the result is the only report.
    QVERIFY(album.messages.isEmpty());

    // A batch: one box, whatever the number of failures.
    const Gui::PlacementResult again = b->setImage(broken, false, false, false, nullptr, false, QString(), true);
    // Two of the four results carry a message, both about the same file, and one message with that
    // text comes out.
    Gui::PlacementResult::tellSummary({unreadable, notFound, placed, again}, nullptr);
    QCOMPARE(album.messages.size(), 1);
    QCOMPARE(album.messages.first(), unreadable.message());
    Gui::PlacementResult::tellSummary({placed, notFound}, nullptr);
    // The count stays at 1, as a result without a message and a success leave nothing to tell.
    QCOMPARE(album.messages.size(), 1);

    // A single drop shows the text as before.
    album.messages.clear();
    dropUrls(a, {QUrl::fromLocalFile(broken)});
    // The drop handler is the caller here and shows the message of the result itself, exactly
    // once.
    QCOMPARE(album.messages, QStringList{unreadable.message()});
}
