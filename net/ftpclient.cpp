#include "ftpclient.h"

#include <QMetaObject>
#include <QThread>

#include <curl/curl.h>

#include <mutex>

#include "ftpworker.h"

// Reordering the values in just one of the two enums stops the build here, instead of making
// currentCommand() report the wrong command.
static_assert(int(FtpCommand::None) == int(FtpClient::None) && int(FtpCommand::ConnectToHost) == int(FtpClient::ConnectToHost)
                  && int(FtpCommand::Login) == int(FtpClient::Login) && int(FtpCommand::Close) == int(FtpClient::Close)
                  && int(FtpCommand::List) == int(FtpClient::List) && int(FtpCommand::Cd) == int(FtpClient::Cd)
                  && int(FtpCommand::Get) == int(FtpClient::Get) && int(FtpCommand::Put) == int(FtpClient::Put),
              "a queued command's type is read back as the client's Command");

namespace {

void initCurlOnce()
{
    // Clients may be created on several threads at once; the others wait here until the first has
    // finished the global setup.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

int FtpClient::nextId()
{
    static std::atomic<int> counter{0};
    // The first id is 1, since isBusy() takes id 0 to mean that no command is running.
    return ++counter;
}

FtpClient::FtpClient(QObject *parent) : QObject(parent)
{
    initCurlOnce();
    qRegisterMetaType<FtpUrlInfo>();
    m_errorString = tr("Unknown error");

    // Neither thread nor worker gets a parent: moveToThread() refuses an object that has one, and
    // the destructor deletes both itself.
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("FtpClient"));
    // The worker keeps using this client's flag, so the client must outlive it; the destructor
    // ensures that by waiting for the thread.
    m_worker = new FtpWorker(&m_abort);
    m_worker->moveToThread(m_thread);
    connect(m_worker, &FtpWorker::commandStarted, this, &FtpClient::onStarted, Qt::QueuedConnection);
    connect(m_worker, &FtpWorker::stateReported, this, &FtpClient::onState, Qt::QueuedConnection);
    connect(m_worker, &FtpWorker::entryListed, this, &FtpClient::listInfo, Qt::QueuedConnection);
    connect(m_worker, &FtpWorker::progressReported, this, &FtpClient::dataTransferProgress,
            Qt::QueuedConnection);
    connect(m_worker, &FtpWorker::commandDone, this, &FtpClient::onDone, Qt::QueuedConnection);
    m_thread->start();
}

FtpClient::~FtpClient()
{
    // A running transfer stops at its next callback; the session says QUIT and the thread ends.
    m_abort.store(true);
    QMetaObject::invokeMethod(m_worker, &FtpWorker::shutdown, Qt::QueuedConnection);
    // Deleting the worker is allowed only after this wait, when no code of its thread can still be
    // using it.
    m_thread->wait();
    delete m_worker;
    delete m_thread;
}

int FtpClient::connectToHost(const QString &host, quint16 port)
{
    FtpCommand command;
    command.type = FtpCommand::ConnectToHost;
    command.host = host;
    command.port = port;
    return enqueue(command);
}

int FtpClient::login(const QString &user, const QString &password)
{
    FtpCommand command;
    command.type = FtpCommand::Login;
    command.user = user;
    command.password = password;
    // Taken now, so a later change of the setting cannot turn a queued login into a plain one.
    command.tlsMode = m_tlsMode;
    command.caFile = m_caFile;
    return enqueue(command);
}

int FtpClient::close()
{
    FtpCommand command;
    command.type = FtpCommand::Close;
    return enqueue(command);
}

int FtpClient::cd(const QString &dir)
{
    FtpCommand command;
    command.type = FtpCommand::Cd;
    command.path = dir;
    return enqueue(command);
}

int FtpClient::list(const QString &dir)
{
    FtpCommand command;
    command.type = FtpCommand::List;
    command.path = dir;
    return enqueue(command);
}

int FtpClient::put(QIODevice *device, const QString &file, TransferType type)
{
    FtpCommand command;
    command.type = FtpCommand::Put;
    command.device = device;
    command.path = file;
    command.ascii = type == Ascii;
    return enqueue(command);
}

int FtpClient::put(const QByteArray &data, const QString &file, TransferType type)
{
    FtpCommand command;
    command.type = FtpCommand::Put;
    command.data = data;
    // Marks the bytes as the source even when the array is empty, so an empty upload is not
    // mistaken for a missing device.
    command.useData = true;
    command.path = file;
    command.ascii = type == Ascii;
    return enqueue(command);
}

int FtpClient::get(const QString &file, QIODevice *device, TransferType type)
{
    FtpCommand command;
    command.type = FtpCommand::Get;
    command.device = device;
    command.path = file;
    command.ascii = type == Ascii;
    return enqueue(command);
}

void FtpClient::setTlsMode(TlsMode mode)
{
    m_tlsMode = mode;
}

void FtpClient::setCaCertificatesFile(const QString &path)
{
    m_caFile = path;
}

FtpClient::Command FtpClient::currentCommand() const
{
    return static_cast<Command>(m_current.type);
}

QByteArray FtpClient::readAll()
{
    QByteArray data;
    // The swap hands over the bytes without copying and leaves the buffer empty, so the next call
    // returns nothing until more data arrives.
    data.swap(m_buffer);
    return data;
}

int FtpClient::enqueue(FtpCommand command)
{
    command.id = nextId();
    m_pending.append(command);
    // Only hands the command to the worker; every signal comes later from the event loop.
    startNext();
    return command.id;
}

void FtpClient::startNext()
{
    if (isBusy() || m_pending.isEmpty())
        return;
    // Filling the slot before posting makes isBusy() true at once, so a request made right
    // afterwards waits in the queue.
    m_current = m_pending.takeFirst();
    // The lambda carries its own copy, so the worker's thread never reads m_current, which this
    // thread goes on changing.
    const FtpCommand command = m_current;
    FtpWorker *worker = m_worker;
    QMetaObject::invokeMethod(
        m_worker, [worker, command] { worker->run(command); }, Qt::QueuedConnection);
    // The posted copy still has the password; the client has no further use for it.
    m_current.password.clear();
}

void FtpClient::onStarted(int id)
{
    m_error = NoError;
    m_errorString = tr("Unknown error");
    emit commandStarted(id);
}

void FtpClient::onState(int state)
{
    const auto next = static_cast<State>(state);
    if (next == m_state)
        return;
    m_state = next;
    emit stateChanged(state);
}

void FtpClient::onDone(int id, int error, const QString &errorText, const QByteArray &data, bool lost)
{
    m_current = FtpCommand();
    m_lost = lost;
    if (!data.isEmpty()) {
        m_buffer.append(data);
        emit readyRead();
    }
    if (error != NoError) {
        m_error = static_cast<Error>(error);
        m_errorString = errorText;
        // Whatever was queued behind the failure is dropped; commands asked for by the
        // handlers of this signal are kept.
        m_pending.clear();
    }
    emit commandFinished(id, error != NoError);
    if (m_pending.isEmpty() && !isBusy())
        emit done(error != NoError);
    startNext();
}
