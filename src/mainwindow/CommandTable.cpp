/*
 * Holds one action function and one QAction for each Command, indexed by the command's value; bind
 * ties a key's triggered signal to run.
 */
#include "mainwindow/CommandTable.h"

#include <QAction>

CommandTable::CommandTable(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("commandTable")); }

void CommandTable::set(Command command, std::function<void()> action)
{
    commands_[size_t(command)] = std::move(action);
}

void CommandTable::run(Command command) const
{
    // A copy: the command may replace itself.
    if (const std::function<void()> action = commands_[size_t(command)])
        action();
}

void CommandTable::bind(Command command, QAction* action)
{
    actions_[size_t(command)] = action;
    // The lambda reads the command's function when the key fires, so a later set changes what a
    // bound key does.
    connect(action, &QAction::triggered, this, [this, command] { run(command); });
}
