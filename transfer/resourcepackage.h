#pragma once

#include <QString>

class QIODevice;

// One of Dokari's resource packages ("pelmora.rcc", "pelmoraserv.rcc" in the programs' folder),
// registered under a root of its own for as long as this object lives, so two packages never
// answer for each other's ":pelmora.xml".
class ResourcePackage
{
public:
    explicit ResourcePackage(const QString &fileName);
    ~ResourcePackage();
    ResourcePackage(const ResourcePackage &) = delete;
    ResourcePackage &operator=(const ResourcePackage &) = delete;

    bool isRegistered() const { return m_registered; }
    // The package's "pelmora.xml".
    QString xmlPath() const;

    enum TagResult { Found, NotXml, NoElement };
    // The text of the first element `tag` anywhere in the XML read whole from `device`, which is
    // closed afterwards.
    static TagResult readTagText(QIODevice *device, const QString &tag, QString *text);

private:
    QString m_file;
    QString m_root;
    bool m_registered = false;
};
