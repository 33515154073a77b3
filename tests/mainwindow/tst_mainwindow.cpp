/*
 * Runs the real main window through quitting, test mode, zooming, tab changes, the web panel and
 * the count of used photos, with dialogs and the program's end replaced by hooks. initTestCase
 * sets the programs folder, the web hosts, the log and the dialog hook before the first window,
 * because the window's constructor already uses them. init then writes a production config before
 * each test and data row. Dialogs land in m_shown and are answered with m_answer, so a test calls
 * answer() before the step that asks. The log grows across tests, which is why several of them
 * compare counts from before and after.
 */
#include <designerlog.h>
#include <infopanelpage.h>
#include <mainwindow.h>
#include <newalbumdialog.h>

#include <dialogs.h>
#include <pagesequence.h>

#include <albumdata.h>
#include <containerdata.h>
#include <pagedata.h>
#include <scene.h>
#include <sceneitem.h>
#include <timing.h>

#include <platform.h>
#include <pelmoraresources.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>
#include <QtTest>

namespace {

// The window with the tips and the save that other work fills, recorded.
class RecordingWindow : public Gui::MainWindow
{
public:
    // Tips in the order they were asked for; a test compares the whole list, so entries pile up
    // over its steps.
    QList<int> tips;
    int saves = 0;
    // What SaveAlbum reports back. Set to false, it plays an album that could not be written.
    bool saveSucceeds = true;

    void showTip(int tip) override { tips << tip; }
    bool SaveAlbum() override
    {
        ++saves;
        return saveSucceeds;
    }
};

// What the dialog hook keeps of one dialog. The texts are copied, as the dialog itself may be gone
// when the test looks. A dialog that is not a message box is still counted, with empty fields.
struct Shown
{
    QString title;
    QString text;
    QMap<int, QString> buttons; // standard button -> text
};

// The element is put in as given, so an empty one yields a valid config without any mode. Provider
// 7 comes back as provider=7 in the widget address that the refresh test expects.
QByteArray configWith(const QByteArray &testModeElement)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n <providers provider=\"7\"/>\n " + testModeElement
           + "\n <options autoCheck4updates=\"-1\" sendFeedback=\"0\"/>\n</config>\n";
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Stands in for the programs folder, with the config, the log and the products in it. It is
    // removed together with this object.
    QTemporaryDir m_programs;
    QString m_log;
    QList<Shown> m_shown;
    int m_answer = QMessageBox::NoButton;

    QString configPath() const { return m_programs.filePath(QStringLiteral("config.cfg")); }
    // Replaces the whole content; the data is on disk once the local QFile is destroyed at the
    // end, so a window may be made right after the call.
    void writeConfig(const QByteArray &content)
    {
        QFile file(configPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // An absent file and an empty one both give an empty array; tests that care about the
    // difference ask QFile::exists.
    QByteArray readConfig() const
    {
        QFile file(configPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString readLog() const
    {
        QFile file(m_log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Also forgets the dialogs seen so far, so that a test's m_shown counts from this call.
    // References into m_shown end here too.
    void answer(int button)
    {
        m_answer = button;
        m_shown.clear();
    }
    // Looks a widget up by the object name it has in the form. The warning names a missing one,
    // which a null pointer alone would not.
    template<typename T> static T *child(QObject *window, const char *name)
    {
        T *found = window->findChild<T *>(QLatin1String(name));
        if (!found)
            qWarning("no child %s", name);
        return found;
    }
    // Runs call; the code the window left the event loop with, or 99 when it stayed in it.
    static int loopResult(const std::function<void()> &call)
    {
        // 99 is not an exit code that these tests expect from the window, so it can mean that the
        // loop was not left.
        int code = 99;
        // The guard has to live until call has returned. Its empty second function leaves the
        // present way of exiting the process as it is.
        const Gui::MainWindow::ScopedEnds ends([&code](int exitCode) { code = exitCode; }, {});
        call();
        return code;
    }
    // Takes the text by value because remove() changes it. Some platforms add an ampersand for the
    // shortcut to button texts, and the comparison must not depend on that.
    static QString withoutMnemonic(QString text) { return text.remove(QLatin1Char('&')); }
    // For a window still in exploration mode: there side tab 0 switches to composing, while in
    // compose mode the same tab would lead back. The pending events are handled so that sizes are
    // settled before a test measures them.
    static void toCompose(RecordingWindow &window)
    {
        child<QTabWidget>(&window, "tabWidget_5")->setCurrentIndex(0);
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        // The steps before the first window matter: the constructor reads the config, writes to
        // the log and takes the web hosts from the environment.
        initPelmoraResources();
        QVERIFY(m_programs.isValid());
        Platform::setProgramsDir(m_programs.path());
        qputenv("PELMORA_WEB_HOST", "print.test.invalid");
        qputenv("PELMORA_WEB_TEST_HOST", "test.print.test.invalid");
        m_log = m_programs.filePath(QStringLiteral("pelmora.log"));
        DesignerLog::start(m_log);
        // The first wizard finds one style, and returns at once without an album.
        QVERIFY(QDir().mkpath(m_programs.filePath(QStringLiteral("products/albums/Prueba"))));
        Gui::Dialogs::setExecHook([this](QDialog *dialog) {
            // The wizard is turned down before anything is recorded, so m_shown holds the other
            // dialogs only and its size can be compared directly.
            if (qobject_cast<Gui::NewAlbumDialog *>(dialog))
                return 0;
            Shown shown;
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                shown.title = box->windowTitle();
                shown.text = box->text();
                // Keyed by the standard button, so tests can ask for Save or No whatever order the
                // platform gives the buttons.
                for (QAbstractButton *button : box->buttons())
                    shown.buttons.insert(int(box->standardButton(button)), button->text());
            }
            m_shown << shown;
            // The dialog is not run at all; the value returned here is what the window takes for
            // the user's button.
            return m_answer;
        });
    }
    // Runs before each data row as well, so a mode switched or a config removed by one test does
    // not reach the next. Cancel is the answer that keeps a window open.
    void init()
    {
        writeConfig(configWith("<testMode mode=\"18008\"/>"));
        answer(QMessageBox::Cancel);
    }
    void cleanupTestCase()
    {
        // The exec hook captures this object, so it is taken out before the object goes; the log
        // is stopped before its folder is deleted with m_programs.
        Gui::Dialogs::resetHooks();
        DesignerLog::stop();
    }

    void quitQuestionTexts_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("save");
        QTest::addColumn<QString>("no");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("Spain") << QLocale(QLocale::Spanish, QLocale::Spain) << QStringLiteral("Guardar cambios")
                               << QStringLiteral("¿Desea guardar los cambios antes de cerrar?")
                               << QStringLiteral("Guardar") << QStringLiteral("No Guardar")
                               << QStringLiteral("Cancelar");
        QTest::newRow("elsewhere") << QLocale(QLocale::English, QLocale::UnitedStates) << QStringLiteral("Save changes")
                                   << QStringLiteral("Do you want to save the last change before quit?")
                                   << QStringLiteral("Save") << QStringLiteral("No") << QStringLiteral("Cancel");
    }
    void quitQuestionTexts()
    {
        QFETCH(QLocale, locale);
        RecordingWindow window;
        // Set after construction and before Quit, so this shows that the question is worded when
        // it is asked.
        window.setLocale(locale);
        answer(QMessageBox::Cancel);
        window.Quit();
        QCOMPARE(m_shown.size(), 1);
        const Shown &shown = m_shown.at(0);
        // QTEST compares with the current row's value in the named column.
        QTEST(shown.title, "title");
        QTEST(shown.text, "text");
        QCOMPARE(shown.buttons.size(), 3);
        QTEST(withoutMnemonic(shown.buttons.value(QMessageBox::Save)), "save");
        QTEST(withoutMnemonic(shown.buttons.value(QMessageBox::No)), "no");
        QTEST(withoutMnemonic(shown.buttons.value(QMessageBox::Cancel)), "cancel");
    }

    void quitAnswers_data()
    {
        // In the loop column 0 means that the window left the event loop with that code, and 99
        // that it stayed.
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("saveSucceeds");
        QTest::addColumn<int>("loop");
        QTest::addColumn<int>("saves");
        QTest::addColumn<int>("boxes");
        QTest::newRow("Save") << int(QMessageBox::Save) << true << 0 << 1 << 1;
        QTest::newRow("No") << int(QMessageBox::No) << true << 0 << 0 << 1;
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << true << 99 << 0 << 1;
        QTest::newRow("closed with Escape") << int(QMessageBox::Escape) << true << 99 << 0 << 1;
        // The album could not be written: ending would lose it. The save says why, in its own box.
        QTest::newRow("Save fails") << int(QMessageBox::Save) << false << 99 << 1 << 1;
    }
    void quitAnswers()
    {
        QFETCH(int, button);
        QFETCH(bool, saveSucceeds);
        RecordingWindow window;
        window.saveSucceeds = saveSucceeds;
        answer(button);
        // Earlier rows have written closing lines to the same log, so the count before is needed
        // to see this row's own.
        const int before = readLog().count(QStringLiteral("] Cierre Pelmora"));
        QTEST(loopResult([&window] { window.Quit(); }), "loop");
        QTEST(window.saves, "saves");
        QTEST(int(m_shown.size()), "boxes");
        // Without a save only "No" ends the program; with one its success decides. For "Save
        // fails" saves is 1 and saveSucceeds false, so ended is false and the log must gain no
        // closing line.
        const bool ended = window.saves == 0 ? button == QMessageBox::No : saveSucceeds;
        QCOMPARE(readLog().count(QStringLiteral("] Cierre Pelmora")), before + (ended ? 1 : 0));
        // The window stays visible whatever the answer: Quit ends the loop and does not hide the
        // window.
        QVERIFY(window.isVisible());
    }

    void closeButtonNeverClosesByItself()
    {
        RecordingWindow window;
        answer(QMessageBox::Cancel);
        // close() returns false when the close event was refused. The cross therefore leads to the
        // same question, asked once, and Cancel keeps the window.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QCOMPARE(m_shown.size(), 1);
    }

    void styledBoxNamesItsButtonsInSpanish()
    {
        RecordingWindow window;
        // An English locale is set on purpose, so Spanish button names can't come from the locale.
        window.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        answer(QMessageBox::Yes);
        const int result = window.messageBox(
            QStringLiteral(":images/info.png"),
            QMessageBox::Save | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::Retry,
            QMessageBox::Ok, QStringLiteral("Título"), QStringLiteral("Texto"));
        // The chosen button is handed back unchanged to the caller.
        QCOMPARE(result, int(QMessageBox::Yes));
        const Shown &shown = m_shown.at(0);
        QCOMPARE(shown.title, QStringLiteral("Título"));
        QCOMPARE(shown.text, QStringLiteral("Texto"));
        QCOMPARE(shown.buttons.value(QMessageBox::Save), QStringLiteral("Guardar"));
        QCOMPARE(shown.buttons.value(QMessageBox::No), QStringLiteral("No"));
        QCOMPARE(shown.buttons.value(QMessageBox::Cancel), QStringLiteral("Cancelar"));
        QCOMPARE(shown.buttons.value(QMessageBox::Yes), QStringLiteral("Si"));
        // Retry is given a text of its own here, that of a preview, so callers can use it as an
        // extra button.
        QCOMPARE(shown.buttons.value(QMessageBox::Retry), QStringLiteral("Vista preeliminar"));

        // From now on the quit question is Spanish too.
        answer(QMessageBox::Cancel);
        window.Quit();
        // answer() emptied m_shown, so entry 0 is now the quit question, and the reference shown
        // from above must not be used any more.
        QCOMPARE(m_shown.at(0).title, QStringLiteral("Guardar cambios"));
        QCOMPARE(m_shown.at(0).buttons.value(QMessageBox::No), QStringLiteral("No Guardar"));
    }

    void immediateQuitFlushesTheLog()
    {
        RecordingWindow window;
        // Starts at -1, so a 0 afterwards proves that the exit function was really called.
        int code = -1;
        {
            // Both ends have to be replaced here: this guard catches the exit, and the one inside
            // loopResult the event loop. Otherwise slotQuit would end the test run itself.
            const Gui::MainWindow::ScopedEnds ends({}, [&code](int exitCode) { code = exitCode; });
            QCOMPARE(loopResult([&window] { window.slotQuit(); }), 0);
        }
        QCOMPARE(code, 0);
        // The closing line must be the last one and already in the file, as nothing could write it
        // after a real exit.
        QVERIFY(readLog().trimmed().endsWith(QStringLiteral("] Cierre Pelmora")));
        // The log was closed before the exit: this test run goes on writing to it afresh.
        DesignerLog::start(m_log);
    }

    // A test's way of ending lasts as long as its guard: the one before comes back after it.
    void endsComeBackWhenTheirGuardGoes()
    {
        RecordingWindow window;
        QList<QString> ends;
        const Gui::MainWindow::ScopedEnds outer([&ends](int) { ends << "outer loop"; },
                                                [&ends](int) { ends << "outer exit"; });
        {
            // An empty function means that the outer one stays in force, so this guard replaces
            // the exit but not the loop.
            const Gui::MainWindow::ScopedEnds inner({}, [&ends](int) { ends << "inner exit"; });
            window.slotQuit();
        }
        window.slotQuit();
        // The first slotQuit gives "outer loop" and "inner exit"; the second, after the inner
        // guard has gone, "outer loop" and "outer exit". Each call leaves the loop before it
        // exits.
        QCOMPARE(ends, (QList<QString>{"outer loop", "inner exit", "outer loop", "outer exit"}));
        // slotQuit has closed the log, so it is started again for the tests that follow.
        DesignerLog::start(m_log);
    }

    void startsInTheModeTheFileNames_data()
    {
        // markerAfter is what the config must hold once the window is up; left empty, it means
        // that no mode may have been added.
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("testMode");
        QTest::addColumn<QByteArray>("markerAfter");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("test") << configWith("<testMode mode=\"80081\"/>") << true << QByteArray("mode=\"80081\"")
                              << QStringLiteral("] Pelmora modo Test");
        QTest::newRow("production") << configWith("<testMode mode=\"18008\"/>") << false
                                    << QByteArray("mode=\"18008\"") << QStringLiteral("] Pelmora modo Produccion");
        // An unknown mode counts as production, and the file is corrected to the production
        // marker.
        QTest::newRow("unknown marker") << configWith("<testMode mode=\"12345\"/>") << false
                                        << QByteArray("mode=\"18008\"") << QStringLiteral("] Pelmora modo Produccion");
        QTest::newRow("no element") << configWith("") << false << QByteArray() << QStringLiteral("] Pelmora modo Produccion");
        // An empty config stands for a file that does not exist.
        QTest::newRow("no file") << QByteArray() << false << QByteArray() << QStringLiteral("] Pelmora modo Produccion");
    }
    void startsInTheModeTheFileNames()
    {
        QFETCH(QByteArray, config);
        QFETCH(QByteArray, markerAfter);
        QFETCH(QString, logLine);
        if (config.isEmpty())
            QFile::remove(configPath());
        else
            writeConfig(config);
        // Counted before the window is made, since the constructor writes the line and earlier
        // rows may have written the same one.
        const int before = readLog().count(logLine);
        RecordingWindow window;
        QTEST(window.testMode(), "testMode");
        QCOMPARE(readLog().count(logLine), before + 1);
        const QString logo = child<QPushButton>(&window, "logo")->styleSheet();
        // The two picture names do not contain each other, so exactly one of these checks sees its
        // name in the style sheet.
        QCOMPARE(logo.contains(QStringLiteral(":/images/pmxLogoTestBig.png")), window.testMode());
        QCOMPARE(logo.contains(QStringLiteral(":/images/pmxLogoBig.png")), !window.testMode());
        // Three outcomes: a missing file must not be created, a file without the element must not
        // gain it, and otherwise the expected marker must be there.
        if (config.isEmpty())
            QVERIFY(!QFile::exists(configPath()));
        else if (markerAfter.isEmpty())
            QVERIFY(!readConfig().contains("testMode"));
        else
            QVERIFY2(readConfig().contains(markerAfter), readConfig().constData());
    }

    void twoSwitchesComeBack()
    {
        RecordingWindow window;
        QPushButton *logo = child<QPushButton>(&window, "logo");
        // Kept to show that two switches restore the form's style sheet exactly, not just the same
        // picture.
        const QString formStyle = logo->styleSheet();
        window.changeTestMode();
        QVERIFY(window.testMode());
        QVERIFY(readConfig().contains("mode=\"80081\""));
        // The switch reaches the web address at once: test mode uses the test host, with port 8080
        // added.
        QVERIFY(window.endpoints().widgetUrl().startsWith(QStringLiteral("http://test.print.test.invalid:8080/public")));
        window.changeTestMode();
        QVERIFY(!window.testMode());
        QCOMPARE(logo->styleSheet(), formStyle);
        QVERIFY(readConfig().contains("mode=\"18008\""));
    }

    void fitting_data()
    {
        // Scene size as a multiple of the page view's viewport.
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("cover");
        QTest::newRow("fits at 100") << 0.5 << false;
        QTest::newRow("shrinks until it fits") << 1.6 << false;
        QTest::newRow("stops at 25") << 20.0 << false;
        QTest::newRow("cover fits at 100") << 0.5 << true;
        QTest::newRow("cover stops at 25") << 20.0 << true;
    }
    void fitting()
    {
        QFETCH(double, scale);
        QFETCH(bool, cover);
        RecordingWindow window;
        toCompose(window);
        QVERIFY(window.composeMode());
        auto *view = child<QGraphicsView>(&window, "graphicsView");
        auto *slider = child<QSlider>(&window, "sdrZoom_2");
        // Both the scene and the sequence are made to measure, so the fit depends on the row's
        // scale and not on a real album.
        QGraphicsScene scene;
        const QSize viewport = view->viewport()->size();
        scene.setSceneRect(0, 0, viewport.width() * scale, viewport.height() * scale);
        view->setScene(&scene);
        if (cover) {
            auto *sequence = new PageSequence(100, 100);
            // Index -1 puts the cover in front, for which the fit is computed with a further
            // margin.
            sequence->setCurrentIndex(-1);
            window.setPageSequence(sequence);
        }

        // Called directly so that no real resize is needed; a null event is accepted.
        window.resizeEvent(nullptr);
        const int fitted = slider->value();
        QVERIFY(fitted >= 25 && fitted <= 200);
        // The view shows the slider's value.
        QCOMPARE(qRound(view->transform().m11() * 100), fitted);

        // Tries a zoom on the view itself and leaves it there. A scroll bar has a range only if
        // the scaled scene is larger than the viewport in that direction.
        const auto needsScrollBars = [view](int zoom) {
            view->setTransform(QTransform::fromScale(zoom / 100.0, zoom / 100.0));
            return view->horizontalScrollBar()->maximum() > view->horizontalScrollBar()->minimum()
                   || view->verticalScrollBar()->maximum() > view->verticalScrollBar()->minimum();
        };
        // A cover that fits is shown 20 below a page: 98 - 20 = 78.
        const int offset = cover ? 20 : 0;
        if (scale < 1) {
            QCOMPARE(fitted, 98 - offset);
        } else if (scale > 10) {
            // At twenty times the viewport the scene would need a zoom of about 5, so the lower
            // limit of 25 holds, for the cover too.
            QCOMPARE(fitted, 25);
        } else {
            // Three below the first zoom, counting down from 100, at which the page fits.
            QVERIFY(!needsScrollBars(fitted + 3));
            // On the sizes alone, a scale of 1.6 fits up to 100 / 1.6 = 62.5. Counting down, 62 is
            // the first that fits and the result is 59; then 59 + 3 fits and 59 + 4 does not.
            QVERIFY(needsScrollBars(fitted + 4));
        }

        // The second fit finds the slider at its value already: the view follows it all the same.
        window.resizeEvent(nullptr);
        // needsScrollBars may have left the view at another zoom. As the slider does not change,
        // no signal would correct the view, so the fit must set it itself.
        QCOMPARE(slider->value(), fitted);
        QCOMPARE(qRound(view->transform().m11() * 100), fitted);
        // The scene is local and goes before the window, so the view lets go of it here.
        view->setScene(nullptr);
    }

    void zoomStepsActInComposeModeOnly()
    {
        RecordingWindow window;
        auto *slider = child<QSlider>(&window, "sdrZoom_2");
        const int start = slider->value();
        // While exploring, these two leave the slider alone.
        window.slotZoomIn150();
        window.slotZoomOut();
        QCOMPARE(slider->value(), start);
        // This step does move the slider in exploration mode, by 5 and no further than 200: a
        // start of 198 would end at 200.
        window.slotZoomIn();
        QCOMPARE(slider->value(), qMin(200, start + 5));
        toCompose(window);
        // Sets 150 outright, so the zoom that the switch to compose mode left behind does not
        // matter. One step out then gives 145, which the view follows.
        window.slotZoomIn150();
        QCOMPARE(slider->value(), 150);
        window.slotZoomOut();
        QCOMPARE(slider->value(), 145);
        QCOMPARE(qRound(child<QGraphicsView>(&window, "graphicsView")->transform().m11() * 100), 145);
    }

    void tabChanges()
    {
        RecordingWindow window;
        auto *side = child<QTabWidget>(&window, "tabWidget_5");
        auto *central = child<QTabWidget>(&window, "CentralTabWidget");
        auto *photos = child<QGraphicsView>(&window, "gvFotos");
        auto *trash = child<QGraphicsView>(&window, "trashPhotos");
        // Read again at each call, because the set of tabs changes with the mode.
        const auto texts = [side] {
            QStringList list;
            for (int i = 0; i < side->count(); ++i)
                list << side->tabText(i);
            return list;
        };
        // Exploration mode as built (no catalogue installed: the form's texts as written).
        QCOMPARE(texts(), (QStringList{QStringLiteral("Diseñar mi Álbum"), QStringLiteral("Mis Fotos"),
                                      QStringLiteral("Help")}));
        QCOMPARE(central->currentIndex(), 0);
        QCOMPARE(side->currentIndex(), 1);

        // Side tab 0: compose mode.
        side->setCurrentIndex(0);
        QCOMPARE(central->currentIndex(), 1);
        QCOMPARE(texts(), (QStringList{QStringLiteral("Añadir fotos"), QStringLiteral("Mis Fotos"),
                                      QStringLiteral("Mi Álbum"), QStringLiteral("Plantillas"),
                                      QStringLiteral("Fondos"), QStringLiteral("Help")}));
        QCOMPARE(side->currentIndex(), 1);
        QVERIFY(!photos->acceptDrops());
        QVERIFY(trash->isHidden());
        QCOMPARE(window.tips, QList<int>{3});

        // The other tabs just show.
        side->setCurrentIndex(3);
        QCOMPARE(central->currentIndex(), 1);

        // Help, in compose mode: tip 0 and the photos in front.
        side->setCurrentIndex(5);
        // Help is the last tab, index 5 here and 2 while exploring. It adds tip 0 to the list and
        // gives the front back to the photos.
        QCOMPARE(window.tips, (QList<int>{3, 0}));
        QCOMPARE(side->currentIndex(), 1);

        // Side tab 0 once more (a single choice): exploration mode.
        side->setCurrentIndex(0);
        QCOMPARE(central->currentIndex(), 0);
        QCOMPARE(side->count(), 3);
        QCOMPARE(side->tabText(0), QStringLiteral("Diseñar mi Álbum"));
        QCOMPARE(side->currentIndex(), 1);
        QVERIFY(photos->acceptDrops());
        QVERIFY(!trash->isHidden());

        // Help in exploration mode; then the explore button while exploring changes nothing.
        side->setCurrentIndex(2);
        QCOMPARE(window.tips, (QList<int>{3, 0, 0}));
        QCOMPARE(side->currentIndex(), 1);
        // The window is exploring already, so the click must not rebuild the tabs or change the
        // central page.
        child<QPushButton>(&window, "btnExplorar")->click();
        QCOMPARE(side->count(), 3);
        QCOMPARE(central->currentIndex(), 0);
        QVERIFY(readLog().contains(QStringLiteral("] Pelmora - Modo componer")));
        QVERIFY(readLog().contains(QStringLiteral("] Pelmora - Modo exploracion")));
        QVERIFY(readLog().contains(QStringLiteral("] Ayuda")));
    }

    void widgetAddress_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("query");
        QTest::newRow("Boda") << QStringLiteral("Boda")
                              << QStringLiteral("id_producto=1&num_pag=40&provider=7&name=Boda&size=297x210"
                                                "&photos_loaded=12&photos_by_placing=10&total_containers=40");
        // A name that would otherwise add or change query items.
        QTest::newRow("delimiters in the name")
            << QStringLiteral("Boda & Co=1+2#3 ñ")
            << QStringLiteral("id_producto=1&num_pag=40&provider=7&name=Boda%20%26%20Co%3D1%2B2%233%20%C3%B1"
                              "&size=297x210&photos_loaded=12&photos_by_placing=10&total_containers=40");
    }
    void widgetAddress()
    {
        QFETCH(QString, name);
        QFETCH(QString, query);
        Gui::ProjectInfo info;
        info.name = name;
        // The address counts two sides for each album page, so 20 becomes num_pag=40.
        info.albumPages = 20;
        info.dimensionWidth = 297;
        info.dimensionHeight = 210;
        info.photosLoaded = 12;
        // 40 boxes less 30 placed ones give photos_by_placing=10, while total_containers is the 40
        // itself.
        info.pictureBoxes = 40;
        info.placedBoxes = 30;
        const QUrl url = Gui::MainWindow::widgetAddress(QStringLiteral("http://print.test.invalid/public/widget/"), 1,
                                                        7, info);
        // Compared in encoded form, where the ampersand, equals sign, plus and hash of the name
        // must appear as %26, %3D, %2B and %23, and ñ as its two UTF-8 bytes. Left raw, they would
        // split or cut the query.
        QCOMPARE(url.toString(QUrl::FullyEncoded),
                 QStringLiteral("http://print.test.invalid/public/widget/?") + query);
        // Reading the item back must return the name as it was typed.
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), name);
        // Without a base address there is no address at all, not one made of the query alone.
        QVERIFY(Gui::MainWindow::widgetAddress(QString(), 1, 7, info).isEmpty());
    }

    // Boda: two pages and a cover; a text box, a clipart box and an empty box besides three photos,
    // two of which are placed.
    void refreshShowsTheOpenAlbum()
    {
        // Declared first and so removed last, which keeps the pictures on disk as long as the
        // window lives.
        QTemporaryDir albumDir;
        QImage photo(40, 30, QImage::Format_RGB32);
        photo.fill(Qt::darkGreen);
        // Photos are looked for under "containers" and cliparts under "cliparts"; the records name
        // just the file.
        QDir(albumDir.path()).mkpath(QStringLiteral("containers"));
        QDir(albumDir.path()).mkpath(QStringLiteral("cliparts"));
        for (const char *name : {"containers/x.jpg", "containers/y.jpg", "cliparts/c.png"})
            QVERIFY(photo.save(albumDir.filePath(QLatin1String(name))));

        // Makes a record of fixed size and place; the page it is appended to takes it from there.
        const auto box = [](const QString &image, const QString &source) {
            auto *record = new ContainerData();
            record->left = 200;
            record->top = 200;
            record->width = 120;
            record->height = 90;
            record->zIndex = 1;
            record->image = image;
            record->imageOriginalName = source;
            return record;
        };
        auto *album = new AlbumData();
        album->pageWidth = 1320;
        album->pageHeight = 930;
        album->dimensionWidth = 297;
        album->dimensionHeight = 210;
        album->albumFolder = albumDir.path();
        album->albumName = QStringLiteral("Boda");
        auto *first = new PageData();
        first->appendContainer(box(QStringLiteral("x.jpg"), QStringLiteral("x.jpg")));
        ContainerData *text = box(QString(), QString());
        text->isText = true;
        text->textstring = QStringLiteral("Hola");
        first->appendContainer(text);
        ContainerData *clipart = box(QStringLiteral("c.png"), QString());
        clipart->isClipart = true;
        first->appendContainer(clipart);
        auto *second = new PageData();
        second->referenceNumber = 1;
        // This image name marks a box without a photo. It counts as a picture box, but not as a
        // placed one.
        second->appendContainer(box(QStringLiteral(":no-image.png"), QString()));
        auto *cover = new PageData();
        cover->referenceNumber = -1;
        cover->pageMode = 1;
        cover->appendContainer(box(QStringLiteral("y.jpg"), QStringLiteral("y.jpg")));
        album->pages << first << second;
        album->specialPages << cover;

        // Declared before the window so that it outlives it, as the sequence draws on it.
        QGraphicsScene canvas;
        RecordingWindow window;
        auto *sequence = new PageSequence(1320, 930);
        sequence->setScene(&canvas);
        sequence->loadAlbum(album, &window);
        window.setPageSequence(sequence);

        auto *web = child<QWebEngineView>(&window, "webView");
        // The spy is set before the refresh, or a load that starts at once would be missed.
        QSignalSpy started(web, &QWebEngineView::loadStarted);
        window.slotRefreshInfo();
        QCOMPARE(child<QLabel>(&window, "txtName")->text(), QStringLiteral("Boda"));
        QCOMPARE(child<QLabel>(&window, "txtDimension")->text(), QStringLiteral("297x210"));
        QCOMPARE(child<QLabel>(&window, "txtPhotos_3")->text(), QStringLiteral("0"));
        // Picture boxes are x.jpg, the empty one and y.jpg; text and clipart are left out. Two of
        // the three are placed, so 1 of 3 is still to fill.
        QCOMPARE(child<QLabel>(&window, "txtPhotos")->text(), QStringLiteral("1 / 3"));
        // wait() gives false if the signal came before it was called, so the count is asked as
        // well.
        QVERIFY(started.wait(10000) || started.count() > 0);
        // The requested address is compared because the reserved host name cannot be resolved and
        // the page does not arrive. num_pag=4 comes from the two pages; the cover is not counted.
        QCOMPARE(web->page()->requestedUrl().toString(QUrl::FullyEncoded),
                 QStringLiteral("http://print.test.invalid/public/widget/?id_producto=1&num_pag=4&provider=7"
                                "&name=Boda&size=297x210&photos_loaded=0&photos_by_placing=1&total_containers=3"));
        web->stop();
    }

    void refreshWithoutAlbumChangesNothing()
    {
        RecordingWindow window;
        auto *web = child<QWebEngineView>(&window, "webView");
        QCOMPARE(web->url(), QUrl(QStringLiteral("about:blank")));
        window.slotRefreshInfo();
        QCOMPARE(web->url(), QUrl(QStringLiteral("about:blank")));
        // The panel stayed blank although a widget address is configured, so it is the missing
        // album that holds the refresh back.
        QCOMPARE(window.endpoints().widgetUrl(), QStringLiteral("http://print.test.invalid/public/widget/"));
    }

    void panelLoadsNoLocalPages_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("widget") << QUrl(QStringLiteral("http://print.test.invalid/public/widget/?name=Boda")) << true;
        QTest::newRow("https") << QUrl(QStringLiteral("https://print.test.invalid/")) << true;
        QTest::newRow("blank") << QUrl(QStringLiteral("about:blank")) << true;
        QTest::newRow("local file") << QUrl(QStringLiteral("file:///etc/passwd")) << false;
        QTest::newRow("the form's old address") << QUrl(QStringLiteral("file:///C:/")) << false;
        QTest::newRow("resource") << QUrl(QStringLiteral("qrc:/images/logo.png")) << false;
        QTest::newRow("script") << QUrl(QStringLiteral("javascript:alert(1)")) << false;
        QTest::newRow("data") << QUrl(QStringLiteral("data:text/html,<b>x</b>")) << false;
        // The scheme alone is not enough: an http address without a host is refused too.
        QTest::newRow("no host") << QUrl(QStringLiteral("http:///etc/passwd")) << false;
    }
    void panelLoadsNoLocalPages()
    {
        QFETCH(QUrl, url);
        // Checks the rule by itself, without loading anything; the next test checks that the panel
        // applies it.
        QTEST(Gui::InfoPanelPage::isAllowed(url), "allowed");
    }

    void panelRefusesAFileNavigation()
    {
        RecordingWindow window;
        auto *web = child<QWebEngineView>(&window, "webView");
        QSignalSpy finished(web, &QWebEngineView::loadFinished);
        web->load(QUrl(QStringLiteral("file:///etc/hostname")));
        QVERIFY(finished.wait(10000));
        // The refusal reaches the view as a load that finished without success, and the view's
        // address must not have become the file's.
        QCOMPARE(finished.last().at(0).toBool(), false);
        QVERIFY(web->url().scheme() != QLatin1String("file"));
    }

    // Without a configured web host there is no address to open: the user is told, nothing starts.
    void linksWithoutABrowserAddress()
    {
        // The host is taken while the window is constructed, so it is emptied just for that moment
        // and set back at once for the later tests.
        qputenv("PELMORA_WEB_HOST", "");
        RecordingWindow window;
        qputenv("PELMORA_WEB_HOST", "print.test.invalid");
        QStringList messages;
        // Icon, title and text are joined into one string, so a single comparison covers all
        // three.
        Gui::Dialogs::setMessageHook([&messages](QWidget *, QMessageBox::Icon icon, const QString &title,
                                                 const QString &text, QMessageBox::StandardButtons) {
            messages << QString::number(int(icon)) + QLatin1Char('|') + title + QLatin1Char('|') + text;
            return QMessageBox::Ok;
        });
        window.webPelmora();
        window.slotOpenStyles(QStringLiteral("Boda Clasica"));
        // The hook refers to the local list, so it has to be taken out before the test returns.
        Gui::Dialogs::setMessageHook({});
        // The title is empty, hence the two bars in a row. The 43 spaces are part of the message
        // text as the window shows it.
        const QString expected = QString::number(int(QMessageBox::Critical))
                                 + QStringLiteral("||Unable to display a") + QString(43, QLatin1Char(' '))
                                 + QStringLiteral("web browser. Ensure that you have a web browser installed.");
        QCOMPARE(messages, (QStringList{expected, expected}));
        // The name of the style is logged even though no browser could be opened.
        QVERIFY(readLog().contains(QStringLiteral("] Descarga del estilo: Boda Clasica")));
    }

    void windowGoesWithGalleriesHoldingItems()
    {
        // Made on the heap so that the test decides when it is destroyed, with items in both
        // galleries and a page sequence still set.
        auto *window = new RecordingWindow;
        QPixmap thumbnail(20, 20);
        thumbnail.fill(Qt::red);
        window->albumPhotoGallery()->addItem(
            new Gui::SceneItem(thumbnail, QStringLiteral("a.jpg"), QStringLiteral("file:///a.jpg"), 1, 4, 0, 0, false));
        window->photoExplorerGallery()->addItem(
            new Gui::SceneItem(thumbnail, QStringLiteral("b.jpg"), QStringLiteral("/b.jpg"), 1, 4, 0, 0, false));
        window->setPageSequence(new PageSequence(100, 100));
        QVERIFY(window->pageSequence());
        delete window;
        // The destructor must also clear the global pointer, or later code would reach a window
        // that is gone.
        QVERIFY(!Gui::mainWindow());
    }

    void usedPhotosCountPlacements()
    {
        RecordingWindow window;
        window.photoPlaced(QStringLiteral("a.jpg"));
        window.photoPlaced(QStringLiteral("a.jpg"));
        window.photoPlaced(QStringLiteral("b.jpg"));
        // a.jpg was placed twice and released once, so it stays listed, once. Releasing c.jpg,
        // which was not placed, changes nothing and must not leave a negative count.
        window.photoReleased(QStringLiteral("a.jpg"));
        window.photoReleased(QStringLiteral("c.jpg"));
        QCOMPARE(window.usedPhotos(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
        QCOMPARE(window.programsFolder(), Platform::programsDir());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
