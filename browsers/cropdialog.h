#pragma once

#include <QDialog>
#include <QPixmap>
#include <QRect>

#include <memory>

class QGraphicsScene;
class QResizeEvent;
class Ui_CropDialog;

namespace Gui {

class Container;
class CropContainer;

// The photo editor: edits the picture of one box in memory. The user crops it (or, in position
// mode, chooses the part the box shows), straightens it, turns it by quarter turns, removes red
// eyes, turns it sepia or black and white, and can undo everything. "Aceptar" hands the picture
// and its straightening angle to the box; the dialog itself reads and writes no file.
//
// Opening order: construct, setSourceBox, setBoxRatio, setContainer with the box's picture, run.
class CropDialog : public QDialog
{
    Q_OBJECT

public:
    CropDialog(QWidget *parent, bool position);
    ~CropDialog() override;

    Container *sourceBox() const { return m_sourceBox; }
    void setSourceBox(Container *box) { m_sourceBox = box; }
    double boxRatio() const { return m_boxRatio; }
    void setBoxRatio(double ratio) { m_boxRatio = ratio; }
    bool positionMode() const { return m_positionMode; }
    QRect savedPaintZone() const { return m_savedPaintZone; }
    // The width / height of the picture the crop box was last fitted to.
    double pictureRatio() const;
    CropContainer *cropBox() const { return m_cropBox; }
    QGraphicsScene *editorScene() const { return m_editorScene; }

    void setContainer(const QPixmap &picture);

    QPixmap grayPixmap(const QPixmap &picture);
    QPixmap sepiaPixmap(const QPixmap &picture);
    // Red-eye removal inside the crop box's band, where the band stands now.
    QPixmap redEyePixmap(const QPixmap &picture);

public slots:
    void slotAccepted();
    void rotateRight();
    void rotateLeft();
    void rotate45l();
    void rotate45r();
    void rotateDegrees(int degrees);
    void changeCut();
    void changeSepia();
    void changeGray();
    void changeRedEye();
    void sliderChanged(int value);
    void zoomIn();
    void zoomOut();
    void restore();
    void enderezar();
    void slotAplicar();
    void slotCancelar();
    void slotRmRubber();
    void slotRubberEnlarge();
    void slotRubberReduce();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool anyToolRuns() const;
    void showTool(const QString &title, const QString &help, const QString &pictureStyle);
    void showIdle();
    // The crop box shows picture: new picture ratio and fitted rectangle.
    void showPicture(const QPixmap &picture);
    void renewFit();
    void fitZoom();
    bool viewScrolls() const;
    void makeEmptyBand();
    void hideStraightenWidgets();
    // A change of the picture's geometry: a paint zone chosen before no longer describes it.
    void geometryChanged();
    // The source box's paint zone when it still describes the picture, else the centred part.
    QRect usablePaintZone() const;
    using PixmapFilter = QPixmap (CropDialog::*)(const QPixmap &);
    // Puts the crop box's picture through filter under a wait cursor.
    void applyFilter(PixmapFilter filter);
    // The sepia and black-and-white buttons: on keeps the picture and applies filter, off puts the
    // kept picture back.
    void toggleEffect(bool on, const QString &logText, PixmapFilter filter);

    std::unique_ptr<Ui_CropDialog> ui;
    CropContainer *m_cropBox = nullptr;
    Container *m_sourceBox = nullptr;
    double m_boxRatio = 1.0;
    QRect m_savedPaintZone;
    // The box's crop rectangle at opening: the tools write it while they run, rejection puts it back.
    QRectF m_savedCropRect;
    bool m_positionMode = false;
    QPixmap m_savedPicture;
    QGraphicsScene *m_editorScene = nullptr;

    // The picture and angle when the straighten tool started: its preview turns this picture, and
    // leaving the tool puts both back.
    QPixmap m_straightenBase;
    QPixmap m_straightenShown;
    double m_straightenBaseAngle = 0.0;
    // The straightening angle at opening, for "Deshacer Cambios".
    double m_openingAngle = 0.0;

    // The straightening stays the box's angle over an unturned picture as long as nothing has
    // changed the picture since it was last straightened: then m_unturned is that picture and the
    // picture shown is m_unturned turned by the angle. Any other edit after a straightening bakes
    // the turn in (the box then gets the picture as shown and the angle 0).
    struct Unturned
    {
        QPixmap picture;
        bool separate = true;
    };
    Unturned m_unturned;
    Unturned m_unturnedBeforeStraighten;
    Unturned m_unturnedWithSavedPicture;
    // Marks the picture as edited after its straightening.
    void bakeStraightening() { m_unturned.separate = false; }
    // Geometry generations: the picture's shape now, the one the paint zone was chosen on, and the
    // one saved with m_savedPicture.
    int m_generation = 0;
    int m_generationCounter = 0;
    int m_zoneGeneration = 0;
    int m_savedGeneration = 0;
};

} // namespace Gui
