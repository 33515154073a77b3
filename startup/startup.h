#pragma once

#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "ftpurlinfo.h"
#include "serviceendpoints.h"

class FtpClient;
class HttpClient;
class QBuffer;
class QFile;
class QSystemTrayIcon;
class Ui_StartupClass;

// Velanto's window and the whole of its run: the hand-over of a downloaded update to the update
// script, the report of a finished update ("-ok") or of one that could not be installed
// ("-failed"), the first-use options, the start of the
// designer and of Dokari's pending-order check, the update check and download over FTP, and
// the upload of the designer's log. Every file is addressed in the programs' folder
// (Platform::programsDir()), which the programs started inherit as their working folder.
class Startup : public QMainWindow
{
    Q_OBJECT

public:
    // Runs the whole start sequence; arguments are the application's, the program path first.
    explicit Startup(const QStringList &arguments, QWidget *parent = nullptr,
                     Qt::WindowFlags flags = Qt::WindowFlags());
    ~Startup() override;

    int readAutoCheckOption() const;
    bool readSendFeedbackOption() const;
    void showWelcome();
    // Starts the designer and Dokari "-ch", each at most once per run.
    void launchPrograms();
    // A styled modal message box; the code of the button that closed it.
    int pmxDialog(const QString &logo, QMessageBox::StandardButtons buttons,
                  QMessageBox::StandardButton defaultButton, const QString &title, const QString &text);
    void showUpdateAvailable();
    void downloadNext();
    // Removes the empty folders in "update", at every depth; the entries that remain.
    QStringList removeEmptyUpdateFolders();
    void initLogSender();

public slots:
    void setProperties();
    void closeQuestion();
    void hideTray();
    void setUpdateAllowed();
    void downloadFinished(int id, bool error);
    void state(int state);
    void queuqueFiles(const FtpUrlInfo &info);
    void finished(int id, bool error);
    void exitPmx(int exitCode, QProcess::ExitStatus exitStatus);
    void updateNow();
    void updateAfter();
    void timeRequestFinished(int requestId, bool error);

private:
    friend class TstStartup;

    QString programFile(const QString &name) const;
    QString configPath() const;
    QString updateFolder() const;
    // Where a set of downloads is gathered until the whole set has arrived.
    QString stagingFolder() const;
    void connectToUpdateServer();
    void startListing();
    // Whether a lost connection is to be asked for again: only while the listing runs or
    // downloads the user allowed wait for a connection.
    bool reconnectWanted() const;
    // Drops the set being gathered: the running file and the staging folder.
    void discardDownloads();
    void reportFailedUpdate();
    void skipName(const QString &name);
    static void say(const QString &text);

    Ui_StartupClass *ui = nullptr;
    QSystemTrayIcon *trayIcon = nullptr;
    QProcess *designerProcess = nullptr;
    QProcess *dokariProcess = nullptr;
    bool designerStarted = false;
    bool dokariStarted = false;

    FtpClient *ftp = nullptr;
    QStringList fileQueue;
    QStringList folderQueue;
    QString currentFolder;
    QString versionText;
    int listId = 0;
    int getId = 0;
    QFile *downloadFile = nullptr;
    bool offerShown = false;
    bool updateAllowed = false;
    bool downloading = false;

    ServiceEndpoints::Server updateServer;
    ServiceEndpoints::Account updateAccount;
    bool listingComplete = false;
    // Set once nothing more is wanted of the update server in this run.
    bool checkOver = false;
    bool stagingStarted = false;
    int reconnectsLeft = 0;

    QString logHost;
    quint16 logPort = 0;
    HttpClient *logSender = nullptr;
    QBuffer *replyBuffer = nullptr;
    QFile *logFile = nullptr;
    int postId = 0;
};
