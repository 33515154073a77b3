/*
 * Keeps a script of answers in maps, writes it as http.json and has PeerProcess run http_peer.py
 * with that file and the path of requests.jsonl. A change made while the peer runs rewrites the
 * config at once; one made before waits for start(). Requests come back as one JSON object per
 * line, which requests() parses afresh on each call and waitForRequests() polls.
 */
#include "httppeer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A body file wins over inline bytes. Inline bytes go as base64 because a JSON string cannot carry
// arbitrary binary data. Headers, close and delay_ms are written only when set, so a plain answer
// is just a status and a body.
QJsonObject answerToJson(const HttpPeer::Answer &answer)
{
    QJsonObject object{{QStringLiteral("status"), answer.status}};
    if (!answer.bodyFile.isEmpty())
        object.insert(QStringLiteral("body_file"), answer.bodyFile);
    else
        object.insert(QStringLiteral("body_b64"), QString::fromLatin1(answer.body.toBase64()));
    QJsonObject headers;
    for (const auto &header : answer.headers)
        headers.insert(QString::fromLatin1(header.first), QString::fromLatin1(header.second));
    if (!headers.isEmpty())
        object.insert(QStringLiteral("headers"), headers);
    if (answer.close)
        object.insert(QStringLiteral("close"), true);
    if (answer.delayMs > 0)
        object.insert(QStringLiteral("delay_ms"), answer.delayMs);
    return object;
}

} // namespace

HttpPeer::Answer HttpPeer::Answer::text(const QByteArray &body, int status)
{
    Answer answer;
    answer.status = status;
    answer.body = body;
    return answer;
}

HttpPeer::Answer HttpPeer::Answer::file(const QString &path, int status)
{
    Answer answer;
    answer.status = status;
    answer.bodyFile = path;
    return answer;
}

HttpPeer::Answer HttpPeer::Answer::dropped()
{
    // The status keeps its default of 200 and is still written to the config; the close flag is
    // what marks the answer as a drop.
    Answer answer;
    answer.close = true;
    return answer;
}

QByteArray HttpPeer::Request::header(const QByteArray &name) const
{
    // Names are compared without regard to case, as HTTP defines them, and the first match wins. A
    // missing header and one with an empty value both come back empty.
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

HttpPeer::HttpPeer()
{
    // Set here so that the config has a 404 to name as its default even when setDefaultAnswer() is
    // not called.
    m_default = Answer::text("not found", 404);
}

void HttpPeer::setAnswers(const QString &path, const QList<Answer> &answers, const QString &method)
{
    // The method becomes part of the key: "post" with "/jobs" gives "POST /jobs", an empty method
    // just "/jobs". The two are separate entries, and setting the same key again replaces its
    // whole list of answers.
    const QString key = method.isEmpty() ? path : method.toUpper() + QLatin1Char(' ') + path;
    m_routes.insert(key, answers);
    // Before start() the map alone is enough, since start() writes the config itself.
    if (m_process.isRunning())
        writeConfig();
}

void HttpPeer::setAnswer(const QString &path, const Answer &answer, const QString &method)
{
    setAnswers(path, {answer}, method);
}

void HttpPeer::serveFolder(const QString &prefix, const QString &folder)
{
    m_folders.insert(prefix, folder);
    if (m_process.isRunning())
        writeConfig();
}

void HttpPeer::setDefaultAnswer(const Answer &answer)
{
    m_default = answer;
    m_hasDefault = true;
    if (m_process.isRunning())
        writeConfig();
}

bool HttpPeer::writeConfig() const
{
    QJsonObject routes;
    for (auto it = m_routes.cbegin(); it != m_routes.cend(); ++it) {
        QJsonArray answers;
        // The array keeps the order of the list, which is the order of the sequence.
        for (const Answer &answer : it.value())
            answers.append(answerToJson(answer));
        routes.insert(it.key(), answers);
    }
    QJsonObject folders;
    for (auto it = m_folders.cbegin(); it != m_folders.cend(); ++it)
        folders.insert(it.key(), it.value());
    const QJsonObject config{{QStringLiteral("routes"), routes},
                             {QStringLiteral("folders"), folders},
                             {QStringLiteral("default"), answerToJson(m_default)}};
    // Replaced whole, so the running peer never reads half a script.
    return !m_process.writeJson(QStringLiteral("http.json"), config).isEmpty();
}

bool HttpPeer::start()
{
    // Written first because the script gets the path of this file as an argument; without a config
    // no process is started.
    if (!writeConfig())
        return false;
    return m_process.start(QStringLiteral("http_peer.py"),
                           {m_process.workPath(QStringLiteral("http.json")),
                            m_process.workPath(QStringLiteral("requests.jsonl"))});
}

QString HttpPeer::hostAndPort() const
{
    return QStringLiteral("%1:%2").arg(host()).arg(port());
}

QList<HttpPeer::Request> HttpPeer::requests() const
{
    QList<Request> result;
    QFile file(m_process.workPath(QStringLiteral("requests.jsonl")));
    if (!file.open(QIODevice::ReadOnly))
        return result;
    // A final newline leaves an empty last piece, which parses to an empty object and is skipped
    // below like an unfinished line.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.isEmpty())
            continue; // a line still being written
        Request request;
        request.method = object.value(QStringLiteral("method")).toString();
        request.path = object.value(QStringLiteral("path")).toString();
        // Headers arrive as an array of [name, value] pairs, which keeps their order and repeated
        // names. A pair that is too short yields empty strings, as QJsonArray::at() returns an
        // undefined value out of range.
        for (const QJsonValue &pair : object.value(QStringLiteral("headers")).toArray()) {
            const QJsonArray nameValue = pair.toArray();
            request.headers.append({nameValue.at(0).toString().toLatin1(), nameValue.at(1).toString().toLatin1()});
        }
        request.body = QByteArray::fromBase64(object.value(QStringLiteral("body_b64")).toString().toLatin1());
        result.append(request);
    }
    return result;
}

bool HttpPeer::waitForRequests(int count, int timeoutMs) const
{
    // The count is of all requests in the file, not of those since this call, so a test that waits
    // twice must raise it.
    return PeerProcess::waitUntil([&] { return requests().size() >= count; }, timeoutMs);
}
