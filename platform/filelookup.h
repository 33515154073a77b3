#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QString>

// File facts that differ between systems: names in styles and albums made on Windows may differ
// in case from the files on disk, and not every file system records a creation time.
namespace Platform {

// The entry called name in folder: the exact name when it exists, else the first entry (in
// name order) whose name matches ignoring case. Empty when none does, or when name is not a
// plain path component.
QString findFileCaseInsensitive(const QString &folder, const QString &name);

// The same, one component after another, for a relative path with "/" or "\" between its
// components ("containers/ABC.JPG"). Every component must be plain.
QString resolveCaseInsensitive(const QString &folder, const QString &relativePath);

// The file's creation time, or its last modification when the file system keeps none.
QDateTime creationTime(const QFileInfo &info);

} // namespace Platform
