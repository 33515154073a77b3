#pragma once

// Reads back what the mail hand-over writes: RFC 2047 encoded words, quoted-printable and the
// parts of a multipart body, so the tests check the message as a mail reader would see it.

#include <QByteArray>
#include <QByteArrayList>
#include <QRegularExpression>
#include <QString>

namespace MimeReader {

// A header value with its encoded words decoded and its folds joined.
inline QString decodeHeader(const QByteArray &value)
{
    QByteArray unfolded = value;
    // Blanks between two encoded words do not count (RFC 2047, 6.2).
    unfolded.replace("?=\n =?", "?==?");
    unfolded.replace("\n ", " ");
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    QString text = QString::fromLatin1(unfolded);
    QByteArray bytes;
    int last = 0;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        bytes += text.mid(last, match.capturedStart() - last).toLatin1();
        bytes += QByteArray::fromBase64(match.captured(1).toLatin1());
        last = match.capturedEnd();
    }
    bytes += text.mid(last).toLatin1();
    return QString::fromUtf8(bytes);
}

inline QByteArray decodeQuotedPrintable(const QByteArray &data)
{
    QByteArray result;
    for (int i = 0; i < data.size(); ++i) {
        if (data.at(i) != '=') {
            result += data.at(i);
        } else if (i + 1 < data.size() && data.at(i + 1) == '\n') {
            ++i;
        } else {
            result += char(data.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        }
    }
    return result;
}

// The header block of an entity (up to the first empty line) and its body.
struct Entity
{
    QByteArray headers;
    QByteArray body;
};

inline Entity split(const QByteArray &entity)
{
    const int end = entity.indexOf("\n\n");
    if (end < 0)
        return {entity, {}};
    return {entity.left(end + 1), entity.mid(end + 2)};
}

// The parts between "--boundary" lines, without the line feed that ends each part.
inline QByteArrayList parts(const QByteArray &body, const QByteArray &boundary)
{
    QByteArrayList result;
    const QByteArray delimiter = "--" + boundary;
    int start = body.indexOf(delimiter + "\n");
    while (start >= 0) {
        start += delimiter.size() + 1;
        const int next = body.indexOf("\n" + delimiter, start - 1);
        if (next < 0)
            break;
        result << body.mid(start, next - start);
        if (body.mid(next + 1 + delimiter.size(), 2) == "--")
            break;
        start = next + 1;
    }
    return result;
}

} // namespace MimeReader
