#pragma once

#include <QString>

// The designer's log file. The root logger of log4cxx writes "LEVEL - message" lines to the file,
// emptied at every start; the Qt category "PmX Logger" (the own log lines of every layer) reaches
// it through log4cxx's logger "PmX Logger". Other Qt messages keep going where they went before.
namespace DesignerLog {

// "pelmora.log", relative: it lies in the folder that is current at start (the programs' folder).
QString fileName();

// Sets up the logger and the appender on path and routes the Qt category into it.
void start(const QString &path = fileName());
// Writes what is pending and closes the file; used before an immediate exit and at the end.
void stop();

} // namespace DesignerLog
