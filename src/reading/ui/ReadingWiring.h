#pragma once
// Reading messages in the main window: the preview pane below the message
// list shows the current row, and the list's double click opens it in the
// message window (one at a time), whose buttons reach the address forms
// and the ringtone player. One ReadingUi lives as a child of the main
// window; installReading creates it with its preview pane.
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include "reading/ui/MessageWindow.h"

class AppCommands;
class CommandTable;
class FolderNavigator;
class ListPane;
class PreviewPane;
struct SavedAddress;

// The message window's content for the list's current row and the preview
// pane; nothing when no row is current or the pane is empty.
std::optional<MessageWindowData> currentMessageData(const ListPane& lists, const PreviewPane& preview);

class ReadingUi : public QObject {
    Q_OBJECT
public:
    ReadingUi(ListPane& lists, PreviewPane& preview, AppCommands& app);

    ListPane& lists() const { return lists_; }
    PreviewPane& preview() const { return preview_; }

    // Opens the current row in the message window, closing an open one;
    // nullptr (nothing opened) when no row is current.
    MessageWindow* openMessage();
    // The open message window, or nullptr (bMessageFormOpen).
    MessageWindow* messageWindow() const { return window_; }
    bool messageFormOpen() const { return !window_.isNull(); }

    // Plays ringtone content in the player over a parent window; set by the
    // ringtone player's wiring (the message window's Play button uses it).
    std::function<void(const QString& content, QWidget* parent)> playRingtone;

private:
    void openAddressFor(const QString& number);
    void addressSaved(const SavedAddress& saved);

    ListPane& lists_;
    PreviewPane& preview_;
    QWidget& main_;
    AppCommands& app_;
    QPointer<MessageWindow> window_;
};

// Creates the reading part of the main window (once): the preview pane set
// below the message list, the Inbox's Forward key enabled for text messages
// only, and the message window.
ReadingUi* installReading(FolderNavigator& navigator, CommandTable& commands, AppCommands& app);
// The reading part of a main window (nullptr before installReading).
ReadingUi* readingOf(QWidget& window);
