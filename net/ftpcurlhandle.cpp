/*
 * Runs FTP transfers, one at a time, on a libcurl easy handle. After open() and setAccount(), each
 * transfer calls prepare(), then the setters it needs, then the blocking perform(); the reply,
 * error text and byte counts are read afterwards, before the next prepare() or close(). The
 * setters must follow prepare(), which resets what they set. During perform() libcurl calls the
 * static callbacks with this object as their context: they collect server replies, move bytes
 * between the connection and a device or byte array, and watch the shared abort flag.
 */
#include "ftpcurlhandle.h"

#include <QCoreApplication>
#include <QFile>
#include <QIODevice>

#include <curl/curl.h>

#include <cctype>
#include <cstring>

#include "devicewrite.h"
#include "ftpclient.h"
#include "ftplistparser.h"

namespace {

constexpr long ConnectTimeoutMs = 30000;
constexpr long ReplyTimeoutSeconds = 60;

CURL *handle(void *curl)
{
    return static_cast<CURL *>(curl);
}

QString ftpText(const char *text)
{
    // Uses the client's translation context, so these texts are translated together with those of
    // FtpClient.
    return QCoreApplication::translate("FtpClient", text);
}

QString deviceErrorOr(const QIODevice *device, const QString &fallback)
{
    const QString own = device ? device->errorString() : QString();
    return own.isEmpty() ? fallback : own;
}

} // namespace

// Gives the code of a line that ends a server reply, else 0. "230 Logged in" and a bare "230" give
// 230; "230-Welcome" gives 0, because the hyphen announces more lines.
int FtpCurlHandle::finalReplyCode(const QByteArray &line)
{
    if (line.size() < 3 || (line.size() > 3 && line.at(3) != ' '))
        return 0;
    for (int i = 0; i < 3; ++i) {
        // The cast matters for bytes above 127: where char is signed they are negative, and
        // isdigit is undefined for those.
        if (!std::isdigit(static_cast<unsigned char>(line.at(i))))
            return 0;
    }
    return line.left(3).toInt();
}

FtpCurlHandle::FtpCurlHandle(std::atomic<bool> *abortFlag) : m_abort(abortFlag)
{
}

FtpCurlHandle::~FtpCurlHandle()
{
    // The handle goes first, because libcurl does not copy the address list and may refer to it
    // until the cleanup.
    close(false);
    unpinAddress();
}

bool FtpCurlHandle::open()
{
    close(false);
    m_curl = curl_easy_init();
    return m_curl != nullptr;
}

void FtpCurlHandle::close(bool quickQuit)
{
    if (!m_curl)
        return;
    // The cleanup says QUIT on a live connection; do not wait long for the answer.
    curl_easy_setopt(handle(m_curl), CURLOPT_SERVER_RESPONSE_TIMEOUT, quickQuit ? 1L : 5L);
    // The QUIT exchange can call back from inside the cleanup, and with the abort flag set
    // onProgress() would cut it short. onHeader() stays installed, so the members must still be
    // alive here.
    curl_easy_setopt(handle(m_curl), CURLOPT_XFERINFOFUNCTION, nullptr);
    curl_easy_setopt(handle(m_curl), CURLOPT_NOPROGRESS, 1L);
    curl_easy_cleanup(handle(m_curl));
    m_curl = nullptr;
}

// Makes libcurl use this address for the host and port instead of looking the name up; URL and
// certificate check keep the name. Call it between transfers: the old list is freed here, and the
// handle learns of the new one in prepare().
void FtpCurlHandle::pinAddress(const QString &host, quint16 port, const QString &address)
{
    unpinAddress();
    m_resolve = curl_slist_append(nullptr, QStringLiteral("%1:%2:%3").arg(host).arg(port).arg(address).toUtf8().constData());
}

void FtpCurlHandle::unpinAddress()
{
    if (m_resolve) {
        curl_slist_free_all(m_resolve);
        m_resolve = nullptr;
    }
}

void FtpCurlHandle::setAccount(const QString &user, const QString &password, int tlsMode, const QString &caFile)
{
    m_user = user;
    m_password = password;
    m_tlsMode = tlsMode;
    m_caFile = caFile;
}

void FtpCurlHandle::forgetPassword()
{
    // A later prepare() passes an empty password until setAccount() is called again.
    m_password.clear();
}

void FtpCurlHandle::prepare(const QString &url)
{
    CURL *curl = handle(m_curl);
    // The reset clears the options but keeps the live connection, so consecutive commands can
    // share one login.
    curl_easy_reset(curl);
    m_replies.clear();
    m_errorBuffer[0] = '\0';
    m_deviceError.clear();
    m_device = nullptr;
    m_source.clear();
    m_sourcePos = 0;
    m_sink = nullptr;
    m_uploading = false;
    // No byte count equals -1, so the first progress report is never taken for a repeat. A known
    // total of 0 means that libcurl's own figure is used.
    m_lastDone = -1;
    m_knownTotal = 0;
    m_progressClock.start();

    // The temporary byte array may die after this call, as libcurl copies string options; lists
    // and the error buffer it keeps by pointer.
    curl_easy_setopt(curl, CURLOPT_URL, url.toUtf8().constData());
    // A URL of any other scheme is refused.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_USERNAME, m_user.toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, m_password.toUtf8().constData());
    // Never through a proxy, never verbose (verbose output would carry the password).
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    // Without this, libcurl may use signals for name lookup timeouts, which is unsafe in a program
    // with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ConnectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, ReplyTimeoutSeconds);
    // A transfer that stalls for two minutes is given up rather than hanging forever.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 120L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_errorBuffer);
    if (m_resolve)
        curl_easy_setopt(curl, CURLOPT_RESOLVE, m_resolve);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &FtpCurlHandle::onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &FtpCurlHandle::onWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &FtpCurlHandle::onRead);
    curl_easy_setopt(curl, CURLOPT_READDATA, this);
    // Progress calls are off by default; onProgress() needs them, and through it an abort is
    // noticed even while no data flows.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &FtpCurlHandle::onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    if (m_tlsMode == FtpClient::RequireTls) {
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        // The value 2 demands that the certificate carries the server's name, not merely that it
        // is valid.
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        // This is a lower limit, so newer TLS versions are still accepted.
        curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        if (!m_caFile.isEmpty()) {
            // The deployment's authorities alone; the system's folder of them is left out.
            curl_easy_setopt(curl, CURLOPT_CAINFO, QFile::encodeName(m_caFile).constData());
            curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
        }
    }
}

void FtpCurlHandle::setNoBody()
{
    // For transfers that only send commands; otherwise libcurl would go on to fetch the file or
    // listing the URL names.
    curl_easy_setopt(handle(m_curl), CURLOPT_NOBODY, 1L);
}

void FtpCurlHandle::setQuote(curl_slist *commands)
{
    // The list is not copied: the caller must keep it until perform() returns, and free it
    // afterwards.
    curl_easy_setopt(handle(m_curl), CURLOPT_QUOTE, commands);
}

void FtpCurlHandle::setCustomRequest(const char *verb)
{
    curl_easy_setopt(handle(m_curl), CURLOPT_CUSTOMREQUEST, verb);
}

void FtpCurlHandle::setAscii(bool ascii)
{
    curl_easy_setopt(handle(m_curl), CURLOPT_TRANSFERTEXT, ascii ? 1L : 0L);
}

void FtpCurlHandle::setUpload(qint64 total)
{
    curl_easy_setopt(handle(m_curl), CURLOPT_UPLOAD, 1L);
    // A negative total means an unknown size and is left unset, while 0 is passed on as the true
    // size of an empty file.
    if (total >= 0)
        curl_easy_setopt(handle(m_curl), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(total));
    m_uploading = true;
    m_knownTotal = total > 0 ? total : 0;
}

void FtpCurlHandle::setSource(const QByteArray &data)
{
    m_source = data;
    m_sourcePos = 0;
}

void FtpCurlHandle::setDevice(QIODevice *device)
{
    // The device is borrowed until perform() ends. It takes precedence over the source when
    // sending, but a sink takes precedence over it when receiving.
    m_device = device;
}

void FtpCurlHandle::setSink(QByteArray *sink)
{
    m_sink = sink;
}

int FtpCurlHandle::perform()
{
    // An abort raised between two transfers gives the same result as one raised during a transfer,
    // without touching the network.
    if (m_abort->load())
        return CURLE_ABORTED_BY_CALLBACK;
    const int result = curl_easy_perform(handle(m_curl));
    m_uploading = false;
    // The borrowed pointers are dropped so that no later callback can reach an object its owner
    // has since deleted. Replies and error texts stay for the caller to read.
    m_device = nullptr;
    m_sink = nullptr;
    m_source.clear();
    return result;
}

FtpCurlHandle::Reply FtpCurlHandle::lastReply() const
{
    // Searches from the newest line back to one that ends a reply. After "550-Sorry" and "550 No
    // such file" it returns 550 with "No such file"; without such a line the result is empty.
    for (auto it = m_replies.crbegin(); it != m_replies.crend(); ++it) {
        if (const int code = finalReplyCode(*it))
            return {code, FtpListParser::decodeName(it->mid(4)).trimmed()};
    }
    return {};
}

// Goes from the most specific cause to the most general. A device error comes first, since libcurl
// knows only that a callback failed; then a server refusal such as 550, while a last reply such as
// 226 is passed over as no failure; then libcurl's detailed message, and last its standard text
// for the code.
QString FtpCurlHandle::failureText(int curlCode) const
{
    if (!m_deviceError.isEmpty())
        return m_deviceError;
    const Reply reply = lastReply();
    if (reply.code >= 400 && !reply.text.isEmpty())
        return reply.text;
    if (m_errorBuffer[0])
        return QString::fromUtf8(m_errorBuffer);
    return QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(curlCode)));
}

qint64 FtpCurlHandle::bytesUploaded() const
{
    curl_off_t sent = 0;
    curl_easy_getinfo(handle(m_curl), CURLINFO_SIZE_UPLOAD_T, &sent);
    return sent;
}

qint64 FtpCurlHandle::bytesDownloaded() const
{
    curl_off_t received = 0;
    curl_easy_getinfo(handle(m_curl), CURLINFO_SIZE_DOWNLOAD_T, &received);
    return received;
}

qint64 FtpCurlHandle::contentLength() const
{
    // libcurl itself reports -1 for an unknown size, so callers have one value to test for.
    curl_off_t length = -1;
    if (curl_easy_getinfo(handle(m_curl), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
        return -1;
    return length;
}

QString FtpCurlHandle::entryPath() const
{
    char *entry = nullptr;
    if (curl_easy_getinfo(handle(m_curl), CURLINFO_FTP_ENTRY_PATH, &entry) != CURLE_OK || !entry)
        return {};
    // The text belongs to the handle, so it is copied before a later transfer or close() can
    // invalidate it.
    return QString::fromUtf8(entry);
}

qintptr FtpCurlHandle::activeSocket() const
{
    if (!m_curl)
        return -1;
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(handle(m_curl), CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK || socket == CURL_SOCKET_BAD)
        return -1;
    return static_cast<qintptr>(socket);
}

size_t FtpCurlHandle::onHeader(char *data, size_t size, size_t count, void *self)
{
    auto *curl = static_cast<FtpCurlHandle *>(self);
    QByteArray line(data, static_cast<qsizetype>(size * count));
    // The line ending must go: in "226\r\n" the fourth character would be a carriage return, and
    // finalReplyCode() would reject the line.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    curl->m_replies.append(line);
    return size * count;
}

size_t FtpCurlHandle::onWrite(char *data, size_t size, size_t count, void *self)
{
    auto *curl = static_cast<FtpCurlHandle *>(self);
    const qint64 length = static_cast<qint64>(size * count);
    // Taking fewer bytes than offered makes libcurl end the transfer with a write error.
    if (curl->m_abort->load())
        return 0;
    if (curl->m_sink) {
        curl->m_sink->append(data, length);
        return size * count;
    }
    // With neither sink nor device the bytes are discarded but reported as taken, so the transfer
    // goes on.
    if (curl->m_device && !DeviceWrite::writeAll(curl->m_device, data, length)) {
        curl->m_deviceError = deviceErrorOr(curl->m_device, ftpText("Writing the downloaded data failed"));
        return 0;
    }
    return size * count;
}

size_t FtpCurlHandle::onRead(char *data, size_t size, size_t count, void *self)
{
    auto *curl = static_cast<FtpCurlHandle *>(self);
    const qint64 room = static_cast<qint64>(size * count);
    // Returning 0 here would mean the end of the data, and the server could keep a truncated file
    // as complete.
    if (curl->m_abort->load())
        return CURL_READFUNC_ABORT;
    if (curl->m_device) {
        const qint64 n = curl->m_device->read(data, room);
        if (n < 0) {
            curl->m_deviceError = deviceErrorOr(curl->m_device, ftpText("Reading the data to send failed"));
            return CURL_READFUNC_ABORT;
        }
        return static_cast<size_t>(n);
    }
    // With 10 bytes of source and room for 4, successive calls copy 4, 4 and 2 bytes; the next
    // returns 0, which ends the upload.
    const qint64 n = qMin(room, static_cast<qint64>(curl->m_source.size()) - curl->m_sourcePos);
    if (n <= 0)
        return 0;
    memcpy(data, curl->m_source.constData() + curl->m_sourcePos, static_cast<size_t>(n));
    curl->m_sourcePos += n;
    return static_cast<size_t>(n);
}

int FtpCurlHandle::onProgress(void *self, qint64 dlTotal, qint64 dlNow, qint64 ulTotal, qint64 ulNow)
{
    auto *curl = static_cast<FtpCurlHandle *>(self);
    // A nonzero result makes perform() return CURLE_ABORTED_BY_CALLBACK.
    if (curl->m_abort->load())
        return 1;
    const qint64 done = curl->m_uploading ? ulNow : dlNow;
    qint64 total = curl->m_uploading ? ulTotal : dlTotal;
    // The size given to setUpload() wins over libcurl's figure, which is 0 while it does not know
    // the total.
    if (curl->m_knownTotal > 0)
        total = curl->m_knownTotal;
    // At most ten reports a second; the final one comes with the command's end.
    if (done > 0 && done != curl->m_lastDone && curl->m_progressClock.elapsed() >= 100) {
        curl->m_lastDone = done;
        curl->m_progressClock.restart();
        // Runs inside perform(), on the thread that called it, so a slow receiver holds up the
        // transfer.
        if (curl->m_progress)
            curl->m_progress(done, total);
    }
    return 0;
}
