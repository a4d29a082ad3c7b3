/*
 * Creates and opens send forms for the main window. SendFormOpener is a QObject child of the
 * window and is found again by its object name. Each form it builds gets an enqueue function that
 * forwards to the OutboxQueue, plus the hooks held at that moment, and is embedded in the window
 * and tracked in a QPointer. installCompose creates the opener and binds the toolbar commands to
 * it. Reply and forward of the selection work from the message list's current row.
 */
#include "compose/ui/ComposeWiring.h"

#include <QTreeView>

#include "controls/FormHelpers.h"
#include "mainwindow/AppCommands.h"
#include "mainwindow/CommandTable.h"
#include "mainwindow/ListPane.h"
#include "mainwindow/MessageListModel.h"
#include "engine/OutboxQueue.h"


SendFormOpener::SendFormOpener(ListPane& lists, AppCommands& app, OutboxQueue& queue)
    : QObject(lists.window()), lists_(lists), window_(*lists.window()), app_(app), queue_(queue)
{
    // of() searches for this exact name, so the two must match.
    setObjectName(QStringLiteral("SendFormOpener"));
}

SendFormOpener* SendFormOpener::of(QWidget& window)
{
    // Only an opener parented directly to this window is found.
    return window.findChild<SendFormOpener*>(QStringLiteral("SendFormOpener"), Qt::FindDirectChildrenOnly);
}

SendForm* SendFormOpener::open(SendForm::Mode mode, const QString& number, const QString& content, int type)
{
    OutboxQueue* queue = &queue_;
    // The lambda holds the queue through a raw pointer, so each form's sends go straight to
    // AddToOutbox without passing through the opener.
    auto enqueue = [queue](const QString& to, int kind, const QString& body, const QDateTime& when, int priority) {
        return queue->AddToOutbox(to, kind, body, when, priority);
    };
    // One send form at a time: a new opening replaces the one open.
    auto* form = new SendForm(app_.db(), app_.prompt(), app_.windows(), app_.state(), enqueue, hooks, &window_);
    form->load(mode, number, content, type);
    UnloadFormByName(form);
    EmbedForm(&window_, form);
    form_ = form;
    return form;
}

// Type 1 is KindText.
SendForm* SendFormOpener::newMessage() { return open(SendForm::Mode::New, {}, {}, 1); }

SendForm* SendFormOpener::reply(const QString& number) { return open(SendForm::Mode::Reply, number, {}, 1); }

SendForm* SendFormOpener::forward(const QString& text, int type)
{
    return open(SendForm::Mode::Forward, {}, text, type);
}

int SendFormOpener::selectedRow() const
{
    MessageListModel* model = lists_.messageModel();
    if (!model || model->rowCount() == 0)
        return -1;
    const QModelIndex current = lists_.messageList()->currentIndex();
    // With no valid current index the first row is used, so reply and forward still work when the
    // list is non-empty but nothing is selected.
    return current.isValid() ? current.row() : 0;
}

SendForm* SendFormOpener::replyToSelected()
{
    const int row = selectedRow();
    if (row < 0)
        return nullptr;
    return reply(lists_.messageModel()->rowAt(row).number);
}

SendForm* SendFormOpener::forwardSelected()
{
    const int row = selectedRow();
    if (row < 0)
        return nullptr;
    // When no pane has set shownText, the forward carries an empty text.
    return forward(shownText ? shownText() : QString(), lists_.messageModel()->rowAt(row).type);
}

SendFormOpener* installCompose(ListPane& lists, CommandTable& commands, AppCommands& app, OutboxQueue& queue)
{
    auto* opener = new SendFormOpener(lists, app, queue);
    auto newMessage = [opener] { opener->newMessage(); };
    // All six keys share one lambda and open the same kind of blank form.
    for (const Command key : {Command::InboxNew, Command::OutboxNew, Command::SentNew, Command::AddressNewMessage,
                              Command::GroupNewMessage, Command::SimNewMessage})
        commands.set(key, newMessage);
    commands.set(Command::InboxReply, [opener] { opener->replyToSelected(); });
    commands.set(Command::InboxForward, [opener] { opener->forwardSelected(); });
    return opener;
}
