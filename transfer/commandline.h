#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "serviceendpoints.h"

class DokariDir;
class DokariDown;
class DokariPdf;
class DokariSoft;
class QObject;

// Dokari's command line: the option words run their jobs one after another, in the order in
// which they stand. The handlers run before the event loop; the transfers go on in it. A run
// whose words asked for anything ends with exit code 0 once none of the jobs they started
// works any more (a job that cannot start says why and counts as done); the upload, the
// pending-order check and the transfer dialog's cancel end the run themselves. Words that are
// no option, or none at all, leave the run idling.

// The current order uploader; a replaced one keeps working until the process ends.
extern DokariPdf *orderUploader;

// False asks main to end at once, true to run the event loop.
bool parseArguments(const QStringList &arguments);
// The help text, as "-help" prints it.
QString helpText();

// The print service's addresses from the deployment settings and the test mode of
// "config.cfg" in the programs' folder. A run reads them once, when its first word needs them,
// and hands them to every handler.
ServiceEndpoints readEndpoints();
// Creates a new uploader for `account` and makes it the current one. `connectNow` false for the
// pending-order check, which sends nothing.
DokariPdf *createOrderUploader(const ServiceEndpoints &endpoints, const ServiceEndpoints::Account &account,
                               bool connectNow = true);
void sendOrderFile(const QString &packagePath);
void checkPendingOrders(const ServiceEndpoints &endpoints);

// The catalogue mirroring, the data files and the software download. Each returns the job it
// started (null when it could not start), which is also kept in startedJobs; the jobs live until
// the process ends.
extern QList<QObject *> startedJobs;
DokariSoft *updateSoftware(const ServiceEndpoints &endpoints);
DokariDir *mirrorServerFolder(const ServiceEndpoints &endpoints, const QString &folder);
DokariDir *mirrorProductFiles(const ServiceEndpoints &endpoints);
DokariDown *updateDataFiles(const ServiceEndpoints &endpoints);
// The text of a tag in the local package "pelmora.rcc"; empty with a line when it is unreadable.
QString readLocalResourceTag(const QString &tag);
