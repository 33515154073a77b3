#pragma once

#include <QColor>
#include <QFont>
#include <QByteArray>
#include <QGraphicsRectItem>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <functional>

#include "placementresult.h"

struct ContainerData;
class QStyleOptionGraphicsItem;
class QWidget;
class QPainter;
class QMimeData;

namespace Gui {

class CopyMaker;
class MainWindowInterface;
class Page;
struct MadeCopy;
struct PrintPicture;
class Resizer;
class Rotator;
class RubberBand;
class SetSize;

// One box on a page: empty, a placed photo or a clipart, optionally under a border picture.
// The rectangle is always centred on the item's origin; the position is the box's centre.
class Container : public QObject, public QGraphicsRectItem
{
    Q_OBJECT

public:
    static constexpr int ResizerCount = 8;
    static inline const QString EmptyImage = QStringLiteral(":no-image.png");

    Container();
    // Page duplication: same rectangle, position and rotation, no picture; owns its own border copy.
    explicit Container(Container *source);
    ~Container() override;

    // --- lock, geometry and record ---
    void setBlocked(bool locked);
    bool isLocked() const { return m_locked; }
    void applyRotation();
    virtual void updateHandles();
    // A new, unowned copy that is on no page. The caller owns it.
    virtual Container *clone();
    // A new record describing the box; the caller owns it.
    ContainerData *toContainerData();
    void computeQuality();
    int quality() const { return m_quality; }
    void setQuality(int quality) { m_quality = quality; }
    QRectF boundingRect() const override;

    // --- drawing ---
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    // The drawing contract of every box. pixelsPerMm > 0 scales the geometry by pixelsPerMm / 3.
    virtual void drawContents(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget,
                              bool forOutput, bool drawAny, bool fullResolution, int pixelsPerMm,
                              QColor emptyFill);
    virtual void showContextMenu(const QPoint &screenPosition);
    // What full-resolution output draws of the box's picture and of its border at
    // pixelsPerMm; null when nothing is drawn.
    PrintPicture printPicture(int pixelsPerMm) const;
    PrintPicture printBorder(int pixelsPerMm) const;

    // --- contents (set, border, load from a record) ---
    // Why the box could not take the picture (found nowhere, unreadable, not stored in the
    // album), false as a truth value; the box then keeps what it had, names and used-photo entry
    // included. Nothing is shown: the caller tells the user (PlacementResult::tell, or one
    // summary for a batch).
    PlacementResult setImage(QString fileName, bool forEditor = false, bool noGalleryRefresh = false,
                  bool keepName = false, MainWindowInterface *mainWindow = nullptr, bool isClipart = false,
                  QString photoPath = QString(), bool digestName = false, bool keepPaintZone = false);
    void setBorder(QString fileName);
    // The box's record takes copies; the given record stays the caller's.
    void loadContainerData(ContainerData *record, MainWindowInterface *mainWindow = nullptr);
    // Empties a picture box (the Delete key): no picture, no photo path, the main window refreshed.
    void emptyBox();

    // --- state the page, the handles and the photo editor use ---
    ContainerData *record() const { return m_record; }
    Page *page() const { return m_page; }
    // A box that has been on a page keeps the main window's list of placed photos.
    void setPage(Page *page);
    // Whether the box's photo counts in the main window's placed photos when the box goes
    // (the editor's working copy never does).
    void setCountsInUsedPhotos(bool counts) { m_countsInUsedPhotos = counts; }
    QString albumFolder() const { return m_albumFolder; }
    void setAlbumFolder(const QString &folder) { m_albumFolder = folder; }
    // The page's selected box (set and cleared by the page); not the scene's item selection.
    bool isBoxSelected() const { return m_selected; }
    void setBoxSelected(bool selected) { m_selected = selected; }
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing) { m_editing = editing; }
    bool isClipart() const;
    bool isText() const;
    bool isEmpty() const { return m_imageFile == EmptyImage; }

    QString imageFile() const { return m_imageFile; }
    void setImageFile(const QString &file) { m_imageFile = file; }
    QString photoPath() const { return m_photoPath; }
    void setPhotoPath(const QString &path) { m_photoPath = path; }
    QString borderFile() const { return m_borderFile; }
    bool hasBorder() const { return m_hasBorder; }
    QPixmap borderPicture() const { return m_hasBorder ? m_borderPicture : QPixmap(); }

    // Both pictures are read again from the box's cached copy when they were released.
    QPixmap displayPicture() const;
    // The photo editor's result: becomes both the shown and the editor's starting picture.
    void setDisplayPicture(const QPixmap &picture);
    // The photo editor's result when only its straightening turns it: the box keeps the unturned
    // picture and the angle, and shows the picture straightened once.
    void setStraightenedPicture(const QPixmap &unturned, double angle);
    QPixmap sourcePicture() const;
    void setSourcePicture(const QPixmap &picture);

    // A box whose pictures came from its cached copy, unchanged since, can let them go while its
    // page is not shown: restorePictures (or any drawing or use of them) reads the copy again.
    // Other boxes keep theirs.
    void releasePictures();
    void restorePictures();
    bool picturesReleased() const { return m_picturesReleased; }
    // While set, loadContainerData only notes an existing cached copy, released, and reads it
    // when the pictures are first needed.
    void setDeferPictures(bool defer) { m_deferPictures = defer; }
    // While set, loadContainerData leaves a missing cached copy to the maker: the box shows what
    // an empty box shows until the copy arrives, and whatever needs its picture sooner takes it.
    void setCopyMaker(CopyMaker *maker);
    bool isCopyPending() const { return m_copyPending; }

    double aspectRatio() const { return m_aspectRatio; }
    void setAspectRatio(double ratio) { m_aspectRatio = ratio; }
    QRectF cropRect() const { return m_cropRect; }
    void setCropRect(const QRectF &rect) { m_cropRect = rect; }
    double boundingScale() const { return m_boundingScale; }

    RubberBand *resizeBand() const { return m_resizeBand; }
    void setResizeBand(RubberBand *band) { m_resizeBand = band; }
    Resizer *resizer(int index) const;
    Rotator *rotator() const { return m_rotator; }

    // Replaces the resize handle at index by a new one (the text box's edge handles).
    void replaceResizer(int index);

    // The path of a picture of the album: folder + "/" + sub + "/" + file.
    static QString albumPath(const QString &folder, const QString &sub, const QString &file);
    // Central crop of a picture of pw x ph to a box of bw x bh (both in their own units).
    static QRect centralCrop(int pw, int ph, double bw, double bh);
    // 2 good, 1 medium, 0 low for a cropped width px in a box bw units wide.
    static int qualityFor(double px, double bw);
    // The Delete key, from the main keys or the keypad, with no other modifier.
    static bool isDeleteKey(int key, Qt::KeyboardModifiers modifiers);
    // MD5 of the whole picture as BMP and of the bytes of the file it came from, then the
    // extension of fileName's last path component, lower-cased, letters and digits only.
    static QString digestName(const QImage &picture, const QByteArray &sourceBytes, const QString &fileName);
    // The suffix of a stored name: ".ext" of the file name alone (the whole name without a ".").
    static QString storedSuffix(const QString &fileName);
    // What a drag out of the box carries: two equal URLs of the photo path, and the box itself
    // for this process only (BoxDragData). The caller owns the result.
    QMimeData *createDragData();
    // The record's font as drawn: its family at the record's size (12 points for size 0), with
    // the record's style flags.
    static QFont recordFont(const ContainerData *data);
    static QFont recordFont(int size, const QString &family, bool bold, bool italic, bool underline,
                            bool overline);
    // The first URL of a drop as text, without any "file:///".
    static QString dropText(const QMimeData *data);

public slots:
    void Delete();
    void Duplicate();
    void EditImage();
    void SelectMark();
    void SelectImageFromDisk();
    bool OpenCropDialog(bool position = false);
    void OpenCropFromDisk(bool position = false);
    void SendToBack();
    void MoveToBack();
    void SendToFront();
    void MoveToFront();
    void OpenSetSize();
    void FixSetSize();
    void Rotate90Left();
    void Rotate90Right();

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

    // The album folder A of the open album, reached through the page or the main window.
    QString openAlbumFolder(MainWindowInterface *mainWindow = nullptr) const;
    // Target rectangle of a drawing: the box's rectangle, scaled by n / 3 when n > 0.
    QRectF targetRect(int pixelsPerMm) const;
    void drawBorder(QPainter *painter, const QRectF &target, bool fullResolution, int pixelsPerMm);
    void drawSelectionFrame(QPainter *painter, const QRectF &target, bool rotationGuide);
    // Detaches the box from its page and scene and deletes it once control is back in the loop.
    void detachAndDeleteLater();
    void copyCommonInto(Container *copy) const;
    void setBorderPicture(const QPixmap &picture, bool owned);
    // The display picture: the source picture straightened once by the record's angle.
    void showStraightened();
    // The pictures are about to be set anew: they are the box's own from now on, not its copy's.
    void ownPictures();
    // The record's picture from the album folder F: its cached copy, else a copy made from the
    // stored picture (as a clipart when only that is found). readFrom gets the copy read, empty
    // when the picture was made.
    QImage recordPicture(const QString &F, QString *readFrom);

    ContainerData *m_record = nullptr;

private:
    friend class CopyMaker;
    struct Placement;
    // The maker's result; needed is set when it was made for a use now, not for the queue.
    void copyArrived(const MadeCopy &made, bool needed);
    // What the record's copy is made from (see recordPicture), for any thread.
    std::function<MadeCopy()> recordCopyWork(const QString &F) const;
    // What both constructors start with: a locked, selectable box without a picture, with a new record.
    void initItem();
    void createHandles();
    // Finds, reads and stores the picture without touching the box; false leaves all as it was.
    PlacementResult preparePlacement(Placement &placement) const;
    void commitPlacement(const Placement &placement);
    // The file a box's photo is placed again from: its gallery photo, else its stored copy.
    QString placementSource(const QString &albumFolder) const;
    // A move's source: no picture, no photo path, one used-photo entry less.
    void clearPicture(MainWindowInterface *window);
    void dropFromBox(Container *source);

    int m_quality = 0;
    bool m_selected = false;
    bool m_editing = false;
    bool m_locked = true;
    QString m_albumFolder;
    QPixmap m_displayPicture;
    QPixmap m_sourcePicture;
    QPixmap m_borderPicture;
    bool m_hasBorder = false;
    RubberBand *m_resizeBand = nullptr;
    double m_aspectRatio = 1.0;
    QRectF m_cropRect = QRectF(-100, -75, 200, 150);
    QString m_borderFile;
    QString m_imageFile = EmptyImage;
    QString m_photoPath;
    Resizer *m_resizers[ResizerCount] = {};
    Rotator *m_rotator = nullptr;
    Page *m_page = nullptr;
    double m_boundingScale = 1.09;
    SetSize *m_sizeDialog = nullptr;
    bool m_countsInUsedPhotos = false;
    bool m_usedPhotoRemoved = false;
    bool m_deleting = false;
    // The cached copy the pictures were read from; empty when they cannot be read again.
    QString m_pictureCopy;
    bool m_picturesReleased = false;
    bool m_deferPictures = false;
    QString m_pictureFolder;
    QPointer<CopyMaker> m_copyMaker;
    bool m_copyPending = false;
};

} // namespace Gui
