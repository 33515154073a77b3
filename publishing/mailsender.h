#pragma once

#include "mailmessage.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAbstractButton;
class QDir;
class QTemporaryDir;

namespace Gui {

class MainWindowInterface;

// Sending the album to a friend: the form, the mail client's configuration and the message,
// the encoder run for the attachment, up to three mail client runs, the outcome box, and the
// send button, which shows "Enviando..." and ignores clicks while a send runs. The main window
// keeps one for its life; its slots slotEnviarAmigo and exitMsmtp call the ones here.
//
// Files: the message "mail" and the export in the programs' folder; the configuration, which
// holds the account's password, in a private temporary folder, owner-only. All of them are gone
// once a send has ended, whichever way it ended.
class MailSender : public QObject
{
    Q_OBJECT

public:
    // Writes the album's e-mail PDF and returns its path (one entry), or an empty list.
    using Exporter = std::function<QStringList()>;

    static constexpr int MaxRuns = 3;
    static QString mailFileName(); // "mail"

    MailSender(MainWindowInterface *window, QAbstractButton *sendButton, QObject *parent = nullptr);
    ~MailSender() override;

    // The album's e-mail export by default; tests put their own.
    void setExporter(Exporter exporter) { m_exporter = std::move(exporter); }

    bool isSending() const { return m_sending; }
    // The mail client runs of the current or last send.
    int runs() const { return mailRetries; }
    // The mail client's process object while a send holds one.
    QProcess *clientProcess() const { return mailProcess; }

    // Everything after the form: configuration, message, encoder, first mail client run, with
    // the files in appDir, the programs' folder. A failure on the way ends the send at once with
    // the failure box. False, doing nothing, while another send runs.
    bool send(const MailFields &fields, const QDir &appDir);

public slots:
    // Shows the form modally (the main window's slotEnviarAmigo).
    void slotEnviarAmigo();
    // A mail client run ended: runs it again after a failure, up to MaxRuns runs in all, else
    // reports the outcome and ends the send.
    void exitMsmtp(int exitCode, QProcess::ExitStatus exitStatus);

signals:
    // After the outcome box, with the button back as it was.
    void sendFinished(bool sent);

private:
    bool prepare(const MailFields &fields, const QDir &appDir);
    bool runEncoder(QByteArray *encoded);
    void startClient();
    void clientFailedToStart(QProcess *process);
    void finish(bool sent);
    void removeFiles();
    void releaseProcess();

    MainWindowInterface *m_window;
    QPointer<QAbstractButton> m_sendButton;
    Exporter m_exporter;

    // State of the send that runs.
    bool m_sending = false;
    QProcess *mailProcess = nullptr;
    int mailRetries = 0;
    QStringList mailArguments;
    QString sendButtonText;
    QString m_clientPath;
    QString m_mailPath;
    QStringList m_exported;
    QString m_webHostName;
    std::unique_ptr<QTemporaryDir> m_privateFolder;
};

} // namespace Gui
