#pragma once

#include <QDomDocument>
#include <QString>

class QIODevice;

// One of Dokari's resource packages ("pelmora.rcc", "pelmoraserv.rcc"), registered for as long as
// this object lives under a root of its own, so that it never shadows the program's compiled-in
// resources nor the other package, and released again when the object goes.
class ResourcePackage
{
public:
    // In the programs' folder.
    static QString localPath();
    static QString serverPath();

    explicit ResourcePackage(const QString &path);
    ~ResourcePackage();
    ResourcePackage(const ResourcePackage &) = delete;
    ResourcePackage &operator=(const ResourcePackage &) = delete;

    bool isRegistered() const { return m_registered; }
    // The package's "pelmora.xml" as a resource path; empty when the package is not registered.
    QString xmlPath() const;
    // Parses its "pelmora.xml"; false when it is missing or no well-formed XML.
    bool readDocument(QDomDocument *document) const;

    // Whether `data` is a package that registers, tried from a private temporary folder.
    static bool opens(const QByteArray &data);
    // Parses the whole of `device` (opened for reading when it is not open yet), then closes it.
    // False when it cannot be read or is no well-formed XML.
    static bool parseXml(QIODevice *device, QDomDocument *document);
    // The text of the first element with that tag anywhere in the document; `found` tells an
    // empty element from a missing one.
    static QString firstTagText(const QDomDocument &document, const QString &tag, bool *found = nullptr);

private:
    QString m_path;
    QString m_root;
    bool m_registered = false;
};
