/*
 * Drives the picture editor dialog through its own buttons, sliders and synthetic mouse events,
 * then compares pixels, zones, angles and widget states with expected values. An Editor joins a
 * source box to a dialog; a test starts a tool, draws or moves the band or sets the slider, and
 * applies or cancels the tool. It then reads the crop box for the edited picture, or the source
 * box for what accepting or rejecting left there. The crop box has its origin at the centre, so
 * with an 800 x 600 picture scene point (x, y) is pixel (x + 400, y + 300), which most numbers
 * below rely on.
 */
#include <cropcontainer.h>
#include <cropdialog.h>
#include <picturefilters.h>
#include <straightening.h>

#include <container.h>
#include <containerdata.h>
#include <rubberband.h>

#include <pelmoraresources.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTextBrowser>

#include <memory>

using Gui::PictureFilters;

namespace {

// Every pixel differs from its neighbours, so a cut, a turn or a filter shows in the pixels.
QImage gradient(const QSize &size)
{
    // Red and green repeat every 256 pixels, and blue tells such columns apart: (44, 10) gives
    // blue 14 + 10 = 24, while (300, 10), with the same red and green, gives 100 + 10 = 110.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 3 + y) % 256));
    return image;
}

bool samePixels(const QImage &a, const QImage &b)
{
    // QImage's comparison also fails on differing formats, and a trip through QPixmap may change
    // the format, so both sides are brought to ARGB32 first.
    return a.size() == b.size() && a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

// What a box shows of picture straightened by angle, as a box holds it (a pixmap).
QImage shownByBox(const QImage &picture, double angle)
{
    // The picture goes through QPixmap before and after the turn, so that both sides of a
    // comparison have been through the same conversions.
    return QPixmap::fromImage(Gui::Straightening::shown(QPixmap::fromImage(picture).toImage(), angle)).toImage();
}

// One editor on one box, as the opener sets it up.
struct Editor
{
    // Declared before the dialog, so it is destroyed after it: the dialog is given this box's
    // address. For the same reason an Editor has to stay where it was built.
    Gui::Container box;
    std::unique_ptr<Gui::CropDialog> dialog;
    // The picture as it was before any edit, the reference for undo, cancel and reject.
    QImage opening;

    Editor(const QImage &picture, bool position, const QRect &zone, double ratio)
        : opening(picture)
    {
        // The zone and picture go into the box first, and setContainer() comes last, because the
        // dialog opens its picture from what the box and the ratio already hold.
        box.record()->paintZone = zone;
        box.setDisplayPicture(QPixmap::fromImage(picture));
        dialog = std::make_unique<Gui::CropDialog>(nullptr, position);
        dialog->setSourceBox(&box);
        dialog->setBoxRatio(ratio);
        dialog->setContainer(box.displayPicture());
    }

    // Gives null when no child of that type has the name, so a wrong name crashes the calling test
    // instead of failing a check.
    QPushButton *button(const char *name) const { return dialog->findChild<QPushButton *>(QLatin1String(name)); }
    QSlider *slider(const char *name) const { return dialog->findChild<QSlider *>(QLatin1String(name)); }
    QWidget *widget(const char *name) const { return dialog->findChild<QWidget *>(QLatin1String(name)); }
    Gui::CropContainer *crop() const { return dialog->cropBox(); }
    // The edited picture inside the dialog; the source box's own picture is compared separately
    // after accept or reject.
    QImage picture() const { return crop()->picture().toImage(); }
    QRect zone() { return box.record()->paintZone; }

    // Sends one mouse event straight to the crop box, without the scene's search for the item
    // under the point. A press over the band therefore still reaches the crop box and not the
    // band.
    void mouse(QEvent::Type type, const QPointF &scenePos, Qt::MouseButton button = Qt::LeftButton)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(scenePos);
        event.setPos(crop()->mapFromScene(scenePos));
        event.setButton(button);
        // In Qt, buttons() is the state after the event, so a release of the only button reports
        // none held.
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(button));
        // The button-down position is the event's own point, also for moves. An item that moves
        // itself by the distance from the press needs the real press point, which the scene-level
        // test near the end supplies.
        event.setButtonDownScenePos(button, scenePos);
        dialog->editorScene()->sendEvent(crop(), &event);
    }
    void drag(const QPointF &from, const QPointF &to)
    {
        mouse(QEvent::GraphicsSceneMousePress, from);
        mouse(QEvent::GraphicsSceneMouseMove, to);
        mouse(QEvent::GraphicsSceneMouseRelease, to);
    }
};

} // namespace

// Each test builds its own dialog and box, so no edit carries over from one to the next. Functions
// ending in _data supply the rows that Qt Test feeds to the function of the same name.
class TestCropDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initPelmoraResources(); }

    void opening()
    {
        // A null zone is the state of a box whose visible part was never chosen.
        Editor e(gradient(QSize(800, 600)), false, QRect(), 1.5);
        QCOMPARE(e.dialog->windowTitle(), QStringLiteral("Editar"));
        QCOMPARE(e.button("btnCut")->text(), QString::fromUtf8("Recortar imágen"));
        // 800 x 600 centred on the origin: one scene unit is one picture pixel.
        QCOMPARE(e.crop()->rect(), QRectF(-400, -300, 800, 600));
        QCOMPARE(e.crop()->aspectRatio(), 1.5);
        QCOMPARE(e.crop()->sourceBox(), &e.box);
        QVERIFY(samePixels(e.picture(), e.opening));
        QVERIFY(!e.crop()->band());
        QVERIFY(e.widget("frmDescrip")->isHidden());
        QVERIFY(e.widget("enderezarSlider")->isHidden());

        // The same button carries another text in position mode, where it chooses a part instead
        // of cutting.
        Editor p(gradient(QSize(800, 600)), true, QRect(), 1.5);
        QCOMPARE(p.button("btnCut")->text(), QStringLiteral("Posicionar"));
    }

    // The widgets the code and the users' habits rely on: kind, text and whether they toggle.
    void formWidgets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("checkable"); // -1: not a button
        // The name serves both as the row's title and as the object name to look up. Texts go
        // through fromUtf8 because of their accented letters.
        const auto row = [](const char *name, const char *kind, const char *text, int checkable) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(kind) << QString::fromUtf8(text)
                                << checkable;
        };
        row("label_3", "QLabel", "Arreglos básicos", -1);
        row("btnCut", "QPushButton", "Recortar imágen", 1);
        row("btnRotate", "QPushButton", "Enderezar imágen", 1);
        row("btnRedEye", "QPushButton", "Quitar ojos rojos", 1);
        row("label_2", "QLabel", "Efectos de color", -1);
        row("btnSepia", "QPushButton", "Sepia", 1);
        row("btnGray", "QPushButton", "Blanco y negro", 1);
        // These five have no text of their own but must toggle like the buttons they are named
        // after.
        for (const char *picture : {"btnCut_2", "btnRotate_2", "btnRedEye_2", "btnSepia_2", "btnGray_2"})
            row(picture, "QPushButton", "", 1);
        row("label_4", "QLabel", "Otras Opciones", -1);
        row("btnRotateLeft", "QPushButton", "", 0);
        row("label", "QLabel", "Girar imágen", -1);
        row("btnRotateRight", "QPushButton", "", 0);
        row("btnRestore", "QPushButton", "Deshacer Cambios", 0);
        row("helpTitle", "QLabel", "Recortar imágen", -1);
        row("helpText", "QTextBrowser",
            "Selecciona la parte de la imagen que deseas recortar haciendo clic y arrastrando.", -1);
        row("btnEnderezarL", "QPushButton", "", 0);
        row("btnEnderezarR", "QPushButton", "", 0);
        row("enderezarLabel", "QLabel", "Mueve el circulo hacia los lados para enderezar", -1);
        row("sel_small", "QPushButton", "-", 0);
        row("sel_label", "QLabel", "Tamaño de la Selección", -1);
        row("sel_big", "QPushButton", "+", 0);
        row("pushButton_5", "QPushButton", "Deshacer selección", 0);
        row("btnAplicar", "QPushButton", "Aplicar", 0);
        row("btnCancel", "QPushButton", "Cancelar", 0);
        row("label_33", "QLabel", "Zoom", -1);
        row("frmMenu", "QFrame", "", -1);
        row("frmDescrip", "QFrame", "", -1);
        row("frm_selection", "QFrame", "", -1);
        row("helpImage", "QPushButton", "", 0);
        row("pushButton", "QPushButton", "", 0);
        row("pushButton_2", "QPushButton", "", 0);
    }
    void formWidgets()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(int, checkable);
        Gui::CropDialog dialog(nullptr, false);
        QWidget *widget = dialog.findChild<QWidget *>(name);
        QVERIFY(widget);
        // className() gives the exact class, so a subclass in place of the expected widget fails
        // here even where a cast would succeed.
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
        // A plain QFrame matches none of the casts, so for those rows only presence and class are
        // checked. Labels and the text browser ignore the checkable column.
        if (auto *button = qobject_cast<QPushButton *>(widget)) {
            QCOMPARE(button->text(), text);
            QCOMPARE(int(button->isCheckable()), checkable);
        } else if (auto *label = qobject_cast<QLabel *>(widget)) {
            QCOMPARE(label->text(), text);
        } else if (auto *browser = qobject_cast<QTextBrowser *>(widget)) {
            QCOMPARE(browser->toPlainText(), text);
        }
    }

    void formSettings()
    {
        Gui::CropDialog dialog(nullptr, false);
        QCOMPARE(dialog.objectName(), QStringLiteral("CropDialog"));
        QCOMPARE(dialog.size(), QSize(789, 669));
        QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
        auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QCOMPARE(box->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Aceptar"));
        QCOMPARE(box->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
        QVERIFY(box->centerButtons());
        auto *straighten = dialog.findChild<QSlider *>(QStringLiteral("enderezarSlider"));
        // The slider moves in whole degrees, and its range bounds the angle a user can set to 10
        // either way.
        QCOMPARE(straighten->minimum(), -10);
        QCOMPARE(straighten->maximum(), 10);
        QCOMPARE(straighten->singleStep(), 1);
        auto *zoom = dialog.findChild<QSlider *>(QStringLiteral("sliderZoom"));
        // Zoom is kept in percent: 50 to 500 means a view scale of 0.5 to 5, and 100 is the
        // natural size.
        QCOMPARE(zoom->minimum(), 50);
        QCOMPARE(zoom->maximum(), 500);
        QCOMPARE(zoom->value(), 100);
        auto *menu = dialog.findChild<QWidget *>(QStringLiteral("frmMenu"));
        QCOMPARE(menu->maximumWidth(), 250);
        QCOMPARE(menu->maximumHeight(), 320);
        auto *view = dialog.findChild<QGraphicsView *>(QStringLiteral("graphicsView"));
        QCOMPARE(view->minimumSize(), QSize(500, 400));
        QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("pushButton"))->autoRepeat());
        QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("pushButton_2"))->autoRepeat());
        // isHidden() reports a widget's own hidden state, not whether it is on screen, so this
        // works although the dialog is never shown. A plain visibility check would find every
        // child invisible.
        for (const char *hidden : {"frmDescrip", "enderezarLabel", "pushButton_5", "frm_selection"})
            QVERIFY2(dialog.findChild<QWidget *>(QLatin1String(hidden))->isHidden(), hidden);
    }

    void positionApplyKeepsPictureAndSetsZoneThenUndoPutsZoneBack()
    {
        // Corner (100, 50) less half the picture, (400, 300), gives the band's scene corner (-300,
        // -250) expected below.
        const QRect opening(100, 50, 400, 300);
        Editor e(gradient(QSize(800, 600)), true, opening, 4.0 / 3.0);
        e.button("btnCut")->click();
        QVERIFY(e.crop()->cutMode() && e.crop()->positionMode());
        QVERIFY(e.widget("buttonBox")->isHidden());
        QCOMPARE(e.crop()->bandInScene(), QRectF(-300, -250, 400, 300));

        // In position mode a press outside the band neither moves nor replaces it.
        Gui::RubberBand *band = e.crop()->band();
        // The band spans x from -300 to 100 and y from -250 to 50, so the press and the whole path
        // lie outside it. A drag that runs into the band is another case, tested further down.
        e.drag(QPointF(250, 200), QPointF(300, 250));
        QCOMPARE(e.crop()->band(), band);
        QCOMPARE(e.crop()->bandInScene(), QRectF(-300, -250, 400, 300));

        // setPos() shifts the item and leaves its rectangle alone. The band then stands at (-100,
        // -100) in the scene, which is pixel (300, 200); applying must add the two parts.
        band->setPos(200, 150); // dragged by the user
        e.button("btnAplicar")->click();
        QCOMPARE(e.zone(), QRect(300, 200, 400, 300));
        // Positioning changes the box's zone only, never the picture's pixels.
        QVERIFY(samePixels(e.picture(), e.opening));
        QVERIFY(!e.crop()->band());
        QVERIFY(!e.widget("buttonBox")->isHidden());

        e.button("btnRestore")->click();
        QCOMPARE(e.zone(), opening);
    }

    void cropApply_data()
    {
        QTest::addColumn<QRect>("zone");
        QTest::addColumn<QRectF>("drawn");
        QTest::addColumn<QSize>("result");
        // A crop started on a box whose zone is null has an empty band: the picture stays whole.
        QTest::newRow("empty band") << QRect() << QRectF() << QSize(800, 600);
        // From (-300, -200) to (0, 0): 300 x 200 already has the box ratio of 1.5, so the band is
        // not narrowed. Its corner is pixel (100, 100).
        QTest::newRow("drawn band") << QRect() << QRectF(-300, -200, 300, 200) << QSize(300, 200);
        // 400 x 300 is 4:3 although the box ratio is 1.5: a band taken from the zone keeps the
        // zone's shape.
        QTest::newRow("band from the zone") << QRect(0, 0, 400, 300) << QRectF() << QSize(400, 300);
    }
    void cropApply()
    {
        QFETCH(QRect, zone);
        QFETCH(QRectF, drawn);
        QFETCH(QSize, result);
        Editor e(gradient(QSize(800, 600)), false, zone, 1.5);
        e.button("btnCut")->click();
        // Rows without a drawn rectangle apply the band the tool starts with.
        if (!drawn.isNull())
            e.drag(drawn.topLeft(), drawn.bottomRight());
        e.button("btnAplicar")->click();
        QCOMPARE(e.picture().size(), result);
        if (!drawn.isNull()) {
            const QPoint corner = PictureFilters::bandToPixels(drawn, QRectF(-400, -300, 800, 600), 800).topLeft();
            // The size alone would also be right for a cut at the wrong place; the first pixel
            // shows that it began at the band's corner.
            QCOMPARE(e.picture().pixel(0, 0), e.opening.pixel(corner));
            // The source box's crop rectangle starts at the band's corner.
            QCOMPARE(e.box.cropRect().topLeft(), drawn.topLeft());
        }
        QCOMPARE(e.dialog->pictureRatio(), double(result.width()) / result.height());
        // After the cut the crop box takes the rectangle that fits the new ratio, so a changed
        // shape is not stretched into the old 800 x 600 one.
        QCOMPARE(e.crop()->rect(), PictureFilters::fittedRect(double(result.width()) / result.height()));
    }

    // The band is the largest rectangle of the box's ratio inside the dragged span, growing from
    // the press point.
    void drawnBandKeepsTheBoxRatio()
    {
        Editor e(gradient(QSize(800, 600)), false, QRect(), 1.5);
        e.button("btnCut")->click();
        e.mouse(QEvent::GraphicsSceneMousePress, QPointF(-300, -200));
        // The span is 300 x 100. Height is the limit here: 100 x 1.5 = 150, so the band is 150
        // wide and not 300.
        e.mouse(QEvent::GraphicsSceneMouseMove, QPointF(0, -100));
        QCOMPARE(e.crop()->band()->rect(), QRectF(-300, -200, 150, 100));
        // Now the span is 60 x 100 and width is the limit: 60 / 1.5 = 40 high. The band also
        // shrinks again within the same drag.
        e.mouse(QEvent::GraphicsSceneMouseMove, QPointF(-240, -100));
        QCOMPARE(e.crop()->band()->rect(), QRectF(-300, -200, 60, 40));
        // Leaving the picture stops the band at its edge.
        e.mouse(QEvent::GraphicsSceneMouseMove, QPointF(900, 900));
        // Stopped at the edge, the span is 700 x 500. Width limits it, as 700 / 1.5 is about 467,
        // so the bottom comes to about 267, short of the picture's 300.
        QCOMPARE(e.crop()->band()->rect().right(), 400.0);
        QVERIFY(e.crop()->band()->rect().bottom() <= 300.0);
        e.mouse(QEvent::GraphicsSceneMouseRelease, QPointF(900, 900));
        // The release leaves the box's crop rectangle equal to the final band.
        QCOMPARE(e.box.cropRect(), e.crop()->band()->rect());
    }

    // While the button is down the band may have a negative width and height; the release turns it
    // into an ordinary rectangle, which later steps can read as corner and size.
    void bandDrawnBackwardsIsNormalisedOnRelease()
    {
        Editor e(gradient(QSize(800, 600)), false, QRect(), 1.0);
        e.button("btnRedEye")->click();
        e.mouse(QEvent::GraphicsSceneMousePress, QPointF(100, 100));
        e.mouse(QEvent::GraphicsSceneMouseMove, QPointF(40, 20));
        // 60 x 80 although the box ratio is 1: the red-eye band is drawn freely and is not held to
        // the ratio.
        QCOMPARE(e.crop()->band()->rect(), QRectF(100, 100, -60, -80));
        e.mouse(QEvent::GraphicsSceneMouseRelease, QPointF(40, 20));
        // The corner moves to (100 - 60, 100 - 80) = (40, 20), and both sizes become positive.
        QCOMPARE(e.crop()->band()->rect(), QRectF(40, 20, 60, 80));
        QVERIFY(e.crop()->band()->flags() & QGraphicsItem::ItemIsMovable);
    }

    void redEyeActsWhereTheBandStands()
    {
        // 800 x 600 pixels on the 800 x 600 crop box: one pixel per unit. Two red discs.
        QImage picture(800, 600, QImage::Format_RGB32);
        picture.fill(QColor(200, 150, 120));
        {
            QPainter painter(&picture);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(220, 30, 30));
            // Disc centres (200, 300) and (600, 300) are scene points (-200, 0) and (200, 0).
            painter.drawEllipse(QPoint(200, 300), 20, 20);
            painter.drawEllipse(QPoint(600, 300), 20, 20);
        }
        Editor e(picture, false, QRect(), 1.0);
        e.button("btnRedEye")->click();
        QVERIFY(e.crop()->redEyeMode());
        // Drawn round the left disc, then dragged onto the right one.
        e.drag(QPointF(-230, -30), QPointF(-170, 30));
        // The drawn rectangle still surrounds the left disc; only the item's position, 400 to the
        // right, puts it over pixels 570 to 630. A filter that ignored the position would correct
        // the wrong eye.
        e.crop()->band()->setPos(400, 0);
        e.button("btnAplicar")->click();
        const QImage out = e.picture();
        // Red falls from 220 to 30, the level of the other two channels. The left disc and the
        // plain background must keep their colours.
        QCOMPARE(out.pixel(600, 300), qRgb(30, 30, 30));
        QCOMPARE(out.pixel(200, 300), qRgb(220, 30, 30));
        QCOMPARE(out.pixel(10, 10), qRgb(200, 150, 120));
        QVERIFY(!e.crop()->band());
        QVERIFY(!e.crop()->redEyeMode());
    }

    // A tool's start while another tool runs unchecks its own button and changes nothing else.
    void aToolDoesNotStartWhileAnotherRuns_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("attempted");
        QTest::newRow("crop while red-eye") << QStringLiteral("btnRedEye") << QStringLiteral("btnCut");
        QTest::newRow("straighten while red-eye") << QStringLiteral("btnRedEye") << QStringLiteral("btnRotate");
        QTest::newRow("red-eye while crop") << QStringLiteral("btnCut") << QStringLiteral("btnRedEye");
        QTest::newRow("straighten while crop") << QStringLiteral("btnCut") << QStringLiteral("btnRotate");
        QTest::newRow("crop while straighten") << QStringLiteral("btnRotate") << QStringLiteral("btnCut");
        QTest::newRow("red-eye while straighten") << QStringLiteral("btnRotate") << QStringLiteral("btnRedEye");
    }
    void aToolDoesNotStartWhileAnotherRuns()
    {
        QFETCH(QString, running);
        QFETCH(QString, attempted);
        Editor e(gradient(QSize(800, 600)), false, QRect(0, 0, 400, 300), 4.0 / 3.0);
        e.button(running.toLatin1().constData())->click();
        const auto flags = [&e] {
            // Only the running tool's flag should be set, so comparing all three also catches a
            // second tool that started beside it.
            return QList<bool>{e.crop()->cutMode(), e.crop()->straightenMode(), e.crop()->redEyeMode()};
        };
        const QList<bool> before = flags();
        // The pointer is kept too: a band deleted and made anew with the same rectangle would
        // still be a change.
        const Gui::RubberBand *band = e.crop()->band();
        const QImage picture = e.picture();
        const double angle = e.crop()->record()->internalRotation;

        QPushButton *other = e.button(attempted.toLatin1().constData());
        // setChecked() puts the button in the state a click would leave it in, but emits no
        // clicked signal. The slot is therefore invoked by name below.
        other->setChecked(true);
        const char *slot = attempted == QLatin1String("btnCut")      ? "changeCut"
                           : attempted == QLatin1String("btnRotate") ? "enderezar"
                                                                     : "changeRedEye";
        // invokeMethod() returns false when the dialog has no slot of this name that takes no
        // arguments, so renaming a slot fails here and not silently.
        QVERIFY(QMetaObject::invokeMethod(e.dialog.get(), slot));
        QVERIFY(!other->isChecked());
        QVERIFY(e.button(running.toLatin1().constData())->isChecked());
        QCOMPARE(flags(), before);
        QCOMPARE(e.crop()->band(), band);
        QVERIFY(samePixels(e.picture(), picture));
        QCOMPARE(e.crop()->record()->internalRotation, angle);
        // The tool menu and the dialog's own button row stay hidden, as they are while the first
        // tool runs.
        QVERIFY(e.widget("frmMenu")->isHidden());
        QVERIFY(e.widget("buttonBox")->isHidden());
    }

    // Leaving a tool ("Cancelar" of the tool panel) keeps the picture and the box's part, and
    // puts the dialog back to idle.
    void cancellingAToolKeepsPictureAndZone_data()
    {
        QTest::addColumn<bool>("position");
        QTest::addColumn<QString>("tool");
        // Both bands differ from the starting zone, so the zone check would notice a cancel that
        // stored the band.
        QTest::newRow("crop with a drawn band") << false << QStringLiteral("btnCut");
        QTest::newRow("position with a moved band") << true << QStringLiteral("btnCut");
        QTest::newRow("red-eye with a drawn band") << false << QStringLiteral("btnRedEye");
    }
    void cancellingAToolKeepsPictureAndZone()
    {
        QFETCH(bool, position);
        QFETCH(QString, tool);
        const QRect zone(100, 50, 400, 300);
        Editor e(gradient(QSize(800, 600)), position, zone, 4.0 / 3.0);
        e.button(tool.toLatin1().constData())->click();
        // In position mode a drag that stays outside the band does nothing, so the band is shifted
        // directly. The other tools replace it by drawing.
        if (position)
            e.crop()->band()->setPos(200, 150);
        else
            e.drag(QPointF(150, 100), QPointF(350, 250)); // beside the band the crop starts with
        QVERIFY(e.crop()->band());

        // This is the tool panel's button; it ends the tool and leaves the dialog open, unlike
        // reject().
        e.button("btnCancel")->click();
        QVERIFY(samePixels(e.picture(), e.opening));
        QCOMPARE(e.zone(), zone);
        QVERIFY(!e.crop()->band());
        QVERIFY(!e.crop()->cutMode() && !e.crop()->redEyeMode() && !e.crop()->straightenMode());
        QVERIFY(!e.button(tool.toLatin1().constData())->isChecked());
        QVERIFY(e.widget("frmDescrip")->isHidden());
        QVERIFY(e.widget("frm_selection")->isHidden());
        QVERIFY(!e.widget("frmMenu")->isHidden());
        QVERIFY(!e.widget("buttonBox")->isHidden());

        // Idle again: a press draws no band, and accepting hands the unchanged picture over.
        e.drag(QPointF(-100, -100), QPointF(50, 50));
        QVERIFY(!e.crop()->band());
        // Accepting shows that the cancelled tool left nothing behind that reaches the box only at
        // the end.
        e.dialog->accept();
        QVERIFY(samePixels(e.box.displayPicture().toImage(), e.opening));
        QCOMPARE(e.zone(), zone);
    }

    // The red-eye band the tool starts with is empty, and so is one made by a click: applying
    // either changes no pixel.
    void redEyeWithoutADrawnBandChangesNothing_data()
    {
        QTest::addColumn<bool>("click");
        QTest::newRow("nothing drawn") << false;
        QTest::newRow("a click without a drag") << true;
    }
    void redEyeWithoutADrawnBandChangesNothing()
    {
        // A click makes a band of width and height 0 at the press point. It has to count as
        // nothing chosen: not as the whole picture, nor as a single pixel.
        QFETCH(bool, click);
        Editor e(gradient(QSize(800, 600)), false, QRect(), 1.0);
        e.button("btnRedEye")->click();
        if (click) {
            e.mouse(QEvent::GraphicsSceneMousePress, QPointF(-150, -250));
            e.mouse(QEvent::GraphicsSceneMouseRelease, QPointF(-150, -250));
            QCOMPARE(e.crop()->bandInScene(), QRectF(-150, -250, 0, 0));
        }
        e.button("btnAplicar")->click();
        QVERIFY(samePixels(e.picture(), e.opening));
        QVERIFY(!e.crop()->redEyeMode());
    }

    // Outside the crop and red-eye tools the crop box draws no band and leaves the box's crop
    // rectangle alone; a move that needs a band while there is none does nothing.
    void pressesAndMovesOutsideTheToolsDoNothing()
    {
        Editor e(gradient(QSize(800, 600)), false, QRect(), 1.0);
        // Any rectangle unlike one a band could leave here will do. It is set after the dialog
        // opened, so only a stray write by the crop box can alter it.
        const QRectF crop(-10, -20, 30, 40);
        e.box.setCropRect(crop);
        e.drag(QPointF(-200, -200), QPointF(100, 100));
        QVERIFY(!e.crop()->band());
        QCOMPARE(e.box.cropRect(), crop);

        // Straightening is a running tool too, but one without a band, so the same drag must stay
        // without effect.
        e.button("btnRotate")->click();
        e.drag(QPointF(-200, -200), QPointF(100, 100));
        QVERIFY(!e.crop()->band());
        QCOMPARE(e.box.cropRect(), crop);
        e.button("btnCancel")->click();

        e.button("btnRedEye")->click();
        // The tool goes on running without a band. Move and release must then check for null, and
        // neither may create a band, since only a press does.
        e.crop()->deleteBand();
        e.mouse(QEvent::GraphicsSceneMouseMove, QPointF(100, 100));
        e.mouse(QEvent::GraphicsSceneMouseRelease, QPointF(100, 100));
        QVERIFY(!e.crop()->band());
        QCOMPARE(e.box.cropRect(), crop);
        // Applying red-eye with no band at all must also leave every pixel as it was.
        e.button("btnAplicar")->click();
        QVERIFY(samePixels(e.picture(), e.opening));
    }

    void straighteningStartsFromThePictureAsEdited()
    {
        Editor e(gradient(QSize(800, 600)), false, QRect(), 1.0);
        // The quarter turn comes first so that the test can tell the edited picture from the
        // opening one by its size alone.
        e.button("btnRotateRight")->click(); // 600 x 800 now
        const QImage turned = e.picture();
        QCOMPARE(turned.size(), QSize(600, 800));

        e.button("btnRotate")->click();
        QVERIFY(e.crop()->straightenMode());
        QVERIFY(samePixels(e.picture(), turned)); // the quarter turn is kept
        e.slider("enderezarSlider")->setValue(10);
        // The slider and the stored angle have opposite signs: slider 10 is stored as -10, and the
        // preview is turned by that stored angle.
        QCOMPARE(e.crop()->record()->internalRotation, -10.0);
        const QImage preview = PictureFilters::straightenTurn(turned, -10);
        QVERIFY(samePixels(e.picture(), preview));

        e.button("btnAplicar")->click();
        // The preview keeps the turned picture whole; applying cuts it down to the rectangle
        // without empty corners. The cut makes the old pixel zone meaningless, so the zone is null
        // afterwards.
        QCOMPARE(e.picture().size(), PictureFilters::straightenRect(preview.width(), preview.height(), -10).size());
        QCOMPARE(e.zone(), QRect());

        // A second straightening starts from the picture without the earlier straightening, at 0:
        // the angles do not add up.
        e.button("btnRotate")->click();
        // Starting again from the cut picture would turn and trim it twice, losing more of the
        // border with each attempt.
        QVERIFY(samePixels(e.picture(), turned));
        QCOMPARE(e.crop()->record()->internalRotation, 0.0);
    }

    void cancellingTheStraighteningLeavesThePicture()
    {
        QImage opening = gradient(QSize(800, 600));
        Editor e(opening, false, QRect(), 1.0);
        e.button("btnRotateLeft")->click();
        const QImage before = e.picture();
        e.button("btnRotate")->click();
        e.slider("enderezarSlider")->setValue(-7);
        // Makes sure that the preview really changed the picture; otherwise the comparison after
        // cancelling would prove nothing.
        QVERIFY(!samePixels(e.picture(), before));
        e.button("btnCancel")->click();
        // The left turn made before the tool started survives: cancelling goes back to the start
        // of the tool, not to the opening picture.
        QVERIFY(samePixels(e.picture(), before));
        QCOMPARE(e.crop()->record()->internalRotation, 0.0);
        QVERIFY(!e.crop()->straightenMode());
        QVERIFY(!e.button("btnRotate")->isChecked());
        QVERIFY(e.widget("enderezarSlider")->isHidden());
    }

    void undoAllResetsPictureZoneAndAngle()
    {
        // A 16:9 part of the 4:3 picture: 800 / (16 / 9) = 450 high, with 75 rows left over above
        // and below.
        const QRect zone(0, 75, 800, 450);
        Editor e(gradient(QSize(800, 600)), true, zone, 16.0 / 9.0);
        e.box.record()->internalRotation = 0;
        // Three kinds of edit follow, each with state of its own: the straightening an angle and a
        // cleared zone, the effect a checked button, the quarter turn a new shape. Undo has to
        // reset all of them.
        e.button("btnRotate")->click();
        e.slider("enderezarSlider")->setValue(4);
        e.button("btnAplicar")->click();
        e.button("btnSepia")->click();
        e.button("btnRotateRight")->click();
        QVERIFY(!samePixels(e.picture(), e.opening));

        e.button("btnRestore")->click();
        QVERIFY(samePixels(e.picture(), e.opening));
        QCOMPARE(e.zone(), zone);
        QCOMPARE(e.crop()->record()->internalRotation, 0.0);
        QVERIFY(!e.button("btnSepia")->isChecked());
        QCOMPARE(e.crop()->rect(), QRectF(-400, -300, 800, 600));

        // Accepting after the undo shows that no angle or changed zone was kept back to be written
        // to the box later.
        e.dialog->accept();
        QCOMPARE(e.box.record()->internalRotation, 0.0);
        QCOMPARE(e.zone(), zone);
    }

    // A straightening clears the zone and a quarter turn makes it stale: positioning then starts
    // from the centred part, and so does the result when nobody positions.
    void positionFallsBackToTheCentredPart_data()
    {
        QTest::addColumn<bool>("straighten");
        QTest::addColumn<bool>("usePositionTool");
        // A straightening that is only accepted is the one row in which the box gets the unturned
        // picture together with an angle; in the others the picture is handed over as edited.
        QTest::newRow("straightened, positioned") << true << true;
        QTest::newRow("straightened, accepted") << true << false;
        QTest::newRow("turned, positioned") << false << true;
        QTest::newRow("turned, accepted") << false << false;
    }
    void positionFallsBackToTheCentredPart()
    {
        QFETCH(bool, straighten);
        QFETCH(bool, usePositionTool);
        Editor e(gradient(QSize(800, 600)), true, QRect(0, 0, 800, 600), 4.0 / 3.0);
        if (straighten) {
            e.button("btnRotate")->click();
            e.slider("enderezarSlider")->setValue(10);
            e.button("btnAplicar")->click();
            QCOMPARE(e.zone(), QRect());
        } else {
            e.button("btnRotateRight")->click();
            // An 800 wide zone cannot lie inside a 600 wide picture, so it is of no use although
            // it is not null.
            QCOMPARE(e.zone(), QRect(0, 0, 800, 600)); // stale: the picture is 600 x 800 now
        }
        const QSize size = e.picture().size();
        QRect centred = PictureFilters::centredZone(size, 4.0 / 3.0);
        // The zone counts in pixels of the picture the box holds. That is the opening one here, so
        // its size decides and not that of the trimmed picture in the editor.
        if (straighten && !usePositionTool) // the box keeps the unturned picture and the angle
            centred = PictureFilters::centredZone(e.opening.size(), 4.0 / 3.0);
        if (usePositionTool) {
            e.button("btnCut")->click();
            const QRectF band = e.crop()->bandInScene();
            // An empty band would mean that the stale or null zone had been used after all.
            QVERIFY(band.width() > 0 && band.height() > 0);
            e.button("btnAplicar")->click();
            const QRect zone = e.zone();
            QVERIFY(PictureFilters::zoneFits(zone, size));
            // The zone goes from pixels to scene units and back to pixels, so each value may be
            // off by one through rounding.
            QVERIFY(qAbs(zone.x() - centred.x()) <= 1 && qAbs(zone.y() - centred.y()) <= 1);
            QVERIFY(qAbs(zone.width() - centred.width()) <= 1 && qAbs(zone.height() - centred.height()) <= 1);
            e.dialog->accept();
            // A zone chosen by hand must pass through accept unchanged and not be centred a second
            // time.
            QCOMPARE(e.zone(), zone);
        } else {
            e.dialog->accept();
            QCOMPARE(e.zone(), centred);
        }
        if (straighten && !usePositionTool) {
            QVERIFY(samePixels(e.box.sourcePicture().toImage(), e.opening));
            QVERIFY(samePixels(e.box.displayPicture().toImage(), shownByBox(e.opening, -10)));
        } else {
            // A part chosen on the straightened picture holds the turn in the picture itself.
            QVERIFY(samePixels(e.box.displayPicture().toImage(), e.picture()));
        }
    }

    // Turning an effect on saves the picture as it stands, and turning one off brings the saved
    // picture back and uses it up. There is one such place for both effects, not one each.
    void colourEffectsShareOneSavedPicture()
    {
        Editor e(gradient(QSize(80, 60)), false, QRect(), 1.0);
        const QImage sepia = PictureFilters::sepia(e.opening);
        e.button("btnSepia")->click();
        QVERIFY(samePixels(e.picture(), sepia));
        // Gray works on the sepia picture and saves that, in place of the opening picture which
        // sepia had saved.
        e.button("btnGray")->click();
        QVERIFY(samePixels(e.picture(), PictureFilters::gray(sepia)));
        e.button("btnGray")->click();
        QVERIFY(samePixels(e.picture(), sepia));
        // Gray's release has used the saved picture, so releasing sepia changes nothing. The
        // opening picture is not reachable by these two buttons any more.
        e.button("btnSepia")->click(); // nothing saved any more
        QVERIFY(samePixels(e.picture(), sepia));
    }

    void bandSizeButtons()
    {
        Editor e(gradient(QSize(800, 600)), true, QRect(0, 0, 800, 600), 4.0 / 3.0);
        e.button("btnCut")->click();
        const QRectF whole = e.crop()->band()->rect();
        // The band already covers the whole picture, so growing it would carry it past the edge.
        e.button("sel_big")->click(); // at the limit already
        QCOMPARE(e.crop()->band()->rect(), whole);
        // Far more clicks than needed: the band goes from 800 units to under 3 but must never
        // reach 0, from which no multiplication could make it grow again.
        for (int i = 0; i < 300; ++i)
            e.button("sel_small")->click();
        const QRectF small = e.crop()->band()->rect();
        // Resizing holds the top left corner in place; only the right and bottom edges move.
        QCOMPARE(small.topLeft(), whole.topLeft());
        QVERIFY(small.width() < 3.0 && small.width() > 0.0);
        QCOMPARE(e.box.cropRect(), small);
        e.button("sel_big")->click();
        // One click on + multiplies the size by 1.02; a fixed step in units would not give this
        // width.
        QCOMPARE(e.crop()->band()->rect().width(), small.width() * 1.02);
    }

    void acceptHandsPictureAndAngleToTheBox()
    {
        Editor e(gradient(QSize(800, 600)), false, QRect(), 1.0);
        // Set after the editor has opened, so the opening picture is not turned by it. The 3 is
        // there to be replaced: still finding it after accept would mean that no angle was
        // written.
        e.box.record()->internalRotation = 3;
        e.button("btnRotate")->click();
        e.slider("enderezarSlider")->setValue(2);
        e.button("btnAplicar")->click();
        // Gray is computed from the straightened pixels, so the result can no longer be described
        // as the opening picture plus an angle.
        e.button("btnGray")->click();
        const QImage edited = e.picture();
        e.dialog->accept();
        QCOMPARE(e.dialog->result(), int(QDialog::Accepted));
        QVERIFY(samePixels(e.box.displayPicture().toImage(), edited));
        // Both the source and the shown picture are the edited one, since with angle 0 the box has
        // nothing left to turn.
        QVERIFY(samePixels(e.box.sourcePicture().toImage(), edited));
        // An edit after the straightening holds the turn in the picture: no angle besides.
        QCOMPARE(e.box.record()->internalRotation, 0.0);
    }

    // Fault: the box took the turned picture and kept the angle, so it was turned twice later.
    void acceptOfAStraighteningKeepsThePictureUnturned()
    {
        Editor e(gradient(QSize(800, 600)), false, QRect(), 1.0);
        e.box.record()->internalRotation = 3;
        e.button("btnRotate")->click();
        e.slider("enderezarSlider")->setValue(2);
        e.button("btnAplicar")->click();
        e.dialog->accept();
        QVERIFY(samePixels(e.box.sourcePicture().toImage(), e.opening));
        // Slider 2 gives -2, which replaces the 3 and is not added to it.
        QCOMPARE(e.box.record()->internalRotation, -2.0);
        // The box makes the straightened view itself from the unturned picture and the angle,
        // which is why the source above equals the opening picture.
        QVERIFY(samePixels(e.box.displayPicture().toImage(), shownByBox(e.opening, -2)));
    }

    void rejectHandsNothingBack()
    {
        // A tiny zone that none of these edits would produce, so any write to it shows.
        Editor e(gradient(QSize(800, 600)), false, QRect(1, 2, 3, 4), 1.0);
        e.button("btnGray")->click();
        e.button("btnRotateLeft")->click();
        e.dialog->reject();
        QVERIFY(samePixels(e.box.displayPicture().toImage(), e.opening));
        QCOMPARE(e.zone(), QRect(1, 2, 3, 4));
    }

    // Fault: the tools write the box's paint zone and crop rectangle while they run, and
    // "Cancelar" left them so.
    void rejectPutsZoneAndCropRectangleBack_data()
    {
        QTest::addColumn<bool>("position");
        QTest::newRow("position mode") << true;
        QTest::newRow("crop mode") << false;
    }
    void rejectPutsZoneAndCropRectangleBack()
    {
        QFETCH(bool, position);
        const QRect zone(100, 0, 600, 600);
        Editor e(gradient(QSize(800, 600)), position, zone, 1.0);
        const QRectF crop(-120, -90, 240, 180);
        // The crop rectangle has to be in place before a dialog opens on the box, as that is the
        // state to put back. The Editor's first dialog opened without it, so a new one is set up
        // in the same order of calls.
        e.box.setCropRect(crop);
        e.dialog = std::make_unique<Gui::CropDialog>(nullptr, position);
        e.dialog->setSourceBox(&e.box);
        e.dialog->setBoxRatio(1.0);
        e.dialog->setContainer(e.box.displayPicture());
        e.button("btnCut")->click();
        // The zone gives a band at (-300, -300) of 600 x 600; 50 to the left still lies inside the
        // picture, whose edge is at -400.
        e.crop()->band()->setPos(-50, 0);
        for (int i = 0; i < 5; ++i)
            e.button("sel_small")->click();
        e.button("btnAplicar")->click();
        e.button("btnRotate")->click();
        e.slider("enderezarSlider")->setValue(6);
        e.button("btnAplicar")->click(); // a straightening clears the zone
        // Proves that the tools did change the box in the meantime; without this the two checks
        // after reject() could pass on a box nobody had touched.
        QVERIFY(e.zone() != zone || e.box.cropRect() != crop);
        e.dialog->reject();
        QCOMPARE(e.zone(), zone);
        QCOMPARE(e.box.cropRect(), crop);
    }

    // Built by hand and not with an Editor, because the angle has to be in the record before
    // setContainer() opens the picture.
    void openingTurnsByTheBoxAngle()
    {
        Gui::Container box;
        box.record()->internalRotation = 10;
        const QImage picture = gradient(QSize(400, 300));
        box.setDisplayPicture(QPixmap::fromImage(picture));
        Gui::CropDialog dialog(nullptr, false);
        dialog.setSourceBox(&box);
        dialog.setBoxRatio(1.0);
        dialog.setContainer(box.displayPicture());
        // The stored angle is applied with its own sign, 10 as 10; only the slider reverses it.
        QVERIFY(samePixels(dialog.cropBox()->picture().toImage(), PictureFilters::straightenTurn(picture, 10)));
        QCOMPARE(dialog.cropBox()->record()->internalRotation, 10.0);
    }

    void zoomKeepsWithinItsRange()
    {
        Editor e(gradient(QSize(800, 600)), false, QRect(), 1.0);
        QGraphicsView *view = e.dialog->findChild<QGraphicsView *>(QStringLiteral("graphicsView"));
        e.slider("sliderZoom")->setValue(500);
        // Already at 500 percent, so the step must be held there and not carry the scale to 5.1.
        e.dialog->zoomIn();
        QCOMPARE(view->transform().m11(), 5.0);
        e.slider("sliderZoom")->setValue(50);
        e.dialog->zoomOut();
        QCOMPARE(view->transform().m11(), 0.5);
        e.slider("sliderZoom")->setValue(120);
        // A step is 10 percent: 120 becomes 130. m22 is read here and m11 above, so the scale is
        // seen on both axes.
        e.dialog->zoomIn();
        QCOMPARE(view->transform().m22(), 1.3);
    }

    void fitEndsAtTheLargestZoomWithoutScrollBars()
    {
        Editor e(gradient(QSize(800, 600)), false, QRect(), 1.0);
        e.dialog->resize(1100, 800);
        e.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(e.dialog.get()));
        // A second resize, once the window is exposed, makes the fit run with real widget sizes;
        // processEvents() then lets pending layout work finish before the zoom is read.
        e.dialog->resize(1200, 900);
        QCoreApplication::processEvents();
        const int zoom = e.slider("sliderZoom")->value();
        QGraphicsView *view = e.dialog->findChild<QGraphicsView *>(QStringLiteral("graphicsView"));
        QVERIFY(zoom > 50 && zoom <= 220);
        // A scroll bar whose maximum equals its minimum has nothing to scroll, so the picture fits
        // in that direction.
        QCOMPARE(view->horizontalScrollBar()->maximum(), view->horizontalScrollBar()->minimum());
        QCOMPARE(view->verticalScrollBar()->maximum(), view->verticalScrollBar()->minimum());
        // At 220 the fit stops by its own limit and not for lack of room, so one more step need
        // not bring a scroll bar.
        if (zoom < 220) {
            // One more step would need a scroll bar.
            e.slider("sliderZoom")->setValue(zoom + 1);
            QVERIFY(view->horizontalScrollBar()->maximum() > view->horizontalScrollBar()->minimum()
                    || view->verticalScrollBar()->maximum() > view->verticalScrollBar()->minimum());
        }
        QCOMPARE(e.crop()->viewWidth(), view->width());
    }

    // Through the scene, as the view delivers them: a drag that starts beside the band and runs
    // into it moves the band; a later drag on the band itself moves it from where it stands.
    void bandMovedFromBesideItThenFollowsItsOwnDrag()
    {
        Editor e(gradient(QSize(800, 600)), true, QRect(100, 50, 400, 300), 4.0 / 3.0);
        e.button("btnCut")->click();
        QGraphicsScene *scene = e.dialog->editorScene();
        QPointF down;
        // Sends to the scene itself, which finds the item under the point and keeps the grab until
        // the release. Editor::mouse() skips both.
        const auto send = [&](QEvent::Type type, const QPointF &at) {
            if (type == QEvent::GraphicsSceneMousePress)
                down = at;
            QGraphicsSceneMouseEvent event(type);
            event.setScenePos(at);
            event.setButton(Qt::LeftButton);
            event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
            // Keeps the press point for the whole drag: a movable item works out its place from
            // the distance to it, and the current point would give a distance of 0.
            event.setButtonDownScenePos(Qt::LeftButton, down);
            QApplication::sendEvent(scene, &event);
        };
        QCOMPARE(e.crop()->bandInScene(), QRectF(-300, -250, 400, 300));
        send(QEvent::GraphicsSceneMousePress, QPointF(250, 200));
        // The press is beside the band and this point is inside it (x from -300 to 100, y from
        // -250 to 50), which is what lets the crop box take the band along.
        send(QEvent::GraphicsSceneMouseMove, QPointF(-200, -200));
        send(QEvent::GraphicsSceneMouseRelease, QPointF(-200, -200));
        const QRectF moved = e.crop()->bandInScene();
        QVERIFY(moved != QRectF(-300, -250, 400, 300));

        const QPointF centre = moved.center();
        send(QEvent::GraphicsSceneMousePress, centre);
        send(QEvent::GraphicsSceneMouseMove, centre + QPointF(10, 10));
        send(QEvent::GraphicsSceneMouseRelease, centre + QPointF(10, 10));
        // Exactly 10 each way: the second drag must start from the band's present place. Falling
        // back to the place before the first drag would show here as a jump.
        QCOMPARE(e.crop()->bandInScene(), moved.translated(10, 10));
    }

    // While straightening, the crop box shows the part that the cut will keep, stretched to its
    // rectangle, under a guide grid; otherwise the whole picture.
    void straightenPreviewShowsTheKeptPart_data()
    {
        QTest::addColumn<bool>("straighten");
        QTest::addColumn<double>("angle");
        QTest::addColumn<bool>("keptPartOnly");
        QTest::newRow("angle 0: whole picture") << true << 0.0 << false;
        // The kept part is centred: (800 - 496) / 2 and (600 - 296) / 2 are both 152, the border
        // painted red below.
        QTest::newRow("angle 10: centre 496 x 296") << true << 10.0 << true;
        QTest::newRow("angle -10: centre 496 x 296") << true << -10.0 << true;
        QTest::newRow("tool not running") << false << 10.0 << false;
    }
    void straightenPreviewShowsTheKeptPart()
    {
        QFETCH(bool, straighten);
        QFETCH(double, angle);
        QFETCH(bool, keptPartOnly);
        // The part straightening keeps at 10 degrees is green, the border it cuts away red.
        QImage picture(800, 600, QImage::Format_RGB32);
        picture.fill(qRgb(200, 0, 0));
        {
            QPainter painter(&picture);
            painter.fillRect(QRect(152, 152, 496, 296), QColor(0, 200, 0));
        }
        // Paints a crop box without dialog or scene. The picture itself is not turned; only the
        // angle is stored, so what changes is the part chosen for showing.
        const auto render = [&picture, angle](bool straightening) {
            Gui::CropContainer box;
            box.setRect(QRectF(-400, -300, 800, 600));
            box.setDisplayPicture(QPixmap::fromImage(picture));
            box.record()->internalRotation = angle;
            box.setStraightenMode(straightening);
            box.setViewSize(800, 600);
            QImage out(800, 600, QImage::Format_ARGB32);
            out.fill(Qt::white);
            QPainter painter(&out);
            // Moves the box's centred rectangle onto the image, so that it fills all 800 x 600
            // pixels at one pixel per unit.
            painter.translate(400, 300);
            box.paint(&painter, nullptr, nullptr);
            return out;
        };
        const QImage out = render(straighten);
        // The thresholds leave room for the darkening: 200 under black at alpha 50 comes to 200 x
        // 205 / 255, about 161, still above 120 and below the 170 checked further down.
        const auto isGreen = [](QRgb p) { return qGreen(p) > 120 && qRed(p) < 40; };
        const auto isRed = [](QRgb p) { return qRed(p) > 120 && qGreen(p) < 40; };
        // Off the grid lines (every 50 device pixels).
        for (const QPoint &at : {QPoint(25, 25), QPoint(775, 575), QPoint(25, 575), QPoint(775, 25)})
            QVERIFY2(keptPartOnly ? isGreen(out.pixel(at)) : isRed(out.pixel(at)), qPrintable(QString::number(at.x())));
        QVERIFY(isGreen(out.pixel(425, 325)));
        // Darkened: black at alpha 50 over the picture.
        QVERIFY(qGreen(out.pixel(425, 325)) < 170);

        if (!straighten || angle != 0.0)
            return;
        // At angle 0 the picture is the same with and without the tool: what differs is the grid,
        // and it differs only along its lines.
        const QImage plain = render(false);
        int differing = 0;
        for (int y = 0; y < 600; ++y) {
            for (int x = 0; x < 800; ++x) {
                if (out.pixel(x, y) == plain.pixel(x, y))
                    continue;
                ++differing;
                // Lets a line cover its multiple of 50 and one pixel to either side, as the pen's
                // placement may fall on a neighbour.
                const bool onLine = x % 50 <= 1 || x % 50 == 49 || y % 50 <= 1 || y % 50 == 49;
                QVERIFY2(onLine, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        }
        // A single line one pixel wide covers 800 pixels at most, so this also asks for more than
        // one line.
        QVERIFY(differing > 1000);
    }

    void fitEndsAt220WhenThePictureFitsThere()
    {
        Editor e(gradient(QSize(800, 600)), false, QRect(), 1.0);
        e.dialog->resize(1100, 800);
        e.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(e.dialog.get()));
        e.dialog->resize(2800, 2200);
        QCoreApplication::processEvents();
        QGraphicsView *view = e.dialog->findChild<QGraphicsView *>(QStringLiteral("graphicsView"));
        // At 220 percent the picture takes 1760 x 1320. If the window system kept the window
        // smaller, this fails with its own message and the zoom check is not blamed.
        QVERIFY2(view->width() > 1800 && view->height() > 1400, "the view did not grow");
        QCOMPARE(e.slider("sliderZoom")->value(), 220);
        QCOMPARE(view->transform().m11(), 2.2);
    }

    void cropBoxIgnoresKeysAndDoubleClicks()
    {
        Editor e(gradient(QSize(80, 60)), false, QRect(), 1.0);
        const QImage before = e.picture();
        // Delete and the double click go to the crop box itself, where a general picture box might
        // react to them; here neither may change the picture.
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        e.dialog->editorScene()->sendEvent(e.crop(), &del);
        e.mouse(QEvent::GraphicsSceneMouseDoubleClick, QPointF(0, 0));
        QVERIFY(samePixels(e.picture(), before));
        QVERIFY(!(e.crop()->flags() & QGraphicsItem::ItemIsSelectable));
    }
};

// Supplies main() with the application object that widgets and pixmaps need. The moc file is
// included after the class because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestCropDialog)
#include "tst_cropdialog.moc"
