/*
 * Builds the about box: a 48-pixel logo beside the program's name in a larger bold font and a
 * wrapped description, with an OK button below, all at a fixed width. The box deletes itself on
 * close, and openAboutBox shows it without blocking through openSingleDialog. keyPressEvent allows
 * only Escape, or Enter on the default OK button, to close it.
 */
#include "mainwindow/AboutBox.h"

#include "controls/FormHelpers.h"
#include "mainwindow/IconStore.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AboutBox::AboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Velquarin"));
    // The dialog is freed once closed, so the pointer that openAboutBox returns is only valid
    // while the box is open.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setPixmap(IconStore::statusIcon(QStringLiteral("imgOn")).pixmap(48, 48));
    logo->setAccessibleName(QStringLiteral("Velquarin"));

    lblProgramName_ = new QLabel(QStringLiteral("Velquarin 1.2"), this);
    lblProgramName_->setObjectName(QStringLiteral("lblProgramName"));
    QFont big = lblProgramName_->font();
    // The name's size is 1.6 times the label's own point size: a 9-point default gives 14.4
    // points.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    lblProgramName_->setFont(big);

    auto* lblDescription = new QLabel(
        QStringLiteral("Sends and receives SMS through a GSM modem or phone."), this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setText(QStringLiteral("OK"));
    // OK has the focus and is the default: Enter closes the box, as
    // Escape does.
    ok->setDefault(true);
    ok->setFocus();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(lblProgramName_);
    text->addWidget(lblDescription);
    auto* top = new QHBoxLayout;
    top->addWidget(logo, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // Only the width is fixed; the height follows the layout, so a longer description wraps onto
    // more lines.
    setFixedWidth(360);
}

void AboutBox::keyPressEvent(QKeyEvent* event)
{
    // Escape is handled here, before QDialog sees the key.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Enter presses OK; no other key closes the box.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter)
        QDialog::keyPressEvent(event);
    else
        event->accept();
}

AboutBox* openAboutBox(QWidget* main)
{
    auto* box = openSingleDialog<AboutBox>(main);
    // show() rather than exec(): the caller gets the box back at once, while it is still open.
    box->show();
    return box;
}
