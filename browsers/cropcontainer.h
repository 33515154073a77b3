#pragma once

#include <container.h>

namespace Gui {

class RubberBand;

// The photo editor's picture box: shows the picture being edited stretched to its rectangle and
// slightly darkened, the straightening preview with a guide grid, and lets the user draw the crop
// or red-eye band. It lives only in the editor's scene, never on a page.
//
// Its inherited pictures are the picture being edited (displayed) and the editor's undo copy
// (source); its resize-band reference is the selection band, which it owns.
class CropContainer : public Container
{
public:
    CropContainer();

    Container *sourceBox() const { return m_sourceBox; }
    void setSourceBox(Container *box) { m_sourceBox = box; }

    bool cutMode() const { return m_cutMode; }
    void setCutMode(bool on) { m_cutMode = on; }
    bool redEyeMode() const { return m_redEyeMode; }
    void setRedEyeMode(bool on) { m_redEyeMode = on; }
    bool straightenMode() const { return m_straightenMode; }
    void setStraightenMode(bool on) { m_straightenMode = on; }
    bool positionMode() const { return m_positionMode; }
    void setPositionMode(bool on) { m_positionMode = on; }
    int viewWidth() const { return m_viewWidth; }
    int viewHeight() const { return m_viewHeight; }
    void setViewSize(int width, int height)
    {
        m_viewWidth = width;
        m_viewHeight = height;
    }
    bool isDrawing() const { return m_drawing; }

    // The selection band (null when there is none). Setting one deletes the previous band.
    RubberBand *band() const { return resizeBand(); }
    void setBand(RubberBand *band);
    void deleteBand() { setBand(nullptr); }
    // The band's rectangle in the scene: its position plus its rectangle.
    QRectF bandInScene() const;

    // The picture being edited; setting it keeps the undo copy.
    QPixmap picture() const { return displayPicture(); }
    void setPicture(const QPixmap &picture);

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    // Keys, drops and double clicks are for boxes on a page.
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;

private:
    // A press draws a new band only with the crop tool in crop mode or with the red-eye tool.
    bool drawsBands() const { return (m_cutMode && !m_positionMode) || m_redEyeMode; }

    Container *m_sourceBox = nullptr;
    bool m_cutMode = false;
    bool m_redEyeMode = false;
    bool m_straightenMode = false;
    bool m_positionMode = false;
    int m_viewHeight = 0;
    int m_viewWidth = 0;
    bool m_drawing = false;
};

} // namespace Gui
