#pragma once

#include <QMimeData>
#include <QPointer>

namespace Gui {

class Container;

// What a drag out of a box carries. Other programs see only its file URLs and text; the source
// box travels inside this process as a guarded pointer, so nothing of the process's memory
// leaves it and a box deleted during the drag is simply gone.
class BoxDragData : public QMimeData
{
    Q_OBJECT

public:
    explicit BoxDragData(Container *box);

    Container *box() const { return m_box.data(); }
    // The box a drop came from: null for data from anywhere else, or when that box is gone.
    static Container *sourceOf(const QMimeData *data);

private:
    QPointer<Container> m_box;
};

} // namespace Gui
