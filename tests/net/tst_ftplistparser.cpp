/*
 * Table-driven Qt tests that feed single raw lines, whole listings and FEAT replies to the static
 * functions of FtpListParser and check the FtpUrlInfo entries that come back. The data slots fill
 * a table of input lines with expected values, and the matching test slots parse each row and
 * compare. MLSD and LIST rows share the same columns and comparison helper, so both formats are
 * held to the same idea of an entry. Dates without a year are resolved against a time passed in by
 * the test, never the system clock, so results don't depend on the day of the run.
 */
#include <QTest>
#include <QTimeZone>

#include "ftplistparser.h"

// Lets the enum travel through QVariant, which is how QTest stores column values. It has to stand
// at global scope, ahead of the first use of the type as a column.
Q_DECLARE_METATYPE(FtpUrlInfo::Kind)

class TestFtpListParser : public QObject
{
    Q_OBJECT

private slots:
    // QTest pairs slots by name: the one ending in _data runs first, then its partner is called
    // once per row. A slot without such a partner runs once.
    void mlsdLine_data();
    void mlsdLine();
    void listLine_data();
    void listLine();
    void leapDayWithoutYear_data();
    void leapDayWithoutYear();
    void dotEntriesNeverReported();
    void nameNotUtf8IsMarked_data();
    void nameNotUtf8IsMarked();
    void featAnnouncesMlsd();
};

namespace {

// Builds every expected time in UTC; left-out time parts mean midnight, which suits listing lines
// that carry only a date.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

// Reference time for year-less LIST dates. Rows are chosen around it: Jun 14 lies just before it,
// Dec 24 after it, so moving it can change the expected years.
const QDateTime now = utc(2024, 6, 15, 12, 0, 0);

// A line, whether it is reported, and the entry it gives when it is.
void addLineColumns()
{
    // Rows must stream their values in this order and with these exact types. A bare literal is
    // stored as a QString, hence the explicit QByteArray for the line and qint64 for the size.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<QString>("name");
    QTest::addColumn<FtpUrlInfo::Kind>("kind");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QDateTime>("modified");
}

// QTEST reads the expected value from the named column of the current row, so this works only
// inside a test whose table came from addLineColumns(). A mismatch leaves this helper, not the
// calling slot.
void compareEntry(const FtpUrlInfo &info)
{
    QTEST(info.name(), "name");
    QTEST(info.kind(), "kind");
    QTEST(info.size(), "size");
    QTEST(info.lastModified(), "modified");
}

} // namespace

void TestFtpListParser::mlsdLine_data()
{
    addLineColumns();

    QTest::newRow("file") << QByteArray("modify=20240102030405;perm=r;size=6;type=file;unique=1; a.txt") << true
                          << "a.txt" << FtpUrlInfo::File << qint64(6) << utc(2024, 1, 2, 3, 4, 5);
    // The name starts after the single blank that ends the facts; further blanks, even trailing
    // ones, belong to it.
    QTest::newRow("blanks kept") << QByteArray("type=file;size=1;modify=20240102030405; two  blanks .txt ") << true
                                 << "two  blanks .txt " << FtpUrlInfo::File << qint64(1) << utc(2024, 1, 2, 3, 4, 5);
    QTest::newRow("utf-8 name") << QByteArray("type=dir;modify=20231231235959; Ñandú ü") << true
                                << QString::fromUtf8("Ñandú ü") << FtpUrlInfo::Dir << qint64(0)
                                << utc(2023, 12, 31, 23, 59, 59);
    // A lone 0xE9 byte at the end isn't valid UTF-8, so the name is expected to be read as
    // Latin-1. With no modify fact the time stays invalid.
    QTest::newRow("latin-1 name") << QByteArray("type=file;size=2; caf\xe9") << true
                                  << QString::fromUtf8("café") << FtpUrlInfo::File << qint64(2) << QDateTime();
    QTest::newRow("facts in capitals, fraction") << QByteArray("Type=File;Size=9;Modify=20240102030405.250; x")
                                                 << true << "x" << FtpUrlInfo::File << qint64(9)
                                                 << utc(2024, 1, 2, 3, 4, 5).addMSecs(250);
    QTest::newRow("symlink") << QByteArray("type=OS.unix=slink:/etc;modify=20240102030405; link") << true
                             << "link" << FtpUrlInfo::SymLink << qint64(0) << utc(2024, 1, 2, 3, 4, 5);
    // Only the first blank ends the facts: what follows is all name, even if it looks like another
    // fact.
    QTest::newRow("semicolon in name") << QByteArray("type=file;size=3; a;b=c") << true << "a;b=c"
                                       << FtpUrlInfo::File << qint64(3) << QDateTime();
    // Rows that aren't reported still need a value in every column, but the test returns before
    // reading the last four.
    QTest::newRow("cdir") << QByteArray("type=cdir;modify=20240102030405; /home") << false << QString()
                          << FtpUrlInfo::Unknown << qint64(0) << QDateTime();
    QTest::newRow("pdir") << QByteArray("type=pdir; ..") << false << QString() << FtpUrlInfo::Unknown << qint64(0)
                          << QDateTime();
    // An unreadable time costs only the time: the entry is still reported, with an invalid
    // QDateTime.
    QTest::newRow("broken time") << QByteArray("type=file;modify=2024XX; y") << true << "y" << FtpUrlInfo::File
                                 << qint64(0) << QDateTime();
    QTest::newRow("no name") << QByteArray("type=file;size=3;") << false << QString() << FtpUrlInfo::Unknown
                             << qint64(0) << QDateTime();
}

void TestFtpListParser::mlsdLine()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, reported);
    FtpUrlInfo info;
    QCOMPARE(FtpListParser::parseMlsdLine(line, &info), reported);
    if (!reported)
        return;
    compareEntry(info);
    // QDateTime equality compares instants, so a local time for the same moment would pass
    // compareEntry(). The spec is therefore checked separately, and only where there is a time.
    if (info.lastModified().isValid())
        QCOMPARE(info.lastModified().timeSpec(), Qt::UTC);
}

void TestFtpListParser::listLine_data()
{
    addLineColumns();

    QTest::newRow("recent file") << QByteArray("-rw-r--r--   1 owner    group        1234 Jun 14 09:30 a b.txt")
                                 << true << "a b.txt" << FtpUrlInfo::File << qint64(1234) << utc(2024, 6, 14, 9, 30);
    // Dec 24 2024 would lie after the reference time of Jun 15 2024, so the year before is
    // expected.
    QTest::newRow("year-less date of last year")
        << QByteArray("-rw-r--r-- 1 o g 5 Dec 24 18:00 navidad.jpg") << true << "navidad.jpg" << FtpUrlInfo::File
        << qint64(5) << utc(2023, 12, 24, 18, 0);
    QTest::newRow("old file with year") << QByteArray("-rw-r--r-- 1 1000 1000 77 Mar 04  2021 Ñandú.pdf") << true
                                        << QString::fromUtf8("Ñandú.pdf") << FtpUrlInfo::File << qint64(77)
                                        << utc(2021, 3, 4);
    QTest::newRow("folder with blanks") << QByteArray("drwxr-xr-x 2 o g 4096 Jan 01  2020 my  folder")
                                        << true << "my  folder" << FtpUrlInfo::Dir << qint64(4096) << utc(2020, 1, 1);
    // With one owner column missing, the size must still be found: it is the 10 just before the
    // month.
    QTest::newRow("no group") << QByteArray("-rw-r--r-- 1 ftp 10 Feb 02  2022 x") << true << "x" << FtpUrlInfo::File
                              << qint64(10) << utc(2022, 2, 2);
    QTest::newRow("symlink") << QByteArray("lrwxrwxrwx 1 o g 4 May 05  2022 ln -> target") << true << "ln"
                             << FtpUrlInfo::SymLink << qint64(4) << utc(2022, 5, 5);
    // DOS dates put the month first: 03-04-21 is 4 March 2021, and 01:30PM becomes 13:30.
    QTest::newRow("dos folder") << QByteArray("03-04-21  01:30PM       <DIR>          Old Stuff") << true
                                << "Old Stuff" << FtpUrlInfo::Dir << qint64(0) << utc(2021, 3, 4, 13, 30);
    // Covers two edges: year 99 means 1999, while 21 above means 2021, and 12:05AM is five past
    // midnight.
    QTest::newRow("dos file") << QByteArray("12-31-99  12:05AM              42 y2k.txt") << true << "y2k.txt"
                              << FtpUrlInfo::File << qint64(42) << utc(1999, 12, 31, 0, 5);
    QTest::newRow("total line") << QByteArray("total 12") << false << QString() << FtpUrlInfo::Unknown << qint64(0)
                                << QDateTime();
    QTest::newRow("dot") << QByteArray("drwxr-xr-x 2 o g 4096 Jan 01  2020 .") << false << QString()
                         << FtpUrlInfo::Unknown << qint64(0) << QDateTime();
    QTest::newRow("dot dot") << QByteArray("drwxr-xr-x 2 o g 4096 Jan 01  2020 ..") << false << QString()
                             << FtpUrlInfo::Unknown << qint64(0) << QDateTime();
}

void TestFtpListParser::listLine()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, reported);
    FtpUrlInfo info;
    QCOMPARE(FtpListParser::parseListLine(line, now, &info), reported);
    if (!reported)
        return;
    compareEntry(info);
}

// A name read as Latin-1 cannot be asked for again by that name: the entry says so.
void TestFtpListParser::nameNotUtf8IsMarked_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("mlsd");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("mlsd utf-8") << QByteArray("type=file;size=2; caf\xc3\xa9") << true << true;
    QTest::newRow("mlsd latin-1") << QByteArray("type=file;size=2; caf\xe9") << true << false;
    QTest::newRow("list latin-1") << QByteArray("-rw-r--r-- 1 o g 5 Mar 04  2021 caf\xe9") << false << false;
    QTest::newRow("dos utf-8") << QByteArray("12-31-99  12:05AM   42 caf\xc3\xa9") << false << true;
}

void TestFtpListParser::nameNotUtf8IsMarked()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, mlsd);
    QFETCH(bool, utf8);
    FtpUrlInfo info;
    QVERIFY(mlsd ? FtpListParser::parseMlsdLine(line, &info) : FtpListParser::parseListLine(line, now, &info));
    // Both encodings must give the same text, so the name alone can't tell them apart; only
    // isNameUtf8() does.
    QCOMPARE(info.name().right(4), QString::fromUtf8("café"));
    QCOMPARE(info.isNameUtf8(), utf8);
}

void TestFtpListParser::leapDayWithoutYear_data()
{
    QTest::addColumn<QDateTime>("nowUtc");
    QTest::addColumn<QDateTime>("modified");
    QTest::newRow("in the leap year itself") << utc(2024, 3, 10) << utc(2024, 2, 29, 10, 15);
    QTest::newRow("the year after, before the day") << utc(2025, 1, 10) << utc(2024, 2, 29, 10, 15);
    // 2025 has no Feb 29, so even with March reached the date must fall back to 2024 instead of
    // becoming invalid.
    QTest::newRow("the year after, past the day") << utc(2025, 3, 1) << utc(2024, 2, 29, 10, 15);
}

void TestFtpListParser::leapDayWithoutYear()
{
    QFETCH(QDateTime, nowUtc);
    FtpUrlInfo info;
    QVERIFY(FtpListParser::parseListLine("-rw-r--r-- 1 o g 5 Feb 29 10:15 bisiesto.jpg", nowUtc, &info));
    QTEST(info.lastModified(), "modified");
}

void TestFtpListParser::dotEntriesNeverReported()
{
    const QByteArray list = "drwxr-xr-x 2 o g 1 Jan 01  2020 .\r\n"
                            "drwxr-xr-x 2 o g 1 Jan 01  2020 ..\r\n"
                            "-rw-r--r-- 1 o g 3 Jan 01  2020 kept\r\n";
    const QList<FtpUrlInfo> fromList = FtpListParser::parse(list, false, now);
    // The size is checked first because first() must not be called on an empty list; a failed
    // QCOMPARE leaves the slot.
    QCOMPARE(fromList.size(), 1);
    QCOMPARE(fromList.first().name(), QStringLiteral("kept"));

    // The last two dot entries claim to be plain folders, so they have to be dropped by name, not
    // by type.
    const QByteArray mlsd = "type=cdir; .\r\ntype=pdir; ..\r\ntype=dir; .\r\ntype=dir; ..\r\ntype=file; kept\r\n";
    const QList<FtpUrlInfo> fromMlsd = FtpListParser::parse(mlsd, true, now);
    QCOMPARE(fromMlsd.size(), 1);
    QCOMPARE(fromMlsd.first().name(), QStringLiteral("kept"));
}

void TestFtpListParser::featAnnouncesMlsd()
{
    // The MLST feature line is what counts as the offer of MLSD; no line names MLSD itself.
    QVERIFY(FtpListParser::featOffersMlsd({QStringLiteral("211-Features supported:"), QStringLiteral(" EPSV"),
                                           QStringLiteral(" MLST type*;size*;modify*;"),
                                           QStringLiteral("211 End FEAT.")}));
    QVERIFY(!FtpListParser::featOffersMlsd({QStringLiteral("211-Features supported:"), QStringLiteral(" SIZE"),
                                            QStringLiteral("211 End FEAT.")}));
    // The word MLST inside a status line's text is not a feature line and must not count.
    QVERIFY(!FtpListParser::featOffersMlsd({QStringLiteral("220 MLST-capable server ready")}));
}

// Supplies main() with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestFtpListParser)
#include "tst_ftplistparser.moc"
