// The start-up forms shown offscreen: Cancel on each progress form, the
// scan's progress, and the SIM code dialog.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "modem/ui/ModemForms.h"
#include "base/Settings.h"
#include "support/TestEnv.h"

#include "../modemstart_fake.h"

namespace {

// Watches for the modal window named name while ready() holds, then runs
// act on it once.
class ModalWatcher {
public:
    // Polls every 10 ms. Each tick where the active modal widget has the given name, is visible
    // and ready() holds, act runs and hits goes up, so tests expect exactly 1 because act closes
    // the window.
    ModalWatcher(const QString& name, std::function<void(QWidget*)> act,
                 std::function<bool()> ready = [] { return true; })
    {
        timer_.setInterval(10);
        // name, act and ready are captured by value; this is captured so hits can be counted, so
        // the watcher must outlive the modal loop it watches.
        QObject::connect(&timer_, &QTimer::timeout, [this, name, act, ready] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w->objectName() != name || !w->isVisible() || !ready())
                return;
            ++hits;
            act(w);
        });
        timer_.start();
    }
    int hits = 0;

private:
    QTimer timer_;
};

// Expects the form to have a button named cmdCancel.
void clickCancel(QWidget* w) { w->findChild<QPushButton*>("cmdCancel")->click(); }


class ModemFormsTest : public ::testing::Test {
protected:
    // Each test starts with an empty prompt record, a saved port of /dev/m and no modem marked as
    // present.
    void SetUp() override
    {
        testenv::prompt().reset();
        Settings::save("SettingComPort", "/dev/m");
        Settings::save("SettingHaveModem", "0");
        // blockOnSilence makes the fake wait instead of answering at once, which leaves the form
        // open for Cancel to be clicked.
        modem.blockOnSilence = true;
        ModemStartTiming& t = start.timing;
        // Settle and retry waits are zero, and each form starts its work after 10 ms.
        t.scanSettleMs = t.scanSettle2Ms = 0;
        t.initRetryMs = t.resetRestartMs = t.simRetryMs = 0;
        t.detectStartMs = t.initStartMs = t.resetStartMs = t.simStartMs = 10;
        // The same forms object both shows the progress and asks for the SIM codes.
        start.view = &forms;
        start.pins = &forms;
        parent.show();
    }
    // Every modal form or dialog must be closed by the end of each test.
    void TearDown() override { EXPECT_EQ(QApplication::activeModalWidget(), nullptr); }
    // Members are built in declaration order, so st exists before modem and start use it, and
    // forms before start points at it.
    EngineState st;
    FakeModem modem{st};
    QWidget parent;
    ModemStartForms forms{&parent, testenv::prompt()};
    ModemStartUp start{st, modem, modem, testenv::prompt()};
};

TEST_F(ModemFormsTest, CancelEndsTheInitialisationWhileTheModemIsSilent)
{
    modem.addPort("/dev/m", FakeModem::silent());
    QString caption;
    // ready waits until a command has gone out, so Cancel lands while the silent modem is being
    // waited on.
    ModalWatcher cancel("frmInitialiseModem", [&](QWidget* w) { caption = w->windowTitle(); clickCancel(w); },
                        [&] { return !modem.sent.isEmpty(); });
    start.initialiseModem();
    EXPECT_EQ(cancel.hits, 1);
    EXPECT_EQ(caption, "Initialise Modem");
    // Cancel leaves no cancelled flag behind once the form has closed.
    EXPECT_FALSE(st.bCancelled) << "Cancel ends with its form";
    EXPECT_FALSE(st.bModemInitOK);
    EXPECT_EQ(modem.cancelCalls, 1);
    // Only the first command was sent; Cancel stopped any retry.
    EXPECT_EQ(modem.sent, QStringList({"/dev/m ATE0V1S0=0"})) << "no retry after Cancel";
}

TEST_F(ModemFormsTest, CancelEndsTheResetCommand)
{
    modem.addPort("/dev/m", FakeModem::silent());
    // The port is already open before the reset starts.
    modem.openPort("/dev/m", 9600, "RTS");
    ModalWatcher cancel("frmReseting", clickCancel, [&] { return !modem.sent.isEmpty(); });
    start.resetModem();
    EXPECT_EQ(cancel.hits, 1);
    EXPECT_FALSE(st.bModemInitOK);
    // Cancelling the reset shows no message.
    EXPECT_EQ(testenv::prompt().count(), 0);
}

TEST_F(ModemFormsTest, CancelEndsTheSimSetUp)
{
    modem.addPort("/dev/m", FakeModem::silent());
    modem.openPort("/dev/m", 9600, "RTS");
    ModalWatcher cancel("frmDetectSIM", clickCancel, [&] { return !modem.sent.isEmpty(); });
    QStringList status;
    start.onStatus = [&](const QString& t) { status << t; };
    start.detectSim();
    EXPECT_EQ(cancel.hits, 1);
    EXPECT_FALSE(st.bSIMReady);
    EXPECT_EQ(status, QStringList({"Detecting SIM Card..."}));
    // Only the first SIM command was sent before Cancel.
    EXPECT_EQ(modem.sent, QStringList({"/dev/m AT+CGMI"}));
}

TEST_F(ModemFormsTest, CancelEndsTheScanAndShowsTheWarning)
{
    modem.addPort("/dev/a", FakeModem::silent());
    modem.addPort("/dev/b", FakeModem::silent());
    start.ports = [] { return QStringList({"/dev/a", "/dev/b"}); };
    ModalWatcher cancel("frmDetectModem", clickCancel, [&] { return !modem.sent.isEmpty(); });
    start.detectModem();
    EXPECT_EQ(cancel.hits, 1);
    // Cancel came during /dev/a, so /dev/b was never tried.
    EXPECT_EQ(modem.sent, QStringList({"/dev/a ATE0"}));
    EXPECT_TRUE(testenv::prompt().sawText("Unable to detect any modem."));
    // The scan leaves no port open after Cancel.
    EXPECT_TRUE(modem.openPath.isEmpty());
}

TEST_F(ModemFormsTest, CancelBeforeTheWorkBeginsClosesTheFormWithoutTouchingTheModem)
{
    modem.addPort("/dev/m", FakeModem::silent());
    // A 60 s start delay means Cancel arrives before any work begins; ready is left at its default
    // of always true.
    start.timing.initStartMs = 60000;
    ModalWatcher cancel("frmInitialiseModem", clickCancel);
    start.initialiseModem();
    EXPECT_EQ(cancel.hits, 1);
    EXPECT_TRUE(modem.sent.isEmpty());
    EXPECT_TRUE(modem.openArgs.isEmpty());
    EXPECT_FALSE(st.bModemInitOK);
}

TEST_F(ModemFormsTest, TheScanShowsEachPortOnTheProgressBar)
{
    QList<int> seen;
    // Reads the progress bar while each port is being asked, then answers Error so the scan moves
    // on.
    auto recordBar = [&](const QString&) {
        auto* bar = QApplication::activeModalWidget()->findChild<QProgressBar*>("prgProgress");
        seen << bar->value() << bar->maximum();
        return FakeModem::Answer{FakeModem::Error, {}};
    };
    modem.addPort("/dev/a", recordBar);
    modem.addPort("/dev/b", recordBar);
    start.ports = [] { return QStringList({"/dev/a", "/dev/b"}); };
    start.detectModem();
    // Port a is shown as 1 of 2 and port b as 2 of 2.
    EXPECT_EQ(seen, QList<int>({1, 2, 2, 2}));
}

TEST_F(ModemFormsTest, TheSimFormAsksForThePinInTheCodeDialog)
{
    FakeSim sim;
    sim.state = "SIM PIN";
    modem.addPort("/dev/m", [&](const QString& cmd) { return sim.answer(cmd); });
    modem.openPort("/dev/m", 9600, "RTS");
    QString caption, prompt;
    ModalWatcher enter("frmGetPin", [&](QWidget* w) {
        caption = w->windowTitle();
        prompt = w->findChild<QLabel*>("lblPrompt")->text();
        auto* edit = w->findChild<QLineEdit*>("txtPin");
        // The letter is dropped, so only 1234 reaches the modem.
        QTest::keyClicks(edit, "12x34");
        w->findChild<QPushButton*>("cmdOK")->click();
    });
    start.detectSim();
    EXPECT_EQ(enter.hits, 1);
    EXPECT_EQ(caption, "SIM Locked");
    EXPECT_EQ(prompt, "Enter PIN");
    // The digits typed are sent as the PIN, and the SIM then reports ready.
    EXPECT_TRUE(modem.sent.contains("/dev/m AT+CPIN=1234")) << "only digits reach the modem";
    EXPECT_TRUE(st.bSIMReady);
}

TEST_F(ModemFormsTest, CancelInTheCodeDialogEndsTheSimForm)
{
    FakeSim sim;
    sim.state = "SIM PIN";
    modem.addPort("/dev/m", [&](const QString& cmd) { return sim.answer(cmd); });
    modem.openPort("/dev/m", 9600, "RTS");
    ModalWatcher cancel("frmGetPin", clickCancel);
    start.detectSim();
    EXPECT_EQ(cancel.hits, 1);
    EXPECT_FALSE(st.bSIMReady);
    EXPECT_FALSE(st.bCancelled) << "Cancel ends with its form";
    // Cancel in the dialog sends no code at all.
    EXPECT_FALSE(modem.sent.join('|').contains("AT+CPIN=")) << "no empty code is sent";
}

TEST(PinDialogTest, ABlankCodeIsRefusedAndThePukAlsoNeedsANewPin)
{
    testenv::prompt().reset();
    // A PUK dialog also has a new-PIN field; the PIN dialog below has none.
    PinDialog dialog("PUK", testenv::prompt());
    dialog.show();
    ASSERT_NE(dialog.newPinEdit(), nullptr);
    // A blank code shows a warning and the dialog stays open.
    dialog.okButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(testenv::prompt().count(), 1);
    EXPECT_EQ(testenv::prompt().shown()[0].text, "PIN cannot be blank");
    EXPECT_EQ(testenv::prompt().shown()[0].title, "Warning");

    QTest::keyClicks(dialog.pinEdit(), "87654321");
    dialog.okButton()->click();
    // A second warning for the blank new PIN.
    EXPECT_TRUE(dialog.isVisible()) << "the new PIN is still blank";
    EXPECT_EQ(testenv::prompt().count(), 2);

    // Letters are dropped from the new PIN: "4a3b21" becomes 4321.
    QTest::keyClicks(dialog.newPinEdit(), "4a3b21");
    dialog.okButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.entry().code, "87654321");
    EXPECT_EQ(dialog.entry().newPin, "4321");

    PinDialog pin("PIN", testenv::prompt());
    // A PIN dialog has no new-PIN field.
    EXPECT_EQ(pin.newPinEdit(), nullptr);
}

} // namespace
