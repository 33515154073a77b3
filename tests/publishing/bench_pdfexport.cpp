// The print set of an album of 12-megapixel photos: four generated photos on every page and one
// background shared by all pages, drawn at 254 dpi. Reports seconds and megabytes of the album
// file a page, and the peak memory of the export, for two page counts (it should not grow with
// the page count).
#include "publishingtestsupport.h"

#include <pdfexport.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <malloc.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kMaxPages = 40;
constexpr int kBoxesPerPage = 4;

// A 4000 x 3000 picture with enough detail that the encoder cannot make it trivially small.
QImage photo(int seed)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    quint32 noise = 2166136261u ^ quint32(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 28);
            line[x] = qRgb(((x / 9 + seed * 31) & 255) ^ grain, ((y / 7 + x / 23) & 255) ^ grain,
                           (((x ^ y) / 5 + seed) & 255) ^ grain);
        }
    }
    return image;
}

// The generated photos, written once for every run.
struct Photos
{
    QTemporaryDir dir;
    QStringList files;
    QString background;

    Photos()
    {
        const int count = kMaxPages * kBoxesPerPage;
        for (int i = 0; i < count; ++i)
            files << dir.path() + QStringLiteral("/photo%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        background = dir.path() + QStringLiteral("/fondo.jpg");
        const int threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 5u));
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([this, t, threads, count] {
                for (int i = t; i <= count; i += threads) {
                    const QString path = i < count ? files.at(i) : background;
                    if (!photo(i).save(path, "JPEG", 90))
                        qFatal("cannot write %s", qPrintable(path));
                }
            });
        }
        for (std::thread &worker : workers)
            worker.join();
    }
};

Photos &photos()
{
    static Photos set;
    return set;
}

// An open album of pages pages laid out like the designer's four-photo layout.
std::unique_ptr<PublishingTest::Album> album(int pages)
{
    auto result = std::make_unique<PublishingTest::Album>(pages, 1200, 900);
    const QString folder = result->albumFolder();
    const auto link = [](const QString &from, const QString &to) {
        if (!QFile::link(from, to) && !QFile::copy(from, to))
            qFatal("cannot place %s", qPrintable(to));
    };
    link(photos().background, folder + QStringLiteral("/backgrounds/fondo.jpg"));
    QImage shown(160, 120, QImage::Format_RGB32);
    shown.fill(Qt::darkCyan);
    QImage cached(300, 225, QImage::Format_RGB32);
    cached.fill(Qt::darkGray);
    for (int p = 0; p < pages; ++p) {
        Gui::Page *page = result->page(p);
        page->setBackgroundName(QStringLiteral("fondo.jpg"));
        page->setBackgroundMode(0);
        page->setCachedBackground(cached);
        for (int b = 0; b < kBoxesPerPage; ++b) {
            const QString name = QStringLiteral("p%1_%2.jpg").arg(p).arg(b);
            link(photos().files.at(p * kBoxesPerPage + b), folder + QStringLiteral("/containers/") + name);
            result->addPictureBox(page, 300 + 600 * (b % 2), 225 + 450 * (b / 2), 560, 420, name, shown, b);
        }
    }
    return result;
}

// A memory figure of /proc/self/status ("VmHWM", "VmRSS") in kilobytes.
long statusKb(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Starts a new peak at the present use, with the freed memory of earlier runs given back first.
void resetPeak()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void BM_PrintSet(benchmark::State &state)
{
    const int pages = int(state.range(0));
    auto open = album(pages);
    double seconds = 0;
    double albumBytes = 0;
    long peakKb = 0;
    long baseKb = 0;
    for (auto _ : state) {
        resetPeak();
        baseKb = statusKb("VmRSS");
        QElapsedTimer clock;
        clock.start();
        const QStringList paths = Gui::PdfExport::exportToPDF(&open->window, true, QStringLiteral("1_2"), 1, 2);
        seconds = clock.nsecsElapsed() / 1e9;
        peakKb = statusKb("VmHWM");
        if (paths.size() != 3) {
            state.SkipWithError("the export failed");
            return;
        }
        albumBytes = double(QFileInfo(paths.first()).size());
        state.SetIterationTime(seconds);
    }
    state.counters["s_per_page"] = seconds / pages;
    state.counters["MB_per_page"] = albumBytes / pages / 1e6;
    state.counters["peak_MB"] = (peakKb - baseKb) / 1024.0;
}

BENCHMARK(BM_PrintSet)->Arg(10)->Arg(kMaxPages)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    initPelmoraResources();
    benchmark::Initialize(&argc, argv);
    photos();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
