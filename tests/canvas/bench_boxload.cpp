// Opening boxes from their records: a page of boxes whose pictures exist nowhere (a moved or
// pruned album), where every lookup must stay one existence check.
#include <container.h>
#include <containerdata.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {

void BM_LoadBoxesWithMissingPictures(benchmark::State &state)
{
    QTemporaryDir album;
    QDir().mkpath(album.path() + QStringLiteral("/containers/snapshoot"));
    const int boxes = int(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < boxes; ++i) {
            ContainerData record;
            record.width = 300;
            record.height = 200;
            record.image = QStringLiteral("missing%1.jpg").arg(i);
            record.border = QStringLiteral("frame%1.png").arg(i);
            Gui::Container box;
            box.setAlbumFolder(album.path());
            box.loadContainerData(&record, nullptr);
            box.computeQuality();
            benchmark::DoNotOptimize(box.quality());
        }
    }
    state.SetItemsProcessed(state.iterations() * boxes);
}

BENCHMARK(BM_LoadBoxesWithMissingPictures)->Arg(240)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
