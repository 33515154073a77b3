#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "serviceendpoints.h"

class HttpClient;

// Downloads files from the content server's "/update/" one at a time, first in, first out, into
// the programs' folder. Only a 2xx reply is stored, written whole beside the old file and renamed
// over it; a failed file is reported and the queue goes on.
class DokariDown : public QObject
{
    Q_OBJECT

public:
    explicit DokariDown(const ServiceEndpoints::Server &server, QObject *parent = nullptr);

    // `folder` is empty (the programs' folder) or a relative path ending with "/" whose levels
    // the caller has checked; `name` a plain file name.
    void download(const QString &folder, const QString &name);
    void startNext();
    bool isIdle() const { return m_idle; }

    // Writes `data` whole as `path` through a temporary file renamed over the old one; false,
    // with the reason, when the old file stays as it was.
    static bool storeWhole(const QString &path, const QByteArray &data, QString *why);

public slots:
    void requestFinished(int id, bool error);

private:
    HttpClient *m_http = nullptr;
    QStringList m_folders;
    QStringList m_names;
    QString m_folder;
    QString m_name;
    int m_requestId = 0;
    bool m_idle = true;
};
