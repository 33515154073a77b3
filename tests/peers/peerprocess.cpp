/*
 * Runs a Python script as a child process and learns its port from a "PORT n" line on standard
 * output. start() ends an earlier child, launches the new one and reads lines until the port
 * comes, the child ends or time runs out. Config and records lie in a temporary folder shared with
 * the peer, and standard error goes to a file there, from which a failed start takes its error
 * text.
 */
#include "peerprocess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QThread>

PeerProcess::PeerProcess() = default;

// Runs before the members are destroyed, so the peer can end in order while its folder still
// exists.
PeerProcess::~PeerProcess()
{
    stop();
}

QString PeerProcess::python()
{
    // Another python3 may stand first on PATH without pyftpdlib and aiosmtpd.
    const QString chosen = qEnvironmentVariable("PELMORA_PEER_PYTHON");
    if (!chosen.isEmpty())
        return chosen;
    if (QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    return QStringLiteral("python3");
}

QString PeerProcess::scriptPath(const QString &script)
{
    return QDir(QStringLiteral(PELMORA_PEER_SCRIPTS)).filePath(script);
}

QString PeerProcess::workPath(const QString &name) const
{
    return m_dir.filePath(name);
}

QString PeerProcess::writeJson(const QString &name, const QJsonObject &object) const
{
    const QString path = workPath(name);
    // QSaveFile writes to a temporary file and puts it in place at commit(). On an early return
    // the old file stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    const QByteArray data = QJsonDocument(object).toJson();
    if (file.write(data) != data.size() || !file.commit())
        return {};
    return path;
}

bool PeerProcess::waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so it gets one try even with a timeout of 0.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents() returns at once when nothing is pending; the pause keeps the loop from
        // using a whole core.
        QThread::msleep(10);
    }
    return true;
}

bool PeerProcess::start(const QString &script, const QStringList &arguments, int timeoutMs)
{
    stop();
    m_errorText.clear();
    if (!m_dir.isValid()) {
        m_errorText = QStringLiteral("no temporary folder for the peer");
        return false;
    }
    m_process.setProgram(python());
    // With -u Python does not buffer its output, so the port line comes through the pipe at once.
    m_process.setArguments(QStringList{QStringLiteral("-u"), scriptPath(script)} + arguments);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // A file cannot fill up and block the peer as an unread pipe could.
    m_process.setStandardErrorFile(workPath(QStringLiteral("peer-stderr.txt")));
    m_process.start();
    if (!m_process.waitForStarted(timeoutMs)) {
        m_errorText = QStringLiteral("%1 did not start: %2").arg(python(), m_process.errorString());
        return false;
    }

    QByteArray line;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (m_process.canReadLine()) {
            line = m_process.readLine().trimmed();
            // "PORT 40123" gives 40123. Other lines, and values such as "PORT 0" or "PORT 70000",
            // are passed over and the wait goes on.
            if (line.startsWith("PORT ")) {
                bool ok = false;
                const uint port = line.mid(5).toUInt(&ok);
                if (ok && port > 0 && port < 65536) {
                    m_port = static_cast<quint16>(port);
                    return true;
                }
            }
            continue;
        }
        if (m_process.state() != QProcess::Running)
            break;
        // Kept between 1 and 200 ms: 5000 left gives 200, 0 left gives 1. The short wait lets the
        // loop look at the process state again.
        m_process.waitForReadyRead(qMax<qint64>(1, qMin<qint64>(200, deadline.remainingTime())));
    }
    m_errorText = QStringLiteral("peer %1 reported no port: %2").arg(script, readStandardError());
    // stop() leaves m_errorText alone, so the reason is still there for the caller.
    stop();
    return false;
}

void PeerProcess::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        // The peer ends itself when its stdin closes; signals are the fallback.
        m_process.closeWriteChannel();
        // Each of the three steps waits up to 3 seconds, so a peer that ignores them can hold the
        // caller for about 9.
        if (!m_process.waitForFinished(3000)) {
            m_process.terminate();
            if (!m_process.waitForFinished(3000)) {
                m_process.kill();
                m_process.waitForFinished(3000);
            }
        }
    }
    m_port = 0;
}

bool PeerProcess::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

QString PeerProcess::readStandardError() const
{
    QFile file(workPath(QStringLiteral("peer-stderr.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The end is kept because a Python traceback names the error last.
    return QString::fromUtf8(file.readAll().right(4000));
}
