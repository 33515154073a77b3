#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "dialogstate.h"
#include "serviceendpoints.h"

class FtpClient;
class HttpClient;
class PackageLock;
class QFile;
class QTimer;

// The order uploader: sends the order packages of "tmp" by FTP under their own names, then asks
// the order-state endpoint until the print service confirms or the order fails, and tells the
// user through the transfer dialog. It also asks the connection-failure question and carries
// the pending-order check. Every end of its run ends the process (DokariExit).
//
// A package it holds is locked (PackageLock) from the moment it is queued, so the pending-order
// check of another run does not offer it meanwhile.
//
// The FTP session serves the puts alone: a put waits for a logged-in session, and one lost with
// its connection is sent again on the next. Once the package is stored the session is not
// needed: a server that closes it, or refuses the logins after a while, does not touch the
// order, whose state is asked over HTTP.
class DokariPdf : public QObject
{
    Q_OBJECT

public:
    // `connectNow` false: the uploader never connects (the pending-order check sends nothing).
    DokariPdf(const ServiceEndpoints &endpoints, const ServiceEndpoints::Account &account, bool connectNow = true,
              QObject *parent = nullptr);
    ~DokariPdf() override;

    void sendFile(const QString &packagePath);
    void uploadNext();
    void checkPending();

    DialogState *dialog() const { return m_dialog.get(); }
    FtpClient *ftpClient() const { return m_ftp; }
    // Connections made since the last completed put, for puts that still wait.
    int reconnections() const { return m_reconnections; }
    // Nothing to send, and nothing will come: its package went to another run, or its account
    // ("-a") has logged in or failed to. done() says so; an upload ends the run itself.
    bool isDone() const;

signals:
    void done();
    void startDownload(const QString &fileName, const QString &msg);
    void finishDownload(DialogState::Outcome kind, const QString &msg);

public slots:
    void checkStatus();
    void downloadFinished(int id, bool error);
    void state(int state);
    void state();
    void requestFinished(int id, bool error);

private:
    // The package in hand, as far as the FTP side goes.
    enum class Upload {
        // None ("-a", "-ch", or before "-f" hands one over).
        None,
        // Its put waits for a logged-in session, being opened for it.
        AwaitingSession,
        // Its put runs on the current client.
        Putting,
        // Its put has completed; the order-state requests go on without the session.
        Stored,
    };

    void attach(FtpClient *client);
    // The put of the package in hand, on the session when it is logged in; else a session is
    // opened for it.
    void sendWhenReady();
    bool putNeedsSession() const;
    // A connection or login of the current client is running or queued.
    bool sessionUnderWay() const;
    void emitIfDone();
    void reconnect();
    void askConnection();
    // The package the run works on: the head of the queue, else the current one.
    QString packageInHand() const;
    // Shows the final outcome, then ends the run; nothing else is handled meanwhile.
    void finish(DialogState::Outcome kind, const QString &msg);
    void endRun();
    void startNewRun(const QString &packagePath);
    // Removes a package the service has received; one that cannot be removed is marked, so the
    // pending-order check passes over it (and removes it once it can).
    void removeReceived(const QString &packagePath);
    static QString receivedMarkPath(const QString &packageName);

    ServiceEndpoints m_endpoints;
    ServiceEndpoints::Server m_ftpServer;
    ServiceEndpoints::Account m_account;
    ServiceEndpoints::Server m_statusServer;

    FtpClient *m_ftp = nullptr;
    HttpClient *m_http = nullptr;
    std::unique_ptr<DialogState> m_dialog;
    QTimer *m_lookupTimer = nullptr;

    QStringList m_queue;
    QString m_current;
    Upload m_upload = Upload::None;
    QFile *m_file = nullptr;
    std::vector<std::unique_ptr<PackageLock>> m_locks;
    int m_putId = 0;
    int m_loginId = 0;
    int m_statusId = 0;
    bool m_asking = false;
    bool m_refused = false;
    bool m_ended = false;
    int m_reconnections = 0;
    int m_notReceived = 0;
    int m_resends = 0;
};
