/*
 * Reads an INI file into a hash once, then answers each lookup from the environment first and from
 * that hash second. Storing and looking up meet in the lower-case "group/key" form, so both sides
 * must fold case the same way. A file that cannot be used leaves the hash empty, and lookups still
 * work through the environment.
 */
#include "deploymentsettings.h"

#include "programfiles.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

namespace {

// "SMTP" and "Host" give "smtp/host", the form under which fromFile stores its keys.
QString lookupKey(const QString &group, const QString &key)
{
    return group.toLower() + QLatin1Char('/') + key.toLower();
}

} // namespace

QString DeploymentSettings::fileName()
{
    return QStringLiteral("deployment.ini");
}

DeploymentSettings DeploymentSettings::fromFile(const QString &path)
{
    DeploymentSettings settings;
    // QSettings takes a missing file for an empty one without an error, so this has to be asked
    // first.
    if (!QFileInfo(path).isFile()) {
        qWarning("Deployment settings: no file %s", qUtf8Printable(path));
        return settings;
    }
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        qWarning("Deployment settings: cannot read %s", qUtf8Printable(path));
        return settings;
    }
    const QStringList keys = file.allKeys();
    for (const QString &key : keys) {
        const QVariant value = file.value(key);
        // An unquoted "," splits a value into a list, and the blanks around it are lost:
        // such a value (a password, say) cannot be trusted, so it is left unset.
        if (value.userType() != QMetaType::QString) {
            qWarning("Deployment settings: %s must be written in double quotes; ignored",
                     qUtf8Printable(key));
            continue;
        }
        // Keys that differ only in case share one entry, and the last one inserted wins.
        settings.m_values.insert(key.toLower(), value.toString());
    }
    settings.m_fileLoaded = true;
    return settings;
}

DeploymentSettings DeploymentSettings::fromProgramsDir()
{
    return fromFile(Platform::programsDir() + QLatin1Char('/') + fileName());
}

QString DeploymentSettings::environmentName(const QString &group, const QString &key)
{
    return QLatin1String("PELMORA_") + group.toUpper() + QLatin1Char('_') + key.toUpper();
}

QString DeploymentSettings::value(const QString &group, const QString &key) const
{
    const QByteArray variable = environmentName(group, key).toLocal8Bit();
    // Asks for presence, not for text, so an empty variable can blank out the file's value.
    if (qEnvironmentVariableIsSet(variable.constData()))
        return qEnvironmentVariable(variable.constData());
    return m_values.value(lookupKey(group, key));
}

QString DeploymentSettings::packageSigningText() const
{
    return value(QStringLiteral("package"), QStringLiteral("signing_text"));
}
