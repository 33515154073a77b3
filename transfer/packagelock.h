#pragma once

#include <QLockFile>
#include <QString>

// The lock that marks an order package as held by a running upload: "Dokari-<package>.lock"
// beside the programs, outside "tmp", so that the pending-order check of another run does not
// offer the package meanwhile. It is released when this object goes and, for every lock of the
// process at once, by every end of the run (DokariExit). A run that is killed leaves its lock
// behind; it counts as stale once no live Dokari holds it.
class PackageLock
{
public:
    enum Outcome {
        Taken,
        // Another live run holds it.
        HeldElsewhere,
        // The lock file cannot be made (the folder, the disk, the name).
        NotMade,
    };

    explicit PackageLock(const QString &packageName);
    ~PackageLock();
    PackageLock(const PackageLock &) = delete;
    PackageLock &operator=(const PackageLock &) = delete;

    Outcome outcome() const { return m_outcome; }
    QString path() const { return m_path; }

    // Every lock this process has taken.
    static void releaseAll();
    static QString lockPath(const QString &packageName);
    // True while a live run holds the package's lock.
    static bool isHeldByUpload(const QString &packageName);

private:
    QString m_path;
    QLockFile m_file;
    Outcome m_outcome = NotMade;
};
