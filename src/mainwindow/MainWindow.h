#pragma once
// The main window, a frame: menus, toolbars, the shortcut strip, the status
// bar and the window's own events. The folder tree with its navigation and
// the list pane live in their own classes; the preview pane is the reading
// part's, set into the list pane when reading is installed.
#include <QMainWindow>
#include <array>
#include <functional>

#include "mainwindow/FolderViews.h"

class AppCommands;
class CommandTable;
class FolderNavigator;
class FolderTree;
class ListPane;
class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QToolBar;
class Resizer;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The page the logo opens.
    static constexpr const char* kHomePageUrl = "https://velquarin.example/";
    // First width of the tree.
    static constexpr int kTreeWidthTwips = 2700;

    explicit MainWindow(AppCommands& app, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Builds the folder tree and fills the Inbox list (the load's step 9).
    void populate();

    // The panes and the commands of the toolbar keys.
    ListPane& lists() const { return *lists_; }
    FolderNavigator& navigator() const { return *navigator_; }
    CommandTable& commands() const { return *commands_; }

    QProgressBar* signalBar() const { return prgSignal_; }
    QLabel* statusLabel() const { return lblStatus_; }
    QLabel* messageIdLabel() const { return lblMessageId_; }
    QAction* activateAction() const { return mnuActivate_; }
    QToolBar* toolbar(ToolbarId id) const { return toolbars_[size_t(id)]; }

    // --- Menu commands ------------------------------------------------------
    // The entries of the menu bar whose commands the parts that own them
    // install. An entry is disabled until its command is set.
    enum class MenuCommand {
        ChangeUserPassword, ChangeAdminPassword, SystemLog, MinimiseToTray, HelpContent, HelpUserManual, HelpAbout,
    };
    static constexpr int kMenuCommandCount = int(MenuCommand::HelpAbout) + 1;
    void setMenuCommand(MenuCommand command, std::function<void()> action);
    // An entry of the menu bar by its object name; nullptr when there is none.
    QAction* menuAction(const QString& objectName) const;

public slots:
    // The Outbox menu's caption and the status light follow the pause.
    void setOutboxCaption(bool paused);

signals:
    // The Outbox menu now shows the paused (true) or active state.
    void outboxPauseShown(bool paused);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenus();
    void addMenuEntry(QMenu* menu, const QString& caption, MenuCommand command);
    // The entry's object name ("mnuHelpAbout", "mnuSystemLog", ...).
    static QString menuEntryName(MenuCommand command);
    void buildStatusBar();
    void buildToolbars(QWidget* strip);
    QWidget* buildShortcutStrip();
    void showToolbarOf(ViewKind view);

    AppCommands& app_;

    QProgressBar* prgSignal_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QLabel* lblMessageId_ = nullptr;
    QAction* mnuActivate_ = nullptr;

    std::array<std::function<void()>, kMenuCommandCount> menuCommands_;
    std::array<QAction*, kMenuCommandCount> menuEntries_{};
    CommandTable* commands_ = nullptr;
    std::array<QToolBar*, 6> toolbars_{};
    Resizer* rszMain_ = nullptr;
    FolderTree* trvMain_ = nullptr;
    ListPane* lists_ = nullptr;
    FolderNavigator* navigator_ = nullptr;
    bool shownOnce_ = false;
};
