/*
 * Keeps two lists of page items in step with one album record. Loading swaps in a record and
 * builds items from it, and syncToAlbum goes the other way, replacing the page records with what
 * the items now hold. Appending, moving and removing work on list positions and then set index and
 * number to match. Copies of pictures are made by the sequence's copy maker, which has to be
 * cancelled before the boxes it works for are deleted.
 */
#include "pagesequence.h"

#include "albumdata.h"
#include "container.h"
#include "copymaker.h"
#include "page.h"
#include "pagedata.h"

#include <QGraphicsScene>

PageSequence::PageSequence(double pageWidth, double pageHeight)
    : m_album(new AlbumData(0, pageWidth, pageHeight))
    , m_copies(std::make_unique<Gui::CopyMaker>())
{
    m_album->maxPageReference = 0;
}

PageSequence::~PageSequence()
{
    // what runs ends before the boxes it makes copies for go
    m_copies->cancel();
    deletePages();
    delete m_album;
}

void PageSequence::deletePages()
{
    qDeleteAll(m_pages);
    m_pages.clear();
    qDeleteAll(m_specialPages);
    m_specialPages.clear();
}

// The page size comes from the current album record, so that record must be in place first. Index
// and number follow the list: the third page gets index 2 and number 3.
void PageSequence::addPages(int n)
{
    // n <= 1 adds exactly one page
    const int count = n > 1 ? n : 1;
    for (int i = 0; i < count; ++i) {
        auto *page = new Gui::Page(0, 0, m_album->pageWidth, m_album->pageHeight, nullptr);
        ++m_album->maxPageReference;
        page->setZValue(0);
        page->hide();
        page->setNumber(int(m_pages.size()) + 1);
        page->setIndex(int(m_pages.size()));
        page->setOwner(this);
        if (m_scene)
            m_scene->addItem(page);
        m_pages.append(page);
        ++m_pageCount;
    }
}

// The new item starts with index -1, outside the range of list positions, so specialPageAt(-1) can
// find it and a negative current index can select it.
void PageSequence::addSpecialPage(int type)
{
    if (type != 1)
        return;
    auto *page = new Gui::Page(0, 0, m_album->pageWidth, m_album->pageHeight, nullptr);
    page->setIndex(-1);
    page->setNumber(-1);
    page->setZValue(1);
    page->hide();
    page->setOwner(this);
    page->setKind(type);
    if (m_scene)
        m_scene->addItem(page);
    // Must run before the append, while last() is still the previous special page.
    if (!m_specialPages.isEmpty())
        m_specialPages.last()->hide();
    m_specialPages.append(page);
}

// A null source still leaves a blank page at the end of the list.
void PageSequence::appendCopyOf(Gui::Page *source)
{
    addPages(1);
    if (!source)
        return;
    Gui::Page *copy = m_pages.last();
    for (Gui::Container *box : source->containers())
        copy->addContainer(box->clone());
    copy->setHighestZ(source->highestZ());
    copy->setLowestZ(source->lowestZ());
    copy->setBackgroundColor(source->backgroundColor());
    copy->hide();
}

// Compares the index field, not the position; the two can differ after loading, until
// renumberPages makes them equal again. The first match wins.
Gui::Page *PageSequence::pageAt(int index) const
{
    for (Gui::Page *page : m_pages) {
        if (page->index() == index)
            return page;
    }
    return nullptr;
}

Gui::Page *PageSequence::specialPageAt(int index) const
{
    for (Gui::Page *page : m_specialPages) {
        if (page->index() == index)
            return page;
    }
    return nullptr;
}

void PageSequence::renumberPages()
{
    for (int i = 0; i < m_pages.size(); ++i) {
        m_pages[i]->setNumber(i + 1);
        m_pages[i]->setIndex(i);
    }
}

// A page's index is what its file said; its place is its list position.
bool PageSequence::movePageLeft(Gui::Page *page)
{
    const int position = int(m_pages.indexOf(page));
    // indexOf gives -1 for a page that is not listed and 0 for the first one, so one test refuses
    // both.
    if (position < 1)
        return false;
    m_pages.move(position, position - 1);
    renumberPages();
    return true;
}

bool PageSequence::movePageRight(Gui::Page *page)
{
    const int position = int(m_pages.indexOf(page));
    // With five pages, position 4 is the last and is refused, as is -1 for an unlisted page.
    if (position < 0 || position >= m_pages.size() - 1)
        return false;
    m_pages.move(position, position + 1);
    renumberPages();
    return true;
}

bool PageSequence::removePage(Gui::Page *page)
{
    const int position = int(m_pages.indexOf(page));
    if (position < 0)
        return false;
    // The page leaves the list before it is deleted, so the renumbering below never touches a
    // freed item.
    m_pages.removeAt(position);
    delete page;
    m_pageCount = int(m_pages.size());
    renumberPages();
    return true;
}

// A current index of zero or more is a list position, while a negative one is looked up in the
// index field of the special pages. When neither finds a page, everything ends up hidden with its
// pictures released.
void PageSequence::showCurrentPage()
{
    m_viewMode = 1;
    Gui::Page *shown = nullptr;
    if (m_currentIndex >= 0)
        shown = m_pages.value(m_currentIndex, nullptr);
    else
        shown = specialPageAt(m_currentIndex);
    // Pages that are not shown keep their records, not their pictures.
    for (Gui::Page *page : m_pages) {
        page->hide();
        page->setPos(0, 0);
        if (page != shown)
            page->releasePictures();
    }
    for (Gui::Page *page : m_specialPages) {
        page->hide();
        page->setPos(0, 0);
        if (page != shown)
            page->releasePictures();
    }
    if (shown) {
        // Copies this page still waits for move ahead of those for other pages before its pictures
        // are read back.
        m_copies->moveToFront(shown->containers());
        shown->restorePictures();
        shown->show();
    }
    // Leaves a margin of 20 at the left and top and 30 at the right and bottom: a page 1000 wide
    // gives a scene from -20 to 1030.
    if (m_scene)
        m_scene->setSceneRect(-20, -20, m_album->pageWidth + 50, m_album->pageHeight + 50);
}

// The order matters: the new record goes in first because addPages takes the page size from it,
// and copying stops before the old boxes are deleted. A null album leaves everything as it was.
void PageSequence::loadAlbum(AlbumData *album, Gui::MainWindowInterface *mainWindow)
{
    if (!album)
        return;
    // Handing the sequence its own record again must not free it.
    if (album != m_album) {
        delete m_album;
        m_album = album;
    }
    m_copies->cancel();
    deletePages();
    m_pageCount = 0;

    for (PageData *record : std::as_const(m_album->pages)) {
        addPages(1);
        --m_album->maxPageReference; // loading is not adding
        Gui::Page *page = m_pages.last();
        page->setBoxFolder(m_album->albumFolder);
        // Only the page shown reads and keeps its pictures: a long album would hold them all.
        const bool hidden = page != m_pages.first();
        // Both settings must be in place before loadPageData creates the boxes, and are reset
        // after it so that they affect only this load.
        page->setPicturesDeferred(hidden);
        page->setCopyMaker(m_copies.get());
        page->loadPageData(record, mainWindow);
        page->setCopyMaker(nullptr);
        page->setPicturesDeferred(false);
        if (hidden)
            page->releasePictures();
    }
    for (PageData *record : std::as_const(m_album->specialPages)) {
        const int before = int(m_specialPages.size());
        addSpecialPage(record->pageMode);
        // A record of a type other than 1 added no item, so last() would be an earlier special
        // page, or nothing at all; the record is skipped.
        if (m_specialPages.size() == before)
            continue;
        Gui::Page *page = m_specialPages.last();
        page->setBoxFolder(m_album->albumFolder);
        page->setPicturesDeferred(true);
        page->setCopyMaker(m_copies.get());
        page->loadPageData(record, mainWindow);
        page->setCopyMaker(nullptr);
        page->setPicturesDeferred(false);
        page->releasePictures();
    }
    if (!m_pages.isEmpty())
        m_pages.first()->show();
    m_pageCount = int(m_pages.size());
    if (m_scene)
        m_scene->invalidate(QRectF(), QGraphicsScene::AllLayers);
}

AlbumData *PageSequence::takeAlbum()
{
    AlbumData *taken = m_album;
    m_album = new AlbumData(0, taken->pageWidth, taken->pageHeight);
    m_album->maxPageReference = 0;
    return taken;
}

// Setting the record already held does nothing, since deleting it first would leave a dangling
// pointer.
void PageSequence::setAlbum(AlbumData *album)
{
    if (!album || album == m_album)
        return;
    delete m_album;
    m_album = album;
}

// The old page records are deleted here, so pointers to them taken before the call are no longer
// valid. The list order of the items becomes the order of the records.
AlbumData *PageSequence::syncToAlbum()
{
    qDeleteAll(m_album->pages);
    m_album->pages.clear();
    for (Gui::Page *page : std::as_const(m_pages))
        m_album->pages.append(page->toPageData());
    qDeleteAll(m_album->specialPages);
    m_album->specialPages.clear();
    for (Gui::Page *page : std::as_const(m_specialPages))
        m_album->specialPages.append(page->toPageData());
    return m_album;
}
