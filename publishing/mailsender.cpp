#include "mailsender.h"

#include "deploymentsettings.h"
#include "dialogs.h"
#include "enviaramigo.h"
#include "logline.h"
#include "mailclientconfig.h"
#include "mainwindowinterface.h"
#include "pdfexport.h"
#include "platform.h"
#include "serviceendpoints.h"
#include "timing.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QTemporaryDir>

namespace Gui {

namespace {

// A stopped child gets this long to go before the send gives up on it.
constexpr int StopWaitMs = 5000;

// A short write counts as a failure, so a message cut off by a full disk is not sent. Buffered
// data can still fail later, which is why prepare() also checks flush() and close().
bool writeAll(QFile &file, const QByteArray &data)
{
    return file.write(data) == data.size();
}

// The send's own lines carry no time stamp.
void logAsWritten(const QString &text)
{
    qCInfo(pmxLogger).noquote() << text;
}

} // namespace

QString MailSender::mailFileName()
{
    return QStringLiteral("mail");
}

MailSender::MailSender(MainWindowInterface *window, QAbstractButton *sendButton, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_sendButton(sendButton)
    , m_exporter([window] { return PdfExport::exportToPDF(window, false); })
{
}

MailSender::~MailSender()
{
    // The designer closes while a send runs: the client is stopped and nothing is left behind.
    if (mailProcess) {
        // Disconnected before the kill: otherwise exitMsmtp() would take the killed client for a
        // failed run and could start it again.
        mailProcess->disconnect(this);
        if (mailProcess->state() != QProcess::NotRunning) {
            mailProcess->kill();
            mailProcess->waitForFinished(StopWaitMs);
        }
        delete mailProcess;
        mailProcess = nullptr;
    }
    removeFiles();
}

void MailSender::slotEnviarAmigo()
{
    logLine(QStringLiteral(" Enviar a un Amigo"));
    EnviarAmigo dialog(m_window->widget(), QDir(m_window->programsFolder()), m_window, this);
    Dialogs::exec(&dialog);
    // A checkable send button went down with the click that opened the form; without a send
    // (cancelled, or already ended) it comes up again.
    if (!m_sending && m_sendButton)
        m_sendButton->setChecked(false);
}

// True means that the send was taken on, not that the mail went out; the result comes with
// sendFinished(). When prepare() fails, the box and the signal come before this returns.
bool MailSender::send(const MailFields &fields, const QDir &appDir)
{
    if (m_sending)
        return false;
    m_sending = true;
    // Stays 0 if prepare() fails, so runs() tells a send that never reached the client from one
    // whose client failed.
    mailRetries = 0;
    if (m_sendButton) {
        sendButtonText = m_sendButton->text();
        m_sendButton->setText(QStringLiteral("Enviando..."));
        m_sendButton->setChecked(true);
        // Blocked only after setChecked(), and released in finish() after the button is reset, so
        // listeners don't hear that reset as a toggle.
        m_sendButton->blockSignals(true);
    }
    if (!prepare(fields, appDir)) {
        finish(false);
        return true;
    }
    mailRetries = 1;
    startClient();
    return true;
}

bool MailSender::prepare(const MailFields &fields, const QDir &appDir)
{
    // The mail's hosts and addresses are the same in test mode and production.
    const ServiceEndpoints endpoints(DeploymentSettings::fromFile(appDir.filePath(DeploymentSettings::fileName())),
                                     false);
    m_webHostName = endpoints.webHostName();
    const QString sender = endpoints.smtpSender();
    const QByteArray config = MailClientConfig::text(endpoints, appDir.absolutePath());
    if (config.isEmpty() || sender.isEmpty() || MailMessage::headerText(sender) != sender) {
        logAsWritten(QStringLiteral("Enviar a un amigo - el servidor de correo no esta configurado"));
        return false;
    }

    m_privateFolder = std::make_unique<QTemporaryDir>();
    const QString configPath =
        m_privateFolder->isValid() ? MailClientConfig::write(m_privateFolder->path(), config) : QString();
    if (configPath.isEmpty()) {
        logAsWritten(QStringLiteral("Enviar a un amigo - no se pudo escribir la configuracion del correo"));
        return false;
    }

    mailProcess = new QProcess;
    connect(mailProcess, &QProcess::finished, this, &MailSender::exitMsmtp);
    // Queued: a start that fails may report it inside start() itself.
    QProcess *process = mailProcess;
    connect(
        mailProcess, &QProcess::errorOccurred, this,
        [this, process](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                clientFailedToStart(process);
        },
        Qt::QueuedConnection);

    m_exported = m_exporter ? m_exporter() : QStringList();
    if (m_exported.isEmpty()) {
        logAsWritten(QStringLiteral("Enviar a un amigo - no se pudo exportar el album"));
        return false;
    }

    m_mailPath = appDir.filePath(mailFileName());
    QFile mail(m_mailPath);
    const MailLinks links{endpoints.mailLogoUrl(), endpoints.mailSideImageUrl(), endpoints.siteRoot()};
    if (!mail.open(QIODevice::WriteOnly | QIODevice::Truncate) || !writeAll(mail, MailMessage::head(fields, sender, links))) {
        logAsWritten(QStringLiteral("Enviar a un amigo - no se pudo escribir el mensaje"));
        return false;
    }
    QByteArray encoded;
    if (!runEncoder(&encoded))
        return false;
    for (const QString &path : std::as_const(m_exported))
        QFile::remove(path);
    m_exported.clear();
    if (!writeAll(mail, encoded) || !writeAll(mail, MailMessage::tail()) || !mail.flush()) {
        logAsWritten(QStringLiteral("Enviar a un amigo - no se pudo escribir el mensaje"));
        return false;
    }
    mail.close();
    if (mail.error() != QFileDevice::NoError)
        return false;

    m_clientPath = Platform::toolPath(QStringLiteral("msmtp"));
    if (m_clientPath.isEmpty()) {
        logAsWritten(QStringLiteral("Enviar a un amigo - no se encuentra msmtp"));
        return false;
    }
    mailArguments << QStringLiteral("-C") << configPath << QStringLiteral("-f") << sender
                  << QStringLiteral("--read-recipients") << QStringLiteral("--");
    return true;
}

bool MailSender::runEncoder(QByteArray *encoded)
{
    const QString encoderPath = Platform::toolPath(QStringLiteral("base64"));
    if (encoderPath.isEmpty()) {
        logAsWritten(QStringLiteral("Enviar a un amigo - no se encuentra base64"));
        return false;
    }
    QProcess encoder;
    encoder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    encoder.setStandardInputFile(QProcess::nullDevice());
    encoder.start(encoderPath, m_exported, QIODevice::ReadOnly);
    if (!encoder.waitForStarted(timing().mailEncoderMs)) {
        logAsWritten(QStringLiteral("Enviar a un amigo - base64 no arranca"));
        return false;
    }
    if (!encoder.waitForFinished(timing().mailEncoderMs)) {
        logAsWritten(QStringLiteral("Enviar a un amigo - base64 no ha terminado a tiempo"));
        encoder.kill();
        encoder.waitForFinished(StopWaitMs);
        return false;
    }
    if (encoder.exitStatus() != QProcess::NormalExit || encoder.exitCode() != 0) {
        logAsWritten(QStringLiteral("Enviar a un amigo - base64 ha fallado"));
        return false;
    }
    *encoded = encoder.readAllStandardOutput();
    return true;
}

void MailSender::startClient()
{
    // The file is opened again at each start, so a repeated run reads the message from its
    // beginning.
    mailProcess->setStandardInputFile(m_mailPath);
    // The client writes its log "log" into the designer's current folder.
    mailProcess->setWorkingDirectory(QDir::currentPath());
    mailProcess->setProcessChannelMode(QProcess::ForwardedChannels);
    mailProcess->start(m_clientPath, mailArguments, QIODevice::ReadWrite);
}

void MailSender::clientFailedToStart(QProcess *process)
{
    if (process != mailProcess)
        return;
    logAsWritten(QStringLiteral("Enviar a un amigo - msmtp no arranca"));
    finish(false);
}

void MailSender::exitMsmtp(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (!mailProcess)
        return;
    // With MaxRuns at 3, send() sets the count to 1; the first failure makes it 2, the second 3,
    // and the third ends the send, as 3 < 3 is false.
    const bool failed = exitCode != 0 || exitStatus == QProcess::CrashExit;
    if (failed && mailRetries < MaxRuns) {
        ++mailRetries;
        startClient();
        return;
    }
    finish(!failed);
}

// Every send that send() takes on ends here, unless the destructor comes first. m_sending stays
// true while the box is open, so a send() called meanwhile is refused.
void MailSender::finish(bool sent)
{
    // The password's file goes before the box, which may stay open a long time.
    removeFiles();
    releaseProcess();
    mailArguments.clear();
    if (sent) {
        m_window->messageBox(
            QStringLiteral(":/images/ok.png"), QMessageBox::Ok, QMessageBox::Ok,
            QCoreApplication::translate("Gui::MainWindow", "Álbum enviado"),
            QCoreApplication::translate("Gui::MainWindow",
                                        "Pelmora, ha finalizado de enviar su Álbum mediante correo electrónico.\n\n"
                                        "Su amigo, ya puede disfrutar de su Álbum enviado y de la experiencia de "
                                        "Pelmora."));
    } else {
        m_window->messageBox(
            QStringLiteral(":/images/warning.png"), QMessageBox::Ok, QMessageBox::Ok,
            QCoreApplication::translate("Gui::MainWindow", "No se ha podido enviar"),
            QCoreApplication::translate("Gui::MainWindow",
                                        "Pelmora, no ha podido enviar su Álbum mediante correo electrónico.\n\n"
                                        "Por favor, espere unos minutos y vuelva a realizar el enví\u00ado.\n\n"
                                        "Para más información, vaya a nuestra página de contacto en ")
                + m_webHostName);
    }
    if (m_sendButton) {
        m_sendButton->setText(sendButtonText);
        m_sendButton->setChecked(false);
        m_sendButton->blockSignals(false);
    }
    // Cleared before the signal, so a slot connected to sendFinished() can start the next send.
    m_sending = false;
    emit sendFinished(sent);
}

// Can be called at any stage and more than once: paths are cleared after removal, and files
// already gone don't matter.
void MailSender::removeFiles()
{
    if (!m_mailPath.isEmpty())
        QFile::remove(m_mailPath);
    m_mailPath.clear();
    for (const QString &path : std::as_const(m_exported))
        QFile::remove(path);
    m_exported.clear();
    // The configuration with the password goes with its private folder.
    m_privateFolder.reset();
}

void MailSender::releaseProcess()
{
    if (!mailProcess)
        return;
    mailProcess->disconnect(this);
    // Never inside the process's own signal: this may run from its finished().
    mailProcess->deleteLater();
    // Null from here on, which makes late calls of exitMsmtp() and clientFailedToStart() return
    // without effect.
    mailProcess = nullptr;
}

} // namespace Gui
