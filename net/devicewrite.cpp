/*
 * Pushes a transfer's bytes into a Qt device, repeating the write because one call may take just
 * part of them.
 */
#include "devicewrite.h"

#include <QFileDevice>

namespace DeviceWrite {

bool writeAll(QIODevice *device, const char *data, qint64 size)
{
    qint64 written = 0;
    while (written < size) {
        const qint64 n = device->write(data + written, size - written);
        // Zero counts as failure too: a device that takes nothing would keep this loop running
        // forever.
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

bool flushFile(QIODevice *device)
{
    auto *file = qobject_cast<QFileDevice *>(device);
    return !file || file->flush();
}

} // namespace DeviceWrite
