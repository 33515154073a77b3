#include "mainwindow.h"

#include "designerlog.h"
#include "infopanelpage.h"
#include "layoutcomposer.h"
#include "messageboxstyle.h"
#include "pagenavigator.h"
#include "photoexplorer.h"
#include "ui_dialognewalbum.h"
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


namespace Gui {

namespace {

const char *const EmptyImage = ":no-image.png";

MainWindow::ExitFunction &exitFunction()
{
    static MainWindow::ExitFunction function;
    return function;
}

MainWindow::ExitFunction &leaveLoopFunction()
{
    static MainWindow::ExitFunction function;
    return function;
}

bool localeIsSpain(const QLocale &locale)
{
    return QLocale::territoryToString(locale.territory()) == QLatin1String("Spain");
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui_MainWindowClass>())
    , m_appDir(Platform::programsDir())
    , m_deployment(DeploymentSettings::fromProgramsDir())
{
    ui->setupUi(this);
    m_formReady = true;
    m_navigator = std::make_unique<PageNavigator>(*this, *ui);
    m_composer = std::make_unique<LayoutComposer>(*this, *ui);
    m_explorer = std::make_unique<PhotoExplorer>(*this, *ui);

    m_testModeBusy = false;
    m_logoStyle = ui->logo->styleSheet();
    // The switch turns the mode back to what the file says, shows its logo and writes it back.
    m_testMode = !Config::readTestMode(configPath());
    changeTestMode();

    // The panel shows a remote page: its own page decides what may load, and it starts empty.
    ui->webView->setPage(new InfoPanelPage(ui->webView));
    ui->webView->setUrl(QUrl(QStringLiteral("about:blank")));
    ui->frmInfo->hide();

    m_splash = new QSplashScreen(QPixmap(QStringLiteral(":/images/welcomeBackground.png")));
    m_splash->show();

    m_menu = new Menu();

    const QColor accent(QStringLiteral("#A0CC3A"));
    m_pagesScene = new Scene(0, 0, ui->gvTemplateSequence->width(), ui->gvTemplateSequence->height(), 100, 80,
                             10, 1, 1, false);
    m_pagesScene->setSelectionStyle(10, accent, 0, 0, 0);
    ui->gvTemplateSequence->setScene(m_pagesScene);
    m_coversScene = new Scene(0, 0, ui->gvTemplateSequenceSpecial->width(), ui->gvTemplateSequenceSpecial->height(),
                              100, 80, 10, 1, 1, false);
    m_coversScene->setSelectionStyle(10, accent, 0, 0, 0);
    ui->gvTemplateSequenceSpecial->setScene(m_coversScene);
    m_layoutsScene = new Scene(0, 0, ui->gvLayouts->width(), ui->gvLayouts->height(), 100, 80, 10, 1, 1, false);
    m_layoutsScene->setItemsDraggable(true);
    ui->gvLayouts->setScene(m_layoutsScene);
    m_backgroundsScene = new Scene(0, 0, ui->gvBackgrounds->width(), ui->gvBackgrounds->height(), 100, 80, 10, 1,
                                   1, false);
    m_backgroundsScene->setItemsDraggable(true);
    ui->gvBackgrounds->setScene(m_backgroundsScene);

    m_backgroundsModel = new ThumberModel(nullptr);
    m_photosModel = new ThumberModel(nullptr);
    m_layoutsModel = new ThumberModel(nullptr);
    m_coversModel = new ThumberModel(nullptr);
    m_pagesModel = new ThumberModel(nullptr);

    connect(m_layoutsModel, &ThumberModel::signalRefreshWelcomeDialog, this, &MainWindow::slotRefreshSplash);
    connect(m_backgroundsModel, &ThumberModel::signalRefreshWelcomeDialog, this, &MainWindow::slotRefreshSplash);
    connect(m_pagesScene, &Scene::signalItemDoubleClicked, this, &MainWindow::slotLayoutDobleClicked);
    connect(m_coversScene, &Scene::signalItemDoubleClicked, this, &MainWindow::slotLayoutSpecialDobleClicked);

    m_backgroundsModel->Kind = ThumberModel::AlbumBackgrounds;
    m_photosModel->Kind = ThumberModel::AlbumPhotos;
    m_layoutsModel->Kind = ThumberModel::Layouts;
    m_coversModel->Kind = ThumberModel::CoverStrip;
    m_pagesModel->Kind = ThumberModel::PageStrip;

    m_splash->showMessage(tr("\t\t  Cargando miniaturas..."), Qt::AlignLeft | Qt::AlignVCenter, Qt::white);

    m_layoutsScene->rebuildFromModel(m_layoutsModel, 0);
    ui->gvLayouts->setStyleSheet(m_layoutsScene->sceneItems().isEmpty()
                                     ? QStringLiteral("background-image: url(:/images/infoPlantillas.png);"
                                                      "background-position: center;background-repeat: no-repeat;")
                                     : QString());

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

    m_explorerModel = new ThumberModel(nullptr);
    m_explorerModel->Kind = ThumberModel::Explorer;
    m_explorerScene = new Scene(0, 0, ui->gvImages->width() - 20, ui->gvImages->height() - 20, 133, 100, 30, 0, 0,
                                false);
    m_explorerScene->setMenu(m_menu);
    m_explorerScene->setSelectionStyle(1, accent, 5, 3, 0);
    m_explorerScene->setItemsDraggable(true);
    ui->gvImages->setScene(m_explorerScene);
    m_explorerScene->rebuildFromModel(m_explorerModel, 0);
    connect(m_explorerScene, &Scene::signalItemDoubleClicked, this, [this] { slotEditImage(false); });

    slotLoadFileSystem(false);

    m_trashScene = new Scene(0, 0, ui->trashPhotos->width(), ui->trashPhotos->height(), 100, 80, 0, 1, 2, false);
    m_trashScene->setItemsDraggable(true);
    ui->trashPhotos->setAcceptDrops(true);
    ui->trashPhotos->setScene(m_trashScene);

    for (QWidget *page : {ui->tabAlbum, ui->tabBackgrounds, ui->tabModels})
        ui->tabWidget_5->removeTab(ui->tabWidget_5->indexOf(page));
    m_firstSideTabText = ui->tabWidget_5->tabText(0);
    m_ignoreTabChange = false;

    m_mailSender = new MailSender(this, ui->btnEnviarAmigo, this);

    NewFromTemplate(true);

    connectButtons();
    connectActions();
    connectBrowser();

    connect(m_menu->actionDeleteImage, &QAction::triggered, this, &MainWindow::slotDeleteImage);
    connect(m_menu->actionEdit, &QAction::triggered, this, &MainWindow::slotEditImageFromMouse);

    if (m_pageSequence)
        updateCurrentPage();

    resizeEvent(nullptr);
    setCursor(Qt::ArrowCursor);
}

MainWindow::~MainWindow()
{
    // The worker hands thumbnails to this window: it ends first.
    stopThumbnailWorker();
    if (m_autosaveTimer)
        m_autosaveTimer->stop();
    // Views let go of their scenes, the album's pages go before the galleries, the galleries
    // before the models they show, the menu they share last.
    const QList<QGraphicsView *> views{ui->graphicsView, ui->gvTemplateSequence, ui->gvTemplateSequenceSpecial,
                                       ui->gvLayouts, ui->gvBackgrounds, ui->gvFotos, ui->gvImages,
                                       ui->trashPhotos};
    for (QGraphicsView *view : views)
        view->setScene(nullptr);
    if (mainWindow() == this)
        setMainWindowForTesting(nullptr);
    // The sequences go with the page scenes they stand in.
    discardSequence(m_templateSequence);
    discardSequence(m_pageSequence);
    m_currentPage = nullptr;
    for (Scene *scene : {m_pagesScene, m_coversScene, m_layoutsScene, m_backgroundsScene, m_photosScene,
                         m_explorerScene, m_trashScene})
        delete scene;
    for (ThumberModel *model : {m_pagesModel, m_coversModel, m_layoutsModel, m_backgroundsModel, m_photosModel,
                                m_explorerModel})
        delete model;
    delete m_menu;
    delete m_splash;
}

// --- the seam ---

void MainWindow::photoPlaced(const QString &path)
{
    m_usedPhotos.append(path);
}

void MainWindow::photoReleased(const QString &path)
{
    m_usedPhotos.removeOne(path);
}

QString MainWindow::programsFolder() const
{
    return Platform::programsDir();
}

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
    if (QAbstractButton *retry = box.button(QMessageBox::Retry))
        retry->setText(tr("Vista preeliminar"));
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
    if (sequence == m_pageSequence)
        return;
    delete m_pageSequence;
    m_pageSequence = sequence;
    m_currentPage = nullptr;
}

ServiceEndpoints MainWindow::endpoints() const
{
    return ServiceEndpoints(m_deployment, m_testMode);
}

bool MainWindow::composeMode() const
{
    return ui->CentralTabWidget->currentIndex() == 1;
}

QString MainWindow::configPath() const
{
    return m_appDir.absolutePath() + QStringLiteral("/config.cfg");
}

void MainWindow::setExitFunction(ExitFunction function)
{
    exitFunction() = std::move(function);
}

void MainWindow::setLeaveLoopFunction(ExitFunction function)
{
    leaveLoopFunction() = std::move(function);
}

void MainWindow::leaveEventLoop()
{
    if (leaveLoopFunction())
        leaveLoopFunction()(0);
    else
        QCoreApplication::exit(0);
}

void MainWindow::stopThumbnailWorker()
{
    if (!m_thumbnailWorker)
        return;
    m_thumbnailWorker->stop();
    delete m_thumbnailWorker;
    m_thumbnailWorker = nullptr;
}

// --- closing ---

void MainWindow::closeEvent(QCloseEvent *event)
{
    Quit();
    // The window never closes by itself: the end of the event loop ends it.
    event->ignore();
}

void MainWindow::Quit()
{
    const QPixmap picture(QStringLiteral(":/images/warning.png"));
    QMessageBox box;
    box.setModal(true);
    box.setLocale(locale());
    box.setIconPixmap(picture);
    box.setStandardButtons(QMessageBox::Save | QMessageBox::No | QMessageBox::Cancel);
    box.setStyleSheet(MessageBoxStyle::sheet());
    box.setWindowIcon(QIcon(QStringLiteral(":/images/logo.png")));
    if (localeIsSpain(locale())) {
        box.button(QMessageBox::Save)->setText(tr("Guardar"));
        box.button(QMessageBox::No)->setText(tr("No Guardar"));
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
        if (!SaveAlbum()) {
            // Ending now would lose the album: the user hears of it and the window stays.
            logLine(QStringLiteral(" Error al guardar el album, Pelmora sigue abierto"));
            messageBox(QStringLiteral(":/images/warning.png"), QMessageBox::Ok, QMessageBox::Ok,
                       tr("Guardar cambios"),
                       tr("No se ha podido guardar el álbum. Pelmora sigue abierto para que no pierda sus "
                          "cambios."));
            return;
        }
        logLine(QStringLiteral(" Cierre Pelmora"));
        leaveEventLoop();
    } else if (answer == QMessageBox::No) {
        logLine(QStringLiteral(" Cierre Pelmora"));
        leaveEventLoop();
    }
}

void MainWindow::slotQuit()
{
    logLine(QStringLiteral(" Cierre Pelmora"));
    leaveEventLoop();
    // Nothing runs after this: what the log holds must be on disk first.
    DesignerLog::stop();
    if (exitFunction()) {
        exitFunction()(0);
        return;
    }
    Platform::exitNow(0);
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
    if (!composeMode())
        return;
    QGraphicsView *view = ui->graphicsView;
    const QTransform current = view->transform();
    const qreal dx = current.dx();
    const qreal dy = current.dy();
    view->resetTransform();
    view->translate(dx, dy);
    view->scale(value / 100.0, value / 100.0);
}

void MainWindow::slotZoomIn()
{
    ui->sdrZoom_2->setValue(ui->sdrZoom_2->value() + ui->sdrZoom_2->singleStep());
}

void MainWindow::slotZoomOut()
{
    if (composeMode())
        ui->sdrZoom_2->setValue(ui->sdrZoom_2->value() - ui->sdrZoom_2->singleStep());
}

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
    if (!m_formReady)
        return;
    logLine(QStringLiteral(" Evento de Redimension de la ventana"));
    slotZoom(100);
    const QScrollBar *horizontal = ui->graphicsView->horizontalScrollBar();
    const QScrollBar *vertical = ui->graphicsView->verticalScrollBar();
    int k = 100;
    for (;;) {
        if (horizontal->maximum() <= horizontal->minimum() && vertical->maximum() <= vertical->minimum())
            break;
        if (k <= 25)
            break;
        slotZoom(k);
        --k;
    }
    setZoomSlider(k - 2);
    if (m_pageSequence && m_pageSequence->currentIndex() == -1)
        setZoomSlider(ui->sdrZoom_2->value() - 20);
}

void MainWindow::ToggleShowTwoPages()
{
    if (m_pageSequence)
        m_pageSequence->showCurrentPage();
}

// --- test mode ---

void MainWindow::changeTestMode()
{
    if (m_testModeBusy)
        return;
    m_testModeBusy = true;
    if (m_testMode) {
        logLine(QStringLiteral(" Pelmora modo Produccion"));
        m_testMode = false;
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
    logLine(QStringLiteral(" Pelmora - Modo exploracion"));
    ui->tabWidget_5->setCurrentIndex(1);
    ui->CentralTabWidget->setCurrentIndex(0);
    ui->tabWidget_5->setTabText(0, m_firstSideTabText);
    for (QWidget *page : {ui->tabAlbum, ui->tabBackgrounds, ui->tabModels}) {
        const int index = ui->tabWidget_5->indexOf(page);
        if (index >= 0)
            ui->tabWidget_5->removeTab(index);
    }
    ui->gvFotos->setAcceptDrops(true);
    ui->trashPhotos->show();
    if (m_pageSequence)
        updateCurrentPage();
}

void MainWindow::slotChangeTabToExplorar(int tab)
{
    QTabWidget *side = ui->tabWidget_5;
    if (tab == 0 && ui->CentralTabWidget->currentIndex() != 1) {
        if (m_ignoreTabChange) {
            m_ignoreTabChange = false;
        } else {
            logLine(QStringLiteral(" Pelmora - Modo componer"));
            m_ignoreTabChange = true;
            stopThumbnailWorker();
            side->setCurrentIndex(1);
            ui->CentralTabWidget->setCurrentIndex(1);
            m_explorerScene->clearSelection();
            m_photosScene->clearSelection();
            side->setCurrentIndex(1);
            side->setTabText(0, tr("Añadir fotos"));
            side->insertTab(2, ui->tabAlbum, tr("Mi Álbum"));
            side->insertTab(3, ui->tabModels, tr("Plantillas"));
            side->insertTab(4, ui->tabBackgrounds, tr("Fondos"));
            ui->gvFotos->setAcceptDrops(false);
            ui->trashPhotos->hide();
            updateCurrentPage();
            resizeEvent(nullptr);
            showTip(3);
        }
    } else {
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

ProjectInfo MainWindow::projectInfo() const
{
    ProjectInfo info;
    if (!m_pageSequence || !m_pageSequence->album())
        return info;
    const AlbumData *album = m_pageSequence->album();
    info.name = album->albumName;
    info.albumPages = m_pageSequence->pages().size();
    info.dimensionWidth = album->dimensionWidth;
    info.dimensionHeight = album->dimensionHeight;
    // Each photo thumbnail carries one caption item.
    info.photosLoaded = m_photosScene ? m_photosScene->items().size() / 2 : 0;
    for (const Container *box : pictureBoxes()) {
        ++info.pictureBoxes;
        if (!box->imageFile().isEmpty() && box->imageFile() != QLatin1String(EmptyImage))
            ++info.placedBoxes;
    }
    return info;
}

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

    // The placed photos, afresh from the boxes.
    m_usedPhotos.clear();
    for (const Container *box : pictureBoxes()) {
        if (!box->isEmpty() && !box->photoPath().isEmpty())
            m_usedPhotos.append(box->photoPath());
    }

    const QUrl address = widgetAddress(endpoints().widgetUrl(), m_productId, Config::readProviderId(configPath()),
                                       info);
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

void MainWindow::slotRefreshSplash(QString file)
{
    if (!m_splash || !m_splash->isVisible())
        return;
    m_splash->showMessage(tr("\t\t  Cargando:  ") + file, Qt::AlignLeft | Qt::AlignVCenter, Qt::white);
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
    m_autosaveTimer = new QTimer(this);
    connect(m_autosaveTimer, &QTimer::timeout, this, &MainWindow::autosave);
    m_autosaveTimer->start(timing().autosaveMs);

    connect(ui->btnNew, &QPushButton::clicked, this, [this] { NewFromTemplate(); });
    connect(ui->btnOpen, &QPushButton::clicked, this, &MainWindow::LoadAlbum);
    connect(ui->btnSave, &QPushButton::clicked, this, &MainWindow::SaveAlbum);
    connect(ui->btnPagLeft, &QPushButton::clicked, this, &MainWindow::slotMovePageToLeft);
    connect(ui->btnPagRight, &QPushButton::clicked, this, &MainWindow::slotMovePageToRight);
    connect(ui->editImageBtn, &QPushButton::clicked, this, [this] { slotEditImage(false); });
    connect(ui->btnRotateRight, &QPushButton::clicked, this, &MainWindow::slotRotateRight);
    connect(ui->btnZoomAuto, &QPushButton::clicked, this, [this] { resizeEvent(nullptr); });
    connect(ui->btnRotateLeft, &QPushButton::clicked, this, &MainWindow::slotRotateLeft);
    connect(ui->misDocBtn, &QPushButton::clicked, this, &MainWindow::slotChangeRootDir);
    connect(ui->allBtn, &QPushButton::clicked, this, &MainWindow::slotSelectAll);
    connect(ui->btnPhotoEdit, &QPushButton::clicked, this, &MainWindow::slotEditImageSelected);
    connect(ui->btnExplorar, &QPushButton::clicked, this, &MainWindow::slotChangeTabToComponer);
    connect(ui->tabWidget_5, &QTabWidget::currentChanged, this, &MainWindow::slotChangeTabToExplorar);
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
    connect(ui->actionSalir, &QAction::triggered, this, &MainWindow::Quit);
    connect(ui->actionPrint_Album, &QAction::triggered, this, &MainWindow::slotPrintAlbum);
    connect(ui->actionCropInternal_Container, &QAction::triggered, this, &MainWindow::slotCropInternal);
    connect(ui->actionImage_Background, &QAction::triggered, this, &MainWindow::slotSelectBackground);
    connect(ui->actionColor_Background, &QAction::triggered, this, &MainWindow::slotSelectBackgroundColor);
}

void MainWindow::connectBrowser()
{
    connect(ui->tvDirBrowser, &QTreeView::clicked, this, &MainWindow::selectDirectory);
    connect(ui->tvDirBrowser, &QTreeView::activated, this, &MainWindow::selectDirectory);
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
void MainWindow::slotEditImageFromMouse() { m_explorer->editImage(true); }
void MainWindow::slotSelectAll() { m_explorer->selectAll(); }
void MainWindow::slotEditImageSelected() { m_explorer->editImageSelected(); }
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

void MainWindow::updateCurrentPage(int)
{
    // The modes and the start-up need it; pages are found by list position, the cover by index.
    if (!m_pageSequence) {
        m_currentPage = nullptr;
        return;
    }
    m_currentIndex = m_pageSequence->currentIndex();
    if (m_currentIndex >= 0) {
        m_currentPage = m_pageSequence->pages().value(m_currentIndex, nullptr);
    } else {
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
    Tremalo::Options options;
    options.testMode = m_testMode;
    options.saveAlbum = [this] { return SaveAlbum(); };
    options.openPreview = [this] { slotPreview(); };
    m_orderDialog = Tremalo::openOrder(this, options);
}

// --- album creation, opening and saving ---

namespace {

// The characters the wizard's name message lists; with a plain path component they are refused
// before any folder is touched.
const QString RefusedNameCharacters = QStringLiteral("|@#~€¬?¿=)(/&%$·\"!\\");

bool acceptableAlbumName(const QString &name)
{
    if (!Platform::isPlainPathComponent(name))
        return false;
    for (const QChar c : name)
        if (RefusedNameCharacters.contains(c))
            return false;
    return true;
}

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
    explicit BusyWithAlbum(bool &flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~BusyWithAlbum() { m_flag = m_was; }

private:
    bool &m_flag;
    bool m_was;
};

} // namespace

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

void MainWindow::discardSequence(PageSequence *&sequence)
{
    if (!sequence)
        return;
    if (sequence == m_pageSequence)
        showCopiesProgress(0, 0);
    QGraphicsScene *scene = sequence->scene();
    if (m_currentPage && m_currentPage->owner() == sequence)
        m_currentPage = nullptr;
    // The pages leave their scene as they go; the scene goes after them.
    delete sequence;
    sequence = nullptr;
    // Only the scenes the window made itself are its to delete.
    if (scene && m_ownPageScenes.contains(scene) && scene != (m_pageSequence ? m_pageSequence->scene() : nullptr)
        && scene != (m_templateSequence ? m_templateSequence->scene() : nullptr)) {
        m_ownPageScenes.remove(scene);
        if (ui->graphicsView->scene() == scene)
            ui->graphicsView->setScene(nullptr);
        delete scene;
    }
}

QGraphicsScene *MainWindow::newPageScene(double pageWidth, double pageHeight)
{
    auto *scene = new QGraphicsScene;
    // Every page and box of the album stands at the same place and one page shows: an index
    // of them all only costs time and memory (seconds for a long album) and finds nothing faster.
    scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    m_ownPageScenes.insert(scene);
    scene->setSceneRect(-20, -20, pageWidth + 50, pageHeight + 50);
    return scene;
}

void MainWindow::followCopies(PageSequence *sequence)
{
    CopyMaker *copies = sequence->copyMaker();
    connect(copies, &CopyMaker::progress, this, &MainWindow::showCopiesProgress);
    connect(copies, &CopyMaker::pageReady, this, &MainWindow::pageCopiesMade);
    showCopiesProgress(copies->made(), copies->total());
}

void MainWindow::showCopiesProgress(int made, int total)
{
    if (made >= total) {
        if (m_copiesStatus) {
            m_copiesProgress->setValue(m_copiesProgress->maximum());
            m_copiesStatus->hide();
        }
        return;
    }
    if (!m_copiesStatus) {
        m_copiesStatus = new QWidget(this);
        m_copiesStatus->setObjectName(QStringLiteral("copiesStatus"));
        auto *layout = new QHBoxLayout(m_copiesStatus);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(tr("Preparando las fotos del álbum"), m_copiesStatus);
        m_copiesProgress = new QProgressBar(m_copiesStatus);
        m_copiesProgress->setObjectName(QStringLiteral("copiesProgress"));
        m_copiesProgress->setAccessibleName(label->text());
        m_copiesProgress->setFormat(QStringLiteral("%v / %m"));
        m_copiesProgress->setMaximumWidth(240);
        layout->addWidget(label);
        layout->addWidget(m_copiesProgress);
        statusBar()->addPermanentWidget(m_copiesStatus);
    }
    m_copiesStatus->show();
    m_copiesProgress->setRange(0, total);
    m_copiesProgress->setValue(made);
}

void MainWindow::pageCopiesMade(Page *page)
{
    if (!m_pageSequence || !page)
        return;
    ThumberModel *model = m_pagesModel;
    Scene *strip = m_pagesScene;
    int row = int(m_pageSequence->pages().indexOf(page));
    if (row < 0) {
        model = m_coversModel;
        strip = m_coversScene;
        row = int(m_pageSequence->specialPages().indexOf(page));
    }
    if (row < 0 || row >= model->rowCount())
        return;
    const QPixmap thumbnail = ThumberModel::renderPage(page, 0.1, 0.1, true, false, false);
    model->setPixmap(row, thumbnail);
    if (SceneItem *item = strip->sceneItems().value(row, nullptr)) {
        const QSize cell = item->rect().size().toSize();
        item->setPixmap(thumbnail.width() > cell.width() || thumbnail.height() > cell.height()
                            ? thumbnail.scaled(cell, Qt::KeepAspectRatio, Qt::FastTransformation)
                            : thumbnail);
    }
}

void MainWindow::NewFromTemplate(bool first)
{
    auto *dialog = new NewAlbumDialog(this, m_appDir.absolutePath(), [this] {
        if (m_pageSequence)
            SaveAlbum();
    });
    // A wizard left from an earlier request goes once its own run has ended.
    if (m_newAlbumDialog)
        m_newAlbumDialog->deleteLater();
    m_newAlbumDialog = dialog;
    Ui::DialogNewAlbum *form = dialog->form();
    connect(form->btnNewStyles, &QPushButton::clicked, this, [this] { slotOpenStyles(); });
    form->btnNewStyles->hide();
    connect(dialog, &NewAlbumDialog::slotDownloadStyles, this, &MainWindow::slotOpenStyles);
    if (first) {
        form->btnCancelar->setText(tr("Salir"));
        connect(form->btnCancelar, &QPushButton::clicked, this, &MainWindow::slotQuit);
        dialog->setClosable(false);
    } else {
        askSaveChanges();
        dialog->setClosable(true);
    }
    connect(form->btnOk, &QPushButton::clicked, this, &MainWindow::slotSelectTemplateAccepted);
    connect(dialog, &QDialog::accepted, this, &MainWindow::slotSelectTemplateAccepted);
    connect(form->btnOpen, &QPushButton::clicked, this, &MainWindow::LoadAlbum);
    Dialogs::exec(dialog);
}

void MainWindow::askSaveChanges()
{
    QMessageBox box;
    box.setLocale(locale());
    box.setIconPixmap(QPixmap(QStringLiteral(":/images/warning.png")));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::No);
    box.setStyleSheet(MessageBoxStyle::sheet());
    box.setWindowIcon(QIcon(QStringLiteral(":/images/trayicon_normal.png")));
    if (localeIsSpain(locale())) {
        box.button(QMessageBox::Save)->setText(tr("Guardar"));
        box.button(QMessageBox::No)->setText(tr("No Guardar"));
        box.setWindowTitle(tr("Guardar cambios"));
        box.setText(tr("¿Desea guardar los cambios antes de cerrar?"));
    } else {
        box.setWindowTitle(tr("Save changes"));
        box.setText(tr("Do you want to save the last change before quit?"));
    }
    box.adjustSize();
    if (Dialogs::exec(&box) == QMessageBox::Save)
        SaveAlbum();
}

void MainWindow::slotSelectTemplateAccepted()
{
    NewAlbumDialog *wizard = m_newAlbumDialog;
    if (!wizard)
        return;
    Ui::DialogNewAlbum *form = wizard->form();
    logLine(QStringLiteral(" Nuevo álbum - Template ") + form->cmbTipo->currentText());

    if (form->txtName->text().isEmpty()) {
        messageBox(QStringLiteral(":/images/info.png"), QMessageBox::Ok, QMessageBox::Ok, tr("El álbum no tiene nombre"),
                   tr("Por favor, indique un nombre para el álbum que va a crear."));
        return;
    }
    form->txtName->setText(form->txtName->text().toLower());
    const QString name = form->txtName->text();
    // The name becomes a folder under the albums folder: it is checked before any folder is touched.
    if (!acceptableAlbumName(name)) {
        messageBox(QStringLiteral(":/images/warning.png"), QMessageBox::Ok, QMessageBox::Ok, tr("Nombre incorrecto"),
                   refusedNameText());
        return;
    }
    // A page count that gives no album page makes no album.
    const int albumPages = form->cmbPags->currentText().toInt() / 2;
    if (albumPages < 1) {
        messageBox(QStringLiteral(":/images/warning.png"), QMessageBox::Ok, QMessageBox::Ok,
                   tr("Número de páginas incorrecto"), tr("Por favor, elija el número de páginas del álbum."));
        return;
    }

    // The style and its template are checked, and the template read, before anything changes.
    auto stopHidden = [&](const QString &title, const QString &text) {
        wizard->setClosable(true);
        wizard->hide();
        wizard->repaint();
        repaint();
        Dialogs::message(this, QMessageBox::Warning, title, text, QMessageBox::Ok);
    };
    const QString style = form->cmbTipo->currentText();
    if (style.isEmpty()) {
        stopHidden(tr("No template selected"), tr("Please, select a valid template before continue."));
        return;
    }
    // Styles are made on Windows: the style's own part of the path may differ in case.
    const QString templateFile = Platform::resolveCaseInsensitive(m_appDir.absolutePath() + QStringLiteral("/templates"),
                                                                  style + QStringLiteral("/template.pmd"));
    if (templateFile.isEmpty() || !QFileInfo(templateFile).isFile()) {
        stopHidden(tr("Template not found"), tr("The template selected was not found in the directory."));
        return;
    }
    std::unique_ptr<AlbumData> record(AlbumFile::read(templateFile));
    if (!record) {
        stopHidden(tr("Template not found"), tr("The template selected could not be read."));
        return;
    }
    const QString styleFolder = QFileInfo(templateFile).absolutePath();

    const QString albumsFolder = Storage::userDataPath(QStringLiteral("albums"));
    const QString albumFolder = albumsFolder + QLatin1Char('/') + name;
    if (QFileInfo::exists(albumFolder)) {
        const int answer = messageBox(QStringLiteral(":/images/warning.png"), QMessageBox::Yes | QMessageBox::No,
                                      QMessageBox::No, tr("Este álbum ya existe"),
                                      tr("El nombre que has escrito para este álbum ya existe.\n"
                                         "¿Quieres reemplazar el álbum existente?"));
        if (answer != QMessageBox::Yes) {
            form->txtName->clear();
            return;
        }
        if (Storage::removeFolder(QDir(albumFolder))) {
            // The open album's folder may be the current one; leave it and try again.
            QDir::setCurrent(QDir::tempPath());
            Storage::removeFolder(QDir(albumFolder));
        }
        record.reset();
        slotSelectTemplateAccepted();
        return;
    }

    BusyWithAlbum busy(m_albumBusy);
    wizard->setClosable(true);
    wizard->hide();
    wizard->repaint();
    repaint();

    openSplash();
    splashMessage(m_splash, QStringLiteral("Cargando Plantilla..."));

    // The open album closes; its question was asked when the wizard opened.
    m_pagesModel->clear();
    m_coversModel->clear();
    m_pagesScene->clearAll();
    m_coversScene->clearAll();
    discardSequence(m_pageSequence);
    m_usedPhotos.clear();

    AlbumData *R = record.release();
    QGraphicsScene *scene = newPageScene(R->pageWidth, R->pageHeight);
    m_templateSequence = new PageSequence(R->pageWidth, R->pageHeight);
    m_templateSequence->setScene(scene);
    ui->graphicsView->setScene(scene);
    splashMessage(m_splash, tr("Leyendo informacion de la plantilla..."));
    m_templateSequence->loadAlbum(R, this);
    splashMessage(m_splash, tr("Tratando informacion de la plantilla..."));

    R->albumName = name;
    R->albumFolder = albumFolder;

    if (!QDir().mkdir(albumFolder)) {
        closeSplash();
        discardSequence(m_templateSequence);
        messageBox(QStringLiteral(":/images/warning.png"), QMessageBox::Ok, QMessageBox::Ok, tr("Nombre incorrecto"),
                   refusedNameText());
        wizard->show();
        return;
    }
    QDir::setCurrent(albumFolder);
    Storage::copyFolder(styleFolder, albumFolder);
    QDir album(albumFolder);
    album.mkdir(QStringLiteral("galleries"));
    album.mkdir(QStringLiteral("containers"));
    album.mkpath(QStringLiteral("containers/snapshoot"));
    for (const char *folder : {"containers", "layouts", "backgrounds", "borders", "galleries", "cliparts"})
        Platform::hideFolder(albumFolder + QLatin1Char('/') + QLatin1String(folder));

    // The album's own sequence takes the template's record; the template's pages are the
    // sources of its pages.
    for (Page *page : m_templateSequence->pages())
        page->hide();
    for (Page *page : m_templateSequence->specialPages())
        page->hide();
    auto *sequence = new PageSequence(R->pageWidth, R->pageHeight);
    sequence->setAlbum(m_templateSequence->takeAlbum());
    R->sourceFolder = styleFolder;
    sequence->setScene(scene);
    sequence->setFilePath(albumFolder + QStringLiteral("/album.pmx"));
    m_pageSequence = sequence;

    for (PageData *special : std::as_const(R->specialPages)) {
        const int before = int(sequence->specialPages().size());
        sequence->addSpecialPage(special->pageMode);
        if (sequence->specialPages().size() > before)
            sequence->specialPages().last()->loadPageData(special, this);
    }
    if (!R->templatePages.isEmpty()) {
        for (int i = 0; i < albumPages; ++i) {
            const TemplatePageData *t = R->templatePages.at(i % R->templatePages.size());
            Page *source = m_templateSequence->pageAt(t->layoutid);
            if (!source) {
                Dialogs::message(this, QMessageBox::Warning, tr("Reference not found"),
                                 tr("The reference to a page was not found in the template: ")
                                     + QString::number(t->layoutid),
                                 QMessageBox::Ok);
                continue;
            }
            sequence->appendCopyOf(source);
            Page *page = sequence->pages().last();
            if (t->backgroundcolor.isValid())
                page->setBackgroundColor(t->backgroundcolor);
            const QString backgroundName = source->backgroundName();
            page->setBackgroundName(backgroundName);
            if (backgroundName.isEmpty())
                continue;
            if (!Platform::isPlainPathComponent(backgroundName)) {
                qWarning("Template background skipped, not a plain file name: %s", qUtf8Printable(backgroundName));
                continue;
            }
            const QString backgrounds = albumFolder + QStringLiteral("/backgrounds");
            const QString snapshot = backgrounds + QStringLiteral("/snapshoot/") + backgroundName;
            QImage picture(snapshot);
            if (picture.isNull()) {
                const QString file = Platform::findFileCaseInsensitive(backgrounds, backgroundName);
                picture = Page::scaledBackground(QImage(file), int(page->rect().width()), int(page->rect().height()));
                if (!picture.isNull())
                    CachedCopy::write(picture, snapshot, albumFolder);
            }
            page->setCachedBackground(picture);
        }
    }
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
    R->minPages = form->cmbPags->itemText(0).toInt();
    R->maxPages = form->cmbPags->itemText(form->cmbPags->count() - 1).toInt();

    SaveAlbum();
    closeSplash();
    discardSequence(m_templateSequence);

    if (openAlbum(sequence->filePath()))
        m_pageSequence->showCurrentPage();

    showTip(1);
    m_newAlbumDialog = nullptr;
    wizard->deleteLater();
    slotChangeTabToComponer();
}

void MainWindow::LoadAlbum()
{
    if (!m_newAlbumDialog)
        askSaveChanges();
    const QString path = askAlbumFileName();
    repaint();
    // The wizard goes only once the album is open: an unreadable file leaves it for another try.
    if (!path.isEmpty() && openAlbum(path) && m_newAlbumDialog) {
        NewAlbumDialog *wizard = m_newAlbumDialog;
        m_newAlbumDialog = nullptr;
        wizard->setClosable(true);
        wizard->close();
        wizard->deleteLater();
        repaint();
    }
    logLine(QStringLiteral(" Abrir album: ") + path);
}

QString MainWindow::askAlbumFileName()
{
    return QDir::fromNativeSeparators(Dialogs::getOpenFileName(
        this, tr("Open Album"), Storage::userDataPath(QStringLiteral("albums")), tr("Album files (*.pmx)")));
}

bool MainWindow::openAlbum(QString path)
{
    BusyWithAlbum busy(m_albumBusy);
    update();
    openSplash();

    // The file is read before anything of the open album is cleared.
    AlbumData *A = AlbumFile::read(path);
    if (!A || A->pages.isEmpty() || A->specialPages.isEmpty()) {
        delete A;
        closeSplash();
        logLine(QStringLiteral(" Error al abrir el album: ") + path);
        messageBox(QStringLiteral(":/images/warning.png"), QMessageBox::Ok, QMessageBox::Ok, tr("Abrir álbum"),
                   tr("No se ha podido leer el álbum:\n") + QDir::toNativeSeparators(path));
        return false;
    }

    m_usedPhotos.clear();
    m_pagesModel->clear();
    m_coversModel->clear();
    m_photosModel->clear();
    m_pagesScene->clearAll();
    m_coversScene->clearAll();

    A->albumFolder = path.left(path.lastIndexOf(QLatin1Char('/')));
    A->albumName = A->albumFolder.section(QLatin1Char('/'), -1);

    discardSequence(m_pageSequence);
    auto *sequence = new PageSequence(A->pageWidth, A->pageHeight);
    splashMessage(m_splash, tr("Preparando el album..."));
    QGraphicsScene *scene = newPageScene(A->pageWidth, A->pageHeight);
    ui->graphicsView->setScene(scene);
    sequence->setScene(scene);
    sequence->setFilePath(path);
    m_pageSequence = sequence;
    sequence->loadAlbum(A, this);
    followCopies(sequence);
    sequence->setCurrentIndex(-1);
    m_currentIndex = -1;
    sequence->showCurrentPage();

    m_backgroundsModel->clear();
    m_backgroundsModel->loadBackgrounds(A, this);
    m_backgroundsScene->rebuildFromModel(m_backgroundsModel, 0);
    ui->gvBackgrounds->setStyleSheet(m_backgroundsScene->sceneItems().isEmpty()
                                         ? QStringLiteral("background-image: url(:/images/infoFondos.png);"
                                                          "background-position: center;background-repeat: no-repeat;")
                                         : QString());

    splashMessage(m_splash, tr("Generando la secuencia de paginas..."));
    // pages whose copies are still being made are drawn again when they are (pageCopiesMade)
    auto addStrip = [](ThumberModel *model, Page *page, const QString &url, const QString &caption) {
        const CopyMaker::ShowPending pending;
        const QPixmap thumbnail = ThumberModel::renderPage(page, 0.1, 0.1, true, false, false);
        model->appendRow(thumbnail.copy(), caption, QUrl(url));
    };
    for (Page *page : sequence->pages()) {
        const int n = page->number();
        addStrip(m_pagesModel, page, QStringLiteral("albumPage:") + QString::number(n),
                 QString::number(2 * n - 1) + QString(9, QLatin1Char(' ')) + QString::number(2 * n));
    }
    for (Page *page : sequence->specialPages())
        addStrip(m_coversModel, page, QStringLiteral("specialReference:") + QString::number(page->number()),
                 QStringLiteral("Portada"));
    m_pagesScene->rebuildFromModel(m_pagesModel, 0);
    m_coversScene->rebuildFromModel(m_coversModel, 0);
    for (const QList<Page *> *pages : {&sequence->pages(), &sequence->specialPages()}) {
        for (Page *page : *pages) {
            for (Container *box : page->containers()) {
                box->setBlocked(true);
                m_usedPhotos.append(box->photoPath());
                box->computeQuality();
            }
        }
    }

    QString displayName = path;
    if (displayName.endsWith(QLatin1String("/album.pmx")))
        displayName.chop(int(qstrlen("/album.pmx")));
    displayName = displayName.section(QLatin1Char('/'), -1);
    ui->gvFotos->horizontalScrollBar()->setValue(1);

    splashMessage(m_splash, tr("Cargando miniaturas..."));
    m_photosModel->loadImageFolder(A->albumFolder + QStringLiteral("/galleries"), 100, 80);
    m_photosScene->rebuildFromModel(m_photosModel, 0);
    refreshUsedPhotos();

    sequence->specialPages().first()->setCoverSheets(0);
    // The canvas keeps paths relative to the album's own folder.
    QDir::setCurrent(A->albumFolder);
    setWindowTitle(QStringLiteral("Pelmora - ") + displayName);

    slotRefreshInfo();
    slotRefreshList();
    updateCurrentPage();

    ui->cmbNumImgLayout->clear();
    m_layoutCategories.clear();
    const QDir layouts(A->albumFolder + QStringLiteral("/layouts"));
    for (const QString &category : layouts.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        m_layoutCategories.append(category);
    ui->cmbNumImgLayout->addItem(QStringLiteral("portadas"));
    ui->cmbNumImgLayout->setCurrentIndex(0);
    slotLayoutFilterChanged();

    for (QGraphicsView *view : {ui->gvLayouts, ui->gvFotos, ui->gvTemplateSequence, ui->gvBackgrounds})
        view->horizontalScrollBar()->setValue(1);
    closeSplash();
    return true;
}

bool MainWindow::writeOpenAlbum(const QString &path)
{
    m_pageSequence->syncToAlbum();
    return AlbumFile::write(path, m_pageSequence->album());
}

bool MainWindow::SaveAlbum()
{
    if (!m_pageSequence)
        return true;
    setCursor(Qt::WaitCursor);
    bool saved = true;
    if (m_pageSequence->filePath().isEmpty()) {
        SaveAlbumAs();
        saved = !m_pageSequence->filePath().isEmpty();
    } else if (!writeOpenAlbum(m_pageSequence->filePath())) {
        saved = false;
        reportSaveFailure(m_pageSequence->filePath());
    }
    setCursor(Qt::ArrowCursor);
    return saved;
}

void MainWindow::autosave()
{
    // An album being created or opened is not whole yet.
    if (!m_pageSequence || m_albumBusy || m_pageSequence->filePath().isEmpty())
        return;
    if (writeOpenAlbum(m_pageSequence->filePath())) {
        m_autosaveWarned = false;
        return;
    }
    logLine(QStringLiteral(" Error en el guardado automatico: ") + m_pageSequence->filePath());
    if (!m_autosaveWarned) {
        m_autosaveWarned = true;
        reportSaveFailure(m_pageSequence->filePath());
    }
}

void MainWindow::reportSaveFailure(const QString &path)
{
    messageBox(QStringLiteral(":/images/warning.png"), QMessageBox::Ok, QMessageBox::Ok, tr("Guardar álbum"),
               tr("No se ha podido guardar el álbum en:\n") + QDir::toNativeSeparators(path));
}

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
