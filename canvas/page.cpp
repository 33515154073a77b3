/*
 * Implements an album page as a graphics item that keeps a list of boxes, takes drops and draws
 * itself on the screen or for output. Boxes come from a record, an insertion or another page, and
 * toPageData() turns the page back into a record. The background is held as a file name plus a
 * picture cached at screen size; that picture is read from the album's "snapshoot" folder, made on
 * the spot, or delivered later by a CopyMaker through backgroundArrived(). Output ignores the
 * cached picture and asks for the file itself.
 */
#include "page.h"

#include "cachedcopy.h"
#include "container.h"
#include "containerdata.h"
#include "copymaker.h"
#include "dialogs.h"
#include "dragtext.h"
#include "duplicatepagedialog.h"
#include "inserttextdialog.h"
#include "mainwindowinterface.h"
#include "pagedata.h"
#include "pagemask.h"
#include "pagesequence.h"
#include "albumdata.h"
#include "backgroundpictures.h"
#include "borderpictures.h"
#include "platform.h"
#include "printpictures.h"
#include "resizer.h"
#include "storage.h"
#include "textcontainer.h"

#include <filewriter.h>

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGraphicsScene>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QtMath>

namespace Gui {

namespace {

// Corner handles of a box: top left, top right, bottom right, bottom left.
constexpr int CornerHandles[] = {0, 2, 7, 5};

// The other handles are left as they are, and a box that lacks one of the corners is simply
// skipped.
void showCorners(Container *box, bool visible)
{
    for (int index : CornerHandles) {
        if (Resizer *handle = box->resizer(index))
            handle->setVisible(visible);
    }
}

// Comparing the sizes first spares reading files that cannot match. A file that cannot be opened
// counts as different, so applyBackgroundFile() then goes on to another name instead of reusing
// it.
bool sameContents(const QString &a, const QString &b)
{
    QFile fa(a);
    QFile fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    return fa.readAll() == fb.readAll();
}

} // namespace

Page::Page(qreal x, qreal y, qreal width, qreal height, QGraphicsItem *parent)
    : QObject(nullptr)
    , QGraphicsRectItem(0, 0, width, height, parent)
{
    setPos(x, y);
    setFlags(QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemClipsChildrenToShape);
    setAcceptDrops(true);
    // The mask takes the position and rectangle as they are now, so it is built after setPos(); a
    // later change of size needs rebuildMask().
    m_mask = new PageMask(this, pos(), rect(), false);
    // The window is looked up once, here: a page built while no main window is active stays
    // unconnected. The window's widget is the context, so the connection ends with it and the
    // lambda never uses a pointer to a window that has gone.
    if (MainWindowInterface *window = mainWindow()) {
        if (QWidget *context = window->widget())
            connect(this, &Page::signalChangeInfo, context, [window] { window->slotRefreshInfo(); });
    }
}

Page::~Page()
{
    // Told first, so that no finished background is delivered to a page that is already being
    // taken apart.
    if (m_backgroundMaker)
        m_backgroundMaker->forget(this);
    delete m_duplicateDialog;
    delete m_mask;
    m_mask = nullptr;
    deleteContainers();
    // a closed album's backgrounds are not kept for the next one
    m_cachedBackground = QImage();
    m_centredBackground = QImage();
    BackgroundPictures::dropUnused();
    BorderPictures::dropUnused();
    // Child boxes that are not listed go with the item base, after this page's members: they
    // must not call back into it.
    const QList<QGraphicsItem *> children = childItems();
    for (QGraphicsItem *child : children) {
        if (auto *box = dynamic_cast<Container *>(child); box && box->page() == this)
            box->setPage(nullptr);
    }
}

// --- boxes ---

void Page::addContainer(Container *box)
{
    if (!box)
        return;
    // a box moved here from another page leaves that page's list, or that page would delete it
    if (Page *previous = box->page(); previous && previous != this)
        previous->removeContainer(box);
    box->setParentItem(this);
    box->setPage(this);
    // Each box is listed once only; a second entry would make deleteContainers() delete the same
    // box twice.
    if (!m_boxes.contains(box))
        m_boxes.append(box);
    emit signalChangeInfo();
}

// With several boxes at the same height the last one in the list wins; the result is null when
// none matches.
Container *Page::containerAtZ(int z) const
{
    Container *found = nullptr;
    for (Container *box : m_boxes) {
        if (box->zValue() == z)
            found = box;
    }
    return found;
}

// Null just drops the selection. The old box loses its handles before the new one gets them, so
// choosing the selected box again leaves it selected.
void Page::setSelectedContainer(Container *box)
{
    if (m_selectedBox) {
        m_selectedBox->setBoxSelected(false);
        showCorners(m_selectedBox, false);
    }
    m_selectedBox = box;
    if (box) {
        showCorners(box, true);
        box->setBoxSelected(true);
    }
    if (MainWindowInterface *window = mainWindow())
        window->updateCurrentPage(m_index);
    update();
}

// Unlike setSelectedContainer(nullptr), this neither tells the main window nor asks for a repaint
// of the page.
void Page::clearSelectedContainer()
{
    if (m_selectedBox) {
        m_selectedBox->setBoxSelected(false);
        showCorners(m_selectedBox, false);
    }
    m_selectedBox = nullptr;
}

// Takes the box off the list without deleting it, so the caller becomes responsible for it. It
// also remains a child item of this page until it gets another parent. The link back is cut only
// if it still points here, which spares a box already linked to another page.
void Page::removeContainer(Container *box)
{
    m_boxes.removeAll(box);
    if (m_selectedBox == box)
        m_selectedBox = nullptr;
    if (box && box->page() == this)
        box->setPage(nullptr);
}

void Page::deleteContainers()
{
    m_selectedBox = nullptr;
    // The list is copied and emptied before anything is deleted, so whatever runs during the
    // deletion finds no boxes here instead of half-destroyed ones.
    const QList<Container *> boxes = m_boxes;
    m_boxes.clear();
    // unlinked first, so their destructors do not come back to this list
    for (Container *box : boxes) {
        if (box->page() == this)
            box->setPage(nullptr);
    }
    qDeleteAll(boxes);
}

// Only the boxes let go of their pictures; the page's own cached background stays.
void Page::releasePictures()
{
    for (Container *box : std::as_const(m_boxes))
        box->releasePictures();
    m_picturesReleased = true;
}

void Page::restorePictures()
{
    // a pending box shows its picture when its copy arrives
    for (Container *box : std::as_const(m_boxes)) {
        if (!box->isCopyPending())
            box->restorePictures();
    }
    m_picturesReleased = false;
}

bool Page::hasPendingCopies() const
{
    return isBackgroundPending()
           || std::any_of(m_boxes.cbegin(), m_boxes.cend(), [](const Container *box) { return box->isCopyPending(); });
}

// A job still under way is forgotten first, or its late result would replace the picture set here.
void Page::setCachedBackground(const QImage &picture)
{
    if (m_backgroundMaker) {
        m_backgroundMaker->forget(this);
        m_backgroundMaker.clear();
    }
    m_cachedBackground = picture;
}

// Runs for a result from the maker and, without one, straight from loadAlbumBackground(). Clearing
// the maker marks the background as no longer pending. The picture is shared under its file's path
// only if that file was written; otherwise this page alone shows it.
void Page::backgroundArrived(const MadeCopy &made)
{
    m_backgroundMaker.clear();
    m_cachedBackground = made.picture;
    if (!made.written.isEmpty())
        BackgroundPictures::keep(made.written, made.picture);
    update();
}

// The new box goes on top: with a highest z of 7 it gets 8, and 8 is what the next insertion
// counts from. It lands at the point of the last right press on the page.
void Page::placeInsertedBox(Container *box)
{
    addContainer(box);
    ++m_highestZ;
    box->setZValue(m_highestZ);
    box->setPos(m_insertPoint);
    setSelectedContainer(box);
    box->setBlocked(true);
}

void Page::InsertContainer()
{
    placeInsertedBox(new Container());
}

void Page::InsertContainerFromDisk()
{
    const QString file = Dialogs::getOpenFileName(nullptr, tr("Open image for container"), Storage::userDataFolder(),
                                                  tr("Images (*.bmp *.jpg *.png *.gif)"));
    if (file.isEmpty())
        return;
    auto *box = new Container();
    // Placed before it gets its picture, so the box already knows its page, and through it the
    // album, when setImage() runs.
    placeInsertedBox(box);
    MainWindowInterface *window = mainWindow();
    box->setImage(file, false, false, false, nullptr, false, QString(), true)
        .tell(window ? window->widget() : QApplication::activeWindow());
}

void Page::InsertContainerWidthMask()
{
    const QString file = Dialogs::getOpenFileName(nullptr, tr("Open border image"), Storage::userDataFolder(),
                                                  tr("Image Files with alpha channel (*.png)"));
    if (file.isEmpty())
        return;
    auto *box = new Container();
    placeInsertedBox(box);
    box->setBorder(file);
}

void Page::InsertTextContainer()
{
    auto *box = new TextContainer();
    // Linked to the page but not yet listed: the dialog reaches the page through its target and
    // adds the box itself on acceptance.
    box->setPage(this);
    box->setPos(m_insertPoint);
    MainWindowInterface *window = mainWindow();
    InsertTextDialog dialog(window ? window->widget() : nullptr);
    dialog.setTarget(box);
    dialog.setNewBox(true);
    // Being in the list is the proof that the dialog added the box. An accepted dialog that did
    // not add it is treated like a cancelled one, and the box is deleted below, since nobody else
    // owns it.
    if (Dialogs::exec(&dialog) == QDialog::Accepted && m_boxes.contains(box)) {
        setSelectedContainer(box);
        return;
    }
    if (!m_boxes.contains(box))
        delete box;
}

// --- records ---

PageData *Page::toPageData()
{
    // The caller owns the new record.
    auto *record = new PageData();
    for (Container *box : std::as_const(m_boxes))
        record->appendContainer(box->toContainerData());
    record->backgroundColor = m_backgroundColor;
    if (!m_backgroundName.isEmpty()) {
        // names inside the album are stored relative to it
        m_backgroundName.remove(QDir::currentPath() + QLatin1Char('/'));
        // The page's own name was shortened too, not just the record's, so making a record can
        // change this field.
        record->backgroundImageFileName = m_backgroundName;
    }
    record->pageMode = m_kind;
    record->backgroundMode = m_backgroundMode;
    record->backgroundScaleFactor = m_backgroundScale;
    record->maxZIndex = m_highestZ;
    record->minZIndex = m_lowestZ;
    record->referenceNumber = m_index;
    return record;
}

// Fills a page from a record, which stays the caller's. Boxes are appended and none is removed, so
// the page should be empty. The rectangle must have its final size beforehand, as the background
// is scaled to it; the box folder, deferral flag and copy maker must be set as well, since they
// are handed to each box.
void Page::loadPageData(PageData *record, MainWindowInterface *mainWindow)
{
    if (!record)
        return;
    m_backgroundColor = record->backgroundColor.isValid() ? record->backgroundColor : QColor(Qt::white);
    m_backgroundScale = record->backgroundScaleFactor;
    clearCachedBackground();
    if (!record->backgroundImageFileName.isEmpty()) {
        const QString folder = pageAlbumFolder(mainWindow);
        if (!folder.isEmpty())
            loadAlbumBackground(folder, record->backgroundImageFileName);
        // Kept even if no album folder was found or the picture could not be read, so that saving
        // the page does not lose the name.
        m_backgroundName = record->backgroundImageFileName;
        m_backgroundMode = record->backgroundMode;
    }
    for (ContainerData *data : std::as_const(record->containers)) {
        Container *box = data->isText ? new TextContainer() : new Container();
        // Set ahead of loadContainerData(), so that the box already counts as a clipart while it
        // loads.
        if (data->isClipart)
            box->record()->isClipart = true;
        // The box is linked to the page only after its load, so it is given the folder, the
        // deferral and the maker directly.
        box->setAlbumFolder(m_boxFolder);
        box->setDeferPictures(m_deferPictures);
        box->setCopyMaker(m_copyMaker);
        box->loadContainerData(data, mainWindow);
        // Deferral covers this load only; pictures the box is given later are not put off.
        box->setDeferPictures(false);
        box->setParentItem(this);
        box->setPage(this);
        m_boxes.append(box);
        emit signalChangeInfo();
    }
    m_highestZ = static_cast<int>(record->maxZIndex);
    m_lowestZ = static_cast<int>(record->minZIndex);
    m_index = record->referenceNumber;
    m_kind = record->pageMode;
    m_backgroundMode = record->backgroundMode;
}

// Each album page prints as two, and the cover widens with the printed pages beyond 20. For
// example, 15 album pages print as 30, which gives 6 * (220 + 2.5) = 1335; up to 10 album pages
// keep the base width.
qreal Page::coverWidthFor(int albumPages)
{
    const int printed = 2 * albumPages;
    if (albumPages == 0 || printed <= 20)
        return BaseCoverWidth;
    return 6 * (220 + 0.25 * (printed - 20));
}

void Page::setCoverSheets(int albumPages, const QRectF &)
{
    if (m_kind != 1)
        return;
    const QRectF old = rect();
    const qreal width = coverWidthFor(albumPages);
    // Without pages the cover returns to its base size at the origin, and its boxes stay where
    // they are.
    if (albumPages == 0) {
        setRect(0, 0, width, CoverHeight);
        rebuildMask(true);
        return;
    }
    setRect(old.left(), old.top(), width, CoverHeight);
    rebuildMask(true);
    // a cover without a size has no proportion to keep its boxes in
    if (old.width() <= 0 || old.height() <= 0)
        return;
    // Only positions are scaled, not the boxes' sizes. Going from 20 to 65 album pages widens the
    // cover from 1350 to 1485, so a box at x 900 moves to 990.
    const qreal sx = width / old.width();
    const qreal sy = CoverHeight / old.height();
    for (Container *box : std::as_const(m_boxes))
        box->setPos(box->pos().x() * sx, box->pos().y() * sy);
}

// The mask does not follow the page by itself, so every change of the rectangle is followed by
// this call.
void Page::rebuildMask(bool cover)
{
    delete m_mask;
    m_mask = new PageMask(this, pos(), rect(), cover);
}

// --- copying and swapping ---

int Page::ShowDuplicatePageDialog()
{
    // A new dialog each time, so its list matches the sequence's present number of pages.
    delete m_duplicateDialog;
    m_duplicateDialog = new DuplicatePageDialog(nullptr);
    if (QComboBox *combo = m_duplicateDialog->comboBox()) {
        const int count = m_owner ? int(m_owner->pages().size()) : 0;
        for (int i = 0; i < count; ++i)
            combo->addItem(QString::number(i + 1));
    }
    // The copy is made by the accepted signal, while the dialog is still running; the returned
    // code only reports the choice.
    connect(m_duplicateDialog, &QDialog::accepted, this, &Page::CopyPage);
    return Dialogs::exec(m_duplicateDialog);
}

void Page::CopyPage()
{
    if (!m_duplicateDialog)
        return;
    QComboBox *combo = m_duplicateDialog->comboBox();
    if (!combo)
        return;
    // The entries count from 1 but the index from 0, so "3" gives 2, the position in the page
    // list. An empty combo box gives -1, which copyPageTo() refuses.
    copyPageTo(combo->currentIndex());
}

// Replaces the boxes and background of the page at this list position with copies of this page's.
// All refusals come before the first change, so false means that the target is untouched.
bool Page::copyPageTo(int destination)
{
    if (!m_owner)
        return false;
    const QList<Page *> &pages = m_owner->pages();
    if (destination < 0 || destination >= pages.size())
        return false;
    Page *target = pages.at(destination);
    // copying a page onto itself would delete the boxes it copies from
    if (target == this)
        return false;
    target->m_backgroundColor = m_backgroundColor;
    target->m_backgroundName = m_backgroundName;
    // shared, as every page drawn from the same file (made first when it is still to come)
    if (m_backgroundMaker)
        m_backgroundMaker->takeNow(this);
    // takeNow() has delivered a pending background by now, so there is a finished picture to
    // share. The call also drops a job the target was still waiting for.
    target->setCachedBackground(m_cachedBackground);
    target->deleteContainers();
    // Box positions are relative to their page, so only differing left edges need a shift; two
    // pages that both start at 0 give none.
    const qreal dx = target->rect().left() - rect().left();
    for (Container *box : std::as_const(m_boxes)) {
        auto *copy = new Container(box);
        copy->setParentItem(target);
        copy->setPage(target);
        target->m_boxes.append(copy);
        emit target->signalChangeInfo();
        copy->moveBy(dx, 0);
    }
    // the target lost its boxes even when none came in: the project information changed
    if (m_boxes.isEmpty())
        emit target->signalChangeInfo();
    target->update();
    return true;
}

// Swaps the two halves of the page, judging each box by its left edge. On a page 1320 wide the
// middle is 660: a box at 100 moves to 760 and one at 700 moves to 40.
void Page::slotInvertirPagina()
{
    const qreal middle = rect().left() + rect().width() * 0.5;
    const int d = static_cast<int>(middle);
    for (Container *box : std::as_const(m_boxes)) {
        if (box->pos().x() >= middle)
            box->moveBy(-d, 0);
        else
            box->moveBy(d, 0);
    }
}

// --- input ---

void Page::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    // Every drag is accepted here, whatever it carries; handleDrop() sorts out at the drop which
    // ones have an effect.
    event->acceptProposedAction();
}

void Page::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    handleDrop(event);
}

void Page::handleDrop(QGraphicsSceneDragDropEvent *event)
{
    if (!event || !event->mimeData())
        return;
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    const QString text = urls.first().toString();
    if (DragText::hasPrefix(text, DragText::Layout)) {
        if (MainWindowInterface *window = mainWindow())
            window->slotLoadPageFromDisk(DragText::pathOf(text), m_index);
    } else if (DragText::hasPrefix(text, DragText::Background)) {
        // The display mode is left alone, so the new picture is stretched, tiled or centred like
        // the one before. A refused file changes nothing and needs no repaint.
        if (applyBackgroundFile(DragText::pathOf(text)))
            update();
    }
}

void Page::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_I)
        InsertContainer();
    else
        event->ignore();
}

void Page::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // Remembered as the place for the next inserted box.
        m_insertPoint = event->scenePos();
        QMenu menu;
        // the page's menu holds no actions: there is nothing to show
        if (!menu.actions().isEmpty())
            menu.exec(event->screenPos());
    } else if (event->button() == Qt::LeftButton) {
        clearSelectedContainer();
    }
}

QRectF Page::boundingRect() const
{
    return QRectF(0, 0, rect().width(), rect().height());
}

void Page::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    // Zero pixels per millimetre selects the screen path of paintPage().
    paintPage(painter, option, widget, true, false, 0, nullptr);
}

// --- painting ---

void Page::paintPage(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *, bool decorations,
                     bool withBackground, int pixelsPerMm, MainWindowInterface *mainWindow)
{
    const QRectF r = rect();
    const qreal left = r.left();
    const qreal top = r.top();
    const qreal w = r.width();
    const qreal h = r.height();
    qreal W = w;
    qreal H = h;
    // Three page units make one millimetre, so at 12 pixels per millimetre a page 1320 wide is
    // drawn 5280 wide. Output keeps the painter's pen and render hints as the caller set them.
    if (pixelsPerMm > 0) {
        W = w * pixelsPerMm / 3.0;
        H = h * pixelsPerMm / 3.0;
    } else {
        painter->setPen(QPen(Qt::black, 1, Qt::SolidLine));
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
    const QRect area(static_cast<int>(left), static_cast<int>(top), static_cast<int>(W), static_cast<int>(H));

    // Without decorations and background the page is plain white, even if it has a colour or
    // picture of its own.
    if (!decorations && !withBackground) {
        painter->fillRect(area, Qt::white);
    } else if (m_backgroundName.isEmpty()) {
        painter->fillRect(area, m_backgroundColor);
    } else {
        QImage picture;
        if (pixelsPerMm > 0) {
            // output reads the file, at the size it prints at
            const PrintPicture request = printBackground(pixelsPerMm, mainWindow);
            if (!request.isNull())
                picture = PrintPictures::picture(request);
        } else {
            // the screen shows a page whose background is still being made without it, made first
            if (m_backgroundMaker && !CopyMaker::showingPending())
                m_backgroundMaker->moveToFront(this);
            picture = m_cachedBackground;
        }
        // Mode 0 stretches the picture over the page, 1 tiles it and 2 centres it. A null picture
        // draws nothing in any of them, not even the page's colour.
        switch (m_backgroundMode) {
        case 0:
            if (!picture.isNull())
                painter->drawImage(QRectF(left, top, W, H), picture);
            break;
        case 1:
            if (!picture.isNull()) {
                painter->setBrush(QBrush(picture));
                painter->fillRect(area, painter->brush());
            }
            break;
        case 2:
            // On the screen a centred picture is brought to half the page's width and height: on a
            // page of 1200 by 900 it becomes 600 by 450 and starts at 300, 225.
            if (pixelsPerMm <= 0 && !picture.isNull())
                picture = centredScreenBackground(picture, int(W / 2), int(H / 2));
            if (!picture.isNull())
                painter->drawImage(QPointF(W * 0.5 - picture.width() / 2, H * 0.5 - picture.height() / 2), picture);
            break;
        default:
            break;
        }
    }

    if (isUnderMouse())
        setCursor(Qt::ArrowCursor);

    if (decorations) {
        const QStringList labels = pageLabels();
        if (labels.size() == 2) {
            painter->setPen(QColor(QStringLiteral("#CCCCCC")));
            QFont font(QStringLiteral("Verdana"), 21);
            font.setWeight(QFont::Bold);
            font.setItalic(true);
            painter->setFont(font);
            painter->drawText(QRectF(0, h + 7, w / 2, 40), Qt::AlignCenter, labels.at(0));
            painter->drawText(QRectF(w / 2, h + 7, w / 2, 40), Qt::AlignCenter, labels.at(1));
        }
        drawPageShadow(painter);
    }
}

// Gives a null request when there is nothing to print: no name, no album folder or no such file.
// The file is looked up ignoring case, so a name whose case differs on disk is still found.
PrintPicture Page::printBackground(int pixelsPerMm, MainWindowInterface *mainWindow) const
{
    if (pixelsPerMm <= 0 || m_backgroundName.isEmpty())
        return {};
    const QString folder = pageAlbumFolder(mainWindow);
    if (folder.isEmpty())
        return {};
    const QString file = Platform::findFileCaseInsensitive(folder + QStringLiteral("/backgrounds"), m_backgroundName);
    if (file.isEmpty())
        return {};
    // tiled and centred pictures are drawn at their own size
    if (m_backgroundMode != 0)
        return {file, QRect(), QSize()};
    // Rounded up, so the picture is never smaller than the area it fills: a width of 1000 at 10
    // pixels per millimetre is 3333.3 and asks for 3334.
    return PrintPictures::stretched(
        file, QSize(qCeil(rect().width() * pixelsPerMm / 3.0), qCeil(rect().height() * pixelsPerMm / 3.0)));
}

// Gives either two labels, left and right, or none, which paintPage() relies on. An ordinary page
// stands for two printed ones, so number 3 is labelled 5 and 6. On a cover the back is on the
// left.
QStringList Page::pageLabels() const
{
    if (!m_owner)
        return {};
    if (m_kind == 0)
        return {QString::number(2 * m_number - 1), QString::number(2 * m_number)};
    if (m_kind == 1)
        return {tr("Contraportada"), tr("Portada")};
    return {};
}

void Page::drawPageShadow(QPainter *painter)
{
    const qreal w = rect().width();
    const qreal h = rect().height();
    // Each target is worked out from the picture's own size: the edge strips keep their thickness
    // and are stretched along the page, while the corners keep both measures. All of it lies
    // outside the page's rectangle.
    const auto draw = [painter](const QString &name, auto target) {
        const QPixmap picture(name);
        painter->drawPixmap(target(picture.width(), picture.height()), picture, QRectF(picture.rect()));
    };
    draw(QStringLiteral(":/images/pageBorderBottom.png"), [&](int, int ph) { return QRectF(0, h, w, ph); });
    draw(QStringLiteral(":/images/pageBorderRight.png"), [&](int pw, int) { return QRectF(w, 0, pw, h); });
    draw(QStringLiteral(":/images/pageBorderLeft.png"), [&](int pw, int) { return QRectF(-pw, 0, pw, h); });
    draw(QStringLiteral(":/images/pageBorderRightBottom.png"), [&](int pw, int ph) { return QRectF(w, h, pw, ph); });
    draw(QStringLiteral(":/images/pageBorderLeftBottom.png"), [&](int pw, int ph) { return QRectF(-pw, h, pw, ph); });
}

// --- background ---

QImage Page::scaledBackground(const QString &file, int w, int h)
{
    return CachedCopy::scaled(file, QSize(w, h));
}

const QImage &Page::centredScreenBackground(const QImage &picture, int w, int h)
{
    // Scaled once per picture and page size, not at every repaint.
    if (m_centredKey != picture.cacheKey() || m_centredBackground.size() != QSize(w, h)) {
        m_centredKey = picture.cacheKey();
        m_centredBackground = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    return m_centredBackground;
}

// The folder set for the boxes comes first, then the album of the page's own sequence, and the
// window's open album only for a page without a sequence. Empty means that no album is known, and
// callers must check for it.
QString Page::pageAlbumFolder(MainWindowInterface *mainWindow) const
{
    if (!m_boxFolder.isEmpty())
        return m_boxFolder;
    // a page of a sequence belongs to that album and to no other
    if (m_owner)
        return m_owner->album() ? m_owner->album()->albumFolder : QString();
    MainWindowInterface *window = mainWindow ? mainWindow : Gui::mainWindow();
    if (window && window->pageSequence() && window->pageSequence()->album())
        return window->pageSequence()->album()->albumFolder;
    return QString();
}

void Page::setBackgroundImage(const QString &path)
{
    // released whether or not the page had a name for it
    clearCachedBackground();
    // For "/a/backgrounds/x.jpg" the folder is "/a/backgrounds" and the copy is
    // "/a/backgrounds/snapshoot/x.jpg". A path without a slash has no folder, so no copy is looked
    // for or written.
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    const QString folder = slash >= 0 ? path.left(slash) : QString();
    const QString fileName = path.mid(slash + 1);
    const QString cacheFile = folder + QStringLiteral("/snapshoot/") + fileName;

    if (!folder.isEmpty() && QFileInfo::exists(cacheFile)) {
        m_cachedBackground = BackgroundPictures::load(cacheFile);
    } else {
        // Decoded at the page's size, and read only when there: a reader retries a missing name
        // with every format's suffix.
        m_cachedBackground = scaledBackground(path, int(rect().width()), int(rect().height()));
        // never leave cache files in folders that are not the album's
        const QString album = pageAlbumFolder();
        // The order matters: writing comes last, once the folder exists and lies inside the album,
        // and the picture is shared under the copy's path only if writing succeeded.
        if (!folder.isEmpty() && QFileInfo(folder + QStringLiteral("/snapshoot")).isDir()
            && Platform::isInsideFolder(album, cacheFile)
            && CachedCopy::write(m_cachedBackground, cacheFile, album))
            BackgroundPictures::keep(cacheFile, m_cachedBackground);
    }
    // Only the bare name is kept; printing and reopening look it up in the album's "backgrounds"
    // folder.
    m_backgroundName = fileName;
    const int black = m_backgroundColor.toCmyk().black();
    m_backgroundColor = QColor(0, 0, black);
}

// False means that the file could not be copied into the album and the page is unchanged. Without
// an album, or with an empty path, the path is applied directly, with no copying.
bool Page::applyBackgroundFile(const QString &path)
{
    const QString album = pageAlbumFolder();
    if (album.isEmpty() || path.isEmpty()) {
        setBackgroundImage(path);
        return true;
    }
    const QString backgrounds = album + QStringLiteral("/backgrounds");
    const QFileInfo source(path);
    if (source.absolutePath() == QFileInfo(backgrounds).absoluteFilePath()) {
        setBackgroundImage(path);
        return true;
    }
    // A picture from elsewhere is copied into the album first, so that reopening and
    // printing find it under its name in "backgrounds".
    const QString base = source.completeBaseName();
    const QString suffix = source.suffix().isEmpty() ? QString() : QLatin1Char('.') + source.suffix();
    QString target = backgrounds + QLatin1Char('/') + source.fileName();
    // If "sea.jpg" is taken by a different picture, "sea_1.jpg" is tried, then "sea_2.jpg". The
    // search ends at a free name or at a file with the same contents; the latter is used as it is,
    // so applying a picture twice adds no second file.
    for (int n = 1; QFileInfo::exists(target) && !sameContents(path, target); ++n)
        target = backgrounds + QLatin1Char('/') + base + QLatin1Char('_') + QString::number(n) + suffix;
    if (!QFileInfo::exists(target) && !FileWriter::copyFile(path, {target, album, false})) {
        // Applied by its bare name it would be gone on reopening: the page keeps its background.
        qWarning("Background not copied into the album: %s", qUtf8Printable(target));
        MainWindowInterface *window = mainWindow();
        Dialogs::message(window ? window->widget() : QApplication::activeWindow(), QMessageBox::Warning, tr("Fondo"),
                         tr("No se ha podido copiar el fondo en el álbum:\n") + target, QMessageBox::Ok);
        return false;
    }
    setBackgroundImage(target);
    return true;
}

void Page::loadAlbumBackground(const QString &albumFolder, const QString &name)
{
    // The name comes from a record, so one with folders in it is refused and cannot lead out of
    // the album's "backgrounds" folder.
    if (!Platform::isPlainPathComponent(name)) {
        qWarning("Page background skipped, not a plain file name: %s", qUtf8Printable(name));
        return;
    }
    const QString backgrounds = albumFolder + QStringLiteral("/backgrounds");
    const QString snapshoot = backgrounds + QStringLiteral("/snapshoot");
    const QString cacheFile = snapshoot + QLatin1Char('/') + name;
    if (QFileInfo::exists(cacheFile)) {
        m_cachedBackground = BackgroundPictures::load(cacheFile);
        return;
    }
    // Decoded at the page's size from a regular file only: a named pipe would block the reader.
    const QString full = Platform::findFileCaseInsensitive(backgrounds, name);
    const QSize size(int(rect().width()), int(rect().height()));
    // Captures copies only and nothing of the page, because it may run on a decoding thread while
    // the page changes or is deleted.
    const auto make = [full, size, cacheFile, albumFolder] {
        MadeCopy made;
        made.picture = scaledBackground(full, size.width(), size.height());
        // If the copy cannot be written, the name stays empty but the picture is still returned,
        // so the page can show it.
        if (CachedCopy::write(made.picture, cacheFile, albumFolder))
            made.written = cacheFile;
        return made;
    };
    if (m_copyMaker) {
        // with the other missing copies of an opening album, on the decoding threads
        m_backgroundMaker = m_copyMaker;
        // The copy's path identifies the job, so pages with the same background wait for one
        // decoding between them.
        m_copyMaker->addBackground(this, cacheFile, make);
        return;
    }
    // Without a maker the picture is made here, before the call returns.
    backgroundArrived(make());
}

void Page::SelectBackground()
{
    const QString file = Dialogs::getOpenFileName(nullptr, tr("Open background image"), Storage::userDataFolder(),
                                                  tr("Image Files (*.png *.jpg *.jpeg *.bmp *.gif)"));
    if (!file.isEmpty()) {
        // A picture that cannot be kept in the album leaves the page as it was.
        if (!applyBackgroundFile(file))
            return;
        update();
    }
    m_backgroundMode = 1;
}

void Page::SelectBackgroundColor()
{
    const QColor colour = Dialogs::getColor(Qt::white, nullptr);
    // A cancelled dialog gives an invalid colour and changes nothing.
    if (!colour.isValid())
        return;
    // The name has to go, since paintPage() uses the colour only when there is none.
    m_backgroundName.clear();
    clearCachedBackground();
    m_backgroundColor = colour;
    update();
}

} // namespace Gui
