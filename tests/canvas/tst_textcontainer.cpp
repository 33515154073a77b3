/*
 * Checks text boxes from drawing to dialog to drop. Drawing goes to a recording device, so the
 * tests compare logged texts, fonts and rectangles instead of pixels. Dialogs opened by a box are
 * answered by hooks from Gui::Dialogs, and the main window is replaced by a fake; both are global
 * and are reset after each test. Most results are read from the box's record, where the text
 * attributes are kept both as separate fields and as a ready font, and the two have to agree.
 */
#include "dialogs.h"
#include "fakemainwindow.h"
#include "inserttextdialog.h"
#include "page.h"
#include "recordingdevice.h"
#include "textcontainer.h"

#include "ui_fontchooser.h"

#include <containerdata.h>
#include <pelmoraresources.h>

#include <QGraphicsScene>
#include <QGraphicsSceneDragDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTranslator>
#include <QtTest>

namespace {

// Draws the box once and returns what reached the paint engine. Only forOutput and pixelsPerMm
// vary between calls; the other arguments stay fixed, so differences between two logs come from
// the box or from these two.
PaintLog draw(Gui::TextContainer &box, bool forOutput, int pixelsPerMm)
{
    RecordingDevice device;
    {
        // The inner block ends the painter before the log is read, and the device outlives the
        // painter that uses it.
        QPainter painter(&device);
        box.drawContents(&painter, nullptr, nullptr, forOutput, true, true, pixelsPerMm, QColor());
    }
    return device.engine.log();
}

} // namespace

class TestTextContainer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initPelmoraResources(); }
    // QtTest runs this after each test function, also after a failed one. The hooks capture locals
    // by reference and the fake window is a local, so leaving either installed would give the next
    // test dangling pointers.
    void cleanup()
    {
        Gui::Dialogs::resetHooks();
        Gui::setMainWindowForTesting(nullptr);
    }

    void drawsAtOutputScale();
    void sizeZeroDrawsAtTwelvePoints();
    void emptyTextDrawsOnlySelectionFrame();
    void menuEntriesInOrder();
    void dialogResultOnUnchangedOk();
    void dialogWritesStyleAndWeights();
    void swatchStyleText();
    void cloneKeepsTextAttributes();
    void menuTextsShowAsWritten();
    void dropsOnlyPassLayoutsToCurrentPage();
};

// Three box units are one millimetre, so at 10 pixels per mm everything grows by 10 / 3: the 300
// by 120 box becomes 1000 by 400, still centred on the origin.
void TestTextContainer::drawsAtOutputScale()
{
    Gui::TextContainer box;
    box.setRect(-150, -60, 300, 120);
    box.record()->textstring = QStringLiteral("Hola");
    box.record()->size = 12;
    // The font is built from the record's fields, so size has to be set before this call.
    box.record()->font = Gui::Container::recordFont(box.record());
    box.record()->backgroundcolor = QColor(Qt::blue);
    const PaintLog output = draw(box, true, 10);
    QVERIFY(!output.texts.isEmpty());
    // The font does not follow the 10 / 3 scale: size 12 goes out as 14, and size 10 below as 12.
    QCOMPARE(output.texts.first().font.pointSize(), 14);
    QVERIFY(QRectF(-500, -200, 1000, 400).contains(output.texts.first().position));
    // The left edge is at -500, so the text must begin less than 10 pixels from it.
    QVERIFY(output.texts.first().position.x() < -490); // aligned left
    QCOMPARE(output.rects.first().rect, QRectF(-500, -200, 1000, 400));
    QCOMPARE(output.rects.first().fill, QColor(Qt::blue));

    // On screen the record's size is used unchanged.
    const PaintLog screen = draw(box, false, 0);
    QCOMPARE(screen.texts.first().font.pointSize(), 12);
    QCOMPARE(Gui::TextContainer::drawingFont(box.record(), 10).pointSize(), 14);
    box.record()->size = 10;
    // The size is held twice, in the field and in the font, so both are changed together.
    box.record()->font.setPointSize(10);
    QCOMPARE(Gui::TextContainer::drawingFont(box.record(), 10).pointSize(), 12);
}

// Size 0 stands for 12 points, and it wins over the 30 points in the record's own font. For output
// it is then enlarged like a real 12, to 14.
void TestTextContainer::sizeZeroDrawsAtTwelvePoints()
{
    Gui::TextContainer box;
    box.record()->textstring = QStringLiteral("x");
    box.record()->size = 0;
    box.record()->font = QFont(QStringLiteral("Verdana"), 30);
    QCOMPARE(draw(box, false, 0).texts.first().font.pointSize(), 12);
    QCOMPARE(draw(box, true, 10).texts.first().font.pointSize(), 14);
    // The fallback is applied only while drawing; the stored 0 must survive.
    QCOMPARE(box.record()->size, 0);
    QCOMPARE(Gui::Container::recordFont(box.record()).pointSize(), 12);
}

// A selected box without text shows just its frame, with no placeholder text or picture. The frame
// is a screen aid, so it must be absent from output even though the box is still selected.
void TestTextContainer::emptyTextDrawsOnlySelectionFrame()
{
    Gui::TextContainer box;
    box.setBoxSelected(true);
    const PaintLog screen = draw(box, false, 0);
    QVERIFY(screen.texts.isEmpty());
    QVERIFY(screen.pictures.isEmpty());
    QCOMPARE(screen.rects.size(), 1);
    QCOMPARE(screen.rects.first().rect, box.rect());
    QCOMPARE(screen.rects.first().pen, QColor(QStringLiteral("#a0cc3a")));
    QVERIFY(draw(box, true, 0).rects.isEmpty());
}

void TestTextContainer::menuEntriesInOrder()
{
    Gui::TextContainer box;
    // The caller owns the menu, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(box.createContextMenu());
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(texts, QStringList({"Delete container", "Select border...", "Modify text or style...", "-",
                                 "Send to back", "Bring to front", "Move to Back", "Move to Front", "-",
                                 "Rotate 90° Right", "Rotate 90° Left"}));
    // Positions count the separators too: those are entries 3 and 8, which puts the two rotate
    // entries at 9 and 10. The left turn starts from the 90 just reached and brings the box back
    // to 0.
    menu->actions().at(9)->trigger();
    QCOMPARE(box.record()->rotation, 90.0);
    menu->actions().at(10)->trigger();
    QCOMPARE(box.record()->rotation, 0.0);
}

// Opening the dialog on a box and pressing Ok at once must leave the text, style, colour and font
// family as they were. Cancel must also drop whatever was typed.
void TestTextContainer::dialogResultOnUnchangedOk()
{
    Gui::Page page(0, 0, 600, 400);
    auto *box = new Gui::TextContainer;
    page.addContainer(box);
    ContainerData *record = box->record();
    record->textstring = QStringLiteral("Texto");
    record->size = 14;
    record->bold = true;
    record->underline = true;
    record->fixedwidth = true;
    record->forecolor = QColor(Qt::red);
    // a style's font that this machine may not have: Ok without changes must not swap it
    record->font = Gui::Container::recordFont(14, QStringLiteral("Verdana"), true, false, true, false);
    // The hook has to return an int, so QVERIFY, which leaves with a plain return, cannot be used
    // in it. The findings are collected here and checked after ModifyText. Starting at false also
    // catches a hook that never ran.
    bool ran = false;
    Gui::Dialogs::setExecHook([&](QDialog *dialog) {
        auto *text = qobject_cast<Gui::InsertTextDialog *>(dialog);
        ran = text && text->target() == box && !text->isNewBox();
        if (text)
            ran = ran && text->form()->textEdit->toPlainText() == QLatin1String("Texto")
                  && text->form()->lineEditFontSize->value() == 14 && text->form()->chkBold->isChecked()
                  && text->form()->frameFontColor->styleSheet() == Gui::InsertTextDialog::swatchStyle(Qt::red);
        // accept() makes the dialog write its form to the record; the return value is what the
        // caller sees as the dialog's result.
        dialog->accept();
        return int(QDialog::Accepted);
    });
    box->ModifyText();
    QVERIFY(ran);
    QCOMPARE(record->textstring, QStringLiteral("Texto"));
    QVERIFY(record->bold);
    QVERIFY(record->underline);
    QVERIFY(!record->italic);
    QVERIFY(record->fixedwidth);
    // Ok marks the record as used even when nothing was changed.
    QVERIFY(record->used);
    QCOMPARE(record->forecolor, QColor(Qt::red));
    QCOMPARE(record->font.family(), QStringLiteral("Verdana"));
    QCOMPARE(record->font.pointSize(), 14);
    QCOMPARE(record->font.weight(), QFont::Bold);
    QVERIFY(record->font.underline());
    // Editing a box that is already on the page must not add it a second time.
    QCOMPARE(page.containers().count(box), 1);

    // Cancel changes nothing.
    record->used = false;
    // The typed text differs from the stored one, so a write on reject would show up below.
    Gui::Dialogs::setExecHook([](QDialog *dialog) {
        qobject_cast<Gui::InsertTextDialog *>(dialog)->form()->textEdit->setPlainText(QStringLiteral("otro"));
        dialog->reject();
        return int(QDialog::Rejected);
    });
    box->ModifyText();
    QCOMPARE(record->textstring, QStringLiteral("Texto"));
    QVERIFY(!record->used);
}

// Uses the dialog without running it: choose the target, fill the form, then accept(), which
// carries the form into the record.
void TestTextContainer::dialogWritesStyleAndWeights()
{
    Gui::TextContainer box;
    Gui::InsertTextDialog dialog;
    dialog.setTarget(&box);
    dialog.form()->textEdit->setPlainText(QStringLiteral("Uno\nDos"));
    dialog.form()->lineEditFontSize->setValue(20);
    dialog.form()->chkBold->setChecked(true);
    dialog.form()->chkItalic->setChecked(true);
    dialog.form()->chkOverline->setChecked(true);
    dialog.setTextColor(QColor(Qt::green));
    dialog.accept();
    ContainerData *record = box.record();
    QCOMPARE(record->textstring, QStringLiteral("Uno\nDos"));
    QCOMPARE(record->size, 20);
    QCOMPARE(record->font.pointSize(), 20);
    QCOMPARE(record->font.weight(), QFont::Bold);
    QVERIFY(record->font.italic());
    // The overline check box ends up as strikeOut in the font but as overline in the record.
    QVERIFY(record->font.strikeOut());
    QVERIFY(!record->font.underline());
    QVERIFY(record->overline);
    QCOMPARE(record->forecolor, QColor(Qt::green));
    // No background was chosen, so the colour stays invalid instead of turning into black or
    // white.
    QVERIFY(!record->backgroundcolor.isValid());

    // The record is still bold from the first dialog. This one leaves chkBold alone and its form
    // still decides, so the weight falls back to Normal.
    Gui::InsertTextDialog plain;
    plain.setTarget(&box);
    plain.form()->lineEditFontSize->setValue(0);
    plain.accept();
    QCOMPARE(record->font.weight(), QFont::Normal);
    // The field keeps the 0 as entered while the font gets the 12 points it stands for.
    QCOMPARE(record->size, 0);
    QCOMPARE(record->font.pointSize(), 12);
}

void TestTextContainer::swatchStyleText()
{
    // Compared character by character, including the two spaces before the border colour.
    QCOMPARE(Gui::InsertTextDialog::swatchStyle(QColor(255, 0, 0)),
             QStringLiteral("background-color: #ff0000;\nborder: 1px solid  #CCCCCC;\n"));
    Gui::InsertTextDialog dialog;
    // At first a black swatch with a rounded grey border.
    QCOMPARE(dialog.form()->frameFontColor->styleSheet(),
             QStringLiteral("background-color: #000000;\nborder: 1px solid  #CCCCCC;\nborder-radius: 5px;\n"));
    // Answers only if the picker is opened with white, although the swatch starts out black. With
    // another start colour the hook returns an invalid one and the next check fails.
    Gui::Dialogs::setColorHook([](const QColor &initial, QWidget *) {
        return initial == QColor(Qt::white) ? QColor(0, 128, 255) : QColor();
    });
    dialog.selectFontColor();
    QCOMPARE(dialog.textColor(), QColor(0, 128, 255));
    // The chosen colour's style replaces the whole sheet, so the rounded border of the start style
    // is gone.
    QCOMPARE(dialog.form()->frameFontColor->styleSheet(),
             QStringLiteral("background-color: #0080ff;\nborder: 1px solid  #CCCCCC;\n"));
    // An invalid colour is how a cancelled colour dialog reports itself; the earlier choice must
    // stay.
    Gui::Dialogs::setColorHook([](const QColor &, QWidget *) { return QColor(); });
    dialog.selectFontColor();
    QCOMPARE(dialog.textColor(), QColor(0, 128, 255));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Insert text container"));
}

// Every attribute gets a value that is easy to tell from a default, so one that clone() forgets
// shows up. The used mark is the exception: it must not be carried over.
void TestTextContainer::cloneKeepsTextAttributes()
{
    Gui::TextContainer box;
    box.setRect(-30, -20, 60, 40);
    box.setPos(5, 6);
    box.setZValue(4);
    box.record()->textstring = QStringLiteral("t");
    box.record()->italic = true;
    box.record()->size = 9;
    box.record()->used = true;
    box.record()->bold = true;
    box.record()->underline = true;
    box.record()->overline = true;
    box.record()->fixedwidth = true;
    box.record()->forecolor = QColor(Qt::darkRed);
    box.record()->backgroundcolor = QColor(10, 20, 30);
    box.record()->font = Gui::Container::recordFont(9, QStringLiteral("Verdana"), true, true, true, true);
    // The copy belongs to the caller and comes back as a plain Container pointer, so its real type
    // is checked next.
    std::unique_ptr<Gui::Container> copy(box.clone());
    QVERIFY(qobject_cast<Gui::TextContainer *>(copy.get()));
    QVERIFY(copy->isText());
    QCOMPARE(copy->record()->textstring, QStringLiteral("t"));
    QVERIFY(copy->record()->italic);
    QCOMPARE(copy->record()->size, 9);
    QVERIFY(!copy->record()->used);
    QCOMPARE(copy->rect(), QRectF(-30, -20, 60, 40));
    QCOMPARE(copy->pos(), QPointF(5, 6));
    QCOMPARE(copy->zValue(), 4.0);
    QVERIFY(copy->record()->bold && copy->record()->underline && copy->record()->overline);
    QVERIFY(copy->record()->fixedwidth);
    QCOMPARE(copy->record()->forecolor, QColor(Qt::darkRed));
    QCOMPARE(copy->record()->backgroundcolor, QColor(10, 20, 30));
    QCOMPARE(copy->record()->font, box.record()->font);

    // saved and read again it is still a text box with the same attributes
    std::unique_ptr<ContainerData> saved(copy->toContainerData());
    QVERIFY(saved->isText);
    QVERIFY(!saved->used);
    QVERIFY(saved->fixedwidth);
    QCOMPARE(saved->textstring, QStringLiteral("t"));
    Gui::TextContainer reread;
    // Loads from the saved record, which stays owned by the unique_ptr.
    reread.loadContainerData(saved.get());
    QVERIFY(reread.isText());
    QVERIFY(reread.record()->fixedwidth);
    QVERIFY(reread.record()->italic && reread.record()->bold);
    // After the round trip only the family is compared, not the whole font as for the clone.
    QCOMPARE(reread.record()->font.family(), box.record()->font.family());
    QCOMPARE(reread.record()->forecolor, QColor(Qt::darkRed));
}

void TestTextContainer::menuTextsShowAsWritten()
{
    // the designer's Spanish catalogue is installed, and it does translate the forms
    QTranslator spanish;
    QVERIFY(spanish.load(QStringLiteral(":/translations/lang_es")));
    // Proves that the catalogue really translates this program's texts; otherwise the English menu
    // below would prove nothing.
    QVERIFY(!spanish.translate("FontChooser", "Insert text container").isEmpty());
    // Has to be installed before the menu is built, since that is when the texts are set.
    QVERIFY(QCoreApplication::installTranslator(&spanish));
    Gui::TextContainer box;
    std::unique_ptr<QMenu> menu(box.createContextMenu());
    // The finished actions keep their texts, so the translator can go before the checks.
    QCoreApplication::removeTranslator(&spanish);
    QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Delete container"));
    QCOMPARE(menu->actions().at(2)->text(), QStringLiteral("Modify text or style..."));
    QCOMPARE(menu->actions().at(9)->text(), QStringLiteral("Rotate 90° Right"));
}

// A text box takes no content from a drop. It hands a layout on to the main window, and only when
// there is a current page.
void TestTextContainer::dropsOnlyPassLayoutsToCurrentPage()
{
    FakeMainWindow window;
    Gui::setMainWindowForTesting(&window);
    QGraphicsScene scene;
    auto *composed = new Gui::Page(0, 0, 600, 400);
    composed->setIndex(4);
    scene.addItem(composed);
    auto *box = new Gui::TextContainer;
    composed->addContainer(box);
    box->record()->textstring = QStringLiteral("Texto");
    // Delivers one drop straight to the box. The mime data and the event are locals, which works
    // because sendEvent returns only after the box has handled them.
    auto send = [&](const QString &text) {
        QMimeData data;
        data.setUrls({QUrl(text)});
        QGraphicsSceneDragDropEvent event(QEvent::GraphicsSceneDrop);
        event.setMimeData(&data);
        scene.sendEvent(box, &event);
    };

    send(QStringLiteral("file:///C:/Albums/Mio/galleries/IMG_01.JPG"));
    send(QStringLiteral("clipart:file:///C:/a.png"));
    QVERIFY(window.loadedLayouts.isEmpty()); // no current page yet
    send(QStringLiteral("layout:file:///C:/styles/l1.pmd"));
    // A proper layout link, but the window still has no current page, so it must be ignored.
    QVERIFY(window.loadedLayouts.isEmpty());

    window.page = composed;
    // The prefix counts in upper case as well. The request carries the index of the current page,
    // here 4.
    send(QStringLiteral("LAYOUT:file:///C:/styles/l2.pmd"));
    QCOMPARE(window.loadedLayouts.size(), 1);
    QCOMPARE(window.loadedLayouts.first().second, 4);
    QVERIFY(window.loadedLayouts.first().first.endsWith(QStringLiteral("l2.pmd")));
    // The box still counts as empty although it has text, and the text itself is untouched by the
    // drops.
    QVERIFY(box->isEmpty());
    QCOMPARE(box->record()->textstring, QStringLiteral("Texto"));
}

// The test class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestTextContainer)
#include "tst_textcontainer.moc"
