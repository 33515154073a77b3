#pragma once

#include <QDir>
#include <QString>

// The per-user data folder, and whole-folder copy and removal.
namespace Storage {

// The profile folder + "/Pelmora"; created, with its "albums" folder, on first use.
QString userDataFolder();
QString userDataPath(const QString &name);

// True when something was not removed (also for refused paths: empty, ".", "..", the root).
// Never follows a symbolic link: a link is removed, not what it points at.
bool removeFolder(const QDir &folder);

// Copies the source's content into the existing destination without replacing existing files.
// False when the destination does not exist, lies inside the source, or a copy really failed.
bool copyFolder(const QString &from, const QString &to);

} // namespace Storage
