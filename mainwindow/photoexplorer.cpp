/*
 * Lets the user browse disk folders in a tree, shows the chosen folder's pictures as thumbnails,
 * and crops, rotates or deletes photos. Choosing a folder replaces the gallery's model and starts
 * a worker, whose thumbnails come back one by one to imageLoaded. m_loadingFolder tells which
 * folder's thumbnails are still wanted, and m_busy makes selectDirectory ignore calls while a load
 * or save is under way. The worker holds the scene and the model, so it has to be stopped before
 * either goes. createGallery must run before a folder is selected.
 */
#include "photoexplorer.h"

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <loadminiatures.h>
#include <scene.h>
#include <sceneitem.h>
#include <thumbermodel.h>

#include <container.h>
#include <containerdata.h>
#include <dialogs.h>
#include <logline.h>
#include <page.h>
#include <pagesequence.h>

#include <albumdata.h>
#include <filewriter.h>
#include <platform.h>

#include <QFileInfo>
#include <QFileSystemModel>
#include <QIcon>
#include <QScrollBar>
#include <QTransform>

#include <memory>

namespace Gui {

PhotoExplorer::PhotoExplorer(MainWindow &window, Ui_MainWindowClass &form)
    : w(window)
    , ui(form)
{
}

PhotoExplorer::~PhotoExplorer()
{
    stopWorker();
    // the gallery shows the model: it goes first
    delete m_scene;
    delete m_model;
}

void PhotoExplorer::createGallery(Menu *menu, const QColor &accent)
{
    m_model = new ThumberModel(nullptr);
    m_model->Kind = ThumberModel::Explorer;
    m_scene = new Scene(0, 0, ui.gvImages->width() - 20, ui.gvImages->height() - 20, 133, 100, 30, 0, 0, false);
    m_scene->setMenu(menu);
    m_scene->setSelectionStyle(1, accent, 5, 3, 0);
    m_scene->setItemsDraggable(true);
    ui.gvImages->setScene(m_scene);
    m_scene->rebuildFromModel(m_model, 0);
    // The lambda holds the window, not this object, and the window is also its context, so the
    // connection ends when the window does.
    MainWindow *window = &w;
    QObject::connect(m_scene, &Scene::signalItemDoubleClicked, window, [window] { window->slotEditImage(false); });
}

// Sets the pointer to null after deleting, so replaceModel and the destructor can both call this
// whether or not a worker exists.
void PhotoExplorer::stopWorker()
{
    if (!m_worker)
        return;
    m_worker->stop();
    delete m_worker;
    m_worker = nullptr;
}

// The first folder that exists wins, so the pictures folder inside the documents folder is tried
// before the documents folder itself. The names pass through tr, so a translation can change which
// are tried. With none present the home folder is used.
QString PhotoExplorer::pictureFolder(const QString &home)
{
    for (const QString &sub : {MainWindow::tr("/Pictures"), MainWindow::tr("/Mis documentos/Mis imágenes"),
                               MainWindow::tr("/Mis imágenes"), MainWindow::tr("/Mis documentos")}) {
        if (QFileInfo(home + sub).isDir())
            return home + sub;
    }
    return home;
}

// An empty name, as from a cancelled dialog, stays empty and editImage then saves nothing.
// Otherwise boda becomes boda.jpg and boda.png stays. Whatever follows the last dot counts as a
// suffix, so foto.v2 stays too.
QString PhotoExplorer::savedName(const QString &chosen)
{
    if (chosen.isEmpty() || !QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    return chosen + QStringLiteral(".jpg");
}

// A refresh keeps the existing model; without one it falls through and builds the first. m_busy is
// held while the tree gets its model and current item, so a selection made on the way does not
// load a folder through selectDirectory.
void PhotoExplorer::loadFileSystem(bool refresh)
{
    m_busy = true;
    if (refresh && m_folders) {
        // The model watches what it has listed; pointing it at its root again reads it afresh.
        m_folders->setRootPath(m_folders->rootPath());
        m_busy = false;
        return;
    }
    auto *model = new QFileSystemModel(&w);
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    model->setNameFilters({});
    model->setRootPath(QString());
    model->sort(0, Qt::AscendingOrder);
    // The old model is deleted only after the view has taken the new one.
    QFileSystemModel *old = m_folders;
    m_folders = model;
    ui.tvDirBrowser->setModel(model);
    delete old;
    // Leaves only the name column; a QFileSystemModel also has size, type and date.
    for (int column = 1; column <= 4; ++column)
        ui.tvDirBrowser->setColumnHidden(column, true);
    const QModelIndex pictures = model->index(pictureFolder(QDir::homePath()));
    ui.tvDirBrowser->expand(pictures);
    ui.tvDirBrowser->setCurrentIndex(pictures);
    m_busy = false;
}

// Switches the tree between the whole file system and the pictures folder. m_treeShowsPictures
// holds the present view, while the label and the button's picture announce the other one. The
// picture is changed by replacing a word in the button's style sheet, so the sheet has to contain
// that word.
void PhotoExplorer::changeRootDir()
{
    w.setCursor(Qt::WaitCursor);
    if (m_rootSwitchBusy || !m_folders) {
        w.setCursor(Qt::ArrowCursor);
        return;
    }
    m_rootSwitchBusy = true;
    QString style = ui.misDocBtn->styleSheet();
    if (m_treeShowsPictures) {
        logLine(QStringLiteral(" TreeDir -> Vista deste MiPC"));
        ui.tvDirBrowser->setRootIndex(m_folders->index(QStringLiteral("/")));
        ui.label_misDoc->setText(MainWindow::tr("Ir a Mis Imágenes"));
        ui.misDocBtn->setStyleSheet(style.replace(QLatin1String("mi_pc"), QLatin1String("mis_documentos")));
        m_treeShowsPictures = false;
    } else {
        logLine(QStringLiteral(" TreeDir -> Vista deste Mis Imagenes"));
        // Has cleared m_busy again by the time it returns; otherwise selectDirectory below would
        // do nothing.
        loadFileSystem(true);
        const QModelIndex pictures = m_folders->index(pictureFolder(QDir::homePath()));
        ui.tvDirBrowser->expand(pictures);
        ui.tvDirBrowser->setRootIndex(pictures);
        selectDirectory(ui.tvDirBrowser->currentIndex());
        ui.label_misDoc->setText(MainWindow::tr("Ir a Mi PC"));
        ui.misDocBtn->setStyleSheet(style.replace(QLatin1String("mis_documentos"), QLatin1String("mi_pc")));
        m_treeShowsPictures = true;
    }
    m_rootSwitchBusy = false;
    w.setCursor(Qt::ArrowCursor);
}

void PhotoExplorer::replaceModel()
{
    // The worker reads the model's kind while it runs: it ends before the model goes.
    stopWorker();
    m_scene->clearAll();
    delete m_model;
    m_model = new ThumberModel(nullptr);
    m_model->Kind = ThumberModel::Explorer;
    m_scene->rebuildFromModel(m_model, 0);
}

// The folder is recorded even when it is empty, so thumbnails still on their way from an earlier
// folder no longer match and are dropped. The caller has to have stopped the old worker, as
// replaceModel does, because the pointer is overwritten here.
void PhotoExplorer::startWorker(const QString &folder)
{
    m_loadingFolder = folder;
    if (folder.isEmpty())
        return;
    m_worker = new LoadMiniatures(m_scene, m_model, folder, w.programsFolder(),
                                             133, 100);
    QObject::connect(m_worker, &LoadMiniatures::signalImageLoaded, &w, &MainWindow::slotImageLoaded);
    m_worker->start(QThread::InheritPriority);
}

// Ignored while another load or a save is under way. The path is kept in m_folder at the end, and
// editImage reloads the gallery from it.
void PhotoExplorer::selectDirectory(const QModelIndex &index)
{
    if (m_busy || !m_folders || !index.isValid())
        return;
    m_busy = true;
    ui.gvImages->horizontalScrollBar()->setValue(1);
    ui.gvImages->verticalScrollBar()->setValue(1);
    w.setCursor(Qt::WaitCursor);
    const QString path = m_folders->filePath(index);

    replaceModel();
    m_model->loadImageFolder(path, 100, 80);
    startWorker(path);

    w.setCursor(Qt::ArrowCursor);
    m_folder = path;
    m_busy = false;
}

void PhotoExplorer::imageLoaded(const QString &urlName, const QImage &image, const QString &fileName,
                                const QString &directory)
{
    // A thumbnail of a folder no longer shown is dropped.
    if (directory != m_loadingFolder || !m_model)
        return;
    // The pixmap is a copy of its own already: the image the worker handed over stays as it is.
    const QPixmap picture = QPixmap::fromImage(image);
    // Found through the model's and the gallery's name maps: a large folder costs each
    // thumbnail the same.
    const int row = m_model->rowOfName(fileName);
    // A picture the model already lists gets its thumbnail in place, in model and gallery; any
    // other is added as a new item and row further down.
    if (row >= 0) {
        m_model->setPixmap(row, picture);
        if (SceneItem *item = m_scene->indexOfFile(fileName)) {
            item->setPixmap(picture);
            item->setOriginalPixmap(picture);
        }
        w.update();
        return;
    }
    if (m_model->Kind == ThumberModel::Explorer) {
        auto *item = new SceneItem(picture, fileName, directory + QLatin1Char('/') + fileName, 1, 4, 0, nullptr,
                                   false);
        item->blackCaptionWhenSelected = false;
        item->captionColor = QColor(QStringLiteral("#A0CC3A"));
        m_scene->addItem(item);
        m_scene->update();
    }
    // Only the last suffix is cut from the row's name: playa.2.jpg becomes playa.2, and a name
    // without a dot stays whole.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    m_model->appendRow(picture, dot < 0 ? fileName : fileName.left(dot), QUrl(urlName));
}

void PhotoExplorer::editImage(bool fromMouseClick)
{
    logLine(QStringLiteral(" Editar Imagen"));
    SceneItem *item = fromMouseClick ? m_scene->itemAtContextPos() : m_scene->firstSelectedItem();
    if (!item || item->reference().isEmpty())
        return;
    const QString picturePath = item->reference();

    // A container of its own, on no page, so cropping a file from disk leaves the album's boxes
    // alone. It is freed on each way out.
    auto box = std::make_unique<Container>();
    if (!box->setImage(picturePath, true) || !w.openCropDialog(box.get(), false))
        return;

    // Held until the gallery is reloaded, so no folder change gets in while the save dialog is
    // open.
    m_busy = true;
    const QString chosen = Dialogs::getSaveFileName(&w, MainWindow::tr("Guardar Imagen"), picturePath,
                                                    MainWindow::tr("Imagen (*.jpg)"));
    const QString name = savedName(chosen);
    if (!name.isEmpty()) {
        // Falls back to the source picture when the container has no display picture; if both are
        // null, the error is reported and nothing is written.
        QImage edited = box->displayPicture().toImage();
        if (edited.isNull())
            edited = box->sourcePicture().toImage();
        if (edited.isNull() || !FileWriter::writeImage(edited, {name, QString(), false})) {
            logLine(QStringLiteral(" Error al guardar la imagen: ") + name);
            w.messageBox(QStringLiteral(":/images/warning.png"), QMessageBox::Ok, QMessageBox::Ok,
                         MainWindow::tr("Guardar Imagen"),
                         MainWindow::tr("No se ha podido guardar la imagen:\n") + QDir::toNativeSeparators(name));
        } else {
            // The thumbnails of the saved file are made afresh.
            const QFileInfo saved(name);
            QFile::remove(LoadMiniatures::cacheFolder(w.programsFolder(), saved.absolutePath())
                          + QLatin1Char('/') + saved.fileName());
            QFile::remove(saved.absolutePath() + QStringLiteral("/.thumbs/") + saved.fileName());
        }
    }

    // Runs after a cancelled save dialog as well. If no folder has been chosen yet, m_folder is
    // empty, no worker starts and the gallery stays empty.
    replaceModel();
    startWorker(m_folder);
    m_busy = false;
}

void PhotoExplorer::selectAll()
{
    m_scene->selectAllItems();
}

void PhotoExplorer::editImageSelected()
{
    Page *page = w.currentPage();
    Container *box = page ? page->selectedContainer() : nullptr;
    if (!box || box->isText())
        return;
    w.openCropFromDisk(box, ui.CentralTabWidget->currentIndex() == 1);
}

// Works on numbered pages only: a negative index means a cover is shown, and it returns.
void PhotoExplorer::cropInternal()
{
    PageSequence *sequence = w.pageSequence();
    if (!sequence || sequence->currentIndex() < 0)
        return;
    Page *page = sequence->pages().value(sequence->currentIndex(), nullptr);
    if (Container *box = page ? page->selectedContainer() : nullptr)
        w.openCropDialog(box, false);
}

// Turns the album's stored copy of the photo under containers, not the file it came from. The name
// has to be a plain path component, so the path built from it stays in that folder. Text and
// clipart are left alone, and a picture that cannot be read is skipped without a message.
void PhotoExplorer::rotate(bool left)
{
    logLine(left ? QStringLiteral(" Rota la imagen 90º a la izquierda")
                 : QStringLiteral(" Rota la imagen 90º a la derecha"));
    const QList<QWidget *> waiting{&w, ui.btnRotateLeft, ui.btnRotateRight};
    for (QWidget *widget : waiting)
        widget->setCursor(Qt::WaitCursor);

    Page *page = w.currentPage();
    Container *box = page ? page->selectedContainer() : nullptr;
    PageSequence *sequence = w.pageSequence();
    if (box && !box->isText() && !box->isClipart() && sequence && sequence->album()
        && Platform::isPlainPathComponent(box->imageFile())) {
        const QString containers = sequence->album()->albumFolder + QStringLiteral("/containers");
        const QString path = containers + QLatin1Char('/') + box->imageFile();
        const QImage picture(path);
        if (!picture.isNull()) {
            // Positive angles turn clockwise, as the y axis points down: 90 is to the right, and a
            // 4000 by 3000 photo becomes 3000 by 4000.
            const QImage turned = picture.transformed(QTransform().rotate(left ? -90 : 90), Qt::SmoothTransformation);
            // Written whole or not at all: a failed turn keeps the stored photo and the box.
            if (FileWriter::writeImage(turned, {path, containers, false})) {
                // The file name is unchanged, so the box is given it again to take in the turned
                // picture, along with its own photo path.
                box->setImage(box->imageFile(), false, false, false, &w, false, box->photoPath());
                logLine(left ? QStringLiteral(" Rotado") : QStringLiteral(" rotado"));
            } else {
                logLine(QStringLiteral(" Error al girar la imagen: ") + path);
                w.messageBox(QStringLiteral(":/images/warning.png"), QMessageBox::Ok, QMessageBox::Ok,
                             MainWindow::tr("Girar imagen"),
                             MainWindow::tr("No se ha podido guardar la imagen girada:\n")
                                 + QDir::toNativeSeparators(path));
            }
        }
    }
    for (QWidget *widget : waiting)
        widget->unsetCursor();
}

void PhotoExplorer::deleteImage()
{
    logLine(QStringLiteral(" Eliminando Imagen, pregunta"));
    QMessageBox box;
    box.setModal(true);
    box.setLocale(w.locale());
    box.setIconPixmap(QPixmap(QStringLiteral(":/images/warning.png")));
    // Has to come before the button texts below: button() returns null for a standard button that
    // has not been added.
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setStyleSheet(QStringLiteral("background-color: #414141; QText{color:#ffffff;}"));
    box.setWindowIcon(QIcon(QStringLiteral(":/images/logo.png")));
    box.setWindowTitle(QString());
    if (QLocale::territoryToString(w.locale().territory()) == QLatin1String("Spain")) {
        box.button(QMessageBox::Yes)->setText(MainWindow::tr("Si"));
        box.button(QMessageBox::No)->setText(MainWindow::tr("No"));
        box.setText(MainWindow::tr("Se va a eliminar una fotografia del proyecto, esta seguro que desea eliminar-la?"));
    } else {
        box.setText(MainWindow::tr("Is to remove a photograph of the project, sure you wand to delete?"));
    }
    // Closing the box counts as a refusal, as only Yes goes on.
    if (Dialogs::exec(&box) != QMessageBox::Yes)
        return;
    PageSequence *sequence = w.pageSequence();
    SceneItem *item = w.albumPhotoGallery()->itemAtContextPos();
    if (sequence && sequence->album() && item) {
        logLine(QStringLiteral(" Eliminando Imagen, imagen eliminada"));
        const QString name = item->reference().section(QLatin1Char('/'), -1);
        const QString galleries = sequence->album()->albumFolder + QStringLiteral("/galleries");
        // Only one plain file of the album's photos is ever removed.
        if (Platform::isPlainPathComponent(name) && QFileInfo(galleries + QLatin1Char('/') + name).isFile()
            && QFile::remove(galleries + QLatin1Char('/') + name)) {
            // The model is emptied and read again from the folder, then the gallery is rebuilt
            // from it. The used marks come last, because they are set on the gallery's items.
            // Files under containers are not touched here.
            w.albumPhotoModel()->clear();
            w.albumPhotoModel()->loadImageFolder(galleries, 100, 80);
            w.albumPhotoGallery()->rebuildFromModel(w.albumPhotoModel(), 0);
            w.refreshUsedPhotos();
        }
    }
    ui.gvFotos->horizontalScrollBar()->setValue(1);
}

} // namespace Gui
