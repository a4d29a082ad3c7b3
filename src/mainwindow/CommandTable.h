#pragma once
// The commands behind the toolbar keys. The main window builds the keys and
// binds each to its command; the parts that own a command install what it
// does. A key whose command is not installed does nothing.
#include <QObject>
#include <array>
#include <functional>

#include "mainwindow/ToolbarKeys.h"

class QAction;

class CommandTable : public QObject {
    Q_OBJECT
public:
    explicit CommandTable(QObject* parent = nullptr);

    // What the command does; an empty function leaves the key idle.
    void set(Command command, std::function<void()> action);
    // Runs the command as its key does.
    void run(Command command) const;

    // The key that runs the command (its object name is the toolbar's key).
    QAction* action(Command command) const { return actions_[size_t(command)]; }
    void bind(Command command, QAction* action);

private:
    std::array<std::function<void()>, kCommandCount> commands_;
    std::array<QAction*, kCommandCount> actions_{};
};
