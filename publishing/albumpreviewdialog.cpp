/*
 * Shows an album as a full-screen slide show, stepped by a timer or by the buttons. The
 * constructor renders the special pages at once and leaves the album's own pages to init(), which
 * runs from the event loop shortly afterwards. Both fill one picture list, and timer ticks and
 * buttons alike go through showPage(), which keeps a single picture item in the scene. Closing
 * hides the window and empties that list; openPreview() deletes the old show when it makes the
 * next one.
 */
#include "albumpreviewdialog.h"

#include "ui_albumpreviewdialog.h"

#include <albumdata.h>
#include <logline.h>
#include <mainwindowinterface.h>
#include <page.h>
#include <pagesequence.h>
#include <thumbermodel.h>
#include <timing.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QTimer>

namespace Gui {

namespace {
// The page picture of the show: boxes without picture or text left out, centre fold over it.
QPixmap showPicture(Page *page)
{
    return ThumberModel::renderPage(page, 1.0, 1.0, false, true, false);
}
} // namespace

AlbumPreviewDialog::AlbumPreviewDialog(PageSequence *album, QWidget *parent, MainWindowInterface *window)
    : QWidget(parent), m_album(album), m_window(window), m_ui(std::make_unique<Ui_Form>())
{
    showFullScreen();
    m_ui->setupUi(this);
    // the form's design size must not take the window out of full screen
    showFullScreen();
    m_ui->frmButtons->show();
    m_ui->btnPlay->show();
    m_ui->btnPause->show();
    m_ui->btnPrevious->show();
    m_ui->btnNext->show();
    m_ui->btnExit->show();
    repaint();

    m_scene = std::make_unique<QGraphicsScene>();
    m_ui->graphicsView->setScene(m_scene.get());
    m_ui->graphicsView->setBackgroundBrush(QBrush(Qt::black, Qt::SolidPattern));
    repaint();

    if (m_album && m_album->album()) {
        const QSize pageSize(m_album->album()->pageWidth, m_album->album()->pageHeight);
        // Special pages come first in the list: with two of them, the first album page gets index
        // 2.
        for (Page *special : m_album->specialPages())
            m_pages.append(showPicture(special).scaled(pageSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }

    m_pageTimer = std::make_unique<QTimer>();
    m_pageTimer->setInterval(timing().slideShowPageMs);
    m_ui->btnPlay->setChecked(true);

    connect(m_pageTimer.get(), &QTimer::timeout, this, &AlbumPreviewDialog::timerTic);
    connect(m_ui->btnPause, &QPushButton::clicked, m_pageTimer.get(), &QTimer::stop);
    connect(m_ui->btnPlay, &QPushButton::clicked, m_pageTimer.get(), qOverload<>(&QTimer::start));
    connect(m_ui->btnPause, &QPushButton::clicked, this, &AlbumPreviewDialog::stop);
    connect(m_ui->btnPlay, &QPushButton::clicked, this, &AlbumPreviewDialog::start);
    connect(m_ui->btnPrevious, &QPushButton::clicked, this, &AlbumPreviewDialog::PreviousPage);
    connect(m_ui->btnNext, &QPushButton::clicked, this, [this] { NextPage(false); });
    connect(m_ui->btnExit, &QPushButton::clicked, this, &AlbumPreviewDialog::slotClose);

    // The cover shows before the album pages are rendered.
    QTimer::singleShot(50, this, &AlbumPreviewDialog::init);
}

AlbumPreviewDialog::~AlbumPreviewDialog()
{
    // The item goes before its scene, which would otherwise delete it and leave m_pageItem
    // dangling.
    m_pageTimer.reset();
    dropPageItem();
    m_scene.reset();
}

// The caller must keep the returned pointer: on success previous has been deleted, while without a
// window or an album it comes back untouched. The new show has no parent to delete it.
AlbumPreviewDialog *AlbumPreviewDialog::openPreview(MainWindowInterface *window, AlbumPreviewDialog *previous)
{
    if (!window)
        return previous;
    PageSequence *album = window->pageSequence();
    if (!album || !album->album()) {
        window->messageBox(QStringLiteral(":/images/warning.png"), QMessageBox::Ok, QMessageBox::Ok,
                           QCoreApplication::translate("Gui::MainWindow", "No album loaded"),
                           QCoreApplication::translate("Gui::MainWindow",
                                                       "Please, load an album or create a new one before preview."));
        return previous;
    }
    delete previous;
    auto *show = new AlbumPreviewDialog(album, nullptr, window);
    logLine(QStringLiteral(" Vista preliminar"));
    return show;
}

void AlbumPreviewDialog::init()
{
    // A close can arrive before this delayed call; going on would refill the list that
    // closeEvent() emptied.
    if (m_closed)
        return;
    showPage(0, false);
    repaint();
    // A show whose album was replaced (and perhaps deleted) meanwhile keeps what it has.
    if (m_window && m_window->pageSequence() != m_album)
        m_album = nullptr;
    if (m_album) {
        for (Page *page : m_album->pages())
            m_pages.append(showPicture(page));
    }
    // Started after the rendering, so the time that takes is not cut from the first picture's
    // turn.
    m_pageTimer->start();
}

void AlbumPreviewDialog::dropPageItem()
{
    if (!m_pageItem)
        return;
    // removeItem() hands ownership back to the caller, hence the delete that follows.
    if (m_scene && m_pageItem->scene() == m_scene.get())
        m_scene->removeItem(m_pageItem);
    delete m_pageItem;
    m_pageItem = nullptr;
}

// Replaces the picture on screen. An index outside the list depends on who asks: with 10 pictures,
// index 10 from the timer stays on 9, but from the Next button it wraps to 0. Previous on the
// first picture asks for -1 and stays on 0.
void AlbumPreviewDialog::showPage(int index, bool fromTic)
{
    dropPageItem();
    if (m_pages.isEmpty())
        return;
    if (index < 0 || index >= pageCount())
        index = fromTic ? pageCount() - 1 : 0;
    const int vw = m_ui->graphicsView->width();
    const int vh = m_ui->graphicsView->height();
    // A reference, so the reduced picture replaces the large one in the list and is scaled only
    // once. Smaller pictures are not enlarged.
    QPixmap &picture = m_pages[index];
    if (picture.width() > vw || picture.height() > vh)
        picture = picture.scaled(vw, vh, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const int pw = picture.width();
    const int ph = picture.height();
    // Centres the picture, whose corner stays at 0,0: a view 1000 wide and a picture 800 wide give
    // a scene from -100 to 900.
    m_scene->setSceneRect(-(vw - pw) / 2.0, -(vh - ph) / 2.0, vw, vh);
    m_pageItem = m_scene->addPixmap(picture);
    m_pageItem->setPos(0, 0);
    m_currentPage = index;
}

void AlbumPreviewDialog::timerTic()
{
    showPage(m_currentPage + 1, true);
    // Restarting counts the interval from the moment the new picture is in place.
    m_pageTimer->start();
}

void AlbumPreviewDialog::NextPage(bool fromTic)
{
    showPage(m_currentPage + 1, fromTic);
    m_pageTimer->start();
}

void AlbumPreviewDialog::PreviousPage()
{
    showPage(m_currentPage - 1, false);
    m_pageTimer->start();
}

void AlbumPreviewDialog::start()
{
    // Play and Pause are both set here and in stop(), so they show opposite states whichever was
    // clicked.
    m_pageTimer->start();
    m_ui->btnPlay->setChecked(true);
    m_ui->btnPause->setChecked(false);
}

void AlbumPreviewDialog::stop()
{
    m_pageTimer->stop();
    m_ui->btnPlay->setChecked(false);
    m_ui->btnPause->setChecked(true);
}

void AlbumPreviewDialog::slotClose()
{
    close();
}

void AlbumPreviewDialog::mouseMoveEvent(QMouseEvent *)
{
}

void AlbumPreviewDialog::closeEvent(QCloseEvent *event)
{
    // Hidden, not destroyed: the window keeps it until the next preview. A hidden show neither
    // steps nor holds its pictures.
    m_closed = true;
    m_pageTimer->stop();
    dropPageItem();
    // With the list empty, a later showPage() returns before it touches a picture.
    m_pages.clear();
    QWidget::closeEvent(event);
}

} // namespace Gui
