// What the main window does around its panes: the menu bar and its
// commands, hiding into the tray and coming back (with the password), the
// new-message alert and the status light, and the shipped help and manual.
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeWidgetItem>
#include <QUrl>
#include <gtest/gtest.h>

#include "app/AppController.h"
#include "base/AppPaths.h"
#include "base/Database.h"
#include "base/Sound.h"
#include "base/UserPrompt.h"
#include "controls/QtWindowServices.h"
#include "mainwindow/FolderTree.h"
#include "mainwindow/HelpFiles.h"
#include "mainwindow/IconStore.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/StatusLight.h"
#include "mainwindow/TrayController.h"
#include "reading/ui/MessageWindow.h"
#include "security/ui/LoginDialog.h"
#include "security/ui/LoginWiring.h"
#include "support/ScriptedWindowServices.h"
#include "support/TestEnv.h"

namespace {

// The tests drive this tray by hand. Its fields decide whether a notification area exists and
// whether a shown icon appears, and they record what the tray controller sets.
class FakeTray : public TrayIcon {
public:
    // Set to false to act out a desktop with no notification area.
    bool available = true;
    bool appears = true; // the icon is visible once shown
    bool visible = false;
    QString tip;
    QIcon icon;
    // Counts setIcon calls so a test can see that the status light reaches the tray.
    int iconChanges = 0;
    bool isAvailable() const override { return available; }
    // show() makes the icon visible only when appears is true. That lets a test act out a tray
    // that accepts the call but shows nothing.
    void show() override { visible = appears; }
    void hide() override { visible = false; }
    bool isVisible() const override { return visible; }
    void setToolTip(const QString& t) override { tip = t; }
    QString toolTip() const override { return tip; }
    void setIcon(const QIcon& i) override
    {
        icon = i;
        ++iconChanges;
    }
    // Emits the same signal a double click on a real tray icon would, so restore can be triggered
    // without a desktop.
    void doubleClick() { emit restoreClicked(); }
};

// Counts beeps so the alert test can check on which tick a sound is made. playWave reports failure
// every time.
class CountingSound : public SoundPlayer {
public:
    int beeps = 0;
    bool playWave(const QString&) override { return false; }
    void beep() override { ++beeps; }
};

// QIcon has no equality, so icons are compared by their 16×16 pixels.
QImage picture(const QIcon& icon) { return icon.pixmap(16, 16).toImage(); }
// Looks up a status icon by name and renders it the same way for comparison.
QImage picture(const char* name) { return picture(IconStore::statusIcon(QLatin1String(name))); }

// Lists each non-separator entry as "caption=name". For an entry that opens a submenu, the
// submenu's objectName is used, so one comparison checks both the captions and the names that
// commands are bound to.
QStringList captions(const QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            out << a->text() + "=" + (a->menu() ? a->menu()->objectName() : a->objectName());
    return out;
}

// Builds a fresh database, app controller and main window for each test, with the login and tray
// wiring installed around a FakeTray.
struct Shell : ::testing::Test {
    testenv::FreshDb f;
    // The prompt is shared by all tests, so SetUp resets it before counting boxes.
    ScriptedPrompt& prompt = testenv::prompt();
    CountingSound sound;
    std::unique_ptr<AppController> app;
    std::unique_ptr<MainWindow> w;
    // Kept as a raw pointer to drive the fake. It is handed to installLoginAndTray and never
    // deleted here.
    FakeTray* icon = nullptr;
    // Holds the tray controller and the status light that installLoginAndTray created.
    WindowShell shell;

    void SetUp() override
    {
        // Resetting first makes each test's box counts start at zero.
        prompt.reset();
        app = std::make_unique<AppController>(f.db(), nullptr, prompt, testenv::windows(), &sound);
        w = std::make_unique<MainWindow>(*app);
        icon = new FakeTray;
        // Wires login and tray around the window before it is populated and shown, so the menu
        // entries already have their commands.
        shell = installLoginAndTray(*w, *app, icon);
        shell.light->stop(); // the tests tick by hand
        w->populate();
        w->show();
    }
    void TearDown() override
    {
        // Login windows still open after a test are deleted before the main window. Otherwise a
        // later test's logins() could find them.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "frmLogin")
                delete top;
        // The window is destroyed before the controller is released, because it was built over
        // *app.
        w.reset();
        app->release();
    }
    // Finds the login windows the user can see. A closed one that has not been deleted yet is not
    // counted.
    QList<LoginDialog*> logins() const
    {
        QList<LoginDialog*> out;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<LoginDialog*>(top); d && d->isVisible())
                out << d;
        return out;
    }
};

} // namespace

TEST_F(Shell, MenuBarCaptionsAndNames)
{
    const QList<QAction*> top = w->menuBar()->actions();
    // Exactly three top menus, in this order.
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top[0]->text(), "&File");
    EXPECT_EQ(top[1]->text(), "&System");
    EXPECT_EQ(top[2]->text(), "&Help");
    EXPECT_EQ(captions(top[0]->menu()), QStringList({"E&xit=mnuFileExit"}));
    EXPECT_EQ(captions(top[1]->menu()),
              QStringList({"&Activate Outbox=mnuActivate", "&Detect Modem=mnuSystemDetectModem",
                           "&Reset Modem=mnuSystemResetModem", "Se&ttings=mnuSystemSetting",
                           "Change &Password=mnuSettingPassword", "System &Log=mnuSystemLog",
                           "&Minimise to System Tray=mnuMinimise"}));
    // The password submenu is found by its objectName, the same name the System menu listed for
    // it.
    EXPECT_EQ(captions(w->findChild<QMenu*>("mnuSettingPassword")),
              QStringList({"Change &User Password=mnuChgPwdUsr", "Change &Admin Password=mnuChgPwdAdm"}));
    EXPECT_EQ(captions(w->findChild<QMenu*>("mnuSystemSetting")),
              QStringList({"Remote &Retrieving=mnuSettingRemoteRetrieving", "Auto-&forward=mnuSystemSettingAutFwd",
                           "&Auto-respond=mnuSystemSettingAutRsp", "&HTTP Service=mnuSystemSettingHTTP",
                           "&Options=mnuSystemSettingOptions", "Remote &Sending=mnuSystemSettingRemote"}));
    EXPECT_EQ(captions(top[2]->menu()), QStringList({"&Content=mnuHelpContent", "&User Manual=mnuHelpUserManual",
                                                     "&About=mnuHelpAbout"}));
}

TEST_F(Shell, EntriesWaitDisabledForTheirCommands)
{
    // Every one of these entries has a command after setup, so each must start enabled.
    for (const char* name : {"mnuHelpContent", "mnuHelpUserManual", "mnuHelpAbout", "mnuSystemLog", "mnuMinimise",
                             "mnuChgPwdUsr", "mnuChgPwdAdm", "mnuSystemSettingOptions", "mnuSystemSettingHTTP",
                             "mnuSettingRemoteRetrieving", "mnuSystemSettingAutFwd", "mnuSystemSettingAutRsp",
                             "mnuSystemSettingRemote"})
        EXPECT_TRUE(w->menuAction(name)->isEnabled()) << name;

    // The About box and the log window open over the main window, one copy each.
    w->menuAction("mnuHelpAbout")->trigger();
    // Triggering the log twice must not open a second copy.
    w->menuAction("mnuSystemLog")->trigger();
    w->menuAction("mnuSystemLog")->trigger();
    // Windows closed with deleteLater are deleted here first, so they cannot be counted as open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int abouts = 0, logs = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Only windows that are showing count as open copies.
        if (!top->isVisible())
            continue;
        abouts += top->objectName() == "frmAbout";
        logs += top->objectName() == "frmLog";
    }
    EXPECT_EQ(abouts, 1);
    EXPECT_EQ(logs, 1);

    int about = 0;
    // Replacing an entry's command returns true for a known name and keeps the entry enabled.
    EXPECT_TRUE(w->setMenuAction("mnuHelpAbout", [&] { ++about; }));
    EXPECT_TRUE(w->menuAction("mnuHelpAbout")->isEnabled());
    w->menuAction("mnuHelpAbout")->trigger();
    EXPECT_EQ(about, 1);
    // An unknown name is refused by all three calls and creates no entry.
    EXPECT_FALSE(w->setMenuAction("mnuNoSuchThing", [] {}));
    EXPECT_EQ(w->menuAction("mnuNoSuchThing"), nullptr);
    EXPECT_FALSE(w->dispatchMenu("mnuNoSuchThing"));
    // A null command disables the entry instead of leaving a dead one.
    EXPECT_TRUE(w->setMenuAction("mnuHelpAbout", nullptr));
    EXPECT_FALSE(w->menuAction("mnuHelpAbout")->isEnabled());
}

TEST_F(Shell, MinimiseHidesEveryWindowAndRestoreBringsThemBack)
{
    // A child dialog stands for any tool window that must hide and come back with the main window.
    QDialog tool(w.get());
    tool.setObjectName("frmSomeTool");
    tool.show();
    QDialog modal(w.get());
    // The application-modal dialog is expected to stay on screen through the minimise.
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    // A 70-character title is longer than the tray tooltip may be.
    w->setWindowTitle(QString(70, 'C'));

    w->menuAction("mnuMinimise")->trigger();
    ASSERT_TRUE(shell.tray->isHidden());
    EXPECT_TRUE(icon->visible);
    // The tooltip is the title cut to 63 characters.
    EXPECT_EQ(icon->tip, QString(63, 'C'));
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(tool.isVisible());
    // A modal window may be inside its own event loop: hiding it would end it.
    EXPECT_TRUE(modal.isVisible());
    // Only the windows that were hidden are remembered, main window first. Restore brings back
    // exactly these.
    EXPECT_EQ(shell.tray->hiddenWindows(), QList<QWidget*>({w.get(), &tool}));
    // The modal dialog is closed by hand so it plays no part in the checks that follow.
    modal.hide();

    // No user password: the double click brings them back at once.
    icon->doubleClick();
    // The icon goes away once the windows are back, and no login is asked for.
    EXPECT_FALSE(shell.tray->isHidden());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(tool.isVisible());
    EXPECT_FALSE(icon->visible);
    EXPECT_TRUE(logins().isEmpty());

    // The toolbars' minimise keys do the same; a double click while shown
    // does nothing.
    icon->doubleClick();
    // A double click while the windows are shown does nothing.
    EXPECT_TRUE(w->isVisible());
    // The toolbars' minimise key is accepted whether it is spelled "minimize" or "Minimise".
    EXPECT_TRUE(w->dispatchToolbar(ToolbarId::Inbox, "minimize"));
    EXPECT_TRUE(shell.tray->isHidden());
    // Restores before the second toolbar check, so that check starts from a shown window.
    shell.tray->restore();
    EXPECT_TRUE(w->dispatchToolbar(ToolbarId::Address, "Minimise"));
    EXPECT_TRUE(shell.tray->isHidden());
}

TEST_F(Shell, WithoutANotificationAreaTheWindowIsMinimisedInstead)
{
    // With no notification area, minimise() returns false and falls back to an ordinary minimise
    // on the task bar.
    icon->available = false;
    EXPECT_FALSE(shell.tray->minimise());
    EXPECT_FALSE(shell.tray->isHidden());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(icon->visible);

    w->showNormal();
    icon->available = true;
    icon->appears = false; // the tray took no icon
    // Even with a tray, an icon that never appears is treated like no tray: minimise() returns
    // false and the window is minimised instead.
    EXPECT_FALSE(shell.tray->minimise());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowState() & Qt::WindowMinimized);
}

TEST_F(Shell, RestoreAsksForThePasswordWhenOneIsSet)
{
    // A user password makes restore go through the login window.
    ASSERT_TRUE(f.db().exec("UPDATE tbsecurity SET pwduser='user1'"));
    ASSERT_TRUE(shell.tray->minimise());
    icon->doubleClick();
    icon->doubleClick(); // one login window at a time
    ASSERT_EQ(logins().size(), 1);
    LoginDialog* login = logins()[0];
    // The login window opens in Restore mode with its own label.
    EXPECT_EQ(login->mode(), security::LoginMode::Restore);
    EXPECT_EQ(login->lblPassword->text(), "Enter Password");

    // Three wrong passwords: the windows stay in the tray.
    for (int i = 0; i < 3; ++i) {
        // Each wrong try is typed and submitted the way a user would.
        login->txtPassword->setText("wrong");
        login->cmdLogin->click();
    }
    // The third failure closes the login window, and everything stays hidden in the tray.
    EXPECT_FALSE(login->isVisible());
    EXPECT_TRUE(shell.tray->isHidden());
    EXPECT_FALSE(w->isVisible());

    // The next double click opens a new login window whose count of tries starts again at 0.
    icon->doubleClick();
    ASSERT_EQ(logins().size(), 1);
    login = logins()[0];
    EXPECT_EQ(login->tries(), 0);
    login->txtPassword->setText("5927"); // the built-in administrator password
    login->cmdLogin->click();
    // The correct password brings the windows back from the tray.
    EXPECT_FALSE(shell.tray->isHidden());
    EXPECT_TRUE(w->isVisible());
}

// Minimised without a tray, the window comes back from the desktop behind
// the same password: a blank, deaf window until it is given.
TEST_F(Shell, WithoutANotificationAreaRestoringAsksThePasswordToo)
{
    // Reports true when every pixel matches the top-left one, that is, when the window draws
    // nothing but one colour.
    auto blank = [this] {
        const QImage shot = w->grab().toImage();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) != shot.pixel(0, 0))
                    return false;
        return true;
    };
    // Asks for focus and waits up to 20 seconds for the window to become active.
    auto activate = [](QWidget* window) {
        window->activateWindow();
        return QTest::qWaitForWindowActive(window, 20000);
    };
    // A key in the list that has the focus or a menu's letter: does either
    // act?
    auto* list = w->findChild<QAbstractItemView*>();
    // Tells whether keyboard input reaches the window. It presses Down in the focused list and
    // Alt+S for the System menu, then counts a popup that opened or a current row that moved.
    auto keysAct = [&] {
        EXPECT_TRUE(activate(w.get()));
        const QModelIndex current = list->currentIndex();
        QTest::keyClick(w->windowHandle(), Qt::Key_Down);
        QTest::keyClick(w->windowHandle(), Qt::Key_S, Qt::AltModifier);
        // A menu opened by Alt+S is closed again so it cannot catch later keys.
        QWidget* popup = QApplication::activePopupWidget();
        if (popup)
            popup->close();
        return popup || list->currentIndex() != current;
    };
    // Waits up to 20 seconds for exactly one login window to show.
    auto oneLogin = [this] { return testenv::waitUntil([this] { return logins().size() == 1; }, 20000); };
    // Before any minimise, the window draws its content and takes keys.
    ASSERT_FALSE(blank());
    QDialog tool(w.get());
    tool.show();
    ASSERT_TRUE(activate(&tool));
    list->setFocus();
    ASSERT_TRUE(keysAct());
    // A modal window of the program (a PIN the modem asks) stays answerable.
    QDialog pin(w.get());
    // The OK button must still work while the main window is minimised behind the password.
    auto* ok = new QPushButton("OK", &pin);
    QObject::connect(ok, &QPushButton::clicked, &pin, &QDialog::accept);
    pin.setAttribute(Qt::WA_ShowWithoutActivating); // the main window keeps the focus
    // open() shows the dialog window-modal without blocking, so the test goes on while it is up.
    pin.open();
    // A user password is set, and the tray is made unavailable so that minimise falls back to the
    // task bar.
    ASSERT_TRUE(f.db().exec("UPDATE tbsecurity SET pwduser='user1'"));
    icon->available = false;
    w->menuAction("mnuMinimise")->trigger();
    ASSERT_TRUE(w->windowState() & Qt::WindowMinimized);
    // The tool window is hidden even though the main window is only minimised.
    EXPECT_FALSE(tool.isVisible());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(pin.result(), QDialog::Accepted);
    // Some desktops report the window shown again at once while it still
    // has the focus: that is no return.
    ASSERT_TRUE(w->isActiveWindow());
    // The window state is set back while the window still has focus. The test then expects no
    // login, a blank window and keys that do nothing.
    w->setWindowState(Qt::WindowNoState);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(logins().isEmpty());
    EXPECT_TRUE(blank());
    EXPECT_FALSE(keysAct());

    // The focus goes elsewhere; the task bar restores it and gives it back.
    QWidget desktop;
    // A plain widget takes the focus away, as switching to another program would.
    desktop.show();
    // Acts out restoring from the task bar after the focus went elsewhere. It must lead to exactly
    // one login window.
    auto restoreFromTaskBar = [&] {
        EXPECT_TRUE(activate(&desktop));
        w->showNormal();
        w->activateWindow();
        return oneLogin();
    };
    ASSERT_TRUE(restoreFromTaskBar());
    LoginDialog* login = logins()[0];
    ASSERT_TRUE(activate(login));
    for (int i = 0; i < 3; ++i) {
        // The window stays blank through every wrong try.
        EXPECT_TRUE(blank());
        QTest::keyClicks(login->txtPassword, "x");
        QTest::mouseClick(login->cmdLogin, Qt::LeftButton);
    }
    // After three wrong tries, the login goes and the window is minimised again. The tool window
    // stays hidden.
    EXPECT_TRUE(logins().isEmpty());
    EXPECT_TRUE(w->windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(tool.isVisible());

    ASSERT_TRUE(restoreFromTaskBar());
    login = logins()[0];
    // The right user password brings back the content, the tool window and the keys.
    QTest::keyClicks(login->txtPassword, "user1");
    QTest::mouseClick(login->cmdLogin, Qt::LeftButton);
    EXPECT_TRUE(logins().isEmpty());
    EXPECT_FALSE(blank());
    EXPECT_TRUE(tool.isVisible());
    EXPECT_TRUE(keysAct());
}

TEST_F(Shell, ChangePasswordOpensOneAdministratorCheckOverTheWindow)
{
    // The admin and user entries are triggered one after the other, and only one administrator
    // check may open.
    w->menuAction("mnuChgPwdAdm")->trigger();
    w->menuAction("mnuChgPwdUsr")->trigger();
    // Windows already closed with deleteLater are deleted here first, so they cannot be counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(logins().size(), 1);
    LoginDialog* login = logins()[0];
    EXPECT_EQ(login->mode(), security::LoginMode::AdminCheck);
    // The check is parented to the main window, not a top-level window of its own.
    EXPECT_EQ(login->parentWidget(), w.get());
    EXPECT_EQ(login->lblPassword->text(), "Admin Password");
    login->txtPassword->setText("5927");
    login->cmdLogin->click();
    // After the admin password is accepted, the one login opens the user password's change window,
    // the command triggered last.
    ASSERT_NE(login->changeWindow(), nullptr);
    EXPECT_EQ(login->changeWindow()->objectName(), "frmChgPwdUsr");
    // Cancelling the change window also closes the login that opened it.
    login->changeWindow()->cmdCancel->click();
    EXPECT_FALSE(login->isVisible());
}

TEST_F(Shell, AlertBeepsEveryTenthTickWhileAudibleAndBoldensTheInbox)
{
    AppController& a = *app;
    StatusLight& light = *shell.light;
    QTreeWidgetItem* inbox = w->folderTree()->fixedNode(NodeKind::Inbox);
    ASSERT_NE(inbox, nullptr);
    EXPECT_FALSE(inbox->font(0).bold());
    // The alert ticks every 500 ms.
    EXPECT_EQ(light.alertTimer().interval(), 500);

    // Turns the alert on with sound and one unread message.
    a.state().bNewMsgAlert = true;
    a.state().iAudibleAlert = 1;
    a.state().iNewSMS = 1;
    for (int i = 0; i < 9; ++i)
        light.alertTick();
    // Nine ticks give no sound. The Inbox is bold from the first tick.
    EXPECT_EQ(sound.beeps, 0);
    EXPECT_TRUE(inbox->font(0).bold());
    light.alertTick();
    // The tenth tick beeps: one beep per ten ticks.
    EXPECT_EQ(sound.beeps, 1);

    // Off: the count stands still; on again: it goes on from there.
    for (int i = 0; i < 4; ++i)
        light.alertTick();
    // Four ticks into the next ten. Muted for 30 ticks, no beep comes and the count stays at four.
    a.state().iAudibleAlert = 0;
    for (int i = 0; i < 30; ++i)
        light.alertTick();
    EXPECT_EQ(sound.beeps, 1);
    a.state().iAudibleAlert = 1;
    for (int i = 0; i < 5; ++i)
        light.alertTick();
    // Five more ticks make nine since the last beep, so the sixth tick, the tenth, gives the
    // second beep.
    EXPECT_EQ(sound.beeps, 1);
    light.alertTick();
    EXPECT_EQ(sound.beeps, 2);

    // Looked at: the count starts again; nothing unread: the Inbox is plain.
    for (int i = 0; i < 5; ++i)
        light.alertTick();
    // Five ticks into the cycle, turning the alert off with nothing unread resets the count to 0
    // and unbolds the Inbox.
    a.state().bNewMsgAlert = false;
    a.state().iNewSMS = 0;
    light.alertTick();
    EXPECT_EQ(light.alert().ticks(), 0);
    EXPECT_FALSE(inbox->font(0).bold());
    a.state().bNewMsgAlert = true;
    for (int i = 0; i < 9; ++i)
        light.alertTick();
    // Nine more ticks give no beep, which shows the count restarted. Without the reset, 5 + 1 + 9
    // ticks would have passed the tenth.
    EXPECT_EQ(sound.beeps, 2);
}

TEST_F(Shell, StatusLightBlinksWithThePictureOfThePause)
{
    StatusLight& light = *shell.light;
    // The outbox starts paused, which sets the fast blink.
    ASSERT_TRUE(app->state().bOutboxPaused);
    // While paused, the light changes every 300 ms.
    EXPECT_EQ(light.ledTimer().interval(), 300);
    light.ledTick();
    // Ticks alternate between the on picture and the paused off picture.
    EXPECT_EQ(picture(w->windowIcon()), picture("imgOn"));
    EXPECT_EQ(picture(icon->icon), picture("imgOn")); // the tray icon follows
    light.ledTick();
    EXPECT_EQ(picture(w->windowIcon()), picture("imgPauseOff"));

    w->setOutboxCaption(false); // activated
    // Once the outbox is active, the light slows to 1000 ms and uses the active off picture.
    EXPECT_EQ(light.ledTimer().interval(), 1000);
    light.ledTick();
    EXPECT_EQ(picture(w->windowIcon()), picture("imgOn"));
    light.ledTick();
    EXPECT_EQ(picture(w->windowIcon()), picture("imgActiveOff"));
    EXPECT_EQ(picture(icon->icon), picture("imgActiveOff"));
    w->setOutboxCaption(true);
    // Pausing again brings back the 300 ms interval.
    EXPECT_EQ(light.ledTimer().interval(), 300);
}

TEST(HelpFiles, WrittenIntoTheApplicationFolderAndOpenedFromThere)
{
    // A fresh application folder makes the help files be written out anew.
    AppPaths::setAppDir(testenv::newDir("app"));
    ScriptedWindowServices windows;
    EXPECT_TRUE(HelpFiles::openContent(windows));
    EXPECT_TRUE(HelpFiles::openManual(windows));
    const QList<QUrl>& opened = windows.opened();
    ASSERT_EQ(opened.size(), 2);
    // Both files are opened as local files inside the application folder, content first.
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(AppPaths::filePath("help/index.html")));
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(AppPaths::filePath("manual.pdf")));

    // The copy on disk must match the page built into the resources byte for byte.
    QFile shipped(":/seed/help/index.html");
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray page = shipped.readAll();
    QFile onDisk(HelpFiles::contentPath());
    ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly));
    EXPECT_EQ(onDisk.readAll(), page);
    onDisk.close();

    // A copy that differs (an older program's, or damaged) is replaced.
    ASSERT_TRUE(onDisk.open(QIODevice::WriteOnly | QIODevice::Truncate));
    onDisk.write("old help");
    onDisk.close();
    // ensureContent rewrites a copy that differs and returns the same path.
    EXPECT_EQ(HelpFiles::ensureContent(), HelpFiles::contentPath());
    ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly));
    EXPECT_EQ(onDisk.readAll(), page);

    // The page reads as the manual it is.
    QTextDocument doc;
    // The shipped page is parsed so its title and text can be checked.
    doc.setHtml(QString::fromUtf8(page));
    EXPECT_EQ(doc.metaInformation(QTextDocument::DocumentTitle), "Velquarin 1.2 User Manual");
    // These entries must appear in the page's text.
    for (const char* entry : {"Change User Password", "Minimise to System Tray", "data-backup.db", "5927"})
        EXPECT_TRUE(doc.toPlainText().contains(QLatin1String(entry))) << entry;

    // The message window offers what the help says it does: the buttons
    // Tab reaches in it, and nothing it lacks.
    MessageWindow window(MessageWindowData{});
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QStringList buttons;
    // Presses Tab up to 20 times and collects each distinct button caption that takes the focus.
    for (int presses = 0; presses < 20; ++presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget()); b && !buttons.contains(b->text()))
            buttons << b->text();
    }
    ASSERT_FALSE(buttons.isEmpty());
    QString passage; // from where the paragraph names the window to its end
    // Stops at the first block that contains the phrase. section(..., 1) keeps only the text after
    // it.
    for (QTextBlock b = doc.begin(); b.isValid() && passage.isEmpty(); b = b.next())
        passage = b.text().simplified().section(QLatin1String("in a window of its own"), 1);
    ASSERT_FALSE(passage.isEmpty());
    for (const QString& caption : buttons)
        EXPECT_TRUE(passage.contains(QString(caption).remove('&'))) << passage.toStdString();
    // The passage must not promise a reply the window does not offer.
    EXPECT_FALSE(passage.contains(QLatin1String("can reply"))) << passage.toStdString();
}

// The desktop's opener answers only after it has started: one that finds
// no program for the file (xdg-open ends with 3, "no method available")
// brings the box with the file's path, and the menu does not wait for it.
TEST(HelpFiles, TheDesktopsOpenerFindingNoProgramIsToldWithThePath)
{
    AppPaths::setAppDir(testenv::newDir("app"));
    ScriptedPrompt& prompt = testenv::prompt();
    prompt.reset();
    // A private bin folder holds the xdg-open script written below.
    const QString bin = testenv::newDir("bin");
    const QString log = bin + "/opened";
    // Writes an xdg-open shell script that appends its argument to the log and exits with the
    // given status.
    auto installOpener = [&](int status) {
        QFile script(bin + "/xdg-open");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\nexit %2\n").arg(log).arg(status).toUtf8());
        script.close();
        // Owner execute permission lets the script be run.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    const QByteArray path = qgetenv("PATH");
    // Putting bin first on PATH makes a lookup of xdg-open find the script.
    qputenv("PATH", QFile::encodeName(bin) + ":" + path);
    QtWindowServices desktop;

    installOpener(3);
    HelpFiles::showContent(prompt, desktop);
    // Nothing is shown while the opener is still running.
    EXPECT_EQ(prompt.count(), 0);
    // The error box comes once the script has exited with 3, up to 30 seconds later.
    ASSERT_TRUE(testenv::waitUntil([&] { return prompt.count() == 1; }, 30000));
    EXPECT_EQ(prompt.shown()[0].title, "Error");
    EXPECT_EQ(prompt.shown()[0].text, "Unable to open the help: no program to show web pages is set up.\n\n"
                                      "The file is:\n" + HelpFiles::contentPath());

    // An opener that found its program: opened.
    installOpener(0);
    bool told = false, opened = false;
    // With status 0, the callback reports success, and only after the script has run.
    desktop.openUrl(QUrl::fromLocalFile(HelpFiles::manualPath()), [&](bool ok) {
        told = true;
        opened = ok;
    });
    // The callback is not called before openUrl returns.
    EXPECT_FALSE(told);
    ASSERT_TRUE(testenv::waitUntil([&] { return told; }, 30000));
    EXPECT_TRUE(opened);
    // PATH is restored before the log is read, so later tests find the real opener.
    qputenv("PATH", path);
    QFile asked(log);
    ASSERT_TRUE(asked.open(QIODevice::ReadOnly));
    // The log shows the help page first and the manual second, one argument per line.
    EXPECT_EQ(QString::fromUtf8(asked.readAll()), HelpFiles::contentPath() + "\n" + HelpFiles::manualPath() + "\n");
    // A successful open shows no further box.
    EXPECT_EQ(prompt.count(), 1);
}

TEST_F(Shell, HelpThatCannotBeOpenedSaysSoAndWhereTheFileIs)
{
    AppPaths::setAppDir(testenv::newDir("app"));
    testenv::windows().reset();
    // Every open reported as failed makes both help commands show an error box.
    testenv::windows().setOpenResult(false); // no browser, no PDF viewer
    w->menuAction("mnuHelpContent")->trigger();
    w->menuAction("mnuHelpUserManual")->trigger();
    // Both opens were attempted before failing.
    EXPECT_EQ(testenv::windows().opened().size(), 2);
    ASSERT_EQ(prompt.count(), 2);
    EXPECT_EQ(prompt.shown()[0].title, "Error");
    EXPECT_EQ(prompt.shown()[0].text, "Unable to open the help: no program to show web pages is set up.\n\n"
                                      "The file is:\n" + HelpFiles::contentPath());
    EXPECT_EQ(prompt.shown()[1].title, "Error");
    EXPECT_TRUE(prompt.shown()[1].text.startsWith("Unable to open the user manual"));
    // The manual's box also ends with the file's path.
    EXPECT_TRUE(prompt.shown()[1].text.endsWith("\n" + HelpFiles::manualPath()));

    // A folder where the file cannot be written: the box names where it belongs.
    const QString blocker = testenv::newDir("blocked") + "/file";
    // A plain file sits where a folder is needed, so the help cannot be written below it.
    QFile(blocker).open(QIODevice::WriteOnly);
    AppPaths::setAppDir(blocker + "/app");
    w->menuAction("mnuHelpContent")->trigger();
    ASSERT_EQ(prompt.count(), 3);
    // The write failure box names the path the help belongs at.
    EXPECT_EQ(prompt.shown()[2].text, "Unable to write the help to:\n" + HelpFiles::contentPath());

    // Opened: nothing to say.
    testenv::windows().setOpenResult(true);
    // A fresh folder with opening reported as working must add no box.
    AppPaths::setAppDir(testenv::newDir("app2"));
    w->menuAction("mnuHelpUserManual")->trigger();
    EXPECT_EQ(prompt.count(), 3);
}

namespace {

// A small reader of the PDF file structure, enough to check the manual: the
// cross-reference table, the trailer's /Root and /Info, the page tree.
struct PdfFile {
    // The whole file's bytes.
    QByteArray data;
    QMap<int, qsizetype> offsets; // object number -> offset of "N 0 obj"

    // Checks the header and the final %%EOF, then finds the last startxref and reads the table
    // offset from the line after it. It reads the "first count" header of the table's first
    // subsection, records the offset of each in-use entry, and checks that each recorded offset
    // starts that object.
    bool parse()
    {
        if (!data.startsWith("%PDF-1.") || !data.trimmed().endsWith("%%EOF"))
            return false;
        const qsizetype sx = data.lastIndexOf("startxref");
        if (sx < 0)
            return false;
        // Adding 9 skips the word "startxref". The next line holds the table's byte offset.
        const qsizetype xref = data.mid(sx + 9).trimmed().split('\n').value(0).trimmed().toLongLong();
        if (data.mid(xref, 4) != "xref")
            return false;
        QList<QByteArray> lines = data.mid(xref).split('\n');
        // The line after "xref" gives the first object number and how many entries follow. For
        // example, "0 6" covers objects 0 to 5.
        const QList<QByteArray> head = lines.value(1).trimmed().split(' ');
        const int first = head.value(0).toInt();
        const int count = head.value(1).toInt();
        for (int i = 0; i < count; ++i) {
            const QList<QByteArray> entry = lines.value(2 + i).trimmed().split(' ');
            // Each entry reads "offset generation n|f". Only 'n' entries are in use; free 'f'
            // entries are skipped.
            if (entry.value(2) == "n")
                offsets[first + i] = entry.value(0).toLongLong();
        }
        // Every object is where the table says.
        for (auto it = offsets.cbegin(); it != offsets.cend(); ++it)
            if (!data.mid(it.value()).startsWith(QByteArray::number(it.key()) + " 0 obj"))
                return false;
        // A table with no objects in use is not a valid file here.
        return !offsets.isEmpty();
    }
    // Returns the text from "N 0 obj" up to just before "endobj". An unknown number gives an empty
    // array.
    QByteArray object(int n) const
    {
        if (!offsets.contains(n))
            return {};
        const qsizetype start = offsets[n];
        return data.mid(start, data.indexOf("endobj", start) - start);
    }
    // The object a "/Key N 0 R" reference in text points at.
    static int reference(const QByteArray& text, const QByteArray& key)
    {
        // Takes the first token after "key ", so "/Root 1 0 R" gives 1. It also reads "/Count 5"
        // as 5. A missing key gives -1.
        const qsizetype at = text.indexOf(key + ' ');
        return at < 0 ? -1 : text.mid(at + key.size() + 1).simplified().split(' ').value(0).toInt();
    }
    int trailerReference(const QByteArray& key) const
    {
        // The last trailer is searched, the one startxref belongs to.
        return reference(data.mid(data.lastIndexOf("trailer")), key);
    }
    // A literal string "(...)" after key, escapes undone, UTF-16 read.
    static QString literal(const QByteArray& text, const QByteArray& key)
    {
        qsizetype i = text.indexOf(key + " (");
        if (i < 0)
            return {};
        // Skips the key, the space and the opening parenthesis.
        i += key.size() + 2;
        QByteArray raw;
        // depth counts unescaped parentheses opened inside the string. The ')' met at depth 0 ends
        // it.
        for (int depth = 0; i < text.size(); ++i) {
            const char c = text[i];
            // The byte after a backslash is taken as it stands, which undoes \( \) and \\.
            if (c == '\\' && i + 1 < text.size()) {
                raw += text[++i];
                continue;
            }
            if (c == '(')
                ++depth;
            if (c == ')' && depth-- == 0)
                break;
            raw += c;
        }
        // A leading FE FF marks big-endian UTF-16. Each following pair of bytes forms one
        // character.
        if (raw.startsWith("\xfe\xff")) {
            QString s;
            for (qsizetype k = 2; k + 1 < raw.size(); k += 2)
                s += QChar((uchar(raw[k]) << 8) | uchar(raw[k + 1]));
            return s;
        }
        // Without that mark, the bytes are read as Latin-1.
        return QString::fromLatin1(raw);
    }
};

} // namespace

TEST(HelpFiles, TheManualIsAPdfOfSeveralA4PagesWithItsTitle)
{
    QFile shipped(":/seed/manual.pdf");
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    // Reads the manual built into the resources, not a copy on disk.
    PdfFile pdf{shipped.readAll(), {}};
    ASSERT_TRUE(pdf.parse());
    // The title comes from the Info dictionary the trailer points at.
    EXPECT_EQ(PdfFile::literal(pdf.object(pdf.trailerReference("/Info")), "/Title"), "Velquarin 1.2 User Manual");
    const QByteArray catalog = pdf.object(pdf.trailerReference("/Root"));
    ASSERT_TRUE(catalog.contains("/Type /Catalog"));
    const QByteArray pages = pdf.object(PdfFile::reference(catalog, "/Pages"));
    ASSERT_TRUE(pages.contains("/Type /Pages"));
    // The page tree's /Count is read with the same number-after-key lookup.
    const int count = PdfFile::reference(pages, "/Count");
    // The manual must have at least four pages.
    EXPECT_GE(count, 4);
    // Each kid is a page of A4 (595 x 842 points).
    const QByteArray kids = pages.mid(pages.indexOf("/Kids"));
    int seen = 0;
    // Walks the tokens inside the /Kids brackets. "[3 0 R 4 0 R]" gives 3 and 4 once "0" and "R"
    // are skipped.
    for (const QByteArray& tok : kids.mid(kids.indexOf('[') + 1, kids.indexOf(']') - kids.indexOf('[') - 1)
                                     .simplified()
                                     .split(' ')) {
        if (tok == "0" || tok == "R" || tok.isEmpty())
            continue;
        const QByteArray page = pdf.object(tok.toInt());
        EXPECT_TRUE(page.contains("/Type /Page")) << tok.toStdString();
        // simplified() evens out the spacing so the MediaBox can be matched as "[0 0 595".
        EXPECT_TRUE(page.simplified().contains("/MediaBox [0 0 595")) << page.toStdString();
        ++seen;
    }
    // Each counted page was found among the kids, and no kid is missing.
    EXPECT_EQ(seen, count);
    // The page's own links were dropped for print: no address that leads nowhere.
    EXPECT_FALSE(pdf.data.contains("/URI (#"));
}
