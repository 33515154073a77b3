/*
 * Runs one editing session: the tools change the crop box's picture in memory, and accepting hands
 * the result to the source box. The crop, straighten and red-eye buttons start their tool when
 * checked and apply it when unchecked, and the crop box's mode flags keep those three from running
 * together. Two records accompany the picture: m_unturned tells whether a straightening can still
 * be stored as an angle, and the generation numbers tell whether the paint zone still describes
 * the picture. The tool slots do nothing until setContainer has created the crop box.
 */
#include "cropdialog.h"

#include "cropcontainer.h"
#include "picturefilters.h"
#include "ui_cropdialog.h"

#include <containerdata.h>
#include <logline.h>
#include <rubberband.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>

namespace Gui {

namespace {

const char *const CutPicture = "background-image: url(:/images/cutCrop.png); background-positon: center;";
const char *const StraightenPicture = "background-image: url(:/images/enderezar.png); background-positon: center;";
const char *const RedEyePicture = "background-image: url(:/images/redCrop.png);background-positon: center;";

} // namespace

CropDialog::CropDialog(QWidget *parent, bool position)
    : QDialog(parent)
    , ui(std::make_unique<Ui_CropDialog>())
    , m_positionMode(position)
{
    ui->setupUi(this);
    setWindowModality(Qt::ApplicationModal);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    ui->graphicsView->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                                     | QPainter::SmoothPixmapTransform);
    m_editorScene = new QGraphicsScene(this);

    ui->frmDescrip->hide();
    // These parts belong to running tools: showTool brings up the help frame, enderezar the angle
    // label and changeCut the selection frame.
    ui->enderezarLabel->hide();
    ui->pushButton_5->hide();
    ui->frm_selection->hide();
    if (m_positionMode)
        ui->btnCut->setText(tr("Posicionar"));

    connect(this, &QDialog::accepted, this, &CropDialog::slotAccepted);
    // "Cancelar", Escape or closing hand nothing back: what the tools wrote into the box goes.
    connect(this, &QDialog::rejected, this, [this] {
        // The saved values are filled in by setContainer, which also creates the crop box. Without
        // that check, a dialog rejected earlier would overwrite the box's zone and crop rectangle
        // with empty ones.
        if (!m_sourceBox || !m_cropBox)
            return;
        m_sourceBox->record()->paintZone = m_savedPaintZone;
        m_sourceBox->setCropRect(m_savedCropRect);
    });
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->btnRotateRight, &QPushButton::pressed, this, &CropDialog::rotate45r);
    connect(ui->btnRotateLeft, &QPushButton::pressed, this, &CropDialog::rotate45l);
    connect(ui->btnRestore, &QPushButton::pressed, this, &CropDialog::restore);
    connect(ui->btnEnderezarR, &QPushButton::pressed, this, &CropDialog::rotateRight);
    connect(ui->btnEnderezarL, &QPushButton::pressed, this, &CropDialog::rotateLeft);
    // valueChanged also fires when code sets the slider, so the step buttons just move the slider
    // and let this connection do the turning.
    connect(ui->enderezarSlider, &QSlider::valueChanged, this, &CropDialog::rotateDegrees);
    connect(ui->sliderZoom, &QSlider::valueChanged, this, &CropDialog::sliderChanged);
    connect(ui->pushButton, &QPushButton::clicked, this, &CropDialog::zoomOut);
    connect(ui->pushButton_2, &QPushButton::clicked, this, &CropDialog::zoomIn);
    // The tool buttons use clicked, which setChecked does not emit. The code can therefore uncheck
    // a button without starting its slot, and slotAplicar has to call the slot itself.
    connect(ui->btnCut, &QPushButton::clicked, this, &CropDialog::changeCut);
    connect(ui->btnRotate, &QPushButton::clicked, this, &CropDialog::enderezar);
    connect(ui->btnRedEye, &QPushButton::clicked, this, &CropDialog::changeRedEye);
    connect(ui->btnSepia, &QPushButton::clicked, this, &CropDialog::changeSepia);
    connect(ui->btnGray, &QPushButton::clicked, this, &CropDialog::changeGray);
    connect(ui->btnAplicar, &QPushButton::clicked, this, &CropDialog::slotAplicar);
    connect(ui->btnCancel, &QPushButton::clicked, this, &CropDialog::slotCancelar);
    connect(ui->pushButton_5, &QPushButton::clicked, this, &CropDialog::slotRmRubber);
    connect(ui->sel_big, &QPushButton::clicked, this, &CropDialog::slotRubberEnlarge);
    connect(ui->sel_small, &QPushButton::clicked, this, &CropDialog::slotRubberReduce);
}

// The scene owns the crop box and goes with the dialog.
CropDialog::~CropDialog() = default;

// The source box and the box ratio must be set before this call: the angle, paint zone and crop
// rectangle are read from the box here, and the ratio is passed on to the crop box. The picture is
// expected unturned, since the box's stored angle is applied to it below.
void CropDialog::setContainer(const QPixmap &picture)
{
    ui->graphicsView->setScene(m_editorScene);

    const double angle = m_sourceBox ? m_sourceBox->record()->internalRotation : 0.0;
    const QPixmap turned =
        angle == 0.0 ? picture : QPixmap::fromImage(PictureFilters::straightenTurn(picture.toImage(), angle));
    m_cropBox = new CropContainer;
    m_cropBox->setDisplayPicture(turned); // the undo copy is the same turned picture
    m_cropBox->record()->internalRotation = angle;
    m_openingAngle = angle;
    // Keeps the picture from before the turn, so that accepting without further edits hands back
    // the same pixels and angle instead of a picture turned twice.
    m_unturned = {picture, true};
    m_cropBox->setCropRect(QRectF(-400, -300, 800, 600));
    m_editorScene->addItem(m_cropBox);
    ui->graphicsView->setSceneRect(QRectF(-400, -300, 802, 602));
    renewFit();
    m_cropBox->deleteBand();
    m_cropBox->setAspectRatio(m_boxRatio);
    m_cropBox->setViewSize(ui->graphicsView->width(), ui->graphicsView->height());
    m_cropBox->setSourceBox(m_sourceBox);

    ui->sliderZoom->setValue(50);
    hideStraightenWidgets();
    ui->enderezarLabel->hide();

    // Taken before a tool can write to the source box; rejecting puts both back, and restore puts
    // back the zone.
    m_savedPaintZone = m_sourceBox ? m_sourceBox->record()->paintZone : QRect();
    m_savedCropRect = m_sourceBox ? m_sourceBox->cropRect() : QRectF();
    // Equal numbers mean that the box's zone counts as chosen on the opening picture.
    // m_generationCounter is left alone, so later numbers are not reused.
    m_generation = m_zoneGeneration = m_savedGeneration = 0;
    ui->graphicsView->viewport()->update();
}

// --- filters ---

QPixmap CropDialog::grayPixmap(const QPixmap &picture)
{
    return QPixmap::fromImage(PictureFilters::gray(picture.toImage()));
}

QPixmap CropDialog::sepiaPixmap(const QPixmap &picture)
{
    return QPixmap::fromImage(PictureFilters::sepia(picture.toImage()));
}

QPixmap CropDialog::redEyePixmap(const QPixmap &picture)
{
    // Without a band there is no region to correct, and the picture comes back unchanged.
    if (!m_cropBox || !m_cropBox->band())
        return picture;
    // Passing the picture's width alone is enough, because renewFit gives the crop box the
    // picture's own ratio and both axes then share one scale.
    const QRect pixels = PictureFilters::bandToPixels(m_cropBox->bandInScene(), m_cropBox->rect(), picture.width());
    return QPixmap::fromImage(PictureFilters::redEye(picture.toImage(), pixels));
}

// --- helpers ---

bool CropDialog::anyToolRuns() const
{
    return m_cropBox && (m_cropBox->cutMode() || m_cropBox->straightenMode() || m_cropBox->redEyeMode());
}

void CropDialog::showTool(const QString &title, const QString &help, const QString &pictureStyle)
{
    ui->helpTitle->setText(title);
    ui->helpText->setText(help);
    ui->helpImage->setStyleSheet(pictureStyle);
    ui->frmDescrip->show();
    ui->frmMenu->hide();
}

void CropDialog::showIdle()
{
    ui->frmMenu->show();
    ui->buttonBox->show();
    ui->frmDescrip->hide();
}

// Used where an edit can change the picture's shape. applyFilter and the straightening preview
// call setPicture directly and so leave the rectangle as it is.
void CropDialog::showPicture(const QPixmap &picture)
{
    m_cropBox->setPicture(picture);
    renewFit();
}

void CropDialog::renewFit()
{
    // The ratio of the picture the crop box really shows, so that both axes share one scale.
    const QPixmap shown = m_cropBox->picture();
    // A null picture has height 0; it is fitted as a square instead of dividing by zero.
    const double ratio = shown.height() > 0 ? double(shown.width()) / shown.height() : 1.0;
    m_cropBox->setRect(PictureFilters::fittedRect(ratio));
    m_editorScene->update();
}

double CropDialog::pictureRatio() const
{
    const QRectF fitted = m_cropBox ? m_cropBox->rect() : QRectF();
    return fitted.height() > 0 ? fitted.width() / fitted.height() : 1.0;
}

bool CropDialog::viewScrolls() const
{
    // A scroll bar whose maximum equals its minimum has nowhere to go, so the scene fits the view
    // in that direction.
    const QScrollBar *h = ui->graphicsView->horizontalScrollBar();
    const QScrollBar *v = ui->graphicsView->verticalScrollBar();
    return h->maximum() > h->minimum() || v->maximum() > v->minimum();
}

// Finds the largest zoom at which the scene fits without scroll bars, first in steps of 20 and
// then in steps of 1. If 133 is the largest that fits, the first loop tries 200, 180, 160, 140 and
// stops at 120; the second starts again at 140 and goes down to 133. Each setValue runs
// sliderChanged at once, so viewScrolls sees the new scale.
void CropDialog::fitZoom()
{
    // Resizing the dialog also comes through here, which keeps the straightening grid as large as
    // the view.
    if (m_cropBox)
        m_cropBox->setViewSize(ui->graphicsView->width(), ui->graphicsView->height());
    int v = 200;
    ui->sliderZoom->setValue(v);
    while (viewScrolls() && v > 50) {
        v -= 20;
        ui->sliderZoom->setValue(v);
    }
    v += 20;
    ui->sliderZoom->setValue(v);
    // The slider is set before v is lowered, so when the test fails the slider holds the value
    // that fitted and v is already one less. The limit of 50 ends the search even if the scene
    // still scrolls.
    while (viewScrolls() && v > 50) {
        ui->sliderZoom->setValue(v);
        --v;
    }
}

void CropDialog::makeEmptyBand()
{
    m_cropBox->setBand(new RubberBand(QRectF(0, 0, 0, 0), nullptr, QRectF(0, 0, 0, 0)));
}

void CropDialog::hideStraightenWidgets()
{
    ui->btnEnderezarL->hide();
    ui->btnEnderezarR->hide();
    ui->enderezarSlider->hide();
}

void CropDialog::geometryChanged()
{
    // The number comes from a counter that just grows, because m_generation itself can go back.
    // After a turn (1) and a return to the saved picture (0), the next turn gets 2, so a zone
    // chosen at 1 is not mistaken for a current one.
    m_generation = ++m_generationCounter;
}

QRect CropDialog::usablePaintZone() const
{
    const QSize size = m_cropBox->picture().size();
    const QRect zone = m_sourceBox ? m_sourceBox->record()->paintZone : QRect();
    // The size test alone is not enough: two quarter turns give back the same size, yet the old
    // zone would then cover different pixels. The generation test catches that.
    if (m_zoneGeneration == m_generation && PictureFilters::zoneFits(zone, size))
        return zone;
    return PictureFilters::centredZone(size, m_boxRatio);
}

// --- tools ---

void CropDialog::changeCut()
{
    if (!m_cropBox)
        return;
    // The button has already toggled when clicked arrives, so checked means start the tool and
    // unchecked means apply it.
    if (ui->btnCut->isChecked()) {
        logLine(QStringLiteral(" Editar Imagen - Recortar o Enderezar"));
        if (m_cropBox->redEyeMode() || m_cropBox->straightenMode()) {
            ui->btnCut->setChecked(false);
            return;
        }
        // Hides the accept and cancel buttons while the tool runs; showIdle brings them back once
        // it is applied or cancelled.
        ui->buttonBox->hide();
        m_cropBox->setCutMode(true);
        // In position mode this stops presses from drawing a new band, so the band made below can
        // be moved and resized but not replaced by a drag.
        m_cropBox->setPositionMode(m_positionMode);
        ui->frm_selection->show();
        // Positioning needs a band to move: a zone cleared by straightening or made stale by a
        // turn starts from the centred part instead.
        const QRect zone = m_positionMode ? usablePaintZone()
                                          : (m_sourceBox ? m_sourceBox->record()->paintZone : QRect());
        const QRectF bandRect = PictureFilters::paintZoneToBand(zone, m_cropBox->rect(), m_cropBox->picture().size());
        auto *band = new RubberBand(bandRect, m_cropBox, m_cropBox->rect());
        band->setFlag(QGraphicsItem::ItemIsMovable, true);
        m_cropBox->setBand(band);
        if (m_positionMode)
            showTool(QStringLiteral("Posicionar imagen"),
                     QStringLiteral("Mueve la selección verde para seleccionar la parte de la imágen que deseas que "
                                    "sea visible."),
                     QLatin1String(CutPicture));
        else
            showTool(QStringLiteral("Recortar imagen"),
                     QStringLiteral("Selecciona la parte de la imagen que deseas recortar haciendo clic y "
                                    "arrastrando."),
                     QLatin1String(CutPicture));
        return;
    }

    if (m_cropBox->band()) {
        const QRectF inScene = m_cropBox->bandInScene();
        // The pixels are worked out before the picture is replaced, since the band was placed
        // against the present rectangle and picture width.
        const QRect pixels = PictureFilters::bandToPixels(inScene, m_cropBox->rect(), m_cropBox->picture().width());
        if (m_positionMode) {
            // An empty band would leave the box showing nothing: the zone then stays.
            if (m_sourceBox && pixels.width() > 0 && pixels.height() > 0) {
                m_sourceBox->record()->paintZone = pixels;
                // Stamps the zone with the present geometry, which is what lets usablePaintZone
                // accept it later.
                m_zoneGeneration = m_generation;
                // A part chosen on the straightened picture describes that picture only.
                if (m_cropBox->record()->internalRotation != 0.0)
                    bakeStraightening();
            }
        } else {
            if (m_sourceBox) {
                QRectF crop = m_sourceBox->cropRect();
                // Moving the left and top edges leaves the right and bottom ones in place, so the
                // size changes too: (0, 0, 400, 300) with a band at (50, 20) becomes (50, 20, 350,
                // 280).
                crop.setLeft(inScene.x());
                crop.setTop(inScene.y());
                m_sourceBox->setCropRect(crop);
            }
            if (pixels.width() > 0 && pixels.height() > 0) {
                showPicture(QPixmap::fromImage(PictureFilters::crop(m_cropBox->picture().toImage(), pixels)));
                geometryChanged();
                // The cropped pixels already contain any straightening, so the angle can no longer
                // be applied to the unturned picture.
                bakeStraightening();
            }
        }
    }
    m_editorScene->update();
    m_cropBox->deleteBand();
    m_cropBox->setCutMode(false);
    fitZoom();
    showIdle();
    ui->frm_selection->hide();
}

void CropDialog::enderezar()
{
    if (!m_cropBox)
        return;
    if (ui->btnRotate->isChecked()) {
        logLine(QStringLiteral(" Editar Imagen - Enderezar"));
        if (m_cropBox->cutMode() || m_cropBox->redEyeMode()) {
            ui->btnRotate->setChecked(false);
            return;
        }
        ui->buttonBox->hide();
        // The preview turns the picture as edited so far, without an earlier straightening that
        // nothing has built on; leaving the tool puts picture and angle back.
        m_unturnedBeforeStraighten = m_unturned;
        // Starting from the unturned picture makes a second straightening replace the first: 3
        // degrees and later 5 give 5, from pixels turned once. After a bake there is no such
        // picture, and the one shown is the base.
        m_straightenBase = m_unturned.separate ? m_unturned.picture : m_cropBox->picture();
        m_straightenShown = m_cropBox->picture();
        m_straightenBaseAngle = m_cropBox->record()->internalRotation;
        m_cropBox->setStraightenMode(true);
        ui->btnEnderezarL->show();
        ui->btnEnderezarR->show();
        ui->enderezarSlider->show();
        ui->enderezarLabel->show();
        // If the slider stood elsewhere this calls rotateDegrees at once, so the base picture and
        // the mode must already be set.
        ui->enderezarSlider->setValue(0);
        // Set by hand as well, because a slider already at 0 sends no signal and the earlier angle
        // would remain.
        m_cropBox->record()->internalRotation = 0;
        m_cropBox->setPicture(m_straightenBase);
        m_editorScene->update();
        ui->frmMenu->hide();
        showTool(QStringLiteral("Enderezar imagen"),
                 QStringLiteral("Mueve la barra deslizante para cambiar la orientacion de la Imagen."),
                 QLatin1String(StraightenPicture));
        return;
    }

    m_cropBox->setStraightenMode(false);
    hideStraightenWidgets();
    ui->enderezarLabel->hide();
    const double angle = m_cropBox->record()->internalRotation;
    // The preview is the whole turned picture, of which paint shows the kept part; here the cut is
    // made in the picture itself, with the same angle.
    showPicture(QPixmap::fromImage(PictureFilters::straightenCut(m_cropBox->picture().toImage(), angle)));
    // Records the base as unturned again, so accepting now can store picture and angle separately.
    // The next edit that bakes ends this.
    m_unturned = {m_straightenBase, true};
    m_straightenBase = QPixmap();
    if (m_sourceBox)
        m_sourceBox->record()->paintZone = QRect();
    geometryChanged();
    ui->frmMenu->show();
    ui->frmDescrip->hide();
    m_editorScene->update();
    ui->buttonBox->show();
}

void CropDialog::rotateDegrees(int degrees)
{
    // The slider only means something while the straighten tool runs.
    if (!m_cropBox || !m_cropBox->straightenMode())
        return;
    m_cropBox->record()->internalRotation = -degrees;
    // Turns the base and not the picture shown, so slider moves do not add up: going from 3 to 5
    // gives a turn of -5, not -8, and quality is not lost step by step.
    m_cropBox->setPicture(QPixmap::fromImage(PictureFilters::straightenTurn(m_straightenBase.toImage(), -degrees)));
    m_editorScene->update();
}

void CropDialog::rotateRight()
{
    // Goes through the slider, which holds the value within its range and triggers rotateDegrees
    // if it changed.
    ui->enderezarSlider->setValue(ui->enderezarSlider->value() + 1);
}

void CropDialog::rotateLeft()
{
    ui->enderezarSlider->setValue(ui->enderezarSlider->value() - 1);
}

void CropDialog::changeRedEye()
{
    if (!m_cropBox)
        return;
    if (ui->btnRedEye->isChecked()) {
        if (m_cropBox->cutMode() || m_cropBox->straightenMode()) {
            ui->btnRedEye->setChecked(false);
            return;
        }
        logLine(QStringLiteral(" Editar Imagen - Ojos Rojos"));
        ui->buttonBox->hide();
        m_cropBox->setRedEyeMode(true);
        makeEmptyBand();
        showTool(QStringLiteral("Corregir ojos rojos"),
                 QStringLiteral("Haz clic, manten pulsado el boton del raton y muevelo por cada ojo por separado "
                                "para seleccionarlos. Aparecera un cuado de seleccion alrededor del area. Suelta el "
                                "boton del raton para completar la seleccion. Pulsa aplicar i la foto se mostrara "
                                "con el ojo rojo corregido."),
                 QLatin1String(RedEyePicture));
        return;
    }

    // The filter reads the band's position, so it has to run before the band is deleted.
    applyFilter(&CropDialog::redEyePixmap);
    bakeStraightening();
    m_cropBox->deleteBand();
    m_cropBox->setRedEyeMode(false);
    showIdle();
}

void CropDialog::slotAplicar()
{
    if (!m_cropBox)
        return;
    if (m_cropBox->cutMode()) {
        // setChecked alone would leave the tool running; the direct call finds the button
        // unchecked and takes the applying half of the slot. The other two branches work the same
        // way.
        ui->btnCut->setChecked(false);
        changeCut();
    } else if (m_cropBox->straightenMode()) {
        ui->btnRotate->setChecked(false);
        enderezar();
    } else if (m_cropBox->redEyeMode()) {
        ui->btnRedEye->setChecked(false);
        changeRedEye();
    }
}

void CropDialog::slotCancelar()
{
    if (!m_cropBox)
        return;
    if (m_cropBox->cutMode()) {
        // Unchecking does not call changeCut, so the band is dropped below without being applied.
        ui->btnCut->setChecked(false);
        m_cropBox->setCutMode(false);
    } else if (m_cropBox->straightenMode()) {
        m_cropBox->setStraightenMode(false);
        ui->btnRotate->setChecked(false);
        hideStraightenWidgets();
        ui->enderezarLabel->hide();
        // Leaving the tool leaves the picture and its angle as they were before it.
        m_cropBox->setPicture(m_straightenShown);
        m_cropBox->record()->internalRotation = m_straightenBaseAngle;
        m_unturned = m_unturnedBeforeStraighten;
        m_straightenBase = QPixmap();
        m_straightenShown = QPixmap();
        // The preview's base has just been released, so the slider goes back to 0 without asking
        // for another turn.
        const QSignalBlocker blocker(ui->enderezarSlider);
        ui->enderezarSlider->setValue(0);
    } else if (m_cropBox->redEyeMode()) {
        m_cropBox->setRedEyeMode(false);
        ui->btnRedEye->setChecked(false);
    }
    m_cropBox->deleteBand();
    m_editorScene->update();
    showIdle();
    ui->frm_selection->hide();
}

void CropDialog::slotRmRubber()
{
    if (!m_cropBox)
        return;
    m_cropBox->deleteBand();
    makeEmptyBand();
}

void CropDialog::slotRubberEnlarge()
{
    RubberBand *band = m_cropBox ? m_cropBox->band() : nullptr;
    if (!band)
        return;
    const QRectF r = band->rect();
    const QPointF p = band->pos();
    const double w = r.width() * 1.02;
    const double h = r.height() * 1.02;
    const QRectF limit = band->limit();
    // Grows by 2% from the fixed top left corner, and just when both sides still fit, so the
    // proportions hold. The band's position is added because rect() leaves out dragging. With a
    // left edge at -400 and a limit ending at 400, a width of 790 would become 805.8, reach 405.8
    // and be refused.
    if (p.x() + r.x() + w <= limit.x() + limit.width() && p.y() + r.y() + h <= limit.y() + limit.height()) {
        band->setRect(QRectF(r.x(), r.y(), w, h));
        if (m_sourceBox)
            m_sourceBox->setCropRect(band->rect());
    }
}

void CropDialog::slotRubberReduce()
{
    RubberBand *band = m_cropBox ? m_cropBox->band() : nullptr;
    if (!band)
        return;
    const QRectF r = band->rect();
    // Dividing by the same factor undoes one enlargement, 100 to 102 and back to 100. The limit
    // needs no test, since the corner stays and the size shrinks.
    band->setRect(QRectF(r.x(), r.y(), r.width() / 1.02, r.height() / 1.02));
    if (m_sourceBox)
        m_sourceBox->setCropRect(band->rect());
}

// --- turns, undo, effects ---

void CropDialog::rotate45l()
{
    if (!m_cropBox)
        return;
    // A quarter turn swaps width and height, so the rectangle must be fitted anew. The paint zone
    // then no longer matches, and the turn is in the pixels, hence the two calls below.
    showPicture(QPixmap::fromImage(PictureFilters::quarterTurn(m_cropBox->picture().toImage(), false)));
    geometryChanged();
    bakeStraightening();
}

void CropDialog::rotate45r()
{
    if (!m_cropBox)
        return;
    showPicture(QPixmap::fromImage(PictureFilters::quarterTurn(m_cropBox->picture().toImage(), true)));
    geometryChanged();
    bakeStraightening();
}

void CropDialog::restore()
{
    logLine(QStringLiteral(" Editar Imagen - Deshacer Cambios"));
    if (!m_cropBox)
        return;
    for (QPushButton *button : {ui->btnCut, ui->btnRedEye, ui->btnSepia, ui->btnGray, ui->btnRotate})
        button->setChecked(false);
    m_cropBox->deleteBand();
    m_cropBox->setCutMode(false);
    m_cropBox->setRedEyeMode(false);
    m_cropBox->setStraightenMode(false);
    hideStraightenWidgets();
    ui->enderezarLabel->hide();
    // The undo copy is the picture as it was opened, with the opening angle already applied.
    // setPicture leaves that copy in place, so undoing works again later.
    m_cropBox->setPicture(m_cropBox->sourcePicture().copy());
    if (m_sourceBox)
        m_sourceBox->record()->paintZone = m_savedPaintZone;
    // Undoing everything undoes the straightening angle too.
    m_cropBox->record()->internalRotation = m_openingAngle;
    m_unturned.separate = true; // the opening picture again
    m_straightenBase = QPixmap();
    {
        const QSignalBlocker blocker(ui->enderezarSlider);
        ui->enderezarSlider->setValue(0);
    }
    // The saved zone is back together with the opening picture, so both numbers must match again
    // for usablePaintZone to accept it.
    m_generation = m_zoneGeneration = 0;
    renewFit();
    showIdle();
    ui->frm_selection->hide();
}

void CropDialog::applyFilter(PixmapFilter filter)
{
    ui->graphicsView->setCursor(Qt::WaitCursor);
    // Calls whichever member function was passed in. The callers have already checked that the
    // crop box exists.
    m_cropBox->setPicture((this->*filter)(m_cropBox->picture()));
    m_editorScene->update();
    ui->graphicsView->setCursor(Qt::ArrowCursor);
}

void CropDialog::toggleEffect(bool on, const QString &logText, PixmapFilter filter)
{
    if (!m_cropBox)
        return;
    if (on) {
        logLine(logText);
        // Picture, geometry number and unturned state are saved together, before the filter and
        // the bake change them.
        m_savedPicture = m_cropBox->picture();
        m_savedGeneration = m_generation;
        m_unturnedWithSavedPicture = m_unturned;
        applyFilter(filter);
        bakeStraightening();
        return;
    }
    // Switching the effect off goes back to the moment it was switched on, so a crop or turn made
    // in between is undone too. The copy serves once and is then released; without one the picture
    // stays as it is.
    if (!m_savedPicture.isNull()) {
        showPicture(m_savedPicture);
        m_savedPicture = QPixmap();
        // The geometry number and the unturned state must go back with the picture, or a valid
        // zone would be refused and a separate straightening would count as baked.
        m_generation = m_savedGeneration;
        m_unturned = m_unturnedWithSavedPicture;
    }
    m_editorScene->update();
}

void CropDialog::changeSepia()
{
    toggleEffect(ui->btnSepia->isChecked(), QStringLiteral(" Editar Imagen - Sepia"), &CropDialog::sepiaPixmap);
}

void CropDialog::changeGray()
{
    toggleEffect(ui->btnGray->isChecked(), QStringLiteral(" Editar Imagen - Blanco i Negro"),
                 &CropDialog::grayPixmap);
}

// --- zoom ---

void CropDialog::sliderChanged(int value)
{
    const QTransform current = ui->graphicsView->transform();
    QTransform zoom;
    // Builds a fresh transform instead of scaling the current one, because scales would multiply:
    // 50 and then 100 must give 1.0, not 0.5. The present offset is carried over.
    zoom.translate(current.dx(), current.dy());
    zoom.scale(value / 100.0, value / 100.0);
    ui->graphicsView->setTransform(zoom);
    ui->graphicsView->viewport()->update();
}

void CropDialog::zoomIn()
{
    ui->sliderZoom->setValue(ui->sliderZoom->value() + 10);
}

void CropDialog::zoomOut()
{
    ui->sliderZoom->setValue(ui->sliderZoom->value() - 10);
}

void CropDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // A resize can come before setContainer; fitZoom works without a crop box and then just
    // adjusts the zoom.
    fitZoom();
}

// --- acceptance ---

void CropDialog::slotAccepted()
{
    logLine(QStringLiteral(" Editar Imagen - Guardamos Cambios"));
    if (!m_sourceBox || !m_cropBox)
        return;
    const double angle = m_cropBox->record()->internalRotation;
    // An angle of 0 takes the other path even when the picture is separate, since there is no turn
    // left to store.
    if (m_unturned.separate && angle != 0.0) {
        // Only straightened: the box keeps the unturned picture and the angle, and turns it once.
        m_sourceBox->setStraightenedPicture(m_unturned.picture, angle);
        if (m_positionMode) {
            // No part was chosen on the straightened picture (that bakes it): the opening part
            // when it still describes the unturned picture, else the centred one.
            const QRect zone = m_sourceBox->record()->paintZone;
            const QSize size = m_unturned.picture.size();
            // Straightening in this session has emptied the zone, so a zone saved with content no
            // longer matches and the centred part is used. If the angle was there at opening and
            // nothing was changed, the saved zone is kept as long as it fits.
            m_sourceBox->record()->paintZone = zone == m_savedPaintZone && PictureFilters::zoneFits(zone, size)
                                                   ? zone
                                                   : PictureFilters::centredZone(size, m_boxRatio);
        }
        return;
    }
    // The picture as shown holds any turn: the box takes it with no angle of its own.
    m_sourceBox->setDisplayPicture(m_cropBox->picture());
    // The pixels handed over are already turned; an angle left in the record would describe that
    // turn a second time.
    m_sourceBox->record()->internalRotation = 0;
    // The opener shows the box's paint zone as it stands: it must describe the edited picture.
    if (m_positionMode)
        m_sourceBox->record()->paintZone = usablePaintZone();
}

} // namespace Gui
