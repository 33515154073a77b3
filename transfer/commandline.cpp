/*
 * Turns the option words into jobs and decides when the run ends. parseArguments() takes the words
 * in order, reads the endpoints at the first word that needs them and calls a handler, whose
 * transfer goes on in the event loop. follow() records the job a handler returns, and its done
 * signal leads to endWhenNothingWorks(), which ends the process with code 0 once the words are
 * read and no followed job is left. That state sits in currentRun(), while startedJobs and
 * orderUploader keep the jobs reachable for other code.
 */
#include "commandline.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>
#include <QHash>
#include <QPointer>

#include <optional>

#include "config.h"
#include "deploymentsettings.h"
#include "dialogstate.h"
#include "dokaridir.h"
#include "dokaridown.h"
#include "dokariexit.h"
#include "dokarioutput.h"
#include "dokaripdf.h"
#include "dokarisoft.h"
#include "platform.h"
#include "resourcepackage.h"

DokariPdf *orderUploader = nullptr;
QList<QObject *> startedJobs;

namespace {

enum Code {
    NoOption = 0,
    Software = 1,
    Cliparts = 2,
    Layouts = 3,
    Backgrounds = 4,
    Borders = 5,
    Templates = 6,
    Products = 7,
    DataFiles = 8,
    Account = 9,
    CheckPending = 10,
    SendFile = 11,
    Help = 12,
};

// The jobs the words of the current run started that still work. A run asked for something
// ends once none of them is left: every option ends after its last reply. The upload, the
// pending-order check and the transfer dialog's cancel end the run themselves.
struct Run
{
    // A QPointer turns null when its job is deleted, so a job destroyed without a done signal can
    // still be dropped from the list.
    QList<QPointer<QObject>> working;
    bool asked = false;
    // Guards against an early end: a job that finishes while later words are still being handled
    // must not stop the run.
    bool wordsRead = false;
    bool ended = false;
};

Run &currentRun()
{
    static Run run;
    return run;
}

void endWhenNothingWorks()
{
    Run &run = currentRun();
    // Entries of deleted jobs have become null and would otherwise count as still working.
    run.working.removeAll(nullptr);
    if (!run.wordsRead || !run.asked || run.ended || !run.working.isEmpty())
        return;
    // Set before the call, so a done signal that arrives during the shutdown cannot ask for the
    // end a second time.
    run.ended = true;
    DokariExit::endProcess(0);
}

// Job needs an isDone() method and a done signal. A null job, from a handler that could not start,
// and one that has already finished are not recorded, because no done signal may follow to remove
// them.
template <typename Job>
void follow(Job *job)
{
    if (!job || job->isDone())
        return;
    currentRun().working.append(job);
    // With the job as context object the connection goes away with it. removeAll() finds nothing
    // for a job already removed, so a repeated done signal leaves the list as it is.
    QObject::connect(job, &Job::done, job, [job] {
        currentRun().working.removeAll(job);
        endWhenNothingWorks();
    });
}

} // namespace

QString helpText()
{
    const QList<QPair<QString, QString>> lines = {
        {QStringLiteral("-s"), QStringLiteral("Update software.")},
        {QStringLiteral("-d"), QStringLiteral("Update files .xml and resources.")},
        {QStringLiteral("-ch"), QStringLiteral("Check the output files.")},
        {QStringLiteral("-c"), QStringLiteral("Mirror cliparts of server.")},
        {QStringLiteral("-l"), QStringLiteral("Mirror layouts of server.")},
        {QStringLiteral("-g"), QStringLiteral("Mirror backgrounds of server.")},
        {QStringLiteral("-b"), QStringLiteral("Mirror borders of server.")},
        {QStringLiteral("-t"), QStringLiteral("Mirror templates of server.")},
        {QStringLiteral("-p"), QStringLiteral("Mirror products of server.")},
        {QStringLiteral("-a [user]:[pass]"), QStringLiteral("User and pass for FTP.")},
        {QStringLiteral("-f [file]"), QStringLiteral("Send file to ftpServer.")},
        {QStringLiteral("-help"), QStringLiteral("Show this help.")},
    };
    QString text = QStringLiteral("Help:\n");
    // The option column is padded to 22 characters: "-s" gets 20 spaces, "-a [user]:[pass]" with
    // its 16 gets 6. A longer entry would not be cut, but would push its description to the right.
    for (const auto &line : lines)
        text += QLatin1Char('\t') + line.first.leftJustified(22) + line.second + QLatin1Char('\n');
    return text;
}

bool parseArguments(const QStringList &arguments)
{
    const QHash<QString, int> options = {
        {QStringLiteral("-s"), Software},     {QStringLiteral("-c"), Cliparts},
        {QStringLiteral("-l"), Layouts},      {QStringLiteral("-g"), Backgrounds},
        {QStringLiteral("-b"), Borders},      {QStringLiteral("-t"), Templates},
        {QStringLiteral("-p"), Products},     {QStringLiteral("-d"), DataFiles},
        {QStringLiteral("-a"), Account},      {QStringLiteral("-ch"), CheckPending},
        {QStringLiteral("-f"), SendFile},     {QStringLiteral("-help"), Help},
    };
    currentRun() = Run();
    // The first argument is the program itself; without a further one asked stays false and the
    // event loop idles.
    if (arguments.size() < 2)
        return true;
    // Read once for the whole run, and only when a word needs them ("-help" needs none).
    std::optional<ServiceEndpoints> read;
    const auto endpoints = [&read]() -> const ServiceEndpoints & {
        if (!read)
            read.emplace(readEndpoints());
        return *read;
    };
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &word = arguments.at(i);
        // For "-f" as the last of two arguments i is 1, so 2 < 2 is false and the option reports
        // its missing value.
        const bool hasValue = i + 1 < arguments.size();
        const int code = options.value(word, NoOption);
        // A word that is no option asks for nothing; a run of such words idles as one without any.
        if (code != NoOption)
            currentRun().asked = true;
        switch (code) {
        case Software:
            follow(updateSoftware(endpoints()));
            break;
        case Cliparts:
            follow(mirrorServerFolder(endpoints(), QStringLiteral("cliparts")));
            break;
        case Layouts:
            follow(mirrorServerFolder(endpoints(), QStringLiteral("layouts")));
            break;
        case Backgrounds:
            follow(mirrorServerFolder(endpoints(), QStringLiteral("backgrounds")));
            break;
        case Borders:
            follow(mirrorServerFolder(endpoints(), QStringLiteral("borders")));
            break;
        case Templates:
            follow(mirrorServerFolder(endpoints(), QStringLiteral("templates")));
            break;
        case Products:
            follow(mirrorProductFiles(endpoints()));
            break;
        case DataFiles:
            follow(updateDataFiles(endpoints()));
            break;
        case CheckPending:
            checkPendingOrders(endpoints());
            break;
        case Account: {
            const QString value = hasValue ? arguments.at(i + 1) : QString();
            // The colon guarantees at least two fields after the split, so at(1) below is in
            // range; ":" alone gives two empty ones.
            if (!value.contains(QLatin1Char(':'))) {
                DokariOutput::say(QStringLiteral("-a necesita usuario:contraseña\n"));
                break;
            }
            // The value itself is a secret: it is never printed.
            const QStringList fields = value.split(QLatin1Char(':'));
            // A copy of the configured account in which the user and password are replaced;
            // whatever else it holds stays.
            ServiceEndpoints::Account account = endpoints().orderFtpAccount();
            account.user = fields.at(0);
            account.password = fields.at(1);
            follow(createOrderUploader(endpoints(), account));
            break;
        }
        case SendFile:
            if (!hasValue) {
                DokariOutput::say(QStringLiteral("-f necesita un fichero\n"));
                break;
            }
            // The new uploader becomes the current one before sendOrderFile(), which sends through
            // orderUploader. follow() comes last, because it ignores a job that reports itself
            // done and so must ask after the file has been handed over.
            createOrderUploader(endpoints(), endpoints().orderFtpAccount());
            sendOrderFile(arguments.at(i + 1));
            follow(orderUploader);
            break;
        case Help:
            DokariOutput::say(helpText());
            // Words after "-help" are not read, and wordsRead stays false, so jobs started by
            // earlier words do not end the run through endWhenNothingWorks(); the caller does.
            return false;
        default:
            break;
        }
        // The value after "-a" or "-f" is looked up in its turn like any other word.
    }
    // Followed jobs may be over before this point, or none may have started, and then no done
    // signal is left to trigger the check, so it is made once by hand. With "-c -l" and two
    // working jobs it does nothing, and the second done signal ends the run.
    currentRun().wordsRead = true;
    endWhenNothingWorks();
    return true;
}

ServiceEndpoints readEndpoints()
{
    const bool testMode = Config::readTestMode(Platform::programsDir() + QStringLiteral("/config.cfg"));
    return ServiceEndpoints(DeploymentSettings::fromProgramsDir(), testMode);
}

DokariPdf *createOrderUploader(const ServiceEndpoints &endpoints, const ServiceEndpoints::Account &account,
                               bool connectNow)
{
    // A replaced uploader is not deleted: it keeps working until the process ends.
    orderUploader = new DokariPdf(endpoints, account, connectNow);
    return orderUploader;
}

void sendOrderFile(const QString &packagePath)
{
    if (orderUploader)
        orderUploader->sendFile(packagePath);
}

void checkPendingOrders(const ServiceEndpoints &endpoints)
{
    createOrderUploader(endpoints, endpoints.orderFtpAccount(), false)->checkPending();
}

QString readLocalResourceTag(const QString &tag)
{
    const ResourcePackage package(ResourcePackage::localPath());
    if (!package.isRegistered()) {
        DokariOutput::say(QStringLiteral("No se pudo cargar el resource local.\n"));
        return {};
    }
    QFile xml(package.xmlPath());
    return DokariSoft::readTagText(&xml, tag);
}

DokariSoft *updateSoftware(const ServiceEndpoints &endpoints)
{
    // An unreadable package yields an empty version, which does not stop the update: it is passed
    // to checkVersion() like any other.
    const QString pelmoraVersion = readLocalResourceTag(QStringLiteral("pelmora"));
    const QString dokariVersion = readLocalResourceTag(QStringLiteral("dokari"));
    const ServiceEndpoints::Server server = endpoints.softwareServer();
    if (!server.isValid()) {
        DokariOutput::say(QStringLiteral("No hay servidor de descargas configurado.\n"));
        return nullptr;
    }
    auto *soft = new DokariSoft(server.host, server.port);
    startedJobs.append(soft);
    // The signals are connected through dialog.get() while the unique_ptr still owns the dialog;
    // after the move it is null, though the object and its connections stay. The connections also
    // come before checkVersion(), so no early signal is missed.
    auto dialog = std::make_unique<DialogState>();
    QObject::connect(soft, &DokariSoft::changeValue, dialog.get(), qOverload<qint64, qint64>(&DialogState::refreshBar));
    QObject::connect(soft, &DokariSoft::startDownload, dialog.get(), &DialogState::startDownload);
    // A program version is no order: the balloon tells it, without the order's boxes.
    QObject::connect(soft, &DokariSoft::finishDownload, dialog.get(),
                     [target = dialog.get()](const QString &msg) { target->finishDownload(DialogState::Notice, msg); });
    soft->setDialog(std::move(dialog));
    soft->checkVersion(QStringLiteral("pelmora"), pelmoraVersion);
    soft->checkVersion(QStringLiteral("dokari"), dokariVersion);
    return soft;
}

namespace {

bool contentServer(const ServiceEndpoints &endpoints, ServiceEndpoints::Server *server)
{
    *server = endpoints.contentServer();
    if (!server->isValid())
        DokariOutput::say(QStringLiteral("No hay servidor de contenidos configurado.\n"));
    return server->isValid();
}

} // namespace

DokariDir *mirrorServerFolder(const ServiceEndpoints &endpoints, const QString &folder)
{
    ServiceEndpoints::Server server;
    if (!contentServer(endpoints, &server))
        return nullptr;
    auto *dir = new DokariDir(server.host, server.port);
    startedJobs.append(dir);
    // mirror() may give up before any request; the job is still returned, and follow() asks its
    // isDone().
    dir->mirror(folder);
    return dir;
}

// Works from files already on disk: the local package names the product list, and that list, read
// from the programs' folder, names the files to fetch. Both are read before a job is created, so a
// failure adds nothing to startedJobs.
DokariDir *mirrorProductFiles(const ServiceEndpoints &endpoints)
{
    QDomDocument catalogue;
    {
        const ResourcePackage package(ResourcePackage::localPath());
        if (!package.isRegistered()) {
            DokariOutput::say(QStringLiteral("No se puede recuperar el resource local\n"));
            return nullptr;
        }
        QDomDocument document;
        if (!package.readDocument(&document)) {
            DokariOutput::say(QStringLiteral("No se puedo abrir el xml.\n"));
            return nullptr;
        }
        const QString listName = ResourcePackage::firstTagText(document, QStringLiteral("filelistaderess"));
        const QString listPath = Platform::childPath(Platform::programsDir(), listName);
        QFile list(listPath);
        if (listPath.isEmpty() || !ResourcePackage::parseXml(&list, &catalogue)) {
            DokariOutput::say(QStringLiteral("No se puedo abrir el xml.\n"));
            return nullptr;
        }
    }
    ServiceEndpoints::Server server;
    if (!contentServer(endpoints, &server))
        return nullptr;
    auto *dir = new DokariDir(server.host, server.port);
    startedJobs.append(dir);
    // Without a "products" element at(0) gives a null node, the loop runs zero times and the job
    // is returned with nothing queued.
    const QDomElement products = catalogue.elementsByTagName(QStringLiteral("products")).at(0).toElement();
    for (QDomElement category = products.firstChildElement(); !category.isNull();
         category = category.nextSiblingElement())
        dir->mirrorProductCategory(category);
    return dir;
}

DokariDown *updateDataFiles(const ServiceEndpoints &endpoints)
{
    ServiceEndpoints::Server server;
    if (!contentServer(endpoints, &server))
        return nullptr;
    auto *down = new DokariDown(server.host, server.port);
    startedJobs.append(down);
    QStringList names;
    {
        const ResourcePackage package(ResourcePackage::localPath());
        QDomDocument document;
        if (!package.isRegistered()) {
            DokariOutput::say(QStringLiteral("No se pudo cargar el resource local.\n"));
        } else if (!package.readDocument(&document)) {
            DokariOutput::say(QStringLiteral("Error al crear el documento xml apartir del fichero pelmora.xml.\n"));
            // Nothing is queued on this path, whereas a package that is not registered still lets
            // the name added below through.
            return down;
        } else {
            for (const char *tag : {"filelistaderess", "veraderess", "apiaderess", "drsaderess"})
                names.append(ResourcePackage::firstTagText(document, QString::fromLatin1(tag)));
        }
    }
    // This name does not depend on the local package: with a readable one it is the fifth name,
    // without a registered one the sole name.
    names.append(QStringLiteral("pelmoraserv.rcc"));
    // download() passes over a name that is no plain file name, with a line.
    for (const QString &name : std::as_const(names))
        down->download(QString(), name);
    return down;
}
