/*
 * Checks FileWriter against real temporary folders: which targets it accepts, what it leaves on
 * disk after success and after failure, and that nothing remains beside the file. Each target is
 * given as a path, the folder it must stay in, and whether a link standing at the path may be
 * replaced. The program has two roles, chosen in main: normally it runs the tests, but with
 * limitedWriteArgument it makes one image write and exits. interruptedWriteKeepsOldFile starts
 * that second role through runWithFileSizeLimit, because the size limit has to bind a separate
 * process and not the tests themselves.
 */
#include "filebytes.h"
#include "filesizelimit.h"

#include <filewriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The first argument that puts main in its child role. It is compared before Qt Test parses the
// command line, which would reject an option it does not know.
const char limitedWriteArgument[] = "--limited-write";

// A picture that hardly compresses and is the same on each run. A plain 64x64 picture would shrink
// to far less than the 2048 bytes interruptedWriteKeepsOldFile allows, and the write there would
// then succeed; 64 * 64 pixels of three noisy bytes are 12288 bytes before compression.
QImage noise(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    quint32 v = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Unsigned arithmetic wraps modulo 2^32, so the overflow is well defined. The first
            // value is 3554416254, or 0xD3DC167E: the pixel gets red DC, green 16 and blue 7E, and
            // RGB32 ignores the top byte.
            v = v * 1103515245u + 12345u;
            image.setPixel(x, y, v);
        }
    return image;
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for its namesake. No state is kept between them, since the tests make their own temporary
// folders.
class TstFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void writesWholeFilesAndMakesFolders();
    void refusesTargetsOutsideTheirFolder_data();
    void refusesTargetsOutsideTheirFolder();
    void replacesALinkAtACacheFile();
    void failedFolderCreationIsReported();
    void interruptedWriteKeepsOldFile();
    void fileWrittenInPiecesIsWholeOrNothing_data();
    void fileWrittenInPiecesIsWholeOrNothing();
    void streamedWriteReplacesTheFileWhole();
};

void TstFileWriter::writesWholeFilesAndMakesFolders()
{
    QTemporaryDir dir;
    // Neither a nor a/b exists yet, so the write has to make both levels.
    const QString bytesPath = dir.filePath(QStringLiteral("a/b/c.bin"));
    QVERIFY(FileWriter::writeBytes("content", {bytesPath, dir.path(), false}));
    QCOMPARE(readAll(bytesPath), QByteArray("content"));

    const QString imagePath = dir.filePath(QStringLiteral("snapshoot/x.png"));
    QVERIFY(FileWriter::writeImage(noise(8, 6), {imagePath, dir.path(), true}));
    QCOMPARE(QImage(imagePath).size(), QSize(8, 6));
    // The format given wins over the suffix.
    const QString jpgNamed = dir.filePath(QStringLiteral("preview.dat"));
    // No containing folder is given here, and the write must still succeed.
    QVERIFY(FileWriter::writeImage(noise(8, 6), {jpgNamed, QString(), false}, "JPG"));
    // FF D8 is the marker a JPEG file starts with; a PNG file starts with another byte.
    QVERIFY(readAll(jpgNamed).startsWith("\xff\xd8"));

    QVERIFY(FileWriter::copyFile(bytesPath, {dir.filePath(QStringLiteral("copy.bin")), dir.path(), false}));
    QCOMPARE(readAll(dir.filePath(QStringLiteral("copy.bin"))), QByteArray("content"));
    QVERIFY(!FileWriter::copyFile(dir.filePath(QStringLiteral("missing")),
                                  {dir.filePath(QStringLiteral("copy2.bin")), dir.path(), false}));
    // A copy whose source cannot be read must fail before an empty target appears.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("copy2.bin"))));
}

void TstFileWriter::refusesTargetsOutsideTheirFolder_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("replaceLink");
    QTest::newRow("folder link leading out") << "folderLink" << false;
    // Permission to replace a link covers the file's own name only. A linked folder on the way
    // there still leads out, so this row is refused as well.
    QTest::newRow("folder link leading out, cache file") << "folderLink" << true;
    QTest::newRow("file link leading out") << "fileLink" << false;
    QTest::newRow("dotted path leading out") << "dots" << false;
}

void TstFileWriter::refusesTargetsOutsideTheirFolder()
{
    QFETCH(QString, setup);
    QFETCH(bool, replaceLink);
    QTemporaryDir album, outside;
    const QByteArray before("outside file");
    QVERIFY(writeBytes(outside.filePath(QStringLiteral("x.jpg")), before));
    QString path;
    if (setup == "folderLink") {
        // The outside folder has no snapshoot folder. A writer that made folders before checking
        // the target would create it there, which the listing at the end would show.
        QVERIFY(QFile::link(outside.path(), album.filePath(QStringLiteral("containers"))));
        path = album.filePath(QStringLiteral("containers/snapshoot/x.jpg"));
    } else if (setup == "fileLink") {
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("x.jpg")), album.filePath(QStringLiteral("x.jpg"))));
        path = album.filePath(QStringLiteral("x.jpg"));
    } else {
        // With two temporary folders A and B side by side, this is A/../B/x.jpg. As text it begins
        // with the album's path, yet it resolves to B/x.jpg, so comparing prefixes would not be
        // enough.
        path = album.path() + QStringLiteral("/../") + QFileInfo(outside.path()).fileName() + QStringLiteral("/x.jpg");
    }
    // The bare question and both kinds of write must give the same refusal.
    QVERIFY(!FileWriter::mayWrite({path, album.path(), replaceLink}));
    QVERIFY(!FileWriter::writeBytes("new", {path, album.path(), replaceLink}));
    QVERIFY(!FileWriter::writeImage(noise(4, 4), {path, album.path(), replaceLink}));
    QCOMPARE(readAll(outside.filePath(QStringLiteral("x.jpg"))), before);
    // Nothing was created on the way out either.
    QCOMPARE(QDir(outside.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{QStringLiteral("x.jpg")});
}

void TstFileWriter::replacesALinkAtACacheFile()
{
    QTemporaryDir cache, outside;
    const QByteArray before("someone's file");
    const QString target = outside.filePath(QStringLiteral("t.png"));
    QVERIFY(writeBytes(target, before));
    const QString path = cache.filePath(QStringLiteral("t.png"));
    QVERIFY(QFile::link(target, path));

    // The same layout is refused in the "file link leading out" row, where the last value is
    // false. With true, the link itself gives way to a new file and its target is not touched.
    QVERIFY(FileWriter::writeImage(noise(5, 5), {path, cache.path(), true}));
    QCOMPARE(readAll(target), before);
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(QImage(path).size(), QSize(5, 5));

    // A link that stays inside the folder is written through when it is no cache file.
    const QString inner = cache.filePath(QStringLiteral("inner.bin"));
    QVERIFY(writeBytes(inner, "old"));
    // The target of this link lies in the same folder, so following it does not leave the
    // permitted area.
    QVERIFY(QFile::link(inner, cache.filePath(QStringLiteral("alias.bin"))));
    QVERIFY(FileWriter::writeBytes("new", {cache.filePath(QStringLiteral("alias.bin")), cache.path(), false}));
    QCOMPARE(readAll(inner), QByteArray("new"));
}

void TstFileWriter::failedFolderCreationIsReported()
{
    QTemporaryDir dir;
    // A plain file stands where a folder is needed, so creating the folder fails even for root,
    // whom permission bits would not stop.
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("parent")), "a file"));
    QVERIFY(!FileWriter::writeBytes("x", {dir.filePath(QStringLiteral("parent/sub/f.bin")), QString(), false}));
    QVERIFY(!FileWriter::writeImage(noise(4, 4), {dir.filePath(QStringLiteral("parent/f.png")), dir.path(), true}));
    QCOMPARE(readAll(dir.filePath(QStringLiteral("parent"))), QByteArray("a file"));
    QVERIFY(!FileWriter::writeBytes("x", {QString(), QString(), false}));
}

void TstFileWriter::interruptedWriteKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("thumb.png"));
    // The old content is longer than the 2048 bytes the child may write, so no cut-off new file
    // could be mistaken for it.
    const QByteArray before(3000, 'o');
    QVERIFY(writeBytes(path, before));
    // A picture whose file outgrows the limit; the child reports the failure it saw.
    QCOMPARE(runWithFileSizeLimit({QString::fromLatin1(limitedWriteArgument), path}, 2048), 0);
    // The child's exit code 0 means that its write failed as intended; 1 would mean that the
    // picture was written, and -1 that the child crashed or hung.
    QCOMPARE(readAll(path), before);
    // Hidden entries are listed too, so a leftover temporary file whose name begins with a dot
    // would be noticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("thumb.png")});
}

void TstFileWriter::fileWrittenInPiecesIsWholeOrNothing_data()
{
    QTest::addColumn<bool>("written");
    QTest::newRow("every piece written") << true;
    QTest::newRow("the transfer failed") << false;
}

// A download as it arrives: until the end, the old file stands under the name.
void TstFileWriter::fileWrittenInPiecesIsWholeOrNothing()
{
    QFETCH(bool, written);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("staging")));
    const QString path = dir.filePath(QStringLiteral("staging/Pelmora"));
    QVERIFY(writeBytes(path, "old"));
    QSaveFile file;
    QVERIFY(FileWriter::beginWrite(&file, {path, dir.path(), false}));
    QCOMPARE(file.write("new "), qint64(4));
    // Without the flush the first piece could still sit in memory, and finding the old content
    // below would prove nothing about where the bytes go.
    QVERIFY(file.flush());
    QCOMPARE(readAll(path), QByteArray("old"));
    QCOMPARE(file.write("designer"), qint64(8));
    // The second argument says whether the transfer succeeded. With false the file is given up,
    // and the result is false as well.
    QCOMPARE(FileWriter::finishWrite(&file, written), written);
    QCOMPARE(readAll(path), written ? QByteArray("new designer") : QByteArray("old"));
    QCOMPARE(QDir(dir.filePath(QStringLiteral("staging"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Pelmora")});

    QSaveFile outside;
    QVERIFY(!FileWriter::beginWrite(&outside, {dir.path() + QStringLiteral("/../x.bin"), dir.path(), false}));
}

void TstFileWriter::streamedWriteReplacesTheFileWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tmp/package"));
    // This makes the tmp folder and the file that the streamed write has to replace.
    QVERIFY(FileWriter::writeBytes("older", {path, dir.path(), false}));
    // The callback writes to the device it is handed and returns whether it succeeded; both blocks
    // are six bytes long.
    const auto inBlocks = [](QIODevice &device) {
        return device.write("first ") == 6 && device.write("second") == 6;
    };
    QVERIFY(FileWriter::writeStream({path, dir.path(), false}, inBlocks));
    QCOMPARE(readAll(path), QByteArray("first second"));

    // A writer that fails halfway leaves the file as it was, and nothing beside it.
    const auto failing = [](QIODevice &device) { return device.write("half") == 4 && false; };
    // The callback writes its four bytes before its result becomes false, so there really is
    // partial output to throw away.
    QVERIFY(!FileWriter::writeStream({path, dir.path(), false}, failing));
    QCOMPARE(readAll(path), QByteArray("first second"));
    QCOMPARE(QDir(dir.filePath(QStringLiteral("tmp"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("package")});
    QVERIFY(!FileWriter::writeStream({dir.filePath(QStringLiteral("../out")), dir.path(), false}, inBlocks));
}

// Written out instead of a QTEST macro because the child role must be handled before the tests
// start. The application object comes first, since runWithFileSizeLimit asks it for the path of
// this program.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], limitedWriteArgument) == 0) {
        const QString path = QString::fromLocal8Bit(argv[2]);
        // The result is turned round on purpose: exit code 0 means that the write failed, which is
        // what the parent test expects under the limit.
        return FileWriter::writeImage(noise(64, 64), {path, QFileInfo(path).absolutePath(), true}) ? 1 : 0;
    }
    TstFileWriter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filewriter.moc"
