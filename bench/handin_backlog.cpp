// A good row behind a backlog of refused ones: another program hands in
// many rows whose numbers the program refuses (default 10,000) and raises
// the "Outbox" flag; they stay in tbouttemp. Then, one at a time, it hands
// in a good row (no send time: due at once) and raises the flag again. The
// activity cycle runs with the hand-in and the sender wired in as the
// program wires them, against the simulated modem.
//
//   bench_handin_backlog [refused-rows] [good-rows] [text]      (default 10000 5)
//
// With "text" the backlog's numbers are good and their texts cannot be
// sent, which the queue itself finds, inside a transaction per row.
//
// Measured: how long the first walk over the backlog takes, the time from
// each later flag to the good row's "AT+CMGS=", and the gaps between the
// cycle's ticks (it ticks every 100 ms) over the whole run. It passes when
// every good row reaches the modem within 1 s of its flag and no tick came
// more than 500 ms after the one before.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "base/Database.h"
#include "base/SharedFlagBlock.h"
#include "BenchSupport.h"
#include "support/ScriptedPrompt.h"

using bench::waitFor;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int refused = argc > 1 ? qMax(0, atoi(argv[1])) : 10000;
    const int good = argc > 2 ? qMax(1, atoi(argv[2])) : 5;
    const bool byText = argc > 3 && QByteArray(argv[3]) == "text";

    bench::HandInRun run;
    int rc = run.start(QStringLiteral("/VelquarinBenchBacklog"));
    if (rc != 0)
        return rc;
    {
        Database& db = run.db();
        SharedFlagBlock& flag = run.flag;
        bench::HandInEngine& engine = *run.engine;

        QElapsedTimer clock;
        clock.start();
        // Every connected tick reads the flag: that is the cycle's pace.
        qint64 lastTick = -1, longestGap = 0;
        engine.scheduler.steps().readOutboxFlag = [&] {
            const qint64 now = clock.elapsed();
            if (lastTick >= 0)
                longestGap = qMax(longestGap, now - lastTick);
            lastTick = now;
            return flag.readFloat();
        };
        qint64 cmgsAt = -1;
        QObject::connect(&engine.modem, &SimModem::commandReceived, &engine.modem, [&](const QString& line) {
            if (cmgsAt < 0 && line.startsWith(QLatin1String("AT+CMGS=")))
                cmgsAt = clock.elapsed();
        });
        engine.scheduler.start();
        waitFor([] { return false; }, 1500);
        longestGap = 0;

        // The backlog, as the other program writes it: one transaction.
        {
            Transaction t(db);
            for (int i = 0; i < refused; ++i)
                db.exec(QStringLiteral("INSERT INTO tbouttemp (msgno, msgcontent) VALUES (?, ?)"),
                        {byText ? QStringLiteral("+447700900999") : QStringLiteral("bad %1").arg(i),
                         (byText ? QStringLiteral("refused \u4e2d %1") : QStringLiteral("refused %1")).arg(i)});
            if (!t.commit()) {
                std::fprintf(stderr, "cannot hand in the backlog\n");
                return 1;
            }
        }
        const qint64 backlogAt = clock.elapsed();
        flag.writeFloat(1.0f);
        waitFor([&] { return flag.readFloat() == 0.0f; }, 5000);
        waitFor([&] { return !engine.handIn.retryPending(); }, 600000);
        const qint64 firstWalk = clock.elapsed() - backlogAt;
        std::printf("first walk over %d refused rows  %.3f s\n", refused, firstWalk / 1000.0);

        QList<qint64> latencies;
        for (int i = 0; i < good; ++i) {
            if (!db.exec(QStringLiteral("INSERT INTO tbouttemp (msgno, msgcontent) VALUES (?, ?)"),
                         {QStringLiteral("+4477009004%1").arg(i, 2, 10, QLatin1Char('0')),
                          QStringLiteral("behind the backlog %1").arg(i)})) {
                std::fprintf(stderr, "cannot hand in good row %d\n", i);
                rc = 1;
                break;
            }
            cmgsAt = -1;
            const qint64 raisedAt = clock.elapsed();
            flag.writeFloat(1.0f);
            if (!waitFor([&] { return cmgsAt >= 0; }, 120000)) {
                std::fprintf(stderr, "good row %d: no AT+CMGS= within 120 s\n", i);
                rc = 1;
                break;
            }
            latencies << cmgsAt - raisedAt;
            std::printf("good row %d  flag to AT+CMGS= %.3f s\n", i, latencies.last() / 1000.0);
            waitFor([&] { return db.query(QStringLiteral("SELECT msgcode FROM tboutqueue")).isEmpty(); }, 10000);
            waitFor([&] { return !engine.handIn.retryPending(); }, 120000);
        }
        engine.scheduler.stop();

        const qint64 worst = latencies.isEmpty() ? -1 : *std::max_element(latencies.begin(), latencies.end());
        std::printf("longest flag to AT+CMGS=  %.3f s (target at most 1 s): %s\n", worst / 1000.0,
                    worst >= 0 && worst <= 1000 ? "met" : "NOT met");
        std::printf("longest gap between ticks %.3f s (target at most 0.5 s): %s\n", longestGap / 1000.0,
                    longestGap <= 500 ? "met" : "NOT met");
        if (worst < 0 || worst > 1000 || longestGap > 500)
            rc = 1;
    }
    return rc;
}
