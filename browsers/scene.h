#pragma once

#include <QColor>
#include <QGraphicsScene>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QPointer>

class QMimeData;

namespace Gui {

class Menu;
class SceneItem;
class ThumberModel;

// A gallery: a grid of SceneItem thumbnails built from a ThumberModel.
class Scene : public QGraphicsScene
{
    Q_OBJECT

public:
    Scene(qreal x, qreal y, qreal width, qreal height, int itemWidth, int itemHeight, int margin,
          int orientation, int count, bool flag);
    ~Scene() override;

    void setItemsDraggable(bool draggable);
    void setSelectionStyle(int width, const QColor &colour, int radius, int inset, int extra);
    void setMenu(Menu *menu);
    Menu *menu() const;
    ThumberModel *model() const;

    // Fits the item to the cell, places it in the next cell; the gallery owns it.
    void addItem(SceneItem *item);
    void clearAll();
    void rebuildFromModel(ThumberModel *model, int unused = 0);

    QList<SceneItem *> sceneItems() const;
    SceneItem *firstSelectedItem() const;
    QList<SceneItem *> selectedSceneItems() const;
    SceneItem *sceneItemAt(const QPointF &position) const;
    SceneItem *itemAtContextPos() const;
    QPointF contextPosition() const;
    void selectByReference(int number);
    void selectAllItems();
    SceneItem *indexOfFile(const QString &fileName) const;
    int visibleRows() const;
    // Where the next item goes.
    QPoint cursor() const;

signals:
    void signalChangedSelected(Gui::SceneItem *item);
    void signalItemDoubleClicked(Gui::SceneItem *item);

public slots:
    void slotChangedSelected();

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void advanceCursor();
    void handedModelDestroyed();
    void handleDrop(const QMimeData *data, Qt::DropAction action, const QPointF &position);

    QList<SceneItem *> m_items;
    // The first item of each file name (the last "/"-section of its reference), for indexOfFile.
    QHash<QString, SceneItem *> m_firstItemOfFile;
    ThumberModel *m_ownModel;
    // Handed models belong to the main window, which replaces the explorer's on every folder
    // change: a model deleted while shown leaves the gallery on its own one, of the same kind.
    QPointer<ThumberModel> m_model;
    int m_handedKind;
    Menu *m_ownMenu;
    Menu *m_menu;
    int m_itemWidth;
    int m_itemHeight;
    int m_margin;
    int m_orientation;
    int m_count;
    int m_cursorX;
    int m_cursorY;
    bool m_draggable = false;
    int m_frameWidth = 0;
    QColor m_frameColour = Qt::black;
    int m_frameRadius = 0;
    int m_frameInset = 0;
    int m_frameExtra = 0;
    QPointF m_contextPosition;
    // The last picture addItem had to fit to a cell, and the fitted copy.
    qint64 m_lastFittedKey = 0;
    QPixmap m_lastFitted;
};

} // namespace Gui
