#pragma once

#include <printpictures.h>

#include <QHash>
#include <QImage>
#include <QList>
#include <QThreadPool>

#include <future>

namespace Gui {

// The pictures of one PDF file, decoded on other threads a few sheets ahead of the writer.
// A picture that repeats (a shared background, a clipart, a border) is kept as one image until
// its last sheet, so the file stores it once; every other picture goes with its sheet.
class PrintPictureStore : public PrintPictures::Source
{
public:
    // sheets: what each sheet draws, in order. ahead: how many sheets beyond the current one
    // are decoded in advance.
    explicit PrintPictureStore(QList<QList<PrintPicture>> sheets, int ahead = 1);
    ~PrintPictureStore() override;
    PrintPictureStore(const PrintPictureStore &) = delete;
    PrintPictureStore &operator=(const PrintPictureStore &) = delete;

    // Before sheet i is drawn.
    void startSheet(int i);
    // After sheet i: what no later sheet draws is let go.
    void endSheet(int i);

    QImage take(const PrintPicture &request) override;

    // Pictures held now (decoded or being decoded).
    int held() const { return int(m_pending.size() + m_kept.size()); }

private:
    void schedule(int sheet);

    QList<QList<PrintPicture>> m_sheets;
    int m_ahead;
    int m_scheduled = -1;
    QHash<PrintPicture, int> m_remaining;
    QHash<PrintPicture, std::shared_future<QImage>> m_pending;
    QHash<PrintPicture, QImage> m_kept;
    QThreadPool m_pool;
};

// Installs a store as the pictures' source for its lifetime.
class PrintPictureSourceGuard
{
public:
    explicit PrintPictureSourceGuard(PrintPictures::Source *source) { PrintPictures::setSource(source); }
    ~PrintPictureSourceGuard() { PrintPictures::setSource(nullptr); }
    PrintPictureSourceGuard(const PrintPictureSourceGuard &) = delete;
    PrintPictureSourceGuard &operator=(const PrintPictureSourceGuard &) = delete;
};

} // namespace Gui
