#include "httpresponseheader.h"

HttpResponseHeader::HttpResponseHeader(int statusCode, const QString &reasonPhrase, const QList<Field> &fields)
    : m_statusCode(statusCode), m_reasonPhrase(reasonPhrase), m_fields(fields)
{
}

bool HttpResponseHeader::hasKey(const QByteArray &name) const
{
    for (const Field &field : m_fields) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString HttpResponseHeader::value(const QByteArray &name) const
{
    for (const Field &field : m_fields) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(field.second);
    }
    return {};
}
