/*
 * Measures how long albums of 50, 200 and 800 pages take to write, to read back and to pass
 * through the bare XML reader. The three benchmarks build the same synthetic album and use a file
 * in a temporary folder; the two that read write it once before their timed loop. A failed step
 * marks the run as skipped with an error, so no time is reported for work that was not done.
 */
#include "albumdata.h"
#include "albumfile.h"
#include "containerdata.h"
#include "pagedata.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// An album as a photo book gives it: spreads of 12 boxes, a few of them text.
std::unique_ptr<AlbumData> bookAlbum(int pages)
{
    auto album = std::make_unique<AlbumData>(pages, 1734, 1204);
    album->albumName = QStringLiteral("Vacaciones");
    // Counts the pages and, with the box index, gives each picture a number of its own.
    int n = 0;
    for (PageData *page : album->pages) {
        page->backgroundImageFileName = QStringLiteral("backgrounds/fondo%1.jpg").arg(n % 7);
        page->backgroundColor = QColor(0x32, 0x32, 0x32);
        page->referenceNumber = n;
        for (int i = 0; i < 12; ++i) {
            auto *box = new ContainerData;
            box->top = 100.5 + i * 80;
            box->left = 200.25 + i * 40;
            box->width = 320.125;
            box->height = 240.75;
            box->rotation = (i % 4) * 90;
            box->zIndex = i + 1;
            box->cropZone = QRectF(1.5, 2.5, 300, 200);
            box->paintZone = QRect(10, 20, 3000, 2000);
            // True for boxes 5 and 11, so 2 of the 12 boxes on a page are text and 10 are
            // pictures.
            if (i % 6 == 5) {
                box->isText = true;
                box->textstring = QStringLiteral("Texto de la página %1").arg(n);
                box->forecolor = QColor(0xa0, 0xcc, 0x3a);
                box->size = 14;
                box->font = QFont(QStringLiteral("Verdana"));
            } else {
                // Eight hexadecimal digits padded with zeros: page 2, box 3 gives 2 * 12 + 3 = 27,
                // so 0000001b.jpg.
                box->image = QStringLiteral("containers/%1.jpg").arg(n * 12 + i, 8, 16, QLatin1Char('0'));
                box->imageOriginalName = QStringLiteral("/home/ana/Fotos/2023/IMG_%1.JPG").arg(n * 12 + i);
            }
            page->appendContainer(box);
        }
        // Equals the highest zIndex given above, i + 1 with i = 11.
        page->maxZIndex = 12;
        ++n;
    }
    return album;
}

void BM_WriteAlbum(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("album.pmx"));
    const auto album = bookAlbum(int(state.range(0)));
    for (auto _ : state) {
        // Each round overwrites the same path, so all rounds but the first time the replacing of
        // an existing file.
        if (!AlbumFile::write(path, album.get())) {
            state.SkipWithError("write failed");
            // SkipWithError does not leave the loop by itself.
            break;
        }
    }
    // Each round writes the same album, so the final file's size stands for all of them.
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
BENCHMARK(BM_WriteAlbum)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

void BM_ReadAlbum(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("album.pmx"));
    const int pages = int(state.range(0));
    const auto album = bookAlbum(pages);
    if (!AlbumFile::write(path, album.get())) {
        state.SkipWithError("write failed");
        return;
    }
    for (auto _ : state) {
        // The album is freed at the end of each round, so the time includes its destruction.
        std::unique_ptr<AlbumData> read(AlbumFile::read(path));
        if (!read || read->pages.size() != pages) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(read.get());
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
BENCHMARK(BM_ReadAlbum)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

// Qt's XML reader alone over the same file, building nothing: the floor under BM_ReadAlbum.
void BM_TokenizeAlbum(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("album.pmx"));
    const auto album = bookAlbum(int(state.range(0)));
    if (!AlbumFile::write(path, album.get())) {
        state.SkipWithError("write failed");
        return;
    }
    for (auto _ : state) {
        // Opening the file is inside the timed loop, as it is in a read by path.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("open failed");
            break;
        }
        QXmlStreamReader xml(&file);
        qint64 tokens = 0;
        // atEnd also turns true after a parse error, so the loop ends on a damaged file as well.
        while (!xml.atEnd()) {
            xml.readNext();
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
}
BENCHMARK(BM_TokenizeAlbum)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Sets a platform that needs no display unless the caller chose one. It must come before the
    // application object, which reads the variable when it is built.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
