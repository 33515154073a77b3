#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QWaitCondition>

#include <functional>

namespace Gui {

class Container;
class Page;

// What making a box's cached copy gave: the picture (null when none could be made or read),
// the copy it was read from, the copy written, and whether it proved to be a clipart.
struct MadeCopy
{
    QImage picture;
    QString readFrom;
    QString written;
    bool clipart = false;
};

// Makes the missing cached copies of an opened album on decoding threads, in the order they were
// asked for: the boxes' copies and the pages' backgrounds; a page about to be shown moves its own
// first. Whatever needs a picture at once takes its job (or waits for it while it runs). Results
// reach their box or page on the GUI thread; one that goes is forgotten, and cancel() drops the
// queue and waits for what runs.
class CopyMaker : public QObject
{
    Q_OBJECT

public:
    using Work = std::function<MadeCopy()>;

    explicit CopyMaker(QObject *parent = nullptr);
    ~CopyMaker() override;

    // All cores but one, at least one: the decoding threads a maker uses unless told otherwise.
    static int threadCount();
    void setThreadCount(int count);

    // Queues the work that makes box's copy; safe work only (files and images, no items). The
    // threads start once control is back in the event loop, so a page shown right after
    // opening goes first.
    void add(Container *box, Work work);
    // The same for the picture of the page's background; pages whose background is the same
    // copy (file) share one job.
    void addBackground(Page *page, const QString &file, Work work);
    // The boxes' queued jobs go before all others, in the order given.
    void moveToFront(const QList<Container *> &boxes);
    // The page's background job goes before all others.
    void moveToFront(Page *page);
    // Whether the box's copy, or the page's background, is still to come.
    bool isPending(const QObject *owner) const;
    // Makes the box's copy or the page's background now (or waits for its running job) and hands
    // it over.
    void takeNow(QObject *owner);
    // The box or page goes, or takes another picture: its job is dropped, or its result is when
    // it runs already.
    void forget(const QObject *owner);
    // Drops every queued job and waits for the running ones; nothing reaches a box afterwards.
    void cancel();

    int made() const { return m_made; }
    int total() const { return m_total; }

    // While one lives, drawing a pending box shows it as it stands instead of making its copy
    // (the page strips, rendered again when a page's copies are made).
    class ShowPending
    {
    public:
        ShowPending();
        ~ShowPending();
        ShowPending(const ShowPending &) = delete;
        ShowPending &operator=(const ShowPending &) = delete;
    };
    static bool showingPending();

signals:
    void progress(int made, int total);
    // The last pending copy of the page's boxes has been made.
    void pageReady(Gui::Page *page);

private:
    enum class State { Queued, Running, Done };
    struct Job
    {
        Work work;
        State state = State::Queued;
        MadeCopy result;
    };

    void queue(QObject *owner, Work work, const QString &file = QString());
    void startRunners();
    void runQueue();
    void deliver();
    // GUI thread: the finished job reaches its box or page (when it is still there) and is
    // counted.
    void hand(quint64 id, const MadeCopy &result, bool needed);
    void count();

    mutable QMutex m_mutex;
    QWaitCondition m_jobDone;
    QThreadPool m_pool;
    // under m_mutex
    QHash<quint64, Job> m_jobs;
    QList<quint64> m_queue;
    QList<quint64> m_done;
    bool m_deliveryPosted = false;
    bool m_startPosted = false;
    int m_runners = 0;
    // GUI thread only
    // each job's boxes or pages (pages share the job of one background copy)
    QHash<quint64, QList<QPointer<QObject>>> m_owners;
    QHash<const QObject *, quint64> m_byOwner;
    // the background jobs by the copy they make, and back
    QHash<QString, quint64> m_byFile;
    QHash<quint64, QString> m_fileOfJob;
    quint64 m_nextId = 1;
    int m_made = 0;
    int m_total = 0;
};

} // namespace Gui
