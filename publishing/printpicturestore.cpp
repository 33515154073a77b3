/*
 * Decodes pictures on pool threads ahead of the drawing and lets each go after its last use. For
 * each sheet, in ascending order, the caller runs startSheet(), then take() for its pictures, then
 * endSheet(). A decode waits in m_pending, moves to m_kept when taken and leaves both once its
 * count in m_remaining reaches zero. Workers touch only their promise, so the hashes need no lock
 * while one thread makes these calls.
 */
#include "printpicturestore.h"

#include <QThread>

#include <memory>

namespace Gui {

PrintPictureStore::PrintPictureStore(QList<QList<PrintPicture>> sheets, int ahead)
    : m_sheets(std::move(sheets)), m_ahead(qMax(0, ahead))
{
    // The machine keeps a core for the writer and the rest of the desktop.
    m_pool.setMaxThreadCount(qBound(1, QThread::idealThreadCount() - 1, 4));
    // One count per occurrence: a picture drawn twice on one sheet and once on another starts at
    // 3, and endSheet() counts it down the same way.
    for (const QList<PrintPicture> &sheet : std::as_const(m_sheets)) {
        for (const PrintPicture &picture : sheet)
            ++m_remaining[picture];
    }
}

PrintPictureStore::~PrintPictureStore()
{
    m_pool.waitForDone();
}

void PrintPictureStore::schedule(int sheet)
{
    for (const PrintPicture &picture : std::as_const(m_sheets.at(sheet))) {
        if (picture.isNull() || m_pending.contains(picture) || m_kept.contains(picture))
            continue;
        auto promise = std::make_shared<std::promise<QImage>>();
        m_pending.insert(picture, promise->get_future().share());
        m_pool.start([promise, picture] { promise->set_value(PrintPictures::decode(picture)); });
    }
}

void PrintPictureStore::startSheet(int i)
{
    // With m_ahead 1 and five sheets, startSheet(0) queues sheets 0 and 1, and startSheet(1) adds
    // only sheet 2.
    const int last = qMin(i + m_ahead, int(m_sheets.size()) - 1);
    while (m_scheduled < last)
        schedule(++m_scheduled);
}

void PrintPictureStore::endSheet(int i)
{
    if (i < 0 || i >= m_sheets.size())
        return;
    for (const PrintPicture &picture : std::as_const(m_sheets.at(i))) {
        auto left = m_remaining.find(picture);
        if (left == m_remaining.end() || --left.value() > 0)
            continue;
        m_remaining.erase(left);
        m_kept.remove(picture);
        m_pending.remove(picture);
    }
}

QImage PrintPictureStore::take(const PrintPicture &request)
{
    const auto kept = m_kept.constFind(request);
    if (kept != m_kept.constEnd())
        return kept.value();
    QImage picture;
    const auto pending = m_pending.find(request);
    if (pending != m_pending.end()) {
        // Blocks until the worker has delivered this picture.
        picture = pending.value().get();
        m_pending.erase(pending);
    } else {
        picture = PrintPictures::decode(request);
    }
    // Held until its last sheet has been drawn: the same image every time it is drawn.
    if (m_remaining.value(request) > 0)
        m_kept.insert(request, picture);
    return picture;
}

} // namespace Gui
