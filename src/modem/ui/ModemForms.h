#pragma once
// The modal progress forms of the modem start-up (port scan,
// initialisation, reset, SIM set-up) and the SIM code dialog. The activity
// cycle opens them with exec() from inside its tick; each starts its work
// from a single-shot timer once shown and closes itself when the work ends.
#include <QDialog>
#include <QPointer>
#include <functional>

#include "modem/ModemStart.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class UserPrompt;

// A small modal form with a text, a progress bar and Cancel. Cancel (also
// Esc and the window's close button) calls the cancel function and lets the
// work end by itself; the form closes when the work returns.
class ModemProgressDialog : public QDialog {
    Q_OBJECT
public:
    ModemProgressDialog(QWidget* parent, const QString& objectName, const QString& caption,
                        const QString& text);

    // Shows the form modally, runs work delayMs after it is shown, and
    // returns once the work has returned or Cancel was pressed before the
    // work began.
    int runModal(int delayMs, std::function<void()> work, std::function<void()> cancel);

    QLabel* textLabel() const { return lblStatus_; }
    QProgressBar* progressBar() const { return prgProgress_; }
    QPushButton* cancelButton() const { return cmdCancel_; }
    bool isWorking() const { return working_; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void startWork();

    QLabel* lblStatus_;
    QProgressBar* prgProgress_;
    QPushButton* cmdCancel_;
    std::function<void()> work_;
    std::function<void()> cancel_;
    int delayMs_ = 0;
    bool started_ = false;
    bool working_ = false;
    bool finished_ = false;
};

// The SIM code dialog: caption "SIM Locked", "Enter PIN" or "Enter PUK",
// digits only. For the PUK it also asks for the new PIN.
class PinDialog : public QDialog {
    Q_OBJECT
public:
    PinDialog(const QString& kind, UserPrompt& prompt, QWidget* parent = nullptr);
    // The code typed; empty after Cancel.
    PinEntry entry() const { return entry_; }

    QLineEdit* pinEdit() const { return txtPin_; }
    QLineEdit* newPinEdit() const { return txtNewPin_; }
    QPushButton* okButton() const { return cmdOK_; }
    QPushButton* cancelButton() const { return cmdCancel_; }

public slots:
    void accept() override;

private:
    QString kind_;
    UserPrompt& prompt_;
    QLineEdit* txtPin_;
    QLineEdit* txtNewPin_ = nullptr;
    QPushButton* cmdOK_;
    QPushButton* cmdCancel_;
    PinEntry entry_;
};

// The start-up shown in its progress forms over parent, with the SIM code
// dialog over the form at work.
class ModemStartForms : public ModemStartView, public PinAsker {
public:
    ModemStartForms(QWidget* parent, UserPrompt& prompt) : parent_(parent), prompt_(prompt) {}
    void run(Step step, int delayMs, const std::function<void()>& work, const std::function<void()>& cancel) override;
    void portTried(int position, int count, const QString& path) override;
    std::optional<PinEntry> askPin(const QString& kind) override;

private:
    QPointer<QWidget> parent_;
    UserPrompt& prompt_;
    ModemProgressDialog* shown_ = nullptr;
};
