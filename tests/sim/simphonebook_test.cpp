// The SIM phonebook's transfers end to end: the serial link on a
// pseudo-terminal to the simulated modem, whose own command parser checks
// every "AT+CPBW" and keeps the phonebook the tests look at.
#include <gtest/gtest.h>

#include "base/Database.h"
#include "base/EngineState.h"
#include "modem/ModemLink.h"
#include "sim/SimAddressBook.h"
#include "sim/SimListModel.h"
#include "sim/SimPhonebook.h"
#include "support/SimModemLink.h"
#include "support/TestEnv.h"

namespace {

using Kind = SimPhonebook::Outcome::Kind;

struct PhonebookFixture : ::testing::Test {
    EngineState st;
    SimModem modem;
    ModemLink link{st};
    SimListModel list;
    SimPhonebook pb{st, link, list};

    void SetUp() override
    {
        // ASSERT_TRUE in SetUp stops the test before any transfer if the modem cannot be opened
        // over the link.
        ASSERT_TRUE(testenv::openSimModem(modem, link));
        // Each test gets a new engine state, simulated modem and link, with the phonebook reading
        // and writing through the link into the list model. Tests then compare three things: the
        // modem's own phonebook, the list's rows, and the phonebook's map of used locations
        // (isCurrent, nextFreeIndex). The members must stay in this order, since pb is built from
        // references to st, link and list.
        pb.setCancelWait([this] { link.cancel(); });
        // Eight locations. A number may have at most 12 characters and a name at most 6. The read
        // reports these limits into st, and writes cut names to them (e.g. "Christopher Robin"
        // becomes "Christ").
        modem.setPhonebookSize(8);
        modem.setPhonebookLimits(12, 6);
    }
    // Location indices in list row order, so tests see both which entries are shown and in what
    // order.
    QList<int> shown() const
    {
        QList<int> out;
        for (const SimEntry& e : list.entries())
            out << e.index;
        return out;
    }
    // Only the phonebook and acknowledgement commands, in the order the modem received them, so
    // the checks ignore whatever else the link sends.
    QStringList phonebookCommands() const
    {
        QStringList out;
        for (const QString& c : modem.commands())
            if (c.startsWith("AT+CPB") || c.startsWith("AT+CNMA"))
                out << c;
        return out;
    }
    // Cancels the transfer when the modem receives the line (once).
    void cancelAt(const QString& line)
    {
        // Drops an earlier hook so at most one cancel point is armed.
        QObject::disconnect(cancelling_);
        cancelling_ = QObject::connect(&modem, &SimModem::commandReceived, &modem, [this, line](const QString& l) {
            if (l == line) {
                // Disconnecting before pb.cancel() makes the hook fire once, even if the same line
                // arrives again.
                QObject::disconnect(cancelling_);
                pb.cancel();
            }
        });
    }
    QMetaObject::Connection cancelling_;
    // Returns "<empty>" for an unused location, so a test can compare text without dereferencing
    // an absent entry.
    QString textAt(int index) const
    {
        const auto e = modem.phonebookEntry(index);
        return e ? e->text : QStringLiteral("<empty>");
    }
};

} // namespace

// The read asks for the range, then the counts, then reads 1 to 6 and stops: 6 is the last used
// location, so 7 and 8 are never asked for. nextFreeIndex(n) gives the first unused location after
// n: from 0 it is 1, from 1 it skips 2 to give 3, from 4 it skips 5 and 6 to give 7.
TEST_F(PhonebookFixture, ReadStopsAtTheLastUsedLocation)
{
    modem.setPhonebookEntry(2, "+447700900601", "Smith, J");
    modem.setPhonebookEntry(5, "07700900602", "Bob");
    modem.setPhonebookEntry(6, "112", "SOS");
    // A row left from earlier; it is gone after the read, which replaces the list rather than
    // adding to it.
    list.add({7, "stale", "1"});
    const auto o = pb.read();
    EXPECT_EQ(o.kind, Kind::Done) << o.message.toStdString();
    EXPECT_EQ(phonebookCommands(), QStringList({"AT+CPBR=?", "AT+CPBS?", "AT+CPBR=1", "AT+CPBR=2", "AT+CPBR=3",
                                                "AT+CPBR=4", "AT+CPBR=5", "AT+CPBR=6"}));
    EXPECT_EQ(shown(), QList<int>({2, 5, 6}));
    EXPECT_EQ(list.entryAt(0), (SimEntry{2, "Smith, J", "+447700900601"}));
    EXPECT_EQ(st.iSIMMaxNumberLen, 12);
    EXPECT_EQ(st.iSIMMaxNameLen, 6);
    EXPECT_TRUE(pb.isCurrent());
    EXPECT_EQ(pb.total(), 8);
    EXPECT_EQ(pb.nextFreeIndex(0), 1);
    EXPECT_EQ(pb.nextFreeIndex(1), 3);
    EXPECT_EQ(pb.nextFreeIndex(4), 7);
}

TEST_F(PhonebookFixture, EmptyLocationsAnsweredWithCme22AreSkipped)
{
    // CME error 22 is how this modem answers an empty location; the read treats it as empty and
    // goes on.
    modem.setEmptySlotError(22);
    modem.setPhonebookEntry(1, "101", "A");
    modem.setPhonebookEntry(4, "104", "D");
    const auto o = pb.read();
    EXPECT_EQ(o.kind, Kind::Done) << o.message.toStdString();
    EXPECT_EQ(shown(), QList<int>({1, 4}));
    EXPECT_EQ(modem.commandCount("AT+CPBR="), 5);   // =? and 1-4
    EXPECT_TRUE(pb.isCurrent());
}

TEST_F(PhonebookFixture, AnotherErrorEndsTheReadAndLeavesTheMapStale)
{
    modem.setPhonebookEntry(1, "101", "A");
    modem.setPhonebookEntry(3, "103", "C");
    // One CME 100 on location 2 ends the read as Failed. Location 1 stays shown, location 3 is
    // never asked, and the map is marked stale.
    modem.addFault("AT+CPBR=2", 1, SimModem::Fault::cme(100));
    const auto o = pb.read();
    EXPECT_EQ(o.kind, Kind::Failed);
    EXPECT_EQ(o.message, "Error reading SIM Card.");
    EXPECT_EQ(shown(), QList<int>({1}));   // what was read stays shown
    EXPECT_FALSE(pb.isCurrent());
    EXPECT_EQ(modem.commandCount("AT+CPBR=3"), 0);
}

TEST_F(PhonebookFixture, AModemWithoutCountsIsReadOverItsWholeRange)
{
    // Without counts the read cannot know the last used location, so it asks for all 8: nine CPBR
    // commands with the range query.
    modem.setPhonebookCounts(false);
    modem.setPhonebookEntry(8, "108", "H");
    const auto o = pb.read();
    EXPECT_EQ(o.kind, Kind::Done) << o.message.toStdString();
    EXPECT_EQ(shown(), QList<int>({8}));
    EXPECT_EQ(modem.commandCount("AT+CPBR="), 9);
    EXPECT_EQ(pb.nextFreeIndex(7), 9);   // beyond the last: the caller reports a full SIM
}

TEST_F(PhonebookFixture, CancelEndsTheReadAndAPendingIndicationIsAcknowledgedFirst)
{
    for (int i = 1; i <= 6; ++i)
        modem.setPhonebookEntry(i, QString::number(100 + i), "N");
    // A pending indication: AT+CNMA must reach the modem before any phonebook command, so it is
    // the first in the filtered list.
    st.bGotCMT = true;
    // The cancel arrives while location 3 is being read. That entry is not shown, 4 is never
    // asked, and st.bCancelled stays clear.
    cancelAt("AT+CPBR=3");
    const auto o = pb.read();
    EXPECT_EQ(o.kind, Kind::Cancelled);
    EXPECT_FALSE(pb.isCurrent());
    EXPECT_FALSE(st.bCancelled) << "a cancel must not reach the cycle's next command";
    EXPECT_EQ(phonebookCommands().first(), "AT+CNMA");
    EXPECT_EQ(modem.commandCount("AT+CPBR=4"), 0);
    EXPECT_EQ(shown(), QList<int>({1, 2}));
}

TEST_F(PhonebookFixture, ClearErasesEveryLocationAndMakesTheMapCurrent)
{
    modem.setPhonebookEntry(2, "102", "B");
    modem.setPhonebookEntry(8, "108", "H");
    list.add({2, "B", "102"});
    const auto o = pb.clear();
    EXPECT_EQ(o.kind, Kind::Done) << o.message.toStdString();
    // Clear writes every one of the 8 locations, used or not, and empties the list. Afterwards the
    // map is current with every location free.
    EXPECT_EQ(modem.commandCount("AT+CPBW="), 8);
    EXPECT_TRUE(modem.phonebook().isEmpty());
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_TRUE(pb.isCurrent());
    EXPECT_EQ(pb.nextFreeIndex(0), 1);
}

TEST_F(PhonebookFixture, CancelAndFailureDuringTheClear)
{
    for (int i = 1; i <= 8; ++i)
        modem.setPhonebookEntry(i, QString::number(100 + i), "N");
    // Cancel at location 3: it is still erased, since the modem carries out the command it has,
    // but 4 onward are not.
    cancelAt("AT+CPBW=3");
    auto o = pb.clear();
    EXPECT_EQ(o.kind, Kind::Cancelled);
    EXPECT_EQ(o.message, "Clearing not complete.");
    EXPECT_FALSE(pb.isCurrent());
    EXPECT_EQ(modem.commandCount("AT+CPBW=4"), 0);
    // The modem carried out the command in hand; the ones after it never came.
    EXPECT_EQ(modem.phonebook().keys(), QList<int>({4, 5, 6, 7, 8}));

    // The second clear starts again from location 1. The error at 5 leaves 1 to 4 erased and 5 to
    // 8 as they were, and the message names the failed location.
    modem.addFault("AT+CPBW=5", 1, SimModem::Fault::error());
    o = pb.clear();
    EXPECT_EQ(o.kind, Kind::Failed);
    EXPECT_EQ(o.message, "Problem in clearing item no 5.\r\nClearing not complete.");
    EXPECT_EQ(modem.phonebook().keys(), QList<int>({5, 6, 7, 8}));
    EXPECT_FALSE(pb.isCurrent());
}

TEST_F(PhonebookFixture, WriteFillsFreeLocationsWithinTheSimLimits)
{
    modem.setPhonebookEntry(1, "101", "A");
    modem.setPhonebookEntry(3, "103", "C");
    // Before a complete read nothing is known of free locations, so the write is refused without a
    // single CPBW.
    EXPECT_EQ(pb.write({{0, "X", "1"}}).kind, Kind::Refused) << "never without a complete read";
    EXPECT_EQ(modem.commandCount("AT+CPBW"), 0);
    ASSERT_TRUE(pb.read().done());
    // The three entries go to the free locations 2, 4 and 5 in turn. The name is cut to 6
    // characters, double quotes become single ones, and the text from the CR LF on is dropped, so
    // "AT+CFUN=0" never reaches the modem as a command. "ë" becomes "?". The 12-digit number is at
    // the limit and is accepted.
    const auto o = pb.write({{0, "Christopher Robin", "+447700900123"},
                             {0, "Ann \"Q\"\r\nAT+CFUN=0", "*#06#"},
                             {0, QString::fromUtf8("Zoë"), "000000000000"}});
    EXPECT_EQ(o.kind, Kind::Done) << o.message.toStdString();
    // Read back from the modem's own parsing of each command.
    EXPECT_EQ(textAt(2), "Christ");
    EXPECT_EQ(modem.phonebookEntry(2)->number, "+447700900123");
    // A number that starts with "+" is written with type 145.
    EXPECT_EQ(modem.phonebookEntry(2)->type, 145);
    EXPECT_EQ(textAt(4), "Ann 'Q");
    EXPECT_EQ(textAt(5), "Zo?");
    EXPECT_EQ(modem.commandCount("AT+CFUN"), 0);
    // Written entries are appended after the rows from the read, not sorted by location.
    EXPECT_EQ(shown(), QList<int>({1, 3, 2, 4, 5}));
    EXPECT_TRUE(pb.isCurrent());
    // Locations 1 to 5 are now used, so the first free location is 6.
    EXPECT_EQ(pb.nextFreeIndex(0), 6);
}

TEST_F(PhonebookFixture, WriteRefusesWhatTheSimCannotTake)
{
    for (int i = 1; i <= 5; ++i)
        modem.setPhonebookEntry(i, QString::number(100 + i), "N");
    ASSERT_TRUE(pb.read().done());
    // Five entries into three free locations: nothing is written.
    QList<SimEntry> five;
    // Five entries for the free locations 6, 7 and 8: the shortage, 2, is in the message.
    for (int i = 0; i < 5; ++i)
        five.append({0, "E", "5"});
    auto o = pb.write(five);
    EXPECT_EQ(o.kind, Kind::Refused);
    EXPECT_EQ(o.message, "Short of 2 SIM Card Memory Slots.");
    EXPECT_EQ(modem.commandCount("AT+CPBW"), 0);

    // A number with other characters stops the write at that record; one
    // longer than the SIM takes is refused before it is sent.
    o = pb.write({{0, "Ok", "+123"}, {0, "Bad", "0770 090"}});
    // "Ok" goes into 6. "Bad" holds a space and fails as record 2 (records are counted from 1 in
    // the list given), which ends the write.
    EXPECT_EQ(o.kind, Kind::Failed);
    EXPECT_EQ(o.message, "Error writing record 2.\r\nWriting not complete.");
    EXPECT_EQ(textAt(6), "Ok");
    EXPECT_EQ(modem.phonebook().size(), 6);
    // The 13-digit number is over the limit of 12. It is refused as record 1, and the CPBW count
    // stays at the single "Ok" write.
    o = pb.write({{0, "Long", "1234567890123"}});
    EXPECT_EQ(o.message, "Error writing record 1.\r\nWriting not complete.");
    EXPECT_EQ(modem.commandCount("AT+CPBW"), 1);
}

TEST_F(PhonebookFixture, AFailedOrCancelledWriteMakesTheMapStale)
{
    ASSERT_TRUE(pb.read().done());
    // "A" goes to location 1. The CME 24 on location 2 then fails record 2, and only "A" is added
    // to the list.
    modem.addFault("AT+CPBW=2", 1, SimModem::Fault::cme(24));
    auto o = pb.write({{0, "A", "1"}, {0, "B", "2"}, {0, "C", "3"}});
    EXPECT_EQ(o.kind, Kind::Failed);
    EXPECT_EQ(o.message, "Error writing record 2.\r\nWriting not complete.");
    EXPECT_EQ(shown(), QList<int>({1}));
    EXPECT_FALSE(pb.isCurrent());

    ASSERT_TRUE(pb.read().done());
    // The command has the form AT+CPBW=index,"number",,"name", with the type empty for a number
    // without "+". The cancel's message differs in case from the failure's.
    cancelAt("AT+CPBW=2,\"2\",,\"B\"");
    o = pb.write({{0, "B", "2"}, {0, "C", "3"}});
    EXPECT_EQ(o.kind, Kind::Cancelled);
    EXPECT_EQ(o.message, "Writing Not Complete.");
    EXPECT_EQ(modem.commandCount("AT+CPBW=4"), 0);
    EXPECT_FALSE(pb.isCurrent());
    EXPECT_FALSE(st.bCancelled);
}

TEST_F(PhonebookFixture, TheCyclesChangesFollowInListAndMap)
{
    modem.setPhonebookEntry(1, "101", "A");
    ASSERT_TRUE(pb.read().done());
    // noteWritten adds a new location or replaces the row of an existing one. Location 1 keeps its
    // row with the new name, so there are two rows in all.
    pb.noteWritten({2, "B", "102"});
    pb.noteWritten({1, "A2", "201"});
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.entryAt(0).name, "A2");
    EXPECT_EQ(pb.nextFreeIndex(0), 3);
    // Erasing location 1 frees it again, so it becomes the first free location.
    pb.noteErased(1);
    EXPECT_EQ(shown(), QList<int>({2}));
    EXPECT_EQ(pb.nextFreeIndex(0), 1);
    // invalidate marks the map stale; the list is not checked here.
    pb.invalidate();
    EXPECT_FALSE(pb.isCurrent());
}

// ---------------------------------------------------------------------------

TEST(SimAddressBook, ImportIsAllOrNothing)
{
    // Each FreshDb gives this test an empty database.
    testenv::FreshDb f;
    Database& db = f.db();
    ASSERT_TRUE(db.exec("insert into tbgrps (grpnam) values ('Sales')"));
    ASSERT_TRUE(db.exec("insert into tbgrps (grpnam) values ('Admin')"));
    QStringList groups;
    QString error;
    // Names come back sorted, so "Admin" is first although it was inserted second.
    ASSERT_TRUE(simaddress::groupNames(db, &groups, &error));
    EXPECT_EQ(groups, QStringList({"Admin", "Sales"}));

    // A comma and an apostrophe in a name are stored unchanged; the third entry's empty name
    // becomes NULL.
    const QList<SimEntry> three = {{1, "Smith, J", "+4401"}, {2, "O'Hara", "02"}, {3, "", "03"}};
    ASSERT_TRUE(simaddress::importEntries(db, three, "Sales", &error)) << error.toStdString();
    const Recordset rs = db.query("select addrnam1, addrno from tbaddrs order by addrno");
    ASSERT_EQ(rs.size(), 3);
    EXPECT_EQ(rs.value(0, 0).toString(), "Smith, J");
    EXPECT_EQ(rs.value(1, 0).toString(), "O'Hara");
    EXPECT_TRUE(rs.value(2, 0).isNull());   // an empty name is stored as NULL
    EXPECT_EQ(db.query("select count(*) from tbaddrgrps where grpnam = 'Sales'").value(0, 0).toInt(), 3);

    // One number already in the book: nothing of this import is kept.
    EXPECT_FALSE(simaddress::importEntries(db, {{4, "New", "04"}, {5, "Dup", "02"}}, "Admin", &error));
    // Number "02" is already stored, so the import fails and "New" is not kept either: both counts
    // stay at 3.
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(db.query("select count(*) from tbaddrs").value(0, 0).toInt(), 3);
    EXPECT_EQ(db.query("select count(*) from tbaddrgrps").value(0, 0).toInt(), 3);

    // Without a group only the addresses are added.
    ASSERT_TRUE(simaddress::importEntries(db, {{6, "Solo", "06"}}, QString()));
    // A null group name adds addresses only; the error pointer may be left out.
    EXPECT_EQ(db.query("select count(*) from tbaddrgrps").value(0, 0).toInt(), 3);
}

TEST(SimAddressBook, ExportTakesTheNamesFromTheBook)
{
    testenv::FreshDb f;
    Database& db = f.db();
    ASSERT_TRUE(db.exec("insert into tbaddrs (addrnam1, addrnam2, addrno) values ('Ann', NULL, '01')"));
    ASSERT_TRUE(db.exec("insert into tbaddrs (addrnam1, addrnam2, addrno) values ('Bob', 'Lee', '02')"));
    // Each entry whose number is in the book takes the book's names, joined by a space and trimmed
    // ("Ann" with a NULL second name, "Bob Lee"). "09" is not in the book and keeps the shown
    // name.
    const QList<SimEntry> out =
        simaddress::exportEntries(db, {{0, "Ann ", "01"}, {0, "shown", "09"}, {0, "x", "02"}});
    EXPECT_EQ(out, (QList<SimEntry>{{0, "Ann", "01"}, {0, "shown", "09"}, {0, "Bob Lee", "02"}}));
}
