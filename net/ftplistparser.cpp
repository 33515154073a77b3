#include "ftplistparser.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimeZone>

namespace {

bool isReportable(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..");
}

QDateTime parseMlsdTime(const QByteArray &value)
{
    // YYYYMMDDHHMMSS[.sss], always UTC.
    const QByteArray whole = value.left(14);
    // Too short a value gives an invalid time; the entry itself is kept.
    if (whole.size() != 14)
        return {};
    QDateTime time = QDateTime::fromString(QString::fromLatin1(whole), QStringLiteral("yyyyMMddHHmmss"));
    if (!time.isValid())
        return {};
    // fromString() yields local time. setTimeZone() keeps the clock reading and changes only the
    // zone, so 12:00 stays 12:00, now in UTC.
    time.setTimeZone(QTimeZone::utc());
    const int dot = value.indexOf('.');
    if (dot == 14) {
        // Padding and cutting give exactly three digits: ".5" becomes "500" (500 ms) and ".123456"
        // becomes "123".
        const QByteArray fraction = (value.mid(15) + "000").left(3);
        bool ok = false;
        const int ms = fraction.toInt(&ok);
        if (ok)
            time = time.addMSecs(ms);
    }
    return time;
}

int monthNumber(const QString &name)
{
    static const char *const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    const QString lower = name.toLower();
    for (int i = 0; i < 12; ++i) {
        if (lower == QLatin1String(months[i]))
            return i + 1;
    }
    // Zero marks an unknown month; parseListLine() then leaves the time invalid but keeps the
    // entry.
    return 0;
}

} // namespace

QString FtpListParser::decodeName(const QByteArray &bytes)
{
    return isUtf8(bytes) ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

bool FtpListParser::isUtf8(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder is lazy: it reports an error only once the text has been made.
    const QString text = utf8(bytes);
    Q_UNUSED(text);
    return !utf8.hasError();
}

bool FtpListParser::parseMlsdLine(const QByteArray &line, FtpUrlInfo *info)
{
    // "fact=value;fact=value; name": the facts end at the first blank, the name may hold more.
    const int space = line.indexOf(' ');
    if (space < 0)
        return false;
    const QByteArray facts = line.left(space);
    const QString name = decodeName(line.mid(space + 1));
    if (!isReportable(name))
        return false;

    FtpUrlInfo entry;
    entry.setName(name);
    entry.setNameUtf8(isUtf8(line.mid(space + 1)));
    FtpUrlInfo::Kind kind = FtpUrlInfo::Unknown;
    for (const QByteArray &fact : facts.split(';')) {
        const int eq = fact.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = fact.left(eq).toLower();
        const QByteArray value = fact.mid(eq + 1);
        const QByteArray lowerValue = value.toLower();
        if (key == "type") {
            if (lowerValue == "file")
                kind = FtpUrlInfo::File;
            else if (lowerValue == "dir")
                kind = FtpUrlInfo::Dir;
            else if (lowerValue == "cdir" || lowerValue == "pdir")
                return false;
            else if (lowerValue.startsWith("os.unix=slink") || lowerValue.startsWith("os.unix=symlink"))
                kind = FtpUrlInfo::SymLink;
        } else if (key == "size" || key == "sizd") {
            bool ok = false;
            const qint64 size = value.toLongLong(&ok);
            if (ok && size >= 0)
                entry.setSize(size);
        } else if (key == "modify") {
            entry.setLastModified(parseMlsdTime(value));
        }
    }
    entry.setKind(kind);
    *info = entry;
    return true;
}

bool FtpListParser::parseListLine(const QByteArray &line, const QDateTime &nowUtc, FtpUrlInfo *info)
{
    const QString text = decodeName(line);

    // Unix form: "drwxr-xr-x 2 owner group 4096 Jan 31 12:00 name" (or a year for the time).
    static const QRegularExpression unixForm(QStringLiteral(
        "^([-dlbcps])[-rwxsStTlL]{9}\\S*\\s+\\d+\\s+(?:\\S+\\s+){0,2}?(\\d+)\\s+"
        "([A-Za-z]{3})\\s+(\\d{1,2})\\s+(\\d{4}|\\d{1,2}:\\d{2})\\s(.*)$"));
    // DOS form: "01-31-24  12:00PM  <DIR>  name" or with a size in place of <DIR>.
    static const QRegularExpression dosForm(QStringLiteral(
        "^(\\d{2})-(\\d{2})-(\\d{2,4})\\s+(\\d{1,2}):(\\d{2})([AaPp][Mm])?\\s+(<DIR>|\\d+)\\s+(.*)$"));

    QRegularExpressionMatch m = unixForm.match(text);
    if (m.hasMatch()) {
        const QChar type = m.captured(1).at(0);
        QString name = m.captured(6);
        FtpUrlInfo::Kind kind = FtpUrlInfo::Unknown;
        if (type == QLatin1Char('-')) {
            kind = FtpUrlInfo::File;
        } else if (type == QLatin1Char('d')) {
            kind = FtpUrlInfo::Dir;
        } else if (type == QLatin1Char('l')) {
            kind = FtpUrlInfo::SymLink;
            const int arrow = name.indexOf(QLatin1String(" -> "));
            if (arrow >= 0)
                name.truncate(arrow);
        }
        const int month = monthNumber(m.captured(3));
        const int day = m.captured(4).toInt();
        const QString yearOrTime = m.captured(5);
        QDateTime time;
        if (month > 0) {
            if (yearOrTime.contains(QLatin1Char(':'))) {
                const QStringList hm = yearOrTime.split(QLatin1Char(':'));
                const QTime clock(hm.at(0).toInt(), hm.at(1).toInt());
                const int year = nowUtc.date().year();
                time = QDateTime(QDate(year, month, day), clock, QTimeZone::utc());
                // A year-less date lies in the past twelve months: a day this year has not
                // reached, or does not have (Feb 29), belongs to the year before.
                if (!time.isValid() || time > nowUtc.addDays(1))
                    time = QDateTime(QDate(year - 1, month, day), clock, QTimeZone::utc());
            } else {
                time = QDateTime(QDate(yearOrTime.toInt(), month, day), QTime(0, 0), QTimeZone::utc());
            }
        }
        if (!isReportable(name))
            return false;
        *info = FtpUrlInfo(name, kind, m.captured(2).toLongLong(), time);
        info->setNameUtf8(isUtf8(line));
        return true;
    }

    m = dosForm.match(text);
    if (m.hasMatch()) {
        const QString name = m.captured(8);
        if (!isReportable(name))
            return false;
        int year = m.captured(3).toInt();
        if (year < 100)
            year += year < 70 ? 2000 : 1900;
        int hour = m.captured(4).toInt();
        const QString ampm = m.captured(6).toLower();
        if (ampm == QLatin1String("pm") && hour < 12)
            hour += 12;
        else if (ampm == QLatin1String("am") && hour == 12)
            hour = 0;
        const QDateTime time(QDate(year, m.captured(1).toInt(), m.captured(2).toInt()),
                             QTime(hour, m.captured(5).toInt()), QTimeZone::utc());
        const bool dir = m.captured(7) == QLatin1String("<DIR>");
        *info = FtpUrlInfo(name, dir ? FtpUrlInfo::Dir : FtpUrlInfo::File,
                           dir ? 0 : m.captured(7).toLongLong(), time);
        info->setNameUtf8(isUtf8(line));
        return true;
    }
    return false;
}

QList<FtpUrlInfo> FtpListParser::parse(const QByteArray &data, bool mlsd, const QDateTime &nowUtc)
{
    QList<FtpUrlInfo> entries;
    // Each line is a copy, since a trailing carriage return is cut from it. The line feed that
    // ends the data leaves an empty last piece, skipped below.
    for (QByteArray line : data.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        FtpUrlInfo info;
        const bool ok = mlsd ? parseMlsdLine(line, &info) : parseListLine(line, nowUtc, &info);
        if (ok)
            entries.append(info);
    }
    return entries;
}

bool FtpListParser::featOffersMlsd(const QStringList &featLines)
{
    for (const QString &line : featLines) {
        // The trim is needed because FEAT indents its feature lines. The blank after the name in
        // the tests keeps a longer word that merely begins with MLST from matching.
        const QString feature = line.trimmed().toUpper();
        if (feature == QLatin1String("MLST") || feature.startsWith(QLatin1String("MLST "))
            || feature == QLatin1String("MLSD") || feature.startsWith(QLatin1String("MLSD ")))
            return true;
    }
    return false;
}
