/*
 * Fills the preview frame for one message at a time: a tinted header with type, date, number and
 * Play, then a row with the picture box to the left of the read-only text. clear() empties and
 * hides every part and resets the kept PaneContent. showMessage clears, asks buildPaneContent for
 * the folder and code, fills the visible parts and emits shown. For the Inbox it then marks the
 * message read in the database and emits markedRead and unreadCountStale for the list and the
 * folder count.
 */
#include "reading/ui/PreviewPane.h"

#include "base/EngineState.h"
#include "base/UserPrompt.h"
#include "compose/ui/BitmapImage.h"
#include "controls/Twips.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int px(int tw) { return twips::toPx(tw); }
} // namespace

PreviewPane::PreviewPane(Database& db, EngineState& state, UserPrompt& prompt, QWidget* parent)
    : QFrame(parent), db_(db), st_(state), prompt_(prompt)
{
    setObjectName(QStringLiteral("picMessage"));
    setFrameShape(QFrame::StyledPanel);
    auto* v = new QVBoxLayout(this);
    // With no margins or spacing, the tinted header runs to the frame's edges.
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    shpMsgHeader_ = new QFrame(this);
    shpMsgHeader_->setObjectName(QStringLiteral("shpMsgHeader"));
    shpMsgHeader_->setAutoFillBackground(true);
    QPalette hp = shpMsgHeader_->palette();
    hp.setColor(QPalette::Window, QColor(0xe4, 0xea, 0xf2));
    shpMsgHeader_->setPalette(hp);
    auto* grid = new QGridLayout(shpMsgHeader_);
    grid->setContentsMargins(px(150), px(60), px(150), px(60));
    grid->setHorizontalSpacing(px(120));
    grid->setVerticalSpacing(px(15));
    // Captions are bold fixed labels; the value labels beside them can be selected with the mouse
    // for copying.
    auto caption = [this](const char* name, const char* text) {
        auto* l = new QLabel(QLatin1String(text), shpMsgHeader_);
        l->setObjectName(QLatin1String(name));
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    auto value = [this](const char* name) {
        auto* l = new QLabel(shpMsgHeader_);
        l->setObjectName(QLatin1String(name));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    lblType_ = value("lblType");
    lblDate_ = value("lblDate");
    lblNumber_ = value("lblNumber");
    grid->addWidget(caption("lblTypeLabel", "Type:"), 0, 0);
    grid->addWidget(lblType_, 0, 1);
    grid->addWidget(caption("lblDateLabel", "Date:"), 1, 0);
    grid->addWidget(lblDate_, 1, 1);
    grid->addWidget(caption("lblNumberLabel", "Number:"), 2, 0);
    grid->addWidget(lblNumber_, 2, 1);
    cmdPlay_ = new QPushButton(QStringLiteral("&Play"), shpMsgHeader_);
    cmdPlay_->setObjectName(QStringLiteral("cmdPlay"));
    // Play spans all three header rows at the right, while the value column takes the spare width.
    grid->addWidget(cmdPlay_, 0, 2, 3, 1, Qt::AlignRight | Qt::AlignVCenter);
    grid->setColumnStretch(1, 1);
    v->addWidget(shpMsgHeader_);

    // The picture box, when shown, sits left of the text and pushes it right.
    auto* h = new QHBoxLayout;
    h->setContentsMargins(px(150), px(150), px(150), px(150));
    h->setSpacing(px(150));
    picImage_ = new QLabel(this);
    picImage_->setObjectName(QStringLiteral("picImage"));
    // This width holds only until showMessage fixes the box to a picture's own size.
    picImage_->setFixedWidth(px(1200) - px(150));
    picImage_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    h->addWidget(picImage_, 0, Qt::AlignTop);
    txtMessage_ = new QPlainTextEdit(this);
    txtMessage_->setObjectName(QStringLiteral("txtMessage"));
    txtMessage_->setAccessibleName(QStringLiteral("Message"));
    txtMessage_->setReadOnly(true);
    txtMessage_->setFrameShape(QFrame::NoFrame);
    h->addWidget(txtMessage_, 1);
    v->addLayout(h, 1);
    // The pane starts empty, with the header, picture, Play and text hidden.
    clear();
}

QString PreviewPane::text() const { return txtMessage_->toPlainText(); }

void PreviewPane::clear()
{
    // A fresh PaneContent, so content() no longer reports the previous message.
    pane_ = PaneContent();
    picImage_->hide();
    picImage_->clear();
    cmdPlay_->hide();
    shpMsgHeader_->hide();
    txtMessage_->hide();
    txtMessage_->clear();
}

void PreviewPane::showMessage(MessageFolder folder, qint64 code)
{
    // Clearing first leaves the pane empty when the lookup fails.
    clear();
    const PaneContent c = buildPaneContent(db_, folder, code);
    if (!c.found) {
        // A missing message without an error text is dropped without a message box.
        if (!c.error.isEmpty())
            prompt_.error(c.error);
        return;
    }
    pane_ = c;
    shpMsgHeader_->show();
    lblDate_->setText(c.dateText);
    lblNumber_->setText(c.number);
    lblType_->setText(c.typeLabel);
    cmdPlay_->setVisible(c.showPlay);
    if (c.image != PaneImage::None) {
        const QPixmap picture = QPixmap::fromImage(compose::pictureImage(c.bitmap, kPictureZoom));
        picImage_->setFixedSize(picture.size());
        picImage_->setPixmap(picture);
        picImage_->show();
    }
    txtMessage_->setPlainText(c.text);
    // Type 2 shows no text box, as in the message window.
    txtMessage_->setVisible(c.type != 2);
    // Receivers see the content before the read mark below changes pane_'s status.
    emit shown(pane_);

    // Showing a message in the Inbox itself marks it read; the list and the
    // count change only when the database did.
    if (st_.sCurrentFolder == QLatin1String("Inbox") && folder == MessageFolder::Inbox) {
        // Any showing of an Inbox message clears the new-message alert, whether or not it was
        // unread.
        st_.bNewMsgAlert = false;
        if (marksRead(st_.sCurrentFolder, folder, c)) {
            if (markInboxRead(db_, code)) {
                // content() then carries the status the message now has.
                pane_.status = QStringLiteral("O");
                emit markedRead(code);
            }
            // Emitted whenever marksRead holds, whether or not markInboxRead succeeded.
            emit unreadCountStale();
        }
    }
}
