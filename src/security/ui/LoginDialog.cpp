/*
 * Builds the login window and the password change window in code, each with a drawn padlock and a
 * fixed size, and runs the start-up login. LoginDialog hands each entered password to its
 * LoginCheck and acts on the result: it accepts, keeps the window for another try, or gives up
 * through reject(). After an accepted administrator check it opens a ChangePasswordDialog over
 * itself and closes when that window finishes; while that window is open, change_ blocks both
 * login() and reject(). runStartUpLogin reads the stored user password first and shows the login
 * only when one is set.
 */
#include "security/ui/LoginDialog.h"

#include "base/UserPrompt.h"
#include "controls/Twips.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using security::LoginMode;

namespace {

// Every size and spacing in both windows is written in twips and passes through this conversion.
constexpr int px(int tw) { return twips::toPx(tw); }

// The padlock beside the entry boxes (Image1).
QLabel* padlock(QWidget* parent)
{
    const int size = px(480);
    // The pixmap has twice the pixels of the label and a device pixel ratio of 2, so the drawing
    // stays sharp on high-density screens while the painter below still works in logical units
    // from 0 to size.
    QPixmap pm(size * 2, size * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal s = size;
        QPen shackle(QColor(0x6b, 0x74, 0x80), s * 0.11);
        p.setPen(shackle);
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree, so 0 to 180*16 draws the upper half of the
        // shackle; the two lines carry its legs down into the body.
        p.drawArc(QRectF(s * 0.28, s * 0.08, s * 0.44, s * 0.5), 0, 180 * 16);
        p.drawLine(QPointF(s * 0.28, s * 0.33), QPointF(s * 0.28, s * 0.46));
        p.drawLine(QPointF(s * 0.72, s * 0.33), QPointF(s * 0.72, s * 0.46));
        p.setPen(QPen(QColor(0x8a, 0x6a, 0x10), s * 0.03));
        p.setBrush(QColor(0xe8, 0xb8, 0x30));
        p.drawRoundedRect(QRectF(s * 0.16, s * 0.44, s * 0.68, s * 0.5), s * 0.07, s * 0.07);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x5a, 0x44, 0x08));
        p.drawEllipse(QPointF(s * 0.5, s * 0.63), s * 0.07, s * 0.07);
        // The circle and the short bar below it form the keyhole.
        p.drawRect(QRectF(s * 0.475, s * 0.65, s * 0.05, s * 0.16));
    }
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("Image1"));
    l->setPixmap(pm);
    l->setFixedSize(size, size);
    // The image has no text, so the accessible name tells screen readers what it stands for.
    l->setAccessibleName(QStringLiteral("Password"));
    return l;
}

QLineEdit* passwordBox(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    // Typing stops at security::kMaxPasswordLength characters, so a longer password cannot be
    // entered here.
    e->setMaxLength(security::kMaxPasswordLength);
    e->setMinimumWidth(px(1095) + 20);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(px(975), px(375));
    return b;
}

} // namespace

// ------------------------------------------------------------------ login

LoginDialog::LoginDialog(Database& db, UserPrompt& prompt, LoginMode mode, int kind, QWidget* parent)
    : QDialog(parent), db_(db), prompt_(prompt), check_(db, prompt, mode), kind_(kind)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Velquarin 1.2"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Only the administrator check asks for the administrator password by name; the other modes
    // ask for the plain password.
    lblPassword = new QLabel(mode == LoginMode::AdminCheck ? QStringLiteral("Admin Password")
                                                           : QStringLiteral("Enter Password"),
                             this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    txtPassword = passwordBox(this, "txtPassword");
    lblPassword->setBuddy(txtPassword);
    cmdLogin = button(this, "cmdLogin", QStringLiteral("Login"));
    // As the default button, Login is pressed by Enter in the password box.
    cmdLogin->setDefault(true);
    cmdCancel = button(this, "cmdCancel", QStringLiteral("Cancel"));

    auto* entry = new QHBoxLayout;
    entry->setSpacing(px(240));
    entry->addWidget(padlock(this), 0, Qt::AlignTop);
    entry->addWidget(lblPassword);
    entry->addWidget(txtPassword, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdLogin);
    buttons->addWidget(cmdCancel);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(px(240), px(240), px(240), px(240));
    v->addLayout(entry);
    v->addLayout(buttons);
    // The window takes its layout's natural size, never less than the given minimum, and cannot be
    // resized.
    setFixedSize(sizeHint().expandedTo(QSize(px(3480), px(1320))));

    setTabOrder(txtPassword, cmdLogin);
    setTabOrder(cmdLogin, cmdCancel);
    // Focus set before the window is shown takes effect when it appears, so typing goes straight
    // into the password box.
    txtPassword->setFocus();

    connect(cmdLogin, &QPushButton::clicked, this, &LoginDialog::login);
    connect(cmdCancel, &QPushButton::clicked, this, &LoginDialog::reject);
}

void LoginDialog::login()
{
    if (change_)
        return; // the change window is open over this one
    // LoginCheck counts the tries and decides whether the text is accepted, rejected with another
    // try left, or ends the login.
    switch (check_.submit(txtPassword->text())) {
    case LoginCheck::Result::Accepted:
        // Emitted in every mode before the window acts on it, so listeners learn of the login even
        // when the change window follows.
        emit loginAccepted();
        if (mode() != LoginMode::AdminCheck) {
            accept();
            return;
        }
        // The change window, modal to this one; this one closes with it.
        change_ = new ChangePasswordDialog(db_, prompt_, kind_, this);
        // The change window deletes itself once closed; finished is emitted before that, so
        // change_ is cleared before it could point to a deleted window.
        change_->setAttribute(Qt::WA_DeleteOnClose);
        connect(change_, &QDialog::finished, this, [this] {
            // change_ is cleared before close() because close() goes through reject(), whose guard
            // would otherwise ignore it.
            change_ = nullptr;
            close();
        });
        // open() shows the change window modal to this one and returns at once, so the login
        // window stays up behind it.
        change_->open();
        return;
    case LoginCheck::Result::Rejected:
        // The entered text stays in the box.
        txtPassword->setFocus();
        return;
    case LoginCheck::Result::GiveUp:
        // The same path as Cancel, so givingUp and the start-up release also run after the last
        // wrong try.
        reject();
        return;
    }
}

void LoginDialog::reject()
{
    if (change_)
        return; // closed by the change window
    emit givingUp();
    // Only the start-up login lets go of the instance lock, and only when a release function was
    // set.
    if (mode() == LoginMode::StartUp && releaseInstance)
        releaseInstance();
    QDialog::reject();
}

// ----------------------------------------------------------------- change

ChangePasswordDialog::ChangePasswordDialog(Database& db, UserPrompt& prompt, int kind, QWidget* parent)
    : QDialog(parent), db_(db), prompt_(prompt), kind_(kind)
{
    // Any kind other than UserPassword gets the administrator names and title.
    const bool user = kind == security::UserPassword;
    setObjectName(user ? QStringLiteral("frmChgPwdUsr") : QStringLiteral("frmChgPwdAdm"));
    setWindowTitle(user ? QStringLiteral("Change User Password") : QStringLiteral("Change Admin Password"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* label2 = new QLabel(user ? QStringLiteral("New User Password") : QStringLiteral("New Admin Password"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    auto* label3 = new QLabel(QStringLiteral("Confirm Password"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    txtNewPwd1 = passwordBox(this, "txtNewPwd1");
    txtNewPwd2 = passwordBox(this, "txtNewPwd2");
    label2->setBuddy(txtNewPwd1);
    label3->setBuddy(txtNewPwd2);
    cmdOK = button(this, "cmdOK", QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCancel = button(this, "cmdCancel", QStringLiteral("Cancel"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(px(240));
    grid->setVerticalSpacing(px(120));
    // The padlock spans both entry rows in the first column, and the entry column takes all extra
    // width.
    grid->addWidget(padlock(this), 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(label2, 0, 1);
    grid->addWidget(txtNewPwd1, 0, 2);
    grid->addWidget(label3, 1, 1);
    grid->addWidget(txtNewPwd2, 1, 2);
    grid->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(px(240), px(240), px(240), px(240));
    v->setSpacing(px(240));
    v->addLayout(grid);
    v->addLayout(buttons);
    // Fixed as in the login window, with a larger minimum that leaves room for the second entry
    // row.
    setFixedSize(sizeHint().expandedTo(QSize(px(3720), px(1575))));

    setTabOrder(txtNewPwd1, txtNewPwd2);
    setTabOrder(txtNewPwd2, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    txtNewPwd1->setFocus();

    // Entering a box selects all of it, however the focus came.
    txtNewPwd1->installEventFilter(this);
    txtNewPwd2->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, &ChangePasswordDialog::ok);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ChangePasswordDialog::ok()
{
    // changePassword checks the two entries and stores the new password for kind_; this window
    // reacts only to the result.
    switch (changePassword(db_, prompt_, kind_, txtNewPwd1->text(), txtNewPwd2->text())) {
    case PasswordChange::Mismatch:
    case PasswordChange::Blank:
        // Both entries stay as typed; the first is focused and selected for retyping.
        txtNewPwd1->setFocus();
        txtNewPwd1->selectAll();
        return;
    case PasswordChange::Declined:
    // The window stays open with its entries unchanged.
    case PasswordChange::Failed: return;
    case PasswordChange::Stored: accept(); return;
    }
}

bool ChangePasswordDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == txtNewPwd1 || watched == txtNewPwd2)) {
        // After the click that gave the focus has placed the caret.
        QPointer<QLineEdit> box = static_cast<QLineEdit*>(watched);
        // Selecting at once would be undone by the mouse press that places the caret, so the
        // selection waits for the event loop; box turns null if the field is deleted before then.
        QTimer::singleShot(0, this, [box] {
            if (box)
                box->selectAll();
        });
    }
    // The event is never consumed, so focus handling goes on as usual.
    return QDialog::eventFilter(watched, event);
}

// --------------------------------------------------------------- start-up

bool runStartUpLogin(Database& db, UserPrompt& prompt, std::function<void()> releaseInstance)
{
    bool ok = true;
    QString error;
    // ok comes back false when the stored password cannot be read, and error then holds the text
    // that is reported.
    const QString user = GetPassword(db, security::UserPassword, &ok, &error);
    if (!ok) {
        prompt.error(error);
        if (releaseInstance)
            releaseInstance();
        return false;
    }
    // With no user password set there is nothing to check, and start-up goes on.
    if (user.isEmpty())
        return true;
    LoginDialog login(db, prompt, LoginMode::StartUp);
    // The dialog calls this itself when it closes without a login, so it is not called again here
    // on that path.
    login.releaseInstance = std::move(releaseInstance);
    // Only an accepted login counts; Cancel and the last wrong try both return false.
    return login.exec() == QDialog::Accepted;
}
