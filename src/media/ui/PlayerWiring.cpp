/*
 * Connects three Play buttons to openPlayer(): the send form's hook, the message window's
 * callback, and the preview pane's button, which first finds the shown message through
 * shownRingtoneContent(). Each lambda holds AppCommands by pointer, so app has to outlive these
 * connections and hooks.
 */
#include "media/ui/PlayerWiring.h"

#include "base/UserPrompt.h"
#include "compose/ui/ComposeWiring.h"
#include "folders/MessageFolders.h"
#include "mainwindow/AppCommands.h"
#include "mainwindow/ListPane.h"
#include "mainwindow/MessageListModel.h"
#include "media/ui/RingtonePlayer.h"
#include "reading/ui/PreviewPane.h"
#include "reading/ui/ReadingWiring.h"

#include <QPushButton>
#include <QTreeView>

// Gives up, leaving content as it was, when no folder is shown, the current index is invalid or
// beyond the model's rows, the detail cannot be read, or the message type is not 2.
bool shownRingtoneContent(const ListPane& lists, AppCommands& app, QString* content)
{
    MessageFolder folder;
    if (!lists.shownFolder(&folder))
        return false;
    const QModelIndex current = lists.messageList()->currentIndex();
    if (!current.isValid() || current.row() >= lists.messageModel()->rowCount())
        return false;
    MessageDetail m;
    QString error;
    if (!readMessageDetail(app.db(), folder, lists.messageModel()->rowAt(current.row()).code, &m, &error)) {
        // A failed read with an empty error text stays silent.
        if (!error.isEmpty())
            app.prompt().error(error);
        return false;
    }
    if (m.type != 2)
        return false;
    *content = m.content;
    return true;
}

void installRingtonePlayer(ReadingUi& reading, AppCommands& app)
{
    AppCommands* a = &app;
    QWidget* window = reading.lists().window();
    // When the window has no opener, the send form's hook is left unset and the other two buttons
    // are still wired.
    if (SendFormOpener* opener = SendFormOpener::of(*window))
        opener->hooks.playRingtone = [a](QWidget* parent, const QString& content) {
            openPlayer(content, parent, a->prompt());
        };
    // The message window's Play button.
    reading.playRingtone = [a](const QString& content, QWidget* parent) { openPlayer(content, parent, a->prompt()); };

    // The pane's own Play button, next to the message header.
    const ListPane* lists = &reading.lists();
    // The window is the connection's context, so the slot is dropped when the window is destroyed.
    QObject::connect(reading.preview().playButton(), &QPushButton::clicked, window, [lists, window, a] {
        QString content;
        if (shownRingtoneContent(*lists, *a, &content))
            openPlayer(content, window, a->prompt());
    });
}
