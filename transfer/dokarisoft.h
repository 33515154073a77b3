#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

#include "dialogstate.h"
#include "serviceendpoints.h"

class HttpClient;

// The software download: compares the designer's and Dokari's versions in the local resource
// package with the server's copy, downloads each version that differs as "<key>.new" beside the
// programs (a zip archive, not unpacked), tells the user through a transfer dialog and tray icon
// of its own, and makes the server's package the local one once the
// comparison, or the download it asked for, is done.
class DokariSoft : public QObject
{
    Q_OBJECT

public:
    explicit DokariSoft(const ServiceEndpoints &endpoints, QObject *parent = nullptr);
    ~DokariSoft() override;

    void checkVersion(const QString &product, const QString &localVersion);
    void processNext();
    void downloadVersion(const QString &version);
    // "pelmora.rcc" becomes a copy of "pelmoraserv.rcc"; false when it stays as it was.
    bool replaceLocalResource();

    // Its transfer dialog and tray icon, kept for the uploader's life.
    DialogState *dialog() const { return m_dialog.get(); }

signals:
    void changeValue(int done, int total);
    void startDownload(const QString &fileName, const QString &msg);
    void finishDownload(DialogState::Outcome kind, const QString &msg);

public slots:
    void requestFinished(int id, bool error);
    void valueChanged(qint64 done, qint64 total);

private:
    void archiveArrived();

    ServiceEndpoints m_endpoints;
    HttpClient *m_http = nullptr;
    std::unique_ptr<DialogState> m_dialog;
    QStringList m_products;
    QStringList m_localVersions;
    QString m_product;
    QString m_localVersion;
    QString m_serverVersion;
    int m_requestId = 0;
    int m_taken = 0;
    bool m_downloading = false;
    bool m_idle = true;
    bool m_downloadFailed = false;
};

// The text of `tag` in the local package's "pelmora.xml"; empty (with a line on standard output)
// when the package, its XML or the element is missing.
QString readLocalResourceTag(const QString &tag);
