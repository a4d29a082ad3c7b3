#include "mainwindow/TrayController.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

// ------------------------------------------------------------ system icon

SystemTrayIcon::SystemTrayIcon(QObject* parent)
    : TrayIcon(parent), menu_(std::make_unique<QMenu>()), tray_(new QSystemTrayIcon(this))
{
    menu_->setObjectName(QStringLiteral("mnuTray"));
    QAction* restore = menu_->addAction(QStringLiteral("&Restore"));
    restore->setObjectName(QStringLiteral("mnuTrayRestore"));
    connect(restore, &QAction::triggered, this, &TrayIcon::restoreClicked);
    tray_->setContextMenu(menu_.get());
    // Only a double click acts; a single click or the middle button does not.
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
        if (why == QSystemTrayIcon::DoubleClick)
            emit restoreClicked();
    });
}

SystemTrayIcon::~SystemTrayIcon()
{
    tray_->setContextMenu(nullptr);
}

bool SystemTrayIcon::isAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }
void SystemTrayIcon::show() { tray_->show(); }
void SystemTrayIcon::hide() { tray_->hide(); }
bool SystemTrayIcon::isVisible() const { return tray_->isVisible(); }
void SystemTrayIcon::setToolTip(const QString& tip) { tray_->setToolTip(tip); }
QString SystemTrayIcon::toolTip() const { return tray_->toolTip(); }
void SystemTrayIcon::setIcon(const QIcon& icon) { tray_->setIcon(icon); }

// ------------------------------------------------------------- controller

TrayController::TrayController(QWidget* mainWindow, TrayIcon* icon, QObject* parent)
    : QObject(parent), main_(mainWindow), icon_(icon ? icon : new SystemTrayIcon(this))
{
    if (!icon_->parent())
        icon_->setParent(this);
    connect(icon_, &TrayIcon::restoreClicked, this, [this] {
        if (hidden_)
            emit restoreRequested();
    });
    if (main_)
        main_->installEventFilter(this);
}

bool TrayController::minimise()
{
    if (!main_)
        return false;
    if (hidden_)
        return true;
    if (cover_) {
        main_->showMinimized(); // still waiting for its password
        return false;
    }
    bool shown = false;
    if (icon_->isAvailable()) {
        icon_->setToolTip(main_->windowTitle().left(kMaxTipLength));
        icon_->setIcon(main_->windowIcon());
        icon_->show();
        shown = icon_->isVisible();
    }
    if (!shown) {
        // No way back from the tray: minimise as any window does. Coming
        // back is asked for like coming back from the tray, so nothing may
        // show before the answer: the cover goes on while minimised.
        icon_->hide();
        hiddenWindows_.clear();
        hideOtherWindows();
        cover();
        main_->showMinimized();
        return false;
    }

    hiddenWindows_.clear();
    hiddenWindows_.append(main_);
    hidden_ = true;
    main_->hide();
    hideOtherWindows();
    return true;
}

void TrayController::hideOtherWindows()
{
    QList<QWidget*> others; // hiding while walking the list would change it
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == main_ || !w->isVisible())
            continue;
        // Menus, tips and the like close by themselves. A modal window may
        // be running its own event loop, which hiding would end as a Cancel.
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
            continue;
        if (w->windowModality() != Qt::NonModal)
            continue;
        others.append(w);
    }
    for (QWidget* w : std::as_const(others)) {
        hiddenWindows_.append(w);
        w->hide();
    }
}

void TrayController::cover()
{
    // The panes, menus and tool bars are disabled, so that no click, key
    // or shortcut reaches them, and the cover hides them. The window's own
    // windows keep going: a modal one (a PIN the modem asks) must still be
    // answered, and a disabled window would take its children with it.
    lockedParts_.clear();
    for (QObject* child : main_->children()) {
        auto* part = qobject_cast<QWidget*>(child);
        if (!part || part->isWindow() || part->testAttribute(Qt::WA_ForceDisabled))
            continue;
        part->setEnabled(false);
        lockedParts_.append(part);
    }
    cover_ = new QWidget(main_);
    cover_->setObjectName(QStringLiteral("trayCover"));
    cover_->setAutoFillBackground(true);
    cover_->setGeometry(main_->rect());
    cover_->show();
    cover_->raise();
    away_ = !main_->isActiveWindow();
}

bool TrayController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != main_ || !cover_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::WindowDeactivate:
        away_ = true;
        break;
    case QEvent::WindowActivate:
    case QEvent::WindowStateChange:
        // Back from the desktop: shown and given the focus again. Some
        // desktops report a minimised window as shown while it still has
        // the focus; only a window that lost the focus meanwhile is back.
        if (away_ && main_->isActiveWindow())
            QMetaObject::invokeMethod(this, &TrayController::askBack, Qt::QueuedConnection);
        break;
    case QEvent::Resize:
        cover_->setGeometry(main_->rect());
        break;
    case QEvent::ChildAdded:
        cover_->raise(); // a pane placed later must not come out above it
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TrayController::askBack()
{
    if (cover_ && main_ && !main_->isMinimized())
        emit restoreRequested();
}

void TrayController::refuseRestore()
{
    if (!cover_ || !main_)
        return;
    // Without the focus now, any focus it gets later brings it back.
    away_ = !main_->isActiveWindow();
    if (!main_->isMinimized())
        main_->showMinimized();
}

void TrayController::restore()
{
    if (cover_) {
        delete cover_;
        for (const QPointer<QWidget>& part : std::as_const(lockedParts_))
            if (part)
                part->setEnabled(true);
        lockedParts_.clear();
        hiddenWindows_.prepend(main_);
    } else if (hidden_) {
        hidden_ = false;
        icon_->hide();
    } else {
        return;
    }
    // The main window first, so that the dialogs come up over it.
    for (const QPointer<QWidget>& w : std::as_const(hiddenWindows_)) {
        if (!w)
            continue; // closed while hidden
        w->show();
        w->raise();
        w->activateWindow();
    }
    hiddenWindows_.clear();
}

QList<QWidget*> TrayController::hiddenWindows() const
{
    QList<QWidget*> out;
    for (const QPointer<QWidget>& w : hiddenWindows_)
        if (w)
            out.append(w);
    return out;
}

void TrayController::setIcon(const QIcon& icon) { icon_->setIcon(icon); }
