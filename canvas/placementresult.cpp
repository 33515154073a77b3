/*
 * Turns the outcome of placing a picture into text for the user. Both a single result and a batch
 * get their wording from message(), and an empty text means that no box is shown, so callers can
 * report without checking for success first.
 */
#include "placementresult.h"

#include "dialogs.h"

#include <QCoreApplication>
#include <QObject>

namespace Gui {

namespace {

// The texts keep the translation context of the box, which showed them before.
QString boxText(const char *text)
{
    return QCoreApplication::translate("Gui::Container", text);
}

void warn(QWidget *parent, const QString &text)
{
    Dialogs::message(parent, QMessageBox::Warning, QObject::tr("Imagen"), text, QMessageBox::Ok);
}

} // namespace

PlacementResult PlacementResult::failed(Failure failure, const QString &path)
{
    PlacementResult result;
    result.m_failure = failure;
    result.m_path = path;
    return result;
}

QString PlacementResult::message() const
{
    switch (m_failure) {
    case Unreadable:
        return boxText("No se ha podido leer la imagen:\n") + m_path;
    case NotStored:
        return boxText("No se ha podido copiar la imagen en el álbum:\n") + m_path;
    case NoFailure:
    // A picture that was not found stays silent like a success, though ok() is false for it.
    case NotFound:
        break;
    }
    return QString();
}

void PlacementResult::tell(QWidget *parent) const
{
    const QString text = message();
    if (!text.isEmpty())
        warn(parent, text);
}

QString PlacementResult::summary(const QList<PlacementResult> &results)
{
    QStringList lines;
    for (const PlacementResult &result : results) {
        const QString text = result.message();
        // Whole messages are compared, path included: one unreadable file placed in three boxes
        // gives one entry, two different files give two.
        if (!text.isEmpty() && !lines.contains(text))
            lines.append(text);
    }
    return lines.join(QStringLiteral("\n\n"));
}

void PlacementResult::tellSummary(const QList<PlacementResult> &results, QWidget *parent)
{
    const QString text = summary(results);
    if (!text.isEmpty())
        warn(parent, text);
}

} // namespace Gui
