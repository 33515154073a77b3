/*
 * Checks the pieces of text from which the mail file is put together: the head, which ends where
 * the PDF's Base64 data is to follow, and the tail that closes the message. The head for plain
 * names is compared byte for byte. Elsewhere the result is read back through MimeReader, which
 * separates headers from body, takes the parts apart and undoes the encodings, so those tests
 * compare what a recipient would see. Line lengths are checked on the encoded text, with 78
 * characters for headers and 76 for the HTML part.
 */
#include "mailmessage.h"
#include "mimereader.h"

#include <QTest>

using Gui::MailFields;
using Gui::MailLinks;
using Gui::MailMessage;

// The e-mail file the mail client gets: its exact head for plain names, encoded headers for
// others, the HTML part as UTF-8 in short quoted-printable lines, and the user's texts escaped.
class TestMailMessage : public QObject
{
    Q_OBJECT

private slots:
    void headIsByteExactForPlainNames();
    void headersTakeNoLineBreaks_data();
    void headersTakeNoLineBreaks();
    void nonAsciiNamesAreEncodedWords_data();
    void nonAsciiNamesAreEncodedWords();
    void htmlPartIsUtf8InShortLines();
    void userTextsAreEscaped();
    void quotedPrintableRoundTrips_data();
    void quotedPrintableRoundTrips();

private:
    static MailLinks links()
    {
        return {QStringLiteral("http://print.example.invalid/static/img/emails/logo.png"),
                QStringLiteral("http://print.example.invalid/static/img/emails/bg.gif"),
                QStringLiteral("http://print.example.invalid")};
    }
    // A header's value, with its continuation lines.
    static QByteArray headerValue(const QByteArray &mail, const QByteArray &name)
    {
        // The line feed in front lets the first header be found by the same search as the others,
        // and a name inside another header's value is not taken for a header.
        const QByteArray headers = "\n" + MimeReader::split(mail).headers;
        int start = headers.indexOf("\n" + name + ": ");
        if (start < 0)
            return {};
        // Skips the line feed, the name, the colon and the blank: for From that is 4 + 3, so the
        // value starts 7 characters after the match.
        start += name.size() + 3;
        int end = headers.indexOf('\n', start);
        // A line that starts with a blank continues the header, so the value ends at the first
        // line feed not followed by one.
        while (end >= 0 && end + 1 < headers.size() && headers.at(end + 1) == ' ')
            end = headers.indexOf('\n', end + 1);
        return headers.mid(start, end - start);
    }
};

void TestMailMessage::headIsByteExactForPlainNames()
{
    const MailFields fields{QStringLiteral("Ana"), QStringLiteral("Luis"),
                            QStringLiteral("luis@example.invalid, eva@example.invalid"), QStringLiteral("Hola")};
    const QByteArray head = MailMessage::head(fields, QStringLiteral("albums@print.example.invalid"), links());
    // A plain name stands directly before the address with no blank between, unlike an encoded
    // one, which is followed by a fold.
    const QByteArray expectedStart = "From: Ana<albums@print.example.invalid>\n"
                                     "To: luis@example.invalid, eva@example.invalid\n"
                                     "Subject: Ana te envia su album.\n"
                                     "MIME-Version: 1.0\n"
                                     "Content-Type: multipart/related; boundary=\"=======developwithubuntuisbetter\"\n\n"
                                     "--=======developwithubuntuisbetter\n"
                                     "Content-Type: multipart/alternative; boundary=\"========vistaisnotsogood\"\n"
                                     "MIME-Version: 1.0\n\n"
                                     "--========vistaisnotsogood\n"
                                     "Content-Type: text/html; charset=UTF-8\n"
                                     "Content-Transfer-Encoding: quoted-printable\n"
                                     "MIME-Version: 1.0\n\n";
    // On failure this prints 40 bytes more than expected, so the text just after the difference
    // can be seen too.
    QVERIFY2(head.startsWith(expectedStart), head.left(expectedStart.size() + 40).constData());
    // Closes the inner multipart and opens the attachment's part in the outer one. The empty line
    // ends that part's headers, so the Base64 data can be appended directly; the outer multipart
    // stays open until the tail.
    const QByteArray expectedEnd = "\n\n--========vistaisnotsogood--\n"
                                   "--=======developwithubuntuisbetter\n"
                                   "Content-Type: application/pdf ; name=\"Album.pdf\"\n"
                                   "Content-Transfer-Encoding: base64\n"
                                   "Content-Disposition: attachment\n\n";
    QVERIFY(head.endsWith(expectedEnd));
    // What lies between the two fixed ends is the encoded HTML; decoded, it must equal the page
    // built from the same fields.
    const QByteArray html = head.mid(expectedStart.size(), head.size() - expectedStart.size() - expectedEnd.size());
    QCOMPARE(QString::fromUtf8(MimeReader::decodeQuotedPrintable(html)), MailMessage::htmlPage(fields, links()));
    QCOMPARE(MailMessage::tail(), QByteArray("--=======developwithubuntuisbetter--\n"));
    // Lines end in a bare line feed, with no carriage return anywhere in the head.
    QVERIFY(!head.contains('\r'));
}

void TestMailMessage::headersTakeNoLineBreaks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("addresses");
    // The name goes into both From and Subject, so a break that got through would show up in two
    // headers.
    QTest::newRow("line feed in the name") << "Ana\nBcc: otro@example.invalid" << "luis@example.invalid";
    QTest::newRow("carriage return and tab") << "Ana\r\n\tX" << "luis@example.invalid";
    QTest::newRow("line separator") << QString::fromUtf8("Ana\u2028Bcc: otro@example.invalid")
                                    << "luis@example.invalid";
    QTest::newRow("line feed in the addresses") << "Ana" << "luis@example.invalid\nBcc: otro@example.invalid";
}

void TestMailMessage::headersTakeNoLineBreaks()
{
    QFETCH(QString, name);
    QFETCH(QString, addresses);
    const QByteArray head =
        MailMessage::head({name, QStringLiteral("Luis"), addresses, QString()}, QStringLiteral("a@b.invalid"), links());
    const QByteArray headers = MimeReader::split(head).headers;
    const QByteArrayList lines = headers.split('\n');
    for (const QByteArray &line : lines) {
        QVERIFY2(!line.startsWith("Bcc"), headers.constData());
        // The cast matters: a byte above 0x7F is negative in a signed char and would count as a
        // control character.
        for (const char c : line)
            QVERIFY2(static_cast<unsigned char>(c) >= 0x20 || c == '\t', headers.constData());
    }
    // The fixed phrase must be there exactly once after decoding, so the break in the name has
    // neither cut the subject short nor repeated it.
    QCOMPARE(MimeReader::decodeHeader(headerValue(head, "Subject")).count(QStringLiteral("te envia su album.")), 1);
    QVERIFY(!headers.contains('\r'));
}

void TestMailMessage::nonAsciiNamesAreEncodedWords_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("accent") << QStringLiteral("José");
    QTest::newRow("long name, folded") << QStringLiteral("María de los Ángeles Fernández-Muñoz y Peñalver de Aragón");
    // Thirteen characters of four bytes plus "Ana " make 56 bytes, or 76 in Base64. With the
    // word's own markers that exceeds a line of 78, so the name has to be divided, and a cut at an
    // arbitrary byte could fall inside a character.
    QTest::newRow("outside the BMP") << QString::fromUtf8("Ana \U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
                                                         "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
                                                         "\U0001F600\U0001F600");
}

void TestMailMessage::nonAsciiNamesAreEncodedWords()
{
    QFETCH(QString, name);
    const QByteArray head = MailMessage::head({name, QStringLiteral("Luis"), QStringLiteral("l@e.invalid"), QString()},
                                              QStringLiteral("albums@print.example.invalid"), links());
    const QByteArray headers = MimeReader::split(head).headers;
    for (const char c : headers)
        QVERIFY(static_cast<unsigned char>(c) < 0x80);
    // Splitting at line feeds measures each folded line by itself, not the whole header.
    for (const QByteArray &line : headers.split('\n'))
        QVERIFY2(line.size() <= 78, line.constData());
    const QByteArray from = headerValue(head, "From");
    // After an encoded name the address moves to a continuation line, whose leading blank marks it
    // as part of From.
    QVERIFY(from.endsWith("\n <albums@print.example.invalid>"));
    // sizeof counts the terminating zero as well, hence the 1 taken off. What remains is the
    // encoded name alone.
    QCOMPARE(MimeReader::decodeHeader(from.chopped(int(sizeof("\n <albums@print.example.invalid>")) - 1)), name);
    QCOMPARE(MimeReader::decodeHeader(headerValue(head, "Subject")), name + QStringLiteral(" te envia su album."));
    // Each word decodes alone: no character is split between two of them.
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    auto it = word.globalMatch(QString::fromLatin1(headers));
    while (it.hasNext()) {
        const QByteArray bytes = QByteArray::fromBase64(it.next().captured(1).toLatin1());
        // fromUtf8 puts U+FFFD in place of an incomplete sequence, so a split character would not
        // give the same bytes again: a lone 0xC3 would come back as 0xEF 0xBF 0xBD.
        QCOMPARE(QString::fromUtf8(bytes).toUtf8(), bytes);
    }
}

void TestMailMessage::htmlPartIsUtf8InShortLines()
{
    const MailFields fields{QStringLiteral("Ana"), QStringLiteral("Luis"), QStringLiteral("l@e.invalid"),
                            QStringLiteral("Mira las fotos del verano, ¡qué bonitas!\nUn beso")};
    const QByteArray head = MailMessage::head(fields, QStringLiteral("a@b.invalid"), links());
    const QByteArray body = MimeReader::split(head).body;
    const QByteArrayList outer = MimeReader::parts(body + "--", MailMessage::OuterBoundary);
    QVERIFY(!outer.isEmpty());
    // The HTML sits two levels down: the first outer part is itself a multipart, so its own
    // headers are split off before the inner boundary is searched for.
    const QByteArrayList inner = MimeReader::parts(MimeReader::split(outer.first()).body, MailMessage::InnerBoundary);
    QCOMPARE(inner.size(), 1);
    const MimeReader::Entity html = MimeReader::split(inner.first());
    QVERIFY(html.headers.contains("Content-Type: text/html; charset=UTF-8\n"));
    QVERIFY(html.headers.contains("Content-Transfer-Encoding: quoted-printable\n"));
    for (const QByteArray &line : html.body.split('\n')) {
        QVERIFY2(line.size() <= 76, line.constData());
        for (const char c : line)
            QVERIFY(static_cast<unsigned char>(c) < 0x80);
    }
    // Trimmed because line feeds separate the page from the boundary that follows it.
    const QString page = QString::fromUtf8(MimeReader::decodeQuotedPrintable(html.body)).trimmed();
    QVERIFY(page.startsWith(QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                                           "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">"
                                           "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
                                           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />'"
                                           "<title>Ana te envía su álbum</title></head><body>")));
    // The line feed in the user's message stays a line feed in the page and is not turned into a
    // break tag.
    QVERIFY(page.contains(QStringLiteral("<strong>Hola Luis,</strong><br /><br />Ana te ha invitado a ver una álbum de "
                                         "fotos.<br /><br /><br />Mensaje de Ana:<br /><p style=\"width: 450px\">"
                                         "Mira las fotos del verano, ¡qué bonitas!\nUn beso</p><br />")));
    QVERIFY(page.contains(QStringLiteral("<img src=\"http://print.example.invalid/static/img/emails/bg.gif\" alt=\"bg\" "
                                         "width=\"94\" height=\"202\" />")));
    QVERIFY(page.contains(QStringLiteral("<a href=\"http://print.example.invalid\">Pelmora</a>.<br />--<br />"
                                         "El equipo de Pelmora.<br /><br /><br /></td></tr></table></body></html>")));
}

void TestMailMessage::userTextsAreEscaped()
{
    // Between them the three texts contain angle brackets, an ampersand and double quotes, in the
    // name, the friend's name and the message.
    const MailFields fields{QStringLiteral("<b>Ana</b> & co"), QStringLiteral("\"Luis\""), QStringLiteral("l@e.invalid"),
                            QStringLiteral("<script>alert(1)</script>")};
    // Taken from htmlPage directly, so the entities can be compared without undoing
    // quoted-printable first.
    const QString page = MailMessage::htmlPage(fields, links());
    QVERIFY(!page.contains(QStringLiteral("<script>")));
    QVERIFY(!page.contains(QStringLiteral("<b>Ana")));
    // The ampersand is escaped just once. Replacing it after the angle brackets would turn &lt;
    // into &amp;lt;.
    QVERIFY(page.contains(QStringLiteral("<title>&lt;b&gt;Ana&lt;/b&gt; &amp; co te envía su álbum</title>")));
    QVERIFY(page.contains(QStringLiteral("<strong>Hola &quot;Luis&quot;,</strong>")));
    QVERIFY(page.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;</p>")));
}

void TestMailMessage::quotedPrintableRoundTrips_data()
{
    QTest::addColumn<QByteArray>("data");
    // Nothing here needs encoding, so this row is about soft line breaks alone: with 75 characters
    // and the closing equals sign per line, 500 bytes take at least seven lines.
    QTest::newRow("long line") << QByteArray(500, 'a');
    // The equals sign has to become =3D and ñ becomes =C3=B1, so escapes and blanks fall at many
    // different places in the line.
    QTest::newRow("equals signs and UTF-8") << QString::fromUtf8("a=b ñ ").repeated(40).toUtf8();
    // Blanks and tabs at the end of a line may be lost on the way, so they have to be encoded,
    // including the one that ends the data.
    QTest::newRow("blank before a line end") << QByteArray("uno \ndos\t\ntres ");
    // After 74 characters the three of =C3 would reach 77, one over the limit, so the escape must
    // move to the next line whole.
    QTest::newRow("encoded byte at the limit") << QByteArray(74, 'x') + "\xc3\xb1" + QByteArray(80, 'y');
}

void TestMailMessage::quotedPrintableRoundTrips()
{
    QFETCH(QByteArray, data);
    const QByteArray encoded = MailMessage::quotedPrintable(data);
    QCOMPARE(MimeReader::decodeQuotedPrintable(encoded), data);
    // The line feeds here are those of the data and the soft breaks together; both kinds of line
    // must keep to the limit.
    for (const QByteArray &line : encoded.split('\n')) {
        QVERIFY2(line.size() <= 76, line.constData());
        QVERIFY(!line.endsWith(' ') && !line.endsWith('\t'));
    }
}

QTEST_APPLESS_MAIN(TestMailMessage)
#include "tst_mailmessage.moc"
