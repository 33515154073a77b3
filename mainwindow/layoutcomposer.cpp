/*
 * Fills the layout and background galleries of the main window and carries layouts, backgrounds
 * and photos onto the album's pages. Each gallery is a model read from disk or the album and a
 * scene rebuilt from that model, so a reload is followed by a rebuild. createGalleries() has to
 * run before anything that shows or filters a gallery. The pages come from the window's current
 * sequence, which may be null and is therefore fetched and checked where it is needed. Changing
 * the theme runs in two halves, chooseTheme() and changeTheme(), joined by a signal of the wizard.
 */
#include "layoutcomposer.h"

#include "mainwindow.h"
#include "newalbumdialog.h"
#include "pagenavigator.h"
#include "ui_mainwindow.h"

#include <scene.h>
#include <sceneitem.h>
#include <thumbermodel.h>

#include <container.h>
#include <dialogs.h>
#include <logline.h>
#include <page.h>
#include <pagesequence.h>
#include <placementresult.h>

#include <albumdata.h>
#include <albumfile.h>
#include <filelookup.h>

#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QSet>
#include <QSplashScreen>

#include <algorithm>
#include <memory>

namespace Gui {

namespace {

// The splash text is left-aligned, so these blanks set how far right a progress line begins.
const QString Blanks56(56, QLatin1Char(' '));

// Both names are required because layOnto() hands them to setImage() as a pair. Cliparts are left
// out: they belong to the old layout and do not move to the new one.
bool holdsPhoto(const Container *box)
{
    const QString image = box->imageFile();
    const QString photo = box->photoPath();
    return !image.isEmpty() && image != Container::EmptyImage && !photo.isEmpty() && photo != Container::EmptyImage
           && !box->isClipart();
}

} // namespace

LayoutComposer::LayoutComposer(MainWindow &window, Ui_MainWindowClass &form)
    : w(window)
    , ui(form)
{
}

LayoutComposer::~LayoutComposer()
{
    // the galleries show the models: they go first
    delete m_layoutsScene;
    delete m_backgroundsScene;
    delete m_layoutsModel;
    delete m_backgroundsModel;
}

void LayoutComposer::createGalleries()
{
    m_layoutsScene = new Scene(0, 0, ui.gvLayouts->width(), ui.gvLayouts->height(), 100, 80, 10, 1, 1, false);
    m_layoutsScene->setItemsDraggable(true);
    ui.gvLayouts->setScene(m_layoutsScene);
    m_backgroundsScene = new Scene(0, 0, ui.gvBackgrounds->width(), ui.gvBackgrounds->height(), 100, 80, 10, 1, 1,
                                   false);
    m_backgroundsScene->setItemsDraggable(true);
    ui.gvBackgrounds->setScene(m_backgroundsScene);
    m_backgroundsModel = new ThumberModel(nullptr);
    m_layoutsModel = new ThumberModel(nullptr);
    QObject::connect(m_layoutsModel, &ThumberModel::signalRefreshWelcomeDialog, &w, &MainWindow::slotRefreshSplash);
    QObject::connect(m_backgroundsModel, &ThumberModel::signalRefreshWelcomeDialog, &w, &MainWindow::slotRefreshSplash);
    m_backgroundsModel->Kind = ThumberModel::AlbumBackgrounds;
    m_layoutsModel->Kind = ThumberModel::Layouts;
}

void LayoutComposer::showStartHint()
{
    m_layoutsScene->rebuildFromModel(m_layoutsModel, 0);
    // An empty gallery shows a hint picture as its background. Once there are layouts, the empty
    // style sheet takes the hint away again.
    ui.gvLayouts->setStyleSheet(m_layoutsScene->sceneItems().isEmpty()
                                    ? QStringLiteral("background-image: url(:/images/infoPlantillas.png);"
                                                     "background-position: center;background-repeat: no-repeat;")
                                    : QString());
}

void LayoutComposer::showBackgrounds(AlbumData *album)
{
    m_backgroundsModel->clear();
    m_backgroundsModel->loadBackgrounds(album, &w);
    m_backgroundsScene->rebuildFromModel(m_backgroundsModel, 0);
    ui.gvBackgrounds->setStyleSheet(m_backgroundsScene->sceneItems().isEmpty()
                                        ? QStringLiteral("background-image: url(:/images/infoFondos.png);"
                                                         "background-position: center;background-repeat: no-repeat;")
                                        : QString());
}

// Category names are the subfolders of the album's layouts folder, sorted by name, and are kept
// for offerCategories(). The combo box starts with the covers alone, even when the folder is
// missing and the list stays empty.
void LayoutComposer::loadCategories(const QString &albumFolder)
{
    ui.cmbNumImgLayout->clear();
    m_categories.clear();
    const QDir layouts(albumFolder + QStringLiteral("/layouts"));
    for (const QString &category : layouts.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        m_categories.append(category);
    ui.cmbNumImgLayout->addItem(QStringLiteral("portadas"));
    ui.cmbNumImgLayout->setCurrentIndex(0);
    filterChanged();
}

// A cover may use cover layouts only; an album page gets the other categories, with "todas"
// preselected. Folders "1", "2", "portadas" and "todas" give an album page the choices "1", "2"
// and "todas".
void LayoutComposer::offerCategories(bool cover)
{
    QComboBox *combo = ui.cmbNumImgLayout;
    combo->clear();
    if (cover) {
        combo->addItem(QStringLiteral("portadas"));
        combo->setCurrentIndex(0);
        return;
    }
    combo->addItems(m_categories);
    const int covers = combo->findText(QStringLiteral("portadas"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (covers >= 0)
        combo->removeItem(covers);
    // Looked up after the removal, which shifts later entries: in a list of "1", "2", "portadas",
    // "todas", the last moves from index 3 to 2.
    const int all = combo->findText(QStringLiteral("todas"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (all >= 0)
        combo->setCurrentIndex(all);
}

void LayoutComposer::showProgress(QSplashScreen &splash, const QString &message) const
{
    splash.showMessage(message, Qt::AlignLeft | Qt::AlignVCenter, Qt::white);
    if (m_progressHook)
        m_progressHook(message);
}

QString LayoutComposer::progressText(const QString &text)
{
    // The splash centres the text vertically, so the three line breaks push the visible line below
    // the middle.
    return QStringLiteral("\n\n\n") + Blanks56 + text;
}

void LayoutComposer::filterChanged()
{
    QComboBox *combo = ui.cmbNumImgLayout;
    logLine(QStringLiteral(" Filtro de Plantillas - ") + combo->currentText());
    // Nothing returns between here and the arrow cursor below, so the wait cursor also ends when
    // no album is open.
    w.setCursor(Qt::WaitCursor);
    PageSequence *sequence = w.pageSequence();
    if (sequence && sequence->album()) {
        const QString t = combo->itemText(combo->currentIndex());
        QString folder = sequence->album()->albumFolder + QStringLiteral("/layouts/") + t;
        // The folder for all categories is read as it stands, while the others are split by
        // whether a layout has text. "portadas" with the box unchecked reads
        // layouts/portadas/notexto.
        if (t != QLatin1String("todas") && t != QLatin1String("Todas"))
            folder += ui.withText->isChecked() ? QStringLiteral("/texto") : QStringLiteral("/notexto");
        m_layoutsModel->loadLayouts(folder, 100, 80, &w);
        m_layoutsScene->rebuildFromModel(m_layoutsModel, 0);
        ui.gvLayouts->setStyleSheet(
            m_layoutsScene->sceneItems().isEmpty()
                ? QStringLiteral("QGraphicsView {background-image: url(:/images/infoPlantillas.png);"
                                 "background-position: center;background-repeat: no-repeat;}")
                : QString());
    }
    w.setCursor(Qt::ArrowCursor);
    ui.gvLayouts->horizontalScrollBar()->setValue(1);
}

void LayoutComposer::loadPageFromDisk(const QString &fileName, int reference)
{
    logLine(QStringLiteral(" Aplicando la plantilla: ") + fileName);
    PageSequence *sequence = w.pageSequence();
    if (!sequence)
        return;
    // Album pages are searched first. A negative reference can mean a cover, but it is accepted
    // only while the combo box offers cover layouts, so a page layout does not land on a cover.
    Page *target = sequence->pageAt(reference);
    if (!target && ui.cmbNumImgLayout->currentText() == QLatin1String("portadas") && reference < 0)
        target = sequence->specialPageAt(reference);
    if (!target || fileName.isEmpty())
        return;
    // The views are refreshed only when the page has really changed.
    if (!layOnto(target, fileName))
        return;
    w.slotRefreshInfo();
    w.slotRefreshThumbs();
    w.slotRefreshList();
}

bool LayoutComposer::layOnto(Page *target, const QString &fileName)
{
    // Read first: a layout that cannot be read leaves the page as it was.
    std::unique_ptr<AlbumData> record(AlbumFile::read(fileName));
    if (!record || record->pages.isEmpty()) {
        logLine(QStringLiteral(" No se ha podido leer la plantilla: ") + fileName);
        return false;
    }
    const QRectF area = target->rect();
    // The layout is built on a temporary page with the target's rectangle, and its boxes are then
    // moved over. The box folder is set before loading, so the boxes are created with the target's
    // folder in place. record is declared earlier and so outlives this page.
    Page layout(area.x(), area.y(), area.width(), area.height(), nullptr);
    layout.setBoxFolder(target->pageAlbumFolder(&w));
    layout.loadPageData(record->pages.first(), &w);

    // The names are copied out as strings because deleteContainers() removes the boxes they come
    // from.
    QList<QPair<QString, QString>> photos;
    for (Container *box : target->containers()) {
        if (holdsPhoto(box))
            photos.append({box->imageFile(), box->photoPath()});
    }
    target->deleteContainers();

    // A separate copy of the list, so the loop does not depend on the temporary page's own list
    // while its boxes change pages.
    const QList<Container *> boxes = layout.containers();
    QList<PlacementResult> placed;
    for (Container *box : boxes) {
        target->addContainer(box);
        // Photos go to the picture boxes in their old order, skipping cliparts and texts. With
        // photos A and B and a layout of clipart, box, text, box, box, A and B fill the first two
        // boxes and the third stays as the layout made it. With more photos than boxes, the
        // surplus is no longer on the page.
        if (box->isClipart() || box->isText() || photos.isEmpty())
            continue;
        const QPair<QString, QString> photo = photos.takeFirst();
        placed.append(box->setImage(photo.first, false, false, false, &w, false, photo.second));
    }

    target->setBackgroundColor(layout.backgroundColor());
    target->setBackgroundScale(layout.backgroundScale());
    // The old background goes even when the layout brings none; otherwise it would remain behind
    // the new boxes.
    if (!target->backgroundName().isEmpty() || target->hasCachedBackground()) {
        target->clearCachedBackground();
        target->setBackgroundName(QString());
    }
    if (!layout.backgroundName().isEmpty()) {
        target->setCachedBackground(layout.cachedBackground());
        target->setBackgroundName(layout.backgroundName());
    }
    target->setBackgroundMode(layout.backgroundMode());
    // All the boxes taken over come from the layout, so its stacking limits fit them. They are set
    // after the boxes are added, so they have the last word over addContainer().
    target->setHighestZ(layout.highestZ());
    target->setLowestZ(layout.lowestZ());
    target->update();
    // A photo that could not move into its new box is said, not left out silently.
    PlacementResult::tellSummary(placed, &w);
    return true;
}

void LayoutComposer::selectBackground(bool colour)
{
    PageSequence *sequence = w.pageSequence();
    // The cover is no album page: it keeps its background.
    if (!sequence || sequence->currentIndex() < 0)
        return;
    // value() gives null for an index past the end of the list, where at() would be out of range.
    Page *page = sequence->pages().value(sequence->currentIndex(), nullptr);
    if (!page)
        return;
    if (colour)
        page->SelectBackgroundColor();
    else
        page->SelectBackground();
}

// Pairs the empty boxes with gallery photos that are not yet placed, oldest photo first. Covers
// are filled before album pages, and both follow their list order.
void LayoutComposer::autocompose()
{
    logLine(QStringLiteral(" Autocomponiendo"));
    ui.btnAuto->setCursor(Qt::WaitCursor);
    auto *splash = new QSplashScreen(QPixmap(QStringLiteral(":/images/splashAutocomponer.png")));
    splash->show();
    showProgress(*splash, progressText(QStringLiteral("Iniciando Autocompletar...")));

    QList<Container *> empty;
    if (PageSequence *sequence = w.pageSequence()) {
        for (const QList<Page *> *pages : {&sequence->specialPages(), &sequence->pages()}) {
            for (Page *page : *pages) {
                for (Container *box : page->containers()) {
                    if (!box->isText() && box->isEmpty())
                        empty.append(box);
                }
            }
        }
    }

    showProgress(*splash, progressText(QStringLiteral("Ordenando Imagenes...")));
    // What is placed right now: a photo taken out of its box since the marks were set is free.
    QSet<QString> placed;
    const QStringList used = w.usedPhotos();
    for (const QString &name : used) {
        // Photos are compared by file name without folders: "/a/b/x.jpg" becomes "x.jpg". The
        // gallery paths below are cut the same way.
        if (!name.isEmpty())
            placed.insert(name.section(QLatin1Char('/'), -1));
    }
    struct Photo
    {
        QString path;
        QDateTime created;
    };
    QList<Photo> photos;
    if (w.pageSequence()) {
        for (SceneItem *item : w.albumPhotoGallery()->sceneItems()) {
            const QString path = ThumberModel::localPathFromText(item->reference());
            if (path.isEmpty() || placed.contains(path.section(QLatin1Char('/'), -1)))
                continue;
            photos.append({path, Platform::creationTime(QFileInfo(path))});
        }
    }
    // The sort is stable, so photos with the same creation time keep their gallery order.
    std::stable_sort(photos.begin(), photos.end(),
                     [](const Photo &a, const Photo &b) { return a.created < b.created; });

    showProgress(*splash, progressText(QStringLiteral("Asignando imagenes...")));
    // The shorter list decides: five empty boxes and three photos fill three boxes. When either
    // list is empty the loop does not run, so the division by n below never meets zero.
    const int n = int(std::min(empty.size(), photos.size()));
    QList<PlacementResult> results;
    for (int k = 0; k < n; ++k) {
        const QString name = photos.at(k).path.section(QLatin1Char('/'), -1);
        // The percentage counts the photos already done: three photos show 0, 33 and 66.
        showProgress(*splash, progressText(QStringLiteral("Asignando imagenes...") + QString(6, QLatin1Char(' '))
                                          + QString::number(100 * k / n) + QStringLiteral("%\n") + Blanks56
                                          + QStringLiteral("Imagen: ") + name));
        // The photo path is left empty here, unlike in layOnto(), where a photo already on the
        // page brings its own along.
        results.append(empty.at(k)->setImage(photos.at(k).path, false, false, false, &w, false, QString()));
    }

    // The splash is gone before the summary opens, so it cannot cover the warning box.
    splash->close();
    delete splash;
    // A photo that cannot be read leaves its box empty: one box says which, as a batch does.
    PlacementResult::tellSummary(results, &w);
    // Runs even when nothing was placed, so the views are brought up to date in either case.
    w.refreshUsedPhotos();
    w.slotRefreshInfo();
    w.slotRefreshThumbs();
    w.slotRefreshList();
    w.update();
    ui.btnAuto->unsetCursor();
    w.showTip(4);
}

void LayoutComposer::chooseTheme()
{
    NewAlbumDialog *wizard = w.newAlbumDialog();
    PageSequence *sequence = w.pageSequence();
    if (!wizard || !sequence || !sequence->album())
        return;
    wizard->setThemeChoice(true);
    wizard->albumClicked();
    wizard->setAlbumName(sequence->album()->albumName);
    // Dropping the earlier connection first keeps a single one. Otherwise opening the wizard twice
    // without creating would run slotChangeTheme() twice on the next click.
    QObject::disconnect(m_themeConnection);
    m_themeConnection = QObject::connect(wizard, &NewAlbumDialog::createClicked, &w, &MainWindow::slotChangeTheme);
    Dialogs::exec(wizard);
}

void LayoutComposer::changeTheme()
{
    if (NewAlbumDialog *wizard = w.newAlbumDialog())
        wizard->setThemeChoice(false);
    QObject::disconnect(m_themeConnection);
    m_themeConnection = {};
    // Runs before the photo gallery is reloaded, so the boxes are filled from the photos the
    // gallery shows at this moment.
    autocompose();
    // Checked only now, because autocompose() copes with a missing sequence itself while the
    // reload needs the album's folder.
    PageSequence *sequence = w.pageSequence();
    if (!sequence || !sequence->album())
        return;
    w.albumPhotoModel()->clear();
    w.albumPhotoModel()->loadImageFolder(sequence->album()->albumFolder + QStringLiteral("/galleries"), 100, 80);
    w.albumPhotoGallery()->rebuildFromModel(w.albumPhotoModel(), 0);
}

void LayoutComposer::clearPhotoViewHint()
{
    // setStyleSheet() replaces the whole sheet, so the colours and the border are stated again
    // along with the image being switched off.
    ui.gvFotos->setStyleSheet(QStringLiteral("QGraphicsView{   background-color: rgb(75, 75, 75);    "
                                             "background-image: none;    background-repeat: no-repeat;    "
                                             "background-position: center;    color:\t#FFFFFF;    border: none;}"));
}

} // namespace Gui
