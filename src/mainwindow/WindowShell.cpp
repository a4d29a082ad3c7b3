/*
 * Wires the window-level commands. It creates a tray controller and a status light, both owned by
 * the main window, and fills the help, log, About and tray menu entries and every toolbar's
 * minimise key. It then starts the light and returns both objects.
 */
#include "mainwindow/WindowShell.h"

#include "mainwindow/AboutBox.h"
#include "mainwindow/AppCommands.h"
#include "mainwindow/HelpFiles.h"
#include "mainwindow/LogWindow.h"
#include "mainwindow/CommandTable.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/StatusLight.h"
#include "mainwindow/ToolbarKeys.h"
#include "mainwindow/TrayController.h"

// A null icon lets the controller create a system tray icon.
WindowShell installWindowShell(MainWindow& window, AppCommands& app, TrayIcon* icon)
{
    WindowShell shell;
    shell.tray = new TrayController(&window, icon, &window);
    shell.tray->setObjectName(QStringLiteral("trayController"));
    TrayController* tray = shell.tray;

    // The lambdas hold a pointer to app, so app must live as long as the window's menu entries.
    window.setMenuCommand(MainWindow::MenuCommand::HelpContent,
                          [a = &app] { HelpFiles::showContent(a->prompt(), a->windows()); });
    window.setMenuCommand(MainWindow::MenuCommand::HelpUserManual,
                          [a = &app] { HelpFiles::showManual(a->prompt(), a->windows()); });
    window.setMenuCommand(MainWindow::MenuCommand::HelpAbout, [w = &window] { openAboutBox(w); });
    // The log as it is now; later traffic shows at the next opening.
    window.setMenuCommand(MainWindow::MenuCommand::SystemLog,
                          [w = &window, a = &app] { openLogWindow(w, a->modemLog()); });
    window.setMenuCommand(MainWindow::MenuCommand::MinimiseToTray, [tray] { tray->minimise(); });
    // The minimise key of each toolbar ("minimize" on the message toolbars,
    // "Minimise" on the others).
    for (const Command key : {Command::InboxMinimise, Command::OutboxMinimise, Command::SentMinimise,
                              Command::AddressMinimise, Command::GroupMinimise, Command::SimMinimise})
        window.commands().set(key, [tray] { tray->minimise(); });

    // Because it is given the tray, the light paints the tray icon with the same picture as the
    // window.
    shell.light = new StatusLight(window, app.state(), app.sound(), tray);
    shell.light->setObjectName(QStringLiteral("statusLight"));
    shell.light->start();
    return shell;
}
