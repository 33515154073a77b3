#pragma once

#include <QString>
#include <QStringList>

#include "serviceendpoints.h"

class DokariPdf;
class DokariSoft;

// Dokari's command line: the option words run their jobs one after another, in the order in
// which they stand. The handlers run before the event loop; the transfers go on in it.

// The current order uploader; a replaced one keeps working until the process ends.
extern DokariPdf *orderUploader;
// The software download of a "-s" run.
extern DokariSoft *softwareUpdater;

// False asks main to end at once, true to run the event loop.
bool parseArguments(const QStringList &arguments);
// The help text, as "-help" prints it.
QString helpText();

// The print service's addresses from the deployment settings and the test mode of
// "config.cfg" in the programs' folder.
ServiceEndpoints orderEndpoints();
// Creates a new uploader for `account` and makes it the current one. `connectNow` false for the
// pending-order check, which sends nothing.
DokariPdf *createOrderUploader(const ServiceEndpoints::Account &account, bool connectNow = true);
void sendOrderFile(const QString &packagePath);
void checkPendingOrders();

// The software download ("-s"), the mirroring of a content folder ("-c", "-l", "-g", "-b",
// "-t") and of the catalogue's files ("-p"), and the data files ("-d"). The mirroring runs
// never end by themselves.
void updateSoftware();
void mirrorServerFolder(const QString &folder);
void mirrorProductFiles();
void updateDataFiles();
