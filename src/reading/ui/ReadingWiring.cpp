/*
 * Ties reading to the main window. currentMessageData accepts only the Inbox, Outbox and Sent
 * Items views and a valid current row whose code the preview pane shows, and copies the row's
 * date, name and number along with the pane's content. ReadingUi, a child of the main window named
 * readingUi, opens that data in one MessageWindow at a time and keeps its name and number in step
 * with saved addresses. installReading builds the preview pane and its connections once per
 * window.
 */
#include "reading/ui/ReadingWiring.h"

#include "addressbook/ui/AddressBookWiring.h"
#include "compose/ui/ComposeWiring.h"
#include "controls/FormHelpers.h"
#include "mainwindow/AppCommands.h"
#include "mainwindow/CommandTable.h"
#include "mainwindow/FolderNavigator.h"
#include "mainwindow/ListPane.h"
#include "mainwindow/MessageListModel.h"
#include "reading/ui/PreviewPane.h"

#include <QAction>
#include <QTreeView>

std::optional<MessageWindowData> currentMessageData(const ListPane& lists, const PreviewPane& preview)
{
    if (!lists.hasView())
        return std::nullopt;
    const ViewKind view = lists.currentView();
    if (view != ViewKind::Inbox && view != ViewKind::Outbox && view != ViewKind::SentItems)
        return std::nullopt;
    const QModelIndex current = lists.messageList()->currentIndex();
    const MessageListModel* model = lists.messageModel();
    // The row check rejects an index beyond the model's rows.
    if (!current.isValid() || current.row() >= model->rowCount())
        return std::nullopt;
    const PaneContent& pane = preview.content();
    const qint64 code = model->rowAt(current.row()).code;
    // The window never pairs a row with another message's pane: the pane must show the very code
    // of the current row.
    if (!pane.found || pane.code != code)
        return std::nullopt;
    MessageWindowData d;
    d.view = view;
    // Date, name and number are taken as the list shows them, not from the pane.
    d.date = model->index(current.row(), MessageListModel::DateColumn).data().toString();
    d.name = model->index(current.row(), MessageListModel::NameColumn).data().toString();
    d.number = model->index(current.row(), MessageListModel::NumberColumn).data().toString();
    d.pane = pane;
    return d;
}

ReadingUi::ReadingUi(ListPane& lists, PreviewPane& preview, AppCommands& app)
    : QObject(lists.window()), lists_(lists), preview_(preview), main_(*lists.window()), app_(app)
{
    setObjectName(QStringLiteral("readingUi"));
    connect(&lists_, &ListPane::openMessageRequested, this, [this] { openMessage(); });
    // Without an address book, no saved address renames the window.
    if (AddressBookUi* book = addressBookOf(main_))
        connect(book, &AddressBookUi::addressSaved, this, &ReadingUi::addressSaved);
}

MessageWindow* ReadingUi::openMessage()
{
    const std::optional<MessageWindowData> data = currentMessageData(lists_, preview_);
    if (!data)
        return nullptr;
    // Closing the open window schedules its deletion; window_ is overwritten with the new window
    // right after.
    if (window_)
        window_->close();
    auto* w = openSingleDialog<MessageWindow>(&main_, *data);
    // The callbacks are bound after creation; the window checks them at click time.
    w->openAddress = [this](const QString& number) { openAddressFor(number); };
    w->playRingtone = [this](const QString& content) {
        if (playRingtone)
            playRingtone(content, &main_);
    };
    window_ = w;
    return w;
}

void ReadingUi::openAddressFor(const QString& number)
{
    AddressBookUi* book = addressBookOf(main_);
    if (!book)
        return;
    // Captures the window that asked: if it is closed before the form saves, the guard is null and
    // nothing is renamed, and a newer window is left alone.
    QPointer<MessageWindow> from = window_;
    if (AddressDialog* form = book->openFormForNumber(number)) {
        // What this form saves is the person the window shows.
        connect(form, &AddressDialog::saved, this, [from](const SavedAddress& s) {
            if (from)
                from->setNameAndNumber(s.name, s.number);
        });
    }
}

void ReadingUi::addressSaved(const SavedAddress& s)
{
    // An entry of the number shown, saved from any form, renames it.
    if (!window_)
        return;
    const QString shown = window_->number();
    // Renames on a match with the saved number, or with the old number of an edited entry: shown
    // 123, entry edited from 123 to 456, added false, so the window shows the new name and 456.
    if (shown == s.number || (!s.added && shown == s.oldNumber))
        window_->setNameAndNumber(s.name, s.number);
}

ReadingUi* installReading(FolderNavigator& navigator, CommandTable& commands, AppCommands& app)
{
    ListPane& lists = navigator.lists();
    // A second call returns the existing reading part instead of building a second pane.
    if (ReadingUi* existing = readingOf(*lists.window()))
        return existing;
    auto* preview = new PreviewPane(app.db(), app.state(), app.prompt());
    lists.setPreview(preview);
    QObject::connect(&lists, &ListPane::messageCurrent, preview, &PreviewPane::showMessage);
    QObject::connect(&lists, &ListPane::previewCleared, preview, &PreviewPane::clear);
    // Marking read updates the list row through the model captured here.
    QObject::connect(preview, &PreviewPane::markedRead, &lists,
                     [m = lists.messageModel()](qint64 code) { m->markRead(code); });
    QObject::connect(preview, &PreviewPane::unreadCountStale, &navigator, &FolderNavigator::refreshUnreadCount);
    // The Inbox's "forward" key forwards text messages only.
    QObject::connect(preview, &PreviewPane::shown, &lists, [forward = commands.action(Command::InboxForward)](
                                                               const PaneContent& c) { forward->setEnabled(c.type == 1); });
    // When the window has a send form opener, it takes the shown text from the preview.
    if (SendFormOpener* opener = SendFormOpener::of(*lists.window()))
        opener->shownText = [preview] { return preview->text(); };
    return new ReadingUi(lists, *preview, app);
}

ReadingUi* readingOf(QWidget& window)
{
    // Only a direct child of the window counts, which is how installReading creates it.
    return window.findChild<ReadingUi*>(QStringLiteral("readingUi"), Qt::FindDirectChildrenOnly);
}
