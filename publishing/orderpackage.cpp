/*
 * Turns the exported print set into one signed archive. pack() drives the rest: writeSignFile()
 * lists the digests, createOrderZip() archives the PDF files together with that list under a
 * temporary name, and a rename to the signed name publishes the result. The steps can't be
 * swapped, since the list must exist before it is archived and the inputs are deleted after that.
 * Failures travel up as false or empty values.
 */
#include "orderpackage.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtDebug>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <zlib.h>

namespace Gui {

namespace {

constexpr qint64 BlockSize = 64 * 1024;

// "/a/tmp/sign" gives "sign"; without a slash lastIndexOf() is -1 and the whole text is returned.
QString fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Copies the whole of input into the open entry, block by block.
bool copyInto(QFile &input, QuaZipFile &entry)
{
    QByteArray block(BlockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 read = input.read(block.data(), block.size());
        if (read < 0)
            return false;
        // Zero bytes mean success only at the real end of the file; a read that stops earlier is a
        // failure.
        if (read == 0)
            return input.atEnd();
        if (entry.write(block.constData(), read) != read)
            return false;
    }
}

// Needs the archive open for writing. On false the archive may hold a partial entry, so
// createOrderZip() discards it whole.
bool addEntry(QuaZip &zip, const QString &path)
{
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly)) {
        qWarning("testCreate(): inFile.open(): %s", qPrintable(input.errorString()));
        return false;
    }
    QuaZipNewInfo info(fileNameOf(path), path);
    info.dateTime = QFileInfo(path).lastModified();
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION)) {
        qWarning("testCreate(): outFile.open(): %d", entry.getZipError());
        return false;
    }
    bool ok = copyInto(input, entry);
    if (!ok || entry.getZipError() != UNZ_OK) {
        qWarning("testCreate(): outFile.putChar(): %d", entry.getZipError());
        ok = false;
    }
    // Closed after a failed copy too, because the entry must be finished before the archive is
    // closed. Closing writes the last compressed data, so its error is checked separately.
    entry.close();
    if (entry.getZipError() != UNZ_OK) {
        qWarning("testCreate(): outFile.close(): %d", entry.getZipError());
        ok = false;
    }
    return ok;
}

} // namespace

QString OrderPackage::baseName(int customer, int order)
{
    // The widths are minimums filled with zeros: customer 123456 keeps its six digits.
    return QStringLiteral("%1_%2").arg(customer, 5, 10, QLatin1Char('0')).arg(order, 8, 10, QLatin1Char('0'));
}

QString OrderPackage::signature(const QString &baseName, const QString &signingText)
{
    // For customer 12 and order 345 the hashed text is "00012_00000345_" followed by the signing
    // text, as UTF-8. Changing the padding or the separator changes the signature.
    const QByteArray text = (baseName + QLatin1Char('_') + signingText).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex().left(8));
}

QString OrderPackage::signedName(const QString &baseName, const QString &signingText)
{
    return baseName + QLatin1Char('_') + signature(baseName, signingText);
}

// An empty file still has a digest of 40 digits, so an empty result can only mean a failure.
QByteArray OrderPackage::fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray block(BlockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(block.data(), block.size());
        if (read < 0)
            return QByteArray();
        if (read == 0)
            break;
        hash.addData(QByteArrayView(block.constData(), read));
    }
    // A read that stopped before the end would give the digest of a part of the file.
    if (!file.atEnd())
        return QByteArray();
    return hash.result().toHex();
}

bool OrderPackage::writeSignFile(const QStringList &files, const QString &signPath)
{
    // QSaveFile puts the file in place only at commit(), so a return from inside the loop leaves
    // no incomplete list at signPath.
    QSaveFile sign(signPath);
    if (!sign.open(QIODevice::WriteOnly)) {
        qWarning("sign: %s", qPrintable(sign.errorString()));
        return false;
    }
    for (const QString &path : files) {
        const QByteArray digest = fileDigest(path);
        if (digest.isEmpty()) {
            qWarning("sign: cannot read %s", qPrintable(path));
            return false;
        }
        // Two blanks between digest and name, the layout "sha1sum -c" reads. The name has no
        // folder, matching the entries in the archive.
        const QByteArray line = digest + "  " + fileNameOf(path).toUtf8() + '\n';
        if (sign.write(line) != line.size())
            return false;
    }
    if (!sign.flush() || !sign.commit()) {
        qWarning("sign: %s", qPrintable(sign.errorString()));
        return false;
    }
    return true;
}

bool OrderPackage::createOrderZip(const QStringList &files, const QString &archivePath)
{
    QFile::remove(archivePath);
    bool ok = false;
    {
        // The inner block destroys the archive object before a failed archive is removed, so the
        // file is no longer held open.
        QuaZip zip(archivePath);
        if (!zip.open(QuaZip::mdCreate)) {
            qWarning("testCreate(): zip.open(): %d", zip.getZipError());
        } else {
            ok = true;
            for (const QString &path : files) {
                if (!addEntry(zip, path)) {
                    ok = false;
                    break;
                }
            }
            // Closing writes the archive's directory; without it the entries can't be found, so an
            // error here fails the whole archive.
            zip.close();
            if (zip.getZipError() != UNZ_OK) {
                qWarning("testCreate(): zip.close(): %d", zip.getZipError());
                ok = false;
            }
        }
    }
    if (!ok)
        QFile::remove(archivePath);
    return ok;
}

QString OrderPackage::pack(const QStringList &printFiles, const QString &baseName, const QString &signingText)
{
    if (printFiles.isEmpty())
        return QString();
    const QString folder = QFileInfo(printFiles.first()).absolutePath();
    const QString signPath = folder + QStringLiteral("/sign");
    // A name with a dot: what an interrupted run leaves is removed by the pending-order check.
    const QString partPath = folder + QLatin1Char('/') + baseName + QStringLiteral(".partial");
    const QString packagePath = folder + QLatin1Char('/') + signedName(baseName, signingText);

    // The set must be complete: exactly three regular files in one folder, plus a signing text.
    // Once a check fails, the later steps are skipped through ok, but the clean-up below still
    // runs.
    bool ok = printFiles.size() == 3 && !signingText.isEmpty();
    for (const QString &path : printFiles)
        ok = ok && QFileInfo(path).absolutePath() == folder && QFileInfo(path).isFile();
    ok = ok && writeSignFile(printFiles, signPath);
    ok = ok && createOrderZip(QStringList(printFiles) << signPath, partPath);

    // The PDF files go even after a failure, so another attempt needs a new export first.
    for (const QString &path : printFiles)
        QFile::remove(path);
    QFile::remove(signPath);

    // QFile::rename() doesn't overwrite, so an older package of the same name has to go first.
    if (ok && QFileInfo::exists(packagePath) && !QFile::remove(packagePath)) {
        qWarning("package: cannot replace the older package %s", qPrintable(packagePath));
        ok = false;
    }
    // The signed name appears only once the archive is complete; until then the folder holds just
    // the ".partial" file.
    if (ok && !QFile::rename(partPath, packagePath)) {
        qWarning("package: cannot rename the archive to %s", qPrintable(packagePath));
        ok = false;
    }
    if (!ok) {
        QFile::remove(partPath);
        return QString();
    }
    return packagePath;
}

} // namespace Gui
