#pragma once

class QLabel;
class QPushButton;

namespace Gui {

// The paging strip under a tip picture: "n de count" and the buttons to the pages before and
// after. The wizard's start-up tips and the help window both page this way.
class TipStrip
{
public:
    TipStrip(QPushButton *previous, QPushButton *next, QLabel *counter, int count);

    // The page one step away, or page itself at either end.
    int stepped(int page, int delta) const;
    // Writes the counter and sets the buttons for page.
    void show(int page) const;
    // On the last page "next" goes off, on the first "previous"; between, both are on.
    void refreshButtons(int page) const;

private:
    QPushButton *m_previous;
    QPushButton *m_next;
    QLabel *m_counter;
    int m_count;
};

} // namespace Gui
