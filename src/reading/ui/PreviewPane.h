#pragma once
// The preview pane below the message list (picMessage): the header with the
// type, date and number, the Play button of a ringtone, the picture box of
// a logo or picture, and the text. Showing an unread message of the Inbox
// itself marks it read.
#include <QFrame>

#include "folders/MessageFolders.h"
#include "reading/MessagePane.h"

class Database;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class UserPrompt;
struct EngineState;

class PreviewPane : public QFrame {
    Q_OBJECT
public:
    // How many screen pixels the picture box gives one bitmap pixel: the box
    // is 14 or 28 pixels high, as the pane is laid out.
    static constexpr int kPictureZoom = 1;

    PreviewPane(Database& db, EngineState& state, UserPrompt& prompt, QWidget* parent = nullptr);

    // One message of the folder shown, by code; an unread one of the Inbox
    // folder itself is marked read.
    void showMessage(MessageFolder folder, qint64 code);
    void clear();
    // What the pane shows (found is false while it is empty).
    const PaneContent& content() const { return pane_; }
    QString text() const;

    QPushButton* playButton() const { return cmdPlay_; }

signals:
    // A message is shown.
    void shown(const PaneContent& content);
    // The message was marked read in the database.
    void markedRead(qint64 code);
    // The Inbox's read state may have changed: the unread count is read again.
    void unreadCountStale();

private:
    Database& db_;
    EngineState& st_;
    UserPrompt& prompt_;

    QFrame* shpMsgHeader_ = nullptr;
    QLabel* lblType_ = nullptr;
    QLabel* lblDate_ = nullptr;
    QLabel* lblNumber_ = nullptr;
    QPushButton* cmdPlay_ = nullptr;
    QLabel* picImage_ = nullptr;
    QPlainTextEdit* txtMessage_ = nullptr;
    PaneContent pane_;
};
