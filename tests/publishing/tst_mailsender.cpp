/*
 * Runs complete sends through MailSender inside a temporary programs folder, where shell scripts
 * take the place of msmtp and, in some tests, of base64. A test writes its scripts, calls send(),
 * lets the event loop run until sendFinished arrives, and then compares the files the client
 * script recorded, the message boxes and the state of the button. The environment variables, the
 * current folder, the programs folder and Gui::timing() belong to the whole process, so init()
 * sets what the tests rely on and cleanup() puts back what could reach the next one. The last test
 * swaps the scripts for the installed tools and a local SMTP peer that keeps the messages it
 * receives.
 */
#include "mailmessage.h"
#include "mailsender.h"
#include "mimereader.h"
#include "publishingtestsupport.h"

#include <fakemainwindow.h>
#include <pelmoraresources.h>
#include <platform.h>
#include <smtppeer.h>
#include <timing.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Gui::MailFields;
using Gui::MailSender;

namespace {

// Remembers the picture of each box besides its title and text.
class BoxWindow : public FakeMainWindow
{
public:
    // Records first and then hands the unchanged arguments to the fake, whose return value is the
    // answer the sender gets. Entry n of icons and of buttonSets therefore describes the same box.
    int messageBox(QString iconPath, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                   QString title, QString text) override
    {
        icons << iconPath;
        buttonSets << buttons;
        return FakeMainWindow::messageBox(iconPath, buttons, defaultButton, title, text);
    }
    QStringList icons;
    QList<QMessageBox::StandardButtons> buttonSets;
};

// Everything a test's own logging handler saw.
QString capturedLog;
// A plain function, because qInstallMessageHandler() takes a function pointer that can carry no
// state; that is why the text goes into a namespace-level string. Nothing is passed on to the
// previous handler, so messages stay off the console while this one is installed.
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLog += message + QLatin1Char('\n');
}

// The same text goes into the environment, to the SMTP peer and into the searches of arguments and
// logs, so a leaked password shows up as a plain substring match.
const char *const Password = "clave-de-envio-7";
const char *const Sender = "albums@print.example.invalid";

} // namespace

// One send from the form's fields to the outcome box: the mail client's runs and restarts,
// the message with the encoded PDF, every failure on the way ending as a failed send with the
// files gone and the button back, and a real send through msmtp to a local SMTP server.
class TestMailSender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initPelmoraResources(); }
    void init();
    void cleanup();
    void encoderWaitDefault();
    void clientRunsAndBoxes_data();
    void clientRunsAndBoxes();
    void messageCarriesThePdf();
    void failuresEndLikeAFailedSend_data();
    void failuresEndLikeAFailedSend();
    void clientIsDeletedLater();
    void closingDuringASendLeavesNothing();
    void realClientSendsToBothRecipients();

private:
    // Follows m_programs, so it works only between init() and cleanup().
    QString programsPath(const QString &name) const { return QDir(m_programs->path()).filePath(name); }
    void writeStandIn(const QString &name, const QByteArray &body) const;
    // A mail client that records each run and ends run n with codes[n-1] (the last one
    // repeating); "crash" ends it by a signal.
    void writeClientStandIn(const QStringList &codes) const;
    int clientRuns() const;
    QByteArray readProgramsFile(const QString &name) const;
    MailFields fields() const
    {
        return {QStringLiteral("Ana"), QStringLiteral("Luis"),
                QStringLiteral("luis@example.invalid, eva@example.invalid"), QStringLiteral("Mira mi album")};
    }
    // Demands exactly one signal: if two arrive before the condition is looked at again, it stays
    // false until the 60 seconds are over and the test fails.
    bool waitForEnd(const QSignalSpy &spy) const
    {
        return QTest::qWaitFor([&] { return spy.count() == 1; }, 60000);
    }
    // What every ended send leaves: the files gone and the button as it was.
    void checkEnded() const;
    // Adds the common prefix, so "HOST" becomes PELMORA_SMTP_HOST. On Unix an empty value leaves
    // the variable set but empty, which is how the failure rows take a setting away.
    static void setSmtp(const char *key, const QByteArray &value)
    {
        qputenv(QByteArray("PELMORA_SMTP_") + key, value);
    }

    // Both folders are held by pointer so that cleanup() decides when they are deleted from disk,
    // and each test starts with empty ones.
    std::unique_ptr<QTemporaryDir> m_programs;
    std::unique_ptr<QTemporaryDir> m_album;
    QString m_previousFolder;
    std::unique_ptr<BoxWindow> m_window;
    std::unique_ptr<QPushButton> m_button;
    // Built with raw pointers to the window and the button, so it has to go before either of them;
    // cleanup() and the order of these members both see to that.
    std::unique_ptr<MailSender> m_sender;
    // The exported bytes, kept because the send deletes the file itself; the decoded attachment is
    // compared with them.
    QByteArray m_pdf;
};

// QTestLib calls this before each data row as well as before each plain test, so run counts and
// recorded files start from nothing for every row. A failed QVERIFY here keeps the test itself
// from running.
void TestMailSender::init()
{
    m_programs = std::make_unique<QTemporaryDir>();
    m_album = std::make_unique<QTemporaryDir>();
    QVERIFY(m_programs->isValid() && m_album->isValid());
    Platform::setProgramsDir(m_programs->path());
    // The mail client writes its log into the designer's current folder, the open album's.
    m_previousFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_album->path()));

    // The scripts open no connection, so nothing has to listen on this port. The real-client test
    // puts the peer's own port in its place.
    setSmtp("HOST", "127.0.0.1:2525");
    setSmtp("USER", "envios");
    setSmtp("PASSWORD", Password);
    setSmtp("SENDER", Sender);
    // The failure box is expected to name this host as the place of the contact page.
    qputenv("PELMORA_WEB_HOST", "print.example.invalid");

    m_window = std::make_unique<BoxWindow>();
    m_window->programs = m_programs->path();
    m_button = std::make_unique<QPushButton>(QStringLiteral("Enviar a un amigo"));
    // A button that isn't checkable ignores setChecked(), so the test could not see it held down
    // during a send.
    m_button->setCheckable(true);
    m_sender = std::make_unique<MailSender>(m_window.get(), m_button.get());
    // The exporter answers with the paths it wrote. An empty list means that the export failed,
    // and the send then ends as a failed one.
    m_sender->setExporter([this] {
        // A small real PDF where the album's export puts it.
        const QString path = programsPath(QStringLiteral("output/album.pdf"));
        if (!QDir().mkpath(QFileInfo(path).path()))
            return QStringList();
        {
            // The inner scope matters: the painter is destroyed first and the writer after it, and
            // a PDF is complete only once painting has ended. Reading the file before that would
            // store truncated bytes in m_pdf.
            QPdfWriter writer(path);
            QPainter painter(&writer);
            painter.drawText(QPointF(100, 100), QStringLiteral("Pelmora"));
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringList();
        m_pdf = file.readAll();
        return QStringList{path};
    });
}

// Runs after failed and skipped tests too, so process-wide changes are undone even when a check
// returned early.
void TestMailSender::cleanup()
{
    m_sender.reset();
    // deleteLater() merely posts an event. Delivering those events here destroys a finished client
    // process now, not in the middle of the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_button.reset();
    m_window.reset();
    // Steps out of the album's folder before that folder is deleted below.
    QDir::setCurrent(m_previousFolder);
    // CA_FILE is set by the real-client test alone, but it is cleared each time so that it can't
    // reach a later one.
    for (const char *key : {"HOST", "USER", "PASSWORD", "SENDER", "CA_FILE"})
        qunsetenv((QByteArray("PELMORA_SMTP_") + key).constData());
    qunsetenv("PELMORA_WEB_HOST");
    // Replaces the shared values with the defaults, which undoes the 300 ms encoder limit of the
    // timeout row.
    Gui::timing() = Gui::Timing();
    m_programs.reset();
    m_album.reset();
}

// Truncates a file of the same name, which lets the "client start" row replace the recording
// client written just before. A QVERIFY that fails in here marks the test as failed but returns
// from this helper alone; the caller goes on.
void TestMailSender::writeStandIn(const QString &name, const QByteArray &body) const
{
    QFile file(programsPath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(body) == body.size());
    // Closing writes out the buffered bytes, so the script is complete on disk before it is
    // started.
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

// Builds a script whose memory between processes is runs.txt: each run appends a line and takes
// the line count as its number n. It then saves its arguments one per line, the mode of the file
// named by its second argument, and its standard input. For the codes 1, 75, 0 the arms become "1)
// exit 1", "2) exit 75" and "*) exit 0".
void TestMailSender::writeClientStandIn(const QStringList &codes) const
{
    QByteArray script = "#!/bin/sh\n"
                        "d='" + m_programs->path().toUtf8() + "'\n"
                        "echo run >> \"$d/runs.txt\"\n"
                        "n=$(wc -l < \"$d/runs.txt\")\n"
                        "printf '%s\\n' \"$@\" > \"$d/args-$n.txt\"\n"
                        "stat -c %a \"$2\" > \"$d/confmode-$n.txt\"\n"
                        "cat > \"$d/stdin-$n.txt\"\n"
                        "case $n in\n";
    for (int i = 0; i < codes.size(); ++i) {
        // The last code gets the catch-all pattern, so {"1"} fails on every run while {"1", "0"}
        // fails on the first and succeeds from then on.
        const QByteArray pattern = i + 1 == codes.size() ? "*" : QByteArray::number(i + 1);
        // The shell sends the signal to itself, so QProcess reports a crash and not an exit code.
        const QByteArray action = codes.at(i) == QLatin1String("crash") ? "kill -SEGV $$" : "exit " + codes.at(i).toLatin1();
        script += pattern + ") " + action + " ;;\n";
    }
    script += "esac\n";
    writeStandIn(QStringLiteral("msmtp"), script);
}

// Counts the lines the script appended. Without the file the result is 0, which stands for a
// client that never ran.
int TestMailSender::clientRuns() const
{
    return readProgramsFile(QStringLiteral("runs.txt")).count('\n');
}

// A file that can't be opened reads as empty.
QByteArray TestMailSender::readProgramsFile(const QString &name) const
{
    QFile file(programsPath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Valid only after sendFinished, since the files and the changed button are expected to be there
// while a send runs.
void TestMailSender::checkEnded() const
{
    QVERIFY(!QFile::exists(programsPath(QStringLiteral("mail"))));
    // The configuration is written to a private folder elsewhere, so no copy may lie here at any
    // time.
    QVERIFY(!QFile::exists(programsPath(QStringLiteral("msmtpConf.txt"))));
    QVERIFY(!QFile::exists(programsPath(QStringLiteral("output/album.pdf"))));
    QCOMPARE(m_button->text(), QStringLiteral("Enviar a un amigo"));
    QVERIFY(!m_button->isChecked());
    QVERIFY(!m_button->signalsBlocked());
    QVERIFY(!m_sender->isSending());
}

// Looks at a fresh Timing and not at the shared Gui::timing(), so a value changed by another test
// has no influence.
void TestMailSender::encoderWaitDefault()
{
    QCOMPARE(Gui::Timing().mailEncoderMs, 30000);
}

// A send stops at the first exit code 0 and after three runs at the latest. So 1, 75, 0 is sent on
// the third run, while a lone 1 gives up after the third. Another nonzero code and a crash are
// retried just like code 1.
void TestMailSender::clientRunsAndBoxes_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<int>("runs");
    QTest::addColumn<bool>("sent");
    QTest::newRow("succeeds at once") << QStringList{"0"} << 1 << true;
    QTest::newRow("fails once, then succeeds") << QStringList{"1", "0"} << 2 << true;
    QTest::newRow("fails twice, then succeeds") << QStringList{"1", "75", "0"} << 3 << true;
    QTest::newRow("always fails") << QStringList{"1"} << 3 << false;
    QTest::newRow("crashes once") << QStringList{"crash", "0"} << 2 << true;
    QTest::newRow("always crashes") << QStringList{"crash"} << 3 << false;
}

void TestMailSender::clientRunsAndBoxes()
{
    QFETCH(QStringList, codes);
    QFETCH(int, runs);
    QFETCH(bool, sent);
    writeClientStandIn(codes);
    QSignalSpy spy(m_sender.get(), &MailSender::sendFinished);
    capturedLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    QVERIFY(m_sender->send(fields(), QDir(m_programs->path())));
    // Held down and deaf while the client runs.
    QCOMPARE(m_button->text(), QStringLiteral("Enviando..."));
    QVERIFY(m_button->isChecked());
    QVERIFY(m_button->signalsBlocked());
    QVERIFY(m_sender->isSending());
    // A second send is refused while the first is under way, and it must leave no trace: the
    // checks below still expect one signal, one box and the row's number of runs.
    QVERIFY(!m_sender->send(fields(), QDir(m_programs->path())));
    // The result is kept and checked two lines further down, so that the previous message handler
    // is back before a failed wait leaves the test.
    const bool ended = waitForEnd(spy);
    qInstallMessageHandler(previous);
    QVERIFY(ended);
    QCOMPARE(spy.first().first().toBool(), sent);
    QCOMPARE(clientRuns(), runs);
    // clientRuns() counts what really started and runs() what the sender counted; the two have to
    // agree.
    QCOMPARE(m_sender->runs(), runs);

    QCOMPARE(m_window->messages.size(), 1);
    QCOMPARE(m_window->buttonSets, QList<QMessageBox::StandardButtons>{QMessageBox::Ok});
    if (sent) {
        QCOMPARE(m_window->icons, QStringList{":/images/ok.png"});
        QCOMPARE(m_window->messages.first().first, QStringLiteral("Álbum enviado"));
        QCOMPARE(m_window->messages.first().second,
                 QStringLiteral("Pelmora, ha finalizado de enviar su Álbum mediante correo electrónico.\n\n"
                                "Su amigo, ya puede disfrutar de su Álbum enviado y de la experiencia de Pelmora."));
    } else {
        QCOMPARE(m_window->icons, QStringList{":/images/warning.png"});
        QCOMPARE(m_window->messages.first().first, QStringLiteral("No se ha podido enviar"));
        // The expected text has a soft hyphen (U+00AD) inside its last word of the second
        // sentence. It is written as an escape because an editor shows nothing there, and the
        // comparison fails without it.
        QCOMPARE(m_window->messages.first().second,
                 QStringLiteral("Pelmora, no ha podido enviar su Álbum mediante correo electrónico.\n\n"
                                "Por favor, espere unos minutos y vuelva a realizar el enví\u00ado.\n\n"
                                "Para más información, vaya a nuestra página de contacto en print.example.invalid"));
    }
    checkEnded();

    // Every run: the same arguments, the configuration owner-only in a private folder, the
    // same message on its standard input, and the password on no command line and in no log.
    const QByteArray firstArguments = readProgramsFile(QStringLiteral("args-1.txt"));
    const QByteArrayList arguments = firstArguments.split('\n');
    // Six arguments, each followed by a newline, split into seven pieces, the last of them empty.
    QCOMPARE(arguments.size(), 7);
    QCOMPARE(arguments.at(0), QByteArray("-C"));
    const QString configPath = QString::fromUtf8(arguments.at(1));
    QCOMPARE(QFileInfo(configPath).fileName(), QStringLiteral("msmtpConf.txt"));
    QVERIFY(!configPath.startsWith(m_programs->path()));
    // The private folder itself has to be gone, not just the file in it.
    QVERIFY(!QFileInfo::exists(QFileInfo(configPath).path()));
    // The recipients are absent from the command line because msmtp's --read-recipients takes them
    // from the message headers. The closing "" is the empty seventh piece, not an argument.
    QCOMPARE(arguments.mid(2), (QByteArrayList{"-f", Sender, "--read-recipients", "--", ""}));
    // From run 2 on, equal arguments mean that a restart uses the same configuration path, and
    // equal input means that the message is fed again from its beginning.
    for (int run = 1; run <= runs; ++run) {
        QCOMPARE(readProgramsFile(QStringLiteral("args-%1.txt").arg(run)), firstArguments);
        // The script noted the mode while it ran; by now the file no longer exists.
        QCOMPARE(readProgramsFile(QStringLiteral("confmode-%1.txt").arg(run)), QByteArray("600\n"));
        QCOMPARE(readProgramsFile(QStringLiteral("stdin-%1.txt").arg(run)), readProgramsFile(QStringLiteral("stdin-1.txt")));
    }
    QVERIFY(readProgramsFile(QStringLiteral("stdin-1.txt")).startsWith("From: Ana<"));
    QVERIFY(!firstArguments.contains(Password));
    QVERIFY(!capturedLog.contains(QLatin1String(Password)));
}

void TestMailSender::messageCarriesThePdf()
{
    writeClientStandIn({QStringLiteral("0")});
    QSignalSpy spy(m_sender.get(), &MailSender::sendFinished);
    QVERIFY(m_sender->send(fields(), QDir(m_programs->path())));
    // The export is gone once encoded, before the client runs.
    QVERIFY(!QFile::exists(programsPath(QStringLiteral("output/album.pdf"))));
    QVERIFY(waitForEnd(spy));
    QVERIFY(spy.first().first().toBool());

    const QByteArray mail = readProgramsFile(QStringLiteral("stdin-1.txt"));
    QVERIFY(mail.startsWith("From: Ana<albums@print.example.invalid>\n"
                            "To: luis@example.invalid, eva@example.invalid\n"
                            "Subject: Ana te envia su album.\n"
                            "MIME-Version: 1.0\n"));
    const QByteArray body = MimeReader::split(mail).body;
    const QByteArrayList parts = MimeReader::parts(body, Gui::MailMessage::OuterBoundary);
    QCOMPARE(parts.size(), 2);
    // In MIME the boundary followed by two more dashes closes a multipart body; a reader could
    // otherwise take the attachment for cut off.
    QVERIFY(body.endsWith("\n--" + Gui::MailMessage::OuterBoundary + "--\n"));
    const MimeReader::Entity attachment = MimeReader::split(parts.at(1));
    QCOMPARE(attachment.headers, QByteArray("Content-Type: application/pdf ; name=\"Album.pdf\"\n"
                                            "Content-Transfer-Encoding: base64\n"
                                            "Content-Disposition: attachment\n"));
    // Without this, an export that produced nothing would match an empty attachment.
    QVERIFY(!m_pdf.isEmpty());
    QVERIFY(m_pdf.startsWith("%PDF"));
    // fromBase64() skips characters outside the alphabet, so the line breaks in the encoded text
    // don't disturb the comparison.
    QCOMPARE(QByteArray::fromBase64(attachment.body), m_pdf);
    // Internet mail allows 998 characters in a line besides its line end. Base64 written as one
    // long line would exceed that even for a small PDF.
    for (const QByteArray &line : mail.split('\n'))
        QVERIFY(line.size() <= 998);
}

void TestMailSender::failuresEndLikeAFailedSend_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("export failed") << "export";
    QTest::newRow("encoder does not start") << "encoder start";
    QTest::newRow("encoder times out") << "encoder timeout";
    QTest::newRow("encoder fails") << "encoder fails";
    QTest::newRow("mail client does not start") << "client start";
    QTest::newRow("no mail server set") << "no server";
    QTest::newRow("no sender set") << "no sender";
}

// Each row changes one thing between init() and send(). send() still returns true in all of them;
// the failure arrives through sendFinished(false) and a single box.
void TestMailSender::failuresEndLikeAFailedSend()
{
    QFETCH(QString, failure);
    // A working client is in place even for rows that should never reach it, so a run count of 0
    // shows that the send stopped earlier.
    writeClientStandIn({QStringLiteral("0")});
    if (failure == QLatin1String("export"))
        m_sender->setExporter([] { return QStringList(); });
    // The file exists and is executable, but its interpreter doesn't exist, so the system refuses
    // to start it.
    if (failure == QLatin1String("encoder start"))
        writeStandIn(QStringLiteral("base64"), "#!/nonexistent/interpreter\n");
    // exec puts sleep in the shell's own process, so killing that process leaves no child behind.
    // Its 20 seconds are far beyond the 300 ms limit.
    if (failure == QLatin1String("encoder timeout")) {
        Gui::timing().mailEncoderMs = 300;
        writeStandIn(QStringLiteral("base64"), "#!/bin/sh\nexec sleep 20\n");
    }
    // Some output followed by exit code 1: having output must not count as success.
    if (failure == QLatin1String("encoder fails"))
        writeStandIn(QStringLiteral("base64"), "#!/bin/sh\necho partial\nexit 1\n");
    if (failure == QLatin1String("client start"))
        writeStandIn(QStringLiteral("msmtp"), "#!/nonexistent/interpreter\n");
    // The sender was already built in init() with a host set, so this row works only because the
    // settings are read at the time of the send.
    if (failure == QLatin1String("no server"))
        setSmtp("HOST", "");
    if (failure == QLatin1String("no sender"))
        setSmtp("SENDER", "");

    // Connected before send(), so that an end signalled from inside the call is counted too.
    QSignalSpy spy(m_sender.get(), &MailSender::sendFinished);
    QVERIFY(m_sender->send(fields(), QDir(m_programs->path())));
    QVERIFY(waitForEnd(spy));
    QVERIFY(!spy.first().first().toBool());
    QCOMPARE(clientRuns(), 0);
    QCOMPARE(m_window->icons, QStringList{":/images/warning.png"});
    QCOMPARE(m_window->messages.size(), 1);
    QCOMPARE(m_window->messages.first().first, QStringLiteral("No se ha podido enviar"));
    checkEnded();
    // Nothing of the send is left in the programs' folder but the stand-ins.
    const QStringList left = QDir(m_programs->path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &name : left)
        QVERIFY2(name == QLatin1String("msmtp") || name == QLatin1String("base64"), qPrintable(name));
    // The failure box comes once, and nothing comes after it.
    QTest::qWait(50);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(m_window->messages.size(), 1);
}

// The client fails once and is restarted, so the object picked up after send() has to survive both
// runs.
void TestMailSender::clientIsDeletedLater()
{
    writeClientStandIn({QStringLiteral("1"), QStringLiteral("0")});
    QVERIFY(m_sender->send(fields(), QDir(m_programs->path())));
    // A QPointer turns null when its object is destroyed, so the test can ask about the process
    // without touching freed memory.
    const QPointer<QProcess> client = m_sender->clientProcess();
    QVERIFY(client);
    bool aliveAtEnd = false;
    // Sampled inside the signal, because later the event loop may already have destroyed the
    // process. Deleting a QProcess from within its own finished signal can crash, which is why its
    // deletion has to wait.
    connect(m_sender.get(), &MailSender::sendFinished, this, [&] { aliveAtEnd = !client.isNull(); });
    QSignalSpy spy(m_sender.get(), &MailSender::sendFinished);
    QVERIFY(waitForEnd(spy));
    // The send ended inside the client's finished signal: the object outlived it...
    QVERIFY(aliveAtEnd);
    QVERIFY(!m_sender->clientProcess());
    // ...and goes once the event loop has it back.
    QTRY_VERIFY_WITH_TIMEOUT(client.isNull(), 5000);
}

// Destroys the sender while its client is running. No event loop turn lies between the reset and
// the checks, so the destructor has to clean up by itself.
void TestMailSender::closingDuringASendLeavesNothing()
{
    // The long sleep keeps the client alive until the sender is destroyed, and exec keeps it in
    // the process that QProcess knows and can end.
    writeStandIn(QStringLiteral("msmtp"), "#!/bin/sh\necho run >> \"$(dirname \"$0\")/runs.txt\"\nexec sleep 30\n");
    QVERIFY(m_sender->send(fields(), QDir(m_programs->path())));
    // send() returning doesn't mean that the script has begun, so the test waits for its recorded
    // line.
    QTRY_COMPARE_WITH_TIMEOUT(clientRuns(), 1, 10000);
    const QPointer<QProcess> client = m_sender->clientProcess();
    const QString configFolder = QFileInfo(client->arguments().value(1)).path();
    QVERIFY(QFileInfo::exists(configFolder));
    // Shows that the file was there, so its absence afterwards is the work of the destructor.
    QVERIFY(QFile::exists(programsPath(QStringLiteral("mail"))));
    m_sender.reset();
    QVERIFY(client.isNull());
    QVERIFY(!QFileInfo::exists(configFolder));
    QVERIFY(!QFile::exists(programsPath(QStringLiteral("mail"))));
    QVERIFY(m_window->messages.isEmpty());
}

// Uses its own sender, button and album in place of those from init(). There is no setExporter()
// call, so the sender's default export runs.
void TestMailSender::realClientSendsToBothRecipients()
{
    if (Platform::toolPath(QStringLiteral("msmtp")).isEmpty() || Platform::toolPath(QStringLiteral("base64")).isEmpty())
        QSKIP("msmtp or base64 is not installed");
    SmtpPeer peer;
    peer.addUser(QStringLiteral("envios"), QString::fromLatin1(Password));
    peer.setTls();
    QVERIFY2(peer.start(), qPrintable(peer.errorText()));
    // The port is known only once the peer has started, so the environment is filled in after
    // start().
    setSmtp("HOST", "127.0.0.1:" + QByteArray::number(peer.port()));
    setSmtp("CA_FILE", peer.caFile().toUtf8());

    // An open album of two pages, the album's own export, the real encoder and mail client.
    PublishingTest::Album album(2);
    Platform::setProgramsDir(album.programs());
    QVERIFY(QDir::setCurrent(album.albumFolder()));
    QPushButton button(QStringLiteral("Enviar a un amigo"));
    button.setCheckable(true);
    MailSender sender(&album.window, &button);
    QSignalSpy spy(&sender, &MailSender::sendFinished);
    QVERIFY(sender.send(fields(), QDir(album.programs())));
    QVERIFY(QTest::qWaitFor([&] { return spy.count() == 1; }, 60000));
    // The log is read before the outcome is checked, so that its text can serve as the message of
    // a failure.
    QFile log(QDir(album.albumFolder()).filePath(QStringLiteral("log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray clientLog = log.readAll();
    QVERIFY2(spy.first().first().toBool(), clientLog.constData());
    QCOMPARE(sender.runs(), 1);
    QCOMPARE(album.window.messages.last().first, QStringLiteral("Álbum enviado"));
    QVERIFY(QDir(album.programs()).entryList(QDir::Files).isEmpty());
    QVERIFY(!QFile::exists(album.programs() + QStringLiteral("/output/album.pdf")));
    QCOMPARE(button.text(), QStringLiteral("Enviar a un amigo"));
    // The client's own log lies in the album's folder and holds no password.
    QVERIFY(!clientLog.contains(Password));

    QVERIFY(peer.waitForMessages(1));
    const QList<SmtpPeer::Message> messages = peer.messages();
    QCOMPARE(messages.size(), 1);
    const SmtpPeer::Message &message = messages.first();
    QVERIFY(message.tls);
    QCOMPARE(message.user, QStringLiteral("envios"));
    QCOMPARE(message.from, QString::fromLatin1(Sender));
    // The form has both addresses in one comma-separated field; the envelope has to list them as
    // two recipients.
    QCOMPARE(message.recipients, (QStringList{"luis@example.invalid", "eva@example.invalid"}));

    QByteArray data = message.data;
    // SMTP ends lines with CR LF, while the message is written with LF; converting lets MimeReader
    // read both alike.
    data.replace("\r\n", "\n");
    const QByteArrayList parts = MimeReader::parts(MimeReader::split(data).body, Gui::MailMessage::OuterBoundary);
    QCOMPARE(parts.size(), 2);
    const QString received = QDir(m_album->path()).filePath(QStringLiteral("received.pdf"));
    QFile pdf(received);
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    pdf.write(QByteArray::fromBase64(MimeReader::split(parts.at(1)).body));
    pdf.close();
    // The album's three sheets: the cover and two pages.
    QCOMPARE(PublishingTest::pdfPageCount(received), 3);
}

QTEST_MAIN(TestMailSender)
#include "tst_mailsender.moc"
