#pragma once

#include <QString>
#include <QStringList>

class PageSequence;
class QWidget;

namespace Gui {

class Container;
class Page;
// These live above the canvas (galleries, worker, tip window); the canvas only passes their
// pointers along and never dereferences them.
class Scene;
class ThumberModel;
class HelpDialog;
class LoadMiniatures;

// What the canvas and the galleries may ask of the designer's main window. The main window
// implements it; tests use a fake. Nothing here is a QObject: widget() gives the window for
// parents of dialogs and as the context of connections.
class MainWindowInterface
{
public:
    virtual ~MainWindowInterface();

    // The window itself: parent of dialogs, context of connections.
    virtual QWidget *widget() = 0;

    // --- members ---
    // The open album; null while none is open.
    virtual PageSequence *pageSequence() const = 0;
    // The photo paths placed in boxes, one entry per placement.
    virtual QStringList &usedPhotos() = 0;
    // The page being composed; may be null.
    virtual Page *currentPage() const = 0;
    virtual void setCurrentPage(Page *page) = 0;
    // The programs' folder (".thumbs", "tmp", "output" live there).
    virtual QString programsFolder() const = 0;

    // Galleries, their models, the worker and the tip window (owned by the window).
    virtual Scene *albumPhotoGallery() const = 0;
    virtual ThumberModel *albumPhotoModel() const = 0;
    virtual Scene *photoExplorerGallery() const = 0;
    virtual ThumberModel *photoExplorerModel() const = 0;
    virtual Scene *trashGallery() const = 0;
    virtual LoadMiniatures *thumbnailWorker() const = 0;
    virtual HelpDialog *currentTip() const = 0;
    // Replaces the current tip window pointer (whoever opens a new tip).
    virtual void setCurrentTip(HelpDialog *tip) = 0;

    // --- slots and operations of the window ---
    virtual void slotRefreshInfo() = 0;
    virtual void slotRefreshList() = 0;
    virtual void refreshUsedPhotos() = 0;
    // Lays the layout file onto the page whose index is reference, in place.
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
};

// The application's active window as the main window, or null while another window (a dialog,
// the splash) is active. A test may put its own in place.
MainWindowInterface *mainWindow();
// Null restores the active-window lookup.
void setMainWindowForTesting(MainWindowInterface *window);

} // namespace Gui
