#pragma once

#include "helpdialog.h"
#include "newalbumdialog.h"
#include "projectinfo.h"

#include <mainwindowinterface.h>
#include <serviceendpoints.h>

#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QModelIndex>
#include <QPointer>
#include <QSet>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class PageSequence;
class QProgressBar;
class QGraphicsScene;
class QSplashScreen;
class QTimer;
class Ui_MainWindowClass;

namespace Gui {

class AlbumPreviewDialog;
class LayoutComposer;
class LoadMiniatures;
class MailSender;
class Menu;
class PageNavigator;
class PhotoExplorer;
class SceneItem;
class Tremalo;

// The designer's main window: the form, the galleries, the modes, test mode and the project
// information panel. It is what the canvas and the galleries reach through the seam.
class MainWindow : public QMainWindow, public MainWindowInterface
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // --- the seam ---
    QWidget *widget() override { return this; }
    PageSequence *pageSequence() const override { return m_pageSequence; }
    QStringList usedPhotos() const override { return m_usedPhotos; }
    void photoPlaced(const QString &path) override;
    void photoReleased(const QString &path) override;
    Page *currentPage() const override { return m_currentPage; }
    QString programsFolder() const override;
    Scene *albumPhotoGallery() const override { return m_photosScene; }
    ThumberModel *albumPhotoModel() const override { return m_photosModel; }
    Scene *photoExplorerGallery() const override;
    Scene *trashGallery() const override { return m_trashScene; }
    void rebuildAlbumPhotoGallery() override;
    bool openCropDialog(Container *box, bool position) override;
    void openCropFromDisk(Container *box, bool position) override;
    int messageBox(QString iconPath, QMessageBox::StandardButtons buttons,
                   QMessageBox::StandardButton defaultButton, QString title, QString text) override;
    void endAfterHandOver() override;

    // --- plain members ---
    void setCurrentPage(Page *page) { m_currentPage = page; }
    // The open album's current index as last taken (pages from 0, the cover -1).
    int currentIndex() const { return m_currentIndex; }
    // The tip window shown last, while it is open (a closed one frees itself).
    HelpDialog *currentTip() const { return m_helpDialog.data(); }
    void setCurrentTip(HelpDialog *tip) { m_helpDialog = tip; }
    LoadMiniatures *thumbnailWorker() const;
    LayoutComposer &layoutComposer() const { return *m_composer; }
    ThumberModel *photoExplorerModel() const;
    // The open album; the window owns it from here on (the previous one is deleted).
    void setPageSequence(PageSequence *sequence);

    // Sets the zoom slider; when its value does not change the page view still takes it.
    void setZoomSlider(int value);

    bool testMode() const { return m_testMode; }
    // The print service's addresses in the current mode.
    ServiceEndpoints endpoints() const;
    // Compose mode: the central tab widget shows the compose page.
    bool composeMode() const;
    // What the project information panel shows for the open album (empty without one).
    ProjectInfo projectInfo() const;
    // The widget address for the figures; empty when the web base is not configured.
    static QUrl widgetAddress(const QString &widgetUrl, int productId, int providerId, const ProjectInfo &info);
    // Opens the address in the user's browser; a critical box says so when none could be started.
    void openUrl(const QString &address);

    // How the window leaves the event loop (the quit question) and ends the process at once
    // (slotQuit, the wizard's compatibility warning). A test puts its own in place for as long as
    // a ScopedEnds lives, and the ones before come back when it goes; an empty function keeps the
    // one in place.
    using ExitFunction = std::function<void(int code)>;
    class ScopedEnds
    {
    public:
        ScopedEnds(ExitFunction leaveLoop, ExitFunction exitProcess);
        ~ScopedEnds();
        ScopedEnds(const ScopedEnds &) = delete;
        ScopedEnds &operator=(const ScopedEnds &) = delete;

    private:
        ExitFunction m_leaveLoop;
        ExitFunction m_exitProcess;
    };
    // Ends the process at once with code, the log flushed first (or runs a test's end).
    static void endProcess(int code);

public slots:
    // --- start-up, closing, view controls, modes, test mode, information panel, links ---
    void Quit();
    void slotQuit();
    void slotZoomIn();
    void slotZoom(int value);
    void slotZoomIn25();
    void slotZoomIn50();
    void slotZoomIn75();
    void slotZoomIn100();
    void slotZoomIn150();
    void slotZoomIn200();
    void slotZoomOut();
    void ToggleShowTwoPages();
    // Fits the page view's zoom to the window; the window's resize handler too.
    void resizeEvent(QResizeEvent *event = nullptr) override;
    void changeTestMode();
    void slotChangeTabToComponer();
    void slotChangeTabToExplorar(int tab);
    void slotRefreshInfo() override;
    void slotOpenStyles(QString link = QString());
    void webPelmora();
    void slotRefreshSplash(QString file);
    void slotRefreshMetaData(Gui::SceneItem *item);
    void slotChangePreviewExplorar(Gui::SceneItem *item);
    void slotApplyText();
    void slotSelectForeColor();
    void slotSelectBackColor();

    // ===== The photo explorer and its editing entry points =====
    void slotLoadFileSystem(bool refresh = false);
    void slotChangeRootDir();
    void selectDirectory(const QModelIndex &index);
    void treeDirExpanded(const QModelIndex &index);
    void slotImageLoaded(const QString &urlName, const QImage &image, const QString &fileName,
                         const QString &directory);
    void slotEditImage(bool fromMouseClick = false) override;
    void slotEditImageFromMouse();
    void slotSelectAll();
    void slotEditImageSelected();
    void slotRotateLeft();
    void slotRotateRight();
    void slotCropInternal();
    void slotDeleteImage();

    // ===== Album creation, opening and saving =====
    void NewFromTemplate(bool first = false);
    void slotSelectTemplateAccepted();
    void LoadAlbum();
    // False when the open album could not be written; quitting then keeps the window.
    virtual bool SaveAlbum();
    void SaveAlbumAs();

    // ===== Page management and the page strips =====
    void NextPage();
    void PreviousPage();
    void slotInsertPage();
    void slotRemovePage();
    void slotMovePageToLeft();
    void slotMovePageToRight();
    void slotLayoutDobleClicked(Gui::SceneItem *item);
    void slotLayoutSpecialDobleClicked(Gui::SceneItem *item);
    void slotAlbumDobleClicked(Gui::SceneItem *item);
    void slotRefreshList() override;
    void slotRefreshThumbs();

    // ===== Layouts, backgrounds, themes and autocomposition =====
    void slotLayoutFilterChanged();
    void slotLoadPageFromDisk(QString fileName, int reference) override;
    void slotSelectBackground();
    void slotSelectBackgroundColor();
    void slotAutocomponer();
    void slotChooseTheme();
    void slotChangeTheme();

    // ===== Publishing (slide show, PDF, printing, order, e-mail) =====
    void slotPreview();
    void slotPrintAlbum();
    QStringList exportToPDF(bool toPrint, QString fileName = QString(), int idUsuario = 0, int idPedido = 0);
    void exitMsmtp(int exitCode, QProcess::ExitStatus exitStatus);
    void slotEnviarAmigo();
    void slotPedirAlbum();

public:
    // ===== Album creation, opening and saving =====
    // The save question before the open album closes, whether or not one is open: Save writes
    // it first; closing the program offers Cancel too. False when the caller must stop and keep
    // the album: Cancel, or a save that failed (said once, by the save).
    enum class SaveQuestion { Replacing, Closing };
    bool askSaveChanges(SaveQuestion question);
    QString askAlbumFileName();
    // False, with a message and the open album kept, when the file cannot be read or is no album
    // the window can show: no cover or no page, or its sizes or page count out of range.
    bool openAlbum(QString path);
    // The wizard of the latest new-project request, while the window holds it.
    NewAlbumDialog *newAlbumDialog() const { return m_newAlbumDialog.data(); }

    // ===== Page management and the page strips =====
    void refreshUsedPhotos() override;
    void refreshPageSequence(int from, int to);
    // Sets the current page from the open album's current index (the cover below 0).
    void updateCurrentPage(int ignored = 0) override;

    // ===== Layouts, backgrounds, themes and autocomposition =====
    void clearPhotoViewHint() override;

    // ===== Help pages and tips =====
    void showTip(int tip) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    // The timer's save: skipped while an album is being created or opened; a failure is logged
    // and shown once.
    void autosave();

private:
    void openSplash();
    void closeSplash();
    // Deletes the sequence, then its page scene unless another sequence still shows it.
    void discardSequence(PageSequence *&sequence);
    // The album file read and built whole, in a page scene of its own, not yet shown; null, with
    // the reason logged, when the file cannot be read or is no album the window can show.
    PageSequence *buildAlbum(const QString &path);
    // Deletes a sequence that was built but never became the open album.
    void discardUnopened(PageSequence *&sequence);
    // LoadAlbum, with or without the save question first.
    void loadAlbum(bool askFirst);
    // The creation of an album from the wizard's choice (slotSelectTemplateAccepted), step by step.
    struct AlbumChoice;
    // The name, the page count and the style's template, checked and read before anything
    // changes; false, with the user told, when one is refused.
    bool readAlbumChoice(NewAlbumDialog &wizard, AlbumChoice &choice);
    // The question for an album of that name that exists; true when it went and the creation
    // is to run again.
    bool replaceExistingAlbum(NewAlbumDialog &wizard, const QString &albumFolder);
    // The new album's folder, made already, gets the style's files and the working folders.
    void fillAlbumFolder(const AlbumChoice &choice);
    // The album built from the style's template (its covers, its pages in the template's turns)
    // and written to albumFile; false when the file cannot be written.
    bool writeAlbumFromTemplate(NewAlbumDialog &wizard, AlbumChoice &choice, const QString &albumFile);
    void addTemplateCovers(PageSequence *sequence, const QString &albumFolder);
    void addTemplatePages(PageSequence *sequence, int albumPages);
    // Every box locked, text boxes marked, z from the records, pages numbered.
    void lockTemplateBoxes(PageSequence *sequence);
    bool writeOpenAlbum(const QString &path);
    bool writeAlbum(PageSequence *sequence, const QString &path);
    void reportSaveFailure(const QString &path);
    void connectButtons();
    void connectActions();
    void connectBrowser();
    static void leaveEventLoop();
    // The zoom steps: the slider to value, in compose mode only.
    void zoomStep(int value);
    QString configPath() const;
    QList<const Container *> pictureBoxes() const;
    // A scene for the pages of an album, the window's own.
    QGraphicsScene *newPageScene(double pageWidth, double pageHeight);
    // The open album's missing cached copies: their progress in the status bar, and a page's
    // strip row drawn again once its copies are made.
    void followCopies(PageSequence *sequence);
    void showCopiesProgress(int made, int total);
    void pageCopiesMade(Page *page);

    std::unique_ptr<Ui_MainWindowClass> ui;
    QDir m_appDir;
    bool m_formReady = false;
    bool m_testMode = false;
    bool m_testModeBusy = false;
    QString m_logoStyle;
    int m_productId = 1;
    QString m_firstSideTabText;
    bool m_ignoreTabChange = false;
    Menu *m_menu = nullptr;
    QSplashScreen *m_splash = nullptr;
    Scene *m_photosScene = nullptr;
    Scene *m_trashScene = nullptr;
    ThumberModel *m_photosModel = nullptr;
    PageSequence *m_pageSequence = nullptr;
    Page *m_currentPage = nullptr;
    // One entry per picture placed in a box of the open album: those it opened with, then every
    // placement and release the boxes report through the seam.
    QStringList m_usedPhotos;
    QPointer<NewAlbumDialog> m_newAlbumDialog;
    QPointer<HelpDialog> m_helpDialog;
    QPointer<AlbumPreviewDialog> m_previewDialog;
    QPointer<Tremalo> m_orderDialog;
    // The mail client's runs, their retries and the send button's text live in the sender.
    MailSender *m_mailSender = nullptr;
    int m_currentIndex = 0;
    PageSequence *m_templateSequence = nullptr;
    QTimer *m_autosaveTimer = nullptr;
    // The page scenes the window made for the sequences it built.
    QSet<QGraphicsScene *> m_ownPageScenes;
    // An album is being created or opened.
    bool m_albumBusy = false;
    // The last autosave failed and the user was told.
    bool m_autosaveWarned = false;
    DeploymentSettings m_deployment;
    std::unique_ptr<PageNavigator> m_navigator;
    std::unique_ptr<LayoutComposer> m_composer;
    std::unique_ptr<PhotoExplorer> m_explorer;
    QWidget *m_copiesStatus = nullptr;
    QProgressBar *m_copiesProgress = nullptr;
};

} // namespace Gui
