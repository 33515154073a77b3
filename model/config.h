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

// Velanto's start-up options: the "options" element, anywhere in the document. The readers take
// the first non-empty value of the attribute, as decimal; anything else (no file, no element, not
// a number, an XML error before it) counts as 0. autoCheck4updates: -1 not asked yet, 1 check.
int readAutoCheckOption(const QString &path);
bool readSendFeedbackOption(const QString &path);
// Sets autoCheck4updates and sendFeedback ("1"/"0") on the first "options" element. False, with
// the file's bytes untouched, when the file cannot be read, does not parse, has no options
// element, or cannot be replaced. The replacement is atomic.
bool writeStartupOptions(const QString &path, bool autoCheck, bool sendFeedback);

// The file's whole content; false when it cannot be opened or read.
bool readBytes(const QString &path, QByteArray *bytes);
// Replaces the file through a save file: false, with the old file whole, on any failure.
bool replaceBytes(const QString &path, const QByteArray &bytes);
// Cuts the first occurrence of exactly element (say "<mini>3</mini>") out of content, the file's
// bytes as read, and writes the rest back. Nothing is written when content does not hold it;
// false then, and when the file cannot be replaced.
bool strikeElement(const QString &path, const QByteArray &content, const QByteArray &element);

} // namespace Config
