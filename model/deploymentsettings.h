#pragma once

#include <QHash>
#include <QString>

// The settings of one deployment of the print service: hosts, accounts, passwords, the SMTP
// sender and the package signing text. None of them is compiled in. They come from
// "deployment.ini" (INI format, read once) in the programs' folder; the environment variable
// PELMORA_<GROUP>_<KEY> (upper case), when set, wins over the file, even when set empty.
// Group and key names are case-insensitive; data/deployment.ini lists them.
//
// Values may be secrets: this class never logs, prints or shows one.
class DeploymentSettings
{
public:
    // Nothing from a file: every value comes from the environment or is empty.
    DeploymentSettings() = default;

    static QString fileName(); // "deployment.ini"
    // Reads the file at path. A missing or unreadable file leaves only the environment.
    static DeploymentSettings fromFile(const QString &path);
    // Reads fileName() in Platform::programsDir().
    static DeploymentSettings fromProgramsDir();

    // The environment variable that overrides group/key: "PELMORA_SMTP_PASSWORD".
    static QString environmentName(const QString &group, const QString &key);

    // The value of group/key: the environment variable when set, else the file's value, else empty.
    QString value(const QString &group, const QString &key) const;

    // The 50-character text mixed into the order package names ("package", "signing_text").
    QString packageSigningText() const;

    // Whether a file was read; false for a missing or unreadable one.
    bool fileLoaded() const { return m_fileLoaded; }

private:
    QHash<QString, QString> m_values; // "group/key" in lower case
    bool m_fileLoaded = false;
};
