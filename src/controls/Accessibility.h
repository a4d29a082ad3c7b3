#pragma once
// What the keyboard and a screen reader need beyond what Qt gives by
// itself: Shift+F10 for the context menu, and the names of menu entries
// whose captions change.
#include <QString>

class QAbstractItemView;
class QAction;

// From then on Shift+F10 opens the context menu of the control with the
// focus, as the Menu key does (the same menu, at the current item), and a
// menu opened from the keyboard starts on its first entry. Installs itself
// once for the whole program; later calls do nothing.
void installKeyboardContextMenus();

// Sets the caption of a menu entry and tells a screen reader, which keeps
// the name it read first until it is told the name changed.
void setEntryCaption(QAction* action, const QString& caption);

// The rows of a check list are read with their tick. Qt's bridge to the
// desktop's screen readers does not pass on that a row can be ticked, so
// an unticked row would sound like any other: each tickable row's
// description says "checked" or "not checked" and follows the tick.
void describeTicks(QAbstractItemView* list);
