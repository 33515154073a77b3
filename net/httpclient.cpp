/*
 * Queues HTTP requests and carries them out singly through QNetworkAccessManager. Each public
 * request call packs its arguments into a Request and hands it to enqueue; startNext later takes
 * it from the queue on the event loop, builds the network request and connects the reply. Body
 * bytes flow through onReadyRead into the target device or m_body, and onReplyFinished sorts the
 * outcome into success or an Error. Normal ends, failures and aborts all pass through
 * finishCurrent, which frees the Request, emits the closing signals and schedules the next one. At
 * most one of m_current and its m_reply is active at a time.
 */
#include "httpclient.h"

#include <QIODevice>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QUrl>

#include <atomic>

#include "devicewrite.h"

namespace {

// Codes QNetworkReply derives from an HTTP status; a reply that carries one is no failure.
// Besides the content and server ranges, 400 and 418 come as an invalid operation and 407
// as a proxy refusal.
bool isStatusError(QNetworkReply::NetworkError code)
{
    // These two lie outside the numeric ranges tested below, so they are named one by one.
    if (code == QNetworkReply::ProtocolInvalidOperationError
        || code == QNetworkReply::ProxyAuthenticationRequiredError)
        return true;
    const int value = static_cast<int>(code);
    // A 404 arrives as ContentNotFoundError (203) and a 500 as InternalServerError (401), so both
    // match; a refused connection (1) does not.
    return (value >= 201 && value <= 299) || (value >= 401 && value <= 499);
}

QString hostForUrl(const QString &host)
{
    // An IPv6 literal needs brackets, or its colons would run into the port: "::1" becomes
    // "[::1]".
    return host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
}

} // namespace

int HttpClient::nextId()
{
    // The counter is shared by all clients in the process, so ids do not repeat between them. The
    // first is 1, which leaves 0 free for currentId to mean "nothing running".
    static std::atomic<int> counter{0};
    return ++counter;
}

HttpClient::HttpClient(QObject *parent) : QObject(parent)
{
    m_manager = new QNetworkAccessManager(this);
    m_manager->setProxy(QNetworkProxy::NoProxy);
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    qRegisterMetaType<HttpResponseHeader>();
    m_errorString = tr("Unknown error");
}

HttpClient::HttpClient(const QString &host, quint16 port, QObject *parent) : HttpClient(parent)
{
    m_host = host;
    m_port = port;
    m_hostSet = true;
}

HttpClient::~HttpClient()
{
    // Disconnecting comes first because abort makes the reply emit finished, which would otherwise
    // call onReplyFinished on an object being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    delete m_current;
    qDeleteAll(m_pending);
}

// The host changes only when this request's turn comes, so requests queued before it still go to
// the previous host.
int HttpClient::setHost(const QString &host, quint16 port)
{
    auto *request = new Request;
    request->kind = Request::SetHost;
    request->host = host;
    request->port = port;
    return enqueue(request);
}

int HttpClient::get(const QString &path, QIODevice *to)
{
    auto *request = new Request;
    request->kind = Request::Get;
    request->path = path;
    request->target = to;
    // The QPointer turns null when the device is deleted. The flag remembers that a target was
    // given, so a vanished one is an error and the body does not slip into m_body.
    request->hasTarget = to != nullptr;
    return enqueue(request);
}

int HttpClient::post(const QString &path, QIODevice *data, QIODevice *to)
{
    auto *request = new Request;
    request->kind = Request::Post;
    request->path = path;
    request->source = data;
    // Set even for a null device, which startNext then sends as an empty body.
    request->hasSourceDevice = true;
    request->target = to;
    request->hasTarget = to != nullptr;
    return enqueue(request);
}

int HttpClient::post(const QString &path, const QByteArray &data, QIODevice *to)
{
    auto *request = new Request;
    request->kind = Request::Post;
    request->path = path;
    request->sourceBytes = data;
    request->target = to;
    request->hasTarget = to != nullptr;
    return enqueue(request);
}

void HttpClient::setRequestHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &header : m_headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    m_headers.append({name, value});
}

void HttpClient::setTransferTimeout(int msecs)
{
    // Read when a request is built, so a new value also reaches requests already queued, unlike
    // headers, which enqueue copies.
    m_transferTimeout = msecs;
}

void HttpClient::abort()
{
    // The dropped requests get no requestFinished; only the running one is reported.
    qDeleteAll(m_pending);
    m_pending.clear();
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        // Cleared before finishCurrent emits, so a slot that calls abort again finds no reply to
        // end twice.
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        finishCurrent(Aborted, tr("Request aborted"));
    }
}

QByteArray HttpClient::readAll()
{
    QByteArray data;
    // The swap empties m_body, so a second call returns nothing. An unread body is lost once the
    // next request starts, a setHost included.
    data.swap(m_body);
    return data;
}

int HttpClient::enqueue(Request *request)
{
    request->id = nextId();
    // A copy taken now, so later setRequestHeader calls do not alter this request.
    request->headers = m_headers;
    m_pending.append(request);
    scheduleNext();
    return request->id;
}

void HttpClient::scheduleNext()
{
    // Requests start from the event loop, so no signal comes inside the call that asked.
    if (m_scheduled || m_current || m_pending.isEmpty())
        return;
    // Keeps one queued startNext at a time, however many requests are added before the event loop
    // runs.
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &HttpClient::startNext, Qt::QueuedConnection);
}

void HttpClient::startNext()
{
    m_scheduled = false;
    // abort may have emptied the queue while this call was waiting in the event loop.
    if (m_current || m_pending.isEmpty())
        return;
    m_current = m_pending.takeFirst();
    m_response = HttpResponseHeader();
    m_body.clear();
    m_targetFailed = false;
    m_targetError.clear();
    emit requestStarted(m_current->id);

    if (m_current->kind == Request::SetHost) {
        m_host = m_current->host;
        m_port = m_current->port;
        m_hostSet = true;
        finishCurrent(NoError, QString());
        return;
    }

    const QNetworkRequest request = buildRequest(*m_current);
    // A plain path asked for before any host is set ends here, since its address has no host.
    if (!request.url().isValid() || request.url().host().isEmpty()) {
        finishCurrent(UnknownError, tr("Invalid address %1").arg(m_current->path));
        return;
    }
    if (m_current->hasTarget && m_current->target && !m_current->target->isOpen())
        m_current->target->open(QIODevice::WriteOnly);
    if (m_current->hasTarget && (!m_current->target || !m_current->target->isWritable())) {
        finishCurrent(DeviceError, tr("The target of the reply is not open for writing"));
        return;
    }

    if (m_current->kind == Request::Get) {
        m_reply = m_manager->get(request);
    } else if (m_current->hasSourceDevice) {
        QIODevice *source = m_current->source;
        // An open device is not opened again, so reading starts at its current position.
        const bool readable = source && (source->isOpen() || source->open(QIODevice::ReadOnly)) && source->isReadable();
        if (!readable) {
            // As QHttp did: a source that cannot be read goes as an empty body, so a missing
            // log still reaches the log endpoint.
            m_reply = m_manager->post(request, QByteArray());
        } else {
            // Only the part still to be read counts: a 1000-byte file at position 200 announces
            // 800. A sequential device has no known size, so it gets no length here.
            QNetworkRequest withLength = request;
            if (!source->isSequential())
                withLength.setHeader(QNetworkRequest::ContentLengthHeader, source->size() - source->pos());
            m_reply = m_manager->post(withLength, source);
        }
    } else {
        m_reply = m_manager->post(request, m_current->sourceBytes);
    }
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpClient::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &HttpClient::onReplyFinished);
    // Qt passes -1 for an unknown total; listeners get 0 instead.
    connect(m_reply, &QNetworkReply::downloadProgress, this,
            [this](qint64 done, qint64 total) { emit dataReadProgress(done, qMax<qint64>(total, 0)); });
    connect(m_reply, &QNetworkReply::uploadProgress, this,
            [this](qint64 done, qint64 total) { emit dataSendProgress(done, qMax<qint64>(total, 0)); });
}

QNetworkRequest HttpClient::buildRequest(const Request &request) const
{
    QUrl url;
    const QUrl given(request.path, QUrl::TolerantMode);
    const QString scheme = given.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (m_hostSet) {
            // As with the old client: the connection goes to the host set, the address names
            // only the resource.
            url = QUrl(QStringLiteral("http://%1:%2").arg(hostForUrl(m_host)).arg(m_port));
            url.setPath(given.path(QUrl::FullyEncoded), QUrl::TolerantMode);
            if (given.hasQuery())
                url.setQuery(given.query(QUrl::FullyEncoded), QUrl::TolerantMode);
        } else {
            url = given;
        }
    } else {
        // The path is plain text: names from file lists may hold blanks, "#" or "%", and each
        // must reach the server as the character it is. Only a "?" starts a query.
        QString path = request.path;
        QString query;
        // Only the first mark splits: "/a?b=1?c" gives path "/a" and query "b=1?c".
        const qsizetype mark = path.indexOf(QLatin1Char('?'));
        if (mark >= 0) {
            query = path.mid(mark + 1);
            path.truncate(mark);
        }
        if (!path.startsWith(QLatin1Char('/')))
            path.prepend(QLatin1Char('/'));
        url = QUrl(QStringLiteral("http://%1:%2").arg(hostForUrl(m_host)).arg(m_port));
        // DecodedMode takes "%" literally, so "/100%.jpg" is sent as "/100%25.jpg" and "#" does
        // not begin a fragment.
        url.setPath(path, QUrl::DecodedMode);
        if (mark >= 0)
            url.setQuery(query, QUrl::TolerantMode);
    }

    QNetworkRequest networkRequest(url);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    networkRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (m_transferTimeout > 0)
        networkRequest.setTransferTimeout(m_transferTimeout);
    bool hasContentType = false;
    for (const auto &header : request.headers) {
        networkRequest.setRawHeader(header.first, header.second);
        if (header.first.compare("Content-Type", Qt::CaseInsensitive) == 0)
            hasContentType = true;
    }
    // A Content-Type from the caller, in any letter case, takes precedence over this default.
    if (request.kind == Request::Post && !hasContentType)
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    return networkRequest;
}

void HttpClient::onReadyRead()
{
    if (!m_reply || !m_current)
        return;
    const QByteArray data = m_reply->readAll();
    if (!m_current->hasTarget) {
        m_body.append(data);
        return;
    }
    QIODevice *target = m_current->target;
    // Once a write has failed, later bytes are still read from the reply but dropped.
    if (!m_targetFailed && !(target && DeviceWrite::writeAll(target, data.constData(), data.size()))) {
        m_targetFailed = true;
        m_targetError = target ? target->errorString() : tr("The target of the reply is gone");
        // abort emits finished, so onReplyFinished can run and delete m_current within this call.
        // The failure must be recorded before it, and nothing after it may use the request.
        m_reply->abort();
    }
}

void HttpClient::onReplyFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // Collects bytes not yet announced. It also marks a deleted target as failed even when no
    // bytes are left, so the flush below gets a live device.
    onReadyRead();
    if (!m_targetFailed && m_current && m_current->hasTarget && !DeviceWrite::flushFile(m_current->target)) {
        m_targetFailed = true;
        m_targetError = m_current->target->errorString();
    }
    // Cleared before any signal, so a slot calling abort drops only the queue while this request
    // finishes normally. The local pointer stays usable because deleteLater waits for the event
    // loop.
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    m_response = HttpResponseHeader(status.isValid() ? status.toInt() : 0,
                                    reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
                                    reply->rawHeaderPairs());

    // Tested before the reply's own code, which after the abort in onReadyRead says "canceled" and
    // would be reported as Timeout.
    if (m_targetFailed) {
        finishCurrent(DeviceError, tr("Writing the reply failed: %1").arg(m_targetError));
        return;
    }
    const QNetworkReply::NetworkError code = reply->error();
    // An HTTP error code counts as a finished request only when a status really came.
    if (code == QNetworkReply::NoError || (m_response.isValid() && isStatusError(code))) {
        emit responseReady(m_current->id, m_response.statusCode());
        if (m_current && !m_current->hasTarget)
            emit readyRead(m_response);
        finishCurrent(NoError, QString());
        return;
    }
    Error error = UnknownError;
    switch (code) {
    case QNetworkReply::HostNotFoundError:
        error = HostNotFound;
        break;
    case QNetworkReply::ConnectionRefusedError:
        error = ConnectionRefused;
        break;
    case QNetworkReply::RemoteHostClosedError:
        error = UnexpectedClose;
        break;
    // A transfer timeout reaches here as a cancellation. The client's own aborts do not: they are
    // disconnected first or handled above as DeviceError.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        error = Timeout;
        break;
    default:
        break;
    }
    finishCurrent(error, reply->errorString());
}

void HttpClient::finishCurrent(Error error, const QString &text)
{
    Request *request = m_current;
    // Cleared before the signals, so slots see no running request and may queue new ones.
    m_current = nullptr;
    if (!request)
        return;
    const int id = request->id;
    delete request;
    m_error = error;
    m_errorString = error == NoError ? tr("Unknown error") : text;
    if (error != NoError) {
        // As with the old client, a failure drops the requests queued behind it.
        qDeleteAll(m_pending);
        m_pending.clear();
    }
    // With requests 1, 2 and 3 queued and 2 failing, listeners get requestFinished(1, false),
    // requestFinished(2, true) and done(true); 3 is dropped silently.
    emit requestFinished(id, error != NoError);
    // A slot of requestFinished may have queued more work, in which case done waits for that.
    if (m_pending.isEmpty() && !m_current)
        emit done(error != NoError);
    scheduleNext();
}
