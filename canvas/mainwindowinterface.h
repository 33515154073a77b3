#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class PageSequence;
class QWidget;

namespace Gui {

class Container;
class Page;
// The galleries live above the canvas; the canvas only passes their pointers along.
class Scene;
class ThumberModel;

// What the canvas, the galleries and the publishing dialogs ask of the designer's main window,
// and nothing more: members no lower layer calls stay on the window. The main window implements
// it; tests use a fake. Nothing here is a QObject: widget() gives the window for parents of
// dialogs and as the context of connections.
class MainWindowInterface
{
public:
    virtual ~MainWindowInterface();

    // The window itself: parent of dialogs, context of connections.
    virtual QWidget *widget() = 0;

    // --- members ---
    // The open album; null while none is open.
    virtual PageSequence *pageSequence() const = 0;
    // The photo paths placed in boxes, one entry per placement (a photo in two boxes is listed
    // twice).
    virtual QStringList usedPhotos() const = 0;
    // A box took the photo: one more entry.
    virtual void photoPlaced(const QString &path) = 0;
    // A box let the photo go: one entry fewer (the first equal one), none when it is not listed.
    virtual void photoReleased(const QString &path) = 0;
    // The page being composed; may be null.
    virtual Page *currentPage() const = 0;
    // The programs' folder (".thumbs", "tmp", "output" live there).
    virtual QString programsFolder() const = 0;

    // Galleries and their models (owned by the window).
    virtual Scene *albumPhotoGallery() const = 0;
    virtual ThumberModel *albumPhotoModel() const = 0;
    virtual Scene *photoExplorerGallery() const = 0;
    virtual Scene *trashGallery() const = 0;

    // --- slots and operations of the window ---
    virtual void slotRefreshInfo() = 0;
    virtual void slotRefreshList() = 0;
    virtual void refreshUsedPhotos() = 0;
    // Lays the layout file onto a page of the open album, in place. reference is that page's
    // index field (Page::index(), the number the album file gives it, so a reopened album counts
    // from 1; PageSequence::pageAt finds the page by it), never a list position: a drop on the
    // page and a drop on its page-strip item both pass it.
    virtual void slotLoadPageFromDisk(QString fileName, int reference) = 0;
    // The argument is ignored; the current page follows the open sequence's current index.
    virtual void updateCurrentPage(int ignored) = 0;
    virtual void clearPhotoViewHint() = 0;

    // --- calls into the layers above the canvas ---
    // Rebuilds the album-photo gallery from its model.
    virtual void rebuildAlbumPhotoGallery() = 0;
    // The photo editor on a box: crop/position dialog directly on the box (true when accepted)...
    virtual bool openCropDialog(Container *box, bool position) = 0;
    // ...and on a copy of the box's stored picture, storing an accepted result in the album.
    virtual void openCropFromDisk(Container *box, bool position) = 0;
    // Opens tip number tip (unless already shown); it becomes the current tip window.
    virtual void showTip(int tip) = 0;
    // Opens the photo editor on the explorer's selected picture (a double click on a gallery item).
    virtual void slotEditImage(bool fromMouse) = 0;
    // The designer's styled modal message box; returns the button pressed.
    virtual int messageBox(QString iconPath, QMessageBox::StandardButtons buttons,
                           QMessageBox::StandardButton defaultButton, QString title, QString text) = 0;
    // Dokari has taken the order over: the designer ends at once with exit code 0, its autosave
    // stopped and its log written, without asking to save the album.
    virtual void endAfterHandOver() = 0;
};

// The application's active window as the main window, or null while another window (a dialog,
// the splash) is active. A test may put its own in place.
MainWindowInterface *mainWindow();
// Null restores the active-window lookup.
void setMainWindowForTesting(MainWindowInterface *window);

} // namespace Gui
