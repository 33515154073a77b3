#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>

#include "ftpurlinfo.h"

// Turns the bytes of an MLSD or LIST reply into entries. "." and "..", the listing's own
// folder and lines that cannot be read are left out.
class FtpListParser
{
public:
    // `nowUtc` places the year-less dates of LIST in the past twelve months.
    static QList<FtpUrlInfo> parse(const QByteArray &data, bool mlsd, const QDateTime &nowUtc);
    static bool parseMlsdLine(const QByteArray &line, FtpUrlInfo *info);
    static bool parseListLine(const QByteArray &line, const QDateTime &nowUtc, FtpUrlInfo *info);
    // True when a FEAT reply (its lines) announces MLST, which brings MLSD with it.
    static bool featOffersMlsd(const QStringList &featLines);
    // UTF-8 when the bytes are valid UTF-8, Latin-1 otherwise.
    static QString decodeName(const QByteArray &bytes);
    static bool isUtf8(const QByteArray &bytes);
};
