#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// One Python test peer: started with the interpreter that has Debian's modules, on port 0;
// the port it took is read back from its first line. Stopped (stdin closed, then signals)
// when this object goes.
class PeerProcess
{
public:
    PeerProcess();
    ~PeerProcess();
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    // `script` is a file name in the peers' folder. False (with errorText) when the peer did
    // not report a port within `timeoutMs`.
    bool start(const QString &script, const QStringList &arguments, int timeoutMs = 20000);
    void stop();
    bool isRunning() const;
    quint16 port() const { return m_port; }
    // What went wrong, with the peer's standard error.
    QString errorText() const { return m_errorText; }

    // A private folder for the peer's config and records, gone with this object.
    QString workPath(const QString &name) const;
    // Writes `object` whole as the file `name` of that folder (never half of it for a peer
    // that reads it meanwhile); its path, or empty when it could not be written.
    QString writeJson(const QString &name, const QJsonObject &object) const;

    // Runs the event loop until `condition` holds; false when `timeoutMs` passed first.
    static bool waitUntil(const std::function<bool()> &condition, int timeoutMs);

    static QString python();
    static QString scriptPath(const QString &script);

private:
    QString readStandardError() const;

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_errorText;
};
