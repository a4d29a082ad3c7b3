/*
 * Installs one application-wide event filter, KeyboardMenus, and two screen-reader helpers.
 * Shift+F10 becomes a keyboard context-menu event sent to the focus widget, and Menu-key
 * context-menu events are redelivered through the filter itself. While either delivery runs, any
 * QMenu that is shown gets its first usable entry made active once the event loop turns.
 * delivering_ links these steps: deliver sets it around sendEvent, and the Show case reads it.
 * setEntryCaption renames an action and raises NameChanged for each menu that shows it.
 * describeTicks keeps the accessible description of each checkable cell in step with its check
 * state.
 */
#include "controls/Accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace {

class KeyboardMenus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // The keypad flag is dropped, and the rest must be exactly Shift, so Ctrl+Shift+F10
            // passes through.
            const bool shiftF10 = key->key() == Qt::Key_F10
                                  && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
            QWidget* focus = QApplication::focusWidget();
            if (!shiftF10 || !focus || !watched->isWidgetType())
                return false;
            // An auto-repeated key is still swallowed but opens no second menu.
            if (!key->isAutoRepeat())
                openFromKeyboard(focus);
            return true;
        }
        case QEvent::ContextMenu: {
            // The Menu key's menu, which the window system sends as a
            // keyboard context menu: delivered again here so that the menu
            // it opens is known to come from the keyboard.
            auto* menu = static_cast<QContextMenuEvent*>(event);
            // Without the delivering_ test, the re-sent event would be caught again here and loop
            // forever. During delivery it falls through to the widget.
            if (delivering_ || menu->reason() != QContextMenuEvent::Keyboard || !watched->isWidgetType())
                return false;
            deliver(static_cast<QWidget*>(watched), menu->pos(), menu->globalPos(), menu->modifiers());
            // The original event is accepted and consumed, so only the re-sent copy reaches the
            // widget.
            menu->accept();
            return true;
        }
        case QEvent::Show:
            // Only a menu shown while a keyboard delivery is under way is affected. A menu opened
            // by the mouse shows as usual.
            if (auto* menu = qobject_cast<QMenu*>(watched); menu && delivering_)
                startOnFirstEntry(menu);
            return false;
        default: return false;
        }
    }

private:
    // At the current item of a list or tree, at the cursor of a text box,
    // as the Menu key opens it.
    void openFromKeyboard(QWidget* widget)
    {
        QRect at = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // The cursor rectangle is the text cursor in a text box and the current item in an item
        // view. If it is invalid or lies outside the widget, the widget's centre is used.
        if (!at.isValid() || !widget->rect().intersects(at))
            at = widget->rect();
        const QPoint pos = at.center();
        deliver(widget, pos, widget->mapToGlobal(pos), QApplication::keyboardModifiers());
    }

    void deliver(QWidget* widget, const QPoint& pos, const QPoint& globalPos, Qt::KeyboardModifiers modifiers)
    {
        // A nested delivery leaves the flag set, so only the outermost call clears it.
        const bool outer = !delivering_;
        delivering_ = true;
        QContextMenuEvent event(QContextMenuEvent::Keyboard, pos, globalPos, modifiers);
        // sendEvent is synchronous, and a QMenu::exec inside it returns only after the menu
        // closes, so the flag stays set for the whole time the menu is shown.
        QCoreApplication::sendEvent(widget, &event);
        if (outer)
            delivering_ = false;
    }

    // Once the menu is up (it chooses no entry of its own while it opens).
    static void startOnFirstEntry(QMenu* menu)
    {
        // The QPointer skips a menu already deleted. A menu that is hidden, or where an entry is
        // already active (from mouse hover, for example), is left alone.
        QTimer::singleShot(0, menu, [menu = QPointer<QMenu>(menu)] {
            if (!menu || !menu->isVisible() || menu->activeAction())
                return;
            for (QAction* a : menu->actions()) {
                if (!a->isSeparator() && a->isVisible() && a->isEnabled()) {
                    menu->setActiveAction(a);
                    return;
                }
            }
        });
    }

    bool delivering_ = false;
};

} // namespace

void installKeyboardContextMenus()
{
    // The QPointer becomes null if the filter dies with qApp, which allows a later call to install
    // it again.
    static QPointer<KeyboardMenus> installed;
    if (installed || !qApp)
        return;
    installed = new KeyboardMenus(qApp);
    qApp->installEventFilter(installed);
}

void setEntryCaption(QAction* action, const QString& caption)
{
    // An unchanged caption sends no event.
    if (!action || action->text() == caption)
        return;
    action->setText(caption);
    // Each menu showing the entry has an accessible child for it.
    for (QObject* shown : action->associatedObjects()) {
        auto* menu = qobject_cast<QMenu*>(shown);
        QAccessibleInterface* menuFace = menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
        if (!menuFace)
            continue;
        // The accessible child is taken at the action's position in the menu's action list.
        const int index = int(menu->actions().indexOf(action));
        if (QAccessibleInterface* entry = index >= 0 ? menuFace->child(index) : nullptr) {
            QAccessibleEvent changed(entry, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&changed);
        }
    }
}

void describeTicks(QAbstractItemView* list)
{
    QAbstractItemModel* model = list ? list->model() : nullptr;
    if (!model)
        return;
    auto describe = [model](const QModelIndex& from, const QModelIndex& to) {
        for (int row = from.row(); row <= to.row(); ++row) {
            for (int column = from.column(); column <= to.column(); ++column) {
                const QModelIndex cell = model->index(row, column, from.parent());
                if (!(model->flags(cell) & Qt::ItemIsUserCheckable))
                    continue;
                // A partially checked cell counts as "not checked".
                const bool ticked = cell.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                const QString text = ticked ? QStringLiteral("checked") : QStringLiteral("not checked");
                // setData raises dataChanged, which calls describe again. Comparing first stops
                // that from repeating without end.
                if (cell.data(Qt::AccessibleDescriptionRole).toString() != text)
                    model->setData(cell, text, Qt::AccessibleDescriptionRole);
            }
        }
    };
    QObject::connect(model, &QAbstractItemModel::dataChanged, list, describe);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, list,
                     [model, describe](const QModelIndex& parent, int first, int last) {
                         const int columns = model->columnCount(parent);
                         // A model with no columns is skipped. Otherwise the range spans every
                         // column of the inserted rows.
                         if (columns > 0)
                             describe(model->index(first, 0, parent), model->index(last, columns - 1, parent));
                     });
}
