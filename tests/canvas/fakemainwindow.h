/*
 * Replaces the application's main window in a test, so that pages and boxes can call it without
 * the real one. Calls that would refresh a view or open a dialog only leave their name or
 * arguments in lists, while the list of placed photos is really kept, since usedPhotos hands it
 * back. A test fills the plain members, installs the object, works on the canvas and then reads
 * the lists.
 */
#pragma once

#include "mainwindowinterface.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

// A main window for canvas tests: records every call, holds the members the canvas reads.
// Install it with Gui::setMainWindowForTesting(&fake) and remove it with nullptr.
class FakeMainWindow : public QWidget, public Gui::MainWindowInterface
{
public:
    FakeMainWindow() = default;
    ~FakeMainWindow() override
    {
        // Uninstalls itself only while it is the installed window, so a fake that goes late does
        // not take out its successor.
        if (Gui::mainWindow() == this)
            Gui::setMainWindowForTesting(nullptr);
    }

    QWidget *widget() override { return this; }

    PageSequence *pageSequence() const override { return sequence; }
    QStringList usedPhotos() const override { return photos; }
    void photoPlaced(const QString &path) override { photos.append(path); }
    // Takes out one entry, not every equal one: a photo placed in two boxes is listed twice and
    // must stay listed once.
    void photoReleased(const QString &path) override { photos.removeOne(path); }
    Gui::Page *currentPage() const override { return page; }
    QString programsFolder() const override { return programs; }

    Gui::Scene *albumPhotoGallery() const override { return nullptr; }
    Gui::ThumberModel *albumPhotoModel() const override { return nullptr; }
    Gui::Scene *photoExplorerGallery() const override { return nullptr; }
    Gui::Scene *trashGallery() const override { return nullptr; }

    void slotRefreshInfo() override { calls << QStringLiteral("slotRefreshInfo"); }
    void slotRefreshList() override { calls << QStringLiteral("slotRefreshList"); }
    void refreshUsedPhotos() override { calls << QStringLiteral("refreshUsedPhotos"); }
    void slotLoadPageFromDisk(QString fileName, int reference) override
    {
        calls << QStringLiteral("slotLoadPageFromDisk");
        // The arguments go to a list of their own, because calls keeps names only.
        loadedLayouts << qMakePair(fileName, reference);
    }
    void updateCurrentPage(int) override { calls << QStringLiteral("updateCurrentPage"); }
    void clearPhotoViewHint() override { calls << QStringLiteral("clearPhotoViewHint"); }

    void rebuildAlbumPhotoGallery() override { calls << QStringLiteral("rebuildAlbumPhotoGallery"); }
    bool openCropDialog(Gui::Container *box, bool position) override
    {
        calls << QStringLiteral("openCropDialog");
        editedBoxes << qMakePair(box, position);
        // The answer is set beforehand in cropDialogAccepts; by default the dialog counts as
        // cancelled.
        return cropDialogAccepts;
    }
    void openCropFromDisk(Gui::Container *box, bool position) override
    {
        calls << QStringLiteral("openCropFromDisk");
        editedBoxes << qMakePair(box, position);
    }
    void showTip(int number) override { tips << number; }
    void slotEditImage(bool) override { calls << QStringLiteral("slotEditImage"); }
    int messageBox(QString, QMessageBox::StandardButtons, QMessageBox::StandardButton defaultButton,
                   QString title, QString text) override
    {
        messages << qMakePair(title, text);
        // The answer is not checked against the buttons offered.
        return messageAnswer == QMessageBox::NoButton ? int(defaultButton) : int(messageAnswer);
    }

    // Records the end instead of ending the test.
    void endAfterHandOver() override { calls << QStringLiteral("endAfterHandOver"); }

    int count(const QString &call) const { return calls.count(call); }

    // Set by the test and not owned; it stays null until then, and so does page.
    PageSequence *sequence = nullptr;
    QStringList photos;
    Gui::Page *page = nullptr;
    QString programs;
    bool cropDialogAccepts = false;
    // The answer messageBox gives; NoButton answers with the default button.
    QMessageBox::StandardButton messageAnswer = QMessageBox::NoButton;

    QStringList calls;
    QList<QPair<QString, int>> loadedLayouts;
    QList<QPair<Gui::Container *, bool>> editedBoxes;
    QList<int> tips;
    QList<QPair<QString, QString>> messages;
};
