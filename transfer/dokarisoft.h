#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

#include "httpresponseheader.h"

class DialogState;
class HttpClient;
class QIODevice;

// Compares the versions of the designer ("pelmora") and of Dokari ("dokari") in the local
// package with those of the server's copy, one product after the other, and downloads each
// differing version's zip archive as "<product>.new" into the programs' folder. The server's
// package becomes the local one only once every differing archive has arrived, so a failed
// download is tried again on the next run.
class DokariSoft : public QObject
{
    Q_OBJECT

public:
    DokariSoft(const QString &host, int port, QObject *parent = nullptr);
    ~DokariSoft() override;

    void checkVersion(const QString &product, const QString &localVersion);
    void processNext();
    // The text of the first element with `tag` in the XML read from `device`, which is closed
    // after; empty with a line when there is none.
    static QString readTagText(QIODevice *device, const QString &tag);
    void downloadVersion(const QString &version);
    // The server's package copied over the local one through FileWriter, inside the programs' folder.
    // A local package without write permission is left alone.
    bool replaceLocalResource();

    // A zip archive: its local header at the start and its end record at the end.
    static bool isZipArchive(const QByteArray &data);

    // The transfer dialog that shows the download; it lives as long as this object.
    void setDialog(std::unique_ptr<DialogState> dialog);
    DialogState *dialog() const { return m_dialog.get(); }
    HttpClient *httpClient() const { return m_http; }
    bool downloadStarted() const { return m_downloading; }
    // Both versions compared and no archive downloaded; done() says so. After a download the
    // run stays, with its tray icon, until the user ends it.
    bool isDone() const;

signals:
    void done();
    void changeValue(qint64 done, qint64 total);
    void startDownload(const QString &fileName, const QString &msg);
    void finishDownload(const QString &msg);

public slots:
    void readyRead(const HttpResponseHeader &response);
    void valueChanged(qint64 done, qint64 total);

private slots:
    void versionFinished(int id, bool error);

private:
    void versionArrived(bool stored, const QString &why);
    void finishRun();

    HttpClient *m_http = nullptr;
    std::unique_ptr<DialogState> m_dialog;
    QStringList m_products;
    QStringList m_localVersions;
    QString m_product;
    QString m_localVersion;
    QString m_serverVersion;
    QString m_host;
    int m_port = 80;
    int m_taken = 0;
    int m_versionRequest = 0;
    bool m_downloading = false;
    bool m_idle = true;
    bool m_progress = false;
    // Whether any server version was read, and whether any archive failed to arrive.
    bool m_compared = false;
    bool m_failed = false;
};
