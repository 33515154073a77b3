/*
 * Drives the photo editor's entry points as a user would and checks what becomes of the box, its
 * record and the stored photo. A test builds an Album, places photos on its page and sets the
 * `user` callback; openCropFromDisk or openCropDialog then reaches the exec hook, which runs that
 * callback on the editor and closes it with the callback's answer. Results are read afterwards
 * from the record, the displayed picture and the bytes on disk. The main window, the dialog hooks,
 * the working folder and the file size limit belong to the whole process, so whatever changes one
 * has to put it back.
 */
#include <cropcontainer.h>
#include <cropdialog.h>
#include <photoeditorentry.h>
#include <picturefilters.h>
#include <straightening.h>

#include <fakemainwindow.h>

#include <albumdata.h>
#include <container.h>
#include <containerdata.h>
#include <dialogs.h>
#include <page.h>
#include <pagesequence.h>
#include <rubberband.h>

#include <pelmoraresources.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <memory>

namespace {

// Red holds the column and green the row, both modulo 256, so a colour read from a picture tells
// which photo pixel it came from: (220, 130) gives red 220, green 130 and blue 44 + 43 = 87.
QImage gradient(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 5 + y / 3) % 256));
    return image;
}

// QImage's own comparison treats a different pixel format as a difference, so both sides are
// brought to ARGB32 first. Pictures that went through a pixmap can then be compared with ones that
// did not.
bool samePixels(const QImage &a, const QImage &b)
{
    return a.size() == b.size() && a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

// A file that cannot be opened gives the same empty array as an empty file, so two missing files
// would compare equal.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lookup is by object name at run time and gives null for an unknown name. Callers click the
// result directly, so the names must match those set in the dialog.
QPushButton *button(Gui::CropDialog *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QLatin1String(name));
}

// An open album with one page, in a temporary folder, and a main window that answers the editor.
struct Album
{
    // Declared first and therefore destroyed last: the folder is removed only after the other
    // members are gone.
    QTemporaryDir dir;
    FakeMainWindow window;
    std::unique_ptr<PageSequence> sequence;
    QString folder;
    // Counts each dialog that reaches the exec hook, even one that is not a CropDialog or that
    // finds no `user` set, so 0 means that no dialog was run.
    int editorRuns = 0;
    // Plays the user inside the open editor and returns the dialog code to close it with. Set it
    // before calling the entry point; left empty, the editor is answered with Rejected.
    std::function<int(Gui::CropDialog *)> user;

    // The order matters: folders first, then the sequence with its album folder, then the window
    // that points to the sequence, and only then is that window made the global one.
    Album()
    {
        folder = dir.path() + QStringLiteral("/album");
        QDir().mkpath(folder + QStringLiteral("/containers/snapshoot"));
        QDir().mkpath(folder + QStringLiteral("/galleries"));
        sequence = std::make_unique<PageSequence>(578, 805);
        sequence->album()->albumFolder = folder;
        sequence->addPages(1);
        window.sequence = sequence.get();
        Gui::setMainWindowForTesting(&window);
        gradient(QSize(1200, 800)).save(folder + QStringLiteral("/galleries/IMG_01.jpg"));
        // The hook captures `this`, so it must not outlive the Album; the destructor takes it out
        // again.
        Gui::Dialogs::setExecHook([this](QDialog *dialog) {
            ++editorRuns;
            auto *editor = qobject_cast<Gui::CropDialog *>(dialog);
            if (!editor || !user)
                return int(QDialog::Rejected);
            const int result = user(editor);
            // No event loop runs here, so the hook closes the editor itself. Calling accept() or
            // reject() lets the dialog's own closing code run before the entry point sees the
            // result.
            if (result == QDialog::Accepted)
                editor->accept();
            else
                editor->reject();
            return result;
        });
    }

    // The hooks go first because they hold a pointer to this object. The sequence is destroyed
    // while the main window is still registered, so page and box clean-up can still reach it; the
    // global pointer is cleared last, before `window` itself goes.
    ~Album()
    {
        Gui::Dialogs::resetHooks();
        sequence.reset();
        Gui::setMainWindowForTesting(nullptr);
    }

    Gui::Page *page() const { return sequence->pageAt(0); }

    // A gallery photo of its own size, for numbers that map to whole scene units.
    void addPhoto(const QString &name, const QSize &size)
    {
        // Call this before placePhoto with the same name, since placing reads the file from the
        // galleries folder.
        gradient(size).save(folder + QStringLiteral("/galleries/") + name);
    }

    // The default shape is a 300 x 300 square around the origin. On the 1200 x 800 photo this
    // leaves a centred part of 800 x 800 pixels, starting at x = (1200 - 800) / 2 = 200, the zone
    // many tests start from.
    Gui::Container *placePhoto(const QRectF &shape = QRectF(-150, -150, 300, 300),
                               const QString &photo = QStringLiteral("IMG_01.jpg"))
    {
        auto *box = new Gui::Container;
        box->setRect(shape);
        page()->addContainer(box);
        box->setImage(folder + QStringLiteral("/galleries/") + photo, false, false, false, &window, false,
                      QString(), true);
        return box;
    }

    // The path is built from the box's present file name, so after an edit that gives the box a
    // new file it leads to the new one. Keep the old name or path beforehand to look at the old
    // file.
    QString stored(const Gui::Container *box) const
    {
        return folder + QStringLiteral("/containers/") + box->imageFile();
    }
};

} // namespace

class TestPhotoEditorEntry : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before the first test function, so the resources are there before any
    // editor is built.
    void initTestCase() { initPelmoraResources(); }

    // Positioning, the mode chosen by passing true, changes only the record's paint zone. The file
    // must keep both its name and its bytes.
    void positionEditThenAcceptKeepsFileNameAndBytes()
    {
        Album album;
        Gui::Container *box = album.placePhoto();
        QCOMPARE(box->record()->paintZone, QRect(200, 0, 800, 800));
        const QString name = box->imageFile();
        const QByteArray bytes = bytesOf(album.stored(box));
        QVERIFY(!bytes.isEmpty());

        bool editing = false;
        QRectF startBand;
        album.user = [&](Gui::CropDialog *editor) {
            // Sampled while the editor is open, because the editing flag is down again once the
            // call returns.
            editing = box->isEditing();
            button(editor, "btnCut")->click();
            // The band starts on the box's part and is moved to the photo's left edge.
            startBand = editor->cropBox()->bandInScene();
            editor->cropBox()->band()->setPos(-150, 0);
            // The photo is shown 900 x 600 units large from (-450, -300), so 800 pixels are 600
            // units and the zone's x = 200 lies at -300. Moving the band by -150 brings its left
            // edge to -450, which is pixel 0.
            button(editor, "btnAplicar")->click();
            return int(QDialog::Accepted);
        };
        Gui::PhotoEditorEntry::openCropFromDisk(box, true, &album.window);
        QCOMPARE(album.editorRuns, 1);
        QVERIFY(editing);
        QCOMPARE(startBand, QRectF(-300, -300, 600, 600));
        QCOMPARE(box->record()->paintZone, QRect(0, 0, 800, 800));
        QCOMPARE(box->imageFile(), name);
        QCOMPARE(bytesOf(album.stored(box)), bytes);
        QVERIFY(!box->isEditing());
        // The box shows the chosen part: the photo's left edge.
        const QImage shown = box->displayPicture().toImage();
        QCOMPARE(shown.size(), QSize(300, 300));
        // Display pixel 1 lies about 4 photo pixels from the left edge, so red is near 4. With the
        // old centred zone it would be near 204.
        QVERIFY(qRed(shown.pixel(1, 150)) < 8);
    }

    void cancelLeavesTheFileByteIdentical()
    {
        Album album;
        Gui::Container *box = album.placePhoto();
        // This zone differs on purpose from the centred one; otherwise the last check could not
        // tell a box that was shown afresh from one left alone.
        box->record()->paintZone = QRect(0, 0, 800, 800); // chosen earlier
        const QString name = box->imageFile();
        const QByteArray bytes = bytesOf(album.stored(box));
        album.user = [](Gui::CropDialog *editor) {
            button(editor, "btnRotateRight")->click();
            button(editor, "btnGray")->click();
            return int(QDialog::Rejected);
        };
        Gui::PhotoEditorEntry::openCropFromDisk(box, true, &album.window);
        QCOMPARE(bytesOf(album.stored(box)), bytes);
        QCOMPARE(box->imageFile(), name);
        // Shown afresh: the centred part again.
        QCOMPARE(box->record()->paintZone, QRect(200, 0, 800, 800));
    }

    // Cropping, the mode chosen by passing false, cuts the stored file itself. The same band that
    // would only move the paint zone in the other mode here turns 1200 x 800 pixels into 800 x
    // 800.
    void cropAcceptRewritesTheStoredPhotoUnderItsName()
    {
        Album album;
        Gui::Container *box = album.placePhoto();
        const QString name = box->imageFile();
        album.user = [](Gui::CropDialog *editor) {
            button(editor, "btnCut")->click(); // the band starts on the box's part, 800 x 800
            button(editor, "btnAplicar")->click();
            return int(QDialog::Accepted);
        };
        Gui::PhotoEditorEntry::openCropFromDisk(box, false, &album.window);
        QCOMPARE(box->imageFile(), name);
        const QImage stored(album.stored(box));
        QCOMPARE(stored.size(), QSize(800, 800));
        // The zone counts in pixels of the stored photo. After the cut the old offset of 200 no
        // longer applies, and the whole 800 x 800 picture is the box's part.
        QCOMPARE(box->record()->paintZone, QRect(0, 0, 800, 800));
    }

    // Two boxes can use one stored file. Editing one of them must write a new file for that box
    // and leave the shared file to the other.
    void editOfASharedFileLeavesTheOtherBoxes()
    {
        Album album;
        Gui::Container *first = album.placePhoto();
        Gui::Container *second = album.placePhoto();
        QCOMPARE(first->imageFile(), second->imageFile()); // equal placements, one stored file
        const QString shared = first->imageFile();
        const QByteArray bytes = bytesOf(album.stored(second));
        album.user = [](Gui::CropDialog *editor) {
            button(editor, "btnRotateRight")->click();
            return int(QDialog::Accepted);
        };
        Gui::PhotoEditorEntry::openCropFromDisk(first, true, &album.window);
        QCOMPARE(second->imageFile(), shared);
        QCOMPARE(bytesOf(album.stored(second)), bytes);
        QVERIFY(first->imageFile() != shared);
        QCOMPARE(QImage(album.stored(first)).size(), QSize(800, 1200));
        // The quarter turn makes the photo 800 wide. The old zone (200, 0, 800, 800) would reach
        // to x = 1000, so it has to be replaced along with the file.
        QVERIFY(Gui::PictureFilters::zoneFits(first->record()->paintZone, QSize(800, 1200)));
        // Only the stored files part ways; both boxes still name the same photo as their source.
        QCOMPARE(first->photoPath(), second->photoPath());
    }

    // 1600 x 1200 pixels on the 800 x 600 crop box: two pixels per scene unit.
    void positionAcceptShowsTheChosenPart()
    {
        Album album;
        album.addPhoto(QStringLiteral("IMG_02.jpg"), QSize(1600, 1200));
        Gui::Container *box = album.placePhoto(QRectF(-200, -150, 400, 300), QStringLiteral("IMG_02.jpg"));
        // The box has the photo's own 4:3 shape, so nothing is cut off and the zone starts as the
        // whole picture.
        QCOMPARE(box->record()->paintZone, QRect(0, 0, 1600, 1200));
        const QString name = box->imageFile();
        const QByteArray bytes = bytesOf(album.stored(box));
        album.user = [](Gui::CropDialog *editor) {
            button(editor, "btnCut")->click();
            // "+" and "-" and a drag bring the band over the pixels (100, 50, 800, 600).
            editor->cropBox()->band()->setRect(QRectF(-350, -275, 400, 300));
            // The band's left edge is 50 units from the photo's edge at -400, its top 25 units
            // from -300; at two pixels per unit that is the offset (100, 50).
            button(editor, "btnAplicar")->click();
            return int(QDialog::Accepted);
        };
        Gui::PhotoEditorEntry::openCropFromDisk(box, true, &album.window);
        QCOMPARE(box->record()->paintZone, QRect(100, 50, 800, 600));
        QCOMPARE(box->imageFile(), name);
        QCOMPARE(bytesOf(album.stored(box)), bytes);
        // The box shows that part at half size: its pixel (60, 40) is the photo's (220, 130).
        const QImage shown = box->displayPicture().toImage();
        QCOMPARE(shown.size(), QSize(400, 300));
        const QRgb p = shown.pixel(60, 40);
        // JPEG storage and scaling both shift colours a little, hence the tolerance of 10. The
        // uncropped photo would show about (240, 160) here, well outside it.
        QVERIFY2(qAbs(qRed(p) - 220) <= 10 && qAbs(qGreen(p) - 130) <= 10,
                 qPrintable(QStringLiteral("%1 %2").arg(qRed(p)).arg(qGreen(p))));
    }

    void cropAcceptShowsTheCutPhotoAndRatesItAnew()
    {
        Album album;
        album.addPhoto(QStringLiteral("IMG_02.jpg"), QSize(1600, 1200));
        Gui::Container *box = album.placePhoto(QRectF(-150, -150, 300, 300), QStringLiteral("IMG_02.jpg"));
        QCOMPARE(box->record()->paintZone, QRect(200, 0, 1200, 1200));
        // The 1200 pixel zone on 300 units gives four pixels per unit. The crop below leaves 400 /
        // 300, about 1.3, and the rating has to follow.
        QCOMPARE(box->quality(), 2);
        const QString name = box->imageFile();
        album.user = [](Gui::CropDialog *editor) {
            button(editor, "btnCut")->click();
            editor->cropBox()->band()->setRect(QRectF(-400, -300, 300, 200)); // pixels (0, 0, 600, 400)
            button(editor, "btnAplicar")->click();
            return int(QDialog::Accepted);
        };
        Gui::PhotoEditorEntry::openCropFromDisk(box, false, &album.window);
        QCOMPARE(box->imageFile(), name);
        const QImage stored(album.stored(box));
        // The file holds the full band of 600 x 400, not the box's square; fitting to the box is
        // left to the paint zone, whose x is (600 - 400) / 2 = 100.
        QCOMPARE(stored.size(), QSize(600, 400));
        // The centred part of the cut photo in the box's square shape; 400 pixels for 300 units
        // are too few for a good print.
        QCOMPARE(box->record()->paintZone, QRect(100, 0, 400, 400));
        QCOMPARE(box->displayPicture().size(), QSize(300, 300));
        QCOMPARE(box->quality(), 0);
    }

    // A stored photo that cannot be written back (here: a file size limit) is reported once; the
    // box shows the stored photo as it was.
    void unwritableResultLeavesTheStoredPhoto()
    {
        Album album;
        Gui::Container *box = album.placePhoto();
        const QString name = box->imageFile();
        const QByteArray bytes = bytesOf(album.stored(box));
        // The file must be clearly larger than the 4096 bytes allowed later, or the write might
        // succeed and the test would prove nothing.
        QVERIFY(bytes.size() > 8192);
        QStringList messages;
        Gui::Dialogs::setMessageHook([&messages](QWidget *, QMessageBox::Icon, const QString &, const QString &text,
                                                 QMessageBox::StandardButtons) {
            messages << text;
            return QMessageBox::Ok;
        });

        // Going over the file size limit raises SIGXFSZ, which ends the process by default. Once
        // ignored, the write just fails with an error the program can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit kept {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &kept), 0);
        album.user = [&kept](Gui::CropDialog *editor) {
            button(editor, "btnGray")->click();
            // Only the soft limit is lowered; the hard limit stays as it was, so the process may
            // raise the soft one again. Doing this inside the editor leaves everything before it,
            // including loading the photo, unaffected.
            rlimit small = kept;
            small.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &small);
            return int(QDialog::Accepted);
        };
        Gui::PhotoEditorEntry::openCropFromDisk(box, true, &album.window);
        // The limit is lifted before the other checks, because a failing QCOMPARE leaves the
        // function at once and later tests would then run under the small limit.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &kept), 0);

        QCOMPARE(album.editorRuns, 1);
        QCOMPARE(bytesOf(album.stored(box)), bytes);
        QCOMPARE(box->imageFile(), name);
        QVERIFY(!box->isEditing());
        QCOMPARE(box->record()->paintZone, QRect(200, 0, 800, 800));
        const QRgb p = box->displayPicture().toImage().pixel(100, 20); // the photo's (466, 53)
        // In the photo, red is 466 - 256 = 210 and green 53 at this point, far more than 40 apart.
        // A black-and-white picture would have them equal.
        QVERIFY2(qAbs(qRed(p) - qGreen(p)) > 40, "the box shows the black-and-white edit that was not stored");
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().startsWith(QStringLiteral("No se ha podido guardar la imagen editada:")));
    }

    void theTemporaryCopyLeavesThePlacedPhotosAlone_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }
    // Whatever the editor registers for its temporary copy must be gone from the window's photo
    // list when it closes, whether accepted or cancelled, without taking a real entry with it.
    void theTemporaryCopyLeavesThePlacedPhotosAlone()
    {
        QFETCH(bool, accept);
        Album album;
        Gui::Container *box = album.placePhoto();
        album.placePhoto(QRectF(-100, -50, 200, 100));
        album.window.photos << QStringLiteral("other.jpg");
        QStringList before = album.window.photos;
        // The list holds one entry per placement, not per file. A removal by name that takes one
        // entry too many would therefore show up.
        QCOMPARE(before.count(QStringLiteral("IMG_01.jpg")), 2);
        album.user = [accept](Gui::CropDialog *) { return int(accept ? QDialog::Accepted : QDialog::Rejected); };
        Gui::PhotoEditorEntry::openCropFromDisk(box, true, &album.window);
        QStringList after = album.window.photos;
        // Sorting makes the order irrelevant, while duplicates still count.
        before.sort();
        after.sort();
        QCOMPARE(after, before);
    }

    void boxesWithoutAPhotoOpenNoEditor_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty") << QStringLiteral("empty");
        QTest::newRow("clipart") << QStringLiteral("clipart");
        QTest::newRow("text") << QStringLiteral("text");
    }
    // The clipart and text boxes do hold a photo and differ from an ordinary box only by the flag
    // in the record, so the flag alone must keep the editor shut.
    void boxesWithoutAPhotoOpenNoEditor()
    {
        QFETCH(QString, kind);
        Album album;
        Gui::Container *box = nullptr;
        if (kind == QLatin1String("empty")) {
            box = new Gui::Container;
            album.page()->addContainer(box);
        } else {
            box = album.placePhoto();
            if (kind == QLatin1String("clipart"))
                box->record()->isClipart = true;
            else
                box->record()->isText = true;
        }
        album.user = [](Gui::CropDialog *) { return int(QDialog::Accepted); };
        Gui::PhotoEditorEntry::openCropFromDisk(box, true, &album.window);
        QCOMPARE(album.editorRuns, 0);
    }

    void fullSizePhotoOutOfReachOpensNoEditor_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<int>("warnings");
        QTest::newRow("stored photo missing") << QStringLiteral("missing") << 0;
        // The album still has the photo, but a copy on no page cannot load it at full size:
        // accepting would have written the box-size picture over it.
        QTest::newRow("box off its page") << QStringLiteral("off page") << 0;
        // The user asked for the editor: a photo that cannot be decoded says so.
        QTest::newRow("stored photo unreadable") << QStringLiteral("unreadable") << 1;
    }
    void fullSizePhotoOutOfReachOpensNoEditor()
    {
        QFETCH(QString, trouble);
        QFETCH(int, warnings);
        Album album;
        Gui::Container *box = album.placePhoto();
        // Not const: in the unreadable case it is replaced by the text written to disk, so the
        // last check always compares with what the file held just before the call.
        QByteArray bytes = bytesOf(album.stored(box));
        if (trouble == QLatin1String("missing")) {
            QFile::remove(album.stored(box));
        } else if (trouble == QLatin1String("off page")) {
            box->setPage(nullptr);
        } else {
            bytes = "not a picture";
            // The QFile is closed at the end of this block, which flushes the text to disk before
            // the editor is asked for.
            QFile file(album.stored(box));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
        }
        QStringList messages;
        Gui::Dialogs::setMessageHook([&messages](QWidget *, QMessageBox::Icon, const QString &, const QString &text,
                                                 QMessageBox::StandardButtons) {
            messages << text;
            return QMessageBox::Ok;
        });
        // An accepted edit is prepared, so an editor opened by mistake would be counted and could
        // also change the stored file.
        album.user = [](Gui::CropDialog *editor) {
            button(editor, "btnGray")->click();
            return int(QDialog::Accepted);
        };
        Gui::PhotoEditorEntry::openCropFromDisk(box, false, &album.window);
        QCOMPARE(album.editorRuns, 0);
        QVERIFY(!box->isEditing());
        QCOMPARE(messages.size(), warnings);
        if (trouble != QLatin1String("missing"))
            QCOMPARE(bytesOf(album.stored(box)), bytes);
    }

    // This entry point works on the box's picture in memory: the box is on no page and has no
    // stored file. The return value tells acceptance, and a rejected edit must leave the picture
    // untouched.
    void openCropDialogReportsAcceptance()
    {
        Album album;
        Gui::Container box;
        box.setDisplayPicture(QPixmap::fromImage(gradient(QSize(160, 120))));
        album.user = [](Gui::CropDialog *editor) {
            button(editor, "btnGray")->click();
            return int(QDialog::Rejected);
        };
        QVERIFY(!Gui::PhotoEditorEntry::openCropDialog(&box, false, nullptr));
        QCOMPARE(box.displayPicture().toImage().pixel(10, 0), gradient(QSize(160, 120)).pixel(10, 0));
        album.user = [](Gui::CropDialog *editor) {
            button(editor, "btnGray")->click();
            return int(QDialog::Accepted);
        };
        QVERIFY(Gui::PhotoEditorEntry::openCropDialog(&box, false, nullptr));
        const QRgb p = box.displayPicture().toImage().pixel(10, 0);
        // Pixel (10, 0) of the gradient is (10, 0, 2), so three equal channels can only come from
        // the edit.
        QVERIFY(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
    }

    // A file of the same name in the working folder is not the album's photo: the editor edits
    // and rewrites the album's file, and leaves the other one alone.
    void editsTheAlbumsFileNotTheWorkingFolders()
    {
        Album album;
        Gui::Container *box = album.placePhoto();
        const QString name = box->imageFile();
        QTemporaryDir elsewhere;
        const QString stray = elsewhere.path() + QLatin1Char('/') + name;
        QVERIFY(gradient(QSize(64, 48)).save(stray));
        const QByteArray strayBytes = bytesOf(stray);
        const QString previous = QDir::currentPath();
        // A bare file name would now resolve to the 64 x 48 picture, and the editor's picture size
        // shows which of the two files was opened.
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        QSize editorSize;
        album.user = [&](Gui::CropDialog *editor) {
            editorSize = editor->cropBox()->picture().size();
            button(editor, "btnGray")->click();
            return int(QDialog::Accepted);
        };
        Gui::PhotoEditorEntry::openCropFromDisk(box, true, &album.window);
        // Put back before the checks that follow, so that a failure there does not leave later
        // tests in a temporary folder that is about to be removed.
        QVERIFY(QDir::setCurrent(previous));
        QCOMPARE(editorSize, QSize(1200, 800));
        QCOMPARE(bytesOf(stray), strayBytes);
        const QImage stored(album.stored(box));
        QCOMPARE(stored.size(), QSize(1200, 800));
        const QRgb p = stored.pixel(600, 400);
        // The untouched photo has about (88, 144, 253) at this pixel, so the small tolerance
        // allows for JPEG loss but not for a missing edit.
        QVERIFY(qAbs(qRed(p) - qGreen(p)) <= 2 && qAbs(qGreen(p) - qBlue(p)) <= 2); // the edit is kept
    }

    // Fault: the straightening was written into the stored photo while the record kept the
    // angle, and loading turned without the cut while full resolution ignored the angle, so the
    // turn came twice, once or not at all depending on where the box was shown.
    void aStraightenedBoxIsTurnedOnceEverywhere()
    {
        Album album;
        Gui::Container *box = album.placePhoto();
        const QByteArray bytes = bytesOf(album.stored(box));
        const QImage photo(album.stored(box));
        const QRect zone = box->record()->paintZone;
        // Taken before the edit; it serves both as the expected source picture and as the input
        // for the expected turn.
        const QImage unturnedPart = box->displayPicture().toImage();
        album.user = [](Gui::CropDialog *editor) {
            button(editor, "btnRotate")->click();
            editor->findChild<QSlider *>(QStringLiteral("enderezarSlider"))->setValue(5);
            button(editor, "btnAplicar")->click();
            return int(QDialog::Accepted);
        };
        Gui::PhotoEditorEntry::openCropFromDisk(box, true, &album.window);
        QCOMPARE(album.editorRuns, 1);

        // The stored photo stays unturned; the record holds the angle; the box shows one turn.
        QCOMPARE(bytesOf(album.stored(box)), bytes);
        // The slider's 5 is recorded as -5, and the same sign goes to the Straightening functions.
        QCOMPARE(box->record()->internalRotation, -5.0);
        QCOMPARE(box->record()->paintZone, zone);
        // The box keeps two pictures: the source stays unturned and the display is derived from
        // it. Turning the source as well would add up the angle each time the display is rebuilt.
        QVERIFY(samePixels(box->sourcePicture().toImage(), unturnedPart));
        const QImage onScreen = box->displayPicture().toImage();
        // The expected image takes the same way through a pixmap as the displayed one, so any
        // conversion there affects both sides alike.
        QVERIFY(samePixels(onScreen, QPixmap::fromImage(Gui::Straightening::shown(unturnedPart, -5)).toImage()));

        // The editor opened again starts from the unturned photo turned once.
        QImage reopenedInEditor;
        album.user = [&](Gui::CropDialog *editor) {
            reopenedInEditor = editor->cropBox()->picture().toImage();
            return int(QDialog::Rejected);
        };
        Gui::PhotoEditorEntry::openCropFromDisk(box, true, &album.window);
        // The editor shows the whole turned photo, so it is compared with turn(), while the box
        // shows the result of shown().
        QVERIFY(samePixels(reopenedInEditor, Gui::Straightening::turn(photo, -5)));
        QCOMPARE(box->record()->internalRotation, -5.0);

        // The album opened again shows the same single turn.
        std::unique_ptr<ContainerData> record(box->toContainerData());
        // Without the picture of that name in the snapshoot folder, the reopened box has to build
        // its view from the stored photo and the recorded angle.
        QFile::remove(album.folder + QStringLiteral("/containers/snapshoot/") + box->imageFile());
        Gui::Container reopened;
        // The reopened box is on no page, so it is told its album folder before it loads the
        // record.
        reopened.setAlbumFolder(album.folder);
        reopened.loadContainerData(record.get(), &album.window);
        QVERIFY(samePixels(reopened.sourcePicture().toImage(), box->sourcePicture().toImage()));
        QVERIFY(samePixels(reopened.displayPicture().toImage(), box->displayPicture().toImage()));

        // Full resolution turns the stored photo's part once too.
        const auto fullResolution = [](Gui::Container *target) {
            QImage drawn(300, 300, QImage::Format_ARGB32);
            drawn.fill(Qt::transparent);
            QPainter painter(&drawn);
            // The box spans -150 to 150 around its own origin; the shift places it exactly on the
            // 300 x 300 canvas.
            painter.translate(150, 150);
            target->drawContents(&painter, nullptr, nullptr, true, true, true, 0, QColor());
            return drawn;
        };
        QImage expected(300, 300, QImage::Format_ARGB32);
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            // The zone is cut out first and then turned. Turning the whole photo before the cut
            // would give other pixels, because the centre of the turn would differ.
            const QImage part = Gui::Straightening::shown(photo.copy(zone), -5);
            painter.drawImage(QRectF(0, 0, 300, 300), part, QRectF(part.rect()));
        }
        QVERIFY(samePixels(fullResolution(box), expected));
        // A counter-check: drawn with no angle, the same box must differ from the expected
        // picture. Otherwise the comparison above would also pass for a drawing that ignores the
        // angle.
        box->record()->internalRotation = 0;
        QVERIFY(!samePixels(fullResolution(box), expected));
    }
};

// The tests use dialogs, buttons and pixmaps, so this main function has to create a full
// QApplication.
QTEST_MAIN(TestPhotoEditorEntry)
#include "tst_photoeditorentry.moc"
