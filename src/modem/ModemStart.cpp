/*
 * The start-up steps that bring a modem into use: a scan over candidate ports, opening and
 * initialising the configured port, a reset, a quiet reconnection, and the SIM set-up with PIN or
 * PUK entry. Each task derives from ModemStartTask, which sends commands through the AT channel,
 * pauses on a local event loop and shares the bCancelled flag of EngineState. A Run object scoped
 * to each run() clears that flag at start and end, keeping in wasCancelled_ whether Cancel was
 * pressed. ModemStartUp builds one task per step and hands its work to the view, whose Cancel
 * calls the task's cancel(). Results go back through EngineState flags and Settings.
 */
#include "modem/ModemStart.h"

#include "modem/SerialPorts.h"

#include "modem/AtChannel.h"
#include "base/EngineState.h"
#include "base/Settings.h"
#include "base/UserPrompt.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QTimer>
#include <algorithm>

namespace {

// "/dev/ttyUSB10" -> ("/dev/ttyUSB", 10), so ttyS2 sorts before ttyS10.
std::pair<QString, qint64> portSortKey(const QString& path)
{
    // Scans back over trailing digits: for "/dev/ttyS10" i stops at 9, giving ("/dev/ttyS", 10).
    int i = int(path.size());
    while (i > 0 && path.at(i - 1).isDigit())
        --i;
    // With no trailing digits the whole path is the text and -1 the number.
    if (i == path.size())
        return {path, -1};
    return {path.left(i), path.mid(i).toLongLong()};
}

} // namespace

QStringList candidateModemPorts()
{
    QStringList ports;
    // Trims, skips empty entries and skips a path already listed, so a port named in the
    // environment variable keeps its place and is not added again from the system list.
    auto add = [&ports](const QString& raw) {
        const QString path = raw.trimmed();
        if (!path.isEmpty() && !ports.contains(path))
            ports.append(path);
    };
    // An unset variable gives an empty string and no paths; SkipEmptyParts drops the empty piece
    // of "a::b".
    const QString extra = qEnvironmentVariable("VELQUARIN_SCAN_PORTS");
    for (const QString& path : extra.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        add(path);

    QStringList system;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        system.append(info.systemLocation());
    // Comparing the keys orders ttyS2 ("/dev/ttyS", 2) before ttyS10 ("/dev/ttyS", 10), where
    // plain text comparison would put "ttyS10" first.
    std::sort(system.begin(), system.end(), [](const QString& a, const QString& b) {
        return portSortKey(a) < portSortKey(b);
    });
    for (const QString& path : system)
        add(path);
    return ports;
}

// ---------------------------------------------------------------------------

ModemStartTask::ModemStartTask(EngineState& state, AtChannel& channel, ModemPort& port, UserPrompt& prompt,
                               const ModemStartTiming& timing)
    : st_(state), at_(channel), port_(port), prompt_(prompt), timing_(timing)
{
}

void ModemStartTask::cancel()
{
    // The flag goes up before the waits are ended, so a wait that wakes sees it; quitting the
    // pause loop makes pause() recheck the flag and return false.
    st_.bCancelled = true;
    port_.cancelWait();
    if (pauseLoop_)
        pauseLoop_->quit();
}

// During a run the live flag answers; after it, Run's destructor has moved the flag into
// wasCancelled_.
bool ModemStartTask::cancelled() const { return st_.bCancelled || wasCancelled_; }

ModemStartTask::Run::Run(ModemStartTask& task) : task_(task)
{
    // A Cancel left over from an earlier form must not stop this run.
    task_.st_.bCancelled = false;
    task_.wasCancelled_ = false;
}

ModemStartTask::Run::~Run()
{
    // Records whether this run was cancelled, then clears the flag so it does not outlive the run.
    task_.wasCancelled_ = task_.st_.bCancelled;
    task_.st_.bCancelled = false;
}

bool ModemStartTask::pause(int ms)
{
    const QDeadlineTimer deadline(ms);
    // Loops because a timer may fire slightly before the deadline counts as expired; each round
    // waits only the time that remains, never less than zero.
    while (!st_.bCancelled && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(int(qMax<qint64>(deadline.remainingTime(), 0)), &loop, &QEventLoop::quit);
        // Published only while exec() runs, since the loop is local and gone afterwards.
        pauseLoop_ = &loop;
        loop.exec();
        pauseLoop_ = nullptr;
    }
    return !st_.bCancelled;
}

bool ModemStartTask::send(const QString& line, double timeoutSec)
{
    // No command goes out once Cancel is up.
    if (st_.bCancelled)
        return false;
    // Cancel ends the wait "successfully"; here it counts as a stop.
    return at_.sendATCommand(line, timeoutSec) && !st_.bCancelled;
}

// ---------------------------------------------------------------------------

bool ModemDetector::run(const QStringList& ports)
{
    // Lives until run returns, so the flag is cleared on every return path.
    const Run run(*this);
    accepted_.clear();
    bool touchedPort = false;
    QStringList unopened;
    // Stops at the first accepted port or on Cancel.
    for (int i = 0; i < ports.size() && accepted_.isEmpty() && !st_.bCancelled; ++i) {
        const QString& path = ports.at(i);
        if (onPort)
            onPort(i + 1, int(ports.size()), path);
        // Whatever was open is closed now: there is no connected modem until
        // one is accepted and started again.
        port_.closePort();
        // Records that a port may have been left open, so the end can close it.
        touchedPort = true;
        st_.bModemConnected = false;
        if (!port_.openPort(path, Settings::baudRate(), Settings::handshake())) {
            const QString why = port_.openError();
            // The port's own reason when it gives one, else just its path.
            unopened.append(why.isEmpty() ? path : why);
            continue;
        }
        // A probe that fails leaves the port open until the next iteration closes it, or the end
        // does.
        if (!probe(path))
            continue;
        accepted_ = path;
    }
    // Reached also after Cancel; the warning is shown then too.
    if (accepted_.isEmpty()) {
        // Leave nothing open on a device that was not accepted as a modem.
        if (touchedPort) {
            port_.closePort();
            st_.bModemConnected = false;
        }
        // Ports that could not even be opened are named with their reason:
        // a modem behind a missing permission is the usual first-start case.
        prompt_.warning(unopened.isEmpty()
                            ? QStringLiteral("Unable to detect any modem.")
                            : QStringLiteral("Unable to detect any modem.\n\nThese ports could not be opened:\n") +
                                  unopened.join(QLatin1Char('\n')));
        return false;
    }
    // Stored by its stable name when it has one: a USB modem may come back
    // under another number after a reset or a replug.
    Settings::save(QStringLiteral("SettingComPort"), serialports::storedNameFor(accepted_));
    Settings::save(QStringLiteral("SettingHaveModem"), QStringLiteral("1"));
    st_.sHaveModem = QStringLiteral("1");
    st_.bInitModemRequest = true;
    return true;
}

bool ModemDetector::probe(const QString& path)
{
    // Two pauses after opening; either ends the probe when Cancel comes.
    if (!pause(timing_.scanSettleMs) || !pause(timing_.scanSettle2Ms))
        return false;
    // Echo goes off first so the reply to the maker query is not led by the echoed command.
    if (!send(QStringLiteral("ATE0\r"), timing_.scanProbeSec))
        return false;
    if (!send(QStringLiteral("AT+CGMI\r"), timing_.scanProbeSec))
        return false;
    QString maker = at_.modemReply();
    // Line ends are removed so the maker reads as one line inside the question.
    maker.remove(QLatin1Char('\r'));
    maker.remove(QLatin1Char('\n'));
    const QString question =
        QStringLiteral("Detected %1 in %2.\r\nUse this modem?").arg(maker, path);
    // Only a Yes accepts this port; No moves the scan on.
    return prompt_.show(UserPrompt::Icon::Question, QStringLiteral("Modem Detected..."),
                                       question, UserPrompt::Buttons::YesNo) == UserPrompt::Answer::Yes;
}

// ---------------------------------------------------------------------------

bool ModemInitialiser::run()
{
    const Run run(*this);
    st_.bModemInitOK = false;
    const QString path = Settings::comPort();
    const int baud = Settings::baudRate();
    const QString handshake = Settings::handshake();
    // Area and operator codes are copied into the state each time initialisation runs.
    st_.sAreaCode = Settings::areaCode();
    st_.sOpCode = Settings::opCode();

    // Closed first so the port is reopened with the current settings.
    port_.closePort();
    if (!port_.openPort(path, baud, handshake)) {
        const QString why = port_.openError();
        prompt_.error(why.isEmpty() ? QStringLiteral("Unable to Initialise Modem")
                                    : QStringLiteral("Unable to Initialise Modem\n\n") + why);
        return false;
    }
    // No echo, verbose result codes, no automatic answer: asked again each
    // second until the modem answers or the user gives up.
    while (!st_.bCancelled) {
        if (send(QStringLiteral("ATE0V1S0=0\r"), timing_.initCommandSec)) {
            st_.bModemInitOK = true;
            break;
        }
        if (!pause(timing_.initRetryMs))
            break;
    }
    return st_.bModemInitOK;
}

// ---------------------------------------------------------------------------

bool ModemResetter::run()
{
    const Run run(*this);
    st_.bModemInitOK = false;
    // The modem may be the reason for the reset: a port that went away is
    // opened again before anything is said about it.
    if (!at_.isOpen())
        port_.openPort(Settings::comPort(), Settings::baudRate(), Settings::handshake());
    if (!at_.isOpen() || !send(QStringLiteral("AT+CFUN=1,1\r"), timing_.resetCommandSec)) {
        if (!st_.bCancelled)
            prompt_.error(QStringLiteral("Unable to reset modem."));
    } else {
        // The pause result is ignored; a Cancel during it shows in the flag read next.
        pause(timing_.resetRestartMs);
    }
    // Read before Run's destructor clears the flag.
    st_.bModemInitOK = !st_.bCancelled;
    return st_.bModemInitOK;
}

// ---------------------------------------------------------------------------

namespace {

// Asks nobody: a code request only marks that the operator is needed.
class NoPinAsker : public PinAsker {
public:
    std::optional<PinEntry> askPin(const QString&) override
    {
        // Returning nothing makes runPass call cancel() and end with Cancelled; asked tells that
        // case apart from other failures.
        asked = true;
        return std::nullopt;
    }
    bool asked = false;
};

} // namespace

ModemReconnector::Outcome ModemReconnector::run()
{
    const Run run(*this);
    st_.bModemInitOK = false;
    st_.bSIMReady = false;
    // Closed and reopened so each attempt starts from a fresh port.
    port_.closePort();
    if (!port_.openPort(Settings::comPort(), Settings::baudRate(), Settings::handshake()))
        return Outcome::NotYet;
    // One try only; the port is closed so the next attempt opens it anew.
    if (!send(QStringLiteral("ATE0V1S0=0\r"), timing_.initCommandSec)) {
        port_.closePort();
        return Outcome::NotYet;
    }
    st_.bModemInitOK = true;
    NoPinAsker pins;
    // runPass is called directly, so one pass runs with no retry pause; a bCancelled raised by its
    // cancel() is cleared by this task's Run.
    SimSetup setup(st_, at_, port_, prompt_, pins, timing_);
    const SimSetup::Pass pass = setup.runPass();
    if (pass == SimSetup::Pass::Ready)
        return Outcome::Connected;
    // The port is left open here: the modem answered and only the code is missing.
    if (pins.asked)
        return Outcome::NeedsOperator;
    port_.closePort();
    return Outcome::NotYet;
}

// ---------------------------------------------------------------------------

SimSetup::SimSetup(EngineState& state, AtChannel& channel, ModemPort& port, UserPrompt& prompt, PinAsker& pins,
                   const ModemStartTiming& timing)
    : ModemStartTask(state, channel, port, prompt, timing), pins_(pins)
{
}

QString SimSetup::codeKind(const QString& reply)
{
    // "SIM PIN" is tested before "SIM PUK"; a reply with neither, such as READY, gives an empty
    // kind.
    if (reply.contains(QLatin1String("SIM PIN")))
        return QStringLiteral("PIN");
    if (reply.contains(QLatin1String("SIM PUK")))
        return QStringLiteral("PUK");
    return {};
}

bool SimSetup::ensureSetting(const QString& query, const QString& expected, const QString& set,
                             double setTimeoutSec, bool& changed)
{
    // The query always waits 8 s; the match is a substring test on the reply.
    if (!send(query, 8))
        return false;
    if (at_.modemReply().contains(expected))
        return true;
    if (!send(set, setTimeoutSec))
        return false;
    // changed is only ever raised, so several calls can share one flag.
    changed = true;
    return true;
}

SimSetup::Pass SimSetup::runPass()
{
    ++passes_;
    // Separates Cancel from a failed step, since run() retries only Failed.
    auto stopped = [this] { return st_.bCancelled ? Pass::Cancelled : Pass::Failed; };
    if (onStatus)
        onStatus(QStringLiteral("Detecting SIM Card..."));

    // The modem family: one maker does not end "AT+CPIN?" with "+CPIN: ".
    if (send(QStringLiteral("AT+CGMI\r"), 8) && at_.modemReply().contains(QLatin1String("SIEMENS")))
        st_.sngModemMake = 3;
    if (st_.bCancelled)
        return Pass::Cancelled;

    if (!send(QStringLiteral("AT+CPIN?\r"), 8))
        return stopped();
    QString kind = codeKind(at_.modemReply());
    // Repeats until the SIM asks for no code or the user cancels; each wrong code leads to a fresh
    // query.
    while (!kind.isEmpty()) {
        const std::optional<PinEntry> entry = pins_.askPin(kind);
        if (!entry) {
            // Cancel in the code dialog gives up the set-up, as Cancel on
            // the progress form does.
            cancel();
            return Pass::Cancelled;
        }
        // A PUK is sent with the new PIN as a second parameter.
        const QString command = kind == QLatin1String("PUK")
                                    ? QStringLiteral("AT+CPIN=%1,%2\r").arg(entry->code, entry->newPin)
                                    : QStringLiteral("AT+CPIN=%1\r").arg(entry->code);
        // An accepted code ends the loop without asking the SIM again.
        if (send(command, 8))
            break;
        if (st_.bCancelled)
            return Pass::Cancelled;
        prompt_.warning(QStringLiteral("Incorrect %1. Please do not exceed 3 tries.").arg(kind));
        // The SIM may want something else now: after the third wrong PIN it
        // asks for the PUK.
        if (!send(QStringLiteral("AT+CPIN?\r"), 8))
            return stopped();
        kind = codeKind(at_.modemReply());
    }

    if (!send(QStringLiteral("AT+CPBS=\"SM\"\r"), 8))
        return stopped();
    bool changed = false;
    if (!ensureSetting(QStringLiteral("AT+CSMS?\r"), QStringLiteral("+CSMS: 1"),
                       QStringLiteral("AT+CSMS=1\r"), 4, changed))
        return stopped();
    if (!ensureSetting(QStringLiteral("AT+CNMI?\r"), QStringLiteral("+CNMI: 2,2,0"),
                       QStringLiteral("AT+CNMI=2,2,0\r"), 4, changed))
        return stopped();
    if (!ensureSetting(QStringLiteral("AT+CMGF?\r"), QStringLiteral("+CMGF: 0"),
                       QStringLiteral("AT+CMGF=0\r"), 8, changed))
        return stopped();
    // The profile is stored only when one of the three settings had to be changed.
    if (changed && !send(QStringLiteral("AT&W\r"), 8))
        return stopped();
    // Raised only after every step has succeeded.
    st_.bSIMReady = true;
    return Pass::Ready;
}

bool SimSetup::run()
{
    const Run run(*this);
    st_.bSIMReady = false;
    passes_ = 0;
    // Failed passes repeat a pause apart with no limit on their number; Ready and Cancelled end
    // the loop.
    for (;;) {
        const Pass pass = runPass();
        if (pass != Pass::Failed)
            return pass == Pass::Ready;
        if (!pause(timing_.simRetryMs))
            return false;
    }
}

// ---------------------------------------------------------------------------

ModemStartUp::ModemStartUp(EngineState& state, AtChannel& channel, ModemPort& port, UserPrompt& prompt)
    : st_(state), at_(channel), port_(port), prompt_(prompt)
{
}

void ModemStartUp::show(ModemStartView::Step step, int delayMs, ModemStartTask& task, const std::function<void()>& work)
{
    // Without a view the work runs at once and nothing can call cancel().
    if (view)
        view->run(step, delayMs, work, [&task] { task.cancel(); });
    else
        work();
}

std::optional<PinEntry> ModemStartUp::askPin(const QString& kind)
{
    // Without pins the SIM set-up gets nothing and cancels itself.
    return pins ? pins->askPin(kind) : std::nullopt;
}

void ModemStartUp::detectModem()
{
    ModemDetector task(st_, at_, port_, prompt_, timing);
    task.onPort = [this](int position, int count, const QString& path) {
        if (view)
            view->portTried(position, count, path);
    };
    show(ModemStartView::Step::DetectModem, timing.detectStartMs, task,
         [&] { task.run(ports ? ports() : candidateModemPorts()); });
}

void ModemStartUp::resetModem()
{
    ModemResetter task(st_, at_, port_, prompt_, timing);
    show(ModemStartView::Step::ResetModem, timing.resetStartMs, task, [&] { task.run(); });
}

void ModemStartUp::initialiseModem()
{
    ModemInitialiser task(st_, at_, port_, prompt_, timing);
    show(ModemStartView::Step::InitialiseModem, timing.initStartMs, task, [&] { task.run(); });
}

void ModemStartUp::detectSim()
{
    // Passes itself as the PIN asker, so code requests go through askPin to pins.
    SimSetup task(st_, at_, port_, prompt_, *this, timing);
    task.onStatus = onStatus;
    show(ModemStartView::Step::DetectSim, timing.simStartMs, task, [&] { task.run(); });
}

ModemReconnector::Outcome ModemStartUp::reconnect()
{
    ModemReconnector task(st_, at_, port_, prompt_, timing);
    return task.run();
}
