// Thumbnails of a folder of large camera-size JPEGs: the explorer's worker with a cold and a warm
// cache, beside decoding every picture whole and scaling it; and the main window taking them.
#include <dialogs.h>
#include <mainwindow.h>
#include <platform.h>

#include <loadminiatures.h>
#include <scene.h>
#include <sceneitem.h>
#include <thumbermodel.h>
#include <pelmoraresources.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QTreeView>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QUrl>
#include <QTemporaryDir>

#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kPictures = 100;

struct Fixture
{
    QTemporaryDir root;
    QString folder;
    QString cacheBase;

    Fixture()
    {
        folder = root.path() + QStringLiteral("/photos");
        cacheBase = root.path() + QStringLiteral("/programs");
        QDir().mkpath(folder);
        QDir().mkpath(cacheBase);
        // 12 megapixels, with enough detail that the encoder cannot make them trivially small.
        const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < threads; ++t) {
            workers.emplace_back([this, t, threads] {
                for (int i = int(t); i < kPictures; i += int(threads)) {
                    QImage image(4000, 3000, QImage::Format_RGB32);
                    for (int y = 0; y < image.height(); ++y) {
                        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
                        for (int x = 0; x < image.width(); ++x)
                            line[x] = qRgb((x * 7 + i * 13) & 255, (y * 5 + x / 3) & 255,
                                           ((x ^ y) + i) & 255);
                    }
                    image.save(folder + QStringLiteral("/photo%1.jpg").arg(i, 3, 10, QLatin1Char('0')),
                               "JPEG", 90);
                }
            });
        }
        for (std::thread &worker : workers)
            worker.join();
    }

    QStringList files() const { return QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files); }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

void runWorker(const Fixture &f, int threads = 0)
{
    Gui::ThumberModel model;
    model.Kind = Gui::ThumberModel::Explorer;
    Gui::LoadMiniatures worker(nullptr, &model, f.folder, f.cacheBase, 133, 100);
    if (threads > 0)
        worker.setDecodeThreads(threads);
    int delivered = 0;
    QObject::connect(&worker, &Gui::LoadMiniatures::signalImageLoaded,
                     [&delivered](const QString &, const QImage &, const QString &, const QString &) {
                         ++delivered;
                     });
    worker.start();
    worker.wait();
    QCoreApplication::processEvents();
    if (delivered != kPictures)
        qFatal("expected %d thumbnails, got %d", kPictures, delivered);
}

void BM_WholeDecodeAndScale(benchmark::State &state)
{
    const Fixture &f = fixture();
    const QStringList files = f.files();
    for (auto _ : state) {
        for (const QString &name : files) {
            const QImage whole(f.folder + QLatin1Char('/') + name);
            QImage thumbnail = whole.scaled(133, 100, Qt::KeepAspectRatio, Qt::FastTransformation);
            benchmark::DoNotOptimize(thumbnail);
        }
    }
    state.SetItemsProcessed(state.iterations() * files.size());
}

// Argument: decoding threads (0: the worker's default).
void BM_WorkerColdCache(benchmark::State &state)
{
    const Fixture &f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        QDir(f.cacheBase + QStringLiteral("/.thumbs")).removeRecursively();
        state.ResumeTiming();
        runWorker(f, int(state.range(0)));
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
}

void BM_WorkerWarmCache(benchmark::State &state)
{
    const Fixture &f = fixture();
    runWorker(f); // fills the cache
    for (auto _ : state)
        runWorker(f);
    state.SetItemsProcessed(state.iterations() * kPictures);
}

// The gallery side of a large folder: rows in the order a folder listing gives them, sorted by
// name. Argument: the number of photos.
void BM_SortByName(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QPixmap picture; // a null picture: the rows, not their pixels, are measured
    for (auto _ : state) {
        state.PauseTiming();
        Gui::ThumberModel model;
        for (int i = 0; i < rows; ++i) {
            // A camera's numbering, read back in no particular order.
            const int n = (i * 7919) % rows;
            const QString name = QStringLiteral("IMG_%1.jpg").arg(n, 5, 10, QLatin1Char('0'));
            model.appendRow(picture, name, QUrl(QStringLiteral("file:///p/") + name));
        }
        state.ResumeTiming();
        model.sortByName();
        benchmark::DoNotOptimize(model.names());
    }
}

// The main window whose explorer takes the thumbnails, over a catalogue of one style, its first
// wizard answered by returning at once; and folders of small pictures to show in it.
struct HandOverWindow
{
    QTemporaryDir root;
    std::unique_ptr<Gui::MainWindow> window;

    HandOverWindow()
    {
        const QString programs = root.path() + QStringLiteral("/programs");
        QDir().mkpath(programs + QStringLiteral("/products/albums/Prueba"));
        Platform::setProgramsDir(programs);
        Gui::Dialogs::setExecHook([](QDialog *) { return 0; });
        window = std::make_unique<Gui::MainWindow>();
    }

    // A folder of that many pictures, made once.
    QString folder(int pictures) const
    {
        const QString path = root.path() + QStringLiteral("/photos%1").arg(pictures);
        if (!QFileInfo::exists(path)) {
            QDir().mkpath(path);
            QImage picture(8, 6, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            for (int i = 0; i < pictures; ++i)
                picture.save(path + QStringLiteral("/IMG_%1.png").arg(i, 5, 10, QLatin1Char('0')));
        }
        return path;
    }

    // The folder chosen in the tree: the gallery holds its placeholders, and its worker is stopped
    // before it hands anything over.
    void show(const QString &path) const
    {
        auto *tree = window->findChild<QTreeView *>(QStringLiteral("tvDirBrowser"));
        auto *folders = qobject_cast<QFileSystemModel *>(tree->model());
        window->selectDirectory(folders->index(path));
        if (Gui::LoadMiniatures *worker = window->thumbnailWorker())
            worker->stop();
    }
};

// Made on first use; it goes before the application object does.
std::unique_ptr<HandOverWindow> &handOverSlot()
{
    static std::unique_ptr<HandOverWindow> instance;
    return instance;
}

HandOverWindow &handOverWindow()
{
    if (!handOverSlot())
        handOverSlot() = std::make_unique<HandOverWindow>();
    return *handOverSlot();
}

// Thumbnails reaching their places in the explorer, through the main window's own receiver: the
// gallery holds a placeholder per photo of the folder shown, and each thumbnail the worker hands
// over replaces its row's and its item's picture. Argument: the number of photos.
void BM_HandOver(benchmark::State &state)
{
    const int rows = int(state.range(0));
    HandOverWindow &explorer = handOverWindow();
    const QString folder = explorer.folder(rows);
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (auto _ : state) {
        state.PauseTiming();
        explorer.show(folder);
        // Each thumbnail a picture of its own, as the worker hands them over.
        std::vector<QImage> thumbnails;
        thumbnails.reserve(size_t(files.size()));
        for (int i = 0; i < files.size(); ++i) {
            thumbnails.emplace_back(133, 100, QImage::Format_RGB32);
            thumbnails.back().fill(QColor::fromHsv(i % 360, 200, 160));
        }
        state.ResumeTiming();
        for (int i = 0; i < files.size(); ++i)
            explorer.window->slotImageLoaded(
                Gui::ThumberModel::fileUrlText(folder + QLatin1Char('/') + files.at(i)), thumbnails[size_t(i)],
                files.at(i), folder);
        state.PauseTiming();
        if (explorer.window->photoExplorerModel()->rowCount() != rows)
            qFatal("hand-over lost rows");
        state.ResumeTiming();
    }
}

// The worker's thread does its work off the benchmark's thread: measure wall time.
BENCHMARK(BM_WholeDecodeAndScale)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_WorkerColdCache)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_WorkerWarmCache)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_HandOver)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SortByName)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    // The main window holds a web view, whose engine runs as root only without its sandbox.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QApplication app(argc, argv);
    initPelmoraResources();
    benchmark::Initialize(&argc, argv);
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    handOverSlot().reset();
    return 0;
}
