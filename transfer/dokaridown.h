#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class HttpClient;

// Downloads files from the content server's "/update/" one at a time, first in, first out, into
// the programs' folder. A file that fails (no reply, a reply other than 2xx, a write that cannot
// be made inside the programs' folder) is reported and left as it was, and the queue goes on.
class DokariDown : public QObject
{
    Q_OBJECT

public:
    DokariDown(const QString &host, int port, QObject *parent = nullptr);

    // `folder` is empty (the programs' folder itself) or "./" followed by plain levels each
    // ending in "/"; `name` is a plain file name. Anything else is refused with a line.
    // `size`, when not -1, is the size the file must have (DownloadFile checks the rest).
    void download(const QString &folder, const QString &name, qint64 size = -1);
    void startNext();

    // Nothing queued and nothing in flight; done() says so when the last file has finished.
    bool isDone() const { return m_idle; }
    HttpClient *httpClient() const { return m_http; }
    // The server path of a queued folder and name: "/update/" + folder (without "./") + name.
    static QString serverPath(const QString &folder, const QString &name);

signals:
    void done();

public slots:
    void requestFinished(int id, bool error);

private:
    QString localPath(const QString &folder, const QString &name) const;

    HttpClient *m_http = nullptr;
    QString m_base;
    QStringList m_folders;
    QStringList m_names;
    QList<qint64> m_sizes;
    QString m_folder;
    QString m_name;
    qint64 m_size = -1;
    int m_requestId = 0;
    bool m_idle = true;
};
