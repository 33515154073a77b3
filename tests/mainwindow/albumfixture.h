/*
 * Runs the designer's main window with no one at the screen: hooks on Gui::Dialogs stand in for
 * modal runs, file choosers and message boxes. setUp() has to come first, as it chooses the
 * folders and installs the hooks the rest relies on. window() and reopen() then arm m_wizard
 * before they construct a window, because the wizard runs inside that constructor. A test steers
 * through answers, saveFile and otherDialogResult, and reads back what was shown from asked.
 */
#pragma once

#include "catalogfixture.h"
#include "dialogs.h"
#include "mainwindow.h"
#include "mainwindowinterface.h"
#include "newalbumdialog.h"
#include "platform.h"
#include "storage.h"
#include "ui_dialognewalbum.h"

#include <pelmoraresources.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

// A designer over the sample catalogue with one album made by its first wizard, the styled
// boxes answered in turn and every question kept.
class AlbumFixture
{
public:
    struct Asked
    {
        QString title;
        QString text;
    };

    QTemporaryDir root;
    QString programs;
    QString albums;
    // Taken from the front, one per QMessageBox run: with Yes and No queued, the first box gets
    // Yes, the second No, and a third falls back to No. Boxes that reach the message hook use up
    // none.
    QList<int> answers;
    QList<Asked> asked;
    QString saveFile;
    // What the other dialogs (the photo editor) return.
    int otherDialogResult = 0;
    // A member and not a local of setUp(), so that it outlives that call and goes with the
    // fixture.
    std::unique_ptr<Gui::MainWindow::ScopedEnds> ends;

    bool setUp()
    {
        initPelmoraResources();
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        if (!root.isValid())
            return false;
        programs = root.filePath("programs");
        // window() deletes the albums folder recursively, so the profile is redirected before
        // userDataPath() is asked for that folder.
        qputenv("USERPROFILE", root.filePath("profile").toUtf8());
        QDir().mkpath(root.filePath("profile"));
        albums = Storage::userDataPath("albums");
        Platform::setProgramsDir(programs);
        Gui::Dialogs::setExecHook([this](QDialog *dialog) {
            if (auto *wizard = qobject_cast<Gui::NewAlbumDialog *>(dialog)) {
                if (m_wizard) {
                    // Moved out and cleared before the call, so each run serves one wizard and may
                    // itself arm the next through nextWizard().
                    auto run = std::move(m_wizard);
                    m_wizard = nullptr;
                    run(wizard);
                }
                return 0;
            }
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                asked << Asked{box->windowTitle(), box->text()};
                return answers.isEmpty() ? int(QMessageBox::No) : answers.takeFirst();
            }
            return otherDialogResult;
        });
        Gui::Dialogs::setMessageHook([this](QWidget *, QMessageBox::Icon, const QString &title, const QString &text,
                                            QMessageBox::StandardButtons) {
            asked << Asked{title, text};
            return QMessageBox::Ok;
        });
        Gui::Dialogs::setSaveFileHook(
            [this](QWidget *, const QString &, const QString &, const QString &) { return saveFile; });
        // the program never ends for a test
        ends = std::make_unique<Gui::MainWindow::ScopedEnds>([](int) {}, [](int) {});
        return true;
    }

    // A fresh catalogue and albums folder, then a window whose first wizard creates name.
    std::unique_ptr<Gui::MainWindow> window(const QString &name = QStringLiteral("verano"))
    {
        QDir(programs).removeRecursively();
        QDir().mkpath(programs);
        for (const char *folder : {"products", "templates"}) {
            QDir(programs).mkdir(folder);
            Storage::copyFolder(QStringLiteral(PELMORA_PROGRAMS_DIR) + "/" + folder, programs + "/" + folder);
        }
        QFile::copy(QStringLiteral(PELMORA_PROGRAMS_DIR) + "/config.cfg", programs + "/config.cfg");
        QDir(albums).removeRecursively();
        QDir().mkpath(albums);
        answers.clear();
        asked.clear();
        // The name is captured by value because the run is stored. On a non-editable combo box
        // setCurrentText() changes nothing unless an item matches, so the copied catalogue has to
        // offer both texts.
        m_wizard = [name](Gui::NewAlbumDialog *wizard) {
            Ui::DialogNewAlbum *form = wizard->form();
            form->txtName->setText(name);
            form->cmbTipo->setCurrentText("Viaje");
            form->cmbPags->setCurrentText("20");
            form->btnOk->click();
        };
        auto w = std::make_unique<Gui::MainWindow>();
        Gui::setMainWindowForTesting(w.get());
        return w;
    }

    // The wizard run of the window's construction: the album opens instead.
    std::unique_ptr<Gui::MainWindow> reopen(const QString &path)
    {
        // Unlike window(), this leaves the folders, answers and asked as they are, so an album
        // saved earlier is still there to open.
        m_wizard = [](Gui::NewAlbumDialog *wizard) { wizard->form()->btnOpen->click(); };
        Gui::Dialogs::setOpenFileHook([path](QWidget *, const QString &, const QString &, const QString &) { return path; });
        auto w = std::make_unique<Gui::MainWindow>();
        Gui::setMainWindowForTesting(w.get());
        return w;
    }

    // What the next wizard's run does.
    void nextWizard(std::function<void(Gui::NewAlbumDialog *)> run) { m_wizard = std::move(run); }

    QStringList titles() const
    {
        QStringList list;
        for (const Asked &a : asked)
            list << a.title;
        return list;
    }

private:
    std::function<void(Gui::NewAlbumDialog *)> m_wizard;
};
