#pragma once

// What the network client tests share: bounded waits, the record of finished ids, a port nobody
// listens on, and files written and read back whole.

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QTcpServer>

#include "testfiles.h"

namespace NetTestSupport {

constexpr int Wait = 20000; // bounded waits only; nothing depends on how fast the peer is

// The (id, error) pairs a client reported finished, in the order they came.
using FinishedList = QList<QPair<int, bool>>;

inline bool hasFinished(const FinishedList &finished, int id)
{
    for (const auto &f : finished) {
        if (f.first == id)
            return true;
    }
    return false;
}

inline bool errorOf(const FinishedList &finished, int id)
{
    for (const auto &f : finished) {
        if (f.first == id)
            return f.second;
    }
    return false;
}

inline quint16 closedPort()
{
    // A port that was free a moment ago and has no listener now.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

using TestFiles::writeFile;
// The whole of the file at path; empty when it cannot be read.
inline QByteArray fileContents(const QString &path)
{
    return TestFiles::readFile(path);
}

} // namespace NetTestSupport
