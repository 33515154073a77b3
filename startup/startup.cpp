#include "startup.h"

#include "boundedbuffer.h"
#include "config.h"
#include "deploymentsettings.h"
#include "filewriter.h"
#include "ftpclient.h"
#include "httpclient.h"
#include "messageboxstyle.h"
#include "platform.h"
#include "startuphooks.h"
#include "startuptiming.h"
#include "storage.h"
#include "updatefolders.h"
#include "ui_startup.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLockFile>
#include <QPixmap>
#include <QSaveFile>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>

namespace {

const QString ConfigName = QStringLiteral("config.cfg");
const QString UpdateName = QStringLiteral("update");
const QString StagingName = QStringLiteral("update.partial");
// The update script keeps the files it replaces here until the whole set is in place, and sets
// a set that could not go in aside as "update.failed".
const QString KeptName = QStringLiteral("update.old");
const QString FailedName = QStringLiteral("update.failed");
const QString LockName = QStringLiteral("update.lock");
const QString InfoPicture = QStringLiteral(":/images/images/info.png");
// The start of a log upload's reply that is kept; nobody reads it.
constexpr qint64 ReplyKeptBytes = 64 * 1024;
const QString TrayPicture = QStringLiteral(":/images/images/trayicon_normal.png");

// Destroying a process object ends its program, and the programs Velanto starts must outlive it.
// The objects are kept here, never deleted; the list itself is never destroyed either, so they
// stay reachable to the very end.
QProcess *keptProcess()
{
    static QList<QProcess *> *processes = new QList<QProcess *>;
    processes->append(new QProcess);
    return processes->last();
}

} // namespace

Startup::Startup(const QStringList &arguments, QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    ui = new Ui_StartupClass;
    ui->setupUi(this);

    designerProcess = keptProcess();
    dokariProcess = keptProcess();
    ftp = new FtpClient(this);
    connect(designerProcess, &QProcess::finished, this, &Startup::exitPmx);
    reconnectTimer = new QTimer(this);
    reconnectTimer->setSingleShot(true);
    connect(reconnectTimer, &QTimer::timeout, this, [this] {
        if (reconnectWanted() && ftp->state() == FtpClient::Unconnected)
            connectToUpdateServer();
    });

    trayIcon = new QSystemTrayIcon;
    trayIcon->setIcon(QIcon(TrayPicture));
    trayIcon->setToolTip(QStringLiteral("Comprobando actualizaciones..."));
    trayIcon->show();

    const ServiceEndpoints endpoints(DeploymentSettings::fromProgramsDir(), Config::readTestMode(configPath()));
    updateServer = endpoints.updateFtpServer();
    updateAccount = endpoints.updateFtpAccount();
    reconnectsLeft = startupTiming().reconnectAttempts;

    QDir().mkpath(updateFolder());
    // Empty folders are no update: only files make the script run. An install cut short, its
    // replaced files still kept aside, goes back to the script too, which completes or undoes it.
    if (!removeEmptyUpdateFolders().isEmpty() || QFileInfo::exists(programFile(KeptName))) {
        updateNow();
        return;
    }

    const QString restart = arguments.value(1);
    if (restart == QLatin1String("-ok")) {
        const QString title = QStringLiteral("Pelmora, se ha actualizado correctamente.");
        const QString thanks =
            QStringLiteral("Continúe disfrutando de las continuas mejoras de su gestor de álbumes favorito.");
        const QString remember = QStringLiteral("Recuerde, en ") + endpoints.webHostName()
            + QStringLiteral(" encontrará novedades y nuevas experiencia de Pelmora.");
        const QString blanks(12, QLatin1Char(' '));
        trayIcon->showMessage(title, thanks + blanks + QStringLiteral("\n\n") + remember,
                              QSystemTrayIcon::Information, startupTiming().okBalloonMs);
        pmxDialog(QStringLiteral(":/images/images/ok.png"), QMessageBox::Ok, QMessageBox::Ok, title,
                  thanks + QStringLiteral("\n\n") + blanks + remember);
        if (launchPrograms())
            QTimer::singleShot(startupTiming().okTrayHideMs, this, &Startup::hideTray);
        return;
    }
    if (restart == QLatin1String("-failed")) {
        reportFailedUpdate();
        return;
    }

    switch (readAutoCheckOption()) {
    case -1:
        showWelcome();
        break;
    case 1:
        if (launchPrograms())
            beginCheck();
        break;
    default:
        if (launchPrograms())
            trayIcon->hide();
        break;
    }
}

Startup::~Startup()
{
    trayIcon->hide();
    // The client's thread writes the running download's file; it ends before the file goes.
    delete ftp;
    delete trayIcon;
    delete downloadFile;
    delete logFile;
    delete replyBuffer;
    delete updateLock;
    delete ui;
}

QString Startup::programFile(const QString &name) const
{
    return Platform::programsDir() + QLatin1Char('/') + name;
}

QString Startup::configPath() const
{
    return programFile(ConfigName);
}

QString Startup::updateFolder() const
{
    return programFile(UpdateName);
}

QString Startup::stagingFolder() const
{
    return programFile(StagingName);
}

// No line end is added, so callers pass their own. The flush shows the text at once even when
// stdout is a pipe or a file, and keeps it in order with the output of the designer, which is
// forwarded to the same stream.
void Startup::say(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

int Startup::readAutoCheckOption() const
{
    return Config::readAutoCheckOption(configPath());
}

bool Startup::readSendFeedbackOption() const
{
    return Config::readSendFeedbackOption(configPath());
}

// Uses the same window and buttons as the update offer, with other slots. The two do not meet in
// one run, since the welcome path does not connect the FTP signals.
void Startup::showWelcome()
{
    ui->btnMasAdelante->hide();
    ui->textEdit->hide();
    ui->title->setText(tr("Bienvenido a Pelmora"));
    ui->btnInstalar->setText(tr("Continuar"));
    connect(ui->btnInstalar, &QPushButton::clicked, this, &Startup::setProperties, Qt::UniqueConnection);
    connect(ui->btnMasAdelante, &QPushButton::clicked, this, &Startup::closeQuestion, Qt::UniqueConnection);
    show();
    adjustSize();
}

void Startup::setProperties()
{
    hide();
    if (!Config::writeStartupOptions(configPath(), ui->checkBox_update->isChecked(), ui->sendFeedback->isChecked()))
        say(QStringLiteral("No se han podido guardar las opciones en config.cfg\n"));
    launchPrograms();
}

bool Startup::launchPrograms()
{
    const int wait = startupTiming().processStartWaitMs;
    bool designerFailed = false;
    if (!designerStarted) {
        designerStarted = true;
        say(QStringLiteral("ArrancamosPelmora\n"));
        // Its output is forwarded: a pipe that nobody reads would stop the designer once full.
        designerProcess->setProcessChannelMode(QProcess::ForwardedChannels);
        designerProcess->setInputChannelMode(QProcess::ForwardedInputChannel);
        designerProcess->setWorkingDirectory(Platform::programsDir());
        designerProcess->start(Platform::programPath(QStringLiteral("Pelmora")), QStringList());
        designerFailed = !designerProcess->waitForStarted(wait) && designerProcess->error() == QProcess::FailedToStart;
    }
    if (!dokariStarted) {
        dokariStarted = true;
        say(QStringLiteral("Lanzando Dokari -ch\n"));
        const QString log = programFile(QStringLiteral("Dokari.log"));
        dokariProcess->setStandardInputFile(QProcess::nullDevice());
        dokariProcess->setStandardOutputFile(log, QIODevice::Append);
        dokariProcess->setStandardErrorFile(log, QIODevice::Append);
        dokariProcess->setWorkingDirectory(Platform::programsDir());
        dokariProcess->start(Platform::programPath(QStringLiteral("Dokari")), {QStringLiteral("-ch")});
        dokariProcess->waitForStarted(wait);
    }
    if (!designerFailed)
        return true;
    // Nothing would ever end this run: no designer, so no end of it to wait for.
    say(QStringLiteral("No se ha podido iniciar Pelmora: ") + designerProcess->errorString() + QLatin1Char('\n'));
    hide();
    trayIcon->hide();
    pmxDialog(InfoPicture, QMessageBox::Ok, QMessageBox::Ok, tr("Pelmora no se ha podido iniciar."),
              tr("Por favor, vuelva a instalar Pelmora."));
    endRun(1);
    return false;
}

void Startup::updateNow()
{
    QProcess *script = keptProcess();
    script->setStandardInputFile(QProcess::nullDevice());
    script->setProcessChannelMode(QProcess::ForwardedChannels);
    script->setWorkingDirectory(Platform::programsDir());
    script->start(Platform::updateScriptPath(), QStringList());
    hide();
    trayIcon->hide();
    if (script->waitForStarted(startupTiming().processStartWaitMs) || script->error() != QProcess::FailedToStart) {
        endRun(0);
        return;
    }
    // Without the script the set never goes in, and every start would hand it over again: it
    // is set aside, and this start goes on as one after a failed install.
    say(QStringLiteral("No se ha podido iniciar el script de actualización: ") + script->errorString()
        + QLatin1Char('\n'));
    UpdateFolders::setAside(updateFolder(), programFile(FailedName));
    reportFailedUpdate();
}

void Startup::reportFailedUpdate()
{
    pmxDialog(InfoPicture, QMessageBox::Ok, QMessageBox::Ok, tr("Pelmora no se ha podido actualizar."),
              tr("No se ha podido instalar la actualización. Pelmora se iniciará con la versión anterior."));
    if (launchPrograms())
        trayIcon->hide();
}

void Startup::updateAfter()
{
    launchPrograms();
    designerStarted = true;
    dokariStarted = true;
    trayIcon->hide();
    hide();
}

void Startup::hideTray()
{
    trayIcon->hide();
}

int Startup::pmxDialog(const QString &logo, QMessageBox::StandardButtons buttons,
                       QMessageBox::StandardButton defaultButton, const QString &title, const QString &text)
{
    QMessageBox box;
    box.setIconPixmap(QPixmap(logo));
    box.setStandardButtons(buttons);
    box.setStyleSheet(MessageBoxStyle::sheet());
    box.setWindowIcon(QIcon(QStringLiteral(":/images/images/logo.png")));
    box.setDefaultButton(defaultButton);
    box.setText(text);
    box.setWindowTitle(title);
    box.adjustSize();
    return StartupHooks::runMessageBox(&box);
}

bool Startup::designerEnded() const
{
    return designerStarted && designerProcess->state() == QProcess::NotRunning;
}

void Startup::endIfDone()
{
    if (designerEnded() && !logSender && phase != Phase::Downloading)
        endRun(0);
}

void Startup::endRun(int exitCode)
{
    trayIcon->hide();
    if (updateLock)
        updateLock->unlock();
    StartupHooks::endProcess(exitCode);
}

// ---- Update check and download over FTP ----

void Startup::beginCheck()
{
    if (!updateServer.isValid()) {
        say(QStringLiteral("No hay servidor de actualizaciones configurado\n"));
        phase = Phase::Over;
        trayIcon->hide();
        return;
    }
    // A live run's lock is never taken for stale; a killed run's is.
    updateLock = new QLockFile(programFile(LockName));
    updateLock->setStaleLockTime(0);
    if (!updateLock->tryLock(0)) {
        say(QStringLiteral("Otra ejecución de Velanto está actualizando Pelmora\n"));
        phase = Phase::Over;
        trayIcon->hide();
        return;
    }
    phase = Phase::Walking;
    connect(ftp, &FtpClient::stateChanged, this, &Startup::state);
    connect(ftp, &FtpClient::commandFinished, this, &Startup::downloadFinished);
    connect(ftp, &FtpClient::listInfo, this, &Startup::queuqueFiles);
    connect(ftp, &FtpClient::commandFinished, this, &Startup::finished);
    connectToUpdateServer();
}

void Startup::connectToUpdateServer()
{
    connectId = ftp->connectToHost(updateServer.host, updateServer.port);
}

bool Startup::reconnectWanted() const
{
    return phase == Phase::Walking || phase == Phase::Downloading;
}

void Startup::retryOnNewSession()
{
    if (ftp->state() == FtpClient::Unconnected)
        askForNewSession();
    else
        ftp->close();
}

void Startup::askForNewSession()
{
    if (reconnectTimer->isActive())
        return;
    if (reconnectsLeft <= 0) {
        abandonCheck(failure);
        return;
    }
    --reconnectsLeft;
    say(QStringLiteral("Reconectando...\n"));
    reconnectTimer->start(startupTiming().reconnectPauseMs);
}

void Startup::state(int s)
{
    switch (s) {
    case FtpClient::Unconnected:
        say(QStringLiteral("Desconectado\n"));
        // A download under way fails first; its end asks for the new session.
        if (reconnectWanted() && !downloadFile)
            askForNewSession();
        launchPrograms();
        break;
    case FtpClient::HostLookup:
        say(QStringLiteral("Resolviendo host...\n"));
        break;
    case FtpClient::Connecting:
        say(QStringLiteral("Conectando...\n"));
        break;
    case FtpClient::Connected: {
        say(QStringLiteral("Conectado\n"));
        ftp->setTlsMode(updateAccount.requireTls ? FtpClient::RequireTls : FtpClient::NoTls);
        ftp->setCaCertificatesFile(updateAccount.caFile);
        const QString user = updateAccount.user.isEmpty() ? QStringLiteral("pelmoraupdates") : updateAccount.user;
        ftp->login(user, updateAccount.password);
        break;
    }
    case FtpClient::LoggedIn:
        say(QStringLiteral("Logeado\n"));
        if (phase == Phase::Walking)
            startListing();
        else if (phase == Phase::Downloading && !downloadFile)
            downloadNext();
        break;
    case FtpClient::Closing:
        say(QStringLiteral("Desconectando...") + ftp->errorString() + QStringLiteral(" Estado: ")
            + QString::number(s) + QLatin1Char('\n'));
        break;
    default:
        break;
    }
}

void Startup::startListing()
{
    // Every walk starts from the root: only a whole one may be offered.
    fileQueue.clear();
    folderQueue.clear();
    currentFolder.clear();
    // Later listings name their folder relative to the root, so the working folder must be set
    // first.
    ftp->cd(QStringLiteral("/"));
    listId = ftp->list(QString());
}

void Startup::skipName(const QString &name)
{
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return;
    QString shown = name;
    // The name comes from the server, and a control character in it, such as a line break or an
    // escape, could disturb the terminal or look like a separate message.
    for (QChar &c : shown) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    }
    say(QStringLiteral("Nombre no válido en el servidor, ignorado: ") + shown + QLatin1Char('\n'));
}

void Startup::queuqueFiles(const FtpUrlInfo &info)
{
    trayIcon->setToolTip(QStringLiteral("Comprobando ficheros nuevos..."));
    say(QStringLiteral("Comprobando ficheros nuevos...\n"));

    const QString name = info.name();
    // A name read as Latin-1 could not be asked for by that name: the whole set would fail on it.
    if (!info.isNameUtf8() || !Platform::isPlainPathComponent(name)) {
        skipName(name);
        return;
    }
    const QString relative = currentFolder.isEmpty() ? name : currentFolder + QLatin1Char('/') + name;
    const QString local = programFile(relative);
    if (!Platform::isInsideFolder(Platform::programsDir(), local)) {
        skipName(name);
        return;
    }
    const QFileInfo localInfo(local);
    if (info.isFile()) {
        if (localInfo.isFile() && info.lastModified().isValid() && localInfo.lastModified() < info.lastModified()) {
            say(QStringLiteral("Añadimos fichero ") + name + QLatin1Char('\n'));
            fileQueue.append({QLatin1Char('/') + relative, info.size()});
        }
    } else if (info.isDir()) {
        if (localInfo.isDir())
            folderQueue.append(relative);
    }
}

void Startup::finished(int id, bool error)
{
    if (error) {
        failure = ftp->errorString();
        launchPrograms();
        designerStarted = true;
        dokariStarted = true;
    }
    if (phase != Phase::Walking || id < connectId)
        return;
    if (error) {
        // What was read is no whole walk: a new session lists again from the root.
        fileQueue.clear();
        folderQueue.clear();
        listId = 0;
        retryOnNewSession();
        return;
    }
    if (id != listId)
        return;
    if (!folderQueue.isEmpty()) {
        say(QStringLiteral("Comprobando Ficheros de subdirectorios\n"));
        trayIcon->setToolTip(QStringLiteral("Comprobando Ficheros de subdirectorios"));
        currentFolder = folderQueue.takeFirst();
        listId = ftp->list(currentFolder);
        return;
    }
    // Every folder listed, each listing whole.
    if (fileQueue.isEmpty())
        closeQuestion();
    else
        showUpdateAvailable();
}

void Startup::showUpdateAvailable()
{
    phase = Phase::Offered;
    QDir().mkpath(updateFolder());
    QFile version(updateFolder() + QStringLiteral("/current.version"));
    if (version.open(QIODevice::ReadOnly)) {
        versionText = QString::fromUtf8(version.readAll()).remove(QLatin1Char(' '));
        version.close();
    }
    // The file's text is shown as text, never read as markup.
    ui->textEdit->setHtml(ui->textEdit->toHtml().replace(QStringLiteral("x.xx.xx"), versionText.toHtmlEscaped()));

    ui->checkBox_update->hide();
    ui->textEdit_2->hide();
    ui->textEdit_3->hide();
    ui->sendFeedback->hide();
    ui->noSendFeedback->hide();
    connect(ui->btnInstalar, &QPushButton::clicked, this, &Startup::setUpdateAllowed, Qt::UniqueConnection);
    connect(ui->btnMasAdelante, &QPushButton::clicked, this, &Startup::closeQuestion, Qt::UniqueConnection);
    show();
    adjustSize();
}

void Startup::setUpdateAllowed()
{
    if (phase != Phase::Offered)
        return;
    phase = Phase::Downloading;
    hide();
    // What a run killed during its downloads left behind is not part of this set.
    Storage::removeFolder(QDir(stagingFolder()));
    QDir().mkpath(stagingFolder());
    // The connection may have been ended by the server while the offer waited.
    if (ftp->state() == FtpClient::LoggedIn)
        downloadNext();
    else if (ftp->state() == FtpClient::Unconnected)
        connectToUpdateServer();
}

void Startup::closeQuestion()
{
    trayIcon->hide();
    hide();
    removeEmptyUpdateFolders();
    if (phase != Phase::NoCheck)
        phase = Phase::Over;
}

QStringList Startup::removeEmptyUpdateFolders()
{
    return UpdateFolders::removeEmptyFolders(updateFolder());
}

void Startup::discardDownloads()
{
    // Only called while no download runs: the client's thread writes into the file meanwhile.
    delete downloadFile;
    downloadFile = nullptr;
    Storage::removeFolder(QDir(stagingFolder()));
}

void Startup::abandonCheck(const QString &reason)
{
    if (phase == Phase::Downloading)
        discardDownloads();
    phase = Phase::Over;
    say(QStringLiteral("La actualización no sigue: ") + reason + QLatin1Char('\n'));
    trayIcon->setToolTip(reason);
    removeEmptyUpdateFolders();
    endIfDone();
}

void Startup::cannotSave(const QString &path, const QString &reason)
{
    discardDownloads();
    phase = Phase::Over;
    QMessageBox box(QMessageBox::Information, tr("FTP"), tr("Unable to save the file %1: %2.").arg(path, reason),
                    QMessageBox::Ok, this);
    StartupHooks::runMessageBox(&box);
    endIfDone();
}

void Startup::downloadNext()
{
    say(QStringLiteral("Iniciamos las Descargas\n"));
    if (phase != Phase::Downloading || downloadFile)
        return;
    if (fileQueue.isEmpty()) {
        finishDownloads();
        return;
    }
    say(QStringLiteral("Descargando Ficheros\n"));
    const QString path = fileQueue.first().path;
    trayIcon->setToolTip(QStringLiteral("Descargando ficheros..."));
    // Written as every whole file is: under its name only once whole and on the disk.
    downloadFile = new QSaveFile;
    if (FileWriter::beginWrite(downloadFile, {stagingFolder() + path, stagingFolder(), false})) {
        getId = ftp->get(path, downloadFile, FtpClient::Binary);
        return;
    }
    const QString reason = downloadFile->errorString();
    cannotSave(path, reason);
}

void Startup::downloadFinished(int id, bool error)
{
    if (id != getId || !downloadFile)
        return;
    QSaveFile *file = downloadFile;
    downloadFile = nullptr;
    getId = 0;
    const QueuedFile expected = fileQueue.first();
    const qint64 received = file->size();
    // A short or empty body is no copy of the file, even when the transfer reported no error.
    if (error || received <= 0 || (expected.size > 0 && received != expected.size)) {
        failure = error ? ftp->errorString()
                        : QStringLiteral("%1: %2 de %3 bytes").arg(expected.path).arg(received).arg(expected.size);
        file->cancelWriting();
        delete file;
        say(QStringLiteral("La descarga no ha llegado entera: ") + failure + QLatin1Char('\n'));
        trayIcon->setToolTip(failure);
        retryOnNewSession();
        return;
    }
    const bool stored = FileWriter::finishWrite(file, true);
    const QString reason = file->errorString();
    delete file;
    if (!stored) {
        cannotSave(expected.path, reason);
        return;
    }
    fileQueue.removeFirst();
    downloadNext();
}

void Startup::finishDownloads()
{
    // The whole set has arrived: only now does it enter "update".
    QString error;
    if (!UpdateFolders::moveInto(stagingFolder(), updateFolder(), &error)) {
        abandonCheck(QStringLiteral("No se ha podido preparar la actualización: ") + error);
        return;
    }
    phase = Phase::Over;
    say(QStringLiteral("No hace nada\n"));
    const QStringList remaining = removeEmptyUpdateFolders();
    trayIcon->hide();
    if (remaining.isEmpty() || designerEnded()) {
        endIfDone();
        return;
    }
    pmxDialog(InfoPicture, QMessageBox::Ok, QMessageBox::Ok, tr("Pelmora se ha actualizado con éxito."),
              tr("Por favor, Reinicie Pelmora para finalizar la actualización."));
}

// ---- Log upload ----

void Startup::exitPmx(int exitCode, QProcess::ExitStatus exitStatus)
{
    Q_UNUSED(exitStatus);
    if (exitCode != 69 && !readSendFeedbackOption()) {
        endIfDone();
        return;
    }
    const ServiceEndpoints endpoints(DeploymentSettings::fromProgramsDir(), Config::readTestMode(configPath()));
    const ServiceEndpoints::Server server = endpoints.logUploadServer();
    logHost = server.host;
    logPort = server.port;
    initLogSender();
}

void Startup::initLogSender()
{
    logSender = new HttpClient(this);
    replyBuffer = new BoundedBuffer(ReplyKeptBytes);
    connect(logSender, &HttpClient::requestFinished, this, &Startup::timeRequestFinished);
    if (logHost.isEmpty() || logPort == 0) {
        // No web host in the deployment: the upload ends as a failed one.
        say(QStringLiteral("No hay servidor para el registro\n"));
        QTimer::singleShot(0, this, [this] { timeRequestFinished(-1, true); });
        return;
    }
    logSender->setHost(logHost, logPort);
}

void Startup::timeRequestFinished(int requestId, bool error)
{
    if (!logSender)
        return;
    if (requestId == postId || error) {
        // A reply, a failure, or a reply cut at the bound kept: the upload is over.
        logSender->deleteLater();
        logSender = nullptr;
        endIfDone();
        return;
    }
    logFile = new QFile(programFile(QStringLiteral("pelmora.log")));
    postId = logSender->post(QStringLiteral("/public/send_log/"), logFile, replyBuffer);
}
