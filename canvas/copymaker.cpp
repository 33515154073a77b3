/*
 * Runs queued picture jobs on a thread pool and brings the results back to the GUI thread. add()
 * files a job under a new id, startRunners() starts threads once the event loop turns, runQueue()
 * works the jobs off and posts deliver(), and hand() gives each result to its box; takeNow()
 * short-cuts that path for one box. The mutex is held for bookkeeping only, not while a picture is
 * made or a box is called.
 */
#include "copymaker.h"

#include "container.h"
#include "page.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>

namespace Gui {

namespace {
// A count rather than a flag, so scopes can nest: when the inner of two ends, 1 is left and
// showingPending() stays true.
int pendingShown = 0;
} // namespace

CopyMaker::ShowPending::ShowPending()
{
    ++pendingShown;
}

CopyMaker::ShowPending::~ShowPending()
{
    --pendingShown;
}

bool CopyMaker::showingPending()
{
    return pendingShown > 0;
}

CopyMaker::CopyMaker(QObject *parent)
    : QObject(parent)
{
    m_pool.setMaxThreadCount(threadCount());
}

CopyMaker::~CopyMaker()
{
    cancel();
}

int CopyMaker::threadCount()
{
    return std::max(1, QThread::idealThreadCount() - 1);
}

void CopyMaker::setThreadCount(int count)
{
    m_pool.setMaxThreadCount(std::max(1, count));
}

void CopyMaker::add(Container *box, Work work)
{
    if (!box || !work)
        return;
    // A box has at most one job. An older one still running keeps its old id, which has no owner
    // any more, so its late result cannot reach the box.
    forget(box);
    // Once the last batch is through, counting starts afresh: after 3 of 3 the next job reports 0
    // of 1.
    if (m_made >= m_total)
        m_made = m_total = 0;
    const quint64 id = m_nextId++;
    m_owners.insert(id, box);
    m_byBox.insert(box, id);
    ++m_total;
    {
        QMutexLocker locker(&m_mutex);
        m_jobs.insert(id, Job{std::move(work), State::Queued, {}});
        m_queue.append(id);
    }
    if (!m_startPosted) {
        m_startPosted = true;
        QMetaObject::invokeMethod(this, [this] { startRunners(); }, Qt::QueuedConnection);
    }
    emit progress(m_made, m_total);
}

void CopyMaker::startRunners()
{
    m_startPosted = false;
    int start = 0;
    {
        QMutexLocker locker(&m_mutex);
        // With 10 queued, 3 threads allowed and 1 running, 2 start. A limit lowered below the
        // running number gives a negative value, which must not reduce the runner count.
        start = std::min(int(m_queue.size()), m_pool.maxThreadCount() - m_runners);
        m_runners += std::max(0, start);
    }
    for (int i = 0; i < start; ++i)
        m_pool.start([this] { runQueue(); });
}

void CopyMaker::runQueue()
{
    for (;;) {
        Work work;
        quint64 id = 0;
        {
            QMutexLocker locker(&m_mutex);
            if (m_queue.isEmpty()) {
                // Counted off under the same lock that saw the queue empty, so startRunners()
                // never relies on a runner about to end.
                --m_runners;
                return;
            }
            id = m_queue.takeFirst();
            Job &job = m_jobs[id];
            job.state = State::Running;
            work = job.work;
        }
        MadeCopy result = work();
        bool post = false;
        {
            QMutexLocker locker(&m_mutex);
            const auto found = m_jobs.find(id);
            if (found != m_jobs.end()) {
                found->state = State::Done;
                found->result = std::move(result);
                found->work = Work();
                m_done.append(id);
                // One posted deliver() serves all results that finish before it runs.
                post = !m_deliveryPosted;
                m_deliveryPosted = true;
            }
            m_jobDone.wakeAll();
        }
        // the maker waits for its runners before it goes, so it is there to receive this
        if (post)
            QMetaObject::invokeMethod(this, [this] { deliver(); }, Qt::QueuedConnection);
    }
}

void CopyMaker::deliver()
{
    QList<QPair<quint64, MadeCopy>> finished;
    {
        QMutexLocker locker(&m_mutex);
        m_deliveryPosted = false;
        for (const quint64 id : std::as_const(m_done)) {
            const auto found = m_jobs.find(id);
            if (found == m_jobs.end())
                continue;
            finished.append({id, std::move(found->result)});
            m_jobs.erase(found);
        }
        m_done.clear();
    }
    // The lock is released first: a box may call back into the maker, and one thread cannot lock
    // this mutex twice.
    for (const auto &[id, result] : std::as_const(finished))
        hand(id, result, false);
}

void CopyMaker::hand(quint64 id, const MadeCopy &result, bool needed)
{
    const QPointer<Container> box = m_owners.take(id);
    if (!box)
        return;
    // Taken out before the box is called, so isPending() is already false inside copyArrived().
    m_byBox.remove(box.data());
    box->copyArrived(result, needed);
    count();
    Page *page = box->page();
    if (page && !page->hasPendingCopies())
        emit pageReady(page);
}

void CopyMaker::count()
{
    ++m_made;
    emit progress(m_made, m_total);
}

void CopyMaker::moveToFront(const QList<Container *> &boxes)
{
    QMutexLocker locker(&m_mutex);
    // Each prepend goes before the last, so walking backwards keeps the given order: for A, B
    // first B moves, then A. Ids start at 1, so 0 means no job; a running job is no longer queued
    // and stays as it is.
    for (auto it = boxes.crbegin(); it != boxes.crend(); ++it) {
        const quint64 id = m_byBox.value(*it);
        if (id && m_queue.removeOne(id))
            m_queue.prepend(id);
    }
}

bool CopyMaker::isPending(const Container *box) const
{
    return m_byBox.contains(box);
}

void CopyMaker::takeNow(Container *box)
{
    const quint64 id = m_byBox.value(box);
    if (!id)
        return;
    Work work;
    MadeCopy result;
    {
        QMutexLocker locker(&m_mutex);
        const auto found = m_jobs.find(id);
        if (found == m_jobs.end())
            return;
        if (found->state == State::Queued) {
            m_queue.removeOne(id);
            work = found->work;
            m_jobs.erase(found);
        } else {
            // wait() gives up the mutex while it sleeps, so the runner can store its result. The
            // end of any job wakes it, hence the loop.
            while (m_jobs.value(id).state == State::Running)
                m_jobDone.wait(&m_mutex);
            const auto done = m_jobs.find(id);
            if (done == m_jobs.end())
                return;
            result = std::move(done->result);
            m_jobs.erase(done);
            m_done.removeOne(id);
        }
    }
    if (work)
        result = work();
    hand(id, result, true);
}

void CopyMaker::forget(Container *box)
{
    const quint64 id = m_byBox.take(box);
    if (!id)
        return;
    m_owners.remove(id);
    --m_total;
    {
        QMutexLocker locker(&m_mutex);
        const auto found = m_jobs.find(id);
        // a running job finishes and its result is dropped on delivery
        if (found != m_jobs.end() && found->state != State::Running) {
            m_queue.removeOne(id);
            m_done.removeOne(id);
            m_jobs.erase(found);
        }
    }
    emit progress(m_made, m_total);
}

void CopyMaker::cancel()
{
    {
        QMutexLocker locker(&m_mutex);
        for (const quint64 id : std::as_const(m_queue))
            m_jobs.remove(id);
        m_queue.clear();
    }
    // Runners need the mutex to finish, so the wait happens outside it. A deliver() posted earlier
    // then finds the done list emptied.
    m_pool.waitForDone();
    {
        QMutexLocker locker(&m_mutex);
        m_jobs.clear();
        m_done.clear();
        m_deliveryPosted = false;
    }
    m_owners.clear();
    m_byBox.clear();
    m_made = m_total = 0;
}

} // namespace Gui
