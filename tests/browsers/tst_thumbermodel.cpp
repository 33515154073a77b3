/*
 * Checks ThumberModel, a list model of thumbnails with names and URLs, by running it on real files
 * in temporary folders and comparing its rows, signals, caches and copied files. Small helpers
 * build rows, drag data, layout files and file dates; the tests then load folders, backgrounds or
 * layouts, or pass drag data to importUrls. Kind has to be set before a load or an import, because
 * it decides the URL prefix, the caching and which drops are taken. Tests that depend on the main
 * window install a fake one first, and cleanup() takes it away again. LayoutPreview and
 * Thumbnailer are also called directly where their stored files matter.
 */
#include <layoutpreview.h>
#include <scene.h>
#include <sceneitem.h>
#include <thumbermodel.h>
#include <thumbnailer.h>

#include "testsupport.h"

#include <albumfile.h>
#include <containerdata.h>
#include <pagedata.h>

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSplashScreen>
#include <QtTest>

using Gui::ThumberModel;

namespace {

// Appends a row without touching the disk: the URL is put together from the name and no such file
// has to exist.
void addRow(ThumberModel &model, const QString &name)
{
    model.appendRow(QPixmap(4, 4), name, QUrl(QStringLiteral("file:///g/") + name));
}

// A negative count of seconds gives a date in the future, which writesNeverFollowLinksOut() uses.
// A failing QVERIFY returns from this helper alone, so the calling test runs on although it is
// already marked as failed.
void makeOlder(const QString &path, int seconds)
{
    QFile file(path);
    // setFileTime() needs an open file. ReadWrite does not truncate, so the content stays as it
    // was and the date is the one thing that changes.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds),
                             QFileDevice::FileModificationTime));
}

// Builds what a drag from a file manager or from another browser would carry. Text with a colon
// and no leading slash, such as "layout:file:...", is taken as a finished URL; a plain path goes
// through fileUrlText() first. The caller owns the result, and the tests hold it in a unique_ptr.
QMimeData *urlData(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl(path.contains(QLatin1Char(':')) && !path.startsWith(QLatin1Char('/'))
                             ? path
                             : ThumberModel::fileUrlText(path)));
    data->setUrls(urls);
    return data;
}

// A layout file with one page holding two empty picture boxes.
QString writeLayout(const QString &path)
{
    // The page measures 578 by 805. layoutRowsAndPreviewMadeOnce() relies on these numbers when it
    // expects a preview of 57 by 80.
    AlbumData album(0, 578, 805);
    auto *page = new PageData;
    for (int i = 0; i < 2; ++i) {
        auto *box = new ContainerData;
        // The boxes start at 150 and 400 and are 200 wide, so a gap of 50 lies between them.
        box->left = 150 + 250 * i;
        box->top = 400;
        box->width = 200;
        box->height = 300;
        box->zIndex = i + 1;
        box->image = QStringLiteral(":no-image.png");
        page->appendContainer(box);
    }
    album.pages.append(page);
    // QVERIFY cannot be used here: it expands to a plain return, and this function returns a
    // value. Without the layout file the callers have nothing to test, so the run is aborted.
    if (!AlbumFile::write(path, &album))
        qFatal("cannot write the layout %s", qPrintable(path));
    return path;
}

// Collects the progress texts of every splash screen shown while it lives.
class SplashWatcher : public QObject
{
public:
    // A filter on the application object sees the events of the other objects too, so a splash
    // screen created deep inside importUrls() is found without a pointer to it. The watcher must
    // therefore exist before the import starts.
    SplashWatcher() { qApp->installEventFilter(this); }
    ~SplashWatcher() override { qApp->removeEventFilter(this); }

    // Texts in the order they were sent, with repeats kept, so that a test can compare the whole
    // sequence.
    QStringList messages;
    // Counts Show events of splash screens, not distinct splash objects.
    int shown = 0;

protected:
    // Waits for a splash screen to be shown and then listens to its messages. A text set before
    // the Show event is not recorded.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *splash = qobject_cast<QSplashScreen *>(watched)) {
                ++shown;
                // Passing this as the context object ends the connection when the watcher is
                // destroyed, so a splash screen that outlives it cannot write into a dead list.
                connect(splash, &QSplashScreen::messageChanged, this,
                        [this](const QString &text) { messages << text; });
            }
        }
        // False lets the event travel on to its receiver; true would swallow it and the watched
        // widgets would not work normally.
        return false;
    }
};

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table for the test of the same name, which then runs once per row.
class TestThumberModel : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so the resources are in place for all of them.
    void initTestCase() { BrowsersTest::initResources(); }
    // Runs after each test and each data row, also when a check failed and returned early. The
    // fake window is part of a local variable of the test, so a pointer left installed would
    // dangle into the next test.
    void cleanup() { Gui::setMainWindowForTesting(nullptr); }

    void listModelInterface();
    void sortByName();

    void folderRows();
    void folderUrlPrefixByKind_data();
    void folderUrlPrefixByKind();
    void ownCacheIsPrunedUsersThumbsStay();
    void staleCachedThumbnailIsRebuilt();
    void unreadablePictureGetsRealThumbnailLater();
    void cacheWriteFailureKeepsRow();
    void explorerRowsAndItems();

    void backgroundRows();
    void layoutRowsAndPreviewMadeOnce();

    void importedNames_data();
    void importedNames();
    void progressMessage();
    void importPicturesOnce();
    void importSameNameFromTwoFolders();
    void importWarnsForEachWrongFile();
    void importFailedCopyAddsNoRowReportedOnce();
    void importIgnoredDrops_data();
    void importIgnoredDrops();
    void importOtherKindsStopAtOnce();
    void importBackgroundsOnlyWarns();
    void importLayoutOnPageStripAddsNoRow();
    void importFourWithOneWrongCountsAll();
    void writesNeverFollowLinksOut();
    void keepsTheItemModelContract();
};

void TestThumberModel::listModelInterface()
{
    ThumberModel model;
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        addRow(model, QString::fromLatin1(name));
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.flags(QModelIndex()), Qt::ItemIsDropEnabled); // the root is no item
    // 45 is the sum of Qt's flags for selectable (1), drag enabled (4), drop enabled (8) and
    // enabled (32). The editable flag (2) is missing, which agrees with the invalid EditRole value
    // below.
    QCOMPARE(int(model.flags(model.index(1))), 45);
    QCOMPARE(model.data(model.index(1), Qt::DisplayRole).toString(), QStringLiteral("b.jpg"));
    const QVariant tip = model.data(model.index(1), Qt::ToolTipRole);
    QCOMPARE(tip.metaType(), QMetaType::fromType<QUrl>());
    QCOMPARE(tip.toUrl(), QUrl("file:///g/b.jpg"));
    QCOMPARE(model.data(model.index(1), Qt::DecorationRole).value<QPixmap>().size(), QSize(4, 4));
    QVERIFY(!model.data(model.index(1), Qt::EditRole).isValid());
    QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());
    QCOMPARE(model.mimeTypes(), QStringList{"text/uri-list"});
    QCOMPARE(model.supportedDropActions(), Qt::CopyAction);
    // The indexes are given as row 2, an invalid one, row 0. The result keeps that order and does
    // not sort by row, and the invalid index adds no URL.
    std::unique_ptr<QMimeData> data(model.mimeData({model.index(2), QModelIndex(), model.index(0)}));
    QCOMPARE(data->urls(), (QList<QUrl>{QUrl("file:///g/c.jpg"), QUrl("file:///g/a.jpg")}));
}

void TestThumberModel::sortByName()
{
    ThumberModel model;
    for (const char *name : {"alfa.jpg", "Zeta.jpg", "beta.jpg"})
        addRow(model, QString::fromLatin1(name));
    // A second Zeta.jpg with another URL. The name alone could not show whether equal rows were
    // swapped, but the URLs can.
    model.appendRow(QPixmap(4, 4), QStringLiteral("Zeta.jpg"), QUrl("file:///other/Zeta.jpg"));
    model.sortByName();
    // The order goes by character code, not by alphabet: "Z" is 90 and "a" is 97, so Zeta comes
    // before alfa.
    QCOMPARE(model.names(), (QStringList{"Zeta.jpg", "Zeta.jpg", "alfa.jpg", "beta.jpg"}));
    // Rows move together; equal names keep their order.
    QCOMPARE(model.urls().at(0), QUrl("file:///g/Zeta.jpg"));
    QCOMPARE(model.urls().at(1), QUrl("file:///other/Zeta.jpg"));
    QCOMPARE(model.urls().at(2), QUrl("file:///g/alfa.jpg"));

    // A list of one row has nothing to compare or move and must come through unchanged.
    ThumberModel single;
    addRow(single, "x.jpg");
    single.sortByName();
    QCOMPARE(single.names(), QStringList{"x.jpg"});
}

// Loads a mixed folder into a box of 100 by 80. The text file gives no row, the suffix is matched
// whatever its case, and the rows come out by name although b.JPG was written first.
void TestThumberModel::folderRows()
{
    QTemporaryDir dir;
    BrowsersTest::writePicture(dir.path() + "/b.JPG", QSize(400, 100));
    BrowsersTest::writePicture(dir.path() + "/a.png", QSize(50, 200));
    BrowsersTest::writeText(dir.path() + "/notes.txt", "hello");
    BrowsersTest::writeText(dir.path() + "/c.svg",
                            "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
                            "<rect width='20' height='20' fill='blue'/></svg>");
    ThumberModel model;
    model.Kind = ThumberModel::AlbumPhotos;
    model.loadImageFolder(dir.path(), 100, 80);
    QCOMPARE(model.names(), (QStringList{"a.png", "b.JPG", "c.svg"}));
    QCOMPARE(model.urls().at(0), QUrl(ThumberModel::fileUrlText(dir.path() + "/a.png")));
    QCOMPARE(model.urls().at(1).toString(), ThumberModel::fileUrlText(dir.path() + "/b.JPG"));
    // Pictures are fitted into the box with their proportions kept. 50x200 is limited by its
    // height: 80/200 = 0.4 gives 20x80. 400x100 is limited by its width: 100/400 = 0.25 gives
    // 100x25. The 20x20 drawing is enlarged to 80x80.
    QCOMPARE(model.pixmaps().at(0).size(), QSize(20, 80));
    QCOMPARE(model.pixmaps().at(1).size(), QSize(100, 25));
    QCOMPARE(model.pixmaps().at(2).size(), QSize(80, 80));
    QVERIFY(QFileInfo::exists(dir.path() + "/.thumbs/a.png"));
    // Not emptied first: a second load doubles the rows, and the cached thumbnails serve it.
    model.loadImageFolder(dir.path(), 100, 80);
    QCOMPARE(model.urls().size(), 6);
    QCOMPARE(model.pixmaps().size(), 6);
    // Row 3 is a.png once more, so the second batch stands behind the first and is not mixed into
    // it. Sorted together, the rows would run a, a, b, b and row 3 would be b.JPG with 100x25.
    QCOMPARE(model.pixmaps().at(3).size(), QSize(20, 80));

    // A folder that does not exist gives an empty model, not an error.
    ThumberModel missing;
    missing.loadImageFolder(dir.path() + "/nowhere", 100, 80);
    QCOMPARE(missing.rowCount(), 0);
}

void TestThumberModel::folderUrlPrefixByKind_data()
{
    // The kinds are plain ints in this table, so the expected prefixes are tied to the numbers and
    // not just to the names of the constants. Renumbering the kinds would make these rows fail.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("cliparts") << 0 << "clipart:";
    QTest::newRow("borders") << 1 << "border:";
    QTest::newRow("folder backgrounds") << 5 << "background:";
    QTest::newRow("album photos") << 8 << "";
}

void TestThumberModel::folderUrlPrefixByKind()
{
    QFETCH(int, kind);
    QFETCH(QString, prefix);
    QTemporaryDir dir;
    BrowsersTest::writePicture(dir.path() + "/a.png", QSize(10, 10));
    ThumberModel model;
    // Must come before the load: the prefix is built into the URLs while the rows are made.
    model.Kind = kind;
    model.loadImageFolder(dir.path(), 100, 80);
    QCOMPARE(model.urls().size(), 1);
    // For kind 0 the URL reads "clipart:" followed by the file URL text. Album photos have an
    // empty prefix, so their URL is the plain file URL.
    QCOMPARE(model.urls().first().toString(), prefix + ThumberModel::fileUrlText(dir.path() + "/a.png"));
}

// Two folders with opposite rules: a cache folder the model made itself is kept in step with the
// pictures, while one that was there before the first load is left alone.
void TestThumberModel::ownCacheIsPrunedUsersThumbsStay()
{
    // Our own cache: the thumbnail of a picture that left the folder goes with it.
    QTemporaryDir own;
    BrowsersTest::writePicture(own.path() + "/a.png", QSize(10, 10));
    BrowsersTest::writePicture(own.path() + "/b.png", QSize(10, 10));
    ThumberModel model;
    model.Kind = ThumberModel::AlbumPhotos;
    model.loadImageFolder(own.path(), 100, 80);
    // Shows that the thumbnail existed; without this the check after the second load would prove
    // nothing.
    QVERIFY(QFileInfo::exists(own.path() + "/.thumbs/b.png"));
    QFile::remove(own.path() + "/b.png");
    model.loadImageFolder(own.path(), 100, 80);
    QVERIFY(!QFileInfo::exists(own.path() + "/.thumbs/b.png"));
    QVERIFY(QFileInfo::exists(own.path() + "/.thumbs/a.png"));

    // The user's own ".thumbs" (another program's): nothing in it is removed, replaced or added.
    QTemporaryDir users;
    // The folder is made before the model ever loads this place, which is what makes it the user's
    // and not the model's.
    QDir().mkpath(users.path() + "/.thumbs");
    BrowsersTest::writePicture(users.path() + "/a.png", QSize(300, 300), Qt::blue);
    BrowsersTest::writePicture(users.path() + "/.thumbs/a.png", QSize(7, 7), Qt::red);
    // No picture of this name exists beside it. In the model's own cache such a thumbnail would be
    // removed, as b.png was above.
    BrowsersTest::writePicture(users.path() + "/.thumbs/gone.jpg", QSize(7, 7), Qt::red);
    ThumberModel browse;
    browse.Kind = ThumberModel::AlbumPhotos;
    browse.loadImageFolder(users.path(), 100, 80);
    // 300x300 fitted into 100x80 gives 80x80. Had the existing thumbnail been taken, the size
    // would be 7x7.
    QCOMPARE(browse.pixmaps().first().size(), QSize(80, 80)); // made from the picture, not theirs
    QVERIFY(QFileInfo::exists(users.path() + "/.thumbs/gone.jpg"));
    QCOMPARE(QImage(users.path() + "/.thumbs/a.png").size(), QSize(7, 7));
    // Hidden files are counted as well, so the two files written above are all there is and no
    // extra file was slipped in.
    QCOMPARE(QDir(users.path() + "/.thumbs").entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestThumberModel::staleCachedThumbnailIsRebuilt()
{
    QTemporaryDir dir;
    const QString picture = BrowsersTest::writePicture(dir.path() + "/a.png", QSize(40, 40), Qt::blue);
    // A model of its own for each load, so the second one starts without rows and has to go by
    // what is on the disk.
    ThumberModel first;
    first.Kind = ThumberModel::AlbumPhotos;
    first.loadImageFolder(dir.path(), 100, 80);
    QCOMPARE(first.pixmaps().first().toImage().pixelColor(1, 1), QColor(Qt::blue));
    // The picture is replaced after its thumbnail was cached.
    makeOlder(dir.path() + "/.thumbs/a.png", 120);
    // The thumbnail now dates from 120 seconds ago and the picture from this moment. Without that
    // distance both would be written almost at once, and a comparison of dates might not tell
    // which is newer.
    BrowsersTest::writePicture(picture, QSize(40, 40), Qt::green);
    ThumberModel second;
    second.Kind = ThumberModel::AlbumPhotos;
    second.loadImageFolder(dir.path(), 100, 80);
    QCOMPARE(second.pixmaps().first().toImage().pixelColor(1, 1), QColor(Qt::green));
    // The file in the cache is renewed too, not just the pixmap in the row; otherwise each later
    // load would have to make it again.
    QCOMPARE(QImage(dir.path() + "/.thumbs/a.png").pixelColor(1, 1), QColor(Qt::green));
}

// A file that cannot be read as a picture still gets a row, with a placeholder. The placeholder
// must not reach the cache, or it would go on being shown once the picture is complete.
void TestThumberModel::unreadablePictureGetsRealThumbnailLater()
{
    QTemporaryDir dir;
    const QString picture = BrowsersTest::writeText(dir.path() + "/a.jpg", "half a file");
    ThumberModel first;
    first.Kind = ThumberModel::AlbumPhotos;
    first.loadImageFolder(dir.path(), 100, 80);
    QCOMPARE(first.names(), QStringList{"a.jpg"});
    QCOMPARE(first.pixmaps().first().size(), QSize(80, 80)); // the placeholder
    // The size check above cannot see this: a stored placeholder would look the same in this load
    // and do its harm in the next.
    QVERIFY(!QFileInfo::exists(dir.path() + "/.thumbs/a.jpg"));
    QFile::remove(picture);
    BrowsersTest::writePicture(picture, QSize(200, 50), Qt::red);
    ThumberModel second;
    second.Kind = ThumberModel::AlbumPhotos;
    second.loadImageFolder(dir.path(), 100, 80);
    // 200x50 in a box of 100x80 is halved to 100x25. A square size here would mean the placeholder
    // came back.
    QCOMPARE(second.pixmaps().first().size(), QSize(100, 25));
}

void TestThumberModel::cacheWriteFailureKeepsRow()
{
    QTemporaryDir dir;
    BrowsersTest::writePicture(dir.path() + "/a.png", QSize(40, 40));
    ThumberModel model;
    model.Kind = ThumberModel::AlbumPhotos;
    model.loadImageFolder(dir.path(), 100, 80); // makes our cache folder
    // The file has to go first, because a folder cannot be made under a name that a file still
    // holds.
    QFile::remove(dir.path() + "/.thumbs/a.png");
    QVERIFY(QDir().mkpath(dir.path() + "/.thumbs/a.png")); // a folder where the file should go
    ThumberModel again;
    again.Kind = ThumberModel::AlbumPhotos;
    again.loadImageFolder(dir.path(), 100, 80);
    QCOMPARE(again.names(), QStringList{"a.png"});
    // The thumbnail is made in memory, 40x40 enlarged to 80x80, so a cache that cannot be written
    // costs speed but no row.
    QCOMPARE(again.pixmaps().first().size(), QSize(80, 80));
    QVERIFY(QFileInfo(dir.path() + "/.thumbs/a.png").isDir());
    // No temporary file is left behind by the failed write.
    QCOMPARE(QDir(dir.path() + "/.thumbs").entryList(QDir::Files).size(), 0);
}

// For the explorer kind the load does two things: it adds rows with a placeholder, and it puts one
// item per picture into the main window's explorer scene.
void TestThumberModel::explorerRowsAndItems()
{
    QTemporaryDir pictures;
    BrowsersTest::writePicture(pictures.path() + "/b.png", QSize(10, 10));
    BrowsersTest::writePicture(pictures.path() + "/a.jpg", QSize(10, 10));
    BrowsersTest::Window window;
    // Has to happen before the load, since the model finds the scene through the installed window.
    Gui::setMainWindowForTesting(&window.fake);
    ThumberModel model;
    model.Kind = ThumberModel::Explorer;
    model.loadImageFolder(pictures.path(), 133, 100);
    QCOMPARE(model.names(), (QStringList{"a.jpg", "b.png"}));
    QCOMPARE(model.urls().at(1).toString(), ThumberModel::fileUrlText(pictures.path() + "/b.png"));
    // 128x128 is larger than the height of 100 asked for: the explorer's rows do not fit the
    // placeholder into the box as the other folder loads do.
    QCOMPARE(model.pixmaps().first().size(), QSize(128, 128)); // the placeholder, unscaled
    QVERIFY(!QFileInfo::exists(pictures.path() + "/.thumbs")); // no cache for the explorer
    const QList<Gui::SceneItem *> items = window.explorerScene->sceneItems();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0)->reference(), pictures.path() + "/a.jpg");
    QCOMPARE(items.at(0)->caption(), QStringLiteral("a.jpg"));
    QCOMPARE(items.at(0)->captionColor, QColor(QStringLiteral("#A0CC3A")));
    QVERIFY(!items.at(0)->blackCaptionWhenSelected);
    QCOMPARE(items.at(0)->captionOffset(), 4);
    QCOMPARE(items.at(0)->selectionMode(), 0);
    QCOMPARE(items.at(1)->pos(), QPointF(193, 30));

    // With no main window the rows are still made, but there is no scene to fill. The old scene
    // therefore keeps its two items and does not grow to four.
    Gui::setMainWindowForTesting(nullptr);
    ThumberModel alone;
    alone.Kind = ThumberModel::Explorer;
    alone.loadImageFolder(pictures.path(), 133, 100);
    QCOMPARE(alone.rowCount(), 2);
    QCOMPARE(window.explorerScene->sceneItems().size(), 2);
}

void TestThumberModel::backgroundRows()
{
    BrowsersTest::Window window;
    Gui::setMainWindowForTesting(&window.fake);
    const QString folder = window.albumFolder() + "/backgrounds";
    QDir().mkpath(folder);
    BrowsersTest::writePicture(folder + "/bg1.jpg", QSize(400, 200));
    BrowsersTest::writePicture(folder + "/bg2.PNG", QSize(100, 300));
    BrowsersTest::writeText(folder + "/notes.txt", "x");
    BrowsersTest::writeText(folder + "/broken.gif", "x");
    BrowsersTest::writePicture(window.dir.path() + "/outside.png", QSize(10, 10));
    // Just the list of names is set here. The folder they are looked up in is the one of the main
    // window's album, which is why the fake window is needed.
    AlbumData names;
    // Of six names two give rows. The others are not a picture, missing, a path leading out of the
    // folder, and unreadable; broken.gif gets no placeholder row here, unlike in
    // loadImageFolder().
    names.backgrounds = QStringList{"bg1.jpg", "notes.txt", "missing.png", "../outside.png",
                                    "broken.gif", "bg2.PNG"};
    ThumberModel model;
    model.Kind = ThumberModel::AlbumBackgrounds;
    QSignalSpy changed(&model, &ThumberModel::layoutChanged);
    model.loadBackgrounds(&names);
    QCOMPARE(model.names(), (QStringList{"bg1.jpg", "bg2.PNG"}));
    QCOMPARE(model.urls().at(0).toString(),
             QStringLiteral("background:") + ThumberModel::fileUrlText(folder + "/bg1.jpg"));
    QCOMPARE(model.pixmaps().at(0).size(), QSize(100, 50));
    // Backgrounds are fitted into 100 by 100: 100x300 shrinks to a third, 33x100, and 400x200 to a
    // quarter, 100x50.
    QCOMPARE(model.pixmaps().at(1).size(), QSize(33, 100));
    // One signal for the whole list, not one per row, so views lay themselves out once.
    QCOMPARE(changed.size(), 1);
}

void TestThumberModel::layoutRowsAndPreviewMadeOnce()
{
    BrowsersTest::Window window;
    QTemporaryDir dir;
    const QString layout = writeLayout(dir.path() + "/x.pmp");
    BrowsersTest::writeText(dir.path() + "/bad.pmp", "not a layout");
    BrowsersTest::writeText(dir.path() + "/y.txt", "ignored");
    ThumberModel model;
    model.Kind = ThumberModel::Layouts;
    // This row must be gone after the load: loadLayouts() replaces the rows, while
    // loadImageFolder() adds to them.
    addRow(model, "old row");
    model.loadLayouts(dir.path(), 100, 80, &window.fake);
    QCOMPARE(model.names(), (QStringList{"bad.pmp", "x.pmp"}));
    QCOMPARE(model.urls().at(1).toString(), QStringLiteral("layout:") + ThumberModel::fileUrlText(layout));
    QVERIFY(model.pixmaps().at(0).isNull()); // an unreadable layout has no preview...
    QVERIFY(!QFileInfo::exists(dir.path() + "/bad.pmp.jpg")); // ...and none is stored
    // The page of 578x805 is limited by the height of 80: 578 * 80 / 805 = 57.4, cut to 57.
    QCOMPARE(model.pixmaps().at(1).size(), QSize(57, 80));
    const QString preview = dir.path() + "/x.pmp.jpg";
    QCOMPARE(Gui::LayoutPreview::previewPath(layout), preview);
    QCOMPARE(QImage(preview).size(), QSize(57, 80));

    // The stored preview is what the next load shows: nothing is rendered again.
    BrowsersTest::writePicture(preview, QSize(30, 40), Qt::red);
    // The red picture was written after the layout, so it counts as up to date. A preview older
    // than its layout is made again, as writesNeverFollowLinksOut() shows.
    model.loadLayouts(dir.path(), 100, 80, &window.fake);
    QCOMPARE(model.urls().size(), 2);
    // 30x40 would become 60x80 if it were fitted into the box; a stored preview is shown in the
    // size it has.
    QCOMPARE(model.pixmaps().at(1).size(), QSize(30, 40));
}

void TestThumberModel::importedNames_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("pattern");
    // The name is built from the file name without its last three characters, a dash, five hex
    // digits of the digest, a dot and the suffix. So "a.jpg" leaves "a." in front, dot included.
    QTest::newRow("jpg") << "/x/a.jpg" << "^a\\.-[0-9a-f]{5}\\.jpg$";
    // Three characters are cut whatever the length of the suffix: "foto.jpeg" leaves "foto.j".
    // Existing albums may refer to copies by such names, so the odd stem is checked exactly.
    QTest::newRow("jpeg keeps a letter") << "/x/foto.jpeg" << "^foto\\.j-[0-9a-f]{5}\\.jpeg$";
    QTest::newRow("suffix case kept") << "/x/x.TIFF" << "^x\\.T-[0-9a-f]{5}\\.TIFF$";
    QTest::newRow("upper jpg") << "/x/a.JPG" << "^a\\.-[0-9a-f]{5}\\.JPG$";
    // MD4("a") = bde52cb3... (RFC 1320): the digest is of the whole source path.
    QTest::newRow("digest") << "a" << "^-bde52\\.a$";
}

void TestThumberModel::importedNames()
{
    QFETCH(QString, source);
    QFETCH(QString, pattern);
    const QString name = ThumberModel::importedFileName(source);
    QVERIFY2(QRegularExpression(pattern).match(name).hasMatch(), qPrintable(name));
    // The folder is part of what is digested, so equal file names from different folders get
    // different copies.
    QVERIFY(ThumberModel::importedFileName("/y/a.jpg") != ThumberModel::importedFileName("/x/a.jpg"));
}

// Pins the text to the character: three line breaks, then two lines indented by 51 blanks. The
// second one shows the file name without its folder.
void TestThumberModel::progressMessage()
{
    const QString blanks(51, QLatin1Char(' '));
    QCOMPARE(ThumberModel::importProgressMessage(2, 3, "/photos/b.jpg"),
             "\n\n\n" + blanks + "Imagen 2 de 3 ...\n" + blanks + "b.jpg");
}

void TestThumberModel::importPicturesOnce()
{
    BrowsersTest::Window window;
    Gui::setMainWindowForTesting(&window.fake);
    const QString source = window.dir.path() + "/source";
    QDir().mkpath(source);
    const QStringList pictures{BrowsersTest::writePicture(source + "/c.png", QSize(400, 400)),
                               BrowsersTest::writePicture(source + "/a.jpg", QSize(400, 100)),
                               BrowsersTest::writePicture(source + "/b.gif", QSize(40, 40))};
    ThumberModel &model = *window.photosModel;
    std::unique_ptr<QMimeData> data(urlData(pictures));
    // The return value is the number of rows added, not the number of URLs dropped.
    QCOMPARE(model.importUrls(data.get(), Qt::CopyAction), 3);
    const QString galleries = window.albumFolder() + "/galleries";
    // The rows keep the order of the drop and show the names of the sources; an import does not
    // sort.
    QCOMPARE(model.names(), (QStringList{"c.png", "a.jpg", "b.gif"}));
    // The URL points to the copy inside the album, so the row does not depend on the source file
    // any more.
    QCOMPARE(model.urls().at(1).toString(),
             ThumberModel::fileUrlText(galleries + "/" + ThumberModel::importedFileName(pictures.at(1))));
    QCOMPARE(model.pixmaps().at(1).size(), QSize(100, 25));
    QCOMPARE(QDir(galleries).entryList(QDir::Files).size(), 3);
    QVERIFY(window.warnings.isEmpty());

    // The same pictures again: the copies are there, no row is added, the copies stay as they are.
    const QString copy = galleries + "/" + ThumberModel::importedFileName(pictures.at(0));
    // Taken before the second import, to prove that the copy was not written again even with equal
    // content.
    const QDateTime copied = QFileInfo(copy).lastModified();
    // The source changes but its path does not, so it leads to the same copy name. The copy
    // already there wins: it stays 400x400 and the new 10x10 picture is not taken over.
    BrowsersTest::writePicture(pictures.at(0), QSize(10, 10), Qt::red);
    QCOMPARE(model.importUrls(data.get(), Qt::CopyAction), 0);
    QCOMPARE(model.urls().size(), 3);
    QCOMPARE(QImage(copy).size(), QSize(400, 400));
    QCOMPARE(QFileInfo(copy).lastModified(), copied);
    QVERIFY(window.warnings.isEmpty());
}

void TestThumberModel::importSameNameFromTwoFolders()
{
    BrowsersTest::Window window;
    Gui::setMainWindowForTesting(&window.fake);
    QDir().mkpath(window.dir.path() + "/one");
    QDir().mkpath(window.dir.path() + "/two");
    const QString first = BrowsersTest::writePicture(window.dir.path() + "/one/p.png", QSize(10, 10));
    const QString second = BrowsersTest::writePicture(window.dir.path() + "/two/p.png", QSize(10, 10));
    std::unique_ptr<QMimeData> data(urlData({first, second}));
    QCOMPARE(window.photosModel->importUrls(data.get(), Qt::CopyAction), 2);
    // Both rows show the same name; they differ in their URLs, since the copies have different
    // digests in their names.
    QCOMPARE(window.photosModel->names(), (QStringList{"p.png", "p.png"}));
    QCOMPARE(QDir(window.albumFolder() + "/galleries").entryList(QDir::Files).size(), 2);
}

void TestThumberModel::importWarnsForEachWrongFile()
{
    BrowsersTest::Window window;
    Gui::setMainWindowForTesting(&window.fake);
    const QString d = window.dir.path();
    const QStringList drop{BrowsersTest::writePicture(d + "/1.png", QSize(10, 10)),
                           BrowsersTest::writeText(d + "/2.txt", "text"),
                           BrowsersTest::writePicture(d + "/3.bmp", QSize(10, 10)),
                           BrowsersTest::writePicture(d + "/4.tif", QSize(10, 10)),
                           BrowsersTest::writeText(d + "/5.jpg", "unreadable, passed over silently"),
                           "layout:" + ThumberModel::fileUrlText(d + "/6.pmp")};
    std::unique_ptr<QMimeData> data(urlData(drop));
    QSignalSpy changed(window.photosModel, &ThumberModel::layoutChanged);
    QCOMPARE(window.photosModel->importUrls(data.get(), Qt::CopyAction), 3);
    QCOMPARE(window.photosModel->names(), (QStringList{"1.png", "3.bmp", "4.tif"}));
    // The two warnings belong to the text file and to the layout URL, neither of which is a
    // picture to this model. Each wrong file is reported by itself, and the import goes on with
    // the rest.
    QCOMPARE(window.warnings, (QStringList{"Incorrect image / The image is not correct.",
                                           "Incorrect image / The image is not correct."}));
    QCOMPARE(changed.size(), 1);
}

void TestThumberModel::importFailedCopyAddsNoRowReportedOnce()
{
    BrowsersTest::Window window;
    Gui::setMainWindowForTesting(&window.fake);
    // A file stands where the "galleries" folder should be.
    BrowsersTest::writeText(window.albumFolder() + "/galleries", "in the way");
    const QStringList drop{BrowsersTest::writePicture(window.dir.path() + "/a.png", QSize(10, 10)),
                           BrowsersTest::writePicture(window.dir.path() + "/b.png", QSize(10, 10))};
    std::unique_ptr<QMimeData> data(urlData(drop));
    QCOMPARE(window.photosModel->importUrls(data.get(), Qt::CopyAction), 0);
    QCOMPARE(window.photosModel->rowCount(), 0);
    // Failed copies are collected into one message that names them all, in contrast to wrong
    // files, which are reported one by one.
    QCOMPARE(window.warnings.size(), 1);
    QVERIFY(window.warnings.first().contains("a.png"));
    QVERIFY(window.warnings.first().contains("b.png"));
    QVERIFY(QFileInfo(window.albumFolder() + "/galleries").isFile());

    // An album without a folder copies nothing anywhere (not into "/galleries") and says so once.
    window.warnings.clear();
    // The window and its sequence stay; just the path is empty. Joined with "/galleries" it would
    // point to the root of the file system.
    window.sequence->album()->albumFolder.clear();
    QCOMPARE(window.photosModel->importUrls(data.get(), Qt::CopyAction), 0);
    QCOMPARE(window.photosModel->rowCount(), 0);
    QCOMPARE(window.warnings.size(), 1);
}

void TestThumberModel::importIgnoredDrops_data()
{
    // Each row breaks one of two conditions, an open album and a copy action, while the other one
    // holds.
    QTest::addColumn<bool>("album");
    QTest::addColumn<int>("action");
    QTest::newRow("no open album") << false << int(Qt::CopyAction);
    QTest::newRow("move action") << true << int(Qt::MoveAction);
}

void TestThumberModel::importIgnoredDrops()
{
    QFETCH(bool, album);
    QFETCH(int, action);
    BrowsersTest::Window window;
    // A main window without a sequence is how the model sees that no album is open.
    if (!album)
        window.fake.sequence = nullptr;
    Gui::setMainWindowForTesting(&window.fake);
    std::unique_ptr<QMimeData> data(
        urlData({BrowsersTest::writePicture(window.dir.path() + "/a.png", QSize(10, 10))}));
    QSignalSpy changed(window.photosModel, &ThumberModel::layoutChanged);
    QCOMPARE(window.photosModel->importUrls(data.get(), Qt::DropAction(action)), 0);
    QCOMPARE(window.photosModel->rowCount(), 0);
    // No signal either: an ignored drop ends before the point where an import announces its
    // changes.
    QCOMPARE(changed.size(), 0);
    QVERIFY(!QFileInfo::exists(window.albumFolder() + "/galleries"));
}

void TestThumberModel::importOtherKindsStopAtOnce()
{
    BrowsersTest::Window window;
    Gui::setMainWindowForTesting(&window.fake);
    ThumberModel strip;
    strip.Kind = ThumberModel::PageStrip;
    const QString layout = writeLayout(window.dir.path() + "/l.pmp");
    // The order matters: the picture comes first and ends the import for a page strip, so the
    // valid layout behind it is not handled.
    std::unique_ptr<QMimeData> data(
        urlData({BrowsersTest::writePicture(window.dir.path() + "/a.png", QSize(10, 10)),
                 "layout:" + ThumberModel::fileUrlText(layout)}));
    QSignalSpy changed(&strip, &ThumberModel::layoutChanged);
    QCOMPARE(strip.importUrls(data.get(), Qt::CopyAction), 0);
    // The layout on its own would give one signal, as importLayoutOnPageStripAddsNoRow() shows, so
    // 0 proves that the import stopped at the picture.
    QCOMPARE(changed.size(), 0);
    QVERIFY(!QFileInfo::exists(window.albumFolder() + "/galleries"));
}

void TestThumberModel::importBackgroundsOnlyWarns()
{
    BrowsersTest::Window window;
    Gui::setMainWindowForTesting(&window.fake);
    ThumberModel backgrounds;
    backgrounds.Kind = ThumberModel::AlbumBackgrounds;
    std::unique_ptr<QMimeData> data(
        urlData({BrowsersTest::writePicture(window.dir.path() + "/a.png", QSize(10, 10)),
                 BrowsersTest::writeText(window.dir.path() + "/b.txt", "x")}));
    QCOMPARE(backgrounds.importUrls(data.get(), Qt::CopyAction), 0);
    QCOMPARE(backgrounds.rowCount(), 0);
    // Two files but one warning: this kind takes no imports at all, so it does not judge the files
    // one by one.
    QCOMPARE(window.warnings.size(), 1);
    QVERIFY(!QFileInfo::exists(window.albumFolder() + "/galleries"));
}

void TestThumberModel::importLayoutOnPageStripAddsNoRow()
{
    BrowsersTest::Window window;
    Gui::setMainWindowForTesting(&window.fake);
    ThumberModel strip;
    strip.Kind = ThumberModel::PageStrip;
    addRow(strip, "1");
    const QString layout = writeLayout(window.dir.path() + "/l.pmp");
    std::unique_ptr<QMimeData> data(urlData({"layout:" + ThumberModel::fileUrlText(layout),
                                             "layout:" + ThumberModel::fileUrlText(window.dir.path() + "/missing.pmp")}));
    QSignalSpy changed(&strip, &ThumberModel::layoutChanged);
    QCOMPARE(strip.importUrls(data.get(), Qt::CopyAction), 0);
    QCOMPARE(strip.names(), QStringList{"1"});
    // The signal is sent once for the drop although no row was added and the second layout does
    // not exist.
    QCOMPARE(changed.size(), 1);
    // The return value tells whether a preview could be had: true for the readable layout, false
    // for the missing one.
    QVERIFY(Gui::LayoutPreview::buildOnce(layout, &window.fake));
    QVERIFY(!Gui::LayoutPreview::buildOnce(window.dir.path() + "/missing.pmp", &window.fake));
}

void TestThumberModel::importFourWithOneWrongCountsAll()
{
    BrowsersTest::Window window;
    Gui::setMainWindowForTesting(&window.fake);
    const QString d = window.dir.path();
    const QStringList drop{BrowsersTest::writePicture(d + "/a.JPG", QSize(40, 30)),
                           BrowsersTest::writeText(d + "/notes.doc", "text"),
                           BrowsersTest::writePicture(d + "/b.png", QSize(40, 30)),
                           BrowsersTest::writePicture(d + "/c.bmp", QSize(40, 30))};
    std::unique_ptr<QMimeData> data(urlData(drop));
    // Must be alive before importUrls() is called, because the splash screen is shown inside it.
    SplashWatcher watcher;
    QCOMPARE(window.photosModel->importUrls(data.get(), Qt::CopyAction), 3);
    QCOMPARE(window.warnings, QStringList{"Incorrect image / The image is not correct."});
    QCOMPARE(window.photosModel->names(), (QStringList{"a.JPG", "b.png", "c.bmp"}));
    QCOMPARE(watcher.shown, 1);
    QStringList expected;
    // The wrong file is in the list as well: the progress counts the dropped files, so the second
    // text is "Imagen 2 de 4" with notes.doc, though just three rows result.
    const QStringList files{"a.JPG", "notes.doc", "b.png", "c.bmp"};
    // The message counts from 1 and the list from 0, hence n - 1.
    for (int n = 1; n <= 4; ++n)
        expected << ThumberModel::importProgressMessage(n, 4, files.at(n - 1));
    QCOMPARE(watcher.messages, expected);
    QVERIFY(watcher.messages.first().startsWith("\n\n\n" + QString(51, ' ') + "Imagen 1 de 4 ...\n"));
    // The suffix keeps its case in the copy's name.
    const QString copy = ThumberModel::importedFileName(drop.first());
    QVERIFY2(QRegularExpression("^a\\.-[0-9a-f]{5}\\.JPG$").match(copy).hasMatch(), qPrintable(copy));
    QVERIFY(QFileInfo(window.albumFolder() + "/galleries/" + copy).isFile());
    QCOMPARE(QDir(window.albumFolder() + "/galleries").entryList(QDir::Files).size(), 3);
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// the definition. The two test bodies that follow may stand below this point because the class
// already declares them.
QTEST_MAIN(TestThumberModel)
#include "tst_thumbermodel.moc"

// A gallery folder or a cache file replaced by a link must not make the import or the caches
// write where the link leads.
void TestThumberModel::writesNeverFollowLinksOut()
{
    BrowsersTest::Window window;
    Gui::setMainWindowForTesting(&window.fake);
    QTemporaryDir outside;
    // This file lies outside the album and the caches. Every link below leads to it or to its
    // folder, so any write that follows a link would show here.
    const QString victim = BrowsersTest::writePicture(outside.path() + "/victim.jpg", QSize(7, 7), Qt::red);
    const QByteArray victimBytes = [&] {
        QFile f(victim);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Hidden entries are listed too, so a temporary file left in the folder would be noticed.
    const auto outsideEntries = [&] {
        return QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    // Compares the bytes, not the date, and also fails when the file can no longer be opened.
    const auto victimUnchanged = [&] {
        QFile f(victim);
        return f.open(QIODevice::ReadOnly) && f.readAll() == victimBytes;
    };

    // the import
    QDir(window.albumFolder() + "/galleries").removeRecursively();
    // A link cannot be made where something of that name exists, so the folder is removed first.
    QVERIFY(QFile::link(outside.path(), window.albumFolder() + "/galleries"));
    const QString picture = BrowsersTest::writePicture(window.dir.path() + "/a.png", QSize(10, 10));
    std::unique_ptr<QMimeData> data(urlData({picture}));
    // A linked gallery folder is refused as a whole and the picture is not copied. The linked
    // files below are treated differently: the link is replaced and the write succeeds.
    QCOMPARE(window.photosModel->importUrls(data.get(), Qt::CopyAction), 0);
    QCOMPARE(outsideEntries(), QStringList{"victim.jpg"});

    // a thumbnail whose cache file is a link
    QTemporaryDir cache;
    const QString thumb = cache.path() + "/t.jpg";
    QVERIFY(QFile::link(victim, thumb));
    QVERIFY(Gui::Thumbnailer::writeCached(thumb, QImage(picture)));
    // The link itself gave way to a regular file; writing through it would have left the link in
    // place and changed the victim.
    QVERIFY(!QFileInfo(thumb).isSymLink());
    QVERIFY(victimUnchanged());

    // a layout preview whose file is a link
    QTemporaryDir layouts;
    const QString layout = writeLayout(layouts.path() + "/x.pmp");
    QVERIFY(QFile::link(victim, Gui::LayoutPreview::previewPath(layout)));
    // The helper negates its argument, so -10 sets a date ten seconds ahead. Otherwise the linked
    // picture could pass as a current preview and nothing would be written.
    makeOlder(layout, -10); // newer than the preview: it is made again
    QVERIFY(!Gui::LayoutPreview::preview(layout, &window.fake).isNull());
    QVERIFY(!QFileInfo(Gui::LayoutPreview::previewPath(layout)).isSymLink());
    QVERIFY(victimUnchanged());
    QCOMPARE(outsideEntries(), QStringList{"victim.jpg"});
}

// Fault: the rows were public lists that loads, imports and the trash changed behind the views'
// backs. Every change now goes through the model and is announced.
void TestThumberModel::keepsTheItemModelContract()
{
    BrowsersTest::Window window;
    Gui::setMainWindowForTesting(&window.fake);
    ThumberModel &model = *window.photosModel;
    // The tester listens to the model's signals and checks its state around them, so it is
    // attached before the first change. In this mode it reports a broken rule as a failure of the
    // test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &ThumberModel::rowsInserted);
    QSignalSpy removed(&model, &ThumberModel::rowsRemoved);
    QSignalSpy reset(&model, &ThumberModel::modelReset);

    const QString folder = window.dir.path() + "/pictures";
    QDir().mkpath(folder);
    for (const char *name : {"c.png", "a.png", "b.png"})
        BrowsersTest::writePicture(folder + "/" + QString::fromLatin1(name), QSize(40, 30));
    model.loadImageFolder(folder, 100, 80);
    QCOMPARE(inserted.size(), 1); // one insertion for the folder
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.rowCount(model.index(0)), 0); // a list: rows have no children

    // A persistent index is updated by the model, not by the view. If sortByName() moved rows
    // without doing so, this one would still say row 0 and point to 0.png.
    QPersistentModelIndex kept(model.index(0)); // a.png
    model.appendRow(QPixmap(4, 4), "0.png", QUrl("file:///g/0.png"));
    model.sortByName();
    QCOMPARE(model.names(), (QStringList{"0.png", "a.png", "b.png", "c.png"}));
    QCOMPARE(kept.row(), 1); // it followed its row

    std::unique_ptr<QMimeData> data(urlData({BrowsersTest::writePicture(window.dir.path() + "/d.png", QSize(10, 10))}));
    QCOMPARE(model.importUrls(data.get(), Qt::CopyAction), 1);
    // Three insertions so far: the folder, the appended row and the import. Sorting adds none, as
    // it moves rows and does not insert them.
    QCOMPARE(inserted.size(), 3);

    // Takes out rows 1 and 2, a.png and b.png, in one step with one signal. The imported d.png had
    // gone to the end.
    QVERIFY(model.removeRows(1, 2));
    QCOMPARE(removed.size(), 1);
    QCOMPARE(model.names(), (QStringList{"0.png", "c.png", "d.png"}));
    // Rows 2 to 6 are asked for but there are three rows. Such a range is refused with false and
    // not cut down to the rows that exist.
    QVERIFY(!model.removeRows(2, 5));

    model.clear();
    QCOMPARE(reset.size(), 1);
    QCOMPARE(model.rowCount(), 0);

    ThumberModel layouts;
    QAbstractItemModelTester layoutTester(&layouts, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTemporaryDir layoutDir;
    writeLayout(layoutDir.path() + "/x.pmp");
    layouts.loadLayouts(layoutDir.path(), 100, 80, &window.fake);
    // The second load replaces the row of the first, so one row remains, and the tester follows
    // how that change is announced.
    layouts.loadLayouts(layoutDir.path(), 100, 80, &window.fake);
    QCOMPARE(layouts.rowCount(), 1);

    ThumberModel backgrounds;
    QAbstractItemModelTester backgroundTester(&backgrounds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy backgroundReset(&backgrounds, &ThumberModel::modelReset);
    QDir().mkpath(window.albumFolder() + "/backgrounds");
    BrowsersTest::writePicture(window.albumFolder() + "/backgrounds/bg.jpg", QSize(40, 20));
    AlbumData album;
    album.backgrounds = QStringList{"bg.jpg"};
    backgrounds.loadBackgrounds(&album);
    // loadBackgrounds() announces the exchange of its rows as a single reset, even when the model
    // was empty before.
    QCOMPARE(backgroundReset.size(), 1);
    QCOMPARE(backgrounds.rowCount(), 1);
}
