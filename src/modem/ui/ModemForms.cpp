/*
 * Runs the modem start-up steps inside small modal progress forms and asks for the SIM code.
 * ModemStartForms::run builds a ModemProgressDialog for a step from a fixed table and calls
 * runModal, which stores the work and cancel functions and enters exec(). The first show starts a
 * single-shot timer, and startWork runs the work inside that event loop and closes the form when
 * the work returns. While a form is open its pointer sits in shown_, so portTried updates it and
 * askPin puts the PinDialog over it.
 */
#include "modem/ui/ModemForms.h"

#include "base/UserPrompt.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

ModemProgressDialog::ModemProgressDialog(QWidget* parent, const QString& objectName,
                                         const QString& caption, const QString& text)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    lblStatus_ = new QLabel(text, this);
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    lblStatus_->setMinimumWidth(300);
    prgProgress_ = new QProgressBar(this);
    prgProgress_->setObjectName(QStringLiteral("prgProgress"));
    prgProgress_->setTextVisible(false);
    cmdCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    // With auto-default off, having focus on Cancel does not make Enter press it; Esc still
    // reaches reject.
    cmdCancel_->setAutoDefault(false);
    // Cancel goes through the overridden reject, so it calls the cancel function instead of simply
    // closing.
    connect(cmdCancel_, &QPushButton::clicked, this, &ModemProgressDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblStatus_);
    layout->addWidget(prgProgress_);
    layout->addLayout(buttons);
    // The form follows its text (a long port path) and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int ModemProgressDialog::runModal(int delayMs, std::function<void()> work, std::function<void()> cancel)
{
    work_ = std::move(work);
    cancel_ = std::move(cancel);
    delayMs_ = delayMs;
    // Clearing the three flags lets the same form run again; started_ being false makes the next
    // show start the work.
    started_ = working_ = finished_ = false;
    return exec();
}

void ModemProgressDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show of a run starts the work; any later show event in the same run starts
    // nothing.
    if (!started_) {
        started_ = true;
        // The timer holds the work back until exec()'s event loop has shown the form; even with
        // delayMs 0 it runs after showEvent returns.
        QTimer::singleShot(delayMs_, this, &ModemProgressDialog::startWork);
    }
}

void ModemProgressDialog::startWork()
{
    // A Cancel before the timer fired has already closed the form and set finished_, so the timer
    // must not run the work then.
    if (finished_)
        return;
    working_ = true;
    if (work_)
        work_();
    working_ = false;
    finished_ = true;
    // The form closes as Accepted even when Cancel was pressed during the work; run ignores the
    // result.
    done(QDialog::Accepted);
}

void ModemProgressDialog::reject()
{
    if (finished_) {
        QDialog::reject();
        return;
    }
    // The cancel function runs in both cases; while working_ is true the form stays open until
    // startWork calls done().
    if (cancel_)
        cancel_();
    // While the work runs, it sees the cancel, returns, and the form closes
    // from its own slot; before it began there is nothing to wait for.
    if (!working_) {
        finished_ = true;
        QDialog::reject();
    }
}

// ---------------------------------------------------------------------------

PinDialog::PinDialog(const QString& kind, UserPrompt& prompt, QWidget* parent)
    : QDialog(parent), kind_(kind), prompt_(prompt)
{
    setObjectName(QStringLiteral("frmGetPin"));
    setWindowTitle(QStringLiteral("SIM Locked"));
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // The validator admits digits only, the empty string included, so accept has to reject a blank
    // field.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    auto* form = new QFormLayout;
    auto* lblPrompt = new QLabel(QStringLiteral("Enter ") + kind, this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    txtPin_ = new QLineEdit(this);
    txtPin_->setObjectName(QStringLiteral("txtPin"));
    txtPin_->setValidator(digits);
    txtPin_->setEchoMode(QLineEdit::Password);
    lblPrompt->setBuddy(txtPin_);
    form->addRow(lblPrompt, txtPin_);
    // The new-PIN row exists only when kind is exactly "PUK"; otherwise txtNewPin_ stays null.
    if (kind == QLatin1String("PUK")) {
        // The SIM takes the PUK only together with the PIN that replaces the
        // blocked one.
        auto* lblNewPin = new QLabel(QStringLiteral("Enter new PIN"), this);
        lblNewPin->setObjectName(QStringLiteral("lblNewPin"));
        txtNewPin_ = new QLineEdit(this);
        txtNewPin_->setObjectName(QStringLiteral("txtNewPin"));
        txtNewPin_->setValidator(digits);
        txtNewPin_->setEchoMode(QLineEdit::Password);
        lblNewPin->setBuddy(txtNewPin_);
        form->addRow(lblNewPin, txtNewPin_);
    }

    auto* box = new QDialogButtonBox(this);
    cmdOK_ = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setDefault(true);
    cmdCancel_ = box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    connect(box, &QDialogButtonBox::accepted, this, &PinDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &PinDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(box);
    txtPin_->setFocus();
}

void PinDialog::accept()
{
    // Checks the code box first, then the new-PIN box when there is one; the null box of a PIN
    // dialog is skipped.
    for (QLineEdit* edit : {txtPin_, txtNewPin_}) {
        if (edit && edit->text().isEmpty()) {
            prompt_.warning(QStringLiteral("PIN cannot be blank"));
            edit->setFocus();
            // A blank field keeps the dialog open with focus on it and leaves entry_ unchanged.
            return;
        }
    }
    entry_.code = txtPin_->text();
    // A PIN dialog leaves newPin empty.
    entry_.newPin = txtNewPin_ ? txtNewPin_->text() : QString();
    QDialog::accept();
}

void ModemStartForms::run(Step step, int delayMs, const std::function<void()>& work,
                          const std::function<void()>& cancel)
{
    struct Look {
        const char* name;
        const char* caption;
        const char* text;
    };
    static const Look looks[] = {
        {"frmDetectModem", "Detect Modem", "Searching for a modem..."},
        {"frmReseting", "Reset Modem", "Resetting modem..."},
        {"frmInitialiseModem", "Initialise Modem", "Initialising modem..."},
        {"frmDetectSIM", "Detect SIM Card", "Detecting SIM Card..."},
    };
    // Picks the row by the integer value of step, so the table rows must stay in the order of
    // Step's values.
    const Look& look = looks[int(step)];
    // parent_ is a QPointer: if the parent was destroyed, data() is null and the form opens as a
    // top-level window.
    ModemProgressDialog dialog(parent_.data(), QString::fromLatin1(look.name), QString::fromLatin1(look.caption),
                               QString::fromLatin1(look.text));
    // Only the scan knows how far it has come.
    if (step != Step::DetectModem)
        dialog.progressBar()->setRange(0, 0);
    // Saves the form shown before, so a run started from inside another run's work restores the
    // outer form when it returns.
    ModemProgressDialog* const outer = std::exchange(shown_, &dialog);
    dialog.runModal(delayMs, work, cancel);
    shown_ = outer;
}

void ModemStartForms::portTried(int position, int count, const QString& path)
{
    // With no open form there is nothing to update, and the call is dropped.
    if (!shown_)
        return;
    // The range starts at 1, so position counts from 1: for count 4, position 1 shows an empty
    // bar, position 3 two thirds and position 4 a full one.
    shown_->progressBar()->setRange(1, count);
    shown_->progressBar()->setValue(position);
    shown_->textLabel()->setText(QStringLiteral("Trying %1...").arg(path));
}

std::optional<PinEntry> ModemStartForms::askPin(const QString& kind)
{
    // The dialog goes over the form at work, else over the main parent, so it stays above the
    // modal progress form.
    PinDialog dialog(kind, prompt_, shown_ ? static_cast<QWidget*>(shown_) : parent_.data());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Only an accepted dialog yields an entry; Cancel, Esc or the close button give nullopt.
    return dialog.entry();
}
