/*
 * Plays ringtone content in a dialog through a MIDI output. RingtonePlayerCore keeps the play
 * state and hands back MIDI actions and delays; the window sends the actions and re-arms the
 * single-shot timMidi from each tick's delay. Timer1 starts playback by itself after
 * kStartDelayMs. release() stops both timers, resets and closes the output and drops it, and it
 * runs from closeEvent, done and the destructor; after that every button is disabled and play()
 * returns at once. openPlayer() keeps at most one player named "frmRingtone" open.
 */
#include "media/ui/RingtonePlayer.h"

#include "base/UserPrompt.h"
#include "controls/FormHelpers.h"
#include "media/MidiOut.h"
#include "media/RingtoneTune.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

using media::RingtonePlayerCore;

namespace {

// One function-local factory is shared by every window; setMidiOutFactory() replaces it for
// windows built later without a factory of their own.
RingtonePlayerWindow::MidiOutFactory& sharedFactory()
{
    static RingtonePlayerWindow::MidiOutFactory factory;
    return factory;
}

QPushButton* button(const char* name, const QString& caption, QStyle::StandardPixmap icon, QWidget* parent)
{
    auto* b = new QPushButton(parent->style()->standardIcon(icon), caption, parent);
    b->setObjectName(QLatin1String(name));
    // Without auto-default, a focused button does not become the dialog's default for Enter.
    b->setAutoDefault(false);
    return b;
}

} // namespace

void RingtonePlayerWindow::setMidiOutFactory(MidiOutFactory factory)
{
    sharedFactory() = std::move(factory);
}

RingtonePlayerWindow::RingtonePlayerWindow(const QString& content, MidiOutFactory factory, QWidget* parent)
    : QDialog(parent), content_(content)
{
    setObjectName(QStringLiteral("frmRingtone"));
    setWindowTitle(QStringLiteral("Ring Tone Player"));

    Slider1 = new QSlider(Qt::Horizontal, this);
    Slider1->setObjectName(QStringLiteral("Slider1"));
    Slider1->setAccessibleName(QStringLiteral("Position"));
    // The slider shows the position; it does not move it.
    Slider1->setEnabled(false);
    // Stays 0..0 until the tune's note count is set as the maximum below.
    Slider1->setRange(0, 0);
    Slider1->setTickPosition(QSlider::TicksBelow);
    Slider1->setMinimumWidth(300);

    cmdPlay = button("cmdPlay", QStringLiteral("&Play"), QStyle::SP_MediaPlay, this);
    cmdPause = button("cmdPause", QStringLiteral("P&ause"), QStyle::SP_MediaPause, this);
    cmdStop = button("cmdStop", QStringLiteral("&Stop"), QStyle::SP_MediaStop, this);
    cmdExit = button("cmdExit", QStringLiteral("E&xit"), QStyle::SP_DialogCloseButton, this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Slider1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdPlay);
    buttons->addWidget(cmdPause);
    buttons->addWidget(cmdStop);
    buttons->addStretch(1);
    buttons->addWidget(cmdExit);
    layout->addLayout(buttons);
    setTabOrder(cmdPlay, cmdPause);
    setTabOrder(cmdPause, cmdStop);
    setTabOrder(cmdStop, cmdExit);

    connect(cmdPlay, &QPushButton::clicked, this, &RingtonePlayerWindow::play);
    connect(cmdPause, &QPushButton::clicked, this, &RingtonePlayerWindow::pause);
    connect(cmdStop, &QPushButton::clicked, this, &RingtonePlayerWindow::stop);
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);

    timMidi = new QTimer(this);
    timMidi->setObjectName(QStringLiteral("timMidi"));
    timMidi->setTimerType(Qt::PreciseTimer);
    // Single-shot, because each tick() sets the next interval itself.
    timMidi->setSingleShot(true);
    connect(timMidi, &QTimer::timeout, this, &RingtonePlayerWindow::tick);

    // The output: program 70 at full level on both channels.
    if (!factory)
        factory = sharedFactory();
    // The choice runs: the factory passed in, then the shared one, then openMidiOut(). A factory
    // or openMidiOut() that gives null ends in NullMidiOut, so out_ is set once construction ends.
    out_ = factory ? factory() : media::openMidiOut();
    if (!out_)
        out_ = std::make_unique<media::NullMidiOut>();
    send(RingtonePlayerCore::openingActions());
    out_->setVolume(1.0);

    // The content is parsed here only for the slider's length; play() parses it again.
    Slider1->setMaximum(media::tuneFromContent(content_).notes.size());
    showState();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &RingtonePlayerWindow::play);
    // Every button handler stops Timer1 first, so a press before the delay cancels the automatic
    // start.
    Timer1->start(kStartDelayMs);
}

RingtonePlayerWindow::~RingtonePlayerWindow()
{
    release();
}

QString RingtonePlayerWindow::silentReason() const
{
    return out_ ? out_->silentReason() : QString();
}

void RingtonePlayerWindow::send(const QList<media::MidiAction>& actions)
{
    if (out_)
        media::sendActions(*out_, actions);
}

void RingtonePlayerWindow::showState()
{
    const RingtonePlayerCore::State s = core_.state();
    // After release() out_ is null, which disables Play, Pause and Stop together.
    const bool live = bool(out_);
    cmdPlay->setEnabled(live && s != RingtonePlayerCore::State::Playing);
    cmdPause->setEnabled(live && s == RingtonePlayerCore::State::Playing);
    cmdStop->setEnabled(live && s != RingtonePlayerCore::State::Stopped);
}

void RingtonePlayerWindow::play()
{
    Timer1->stop();
    // Stopping Timer1 first keeps the automatic start from firing after a manual Play.
    if (!out_ || core_.state() == RingtonePlayerCore::State::Playing)
        return;
    // The tune is read again from the window's own copy of the content.
    core_.setTune(media::tuneFromContent(content_));
    Slider1->setMaximum(core_.noteCount());
    const int delay = core_.play();
    // A negative delay schedules nothing and leaves the buttons as they were.
    if (delay < 0)
        return;
    timMidi->start(delay);
    showState();
}

void RingtonePlayerWindow::pause()
{
    Timer1->stop();
    timMidi->stop();
    send(core_.pause());
    showState();
}

void RingtonePlayerWindow::stop()
{
    Timer1->stop();
    timMidi->stop();
    send(core_.stop());
    Slider1->setValue(0);
    showState();
}

void RingtonePlayerWindow::tick()
{
    const RingtonePlayerCore::Tick t = core_.tick();
    send(t.actions);
    // A negative nextMs ends the run; the slider then shows the core's final position.
    if (t.nextMs >= 0)
        timMidi->start(t.nextMs);
    else
        timMidi->stop();
    Slider1->setValue(core_.position());
    showState();
}

void RingtonePlayerWindow::release()
{
    if (Timer1)
        Timer1->stop();
    if (timMidi)
        timMidi->stop();
    if (!out_)
        return;
    // The actions core_.stop() returns are not sent.
    core_.stop(); // the reset below silences the output
    out_->reset();
    out_->close();
    out_.reset();
}

void RingtonePlayerWindow::closeEvent(QCloseEvent* event)
{
    release();
    // Runs after release(), so every button ends disabled.
    showState();
    QDialog::closeEvent(event);
}

void RingtonePlayerWindow::done(int result)
{
    release();
    showState();
    QDialog::done(result);
}

RingtonePlayerWindow* openPlayer(const QString& content, QWidget* parent, UserPrompt& prompt)
{
    QWidget* main = parent;
    // The player is parented to the top-level widget above parent; a null parent leaves main null.
    while (main && main->parentWidget())
        main = main->parentWidget();
    // The open player lets go of its output before the new one takes one.
    UnloadFormByName(QStringLiteral("frmRingtone"));
    auto* player = new RingtonePlayerWindow(content, {}, main);
    // When the form cannot be embedded, the player shows as its own window and is deleted when
    // closed.
    if (!EmbedForm(main, player)) {
        player->setAttribute(Qt::WA_DeleteOnClose);
        player->show();
    }
    const QString silent = player->silentReason();
    // An empty reason means the output plays; any other text is shown with the note that playback
    // is silent.
    if (!silent.isEmpty()) {
        prompt.error(silent + QStringLiteral(".\nThe ring tone plays without sound."));
        // The box hands the keyboard back to the window it was raised over
        // (the send form), which would leave the player hidden behind it.
        player->raise();
        player->activateWindow();
    }
    return player;
}
