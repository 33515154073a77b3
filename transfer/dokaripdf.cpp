#include "dokaripdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include "dokaridialogs.h"
#include "dokariexit.h"
#include "dokarioutput.h"
#include "dokaritiming.h"
#include "filewriter.h"
#include "ftpclient.h"
#include "httpclient.h"
#include "messageboxstyle.h"
#include "packagelock.h"
#include "platform.h"

using DokariOutput::say;

namespace {

// The client's state reported by the host-lookup time-out.
constexpr int LookupCheck = 50;
// Tested with ">", so the count must reach 11 before the connection question opens.
constexpr int MaxReconnections = 10;
// Tested with ">=" before a resend: after three resends, the next "error" answer ends the run as a
// failure.
constexpr int MaxResends = 3;
// Tested with ">" after counting: twenty "no recibido" answers are each followed by another poll,
// and the twenty-first ends the run.
constexpr int MaxNotReceived = 20;

const QString FailedStatusText = QStringLiteral(
    "ERROR\tNo hemos podido confirmar el envio de su álbum\nPor vafor, intentelo de nuevo más tarde.");
const QString AlbumProblemText = QStringLiteral("ERROR\tHemos tenido un problema con su álbum.\n");

QString tmpFolder()
{
    return Platform::programsDir() + QStringLiteral("/tmp");
}

// One connection question for the whole run: whatever it answers ends the run.
bool questionOpen = false;

} // namespace

DokariPdf::DokariPdf(const ServiceEndpoints &endpoints, const ServiceEndpoints::Account &account, bool connectNow,
                     QObject *parent)
    : QObject(parent),
      m_endpoints(endpoints),
      m_ftpServer(endpoints.orderFtpServer()),
      m_account(account),
      m_statusServer(endpoints.orderStatusServer())
{
    // Limits the host lookup: when it fires, the state() overload without arguments passes on
    // LookupCheck.
    m_lookupTimer = new QTimer(this);
    m_lookupTimer->setSingleShot(true);
    connect(m_lookupTimer, &QTimer::timeout, this, qOverload<>(&DokariPdf::state));

    // The dialog must exist before attach(), which connects the client's progress signal to it.
    m_dialog = std::make_unique<DialogState>();
    m_dialog->setContactHost(endpoints.webHostName());
    connect(this, &DokariPdf::startDownload, m_dialog.get(), &DialogState::startDownload);
    connect(this, &DokariPdf::finishDownload, m_dialog.get(), &DialogState::finishDownload);

    m_ftp = new FtpClient(this);
    attach(m_ftp);
    if (connectNow)
        m_ftp->connectToHost(m_ftpServer.host, m_ftpServer.port);
}

DokariPdf::~DokariPdf() = default;

// Each new client must pass through here before connectToHost(), so that the TLS settings are in
// place and no state change is missed.
void DokariPdf::attach(FtpClient *client)
{
    client->setTlsMode(m_account.requireTls ? FtpClient::RequireTls : FtpClient::NoTls);
    client->setCaCertificatesFile(m_account.caFile);
    connect(client, &FtpClient::stateChanged, this, qOverload<int>(&DokariPdf::state));
    connect(client, &FtpClient::commandFinished, this, &DokariPdf::downloadFinished);
    connect(client, &FtpClient::dataTransferProgress, m_dialog.get(), qOverload<qint64, qint64>(&DialogState::refreshBar));
}

bool DokariPdf::isDone() const
{
    if (m_ended || m_upload != Upload::None || !m_queue.isEmpty())
        return false;
    return m_refused || !sessionUnderWay();
}

bool DokariPdf::putNeedsSession() const
{
    return m_upload == Upload::AwaitingSession || m_upload == Upload::Putting || !m_queue.isEmpty();
}

bool DokariPdf::sessionUnderWay() const
{
    const FtpClient::Command command = m_ftp->currentCommand();
    return command == FtpClient::ConnectToHost || command == FtpClient::Login || m_ftp->hasPendingCommands();
}

void DokariPdf::emitIfDone()
{
    if (isDone())
        emit done();
}

void DokariPdf::sendFile(const QString &packagePath)
{
    if (m_ended)
        return;
    auto lock = std::make_unique<PackageLock>(Platform::packageFileName(packagePath));
    if (lock->outcome() == PackageLock::HeldElsewhere) {
        // Another run is sending this package: this one has nothing to do.
        say(QStringLiteral("El fichero ya se esta enviando: ") + packagePath + QLatin1Char('\n'));
        m_refused = true;
        emitIfDone();
        return;
    }
    if (lock->outcome() == PackageLock::NotMade) {
        // Unlocked, the pending-order check of another run could offer it meanwhile.
        say(QStringLiteral("No se pudo crear el bloqueo ") + lock->path() + QLatin1Char('\n'));
        finish(DialogState::Failure, QStringLiteral("ERROR No se ha podido bloquear el pedido para enviarlo."));
        return;
    }
    m_locks.push_back(std::move(lock));
    m_queue.append(packagePath);
    if (m_upload == Upload::None || m_upload == Upload::Stored)
        uploadNext();
}

void DokariPdf::uploadNext()
{
    if (m_ended || m_queue.isEmpty())
        return;
    m_current = m_queue.takeFirst();
    delete m_file;
    m_file = new QFile(Platform::packagePathFromArgument(m_current), this);
    if (!m_file->open(QIODevice::ReadOnly)) {
        // Nothing is sent in place of the package; it stays where it is.
        say(QStringLiteral("Fitxer no obert \n"));
        finish(DialogState::Failure, QStringLiteral("ERROR ") + m_file->errorString());
        return;
    }
    m_upload = Upload::AwaitingSession;
    sendWhenReady();
}

void DokariPdf::sendWhenReady()
{
    if (m_ended || m_upload != Upload::AwaitingSession)
        return;
    if (m_ftp->state() != FtpClient::LoggedIn) {
        // The login under way puts it; a session closed, lost or refused gets a new one.
        if (!sessionUnderWay())
            reconnect();
        return;
    }
    // From the start, also when a lost put had sent part of it.
    m_file->seek(0);
    m_putId = m_ftp->put(m_file, Platform::packageFileName(m_current), FtpClient::Binary);
    m_upload = Upload::Putting;
    emit startDownload(m_current, QStringLiteral("Enviando el pedido al servidor..."));
    say(QStringLiteral("Enviando fichero: ") + m_current + QStringLiteral(" al servidor.\n"));
}

void DokariPdf::downloadFinished(int id, bool error)
{
    if (m_ended)
        return;
    // An account with nothing to send ("-a") is done once its login has finished.
    if (id == m_loginId && !error) {
        emitIfDone();
        return;
    }
    if (id == m_loginId && error) {
        say(m_ftp->errorString() + QLatin1Char('\n'));
        // A login lost with its connection is a reconnection that did not come through:
        // Unconnected follows. A refused one does not get better by waiting: while a put needs
        // it, the order fails and the package stays for a later run.
        if (m_ftp->connectionLost())
            return;
        if (putNeedsSession())
            finish(DialogState::Failure, QStringLiteral("ERROR ") + m_ftp->errorString());
        else
            emitIfDone();
        return;
    }
    if (id != m_putId)
        return;
    m_putId = 0;
    if (error) {
        if (m_ftp->connectionLost()) {
            // Sent again on the next session, which Unconnected opens.
            say(QStringLiteral("Se perdio la conexion durante la subida; se volvera a enviar.\n"));
            m_upload = Upload::AwaitingSession;
            return;
        }
        m_file->close();
        finish(DialogState::Failure, QStringLiteral("ERROR ") + m_ftp->errorString());
        return;
    }
    m_file->close();
    say(QStringLiteral("Se ha finalizado la subida del fichero\n"));
    m_upload = Upload::Stored;
    m_reconnections = 0;
    QTimer::singleShot(dokariTiming().firstStatusMs, this, &DokariPdf::checkStatus);
    if (!m_queue.isEmpty())
        uploadNext();
    else
        m_ftp->close(); // not needed until a resend, which opens another
}

void DokariPdf::state()
{
    state(LookupCheck);
}

void DokariPdf::state(int s)
{
    // While the connection question is open, its answer decides; nothing else is started.
    if (m_ended || m_asking)
        return;
    if (sender() && sender() != m_ftp && sender() != m_lookupTimer)
        return; // a replaced client
    if (m_reconnections > MaxReconnections && putNeedsSession()) {
        askConnection();
        return;
    }
    if (s == LookupCheck) {
        if (m_ftp->state() == FtpClient::HostLookup)
            askConnection();
        else
            say(QStringLiteral("Estado desconocido...\n") + m_ftp->errorString());
        return;
    }
    switch (s) {
    case FtpClient::Unconnected:
        say(QStringLiteral("Desconectado\n"));
        // A session closed while no put needs it is no failure: the next put opens another.
        if (putNeedsSession())
            reconnect();
        else
            emitIfDone();
        break;
    case FtpClient::HostLookup:
        say(QStringLiteral("Resolviendo host...\n"));
        m_lookupTimer->start(dokariTiming().hostLookupMs);
        break;
    case FtpClient::Connecting:
        say(QStringLiteral("Conectando...\n"));
        break;
    case FtpClient::Connected:
        say(QStringLiteral("Conectado\n"));
        m_loginId = m_ftp->login(m_account.user, m_account.password);
        say(QStringLiteral("Haciendo Login...\n"));
        break;
    case FtpClient::LoggedIn:
        say(QStringLiteral("Logeado\n"));
        if (m_upload == Upload::AwaitingSession)
            sendWhenReady();
        else
            uploadNext();
        break;
    case FtpClient::Closing:
        // Unconnected follows.
        say(QStringLiteral("Desconectando...\n"));
        break;
    default:
        say(QStringLiteral("Estado desconocido...\n") + m_ftp->errorString());
        break;
    }
}

// Replaces the client with a fresh one instead of reusing it. The old one is disconnected from
// this object and the dialog but stays a child of this object, since this code normally runs
// inside its own stateChanged signal.
void DokariPdf::reconnect()
{
    m_lookupTimer->stop();
    disconnect(m_ftp, nullptr, this, nullptr);
    disconnect(m_ftp, nullptr, m_dialog.get(), nullptr);
    // The new client numbers its own commands, so ids kept from the old one could match the wrong
    // command.
    m_putId = 0;
    m_loginId = 0;
    m_ftp = new FtpClient(this);
    attach(m_ftp);
    m_ftp->connectToHost(m_ftpServer.host, m_ftpServer.port);
    ++m_reconnections;
}

// Prefers the first waiting package: with B queued and A current it gives B, with an empty queue
// A, and before any package an empty string.
QString DokariPdf::packageInHand() const
{
    return m_queue.isEmpty() ? m_current : m_queue.first();
}

void DokariPdf::askConnection()
{
    m_asking = true;
    m_lookupTimer->stop();
    // Another upload of the run asks already; its answer ends the run.
    if (questionOpen)
        return;
    questionOpen = true;
    QMessageBox box;
    box.setIconPixmap(QPixmap(QStringLiteral(":images/warning.png")));
    box.setStyleSheet(MessageBoxStyle::sheet());
    box.setWindowIcon(QIcon(QStringLiteral(":/images/logo.png")));
    box.setWindowTitle(QStringLiteral("Error de conexión"));
    box.setText(QStringLiteral("Pelmora no puede conectarse con el servidor, por favorcompruebe su conexión a "
                               "Internet e inténtelo de nuevo."));
    QPushButton *again = box.addButton(QMessageBox::Yes);
    again->setText(QStringLiteral("Volver a conectar"));
    // Not a rejecting button: the box has no escape, so only a press of "Cancelar" gives the
    // package up.
    QPushButton *cancel = box.addButton(QStringLiteral("Cancelar"), QMessageBox::ActionRole);
    box.setDefaultButton(cancel);
    DokariDialogs::exec(&box);
    questionOpen = false;
    if (m_ended)
        return;

    const QString package = packageInHand();
    if (box.clickedButton() == again) {
        // The new run locks the package itself, possibly before this one has ended.
        m_locks.clear();
        if (!package.isEmpty())
            startNewRun(package);
    } else if (box.clickedButton() == cancel) {
        for (const QString &path : {package, m_current}) {
            if (!path.isEmpty())
                QFile::remove(Platform::packagePathFromArgument(path));
        }
    }
    endRun();
}

void DokariPdf::startNewRun(const QString &packagePath)
{
    QProcess process;
    process.setProgram(Platform::programPath(QStringLiteral("Dokari")));
    // Passed as a list, so a path with spaces needs no quoting.
    process.setArguments({QStringLiteral("-f"), packagePath});
    process.setWorkingDirectory(Platform::programsDir());
    // Appending keeps what this run has already written to the log.
    process.setStandardOutputFile(Platform::programsDir() + QStringLiteral("/Dokari.log"), QIODevice::Append);
    process.setStandardErrorFile(QProcess::nullDevice());
    say(QStringLiteral("Start Dokari WIN32\n"));
    // The new run lives on its own; this one ends right after.
    if (!process.startDetached())
        say(QStringLiteral("No se ha podido iniciar Dokari: ") + process.errorString() + QLatin1Char('\n'));
}

void DokariPdf::checkStatus()
{
    if (m_ended)
        return;
    if (m_http)
        m_http->deleteLater();
    // Every poll uses a new client; the previous one is deleted later, from the event loop.
    m_http = new HttpClient(m_statusServer.host, m_statusServer.port, this);
    connect(m_http, &HttpClient::requestFinished, this, &DokariPdf::requestFinished);

    bool ok = false;
    // The order number is the second "_" field of the file name: "album_0042_x" gives 42. A
    // missing field or one that is not all digits, as in "album_12a", gives 0.
    const qulonglong number =
        Platform::packageFileName(m_current).split(QLatin1Char('_')).value(1).toULongLong(&ok, 10);
    const QString url = m_endpoints.orderStatusUrl(QString::number(ok ? number : 0));
    say(QStringLiteral("Comprobando estado del pedido en: ") + url + QLatin1Char('\n'));
    m_statusId = m_http->get(url);
}

void DokariPdf::requestFinished(int id, bool error)
{
    if (m_ended || id != m_statusId || !m_http)
        return;
    if (error) {
        finish(DialogState::Failure, FailedStatusText);
        return;
    }
    const QString answer = QString::fromUtf8(m_http->readAll());
    if (answer == QLatin1String("error")) {
        if (m_resends >= MaxResends) {
            finish(DialogState::Failure, AlbumProblemText);
            return;
        }
        m_queue.append(m_current);
        say(QStringLiteral("->Archivo Corrupto\n Se va a reenviar el fichero.\n"));
        emit finishDownload(DialogState::Resending, QStringLiteral("CORRUPTED\nSe esta reenviando el fichero.\n"));
        ++m_resends;
        uploadNext();
    } else if (answer == QLatin1String("recibido")) {
        say(QStringLiteral("->Archivo Enviado Correctamente\n"));
        // Gone before the box says so, so a run ended during the box cannot leave it behind.
        removeReceived(m_current);
        finish(DialogState::Success, QStringLiteral("Se ha finalizado la subida del fichero\n"));
    } else if (answer == QLatin1String("no recibido")) {
        say(QStringLiteral("->Archivo NO Recibido, todavia, por el servidor\n"));
        ++m_notReceived;
        if (m_notReceived > MaxNotReceived) {
            finish(DialogState::Failure, AlbumProblemText);
            return;
        }
        QTimer::singleShot(dokariTiming().statusPollMs, this, &DokariPdf::checkStatus);
        say(QStringLiteral("Petición ") + QString::number(m_notReceived) + QLatin1Char('\n'));
    }
    // Any other answer stops the polling; the user can still cancel from the dialog.
}

QString DokariPdf::receivedMarkPath(const QString &packageName)
{
    return Platform::programsDir() + QStringLiteral("/Dokari-") + packageName + QStringLiteral(".recibido");
}

void DokariPdf::removeReceived(const QString &packagePath)
{
    QFile package(Platform::packagePathFromArgument(packagePath));
    if (!package.exists() || package.remove())
        return;
    // The service has it: the pending-order check must never offer it again.
    const QString mark = receivedMarkPath(Platform::packageFileName(packagePath));
    if (FileWriter::writeBytes(QByteArray(), {mark, Platform::programsDir()}))
        say(QStringLiteral("No se pudo borrar el pedido recibido ") + package.fileName() + QStringLiteral(" (")
            + package.errorString() + QStringLiteral("); queda apartado y no se volvera a ofrecer.\n"));
    else
        say(QStringLiteral("No se pudo borrar ni apartar el pedido recibido ") + package.fileName() + QLatin1Char('\n'));
}

void DokariPdf::finish(DialogState::Outcome kind, const QString &msg)
{
    // Set before the signal, because the dialog may show a modal box in response, and timers or
    // replies arriving meanwhile must start nothing.
    m_ended = true;
    emit finishDownload(kind, msg);
    endRun();
}

void DokariPdf::endRun()
{
    m_ended = true;
    m_lookupTimer->stop();
    m_dialog->setFinished(true);
    m_dialog->trayIcon()->hide();
    m_dialog->close();
    DokariExit::endProcess(0);
}

void DokariPdf::checkPending()
{
    say(QStringLiteral("Comprobando archivos pendientes de subir al servidor\n"));
    const QDir tmp(tmpFolder());
    if (!tmp.exists()) {
        endRun();
        return;
    }
    const QFileInfoList entries = tmp.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    QString package;
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (name.contains(QLatin1Char('.')) || name == QLatin1String("sign")) {
            QFile::remove(tmp.filePath(name));
            continue;
        }
        if (QFile::exists(receivedMarkPath(name))) {
            // Received already: never offered, and gone as soon as it can be.
            if (QFile::remove(tmp.filePath(name)) && QFile::remove(receivedMarkPath(name)))
                say(QStringLiteral("Borrado el pedido ya recibido ") + name + QLatin1Char('\n'));
            continue;
        }
        package = name;
        break;
    }
    // A package a live upload holds is that run's business.
    if (package.isEmpty() || PackageLock::isHeldByUpload(package)) {
        endRun();
        return;
    }
    QString path = tmp.absolutePath() + QLatin1Char('/') + package;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const int answer = m_dialog->pmxDialog(
        QStringLiteral(":/images/info.png"), QMessageBox::Yes | QMessageBox::Ignore | QMessageBox::Discard,
        QMessageBox::Ignore, QStringLiteral("Envio pendiente"),
        QStringLiteral("Pelmora ha detectado un pedido pendiente de ser enviado.\nDesea que Pelmora envíe ahora su "
                       "pedido a nuestros servidores?"));
    if (m_ended)
        return;
    if (answer == QMessageBox::Yes)
        startNewRun(path);
    else if (answer == QMessageBox::Discard)
        QFile::remove(tmp.filePath(package));
    endRun();
}
