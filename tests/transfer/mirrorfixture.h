#pragma once

// The content and software servers of Dokari's mirroring and software download: the packages'
// "pelmora.xml" (built into packages by TransferTestSupport::buildPackage), a server tree served
// by the HTTP peer below "/update/", and the settings that point Dokari at it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include "httppeer.h"
#include "testfiles.h"

namespace MirrorFixture {

// The "pelmora.xml" of a package: the versions and the data files' names.
inline QByteArray packageXml(const QString &pelmora, const QString &dokari,
                             const QString &fileList = QStringLiteral("filelist.xml"),
                             const QString &extra = QString())
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><versions><pelmora>%1</pelmora>"
                          "<dokari>%2</dokari></versions><files><filelistaderess>%3</filelistaderess>"
                          "<veraderess>version.xml</veraderess><apiaderess>api.xml</apiaderess>"
                          "<drsaderess>drs.xml</drsaderess>%4</files></config>\n")
        .arg(pelmora, dokari, fileList, extra)
        .toUtf8();
}

using TestFiles::readFile;
using TestFiles::writeFile;

// The paths the peer was asked for, in order.
inline QStringList requestedPaths(const HttpPeer &peer)
{
    QStringList paths;
    for (const HttpPeer::Request &request : peer.requests())
        paths.append(request.path);
    return paths;
}

// The server's tree, served below "/update/", and the settings that name it as both servers.
class Server
{
public:
    Server()
    {
        m_peer.serveFolder(QStringLiteral("/update/"), m_tree.path());
    }
    ~Server()
    {
        qunsetenv("PELMORA_CONTENT_HOST");
        qunsetenv("PELMORA_SOFTWARE_HOST");
    }
    bool start()
    {
        if (!m_peer.start())
            return false;
        qputenv("PELMORA_CONTENT_HOST", m_peer.hostAndPort().toUtf8());
        qputenv("PELMORA_SOFTWARE_HOST", m_peer.hostAndPort().toUtf8());
        return true;
    }
    HttpPeer &peer() { return m_peer; }
    QString path(const QString &relative) const { return m_tree.filePath(relative); }
    bool put(const QString &relative, const QByteArray &data) const { return writeFile(path(relative), data); }

private:
    QTemporaryDir m_tree;
    HttpPeer m_peer;
};

} // namespace MirrorFixture
