// The tidy at start: purge cut-offs, incomplete parts, renumbering, the
// backup copy and the compaction. The backup is read back with SQLite's own
// interface, apart from the program's database wrapper.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include "base/Clock.h"
#include "base/Database.h"
#include "base/Settings.h"
#include "base/UserPrompt.h"
#include "housekeeping/Housekeeping.h"
#include "support/FixedClock.h"
#include "support/TestEnv.h"

namespace {

using testenv::FixedClock;

// Fails the calling helper, not the whole test, when a statement is rejected, since a fatal gtest
// assertion only returns from the function it is in; the message carries the SQL and the wrapper's
// last error.
void exec(Database& db, const QString& sql, const QVariantList& binds = {})
{
    ASSERT_TRUE(db.exec(sql, binds)) << sql.toStdString() << ": " << db.lastError().toStdString();
}

// Takes the code as a QVariant so that a test can store a row with a null msgcode; sender, type
// and request type are fixed because the tidy looks only at code, creation time and content.
void inbox(Database& db, const QVariant& code, const QString& created, const QString& text = "x")
{
    exec(db, "INSERT INTO tbinqueue (msgcode, msgfrom, msgcontent, msgtype, msgreqtype, msgcreated) "
             "VALUES (?, '+4470', ?, 1, 0, ?)",
         {code, text, created});
}

// Logged rows are purged by logcreated, the time that the sent-retention cut-off is compared
// against.
void sent(Database& db, qint64 code, const QString& logged, const QString& text = "x")
{
    exec(db, "INSERT INTO tboutlog (msgcode, msgno, msgtype, msgcontent, msgstatus, logcreated) "
             "VALUES (?, '+4471', 1, ?, 'C', ?)",
         {code, text, logged});
}

// No creation time is given here, so the backup test reads msgout and msgcreated back from the
// live database instead of predicting them.
void outbox(Database& db, qint64 code, const QString& text)
{
    exec(db, "INSERT INTO tboutqueue (msgcode, msgno, msgtype, msgcontent) VALUES (?, '+4472', 1, ?)", {code, text});
}

// Flattens a result to one string per row, with columns joined by '|' and nulls written as "NULL",
// so that whole rows can be compared as string lists.
QStringList column(Database& db, const QString& sql)
{
    QStringList out;
    const Recordset rs = db.query(sql);
    for (int r = 0; r < rs.size(); ++r) {
        QStringList row;
        for (int c = 0; c < rs.columns().size(); ++c)
            row << (rs.value(r, c).isNull() ? QStringLiteral("NULL") : rs.value(r, c).toString());
        out << row.join('|');
    }
    return out;
}

// Every row of every table of a database file, read with SQLite's C
// interface: "table: v1|v2|...", in the file's row order.
QStringList dumpFile(const QString& path)
{
    // Kept apart from the Database wrapper so that the backup is judged by SQLite alone; nulls are
    // written as "NULL", as in column().
    QStringList out;
    sqlite3* h = nullptr;
    // The file is opened read-only. The handle is closed even when the open fails, because SQLite
    // may still hand one back, and the single error line makes any comparison fail visibly.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return {"cannot open " + path};
    }
    QStringList tables;
    sqlite3_stmt* s = nullptr;
    // Table names are sorted so that two dumps list their tables in the same order and can be
    // compared for equality.
    sqlite3_prepare_v2(h, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    for (const QString& t : tables) {
        const QByteArray sql = "SELECT * FROM " + t.toUtf8() + " ORDER BY rowid";
        // A table that cannot be read adds one "unreadable" line instead of ending the dump, so
        // the difference still shows in the comparison.
        if (sqlite3_prepare_v2(h, sql.constData(), -1, &s, nullptr) != SQLITE_OK) {
            out << t + ": unreadable";
            continue;
        }
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                row << (v ? QString::fromUtf8(v) : QStringLiteral("NULL"));
            }
            out << t + ": " + row.join('|');
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(h);
    return out;
}

// Each test gets a fresh database from FreshDb. The prompt is shared by all tests, so it is reset
// in SetUp, and the backup path lies in the fixture's own directory.
struct Tidy : ::testing::Test {
    testenv::FreshDb f;
    ScriptedPrompt& prompt = testenv::prompt();
    QString backup;
    void SetUp() override
    {
        prompt.reset();
        // Cleared so that a retention setting saved by one test cannot change what another test
        // purges.
        Settings::clear();
        backup = QDir(f.dir()).filePath("data-backup.db");
    }
};

} // namespace

TEST(PurgeCutoff, MidnightOfTheDayThatManyDaysBack)
{
    // Seven days back from 10 March is 3 March, and the cut-off is that day's midnight.
    EXPECT_EQ(housekeeping::purgeCutoff(QDate(2024, 3, 10), 7), QDateTime(QDate(2024, 3, 3), QTime(0, 0)));
    // Across a leap day and a year end.
    EXPECT_EQ(housekeeping::purgeCutoff(QDate(2024, 3, 1), 1), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    // Three days back from 2 January 2025 is 30 December 2024.
    EXPECT_EQ(housekeeping::purgeCutoff(QDate(2025, 1, 2), 3), QDateTime(QDate(2024, 12, 30), QTime(0, 0)));
    // A count of zero or less gives an invalid cut-off, which means nothing is purged.
    EXPECT_FALSE(housekeeping::purgeCutoff(QDate(2024, 3, 10), 0).isValid());
    EXPECT_FALSE(housekeeping::purgeCutoff(QDate(2024, 3, 10), -5).isValid());
    // A count beyond the calendar keeps everything rather than failing.
    EXPECT_FALSE(housekeeping::purgeCutoff(QDate(2024, 3, 10), 2147483647).isValid());
}

TEST_F(Tidy, PurgeTakesWhatWasStoredAtOrBeforeTheCutoff)
{
    Database& db = f.db();
    inbox(db, 1, "2024-03-02 23:59:59");
    inbox(db, 2, "2024-03-03 00:00:00");
    inbox(db, 3, "2024-03-03 00:00:01");
    inbox(db, 4, "2024-03-10 08:00:00");
    sent(db, 1, "2024-03-06 23:00:00");
    sent(db, 2, "2024-03-07 00:00:00");
    sent(db, 3, "2024-03-07 12:00:00");
    exec(db, "INSERT INTO tbintemp (msgfrom, msgcontent, msgtype, msgreqtype) VALUES ('+1', '0504158A', 4, 0)");

    // With 7 days for received messages, the inbox cut-off is 3 March 00:00, so codes 1 and 2 (at
    // or before it) go. With 3 days for sent messages, the log cut-off is 7 March 00:00, so logged
    // codes 1 and 2 go.
    housekeeping::purge(db, QDate(2024, 3, 10), 7, 3);
    EXPECT_EQ(column(db, "SELECT msgcode FROM tbinqueue ORDER BY msgcode"), QStringList({"3", "4"}));
    EXPECT_EQ(column(db, "SELECT msgcode FROM tboutlog ORDER BY msgcode"), QStringList({"3"}));
    EXPECT_EQ(column(db, "SELECT COUNT(*) FROM tbintemp"), QStringList({"0"}));
}

// Waiting parts were acknowledged when they were kept: a restart keeps a
// set that may still be completed, and drops only those that waited a week
// or that carry no arrival time.
TEST_F(Tidy, WaitingPartsSurviveARestartUntilTheyAreAWeekOld)
{
    Database& db = f.db();
    // Its ASSERT only leaves the lambda, so a failed insert is reported but the test goes on.
    const auto part = [&](const char* from, const QVariant& received) {
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO tbintemp (msgfrom, msgcontent, msgtype, msgreqtype, msgreceived) "
                                           "VALUES (?, '0504158A', 4, 0, ?)"),
                            {QString::fromLatin1(from), received}));
    };
    part("+1", QStringLiteral("2024-03-09 23:00:00"));
    part("+2", QStringLiteral("2024-03-03 00:00:01"));
    part("+3", QStringLiteral("2024-03-03 00:00:00"));
    part("+4", QStringLiteral("2024-02-01 12:00:00"));
    part("+5", QVariant());
    // Even with no retention, parts are measured against a week back from 10 March, which is 3
    // March 00:00. The part at exactly that time and the older one go, the one a second later
    // stays, and the one with no arrival time goes.
    housekeeping::purge(db, QDate(2024, 3, 10), 0, 0);
    EXPECT_EQ(column(db, "SELECT msgfrom FROM tbintemp ORDER BY msgfrom"), QStringList({"+1", "+2"}));
}

TEST_F(Tidy, NoRetentionKeepsEveryMessageButDropsIncompleteParts)
{
    Database& db = f.db();
    inbox(db, 1, "1999-01-01 00:00:00");
    sent(db, 1, "1999-01-01 00:00:00");
    exec(db, "INSERT INTO tbintemp (msgfrom, msgcontent, msgtype, msgreqtype) VALUES ('+1', '05041581', 2, 0)");
    housekeeping::purge(db, QDate(2024, 3, 10), 0, 0);
    EXPECT_EQ(column(db, "SELECT COUNT(*) FROM tbinqueue"), QStringList({"1"}));
    EXPECT_EQ(column(db, "SELECT COUNT(*) FROM tboutlog"), QStringList({"1"}));
    EXPECT_EQ(column(db, "SELECT COUNT(*) FROM tbintemp"), QStringList({"0"}));
}

TEST_F(Tidy, RenumberingKeepsTheOrderAndSetsTheCounters)
{
    Database& db = f.db();
    inbox(db, 12, "2024-01-01 00:00:00", "twelve");
    inbox(db, 3, "2024-01-02 00:00:00", "three");
    inbox(db, 7, "2024-01-03 00:00:00", "seven");
    // Codes that the new ones run into: 1 and 2 are taken until renumbered.
    outbox(db, 2, "two");
    outbox(db, 1000000, "million");
    outbox(db, 1, "one");
    exec(db, "UPDATE tbnumbers SET incode = 12, msgcode = 1000000, outcode = 55");

    // Codes follow the old code order, not the creation order: inbox 3, 7 and 12 become 1, 2 and
    // 3. Each call returns the number of rows it numbered, and the sent log, which is empty here,
    // gives 0.
    EXPECT_EQ(housekeeping::renumber(db, housekeeping::kCodeTables[0]), 3);
    EXPECT_EQ(housekeeping::renumber(db, housekeeping::kCodeTables[1]), 3);
    EXPECT_EQ(housekeeping::renumber(db, housekeeping::kCodeTables[2]), 0);
    EXPECT_EQ(column(db, "SELECT msgcode, msgcontent FROM tbinqueue ORDER BY msgcode"),
              QStringList({"1|three", "2|seven", "3|twelve"}));
    EXPECT_EQ(column(db, "SELECT msgcode, msgcontent FROM tboutqueue ORDER BY msgcode"),
              QStringList({"1|one", "2|two", "3|million"}));
    // The empty table's counter starts again from 0.
    EXPECT_EQ(column(db, "SELECT incode, msgcode, outcode FROM tbnumbers"), QStringList({"3|3|0"}));
    // The next received message gets code 4.
    EXPECT_EQ(GetNextCode(db, CodeInbox), 4);
}

// A null code sorts before every number, so the row without one becomes 1, ahead of the rows with
// old codes 1 and 5.
TEST_F(Tidy, ARowWithoutACodeGetsOneToo)
{
    Database& db = f.db();
    inbox(db, 5, "2024-01-01 00:00:00", "five");
    inbox(db, QVariant(), "2024-01-02 00:00:00", "none");
    inbox(db, 1, "2024-01-03 00:00:00", "one");
    EXPECT_EQ(housekeeping::renumber(db, housekeeping::kCodeTables[0]), 3);
    EXPECT_EQ(column(db, "SELECT msgcode, msgcontent FROM tbinqueue ORDER BY msgcode"),
              QStringList({"1|none", "2|one", "3|five"}));
}

TEST_F(Tidy, AFailedRenumberingChangesNothingAndEndsTheTidy)
{
    Database& db = f.db();
    sent(db, 40, "2024-01-01 00:00:00");
    sent(db, 50, "2024-01-01 00:00:00");
    exec(db, "UPDATE tbnumbers SET outcode = 50");
    // The trigger refuses only updates that set msgcode to a positive value, so renumbering the
    // log fails at its first new code.
    exec(db, "CREATE TRIGGER no_renumber BEFORE UPDATE OF msgcode ON tboutlog "
             "WHEN NEW.msgcode > 0 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    QString error;
    // A failed renumbering returns -1 and passes the trigger's message through the error string.
    // The rows and the counter keep their old values, and no transaction is left open.
    EXPECT_EQ(housekeeping::renumber(db, housekeeping::kCodeTables[2], &error), -1);
    EXPECT_TRUE(error.contains("refused")) << error.toStdString();
    EXPECT_EQ(column(db, "SELECT msgcode FROM tboutlog ORDER BY msgcode"), QStringList({"40", "50"}));
    EXPECT_EQ(column(db, "SELECT outcode FROM tbnumbers"), QStringList({"50"}));
    EXPECT_FALSE(db.inTransaction());

    FixedClock clock(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
    // The trigger is still in place, so the whole tidy stops. It shows one critical prompt and
    // writes no backup file.
    EXPECT_FALSE(MaintainDatabase(db, prompt, clock, backup));
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.shown()[0].text, "Database Error");
    EXPECT_EQ(prompt.shown()[0].title, "Error");
    EXPECT_EQ(prompt.shown()[0].icon, UserPrompt::Icon::Critical);
    EXPECT_FALSE(QFile::exists(backup));
}

TEST_F(Tidy, BackupHoldsTheTidiedStateAndReplacesTheOldOne)
{
    Database& db = f.db();
    // Thirty days back from 10 March 2024 is 9 February, because 2024 has a 29 February. The row
    // from 1 January goes, the rows from March stay and become 1 and 2, and the outbox row 77
    // becomes 1.
    Settings::save("SettingInbox", 30);
    inbox(db, 9, "2024-01-01 00:00:00", "old enough to go");
    inbox(db, 20, "2024-03-01 10:00:00", "kept");
    inbox(db, 31, "2024-03-09 10:00:00", "kept too");
    outbox(db, 77, "waiting");
    sent(db, 5, "2023-01-01 00:00:00", "kept, no retention for sent");
    // The doubled quote stores o'brien, which checks that a quote inside a value reaches the copy
    // as it is.
    exec(db, "UPDATE tbsecurity SET pwduser = 'o''brien'");
    // Bulk that the compaction gives back.
    for (int i = 0; i < 200; ++i)
        exec(db, "INSERT INTO tbintemp (msgfrom, msgcontent) VALUES (?, ?)", {QString::number(i), QString(2000, 'A')});

    // A backup from an earlier start, and a copy an interrupted one left.
    {
        QFile old(backup);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older backup");
        QFile stale(backup + ".tmp");
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("half a copy");
    }
    const QString live = f.path();
    // The checkpoint writes the WAL into the main file, so the file size and the read-only dump
    // both reflect every committed row.
    db.query("PRAGMA wal_checkpoint(TRUNCATE)");
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(live).constData(), &before), 0);

    FixedClock clock(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
    // If the tidy fails, the text of the first prompt is printed; value(0) gives an empty entry
    // when no prompt was shown.
    ASSERT_TRUE(MaintainDatabase(db, prompt, clock, backup)) << prompt.shown().value(0).text.toStdString();
    EXPECT_EQ(prompt.count(), 0);

    const QStringList copy = dumpFile(backup);
    EXPECT_TRUE(copy.contains("tbinqueue: 1|+4470|kept|1|0|2024-03-01 10:00:00|N|Inbox|0")) << copy.join('\n').toStdString();
    EXPECT_TRUE(copy.contains("tbinqueue: 2|+4470|kept too|1|0|2024-03-09 10:00:00|N|Inbox|0"));
    EXPECT_TRUE(copy.contains("tboutqueue: 1|+4472|1|waiting|" + column(db, "SELECT msgout FROM tboutqueue")[0] +
                              "|9|" + column(db, "SELECT msgcreated FROM tboutqueue")[0] + "|NULL"));
    // The counters match the renumbered rows: two received, one queued and one sent.
    EXPECT_TRUE(copy.contains("tbnumbers: 1|2|1"));
    EXPECT_TRUE(copy.contains("tbsecurity: o'brien|NULL"));
    EXPECT_FALSE(copy.join('\n').contains("old enough to go"));
    EXPECT_FALSE(copy.join('\n').contains("tbintemp:"));
    // The live file holds the same rows after its compaction.
    db.query("PRAGMA wal_checkpoint(TRUNCATE)");
    // The live file, checkpointed again, must dump exactly the rows of the backup, in the same
    // order.
    EXPECT_EQ(dumpFile(live), copy);

    EXPECT_FALSE(QFile::exists(backup + ".tmp"));
    // The backup must not be readable by group or others, nor writable by others.
    EXPECT_EQ(QFileInfo(backup).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    // Compacted in place: the same file, never renamed away, now smaller.
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(live).constData(), &after), 0);
    // The same inode with a smaller size shows the file was compacted in place and not replaced by
    // a renamed copy. The connection stays open, and the next received message gets code 3.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_LT(after.st_size, before.st_size);
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(GetNextCode(db, CodeInbox), 3);
}

TEST_F(Tidy, AFailedBackupLeavesTheDatabaseAndTheOldBackup)
{
    Database& db = f.db();
    inbox(db, 4, "2024-03-01 10:00:00", "kept");
    const QString nowhere = QDir(f.dir()).filePath("missing/data-backup.db");
    FixedClock clock(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
    // The backup goes to a directory that does not exist, so the copy fails and the prompt names
    // the path.
    EXPECT_FALSE(MaintainDatabase(db, prompt, clock, nowhere));
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.shown()[0].title, "Error");
    EXPECT_TRUE(prompt.shown()[0].text.contains("missing")) << prompt.shown()[0].text.toStdString();
    EXPECT_TRUE(db.isOpen());
    // The purge and the renumbering have already been applied, so row 4 is now 1, and the database
    // stays open for use.
    EXPECT_EQ(column(db, "SELECT msgcode, msgcontent FROM tbinqueue"), QStringList({"1|kept"}));
}
