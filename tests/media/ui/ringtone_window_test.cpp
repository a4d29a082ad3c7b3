// The ringtone player window against a recording MIDI output: what it
// sends at opening, at each tick and at each button, the timer's interval
// for each note, its states and slider, the release at close, one player
// at a time, and the detail pane's Play button. Ticks are called directly
// where intervals matter; the one test that lets the timers run checks
// only the order of what was sent.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <memory>

#include "base/Database.h"
#include "base/Sound.h"
#include "controls/QtUserPrompt.h"
#include "mainwindow/AppCommands.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MessageListModel.h"
#include "media/RecordingMidiOut.h"
#include "media/ui/PlayerWiring.h"
#include "media/ui/RingtonePlayer.h"
#include "base/EngineState.h"
#include "sms/Ringtone.h"
#include "sms/SmartMessage.h"
#include "support/ScriptedWindowServices.h"
#include "support/TestEnv.h"

using media::MidiOut;
using media::RecordingMidiOut;
using State = media::RingtonePlayerCore::State;

namespace {

// Passes everything on to a recording the test keeps after the window is
// gone.
class SharedOut final : public MidiOut {
public:
    explicit SharedOut(std::shared_ptr<RecordingMidiOut> r) : r_(std::move(r)) {}
    bool open() override { return r_->open(); }
    void shortMsg(quint8 s, quint8 a, quint8 b) override { r_->shortMsg(s, a, b); }
    void reset() override { r_->reset(); }
    void setVolume(double level) override { r_->setVolume(level); }
    void close() override { r_->close(); }

private:
    std::shared_ptr<RecordingMidiOut> r_;
};

// Builds the factory a window calls for its output. Each call wraps the same recording in a new
// SharedOut and opens it before handing it over, so every player's log starts with "open", and
// players made one after another write into one shared log.
RingtonePlayerWindow::MidiOutFactory recordingTo(const std::shared_ptr<RecordingMidiOut>& rec)
{
    return [rec]() -> std::unique_ptr<MidiOut> {
        auto out = std::make_unique<SharedOut>(rec);
        // Opening here, not in the window, is why "open" comes before the window's own program
        // change in every expected log.
        out->open();
        return out;
    };
}

// Turns RTTTL text into the form the window is given. EXPECT_TRUE is used instead of ASSERT_TRUE
// because gtest's fatal assertions can only be used in functions returning void; on failure the
// message carries the RTTTL text.
QString storedRingtone(const QString& rtttl)
{
    const sms::RtttlEncoding e = sms::encodeRtttl(rtttl);
    EXPECT_TRUE(e.ok()) << rtttl.toStdString();
    return sms::ringtoneParts(e.hex);
}

// C in octave 6 (key 70 = 0x46), a rest (key 24 = 0x18), a dotted eighth E
// in octave 7 (key 86 = 0x56), at 140 beats per minute.
const QString kTune = storedRingtone("Tune:d=4,o=6,b=140:c,p,8e7.");

// Returns only what was sent after index `from`. Tests take the log size just before one action,
// so each check sees that action alone; if nothing was sent, the list is empty.
QStringList since(const RecordingMidiOut& rec, qsizetype from)
{
    return rec.log().mid(from);
}

// Enabled state of Play, Pause and Stop. The defaulted == lets EXPECT_EQ compare whole states, and
// the operator<< below prints them when a check fails.
struct Buttons {
    bool play, pause, stop;
    bool operator==(const Buttons&) const = default;
};
Buttons buttons(const RingtonePlayerWindow& w)
{
    return {w.cmdPlay->isEnabled(), w.cmdPause->isEnabled(), w.cmdStop->isEnabled()};
}
std::ostream& operator<<(std::ostream& os, const Buttons& b)
{
    return os << "play " << b.play << ", pause " << b.pause << ", stop " << b.stop;
}
// Stopped allows only Play. Playing allows Pause and Stop. Paused allows Play, to resume, and
// Stop, to go back to the start.
const Buttons kStopped{true, false, false};
const Buttons kPlaying{false, true, true};
const Buttons kPaused{true, false, true};

// Counts only visible players among the application's windows, so a closed player still waiting
// for its deferred delete is not counted.
QList<RingtonePlayerWindow*> openPlayers()
{
    QList<RingtonePlayerWindow*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<RingtonePlayerWindow*>(w); p && p->isVisible())
            out << p;
    return out;
}

} // namespace

// Construction alone opens the output and sends a MIDI program change on channel 0 and a volume of
// 1. It also arms a single-shot start timer of 100 ms, while the note timer waits.
TEST(RingtoneWindow, OpeningSelectsTheProgramAtFullLevelAndArmsTheStart)
{
    auto rec = std::make_shared<RecordingMidiOut>();
    RingtonePlayerWindow w(kTune, recordingTo(rec));
    EXPECT_EQ(w.objectName(), "frmRingtone");
    EXPECT_EQ(rec->log(), QStringList({"open", "C0 46", "volume 1"}));
    EXPECT_EQ(buttons(w), kStopped);
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.Timer1->interval(), 100);
    EXPECT_TRUE(w.Timer1->isSingleShot());
    EXPECT_EQ(w.timMidi->timerType(), Qt::PreciseTimer);
    EXPECT_FALSE(w.timMidi->isActive());
    // Three steps, one for each of kTune's entries: C, the rest and the dotted E.
    EXPECT_EQ(w.Slider1->maximum(), 3);
    EXPECT_EQ(w.Slider1->value(), 0);
    // The slider is disabled but still moves with each entry.
    EXPECT_FALSE(w.Slider1->isEnabled()) << "the slider only shows the position";
    for (QPushButton* b : {w.cmdPlay, w.cmdPause, w.cmdStop, w.cmdExit})
        EXPECT_FALSE(b->text().isEmpty());
}

TEST(RingtoneWindow, EachTickEndsThePreviousEntryStartsTheNextAndSetsTheInterval)
{
    auto rec = std::make_shared<RecordingMidiOut>();
    RingtonePlayerWindow w(kTune, recordingTo(rec));
    const qsizetype start = rec->log().size();

    // Calling play directly starts the note timer at 0 ms, so the first entry begins on the very
    // next tick.
    w.play();
    EXPECT_FALSE(w.Timer1->isActive()) << "a Play before the start replaces it";
    EXPECT_TRUE(w.timMidi->isActive());
    EXPECT_EQ(w.timMidi->interval(), 0);
    EXPECT_EQ(buttons(w), kPlaying);
    EXPECT_EQ(w.tempo(), 140);

    struct Step {
        QStringList sent;
        int interval;
        int slider;
    };
    // Each tick sends a note-off for the entry that is ending, then a note-on for the one
    // starting. It then sets the timer to the new entry's length. The rest has kTune's default
    // duration, a quarter, so it takes the same 386 ms as C. When the rest ends, a note-off goes
    // out for its key 0x18, even though no note was ever started on it.
    const QList<Step> steps{
        {{"90 46 78"}, 386, 1},
        {{"80 46 78"}, 386, 2},             // the rest sounds nothing
        {{"80 18 78", "90 56 78"}, 321, 3}, // 60/140 x 1200/8 x 5 = 321.4
    };
    for (const Step& s : steps) {
        const qsizetype before = rec->log().size();
        // The tick is called directly, so the intervals are read without waiting for them to pass.
        w.tick();
        EXPECT_EQ(since(*rec, before), s.sent);
        EXPECT_TRUE(w.timMidi->isActive());
        EXPECT_EQ(w.timMidi->interval(), s.interval);
        EXPECT_EQ(w.Slider1->value(), s.slider);
        EXPECT_EQ(buttons(w), kPlaying);
    }

    // A tick after the last entry ends the E and resets the output. It stops the timer and sets
    // the slider back to 0.
    const qsizetype before = rec->log().size();
    w.tick();
    EXPECT_EQ(since(*rec, before), QStringList({"80 56 78", "reset"}));
    EXPECT_FALSE(w.timMidi->isActive());
    EXPECT_EQ(w.state(), State::Stopped);
    EXPECT_EQ(w.Slider1->value(), 0);
    EXPECT_EQ(buttons(w), kStopped);
    // Four ticks send six messages in all: 1 + 1 + 2 + 2.
    EXPECT_EQ(rec->log().size() - start, 6);
}

TEST(RingtoneWindow, PauseKeepsThePlaceStopReturnsToTheStart)
{
    auto rec = std::make_shared<RecordingMidiOut>();
    RingtonePlayerWindow w(kTune, recordingTo(rec));
    w.play();
    w.tick();
    // Two ticks: C has sounded and ended, and the rest is now the current entry.
    w.tick(); // the rest has started

    qsizetype before = rec->log().size();
    w.cmdPause->click();
    // 0xB0 0x7B 0x00 is the standard MIDI All Notes Off controller on channel 0. It is followed by
    // a reset.
    EXPECT_EQ(since(*rec, before), QStringList({"B0 7B 00", "reset"}));
    EXPECT_EQ(w.state(), State::Paused);
    EXPECT_EQ(buttons(w), kPaused);
    EXPECT_FALSE(w.timMidi->isActive());
    // Pausing keeps the slider on the rest, which is entry 2.
    EXPECT_EQ(w.Slider1->value(), 2);

    w.cmdPlay->click();
    EXPECT_EQ(w.state(), State::Playing);
    // On resume, the timer first waits out the rest's 386 ms. Only then does the next tick go on
    // to the E.
    EXPECT_EQ(w.timMidi->interval(), 386) << "the paused entry's time is waited out first";
    before = rec->log().size();
    w.tick();
    EXPECT_EQ(since(*rec, before), QStringList({"80 18 78", "90 56 78"})) << "goes on after the rest";

    before = rec->log().size();
    w.cmdStop->click();
    EXPECT_EQ(since(*rec, before), QStringList({"B0 7B 00", "reset"}));
    EXPECT_EQ(w.state(), State::Stopped);
    EXPECT_EQ(w.Slider1->value(), 0);
    EXPECT_EQ(buttons(w), kStopped);
    EXPECT_FALSE(w.timMidi->isActive());

    // After Stop, the first tick plays C again, so the position went back to the first entry.
    w.cmdPlay->click();
    before = rec->log().size();
    w.tick();
    EXPECT_EQ(since(*rec, before), QStringList({"90 46 78"})) << "after Stop the tune starts again";

    // Stop from paused.
    w.cmdPause->click();
    before = rec->log().size();
    w.cmdStop->click();
    EXPECT_EQ(since(*rec, before), QStringList({"B0 7B 00", "reset"}));
    EXPECT_EQ(buttons(w), kStopped);
}

// Only this test lets the timers run. Each entry lasts only a few milliseconds, so the whole tune
// ends long before the 30 s limit; if the limit is reached, the failure message prints the whole
// log.
TEST(RingtoneWindow, PlaysByItselfToTheEndOnItsTimers)
{
    // Thirty-second notes at 900 beats per minute, 8 ms each, in the
    // default octave (the player's scale 2).
    auto rec = std::make_shared<RecordingMidiOut>();
    RingtonePlayerWindow w(storedRingtone("Fast:d=32,o=5,b=900:c,d,e,p,f"), recordingTo(rec));
    w.show();
    // The three opening entries never end with "reset", so the wait lasts until the tune's own
    // final reset arrives.
    const auto ended = [&] { return rec->log().size() > 3 && rec->log().last() == "reset"; };
    ASSERT_TRUE(testenv::waitUntil(ended, 30000)) << rec->log().join(", ").toStdString();
    // Every note sends a note-on and a note-off. The rest sends only the note-off for key 0x18,
    // and the tune ends with a reset, just as the tick-by-tick test shows.
    EXPECT_EQ(rec->log(), QStringList({"open", "C0 46", "volume 1",                       //
                                       "90 46 78", "80 46 78", "90 48 78", "80 48 78", // C, D
                                       "90 4A 78", "80 4A 78", "80 18 78",             // E, the rest
                                       "90 4B 78", "80 4B 78", "reset"}));             // F
    EXPECT_EQ(w.state(), State::Stopped);
    EXPECT_EQ(buttons(w), kStopped);
    EXPECT_EQ(w.Slider1->value(), 0);
    // Five entries give the slider a maximum of 5.
    EXPECT_EQ(w.Slider1->maximum(), 5);
    EXPECT_FALSE(w.timMidi->isActive());
    EXPECT_FALSE(w.Timer1->isActive());
}

TEST(RingtoneWindow, ClosingInAnyWayReleasesTheOutput)
{
    // Checks that the window let its output go: reset and close were the last two things sent, no
    // timer is running, and every button is disabled. Then play, tick and stop are called
    // directly, and the log must not grow, so a closed window sends nothing even when its slots
    // still run.
    const auto expectReleased = [](RingtonePlayerWindow& w, const RecordingMidiOut& rec, const char* how) {
        EXPECT_EQ(rec.log().mid(rec.log().size() - 2), QStringList({"reset", "close"})) << how;
        EXPECT_FALSE(w.holdsOutput()) << how;
        EXPECT_FALSE(w.timMidi->isActive()) << how;
        EXPECT_FALSE(w.Timer1->isActive()) << how;
        EXPECT_EQ(buttons(w), (Buttons{false, false, false})) << how;
        // Nothing reaches the output any more.
        const qsizetype size = rec.log().size();
        w.play();
        w.tick();
        w.stop();
        EXPECT_EQ(rec.log().size(), size) << how;
    };

    {
        // Case 1: closed with the Exit button while a note is sounding.
        auto rec = std::make_shared<RecordingMidiOut>();
        RingtonePlayerWindow w(kTune, recordingTo(rec));
        w.show();
        w.play();
        w.tick();
        w.cmdExit->click();
        EXPECT_FALSE(w.isVisible());
        expectReleased(w, *rec, "Exit while playing");
    }
    {
        // Case 2: closed with Escape while paused.
        auto rec = std::make_shared<RecordingMidiOut>();
        RingtonePlayerWindow w(kTune, recordingTo(rec));
        w.show();
        w.play();
        w.tick();
        w.pause();
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
        expectReleased(w, *rec, "Escape while paused");
    }
    {
        // Case 3: never shown, and only destroyed while playing. The recording outlives the
        // window, so its log can be read after the inner scope ends.
        auto rec = std::make_shared<RecordingMidiOut>();
        {
            RingtonePlayerWindow w(kTune, recordingTo(rec));
            w.play();
            w.tick();
        }
        EXPECT_EQ(rec->log().mid(rec->log().size() - 2), QStringList({"reset", "close"})) << "destroyed";
    }
}

TEST(RingtoneWindow, WithoutAnOutputItRunsSilently)
{
    // The factory yields a null output. The window still reports holdsOutput, gives a non-empty
    // silentReason, and steps through the tune as usual.
    RingtonePlayerWindow w(kTune, [] { return std::unique_ptr<MidiOut>(); });
    EXPECT_TRUE(w.holdsOutput());
    EXPECT_FALSE(w.silentReason().isEmpty());
    w.play();
    // Four ticks: one for each of the three entries, and one for the end, which brings the window
    // back to Stopped.
    for (int i = 0; i < 4; ++i)
        w.tick();
    EXPECT_EQ(w.state(), State::Stopped);
    EXPECT_EQ(buttons(w), kStopped);
}

// setMidiOutFactory is static, so it is shared by every player that openPlayer makes afterwards.
// That is why each test that sets it clears it before it ends.
TEST(RingtoneWindow, APlayerWithoutSoundSaysSo)
{
    ScriptedPrompt& prompt = testenv::prompt();
    prompt.reset();
    QWidget main;
    main.show();
    // No sound device: the player still opens and runs, and says why it
    // is not heard.
    RingtonePlayerWindow::setMidiOutFactory(
        [] { return std::make_unique<media::NullMidiOut>(QStringLiteral("No sound device could be opened")); });
    // A silent output still opens a visible player. The scripted prompt records one "Error" box,
    // whose text is the reason followed by a fixed sentence.
    QPointer<RingtonePlayerWindow> silent = openPlayer(kTune, &main, prompt);
    ASSERT_TRUE(silent);
    EXPECT_TRUE(silent->isVisible());
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.shown()[0].title, "Error");
    EXPECT_EQ(prompt.shown()[0].text, "No sound device could be opened.\nThe ring tone plays without sound.");

    // An output that sounds: nothing to say.
    auto rec = std::make_shared<RecordingMidiOut>();
    RingtonePlayerWindow::setMidiOutFactory(recordingTo(rec));
    // A recording output sounds, so the prompt count stays at 1.
    QPointer<RingtonePlayerWindow> heard = openPlayer(kTune, &main, prompt);
    EXPECT_EQ(prompt.count(), 1);
    heard->close();
    // No event loop runs here, so pending deleteLater calls only happen when posted DeferredDelete
    // events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RingtonePlayerWindow::setMidiOutFactory({});
}

// Opened from the send form without a sound device, the player says so in
// a box; once Enter closes the box, the player is in front with the focus,
// not hidden behind the form the box returned to.
TEST(RingtoneWindow, ThePlayerComesBackInFrontAfterSayingItIsSilent)
{
    QWidget main;
    main.setObjectName("frmMain");
    main.resize(600, 400);
    main.show();
    auto* sendForm = new QDialog(&main);
    sendForm->show();
    sendForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sendForm));
    // A real QtUserPrompt is used, so a real QMessageBox appears.
    RingtonePlayerWindow::setMidiOutFactory(
        [] { return std::make_unique<media::NullMidiOut>(QStringLiteral("No sound device could be opened")); });
    QtUserPrompt prompt;
    QString said;
    QTimer answerer;
    // Polls every 20 ms for the box while openPlayer is still running. It presses Return only once
    // the box is the active window, so the key reaches the box, and it saves the box's text for
    // the check below.
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isActiveWindow()) {
            said = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    answerer.start(20);
    QPointer<RingtonePlayerWindow> player = openPlayer(kTune, sendForm, prompt);
    answerer.stop();
    ASSERT_TRUE(player);
    EXPECT_TRUE(said.startsWith("No sound device could be opened.")) << said.toStdString();
    // After the box closes, the player has up to 10 s to become the active window. The focus
    // widget must then be inside the player, not inside the send form.
    EXPECT_TRUE(testenv::waitUntil([&] { return QApplication::activeWindow() == player.data(); }, 10000));
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && focus->window() == player.data());
    RingtonePlayerWindow::setMidiOutFactory({});
    delete player.data();
}

TEST(RingtoneWindow, OnePlayerAtATimeOverTheMainWindow)
{
    auto rec = std::make_shared<RecordingMidiOut>();
    // All players share one recording, so one log shows the order in which the first output closes
    // and the second opens.
    RingtonePlayerWindow::setMidiOutFactory(recordingTo(rec));
    QWidget main;
    main.resize(600, 400);
    main.show();
    auto* sendForm = new QDialog(&main);
    sendForm->show();

    QPointer<RingtonePlayerWindow> first = openPlayer(kTune, sendForm, testenv::prompt());
    ASSERT_TRUE(first);
    // The player is opened from the send form, but its parent is the form's parent, the main
    // window.
    EXPECT_EQ(first->parentWidget(), &main) << "shown over the main window, not the opener";
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->content(), kTune);
    EXPECT_EQ(rec->log(), QStringList({"open", "C0 46", "volume 1"}));
    first->play();
    first->tick();

    const QString other = storedRingtone("Other:d=4,o=5,b=125:g");
    QPointer<RingtonePlayerWindow> second = openPlayer(other, &main, testenv::prompt());
    // Sending the deferred deletes lets the replaced first player actually be destroyed, so its
    // QPointer becomes null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first) << "the first player is gone";
    ASSERT_TRUE(second);
    EXPECT_EQ(openPlayers(), QList<RingtonePlayerWindow*>({second.data()}));
    // After the three opening entries, the log shows the first player's only note, then its reset
    // and close, and only then the second player's open, program change and volume.
    EXPECT_EQ(rec->log().mid(3), QStringList({"90 46 78", "reset", "close", "open", "C0 46", "volume 1"}))
        << "the old output is let go before the new one opens";
    EXPECT_EQ(second->content(), other);

    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing alone, followed by the deferred deletes, destroys the player.
    EXPECT_FALSE(second) << "a closed player deletes itself";
    RingtonePlayerWindow::setMidiOutFactory({});
}

// ---------------------------------------------------------- detail pane

namespace {

// The smallest AppCommands that MainWindow needs: a real database, the test environment's prompt
// and window services, and a silent sound player. The modem actions do nothing, and closing is
// always allowed.
class TestApp : public AppCommands {
public:
    explicit TestApp(Database& db) : db_(db) {}
    Database& db() override { return db_; }
    EngineState& state() override { return st; }
    UserPrompt& prompt() override { return testenv::prompt(); }
    WindowServices& windows() override { return testenv::windows(); }
    SoundPlayer& sound() override { return sound_; }
    QString modemLog() override { return QString(); }
    void activateOutbox() override {}
    void detectModem() override {}
    void resetModem() override {}
    bool requestClose() override { return true; }
    void release() override {}
    EngineState st;

private:
    Database& db_;
    SilentSound sound_;
};

} // namespace

TEST(RingtoneWindow, TheDetailPanesPlayButtonPlaysTheRingtoneShown)
{
    testenv::prompt().reset();
    testenv::FreshDb fresh;
    Database& db = fresh.db();
    // Both rows use this one statement. They are filed as status 'O' in the Inbox and differ only
    // in code, sender, content, type and time.
    const QString insert = "INSERT INTO tbinqueue (msgcode, msgfrom, msgcontent, msgtype, msgreqtype, msgcreated, "
                           "msgstatus, msgfolder) VALUES (?,?,?,?,0,?,'O','Inbox')";
    // Code 1 holds text content with type 1. Code 2, below, holds kTune with type 2.
    ASSERT_TRUE(db.exec(insert, {1, "+111", "C8329BFD06", 1, "2024-01-02 10:00:00"}));
    ASSERT_TRUE(db.exec(insert, {2, "+222", kTune, 2, "2024-01-02 11:00:00"}));

    auto rec = std::make_shared<RecordingMidiOut>();
    RingtonePlayerWindow::setMidiOutFactory(recordingTo(rec));
    TestApp app(db);
    MainWindow window(app);
    window.populate();
    window.show();
    installRingtonePlayer(window, app);
    // The detail pane's Play button is looked up by name among the children of the message text's
    // parent.
    auto* play = window.messageText()->parentWidget()->findChild<QPushButton*>("cmdPlay");
    ASSERT_NE(play, nullptr);

    MessageListModel* model = window.messageModel();
    // Selects a message by its code by making its row current in the list, which is what the
    // detail pane shows.
    const auto showCode = [&](qint64 code) {
        window.messageList()->setCurrentIndex(model->index(model->rowOfCode(code), 0));
    };
    QString content;
    // A text message gives no ringtone content, and the Play button stays hidden.
    showCode(1);
    EXPECT_FALSE(shownRingtoneContent(window, app, &content)) << "a text message";
    EXPECT_FALSE(play->isVisible());

    showCode(2);
    ASSERT_TRUE(play->isVisible());
    play->click();
    const QList<RingtonePlayerWindow*> players = openPlayers();
    ASSERT_EQ(players.size(), 1);
    EXPECT_EQ(players.first()->content(), kTune);
    // A player opened from the pane is parented to the main window and gets exactly the content
    // shown.
    EXPECT_EQ(players.first()->parentWidget(), &window);
    EXPECT_EQ(rec->log(), QStringList({"open", "C0 46", "volume 1"}));

    // Play again: the open player makes way for a new one.
    QPointer<RingtonePlayerWindow> first = players.first();
    // Clicking again before the first player was ever played closes it with only reset and close,
    // with no note in between, and opens a new one. The output sounds, so no prompt appears.
    play->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    ASSERT_EQ(openPlayers().size(), 1);
    EXPECT_EQ(rec->log().mid(3), QStringList({"reset", "close", "open", "C0 46", "volume 1"}));
    EXPECT_EQ(testenv::prompt().count(), 0);

    // Close every player that is still open, let the deferred deletes run, and clear the shared
    // factory, so nothing carries over to later tests.
    for (RingtonePlayerWindow* p : openPlayers())
        p->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RingtonePlayerWindow::setMidiOutFactory({});
}
