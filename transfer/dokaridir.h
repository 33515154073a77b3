#pragma once

#include <QDomNode>
#include <QObject>
#include <QString>
#include <QStringList>

#include "serviceendpoints.h"

class DokariDown;
class HttpClient;
class QIODevice;

// Mirrors one folder of the content server into the programs' folder, driven by the server's
// file list: every listed file that is missing or has another size is downloaded, every listed
// folder is made. Each name in the list must be one plain path component, and the list's first
// level must be the mirrored folder itself; an element that breaks either is passed over with
// its subtree. Nothing is written outside that folder, and the current folder never changes.
class DokariDir : public QObject
{
    Q_OBJECT

public:
    explicit DokariDir(const ServiceEndpoints::Server &server, QObject *parent = nullptr);

    void mirror(const QString &folder);
    QString serverFileListName();
    void requestFileList();
    // The first element `tag` of the XML in `file`; a null node (with a line) when none.
    QDomNode findNode(QIODevice *file, const QString &tag);
    void walk(const QDomNode &node);
    // Makes the folder the path stack names; false when it cannot be made there.
    bool makeCurrentPath();
    void checkFile(const QDomNode &node);
    // Queues every file of one category of the product catalogue, into "products/<category>/<product>/".
    void mirrorProductCategory(const QDomNode &category);

    DokariDown *downloader() const { return m_down; }

public slots:
    void requestFinished(int id, bool error);

private:
    // The stack as a relative path below the programs' folder, with a final "/".
    QString stackPath(int levels) const;

    HttpClient *m_http = nullptr;
    DokariDown *m_down = nullptr;
    QStringList m_stack;
    QString m_folder;
    QString m_listName;
    int m_listRequest = 0;
};
