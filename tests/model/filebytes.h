#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The whole content of a file; "<unreadable>" when it cannot be opened, so that a comparison
// with any expected content fails.
inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Writes bytes as the whole content of a file; false when any of it could not be written.
inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
