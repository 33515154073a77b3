/*
 * Creates the shared actions once, at construction, and builds a fresh small menu from a few of
 * them for each context-menu request. The slots choose the actions and the position and hand both
 * to popUp(), which retires the previous menu before it shows the new one. The actions belong to
 * the Menu object and not to the menus listing them, so menus come and go while connections to the
 * actions stay.
 */
#include "menu.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMenu>

namespace Gui {

Menu::Menu()
    : QObject(nullptr)
{
    createActions();
}

Menu::~Menu()
{
    // The popped-up menus have no parent, so the last one is deleted here. The guarded pointer is
    // null if it has gone already, and deleting null does nothing.
    delete m_contextMenu.data();
}

QAction *Menu::makeAction(const QString &text, const QString &icon)
{
    return new QAction(QIcon(icon), text, this);
}

void Menu::createActions()
{
    actionNew = makeAction(tr("New"), QStringLiteral(":/images/new.png"));
    actionEdit = makeAction(tr("Edit"), QStringLiteral(":/images/image.png"));
    actionExportToPdf = makeAction(tr("Export to PDF"), QStringLiteral(":/images/pdf.png"));
    actionOpen = makeAction(tr("Open"), QStringLiteral(":/images/open.png"));
    actionSave = makeAction(tr("Save"), QStringLiteral(":/images/save.png"));
    actionPreviewAlbum = makeAction(tr("Preview Album"), QStringLiteral(":/images/preview.png"));
    actionNewPage = makeAction(tr("New Page"), QStringLiteral(":/images/new.png"));
    actionPreviousPage = makeAction(tr("Previous Page"), QStringLiteral(":/images/previous.png"));
    actionNextPage = makeAction(tr("Next Page"), QStringLiteral(":/images/next.png"));
    actionZoomIn = makeAction(tr("Zoom In"), QStringLiteral(":/images/zoomIn.png"));
    actionZoomOut = makeAction(tr("Zoom Out"), QStringLiteral(":/images/zoomOut.png"));
    actionInsertContainer = makeAction(tr("Insert Container"), QStringLiteral(":/images/container.png"));
    actionInsertText = makeAction(tr("Insert Text"), QStringLiteral(":/images/text.png"));
    actionInsertBackgroundImage = makeAction(tr("Insert Background Image"), QStringLiteral(":/images/image.png"));
    actionInsertBackgroundColor = makeAction(tr("Insert Background Color"), QStringLiteral(":/images/color.png"));
    actionRotateLeft = makeAction(tr("Rotate 90º Left"), QStringLiteral(":/images/rotateL.png"));
    actionRotateRight = makeAction(tr("Rotate 90º Right"), QStringLiteral(":/images/rotateR.png"));
    actionImportBackground = makeAction(tr("Import background"), QStringLiteral(":/images/newImage.png"));
    actionRefreshBackgrounds = makeAction(tr("Refresh backgrounds gallery"), QStringLiteral(":/images/refresh.png"));
    actionImportClipart = makeAction(tr("Import clipart"), QStringLiteral(":/images/newImage.png"));
    actionRefreshCliparts = makeAction(tr("Refresh cliparts gallery"), QStringLiteral(":/images/refresh.png"));
    actionImportBorder = makeAction(tr("Import border"), QStringLiteral(":/images/newImage.png"));
    actionRefreshBorders = makeAction(tr("Refresh borders gallery"), QStringLiteral(":/images/refresh.png"));
    actionDeleteLayout = makeAction(tr("Delete layout"), QStringLiteral(":/images/Delete.png"));
    // Looks the same as actionDeleteLayout but is an object of its own, so that whoever connects
    // it can tell which of the two menus was used.
    actionDeletePageLayout = makeAction(tr("Delete layout"), QStringLiteral(":/images/Delete.png"));
    actionDeleteImage = makeAction(tr("Delete image"), QStringLiteral(":/images/Delete.png"));
}

void Menu::popUp(std::initializer_list<QAction *> actions, const QPoint &position)
{
    // The previous menu may still be open (its entry being triggered): it goes once closed.
    if (m_contextMenu) {
        QMenu *previous = m_contextMenu.data();
        // A visible menu goes when it closes. A hidden one waits for the event loop, so a handler
        // still running inside it can return first.
        if (previous->isVisible())
            previous->setAttribute(Qt::WA_DeleteOnClose);
        else
            previous->deleteLater();
    }
    auto *menu = new QMenu;
    // Adding an existing action does not hand it over: deleting the menu leaves the action alive
    // for the next one.
    for (QAction *action : actions)
        menu->addAction(action);
    m_contextMenu = menu;
    // popup() returns at once, so the menu has to live on the heap beyond this call.
    menu->popup(position);
}

void Menu::slotSetupContextMenuBackgrounds(const QPoint &)
{
    // The slot's own position is not used: popup() takes screen coordinates, which the cursor
    // supplies.
    popUp({actionImportBackground, actionRefreshBackgrounds}, QCursor::pos());
}

void Menu::slotSetupContextMenuCliparts(const QPoint &)
{
    popUp({actionImportClipart, actionRefreshCliparts}, QCursor::pos());
}

void Menu::slotSetupContextMenuBorders(const QPoint &)
{
    popUp({actionImportBorder, actionRefreshBorders}, QCursor::pos());
}

void Menu::slotSetupContextMenuTemplateLayouts(const QPoint &position)
{
    // The position is passed on as it came, so the sender must give it in screen coordinates.
    popUp({actionDeleteLayout}, position);
}

void Menu::slotSetupContextMenuLayoutSequence(const QPoint &position)
{
    popUp({actionDeletePageLayout}, position);
}

void Menu::slotSetupContextMenuFotos(const QPoint &position)
{
    popUp({actionDeleteImage}, position);
}

void Menu::slotSetupContextMenuExplorador(const QPoint &position)
{
    popUp({actionEdit}, position);
}

} // namespace Gui
