/*
 * Composes the mail around an attached PDF as two pieces of bytes. head() writes the mail headers,
 * the HTML page and the headers of the attachment, and stops where the attachment's base64 text
 * has to follow; tail() then closes the message. User text takes one of two ways in: header values
 * are cleaned by headerText() and, for names and subject, encoded by encodedHeaderText(), while
 * page text is HTML-escaped in htmlPage() and then passed through quotedPrintable(). No state is
 * kept between calls, but both pieces must use the same outer boundary.
 */
#include "mailmessage.h"

#include <QList>
#include <QPair>

namespace Gui {

// A boundary must not occur inside the parts it separates. Both begin with a run of "=", and
// quotedPrintable() never puts two "=" side by side, so the encoded page cannot contain either.
// The "=" is also why the boundary parameters in head() stand in quotes.
const QByteArray MailMessage::OuterBoundary = QByteArrayLiteral("=======developwithubuntuisbetter");
const QByteArray MailMessage::InnerBoundary = QByteArrayLiteral("========vistaisnotsogood");

namespace {

// True up to 0x7e, so DEL (0x7f) counts as not ASCII. Control characters below 0x20 pass, which is
// why callers clean the text with headerText() first.
bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// Escapes the values but not the names, so values must arrive raw: a link with "&" becomes "&amp;"
// here, and one escaped beforehand would be escaped twice.
QString attributes(const QList<QPair<QString, QString>> &pairs)
{
    QString text;
    for (const auto &pair : pairs)
        text += QLatin1Char(' ') + pair.first + QStringLiteral("=\"") + pair.second.toHtmlEscaped()
                + QLatin1Char('"');
    return text;
}

QString startTag(const QString &name, const QList<QPair<QString, QString>> &pairs)
{
    return QLatin1Char('<') + name + attributes(pairs) + QLatin1Char('>');
}

QString emptyTag(const QString &name, const QList<QPair<QString, QString>> &pairs)
{
    return QLatin1Char('<') + name + attributes(pairs) + QStringLiteral(" />");
}

} // namespace

// Replaces characters one for one, so the length stays the same and a caller can compare the
// result with its input. "a", carriage return, line feed, "b" becomes "a", two blanks, "b", which
// can no longer start a new header line. Tabs become blanks too.
QString MailMessage::headerText(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            c = QLatin1Char(' ');
    }
    return result;
}

QByteArray MailMessage::encodedHeaderText(const QString &text)
{
    if (isAscii(text))
        return text.toLatin1();
    // "=?UTF-8?B?" + 52 base64 characters + "?=" is 64 characters, so that "Subject: " and the
    // first word stay within 76: 39 bytes per word, never splitting a character (a surrogate
    // pair stays whole).
    constexpr int MaxBytes = 39;
    QByteArray result;
    QByteArray word;
    const auto flush = [&] {
        if (word.isEmpty())
            return;
        // Continues the header on a new line that starts with a blank. Readers drop the white
        // space between two neighbouring encoded words, so the text joins up again without a gap.
        if (!result.isEmpty())
            result += "\n ";
        result += "=?UTF-8?B?" + word.toBase64() + "?=";
        word.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, length).toUtf8();
        i += length - 1;
        // Tested before the character is added, so a word ends between characters. For 20 letters
        // "é" of 2 bytes each, 19 fill 38 bytes; the next would make 40, so it opens a second
        // word.
        if (word.size() + bytes.size() > MaxBytes)
            flush();
        word += bytes;
    }
    // The last word is still pending when the loop ends.
    flush();
    return result;
}

// Works on bytes, so the charset is the caller's choice: "é" in UTF-8 becomes "=C3=A9" and "="
// itself "=3D". Line feeds stay as real line breaks and restart the count, while a carriage return
// is encoded as "=0D".
QByteArray MailMessage::quotedPrintable(const QByteArray &data)
{
    constexpr int MaxLine = 76;
    static const char hex[] = "0123456789ABCDEF";
    QByteArray result;
    int lineLength = 0;
    for (int i = 0; i < data.size(); ++i) {
        // Unsigned, so that c >> 4 stays within 0 to 15 as an index into hex, also for bytes from
        // 0x80 up.
        const auto c = static_cast<unsigned char>(data.at(i));
        if (c == '\n') {
            result += '\n';
            lineLength = 0;
            continue;
        }
        // A blank at a line's end would be lost on the way, so it is encoded there.
        const bool lineEnds = i + 1 == data.size() || data.at(i + 1) == '\n';
        const bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEnds);
        QByteArray piece;
        if (literal) {
            piece += char(c);
        } else {
            piece += '=';
            piece += hex[c >> 4];
            piece += hex[c & 0x0f];
        }
        // Room for the soft break "=" unless this piece ends the line anyway.
        const int limit = lineEnds ? MaxLine : MaxLine - 1;
        // The break goes in before the piece, so an "=XX" group is never cut. A line of 76 plain
        // letters fits whole, as its last letter may use column 76. With 77, the 76th letter
        // exceeds the limit of 75, so 75 letters and "=" are written and two letters go on the
        // next line.
        if (lineLength + piece.size() > limit) {
            result += "=\n";
            lineLength = 0;
        }
        result += piece;
        lineLength += piece.size();
    }
    return result;
}

QString MailMessage::htmlPage(const MailFields &fields, const MailLinks &links)
{
    // Escaped once here, since the names and the message are put between tags as they are. The
    // links stay raw because attributes() escapes them.
    const QString from = fields.nameFrom.toHtmlEscaped();
    const QString to = fields.nameTo.toHtmlEscaped();
    const QString message = fields.message.toHtmlEscaped();
    QString page;
    page += QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                           "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">");
    page += startTag(QStringLiteral("html"), {{QStringLiteral("xmlns"), QStringLiteral("http://www.w3.org/1999/xhtml")}});
    page += QStringLiteral("<head>");
    page += emptyTag(QStringLiteral("meta"), {{QStringLiteral("http-equiv"), QStringLiteral("Content-Type")},
                                              {QStringLiteral("content"), QStringLiteral("text/html; charset=utf-8")}});
    page += QLatin1Char('\'');
    page += QStringLiteral("<title>") + from + QStringLiteral(" te envía su álbum</title>");
    page += QStringLiteral("</head><body>");
    page += startTag(QStringLiteral("table"), {{QStringLiteral("width"), QStringLiteral("557")},
                                               {QStringLiteral("height"), QStringLiteral("370")},
                                               {QStringLiteral("border"), QStringLiteral("0")},
                                               {QStringLiteral("cellpadding"), QStringLiteral("0")},
                                               {QStringLiteral("cellspacing"), QStringLiteral("0")}});
    page += QStringLiteral("<tr>");
    page += startTag(QStringLiteral("td"), {{QStringLiteral("height"), QStringLiteral("21")},
                                            {QStringLiteral("colspan"), QStringLiteral("2")}});
    page += emptyTag(QStringLiteral("img"), {{QStringLiteral("style"), QStringLiteral("margin:0px 0px 5px 0px;")},
                                             {QStringLiteral("src"), links.logo},
                                             {QStringLiteral("alt"), QStringLiteral("Pelmora")},
                                             {QStringLiteral("width"), QStringLiteral("184")},
                                             {QStringLiteral("height"), QStringLiteral("33")}});
    page += QStringLiteral("</td></tr><tr>");
    page += startTag(QStringLiteral("td"),
                     {{QStringLiteral("width"), QStringLiteral("94")},
                      {QStringLiteral("style"), QStringLiteral("background-color:#95cf15; border:solid 1px #000000")}});
    page += emptyTag(QStringLiteral("img"), {{QStringLiteral("src"), links.sideImage},
                                             {QStringLiteral("alt"), QStringLiteral("bg")},
                                             {QStringLiteral("width"), QStringLiteral("94")},
                                             {QStringLiteral("height"), QStringLiteral("202")}});
    page += QStringLiteral("</td>");
    page += startTag(QStringLiteral("td"),
                     {{QStringLiteral("width"), QStringLiteral("461")},
                      {QStringLiteral("valign"), QStringLiteral("top")},
                      {QStringLiteral("style"), QStringLiteral("border-top: solid 1px #000000; border-right: solid 1px "
                                                               "#000000; border-bottom: solid 1px #000000; padding: 20px;")}});
    page += QStringLiteral("<strong>Hola ") + to + QStringLiteral(",</strong><br /><br />");
    page += from + QStringLiteral(" te ha invitado a ver una álbum de fotos.<br /><br /><br />");
    page += QStringLiteral("Mensaje de ") + from + QStringLiteral(":<br />");
    page += startTag(QStringLiteral("p"), {{QStringLiteral("style"), QStringLiteral("width: 450px")}});
    page += message + QStringLiteral("</p><br />");
    page += QStringLiteral("Para compartir tus álbumes, consigue tu propia cuenta gratuita de ");
    page += startTag(QStringLiteral("a"), {{QStringLiteral("href"), links.site}});
    page += QStringLiteral("Pelmora</a>.");
    page += QStringLiteral("<br />--<br />El equipo de Pelmora.<br /><br /><br />");
    page += QStringLiteral("</td></tr></table></body></html>");
    return page;
}

QByteArray MailMessage::head(const MailFields &fields, const QString &senderAddress, const MailLinks &links)
{
    // Cleaned before encoding: inside base64 a line break would no longer be visible, yet would
    // come back when the reader decodes the name.
    const QString name = headerText(fields.nameFrom);
    const QByteArray sender = headerText(senderAddress).toUtf8();
    QByteArray mail;
    // An encoded name goes on a line of its own, the address on the next: readers need the
    // blank after an encoded word, and the line stays short.
    mail += "From: " + encodedHeaderText(name) + (isAscii(name) ? "" : "\n ") + "<" + sender + ">\n";
    mail += "To: " + headerText(fields.mailTo).toUtf8() + "\n";
    mail += "Subject: " + encodedHeaderText(name + QStringLiteral(" te envia su album.")) + "\n";
    mail += "MIME-Version: 1.0\n";
    // The empty line after this header ends the mail's own headers; each part below likewise needs
    // one between its headers and its content.
    mail += "Content-Type: multipart/related; boundary=\"" + OuterBoundary + "\"\n\n";
    mail += "--" + OuterBoundary + "\n";
    mail += "Content-Type: multipart/alternative; boundary=\"" + InnerBoundary + "\"\n";
    mail += "MIME-Version: 1.0\n\n";
    mail += "--" + InnerBoundary + "\n";
    mail += "Content-Type: text/html; charset=UTF-8\n";
    mail += "Content-Transfer-Encoding: quoted-printable\n";
    mail += "MIME-Version: 1.0\n\n";
    // Encoded after the page is complete, so that line lengths are counted over the final UTF-8
    // bytes, tags included.
    mail += quotedPrintable(htmlPage(fields, links).toUtf8());
    mail += "\n\n";
    // The trailing "--" closes the inner group, so the PDF that follows belongs to the outer one,
    // beside the page and not as an alternative to it.
    mail += "--" + InnerBoundary + "--\n";
    mail += "--" + OuterBoundary + "\n";
    mail += "Content-Type: application/pdf ; name=\"Album.pdf\"\n";
    mail += "Content-Transfer-Encoding: base64\n";
    mail += "Content-Disposition: attachment\n\n";
    return mail;
}

// Closes the outer group opened in head(). A boundary counts only at the start of a line, so the
// attachment's base64 text must end with a line break before this is added.
QByteArray MailMessage::tail()
{
    return "--" + OuterBoundary + "--\n";
}

} // namespace Gui
