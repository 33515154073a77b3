/*
 * Builds a main window on a fixture album and drives its page slots as a user would, then checks
 * the page sequence behind them. Most checks compare three views of the same state: the current
 * index, the page the window reports, and the strips or page visibility. Index -1 stands for the
 * cover, held in the special pages, while 0 and up are positions in the list of album pages.
 * Message boxes are scripted: a test puts its replies in the fixture's answers before the call and
 * reads the recorded questions from asked afterwards.
 */
#include "albumdata.h"
#include "albumfixture.h"
#include "container.h"
#include "page.h"
#include "pagenavigator.h"
#include "pagesequence.h"
#include "scene.h"
#include "sceneitem.h"
#include "thumbermodel.h"

#include <QGraphicsView>
#include <QSlider>

// Showing, adding, removing and moving the album's pages, and the two page strips.
class TstPageNavigator : public QObject
{
    Q_OBJECT

private:
    // One fixture serves all the tests of the class, so its root folder outlives each test, while
    // the windows are local to the test that asks for them.
    AlbumFixture f;

    // The lookup goes by object name and gives null when no child has it. The tests dereference
    // the result at once, so renaming the widget in the form means changing the name here too.
    static QSlider *zoom(Gui::MainWindow *w) { return w->findChild<QSlider *>("sdrZoom_2"); }
    static QComboBox *categories(Gui::MainWindow *w) { return w->findChild<QComboBox *>("cmbNumImgLayout"); }
    static QStringList items(QComboBox *combo)
    {
        QStringList list;
        for (int i = 0; i < combo->count(); ++i)
            list << combo->itemText(i);
        return list;
    }
    // The order is that of the scene's item list, which the tests take as the strip order: first()
    // is compared with the first page, last() with the last.
    static QStringList captions(Gui::MainWindow *w, const char *view)
    {
        QStringList list;
        auto *scene = qobject_cast<Gui::Scene *>(w->findChild<QGraphicsView *>(view)->scene());
        for (Gui::SceneItem *item : scene->sceneItems())
            list << item->caption();
        return list;
    }
    static Gui::SceneItem *stripItem(Gui::MainWindow *w, const char *view, int position)
    {
        auto *scene = qobject_cast<Gui::Scene *>(w->findChild<QGraphicsView *>(view)->scene());
        // A position outside the strip gives null instead of an out-of-range access.
        return scene->sceneItems().value(position, nullptr);
    }
    static int visiblePages(PageSequence *s)
    {
        // Counts over both lists, so a cover left visible under an album page gives 2. The tests
        // expect exactly 1 after a change of page. Going through pointers avoids copying the
        // lists.
        int n = 0;
        for (const QList<Gui::Page *> *pages : {&s->pages(), &s->specialPages()})
            for (Gui::Page *p : *pages)
                n += p->isVisible() ? 1 : 0;
        return n;
    }

private slots:
    void initTestCase() { QVERIFY(f.setUp()); }
    // Runs after each test, also a failed one. The test's own window pointer has gone out of scope
    // by then, so the registered main window must not stay behind for the next test.
    void cleanup()
    {
        QDir::setCurrent(f.root.path());
        Gui::setMainWindowForTesting(nullptr);
    }

    void nextAndPreviousFromTheCover();
    void lastPageOffersANewOne();
    void removeAtTheBounds();
    void theLastPageIsNeverRemoved();
    void insertRespectsTheMaximum();
    void blankPageWithoutLayoutFiles();
    void movesFollowListPositions();
    void reopenedAlbumGetsAFreshIndex();
    void stripCaptionsAndDoubleClicks();
    void usedMarksAreOnlySet();
};

void TstPageNavigator::nextAndPreviousFromTheCover()
{
    auto w = f.window();
    PageSequence *s = w->pageSequence();
    QCOMPARE(s->currentIndex(), -1);
    // The zoom is read on the cover and later checks are relative to it, so the test does not
    // depend on the slider's starting value.
    const int zoomed = zoom(w.get())->value();
    QCOMPARE(items(categories(w.get())), QStringList{"portadas"});

    w->PreviousPage(); // nothing before the cover
    QCOMPARE(s->currentIndex(), -1);
    QCOMPARE(zoom(w.get())->value(), zoomed);

    w->NextPage();
    QCOMPARE(s->currentIndex(), 0);
    QCOMPARE(w->currentPage(), s->pages().first());
    QCOMPARE(zoom(w.get())->value(), zoomed + 20);
    QVERIFY(!items(categories(w.get())).contains("portadas"));
    QVERIFY(items(categories(w.get())).contains("Todas"));
    QVERIFY(s->pages().first()->isVisible());
    QCOMPARE(visiblePages(s), 1);

    // Going from one album page to another must not add the 20 again: the step belongs to leaving
    // the cover, and is taken back on returning to it.
    w->NextPage();
    QCOMPARE(s->currentIndex(), 1);
    QCOMPARE(zoom(w.get())->value(), zoomed + 20);
    // Two steps are needed to get back: index 1 to 0, then 0 to -1.
    w->PreviousPage();
    w->PreviousPage();
    QCOMPARE(s->currentIndex(), -1);
    QCOMPARE(w->currentPage(), s->specialPages().first());
    QCOMPARE(zoom(w.get())->value(), zoomed);
    QCOMPARE(items(categories(w.get())), QStringList{"portadas"});
    QCOMPARE(visiblePages(s), 1);

    // The cover's thumbnail while the cover is shown changes nothing.
    w->slotLayoutSpecialDobleClicked(stripItem(w.get(), "gvTemplateSequenceSpecial", 0));
    QCOMPARE(s->currentIndex(), -1);
    QCOMPARE(zoom(w.get())->value(), zoomed);
    QVERIFY(f.asked.isEmpty());
}

void TstPageNavigator::lastPageOffersANewOne()
{
    auto w = f.window();
    PageSequence *s = w->pageSequence();
    // The arguments are the index being left and the index to show. The album starts with 10
    // pages, so 9 is the last one.
    w->refreshPageSequence(-1, 9);
    QCOMPARE(s->currentIndex(), 9);

    f.answers = {QMessageBox::No};
    w->NextPage();
    QCOMPARE(f.asked.size(), 1);
    QCOMPARE(f.asked.first().title, QStringLiteral("Última página"));
    QCOMPARE(f.asked.first().text, QStringLiteral("Estás en la última página. ¿Deseas añadir una página nueva?"));
    QCOMPARE(s->pageCount(), 10);

    // With Yes the page is appended and shown in one go: 10 pages become 11 and the index moves
    // from 9 to 10.
    f.answers = {QMessageBox::Yes};
    w->NextPage();
    QCOMPARE(s->pageCount(), 11);
    QCOMPARE(s->currentIndex(), 10);
    QCOMPARE(w->currentPage(), s->pages().last());
    QVERIFY(s->pages().last()->isVisible());
    QCOMPARE(visiblePages(s), 1);
    QCOMPARE(captions(w.get(), "gvTemplateSequence").size(), 11);
    // stripCaption counts pages from one, so the page at index 10 is asked for as 11.
    QCOMPARE(captions(w.get(), "gvTemplateSequence").last(), Gui::PageNavigator::stripCaption(11));
}

void TstPageNavigator::removeAtTheBounds()
{
    auto w = f.window();
    PageSequence *s = w->pageSequence();
    const QString title = QStringLiteral("No es posible eliminar esta página");

    w->slotRemovePage(); // the cover
    QCOMPARE(f.asked.size(), 1);
    QCOMPARE(f.asked.at(0).title, title);
    QCOMPARE(f.asked.at(0).text, QStringLiteral("La Portada no puede ser eliminada."));

    // Minimum 20 printed pages and 10 album pages: refused.
    w->NextPage();
    w->slotRemovePage();
    QCOMPARE(f.asked.size(), 2);
    QCOMPARE(f.asked.at(1).title, title);
    // The expected text holds a soft hyphen inside the word. It is written as an escape because it
    // is normally invisible, and the comparison fails without it.
    QCOMPARE(f.asked.at(1).text, QStringLiteral("El álbum ya tiene el mí\u00ADnimo de páginas disponible."));
    QCOMPARE(s->pageCount(), 10);

    // With 11 the question comes; No keeps the page, Yes removes it.
    w->slotInsertPage();
    QCOMPARE(s->pageCount(), 11);
    w->refreshPageSequence(s->currentIndex(), 4);
    // Both pointers are taken before the removal, to tell afterwards which page went and which
    // moved up. From then on fifth is only compared as a pointer value and never dereferenced, so
    // it does not matter whether the page object still exists.
    Gui::Page *fifth = s->pages().at(4);
    Gui::Page *sixth = s->pages().at(5);
    f.answers = {QMessageBox::No};
    w->slotRemovePage();
    QCOMPARE(f.asked.last().title, QStringLiteral("Eliminar página"));
    QCOMPARE(f.asked.last().text, QStringLiteral("Está seguro que desea eliminar la página actual?"));
    QCOMPARE(s->pageCount(), 11);
    QVERIFY(s->pages().contains(fifth));

    f.answers = {QMessageBox::Yes};
    w->slotRemovePage();
    QCOMPARE(s->pageCount(), 10);
    QVERIFY(!s->pages().contains(fifth));
    // The page that took its place is shown.
    QCOMPARE(s->currentIndex(), 4);
    QCOMPARE(w->currentPage(), sixth);
    QVERIFY(sixth->isVisible());
    QCOMPARE(visiblePages(s), 1);
    QCOMPARE(captions(w.get(), "gvTemplateSequence").size(), 10);
}

// Takes away the album's own minimum, so that what is left is the fixed floor of one page.
void TstPageNavigator::theLastPageIsNeverRemoved()
{
    auto w = f.window();
    PageSequence *s = w->pageSequence();
    s->album()->minPages = 0;
    w->refreshPageSequence(-1, 9);
    // Removing the last page shows the new last page.
    f.answers = {QMessageBox::Yes};
    w->slotRemovePage();
    QCOMPARE(s->pageCount(), 9);
    QCOMPARE(s->currentIndex(), 8);
    QCOMPARE(w->currentPage(), s->pages().last());
    // Each pass needs its own Yes and must lower the count, here from 9 to 1 in eight passes.
    while (s->pageCount() > 1) {
        f.answers = {QMessageBox::Yes};
        w->slotRemovePage();
    }
    // The confirmations of the loop are dropped, so the single message counted below is the
    // refusal. A Yes stands ready, yet the page must stay, which shows that the limit is checked
    // apart from the answer.
    f.asked.clear();
    f.answers = {QMessageBox::Yes};
    w->slotRemovePage();
    QCOMPARE(s->pageCount(), 1);
    QCOMPARE(f.asked.size(), 1);
    QCOMPARE(f.asked.first().text, QStringLiteral("El álbum ya tiene el mí\u00ADnimo de páginas disponible."));
    QCOMPARE(w->currentPage(), s->pages().first());
}

void TstPageNavigator::insertRespectsTheMaximum()
{
    auto w = f.window();
    PageSequence *s = w->pageSequence();
    // A maximum of 0 counts as not set: the insert writes 80 into the album and goes ahead, taking
    // 10 pages to 11.
    s->album()->maxPages = 0;
    w->slotInsertPage();
    QCOMPARE(s->album()->maxPages, 80);
    QCOMPARE(s->pageCount(), 11);
    // Full: nothing happens and nothing is said.
    s->album()->maxPages = 22;
    // The limits count printed pages, two to each album page, so 22 is already reached with 11
    // album pages.
    w->slotInsertPage();
    QCOMPARE(s->pageCount(), 11);
    QVERIFY(f.asked.isEmpty());
}

void TstPageNavigator::blankPageWithoutLayoutFiles()
{
    auto w = f.window();
    PageSequence *s = w->pageSequence();
    const QString todas = s->album()->albumFolder + "/layouts/Todas";
    w->slotInsertPage();
    QVERIFY(!s->pages().last()->containers().isEmpty()); // a sample layout was laid

    // Only preview pictures: a blank page, and no endless draw.
    QVERIFY(QDir(todas).removeRecursively());
    // Neither file is a layout. The first has .pmp inside its name but ends in .jpg, so a layout
    // must be recognised by the end of the name.
    QVERIFY(CatalogFixture::writePicture(todas + "/todas_una.pmp.jpg"));
    QVERIFY(CatalogFixture::writePicture(todas + "/otra.jpg"));
    w->slotInsertPage();
    QCOMPARE(s->pageCount(), 12);
    QVERIFY(s->pages().last()->containers().isEmpty());
    // A folder without layouts and a folder that does not exist give the same empty answer, and
    // the insert above turns that into a page without boxes.
    QCOMPARE(Gui::PageNavigator::randomLayout(todas), QString());
    QCOMPARE(Gui::PageNavigator::randomLayout(todas + "/missing"), QString());
}

void TstPageNavigator::movesFollowListPositions()
{
    auto w = f.window();
    PageSequence *s = w->pageSequence();
    // A copy of the list, so the order before the moves stays available while the sequence changes
    // its own.
    const QList<Gui::Page *> before = s->pages();

    w->slotMovePageToLeft(); // the cover does not move
    QCOMPARE(s->pages(), before);

    w->NextPage();
    w->slotMovePageToLeft(); // the first page does not move left
    QCOMPARE(s->pages(), before);
    QCOMPARE(s->currentIndex(), 0);

    // The first two pages swap places, and the selection follows the page, not the position: the
    // index goes from 0 to 1 while the current page stays before.at(0). Its number, counted from
    // one, becomes 2.
    w->slotMovePageToRight();
    QCOMPARE(s->pages().at(1), before.at(0));
    QCOMPARE(s->pages().at(0), before.at(1));
    QCOMPARE(s->currentIndex(), 1);
    QCOMPARE(w->currentPage(), before.at(0));
    QVERIFY(before.at(0)->isVisible());
    QCOMPARE(visiblePages(s), 1);
    QCOMPARE(before.at(0)->number(), 2);

    // The page moved before is still current at index 1, hence the first argument.
    w->refreshPageSequence(1, 9);
    Gui::Page *last = s->pages().last();
    w->slotMovePageToRight(); // the last page does not move right
    QCOMPARE(s->pages().last(), last);
    w->slotMovePageToLeft();
    QCOMPARE(s->pages().at(8), last);
    QCOMPARE(s->currentIndex(), 8);
    QCOMPARE(w->currentPage(), last);
}

void TstPageNavigator::reopenedAlbumGetsAFreshIndex()
{
    auto first = f.window();
    const QString path = first->pageSequence()->filePath();
    // The first window is destroyed before the album is opened again, so the second one has to
    // build its pages from the file. The path was copied out beforehand.
    first.reset();
    auto w = f.reopen(path);
    PageSequence *s = w->pageSequence();
    QVERIFY(s);
    QCOMPARE(s->pageCount(), 10);

    w->slotInsertPage();
    QCOMPARE(s->pageCount(), 11);
    // A set drops duplicates, so 11 entries for 11 pages mean that no two pages share an index.
    QSet<int> indexes;
    for (Gui::Page *page : s->pages())
        indexes.insert(page->index());
    QCOMPARE(indexes.size(), 11);

    // A layout dropped on the new page's strip entry lands on it, not on the page before it.
    Gui::Page *added = s->pages().last();
    Gui::Page *tenth = s->pages().at(9);
    const QList<Gui::Container *> tenthBoxes = tenth->containers();
    for (Gui::Container *box : added->containers())
        delete box;
    QVERIFY(added->containers().isEmpty());
    const QString layout = s->album()->albumFolder + "/layouts/Todas/todas_dos.pmp";
    // The target is named by the page's own index(), not by its list position. The page was
    // emptied first, so the two boxes counted next can only come from this layout, and the tenth
    // page must keep exactly the boxes it had.
    w->slotLoadPageFromDisk(layout, added->index());
    QCOMPARE(added->containers().size(), 2);
    QCOMPARE(tenth->containers(), tenthBoxes);

    // After a move the pages are renumbered and a drop still finds its page.
    w->refreshPageSequence(s->currentIndex(), 0);
    // The first page goes to position 1, yet the strip's first caption stays that of page 1, as
    // captions follow positions.
    w->slotMovePageToRight();
    QCOMPARE(captions(w.get(), "gvTemplateSequence").first(), Gui::PageNavigator::stripCaption(1));
    Gui::Page *second = s->pages().at(1);
    w->slotLoadPageFromDisk(s->album()->albumFolder + "/layouts/Todas/todas_una.pmp", second->index());
    QCOMPARE(second->containers().size(), 1);
}

void TstPageNavigator::stripCaptionsAndDoubleClicks()
{
    auto w = f.window();
    PageSequence *s = w->pageSequence();
    const QStringList pages = captions(w.get(), "gvTemplateSequence");
    QCOMPARE(pages.size(), 10);
    // Each album page is captioned with its two printed pages, 2n-1 and 2n: page 1 gives 1 and 2,
    // page 10 gives 19 and 20.
    QCOMPARE(pages.first(), QStringLiteral("1         2"));
    QCOMPARE(pages.last(), QStringLiteral("19         20"));
    QCOMPARE(captions(w.get(), "gvTemplateSequenceSpecial"), QStringList{"Portada"});

    // The position in the strip selects the page at the same list index, and the selection mark
    // has to move along with it.
    w->slotLayoutDobleClicked(stripItem(w.get(), "gvTemplateSequence", 4));
    QCOMPARE(s->currentIndex(), 4);
    QCOMPARE(w->currentPage(), s->pages().at(4));
    QVERIFY(stripItem(w.get(), "gvTemplateSequence", 4)->isItemSelected());
    QVERIFY(!stripItem(w.get(), "gvTemplateSequence", 3)->isItemSelected());

    w->slotLayoutSpecialDobleClicked(stripItem(w.get(), "gvTemplateSequenceSpecial", 0));
    QCOMPARE(s->currentIndex(), -1);
    QVERIFY(stripItem(w.get(), "gvTemplateSequenceSpecial", 0)->isItemSelected());
}

void TstPageNavigator::usedMarksAreOnlySet()
{
    auto w = f.window();
    const QString galleries = w->pageSequence()->album()->albumFolder + "/galleries";
    QVERIFY(CatalogFixture::writePicture(galleries + "/a.jpg"));
    QVERIFY(CatalogFixture::writePicture(galleries + "/b.jpg"));
    w->albumPhotoModel()->loadImageFolder(galleries, 100, 80);
    // The gallery is filled from the model, so the model must have loaded the folder first.
    w->rebuildAlbumPhotoGallery();
    Gui::Scene *photos = w->albumPhotoGallery();
    QCOMPARE(photos->sceneItems().size(), 2);

    w->NextPage();
    Gui::Container *box = nullptr;
    for (Gui::Container *c : w->currentPage()->containers()) {
        if (!c->isText() && !c->isClipart()) {
            box = c;
            break;
        }
    }
    QVERIFY(box);
    // The picture is given with its full path, but used photos are kept by bare file name, which
    // is also how the gallery finds its item.
    QVERIFY(box->setImage(galleries + "/b.jpg"));
    QVERIFY(w->usedPhotos().contains("b.jpg"));
    w->refreshUsedPhotos();
    QVERIFY(photos->indexOfFile("b.jpg")->isUsed());
    QVERIFY(!photos->indexOfFile("a.jpg")->isUsed());

    // No longer placed: the mark stays until the gallery is rebuilt.
    w->photoReleased("b.jpg");
    // The name leaves the used set at once, but refreshing only adds marks and clears none.
    // Rebuilding makes unmarked items, and the refresh after it no longer finds b.jpg in the set.
    QVERIFY(!w->usedPhotos().contains("b.jpg"));
    w->refreshUsedPhotos();
    QVERIFY(photos->indexOfFile("b.jpg")->isUsed());
    w->rebuildAlbumPhotoGallery();
    w->refreshUsedPhotos();
    QVERIFY(!photos->indexOfFile("b.jpg")->isUsed());
}

QTEST_MAIN(TstPageNavigator)
#include "tst_pagenavigator.moc"
