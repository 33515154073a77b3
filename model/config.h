#pragma once

#include <QString>

// Access to "config.cfg", the XML settings file the three programs share.
namespace Config {

int readProviderId(const QString &path);
bool readTestMode(const QString &path);
// False, with the file's bytes untouched, when the file cannot be read, does not parse,
// has no testMode element, or cannot be replaced. The replacement is atomic.
bool writeTestMode(const QString &path, bool on);

} // namespace Config
