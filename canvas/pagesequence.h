#pragma once

#include "productsettings.h"

#include <QList>
#include <QString>

#include <memory>

class QGraphicsScene;
struct AlbumData;

namespace Gui {
class CopyMaker;
class MainWindowInterface;
class Page;
} // namespace Gui

// The open album as a whole: the album record, one page item per album page and per special
// page (the cover), and the scene they stand in. Pages are found by their index field; moves
// and "the current page" work by list position.
class PageSequence : public ProductSettings
{
public:
    PageSequence(double pageWidth, double pageHeight);
    ~PageSequence();
    PageSequence(const PageSequence &) = delete;
    PageSequence &operator=(const PageSequence &) = delete;

    // Appends n blank hidden pages (at least one).
    void addPages(int n);
    // Only type 1, the cover, exists; any other type adds nothing.
    void addSpecialPage(int type);
    // Appends one page holding clones of the source's boxes.
    void appendCopyOf(Gui::Page *source);
    Gui::Page *pageAt(int index) const;
    Gui::Page *specialPageAt(int index) const;
    void renumberPages();
    // By list position; false for the first (last) page, the cover and pages not in the list.
    bool movePageLeft(Gui::Page *page);
    bool movePageRight(Gui::Page *page);
    // Takes the page out of the list, deletes it and renumbers; false when it is not listed.
    bool removePage(Gui::Page *page);
    void showCurrentPage();
    // Takes over album (null is refused) and builds the items from its records. Missing cached
    // copies are made afterwards on decoding threads (copyMaker), the page shown first.
    void loadAlbum(AlbumData *album, Gui::MainWindowInterface *mainWindow = nullptr);
    // Rebuilds the album's page records from the items; the record stays the sequence's.
    AlbumData *syncToAlbum();
    // Gives the record away to the caller and keeps an empty one of the same page size, so a
    // record passes from one sequence to another without being deleted twice. The items stay.
    AlbumData *takeAlbum();
    // Takes over album (null is refused) in place of the current record, building no items.
    void setAlbum(AlbumData *album);

    ProductSettings &productSettings() { return *this; }
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path) { m_filePath = path; }
    AlbumData *album() const { return m_album; }
    QGraphicsScene *scene() const { return m_scene; }
    void setScene(QGraphicsScene *scene) { m_scene = scene; }
    const QList<Gui::Page *> &pages() const { return m_pages; }
    const QList<Gui::Page *> &specialPages() const { return m_specialPages; }
    int pageCount() const { return m_pageCount; }
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index) { m_currentIndex = index; }
    int viewMode() const { return m_viewMode; }
    // Makes the copies loadAlbum found missing, and reports its progress.
    Gui::CopyMaker *copyMaker() const { return m_copies.get(); }

private:
    void deletePages();

    QString m_filePath;
    AlbumData *m_album = nullptr;
    QGraphicsScene *m_scene = nullptr;
    QList<Gui::Page *> m_pages;
    QList<Gui::Page *> m_specialPages;
    int m_pageCount = 0;
    int m_currentIndex = 0;
    int m_viewMode = 1;
    std::unique_ptr<Gui::CopyMaker> m_copies;
};
