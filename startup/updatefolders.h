#pragma once

#include <QString>
#include <QStringList>

// The folder "update" and the folders beside it: what an update waiting for the update
// script looks like on disk.
class UpdateFolders
{
public:
    // The entries of a folder with the default filter: files and folders, hidden ones left out,
    // "." and ".." removed. Empty for a missing folder.
    static QStringList entries(const QString &folder);
    // Removes the empty folders below folder at every depth (deepest first, so a folder that
    // held only empty folders goes too) and gives the entries that remain directly inside it.
    // Symbolic links are never followed.
    static QStringList removeEmptyFolders(const QString &folder);
    // Makes the whole of staging the target folder, by renames only, so target holds either
    // what it held or the whole set. What target held (hidden leftovers, empty folders) is
    // replaced. False, with a text, when the set could not go in; target is then as it was.
    static bool moveInto(const QString &staging, const QString &target, QString *error);
    // Moves folder whole to aside (replacing an earlier one) and leaves folder empty; when the
    // move fails, folder's content is removed instead. False when folder still holds something.
    static bool setAside(const QString &folder, const QString &aside);
};
