#pragma once

#include <QString>

// The programs' folder (a portable install: the programs, "config.cfg", logs, "tmp", "update"...)
// and the programs and tools started from it. Programs are always started by absolute path.
namespace Platform {

// The folder that was current when the process started, unless setProgramsDir() changed it.
// The designer later follows the open album with its current folder, so it never asks
// QDir::currentPath() for program files.
QString programsDir();
// Called once at start by a program that knows better; kept absolute and clean.
void setProgramsDir(const QString &path);

// The programs' folder + name, with ".exe" on Windows only ("Pelmora", "Dokari").
QString programPath(const QString &name);

// An outside tool ("msmtp", "base64"): an executable in the programs' folder first, then on PATH.
// Empty when neither holds it.
QString toolPath(const QString &name);

// "rAll.bat" on Windows, "rAll.sh" elsewhere; updateScriptPath() puts it in the programs' folder.
QString updateScriptName();
QString updateScriptPath();

} // namespace Platform
