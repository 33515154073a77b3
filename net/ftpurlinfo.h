#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

// One entry of a server listing, as the FTP client reports it through listInfo.
class FtpUrlInfo
{
public:
    enum Kind { Unknown, File, Dir, SymLink };

    FtpUrlInfo() = default;
    FtpUrlInfo(const QString &name, Kind kind, qint64 size, const QDateTime &lastModified);

    bool isValid() const { return !m_name.isEmpty(); }
    QString name() const { return m_name; }
    Kind kind() const { return m_kind; }
    bool isFile() const { return m_kind == File; }
    bool isDir() const { return m_kind == Dir; }
    bool isSymLink() const { return m_kind == SymLink; }
    qint64 size() const { return m_size; }
    // Always in UTC; invalid when the server gave no usable time.
    QDateTime lastModified() const { return m_lastModified; }
    // False when the server's bytes for the name were not UTF-8: the name was read as Latin-1,
    // and a command that names it (sent as UTF-8) does not reach that entry.
    bool isNameUtf8() const { return m_nameUtf8; }

    void setName(const QString &name) { m_name = name; }
    void setKind(Kind kind) { m_kind = kind; }
    void setSize(qint64 size) { m_size = size; }
    void setLastModified(const QDateTime &time);
    void setNameUtf8(bool utf8) { m_nameUtf8 = utf8; }

    bool operator==(const FtpUrlInfo &other) const;
    bool operator!=(const FtpUrlInfo &other) const { return !(*this == other); }

private:
    QString m_name;
    Kind m_kind = Unknown;
    qint64 m_size = 0;
    QDateTime m_lastModified;
    bool m_nameUtf8 = true;
};

Q_DECLARE_METATYPE(FtpUrlInfo)
