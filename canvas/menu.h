#pragma once

#include <QObject>
#include <QPoint>
#include <QMenu>
#include <QPointer>

class QAction;

namespace Gui {

// The designer's shared actions (text and icon each) and the galleries' small context menus.
// It connects none of its actions: its users connect the ones they need.
class Menu : public QObject
{
    Q_OBJECT

public:
    Menu();
    ~Menu() override;

    // The context menu most recently built by a slot, or none.
    QMenu *contextMenu() const { return m_contextMenu; }

    QAction *actionOpen = nullptr;
    QAction *actionSave = nullptr;
    QAction *actionPreviewAlbum = nullptr;
    QAction *actionNewPage = nullptr;
    QAction *actionPreviousPage = nullptr;
    QAction *actionNextPage = nullptr;
    QAction *actionZoomIn = nullptr;
    QAction *actionZoomOut = nullptr;
    QAction *actionInsertContainer = nullptr;
    QAction *actionInsertText = nullptr;
    QAction *actionInsertBackgroundImage = nullptr;
    QAction *actionInsertBackgroundColor = nullptr;
    QAction *actionRotateLeft = nullptr;
    QAction *actionRotateRight = nullptr;
    QAction *actionImportBackground = nullptr;
    QAction *actionRefreshBackgrounds = nullptr;
    QAction *actionImportClipart = nullptr;
    QAction *actionRefreshCliparts = nullptr;
    QAction *actionImportBorder = nullptr;
    QAction *actionRefreshBorders = nullptr;
    QAction *actionDeleteLayout = nullptr;
    QAction *actionDeleteImage = nullptr;
    QAction *actionDeletePageLayout = nullptr;
    QAction *actionNew = nullptr;
    QAction *actionExportToPdf = nullptr;
    QAction *actionEdit = nullptr;

public slots:
    void slotSetupContextMenuBackgrounds(const QPoint &position);
    void slotSetupContextMenuCliparts(const QPoint &position);
    void slotSetupContextMenuBorders(const QPoint &position);
    void slotSetupContextMenuTemplateLayouts(const QPoint &position);
    void slotSetupContextMenuLayoutSequence(const QPoint &position);
    void slotSetupContextMenuFotos(const QPoint &position);
    void slotSetupContextMenuExplorador(const QPoint &position);

private:
    void createActions();
    QAction *makeAction(const QString &text, const QString &icon);
    // Replaces the current context menu by a new one holding actions and pops it up at position.
    void popUp(std::initializer_list<QAction *> actions, const QPoint &position);

    QPointer<QMenu> m_contextMenu;
};

} // namespace Gui
