#include "startup.h"

#include "config.h"
#include "deploymentsettings.h"
#include "ftpclient.h"
#include "httpclient.h"
#include "messageboxstyle.h"
#include "platform.h"
#include "startuphooks.h"
#include "startuptiming.h"
#include "updatefolders.h"
#include "ui_startup.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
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
const QString InfoPicture = QStringLiteral(":/images/images/info.png");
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
        launchPrograms();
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
        launchPrograms();
        connect(ftp, &FtpClient::stateChanged, this, &Startup::state);
        connect(ftp, &FtpClient::commandFinished, this, &Startup::downloadFinished);
        connect(ftp, &FtpClient::listInfo, this, &Startup::queuqueFiles);
        connect(ftp, &FtpClient::commandFinished, this, &Startup::finished);
        connectToUpdateServer();
        break;
    default:
        launchPrograms();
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

void Startup::launchPrograms()
{
    const int wait = startupTiming().processStartWaitMs;
    if (!designerStarted) {
        designerStarted = true;
        say(QStringLiteral("ArrancamosPelmora\n"));
        // Its output is forwarded: a pipe that nobody reads would stop the designer once full.
        designerProcess->setProcessChannelMode(QProcess::ForwardedChannels);
        designerProcess->setInputChannelMode(QProcess::ForwardedInputChannel);
        designerProcess->setWorkingDirectory(Platform::programsDir());
        designerProcess->start(Platform::programPath(QStringLiteral("Pelmora")), QStringList());
        designerProcess->waitForStarted(wait);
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
        StartupHooks::endProcess(0);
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
    launchPrograms();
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

// ---- Update check and download over FTP ----

void Startup::connectToUpdateServer()
{
    if (!updateServer.isValid()) {
        say(QStringLiteral("No hay servidor de actualizaciones configurado\n"));
        checkOver = true;
        return;
    }
    ftp->connectToHost(updateServer.host, updateServer.port);
}

bool Startup::reconnectWanted() const
{
    return !checkOver && (!listingComplete || updateAllowed);
}

void Startup::state(int s)
{
    switch (s) {
    case FtpClient::Unconnected:
        say(QStringLiteral("Desconectado\n"));
        if (reconnectWanted() && reconnectsLeft > 0) {
            --reconnectsLeft;
            say(QStringLiteral("Reconectando...\n"));
            QTimer::singleShot(startupTiming().reconnectPauseMs, this, [this] {
                if (reconnectWanted() && ftp->state() == FtpClient::Unconnected)
                    connectToUpdateServer();
            });
        }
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
        if (!listingComplete)
            startListing();
        else if (updateAllowed && !downloading)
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
    // A listing cut short by a lost connection starts again from the root.
    fileQueue.clear();
    folderQueue.clear();
    currentFolder.clear();
    ftp->cd(QStringLiteral("/"));
    listId = ftp->list(QString());
}

void Startup::skipName(const QString &name)
{
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return;
    QString shown = name;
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
    if (!Platform::isPlainPathComponent(name)) {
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
            fileQueue.append(QLatin1Char('/') + relative);
        }
    } else if (info.isDir()) {
        if (localInfo.isDir())
            folderQueue.append(relative);
    }
}

void Startup::finished(int id, bool error)
{
    if (id == listId) {
        if (!folderQueue.isEmpty()) {
            say(QStringLiteral("Comprobando Ficheros de subdirectorios\n"));
            trayIcon->setToolTip(QStringLiteral("Comprobando Ficheros de subdirectorios"));
            currentFolder = folderQueue.takeFirst();
            listId = ftp->list(currentFolder);
            return;
        }
        listingComplete = true;
        if (!offerShown && !fileQueue.isEmpty())
            showUpdateAvailable();
        else if (fileQueue.isEmpty())
            closeQuestion();
    }
    if (error) {
        launchPrograms();
        designerStarted = true;
        dokariStarted = true;
    }
}

void Startup::showUpdateAvailable()
{
    offerShown = true;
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
    updateAllowed = true;
    hide();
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
    checkOver = true;
}

QStringList Startup::removeEmptyUpdateFolders()
{
    return UpdateFolders::removeEmptyFolders(updateFolder());
}

void Startup::discardDownloads()
{
    if (downloadFile) {
        downloadFile->close();
        downloadFile->remove();
        delete downloadFile;
        downloadFile = nullptr;
    }
    QDir(stagingFolder()).removeRecursively();
    stagingStarted = false;
    checkOver = true;
}

void Startup::downloadNext()
{
    say(QStringLiteral("Iniciamos las Descargas\n"));
    if (!fileQueue.isEmpty()) {
        if (downloading || !updateAllowed)
            return;
        say(QStringLiteral("Descargando Ficheros\n"));
        downloading = true;
        if (!stagingStarted) {
            // What a run killed during its downloads left behind is not part of this set.
            QDir(stagingFolder()).removeRecursively();
            QDir().mkpath(stagingFolder());
            stagingStarted = true;
        }
        const QString path = fileQueue.takeFirst();
        trayIcon->setToolTip(QStringLiteral("Descargando ficheros..."));
        const QString target = stagingFolder() + path;
        QDir().mkpath(QFileInfo(target).absolutePath());
        downloadFile = new QFile(target);
        if (downloadFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            getId = ftp->get(path, downloadFile, FtpClient::Binary);
            return;
        }
        const QString reason = downloadFile->errorString();
        delete downloadFile;
        downloadFile = nullptr;
        downloading = false;
        discardDownloads();
        QMessageBox box(QMessageBox::Information, tr("FTP"), tr("Unable to save the file %1: %2.").arg(path, reason),
                        QMessageBox::Ok, this);
        StartupHooks::runMessageBox(&box);
        return;
    }
    if (downloading)
        return;

    // The whole set has arrived: only now does it enter "update".
    if (stagingStarted) {
        QString error;
        if (!UpdateFolders::moveInto(stagingFolder(), updateFolder(), &error))
            say(QStringLiteral("No se ha podido preparar la actualización: ") + error + QLatin1Char('\n'));
        stagingStarted = false;
    }
    checkOver = true;
    say(QStringLiteral("No hace nada\n"));
    const QStringList remaining = removeEmptyUpdateFolders();
    trayIcon->hide();
    if (remaining.isEmpty())
        return;
    if (designerProcess->state() == QProcess::NotRunning) {
        StartupHooks::endProcess(0);
        return;
    }
    pmxDialog(InfoPicture, QMessageBox::Ok, QMessageBox::Ok,
              tr("Pelmora se ha actualizado con éxito."), tr("Por favor, Reinicie Pelmora para finalizar la actualización."));
}

void Startup::downloadFinished(int id, bool error)
{
    if (id != getId || !downloadFile)
        return;
    bool stored = !error;
    if (stored) {
        stored = downloadFile->flush();
        downloadFile->close();
        stored = stored && downloadFile->error() == QFileDevice::NoError;
    }
    if (stored) {
        delete downloadFile;
        downloadFile = nullptr;
        downloading = false;
        downloadNext();
        return;
    }
    trayIcon->setToolTip(error ? ftp->errorString() : downloadFile->errorString());
    // The partial file and the files before it go: an update enters "update" whole or not at all.
    // `downloading` stays set, so no further file is fetched in this run.
    discardDownloads();
}

// ---- Log upload ----

void Startup::exitPmx(int exitCode, QProcess::ExitStatus exitStatus)
{
    Q_UNUSED(exitStatus);
    if (exitCode != 69 && !readSendFeedbackOption())
        return;
    const ServiceEndpoints endpoints(DeploymentSettings::fromProgramsDir(), Config::readTestMode(configPath()));
    const ServiceEndpoints::Server server = endpoints.logUploadServer();
    logHost = server.host;
    logPort = server.port;
    initLogSender();
}

void Startup::initLogSender()
{
    logSender = new HttpClient(this);
    replyBuffer = new QBuffer;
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
    if (requestId == postId || error) {
        if (!downloading) {
            trayIcon->hide();
            StartupHooks::endProcess(0);
        }
        return;
    }
    logFile = new QFile(programFile(QStringLiteral("pelmora.log")));
    postId = logSender->post(QStringLiteral("/public/send_log/"), logFile, replyBuffer);
}
