/*
 * Writes small layout files and pictures into an album's folder, hands them to a main window's own
 * slots and compares the pages, the used photos and the messages that come out. layoutXml and
 * addPhotos make the input, photoBoxes picks the boxes to look at, and each test gets its window
 * from the album fixture. The window starts on the cover, page index -1, so tests about inner
 * pages call NextPage first, and a cover layout is laid with the cover in front. Pictures have to
 * be on disk and loaded into the album gallery before autocomposition is started.
 */
#include "albumdata.h"
#include "albumfixture.h"
#include "container.h"
#include "containerdata.h"
#include "layoutcomposer.h"
#include "page.h"
#include "pagesequence.h"
#include "scene.h"
#include "sceneitem.h"
#include "thumbermodel.h"
#include "ui_dialognewalbum.h"

#include <QCheckBox>
#include <QGraphicsView>
#include <QThread>

// The layouts gallery's filter, laying a layout onto a page, and autocomposition.
class TstLayoutComposer : public QObject
{
    Q_OBJECT

private:
    AlbumFixture f;

    // A one-page layout: photo boxes side by side, then a text box when asked.
    static QByteArray layoutXml(int photoBoxes, bool textBox, const QString &colour = "#ffffff",
                                const QString &background = QString())
    {
        // The page tag stays open here, so that the background attributes can still join it; it is
        // closed after them.
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<album albumName=\"l\" pageWidth=\"1320\" "
                         "pageHeight=\"930\" maxPageReference=\"1\">\n <page backgroundColor=\""
                         + colour.toUtf8() + "\" backgroundScaleFactor=\"1\" minZIndex=\"0\" maxZIndex=\"7\" "
                         "referenceNumber=\"1\" pageMode=\"0\"";
        if (!background.isEmpty())
            xml += " backgroundImageFileName=\"" + background.toUtf8() + "\" backgroundMode=\"0\"";
        xml += ">\n";
        // The text box takes the slot after the last photo box. With five photos and a text the
        // sixth box starts at 100 + 200 * 5 = 1100 and ends at 1280, still inside the 1320 wide
        // page.
        const int boxes = photoBoxes + (textBox ? 1 : 0);
        for (int i = 0; i < boxes; ++i) {
            // The step of 200 against a width of 180 leaves 20 between neighbours, so boxes do not
            // overlap. zIndex starts at 1 and stays within the page's maxZIndex of 7 for up to
            // seven boxes.
            xml += "  <container rotation=\"0\" internalRotation=\"0\" top=\"400\" left=\""
                   + QByteArray::number(100 + 200 * i) + "\" width=\"180\" height=\"300\" zIndex=\""
                   + QByteArray::number(i + 1) + "\">\n   <cropZone left=\"0\" top=\"0\" width=\"0\" height=\"0\"/>\n";
            // Without a text box the loop ends before i reaches photoBoxes, so this is true at
            // most once, for the extra box.
            if (i == photoBoxes)
                xml += "   <text textstring=\"Texto\" size=\"24\" font=\"Verdana\" forecolor=\"#333333\"/>\n";
            xml += "  </container>\n";
        }
        xml += " </page>\n</album>\n";
        return xml;
    }

    // Keeps the order of the page's containers, which lets tests pair box i with photo i. The
    // pointers belong to the page: take the list again after a layout has been laid.
    static QList<Gui::Container *> photoBoxes(Gui::Page *page)
    {
        QList<Gui::Container *> list;
        for (Gui::Container *box : page->containers())
            if (!box->isText() && !box->isClipart())
                list << box;
        return list;
    }

    // Photos in the album's "galleries", made in the order given (so that order is their age),
    // shown in the album-photo gallery in name order.
    static void addPhotos(Gui::MainWindow *w, const QStringList &names)
    {
        // The window must already have its album open, since the folder comes from there. A
        // QVERIFY that fails in here leaves this helper alone, and the calling test runs on with
        // the failure recorded.
        const QString galleries = w->pageSequence()->album()->albumFolder + "/galleries";
        for (const QString &name : names) {
            QVERIFY(CatalogFixture::writePicture(galleries + "/" + name));
            // The pause gives successive files different times; without it two photos could share
            // one and their order by age would be open.
            QThread::msleep(15);
        }
        // The model is emptied before the folder is read, and the gallery is rebuilt last because
        // it shows what the model then holds.
        w->albumPhotoModel()->clear();
        w->albumPhotoModel()->loadImageFolder(galleries, 100, 80);
        w->rebuildAlbumPhotoGallery();
    }

private slots:
    void initTestCase() { QVERIFY(f.setUp()); }
    void cleanup()
    {
        // Runs after each test function and each data row, so the next one starts from a known
        // working folder and without a main window left registered.
        QDir::setCurrent(f.root.path());
        Gui::setMainWindowForTesting(nullptr);
    }

    void filterByCategoryAndText();
    void threeBoxesOnFivePhotos();
    void layoutWithoutBackground();
    void unreadableLayoutLeavesThePage_data();
    void unreadableLayoutLeavesThePage();
    void coverLayoutsOnlyOnTheCover();
    void autocompositionOrderAndProgress();
    void autocompositionPlacesAReleasedPhotoAgain();
    void unreadablePhotosAreSaidOnce();
    void themeChoiceThroughTheWizard();
    void photoViewHint();
};

void TstLayoutComposer::filterByCategoryAndText()
{
    auto w = f.window();
    auto *combo = w->findChild<QComboBox *>("cmbNumImgLayout");
    auto *withText = w->findChild<QCheckBox *>("withText");
    auto *view = w->findChild<QGraphicsView *>("gvLayouts");
    auto *scene = qobject_cast<Gui::Scene *>(view->scene());
    // Reads the scene afresh at each call and keeps the part after the last slash, so the checks
    // don't depend on where the album lies.
    auto references = [scene] {
        QStringList list;
        for (Gui::SceneItem *item : scene->sceneItems())
            list << item->reference().section('/', -1);
        return list;
    };
    // The combo offers the page layouts once an inner page is in front; on the cover the
    // categories used below would not be there.
    w->NextPage();

    // "Todas" lists the same two layouts whether the text box is ticked or not, while a numbered
    // category shows one or the other set.
    combo->setCurrentText("Todas");
    withText->setChecked(true);
    QCOMPARE(references(), (QStringList{"todas_dos.pmp", "todas_una.pmp"}));
    withText->setChecked(false);
    QCOMPARE(references(), (QStringList{"todas_dos.pmp", "todas_una.pmp"}));

    combo->setCurrentText("1 foto");
    QCOMPARE(references(), QStringList{"una_foto.pmp"});
    QCOMPARE(view->styleSheet(), QString());
    withText->setChecked(true);
    QCOMPARE(references(), QStringList{"una_foto_texto.pmp"});

    // A category without layouts shows the hint.
    QVERIFY(QFile::remove(w->pageSequence()->album()->albumFolder + "/layouts/1 foto/texto/una_foto_texto.pmp"));
    // Neither the combo nor the check box has changed, so no signal would refresh the list after
    // the file went; the slot is called directly.
    w->slotLayoutFilterChanged();
    QVERIFY(references().isEmpty());
    QCOMPARE(view->styleSheet(),
             QStringLiteral("QGraphicsView {background-image: url(:/images/infoPlantillas.png);"
                            "background-position: center;background-repeat: no-repeat;}"));
}

void TstLayoutComposer::threeBoxesOnFivePhotos()
{
    auto w = f.window();
    PageSequence *s = w->pageSequence();
    const QString folder = s->album()->albumFolder;
    addPhotos(w.get(), {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg"});
    QVERIFY(CatalogFixture::writeFile(folder + "/five.pmp", layoutXml(5, true)));
    QVERIFY(CatalogFixture::writeFile(folder + "/three.pmp", layoutXml(3, true)));

    w->NextPage();
    Gui::Page *page = w->currentPage();
    // The layout with five boxes comes first so that there are more photos on the page than the
    // next layout can take.
    w->slotLoadPageFromDisk(folder + "/five.pmp", page->index());
    QList<Gui::Container *> boxes = photoBoxes(page);
    QCOMPARE(boxes.size(), 5);
    for (int i = 0; i < 5; ++i)
        QVERIFY(boxes.at(i)->setImage(folder + "/galleries/p" + QString::number(i + 1) + ".jpg"));
    // The text is changed in the record so that the check further down can tell the layout's own
    // "Texto" from words carried over from the old page.
    for (Gui::Container *box : page->containers())
        if (box->isText())
            box->record()->textstring = "Old words";

    w->slotLoadPageFromDisk(folder + "/three.pmp", page->index());
    // The layout brings its own boxes, so the earlier list no longer describes the page. Three
    // photo boxes and one text box make the four containers.
    boxes = photoBoxes(page);
    QCOMPARE(boxes.size(), 3);
    QCOMPARE(page->containers().size(), 4);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(boxes.at(i)->photoPath(), "p" + QString::number(i + 1) + ".jpg");
    for (Gui::Container *box : page->containers())
        if (box->isText())
            QCOMPARE(box->record()->textstring, QStringLiteral("Texto"));
    // The first three photos move over in order; p4 and p5 find no box and have to leave the used
    // photos, or the gallery would go on counting them as placed.
    QVERIFY(w->usedPhotos().contains("p3.jpg"));
    QVERIFY(!w->usedPhotos().contains("p4.jpg"));
    QVERIFY(!w->usedPhotos().contains("p5.jpg"));
}

void TstLayoutComposer::layoutWithoutBackground()
{
    auto w = f.window();
    PageSequence *s = w->pageSequence();
    const QString folder = s->album()->albumFolder;
    w->NextPage();
    Gui::Page *page = w->currentPage();
    // The starting page must have a background, both its name and its cached picture, or their
    // absence after the plain layout would prove nothing.
    QCOMPARE(page->backgroundName(), QStringLiteral("fondo_viaje_1.jpg"));
    QVERIFY(page->hasCachedBackground());

    // The unusual colour shows that the value comes from the layout and is not a default.
    QVERIFY(CatalogFixture::writeFile(folder + "/plain.pmp", layoutXml(1, false, "#123456")));
    w->slotLoadPageFromDisk(folder + "/plain.pmp", page->index());
    QCOMPARE(page->backgroundName(), QString());
    QVERIFY(!page->hasCachedBackground());
    QCOMPARE(page->backgroundColor(), QColor("#123456"));

    // One with a picture of the album's backgrounds brings it along.
    QVERIFY(CatalogFixture::writeFile(folder + "/pictured.pmp", layoutXml(1, false, "#ffffff", "fondo_viaje_2.jpg")));
    w->slotLoadPageFromDisk(folder + "/pictured.pmp", page->index());
    QCOMPARE(page->backgroundName(), QStringLiteral("fondo_viaje_2.jpg"));
    QVERIFY(page->hasCachedBackground());
}

void TstLayoutComposer::unreadableLayoutLeavesThePage_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not xml") << QByteArray("\x01\x02 nothing of an album");
    QTest::newRow("no page") << QByteArray("<?xml version=\"1.0\"?>\n<album pageWidth=\"1320\" pageHeight=\"930\"/>\n");
    // Empty content stands for a file that is not written at all, so this row asks for a path with
    // nothing behind it.
    QTest::newRow("missing") << QByteArray();
}

void TstLayoutComposer::unreadableLayoutLeavesThePage()
{
    QFETCH(QByteArray, content);
    auto w = f.window();
    const QString folder = w->pageSequence()->album()->albumFolder;
    const QString file = folder + "/broken.pmp";
    if (!content.isEmpty())
        QVERIFY(CatalogFixture::writeFile(file, content));
    w->NextPage();
    Gui::Page *page = w->currentPage();
    // The list holds pointers, so comparing it later shows that the very same box objects are
    // still there, not merely equal ones. It must not be empty, or an emptied page would pass too.
    const QList<Gui::Container *> boxes = page->containers();
    QVERIFY(!boxes.isEmpty());
    const QString background = page->backgroundName();
    w->slotLoadPageFromDisk(file, page->index());
    QCOMPARE(page->containers(), boxes);
    QCOMPARE(page->backgroundName(), background);
    QVERIFY(page->hasCachedBackground());
}

void TstLayoutComposer::coverLayoutsOnlyOnTheCover()
{
    auto w = f.window();
    PageSequence *s = w->pageSequence();
    const QString cover = s->album()->albumFolder + "/layouts/portadas/notexto/portada.pmp";
    // The cover is the first special page and is addressed by index -1.
    Gui::Page *special = s->specialPages().first();
    const QList<Gui::Container *> before = special->containers();

    w->NextPage(); // the combo offers the page layouts now
    w->slotLoadPageFromDisk(cover, -1);
    QCOMPARE(special->containers(), before);

    // The same call that had no effect from an inner page works once the cover is in front; the
    // changed list shows that the boxes were really replaced.
    w->PreviousPage();
    w->slotLoadPageFromDisk(cover, -1);
    QCOMPARE(special->containers().size(), 1);
    QVERIFY(special->containers() != before);

    // Nothing to find, nothing to lay.
    const QList<Gui::Container *> first = s->pages().first()->containers();
    // Index 999 matches no page, and an empty path names no layout; both calls must leave the
    // first page's boxes as they are.
    w->slotLoadPageFromDisk(cover, 999);
    w->slotLoadPageFromDisk(QString(), s->pages().first()->index());
    QCOMPARE(s->pages().first()->containers(), first);
}

void TstLayoutComposer::autocompositionOrderAndProgress()
{
    auto w = f.window();
    PageSequence *s = w->pageSequence();
    QList<Gui::Container *> empty;
    // Special pages are walked before the ordinary ones, which is the order in which
    // autocomposition fills boxes. Empty clipart boxes would be gathered too, as text is the one
    // kind left out.
    for (const QList<Gui::Page *> *pages : {&s->specialPages(), &s->pages()})
        for (Gui::Page *page : *pages)
            for (Gui::Container *box : page->containers())
                if (!box->isText() && box->isEmpty())
                    empty << box;
    // Four photos are placed, so a fifth empty box is needed to show that the filling stops when
    // the photos run out.
    QVERIFY(empty.size() > 4);
    QVERIFY(s->specialPages().first()->containers().contains(empty.first())); // the cover first

    // Made newest name first: the oldest is "d.jpg", the gallery lists "a.jpg" first.
    addPhotos(w.get(), {"d.jpg", "c.jpg", "b.jpg", "a.jpg"});
    QStringList progress;
    w->layoutComposer().setProgressHook([&progress](const QString &message) { progress << message; });
    w->slotAutocomponer();

    // Boxes are filled from the oldest photo to the newest, the reverse of the gallery's name
    // order here.
    const QStringList expected{"d.jpg", "c.jpg", "b.jpg", "a.jpg"};
    for (int k = 0; k < 4; ++k)
        QCOMPARE(empty.at(k)->photoPath(), expected.at(k));
    QVERIFY(empty.at(4)->isEmpty());

    const QString blanks(56, ' ');
    // Three stage messages and one for each of the four photos. The percentage counts the photos
    // done before the current one: 0, 1, 2 and 3 of 4 give 0, 25, 50 and 75, so 100 is not
    // reported.
    QCOMPARE(progress.size(), 7);
    QCOMPARE(progress.at(0), "\n\n\n" + blanks + "Iniciando Autocompletar...");
    QCOMPARE(progress.at(1), "\n\n\n" + blanks + "Ordenando Imagenes...");
    QCOMPARE(progress.at(2), "\n\n\n" + blanks + "Asignando imagenes...");
    const QStringList percents{"0", "25", "50", "75"};
    for (int k = 0; k < 4; ++k)
        QCOMPARE(progress.at(3 + k), "\n\n\n" + blanks + "Asignando imagenes..." + QString(6, ' ') + percents.at(k)
                                         + "%\n" + blanks + "Imagen: " + expected.at(k));
    QVERIFY(w->albumPhotoGallery()->indexOfFile("a.jpg")->isUsed());
    QVERIFY(w->currentTip());
    QCOMPARE(w->currentTip()->currentPage(), 4);

    // Nothing left to place: nothing changes, the progress still shows.
    progress.clear();
    w->slotAutocomponer();
    // With no photo to place, the three stage messages are what remains, and the fifth box stays
    // empty.
    QCOMPARE(progress.size(), 3);
    QVERIFY(empty.at(4)->isEmpty());
}

void TstLayoutComposer::autocompositionPlacesAReleasedPhotoAgain()
{
    auto w = f.window();
    addPhotos(w.get(), {"only.jpg"});
    w->slotAutocomponer();
    // The photo is looked for on the first special page, as that is where the first empty box
    // lies.
    Gui::Container *holder = nullptr;
    for (Gui::Container *box : w->pageSequence()->specialPages().first()->containers())
        if (box->photoPath() == "only.jpg")
            holder = box;
    QVERIFY(holder);
    // Taken out of its box: the gallery still marks it, autocomposition places it again.
    holder->emptyBox();
    // The mark is set by hand to contradict the empty box. The photo is placed all the same, so
    // the choice follows what the boxes hold and not the gallery's mark.
    w->albumPhotoGallery()->indexOfFile("only.jpg")->setUsed(true);
    w->slotAutocomponer();
    // Exactly one use: the release took the first placement off the count before the second was
    // added.
    QCOMPARE(w->usedPhotos().count("only.jpg"), 1);
    QCOMPARE(holder->photoPath(), QStringLiteral("only.jpg"));
}

// A photo that cannot be read leaves its box empty, and one box says so, for autocomposition as
// for the photos a layout moves into its boxes.
void TstLayoutComposer::unreadablePhotosAreSaidOnce()
{
    auto w = f.window();
    addPhotos(w.get(), {"buena.jpg", "rota1.jpg", "rota2.jpg"});
    const QString galleries = w->pageSequence()->album()->albumFolder + "/galleries";
    // The files are spoiled after the gallery has loaded them, so they are still listed and
    // autocomposition only meets the damage when it places them.
    for (const char *name : {"rota1.jpg", "rota2.jpg"})
        QVERIFY(CatalogFixture::writeFile(galleries + "/" + name, "not a picture"));
    w->slotAutocomponer();
    // One title means one dialog; both paths stand in its text, parted by an empty line, in the
    // order in which the photos were tried.
    QCOMPARE(f.titles(), QStringList{"Imagen"});
    QCOMPARE(f.asked.first().text, "No se ha podido leer la imagen:\n" + galleries + "/rota1.jpg\n\n"
                                       "No se ha podido leer la imagen:\n" + galleries + "/rota2.jpg");

    // The album's stored copy of a placed photo is damaged: laying a layout over its page says so.
    Gui::Page *page = w->pageSequence()->specialPages().first();
    Gui::Container *holder = nullptr;
    for (Gui::Container *box : page->containers())
        if (box->photoPath() == "buena.jpg")
            holder = box;
    QVERIFY(holder);
    const QString stored = w->pageSequence()->album()->albumFolder + "/containers/" + holder->imageFile();
    // The stored copy is damaged and the gallery's original removed, so neither place has a
    // readable picture when the layout moves the photo.
    QVERIFY(CatalogFixture::writeFile(stored, "no longer a picture"));
    QVERIFY(QFile::remove(galleries + "/buena.jpg"));
    // Emptied so that the first entry below is the message of the layout and not the one from
    // autocomposition.
    f.asked.clear();
    w->PreviousPage();
    const QString cover = w->pageSequence()->album()->albumFolder + "/layouts/portadas/notexto/portada.pmp";
    w->slotLoadPageFromDisk(cover, -1);
    QCOMPARE(f.titles(), QStringList{"Imagen"});
    QVERIFY(f.asked.first().text.startsWith("No se ha podido leer la imagen:\n"));
}

// Choosing a theme again runs the wizard held with only its style's choice open; its OK button
// composes the album and opens the rest again.
void TstLayoutComposer::themeChoiceThroughTheWizard()
{
    auto w = f.window();
    f.answers = {QMessageBox::No};
    f.nextWizard([](Gui::NewAlbumDialog *) {}); // "cancelar": the window holds the wizard
    w->NewFromTemplate();
    Gui::NewAlbumDialog *wizard = w->newAlbumDialog();
    QVERIFY(wizard);
    addPhotos(w.get(), {"tema.jpg"});
    Ui::DialogNewAlbum *form = wizard->form();
    bool fixedWhileChoosing = false;
    // The form is looked at while the wizard is up, because its fields open again later. A
    // QCOMPARE that fails leaves just this lambda, before or after the flag is set; the flag also
    // shows that the wizard was run at all.
    f.nextWizard([&](Gui::NewAlbumDialog *shown) {
        QCOMPARE(shown, wizard);
        fixedWhileChoosing = !form->txtName->isEnabled() && !form->cmbPags->isEnabled() && !form->btnOpen->isEnabled()
                             && !form->frmProducts->isEnabled() && form->btnCancelar->isEnabled();
        QCOMPARE(form->txtName->text(), QStringLiteral("verano"));
    });
    w->slotChooseTheme();
    QVERIFY(fixedWhileChoosing);
    // Choosing the theme places nothing by itself; the photo is used once slotChangeTheme has run.
    QVERIFY(w->usedPhotos().isEmpty());

    f.nextWizard([](Gui::NewAlbumDialog *) {});
    w->slotChangeTheme();
    QVERIFY(form->txtName->isEnabled() && form->cmbPags->isEnabled() && form->btnOpen->isEnabled());
    QVERIFY(w->usedPhotos().contains("tema.jpg"));
    QCOMPARE(w->currentTip()->currentPage(), 4);
}

void TstLayoutComposer::photoViewHint()
{
    auto w = f.window();
    w->clearPhotoViewHint();
    // The style sheet is compared character by character, runs of spaces and the tab included, so
    // any change of layout in the window's string has to be made here as well.
    QCOMPARE(w->findChild<QGraphicsView *>("gvFotos")->styleSheet(),
             QStringLiteral("QGraphicsView{   background-color: rgb(75, 75, 75);    background-image: none;    "
                            "background-repeat: no-repeat;    background-position: center;    color:\t#FFFFFF;    "
                            "border: none;}"));
}

// Supplies main() with an application object. The moc file included after it is needed because the
// class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(TstLayoutComposer)
#include "tst_layoutcomposer.moc"
