#include "ftpworker.h"

#include <QCoreApplication>
#include <QFile>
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

#include <cctype>
#include <cstring>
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
constexpr int WaitSliceMs = 200;

QString ftpText(const char *text)
{
    return QCoreApplication::translate("FtpClient", text);
}

CURL *handle(void *curl)
{
    return static_cast<CURL *>(curl);
}

// The device's own account of a failure, else `fallback`.
QString deviceError(const QIODevice *device, const QString &fallback)
{
    const QString own = device ? device->errorString() : QString();
    return own.isEmpty() ? fallback : own;
}

// The code of a line that ends an FTP reply ("550 text" or a bare "550"), else 0; the lines
// before it in a reply of several lines read "550-text".
int finalReplyCode(const QByteArray &line)
{
    if (line.size() < 3 || (line.size() > 3 && line.at(3) != ' '))
        return 0;
    for (int i = 0; i < 3; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(line.at(i))))
            return 0;
    }
    return line.left(3).toInt();
}

} // namespace

FtpWorker::FtpWorker(std::atomic<bool> *abortFlag) : m_abort(abortFlag)
{
}

FtpWorker::~FtpWorker()
{
    teardown();
}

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

    if (m_loggedIn && !curlConnectionAlive())
        lose(); // the server ended the session during the command
    m_running = false;
    // The command's end comes before the fall to Unconnected, so whatever a handler of
    // that state asks for is queued after the failure and is not dropped with it.
    emit commandDone(command.id, outcome.error, outcome.text, data);
    if (m_lostDuringCommand
        || (command.type == FtpCommand::ConnectToHost && outcome.error != FtpClient::NoError))
        emit stateReported(FtpClient::Unconnected);
    m_lostDuringCommand = false;
    watchIdle();
}

FtpWorker::Outcome FtpWorker::connectToHost(const FtpCommand &command)
{
    // A second connect replaces the session without passing through Unconnected.
    teardown();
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
            m_resolve = curl_slist_append(
                nullptr, QStringLiteral("%1:%2:%3").arg(command.host).arg(command.port).arg(reached).toUtf8().constData());
            break;
        }
        if (socket->error() == QAbstractSocket::ConnectionRefusedError)
            failure = {FtpClient::ConnectionRefused, ftpText("Connection refused to host %1").arg(command.host)};
        else if (socket->error() == QAbstractSocket::SocketTimeoutError)
            failure = {FtpClient::UnknownError, ftpText("Connection timed out to host %1").arg(command.host)};
        else
            failure = {FtpClient::UnknownError, ftpText("Connecting to host failed:\n%1").arg(socket->errorString())};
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
        while (code == 0 && m_probe->canReadLine()) {
            const QByteArray line = m_probe->readLine().trimmed();
            code = finalReplyCode(line);
            text = FtpListParser::decodeName(line.mid(4));
        }
        if (code != 0)
            break;
        if (!m_probe->waitForReadyRead(WaitSliceMs)) {
            if (m_probe->state() != QAbstractSocket::ConnectedState)
                break;
            waited += WaitSliceMs;
        }
    }
    if (code / 100 != 2) {
        const QString why = code != 0 ? text : m_probe->errorString();
        dropProbe(false);
        return {FtpClient::UnknownError, ftpText("Connecting to host failed:\n%1").arg(why)};
    }

    // From here on, anything the server sends or a close on this socket ends the session.
    connect(m_probe, &QTcpSocket::readyRead, this, &FtpWorker::lose);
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
    freeCurl(false);
    m_loggedIn = false;
    m_user = command.user.isEmpty() ? QStringLiteral("anonymous") : command.user;
    m_password = command.user.isEmpty() ? QStringLiteral("anonymous@") : command.password;
    m_tlsMode = command.tlsMode;
    m_caFile = command.caFile;

    m_curl = curl_easy_init();
    if (!m_curl)
        return {FtpClient::UnknownError, ftpText("Login failed:\n%1").arg(QStringLiteral("libcurl"))};
    // The entry folder, and FEAT to learn whether MLSD is there; "*" keeps a refusal harmless.
    prepare(urlFor(QString(), true));
    curl_easy_setopt(handle(m_curl), CURLOPT_NOBODY, 1L);
    curl_slist *quote = curl_slist_append(nullptr, "*FEAT");
    curl_easy_setopt(handle(m_curl), CURLOPT_QUOTE, quote);
    const int result = performNow();
    curl_easy_setopt(handle(m_curl), CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(quote);

    if (result != CURLE_OK) {
        const QString why = failureText(result);
        freeCurl(false);
        m_password.clear();
        if (!m_probe || m_probe->state() != QAbstractSocket::ConnectedState)
            lose();
        return {FtpClient::UnknownError, ftpText("Login failed:\n%1").arg(why)};
    }

    char *entry = nullptr;
    if (curl_easy_getinfo(handle(m_curl), CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry
        && entry[0] == '/')
        m_cwd = QDir::cleanPath(QString::fromUtf8(entry));
    else
        m_cwd = QStringLiteral("/");
    QStringList lines;
    for (const QByteArray &reply : std::as_const(m_replies))
        lines.append(QString::fromUtf8(reply));
    m_mlsd = FtpListParser::featOffersMlsd(lines);

    dropProbe(true);
    m_loggedIn = true;
    emit stateReported(FtpClient::LoggedIn);
    return {};
}

FtpWorker::Outcome FtpWorker::changeDir(const FtpCommand &command)
{
    if (!m_loggedIn)
        return {FtpClient::NotConnected, ftpText("Not connected")};
    const QString target = resolvePath(command.path);
    prepare(urlFor(target, true));
    curl_easy_setopt(handle(m_curl), CURLOPT_NOBODY, 1L);
    const int result = performNow();
    if (result != CURLE_OK)
        return {FtpClient::UnknownError, ftpText("Changing directory failed:\n%1").arg(failureText(result))};
    m_cwd = target;
    return {};
}

FtpWorker::Outcome FtpWorker::list(const FtpCommand &command)
{
    if (!m_loggedIn)
        return {FtpClient::NotConnected, ftpText("Not connected")};
    QByteArray listing;
    prepare(urlFor(resolvePath(command.path), true));
    if (m_mlsd)
        curl_easy_setopt(handle(m_curl), CURLOPT_CUSTOMREQUEST, "MLSD");
    m_sink = &listing;
    const int result = performNow();
    m_sink = nullptr;
    if (result != CURLE_OK)
        return {FtpClient::UnknownError, ftpText("Listing directory failed:\n%1").arg(failureText(result))};
    const QList<FtpUrlInfo> entries = FtpListParser::parse(listing, m_mlsd, QDateTime::currentDateTimeUtc());
    for (const FtpUrlInfo &entry : entries)
        emit entryListed(entry);
    return {};
}

FtpWorker::Outcome FtpWorker::put(const FtpCommand &command)
{
    if (!m_loggedIn)
        return {FtpClient::NotConnected, ftpText("Not connected")};
    qint64 total = -1;
    if (command.useData) {
        m_source = command.data;
        m_sourcePos = 0;
        total = m_source.size();
    } else {
        if (command.device && !command.device->isOpen())
            command.device->open(QIODevice::ReadOnly);
        if (!command.device || !command.device->isReadable()) {
            const QString why = deviceError(command.device, ftpText("The data source is not open for reading"));
            return {FtpClient::UnknownError, ftpText("Uploading file failed:\n%1").arg(why)};
        }
        m_device = command.device;
        if (!m_device->isSequential())
            total = m_device->size() - m_device->pos();
    }
    prepare(urlFor(resolvePath(command.path), false));
    curl_easy_setopt(handle(m_curl), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle(m_curl), CURLOPT_TRANSFERTEXT, command.ascii ? 1L : 0L);
    if (total >= 0)
        curl_easy_setopt(handle(m_curl), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(total));
    m_uploading = true;
    m_knownTotal = total > 0 ? total : 0;
    const int result = performNow();
    m_uploading = false;
    m_device = nullptr;
    m_source.clear();
    if (result != CURLE_OK) {
        const QString why = !m_deviceError.isEmpty() ? m_deviceError : failureText(result);
        return {FtpClient::UnknownError, ftpText("Uploading file failed:\n%1").arg(why)};
    }
    curl_off_t sent = 0;
    curl_easy_getinfo(handle(m_curl), CURLINFO_SIZE_UPLOAD_T, &sent);
    emit progressReported(sent, total > 0 ? total : sent);
    return {};
}

FtpWorker::Outcome FtpWorker::get(const FtpCommand &command, QByteArray *data)
{
    if (!m_loggedIn)
        return {FtpClient::NotConnected, ftpText("Not connected")};
    const QString url = urlFor(resolvePath(command.path), false);

    // SIZE first, so progress has a total; a server without SIZE still gets its RETR.
    qint64 total = 0;
    prepare(url);
    curl_easy_setopt(handle(m_curl), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(handle(m_curl), CURLOPT_TRANSFERTEXT, command.ascii ? 1L : 0L);
    if (performNow() == CURLE_OK) {
        curl_off_t length = -1;
        if (curl_easy_getinfo(handle(m_curl), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK
            && length > 0)
            total = length;
    }
    if (m_abort->load())
        return {FtpClient::UnknownError, ftpText("Downloading file failed:\n%1").arg(failureText(CURLE_ABORTED_BY_CALLBACK))};

    prepare(url);
    curl_easy_setopt(handle(m_curl), CURLOPT_TRANSFERTEXT, command.ascii ? 1L : 0L);
    if (command.device) {
        if (!command.device->isOpen())
            command.device->open(QIODevice::WriteOnly);
        if (!command.device->isWritable()) {
            const QString why = deviceError(command.device, ftpText("The target is not open for writing"));
            return {FtpClient::UnknownError, ftpText("Downloading file failed:\n%1").arg(why)};
        }
        m_device = command.device;
    } else {
        m_sink = data;
    }
    m_knownTotal = total;
    int result = performNow();
    if (result == CURLE_OK && m_device && !DeviceWrite::flushFile(m_device)) {
        m_deviceError = deviceError(m_device, ftpText("Writing the downloaded data failed"));
        result = CURLE_WRITE_ERROR;
    }
    m_device = nullptr;
    m_sink = nullptr;
    if (result != CURLE_OK) {
        const QString why = !m_deviceError.isEmpty() ? m_deviceError : failureText(result);
        return {FtpClient::UnknownError, ftpText("Downloading file failed:\n%1").arg(why)};
    }
    curl_off_t received = 0;
    curl_easy_getinfo(handle(m_curl), CURLINFO_SIZE_DOWNLOAD_T, &received);
    emit progressReported(received, total > 0 ? total : received);
    return {};
}

void FtpWorker::prepare(const QString &url)
{
    CURL *curl = handle(m_curl);
    curl_easy_reset(curl);
    m_replies.clear();
    m_errorBuffer[0] = '\0';
    m_deviceError.clear();
    m_lastDone = -1;
    m_knownTotal = 0;
    m_progressClock.start();

    curl_easy_setopt(curl, CURLOPT_URL, url.toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_USERNAME, m_user.toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, m_password.toUtf8().constData());
    // Never through a proxy, never verbose (verbose output would carry the password).
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ConnectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(ReplyTimeoutMs / 1000));
    // A transfer that stalls for two minutes is given up rather than hanging forever.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 120L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_errorBuffer);
    if (m_resolve)
        curl_easy_setopt(curl, CURLOPT_RESOLVE, m_resolve);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &FtpWorker::onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &FtpWorker::onWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &FtpWorker::onRead);
    curl_easy_setopt(curl, CURLOPT_READDATA, this);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &FtpWorker::onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    if (m_tlsMode == FtpClient::RequireTls) {
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        if (!m_caFile.isEmpty()) {
            // The deployment's authorities alone; the system's folder of them is left out.
            curl_easy_setopt(curl, CURLOPT_CAINFO, QFile::encodeName(m_caFile).constData());
            curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
        }
    }
}

int FtpWorker::performNow()
{
    if (m_abort->load())
        return CURLE_ABORTED_BY_CALLBACK;
    return curl_easy_perform(handle(m_curl));
}

size_t FtpWorker::onHeader(char *data, size_t size, size_t count, void *self)
{
    auto *worker = static_cast<FtpWorker *>(self);
    QByteArray line(data, static_cast<qsizetype>(size * count));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    worker->m_replies.append(line);
    return size * count;
}

size_t FtpWorker::onWrite(char *data, size_t size, size_t count, void *self)
{
    auto *worker = static_cast<FtpWorker *>(self);
    const qint64 length = static_cast<qint64>(size * count);
    if (worker->m_abort->load())
        return 0;
    if (worker->m_sink) {
        worker->m_sink->append(data, length);
        return size * count;
    }
    if (worker->m_device && !DeviceWrite::writeAll(worker->m_device, data, length)) {
        worker->m_deviceError = deviceError(worker->m_device, ftpText("Writing the downloaded data failed"));
        return 0;
    }
    return size * count;
}

size_t FtpWorker::onRead(char *data, size_t size, size_t count, void *self)
{
    auto *worker = static_cast<FtpWorker *>(self);
    const qint64 room = static_cast<qint64>(size * count);
    if (worker->m_abort->load())
        return CURL_READFUNC_ABORT;
    if (worker->m_device) {
        const qint64 n = worker->m_device->read(data, room);
        if (n < 0) {
            worker->m_deviceError = deviceError(worker->m_device, ftpText("Reading the data to send failed"));
            return CURL_READFUNC_ABORT;
        }
        return static_cast<size_t>(n);
    }
    const qint64 n = qMin(room, static_cast<qint64>(worker->m_source.size()) - worker->m_sourcePos);
    if (n <= 0)
        return 0;
    memcpy(data, worker->m_source.constData() + worker->m_sourcePos, static_cast<size_t>(n));
    worker->m_sourcePos += n;
    return static_cast<size_t>(n);
}

int FtpWorker::onProgress(void *self, qint64 dlTotal, qint64 dlNow, qint64 ulTotal, qint64 ulNow)
{
    auto *worker = static_cast<FtpWorker *>(self);
    if (worker->m_abort->load())
        return 1;
    const qint64 done = worker->m_uploading ? ulNow : dlNow;
    qint64 total = worker->m_uploading ? ulTotal : dlTotal;
    if (worker->m_knownTotal > 0)
        total = worker->m_knownTotal;
    // At most ten reports a second; the final one comes with the command's end.
    if (done > 0 && done != worker->m_lastDone && worker->m_progressClock.elapsed() >= 100) {
        worker->m_lastDone = done;
        worker->m_progressClock.restart();
        emit worker->progressReported(done, total);
    }
    return 0;
}

FtpWorker::Reply FtpWorker::lastReply() const
{
    for (auto it = m_replies.crbegin(); it != m_replies.crend(); ++it) {
        if (const int code = finalReplyCode(*it))
            return {code, FtpListParser::decodeName(it->mid(4)).trimmed()};
    }
    return {};
}

QString FtpWorker::failureText(int curlCode) const
{
    // The server's own words when it refused; libcurl's otherwise.
    const Reply reply = lastReply();
    if (reply.code >= 400 && !reply.text.isEmpty())
        return reply.text;
    if (m_errorBuffer[0])
        return QString::fromUtf8(m_errorBuffer);
    return QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(curlCode)));
}

QString FtpWorker::resolvePath(const QString &path) const
{
    if (path.isEmpty())
        return m_cwd;
    if (path.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(path);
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
    for (const QString &part : absolutePath.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        parts.append(QString::fromLatin1(QUrl::toPercentEncoding(part)));
    url += parts.join(QLatin1Char('/'));
    if (folder || parts.isEmpty())
        url += QLatin1Char('/');
    return url;
}

bool FtpWorker::curlConnectionAlive()
{
    if (!m_curl)
        return false;
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(handle(m_curl), CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK)
        return false;
    return socket != CURL_SOCKET_BAD;
}

void FtpWorker::watchIdle()
{
    unwatch();
    if (!m_loggedIn || !m_curl)
        return;
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(handle(m_curl), CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK
        || socket == CURL_SOCKET_BAD)
        return;
    m_watch = new QSocketNotifier(static_cast<qintptr>(socket), QSocketNotifier::Read, this);
    connect(m_watch, &QSocketNotifier::activated, this, &FtpWorker::checkIdleSocket);
}

void FtpWorker::unwatch()
{
    delete m_watch;
    m_watch = nullptr;
}

void FtpWorker::checkIdleSocket()
{
    if (!m_watch)
        return;
    const auto socket = static_cast<curl_socket_t>(m_watch->socket());
    char byte = 0;
#ifdef Q_OS_WIN
    const int n = ::recv(socket, &byte, 1, MSG_PEEK);
    if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK)
        return;
#else
    const ssize_t n = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
#endif
    // An idle session gets nothing unasked but a closing notice (421) or the close itself.
    lose();
}

void FtpWorker::lose()
{
    const bool wasUp = m_connected || m_loggedIn;
    unwatch();
    freeCurl(true);
    dropProbe(false);
    m_loggedIn = false;
    m_connected = false;
    if (!wasUp)
        return;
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
    m_probe = nullptr;
    probe->disconnect(this);
    if (sayQuit && probe->state() == QAbstractSocket::ConnectedState) {
        probe->write("QUIT\r\n");
        probe->waitForBytesWritten(1000);
    }
    probe->abort();
    probe->deleteLater();
}

void FtpWorker::freeCurl(bool quickQuit)
{
    if (!m_curl)
        return;
    // The cleanup says QUIT on a live connection; do not wait long for the answer.
    curl_easy_setopt(handle(m_curl), CURLOPT_SERVER_RESPONSE_TIMEOUT, quickQuit ? 1L : 5L);
    curl_easy_setopt(handle(m_curl), CURLOPT_XFERINFOFUNCTION, nullptr);
    curl_easy_setopt(handle(m_curl), CURLOPT_NOPROGRESS, 1L);
    curl_easy_cleanup(handle(m_curl));
    m_curl = nullptr;
}

void FtpWorker::teardown()
{
    unwatch();
    freeCurl(false);
    dropProbe(true);
    if (m_resolve) {
        curl_slist_free_all(m_resolve);
        m_resolve = nullptr;
    }
    m_connected = false;
    m_loggedIn = false;
    m_mlsd = false;
    m_cwd = QStringLiteral("/");
    m_password.clear();
}
