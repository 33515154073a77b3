/*
 * Drives the slide show through its buttons, timer and calls, and checks the pictures it holds
 * against an album built in a temporary folder. Building a show renders just the cover; the album
 * pages follow once the event loop runs, so tests that need them go through readyShow(), which
 * waits. The tick length comes from Gui::timing(), a record shared by the whole process, which the
 * tests set before they build a show. Picture 0 is the cover, so album page i is picture i + 1.
 */
#include "publishingtestsupport.h"

#include "ui_albumpreviewdialog.h"

#include <albumpreviewdialog.h>
#include <timing.h>

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPointer>
#include <QTimer>
#include <QtTest>

using PublishingTest::Album;

namespace {

// Looks through the top-level widgets of the whole process, so it also finds a show that is closed
// and hidden but not yet deleted.
QList<Gui::AlbumPreviewDialog *> openShows()
{
    QList<Gui::AlbumPreviewDialog *> shows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *show = qobject_cast<Gui::AlbumPreviewDialog *>(widget))
            shows << show;
    }
    return shows;
}

// A show of the album whose album pages have been rendered.
std::unique_ptr<Gui::AlbumPreviewDialog> readyShow(Album &album)
{
    auto show = std::make_unique<Gui::AlbumPreviewDialog>(album.sequence.get(), nullptr, &album.window);
    const int expected = int(album.sequence->specialPages().size() + album.sequence->pages().size());
    // Waiting runs the event loop, without which the album pages would not be rendered. A timeout
    // only warns and the show is still returned, so the caller's own checks have to catch missing
    // pictures.
    if (!QTest::qWaitFor([&] { return show->pageCount() == expected; }, 5000))
        qWarning() << "the show holds" << show->pageCount() << "pictures, expected" << expected;
    return show;
}

} // namespace

class tst_AlbumPreviewDialog : public QObject
{
    Q_OBJECT

private slots:
    // Reset on both sides of each test: cleanup() also runs after a failed check, so a 10 ms
    // interval cannot leak into the next test.
    void init() { Gui::timing() = Gui::Timing(); }
    void cleanup() { Gui::timing() = Gui::Timing(); }

    void intervalComesFromTheTimingRecord();
    void withoutAlbumWarnsAndOpensNothing();
    void startsOnTheCoverAndStopsOnTheLastPage();
    void nextWrapsToTheCoverAndPreviousStaysOnIt();
    void pauseThenNextPlaysOn();
    void playAndPauseButtonsSwitchTheTimer();
    void pictureScaledDownToTheViewOnly_data();
    void pictureScaledDownToTheViewOnly();
    void coverFitsThePageSize();
    void emptyBoxesAreLeftOut();
    void closingStopsAndFreesPictures();
    void closedBeforeTheAlbumPagesRenderNothing();
    void replacedAlbumIsNotTouched();
    void openingAgainReplacesTheShow();
};

void tst_AlbumPreviewDialog::intervalComesFromTheTimingRecord()
{
    QCOMPARE(Gui::Timing().slideShowPageMs, 5000);
    Album album(2);
    Gui::timing().slideShowPageMs = 1234;
    Gui::AlbumPreviewDialog show(album.sequence.get());
    QCOMPARE(show.pageTimer()->interval(), 1234);
    QVERIFY(show.form()->btnPlay->isChecked());
    QVERIFY(show.windowState() & Qt::WindowFullScreen);
    QCOMPARE(show.objectName(), QStringLiteral("Form"));
    QCOMPARE(show.windowTitle(), QStringLiteral("Preview"));
}

void tst_AlbumPreviewDialog::withoutAlbumWarnsAndOpensNothing()
{
    Album album(2);
    // Only the window loses its sequence; the album still owns it. The refusal therefore has to
    // come from what the window reports.
    album.window.sequence = nullptr;
    QCOMPARE(Gui::AlbumPreviewDialog::openPreview(&album.window, nullptr), nullptr);
    QCOMPARE(album.window.messages.size(), 1);
    QCOMPARE(album.window.messages.first(),
             qMakePair(QStringLiteral("No album loaded"),
                       QStringLiteral("Please, load an album or create a new one before preview.")));
    QVERIFY(openShows().isEmpty());
}

void tst_AlbumPreviewDialog::startsOnTheCoverAndStopsOnTheLastPage()
{
    Album album(12);
    // Ticks may already come while readyShow() waits, so the test checks where the show ends and
    // not where it begins: 13 pictures have the indices 0 to 12.
    Gui::timing().slideShowPageMs = 10;
    auto show = readyShow(album);
    QCOMPARE(show->pageCount(), 13);
    QTRY_COMPARE_WITH_TIMEOUT(show->currentPage(), 12, 5000);
    // the timer keeps firing and shows the last page again
    QTest::qWait(60);
    // Several more ticks have passed; if the timer wrapped as the Next button does, the index
    // would have left 12.
    QCOMPARE(show->currentPage(), 12);
    QVERIFY(show->pageTimer()->isActive());
}

void tst_AlbumPreviewDialog::nextWrapsToTheCoverAndPreviousStaysOnIt()
{
    Album album(3);
    auto show = readyShow(album);
    QCOMPARE(show->currentPage(), 0);
    show->PreviousPage();
    QCOMPARE(show->currentPage(), 0);
    show->form()->btnNext->click();
    QCOMPARE(show->currentPage(), 1);
    // Index 3 is the last of four pictures, the cover and three pages, so Next has to go round to
    // 0.
    show->showPage(3, false);
    show->form()->btnNext->click();
    QCOMPARE(show->currentPage(), 0);
    show->form()->btnPrevious->click();
    QCOMPARE(show->currentPage(), 0);
}

void tst_AlbumPreviewDialog::pauseThenNextPlaysOn()
{
    Album album(4);
    Gui::timing().slideShowPageMs = 100000;
    auto show = readyShow(album);
    show->form()->btnPause->click();
    QVERIFY(!show->pageTimer()->isActive());
    QVERIFY(show->form()->btnPause->isChecked());
    QVERIFY(!show->form()->btnPlay->isChecked());
    // A short interval from here on, so that the next step comes soon; the timer stays stopped.
    show->pageTimer()->setInterval(200);
    // Twice the new interval: a timer still running would have moved the show off the cover by
    // now.
    QTest::qWait(400);
    QCOMPARE(show->currentPage(), 0);
    // The spy has to exist before the click, which starts the timer again, or it could miss the
    // first tick.
    QSignalSpy tick(show->pageTimer(), &QTimer::timeout);
    show->form()->btnNext->click();
    QCOMPARE(show->currentPage(), 1);
    // the show plays on by itself while the buttons still show Pause
    QVERIFY(show->form()->btnPause->isChecked());
    QVERIFY(tick.wait(5000));
    QCOMPARE(show->currentPage(), 2);
}

void tst_AlbumPreviewDialog::playAndPauseButtonsSwitchTheTimer()
{
    Album album(2);
    Gui::timing().slideShowPageMs = 100000;
    auto show = readyShow(album);
    QVERIFY(show->pageTimer()->isActive());
    show->form()->btnPause->click();
    QVERIFY(!show->pageTimer()->isActive());
    show->form()->btnPlay->click();
    QVERIFY(show->pageTimer()->isActive());
    QVERIFY(show->form()->btnPlay->isChecked());
    QVERIFY(!show->form()->btnPause->isChecked());
    show->form()->btnExit->click();
    QVERIFY(show->isHidden());
}

void tst_AlbumPreviewDialog::pictureScaledDownToTheViewOnly_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("larger than the view") << 3000 << 2000;
    QTest::newRow("smaller than the view") << 60 << 40;
}

void tst_AlbumPreviewDialog::pictureScaledDownToTheViewOnly()
{
    QFETCH(int, w);
    QFETCH(int, h);
    Album album(1, w, h);
    auto show = readyShow(album);
    show->showPage(1, false);
    const QGraphicsView *view = show->form()->graphicsView;
    const QSize shown = show->pageItem()->pixmap().size();
    // boundedTo() leaves the size unchanged only if both sides fit. In a view of 800 x 600, for
    // example, 3000 x 2000 becomes 800 x 533, while 60 x 40 stays as it is and is not enlarged.
    const QSize expected = QSize(w, h).boundedTo(view->size()) == QSize(w, h)
                               ? QSize(w, h)
                               : QSize(w, h).scaled(view->size(), Qt::KeepAspectRatio);
    QCOMPARE(shown, expected);
    QCOMPARE(show->pages().at(1).size(), expected);
    // centred: the scene rectangle is the view, with the picture at its origin
    const QRectF sceneRect = show->pageItem()->scene()->sceneRect();
    QCOMPARE(sceneRect.size(), QSizeF(view->size()));
    // The margins are split evenly: 60 x 40 in a view of 800 x 600 puts the top-left corner at
    // (-370, -280).
    QCOMPARE(sceneRect.topLeft(),
             QPointF(-(view->width() - shown.width()) / 2.0, -(view->height() - shown.height()) / 2.0));
}

void tst_AlbumPreviewDialog::coverFitsThePageSize()
{
    Album album(1, 578, 805);
    Gui::AlbumPreviewDialog show(album.sequence.get());
    // 1320 x 930 fitted into 578 x 805
    QCOMPARE(show.pages().size(), 1);
    // The width is the tighter limit: 578 * 930 / 1320 is 407.2, cut to 407. No wait is needed for
    // the cover.
    QCOMPARE(show.pages().first().size(), QSize(578, 407));
}

void tst_AlbumPreviewDialog::emptyBoxesAreLeftOut()
{
    Album album(1, 600, 450);
    album.page(0)->setBackgroundColor(Qt::white);
    album.addPictureBox(album.page(0), 150, 225, 200, 200);
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    album.addPictureBox(album.page(0), 450, 225, 200, 200, QStringLiteral("r.png"), red);
    auto show = readyShow(album);
    const QImage picture = show->pages().at(1).toImage();
    // The two points are the centres of the boxes. They are valid as pixels only while the view is
    // at least 600 x 450, so that the page is not scaled down.
    QCOMPARE(picture.pixelColor(150, 225), QColor(Qt::white));
    QCOMPARE(picture.pixelColor(450, 225), QColor(Qt::red));
}

void tst_AlbumPreviewDialog::closingStopsAndFreesPictures()
{
    Album album(3);
    auto show = readyShow(album);
    QVERIFY(show->pageTimer()->isActive());
    QVERIFY(show->close());
    QVERIFY(show->isHidden());
    QVERIFY(!show->pageTimer()->isActive());
    QCOMPARE(show->pageCount(), 0);
    QCOMPARE(show->pageItem(), nullptr);
    // still there: the window deletes it with the next preview
    QVERIFY(openShows().contains(show.get()));
}

void tst_AlbumPreviewDialog::closedBeforeTheAlbumPagesRenderNothing()
{
    Album album(3);
    Gui::AlbumPreviewDialog show(album.sequence.get());
    show.slotClose();
    // Gives the late rendering time to run. Closing has already dropped the cover, so a count
    // above 0 would mean that pages were still rendered afterwards.
    QTest::qWait(150);
    QCOMPARE(show.pageCount(), 0);
    QVERIFY(!show.pageTimer()->isActive());
}

void tst_AlbumPreviewDialog::replacedAlbumIsNotTouched()
{
    Album album(3);
    std::unique_ptr<Gui::AlbumPreviewDialog> show(Gui::AlbumPreviewDialog::openPreview(&album.window, nullptr));
    QVERIFY(show);
    QCOMPARE(show->pageCount(), 1);
    // the album is closed and another opened before the album pages are rendered
    auto other = std::make_unique<PageSequence>(300, 200);
    other->addPages(5);
    // The window gets the new sequence before the old one is destroyed. When the wait below lets
    // the late rendering run, the show has to give up without reading its own sequence, which no
    // longer exists.
    album.window.sequence = other.get();
    album.sequence.reset();
    QTest::qWait(150);
    QCOMPARE(show->pageCount(), 1);
    QCOMPARE(show->currentPage(), 0);
}

void tst_AlbumPreviewDialog::openingAgainReplacesTheShow()
{
    Album album(2);
    QPointer<Gui::AlbumPreviewDialog> first = Gui::AlbumPreviewDialog::openPreview(&album.window, nullptr);
    QVERIFY(first);
    QTRY_COMPARE_WITH_TIMEOUT(first->pageCount(), 3, 5000);
    // Shows that the page was not green before, so green in the second show can only come from
    // rendering the changed page anew.
    QVERIFY(first->pages().at(2).toImage().pixelColor(10, 10) != QColor(Qt::green));
    album.page(1)->setBackgroundColor(Qt::green);
    std::unique_ptr<Gui::AlbumPreviewDialog> second(Gui::AlbumPreviewDialog::openPreview(&album.window, first));
    // The first show is already deleted when openPreview() returns, which turns the QPointer null;
    // no event loop is run here in between.
    QVERIFY(!first);
    QVERIFY(second);
    QCOMPARE(openShows(), QList<Gui::AlbumPreviewDialog *>{second.get()});
    QVERIFY(album.window.messages.isEmpty());
    // The new show is of the album as it is now: the cover, page 0, then page 1 in green.
    QTRY_COMPARE_WITH_TIMEOUT(second->pageCount(), 3, 5000);
    QCOMPARE(second->pages().at(2).toImage().pixelColor(10, 10), QColor(Qt::green));
}

QTEST_MAIN(tst_AlbumPreviewDialog)
#include "tst_albumpreviewdialog.moc"
