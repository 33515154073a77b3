#pragma once

#include <QtGlobal>

class QIODevice;

// Writing a transfer's bytes into the caller's device, shared by the FTP and HTTP clients.
namespace DeviceWrite {

// Writes all `size` bytes; false when the device takes fewer.
bool writeAll(QIODevice *device, const char *data, qint64 size);

// A file keeps the last bytes in its buffer, and a full disk shows only when they go out:
// flushes a file device (other devices need nothing). False when the flush failed.
bool flushFile(QIODevice *device);

} // namespace DeviceWrite
