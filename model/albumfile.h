#pragma once

#include <QString>

struct AlbumData;

// Reader and writer of the one XML format of albums ("album.pmx"), style templates
// ("template.pmd") and page layouts (".pmp").
namespace AlbumFile {

// Writes the album through a save file: false on any failure, and the old file stays whole.
// A missing parent folder (one level) is created. Copies the album's background pictures from
// sourceFolder into albumFolder when sourceFolder is set, only for plain file names and never
// over an existing file; every name is still written.
bool write(const QString &path, const AlbumData *album);

// Lenient: a document that breaks off gives what was read up to the break. Null when the file
// is no regular file (a named pipe would block), cannot be opened or holds no album element. When truncated is given it tells whether the
// document broke off (a syntax error or a premature end) after the album element began.
AlbumData *read(const QString &path, bool *truncated = nullptr);

} // namespace AlbumFile
