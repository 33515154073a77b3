#pragma once

#include <QList>
#include <QPixmap>
#include <QWidget>

#include <memory>

class PageSequence;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QTimer;
class Ui_Form;

namespace Gui {

class MainWindowInterface;

// The slide show: the open album full screen, the cover first, one page picture after the other
// at the designer's slide-show interval, with play, pause, back, forth and exit buttons.
class AlbumPreviewDialog : public QWidget
{
    Q_OBJECT

public:
    // Builds and shows the show of album. With window, the album pages are rendered only while
    // window still has album open (the show never touches an album replaced meanwhile).
    AlbumPreviewDialog(PageSequence *album, QWidget *parent = nullptr, MainWindowInterface *window = nullptr);
    ~AlbumPreviewDialog() override;

    // The window's preview: without an open album the warning, and previous stays the window's
    // show; otherwise previous is deleted and the new show returned.
    static AlbumPreviewDialog *openPreview(MainWindowInterface *window, AlbumPreviewDialog *previous);

    void showPage(int index, bool fromTic);

    int currentPage() const { return m_currentPage; }
    // What can be shown: the pictures held.
    int pageCount() const { return int(m_pages.size()); }
    const QList<QPixmap> &pages() const { return m_pages; }
    QTimer *pageTimer() const { return m_pageTimer.get(); }
    Ui_Form *form() const { return m_ui.get(); }
    QGraphicsPixmapItem *pageItem() const { return m_pageItem; }

public slots:
    void NextPage(bool fromTic = false);
    void PreviousPage();
    void slotClose();
    void timerTic();
    void stop();
    void init();
    void start();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void dropPageItem();

    PageSequence *m_album = nullptr;
    MainWindowInterface *m_window = nullptr;
    std::unique_ptr<Ui_Form> m_ui;
    std::unique_ptr<QTimer> m_pageTimer;
    std::unique_ptr<QGraphicsScene> m_scene;
    int m_currentPage = 0;
    QList<QPixmap> m_pages;
    QGraphicsPixmapItem *m_pageItem = nullptr;
    bool m_closed = false;
};

} // namespace Gui
