/*
 * Pages through numbered tips without storing the current page: the caller holds it, asks stepped
 * for the new one and passes that to show.
 */
#include "tipstrip.h"

#include <QLabel>
#include <QPushButton>

namespace Gui {

TipStrip::TipStrip(QPushButton *previous, QPushButton *next, QLabel *counter, int count)
    : m_previous(previous), m_next(next), m_counter(counter), m_count(count)
{
}

int TipStrip::stepped(int page, int delta) const
{
    const int target = page + delta;
    // A step past either end is refused, not clamped: with 5 pages, 4 + 2 stays at 4.
    return target >= 1 && target <= m_count ? target : page;
}

void TipStrip::show(int page) const
{
    m_counter->setText(QString::number(page) + QStringLiteral(" de ") + QString::number(m_count));
    refreshButtons(page);
}

void TipStrip::refreshButtons(int page) const
{
    if (page == m_count) {
        m_next->setEnabled(false);
    } else if (page == 1) {
        m_previous->setEnabled(false);
    } else {
        m_next->setEnabled(true);
        m_previous->setEnabled(true);
    }
}

} // namespace Gui
