/*
 * Runs the picture explorer inside a main window: choosing folders, loading thumbnails in a
 * worker, editing and saving pictures, turning or deleting album photos. Thumbnails arrive through
 * the event loop, so a test has to settle the window after choosing a folder and before it looks
 * at the gallery. File dialogs and message boxes are answered by the fixture: saveFile,
 * otherDialogResult and answers are set before the slot is called. The editing tests then compare
 * the files on disk with what they were before, not just the widgets.
 */
#include "albumdata.h"
#include "albumfixture.h"
#include "container.h"
#include "containerdata.h"
#include "loadminiatures.h"
#include "page.h"
#include "pagesequence.h"
#include "photoexplorer.h"
#include "scene.h"
#include "sceneitem.h"
#include "thumbermodel.h"

#include <QFileSystemModel>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsView>
#include <QImageReader>
#include <QLabel>
#include <QTreeView>

// The explorer's folder tree and worker, editing its pictures, and turning a box's picture.
// The first picture box of a page (neither text nor clipart), or null.
static Gui::Container *firstPhotoBox(Gui::Page *page)
{
    for (Gui::Container *c : page->containers())
        if (!c->isText() && !c->isClipart())
            return c;
    return nullptr;
}

class TstPhotoExplorer : public QObject
{
    Q_OBJECT

private:
    AlbumFixture f;
    // Stands in for the user's home, so that the folder lookup meets the fixture's files and not
    // those of whoever runs the tests.
    QString m_home;

    static QFileSystemModel *folders(Gui::MainWindow *w)
    {
        // The cast gives null if the tree is ever given another kind of model, such as a proxy,
        // and the tests use the result unchecked.
        return qobject_cast<QFileSystemModel *>(w->findChild<QTreeView *>("tvDirBrowser")->model());
    }
    static QStringList references(Gui::MainWindow *w)
    {
        QStringList list;
        for (Gui::SceneItem *item : w->photoExplorerGallery()->sceneItems())
            list << item->reference();
        return list;
    }
    // The pixels follow from position and seed alone, so a picture can be made again exactly, and
    // a turned one differs from its source. With seed 5, pixel (1, 1) is red 12, green 5, blue 6.
    // The seed shifts red and blue but not green. Missing folders are made first, and the file
    // format follows from the name's suffix.
    static bool writeImage(const QString &path, int width, int height, int seed)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb((x * 7 + seed) % 256, (y * 5) % 256, (x * y + seed) % 256));
        return image.save(path);
    }
    // A window showing folder in the explorer, its first picture selected, the editor accepting.
    std::unique_ptr<Gui::MainWindow> editing(const QString &folder)
    {
        // Waits for the thumbnails before returning, so the caller can take the gallery's first
        // item at once. Marking that item as selected is left to the caller, because slotEditImage
        // works on the selection.
        auto w = f.window();
        w->selectDirectory(folders(w.get())->index(folder));
        settle(w.get());
        f.otherDialogResult = QDialog::Accepted;
        return w;
    }
    // Lets the worker end and its queued thumbnails arrive.
    static void settle(Gui::MainWindow *w)
    {
        // The worker has to end before events are handled, or its last thumbnails could be missed.
        // A timeout fails the test, but QVERIFY returns from this helper alone.
        if (Gui::LoadMiniatures *worker = w->thumbnailWorker())
            QVERIFY(worker->wait(20000));
        // Several passes, because handling one event may post another.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(f.setUp());
        m_home = f.root.filePath("home");
        QVERIFY(QDir().mkpath(m_home + "/Pictures"));
        // Has to happen before the first window is made, as the explorer picks its starting folder
        // from the home directory.
        qputenv("HOME", m_home.toUtf8());
    }
    void cleanup()
    {
        QDir::setCurrent(f.root.path());
        Gui::setMainWindowForTesting(nullptr);
        // Back to 0, the value of QDialog::Rejected, so an accepted editor does not carry over
        // into the next test.
        f.otherDialogResult = 0;
    }

    void pictureFolderFallsBackToHome();
    void rootSwitchAndLabels();
    void secondFolderDropsTheFirst();
    void editedPictureIsSavedAsJpeg();
    void failedSaveIsReported();
    void turningLeftThenRightRestoresThePixels();
    void failedTurnIsReported();
    void deletesOnlyPlainAlbumPhotos();
    void editingKeepsTheStraighteningInTheRecord();
};

void TstPhotoExplorer::pictureFolderFallsBackToHome()
{
    const QString bare = f.root.filePath("bare");
    QVERIFY(QDir().mkpath(bare));
    // The folder is looked up anew at each call: the same argument gives the home itself at first,
    // and its Mis documentos folder once that exists. A home with Pictures gives that one.
    QCOMPARE(Gui::PhotoExplorer::pictureFolder(bare), bare);
    QVERIFY(QDir().mkpath(bare + "/Mis documentos"));
    QCOMPARE(Gui::PhotoExplorer::pictureFolder(bare), bare + "/Mis documentos");
    QCOMPARE(Gui::PhotoExplorer::pictureFolder(m_home), m_home + "/Pictures");
    // The suffix is added only where there is none. An empty name, which is what a cancelled Qt
    // save dialog returns, stays empty and does not become ".jpg".
    QCOMPARE(Gui::PhotoExplorer::savedName("/a/b"), QStringLiteral("/a/b.jpg"));
    QCOMPARE(Gui::PhotoExplorer::savedName("/a/b.png"), QStringLiteral("/a/b.png"));
    QCOMPARE(Gui::PhotoExplorer::savedName(QString()), QString());
}

void TstPhotoExplorer::rootSwitchAndLabels()
{
    QVERIFY(writeImage(m_home + "/Pictures/one.png", 40, 30, 1));
    auto w = f.window();
    auto *tree = w->findChild<QTreeView *>("tvDirBrowser");
    auto *label = w->findChild<QLabel *>("label_misDoc");
    auto *button = w->findChild<QPushButton *>("misDocBtn");
    QCOMPARE(folders(w.get())->filePath(tree->currentIndex()), m_home + "/Pictures");
    QVERIFY(references(w.get()).isEmpty()); // nothing loads before a folder is chosen
    QVERIFY(button->styleSheet().contains("mis_documentos.png"));

    // The label and button name the place the next press leads to, not the one being shown: with
    // the tree rooted at the pictures they offer Mi PC.
    w->slotChangeRootDir();
    QCOMPARE(label->text(), QStringLiteral("Ir a Mi PC"));
    QVERIFY(button->styleSheet().contains(":/images/mi_pc.png"));
    QVERIFY(button->styleSheet().contains(":/images/mi_pcSel.png"));
    QCOMPARE(folders(w.get())->filePath(tree->rootIndex()), m_home + "/Pictures");
    // Changing the root to the pictures also starts loading them, so the worker has to finish
    // before the gallery is read.
    settle(w.get());
    QCOMPARE(references(w.get()), QStringList{m_home + "/Pictures/one.png"});

    w->slotChangeRootDir();
    QCOMPARE(label->text(), QStringLiteral("Ir a Mis Imágenes"));
    QVERIFY(button->styleSheet().contains(":/images/mis_documentos.png"));
    // The style sheet is replaced, not added to: neither the normal nor the selected picture of
    // the earlier state may remain.
    QVERIFY(!button->styleSheet().contains("mi_pc"));
    QCOMPARE(folders(w.get())->filePath(tree->rootIndex()), QStringLiteral("/"));
}

void TstPhotoExplorer::secondFolderDropsTheFirst()
{
    const QString first = f.root.filePath("first");
    const QString second = f.root.filePath("second");
    // Forty larger pictures give the first worker enough to do that the second folder is likely to
    // be chosen while it is running. The number is padded to two digits, so the names run from a00
    // to a39 in sorting order.
    for (int i = 0; i < 40; ++i)
        QVERIFY(writeImage(first + QString("/a%1.png").arg(i, 2, 10, QChar('0')), 400, 300, i));
    QVERIFY(writeImage(second + "/b1.png", 60, 40, 1));
    QVERIFY(writeImage(second + "/b2.png", 60, 40, 2));
    auto w = f.window();
    QFileSystemModel *model = folders(w.get());
    w->selectDirectory(model->index(first));
    // There is no settling between the two choices on purpose: what the first folder still has
    // under way must not reach the gallery.
    w->selectDirectory(model->index(second));
    settle(w.get());
    QCOMPARE(references(w.get()), (QStringList{second + "/b1.png", second + "/b2.png"}));
    QCOMPARE(w->photoExplorerModel()->names(), (QStringList{"b1.png", "b2.png"}));
    // The thumbnails take the placeholders' places in the gallery and in its model alike.
    const QList<Gui::SceneItem *> items = w->photoExplorerGallery()->sceneItems();
    for (int row = 0; row < items.size(); ++row) {
        QVERIFY(items.at(row)->pixmap().cacheKey() != QPixmap(":images/newImage.png").cacheKey());
        // Compares pixels row by row, so a thumbnail put into the wrong row of either list shows
        // up.
        QCOMPARE(w->photoExplorerModel()->pixmaps().at(row).toImage(), items.at(row)->pixmap().toImage());
    }

    // A late thumbnail of the first folder adds nothing.
    QImage late(20, 20, QImage::Format_RGB32);
    late.fill(Qt::red);
    // Calls the slot directly with the folder chosen earlier, just as a queued signal would arrive
    // after the switch. The folder no longer matches, so both the gallery and the model stay at
    // two entries.
    w->slotImageLoaded("file:///" + first + "/a00.png", late, "a00.png", first);
    QCOMPARE(references(w.get()).size(), 2);
    QCOMPARE(w->photoExplorerModel()->names().size(), 2);
}

void TstPhotoExplorer::editedPictureIsSavedAsJpeg()
{
    const QString folder = f.root.filePath("edit");
    QVERIFY(writeImage(folder + "/photo.png", 80, 60, 3));
    auto w = editing(folder);
    // Editing with nothing selected does nothing.
    f.saveFile = folder + "/nothing";
    w->slotEditImage(false);
    QVERIFY(!QFileInfo::exists(folder + "/nothing.jpg"));

    const QString cache = Gui::LoadMiniatures::cacheFolder(f.programs, folder);
    // An old thumbnail under the name about to be saved. Saving has to remove it, or the explorer
    // could go on showing the earlier picture for the new file.
    QVERIFY(CatalogFixture::writePicture(cache + "/edited.jpg"));
    w->photoExplorerGallery()->sceneItems().first()->setItemSelected(true);
    f.saveFile = folder + "/edited";
    w->slotEditImage(false);
    QVERIFY(QFileInfo(folder + "/edited.jpg").isFile());
    // The reader examines the data as well as the name, so another format stored under a .jpg name
    // would be noticed.
    QCOMPARE(QImageReader(folder + "/edited.jpg").format(), QByteArray("jpeg"));
    QVERIFY(!QFileInfo::exists(cache + "/edited.jpg"));
    QVERIFY(f.asked.isEmpty());
    // The explorer is loaded again, from an empty gallery.
    settle(w.get());
    // The source and the saved copy. Had the gallery not been emptied before loading again, the
    // old item would make it three.
    QCOMPARE(w->photoExplorerGallery()->sceneItems().size(), 2);
}

void TstPhotoExplorer::failedSaveIsReported()
{
    const QString folder = f.root.filePath("failing");
    QVERIFY(writeImage(folder + "/photo.png", 80, 60, 4));
    auto w = editing(folder);
    w->photoExplorerGallery()->sceneItems().first()->setItemSelected(true);
    // A name whose folder is a file cannot be written.
    f.saveFile = folder + "/photo.png/inside.jpg";
    // photo.png is a regular file, so nothing can be created below it. Unlike a folder with write
    // permission taken away, this fails even for a privileged user.
    w->slotEditImage(false);
    QCOMPARE(f.titles(), QStringList{"Guardar Imagen"});
    QVERIFY(QImage(folder + "/photo.png").size() == QSize(80, 60));
}

void TstPhotoExplorer::turningLeftThenRightRestoresThePixels()
{
    auto w = f.window();
    PageSequence *s = w->pageSequence();
    const QString album = s->album()->albumFolder;
    QVERIFY(writeImage(album + "/galleries/turn.png", 90, 50, 5));
    w->NextPage();
    Gui::Container *box = nullptr;
    Gui::Container *text = nullptr;
    for (Gui::Container *c : w->currentPage()->containers()) {
        if (!box && !c->isText() && !c->isClipart())
            box = c;
        if (c->isText())
            text = c;
    }
    QVERIFY(box);
    QVERIFY(box->setImage(album + "/galleries/turn.png"));
    // The box works on its own copy in the album's containers folder, and that copy is what a turn
    // rewrites.
    const QString stored = album + "/containers/" + box->imageFile();
    // Read into memory now, so the turns that follow on disk do not change it.
    const QImage before(stored);
    QVERIFY(!before.isNull());
    w->currentPage()->setSelectedContainer(box);

    w->slotRotateLeft();
    const QImage left(stored);
    QCOMPARE(left.size(), before.size().transposed());
    // A turn to the left brings the top left corner to the bottom left. A picture of 90 by 50
    // becomes 50 by 90, and its pixel (0, 0) lands on (0, 89).
    QCOMPARE(left.pixel(0, left.height() - 1), before.pixel(0, 0)); // counter-clockwise
    w->slotRotateRight();
    // Both sides are brought to one format first, since writing and reading may change the pixel
    // format without changing the colours.
    QCOMPARE(QImage(stored).convertToFormat(QImage::Format_RGB32), before.convertToFormat(QImage::Format_RGB32));

    // A text box is not turned; the cursors come back all the same.
    if (text) {
        w->currentPage()->setSelectedContainer(text);
        w->slotRotateLeft();
        QCOMPARE(QImage(stored).size(), before.size());
    }
    QVERIFY(!w->testAttribute(Qt::WA_SetCursor) || w->cursor().shape() != Qt::WaitCursor);
}

void TstPhotoExplorer::failedTurnIsReported()
{
    auto w = f.window();
    PageSequence *s = w->pageSequence();
    const QString album = s->album()->albumFolder;
    QVERIFY(writeImage(album + "/galleries/kept.png", 90, 50, 6));
    w->NextPage();
    Gui::Container *box = firstPhotoBox(w->currentPage());
    QVERIFY(box);
    QVERIFY(box->setImage(album + "/galleries/kept.png"));
    // The stored photo is a link that leads out of the album: the turn may not write through it.
    const QString stored = album + "/containers/" + box->imageFile();
    const QString outside = f.root.filePath("outside.png");
    // The real photo moves outside the album and a link takes its place under the stored name, so
    // the box still finds a readable picture there.
    QVERIFY(QFile::rename(stored, outside));
    QVERIFY(QFile::link(outside, stored));
    w->currentPage()->setSelectedContainer(box);
    w->slotRotateRight();
    QCOMPARE(f.titles(), QStringList{"Girar imagen"});
    // A turn written through the link would make this 50 by 90. The next check makes sure the link
    // was not replaced by a regular file either.
    QCOMPARE(QImage(outside).size(), QSize(90, 50));
    QVERIFY(QFileInfo(stored).isSymLink());
}

void TstPhotoExplorer::deletesOnlyPlainAlbumPhotos()
{
    auto w = f.window();
    const QString galleries = w->pageSequence()->album()->albumFolder + "/galleries";
    QVERIFY(writeImage(galleries + "/a.png", 40, 30, 1));
    QVERIFY(writeImage(galleries + "/b.png", 40, 30, 2));
    w->albumPhotoModel()->loadImageFolder(galleries, 100, 80);
    w->rebuildAlbumPhotoGallery();
    Gui::Scene *photos = w->albumPhotoGallery();
    QCOMPARE(photos->sceneItems().size(), 2);
    // Deleting works on the item last pointed at with the context menu, so the tests send that
    // event at the item's centre. sendEvent returns after the scene has handled it, so the slot
    // may be called straight away.
    auto contextAt = [photos](Gui::SceneItem *item) {
        QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
        event.setScenePos(item->sceneBoundingRect().center());
        QCoreApplication::sendEvent(photos, &event);
    };

    contextAt(photos->indexOfFile("b.png"));
    f.answers = {QMessageBox::No};
    w->slotDeleteImage();
    QCOMPARE(f.asked.size(), 1);
    QCOMPARE(f.asked.first().text,
             QStringLiteral("Se va a eliminar una fotografia del proyecto, esta seguro que desea eliminar-la?"));
    QVERIFY(QFileInfo::exists(galleries + "/b.png"));

    // No new context event is needed: answering No leaves the same item chosen.
    f.answers = {QMessageBox::Yes};
    w->slotDeleteImage();
    QVERIFY(!QFileInfo::exists(galleries + "/b.png"));
    QCOMPARE(photos->sceneItems().size(), 1);

    // A reference whose last part is no plain file name removes nothing.
    auto *odd = new Gui::SceneItem(QPixmap(10, 10), "odd", "file:///" + galleries + "/..", 0, 0, 1, nullptr, false);
    // The scene takes ownership of the item. Its reference ends in "..", which as a path is the
    // album folder itself, so even a Yes must leave the folders and the other photo in place.
    photos->addItem(odd);
    contextAt(odd);
    f.answers = {QMessageBox::Yes};
    w->slotDeleteImage();
    QVERIFY(QFileInfo(galleries).isDir());
    QVERIFY(QFileInfo::exists(galleries + "/a.png"));
}

// The editing entries of the compose page leave a straightened box as the record says: the angle
// in the record, the stored photo and the box's own picture unturned.
void TstPhotoExplorer::editingKeepsTheStraighteningInTheRecord()
{
    auto w = f.window();
    const QString album = w->pageSequence()->album()->albumFolder;
    QVERIFY(writeImage(album + "/galleries/level.png", 90, 50, 7));
    w->NextPage();
    Gui::Container *box = firstPhotoBox(w->currentPage());
    QVERIFY(box);
    QVERIFY(box->setImage(album + "/galleries/level.png"));
    const QString stored = album + "/containers/" + box->imageFile();
    // The raw bytes are kept, not just the pixels, so that even saving the same picture again in
    // another encoding would be noticed.
    const QByteArray bytes = CatalogFixture::readFile(stored);
    const QImage unturned = box->sourcePicture().toImage();
    // The box is given its unturned picture together with an angle of 5 degrees, and the angle is
    // kept in the record.
    box->setStraightenedPicture(box->sourcePicture(), 5);
    w->currentPage()->setSelectedContainer(box);
    // The editor accepted as it opened, and cancelled.
    for (int result : {int(QDialog::Accepted), int(QDialog::Rejected)}) {
        // The slots are tried with both outcomes of the editor, since neither may change the angle
        // or the stored file.
        f.otherDialogResult = result;
        w->slotCropInternal();
        w->slotEditImageSelected();
        QCOMPARE(box->record()->internalRotation, 5.0);
        QCOMPARE(CatalogFixture::readFile(stored), bytes);
    }
    // Once more after the loop, with the result still at Rejected: the repeated calls must not add
    // up their turns or reset the angle.
    w->slotCropInternal();
    w->slotEditImageSelected();
    QCOMPARE(box->record()->internalRotation, 5.0);
    QCOMPARE(box->sourcePicture().toImage().convertToFormat(QImage::Format_RGB32),
             unturned.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(CatalogFixture::readFile(stored), bytes);

    // On the cover there is no album page to crop on.
    w->PreviousPage();
    // Index 0 has gone back to the cover, so the slot has to return without touching the box that
    // was selected on the page just left.
    w->slotCropInternal();
    QCOMPARE(box->record()->internalRotation, 5.0);
}

QTEST_MAIN(TstPhotoExplorer)
#include "tst_photoexplorer.moc"
