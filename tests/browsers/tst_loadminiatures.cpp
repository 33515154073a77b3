/*
 * Runs the LoadMiniatures thread on temporary folders and checks which pictures reach the owner's
 * thread, in what order and size, and what is left in the thumbnail cache. A typical test writes
 * pictures, builds a worker from a model, a folder and a cache base, and hands it to Run, which
 * starts it, waits for its end and only then lets the queued signals through. The collected
 * results are therefore complete only after go has returned. The stop tests cover the other
 * ending, in which signalFinished must not arrive. Tests that write to disk each use their own
 * QTemporaryDir, so no cached thumbnail passes from one test to another.
 */
#include <loadminiatures.h>
#include <thumbermodel.h>

#include "testsupport.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

using Gui::LoadMiniatures;
using Gui::ThumberModel;

namespace {

// The fields follow the argument order of signalImageLoaded, because connectTo fills them by
// position.
struct Delivery
{
    QString url;
    QImage image;
    QString fileName;
    QString folder;
};

// Runs a worker to its end and collects what reached the owner's thread.
struct Run
{
    QList<Delivery> delivered;
    int finished = 0;

    // The worker object is also the context of both connections, so the lambdas run in the thread
    // that object lives in, which is the test's, and not in the thread it starts. They capture
    // this: a Run must not be copied or moved after connecting, and no events may be processed for
    // the worker once the Run is gone.
    void connectTo(LoadMiniatures &worker)
    {
        QObject::connect(&worker, &LoadMiniatures::signalImageLoaded, &worker,
                         [this](const QString &url, const QImage &image, const QString &name,
                                const QString &folder) { delivered.append({url, image, name, folder}); });
        QObject::connect(&worker, &LoadMiniatures::signalFinished, &worker, [this] { ++finished; });
    }

    void go(LoadMiniatures &worker)
    {
        connectTo(worker);
        worker.start();
        // Waiting blocks the test's thread without running its event loop, so whatever the worker
        // emits stays queued meanwhile. The limit is 60 seconds.
        QVERIFY(worker.wait(60000));
        // Delivers the queued signals; without this call both the list and the counter would still
        // be empty.
        QCoreApplication::processEvents();
    }

    QStringList names() const
    {
        QStringList list;
        for (const Delivery &d : delivered)
            list << d.fileName;
        return list;
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared here. A slot whose name ends in
// _data is not a test itself but supplies the rows for the slot of the same name without the
// ending.
class TestLoadMiniatures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { BrowsersTest::initResources(); }

    void listsPicturesInNameOrder();
    void decodesOnAllCoresButOne();
    void cacheFolderIsDigestOfPathText_data();
    void cacheFolderIsDigestOfPathText();
    void writesCacheAndReadsItBack();
    void kindIsTakenAtConstruction();
    void stopBeforeStartEmitsNothing();
    void stopMidRunEmitsNothingMore();
    void editedPictureGetsNewThumbnail();
    void unreadablePictureIsNotCachedAsPlaceholder();
    void largePicturesStayWithinBounds_data();
    void largePicturesStayWithinBounds();
    void emptyFolderOnlyFinishes();
    void uncreatableCacheStillDelivers();
};

// Four of the seven entries must arrive. The folder named sub.jpg, the .jpe file and the dot file
// must be left out, while upper and mixed case extensions count.
void TestLoadMiniatures::listsPicturesInNameOrder()
{
    QTemporaryDir dir;
    // The pictures lie one level below the cache base, so the cache is not written into the listed
    // folder.
    const QString folder = dir.path() + "/photos";
    QDir().mkpath(folder + "/sub.jpg");
    BrowsersTest::writePicture(folder + "/c.tiff", QSize(20, 10));
    BrowsersTest::writePicture(folder + "/a.JPG", QSize(20, 10));
    BrowsersTest::writePicture(folder + "/b.Jpeg", QSize(20, 10));
    BrowsersTest::writePicture(folder + "/d.jpe", QSize(20, 10), Qt::red);
    BrowsersTest::writePicture(folder + "/.e.png", QSize(20, 10));
    BrowsersTest::writeText(folder + "/f.svg",
                            "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
                            "<rect width='40' height='20' fill='red'/></svg>");
    ThumberModel model;
    model.Kind = ThumberModel::Explorer;
    LoadMiniatures worker(nullptr, &model, folder, dir.path(), 133, 100);
    Run run;
    run.go(worker);
    QCOMPARE(run.names(), (QStringList{"a.JPG", "b.Jpeg", "c.tiff", "f.svg"}));
    QCOMPARE(run.delivered.first().url, ThumberModel::fileUrlText(folder + "/a.JPG"));
    QCOMPARE(run.delivered.first().folder, folder);
    // 40x20 at full height would be 200 wide, more than 133, so the width decides: 133 * 20 / 40 =
    // 66.5, cut to 66.
    QCOMPARE(run.delivered.at(3).image.size(), QSize(133, 66)); // the SVG is drawn at thumbnail size
    QCOMPARE(run.finished, 1);
}

void TestLoadMiniatures::decodesOnAllCoresButOne()
{
    ThumberModel model;
    LoadMiniatures worker(nullptr, &model, QString(), QString(), 133, 100);
    // With 8 cores this is 7. With a single core the subtraction gives 0, and the lower limit of 1
    // keeps one decoder. The worker is not started, so empty paths will do.
    QCOMPARE(worker.decodeThreads(), std::max(1, QThread::idealThreadCount() - 1));
}

void TestLoadMiniatures::cacheFolderIsDigestOfPathText_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("digest");
    // The digests are written out, not computed, so a change in how the path text is hashed fails
    // here; it would also leave existing cache folders unused.
    QTest::newRow("plain") << "/photos/2024" << "336b4805f19cbeed924daf14899255ff";
    // A letter outside ASCII fixes the encoding the text has when it is digested.
    QTest::newRow("utf-8") << QStringLiteral("/fotos/año") << "4ffc65640711f3b134eff82cb27fbb33";
}

void TestLoadMiniatures::cacheFolderIsDigestOfPathText()
{
    QFETCH(QString, folder);
    QFETCH(QString, digest);
    QCOMPARE(LoadMiniatures::cacheFolder("/programs", folder), "/programs/.thumbs/" + digest);
    // Another text for the same folder is another cache folder.
    QVERIFY(LoadMiniatures::cacheFolder("/programs", folder + "/") != "/programs/.thumbs/" + digest);
}

// Visits the same folder twice. The first visit must leave a thumbnail in the cache under the
// picture's own file name; the second must show that file instead of decoding the picture again.
void TestLoadMiniatures::writesCacheAndReadsItBack()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/photos";
    QDir().mkpath(folder);
    BrowsersTest::writePicture(folder + "/a.png", QSize(400, 300), Qt::blue);
    ThumberModel model;
    model.Kind = ThumberModel::Explorer;
    {
        LoadMiniatures worker(nullptr, &model, folder, dir.path(), 133, 100);
        Run run;
        run.go(worker);
    }
    const QString cached = LoadMiniatures::cacheFolder(dir.path(), folder) + "/a.png";
    QVERIFY(QFileInfo::exists(cached));
    // At the full height of 100 the width is 100 * 400 / 300 = 133, which just fits, so the whole
    // 133x100 area is used.
    QCOMPARE(QImage(cached).size(), QSize(133, 100));
    // A fresh cache file is what the next visit shows.
    QImage marked(133, 100, QImage::Format_RGB32);
    // The source is blue, so yellow can only come from the cache file. Saving it now also makes it
    // newer than the picture.
    marked.fill(Qt::yellow);
    QVERIFY(marked.save(cached));
    LoadMiniatures again(nullptr, &model, folder, dir.path(), 133, 100);
    Run run;
    run.go(again);
    QCOMPARE(run.delivered.size(), 1);
    QCOMPARE(run.delivered.first().image.pixelColor(5, 5), QColor(Qt::yellow));
}

void TestLoadMiniatures::kindIsTakenAtConstruction()
{
    QTemporaryDir dir;
    BrowsersTest::writePicture(dir.path() + "/a.png", QSize(20, 20));
    // Held by pointer so that the model can be destroyed between building the worker and starting
    // it.
    auto model = std::make_unique<ThumberModel>();
    model->Kind = ThumberModel::Cliparts;
    LoadMiniatures worker(nullptr, model.get(), dir.path(), dir.path(), 133, 100);
    model.reset(); // the thread never reads the model
    Run run;
    run.go(worker);
    QCOMPARE(run.delivered.size(), 1);
    // The prefix depends on the model's Kind, so its presence shows that the worker kept the value
    // it was built with.
    QCOMPARE(run.delivered.first().url, "clipart:" + ThumberModel::fileUrlText(dir.path() + "/a.png"));
}

void TestLoadMiniatures::stopBeforeStartEmitsNothing()
{
    QTemporaryDir dir;
    BrowsersTest::writePicture(dir.path() + "/a.png", QSize(20, 20));
    ThumberModel model;
    model.Kind = ThumberModel::Explorer;
    LoadMiniatures worker(nullptr, &model, dir.path(), dir.path() + "/programs", 133, 100);
    // A request made before start must survive it: the thread still runs and ends, which go waits
    // for, but neither signal is emitted.
    worker.requestStop();
    Run run;
    run.go(worker);
    QVERIFY(run.delivered.isEmpty());
    QCOMPARE(run.finished, 0);
    // Checked between files: no picture was even read.
    QVERIFY(!QFileInfo::exists(LoadMiniatures::cacheFolder(dir.path() + "/programs", dir.path()) + "/a.png"));
}

// Stops the worker from inside its own delivery, while many pictures are still to come, and checks
// that nothing more arrives, not even signalFinished.
void TestLoadMiniatures::stopMidRunEmitsNothingMore()
{
    QTemporaryDir dir;
    // Forty pictures make it likely that more deliveries are already queued when the first one is
    // handled. The zero padding gives p00.png to p39.png.
    for (int i = 0; i < 40; ++i)
        BrowsersTest::writePicture(dir.path() + QStringLiteral("/p%1.png").arg(i, 2, 10, QLatin1Char('0')),
                                   QSize(300, 200));
    ThumberModel model;
    model.Kind = ThumberModel::Explorer;
    auto worker = std::make_unique<LoadMiniatures>(nullptr, &model, dir.path(), dir.path() + "/programs",
                                                   133, 100);
    int delivered = 0;
    int finished = 0;
    LoadMiniatures *raw = worker.get();
    connect(raw, &LoadMiniatures::signalImageLoaded, raw, [&] {
        ++delivered;
        raw->stop(); // from the receiving slot, as the window does when the folder changes
    });
    connect(raw, &LoadMiniatures::signalFinished, raw, [&] { ++finished; });
    worker->start();
    // Runs the event loop while it waits; Run::go would not do here, since it handles signals only
    // after the thread has ended.
    QTRY_COMPARE_WITH_TIMEOUT(delivered, 1, 30000);
    QVERIFY(raw->isFinished());
    QVERIFY(!raw->isRunFlagSet());
    // Whatever the thread had queued before the stop is dropped, on this thread.
    QTest::qWait(50);
    QCoreApplication::processEvents();
    QCOMPARE(delivered, 1);
    QCOMPARE(finished, 0);
    // Deleting the worker also discards events still posted to it, so the last processEvents must
    // pass without calling the lambdas.
    worker.reset();
    QCoreApplication::processEvents();
}

void TestLoadMiniatures::editedPictureGetsNewThumbnail()
{
    QTemporaryDir dir;
    const QString picture = BrowsersTest::writePicture(dir.path() + "/a.png", QSize(40, 40), Qt::blue);
    ThumberModel model;
    model.Kind = ThumberModel::Explorer;
    {
        LoadMiniatures worker(nullptr, &model, dir.path(), dir.path() + "/programs", 133, 100);
        Run run;
        run.go(worker);
        QCOMPARE(run.delivered.first().image.pixelColor(5, 5), QColor(Qt::blue));
    }
    // The picture is edited after its thumbnail was cached.
    BrowsersTest::writePicture(picture, QSize(40, 40), Qt::green);
    QFile file(picture);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Puts the picture a minute ahead of its cached thumbnail. Both are written within moments of
    // each other, so a file system with coarse times could otherwise show them as equally old. The
    // file has to be open for setFileTime to work.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    LoadMiniatures worker(nullptr, &model, dir.path(), dir.path() + "/programs", 133, 100);
    Run run;
    run.go(worker);
    QCOMPARE(run.delivered.first().image.pixelColor(5, 5), QColor(Qt::green));
}

// A picture that cannot be decoded is delivered as a placeholder, but the placeholder must not
// reach the cache, where it could hide the picture once the file has been repaired.
void TestLoadMiniatures::unreadablePictureIsNotCachedAsPlaceholder()
{
    QTemporaryDir dir;
    const QString picture = BrowsersTest::writeText(dir.path() + "/broken.jpg", "not a picture");
    const QString cacheBase = dir.path() + "/programs";
    ThumberModel model;
    model.Kind = ThumberModel::Explorer;
    {
        LoadMiniatures worker(nullptr, &model, dir.path(), cacheBase, 133, 100);
        Run run;
        run.go(worker);
        QCOMPARE(run.delivered.size(), 1);
        QCOMPARE(run.delivered.first().image.size(), QSize(100, 100)); // the placeholder, fitted
    }
    QVERIFY(!QFileInfo::exists(LoadMiniatures::cacheFolder(cacheBase, dir.path()) + "/broken.jpg"));
    QFile::remove(picture);
    BrowsersTest::writePicture(picture, QSize(200, 100), Qt::magenta);
    LoadMiniatures worker(nullptr, &model, dir.path(), cacheBase, 133, 100);
    Run run;
    run.go(worker);
    // The size tells the two apart: the placeholder was 100x100, while 200x100 fits as 133 x (133
    // * 100 / 200 = 66).
    QCOMPARE(run.delivered.first().image.size(), QSize(133, 66));
}

// The limit is 133x100 and fractions are cut. The portrait is bound by its height, 100 * 900 /
// 2700 = 33, and the panorama by its width, 133 * 500 / 6000 = 11.
void TestLoadMiniatures::largePicturesStayWithinBounds_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("thumbnail");
    QTest::newRow("12 megapixel landscape") << QSize(4000, 3000) << QSize(133, 100);
    QTest::newRow("portrait") << QSize(900, 2700) << QSize(33, 100);
    QTest::newRow("panorama") << QSize(6000, 500) << QSize(133, 11);
    QTest::newRow("small is enlarged to fit") << QSize(40, 30) << QSize(133, 100);
}

void TestLoadMiniatures::largePicturesStayWithinBounds()
{
    QFETCH(QSize, size);
    QFETCH(QSize, thumbnail);
    QTemporaryDir dir;
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QVERIFY(image.save(dir.path() + "/big.jpg", "JPEG", 80));
    ThumberModel model;
    model.Kind = ThumberModel::Explorer;
    LoadMiniatures worker(nullptr, &model, dir.path(), dir.path() + "/programs", 133, 100);
    Run run;
    run.go(worker);
    QCOMPARE(run.delivered.size(), 1);
    QCOMPARE(run.delivered.first().image.size(), thumbnail);
}

void TestLoadMiniatures::emptyFolderOnlyFinishes()
{
    QTemporaryDir dir;
    ThumberModel model;
    LoadMiniatures worker(nullptr, &model, dir.path(), dir.path(), 133, 100);
    Run run;
    run.go(worker);
    QVERIFY(run.delivered.isEmpty());
    // An empty folder is a normal end and is reported once, unlike a stopped run, which reports
    // nothing.
    QCOMPARE(run.finished, 1);
}

void TestLoadMiniatures::uncreatableCacheStillDelivers()
{
    // A file stands where the programs' folder should be: nothing is cached, every picture
    // still gets its thumbnail, and a second visit does the same.
    QTemporaryDir dir;
    const QString folder = dir.path() + "/photos";
    QDir().mkpath(folder);
    BrowsersTest::writePicture(folder + "/a.png", QSize(400, 300), Qt::blue);
    BrowsersTest::writePicture(folder + "/b.jpg", QSize(300, 400), Qt::blue);
    const QString cacheBase = BrowsersTest::writeText(dir.path() + "/programs", "in the way");
    ThumberModel model;
    model.Kind = ThumberModel::Explorer;
    for (int visit = 0; visit < 2; ++visit) {
        LoadMiniatures worker(nullptr, &model, folder, cacheBase, 133, 100);
        Run run;
        run.go(worker);
        QCOMPARE(run.names(), (QStringList{"a.png", "b.jpg"}));
        QCOMPARE(run.delivered.at(0).image.size(), QSize(133, 100));
        // 300x400 is bound by its height: 100 * 300 / 400 = 75.
        QCOMPARE(run.delivered.at(1).image.size(), QSize(75, 100));
        QCOMPARE(run.finished, 1);
    }
    // The file in the way must not have been replaced by a folder.
    QVERIFY(QFileInfo(cacheBase).isFile());
}

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included below,
// after the declaration.
QTEST_MAIN(TestLoadMiniatures)
#include "tst_loadminiatures.moc"
