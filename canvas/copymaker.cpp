/*
 * Makes pictures on a thread pool and hands each result back to the boxes and pages that wait for
 * it. queue() records the owner and the job, startRunners() fills the pool, runQueue() works
 * through the queue, and deliver() passes results to hand() on the maker's own thread. The mutex
 * guards what the runners share: jobs, queue, done list, runner count and delivery flag. The owner
 * and file maps and the progress counts are used without runners, so calls that change them belong
 * on the maker's thread. takeNow() bypasses the posted delivery for an owner that cannot wait.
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
// A count, not a flag: with nested ShowPending guards, showingPending() stays true until the last
// one is gone.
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
    // Leaves one thread for the rest of the program: 8 gives 7, and 1 still gives 1.
    return std::max(1, QThread::idealThreadCount() - 1);
}

void CopyMaker::setThreadCount(int count)
{
    m_pool.setMaxThreadCount(std::max(1, count));
}

void CopyMaker::add(Container *box, Work work)
{
    queue(box, std::move(work));
}

void CopyMaker::addBackground(Page *page, const QString &file, Work work)
{
    queue(page, std::move(work), file);
}

void CopyMaker::queue(QObject *owner, Work work, const QString &file)
{
    if (!owner || !work)
        return;
    // An owner waits for at most one job, so a new request replaces its earlier one.
    forget(owner);
    // Progress counts owners, not jobs. Once a batch is finished, say 3 of 3, the next request
    // starts again at 0 of 1.
    if (m_made >= m_total)
        m_made = m_total = 0;
    // the same copy asked for again waits for the job that makes it
    if (const quint64 shared = m_byFile.value(file); !file.isEmpty() && shared) {
        m_owners[shared].append(owner);
        m_byOwner.insert(owner, shared);
        ++m_total;
        emit progress(m_made, m_total);
        return;
    }
    const quint64 id = m_nextId++;
    m_owners.insert(id, {owner});
    m_byOwner.insert(owner, id);
    if (!file.isEmpty()) {
        m_byFile.insert(file, id);
        m_fileOfJob.insert(id, file);
    }
    ++m_total;
    {
        QMutexLocker locker(&m_mutex);
        m_jobs.insert(id, Job{std::move(work), State::Queued, {}});
        m_queue.append(id);
    }
    // Posted once per burst, so requests made in the same turn can still be reordered by
    // moveToFront() before a runner takes one.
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
        // With 5 queued, a limit of 3 and 1 runner, 2 more start. A lowered limit can make this
        // negative, which the lines below treat as none.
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
                // Counted down under the same lock that saw the empty queue, so startRunners()
                // never counts a runner that will take no more jobs.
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
                // One posted delivery collects all the results finished before it runs.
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
    // Handed out after the lock is released, since the owners' code may call back into the maker
    // and the mutex is not recursive.
    for (const auto &[id, result] : std::as_const(finished))
        hand(id, result, false);
}

void CopyMaker::hand(quint64 id, const MadeCopy &result, bool needed)
{
    const QList<QPointer<QObject>> owners = m_owners.take(id);
    m_byFile.remove(m_fileOfJob.take(id));
    for (const QPointer<QObject> &owner : owners) {
        // An owner may be destroyed, or may drop or replace its request, while an earlier owner in
        // this list is served.
        if (!owner || m_byOwner.value(owner.data()) != id)
            continue;
        // Removed before the owner is told, so it no longer counts as pending inside its own
        // callback.
        m_byOwner.remove(owner.data());
        Page *page = qobject_cast<Page *>(owner.data());
        if (page) {
            page->backgroundArrived(result);
        } else if (auto *box = qobject_cast<Container *>(owner.data())) {
            box->copyArrived(result, needed);
            page = box->page();
        }
        count();
        if (page && !page->hasPendingCopies())
            emit pageReady(page);
    }
}

void CopyMaker::count()
{
    ++m_made;
    emit progress(m_made, m_total);
}

void CopyMaker::moveToFront(const QList<Container *> &boxes)
{
    QMutexLocker locker(&m_mutex);
    // Backwards, so the first box ends up in front: boxes a, b with queue c, a, b give a, b, c.
    // Jobs already running are not affected.
    for (auto it = boxes.crbegin(); it != boxes.crend(); ++it) {
        const quint64 id = m_byOwner.value(*it);
        if (id && m_queue.removeOne(id))
            m_queue.prepend(id);
    }
}

void CopyMaker::moveToFront(Page *page)
{
    QMutexLocker locker(&m_mutex);
    const quint64 id = m_byOwner.value(page);
    if (id && m_queue.removeOne(id))
        m_queue.prepend(id);
}

bool CopyMaker::isPending(const QObject *owner) const
{
    return m_byOwner.contains(owner);
}

// Finishes the owner's job before returning: a queued one runs on the calling thread, a running
// one is waited for. Other pages sharing the job are served too.
void CopyMaker::takeNow(QObject *owner)
{
    const quint64 id = m_byOwner.value(owner);
    if (!id)
        return;
    Work work;
    MadeCopy result;
    {
        QMutexLocker locker(&m_mutex);
        const auto found = m_jobs.find(id);
        // The result is already in the batch deliver() is handing out, and the owner gets it
        // there.
        if (found == m_jobs.end())
            return;
        if (found->state == State::Queued) {
            m_queue.removeOne(id);
            work = found->work;
            m_jobs.erase(found);
        } else {
            // Any finished job wakes this wait, so the state is checked again each time.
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

void CopyMaker::forget(const QObject *owner)
{
    const quint64 id = m_byOwner.take(owner);
    if (!id)
        return;
    --m_total;
    QList<QPointer<QObject>> &owners = m_owners[id];
    owners.removeIf([owner](const QPointer<QObject> &o) { return !o || o.data() == owner; });
    // another page still waits for the same background copy
    if (!owners.isEmpty()) {
        emit progress(m_made, m_total);
        return;
    }
    m_owners.remove(id);
    m_byFile.remove(m_fileOfJob.take(id));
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
        // Queued jobs go first, so the wait below lasts only as long as the jobs already running.
        // Their results are then dropped and no owner is told.
        for (const quint64 id : std::as_const(m_queue))
            m_jobs.remove(id);
        m_queue.clear();
    }
    m_pool.waitForDone();
    {
        QMutexLocker locker(&m_mutex);
        m_jobs.clear();
        m_done.clear();
        m_deliveryPosted = false;
    }
    m_owners.clear();
    m_byOwner.clear();
    m_byFile.clear();
    m_fileOfJob.clear();
    m_made = m_total = 0;
}

} // namespace Gui
