#include "boundedbuffer.h"

BoundedBuffer::BoundedBuffer(qint64 limit, QObject *parent) : QBuffer(parent), m_limit(limit)
{
}

qint64 BoundedBuffer::writeData(const char *data, qint64 length)
{
    const qint64 room = m_limit - size();
    if (room <= 0)
        return -1;
    return QBuffer::writeData(data, qMin(length, room));
}
