// Opening a long album on the canvas: 200 pages of 12 boxes whose cached copies exist, with and
// without a background on every page (drawn from 7 files). Measures the opening (records to the
// first page shown) and the memory the open album holds afterwards.
// Cold: the same album whose cached copies are all missing (copied from another machine), its
// 2400 stored photos linking to 240 distinct 12-megapixel originals. Measures the time to the
// first page shown with its pictures, the time to the last copy made and the peak memory.
#include <albumdata.h>
#include <containerdata.h>
#include <pagedata.h>
#include <pagesequence.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <malloc.h>
#include <sys/resource.h>

#if __has_include(<copymaker.h>)
#include <copymaker.h>
#include <page.h>
#define PELMORA_COPIES_IN_THE_BACKGROUND 1
#endif

namespace {

constexpr int Pages = 200;
constexpr int BoxesPerPage = 12;
constexpr int PageWidth = 1320;
constexpr int PageHeight = 930;
constexpr int BoxWidth = 300;
constexpr int BoxHeight = 210;
constexpr int DistinctPhotos = 240;
constexpr int BackgroundFiles = 7;

QImage generated(int w, int h, int seed)
{
    QImage picture(w, h, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, w, h);
    gradient.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 200, 220));
    gradient.setColorAt(1, QColor::fromHsv((seed * 91 + 120) % 360, 160, 90));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(QPen(Qt::white, 3));
    for (int i = 0; i < 12; ++i)
        painter.drawEllipse(QPointF((seed * 13 + i * 47) % w, (seed * 7 + i * 31) % h), 20 + i * 3, 15 + i * 2);
    return picture;
}

// The album folder: the boxes' cached copies and the backgrounds' cache files, made once.
const QString &albumFolder()
{
    static QTemporaryDir folder;
    static bool made = false;
    if (!made) {
        made = true;
        QDir().mkpath(folder.filePath(QStringLiteral("containers/snapshoot")));
        QDir().mkpath(folder.filePath(QStringLiteral("backgrounds/snapshoot")));
        for (int i = 0; i < DistinctPhotos; ++i)
            generated(BoxWidth, BoxHeight, i)
                .save(folder.filePath(QStringLiteral("containers/snapshoot/photo%1.jpg").arg(i)), nullptr, 90);
        for (int i = 0; i < BackgroundFiles; ++i) {
            const QString name = QStringLiteral("background%1.jpg").arg(i);
            generated(1600, 1100, 500 + i).save(folder.filePath(QStringLiteral("backgrounds/") + name));
            generated(PageWidth + 75, PageHeight, 500 + i)
                .save(folder.filePath(QStringLiteral("backgrounds/snapshoot/") + name), nullptr, 90);
        }
    }
    static const QString path = folder.path();
    return path;
}

AlbumData *albumRecord(bool backgrounds)
{
    auto *album = new AlbumData();
    album->pageWidth = PageWidth;
    album->pageHeight = PageHeight;
    album->albumFolder = albumFolder();
    for (int p = 0; p < Pages; ++p) {
        auto *page = new PageData();
        page->referenceNumber = p;
        page->backgroundColor = Qt::white;
        if (backgrounds) {
            page->backgroundImageFileName = QStringLiteral("background%1.jpg").arg(p % BackgroundFiles);
            page->backgroundMode = 0;
        }
        for (int b = 0; b < BoxesPerPage; ++b) {
            auto *box = new ContainerData();
            box->width = BoxWidth;
            box->height = BoxHeight;
            box->left = 170 + (b % 4) * 320;
            box->top = 130 + (b / 4) * 290;
            box->zIndex = b + 1;
            box->image = QStringLiteral("photo%1.jpg").arg((p * BoxesPerPage + b) % DistinctPhotos);
            box->imageOriginalName = QStringLiteral("/photos/") + box->image;
            page->appendContainer(box);
        }
        album->pages.append(page);
    }
    return album;
}

// Heap in use: pictures and items of the open album (resident size hides what the allocator keeps).
double heapMiB()
{
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_OpenAlbumOnTheCanvas(benchmark::State &state)
{
    const bool backgrounds = state.range(0) != 0;
    albumFolder();
    QGraphicsScene scene;
    double held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        AlbumData *album = albumRecord(backgrounds);
        const double before = heapMiB();
        state.ResumeTiming();
        auto sequence = std::make_unique<PageSequence>(PageWidth, PageHeight);
        sequence->setScene(&scene);
        sequence->loadAlbum(album, nullptr);
        sequence->setCurrentIndex(0);
        sequence->showCurrentPage();
        state.PauseTiming();
        held = heapMiB() - before;
        sequence.reset();
        state.ResumeTiming();
    }
    state.counters["held_MiB"] = held;
    state.counters["peak_MiB"] = peakMiB();
}

BENCHMARK(BM_OpenAlbumOnTheCanvas)
    ->ArgName("backgrounds")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

constexpr int OriginalWidth = 4000;
constexpr int OriginalHeight = 3000;

// A 12-megapixel photo with detail all over (a smooth one would decode faster than photos do).
QImage original(int seed)
{
    QImage picture = generated(OriginalWidth, OriginalHeight, seed);
    QPainter painter(&picture);
    QRandomGenerator random(quint32(seed) + 1);
    for (int i = 0; i < 3000; ++i) {
        painter.setPen(QPen(QColor::fromRgb(random.generate()), 1 + random.bounded(6)));
        const QPointF from(random.bounded(OriginalWidth), random.bounded(OriginalHeight));
        painter.drawLine(from, from + QPointF(random.bounded(400) - 200, random.bounded(400) - 200));
    }
    return picture;
}

// The cold album's folder: originals made once per run (a few at a time, to keep the memory
// they take out of the figures), and one stored photo per box linking to one of them.
const QString &coldAlbumFolder()
{
    static QTemporaryDir folder;
    static bool made = false;
    if (!made) {
        made = true;
        QDir().mkpath(folder.filePath(QStringLiteral("originals")));
        QDir().mkpath(folder.filePath(QStringLiteral("containers")));
        QThreadPool pool;
        pool.setMaxThreadCount(3);
        for (int i = 0; i < DistinctPhotos; ++i) {
            pool.start([i] {
                original(i).save(folder.filePath(QStringLiteral("originals/original%1.jpg").arg(i)), nullptr, 90);
            });
        }
        pool.waitForDone();
        for (int n = 0; n < Pages * BoxesPerPage; ++n)
            QFile::link(folder.filePath(QStringLiteral("originals/original%1.jpg").arg(n % DistinctPhotos)),
                        folder.filePath(QStringLiteral("containers/stored%1.jpg").arg(n)));
    }
    static const QString path = folder.path();
    return path;
}

AlbumData *coldAlbumRecord()
{
    AlbumData *album = albumRecord(false);
    album->albumFolder = coldAlbumFolder();
    int n = 0;
    for (PageData *page : std::as_const(album->pages)) {
        for (ContainerData *box : std::as_const(page->containers)) {
            box->image = QStringLiteral("stored%1.jpg").arg(n++);
            box->imageOriginalName = QStringLiteral("/photos/") + box->image;
            // every other box shows a part of its photo, the others its central crop
            if (n % 2)
                box->paintZone = QRect(600, 400, 2400, 1680);
        }
    }
    return album;
}

// The peak resident size since the last reset (Linux keeps it per process).
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

double peakSinceResetMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

void BM_ColdOpenOnTheCanvas(benchmark::State &state)
{
    coldAlbumFolder();
    // the page scene as the main window makes it
    QGraphicsScene scene;
    scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    double opened = 0;
    double firstPage = 0;
    double lastCopy = 0;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(coldAlbumFolder() + QStringLiteral("/containers/snapshoot")).removeRecursively();
        AlbumData *album = coldAlbumRecord();
        malloc_trim(0);
        resetPeak();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        auto sequence = std::make_unique<PageSequence>(PageWidth, PageHeight);
        sequence->setScene(&scene);
        sequence->loadAlbum(album, nullptr);
        sequence->setCurrentIndex(0);
        sequence->showCurrentPage();
        opened = double(clock.nsecsElapsed()) / 1e6;
#ifdef PELMORA_COPIES_IN_THE_BACKGROUND
        while (sequence->pages().first()->hasPendingCopies())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        firstPage = double(clock.nsecsElapsed()) / 1e6;
        Gui::CopyMaker *copies = sequence->copyMaker();
        while (copies->made() < copies->total())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
#else
        firstPage = double(clock.nsecsElapsed()) / 1e6;
#endif
        lastCopy = double(clock.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        peak = peakSinceResetMiB();
        sequence.reset();
        state.ResumeTiming();
    }
    state.counters["opened_ms"] = opened;
    state.counters["first_page_ms"] = firstPage;
    state.counters["last_copy_ms"] = lastCopy;
    state.counters["peak_MiB"] = peak;
}

BENCHMARK(BM_ColdOpenOnTheCanvas)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime()
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
