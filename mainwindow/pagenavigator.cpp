/*
 * Moves the main window between the open album's pages and covers and keeps two thumbnail strips
 * in step. One signed index drives it: zero and up is a position in the page list, below zero a
 * cover. Successful moves, insertions, removals and double clicks on strip items go through
 * refreshPageSequence, which hides one page, shows another, stores the index and has the window
 * refresh. Each strip is a model filled from the sequence and a scene rebuilt from that model.
 * createStrips has to run before the strips are used, as their pointers are null until then.
 */
#include "pagenavigator.h"

#include "layoutcomposer.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <scene.h>
#include <sceneitem.h>
#include <thumbermodel.h>

#include <container.h>
#include <copymaker.h>
#include <logline.h>
#include <page.h>
#include <pagesequence.h>

#include <albumdata.h>

#include <QDir>
#include <QTime>

#include <algorithm>
#include <cstdlib>

namespace Gui {

namespace {

// Strip items are told apart by these prefixes: page 3 gets albumPage:3, and a cover gets the
// other prefix with its own number. The double-click handlers compare without regard to case,
// because QUrl lower-cases a scheme; the length stays the same, so cutting the prefix off by its
// size still works.
const QString PageReference = QStringLiteral("albumPage:");
const QString CoverReference = QStringLiteral("specialReference:");

QPixmap stripThumbnail(Page *page)
{
    // a page whose copies are being made is drawn again when they are
    const CopyMaker::ShowPending pending;
    return ThumberModel::renderPage(page, 0.1, 0.1, true, false, false);
}

} // namespace

PageNavigator::PageNavigator(MainWindow &window, Ui_MainWindowClass &form)
    : w(window)
    , ui(form)
{
}

PageNavigator::~PageNavigator()
{
    // the strips show the models: they go first
    delete m_pagesScene;
    delete m_coversScene;
    delete m_pagesModel;
    delete m_coversModel;
}

void PageNavigator::createStrips(const QColor &accent)
{
    m_pagesScene = new Scene(0, 0, ui.gvTemplateSequence->width(), ui.gvTemplateSequence->height(), 100, 80, 10, 1,
                             1, false);
    m_pagesScene->setSelectionStyle(10, accent, 0, 0, 0);
    ui.gvTemplateSequence->setScene(m_pagesScene);
    m_coversScene = new Scene(0, 0, ui.gvTemplateSequenceSpecial->width(), ui.gvTemplateSequenceSpecial->height(),
                              100, 80, 10, 1, 1, false);
    m_coversScene->setSelectionStyle(10, accent, 0, 0, 0);
    ui.gvTemplateSequenceSpecial->setScene(m_coversScene);
    m_coversModel = new ThumberModel(nullptr);
    m_pagesModel = new ThumberModel(nullptr);
    QObject::connect(m_pagesScene, &Scene::signalItemDoubleClicked, &w, &MainWindow::slotLayoutDobleClicked);
    QObject::connect(m_coversScene, &Scene::signalItemDoubleClicked, &w, &MainWindow::slotLayoutSpecialDobleClicked);
    m_coversModel->Kind = ThumberModel::CoverStrip;
    m_pagesModel->Kind = ThumberModel::PageStrip;
}

void PageNavigator::clearStrips()
{
    m_pagesModel->clear();
    m_coversModel->clear();
    m_pagesScene->clearAll();
    m_coversScene->clearAll();
}

void PageNavigator::fillStrips()
{
    refillPageStrip();
    refillCoverStrip();
    m_pagesScene->rebuildFromModel(m_pagesModel, 0);
    m_coversScene->rebuildFromModel(m_coversModel, 0);
}

// The page's position in the page list, or else in the cover list, is its strip row. A page in
// neither list, or a row the model does not have, is left alone. Model and scene item both get the
// thumbnail, so a later rebuild from the model shows the same picture.
void PageNavigator::redrawPage(Page *page)
{
    PageSequence *sequence = w.pageSequence();
    if (!sequence || !page)
        return;
    ThumberModel *model = m_pagesModel;
    Scene *strip = m_pagesScene;
    int row = int(sequence->pages().indexOf(page));
    if (row < 0) {
        model = m_coversModel;
        strip = m_coversScene;
        row = int(sequence->specialPages().indexOf(page));
    }
    if (row < 0 || row >= model->rowCount())
        return;
    const QPixmap thumbnail = ThumberModel::renderPage(page, 0.1, 0.1, true, false, false);
    model->setPixmap(row, thumbnail);
    if (SceneItem *item = strip->sceneItems().value(row, nullptr)) {
        // Only shrinks: in a 100 by 80 cell a 200 by 80 picture becomes 100 by 40, while one that
        // fits is left at its size.
        const QSize cell = item->rect().size().toSize();
        item->setPixmap(thumbnail.width() > cell.width() || thumbnail.height() > cell.height()
                            ? thumbnail.scaled(cell, Qt::KeepAspectRatio, Qt::FastTransformation)
                            : thumbnail);
    }
}

// Page numbers start at 1, and each stands for two printed pages: number 1 gives 1 and 2, number 3
// gives 5 and 6.
QString PageNavigator::stripCaption(int number)
{
    return QString::number(2 * number - 1) + QString(9, QLatin1Char(' ')) + QString::number(2 * number);
}

QString PageNavigator::randomLayout(const QString &folder)
{
    // Only layout files take part: a folder of preview pictures alone gives a blank page.
    QStringList layouts;
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : files) {
        // A name with .jpg anywhere in it is out, even if it ends in .pmp: a.pmp and a.PMP are
        // taken, a.jpg.pmp is not.
        if (!name.contains(QLatin1String(".jpg")) && name.endsWith(QLatin1String(".pmp"), Qt::CaseInsensitive))
            layouts.append(name);
    }
    if (layouts.isEmpty())
        return QString();
    std::srand(unsigned(QTime::currentTime().toString(QStringLiteral("zzz")).toInt()));
    return layouts.at(std::rand() % int(layouts.size()));
}

// Shows the page or cover at to in place of the one at from, both signed indexes. Going from -1 to
// 0 hides the covers, raises the zoom slider by 20 and sets from to 0; going from 0 to -1 lowers
// the slider by 20. A move that stays among pages or among covers leaves the zoom as it is.
void PageNavigator::refreshPageSequence(int from, int to)
{
    PageSequence *sequence = w.pageSequence();
    if (!sequence)
        return;
    if (to >= 0) {
        if (from < 0) {
            for (Page *special : sequence->specialPages())
                special->hide();
            w.layoutComposer().offerCategories(false);
            w.setZoomSlider(ui.sdrZoom_2->value() + 20);
            from = 0;
        }
        // Hiding comes before showing, so that equal values, as removePage passes, leave the page
        // visible. value() with a default turns an index outside the list into null.
        if (Page *shown = sequence->pages().value(from, nullptr))
            shown->hide();
        if (Page *next = sequence->pages().value(to, nullptr))
            next->show();
    } else {
        Page *shown = from >= 0 ? sequence->pages().value(from, nullptr) : sequence->specialPageAt(from);
        if (shown)
            shown->hide();
        if (Page *cover = sequence->specialPageAt(to))
            cover->show();
        if (from >= 0) {
            w.layoutComposer().offerCategories(true);
            w.setZoomSlider(ui.sdrZoom_2->value() - 20);
        }
    }
    // Stored before the window refreshes, since selectInStrips reads the index from the sequence.
    sequence->setCurrentIndex(to);
    w.updateCurrentPage();
    w.slotRefreshInfo();
    w.slotRefreshThumbs();
    w.slotRefreshList();
}

void PageNavigator::nextPage()
{
    logLine(QStringLiteral(" Pagina siguiente"));
    w.setCursor(Qt::WaitCursor);
    if (PageSequence *sequence = w.pageSequence()) {
        const int current = sequence->currentIndex();
        // From the cover at -1 this gives 0, the first page. With ten pages, index 9 has no
        // successor, so the user is asked whether to add one.
        if (current + 1 < sequence->pageCount()) {
            refreshPageSequence(current, current + 1);
        } else if (w.messageBox(QStringLiteral(":images/info.png"), QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::No, MainWindow::tr("Última página"),
                                QStringLiteral("Estás en la última página. ¿Deseas añadir una página nueva?"))
                   == QMessageBox::Yes) {
            w.slotInsertPage();
        }
    }
    w.unsetCursor();
}

void PageNavigator::previousPage()
{
    logLine(QStringLiteral(" Pagina anterior"));
    PageSequence *sequence = w.pageSequence();
    if (!sequence)
        return;
    const int current = sequence->currentIndex();
    // The lowest index is minus the number of covers: with one cover, 0 may step to -1, and -1
    // stays.
    if (current > -int(sequence->specialPages().size()))
        refreshPageSequence(current, current - 1);
}

// The list size taken before addPages marks where the new pages begin; each gets a strip row and,
// where the album's folder has one, a random layout. Without an album, or at the page limit, it
// returns before the cursor changes.
void PageNavigator::insertPage()
{
    PageSequence *sequence = w.pageSequence();
    if (!sequence || !sequence->album())
        return;
    AlbumData *album = sequence->album();
    // maxPages counts printed pages, two to a list entry: 80 allows 40 entries. Zero counts as not
    // set and is written into the album as 80.
    if (album->maxPages == 0)
        album->maxPages = 80;
    if (sequence->pageCount() >= album->maxPages / 2)
        return;

    logLine(QStringLiteral(" Página añadida"));
    ui.btnNewPage->setCursor(Qt::WaitCursor);
    w.setCursor(Qt::WaitCursor);
    w.repaint();

    const int current = sequence->currentIndex();
    const int before = int(sequence->pages().size());
    sequence->addPages(sequence->pagesPerInsertion);
    const QString layouts = album->albumFolder + QStringLiteral("/layouts/Todas/");
    for (int position = before; position < sequence->pages().size(); ++position) {
        Page *page = sequence->pages().at(position);
        // Pages of an opened album carry their page numbers as indexes, so the new page's
        // position may be another page's index: a layout dropped on it would land there.
        int highest = -1;
        for (Page *other : sequence->pages()) {
            if (other != page)
                highest = std::max(highest, other->index());
        }
        // With indexes 1, 2 and 3 and a new page that also has 3, the lookup finds the old page,
        // so the new one gets 4. This has to be settled before layOnto runs.
        if (sequence->pageAt(page->index()) != page)
            page->setIndex(highest + 1);

        m_pagesModel->appendRow(stripThumbnail(page), stripCaption(page->number()),
                                  QUrl(PageReference + QString::number(page->number())));
        const QString layout = randomLayout(layouts);
        if (!layout.isEmpty())
            w.layoutComposer().layOnto(page, layouts + layout);
    }

    refreshPageSequence(current, sequence->pageCount() - 1);
    sequence->showCurrentPage();
    w.slotRefreshInfo();
    w.slotRefreshThumbs();
    w.slotRefreshList();
    ui.btnNewPage->unsetCursor();
    w.setCursor(Qt::ArrowCursor);
}

// minPages counts printed pages, so a value of 20 refuses removal at ten entries or fewer. With 0
// or 1 the half is 0, and the separate test for one page keeps the last one. Both refusals come
// before the user is asked to confirm.
void PageNavigator::removePage()
{
    PageSequence *sequence = w.pageSequence();
    Page *page = w.currentPage();
    if (!sequence || !sequence->album() || !page)
        return;
    const QString title = QStringLiteral("No es posible eliminar esta página");
    if (page->kind() == 1) {
        w.messageBox(QStringLiteral(":images/info.png"), QMessageBox::Ok, QMessageBox::Ok, title,
                     QStringLiteral("La Portada no puede ser eliminada."));
        return;
    }
    // An album keeps one page at least, whatever minimum its file states.
    if (sequence->pageCount() <= sequence->album()->minPages / 2 || sequence->pageCount() <= 1) {
        w.messageBox(QStringLiteral(":images/info.png"), QMessageBox::Ok, QMessageBox::Ok, title,
                     QStringLiteral("El álbum ya tiene el mí\u00ADnimo de páginas disponible."));
        return;
    }
    logLine(QStringLiteral(" Página eliminada"));
    if (w.messageBox(QStringLiteral(":/images/warning.png"), QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                     MainWindow::tr("Eliminar página"),
                     MainWindow::tr("Está seguro que desea eliminar la página actual?"))
        != QMessageBox::Yes)
        return;

    // The window lets go of the page before the sequence removes it, so it keeps no pointer to a
    // page that is gone.
    w.setCurrentPage(nullptr);
    if (!sequence->removePage(page))
        return;
    refillPageStrip();
    for (Page *p : sequence->pages())
        p->hide();
    // If the last of ten pages was removed and the index is still 9, it is past the end and
    // becomes 8.
    int index = sequence->currentIndex();
    if (index >= sequence->pageCount())
        index = sequence->pageCount() - 1;
    refreshPageSequence(index, index);
}

void PageNavigator::movePage(bool left)
{
    PageSequence *sequence = w.pageSequence();
    Page *page = w.currentPage();
    if (!sequence || !page || page->kind() != 0)
        return;
    if (!(left ? sequence->movePageLeft(page) : sequence->movePageRight(page)))
        return;
    logLine(left ? QStringLiteral(" Desplazamiento de pagina hacia la Izquierda")
                 : QStringLiteral(" Desplazamiento de pagina hacia la Derecha"));
    // The current index is the page's old list position; it follows the page.
    const int current = sequence->currentIndex();
    // Moving the page at 3 to the left puts it at 2 and its neighbour at 3; this call then hides 3
    // and shows 2, the same page as before.
    refreshPageSequence(current, left ? current - 1 : current + 1);
}

void PageNavigator::pageItemDoubleClicked(SceneItem *item)
{
    if (!item || !w.pageSequence() || !item->reference().startsWith(PageReference, Qt::CaseInsensitive))
        return;
    // Text that is no number reads as 0 and is refused with the other values below 1. Page 1 is
    // list position 0.
    const int n = item->reference().mid(PageReference.size()).toInt();
    if (n < 1 || n > w.pageSequence()->pageCount())
        return;
    refreshPageSequence(w.currentIndex(), n - 1);
    w.slotRefreshThumbs();
    w.slotRefreshList();
}

void PageNavigator::coverItemDoubleClicked(SceneItem *item)
{
    if (!item || !w.pageSequence() || !item->reference().startsWith(CoverReference, Qt::CaseInsensitive))
        return;
    const int m = item->reference().mid(CoverReference.size()).toInt();
    if (Page *cover = w.pageSequence()->specialPageAt(m))
        refreshPageSequence(w.currentIndex(), cover->number());
    w.slotRefreshThumbs();
    w.slotRefreshList();
}

void PageNavigator::albumItemDoubleClicked(SceneItem *item)
{
    if (item)
        w.openAlbum(item->reference().remove(0, int(qstrlen("album:"))));
}

// Covers are selected by their signed index, pages by their number, which is one more: index 0
// selects page 1.
void PageNavigator::selectInStrips()
{
    const int current = w.pageSequence() ? w.pageSequence()->currentIndex() : w.currentIndex();
    if (current < 0)
        m_coversScene->selectByReference(current);
    else
        m_pagesScene->selectByReference(current + 1);
    ui.graphicsView->viewport()->update();
}

// Renders no page: the scenes take what the models hold, so after a change to a page refreshThumbs
// has to come first. The selection is set last, on the rebuilt scenes.
void PageNavigator::refreshList()
{
    m_pagesScene->rebuildFromModel(m_pagesModel, 0);
    m_coversScene->rebuildFromModel(m_coversModel, 0);
    selectInStrips();
}

void PageNavigator::refillPageStrip()
{
    m_pagesModel->clear();
    if (!w.pageSequence())
        return;
    for (Page *page : w.pageSequence()->pages())
        m_pagesModel->appendRow(stripThumbnail(page), stripCaption(page->number()),
                                  QUrl(PageReference + QString::number(page->number())));
}

void PageNavigator::refillCoverStrip()
{
    m_coversModel->clear();
    if (!w.pageSequence())
        return;
    for (Page *page : w.pageSequence()->specialPages())
        m_coversModel->appendRow(stripThumbnail(page), QStringLiteral("Portada"),
                                   QUrl(CoverReference + QString::number(page->number())));
}

void PageNavigator::refreshThumbs()
{
    // The strips hold one row per page in list order, so rendering every page again is
    // refilling them.
    refillPageStrip();
    refillCoverStrip();
    selectInStrips();
}

// Matches by file name alone, the part after the last slash, and passes over photos the gallery
// does not hold. It sets marks and clears none.
void PageNavigator::refreshUsedPhotos()
{
    if (!w.albumPhotoGallery())
        return;
    const QStringList used = w.usedPhotos();
    for (const QString &name : used) {
        if (name.isEmpty())
            continue;
        if (SceneItem *item = w.albumPhotoGallery()->indexOfFile(name.section(QLatin1Char('/'), -1)))
            item->setUsed(true);
    }
    w.albumPhotoGallery()->update();
}

} // namespace Gui
