#pragma once

// What Dokari's tests share: a programs' folder of their own with a stand-in Dokari that records
// how it was started, the order service played by the FTP and HTTP peers, the answers to
// Dokari's boxes and the record of the run's ends.

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "dokaridialogs.h"
#include "ftppeer.h"
#include "httppeer.h"
#include "dokariexit.h"
#include "dokaritiming.h"
#include "platform.h"

namespace TransferTestSupport {

constexpr int Wait = 30000;

// One box Dokari showed, as the user saw it.
struct Box
{
    QString title;
    QString text;
    QStringList buttons;
    QString defaultButton;
    QString answer;
    // Whether the order package still existed while the box was open.
    bool packageThere = false;
    // With the answer "Escape" first: the Escape key and the window's close button chose nothing.
    bool escapeChoseNothing = false;
};

// Answers every box with the first of `answers` whose button the box has (else its default
// button), records it, and records the ends of the run instead of ending the process.
class Session
{
public:
    Session()
    {
        Platform::setProgramsDir(m_dir.path());
        QDir(m_dir.path()).mkdir(QStringLiteral("tmp"));
        dokariTiming() = DokariTiming{};
        dokariTiming().firstStatusMs = 30;
        dokariTiming().statusPollMs = 10;
        DokariDialogs::setExecHook([this](QDialog *dialog) { return answer(dialog); });
        DokariExit::setEndHook([this](int code) { ends.append(code); });
    }
    ~Session()
    {
        DokariDialogs::setExecHook({});
        DokariExit::setEndHook({});
        dokariTiming() = DokariTiming{};
    }

    QString programsDir() const { return m_dir.path(); }
    QString tmpPath(const QString &name) const { return m_dir.filePath(QStringLiteral("tmp/") + name); }

    // A package file in "tmp"; its path as the designer hands it over (native separators).
    QString writePackage(const QString &name, const QByteArray &data = QByteArray("PK\x03\x04 order package"))
    {
        QFile file(tmpPath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            return {};
        file.close();
        m_package = file.fileName();
        return QDir::toNativeSeparators(file.fileName());
    }

    // A stand-in Dokari in the programs' folder that writes its arguments, one a line, to
    // "restarts.txt".
    bool installStandIn() const
    {
        QFile script(Platform::programPath(QStringLiteral("Dokari")));
        if (!script.open(QIODevice::WriteOnly))
            return false;
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$(dirname \"$0\")/restarts.txt\"\n");
        script.close();
        return script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    QStringList restarts() const
    {
        QFile file(m_dir.filePath(QStringLiteral("restarts.txt")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // What a Dokari run started in the programs' folder printed.
    QString log() const
    {
        QFile file(m_dir.filePath(QStringLiteral("Dokari.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QStringList answers;
    int holdMs = 0;
    QList<Box> boxes;
    QList<int> ends;

private:
    int answer(QDialog *dialog)
    {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        if (!box)
            return QDialog::Rejected;
        // As a user who takes a moment: the transfers' signals go on arriving meanwhile.
        if (holdMs > 0)
            QTest::qWait(holdMs);
        Box seen;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.packageThere = !m_package.isEmpty() && QFile::exists(m_package);
        for (QAbstractButton *button : box->buttons())
            seen.buttons.append(button->text());
        if (box->defaultButton())
            seen.defaultButton = box->defaultButton()->text();
        if (answers.value(0) == QLatin1String("Escape")) {
            QTest::keyClick(box, Qt::Key_Escape);
            QCloseEvent close;
            QCoreApplication::sendEvent(box, &close);
            seen.escapeChoseNothing = !box->clickedButton() && !close.isAccepted();
        }
        QAbstractButton *chosen = nullptr;
        for (const QString &wanted : std::as_const(answers)) {
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == wanted)
                    chosen = button;
            }
            if (chosen)
                break;
        }
        if (!chosen)
            chosen = box->defaultButton();
        seen.answer = chosen ? chosen->text() : QString();
        boxes.append(seen);
        if (!chosen)
            return QDialog::Rejected;
        chosen->click();
        return box->standardButton(chosen);
    }

    QTemporaryDir m_dir;
    QString m_package;
};

#ifdef RCC_PROGRAM
// Builds a resource package holding `xml` as its "pelmora.xml", with Qt's own rcc.
inline bool buildPackage(const QString &path, const QByteArray &xml)
{
    QTemporaryDir work;
    QFile source(work.filePath(QStringLiteral("pelmora.xml")));
    QFile list(work.filePath(QStringLiteral("package.qrc")));
    if (!source.open(QIODevice::WriteOnly) || source.write(xml) != xml.size() || !list.open(QIODevice::WriteOnly))
        return false;
    source.close();
    list.write("<RCC><qresource prefix=\"/\"><file>pelmora.xml</file></qresource></RCC>\n");
    list.close();
    QProcess rcc;
    rcc.start(QStringLiteral(RCC_PROGRAM), {QStringLiteral("-binary"), list.fileName(), QStringLiteral("-o"), path});
    return rcc.waitForFinished(Wait) && rcc.exitCode() == 0;
}
#endif

// The print service's order side: the order FTP server with the order account (one connection
// per address, as production servers allow) and the order-state endpoint.
class OrderService
{
public:
    static constexpr const char *User = "pelmora";
    static constexpr const char *Password = "clave-pedidos";

    OrderService() { ftp.addUser(QString::fromLatin1(User), QString::fromLatin1(Password), home.path()); }

    // One control connection per address, as production servers allow, unless told otherwise.
    bool start(int connectionsPerAddress = 1)
    {
        ftp.setConnectionsPerAddress(connectionsPerAddress);
        if (!ftp.start()) {
            qWarning("%s", qPrintable(ftp.errorText()));
            return false;
        }
        if (!http.start()) {
            qWarning("%s", qPrintable(http.errorText()));
            return false;
        }
        return true;
    }
    // The settings that point Dokari at the peers.
    QList<QPair<QString, QString>> settings(const QString &password = QString::fromLatin1(Password)) const
    {
        return {{QStringLiteral("PELMORA_ORDERFTP_HOST"), QStringLiteral("127.0.0.1:%1").arg(ftp.port())},
                {QStringLiteral("PELMORA_ORDERFTP_USER"), QString::fromLatin1(User)},
                {QStringLiteral("PELMORA_ORDERFTP_PASSWORD"), password},
                {QStringLiteral("PELMORA_WEB_HOST"), http.hostAndPort()}};
    }
    // For this process.
    void exportSettings(const QString &password = QString::fromLatin1(Password)) const
    {
        for (const auto &setting : settings(password))
            qputenv(setting.first.toLatin1().constData(), setting.second.toUtf8());
    }
    // For a Dokari started as a program.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto &setting : settings())
            environment.insert(setting.first, setting.second);
        return environment;
    }
    QByteArray stored(const QString &name) const
    {
        QFile file(home.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir home;
    FtpPeer ftp;
    HttpPeer http;
};

} // namespace TransferTestSupport
