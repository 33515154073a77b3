#pragma once

#include <QString>

// Checks and conversions for paths that cross a program boundary or come from a file or a
// server: names read from albums, templates, "info.product", file lists and FTP listings, the
// album name typed by the user, and the package path handed to Dokari.
namespace Platform {

// One plain path component: not empty, not "." or "..", and no "/", "\", ":" or control
// character. Only such names may be joined to a folder.
bool isPlainPathComponent(const QString &name);

// True when path, once made absolute and resolved (".." and symbolic links of its existing
// part), lies strictly inside folder. The folder itself is not inside itself.
bool isInsideFolder(const QString &folder, const QString &path);

// folder + "/" + name when name is a plain component and the result lies inside folder
// (a symbolic link may point out); empty otherwise.
QString childPath(const QString &folder, const QString &name);

// The package path as handed to Dokari with "-f": native separators.
QString nativePackagePath(const QString &path);

// Dokari's reading side: the package path given on its command line may use "\" or "/".
// A path that exists as given is kept; otherwise "\" counts as a separator.
QString packagePathFromArgument(const QString &argument);

// The file name after the last "\" or "/" of either kind.
QString packageFileName(const QString &argument);

} // namespace Platform
