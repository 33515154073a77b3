#include "ftpworker.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileDevice>
#include <QDir>
#include <QHostAddress>
#include <QHostInfo>
#include <QIODevice>
#include <QNetworkProxy>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <curl/curl.h>

#include <utility>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <cerrno>
#include <sys/socket.h>
#include <sys/types.h>
#endif

#include "devicewrite.h"
#include "ftpclient.h"
#include "ftplistparser.h"

namespace {

constexpr int ConnectTimeoutMs = 30000;
constexpr int ReplyTimeoutMs = 60000;
// Longer waits are cut into slices of this length, so that the abort flag is looked at in between.
constexpr int WaitSliceMs = 200;
// How long the probe's QUIT waits for the server to close its side.
constexpr int QuitWaitMs = 5000;

QString ftpText(const char *text)
{
    return QCoreApplication::translate("FtpClient", text);
}

// The device's own account of a failure, else `fallback`.
QString deviceError(const QIODevice *device, const QString &fallback)
{
    const QString own = device ? device->errorString() : QString();
    return own.isEmpty() ? fallback : own;
}

// Transfers are driven from the worker's thread: only devices that read and write there
// without their owner's event loop are taken. A socket or process that has no bytes yet
// would end an upload early as if it were complete.
bool isTransferDevice(QIODevice *device)
{
    // A null device gives false as well, so callers test for null first where no device is allowed
    // or needs its own message.
    return qobject_cast<QFileDevice *>(device) || qobject_cast<QBuffer *>(device);
}

// A failed login that says the server is gone, not that it refused the account.
bool lostConnection(int curlCode, int replyCode)
{
    switch (curlCode) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return true;
    default:
        // With other codes only reply 421, the server's notice that it is closing the connection,
        // counts as a loss.
        return replyCode == 421;
    }
}

} // namespace

// The flag is borrowed and must outlive the worker. The wait loops here and the curl handle share
// it.
FtpWorker::FtpWorker(std::atomic<bool> *abortFlag) : m_abort(abortFlag), m_curl(abortFlag)
{
}

FtpWorker::~FtpWorker()
{
    teardown();
}

// Has to run in the worker's own thread, since it stops the event loop of whichever thread calls
// it.
void FtpWorker::shutdown()
{
    teardown();
    QThread::currentThread()->quit();
}

void FtpWorker::run(const FtpCommand &command)
{
    unwatch();
    m_running = true;
    m_lostDuringCommand = false;
    emit commandStarted(command.id);

    Outcome outcome;
    QByteArray data;
    switch (command.type) {
    case FtpCommand::ConnectToHost:
        outcome = connectToHost(command);
        break;
    case FtpCommand::Login:
        outcome = login(command);
        break;
    case FtpCommand::Close:
        if (m_connected || m_loggedIn) {
            emit stateReported(FtpClient::Closing);
            teardown();
            emit stateReported(FtpClient::Unconnected);
        }
        break;
    case FtpCommand::Cd:
        outcome = changeDir(command);
        break;
    case FtpCommand::List:
        outcome = list(command);
        break;
    case FtpCommand::Put:
        outcome = put(command);
        break;
    case FtpCommand::Get:
        outcome = get(command, &data);
        break;
    case FtpCommand::None:
        break;
    }

    // The server ended the session during the command; a failed command may also leave libcurl
    // holding a control connection the server has closed.
    if (m_loggedIn && (m_curl.activeSocket() < 0 || (outcome.error != FtpClient::NoError && controlClosed())))
        lose();
    m_running = false;
    // The command's end comes before the fall to Unconnected, so whatever a handler of
    // that state asks for is queued after the failure and is not dropped with it.
    const bool lost = m_lostDuringCommand
        || (command.type == FtpCommand::ConnectToHost && outcome.error != FtpClient::NoError);
    emit commandDone(command.id, outcome.error, outcome.text, data, lost);
    if (lost)
        emit stateReported(FtpClient::Unconnected);
    m_lostDuringCommand = false;
    watchIdle();
}

FtpWorker::Outcome FtpWorker::connectToHost(const FtpCommand &command)
{
    // A second connect replaces the session without passing through Unconnected.
    teardown();
    // Host and port are kept because urlFor() builds the address of each later transfer from them.
    m_host = command.host;
    m_port = command.port;

    emit stateReported(FtpClient::HostLookup);
    QList<QHostAddress> addresses;
    QHostAddress literal;
    if (literal.setAddress(command.host)) {
        addresses.append(literal);
    } else {
        const QHostInfo info = QHostInfo::fromName(command.host);
        if (info.error() == QHostInfo::NoError)
            addresses = info.addresses();
    }
    if (addresses.isEmpty())
        return {FtpClient::HostNotFound, ftpText("Host %1 not found").arg(command.host)};

    emit stateReported(FtpClient::Connecting);
    Outcome failure;
    // Addresses are tried in order and only the last failure is reported. Each may take up to 30
    // seconds, so three silent ones can take 90.
    for (const QHostAddress &address : std::as_const(addresses)) {
        auto *socket = new QTcpSocket(this);
        socket->setProxy(QNetworkProxy::NoProxy);
        socket->connectToHost(address, command.port);
        if (socket->waitForConnected(ConnectTimeoutMs)) {
            m_probe = socket;
            // libcurl's own connection goes to the address this one reached.
            const QString reached = address.protocol() == QAbstractSocket::IPv6Protocol
                ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                : address.toString();
            // IPv6 addresses come in brackets, ::1 as [::1], to keep their colons apart from the
            // separators around them.
            m_curl.pinAddress(command.host, command.port, reached);
            break;
        }
        if (socket->error() == QAbstractSocket::ConnectionRefusedError)
            failure = {FtpClient::ConnectionRefused, ftpText("Connection refused to host %1").arg(command.host)};
        else if (socket->error() == QAbstractSocket::SocketTimeoutError)
            failure = {FtpClient::UnknownError, ftpText("Connection timed out to host %1").arg(command.host)};
        else
            failure = {FtpClient::UnknownError, ftpText("Connecting to host failed:\n%1").arg(socket->errorString())};
        // Nothing is connected to this socket yet, so it can be deleted at once, unlike the probe
        // in dropProbe().
        socket->abort();
        delete socket;
    }
    if (!m_probe)
        return failure;

    // The greeting: one reply, possibly of several lines ("220-..." up to "220 ...").
    QString text;
    int code = 0;
    int waited = 0;
    while (!m_abort->load() && waited < ReplyTimeoutMs) {
        // "220-Welcome" gives code 0 and the loop reads on; "220 Ready" gives 220 and leaves
        // "Ready" as the text, since mid(4) skips the digits and the blank.
        while (code == 0 && m_probe->canReadLine()) {
            const QByteArray line = m_probe->readLine().trimmed();
            code = FtpCurlHandle::finalReplyCode(line);
            text = FtpListParser::decodeName(line.mid(4));
        }
        if (code != 0)
            break;
        if (!m_probe->waitForReadyRead(WaitSliceMs)) {
            if (m_probe->state() != QAbstractSocket::ConnectedState)
                break;
            // Only silent slices count, 300 of them (60000 / 200) at most; a server that keeps
            // sending is waited for longer.
            waited += WaitSliceMs;
        }
    }
    // 220 / 100 is 2 and passes; 421 gives 4 and fails, as does the 0 left by a timeout, an abort
    // or a closed connection.
    if (code / 100 != 2) {
        // Worked out before dropProbe(), which clears m_probe.
        const QString why = code != 0 ? text : m_probe->errorString();
        dropProbe(false);
        return {FtpClient::UnknownError, ftpText("Connecting to host failed:\n%1").arg(why)};
    }

    // From here on, anything the server sends or a close on this socket ends the session.
    connect(m_probe, &QTcpSocket::readyRead, this, &FtpWorker::lose);
    // These signals are connected only after the greeting was read; earlier, its own bytes would
    // have counted as a loss.
    connect(m_probe, &QTcpSocket::disconnected, this, &FtpWorker::lose);
    connect(m_probe, &QTcpSocket::errorOccurred, this, &FtpWorker::lose);
    m_connected = true;
    emit stateReported(FtpClient::Connected);
    return {};
}

FtpWorker::Outcome FtpWorker::login(const FtpCommand &command)
{
    if (!m_connected)
        return {FtpClient::NotConnected, ftpText("Not connected")};
    // Until this login succeeds, commands that need an account answer "Not connected", even if an
    // earlier login had worked.
    m_loggedIn = false;
    // libcurl logs in on a connection of its own: the probe goes first, so a server that allows
    // one connection per address does not answer "Too many connections". The session stays
    // Connected on this side until the login's outcome is known.
    dropProbe(true);
    if (!m_curl.open())
        return {FtpClient::UnknownError, ftpText("Login failed:\n%1").arg(QStringLiteral("libcurl"))};
    if (command.user.isEmpty())
        m_curl.setAccount(QStringLiteral("anonymous"), QStringLiteral("anonymous@"), command.tlsMode, command.caFile);
    else
        m_curl.setAccount(command.user, command.password, command.tlsMode, command.caFile);

    // The entry folder, and FEAT to learn whether MLSD is there; "*" keeps a refusal harmless.
    m_curl.prepare(urlFor(QString(), true));
    // Without a body libcurl logs in and enters the folder but fetches no listing.
    m_curl.setNoBody();
    curl_slist *quote = curl_slist_append(nullptr, "*FEAT");
    m_curl.setQuote(quote);
    const int result = m_curl.perform();
    // libcurl keeps only a pointer to the list, so the handle has to let go of it before it is
    // freed.
    m_curl.setQuote(nullptr);
    curl_slist_free_all(quote);

    if (result != CURLE_OK) {
        // The reason and the reply are read before close(), while the failed transfer's results
        // are still at hand.
        const QString why = m_curl.failureText(result);
        const int replyCode = m_curl.lastReply().code;
        m_curl.close(false);
        m_curl.forgetPassword();
        // A refused account leaves m_connected set, so another login can follow without a new
        // connect; a lost server ends the session.
        if (lostConnection(result, replyCode))
            lose();
        return {FtpClient::UnknownError, ftpText("Login failed:\n%1").arg(why)};
    }

    const QString entry = m_curl.entryPath();
    // "/home/pub/" becomes "/home/pub"; an empty or relative answer falls back to the root.
    m_cwd = entry.startsWith(QLatin1Char('/')) ? QDir::cleanPath(entry) : QStringLiteral("/");
    QStringList lines;
    // All stored replies are searched, not just those to FEAT. A line that opens with a reply code
    // can't match, because the feature name has to come first.
    for (const QByteArray &reply : m_curl.replies())
        lines.append(QString::fromUtf8(reply));
    m_mlsd = FtpListParser::featOffersMlsd(lines);

    m_loggedIn = true;
    emit stateReported(FtpClient::LoggedIn);
    return {};
}

FtpWorker::Outcome FtpWorker::changeDir(const FtpCommand &command)
{
    if (!m_loggedIn)
        return {FtpClient::NotConnected, ftpText("Not connected")};
    const QString target = resolvePath(command.path);
    // Entering the folder is the test that it exists. m_cwd changes only after success, so a
    // failed change leaves the old folder in force.
    m_curl.prepare(urlFor(target, true));
    m_curl.setNoBody();
    const int result = m_curl.perform();
    if (result != CURLE_OK)
        return {FtpClient::UnknownError, ftpText("Changing directory failed:\n%1").arg(m_curl.failureText(result))};
    m_cwd = target;
    return {};
}

FtpWorker::Outcome FtpWorker::list(const FtpCommand &command)
{
    if (!m_loggedIn)
        return {FtpClient::NotConnected, ftpText("Not connected")};
    QByteArray listing;
    m_curl.prepare(urlFor(resolvePath(command.path), true));
    // parse() below gets the same flag, because the two listing formats need different readers.
    if (m_mlsd)
        m_curl.setCustomRequest("MLSD");
    m_curl.setSink(&listing);
    const int result = m_curl.perform();
    // Entries are reported only once the whole listing has arrived; a broken transfer reports
    // none, even if some lines came through.
    if (result != CURLE_OK)
        return {FtpClient::UnknownError, ftpText("Listing directory failed:\n%1").arg(m_curl.failureText(result))};
    const QList<FtpUrlInfo> entries = FtpListParser::parse(listing, m_mlsd, QDateTime::currentDateTimeUtc());
    for (const FtpUrlInfo &entry : entries)
        emit entryListed(entry);
    return {};
}

FtpWorker::Outcome FtpWorker::put(const FtpCommand &command)
{
    if (!m_loggedIn)
        return {FtpClient::NotConnected, ftpText("Not connected")};
    QIODevice *device = command.device;
    if (!command.useData) {
        if (device && !isTransferDevice(device))
            return {FtpClient::UnknownError,
                    ftpText("Uploading file failed:\n%1").arg(ftpText("Only a file or a buffer can be sent"))};
        // A failed open shows up in the isReadable() test below. A device opened here is left open
        // for its owner.
        if (device && !device->isOpen())
            device->open(QIODevice::ReadOnly);
        if (!device || !device->isReadable()) {
            const QString why = deviceError(device, ftpText("The data source is not open for reading"));
            return {FtpClient::UnknownError, ftpText("Uploading file failed:\n%1").arg(why)};
        }
    }
    // Only what lies past the current position is sent: a file of 1000 bytes at position 200
    // counts 800. A sequential device can't tell its size, hence -1.
    const qint64 total = command.useData ? command.data.size()
        : device->isSequential()         ? -1
                                         : device->size() - device->pos();
    // prepare() resets the handle, so the settings for this transfer have to follow it.
    m_curl.prepare(urlFor(resolvePath(command.path), false));
    m_curl.setAscii(command.ascii);
    m_curl.setUpload(total);
    if (command.useData)
        m_curl.setSource(command.data);
    else
        m_curl.setDevice(device);
    const int result = m_curl.perform();
    if (result != CURLE_OK)
        return {FtpClient::UnknownError, ftpText("Uploading file failed:\n%1").arg(m_curl.failureText(result))};
    const qint64 sent = m_curl.bytesUploaded();
    // With an unknown total, 500 bytes sent are reported as 500 of 500, so the last report is a
    // finished one.
    emit progressReported(sent, total > 0 ? total : sent);
    return {};
}

FtpWorker::Outcome FtpWorker::get(const FtpCommand &command, QByteArray *data)
{
    if (!m_loggedIn)
        return {FtpClient::NotConnected, ftpText("Not connected")};
    QIODevice *device = command.device;
    if (device && !isTransferDevice(device))
        return {FtpClient::UnknownError,
                ftpText("Downloading file failed:\n%1").arg(ftpText("Only a file or a buffer can take the data"))};
    const QString url = urlFor(resolvePath(command.path), false);

    // SIZE first, so progress has a total; a server without SIZE still gets its RETR.
    qint64 total = 0;
    m_curl.prepare(url);
    m_curl.setNoBody();
    m_curl.setAscii(command.ascii);
    // A failure here is ignored and leaves the total at 0, as does an unknown length of -1.
    if (m_curl.perform() == CURLE_OK)
        total = qMax<qint64>(m_curl.contentLength(), 0);
    // As that failure is ignored, an abort during the size request has to be caught here, before
    // the target is opened: opening a file with WriteOnly empties it.
    if (m_abort->load())
        return {FtpClient::UnknownError,
                ftpText("Downloading file failed:\n%1").arg(m_curl.failureText(CURLE_ABORTED_BY_CALLBACK))};

    m_curl.prepare(url);
    m_curl.setAscii(command.ascii);
    if (device) {
        if (!device->isOpen())
            device->open(QIODevice::WriteOnly);
        if (!device->isWritable()) {
            const QString why = deviceError(device, ftpText("The target is not open for writing"));
            return {FtpClient::UnknownError, ftpText("Downloading file failed:\n%1").arg(why)};
        }
        m_curl.setDevice(device);
    } else {
        // run() hands these bytes out with commandDone, including those that arrived before a
        // failure.
        m_curl.setSink(data);
    }
    m_curl.setKnownTotal(total);
    int result = m_curl.perform();
    // Buffered bytes may fail to reach the disk only now, when it is full for example. Such a
    // failure is turned into a write error and takes the same way out as libcurl's own.
    if (result == CURLE_OK && device && !DeviceWrite::flushFile(device)) {
        m_curl.setDeviceError(deviceError(device, ftpText("Writing the downloaded data failed")));
        result = CURLE_WRITE_ERROR;
    }
    if (result != CURLE_OK)
        return {FtpClient::UnknownError, ftpText("Downloading file failed:\n%1").arg(m_curl.failureText(result))};
    const qint64 received = m_curl.bytesDownloaded();
    emit progressReported(received, total > 0 ? total : received);
    return {};
}

QString FtpWorker::resolvePath(const QString &path) const
{
    if (path.isEmpty())
        return m_cwd;
    if (path.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(path);
    // From "/pub", "sub" gives "/pub/sub" and ".." gives "/". The path is cleaned as text, so ".."
    // after a symbolic link leads to the parent as written, not to that of the link's target.
    return QDir::cleanPath(m_cwd + QLatin1Char('/') + path);
}

QString FtpWorker::urlFor(const QString &absolutePath, bool folder) const
{
    QString host = QString::fromLatin1(QUrl::toAce(m_host));
    if (host.isEmpty())
        host = m_host;
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    QString url = QStringLiteral("ftp://%1:%2/").arg(host).arg(m_port);
    if (absolutePath.isNull())
        return url; // the login folder
    // "%2F" makes the path start at the server's root rather than at the login folder.
    url += QLatin1String("%2F");
    QStringList parts;
    // Parts are encoded one by one, so slashes still separate them while a "#" or "?" in a name
    // can't cut the URL short: "/a b/c#1" becomes "%2Fa%20b/c%231".
    for (const QString &part : absolutePath.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        parts.append(QString::fromLatin1(QUrl::toPercentEncoding(part)));
    url += parts.join(QLatin1Char('/'));
    // The closing slash makes libcurl treat the last part as a folder to enter; without it that
    // part is a file name.
    if (folder || parts.isEmpty())
        url += QLatin1Char('/');
    return url;
}

void FtpWorker::watchIdle()
{
    unwatch();
    // Before the login the probe's own signals do this job.
    const qintptr socket = m_loggedIn ? m_curl.activeSocket() : -1;
    if (socket < 0)
        return;
    m_watch = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    connect(m_watch, &QSocketNotifier::activated, this, &FtpWorker::checkIdleSocket);
}

void FtpWorker::unwatch()
{
    delete m_watch;
    m_watch = nullptr;
}

FtpWorker::Waiting FtpWorker::peekControl(qintptr socket)
{
    const auto handle = static_cast<curl_socket_t>(socket);
    char byte = 0;
#ifdef Q_OS_WIN
    // The socket is non-blocking, as libcurl leaves it.
    const int n = ::recv(handle, &byte, 1, MSG_PEEK);
    if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK)
        return Waiting::Nothing;
#else
    const ssize_t n = ::recv(handle, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return Waiting::Nothing;
#endif
    return n > 0 ? Waiting::Data : Waiting::Closed;
}

bool FtpWorker::controlClosed() const
{
    const qintptr socket = m_curl.activeSocket();
    return socket >= 0 && peekControl(socket) == Waiting::Closed;
}

void FtpWorker::checkIdleSocket()
{
    if (!m_watch)
        return;
    if (peekControl(m_watch->socket()) == Waiting::Nothing)
        return;
    // An idle session gets nothing unasked but a closing notice (421) or the close itself.
    lose();
}

void FtpWorker::lose()
{
    // Taken before the flags are cleared, so a second call for the same loss cleans up but reports
    // nothing.
    const bool wasUp = m_connected || m_loggedIn;
    unwatch();
    m_curl.close(true);
    dropProbe(false);
    m_loggedIn = false;
    m_connected = false;
    if (!wasUp)
        return;
    // During a command the report waits until run() has sent commandDone; an idle session reports
    // at once.
    if (m_running)
        m_lostDuringCommand = true;
    else
        emit stateReported(FtpClient::Unconnected);
}

void FtpWorker::dropProbe(bool sayQuit)
{
    if (!m_probe)
        return;
    QTcpSocket *probe = m_probe;
    // The member is cleared and the signals are cut first, or the close that follows would come
    // back as a call to lose().
    m_probe = nullptr;
    probe->disconnect(this);
    if (sayQuit && probe->state() == QAbstractSocket::ConnectedState) {
        probe->write("QUIT\r\n");
        probe->waitForBytesWritten(1000);
        // The server frees the connection's place when it closes its side after the reply.
        const QDeadlineTimer deadline(QuitWaitMs);
        while (probe->state() == QAbstractSocket::ConnectedState && !deadline.hasExpired() && !m_abort->load()) {
            // Throws away the answer to QUIT; only the server's close matters here.
            probe->readAll();
            probe->waitForDisconnected(WaitSliceMs);
        }
    }
    probe->abort();
    // lose() may be running inside a signal of this very socket, so it can't be deleted on the
    // spot.
    probe->deleteLater();
}

// Reports no state, unlike lose(); its callers do so where it is needed. connectToHost() calls it
// before pinning the new address, so only the old pin is removed.
void FtpWorker::teardown()
{
    unwatch();
    m_curl.close(false);
    dropProbe(true);
    m_curl.unpinAddress();
    m_curl.forgetPassword();
    m_connected = false;
    m_loggedIn = false;
    // MLSD support and the current folder belong to the session that ends here; the next login
    // finds them out anew.
    m_mlsd = false;
    m_cwd = QStringLiteral("/");
}
