#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include "peerprocess.h"

// A scriptable HTTP server on 127.0.0.1 that plays the print service: answers are given per
// path (a sequence for polling, the last one repeating), and every request is recorded with
// its method, path, headers and body. Answers may be changed while the peer runs; a changed
// script starts its sequences again.
class HttpPeer
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QString bodyFile;
        QList<QPair<QByteArray, QByteArray>> headers;
        // Drop the connection without any reply: a transport failure for the client.
        bool close = false;
        int delayMs = 0;

        static Answer text(const QByteArray &body, int status = 200);
        static Answer file(const QString &path, int status = 200);
        static Answer dropped();
    };

    struct Request
    {
        QString method;
        QString path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray &name) const;
    };

    HttpPeer();

    // `path` may hold a query; `method` empty means any method.
    void setAnswers(const QString &path, const QList<Answer> &answers, const QString &method = QString());
    void setAnswer(const QString &path, const Answer &answer, const QString &method = QString());
    // Files below `prefix` ("/update/") come from `folder`; a missing one is a 404.
    void serveFolder(const QString &prefix, const QString &folder);
    void setDefaultAnswer(const Answer &answer);

    bool start();
    void stop() { m_process.stop(); }
    quint16 port() const { return m_process.port(); }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    // "127.0.0.1:<port>"
    QString hostAndPort() const;
    QString errorText() const { return m_process.errorText(); }

    QList<Request> requests() const;
    // Waits (running the event loop) until at least `count` requests were recorded.
    bool waitForRequests(int count, int timeoutMs = 15000) const;

private:
    bool writeConfig() const;

    QMap<QString, QList<Answer>> m_routes;
    QMap<QString, QString> m_folders;
    Answer m_default;
    bool m_hasDefault = false;
    PeerProcess m_process;
};
