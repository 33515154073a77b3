#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// One queued request of the FTP client, handed to its worker thread when its turn comes.
struct FtpCommand
{
    // The values of FtpClient::Command.
    enum Type { None, ConnectToHost, Login, Close, List, Cd, Get, Put };

    int id = 0;
    Type type = None;
    QString host;
    quint16 port = 21;
    QString user;
    QString password;
    QString path;
    QByteArray data;
    bool useData = false;
    // The caller's device; the worker reads or writes it while the command runs.
    QIODevice *device = nullptr;
    bool ascii = false;
    // Login only: the client's TLS setting when the login was asked for.
    int tlsMode = 0; // an FtpClient::TlsMode
    QString caFile;
};
