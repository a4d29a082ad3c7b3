// Hand-in by another program: rows in tbouttemp and the "Outbox" flag,
// imported by the activity cycle exactly once.
#include <QDateTime>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/Database.h"
#include "base/EngineState.h"
#include "base/SharedFlagBlock.h"
#include "engine/ActivityScheduler.h"
#include "engine/OutboxQueue.h"
#include "engine/OutboxSender.h"
#include "engine/Reception.h"
#include "modem/ModemLink.h"
#include "remote/HandIn.h"
#include "remote/QtPrint.h"
#include "sms/Gsm7.h"
#include "support/FixedClock.h"
#include "support/SimModemLink.h"
#include "support/TestEnv.h"
#include "support/Tpdu.h"
#include "wiring/EngineWiring.h"

#include <QEventLoop>
#include <QTimer>

using testenv::waitUntil;

namespace {

// Writes the flag as another program would: shm_open, mmap, store, unmap.
bool writeFlagAsPeer(const QByteArray& name, float value)
{
    const int fd = ::shm_open(name.constData(), O_RDWR, 0);
    if (fd < 0)
        return false;
    void* p = ::mmap(nullptr, 10, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED)
        return false;
    std::memcpy(p, &value, 4); // little-endian host
    ::munmap(p, 10);
    return true;
}

// Nobody answers: show() waits as an unanswered modal box would, running
// the event loop until a long deadline, so an activity tick that opens one
// stops there with the activity timer stopped. notify() returns at once.
class UnansweredPrompt : public ScriptedPrompt {
public:
    static constexpr int kBoxOpenMs = 40000;
    std::function<void()> onBox; // called when any box opens
    Answer show(Icon icon, const QString& title, const QString& text, Buttons buttons) override
    {
        const Answer answer = ScriptedPrompt::show(icon, title, text, buttons);
        if (onBox)
            onBox();
        QEventLoop loop;
        QTimer::singleShot(kBoxOpenMs, &loop, &QEventLoop::quit);
        loop.exec();
        return answer;
    }
    void notify(Icon icon, const QString& title, const QString& text, const QString& kind) override
    {
        ScriptedPrompt::notify(icon, title, text, kind);
        if (onBox)
            onBox();
    }
};

// The cycle as the program runs it, with the sender and the given hand-in
// wired in, on the simulated modem.
struct RunningCycle {
    SimModem modem;
    ModemLink link;
    OutboxSender sender;
    ActivityScheduler scheduler;

    RunningCycle(EngineState& st, Database& db, SharedFlagBlock& flag, HandIn& handIn, UserPrompt& prompt)
        : link{st}, sender{st, db, prompt}, scheduler(st, db, prompt)
    {
        scheduler.setChannel(&link);
        scheduler.steps().readOutboxFlag = [&flag] { return flag.readFloat(); };
        installHandIn(scheduler, handIn);
        installOutboxSender(scheduler, sender);
        st.bModemConnected = true;
        st.bOutboxPaused = false;
    }
    void open() { ASSERT_TRUE(testenv::openSimModem(modem, link)); }
};

class HandInTest : public ::testing::Test {
protected:
    testenv::FreshDb f;
    EngineState st;
    testenv::FixedClock clock;
    OutboxQueue queue{f.db(), testenv::prompt(), st, clock};
    SharedFlagBlock flag;
    // Per process, so that parallel tests and a running program never meet.
    QByteArray flagName = "/VelquarinTestOutbox-" + QByteArray::number(::getpid());
    HandIn handIn{f.db(), queue, flag, testenv::prompt()};

    void SetUp() override
    {
        testenv::prompt().reset();
        ASSERT_EQ(flag.create(QString::fromLatin1(flagName)), SharedFlagBlock::Result::Ok);
    }
    void TearDown() override
    {
        flag.close();
        ::shm_unlink(flagName.constData());
    }
    void handIn_(qint64 code, const QVariant& number, const QVariant& text, const QVariant& out)
    {
        ASSERT_TRUE(f.db().exec("INSERT INTO tbouttemp (msgcode, msgno, msgcontent, msgout) VALUES (?,?,?,?)",
                                {code, number, text, out}));
    }
    int count(const char* table)
    {
        return f.db().query(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).value(0, 0).toInt();
    }
    QStringList queued()
    {
        const Recordset rs = f.db().query("SELECT msgno, msgcontent, msgout, msgoutpri FROM tboutqueue ORDER BY msgno");
        QStringList out;
        for (int i = 0; i < rs.size(); ++i)
            out << QStringLiteral("%1|%2|%3|%4").arg(rs.value(i, 0).toString(), gsm7::textFromPacked(rs.value(i, 1).toString()),
                                                     rs.value(i, 2).toString(), rs.value(i, 3).toString());
        return out;
    }
};

} // namespace

TEST_F(HandInTest, QueuesEachRowOnceAtItsTimeAndLowersTheFlag)
{
    handIn_(1, "+441", "first", "2030-12-31 18:30:00");
    handIn_(2, " 002 ", "second", "31/12/2030 18:31:05");
    handIn_(3, "003", "third", QVariant());
    handIn_(4, "004", "fourth", "2030-12-31T18:32");
    ASSERT_TRUE(flag.writeFloat(1.0f));

    handIn.importOutTemp();
    EXPECT_EQ(flag.readFloat(), 0.0f);
    EXPECT_EQ(count("tbouttemp"), 0);
    const QStringList rows = queued();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], "+441|first|2030-12-31 18:30:00|9");
    EXPECT_EQ(rows[1], "002|second|2030-12-31 18:31:05|9");
    // No send time: the queue's clock, not the system's.
    EXPECT_EQ(rows[2], "003|third|2024-05-06 12:00:00|9");
    EXPECT_EQ(rows[3], "004|fourth|2030-12-31 18:32:00|9");
    EXPECT_TRUE(st.bOutboxChanged);
    EXPECT_EQ(st.sngSendCount, 1);
    EXPECT_EQ(testenv::prompt().count(), 0);

    // Nothing is queued twice.
    handIn.importOutTemp();
    EXPECT_EQ(count("tboutqueue"), 4);
}

TEST_F(HandInTest, RowsThatCannotBeQueuedStayAndAreReportedOnce)
{
    handIn_(1, "111", "good", QVariant());
    handIn_(2, "222", "bad date", "31/02/2030 10:00:00");
    handIn_(3, "333", "\u4e2d\u6587", QVariant());
    handIn_(4, "", "no number", QVariant());
    handIn_(5, "555", "   ", QVariant());
    handIn.importOutTemp();
    EXPECT_EQ(queued().size(), 1);
    EXPECT_EQ(count("tbouttemp"), 4);
    ASSERT_EQ(testenv::prompt().count(), 1);
    const auto& box = testenv::prompt().shown()[0];
    EXPECT_EQ(box.title, "Warning");
    for (const char* row : {"Row 2:", "Row 3:", "Row 4:", "Row 5:"})
        EXPECT_TRUE(box.text.contains(QLatin1String(row))) << row;

    // Every tick after the next signal: still only one report.
    for (int i = 0; i < 5; ++i)
        handIn.importOutTemp();
    EXPECT_EQ(testenv::prompt().count(), 1);

    // Mended by the other program: taken at the next signal.
    ASSERT_TRUE(f.db().exec("UPDATE tbouttemp SET msgout = '28/02/2030 10:00:00' WHERE msgcode = 2"));
    handIn.importOutTemp();
    EXPECT_EQ(queued().size(), 2);
    EXPECT_EQ(count("tbouttemp"), 3);
    EXPECT_EQ(testenv::prompt().count(), 1);

    // A table that cannot be read is told without waiting, in a box of its
    // own; rows refused later join the box of the refused rows.
    ASSERT_TRUE(f.db().exec("ALTER TABLE tbouttemp RENAME TO tbgone"));
    handIn.importOutTemp();
    ASSERT_EQ(testenv::prompt().count(), 2);
    const auto unreadable = testenv::prompt().shown()[1];
    EXPECT_TRUE(unreadable.notice);
    EXPECT_EQ(unreadable.icon, UserPrompt::Icon::Warning);
    EXPECT_TRUE(unreadable.text.startsWith("Unable to read messages handed in by another program.\n"));
    ASSERT_TRUE(f.db().exec("ALTER TABLE tbgone RENAME TO tbouttemp"));
    handIn_(6, "", "no number again", QVariant());
    handIn.importOutTemp();
    ASSERT_EQ(testenv::prompt().count(), 3);
    const auto& later = testenv::prompt().shown()[2];
    EXPECT_TRUE(later.text.contains("Row 6:"));
    EXPECT_TRUE(testenv::prompt().shown()[0].notice);
    EXPECT_FALSE(testenv::prompt().shown()[0].kind.isEmpty());
    EXPECT_EQ(later.kind, testenv::prompt().shown()[0].kind);
    EXPECT_NE(unreadable.kind, later.kind);
}

TEST_F(HandInTest, LargeHandInIsTakenInSlices)
{
    const int total = 2 * HandIn::kRowsPerPass + 20;
    for (int i = 1; i <= total; ++i)
        handIn_(i, "100", i == 3 ? QStringLiteral("bad \u4e2d") : QStringLiteral("n%1").arg(i), QVariant());
    handIn.importOutTemp();
    EXPECT_EQ(count("tboutqueue"), HandIn::kRowsPerPass - 1);
    EXPECT_TRUE(handIn.retryPending());
    ASSERT_TRUE(waitUntil([&] { return !handIn.retryPending(); }));
    EXPECT_EQ(count("tboutqueue"), total - 1);
    // The refused row stays, reported once.
    EXPECT_EQ(f.db().query("SELECT msgcode FROM tbouttemp").value(0, 0).toInt(), 3);
    EXPECT_EQ(testenv::prompt().count(), 1);
}

TEST_F(HandInTest, AFailedDeleteQueuesNothing)
{
    handIn_(1, "111", "one", QVariant());
    handIn_(2, "222", "two", QVariant());
    handIn_(3, "333", "three", QVariant());
    ASSERT_TRUE(f.db().exec("CREATE TRIGGER keep2 BEFORE DELETE ON tbouttemp WHEN old.msgcode = 2 "
                            "BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    handIn.importOutTemp();
    const QStringList rows = queued();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].startsWith("111|one|")) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith("333|three|")) << rows[1].toStdString();
    EXPECT_EQ(count("tbouttemp"), 1);
    ASSERT_TRUE(f.db().exec("DROP TRIGGER keep2"));
    handIn.importOutTemp();
    EXPECT_EQ(count("tboutqueue"), 3);
    EXPECT_EQ(count("tbouttemp"), 0);
}

TEST_F(HandInTest, WaitsWhileATransactionIsOpen)
{
    handIn_(1, "111", "one", QVariant());
    ASSERT_TRUE(flag.writeFloat(1.0f));
    ASSERT_TRUE(f.db().begin());
    handIn.importOutTemp();
    EXPECT_EQ(flag.readFloat(), 0.0f);
    EXPECT_TRUE(handIn.retryPending());
    waitUntil([] { return false; }, 120);
    EXPECT_EQ(count("tboutqueue"), 0);
    // The other part rolls back; the handed-in row must not go with it.
    ASSERT_TRUE(f.db().rollback());
    ASSERT_TRUE(waitUntil([&] { return !handIn.retryPending(); }));
    EXPECT_EQ(count("tboutqueue"), 1);
    EXPECT_EQ(count("tbouttemp"), 0);
}

TEST_F(HandInTest, CycleImportsWhatARunLeftAtStartThenOnlyOnOne)
{
    ActivityScheduler scheduler(st, f.db(), testenv::prompt());
    scheduler.steps().readOutboxFlag = [this] { return flag.readFloat(); };
    installHandIn(scheduler, handIn);
    // A run stopped in the middle of an import: the flag already lowered,
    // rows still in the table. Not connected yet: nothing happens.
    handIn_(7, "777", "left behind", QVariant());
    ASSERT_TRUE(flag.writeFloat(0.0f));
    scheduler.runActivities();
    EXPECT_EQ(count("tboutqueue"), 0);
    // The first connected cycle takes them, whatever the flag holds.
    st.bModemConnected = true;
    scheduler.runActivities();
    EXPECT_EQ(count("tboutqueue"), 1);
    EXPECT_EQ(count("tbouttemp"), 0);

    handIn_(1, "111", "one", QVariant());
    for (float v : {0.0f, 2.0f, 0.5f}) {
        ASSERT_TRUE(flag.writeFloat(v));
        scheduler.runActivities();
        EXPECT_EQ(count("tboutqueue"), 1) << v;
    }
    ASSERT_TRUE(flag.writeFloat(1.0f));
    scheduler.runActivities();
    EXPECT_EQ(count("tboutqueue"), 2);
    EXPECT_EQ(flag.readFloat(), 0.0f);
}

TEST_F(HandInTest, TruncatedBlockNeverCrashes)
{
    handIn_(1, "111", "one", QVariant());
    const int fd = ::shm_open(flagName.constData(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(flag.writeFloat(1.0f));
    ASSERT_EQ(::ftruncate(fd, 0), 0);
    EXPECT_EQ(flag.readFloat(), 0.0f);
    EXPECT_FALSE(flag.writeFloat(1.0f));
    handIn.importOutTemp();
    // Grown again by the other program: usable again.
    ASSERT_EQ(::ftruncate(fd, 10), 0);
    ::close(fd);
    ASSERT_TRUE(writeFlagAsPeer(flagName, 1.0f));
    EXPECT_EQ(flag.readFloat(), 1.0f);
}

// The other program is a child process that uses only the SQLite C API and
// shm_open: it hands in rows in batches and raises the flag after each,
// while this process runs the activity cycle.
TEST_F(HandInTest, SecondProcessHandsInWhileTheCycleRuns)
{
    constexpr int kBatches = 40, kPerBatch = 10;
    ActivityScheduler scheduler(st, f.db(), testenv::prompt());
    scheduler.steps().readOutboxFlag = [this] { return flag.readFloat(); };
    installHandIn(scheduler, handIn);
    st.bModemConnected = true;

    const QByteArray dbPath = f.path().toLocal8Bit();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(dbPath.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            ::_exit(10);
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* ins = nullptr;
        if (sqlite3_prepare_v2(db, "INSERT INTO tbouttemp (msgno, msgcontent, msgout) VALUES (?, ?, ?)", -1, &ins,
                               nullptr) != SQLITE_OK)
            ::_exit(11);
        int n = 0;
        for (int b = 0; b < kBatches; ++b) {
            if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
                ::_exit(12);
            for (int i = 0; i < kPerBatch; ++i, ++n) {
                char text[32];
                std::snprintf(text, sizeof text, "msg %d", n);
                sqlite3_bind_text(ins, 1, "+4477009", -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(ins, 2, text, -1, SQLITE_TRANSIENT);
                if (n % 3 == 0)
                    sqlite3_bind_null(ins, 3);
                else
                    sqlite3_bind_text(ins, 3, n % 3 == 1 ? "2030-01-01 10:00:00" : "01/01/2030 10:00:00", -1,
                                      SQLITE_TRANSIENT);
                if (sqlite3_step(ins) != SQLITE_DONE)
                    ::_exit(13);
                sqlite3_reset(ins);
            }
            if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
                ::_exit(14);
            const int fd = ::shm_open(flagName.constData(), O_RDWR, 0);
            if (fd < 0)
                ::_exit(15);
            void* p = ::mmap(nullptr, 10, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (p == MAP_FAILED)
                ::_exit(16);
            const float one = 1.0f;
            std::memcpy(p, &one, 4);
            ::munmap(p, 10);
            ::close(fd);
            ::usleep(10000);
        }
        sqlite3_finalize(ins);
        sqlite3_close(db);
        ::_exit(0);
    }

    scheduler.start();
    int status = -1;
    const bool exited = waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 30000);
    ASSERT_TRUE(exited);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(waitUntil([&] { return count("tbouttemp") == 0 && flag.readFloat() == 0.0f; }, 5000));
    scheduler.stop();

    EXPECT_EQ(count("tboutqueue"), kBatches * kPerBatch);
    EXPECT_EQ(f.db().query("SELECT COUNT(DISTINCT msgcontent) FROM tboutqueue").value(0, 0).toInt(),
              kBatches * kPerBatch);
    EXPECT_EQ(f.db().query("SELECT COUNT(*) FROM tboutqueue WHERE msgout = '2030-01-01 10:00:00'").value(0, 0).toInt(),
              kBatches * kPerBatch * 2 / 3);
    EXPECT_EQ(testenv::prompt().count(), 0);
}

// Numbers the send page refuses are refused here too: they stay in
// tbouttemp with the once-per-session Warning instead of being queued and
// then logged as failed without a try.
TEST_F(HandInTest, NumbersTheSendPageRefusesStayWithAWarning)
{
    const QStringList bad = {"0123 456789", "+44-7700-900123", "12a45", "+", "1234567890123456789012"};
    for (int i = 0; i < bad.size(); ++i)
        handIn_(i + 1, bad[i], "hello", QVariant());
    handIn_(10, " +447700900123 ", "good", QVariant());
    handIn_(11, "12345678901234567890", "twenty digits", QVariant());
    handIn.importOutTemp();
    EXPECT_EQ(count("tboutqueue"), 2);
    EXPECT_EQ(count("tbouttemp"), bad.size());
    EXPECT_EQ(count("tboutlog"), 0);
    ASSERT_EQ(testenv::prompt().count(), 1);
    const auto& box = testenv::prompt().shown()[0];
    EXPECT_EQ(box.title, "Warning");
    for (int i = 0; i < bad.size(); ++i)
        EXPECT_TRUE(box.text.contains(QStringLiteral("\nRow %1: ").arg(i + 1) + testenv::unsendableNumber(bad[i])))
            << box.text.toStdString();
    handIn.importOutTemp();
    EXPECT_EQ(testenv::prompt().count(), 1);
}

// Another program holds the write lock while five rows wait: the pass
// stops at the first row that meets it instead of waiting on every row,
// no row is blamed for it, and everything is queued once the lock is free.
// A row's own refusal is still reported afterwards.
TEST_F(HandInTest, ALockedDatabaseStopsThePassAndIsNeverARowsWarning)
{
    for (int i = 1; i <= 5; ++i)
        handIn_(i, "+447700900123", QStringLiteral("row %1").arg(i), QVariant());
    handIn_(6, "+447700900123", "bad date", "31/02/2030 10:00:00");
    handIn.setBusyRetryInterval(30);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(f.path().toLocal8Bit().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    f.db().resetBusyWaitStatistics();
    QElapsedTimer clock;
    clock.start();
    handIn.importOutTemp();
    const qint64 passMs = clock.elapsed();
    EXPECT_LT(f.db().longestBusyWaitMs(), 1000);
    // One short wait for the whole pass (it used to be 2 s per row); the
    // bound is loose for a busy machine.
    EXPECT_LT(passMs, 3000);
    EXPECT_TRUE(handIn.retryPending());
    EXPECT_EQ(count("tboutqueue"), 0);
    // Retries keep meeting the lock; still nobody is warned.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(testenv::prompt().count(), 0);
    EXPECT_EQ(count("tbouttemp"), 6);

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(waitUntil([&] { return count("tboutqueue") == 5 && !handIn.retryPending(); }, 10000));
    EXPECT_EQ(count("tbouttemp"), 1);
    ASSERT_EQ(testenv::prompt().count(), 1);
    EXPECT_TRUE(testenv::prompt().shown()[0].text.contains("Row 6:"));
    EXPECT_FALSE(testenv::prompt().shown()[0].text.contains("locked"));
}

// The warning about a row whose number cannot be sent stays unanswered
// while the cycle goes on: the good row handed in with it leaves the modem
// and a message received after the warning opened is acknowledged.
TEST_F(HandInTest, AnUnansweredWarningNeverHoldsTheCycle)
{
    UnansweredPrompt prompt;
    HandIn unattended{f.db(), queue, flag, prompt};
    RunningCycle cycle(st, f.db(), flag, unattended, prompt);
    ASSERT_NO_FATAL_FAILURE(cycle.open());
    SimModem& modem = cycle.modem;
    ActivityScheduler& scheduler = cycle.scheduler;
    Reception reception{f.db(), st, nullptr};
    connectReception(cycle.link, reception);

    handIn_(1, "+44 7700 900123", "bad", QVariant());
    handIn_(2, "+447700900123", "good", QVariant());
    prompt.onBox = [&] { modem.injectCmt(tpdu::deliverText("+447700900555", "meanwhile")); };
    ASSERT_TRUE(flag.writeFloat(1.0f));
    QElapsedTimer clock;
    clock.start();
    scheduler.start();
    const bool done = waitUntil(
        [&] {
            return modem.sentMessages().size() == 1 && modem.deliveries().size() == 1 &&
                   modem.deliveries()[0].ackedMs >= 0;
        },
        UnansweredPrompt::kBoxOpenMs / 2);
    const qint64 tookMs = clock.elapsed();
    scheduler.stop();
    ASSERT_TRUE(done);
    EXPECT_LT(tookMs, UnansweredPrompt::kBoxOpenMs / 2) << "the cycle waited for the box";
    EXPECT_EQ(modem.sentMessages()[0].ud.text, "good");
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_TRUE(prompt.shown()[0].notice);
    EXPECT_EQ(prompt.shown()[0].title, "Warning");
    EXPECT_EQ(prompt.shown()[0].icon, UserPrompt::Icon::Warning);
    EXPECT_TRUE(prompt.shown()[0].text.contains("\nRow 1: " + testenv::unsendableNumber("+44 7700 900123")))
        << prompt.shown()[0].text.toStdString();
}

// Rows refused once are passed over without a transaction until the other
// program changes them: a good row handed in behind many goes in with the
// first slice. A new row under the code of a deleted one is judged and
// reported on its own.
TEST_F(HandInTest, RefusedRowsAreJudgedAgainOnlyWhenChanged)
{
    const int backlog = 3 * HandIn::kRowsPerPass;
    for (int i = 1; i <= backlog; ++i)
        handIn_(i, "+447700900123", QStringLiteral("not GSM \u4e2d %1").arg(i), QVariant());
    handIn.importOutTemp();
    ASSERT_TRUE(waitUntil([&] { return !handIn.retryPending(); }));
    const int boxes = testenv::prompt().count();
    ASSERT_GE(boxes, 1);

    handIn_(backlog + 1, "+447700900123", "good", QVariant());
    handIn.importOutTemp();
    EXPECT_EQ(count("tboutqueue"), 1);
    EXPECT_FALSE(handIn.retryPending());
    EXPECT_EQ(testenv::prompt().count(), boxes);

    ASSERT_TRUE(f.db().exec("DELETE FROM tbouttemp WHERE msgcode = 1"));
    handIn_(1, "bad two", "refused", QVariant());
    handIn.importOutTemp();
    ASSERT_EQ(testenv::prompt().count(), boxes + 1);
    EXPECT_TRUE(testenv::prompt().shown().last().text.contains("Row 1: " + testenv::unsendableNumber("bad two")))
        << testenv::prompt().shown().last().text.toStdString();
    EXPECT_EQ(count("tbouttemp"), backlog);
}

// Another program wrote a due row straight into the Outbox and raised the
// flag over an empty tbouttemp: the idle sender looks at once.
TEST_F(HandInTest, TheFlagWakesTheSenderAlsoWhenTheTableIsEmpty)
{
    RunningCycle cycle(st, f.db(), flag, handIn, testenv::prompt());
    ASSERT_NO_FATAL_FAILURE(cycle.open());
    cycle.scheduler.start();
    // Idle: the sending step has lowered the Outbox and looks again in a day.
    ASSERT_TRUE(waitUntil([&] { return !st.bOutboxChanged && st.dtNextOutboxDue.isValid(); }, 20000));
    CycleState elsewhere;
    OutboxQueue peer{f.db(), testenv::prompt(), elsewhere};
    ASSERT_TRUE(peer.AddToOutboxQuiet("+447700900123", 1, "straight in", QDateTime::currentDateTime(), 9));
    ASSERT_TRUE(flag.writeFloat(1.0f));
    EXPECT_TRUE(waitUntil([&] { return cycle.modem.sentMessages().size() == 1; }, 20000));
    cycle.scheduler.stop();
    EXPECT_EQ(count("tbouttemp"), 0);
}
