#pragma once

#include <QString>
#include <QUrl>

// One include gives the whole layer.
#include "filelookup.h"
#include "pathnames.h"
#include "programfiles.h"

// The calls that differ between Windows and the other systems. Everything the programs need
// from the shell, the environment or the file attributes goes through here.
namespace Platform {

// Root of the user's data folder: "USERPROFILE" when it is set and not empty, else the home folder.
QString userProfileDir();

// Gives a folder the hidden attribute on Windows; elsewhere there is no such attribute and
// nothing is done (true). False when Windows refuses.
bool hideFolder(const QString &path);

// Opens a web address in the default browser. Only http and https addresses with a host are
// handed on; anything else (file:, javascript:, a bare path...) is refused with false.
bool openUrl(const QUrl &url);

// Writes to a closed pipe must come back as errors instead of ending the process.
// Dokari and Velanto call this once at start; a no-op on Windows.
void ignoreSigPipe();

// Ends the process at once with exitCode, after flushing the C streams: no destructors and no
// unwinding, so nothing a modal loop or a worker holds can run on.
[[noreturn]] void exitNow(int exitCode);

} // namespace Platform
