/*
 * Runs the Storage folder functions against real temporary folders and compares complete listings
 * of the tree before and after, so an extra or missing entry shows up as well. Helpers list a tree
 * without following links, capture standard output, and build a folder that must stay untouched
 * behind a link. The return values run in opposite directions: copyFolder() gives true on success,
 * while removeFolder() gives true when something was refused or stayed behind. init() and
 * cleanup() save and restore the USERPROFILE variable and the current folder, the process-wide
 * state that tests here change.
 */
#include "storage.h"

#include <QtTest>

#include "filebytes.h"

#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Every entry below root as "path" or "path/" for folders, "path@" for links, sorted.
QStringList tree(const QString &root)
{
    QStringList out;
    // A std::function rather than auto, because the lambda calls itself through the captured
    // variable.
    std::function<void(const QString &, const QString &)> walk = [&](const QString &dir, const QString &prefix) {
        // Hidden entries have to be listed or leftovers would go unnoticed, and QDir shows
        // dangling links only with the System flag.
        const QFileInfoList entries = QDir(dir).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &e : entries) {
            const QString rel = prefix + e.fileName();
            // Must come before isDir(), which follows links: a link to a folder would otherwise be
            // walked, leading out of the tree or round in a circle.
            if (e.isSymLink()) {
                out << rel + "@";
            } else if (e.isDir()) {
                out << rel + "/";
                walk(e.absoluteFilePath(), rel + "/");
            } else {
                out << rel;
            }
        }
    };
    walk(root, QString());
    // The walk lists a folder's content right after the folder, which is not string order: "a/",
    // "a/x", "a.b" becomes "a.b", "a/", "a/x". Expected lists have to be written in the sorted
    // form.
    out.sort();
    return out;
}

// What the call printed on standard output.
QByteArray captureStdout(const std::function<void()> &call)
{
    // Text still buffered from earlier would otherwise be written into the temporary file and
    // count as output of the call.
    std::fflush(stdout);
    // An array and not a pointer to a literal, since mkstemp() writes the final name over the X
    // characters.
    char name[] = "/tmp/tst_storage_stdout_XXXXXX";
    const int fd = ::mkstemp(name);
    // Keeps the real standard output open under a second descriptor. Redirecting the descriptor
    // itself catches printf and direct writes alike.
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(fd, STDOUT_FILENO);
    call();
    // Has to happen before the descriptor is put back, or the buffered part of the call's output
    // would go to the real standard output and be missing from the result.
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(fd);
    const QByteArray text = readAll(QString::fromLocal8Bit(name));
    ::unlink(name);
    return text;
}

// A folder outside the tree under test, reached only through a link.
struct Outside
{
    // Sits below the given root, next to the folders a test works on, and so goes away with the
    // temporary folder.
    explicit Outside(const QString &root) : path(root + "/outside")
    {
        QDir().mkpath(path + "/deep");
        writeBytes(path + "/keep.txt", "outside");
        writeBytes(path + "/deep/keep2.txt", "outside");
    }
    QStringList contents() const { return tree(path); }
    QString path;
};

// The listing of an untouched Outside. Tests compare against it after copying or deleting next to
// links that lead there.
const QStringList outsideContents{"deep/", "deep/keep2.txt", "keep.txt"};

// Sets or clears the immutable flag, which keeps even root from deleting a file; false where the
// file system or the process cannot set it.
bool setImmutable(const QString &path, bool on)
{
    // Read access is enough for the flag calls, and O_NONBLOCK keeps the open from waiting if the
    // path is a pipe.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // Changes the one bit in the flags just read, because the second call writes the whole set
        // back and would drop the others.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// A file that cannot be deleted while this lives; the flag goes again on every way out.
struct UndeletableFile
{
    explicit UndeletableFile(const QString &p) : path(p), locked(setImmutable(p, true)) {}
    // Without this the temporary folder could not be deleted. It acts only if the flag was set
    // here.
    ~UndeletableFile()
    {
        if (locked)
            setImmutable(path, false);
    }
    QString path;
    bool locked;
};

} // namespace

class TstStorage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void userDataFolder_data();
    void userDataFolder();

    void copyFolderCopiesTree();
    void copyFolderRefusals_data();
    void copyFolderRefusals();
    void copyFolderReportsRealFailures();
    void copyFolderSkipsLinksInDestination();

    void removeFolderRemovesTree();
    void removeFolderRemovesLinksNotTargets();
    void removeFolderReportsWhatStays();
    void removeFolderRefusedPaths_data();
    void removeFolderRefusedPaths();
    void removeFolderMissing();

private:
    QByteArray m_profile;
    // Tells an unset variable from an empty one, so that cleanup() removes it instead of leaving
    // it set to "".
    bool m_hadProfile = false;
    QString m_cwd;
};

void TstStorage::init()
{
    m_hadProfile = qEnvironmentVariableIsSet("USERPROFILE");
    m_profile = qgetenv("USERPROFILE");
    m_cwd = QDir::currentPath();
}

void TstStorage::cleanup()
{
    if (m_hadProfile)
        qputenv("USERPROFILE", m_profile);
    else
        qunsetenv("USERPROFILE");
    // By now the test's temporary folder is gone, and a test that moved into it has left the
    // process in a deleted folder.
    QDir::setCurrent(m_cwd);
}

void TstStorage::userDataFolder_data()
{
    QTest::addColumn<QString>("state"); // of the profile folder beforehand
    QTest::addColumn<QStringList>("after");

    QTest::newRow("no data folder yet") << "empty" << QStringList{"Pelmora/", "Pelmora/albums/"};
    // An existing data folder is taken as it is: "albums" is added only when the data folder
    // itself is new.
    QTest::newRow("data folder without albums: left so")
        << "dataFolder" << QStringList{"Pelmora/", "Pelmora/x"};
    QTest::newRow("complete") << "complete" << QStringList{"Pelmora/", "Pelmora/albums/", "Pelmora/albums/a/"};
    QTest::newRow("profile folder missing: nothing made") << "missing" << QStringList{};
}

void TstStorage::userDataFolder()
{
    QFETCH(QString, state);
    QTemporaryDir dir;
    // For "missing" the parent "gone" does not exist either, so any folder that got created would
    // have to be made on purpose along the whole path.
    const QString profile = dir.filePath(state == "missing" ? QStringLiteral("gone/ana") : QStringLiteral("ana"));
    if (state != "missing")
        QVERIFY(QDir().mkdir(profile));
    if (state == "dataFolder") {
        QVERIFY(QDir().mkdir(profile + "/Pelmora"));
        QVERIFY(writeBytes(profile + "/Pelmora/x", "x"));
    }
    if (state == "complete")
        QVERIFY(QDir().mkpath(profile + "/Pelmora/albums/a"));
    qputenv("USERPROFILE", profile.toLocal8Bit());

    // The path is returned in every state, even when the profile folder is missing and nothing was
    // created.
    QCOMPARE(Storage::userDataFolder(), profile + "/Pelmora");
    QCOMPARE(Storage::userDataPath("albums"), profile + "/Pelmora/albums");
    QTEST(tree(profile), "after");
}

void TstStorage::copyFolderCopiesTree()
{
    QTemporaryDir dir;
    const QString style = dir.filePath("style");
    const QString album = dir.filePath("album");
    const Outside outside(dir.path());
    QVERIFY(QDir().mkpath(style + "/backgrounds"));
    QVERIFY(QDir().mkpath(style + "/layouts/.thumbs"));
    QVERIFY(QDir().mkpath(album + "/layouts"));
    QVERIFY(writeBytes(style + "/backgrounds/a.jpg", "a"));
    QVERIFY(writeBytes(style + "/layouts/b.pmp", "b new"));
    QVERIFY(writeBytes(style + "/layouts/.thumbs/b.jpg", "t"));
    QVERIFY(writeBytes(style + "/.hidden", "h"));
    QVERIFY(writeBytes(style + "/template.pmd", "tpl"));
    // Already present with other content, to show that the copy keeps the destination's file and
    // still fills the folder around it.
    QVERIFY(writeBytes(album + "/layouts/b.pmp", "b old"));
    // Links in the source are left out of the copy, both to a folder and to a file, and leaving
    // them out does not count as a failure: ok is still true below.
    QVERIFY(QFile::link(outside.path, style + "/linkToOutside"));
    QVERIFY(QFile::link(style + "/template.pmd", style + "/linkToFile"));

    bool ok = false;
    const QByteArray printed = captureStdout([&] { ok = Storage::copyFolder(style, album); });
    QVERIFY(ok);
    QCOMPARE(tree(album), (QStringList{".hidden", "backgrounds/", "backgrounds/a.jpg", "layouts/", "layouts/.thumbs/",
                                       "layouts/.thumbs/b.jpg", "layouts/b.pmp", "template.pmd"}));
    QCOMPARE(readAll(album + "/layouts/b.pmp"), QByteArray("b old")); // never overwritten
    QCOMPARE(readAll(album + "/layouts/.thumbs/b.jpg"), QByteArray("t"));
    QCOMPARE(outside.contents(), outsideContents);

    const QByteArray a = album.toLocal8Bit();
    // Three folders are copied, and "layouts" is among them although it existed beforehand, so the
    // line is printed for existing folders too.
    QCOMPARE(printed.count("Cream el directori:\n\t"), 3);
    QVERIFY2(printed.contains("Cream el directori:\n\t" + a + "/backgrounds\n"), printed.constData());
    QVERIFY(printed.contains("Cream el directori:\n\t" + a + "/layouts\n"));
    QVERIFY(printed.contains("Cream el directori:\n\t" + a + "/layouts/.thumbs\n"));
}

void TstStorage::copyFolderRefusals_data()
{
    QTest::addColumn<QString>("destination"); // relative to the temporary folder
    QTest::newRow("destination missing") << "nowhere";
    QTest::newRow("destination is a file") << "file";
    QTest::newRow("destination is the source") << "src";
    // Such a copy would find its own output among the entries still to be copied.
    QTest::newRow("destination inside the source") << "src/sub";
    // The link resolves to src/sub, so comparing the two path texts is not enough to notice the
    // overlap.
    QTest::newRow("destination inside the source through a link") << "linkToSub";
    QTest::newRow("empty destination") << "";
}

void TstStorage::copyFolderRefusals()
{
    QFETCH(QString, destination);
    QTemporaryDir dir;
    const QString src = dir.filePath("src");
    QVERIFY(QDir().mkpath(src + "/sub"));
    QVERIFY(writeBytes(src + "/a.txt", "a"));
    QVERIFY(writeBytes(dir.filePath("file"), "f"));
    QVERIFY(QFile::link(src + "/sub", dir.filePath("linkToSub")));
    const QStringList before = tree(dir.path());

    // filePath("") would name the temporary folder itself, so the empty case is passed as a truly
    // empty string.
    const QString to = destination.isEmpty() ? QString() : dir.filePath(destination);
    // Starts as true, so the false checked below can only come from the call.
    bool ok = true;
    const QByteArray printed = captureStdout([&] { ok = Storage::copyFolder(src, to); });
    QVERIFY(!ok);
    // A refusal is decided before any folder is announced or created, hence no output and an
    // unchanged tree.
    QVERIFY(printed.isEmpty());
    QCOMPARE(tree(dir.path()), before);
}

void TstStorage::copyFolderReportsRealFailures()
{
    QTemporaryDir dir;
    const QString src = dir.filePath("src");
    const QString to = dir.filePath("to");
    QVERIFY(QDir().mkpath(src + "/clash"));
    QVERIFY(writeBytes(src + "/clash/x", "x"));
    QVERIFY(writeBytes(src + "/b.txt", "b"));
    QVERIFY(QDir().mkpath(to));
    // A file bearing the name of a source folder makes that one branch fail, while b.txt beside it
    // can still be copied.
    QVERIFY(writeBytes(to + "/clash", "a file where a folder is needed"));

    bool ok = true;
    // The printed text is not checked here; capturing keeps it out of the test log.
    captureStdout([&] { ok = Storage::copyFolder(src, to); });
    QVERIFY(!ok);
    QCOMPARE(readAll(to + "/b.txt"), QByteArray("b")); // the rest is still copied
    QCOMPARE(readAll(to + "/clash"), QByteArray("a file where a folder is needed"));

    QVERIFY(!Storage::copyFolder(dir.filePath("missing"), to)); // no source at all
}

// A destination folder replaced by a link must not receive the copy wherever the link leads.
void TstStorage::copyFolderSkipsLinksInDestination()
{
    QTemporaryDir dir, elsewhere;
    const QString src = dir.filePath("src");
    const QString to = dir.filePath("to");
    QVERIFY(QDir().mkpath(src + "/backgrounds"));
    QVERIFY(writeBytes(src + "/backgrounds/a.jpg", "a"));
    QVERIFY(writeBytes(src + "/template.pmd", "tpl"));
    QVERIFY(QDir().mkpath(to));
    // The link leads to a second temporary folder, so anything copied through it would turn up
    // outside the destination.
    QVERIFY(QFile::link(elsewhere.path(), to + "/backgrounds"));

    bool ok = true;
    captureStdout([&] { ok = Storage::copyFolder(src, to); });
    QVERIFY(!ok); // reported
    QCOMPARE(readAll(to + "/template.pmd"), QByteArray("tpl"));
    // The link is neither replaced by a real folder nor removed.
    QVERIFY(QFileInfo(to + "/backgrounds").isSymLink());
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

void TstStorage::removeFolderRemovesTree()
{
    QTemporaryDir dir;
    const QString album = dir.filePath("album");
    QVERIFY(QDir().mkpath(album + "/.galleries/.thumbs/deeper"));
    QVERIFY(QDir().mkpath(album + "/empty"));
    QVERIFY(writeBytes(album + "/album.pmx", "x"));
    QVERIFY(writeBytes(album + "/.hidden", "x"));
    QVERIFY(writeBytes(album + "/.galleries/.thumbs/deeper/.h.jpg", "x"));
    QVERIFY(writeBytes(dir.filePath("sibling"), "stays"));

    // False means that nothing was left behind, so the negation here checks for success.
    QVERIFY(!Storage::removeFolder(QDir(album)));
    QVERIFY(!QFileInfo::exists(album));
    QCOMPARE(tree(dir.path()), QStringList{"sibling"});
}

void TstStorage::removeFolderRemovesLinksNotTargets()
{
    QTemporaryDir dir;
    const Outside outside(dir.path());
    const QString album = dir.filePath("album");
    QVERIFY(QDir().mkpath(album + "/sub"));
    QVERIFY(QFile::link(outside.path, album + "/linkToFolder"));
    QVERIFY(QFile::link(outside.path + "/keep.txt", album + "/sub/linkToFile"));
    // A link whose target is missing must be removed like the others, or the album folder would
    // not be empty and could not go.
    QVERIFY(QFile::link(dir.filePath("nothing"), album + "/dangling"));

    QVERIFY(!Storage::removeFolder(QDir(album)));
    QVERIFY(!QFileInfo::exists(album));
    QCOMPARE(outside.contents(), outsideContents);

    // The folder given is itself a link: the link goes, the folder it names stays.
    QVERIFY(QFile::link(outside.path, dir.filePath("link")));
    QVERIFY(!Storage::removeFolder(QDir(dir.filePath("link"))));
    // isSymLink() looks at the link itself, so it would still see one that merely lost its target.
    QVERIFY(!QFileInfo(dir.filePath("link")).isSymLink());
    QCOMPARE(outside.contents(), outsideContents);
}

// A file that another program holds cannot go: the rest goes, that file and the folders above it
// stay, and the result says so.
void TstStorage::removeFolderReportsWhatStays()
{
    QTemporaryDir dir;
    const QString album = dir.filePath("album");
    QVERIFY(QDir().mkpath(album + "/sub/deeper"));
    QVERIFY(QDir().mkpath(album + "/sub/gone"));
    QVERIFY(writeBytes(album + "/album.pmx", "x"));
    QVERIFY(writeBytes(album + "/.hidden", "x"));
    QVERIFY(writeBytes(album + "/sub/gone/x.jpg", "x"));
    QVERIFY(writeBytes(album + "/sub/deeper/other.jpg", "x"));
    QVERIFY(writeBytes(album + "/sub/deeper/held.jpg", "held"));
    // Declared after dir and therefore destroyed first: the flag is cleared before the temporary
    // folder tries to delete the file.
    const UndeletableFile held(album + "/sub/deeper/held.jpg");
    // Setting the flag takes a special privilege and file system support, so the test is skipped
    // where either is absent.
    if (!held.locked)
        QSKIP("the file system cannot make a file undeletable here");

    QVERIFY(Storage::removeFolder(QDir(album)));
    // The held file keeps its three parent folders. album.pmx, .hidden and the whole of sub/gone
    // are deleted all the same, so one failure does not stop the rest.
    QCOMPARE(tree(dir.path()), (QStringList{"album/", "album/sub/", "album/sub/deeper/", "album/sub/deeper/held.jpg"}));
    QCOMPARE(readAll(held.path), QByteArray("held"));
}

void TstStorage::removeFolderRefusedPaths_data()
{
    QTest::addColumn<QString>("path");
    // QDir treats an empty path as the current folder, so an unset path would otherwise delete
    // wherever the process happens to be.
    QTest::newRow("empty") << "";
    QTest::newRow("current folder") << ".";
    QTest::newRow("current folder with slash") << "./";
    QTest::newRow("parent folder") << "..";
    // Seen from parent/work this goes into the inner "work" and back, ending at the current
    // folder, so the path has to be resolved before it is judged.
    QTest::newRow("parent folder, long form") << "work/..";
    // This row and the next name the real root of the file system, so the refusal has to come
    // before the first deletion.
    QTest::newRow("root") << "/";
    QTest::newRow("root, long form") << "/tmp/..";
}

void TstStorage::removeFolderRefusedPaths()
{
    QFETCH(QString, path);
    QTemporaryDir dir;
    const QString work = dir.filePath("parent/work");
    // The inner "work" has to exist for "work/.." to resolve.
    QVERIFY(QDir().mkpath(work + "/work"));
    QVERIFY(writeBytes(work + "/file", "x"));
    QVERIFY(writeBytes(dir.filePath("parent/file"), "x"));
    // Gives the relative rows a meaning inside the temporary folder; cleanup() moves the process
    // back.
    QVERIFY(QDir::setCurrent(work));
    const QStringList before = tree(dir.path());

    // A refused path reports true, the same answer as for a folder that could not be removed
    // completely.
    QVERIFY(Storage::removeFolder(QDir(path)));
    QCOMPARE(tree(dir.path()), before);
}

void TstStorage::removeFolderMissing()
{
    QTemporaryDir dir;
    // A folder that is already absent counts as success, since nothing stays behind, and its
    // parent is left alone.
    QVERIFY(!Storage::removeFolder(QDir(dir.filePath("missing"))));
    QVERIFY(QFileInfo::exists(dir.path()));
}

// Needs no GUI, so the test runs with a plain core application and no display.
QTEST_GUILESS_MAIN(TstStorage)
#include "tst_storage.moc"
