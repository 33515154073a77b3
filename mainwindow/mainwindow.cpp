/*
 * Builds the designer's main window and runs the open album's life: made from a template, read
 * from its file, saved by hand or by timer, and dropped. Layouts, page navigation and photo
 * browsing go to three helper objects that hold the window and its form, so many slots here only
 * forward to them. A new album is built, written to disk and thrown away again, and then reaches
 * the screen through openAlbum, as an existing one does. These paths share the open sequence, the
 * list of placed photos, the current wizard and a busy flag that holds autosave back. The form has
 * to be set up before the helpers, and the galleries before the first wizard, which already runs
 * inside the constructor.
 */
#include "mainwindow.h"

#include "designerlog.h"
#include "infopanelpage.h"
#include "layoutcomposer.h"
#include "messageboxstyle.h"
#include "pagenavigator.h"
#include "photoexplorer.h"
#include "ui_mainwindow.h"

#include <albumpreviewdialog.h>
#include <mailsender.h>
#include <pdfexport.h>
#include <tremalo.h>

#include <loadminiatures.h>
#include <photoeditorentry.h>
#include <scene.h>
#include <sceneitem.h>
#include <thumbermodel.h>

#include <cachedcopy.h>
#include <container.h>
#include <copymaker.h>
#include <dialogs.h>
#include <logline.h>
#include <menu.h>
#include <page.h>
#include <pagesequence.h>
#include <timing.h>

#include <albumdata.h>
#include <albumfile.h>
#include <config.h>
#include <containerdata.h>
#include <pagedata.h>
#include <platform.h>
#include <storage.h>
#include <templatepagedata.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplashScreen>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>


namespace Gui {

namespace {

// A box showing this picture counts as unfilled in projectInfo, just as one with no file name
// does.
const char *const EmptyImage = ":no-image.png";

// The replaceable end of the process, empty unless ScopedEnds has put a function in. It is handed
// out by reference so that ScopedEnds can swap it, and being a local static it exists from its
// first use on.
MainWindow::ExitFunction &exitFunction()
{
    static MainWindow::ExitFunction function;
    return function;
}

// The same kind of slot for leaving the event loop; while it is empty, leaveEventLoop calls
// QCoreApplication::exit.
MainWindow::ExitFunction &leaveLoopFunction()
{
    static MainWindow::ExitFunction function;
    return function;
}

// Looks at the territory, not the language: Spanish of Spain matches, while Spanish of Mexico
// gives "Mexico" and gets the other texts.
bool localeIsSpain(const QLocale &locale)
{
    return QLocale::territoryToString(locale.territory()) == QLatin1String("Spain");
}

} // namespace

// The order of the steps matters: the form, then the helpers that refer to it, then the galleries
// and scenes, then the first wizard, and the signal connections last.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui_MainWindowClass>())
    , m_appDir(Platform::programsDir())
    , m_deployment(DeploymentSettings::fromProgramsDir())
{
    ui->setupUi(this);
    // resizeEvent touches the form's widgets and returns early until this is set.
    m_formReady = true;
    m_navigator = std::make_unique<PageNavigator>(*this, *ui);
    m_composer = std::make_unique<LayoutComposer>(*this, *ui);
    m_explorer = std::make_unique<PhotoExplorer>(*this, *ui);

    // changeTestMode returns at once while this flag is set, so it must be cleared before the call
    // below.
    m_testModeBusy = false;
    // Taken before the first switch, because changeTestMode edits this copy and sets it back on
    // the logo.
    m_logoStyle = ui->logo->styleSheet();
    // The switch turns the mode back to what the file says, shows its logo and writes it back.
    m_testMode = !Config::readTestMode(configPath());
    // If the file says true, the field was just set to false, and this call flips it to true and
    // writes true.
    changeTestMode();

    // The panel shows a remote page: its own page decides what may load, and it starts empty.
    ui->webView->setPage(new InfoPanelPage(ui->webView));
    ui->webView->setUrl(QUrl(QStringLiteral("about:blank")));
    ui->frmInfo->hide();

    m_splash = new QSplashScreen(QPixmap(QStringLiteral(":/images/welcomeBackground.png")));
    m_splash->show();

    // One menu is shared by the album's photos and the explorer's gallery. It has no parent, so
    // the destructor deletes it.
    m_menu = new Menu();

    const QColor accent(QStringLiteral("#A0CC3A"));
    m_navigator->createStrips(accent);
    m_composer->createGalleries();
    m_photosModel = new ThumberModel(nullptr);
    m_photosModel->Kind = ThumberModel::AlbumPhotos;

    m_splash->showMessage(tr("\t\t  Cargando miniaturas..."), Qt::AlignLeft | Qt::AlignVCenter, Qt::white);

    m_composer->showStartHint();

    // With the pointer null, slotRefreshSplash goes quiet, and openSplash can put up its own
    // picture when the wizard makes or opens an album.
    m_splash->close();
    delete m_splash;
    m_splash = nullptr;

    showMaximized();
    setCursor(Qt::WaitCursor);

    m_photosScene = new Scene(0, 0, ui->gvFotos->width(), ui->gvBackgrounds->height() - 20, 100, 80, 10, 1, 1,
                              false);
    m_photosScene->setMenu(m_menu);
    m_photosScene->setItemsDraggable(true);
    ui->gvFotos->setAcceptDrops(true);
    ui->gvFotos->setScene(m_photosScene);
    m_photosScene->rebuildFromModel(m_photosModel, 0);

    m_explorer->createGallery(m_menu, accent);

    slotLoadFileSystem(false);

    m_trashScene = new Scene(0, 0, ui->trashPhotos->width(), ui->trashPhotos->height(), 100, 80, 0, 1, 2, false);
    m_trashScene->setItemsDraggable(true);
    ui->trashPhotos->setAcceptDrops(true);
    ui->trashPhotos->setScene(m_trashScene);

    // These three pages belong to the compose mode. removeTab does not delete a page, so
    // slotChangeTabToExplorar can insert the same widgets again.
    for (QWidget *page : {ui->tabAlbum, ui->tabBackgrounds, ui->tabModels})
        ui->tabWidget_5->removeTab(ui->tabWidget_5->indexOf(page));
    // Compose mode relabels tab 0; slotChangeTabToComponer puts this text back, so it has to be
    // read while the form's own label still stands.
    m_firstSideTabText = ui->tabWidget_5->tabText(0);
    m_ignoreTabChange = false;

    m_mailSender = new MailSender(this, ui->btnEnviarAmigo, this);

    // The first wizard comes before any button, tab or slider is connected, so the changes it
    // makes to the tabs and the zoom slider do not call the slots here. The autosave timer does
    // not exist yet either, which is why other methods test it for null.
    NewFromTemplate(true);

    connectButtons();
    connectActions();
    connectBrowser();

    connect(m_menu->actionDeleteImage, &QAction::triggered, this, &MainWindow::slotDeleteImage);
    connect(m_menu->actionEdit, &QAction::triggered, this, &MainWindow::slotEditImageFromMouse);

    if (m_pageSequence)
        updateCurrentPage();

    // The handler ignores its argument, so it can be called by hand with null. The zoom slider it
    // moves is connected by now, and its signal reaches slotZoom.
    resizeEvent(nullptr);
    setCursor(Qt::ArrowCursor);
}

// Takes the window apart in the reverse sense of its use: what hands data to others first, what
// others point to last. The form has to live through all of it, since discarding a sequence still
// asks the page view for its scene.
MainWindow::~MainWindow()
{
    // The worker hands thumbnails to this window: it ends first.
    m_explorer->stopWorker();
    // The timer is null if the window ends before connectButtons has run.
    if (m_autosaveTimer)
        m_autosaveTimer->stop();
    // Views let go of their scenes, the album's pages go before the galleries, the galleries
    // before the models they show, the menu they share last.
    const QList<QGraphicsView *> views{ui->graphicsView, ui->gvTemplateSequence, ui->gvTemplateSequenceSpecial,
                                       ui->gvLayouts, ui->gvBackgrounds, ui->gvFotos, ui->gvImages,
                                       ui->trashPhotos};
    for (QGraphicsView *view : views)
        view->setScene(nullptr);
    // Only this window's own registration is withdrawn; if another window is registered by now, it
    // stays.
    if (mainWindow() == this)
        setMainWindowForTesting(nullptr);
    // The sequences go with the page scenes they stand in.
    discardSequence(m_templateSequence);
    // Runs after the template's sequence, so a page scene that both stand in is deleted with this
    // one, the last to use it.
    discardSequence(m_pageSequence);
    m_currentPage = nullptr;
    m_explorer.reset();
    m_composer.reset();
    m_navigator.reset();
    delete m_photosScene;
    delete m_trashScene;
    delete m_photosModel;
    delete m_menu;
    delete m_splash;
}

// --- the seam ---

void MainWindow::photoPlaced(const QString &path)
{
    // One entry is added for each placement, without a check for duplicates: a photo laid into two
    // boxes stands in the list twice.
    m_usedPhotos.append(path);
}

void MainWindow::photoReleased(const QString &path)
{
    // Takes out a single entry. With a photo placed twice, the list goes from two entries to one,
    // and the photo still counts as used until the second box lets it go.
    m_usedPhotos.removeOne(path);
}

QString MainWindow::programsFolder() const
{
    return Platform::programsDir();
}

Scene *MainWindow::photoExplorerGallery() const
{
    return m_explorer->gallery();
}

LoadMiniatures *MainWindow::thumbnailWorker() const
{
    return m_explorer->worker();
}

ThumberModel *MainWindow::photoExplorerModel() const
{
    return m_explorer->model();
}

// Does nothing until the constructor has made the scene.
void MainWindow::rebuildAlbumPhotoGallery()
{
    if (m_photosScene)
        m_photosScene->rebuildFromModel(m_photosModel, 0);
}

bool MainWindow::openCropDialog(Container *box, bool position)
{
    return PhotoEditorEntry::openCropDialog(box, position, widget());
}

void MainWindow::openCropFromDisk(Container *box, bool position)
{
    PhotoEditorEntry::openCropFromDisk(box, position, this);
}

// Shows a modal box in the designer's style and returns what Dialogs::exec answers, which callers
// compare with the standard buttons.
int MainWindow::messageBox(QString iconPath, QMessageBox::StandardButtons buttons,
                           QMessageBox::StandardButton defaultButton, QString title, QString text)
{
    // The window keeps the Spanish locale from here on (the quit question follows it).
    setLocale(QLocale(QLocale::Spanish));
    const QPixmap picture(iconPath);
    QMessageBox box;
    box.setModal(true);
    box.setLocale(locale());
    box.setIconPixmap(picture);
    box.setStandardButtons(buttons);
    box.setStyleSheet(MessageBoxStyle::sheet());
    box.setWindowIcon(QIcon(QStringLiteral(":/images/trayicon_normal.png")));
    box.setDefaultButton(defaultButton);
    box.setText(text);
    box.setWindowTitle(title);
    box.adjustSize();
    // button() gives null for a button that was not asked for, so only callers that pass Retry get
    // one, and theirs reads as the preview. The value returned for it is still QMessageBox::Retry.
    if (QAbstractButton *retry = box.button(QMessageBox::Retry))
        retry->setText(tr("Vista preeliminar"));
    // The Spanish locale set above resolves to the territory Spain, so the names below are put on
    // whichever of these buttons the box has.
    if (localeIsSpain(locale())) {
        const QList<QPair<QMessageBox::StandardButton, QString>> names{{QMessageBox::Save, tr("Guardar")},
                                                                       {QMessageBox::No, tr("No")},
                                                                       {QMessageBox::Cancel, tr("Cancelar")},
                                                                       {QMessageBox::Yes, tr("Si")}};
        for (const auto &name : names) {
            if (QAbstractButton *button = box.button(name.first))
                button->setText(name.second);
        }
    }
    return Dialogs::exec(&box);
}

// --- plain members ---

void MainWindow::setPageSequence(PageSequence *sequence)
{
    // Setting the sequence already held must stop here: the delete below would free the very
    // object the field is then given.
    if (sequence == m_pageSequence)
        return;
    delete m_pageSequence;
    m_pageSequence = sequence;
    // The current page belonged to the sequence just deleted. It stays null until
    // updateCurrentPage finds it in the new one.
    m_currentPage = nullptr;
}

// Built anew on each call, so a switch of the test mode counts from the next address asked for.
ServiceEndpoints MainWindow::endpoints() const
{
    return ServiceEndpoints(m_deployment, m_testMode);
}

// Page 1 of the central tabs is composing, page 0 exploring the photos.
bool MainWindow::composeMode() const
{
    return ui->CentralTabWidget->currentIndex() == 1;
}

QString MainWindow::configPath() const
{
    return m_appDir.absolutePath() + QStringLiteral("/config.cfg");
}

// The initialisers keep copies of the functions in force before the body replaces them. An empty
// argument leaves that end as it was, so a caller can replace just one of the two.
MainWindow::ScopedEnds::ScopedEnds(ExitFunction leaveLoop, ExitFunction exitProcess)
    : m_leaveLoop(leaveLoopFunction())
    , m_exitProcess(exitFunction())
{
    if (leaveLoop)
        leaveLoopFunction() = std::move(leaveLoop);
    if (exitProcess)
        exitFunction() = std::move(exitProcess);
}

// Puts back what was in force when this object was made, so nested scopes have to end in the
// reverse order of their making, as local objects do.
MainWindow::ScopedEnds::~ScopedEnds()
{
    leaveLoopFunction() = std::move(m_leaveLoop);
    exitFunction() = std::move(m_exitProcess);
}

void MainWindow::leaveEventLoop()
{
    if (leaveLoopFunction())
        leaveLoopFunction()(0);
    else
        QCoreApplication::exit(0);
}

// --- closing ---

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Quit asks about saving. With Cancel or a failed save it returns having changed nothing, and
    // the window stays.
    Quit();
    // The window never closes by itself: the end of the event loop ends it.
    event->ignore();
}

// The user's way out: it asks first and then only ends the event loop, so the program finishes by
// itself. slotQuit below asks nothing and ends the process as well.
void MainWindow::Quit()
{
    if (!askSaveChanges(SaveQuestion::Closing))
        return;
    logLine(QStringLiteral(" Cierre Pelmora"));
    leaveEventLoop();
}

// The first wizard's quit button comes here while the constructor is still running, before the
// application's main loop has begun. Leaving a loop is not enough there, hence the end of the
// process that follows.
void MainWindow::slotQuit()
{
    logLine(QStringLiteral(" Cierre Pelmora"));
    leaveEventLoop();
    endProcess(0);
}

void MainWindow::endProcess(int code)
{
    // Nothing runs after this: what the log holds must be on disk first.
    DesignerLog::stop();
    // A replaced end may come back to us, so the return keeps the real exit from running after it.
    if (exitFunction()) {
        exitFunction()(code);
        return;
    }
    Platform::exitNow(code);
}

void MainWindow::endAfterHandOver()
{
    // The album was saved before it was packed; nothing may write it again.
    if (m_autosaveTimer)
        m_autosaveTimer->stop();
    slotQuit();
}

// --- view controls ---

void MainWindow::slotZoom(int value)
{
    // The explore mode has no page view to scale, so the slider's signals are dropped there.
    if (!composeMode())
        return;
    QGraphicsView *view = ui->graphicsView;
    const QTransform current = view->transform();
    const qreal dx = current.dx();
    const qreal dy = current.dy();
    // The scale is set, not multiplied: 50 and then 100 leaves the page at 1.0, where scaling the
    // old transform would leave it at 0.5. The offset is put back before scaling because scale()
    // leaves it alone, while translating after it would multiply the offset by the new factor.
    view->resetTransform();
    view->translate(dx, dy);
    view->scale(value / 100.0, value / 100.0);
}

// Moves the slider, not the view. The slider keeps the value inside its range, and its
// valueChanged signal then calls slotZoom, so the control and the page cannot drift apart.
void MainWindow::slotZoomIn()
{
    ui->sdrZoom_2->setValue(ui->sdrZoom_2->value() + ui->sdrZoom_2->singleStep());
}

void MainWindow::slotZoomOut()
{
    if (composeMode())
        ui->sdrZoom_2->setValue(ui->sdrZoom_2->value() - ui->sdrZoom_2->singleStep());
}

// The fixed steps of the menu share this path: the value goes to the slider, and the slider's
// signal scales the page.
void MainWindow::zoomStep(int value)
{
    if (composeMode())
        ui->sdrZoom_2->setValue(value);
}

void MainWindow::slotZoomIn25()
{
    zoomStep(25);
}

void MainWindow::slotZoomIn50()
{
    zoomStep(50);
}

void MainWindow::slotZoomIn75()
{
    zoomStep(75);
}

void MainWindow::slotZoomIn100()
{
    zoomStep(100);
}

void MainWindow::slotZoomIn150()
{
    zoomStep(150);
}

void MainWindow::slotZoomIn200()
{
    zoomStep(200);
}

// Sets the slider and makes sure the view follows. Say the slider stands at 60, the fitting last
// tried 63 on the view, and 60 is asked for: the slider does not change and stays silent, so
// slotZoom(60) is called directly.
void MainWindow::setZoomSlider(int value)
{
    QSlider *slider = ui->sdrZoom_2;
    const int before = slider->value();
    slider->setValue(value);
    // An unchanged value emits nothing; the view would keep the last zoom the fitting tried.
    if (slider->value() == before)
        slotZoom(before);
}

void MainWindow::resizeEvent(QResizeEvent *)
{
    // Resize events can arrive while the form is still being set up.
    if (!m_formReady)
        return;
    logLine(QStringLiteral(" Evento de Redimension de la ventana"));
    // The search for a fitting zoom starts from full size, so a window made larger can also get a
    // larger page.
    slotZoom(100);
    const QScrollBar *horizontal = ui->graphicsView->horizontalScrollBar();
    const QScrollBar *vertical = ui->graphicsView->verticalScrollBar();
    // Lowers the zoom by one per cent at a time until neither scroll bar has anything to scroll.
    // Because k is lowered after each try, the view stands at k + 1 when the test at the top
    // passes.
    int k = 100;
    for (;;) {
        if (horizontal->maximum() <= horizontal->minimum() && vertical->maximum() <= vertical->minimum())
            break;
        // The floor also ends the loop when the zoom has no effect, as outside the compose mode,
        // where slotZoom returns at once.
        if (k <= 25)
            break;
        slotZoom(k);
        --k;
    }
    // Two below k leaves a small margin. If the page first fits at 70, k is 69 and the slider gets
    // 67; if it fits at once, k is still 100 and the slider gets 98; at the floor it gets 23.
    setZoomSlider(k - 2);
    // Index -1 is the cover, which is shown 20 points smaller still: 67 becomes 47.
    if (m_pageSequence && m_pageSequence->currentIndex() == -1)
        setZoomSlider(ui->sdrZoom_2->value() - 20);
}

// Shows the current page again; no setting is kept or changed here.
void MainWindow::ToggleShowTwoPages()
{
    if (m_pageSequence)
        m_pageSequence->showCurrentPage();
}

// --- test mode ---

void MainWindow::changeTestMode()
{
    // A call that comes in while a switch is under way is dropped, so the mode cannot be flipped
    // twice by one request.
    if (m_testModeBusy)
        return;
    m_testModeBusy = true;
    if (m_testMode) {
        logLine(QStringLiteral(" Pelmora modo Produccion"));
        m_testMode = false;
        // Neither picture name contains the other, so replacing does nothing when the sheet
        // already has the wanted one. The changed text stays in the field as the base for the next
        // switch.
        m_logoStyle.replace(QStringLiteral("pmxLogoTestBig"), QStringLiteral("pmxLogoBig"));
    } else {
        logLine(QStringLiteral(" Pelmora modo Test"));
        m_testMode = true;
        m_logoStyle.replace(QStringLiteral("pmxLogoBig"), QStringLiteral("pmxLogoTestBig"));
    }
    ui->logo->setStyleSheet(m_logoStyle);
    // A marker that cannot be written leaves the mode switched in the window all the same.
    Config::writeTestMode(configPath(), m_testMode);
    m_testModeBusy = false;
}

// --- modes ---

void MainWindow::slotChangeTabToComponer()
{
    // Brings up the explore mode: central page 0, tab 0 with its first label, the compose tabs
    // out, and the photo gallery open to drops again.
    logLine(QStringLiteral(" Pelmora - Modo exploracion"));
    // If this changes the tab, its signal calls slotChangeTabToExplorar with 1, which switches no
    // mode for a tab other than 0.
    ui->tabWidget_5->setCurrentIndex(1);
    ui->CentralTabWidget->setCurrentIndex(0);
    ui->tabWidget_5->setTabText(0, m_firstSideTabText);
    for (QWidget *page : {ui->tabAlbum, ui->tabBackgrounds, ui->tabModels}) {
        // indexOf gives -1 for a page already taken out, so this can run when the window is in the
        // explore mode already, as it does after an album has been created.
        const int index = ui->tabWidget_5->indexOf(page);
        if (index >= 0)
            ui->tabWidget_5->removeTab(index);
    }
    ui->gvFotos->setAcceptDrops(true);
    ui->trashPhotos->show();
    // Without an album there is no current page to find.
    if (m_pageSequence)
        updateCurrentPage();
}

// Answers each change of the side tabs. Tab 0 works as a button rather than a page: in the explore
// mode it leads to composing, in the compose mode back again. The help tab opens a dialog and
// returns to tab 1.
void MainWindow::slotChangeTabToExplorar(int tab)
{
    QTabWidget *side = ui->tabWidget_5;
    if (tab == 0 && ui->CentralTabWidget->currentIndex() != 1) {
        if (m_ignoreTabChange) {
            m_ignoreTabChange = false;
        } else {
            logLine(QStringLiteral(" Pelmora - Modo componer"));
            m_ignoreTabChange = true;
            // The explorer's gallery is about to leave the screen, so its thumbnail loading ends
            // here.
            m_explorer->stopWorker();
            side->setCurrentIndex(1);
            ui->CentralTabWidget->setCurrentIndex(1);
            m_explorer->gallery()->clearSelection();
            m_photosScene->clearSelection();
            side->setCurrentIndex(1);
            // In this mode tab 0 is the way back to adding photos. slotChangeTabToComponer
            // restores the first label.
            side->setTabText(0, tr("Añadir fotos"));
            // Inserted in rising order, so each page lands on the index given; a tab that stood at
            // 2 moves behind the three.
            side->insertTab(2, ui->tabAlbum, tr("Mi Álbum"));
            side->insertTab(3, ui->tabModels, tr("Plantillas"));
            side->insertTab(4, ui->tabBackgrounds, tr("Fondos"));
            ui->gvFotos->setAcceptDrops(false);
            ui->trashPhotos->hide();
            updateCurrentPage();
            // Fitting the page needs the central page to be 1 already, since slotZoom ignores
            // calls in the other mode.
            resizeEvent(nullptr);
            showTip(3);
        }
    } else {
        // The index is looked up each time because the tabs inserted for composing can move the
        // help tab.
        if (tab == side->indexOf(ui->tabHelp)) {
            logLine(QStringLiteral(" Ayuda"));
            showTip(0);
            side->setCurrentIndex(1);
        }
        if (tab != 0)
            return;
    }
    if (ui->CentralTabWidget->currentIndex() != 0) {
        if (m_ignoreTabChange) {
            m_ignoreTabChange = false;
            return;
        }
        slotChangeTabToComponer();
    }
}

// --- project information ---

QList<const Container *> MainWindow::pictureBoxes() const
{
    // Album pages first, then the cover; text boxes and cliparts are no picture boxes.
    QList<const Container *> boxes;
    // No album gives an empty list, so callers can loop over it without a test.
    if (!m_pageSequence)
        return boxes;
    for (const QList<Page *> *pages : {&m_pageSequence->pages(), &m_pageSequence->specialPages()}) {
        for (const Page *page : *pages) {
            if (!page)
                continue;
            for (const Container *box : page->containers()) {
                if (box && !box->isText() && !box->isClipart())
                    boxes.append(box);
            }
        }
    }
    return boxes;
}

// Gathers the counts that the information panel and its remote page show. Without an open album it
// returns the default values.
ProjectInfo MainWindow::projectInfo() const
{
    ProjectInfo info;
    if (!m_pageSequence || !m_pageSequence->album())
        return info;
    const AlbumData *album = m_pageSequence->album();
    info.name = album->albumName;
    // Counts the album's inner pages; the cover is in specialPages and is left out, though its
    // boxes are counted below.
    info.albumPages = m_pageSequence->pages().size();
    info.dimensionWidth = album->dimensionWidth;
    info.dimensionHeight = album->dimensionHeight;
    // Each photo thumbnail carries one caption item.
    info.photosLoaded = m_photosScene ? m_photosScene->items().size() / 2 : 0;
    // A box is placed when it names a picture other than EmptyImage. Of ten boxes, two without a
    // file and one with that image leave ten in pictureBoxes and seven in placedBoxes.
    for (const Container *box : pictureBoxes()) {
        ++info.pictureBoxes;
        if (!box->imageFile().isEmpty() && box->imageFile() != QLatin1String(EmptyImage))
            ++info.placedBoxes;
    }
    return info;
}

// Builds the remote panel's address from the project's values. An album page holds two printed
// pages, so 12 album pages go out as num_pag=24, the reverse of the halving in readAlbumChoice. A
// name such as "Mi boda" becomes Mi%20boda, and an "&" in it cannot start a new parameter. Without
// a base address the result is an empty URL.
QUrl MainWindow::widgetAddress(const QString &widgetUrl, int productId, int providerId, const ProjectInfo &info)
{
    if (widgetUrl.isEmpty())
        return QUrl();
    const auto number = [](int value) { return QByteArray::number(value); };
    // The album's name is the user's text: every value goes percent-encoded.
    const QByteArray query = "id_producto=" + number(productId) + "&num_pag=" + number(2 * info.albumPages)
                             + "&provider=" + number(providerId) + "&name=" + QUrl::toPercentEncoding(info.name)
                             + "&size=" + number(info.dimensionWidth) + "x" + number(info.dimensionHeight)
                             + "&photos_loaded=" + number(info.photosLoaded)
                             + "&photos_by_placing=" + number(info.notPlaced())
                             + "&total_containers=" + number(info.pictureBoxes);
    // Strict parsing makes a malformed address invalid instead of repairing it, and
    // slotRefreshInfo does not load an invalid one.
    QUrl url(widgetUrl, QUrl::StrictMode);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

void MainWindow::slotRefreshInfo()
{
    if (!m_pageSequence || !m_pageSequence->album())
        return;
    const ProjectInfo info = projectInfo();
    ui->txtDimension->setText(QString::number(info.dimensionWidth) + QLatin1Char('x')
                              + QString::number(info.dimensionHeight));
    ui->txtName->setText(info.name);
    ui->txtPhotos_3->setText(QString::number(info.photosLoaded));
    ui->txtPhotos->setText(QString::number(info.notPlaced()) + QStringLiteral(" / ")
                           + QString::number(info.pictureBoxes));

    // The provider is read from the configuration file on each refresh, so a changed file takes
    // effect without a restart.
    const QUrl address = widgetAddress(endpoints().widgetUrl(), m_productId, Config::readProviderId(configPath()),
                                       info);
    // With no usable address the panel keeps what it was showing.
    if (address.isValid() && !address.isEmpty())
        ui->webView->load(address);
}

// --- links ---

void MainWindow::openUrl(const QString &address)
{
    if (Platform::openUrl(QUrl(address)))
        return;
    Dialogs::message(this, QMessageBox::Critical, QString(),
                     tr("Unable to display a                                           web browser. Ensure that "
                        "you have a web browser installed."),
                     QMessageBox::Ok);
}

void MainWindow::slotOpenStyles(QString link)
{
    logLine(QStringLiteral(" Descarga del estilo: ") + link);
    openUrl(endpoints().styleDownloadUrl(link));
}

void MainWindow::webPelmora()
{
    openUrl(endpoints().siteRoot());
}

// Loading code can report each file through this slot; the report is dropped when no splash is on
// the screen.
void MainWindow::slotRefreshSplash(QString file)
{
    if (!m_splash || !m_splash->isVisible())
        return;
    m_splash->showMessage(tr("\t\t  Cargando:  ") + file, Qt::AlignLeft | Qt::AlignVCenter, Qt::white);
    // repaint draws at once. update would wait for the event loop, which does not turn while files
    // are being loaded.
    m_splash->repaint();
}

void MainWindow::slotRefreshMetaData(SceneItem *) {}
void MainWindow::slotChangePreviewExplorar(SceneItem *) {}
void MainWindow::slotApplyText() {}
void MainWindow::slotSelectForeColor() {}
void MainWindow::slotSelectBackColor() {}

// --- wiring ---

void MainWindow::connectButtons()
{
    // Made here and not earlier, so no autosave can fire while the first wizard is running. The
    // window is its parent and deletes it.
    m_autosaveTimer = new QTimer(this);
    connect(m_autosaveTimer, &QTimer::timeout, this, &MainWindow::autosave);
    m_autosaveTimer->start(timing().autosaveMs);

    // The lambda keeps the signal's checked argument away from NewFromTemplate, whose own bool
    // means the first start. The menu action below needs the same.
    connect(ui->btnNew, &QPushButton::clicked, this, [this] { NewFromTemplate(); });
    connect(ui->btnOpen, &QPushButton::clicked, this, &MainWindow::LoadAlbum);
    connect(ui->btnSave, &QPushButton::clicked, this, &MainWindow::SaveAlbum);
    connect(ui->btnPagLeft, &QPushButton::clicked, this, &MainWindow::slotMovePageToLeft);
    connect(ui->btnPagRight, &QPushButton::clicked, this, &MainWindow::slotMovePageToRight);
    // Passes false explicitly for the same reason: the slot's bool says whether the request came
    // from a mouse click on the photo, not whether a button is checked.
    connect(ui->editImageBtn, &QPushButton::clicked, this, [this] { slotEditImage(false); });
    connect(ui->btnRotateRight, &QPushButton::clicked, this, &MainWindow::slotRotateRight);
    // The automatic zoom is the fitting done on a resize, run again for the present window size.
    connect(ui->btnZoomAuto, &QPushButton::clicked, this, [this] { resizeEvent(nullptr); });
    connect(ui->btnRotateLeft, &QPushButton::clicked, this, &MainWindow::slotRotateLeft);
    connect(ui->misDocBtn, &QPushButton::clicked, this, &MainWindow::slotChangeRootDir);
    connect(ui->allBtn, &QPushButton::clicked, this, &MainWindow::slotSelectAll);
    connect(ui->btnPhotoEdit, &QPushButton::clicked, this, &MainWindow::slotEditImageSelected);
    connect(ui->btnExplorar, &QPushButton::clicked, this, &MainWindow::slotChangeTabToComponer);
    connect(ui->tabWidget_5, &QTabWidget::currentChanged, this, &MainWindow::slotChangeTabToExplorar);
    // The one connection that scales the page from the slider; the zoom buttons and menu steps
    // rely on it.
    connect(ui->sdrZoom_2, &QSlider::valueChanged, this, &MainWindow::slotZoom);
    connect(ui->btnPreview, &QPushButton::clicked, this, &MainWindow::slotPreview);
    connect(ui->btnPrevious, &QPushButton::clicked, this, &MainWindow::PreviousPage);
    connect(ui->btnNext, &QPushButton::clicked, this, &MainWindow::NextPage);
    connect(ui->btnNewPage, &QPushButton::clicked, this, &MainWindow::slotInsertPage);
    connect(ui->btnRemovePage, &QPushButton::clicked, this, &MainWindow::slotRemovePage);
    connect(ui->btnAuto, &QPushButton::clicked, this, &MainWindow::slotAutocomponer);
    connect(ui->btnEnviarAmigo, &QPushButton::clicked, this, &MainWindow::slotEnviarAmigo);
    connect(ui->btnTremalo, &QPushButton::clicked, this, &MainWindow::slotPedirAlbum);
}

void MainWindow::connectActions()
{
    connect(ui->actionNuevo, &QAction::triggered, this, [this] { NewFromTemplate(); });
    connect(ui->actionAbrir, &QAction::triggered, this, &MainWindow::LoadAlbum);
    connect(ui->actionGuardar, &QAction::triggered, this, &MainWindow::SaveAlbum);
    connect(ui->actionTest_Version, &QAction::triggered, this, &MainWindow::changeTestMode);
    connect(ui->logo, &QPushButton::clicked, this, &MainWindow::webPelmora);
    connect(ui->actionPreview_Album, &QAction::triggered, this, &MainWindow::slotPreview);
    connect(ui->actionZoomIn_Page, &QAction::triggered, this, &MainWindow::slotZoomIn);
    connect(ui->actionZoomOut_Page, &QAction::triggered, this, &MainWindow::slotZoomOut);
    connect(ui->action25_Page, &QAction::triggered, this, &MainWindow::slotZoomIn25);
    connect(ui->action50_Page, &QAction::triggered, this, &MainWindow::slotZoomIn50);
    connect(ui->action75_Page, &QAction::triggered, this, &MainWindow::slotZoomIn75);
    connect(ui->action100_Page, &QAction::triggered, this, &MainWindow::slotZoomIn100);
    connect(ui->action150_Page, &QAction::triggered, this, &MainWindow::slotZoomIn150);
    connect(ui->action200_Page, &QAction::triggered, this, &MainWindow::slotZoomIn200);
    connect(ui->actionNext_Page, &QAction::triggered, this, &MainWindow::NextPage);
    connect(ui->actionNext_Page_2, &QAction::triggered, this, &MainWindow::NextPage);
    connect(ui->actionPrevious_Page, &QAction::triggered, this, &MainWindow::PreviousPage);
    connect(ui->actionPrevious_Page_2, &QAction::triggered, this, &MainWindow::PreviousPage);
    // The menu's exit asks about saving, unlike slotQuit, which the first wizard uses.
    connect(ui->actionSalir, &QAction::triggered, this, &MainWindow::Quit);
    connect(ui->actionPrint_Album, &QAction::triggered, this, &MainWindow::slotPrintAlbum);
    connect(ui->actionCropInternal_Container, &QAction::triggered, this, &MainWindow::slotCropInternal);
    connect(ui->actionImage_Background, &QAction::triggered, this, &MainWindow::slotSelectBackground);
    connect(ui->actionColor_Background, &QAction::triggered, this, &MainWindow::slotSelectBackgroundColor);
}

void MainWindow::connectBrowser()
{
    // Both signals are needed for mouse and keyboard. A double click can send both, so
    // selectDirectory may run more than once for the same folder.
    connect(ui->tvDirBrowser, &QTreeView::clicked, this, &MainWindow::selectDirectory);
    connect(ui->tvDirBrowser, &QTreeView::activated, this, &MainWindow::selectDirectory);
    // This signal also comes when code changes the index, so refilling the list can run the filter
    // as well as the user's choice can.
    connect(ui->cmbNumImgLayout, &QComboBox::currentIndexChanged, this, &MainWindow::slotLayoutFilterChanged);
    connect(ui->withText, &QCheckBox::stateChanged, this, &MainWindow::slotLayoutFilterChanged);
}

// ===== The photo explorer and its editing entry points =====

void MainWindow::slotLoadFileSystem(bool refresh) { m_explorer->loadFileSystem(refresh); }
void MainWindow::slotChangeRootDir() { m_explorer->changeRootDir(); }
void MainWindow::selectDirectory(const QModelIndex &index) { m_explorer->selectDirectory(index); }
// The tree stays as the folder model lists it.
void MainWindow::treeDirExpanded(const QModelIndex &) {}
void MainWindow::slotImageLoaded(const QString &urlName, const QImage &image, const QString &fileName,
                                 const QString &directory)
{
    m_explorer->imageLoaded(urlName, image, fileName, directory);
}
void MainWindow::slotEditImage(bool fromMouseClick) { m_explorer->editImage(fromMouseClick); }
// The context menu's edit entry: true tells the explorer that the request came from the mouse.
void MainWindow::slotEditImageFromMouse() { m_explorer->editImage(true); }
void MainWindow::slotSelectAll() { m_explorer->selectAll(); }
void MainWindow::slotEditImageSelected() { m_explorer->editImageSelected(); }
// One method turns both ways; true is left and false right, as with movePage below.
void MainWindow::slotRotateLeft() { m_explorer->rotate(true); }
void MainWindow::slotRotateRight() { m_explorer->rotate(false); }
void MainWindow::slotCropInternal() { m_explorer->cropInternal(); }
void MainWindow::slotDeleteImage() { m_explorer->deleteImage(); }


// ===== Page management and the page strips =====

void MainWindow::NextPage() { m_navigator->nextPage(); }
void MainWindow::PreviousPage() { m_navigator->previousPage(); }
void MainWindow::slotInsertPage() { m_navigator->insertPage(); }
void MainWindow::slotRemovePage() { m_navigator->removePage(); }
void MainWindow::slotMovePageToLeft() { m_navigator->movePage(true); }
void MainWindow::slotMovePageToRight() { m_navigator->movePage(false); }
void MainWindow::slotLayoutDobleClicked(SceneItem *item) { m_navigator->pageItemDoubleClicked(item); }
void MainWindow::slotLayoutSpecialDobleClicked(SceneItem *item) { m_navigator->coverItemDoubleClicked(item); }
void MainWindow::slotAlbumDobleClicked(SceneItem *item) { m_navigator->albumItemDoubleClicked(item); }
void MainWindow::slotRefreshList() { m_navigator->refreshList(); }
void MainWindow::slotRefreshThumbs() { m_navigator->refreshThumbs(); }
void MainWindow::refreshUsedPhotos() { m_navigator->refreshUsedPhotos(); }
void MainWindow::refreshPageSequence(int from, int to) { m_navigator->refreshPageSequence(from, to); }

// Finds m_currentPage again from the sequence's current index, and must be called after the index
// or the open sequence changes. The argument is not used.
void MainWindow::updateCurrentPage(int)
{
    // The modes and the start-up need it; pages are found by list position, the cover by index.
    if (!m_pageSequence) {
        m_currentPage = nullptr;
        return;
    }
    m_currentIndex = m_pageSequence->currentIndex();
    // Indices from 0 up are album pages. value() gives null for one past the end instead of
    // failing, so callers have to allow for a null current page.
    if (m_currentIndex >= 0) {
        m_currentPage = m_pageSequence->pages().value(m_currentIndex, nullptr);
    } else {
        // Negative indices are covers. If none has this index, the first cover is taken, and null
        // only when the album has no cover.
        m_currentPage = m_pageSequence->specialPageAt(m_currentIndex);
        if (!m_currentPage)
            m_currentPage = m_pageSequence->specialPages().value(0, nullptr);
    }
}

// ===== Layouts, backgrounds, themes and autocomposition =====

void MainWindow::slotLayoutFilterChanged() { m_composer->filterChanged(); }
void MainWindow::slotLoadPageFromDisk(QString fileName, int reference) { m_composer->loadPageFromDisk(fileName, reference); }
void MainWindow::slotSelectBackground() { m_composer->selectBackground(false); }
void MainWindow::slotSelectBackgroundColor() { m_composer->selectBackground(true); }
void MainWindow::slotAutocomponer() { m_composer->autocompose(); }
void MainWindow::slotChooseTheme() { m_composer->chooseTheme(); }
void MainWindow::slotChangeTheme() { m_composer->changeTheme(); }
void MainWindow::clearPhotoViewHint() { m_composer->clearPhotoViewHint(); }


// ===== Publishing =====

void MainWindow::slotPreview()
{
    // The earlier dialog is handed in and the one returned is kept, so openPreview can decide what
    // becomes of the old one.
    m_previewDialog = AlbumPreviewDialog::openPreview(this, m_previewDialog);
}

void MainWindow::slotPrintAlbum()
{
    PdfExport::printAlbum(this);
}

QStringList MainWindow::exportToPDF(bool toPrint, QString fileName, int idUsuario, int idPedido)
{
    return PdfExport::exportToPDF(this, toPrint, fileName, idUsuario, idPedido);
}

// The sender connects each mail client run to itself; this slot only hands a finish on.
void MainWindow::exitMsmtp(int exitCode, QProcess::ExitStatus exitStatus)
{
    m_mailSender->exitMsmtp(exitCode, exitStatus);
}

void MainWindow::slotEnviarAmigo()
{
    m_mailSender->slotEnviarAmigo();
}

void MainWindow::slotPedirAlbum()
{
    // The order dialog gets the window's actions as callbacks. saveAlbum passes on the result of
    // SaveAlbum, so a failed save can be told from a good one before the order goes on.
    Tremalo::Options options;
    options.testMode = m_testMode;
    options.saveAlbum = [this] { return SaveAlbum(); };
    options.openPreview = [this] { slotPreview(); };
    m_orderDialog = Tremalo::openOrder(this, options);
}

// --- album creation, opening and saving ---

namespace {

// The characters the wizard's name message lists, as it lists them (")" twice); with a plain path
// component they are refused before any folder is touched.
const QString RefusedNameCharacters = QStringLiteral("|@#~€¬?¿=)(/&%$·\"!)\\");

// Both tests must pass: the name is usable as one path component, and none of its characters is in
// the refused list. "boda & fiesta" fails on the "&".
bool acceptableAlbumName(const QString &name)
{
    if (!Platform::isPlainPathComponent(name))
        return false;
    for (const QChar c : name)
        if (RefusedNameCharacters.contains(c))
            return false;
    return true;
}

// Builds the list shown to the user from the same constant the test uses, with commas between:
// "|,@,#,~" and so on. A change to the constant changes both the rule and its message.
QString refusedNameText()
{
    QString list;
    for (int i = 0; i < RefusedNameCharacters.size(); ++i) {
        if (i > 0)
            list += QLatin1Char(',');
        list += RefusedNameCharacters.at(i);
    }
    return QStringLiteral("El nombre itroducido contiene caracteres especiales del tipo: ") + list
           + QStringLiteral(" \n Evite utilizar estos caracteres para nombrar su album.");
}

// Does nothing without a splash. The padding is the same three line breaks and 56 blanks as in
// LayoutComposer::progressText, so both pictures carry their text at the same place.
void splashMessage(QSplashScreen *splash, const QString &text)
{
    if (splash)
        splash->showMessage(QStringLiteral("\n\n\n") + QString(56, QLatin1Char(' ')) + text,
                            Qt::AlignLeft | Qt::AlignVCenter, Qt::white);
}

// Marks the window busy with an album for as long as it lives: autosave then waits.
class BusyWithAlbum
{
public:
    // Keeps the earlier value so that scopes can nest: slotSelectTemplateAccepted holds one while
    // openAlbum makes another, and the end of the inner one leaves the flag true for the outer.
    explicit BusyWithAlbum(bool &flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~BusyWithAlbum() { m_flag = m_was; }

private:
    // A reference to the window's own flag, which has to outlive this object.
    bool &m_flag;
    bool m_was;
};

} // namespace

// Only one splash at a time: an earlier one is closed and deleted first.
void MainWindow::openSplash()
{
    closeSplash();
    m_splash = new QSplashScreen(QPixmap(QStringLiteral(":/images/splashLoadAlbum.png")));
    m_splash->show();
}

void MainWindow::closeSplash()
{
    if (!m_splash)
        return;
    m_splash->close();
    delete m_splash;
    m_splash = nullptr;
}

// Deletes a sequence and sets the caller's pointer to null, along with its page scene once no
// other sequence uses it. The argument is often m_pageSequence or m_templateSequence itself, and
// the order of the steps below depends on that.
void MainWindow::discardSequence(PageSequence *&sequence)
{
    if (!sequence)
        return;
    // Ends the progress display of the album that is going: 0 of 0 counts as finished and hides
    // it.
    if (sequence == m_pageSequence)
        showCopiesProgress(0, 0);
    // Asked for now, because the sequence can no longer tell after the delete.
    QGraphicsScene *scene = sequence->scene();
    if (m_currentPage && m_currentPage->owner() == sequence)
        m_currentPage = nullptr;
    // The pages leave their scene as they go; the scene goes after them.
    delete sequence;
    // Must come before the test below, which reads m_pageSequence and m_templateSequence; either
    // may be the very pointer just freed.
    sequence = nullptr;
    // Only the scenes the window made itself are its to delete.
    if (scene && m_ownPageScenes.contains(scene) && scene != (m_pageSequence ? m_pageSequence->scene() : nullptr)
        && scene != (m_templateSequence ? m_templateSequence->scene() : nullptr)) {
        // Reached only by the last user of a scene. In writeAlbumFromTemplate two sequences share
        // one: dropping the built one leaves the scene to the template, and dropping the template
        // then deletes it.
        m_ownPageScenes.remove(scene);
        // The view lets go before the scene is deleted.
        if (ui->graphicsView->scene() == scene)
            ui->graphicsView->setScene(nullptr);
        delete scene;
    }
}

// Makes an empty scene for an album's pages and notes it in m_ownPageScenes, which is what lets
// discardSequence delete it later. The caller gives it to a sequence.
QGraphicsScene *MainWindow::newPageScene(double pageWidth, double pageHeight)
{
    auto *scene = new QGraphicsScene;
    // Every page and box of the album stands at the same place and one page shows: an index
    // of them all only costs time and memory (seconds for a long album) and finds nothing faster.
    scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    m_ownPageScenes.insert(scene);
    // Leaves 20 units to the left and above and 30 to the right and below. A page of 400 by 300
    // gets a scene from -20, -20 to 430, 330.
    scene->setSceneRect(-20, -20, pageWidth + 50, pageHeight + 50);
    return scene;
}

// Shows the progress of an album's picture copies and redraws pages as theirs are finished. The
// state is shown once by hand, since copies made before the connection send no signal any more.
void MainWindow::followCopies(PageSequence *sequence)
{
    CopyMaker *copies = sequence->copyMaker();
    connect(copies, &CopyMaker::progress, this, &MainWindow::showCopiesProgress);
    connect(copies, &CopyMaker::pageReady, this, &MainWindow::pageCopiesMade);
    showCopiesProgress(copies->made(), copies->total());
}

void MainWindow::showCopiesProgress(int made, int total)
{
    // Covers the finished album, the album with nothing to copy and the 0, 0 sent by
    // discardSequence. If the display was never built there is nothing to hide.
    if (made >= total) {
        if (m_copiesStatus) {
            m_copiesProgress->setValue(m_copiesProgress->maximum());
            m_copiesStatus->hide();
        }
        return;
    }
    // Built at the first need, so an album whose copies all exist never gets it; afterwards it is
    // hidden and shown again. The status bar takes it over.
    if (!m_copiesStatus) {
        m_copiesStatus = new QWidget(this);
        m_copiesStatus->setObjectName(QStringLiteral("copiesStatus"));
        auto *layout = new QHBoxLayout(m_copiesStatus);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(tr("Preparando las fotos del álbum"), m_copiesStatus);
        m_copiesProgress = new QProgressBar(m_copiesStatus);
        m_copiesProgress->setObjectName(QStringLiteral("copiesProgress"));
        m_copiesProgress->setAccessibleName(label->text());
        // Shows counts instead of a percentage: "12 / 80".
        m_copiesProgress->setFormat(QStringLiteral("%v / %m"));
        m_copiesProgress->setMaximumWidth(240);
        layout->addWidget(label);
        layout->addWidget(m_copiesProgress);
        statusBar()->addPermanentWidget(m_copiesStatus);
    }
    m_copiesStatus->show();
    // The range is set each time, because another album brings another total. It goes before the
    // value, which the bar refuses outside its range.
    m_copiesProgress->setRange(0, total);
    m_copiesProgress->setValue(made);
}

void MainWindow::pageCopiesMade(Page *page)
{
    m_navigator->redrawPage(page);
}

// Runs the wizard for a new album. At the first start it cannot be closed, only used to create,
// open or quit; later it can, and the question about the open album comes before it appears.
void MainWindow::NewFromTemplate(bool first)
{
    NewAlbumDialog::WindowCalls calls;
    // At the first start there may be no album yet, so the callback has to allow for that.
    calls.saveOpenAlbum = [this] {
        if (m_pageSequence)
            SaveAlbum();
    };
    calls.openSite = [this] { webPelmora(); };
    auto *dialog = new NewAlbumDialog(this, m_appDir.absolutePath(), calls);
    // A wizard left from an earlier request goes once its own run has ended.
    if (m_newAlbumDialog)
        m_newAlbumDialog->deleteLater();
    m_newAlbumDialog = dialog;
    connect(dialog, &NewAlbumDialog::newStylesClicked, this, [this] { slotOpenStyles(); });
    dialog->setNewStylesShown(false);
    connect(dialog, &NewAlbumDialog::slotDownloadStyles, this, &MainWindow::slotOpenStyles);
    if (first) {
        dialog->offerQuit(tr("Salir"));
        connect(dialog, &NewAlbumDialog::quitClicked, this, &MainWindow::slotQuit);
        dialog->setClosable(false);
    } else {
        // An album that could not be saved stays open: no wizard.
        if (!askSaveChanges(SaveQuestion::Replacing)) {
            // The dialog was already made the current wizard. The field is cleared before the
            // dialog goes, so it never points to a deleted one.
            m_newAlbumDialog = nullptr;
            dialog->deleteLater();
            return;
        }
        dialog->setClosable(true);
    }
    // Both signals lead to the same slot. Once an album has been made the field is null, and a
    // second signal for the same choice returns at once.
    connect(dialog, &NewAlbumDialog::createClicked, this, &MainWindow::slotSelectTemplateAccepted);
    connect(dialog, &QDialog::accepted, this, &MainWindow::slotSelectTemplateAccepted);
    // Its own question was asked as it opened: opening from it asks none.
    connect(dialog, &NewAlbumDialog::openClicked, this, [this] { loadAlbum(false); });
    Dialogs::exec(dialog);
}

// True means go on, false means leave everything as it is. When an album is being replaced there
// is no Cancel, and only a failed save gives false. When closing, a good save or No gives true,
// anything else false.
bool MainWindow::askSaveChanges(SaveQuestion question)
{
    const bool closing = question == SaveQuestion::Closing;
    QMessageBox box;
    box.setModal(true);
    box.setLocale(locale());
    box.setIconPixmap(QPixmap(QStringLiteral(":/images/warning.png")));
    box.setStandardButtons(closing ? QMessageBox::Save | QMessageBox::No | QMessageBox::Cancel
                                   : QMessageBox::Save | QMessageBox::No);
    box.setStyleSheet(MessageBoxStyle::sheet());
    box.setWindowIcon(QIcon(closing ? QStringLiteral(":/images/logo.png")
                                    : QStringLiteral(":/images/trayicon_normal.png")));
    if (localeIsSpain(locale())) {
        // Unlike in messageBox these buttons need no null test, as both kinds of question have
        // them. Cancel exists only when closing.
        box.button(QMessageBox::Save)->setText(tr("Guardar"));
        box.button(QMessageBox::No)->setText(tr("No Guardar"));
        if (closing)
            box.button(QMessageBox::Cancel)->setText(tr("Cancelar"));
        box.setWindowTitle(tr("Guardar cambios"));
        box.setText(tr("¿Desea guardar los cambios antes de cerrar?"));
    } else {
        box.setWindowTitle(tr("Save changes"));
        box.setText(tr("Do you want to save the last change before quit?"));
    }
    box.adjustSize();
    const int answer = Dialogs::exec(&box);
    if (answer == QMessageBox::Save) {
        if (SaveAlbum())
            return true;
        // The save has said why (or its dialog was cancelled); going on would lose the album.
        logLine(QStringLiteral(" El album no se ha guardado, sigue abierto"));
        return false;
    }
    // Cancel, Escape or the title bar's button keep the designer as it was.
    return !closing || answer == QMessageBox::No;
}

// What the wizard's choice makes: checked and read before anything changes.
struct MainWindow::AlbumChoice
{
    // In lower case, as readAlbumChoice changes it; it also names the album's folder.
    QString name;
    // Album pages of two printed pages each, so half the count chosen in the wizard.
    int albumPages = 0;
    // The template as read. It is owned here until writeAlbumFromTemplate hands it to a sequence;
    // on any earlier return it is freed with the choice.
    std::unique_ptr<AlbumData> record;
    // Where the style's files are copied from.
    QString styleFolder;
    // The new album's folder; readAlbumChoice only works out its path and does not create it.
    QString folder;
};

void MainWindow::slotSelectTemplateAccepted()
{
    // Turns the wizard's choice into an open album: check, clear an existing folder, create the
    // folder, write the file, open it. The wizard is dropped only at the end; a failure after the
    // folder was to be made shows it again for another try.
    NewAlbumDialog *wizard = m_newAlbumDialog;
    if (!wizard)
        return;
    logLine(QStringLiteral(" Nuevo álbum - Template ") + wizard->chosenStyle());
    AlbumChoice choice;
    if (!readAlbumChoice(*wizard, choice))
        return;
    // After a Yes the method starts over and reads the choice again. If the folder is still there
    // then, the question comes again rather than the new album being mixed with old files. The
    // record is freed first, as the second round reads its own.
    if (QFileInfo::exists(choice.folder)) {
        if (replaceExistingAlbum(*wizard, choice.folder)) {
            choice.record.reset();
            slotSelectTemplateAccepted();
        }
        return;
    }

    // From here until the return autosave skips its turns, since the current folder and the
    // sequences change under it.
    BusyWithAlbum busy(m_albumBusy);
    wizard->setClosable(true);
    wizard->hide();
    wizard->repaint();
    repaint();
    // The open album stays open until the new one is made, written and opened: its question was
    // asked when the wizard opened, and any failure on the way leaves it as it was.
    if (!QDir().mkdir(choice.folder)) {
        messageBox(QStringLiteral(":/images/warning.png"), QMessageBox::Ok, QMessageBox::Ok, tr("Nombre incorrecto"),
                   refusedNameText());
        wizard->show();
        return;
    }
    // fillAlbumFolder moves the current folder into the new album. On failure the open album needs
    // its own back, because the canvas keeps paths relative to it.
    const QString previousFolder = QDir::currentPath();
    const QString albumFile = choice.folder + QStringLiteral("/album.pmx");
    if (!writeAlbumFromTemplate(*wizard, choice, albumFile)) {
        reportSaveFailure(albumFile);
        // Nothing of the user's is in the folder made a moment ago.
        QDir::setCurrent(previousFolder);
        // Only after the current folder has been changed back, since some systems refuse to remove
        // a folder that is the current one.
        Storage::removeFolder(QDir(choice.folder));
        wizard->show();
        return;
    }
    // The files written stay on disk if opening fails; only the current folder goes back.
    if (!openAlbum(albumFile)) {
        QDir::setCurrent(previousFolder);
        wizard->show();
        return;
    }
    m_pageSequence->showCurrentPage();
    showTip(1);
    m_newAlbumDialog = nullptr;
    wizard->deleteLater();
    slotChangeTabToComponer();
}

// Reads and checks all of the wizard's answers, and changes nothing on disk. False means the user
// has already been told why.
bool MainWindow::readAlbumChoice(NewAlbumDialog &wizard, AlbumChoice &choice)
{
    if (wizard.albumName().isEmpty()) {
        messageBox(QStringLiteral(":/images/info.png"), QMessageBox::Ok, QMessageBox::Ok, tr("El álbum no tiene nombre"),
                   tr("Por favor, indique un nombre para el álbum que va a crear."));
        return false;
    }
    // Lower case makes "Boda" and "boda" the same album on every file system, also on those that
    // tell the two apart.
    wizard.setAlbumName(wizard.albumName().toLower());
    choice.name = wizard.albumName();
    // The name becomes a folder under the albums folder: it is checked before any folder is touched.
    if (!acceptableAlbumName(choice.name)) {
        messageBox(QStringLiteral(":/images/warning.png"), QMessageBox::Ok, QMessageBox::Ok, tr("Nombre incorrecto"),
                   refusedNameText());
        return false;
    }
    // A page count that gives no album page makes no album.
    choice.albumPages = wizard.chosenPageCount() / 2;
    // The halving above drops the remainder: 24 and 25 both give 12 album pages, while 0 and 1
    // give none and are refused.
    if (choice.albumPages < 1) {
        messageBox(QStringLiteral(":/images/warning.png"), QMessageBox::Ok, QMessageBox::Ok,
                   tr("Número de páginas incorrecto"), tr("Por favor, elija el número de páginas del álbum."));
        return false;
    }

    // The style and its template are checked, and the template read, before anything changes.
    const auto stopHidden = [&](const QString &title, const QString &text) {
        wizard.setClosable(true);
        wizard.hide();
        wizard.repaint();
        repaint();
        Dialogs::message(this, QMessageBox::Warning, title, text, QMessageBox::Ok);
        return false;
    };
    const QString style = wizard.chosenStyle();
    if (style.isEmpty())
        return stopHidden(tr("No template selected"), tr("Please, select a valid template before continue."));
    // Styles are made on Windows: the style's own part of the path may differ in case.
    const QString templateFile = Platform::resolveCaseInsensitive(m_appDir.absolutePath() + QStringLiteral("/templates"),
                                                                  style + QStringLiteral("/template.pmd"));
    if (templateFile.isEmpty() || !QFileInfo(templateFile).isFile())
        return stopHidden(tr("Template not found"), tr("The template selected was not found in the directory."));
    choice.record.reset(AlbumFile::read(templateFile));
    if (!choice.record)
        return stopHidden(tr("Template not found"), tr("The template selected could not be read."));
    // Taken from the file found, so its path has the letter case that is on the disk.
    choice.styleFolder = QFileInfo(templateFile).absolutePath();
    choice.folder = Storage::userDataPath(QStringLiteral("albums")) + QLatin1Char('/') + choice.name;
    return true;
}

// Asks before an existing album is removed. No is the default button and empties the name, so the
// user has to type another; true tells the caller to start over.
bool MainWindow::replaceExistingAlbum(NewAlbumDialog &wizard, const QString &albumFolder)
{
    const int answer = messageBox(QStringLiteral(":/images/warning.png"), QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::No, tr("Este álbum ya existe"),
                                  tr("El nombre que has escrito para este álbum ya existe.\n"
                                     "¿Quieres reemplazar el álbum existente?"));
    if (answer != QMessageBox::Yes) {
        wizard.setAlbumName(QString());
        return false;
    }
    if (Storage::removeFolder(QDir(albumFolder))) {
        // The open album's folder may be the current one; leave it and try again.
        QDir::setCurrent(QDir::tempPath());
        Storage::removeFolder(QDir(albumFolder));
    }
    return true;
}

// Fills the new folder with a copy of the whole style plus the album's own sub-folders, so the
// album does not depend on the style afterwards.
void MainWindow::fillAlbumFolder(const AlbumChoice &choice)
{
    QDir::setCurrent(choice.folder);
    Storage::copyFolder(choice.styleFolder, choice.folder);
    QDir album(choice.folder);
    // mkdir does nothing but return false for a folder the style has brought along, so the results
    // are not looked at.
    album.mkdir(QStringLiteral("galleries"));
    album.mkdir(QStringLiteral("containers"));
    album.mkpath(QStringLiteral("containers/snapshoot"));
    for (const char *folder : {"containers", "layouts", "backgrounds", "borders", "galleries", "cliparts"})
        Platform::hideFolder(choice.folder + QLatin1Char('/') + QLatin1String(folder));
}

// Builds the album in memory from the template, writes its file and drops everything built. It
// works with two sequences in one scene: the template's pages, hidden, as sources, and the album's
// pages copied from them. The open album is not touched.
bool MainWindow::writeAlbumFromTemplate(NewAlbumDialog &wizard, AlbumChoice &choice, const QString &albumFile)
{
    openSplash();
    splashMessage(m_splash, QStringLiteral("Cargando Plantilla..."));
    fillAlbumFolder(choice);

    // The template's boxes and backgrounds are the new album's: its folder holds the style now.
    AlbumData *R = choice.record.release();
    R->albumName = choice.name;
    R->albumFolder = choice.folder;
    QGraphicsScene *scene = newPageScene(R->pageWidth, R->pageHeight);
    m_templateSequence = new PageSequence(R->pageWidth, R->pageHeight);
    m_templateSequence->setScene(scene);
    splashMessage(m_splash, tr("Leyendo informacion de la plantilla..."));
    m_templateSequence->loadAlbum(R, this);
    splashMessage(m_splash, tr("Tratando informacion de la plantilla..."));

    // The album's own sequence takes the template's record; the template's pages are the
    // sources of its pages.
    for (Page *page : m_templateSequence->pages())
        page->hide();
    for (Page *page : m_templateSequence->specialPages())
        page->hide();
    auto *sequence = new PageSequence(R->pageWidth, R->pageHeight);
    sequence->setAlbum(m_templateSequence->takeAlbum());
    R->sourceFolder = choice.styleFolder;
    sequence->setScene(scene);
    sequence->setFilePath(albumFile);
    addTemplateCovers(sequence, choice.folder);
    addTemplatePages(sequence, choice.albumPages);
    lockTemplateBoxes(sequence);
    R->minPages = wizard.smallestPageCount();
    R->maxPages = wizard.largestPageCount();

    // Must come before the two discards, which take the record with them.
    const bool written = writeAlbum(sequence, albumFile);
    // What was built is only the file's source: the album opens from the file, as any other.
    discardUnopened(sequence);
    // The template goes second: it is the last user of the shared scene, which is then deleted
    // too.
    discardUnopened(m_templateSequence);
    closeSplash();
    return written;
}

// Makes one cover for each special page of the template and loads the template's data into it.
void MainWindow::addTemplateCovers(PageSequence *sequence, const QString &albumFolder)
{
    for (PageData *special : std::as_const(sequence->album()->specialPages)) {
        const int before = int(sequence->specialPages().size());
        sequence->addSpecialPage(special->pageMode);
        // addSpecialPage need not add a page. Without this comparison, last() could be an earlier
        // cover, which would then be overwritten.
        if (sequence->specialPages().size() > before) {
            Page *cover = sequence->specialPages().last();
            cover->setBoxFolder(albumFolder);
            cover->loadPageData(special, this);
        }
    }
}

// Goes round the template's list of pages until the album has its count: 3 template pages and 7
// album pages give 0, 1, 2, 0, 1, 2, 0.
void MainWindow::addTemplatePages(PageSequence *sequence, int albumPages)
{
    const QList<TemplatePageData *> &templatePages = sequence->album()->templatePages;
    // An empty list would make the remainder below a division by zero.
    if (templatePages.isEmpty())
        return;
    for (int i = 0; i < albumPages; ++i) {
        const TemplatePageData *t = templatePages.at(i % templatePages.size());
        Page *source = m_templateSequence->pageAt(t->layoutid);
        if (!source) {
            Dialogs::message(this, QMessageBox::Warning, tr("Reference not found"),
                             tr("The reference to a page was not found in the template: ")
                                 + QString::number(t->layoutid),
                             QMessageBox::Ok);
            // A reference that leads nowhere is reported and passed over, so the album gets one
            // page fewer.
            continue;
        }
        sequence->appendCopyOf(source);
        Page *page = sequence->pages().last();
        // Only a valid colour is set; otherwise the page keeps what it was copied with.
        if (t->backgroundcolor.isValid())
            page->setBackgroundColor(t->backgroundcolor);
        // The album opens from its file: the pages' background copies still missing are made
        // then, with the other missing copies, on the decoding threads.
        page->setBackgroundName(source->backgroundName());
    }
}

// Gives the finished boxes their last properties before writing: all are blocked, those whose
// record holds a text become text boxes, and each takes its stacking order from its record.
void MainWindow::lockTemplateBoxes(PageSequence *sequence)
{
    for (const QList<Page *> *pages : {&sequence->pages(), &sequence->specialPages()}) {
        for (Page *page : *pages) {
            for (Container *box : page->containers()) {
                box->setBlocked(true);
                if (box->record() && !box->record()->textstring.isEmpty())
                    box->record()->isText = true;
                if (box->record())
                    box->setZValue(box->record()->zIndex);
            }
            if (page->kind() == 0)
                page->setIndex(page->number());
        }
    }
}

// The button and the menu ask about the open album first; the wizard calls loadAlbum(false), as
// its own question came before it opened.
void MainWindow::LoadAlbum()
{
    loadAlbum(true);
}

void MainWindow::loadAlbum(bool askFirst)
{
    if (askFirst && !askSaveChanges(SaveQuestion::Replacing))
        return;
    // Empty when the user cancels. The tests below run from left to right, so nothing is opened
    // then and the wizard stays.
    const QString path = askAlbumFileName();
    repaint();
    // The wizard goes only once the album is open: an unreadable file leaves it for another try.
    if (!path.isEmpty() && openAlbum(path) && m_newAlbumDialog) {
        NewAlbumDialog *wizard = m_newAlbumDialog;
        // Cleared before the dialog closes, so whatever closing sets off finds no current wizard.
        m_newAlbumDialog = nullptr;
        wizard->setClosable(true);
        wizard->close();
        wizard->deleteLater();
        repaint();
    }
    logLine(QStringLiteral(" Abrir album: ") + path);
}

// Forward slashes are needed, because buildAlbum and openAlbum cut the path at "/".
QString MainWindow::askAlbumFileName()
{
    return QDir::fromNativeSeparators(Dialogs::getOpenFileName(
        this, tr("Open Album"), Storage::userDataPath(QStringLiteral("albums")), tr("Album files (*.pmx)")));
}

namespace {

// The page counts an album may have: a damaged file beyond them would ask for scenes no machine
// holds (a page side beyond CachedCopy::MaxSide likewise).
constexpr int MaxAlbumPages = 10000;

// What makes a record no album the window can show; empty when it is one.
QString unusableAlbum(const AlbumData &album)
{
    // Each test returns the reason for the log. They look only at the record, before any scene or
    // page is made from it.
    if (album.pages.isEmpty())
        return QStringLiteral("sin paginas");
    if (album.pages.size() > MaxAlbumPages)
        return QStringLiteral("demasiadas paginas");
    // An album needs at least one special page of mode 1, which the message calls its cover; other
    // special pages alone are not enough.
    if (std::none_of(album.specialPages.cbegin(), album.specialPages.cend(),
                     [](const PageData *page) { return page->pageMode == 1; }))
        return QStringLiteral("sin portada");
    // Both limits are included: a side of 1 and one of CachedCopy::MaxSide pass, 0 and negative
    // values do not.
    const auto side = [](int length) { return length >= 1 && length <= CachedCopy::MaxSide; };
    if (!side(album.pageWidth) || !side(album.pageHeight))
        return QStringLiteral("tamaño de pagina fuera de rango");
    return QString();
}

} // namespace

// Reads a file into a complete sequence with its own scene, or returns null with the reason in the
// log. Nothing of the open album changes, so the caller can still go back.
PageSequence *MainWindow::buildAlbum(const QString &path)
{
    std::unique_ptr<AlbumData> A(AlbumFile::read(path));
    const QString problem = A ? unusableAlbum(*A) : QStringLiteral("no se puede leer");
    if (!problem.isEmpty()) {
        logLine(QStringLiteral(" Error al abrir el album (") + problem + QStringLiteral("): ") + path);
        return nullptr;
    }
    // Folder and name come from where the file lies, not from what it says, so an album moved or
    // renamed on disk opens as what it is now: ".../albums/boda/album.pmx" gives the folder
    // ".../albums/boda" and the name "boda".
    A->albumFolder = path.left(path.lastIndexOf(QLatin1Char('/')));
    A->albumName = A->albumFolder.section(QLatin1Char('/'), -1);

    auto *sequence = new PageSequence(A->pageWidth, A->pageHeight);
    sequence->setScene(newPageScene(A->pageWidth, A->pageHeight));
    sequence->setFilePath(path);
    sequence->loadAlbum(A.release(), this);
    // The record passed its checks, but loading may still have produced no page or no cover.
    // openAlbum relies on at least one cover being there.
    if (sequence->specialPages().isEmpty() || sequence->pages().isEmpty()) {
        logLine(QStringLiteral(" Error al abrir el album (sin portada o sin paginas): ") + path);
        discardUnopened(sequence);
        return nullptr;
    }
    return sequence;
}

// Drops a sequence that was built but never shown. The counting has to be switched off first: a
// box that reported its photo as released would take out an entry of the open album for the same
// photo.
void MainWindow::discardUnopened(PageSequence *&sequence)
{
    // Its boxes never counted among the open album's placed photos: they take none away.
    for (const QList<Page *> *pages : {&sequence->pages(), &sequence->specialPages()})
        for (Page *page : *pages)
            for (Container *box : page->containers())
                box->setCountsInUsedPhotos(false);
    discardSequence(sequence);
}

// Replaces the open album by the one in the file. Until buildAlbum has succeeded nothing is
// changed, and after that nothing here fails, so the window never ends up with half an album.
bool MainWindow::openAlbum(QString path)
{
    BusyWithAlbum busy(m_albumBusy);
    update();
    openSplash();
    splashMessage(m_splash, tr("Preparando el album..."));

    // The new album is read and built whole before anything of the open one is cleared.
    PageSequence *sequence = buildAlbum(path);
    if (!sequence) {
        closeSplash();
        messageBox(QStringLiteral(":/images/warning.png"), QMessageBox::Ok, QMessageBox::Ok, tr("Abrir álbum"),
                   tr("No se ha podido leer el álbum:\n") + QDir::toNativeSeparators(path));
        return false;
    }
    AlbumData *A = sequence->album();

    // Also drops entries that building the new pages may have added; the loop over the boxes below
    // makes the list anew. The old boxes, released in a moment, find nothing of theirs to remove.
    m_usedPhotos.clear();
    m_navigator->clearStrips();
    m_photosModel->clear();

    discardSequence(m_pageSequence);
    ui->graphicsView->setScene(sequence->scene());
    m_pageSequence = sequence;
    followCopies(sequence);
    // Index -1 is the cover, so an album opens on it.
    sequence->setCurrentIndex(-1);
    m_currentIndex = -1;
    sequence->showCurrentPage();

    m_composer->showBackgrounds(A);

    splashMessage(m_splash, tr("Generando la secuencia de paginas..."));
    // pages whose copies are still being made are drawn again when they are (pageCopiesMade)
    m_navigator->fillStrips();
    for (const QList<Page *> *pages : {&sequence->pages(), &sequence->specialPages()}) {
        for (Page *page : *pages) {
            for (Container *box : page->containers()) {
                box->setBlocked(true);
                // One entry per picture placed, as every later placement adds one.
                if (!box->photoPath().isEmpty())
                    m_usedPhotos.append(box->photoPath());
                box->computeQuality();
            }
        }
    }

    // ".../boda/album.pmx" shows as "boda"; a file saved under another name, such as
    // ".../verano.pmx", shows as "verano.pmx".
    QString displayName = path;
    if (displayName.endsWith(QLatin1String("/album.pmx")))
        displayName.chop(int(qstrlen("/album.pmx")));
    displayName = displayName.section(QLatin1Char('/'), -1);
    ui->gvFotos->horizontalScrollBar()->setValue(1);

    splashMessage(m_splash, tr("Cargando miniaturas..."));
    m_photosModel->loadImageFolder(A->albumFolder + QStringLiteral("/galleries"), 100, 80);
    m_photosScene->rebuildFromModel(m_photosModel, 0);
    refreshUsedPhotos();

    // first() needs a cover to exist, which buildAlbum has checked.
    sequence->specialPages().first()->setCoverSheets(0);
    // The canvas keeps paths relative to the album's own folder.
    QDir::setCurrent(A->albumFolder);
    setWindowTitle(QStringLiteral("Pelmora - ") + displayName);

    // After the gallery has been rebuilt, because the number of photos loaded is counted from the
    // items in its scene.
    slotRefreshInfo();
    slotRefreshList();
    // Discarding the old sequence left no current page; this finds the new album's cover.
    updateCurrentPage();

    m_composer->loadCategories(A->albumFolder);

    for (QGraphicsView *view : {ui->gvLayouts, ui->gvFotos, ui->gvTemplateSequence, ui->gvBackgrounds})
        view->horizontalScrollBar()->setValue(1);
    closeSplash();
    return true;
}

bool MainWindow::writeOpenAlbum(const QString &path)
{
    return writeAlbum(m_pageSequence, path);
}

// The pages' present state goes into the record first, since the file is written from the record
// alone.
bool MainWindow::writeAlbum(PageSequence *sequence, const QString &path)
{
    sequence->syncToAlbum();
    return AlbumFile::write(path, sequence->album());
}

// True means that nothing would be lost by going on. That includes having no album at all, so
// callers need no test of their own.
bool MainWindow::SaveAlbum()
{
    if (!m_pageSequence)
        return true;
    setCursor(Qt::WaitCursor);
    bool saved = true;
    if (m_pageSequence->filePath().isEmpty()) {
        SaveAlbumAs();
        // SaveAlbumAs returns nothing, but it sets the path only after a good write. A path that
        // is still empty therefore means cancelled or failed.
        saved = !m_pageSequence->filePath().isEmpty();
    } else if (!writeOpenAlbum(m_pageSequence->filePath())) {
        saved = false;
        reportSaveFailure(m_pageSequence->filePath());
    }
    setCursor(Qt::ArrowCursor);
    return saved;
}

// Called by the timer. It writes over the album's own file and never asks for a name, so an album
// without a path is left alone.
void MainWindow::autosave()
{
    // An album being created or opened is not whole yet.
    if (!m_pageSequence || m_albumBusy || m_pageSequence->filePath().isEmpty())
        return;
    if (writeOpenAlbum(m_pageSequence->filePath())) {
        // A good write ends the run of failures, so the next failure is shown to the user again.
        m_autosaveWarned = false;
        return;
    }
    logLine(QStringLiteral(" Error en el guardado automatico: ") + m_pageSequence->filePath());
    if (!m_autosaveWarned) {
        // Set before the message appears: the timer goes on while the box is open, and a further
        // failure must find the flag set, or the boxes would pile up. Later failures in the same
        // run go only to the log.
        m_autosaveWarned = true;
        reportSaveFailure(m_pageSequence->filePath());
    }
}

void MainWindow::reportSaveFailure(const QString &path)
{
    messageBox(QStringLiteral(":/images/warning.png"), QMessageBox::Ok, QMessageBox::Ok, tr("Guardar álbum"),
               tr("No se ha podido guardar el álbum en:\n") + QDir::toNativeSeparators(path));
}

// Asks for a file and writes the album there. The album takes the new path only once the write has
// succeeded; after a cancel or a failure it keeps the old one, and later saves go where they went
// before.
void MainWindow::SaveAlbumAs()
{
    if (!m_pageSequence)
        return;
    const QString name = QDir::fromNativeSeparators(Dialogs::getSaveFileName(
        this, tr("Save Album"), Storage::userDataPath(QStringLiteral("albums")), tr("Album files (*.pmx)")));
    if (name.isEmpty())
        return;
    if (!writeOpenAlbum(name)) {
        reportSaveFailure(name);
        return;
    }
    m_pageSequence->setFilePath(name);
}

// --- help pages and tips ---

void MainWindow::showTip(int tip)
{
    m_helpDialog = HelpDialog::open(this, m_appDir.absolutePath(), tip);
}

} // namespace Gui
