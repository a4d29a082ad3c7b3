#pragma once
// What a screen reader is told while it listens. A reader that connects
// makes the program's accessibility active; this does the same in the
// test's process and notes the names announced as changed, read as the
// reader would read them when told.
#include <QStringList>

class AccessibilityEvents {
public:
    AccessibilityEvents();
    ~AccessibilityEvents();
    AccessibilityEvents(const AccessibilityEvents&) = delete;
    AccessibilityEvents& operator=(const AccessibilityEvents&) = delete;

    QStringList namesChanged() const;
    void clear();
};
