// Opening a long album on the canvas: 200 pages of 12 boxes whose cached copies exist, with and
// without a background on every page (drawn from 7 files). Measures the opening (records to the
// first page shown) and the memory the open album holds afterwards.
#include <albumdata.h>
#include <containerdata.h>
#include <pagedata.h>
#include <pagesequence.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <malloc.h>
#include <sys/resource.h>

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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
