#include "commandline.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QHash>

#include "config.h"
#include "deploymentsettings.h"
#include "dokaridir.h"
#include "dokaridown.h"
#include "dokaripdf.h"
#include "dokarisoft.h"
#include "platform.h"
#include "resourcepackage.h"

DokariPdf *orderUploader = nullptr;
DokariSoft *softwareUpdater = nullptr;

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
    if (arguments.size() < 2)
        return true;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &word = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        switch (options.value(word, NoOption)) {
        case Software:
            updateSoftware();
            break;
        case Cliparts:
            mirrorServerFolder(QStringLiteral("cliparts"));
            break;
        case Layouts:
            mirrorServerFolder(QStringLiteral("layouts"));
            break;
        case Backgrounds:
            mirrorServerFolder(QStringLiteral("backgrounds"));
            break;
        case Borders:
            mirrorServerFolder(QStringLiteral("borders"));
            break;
        case Templates:
            mirrorServerFolder(QStringLiteral("templates"));
            break;
        case Products:
            mirrorProductFiles();
            break;
        case DataFiles:
            updateDataFiles();
            break;
        case CheckPending:
            checkPendingOrders();
            break;
        case Account: {
            const QString value = hasValue ? arguments.at(i + 1) : QString();
            if (!value.contains(QLatin1Char(':'))) {
                DokariPdf::say(QStringLiteral("-a necesita usuario:contraseña\n"));
                break;
            }
            // The value itself is a secret: it is never printed.
            const QStringList fields = value.split(QLatin1Char(':'));
            ServiceEndpoints::Account account = orderEndpoints().orderFtpAccount();
            account.user = fields.at(0);
            account.password = fields.at(1);
            createOrderUploader(account);
            break;
        }
        case SendFile:
            if (!hasValue) {
                DokariPdf::say(QStringLiteral("-f necesita un fichero\n"));
                break;
            }
            createOrderUploader(orderEndpoints().orderFtpAccount());
            sendOrderFile(arguments.at(i + 1));
            break;
        case Help:
            DokariPdf::say(helpText());
            return false;
        default:
            break;
        }
        // The value after "-a" or "-f" is looked up in its turn like any other word.
    }
    return true;
}

ServiceEndpoints orderEndpoints()
{
    const bool testMode = Config::readTestMode(Platform::programsDir() + QStringLiteral("/config.cfg"));
    return ServiceEndpoints(DeploymentSettings::fromProgramsDir(), testMode);
}

DokariPdf *createOrderUploader(const ServiceEndpoints::Account &account, bool connectNow)
{
    // A replaced uploader is not deleted: it keeps working until the process ends.
    orderUploader = new DokariPdf(orderEndpoints(), account, connectNow);
    return orderUploader;
}

void sendOrderFile(const QString &packagePath)
{
    if (orderUploader)
        orderUploader->sendFile(packagePath);
}

void checkPendingOrders()
{
    createOrderUploader(orderEndpoints().orderFtpAccount(), false)->checkPending();
}

void updateSoftware()
{
    const QString designer = readLocalResourceTag(QStringLiteral("pelmora"));
    const QString dokari = readLocalResourceTag(QStringLiteral("dokari"));
    // Lives until the process ends.
    softwareUpdater = new DokariSoft(orderEndpoints());
    softwareUpdater->checkVersion(QStringLiteral("pelmora"), designer);
    softwareUpdater->checkVersion(QStringLiteral("dokari"), dokari);
}

void mirrorServerFolder(const QString &folder)
{
    // Lives until the process ends.
    auto *mirror = new DokariDir(orderEndpoints().contentServer(), QCoreApplication::instance());
    mirror->mirror(folder);
}

void mirrorProductFiles()
{
    QString listName;
    {
        ResourcePackage package(QStringLiteral("pelmora.rcc"));
        if (!package.isRegistered()) {
            DokariPdf::say(QStringLiteral("No se puede recuperar el resource local\n"));
            return;
        }
        QFile xml(package.xmlPath());
        if (ResourcePackage::readTagText(&xml, QStringLiteral("filelistaderess"), &listName) == ResourcePackage::NotXml) {
            DokariPdf::say(QStringLiteral("No se puedo abrir el xml.\n"));
            return;
        }
    }
    QDomDocument list;
    QFile file(Platform::childPath(Platform::programsDir(), listName));
    if (listName.isEmpty() || !file.open(QIODevice::ReadOnly) || !list.setContent(&file)) {
        DokariPdf::say(QStringLiteral("No se puedo abrir el xml.\n"));
        return;
    }
    auto *mirror = new DokariDir(orderEndpoints().contentServer(), QCoreApplication::instance());
    const QDomElement products = list.elementsByTagName(QStringLiteral("products")).at(0).toElement();
    for (QDomElement category = products.firstChildElement(); !category.isNull();
         category = category.nextSiblingElement())
        mirror->mirrorProductCategory(category);
}

void updateDataFiles()
{
    auto *down = new DokariDown(orderEndpoints().contentServer(), QCoreApplication::instance());
    const QString serverPackage = QStringLiteral("pelmoraserv.rcc");
    ResourcePackage package(QStringLiteral("pelmora.rcc"));
    if (!package.isRegistered()) {
        down->download(QString(), serverPackage);
        return;
    }
    QFile xml(package.xmlPath());
    QDomDocument document;
    if (!xml.open(QIODevice::ReadOnly) || !document.setContent(&xml))
        return;
    for (const char *tag : {"filelistaderess", "veraderess", "apiaderess", "drsaderess"}) {
        const QString name =
            document.elementsByTagName(QString::fromLatin1(tag)).at(0).toElement().text();
        if (Platform::isPlainPathComponent(name))
            down->download(QString(), name);
        else
            DokariPdf::say(QStringLiteral("Nombre no valido en el resource local: ") + QString::fromLatin1(tag) + QLatin1Char('\n'));
    }
    down->download(QString(), serverPackage);
}
