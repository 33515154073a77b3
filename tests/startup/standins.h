#pragma once

// The programs' folder of a Velanto test: config.cfg, and stand-ins for the designer ("Pelmora"),
// Dokari and the update script, each recording how it was started into "<name>.calls".

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "testfiles.h"

namespace StandIns {

// The designer waits until "designer.release" exists (a bounded wait), writes what
// "designer.output" asks for to its standard output, and ends with the code in "designer.exitcode".
inline const char designerScript[] =
    "#!/bin/sh\n"
    "printf 'pwd=%s args=%s\\n' \"$PWD\" \"$*\" >> designer.calls\n"
    "i=0\n"
    "while [ ! -e designer.release ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n"
    "if [ -e designer.output ]; then head -c \"$(cat designer.output)\" /dev/zero; "
    "head -c \"$(cat designer.output)\" /dev/zero >&2; fi\n"
    "exit \"$(cat designer.exitcode 2>/dev/null || echo 0)\"\n";

inline const char dokariScript[] =
    "#!/bin/sh\n"
    "printf 'pwd=%s args=%s\\n' \"$PWD\" \"$*\" >> dokari.calls\n"
    "echo 'salida de Dokari'\n"
    "echo 'error de Dokari' >&2\n";

inline const char updateScript[] =
    "#!/bin/sh\n"
    "printf 'pwd=%s args=%s\\n' \"$PWD\" \"$*\" >> script.calls\n";

using TestFiles::readFile;

inline bool writeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    if (!TestFiles::writeFile(path, bytes))
        return false;
    if (executable)
        return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

// The lines a stand-in recorded, one per start.
inline QStringList calls(const QString &folder, const QString &name)
{
    const QString text = QString::fromUtf8(readFile(folder + QLatin1Char('/') + name + QLatin1String(".calls")));
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

inline bool installAll(const QString &folder, const QString &updateScriptName)
{
    return writeFile(folder + QLatin1String("/Pelmora"), designerScript, true)
        && writeFile(folder + QLatin1String("/Dokari"), dokariScript, true)
        && writeFile(folder + QLatin1Char('/') + updateScriptName, updateScript, true);
}

// A config.cfg as delivered, with the options' attributes as given (a null autoCheck leaves out the element).
inline QByteArray config(const QByteArray &autoCheck, const QByteArray &feedback = "0",
                         const QByteArray &testMode = "18008")
{
    QByteArray doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n"
                     " <providers provider=\"7\"/>\n <testMode mode=\"" + testMode + "\"/>\n";
    if (!autoCheck.isNull())
        doc += " <options autoCheck4updates=\"" + autoCheck + "\" sendFeedback=\"" + feedback + "\"/>\n";
    return doc + " <modal>tip1</modal>\n</config>\n";
}

} // namespace StandIns
