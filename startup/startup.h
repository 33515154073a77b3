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
class QLockFile;
class QSaveFile;
class QSystemTrayIcon;
class QTimer;
class Ui_StartupClass;

// Velanto's window and the whole of its run: the hand-over of a downloaded update to the update
// script, the report of a finished update ("-ok") or of one that could not be installed
// ("-failed"), the first-use options, the start of the designer and of Dokari's pending-order
// check, the update check and download over FTP, and the upload of the designer's log. Every
// file is addressed in the programs' folder (Platform::programsDir()), which the programs
// started inherit as their working folder. The run ends once the designer has ended, its log
// has gone and no download runs.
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
    // Starts the designer and Dokari "-ch", each at most once per run. A designer that cannot be
    // started is reported and ends the run: false then.
    bool launchPrograms();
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

    // Where the update check stands. Only a walk that listed every folder, each listing whole,
    // leads to the offer; only the whole set leaves the staging folder.
    enum class Phase {
        // No update check in this run.
        NoCheck,
        // Connecting, logging in and listing the server's folders; any failure starts the walk
        // again from the root on a new session.
        Walking,
        // The walk found files to fetch; the offer waits for the user.
        Offered,
        // "Instalar": the set is gathered in the staging folder; a failed file is fetched again
        // on a new session.
        Downloading,
        // Nothing more is wanted of the update server in this run.
        Over,
    };

    struct QueuedFile
    {
        QString path;
        // As the listing gave it; 0 when it gave none.
        qint64 size = 0;
    };

    QString programFile(const QString &name) const;
    QString configPath() const;
    QString updateFolder() const;
    // Where a set of downloads is gathered until the whole set has arrived.
    QString stagingFolder() const;
    void beginCheck();
    void connectToUpdateServer();
    void startListing();
    // Whether a lost connection is to be asked for again: while the walk runs or the downloads
    // the user allowed go on.
    bool reconnectWanted() const;
    // After a failed command: the session is closed, and its end asks for a new one.
    void retryOnNewSession();
    // A new session after the pause, while the bounded reconnections last; else the check ends.
    void askForNewSession();
    // The check ends without an update: the set being gathered goes, the reason stays in the
    // tray icon's tooltip.
    void abandonCheck(const QString &reason);
    void cannotSave(const QString &path, const QString &reason);
    // Drops the set being gathered: the running file and the staging folder.
    void discardDownloads();
    void finishDownloads();
    void reportFailedUpdate();
    bool designerEnded() const;
    // Ends the run when its work is done: the designer has ended, its log is sent and no
    // download runs.
    void endIfDone();
    void endRun(int exitCode);
    void skipName(const QString &name);
    static void say(const QString &text);

    Ui_StartupClass *ui = nullptr;
    QSystemTrayIcon *trayIcon = nullptr;
    QProcess *designerProcess = nullptr;
    QProcess *dokariProcess = nullptr;
    bool designerStarted = false;
    bool dokariStarted = false;

    FtpClient *ftp = nullptr;
    QList<QueuedFile> fileQueue;
    QStringList folderQueue;
    QString currentFolder;
    QString versionText;
    int listId = 0;
    int getId = 0;
    // The first command of the current session: earlier ones belong to a session given up.
    int connectId = 0;
    QSaveFile *downloadFile = nullptr;
    Phase phase = Phase::NoCheck;
    // The reconnections still allowed in this run: a bound, not a phase.
    int reconnectsLeft = 0;
    QTimer *reconnectTimer = nullptr;
    // The text of the latest failed command, for the tooltip when the check ends on it.
    QString failure;
    // Held while this run does update work, so a second run leaves the staging folder alone.
    QLockFile *updateLock = nullptr;

    ServiceEndpoints::Server updateServer;
    ServiceEndpoints::Account updateAccount;

    QString logHost;
    quint16 logPort = 0;
    HttpClient *logSender = nullptr;
    QBuffer *replyBuffer = nullptr;
    QFile *logFile = nullptr;
    int postId = 0;
};
