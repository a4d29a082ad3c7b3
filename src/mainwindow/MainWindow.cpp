#include "mainwindow/MainWindow.h"

#include "base/EngineState.h"
#include "controls/Accessibility.h"
#include "controls/PopButton.h"
#include "controls/Resizer.h"
#include "controls/Twips.h"
#include "controls/WindowServices.h"
#include "mainwindow/AppCommands.h"
#include "mainwindow/CommandTable.h"
#include "mainwindow/FolderNavigator.h"
#include "mainwindow/FolderTree.h"
#include "mainwindow/IconStore.h"
#include "mainwindow/ListPane.h"
#include "mainwindow/SettingsMenu.h"
#include "mainwindow/ToolbarKeys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A toolbar key's picture: one of the program's own, or, for the names
// below, the desktop style's.
QIcon toolIcon(const QString& name)
{
    static const QHash<QString, QStyle::StandardPixmap> fromStyle = {
        {QStringLiteral("trash"), QStyle::SP_TrashIcon},
        {QStringLiteral("save"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("open"), QStyle::SP_DialogOpenButton},
        {QStringLiteral("minimise"), QStyle::SP_TitleBarMinButton},
        {QStringLiteral("edit"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("refresh"), QStyle::SP_BrowserReload},
        {QStringLiteral("clear"), QStyle::SP_DialogResetButton},
    };
    const auto it = fromStyle.constFind(name);
    return it != fromStyle.constEnd() ? QApplication::style()->standardIcon(*it) : IconStore::icon(name);
}

constexpr int px(int tw) { return twips::toPx(tw); }

// A label that reports a click (press and release inside it), or Space or
// Enter while it has the focus, which it shows with a focus frame.
class ClickLabel : public QLabel {
public:
    std::function<void()> onClick;
    using QLabel::QLabel;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick)
            onClick();
        QLabel::mouseReleaseEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        const bool press = e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (press && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            e->accept();
            if (!e->isAutoRepeat() && onClick)
                onClick();
            return;
        }
        QLabel::keyPressEvent(e);
    }
    void paintEvent(QPaintEvent* e) override
    {
        QLabel::paintEvent(e);
        if (!hasFocus())
            return;
        QPainter painter(this);
        QStyleOptionFocusRect frame;
        frame.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
    }
};

const char* const kShortcutCaptions[] = {"Inbox", "Outbox", "Sent Items", "Address Book"};
const char* const kShortcutNames[] = {"popInbox", "popOutbox", "popSentItems", "popAddress"};

} // namespace

MainWindow::MainWindow(AppCommands& app, QWidget* parent) : QMainWindow(parent), app_(app)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Velquarin 1.2"));
    setWindowIcon(IconStore::statusIcon(QStringLiteral("imgOn")));
    setMinimumSize(px(9600), px(7200));
    commands_ = new CommandTable(this);
    buildMenus();
    buildStatusBar();

    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* picToolbar = new QWidget(central);
    picToolbar->setObjectName(QStringLiteral("picToolbar"));
    buildToolbars(picToolbar);
    outer->addWidget(picToolbar);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(buildShortcutStrip());

    // The tree leads (left), the list part trails and takes what is left.
    Resizer::Options mainOptions;
    mainOptions.orientation = 1;
    mainOptions.separatorTwips = 50;
    mainOptions.invert = true;
    mainOptions.minTwips = {1600, 1800};
    rszMain_ = new Resizer(mainOptions, central);
    rszMain_->setObjectName(QStringLiteral("rszMain"));
    trvMain_ = new FolderTree;
    trvMain_->setAccessibleName(QStringLiteral("Folders"));
    trvMain_->resize(px(kTreeWidthTwips), trvMain_->height());
    lists_ = new ListPane(app.db(), app.state(), app.prompt(), *trvMain_);
    navigator_ = new FolderNavigator(*trvMain_, *lists_, app.db(), app.state(), app.prompt(), this);
    rszMain_->addWidget(lists_);
    rszMain_->addWidget(trvMain_);
    body->addWidget(rszMain_, 1);
    outer->addLayout(body, 1);
    setCentralWidget(central);
    resize(px(12000), px(9000));

    connect(lists_, &ListPane::viewShown, this, &MainWindow::showToolbarOf);
    // The Delete key runs the Inbox's delete in every folder: the same
    // question, titled "Delete", and the rows go from the folder shown.
    connect(lists_, &ListPane::deleteRequested, this, [this] { commands_->run(Command::InboxDelete); });
    // Shift+F10 opens the context menu of the control with the focus.
    installKeyboardContextMenus();
}

MainWindow::~MainWindow() = default;

// ---------------------------------------------------------------- building

void MainWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* exit = file->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("mnuFileExit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* system = menuBar()->addMenu(QStringLiteral("&System"));
    system->setObjectName(QStringLiteral("mnuSystem"));
    mnuActivate_ = system->addAction(QStringLiteral("&Activate Outbox"));
    mnuActivate_->setObjectName(QStringLiteral("mnuActivate"));
    connect(mnuActivate_, &QAction::triggered, this, [this] { app_.activateOutbox(); });
    system->addSeparator();
    QAction* detect = system->addAction(QStringLiteral("&Detect Modem"));
    detect->setObjectName(QStringLiteral("mnuSystemDetectModem"));
    connect(detect, &QAction::triggered, this, [this] { app_.detectModem(); });
    QAction* reset = system->addAction(QStringLiteral("&Reset Modem"));
    reset->setObjectName(QStringLiteral("mnuSystemResetModem"));
    connect(reset, &QAction::triggered, this, [this] { app_.resetModem(); });

    system->addSeparator();
    QMenu* settings = system->addMenu(QStringLiteral("Se&ttings"));
    settings->setObjectName(QStringLiteral("mnuSystemSetting"));
    for (const SettingsMenu::Entry& e : SettingsMenu::entries()) {
        QAction* entry = settings->addAction(e.caption);
        entry->setObjectName(QStringLiteral("mnu") + e.objectName);
        // A settings form not yet built leaves its entry disabled.
        entry->setEnabled(e.available);
        if (e.available)
            connect(entry, &QAction::triggered, this,
                    [this, open = e.open] { open(this, app_.db(), app_.state(), app_.prompt(), app_.windows()); });
    }
    QMenu* password = system->addMenu(QStringLiteral("Change &Password"));
    password->setObjectName(QStringLiteral("mnuSettingPassword"));
    addMenuEntry(password, QStringLiteral("Change &User Password"), MenuCommand::ChangeUserPassword);
    addMenuEntry(password, QStringLiteral("Change &Admin Password"), MenuCommand::ChangeAdminPassword);
    system->addSeparator();
    addMenuEntry(system, QStringLiteral("System &Log"), MenuCommand::SystemLog);
    addMenuEntry(system, QStringLiteral("&Minimise to System Tray"), MenuCommand::MinimiseToTray);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    addMenuEntry(help, QStringLiteral("&Content"), MenuCommand::HelpContent);
    addMenuEntry(help, QStringLiteral("&User Manual"), MenuCommand::HelpUserManual);
    help->addSeparator();
    addMenuEntry(help, QStringLiteral("&About"), MenuCommand::HelpAbout);
}

QString MainWindow::menuEntryName(MenuCommand command)
{
    switch (command) {
    case MenuCommand::ChangeUserPassword: return QStringLiteral("mnuChgPwdUsr");
    case MenuCommand::ChangeAdminPassword: return QStringLiteral("mnuChgPwdAdm");
    case MenuCommand::SystemLog: return QStringLiteral("mnuSystemLog");
    case MenuCommand::MinimiseToTray: return QStringLiteral("mnuMinimise");
    case MenuCommand::HelpContent: return QStringLiteral("mnuHelpContent");
    case MenuCommand::HelpUserManual: return QStringLiteral("mnuHelpUserManual");
    case MenuCommand::HelpAbout: return QStringLiteral("mnuHelpAbout");
    }
    return {};
}

void MainWindow::addMenuEntry(QMenu* menu, const QString& caption, MenuCommand command)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(menuEntryName(command));
    // Disabled until the part that owns the command installs it.
    a->setEnabled(false);
    menuEntries_[size_t(command)] = a;
    connect(a, &QAction::triggered, this, [this, command] {
        // A copy: the command may replace itself.
        if (const std::function<void()> action = menuCommands_[size_t(command)])
            action();
    });
}

QAction* MainWindow::menuAction(const QString& objectName) const
{
    return menuBar()->findChild<QAction*>(objectName);
}

void MainWindow::setMenuCommand(MenuCommand command, std::function<void()> action)
{
    menuCommands_[size_t(command)] = std::move(action);
    menuEntries_[size_t(command)]->setEnabled(bool(menuCommands_[size_t(command)]));
}

void MainWindow::buildStatusBar()
{
    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName(QStringLiteral("stsGeneral"));
    prgSignal_ = new QProgressBar(this);
    prgSignal_->setObjectName(QStringLiteral("prgSignal"));
    prgSignal_->setTextVisible(false);
    prgSignal_->setMaximumWidth(100);
    prgSignal_->setMaximumHeight(14);
    prgSignal_->setMaximum(100);
    prgSignal_->setValue(10);
    prgSignal_->setToolTip(QStringLiteral("Signal level"));
    prgSignal_->setAccessibleName(QStringLiteral("Signal level"));
    lblMessageId_ = new QLabel(this);
    lblMessageId_->setObjectName(QStringLiteral("stsMessageId"));
    lblMessageId_->setMinimumWidth(px(3000));
    statusBar()->addWidget(lblStatus_, 1);
    statusBar()->addPermanentWidget(prgSignal_);
    statusBar()->addPermanentWidget(lblMessageId_);
}

void MainWindow::buildToolbars(QWidget* strip)
{
    auto* v = new QVBoxLayout(strip);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto rule = [strip](const char* name) {
        auto* line = new QFrame(strip);
        line->setObjectName(QLatin1String(name));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        return line;
    };
    v->addWidget(rule("Line1"));
    for (ToolbarId id : allToolbars()) {
        auto* bar = new QToolBar(toolbarTitle(id), strip);
        bar->setObjectName(toolbarName(id));
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setIconSize(QSize(16, 16));
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->setContextMenuPolicy(Qt::PreventContextMenu);
        for (const ToolbarButton& b : toolbarButtons(id)) {
            QAction* a = bar->addAction(b.caption);
            a->setObjectName(b.key);
            a->setToolTip(toolbarTooltip(b));
            if (!b.icon.isEmpty())
                a->setIcon(toolIcon(b.icon));
            // The shortcut acts only while its toolbar is shown, so keys
            // that several toolbars share never meet.
            if (!b.listKey)
                a->setShortcut(b.shortcut);
            // Tab reaches every key; Space runs it.
            bar->widgetForAction(a)->setFocusPolicy(Qt::TabFocus);
            // The parts that own the commands install them in the table.
            commands_->bind(b.command, a);
        }
        bar->setVisible(id == ToolbarId::Inbox);
        toolbars_[size_t(id)] = bar;
        v->addWidget(bar);
    }
    v->addWidget(rule("Line2"));
}

QWidget* MainWindow::buildShortcutStrip()
{
    auto* strip = new QFrame;
    strip->setObjectName(QStringLiteral("picLogo"));
    strip->setFixedWidth(px(1500));
    strip->setAutoFillBackground(true);
    QPalette pal = strip->palette();
    pal.setColor(QPalette::Window, QColor(0x3b, 0x55, 0x72));
    pal.setColor(QPalette::WindowText, Qt::white);
    strip->setPalette(pal);

    auto* v = new QVBoxLayout(strip);
    v->setContentsMargins(px(90), px(150), px(90), px(150));
    v->setSpacing(px(45));

    auto* logo = new ClickLabel(strip);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setPixmap(IconStore::logo());
    logo->setAlignment(Qt::AlignCenter);
    logo->setCursor(Qt::PointingHandCursor);
    logo->setToolTip(QStringLiteral("Velquarin on the web"));
    logo->setAccessibleName(QStringLiteral("Velquarin on the web"));
    logo->setFocusPolicy(Qt::TabFocus);
    logo->onClick = [this] { app_.windows().openUrl(QUrl(QString::fromLatin1(kHomePageUrl))); };
    v->addWidget(logo);
    v->addSpacing(px(150));

    const NodeKind targets[] = {NodeKind::Inbox, NodeKind::Outbox, NodeKind::SentItems, NodeKind::AddressBook};
    for (int i = 0; i < 4; ++i) {
        const auto which = IconStore::Shortcut(i);
        auto* button = new PopButton(strip);
        button->setObjectName(QLatin1String(kShortcutNames[i]));
        button->setInactivePicture(IconStore::shortcut(which, IconStore::ButtonState::Inactive));
        button->setUpPicture(IconStore::shortcut(which, IconStore::ButtonState::Up));
        button->setDownPicture(IconStore::shortcut(which, IconStore::ButtonState::Down));
        button->setDisabledPicture(IconStore::shortcut(which, IconStore::ButtonState::Disabled));
        button->setFixedSize(button->sizeHint());
        button->setCursor(Qt::PointingHandCursor);
        button->setToolTip(QLatin1String(kShortcutCaptions[i]));
        button->setFocusPolicy(Qt::TabFocus);
        const NodeKind target = targets[i];
        connect(button, &PopButton::clicked, this, [this, target] { navigator_->jumpToNode(target); });
        v->addWidget(button, 0, Qt::AlignHCenter);
        auto* caption = new QLabel(QLatin1String(kShortcutCaptions[i]), strip);
        caption->setBuddy(button); // the button's name for a screen reader
        caption->setAlignment(Qt::AlignHCenter);
        caption->setPalette(pal);
        v->addWidget(caption);
        v->addSpacing(px(90));
    }
    v->addStretch(1);
    return strip;
}

void MainWindow::setOutboxCaption(bool paused)
{
    setEntryCaption(mnuActivate_, paused ? QStringLiteral("&Activate Outbox") : QStringLiteral("P&ause Outbox"));
    emit outboxPauseShown(paused);
}

// ------------------------------------------------------------------ views

void MainWindow::populate() { navigator_->populate(); }

void MainWindow::showToolbarOf(ViewKind view)
{
    const ToolbarId shown = viewLayout(view).toolbar;
    for (ToolbarId id : allToolbars())
        toolbars_[size_t(id)]->setVisible(id == shown);
}

// ------------------------------------------------------------------ close

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // A window manager keeps the window at its minimum size; without one
    // the window is put back to it, the width first.
    const QSize min = minimumSize();
    if (width() < min.width() || height() < min.height())
        QTimer::singleShot(0, this, [this] { resize(size().expandedTo(minimumSize())); });
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shownOnce_)
        return;
    // The panes get their first sizes once the window has its own.
    shownOnce_ = true;
    rszMain_->setControl1Size(kTreeWidthTwips);
    lists_->messageSplitter()->setControl1Size(ListPane::kMessageListHeightTwips);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!app_.requestClose()) {
        // A cycle is running; the next tick closes the window.
        event->ignore();
        return;
    }
    event->accept();
    app_.release();
    QApplication::quit();
}
