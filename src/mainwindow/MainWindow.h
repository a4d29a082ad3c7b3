#pragma once
// The main window, a frame: menus, toolbars, the shortcut strip, the status
// bar and the window's own events. The folder tree with its navigation and
// the list pane live in their own classes; the preview pane is the reading
// part's, set into the list pane when reading is installed.
#include <QMainWindow>
#include <array>
#include <functional>
#include <map>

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
    // install, by object name ("mnuHelpAbout", "mnuSystemLog", ...). An entry
    // is disabled until its command is set; unknown names are refused.
    QAction* menuAction(const QString& objectName) const;
    bool setMenuAction(const QString& objectName, std::function<void()> action);
    // Runs the command of an entry; false for an unknown name.
    bool dispatchMenu(const QString& objectName);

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
    QAction* addMenuEntry(QMenu* menu, const QString& caption, const QString& objectName);
    void buildStatusBar();
    void buildToolbars(QWidget* strip);
    QWidget* buildShortcutStrip();
    void showToolbarOf(ViewKind view);

    AppCommands& app_;

    QProgressBar* prgSignal_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QLabel* lblMessageId_ = nullptr;
    QAction* mnuActivate_ = nullptr;

    std::map<QString, std::function<void()>> menuActions_;
    CommandTable* commands_ = nullptr;
    std::array<QToolBar*, 6> toolbars_{};
    Resizer* rszMain_ = nullptr;
    FolderTree* trvMain_ = nullptr;
    ListPane* lists_ = nullptr;
    FolderNavigator* navigator_ = nullptr;
    bool shownOnce_ = false;
};
