#include "orderpackage.h"

#include <filewriter.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <zlib.h>

#include <algorithm>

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

bool OrderPackage::isValidSigningText(const QString &signingText)
{
    if (signingText.size() != 50)
        return false;
    return std::all_of(signingText.begin(), signingText.end(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7e; });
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
    QByteArray sign;
    for (const QString &path : files) {
        const QByteArray digest = fileDigest(path);
        if (digest.isEmpty()) {
            qWarning("sign: cannot read %s", qPrintable(path));
            return false;
        }
        sign += digest + "  " + fileNameOf(path).toUtf8() + '\n';
    }
    if (!FileWriter::writeBytes(sign, {signPath, QFileInfo(signPath).absolutePath(), false})) {
        qWarning("sign: cannot write %s", qPrintable(signPath));
        return false;
    }
    return true;
}

bool OrderPackage::createOrderZip(const QStringList &files, const QString &archivePath)
{
    // Written through a save file: an older archive of the name is replaced in one step, and
    // stays whole until then, also when the process is killed.
    const auto write = [&files](QIODevice &device) {
        QuaZip zip(&device);
        // The save file is committed by its owner, never closed here.
        zip.setAutoClose(false);
        if (!zip.open(QuaZip::mdCreate)) {
            qWarning("testCreate(): zip.open(): %d", zip.getZipError());
            return false;
        }
        bool ok = true;
        for (const QString &path : files) {
            if (!addEntry(zip, path)) {
                ok = false;
                break;
            }
        }
        zip.close();
        if (zip.getZipError() != UNZ_OK) {
            qWarning("testCreate(): zip.close(): %d", zip.getZipError());
            ok = false;
        }
        return ok;
    };
    return FileWriter::writeStream({archivePath, QFileInfo(archivePath).absolutePath(), false}, write);
}

QString OrderPackage::pack(const QStringList &printFiles, const QString &baseName, const QString &signingText)
{
    if (printFiles.isEmpty())
        return QString();
    const QString folder = QFileInfo(printFiles.first()).absolutePath();
    const QString signPath = folder + QStringLiteral("/sign");
    const QString packagePath = folder + QLatin1Char('/') + signedName(baseName, signingText);

    bool ok = printFiles.size() == 3 && isValidSigningText(signingText);
    for (const QString &path : printFiles)
        ok = ok && QFileInfo(path).absolutePath() == folder && QFileInfo(path).isFile();
    ok = ok && writeSignFile(printFiles, signPath);
    // What a killed run leaves beside the package (the PDF files, "sign", the save file's
    // dotted name) is removed by the pending-order check.
    if (ok && !createOrderZip(QStringList(printFiles) << signPath, packagePath)) {
        qWarning("package: cannot write %s", qPrintable(packagePath));
        ok = false;
    }

    for (const QString &path : printFiles)
        QFile::remove(path);
    QFile::remove(signPath);
    return ok ? packagePath : QString();
}

} // namespace Gui
