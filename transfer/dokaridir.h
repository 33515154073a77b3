#pragma once

#include <QDomDocument>
#include <QDomNode>
#include <QObject>
#include <QString>
#include <QStringList>

#include "httpresponseheader.h"

class DokariDown;
class HttpClient;
class QIODevice;

// Mirrors one folder of the content server ("cliparts", "layouts", "backgrounds", "borders",
// "templates") into the programs' folder by the server's file list, or the product catalogue's
// files into "products". Every level and name of the list must be one plain name inside the
// programs' folder, and the list's first level must be the folder mirrored; an element that
// breaks this is passed over with everything below it.
class DokariDir : public QObject
{
    Q_OBJECT

public:
    DokariDir(const QString &host, int port, QObject *parent = nullptr);

    void mirror(const QString &folder);
    // The list's name from the server's package; empty (with a line saying why) when it
    // cannot be read.
    QString serverFileListName();
    void requestFileList();
    // The first element with that tag in the list read from `file`; null with a line when the
    // list is no XML or holds no such element.
    QDomNode findNode(QIODevice *file, const QString &tag);
    void walk(const QDomNode &node);
    void makeCurrentPath();
    void checkFile(const QDomNode &node);
    void mirrorProductCategory(const QDomNode &category);

    // The list has been handled (or was never asked for) and every queued file has finished;
    // done() says so when that comes about.
    bool isDone() const;
    DokariDown *downloader() const { return m_down; }
    HttpClient *httpClient() const { return m_http; }

    // A level's "name" attribute, "null" when the element has none.
    static QString levelName(const QDomNode &node);

signals:
    void done();

public slots:
    void readyRead(const HttpResponseHeader &response);

private slots:
    void listFinished(int id, bool error);
    void emitIfDone();

private:
    void mirrorList(const HttpResponseHeader &response);
    QString currentPath() const;

    HttpClient *m_http = nullptr;
    DokariDown *m_down = nullptr;
    QString m_base;
    QStringList m_pathStack;
    QString m_folder;
    QString m_fileListName;
    QDomDocument m_list;
    int m_listRequest = 0;
};
