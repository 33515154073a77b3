#pragma once

#include <QImage>
#include <QString>
#include <QThread>

#include <atomic>

namespace Gui {

class Scene;
class ThumberModel;

// Builds the thumbnails of one picture folder on its own thread and hands them over one by one.
// Thumbnails are kept under cacheBase + "/.thumbs/" + the MD5 digest of the folder's path.
// Stopping is cooperative: stop() clears the run flag, which is checked between files, and waits.
// Every hand-over is re-checked on the owner's thread, so nothing arrives after stop() returned.
class LoadMiniatures : public QThread
{
    Q_OBJECT

public:
    // Only the model's kind is used, and it is read here: the thread never touches the model, nor
    // the gallery, which is taken for the callers' sake only.
    LoadMiniatures(Scene *scene, ThumberModel *model, const QString &folder, const QString &cacheBase,
                   double width, double height);
    ~LoadMiniatures() override;

    // Clears the run flag and waits for the thread to end. Call it on the owner's thread.
    void stop();
    // Clears the run flag without waiting.
    void requestStop();
    bool isRunFlagSet() const;
    // How many pictures are decoded at once (by default every processor but one, at least one).
    // Set before start().
    void setDecodeThreads(int threads);
    int decodeThreads() const;

    QString folder() const;
    int kind() const;

    // cacheBase + "/.thumbs/" + 32 lower-case hex digits of the MD5 digest of folder (UTF-8).
    static QString cacheFolder(const QString &cacheBase, const QString &folder);
    // "file:///" + folder + "/" + file, with the prefix that the kind asks for.
    static QString urlText(int kind, const QString &folder, const QString &fileName);

signals:
    // One per file; the image travels by value.
    void signalImageLoaded(const QString &urlName, const QImage &image, const QString &fileName,
                           const QString &directory);
    // After the last file of a run that was not stopped.
    void signalFinished(const QString &dir);

protected:
    void run() override;

private:
    void loadDirectory();
    QImage thumbnailFor(const QString &cache, const QString &fileName) const;
    void handOver(const QString &urlText, const QImage &image, const QString &fileName);

    const int m_kind;
    const QString m_folder;
    const QString m_cacheBase;
    const double m_width;
    const double m_height;
    int m_decodeThreads;
    std::atomic<bool> m_run{true};
};

} // namespace Gui
