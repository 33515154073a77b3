#include "commandline.h"

#include <QHash>

#include "config.h"
#include "deploymentsettings.h"
#include "dokariexit.h"
#include "dokaripdf.h"
#include "dokarisoft.h"
#include "platform.h"

DokariPdf *orderUploader = nullptr;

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

void notBuilt(const QString &option)
{
    DokariPdf::say(option + QStringLiteral(": esta opcion no esta disponible en esta version.\n"));
    DokariExit::endProcess(1);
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
    // Both live until the process ends.
    auto *soft = new DokariSoft(orderEndpoints());
    auto *dialog = new DialogState;
    QObject::connect(soft, &DokariSoft::changeValue, dialog, qOverload<int, int>(&DialogState::refreshBar));
    QObject::connect(soft, &DokariSoft::startDownload, dialog, &DialogState::startDownload);
    QObject::connect(soft, &DokariSoft::finishDownload, dialog, &DialogState::finishDownload);
    soft->checkVersion(QStringLiteral("pelmora"), designer);
    soft->checkVersion(QStringLiteral("dokari"), dokari);
}

void mirrorServerFolder(const QString &folder)
{
    static const QHash<QString, QString> words = {
        {QStringLiteral("cliparts"), QStringLiteral("-c")}, {QStringLiteral("layouts"), QStringLiteral("-l")},
        {QStringLiteral("backgrounds"), QStringLiteral("-g")}, {QStringLiteral("borders"), QStringLiteral("-b")},
        {QStringLiteral("templates"), QStringLiteral("-t")},
    };
    notBuilt(words.value(folder, folder));
}

void mirrorProductFiles()
{
    notBuilt(QStringLiteral("-p"));
}

void updateDataFiles()
{
    notBuilt(QStringLiteral("-d"));
}
