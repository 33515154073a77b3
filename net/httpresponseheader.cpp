/*
 * Holds one reply's status, reason and fields; both value getters look a name up through find,
 * whose null for a missing field becomes an empty result.
 */
#include "httpresponseheader.h"

HttpResponseHeader::HttpResponseHeader(int statusCode, const QString &reasonPhrase, const QList<Field> &fields)
    : m_statusCode(statusCode), m_reasonPhrase(reasonPhrase), m_fields(fields)
{
}

const HttpResponseHeader::Field *HttpResponseHeader::find(const QByteArray &name) const
{
    for (const Field &field : m_fields) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

QString HttpResponseHeader::value(const QByteArray &name) const
{
    // Latin-1 maps each byte to one character, so no byte is lost.
    return QString::fromLatin1(rawValue(name));
}

QByteArray HttpResponseHeader::rawValue(const QByteArray &name) const
{
    const Field *field = find(name);
    return field ? field->second : QByteArray();
}
