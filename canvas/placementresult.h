#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace Gui {

// Why placing a picture in a box failed, or that it did not. The box reports; its callers tell
// the user: a single placement shows message(), a batch (many boxes at once) one summary().
class PlacementResult
{
public:
    enum Failure {
        NoFailure,
        // Found nowhere: only logged, as before.
        NotFound,
        Unreadable,
        // Read, but the album's own copy could not be written.
        NotStored,
    };

    PlacementResult() = default;
    static PlacementResult failed(Failure failure, const QString &path);

    bool ok() const { return m_failure == NoFailure; }
    explicit operator bool() const { return ok(); }
    Failure failure() const { return m_failure; }
    QString path() const { return m_path; }

    // The text shown for this failure; empty when there is nothing to tell.
    QString message() const;
    // The message in the canvas's warning box, when there is one.
    void tell(QWidget *parent) const;

    // One text for a batch: the messages of its failures, each once; empty when nothing failed
    // that is worth telling.
    static QString summary(const QList<PlacementResult> &results);
    // The summary in one warning box, when there is one.
    static void tellSummary(const QList<PlacementResult> &results, QWidget *parent);

private:
    Failure m_failure = NoFailure;
    QString m_path;
};

} // namespace Gui
