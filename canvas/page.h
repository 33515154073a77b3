#pragma once

#include <QColor>
#include <QGraphicsRectItem>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>

class PageSequence;
struct PageData;
class QGraphicsSceneDragDropEvent;

namespace Gui {

class Container;
class CopyMaker;
class DuplicatePageDialog;
class MainWindowInterface;
struct MadeCopy;
class PageMask;
struct PrintPicture;

// One album page (kind 0, printed as a spread) or the cover (kind 1) as a scene item. Holds the
// background, the boxes (child items), the mask overlay, the z counters and the selected box,
// and converts itself to and from a PageData record.
class Page : public QObject, public QGraphicsRectItem
{
    Q_OBJECT

public:
    static constexpr int CoverHeight = 930;
    static constexpr int BaseCoverWidth = 1320;

    Page(qreal x, qreal y, qreal width, qreal height, QGraphicsItem *parent = nullptr);
    ~Page() override;

    // --- boxes ---
    // Takes the box (parent item, page link); a box already listed is not listed twice. A box
    // of another page leaves that page's list: iterate over a copy when moving a page's boxes.
    void addContainer(Container *box);
    // The last listed box at exactly z, or null.
    Container *containerAtZ(int z) const;
    void setSelectedContainer(Container *box);
    void clearSelectedContainer();
    Container *selectedContainer() const { return m_selectedBox; }
    const QList<Container *> &containers() const { return m_boxes; }
    // Takes the box out of the list (it is not deleted) and clears its page link; clears the
    // selection when it was it. A box's destructor calls it.
    void removeContainer(Container *box);
    // Deletes every box and empties the list and the selection; the boxes are unlinked first.
    void deleteContainers();
    // A page that is not shown lets its boxes' pictures go (those read from cached copies);
    // drawing a box, or restorePictures, reads them again.
    void releasePictures();
    void restorePictures();
    bool picturesReleased() const { return m_picturesReleased; }
    // While set, boxes loaded from records do not read the cached copies they find until shown.
    void setPicturesDeferred(bool deferred) { m_deferPictures = deferred; }
    // While set, boxes loaded from records leave their missing cached copies to the maker, and
    // the page its missing background copy.
    void setCopyMaker(CopyMaker *maker) { m_copyMaker = maker; }
    // Whether the background or a box still waits for its cached copy.
    bool hasPendingCopies() const;
    bool isBackgroundPending() const { return !m_backgroundMaker.isNull(); }
    // The maker's background copy reaches the page.
    void backgroundArrived(const MadeCopy &made);

    // --- records ---
    PageData *toPageData();
    void loadPageData(PageData *record, MainWindowInterface *mainWindow = nullptr);
    // Cover size for an album of albumPages pages; pages of other kinds are left alone.
    // The rectangle some callers pass is not read.
    void setCoverSheets(int albumPages, const QRectF &unused = QRectF());
    // Cover width in scene units for an album of albumPages pages.
    static qreal coverWidthFor(int albumPages);

    // --- painting and background ---
    void paintPage(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget, bool decorations,
                   bool withBackground, int pixelsPerMm, MainWindowInterface *mainWindow = nullptr);
    void drawPageShadow(QPainter *painter);
    // What output at pixelsPerMm > 0 draws of the background picture; null for none.
    PrintPicture printBackground(int pixelsPerMm, MainWindowInterface *mainWindow = nullptr) const;
    // The two labels drawn under the page: left and right half; none without an owner or for
    // other kinds than page and cover.
    QStringList pageLabels() const;
    void setBackgroundImage(const QString &path);
    // A picture from anywhere made the page's background: copied into the album's
    // "backgrounds" folder first when the page belongs to an album. False, with the user told
    // and the page's background as it was, when that copy cannot be made.
    bool applyBackgroundFile(const QString &path);
    // The album folder the page belongs to: its box folder, its sequence's album, or else the
    // open album of the main window; empty when none is known.
    QString pageAlbumFolder(MainWindowInterface *mainWindow = nullptr) const;
    // The background picture of the file scaled to cover w x h (keeping the aspect ratio by
    // expanding), decoded at that size; null when it is no regular file or cannot be read.
    static QImage scaledBackground(const QString &file, int w, int h);

    // Copies this page onto the page at list position destination of the owner sequence.
    // False (nothing changes) for this page itself or a position out of range.
    bool copyPageTo(int destination);

    // Drops handed on by boxes land here too.
    void handleDrop(QGraphicsSceneDragDropEvent *event);

    // --- fields ---
    PageMask *pageMask() const { return m_mask; }
    QString boxFolder() const { return m_boxFolder; }
    void setBoxFolder(const QString &folder) { m_boxFolder = folder; }
    int backgroundMode() const { return m_backgroundMode; }
    void setBackgroundMode(int mode) { m_backgroundMode = mode; }
    int kind() const { return m_kind; }
    void setKind(int kind) { m_kind = kind; }
    PageSequence *owner() const { return m_owner; }
    void setOwner(PageSequence *owner) { m_owner = owner; }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &colour) { m_backgroundColor = colour; }
    int number() const { return m_number; }
    void setNumber(int number) { m_number = number; }
    QString backgroundName() const { return m_backgroundName; }
    void setBackgroundName(const QString &name) { m_backgroundName = name; }
    // Null when the page has none.
    QImage cachedBackground() const { return m_cachedBackground; }
    bool hasCachedBackground() const { return !m_cachedBackground.isNull(); }
    // A background copy still to come is not wanted any more.
    void setCachedBackground(const QImage &picture);
    void clearCachedBackground() { setCachedBackground(QImage()); }
    double backgroundScale() const { return m_backgroundScale; }
    void setBackgroundScale(double scale) { m_backgroundScale = scale; }
    int lowestZ() const { return m_lowestZ; }
    void setLowestZ(int z) { m_lowestZ = z; }
    int highestZ() const { return m_highestZ; }
    void setHighestZ(int z) { m_highestZ = z; }
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    QPointF insertPoint() const { return m_insertPoint; }
    void setInsertPoint(const QPointF &point) { m_insertPoint = point; }
    DuplicatePageDialog *duplicateDialog() const { return m_duplicateDialog; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

signals:
    void signalChangeInfo();

public slots:
    void CopyPage();
    void InsertContainer();
    void InsertContainerFromDisk();
    void InsertContainerWidthMask();
    void InsertTextContainer();
    void SelectBackground();
    void SelectBackgroundColor();
    int ShowDuplicatePageDialog();
    void slotInvertirPagina();

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void placeInsertedBox(Container *box);
    void rebuildMask(bool cover);
    void loadAlbumBackground(const QString &albumFolder, const QString &name);
    // The background of the centred mode as the screen shows it, w x h.
    const QImage &centredScreenBackground(const QImage &picture, int w, int h);

    PageMask *m_mask = nullptr;
    QString m_boxFolder;
    int m_backgroundMode = 0;
    int m_kind = 0;
    QList<Container *> m_boxes;
    PageSequence *m_owner = nullptr;
    QColor m_backgroundColor = Qt::white;
    int m_number = 0;
    QString m_backgroundName;
    QImage m_cachedBackground;
    QImage m_centredBackground;
    qint64 m_centredKey = 0;
    double m_backgroundScale = 1.0;
    int m_lowestZ = 0;
    int m_highestZ = 0;
    int m_index = -1;
    Container *m_selectedBox = nullptr;
    QPointF m_insertPoint = QPointF(50, 100);
    DuplicatePageDialog *m_duplicateDialog = nullptr;
    bool m_picturesReleased = false;
    bool m_deferPictures = false;
    CopyMaker *m_copyMaker = nullptr;
    // The maker of the background copy still to come.
    QPointer<CopyMaker> m_backgroundMaker;
};

} // namespace Gui
