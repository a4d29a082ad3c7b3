// The Outbox queue: merge fields, the text rule, the stored row and the
// database failures.
#include <gtest/gtest.h>

#include "sms/Gsm7.h"
#include "base/EngineState.h"
#include "engine/OutboxQueue.h"
#include "base/Database.h"
#include "support/TestEnv.h"

#include <QSignalSpy>
#include <functional>

namespace {

// The members are built in the order they are declared, so the db reference is bound from the
// fresh database before the queue is built on it; the queue shares the prompt from
// testenv::prompt() and this fixture's cycle state.
struct QueueFixture : ::testing::Test {
    testenv::FreshDb fresh;
    Database& db = fresh.db();
    CycleState cycle;
    OutboxQueue queue{db, testenv::prompt(), cycle};
    // A fixed send time lets the stored msgout be compared exactly as "2025-03-04 05:06:07".
    QDateTime when = QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7));

    void SetUp() override
    {
        // Each test reaches the same prompt object through testenv::prompt(), so it is cleared
        // here and prompt counts start at zero.
        testenv::prompt().reset();
        // One known entry: addrf2 is NULL so {f2} merges to nothing, the first name holds a
        // non-ASCII letter that can still be sent, and the last name has a quote to show values
        // are bound.
        ASSERT_TRUE(db.exec("INSERT INTO tbaddrs(addrslt,addrnam1,addrnam2,addrno,addrco,addrf1,addrf2,addrf3) "
                            "VALUES(?,?,?,?,?,?,?,?)",
                            {"Mr", QString::fromUtf8("Jos\u00E9"), "O'Neil", "+447700900123", "Acme", "one",
                             QVariant(), "three"}));
    }

    // Ordering by msgcode makes row indexes follow the order in which codes were drawn.
    Recordset rows() { return db.query("SELECT msgcode,msgno,msgtype,msgcontent,msgout,msgoutpri,msgstatus "
                                       "FROM tboutqueue ORDER BY msgcode"); }
    // Unpacks the stored content back to text, which only makes sense for type 1 rows.
    QString storedText(int row) { return gsm7::textFromPacked(rows().value(row, "msgcontent").toString()); }
};

} // namespace

TEST_F(QueueFixture, MergeFieldsComeFromTheEntryAndAreCaseSensitive)
{
    ASSERT_TRUE(queue.AddToOutbox("+447700900123", 1,
                                  "{sa} {fn} {ln} {mn} {co} {f1}/{f2}/{f3} {SA} {Fn}", when, 9));
    // Each lower-case code takes its field, {mn} being the number itself; the NULL addrf2 leaves
    // the two slashes together, and {SA} and {Fn} stay as typed.
    EXPECT_EQ(storedText(0),
              QString::fromUtf8("Mr Jos\u00E9 O'Neil +447700900123 Acme one//three {SA} {Fn}"));
    // A number not in the address book loses the codes and keeps the rest.
    ASSERT_TRUE(queue.AddToOutbox("+15550001", 1, "Dear {sa} {ln}, hello", when, 9));
    // Both codes become empty, so the two spaces around them remain.
    EXPECT_EQ(storedText(1), "Dear  , hello");
    // An unknown number is not a reason to warn.
    EXPECT_EQ(testenv::prompt().count(), 0);
}

// Whoever queues a row, the sending step is told at once; a row refused
// tells it nothing.
TEST_F(QueueFixture, EveryRowTakenRaisesTheOutbox)
{
    ASSERT_TRUE(db.exec("INSERT INTO tbaddrgrps(grpnam,addrno) VALUES('Team','+447700900123')"));
    // Sent Items row 5 is what the "resend" way queues again.
    ASSERT_TRUE(db.exec("INSERT INTO tboutlog(msgcode,msgno,msgtype,msgcontent) VALUES(5,'+441',1,'C8')"));
    // Each way returns true when it behaved as expected; "refused" inverts its result, so the loop
    // can assert all of them alike. 161 letters is one over the limit.
    const QList<std::pair<const char*, std::function<bool()>>> ways{
        {"box", [&] { return queue.AddToOutbox("+441", 1, "a", when, 9); }},
        {"quiet", [&] { return queue.AddToOutboxQuiet("+441", 3, "0B05", QDateTime(), 9); }},
        {"group", [&] { return queue.AddGroupToOutbox("Team", 1, "a", when, 9) == 1; }},
        {"resend", [&] { return queue.ResendFromLog(5) > 0; }},
        {"refused", [&] { return !queue.AddToOutboxQuiet("+441", 1, QString(161, 'a'), when, 9); }},
    };
    for (const auto& [name, queueRow] : ways) {
        // Both flags are reset before each way; 7 is a value no way sets, so a count still at 7
        // means nothing touched it.
        cycle.bOutboxChanged = false;
        cycle.sngSendCount = 7;
        ASSERT_TRUE(queueRow()) << name;
        const bool refused = std::string(name) == "refused";
        EXPECT_EQ(cycle.bOutboxChanged, !refused) << name;
        // A queued row resets the send count to 1; a refusal leaves it at 7.
        EXPECT_EQ(cycle.sngSendCount, refused ? 7 : 1) << name;
    }
}

TEST_F(QueueFixture, RowHoldsBoundValuesAndSignalsTheList)
{
    QSignalSpy added(&queue, &OutboxQueue::rowAdded);
    // The quote and SQL in the text come back unchanged, which shows the text is bound as a value
    // and not pasted into the statement.
    ASSERT_TRUE(queue.AddToOutbox("+447700900123", 1, "It's {fn}'s; DROP TABLE tboutqueue;--", when, 7));
    // A padded number and a null send time.
    ASSERT_TRUE(queue.AddToOutbox(" 01 ", 1, "x", QDateTime(), 8));
    // Type 3 content is passed as hex and is not packed.
    ASSERT_TRUE(queue.AddToOutbox("+447700900123", 3, "0B0504158200000003010201", when, 9));

    const Recordset rs = rows();
    ASSERT_EQ(rs.size(), 3);
    EXPECT_EQ(rs.value(0, "msgcode").toLongLong(), 1);
    EXPECT_EQ(rs.value(0, "msgno").toString(), "+447700900123");
    EXPECT_EQ(rs.value(0, "msgtype").toInt(), 1);
    EXPECT_EQ(rs.value(0, "msgout").toString(), "2025-03-04 05:06:07");
    EXPECT_EQ(rs.value(0, "msgoutpri").toInt(), 7);
    // New rows have no status until the sender sets one.
    EXPECT_TRUE(rs.value(0, "msgstatus").isNull());
    EXPECT_EQ(gsm7::textFromPacked(rs.value(0, "msgcontent").toString()),
              QString::fromUtf8("It's Jos\u00E9's; DROP TABLE tboutqueue;--"));
    // The packed content is stored so that upper-casing it changes nothing.
    EXPECT_EQ(rs.value(0, "msgcontent").toString(), rs.value(0, "msgcontent").toString().toUpper());
    // The number is stored as given; no send time means now.
    EXPECT_EQ(rs.value(1, "msgno").toString(), " 01 ");
    // Two seconds of slack cover the time between the insert and this check.
    EXPECT_LE(qAbs(dbtime::fromDb(rs.value(1, "msgout")).secsTo(QDateTime::currentDateTime())), 2);
    // Smart content is stored exactly as given.
    EXPECT_EQ(rs.value(2, "msgcontent").toString(), "0B0504158200000003010201");

    // One rowAdded per row, with arguments code, send time, display name, number and type.
    ASSERT_EQ(added.size(), 3);
    EXPECT_EQ(added[0][0].toLongLong(), 1);
    EXPECT_EQ(added[0][1].toDateTime(), when);
    // The display name is the first and last names joined by a space.
    EXPECT_EQ(added[0][2].toString(), QString::fromUtf8("Jos\u00E9 O'Neil"));
    EXPECT_EQ(added[0][3].toString(), "+447700900123");
    EXPECT_EQ(added[0][4].toInt(), 1);
    // With both names empty, the join leaves a lone space.
    EXPECT_EQ(added[1][2].toString(), " ");
    // Other types show a blank for the name even for a known number.
    EXPECT_EQ(added[2][2].toString(), " ");
    EXPECT_EQ(added[2][4].toInt(), 3);
}

TEST_F(QueueFixture, TextsThatCannotBeSentAreRefusedWhereTheyEnter)
{
    QString why;
    // 160 plain letters is exactly 160 septets.
    EXPECT_TRUE(OutboxQueue::canSendText(QString(160, 'a')));
    EXPECT_FALSE(OutboxQueue::canSendText(QString(161, 'a'), &why));
    // The reason gives the septet count.
    EXPECT_TRUE(why.contains("161")) << why.toStdString();
    // Extension characters take two septets each.
    EXPECT_TRUE(OutboxQueue::canSendText(QString(80, QChar(0x20AC))));
    EXPECT_FALSE(OutboxQueue::canSendText(QString(80, QChar(0x20AC)) + "a"));
    // 160 characters ending in '@' would need the pad after it.
    EXPECT_TRUE(OutboxQueue::canSendText(QString(158, 'a') + "@a"));
    // 160 septets ending in '@' is refused by the end rule, not by length.
    EXPECT_FALSE(OutboxQueue::canSendText(QString(159, 'a') + "@", &why));
    EXPECT_TRUE(why.contains("cannot end in")) << why.toStdString();
    // With the carriage return after the '@' the count is 161, so the length reason is given
    // instead.
    EXPECT_FALSE(OutboxQueue::canSendText(QString(159, 'a') + "@\r", &why));
    EXPECT_TRUE(why.contains("161")) << why.toStdString();
    // Blanks at both ends do not count; a blank text is empty.
    EXPECT_TRUE(OutboxQueue::canSendText("  " + QString(160, 'a') + "  "));
    EXPECT_FALSE(OutboxQueue::canSendText("   ", &why));
    EXPECT_EQ(why, "The message is empty.");
    // The check mark is not in the GSM alphabet; the reason quotes the character.
    EXPECT_FALSE(OutboxQueue::canSendText(QString::fromUtf8("ok \u2713"), &why));
    EXPECT_TRUE(why.contains(QString::fromUtf8("\"\u2713\""))) << why.toStdString();

    // The box-showing variant warns and stores nothing.
    EXPECT_FALSE(queue.AddToOutbox("+15550001", 1, QString::fromUtf8("smile \U0001F600"), when, 9));
    ASSERT_EQ(testenv::prompt().count(), 1);
    EXPECT_EQ(testenv::prompt().shown()[0].title, "Warning");
    EXPECT_TRUE(testenv::prompt().shown()[0].text.contains(QString::fromUtf8("\U0001F600")));
    // The quiet one gives the reason and shows nothing.
    EXPECT_FALSE(queue.AddToOutboxQuiet("+15550001", 1, "", when, 9, &why));
    EXPECT_EQ(why, "The message is empty.");
    // A merge field can make a valid text too long.
    EXPECT_FALSE(queue.AddToOutboxQuiet("+447700900123", 1, QString(155, 'a') + "{ln}", when, 9, &why));
    EXPECT_TRUE(queue.AddToOutboxQuiet("+15550001", 1, QString(155, 'a') + "{ln}", when, 9, &why));
    EXPECT_EQ(testenv::prompt().count(), 1);
    EXPECT_EQ(rows().size(), 1);
    // No code was drawn for the refused texts.
    EXPECT_EQ(rows().value(0, "msgcode").toLongLong(), 1);
}

// The sender could only log such a row as failed: every way in refuses it
// and says which number, before a code is drawn.
TEST_F(QueueFixture, NumbersTheModemCannotTakeAreRefusedOnEveryPath)
{
    QString why;
    // Letters with spaces, empty, a bare plus, a quote and 21 digits; each is refused for text and
    // for smart content, and the reason quotes the number.
    for (const char* bad : {"12 34 x", "", "+", "0'1", "123456789012345678901"}) {
        EXPECT_FALSE(queue.AddToOutboxQuiet(bad, 1, "hi", when, 9, &why)) << bad;
        EXPECT_TRUE(why.contains(QString("\"%1\"").arg(bad))) << why.toStdString();
        EXPECT_FALSE(queue.AddToOutboxQuiet(bad, 3, "0B05", when, 9)) << bad;
    }
    EXPECT_EQ(testenv::prompt().count(), 0);
    EXPECT_FALSE(queue.AddToOutbox("12 34 x", 1, "hi", when, 9));
    ASSERT_EQ(testenv::prompt().count(), 1);
    EXPECT_EQ(testenv::prompt().shown()[0].title, "Warning");
    // The box text is exactly the one that testenv::unsendableNumber builds.
    EXPECT_EQ(testenv::prompt().shown()[0].text, testenv::unsendableNumber("12 34 x"));

    testenv::prompt().reset();
    ASSERT_TRUE(db.exec("INSERT INTO tbaddrgrps(grpnam,addrno) VALUES('Team','12 34 x'),('Team','+15550001')"));
    // The bad member is refused with a warning while the good one is still queued, so the count is
    // 1.
    EXPECT_EQ(queue.AddGroupToOutbox("Team", 1, "hi", when, 9), 1);
    ASSERT_EQ(testenv::prompt().count(), 1);
    EXPECT_TRUE(testenv::prompt().shown()[0].text.contains("\"12 34 x\""));

    // A failed row of Sent Items is not queued again.
    ASSERT_TRUE(db.exec("INSERT INTO tboutlog(msgcode,msgno,msgtype,msgcontent,msgstatus) "
                        "VALUES(5,'12 34 x',1,'E8','E')"));
    why.clear();
    // A refused resend returns -1 and gives the reason.
    EXPECT_EQ(queue.ResendFromLog(5, &why), -1);
    EXPECT_TRUE(why.contains("\"12 34 x\"")) << why.toStdString();
    EXPECT_EQ(rows().size(), 1);
    // Only the group's row, with code 1, is in the queue.
    EXPECT_EQ(rows().value(0, "msgcode").toLongLong(), 1);
}

TEST_F(QueueFixture, DatabaseFailuresSayUnableToAddRecord)
{
    // The code counter broken: GetNextCode gives -1.
    ASSERT_TRUE(db.exec("UPDATE tbnumbers SET msgcode=NULL"));
    // With the counter NULL no code can be drawn, so the boxed variant shows a database error.
    EXPECT_FALSE(queue.AddToOutbox("+15550001", 1, "hi", when, 9));
    ASSERT_EQ(testenv::prompt().count(), 1);
    EXPECT_EQ(testenv::prompt().shown()[0].title, "Database Error");
    EXPECT_EQ(testenv::prompt().shown()[0].text, "Unable to add record");
    QString why;
    // The quiet variant puts the same text into why instead of showing a box.
    EXPECT_FALSE(queue.AddToOutboxQuiet("+15550001", 2, "00", when, 9, &why));
    EXPECT_EQ(why, "Unable to add record");

    // The insert fails: the next code is already taken.
    ASSERT_TRUE(db.exec("UPDATE tbnumbers SET msgcode=4"));
    ASSERT_TRUE(db.exec("INSERT INTO tboutqueue(msgcode,msgno) VALUES(5,'x')"));
    EXPECT_FALSE(queue.AddToOutbox("+15550001", 1, "hi", when, 9));
    EXPECT_EQ(testenv::prompt().count(), 2);
    EXPECT_EQ(rows().size(), 1);
    // The retry gets code 6, not 5: the failed attempt's draw is not given back.
    EXPECT_TRUE(queue.AddToOutbox("+15550001", 1, "hi", when, 9));
    EXPECT_EQ(rows().value(1, "msgcode").toLongLong(), 6);
}

TEST_F(QueueFixture, GroupQueuesEveryMemberWithItsOwnFields)
{
    // Two entries have a snowman as first name, which cannot be sent once merged.
    ASSERT_TRUE(db.exec("INSERT INTO tbaddrs(addrnam1,addrno) VALUES('Ann','+15550002'),(?,'+15550003'),(?,'+15550005')",
                        {QString::fromUtf8("\u2603"), QString::fromUtf8("\u2603")}));
    // +15550004 is in the group but not in the address book.
    for (const char* no : {"+447700900123", "+15550002", "+15550003", "+15550004", "+15550005"})
        ASSERT_TRUE(db.exec("INSERT INTO tbaddrgrps(grpnam,addrno) VALUES('Team',?)", {no}));
    // A member of another group, which must not be queued.
    ASSERT_TRUE(db.exec("INSERT INTO tbaddrgrps(grpnam,addrno) VALUES('Other','+15550009')"));

    // The group name matches without case; two members' names cannot be
    // sent, and the same reason is shown once.
    EXPECT_EQ(queue.AddGroupToOutbox("team", 1, "Hi {fn}", when, 9), 3);
    const Recordset rs = rows();
    ASSERT_EQ(rs.size(), 3);
    QStringList texts;
    for (int i = 0; i < rs.size(); ++i)
        texts << rs.value(i, "msgno").toString() + "=" + gsm7::textFromPacked(rs.value(i, "msgcontent").toString());
    texts.sort();
    // The member without an entry gets "Hi" with no trailing blank; the two snowman members are
    // missing.
    EXPECT_EQ(texts, QStringList({"+15550002=Hi Ann", "+15550004=Hi",
                                  QString::fromUtf8("+447700900123=Hi Jos\u00E9")}));
    // Two refusals with the same reason show one box.
    ASSERT_EQ(testenv::prompt().count(), 1);
    EXPECT_EQ(testenv::prompt().shown()[0].title, "Warning");

    testenv::prompt().reset();
    // An unknown group queues nothing and shows nothing.
    EXPECT_EQ(queue.AddGroupToOutbox("Nobody", 1, "Hi", when, 9), 0);
    EXPECT_EQ(testenv::prompt().count(), 0);
    EXPECT_EQ(rows().size(), 3);
}

TEST(OutboxQueueInTransaction, ListsHearOfARowOnlyAfterItsCommit)
{
    testenv::FreshDb f;
    CycleState cycle;
    OutboxQueue queue(f.db(), testenv::prompt(), cycle);
    QSignalSpy added(&queue, &OutboxQueue::rowAdded);
    {
        Transaction t(f.db());
        // This row rolls back with the transaction, so its signal must never come.
        ASSERT_TRUE(queue.AddToOutboxQuiet("+447700900123", 1, "rolled back", QDateTime(), 9));
        // t rolls back
    }
    {
        Transaction t(f.db());
        ASSERT_TRUE(queue.AddToOutboxQuiet("+447700900124", 1, "kept", QDateTime(), 9));
        // Nothing is signalled while the transaction is still open.
        EXPECT_EQ(added.size(), 0);
        ASSERT_TRUE(t.commit());
    }
    // The signal comes later through the event loop, so the test waits for it, up to 20 seconds.
    testenv::waitUntil([&] { return added.size() >= 1; }, 20000);
    // A condition that is never true makes a plain 50 ms wait, giving any stray signal for the
    // rolled-back row time to arrive.
    testenv::waitUntil([] { return false; }, 50);
    ASSERT_EQ(added.size(), 1);
    // Argument 3 is the number, and it is the committed row's.
    EXPECT_EQ(added.at(0).at(3).toString(), "+447700900124");
}
