#pragma once

#include <QByteArray>
#include <QString>

namespace Gui {

// What the user typed in the send-to-a-friend form.
struct MailFields
{
    QString nameFrom;
    QString nameTo;
    QString mailTo; // one or more addresses separated by commas, as typed
    QString message;
};

// The web addresses the HTML page points at.
struct MailLinks
{
    QString logo;
    QString sideImage;
    QString site;
};

// The e-mail file handed to the mail client: headers, an HTML part and the PDF attachment, with
// single line feeds. head() is everything before the encoder's output, tail() what follows it.
class MailMessage
{
public:
    static const QByteArray OuterBoundary; // "=======developwithubuntuisbetter"
    static const QByteArray InnerBoundary; // "========vistaisnotsogood"

    static QByteArray head(const MailFields &fields, const QString &senderAddress, const MailLinks &links);
    static QByteArray tail();

    // The HTML page, on one line, with the user's texts escaped.
    static QString htmlPage(const MailFields &fields, const MailLinks &links);

    // A header field's text: line breaks and other control characters become blanks, so
    // nothing typed can start another header line.
    static QString headerText(const QString &text);
    // Plain ASCII as it is; anything else as RFC 2047 encoded words (UTF-8, base64), folded
    // onto continuation lines of at most 76 characters.
    static QByteArray encodedHeaderText(const QString &text);
    // Quoted-printable (RFC 2045): lines of at most 76 characters, line feeds kept as line ends.
    static QByteArray quotedPrintable(const QByteArray &data);
};

} // namespace Gui
