/*
 * Packs print sets in temporary folders and checks the package name, the archive with its checksum
 * list, and what the folder holds after success, failure or a kill. The plain tests call pack in
 * this process and reopen the result with QuaZip. The interrupted and disk-full tests start a
 * helper program instead, since a kill or a file size limit would otherwise hit the test itself.
 * The signing text is fixed, so a test can work out the package's name with signedName before
 * packing.
 */
#include "ordertestsupport.h"

#include <orderpackage.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <csignal>
#include <sys/resource.h>

using namespace PublishingTest;
using Gui::OrderPackage;

namespace {

// Exactly 50 characters: 10 digits, 26 small letters and the 14 capitals A to N. The failure tests
// build on that length: left(49) plus one character is again 50 long.
const QString SigningText = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN");

// One archive member as read back. readArchive fills it by position, so the fields must keep this
// order.
struct Entry
{
    QString name;
    quint16 method = 0;
    QString comment;
    QDateTime date;
    QByteArray bytes;
};

// Lists the members in stored order, so callers can compare them by index. A path that cannot be
// opened as an archive gives an empty list, and a member that cannot be opened keeps empty bytes;
// both surface as failed comparisons in the caller.
QList<Entry> readArchive(const QString &path, QString *globalComment = nullptr)
{
    QList<Entry> entries;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return entries;
    if (globalComment)
        *globalComment = zip.getComment();
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        zip.getCurrentFileInfo(&info);
        QuaZipFile file(&zip);
        Entry entry{info.name, info.method, info.comment, info.dateTime, QByteArray()};
        if (file.open(QIODevice::ReadOnly))
            entry.bytes = file.readAll();
        entries << entry;
    }
    return entries;
}

} // namespace

class TestOrderPackage : public QObject
{
    Q_OBJECT

private slots:
    void baseName_data();
    void baseName();
    void signedName();
    void archiveEntriesAndSign();
    void olderPackageOfTheSameNameIsReplaced();
    void killedAtAnyMomentKeepsOnePackageWhole();
    void fullDiskKeepsTheOlderPackage();
    void failureLeavesNothingBehind_data();
    void failureLeavesNothingBehind();
};

// Zeros pad the customer number to five digits and the order number to eight. These widths are
// minimums: 123456 keeps its six digits.
void TestOrderPackage::baseName_data()
{
    QTest::addColumn<int>("customer");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("name");
    QTest::newRow("12, 345") << 12 << 345 << "00012_00000345";
    QTest::newRow("zeros") << 0 << 0 << "00000_00000000";
    QTest::newRow("six-digit customer kept whole") << 123456 << 345 << "123456_00000345";
    QTest::newRow("long order kept whole") << 1 << 1234567890 << "00001_1234567890";
    QTest::newRow("exact widths") << 99999 << 99999999 << "99999_99999999";
}

void TestOrderPackage::baseName()
{
    QFETCH(int, customer);
    QFETCH(int, order);
    QTEST(OrderPackage::baseName(customer, order), "name");
}

// The signed name is the base, an underscore and the first eight hex digits of a SHA-1 over base,
// underscore and signing text: 14 + 1 + 8 = 23 characters here.
void TestOrderPackage::signedName()
{
    const QString name = OrderPackage::signedName(QStringLiteral("00012_00000345"), SigningText);
    QVERIFY2(QRegularExpression(QStringLiteral("^00012_00000345_[0-9a-f]{8}$")).match(name).hasMatch(),
             qPrintable(name));
    QCOMPARE(name.size(), 23);
    const QByteArray digest =
        QCryptographicHash::hash(("00012_00000345_" + SigningText).toLatin1(), QCryptographicHash::Sha1).toHex();
    QCOMPARE(name.right(8).toLatin1(), digest.left(8));
    QVERIFY(OrderPackage::signedName(QStringLiteral("00012_00000345"), SigningText + QLatin1Char('x')) != name);
    QVERIFY(OrderPackage::signedName(QStringLiteral("00012_00000346"), SigningText) != name);
}

void TestOrderPackage::archiveEntriesAndSign()
{
    QTemporaryDir dir;
    const QString tmp = dir.path() + QStringLiteral("/tmp");
    const QStringList files = writePrintSet(tmp, QStringLiteral("00012_00000345"));
    QList<QByteArray> contents;
    QList<QDateTime> dates;
    for (int i = 0; i < files.size(); ++i) {
        // Read before packing, because pack removes the PDFs.
        contents << readFile(files.at(i));
        // The files get different days, 1 to 3 March 2024, so a date taken from the wrong file or
        // from the moment of packing is noticed.
        const QDateTime date(QDate(2024, 3, 1 + i), QTime(10, 20, 30));
        QFile file(files.at(i));
        // setFileTime needs an open file, and ReadWrite does not truncate it as WriteOnly would.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(date, QFileDevice::FileModificationTime));
        dates << date;
    }

    const QString package = OrderPackage::pack(files, QStringLiteral("00012_00000345"), SigningText);
    const QString name = OrderPackage::signedName(QStringLiteral("00012_00000345"), SigningText);
    QCOMPARE(package, tmp + QLatin1Char('/') + name);
    // Only the package stays: no PDF, no "sign", no unsigned archive.
    QCOMPARE(entriesOf(tmp), QStringList{name});

    QString globalComment;
    const QList<Entry> entries = readArchive(package, &globalComment);
    QCOMPARE(entries.size(), 4);
    QVERIFY(globalComment.isEmpty());
    const QStringList names = {QStringLiteral("00012_00000345_album.pdf"), QStringLiteral("00012_00000345_cover.pdf"),
                               QStringLiteral("00012_00000345_thumb.pdf"), QStringLiteral("sign")};
    for (int i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries.at(i).name, names.at(i));
        QCOMPARE(entries.at(i).method, quint16(8));
        QVERIFY(entries.at(i).comment.isEmpty());
        if (i < 3) {
            QCOMPARE(entries.at(i).bytes, contents.at(i));
            // The classic ZIP time field counts in steps of two seconds, hence the tolerance.
            QVERIFY2(qAbs(entries.at(i).date.secsTo(dates.at(i))) <= 2, qPrintable(entries.at(i).date.toString()));
        }
    }

    // "sign": three LF-terminated lines as sha1sum writes them, which sha1sum -c accepts.
    const QByteArray sign = entries.at(3).bytes;
    QVERIFY(!sign.contains('\r'));
    QVERIFY(sign.endsWith('\n'));
    // The last line feed is cut off first, or split would return a fourth, empty line.
    const QList<QByteArray> lines = sign.left(sign.size() - 1).split('\n');
    QCOMPARE(lines.size(), 3);
    // 40 hex digits, two separator characters and the name: 40 + 2 + 24 = 66 for the album.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(lines.at(i).size(), 40 + 2 + names.at(i).size());

    QTemporaryDir extracted;
    for (const Entry &entry : entries)
        writeFile(extracted.path() + QLatin1Char('/') + entry.name, entry.bytes);
    QProcess sha1sum;
    // "sign" lists bare file names, so sha1sum has to run in the folder of the extracted files.
    sha1sum.setWorkingDirectory(extracted.path());
    sha1sum.start(QStringLiteral("sha1sum"), {QStringLiteral("-c"), QStringLiteral("sign")});
    QVERIFY(sha1sum.waitForFinished(30000));
    QCOMPARE(sha1sum.exitCode(), 0);
    QCOMPARE(sha1sum.readAllStandardOutput().count("OK\n"), 3);
}

// The older file is plain text, so four members read from the same path prove that it was
// replaced, and a single entry in the folder that no copy of it was put aside.
void TestOrderPackage::olderPackageOfTheSameNameIsReplaced()
{
    QTemporaryDir dir;
    const QString tmp = dir.path() + QStringLiteral("/tmp");
    const QStringList files = writePrintSet(tmp, QStringLiteral("00012_00000345"));
    const QString older = tmp + QLatin1Char('/') + OrderPackage::signedName(QStringLiteral("00012_00000345"), SigningText);
    writeFile(older, "an older package");

    QCOMPARE(OrderPackage::pack(files, QStringLiteral("00012_00000345"), SigningText), older);
    QCOMPARE(readArchive(older).size(), 4);
    QCOMPARE(entriesOf(tmp).size(), 1);
}

namespace {

// How the helper ended. The defaults describe a run that timed out; changes leaves -1 only after a
// normal exit with code 0.
struct KilledRun
{
    bool killed = false;
    int exitCode = -1;
    int changes = -1;
};

// The packing of base's print set in tmp, in a process of its own that dies as it enters its
// killAt-th change of the folder (0: never), its files limited to fileSizeLimit bytes (0: no
// limit) as on a full disk.
KilledRun packInAnotherProcess(const QString &tmp, const QString &base, int killAt, int fileSizeLimit = 0)
{
    QProcess packer;
    if (fileSizeLimit > 0) {
        // Runs in the child between fork and exec, so the test keeps its own limits, while the
        // ignored signal and the limit both survive exec. Without the ignore, a write past the
        // limit would end the child by SIGXFSZ; with it the write fails and the packer can react.
        packer.setChildProcessModifier([fileSizeLimit] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
    packer.start(QStringLiteral(KILLED_PACKING), {tmp, base, SigningText, QString::number(killAt)});
    KilledRun run;
    if (!packer.waitForFinished(60000)) {
        packer.kill();
        packer.waitForFinished(10000);
        return run;
    }
    run.killed = packer.exitStatus() == QProcess::CrashExit;
    run.exitCode = run.killed ? -1 : packer.exitCode();
    // For output such as "changes 12", mid(8) skips the eight characters of the prefix and leaves
    // 12.
    const QByteArray output = packer.readAllStandardOutput().trimmed();
    if (!run.killed && packer.exitCode() == 0 && output.startsWith("changes "))
        run.changes = output.mid(8).toInt();
    return run;
}

} // namespace

// The first pass, killAt 0, runs undisturbed and learns how many changes a packing makes; the
// later ones kill at 1 up to that number. Five changes would mean six runs, each in a fresh
// folder.
void TestOrderPackage::killedAtAnyMomentKeepsOnePackageWhole()
{
    const QString base = QStringLiteral("00012_00000345");
    const QString name = OrderPackage::signedName(base, SigningText);
    int changes = 0;
    for (int killAt = 0; killAt == 0 || killAt <= changes; ++killAt) {
        QTemporaryDir dir;
        const QString tmp = dir.path() + QStringLiteral("/tmp");
        const QStringList files = writePrintSet(tmp, base);
        const QByteArray album = readFile(files.first());
        // The package of an earlier order of the same numbers, still to be sent.
        writeFile(tmp + QLatin1Char('/') + name, "an older package");

        const KilledRun run = packInAnotherProcess(tmp, base, killAt);
        if (killAt == 0) {
            QVERIFY2(run.changes > 0, "the packing did not run to its end");
            changes = run.changes;
        } else {
            QVERIFY2(run.killed, qPrintable(QStringLiteral("not killed at change %1").arg(killAt)));
        }
        // Whatever the moment, one package of the name is whole: the older one or the new one.
        const QByteArray package = readFile(tmp + QLatin1Char('/') + name);
        const QList<Entry> entries = readArchive(tmp + QLatin1Char('/') + name);
        // The older package is no archive and gives no entries, so only the byte comparison can
        // accept it.
        const bool whole = package == "an older package"
                           || (entries.size() == 4 && entries.first().bytes == album);
        QVERIFY2(whole, qPrintable(QStringLiteral("killed at change %1 of %2: %3")
                                       .arg(killAt).arg(changes).arg(entriesOf(tmp).join(QLatin1Char(' ')))));
        // The check above would also accept the older package, but an undisturbed run must have
        // replaced it.
        if (killAt == 0)
            QCOMPARE(entries.size(), 4);
        // What else is left, the pending-order check removes: no other name can pass for a package.
        for (const QString &left : entriesOf(tmp)) {
            QVERIFY2(left == name || left == QLatin1String("sign") || left.contains(QLatin1Char('.')),
                     qPrintable(left));
        }
    }
}

// The helper has to report failure with exit code 1 instead of dying by a signal, and to remove
// the PDFs and "sign". The limit applies to the helper alone, so the print set is written in full
// beforehand.
void TestOrderPackage::fullDiskKeepsTheOlderPackage()
{
    QTemporaryDir dir;
    const QString tmp = dir.path() + QStringLiteral("/tmp");
    const QString base = QStringLiteral("00012_00000345");
    const QString name = OrderPackage::signedName(base, SigningText);
    writePrintSet(tmp, base);
    writeFile(tmp + QLatin1Char('/') + name, "an older package");
    // "sign" fits, the archive does not.
    const KilledRun run = packInAnotherProcess(tmp, base, 0, 8192);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(readFile(tmp + QLatin1Char('/') + name), QByteArray("an older package"));
    QCOMPARE(entriesOf(tmp), QStringList{name});
}

void TestOrderPackage::failureLeavesNothingBehind_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("a PDF is missing") << "missing";
    QTest::newRow("only two PDFs") << "two";
    QTest::newRow("sign cannot be written") << "sign";
    QTest::newRow("package's name taken by a folder") << "package";
    QTest::newRow("no signing text") << "text";
    // Anything but 50 printable ASCII characters makes packages the service cannot verify.
    QTest::newRow("signing text of 49 characters") << "short";
    QTest::newRow("signing text with a stray blank") << "blank";
    // Still 50 characters long, like the accented text below, so a check of the length alone would
    // let both pass.
    QTest::newRow("signing text with a line feed") << "newline";
    QTest::newRow("signing text beyond ASCII") << "accent";
}

// The fault's name selects one obstacle. pack must then return an empty path and leave the other
// order's package, plus the blocking folder where the fault is one.
void TestOrderPackage::failureLeavesNothingBehind()
{
    QFETCH(QString, fault);
    QTemporaryDir dir;
    const QString tmp = dir.path() + QStringLiteral("/tmp");
    const QString base = QStringLiteral("00012_00000345");
    QStringList files = writePrintSet(tmp, base);
    // Another order's package, which no failure may touch.
    const QString other = tmp + QStringLiteral("/00001_00000001_0badcafe");
    writeFile(other, "another order");
    QString signingText = SigningText;
    QStringList blocking;
    if (fault == QLatin1String("missing"))
        QFile::remove(files.at(1));
    if (fault == QLatin1String("two"))
        files.removeLast();
    if (fault == QLatin1String("sign"))
        blocking << tmp + QStringLiteral("/sign");
    if (fault == QLatin1String("package"))
        blocking << tmp + QLatin1Char('/') + OrderPackage::signedName(base, SigningText);
    if (fault == QLatin1String("text"))
        signingText.clear();
    if (fault == QLatin1String("short"))
        signingText.chop(1);
    if (fault == QLatin1String("blank"))
        signingText += QLatin1Char(' ');
    if (fault == QLatin1String("newline"))
        signingText = signingText.left(49) + QLatin1Char('\n');
    if (fault == QLatin1String("accent"))
        signingText = signingText.left(49) + QStringLiteral("é");
    // A folder in the way, with something inside so that it cannot be removed as a file.
    for (const QString &path : blocking) {
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    }

    QVERIFY(OrderPackage::pack(files, base, signingText).isEmpty());
    QStringList expected = {QStringLiteral("00001_00000001_0badcafe")};
    for (const QString &path : blocking)
        expected << QFileInfo(path).fileName();
    expected.sort();
    QStringList left = entriesOf(tmp);
    if (fault == QLatin1String("two"))
        left.removeAll(base + QStringLiteral("_thumb.pdf")); // not one of the files given
    QCOMPARE(left, expected);
    QCOMPARE(readFile(other), QByteArray("another order"));
}

QTEST_MAIN(TestOrderPackage)
#include "tst_orderpackage.moc"
