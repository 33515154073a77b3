#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

// The status line and header fields of one HTTP reply, as the HTTP client hands them to
// readyRead and lastResponse. A default-made header (no reply came) is not valid.
class HttpResponseHeader
{
public:
    using Field = QPair<QByteArray, QByteArray>;

    HttpResponseHeader() = default;
    HttpResponseHeader(int statusCode, const QString &reasonPhrase, const QList<Field> &fields);

    bool isValid() const { return m_statusCode > 0; }
    int statusCode() const { return m_statusCode; }
    QString reasonPhrase() const { return m_reasonPhrase; }
    // Field names are compared without regard to case; the first field of the name wins.
    bool hasKey(const QByteArray &name) const { return find(name) != nullptr; }
    QString value(const QByteArray &name) const;
    // The field's bytes as they came; empty when there is none.
    QByteArray rawValue(const QByteArray &name) const;
    QList<Field> fields() const { return m_fields; }

private:
    const Field *find(const QByteArray &name) const;

    int m_statusCode = 0;
    QString m_reasonPhrase;
    QList<Field> m_fields;
};

Q_DECLARE_METATYPE(HttpResponseHeader)
