#pragma once

#include <QByteArray>
#include <QString>

// Access to "config.cfg", the XML settings file the three programs share.
namespace Config {

int readProviderId(const QString &path);
bool readTestMode(const QString &path);
// False, with the file's bytes untouched, when the file cannot be read, does not parse,
// has no testMode element, or cannot be replaced. The replacement is atomic.
bool writeTestMode(const QString &path, bool on);

// The file's whole content; false when it cannot be opened or read.
bool readBytes(const QString &path, QByteArray *bytes);
// Replaces the file through a save file: false, with the old file whole, on any failure.
bool replaceBytes(const QString &path, const QByteArray &bytes);
// Cuts the first occurrence of exactly element (say "<mini>3</mini>") out of content, the file's
// bytes as read, and writes the rest back. Nothing is written when content does not hold it;
// false then, and when the file cannot be replaced.
bool strikeElement(const QString &path, const QByteArray &content, const QByteArray &element);

} // namespace Config
