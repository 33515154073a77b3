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
    // Moves every file below staging to the same relative path below target, each by rename
    // (replacing what is there), then removes staging. False, with a text, when one could not
    // be moved; the files moved before it stay moved.
    static bool moveInto(const QString &staging, const QString &target, QString *error);
    // Moves folder whole to aside (replacing an earlier one) and leaves folder empty; when the
    // move fails, folder's content is removed instead. False when folder still holds something.
    static bool setAside(const QString &folder, const QString &aside);
};
