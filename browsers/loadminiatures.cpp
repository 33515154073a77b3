/*
 * Turns one folder into thumbnails in two stages: a pool of helper threads produces the images in
 * whatever order they finish, while the QThread itself waits for each index in turn and posts the
 * result to the thread that owns this object. The run flag is the one stop signal they share. It
 * starts set and nothing here sets it again, so an object serves a single run. The ready flags and
 * images pass between the threads under one mutex.
 */
#include "loadminiatures.h"

#include "thumbermodel.h"
#include "thumbnailer.h"

#include <platform.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Gui {

LoadMiniatures::LoadMiniatures(Scene *, ThumberModel *model, const QString &folder,
                               const QString &cacheBase, double width, double height)
    : QThread(nullptr)
    , m_kind(model ? model->Kind : ThumberModel::NoKind)
    , m_folder(folder)
    , m_cacheBase(cacheBase)
    , m_width(width)
    , m_height(height)
    // Every core but one (the GUI thread's), at least one.
    , m_decodeThreads(std::max(1, QThread::idealThreadCount() - 1))
{
}

LoadMiniatures::~LoadMiniatures()
{
    // The running thread uses the members, so it must have ended before they are destroyed.
    stop();
}

void LoadMiniatures::stop()
{
    // The flag goes first: without it wait() would last until the whole folder is done.
    requestStop();
    wait();
}

void LoadMiniatures::requestStop()
{
    m_run.store(false);
}

bool LoadMiniatures::isRunFlagSet() const
{
    return m_run.load();
}

void LoadMiniatures::setDecodeThreads(int threads)
{
    m_decodeThreads = std::max(1, threads);
}

int LoadMiniatures::decodeThreads() const
{
    return m_decodeThreads;
}

QString LoadMiniatures::folder() const
{
    return m_folder;
}

int LoadMiniatures::kind() const
{
    return m_kind;
}

QString LoadMiniatures::cacheFolder(const QString &cacheBase, const QString &folder)
{
    // The digest turns a path of any length, separators included, into one directory name. The
    // text is hashed as given, so the same folder spelled with a trailing slash gets another
    // cache.
    const QByteArray digest = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Md5);
    return cacheBase + QStringLiteral("/.thumbs/") + QString::fromLatin1(digest.toHex());
}

QString LoadMiniatures::urlText(int kind, const QString &folder, const QString &fileName)
{
    QString prefix;
    switch (kind) {
    case ThumberModel::Cliparts:
        prefix = QStringLiteral("clipart:");
        break;
    case ThumberModel::Borders:
        prefix = QStringLiteral("border:");
        break;
    case ThumberModel::FolderBackgrounds:
        prefix = QStringLiteral("background:");
        break;
    default:
        break;
    }
    return prefix + ThumberModel::fileUrlText(folder + QLatin1Char('/') + fileName);
}

void LoadMiniatures::run()
{
    loadDirectory();
    if (!m_run.load())
        return;
    const QString folder = m_folder;
    // Posted from the same thread and to the same object as the pictures, so it is delivered after
    // the last of them. A folder without pictures also gets here.
    QMetaObject::invokeMethod(
        this,
        [this, folder] {
            if (m_run.load())
                emit signalFinished(folder);
        },
        Qt::QueuedConnection);
}

void LoadMiniatures::handOver(const QString &urlText, const QImage &image, const QString &fileName)
{
    // Delivered on the owner's thread, where stop() is called: the flag is looked at again there.
    const QString folder = m_folder;
    // The object lives in the thread that created it, not in the one running this, so the call has
    // to be queued to reach the owner.
    QMetaObject::invokeMethod(
        this,
        [this, urlText, image, fileName, folder] {
            if (m_run.load())
                emit signalImageLoaded(urlText, image, fileName, folder);
        },
        Qt::QueuedConnection);
}

QImage LoadMiniatures::thumbnailFor(const QString &cache, const QString &fileName) const
{
    // Fractions are dropped: a width of 120.9 gives 120.
    const QSize bounds{int(m_width), int(m_height)};
    const QString picture = m_folder + QLatin1Char('/') + fileName;
    const QString cacheFile = cache + QLatin1Char('/') + fileName;
    QImage image = Thumbnailer::readCached(cacheFile, picture);
    if (!image.isNull())
        return image;
    image = Thumbnailer::decodeFitted(picture, bounds);
    if (!image.isNull()) {
        Thumbnailer::writeCached(cacheFile, image);
        return image;
    }
    // Not cached: a picture that is still being copied gets its thumbnail next visit.
    return Thumbnailer::decodeFitted(QStringLiteral(":/images/newImage.png"), bounds);
}

void LoadMiniatures::loadDirectory()
{
    const QString cache = cacheFolder(m_cacheBase, m_folder);
    // mkpath() creates ".thumbs" on the way, so hiding it has to come second.
    if (!QFileInfo::exists(cache) && QDir().mkpath(cache))
        Platform::hideFolder(m_cacheBase + QStringLiteral("/.thumbs"));

    const QStringList files =
        QDir(m_folder).entryList(Thumbnailer::pictureNameFilters(), QDir::Files, QDir::Name);
    const int count = int(files.size());
    if (count == 0)
        return;

    // Decoding is what the user waits for: a few helpers decode ahead, each taking the next file
    // while the run flag is set, and this thread hands the thumbnails over in name order.
    std::vector<QImage> images(static_cast<size_t>(count));
    // A flag apart from the image, since a null image can also be a finished result.
    std::vector<char> ready(static_cast<size_t>(count), 0);
    std::mutex mutex;
    std::condition_variable readyChanged;
    std::atomic<int> next{0};
    auto decodeAhead = [&] {
        while (m_run.load()) {
            // Each index is handed out once. With 3 files and 2 helpers, 0, 1 and 2 are decoded,
            // and drawing 3 or 4 ends a helper.
            const int i = next.fetch_add(1);
            if (i >= count)
                break;
            // Decoded before the lock is taken; otherwise the helpers would work one after the
            // other.
            QImage image = thumbnailFor(cache, files.at(i));
            std::lock_guard<std::mutex> lock(mutex);
            images[size_t(i)] = std::move(image);
            ready[size_t(i)] = 1;
            readyChanged.notify_all();
        }
        std::lock_guard<std::mutex> lock(mutex);
        readyChanged.notify_all();
    };
    // No more helpers than files: 7 allowed threads and 3 files give 3. The count is at least 1
    // here, which clamp() needs for valid bounds.
    const int helpers = std::clamp(m_decodeThreads, 1, count);
    std::vector<std::thread> pool;
    pool.reserve(size_t(helpers));
    for (int h = 0; h < helpers; ++h)
        pool.emplace_back(decodeAhead);

    for (int i = 0; i < count; ++i) {
        QImage image;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Clearing the run flag notifies nobody, so the 50 ms limit bounds how long a stop
            // goes unnoticed here.
            while (!ready[size_t(i)] && m_run.load())
                readyChanged.wait_for(lock, std::chrono::milliseconds(50));
            if (!ready[size_t(i)] || !m_run.load())
                break;
            image = std::move(images[size_t(i)]);
        }
        handOver(urlText(m_kind, m_folder, files.at(i)), image, files.at(i));
    }
    // The helpers hold references to this method's locals, so they are joined on every way out of
    // the loop. After a stop each one still finishes the file it has begun.
    for (std::thread &helper : pool)
        helper.join();
}

} // namespace Gui
