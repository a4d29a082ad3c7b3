/*
 * Records the names of accessible objects whose name changed. The constructor installs a
 * process-wide update handler and the destructor puts the earlier handler back. The names sit in
 * one function-static list that every instance shares: the constructor and clear() empty it, and
 * namesChanged() hands back a copy. Platform accessibility is switched on for the object's
 * lifetime whenever the platform integration offers it.
 */
#include "support/AccessibilityEvents.h"

#include <QAccessible>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

QStringList& noted()
{
    static QStringList names;
    return names;
}

void note(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::NameChanged && event->accessibleInterface())
        noted() << event->accessibleInterface()->text(QAccessible::Name);
}

QPlatformAccessibility* platformAccessibility()
{
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    return integration ? integration->accessibility() : nullptr;
}

QAccessible::UpdateHandler previous = nullptr;

} // namespace

AccessibilityEvents::AccessibilityEvents()
{
    noted().clear();
    // The earlier handler is kept so the destructor can restore it instead of leaving note()
    // installed.
    previous = QAccessible::installUpdateHandler(note);
    if (QPlatformAccessibility* a = platformAccessibility())
        a->setActive(true);
}

AccessibilityEvents::~AccessibilityEvents()
{
    if (QPlatformAccessibility* a = platformAccessibility())
        a->setActive(false);
    QAccessible::installUpdateHandler(previous);
}

QStringList AccessibilityEvents::namesChanged() const { return noted(); }

void AccessibilityEvents::clear() { noted().clear(); }
