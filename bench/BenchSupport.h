#pragma once
// Pieces the measuring programs share: waiting on the event loop for a
// condition, and a simulated modem on a pseudo-terminal with the link open.
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

#include "base/EngineState.h"
#include "base/SharedFlagBlock.h"
#include "engine/ActivityScheduler.h"
#include "engine/OutboxQueue.h"
#include "engine/OutboxSender.h"
#include "modem/ModemLink.h"
#include "remote/HandIn.h"
#include "support/SimModemLink.h"
#include "support/TestEnv.h"
#include "wiring/EngineWiring.h"

namespace bench {

// The run's folders below a temporary root, removed at the end.
struct RunRoot {
    QTemporaryDir dir{QDir::tempPath() + "/velquarin-bench-XXXXXX"};
    // False when the root cannot be made.
    bool make()
    {
        if (!dir.isValid())
            return false;
        testenv::setRoot(dir.path());
        return true;
    }
};

// Creates the run's own "Outbox" block, named for the process so that a
// running program never meets it. Says on stderr when it cannot.
inline bool createFlag(SharedFlagBlock& flag, const QString& prefix)
{
    if (flag.create(QStringLiteral("%1-%2").arg(prefix).arg(::getpid())) == SharedFlagBlock::Result::Ok)
        return true;
    std::fprintf(stderr, "cannot create the flag block\n");
    return false;
}

// Runs the event loop until done() holds or timeoutMs has passed, looking
// every stepMs; true when done() held.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs, int stepMs = 1)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(stepMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// The tests' simulated modem with new messages already routed as "+CMT: "
// (the routing poll asks once). Says what failed on stderr.
inline bool openSimModem(SimModem& modem, ModemLink& link)
{
    if (!testenv::openSimModem(modem, link))
        return false;
    modem.setSavedProfile(SimModem::Profile{1, {2, 2, 0, 0, 0}, 0});
    return true;
}

// The cycle with the sender and the hand-in, connected to the simulated
// modem, reading the "Outbox" flag from the block another program raises.
struct HandInEngine {
    HandInEngine(Database& db, UserPrompt& prompt, SharedFlagBlock& flag)
        : queue(db, prompt, st), sender(st, db, prompt), handIn(db, queue, flag, prompt), scheduler(st, db, prompt)
    {
        scheduler.setChannel(&link);
        installOutboxSender(scheduler, sender);
        installHandIn(scheduler, handIn);
        scheduler.steps().readOutboxFlag = [&flag] { return flag.readFloat(); };
        st.bModemConnected = true;
        st.bOutboxPaused = false;
    }
    bool open() { return openSimModem(modem, link); }

    SimModem modem;
    EngineState st;
    ModemLink link{st};
    OutboxQueue queue;
    OutboxSender sender;
    HandIn handIn;
    ActivityScheduler scheduler;
};

// A hand-in run: its folders, a prompt that records, a fresh database, the
// "Outbox" block and the engine on the simulated modem.
struct HandInRun {
    RunRoot root;
    ScriptedPrompt prompt;
    std::optional<testenv::FreshDb> fresh;
    SharedFlagBlock flag;
    std::unique_ptr<HandInEngine> engine;

    // 0 when everything is up, otherwise the run's exit code.
    int start(const QString& flagPrefix)
    {
        if (!root.make())
            return 2;
        fresh.emplace();
        if (!createFlag(flag, flagPrefix))
            return 2;
        engine = std::make_unique<HandInEngine>(fresh->db(), prompt, flag);
        return engine->open() ? 0 : 1;
    }
    Database& db() { return fresh->db(); }
};

} // namespace bench
