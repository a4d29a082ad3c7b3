#pragma once
// The list part of the main window (picList): the heading over the list
// shown, and the list stack with the SIM list, the address list and the
// message list above the preview pane. It fills the message list from the
// folders, sorts it, sizes the columns, and follows the engine's changes to
// the rows on screen. The preview pane's widget belongs to the reading part,
// which sets it in and follows the current row through the signals below.
#include <QDateTime>
#include <QWidget>
#include <functional>

#include "folders/MessageFolders.h"
#include "mainwindow/FolderViews.h"

class Database;
class FolderTree;
class MessageListModel;
class MessageListView;
class QLabel;
class QStackedWidget;
class QTreeView;
class Resizer;
class UserPrompt;
struct EngineState;

class ListPane : public QWidget {
    Q_OBJECT
public:
    // First height of the message list.
    static constexpr int kMessageListHeightTwips = 6000;

    // The heading names the current node of the tree.
    ListPane(Database& db, EngineState& state, UserPrompt& prompt, const FolderTree& tree, QWidget* parent = nullptr);

    // Puts the preview pane below the message list (once).
    void setPreview(QWidget* preview);

    // --- Views --------------------------------------------------------------
    // Shows the list, headings and drag table of a view.
    void showView(ViewKind view);
    bool hasView() const { return hasView_; }
    ViewKind currentView() const { return view_; }
    bool isShowing(ViewKind view) const { return hasView_ && view_ == view; }
    // The folder whose rows the message list shows; false when it shows none.
    bool shownFolder(MessageFolder* folder) const;

    // --- Filling ------------------------------------------------------------
    void populateInbox(const QString& folderKey);
    void populateOutbox();
    void populateSentItems(const QString& folderKey);
    void clearMessages();
    void clearAddressList();
    // Fills the address list for a group ("" for the whole book); set by the
    // address book. Without it the list is left as it is.
    std::function<void(const QString& group)> populateAddressHook;
    void populateAddress(const QString& group);
    // The rows changed outside the list's own fill: the preview pane empties.
    void clearPreview() { emit previewCleared(); }

    // The heading: the current node's text and the count of the list shown.
    QString heading() const;
    void refreshHeading();
    // The sort of a column click (the Outbox keeps its send-time order).
    void columnClick(int column);
    bool sortDescending() const { return bSortDescending_; }

    MessageListModel* messageModel() const { return model_; }
    QTreeView* messageList() const;
    QTreeView* addressList() const { return lsvAddress_; }
    QTreeView* simList() const { return lsvSIM_; }
    Resizer* messageSplitter() const { return rszMessage_; }

    // The column-width rules of the lists (pixels).
    static int addressFirstColumnWidth(int listWidth, int numberColumn = 0);
    static int messageNameColumnWidth(int listWidth, int otherColumns);

public slots:
    // The engine's changes to the lists that may be on screen.
    void outboxRowAdded(qint64 code, const QDateTime& sendTime, const QString& name, const QString& number,
                        int type);
    void outboxRowSending(qint64 code);
    // The row was not sent after all and waits again.
    void outboxRowWaiting(qint64 code);
    void outboxRowLogged(qint64 oldCode, qint64 newCode, const QString& status);
    void messageStored(qint64 code, const QDateTime& when, const QString& name, const QString& number, int type);
    void markedRead(qint64 code);

signals:
    // A view was shown (its toolbar follows).
    void viewShown(ViewKind view);
    // The message list's current row: the preview pane shows it.
    void messageCurrent(MessageFolder folder, qint64 code);
    // The preview pane shows nothing.
    void previewCleared();
    // The Inbox's read state may have changed: the unread count is read again.
    void unreadCountStale();
    // The message list asks to open its current row in the message window.
    void openMessageRequested();
    // The Delete key in the message list.
    void deleteRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fillMessages(const MessageFill& fill, const QString& errorTitle);
    void fitListColumns();

    Database& db_;
    EngineState& st_;
    UserPrompt& prompt_;
    const FolderTree& tree_;

    QLabel* lblHeading_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QTreeView* lsvSIM_ = nullptr;
    QTreeView* lsvAddress_ = nullptr;
    Resizer* rszMessage_ = nullptr;
    QWidget* previewSlot_ = nullptr;
    MessageListView* lsvMessage_ = nullptr;
    MessageListModel* model_ = nullptr;

    bool hasView_ = false;
    ViewKind view_ = ViewKind::Inbox;
    bool bSortDescending_ = false;
};
