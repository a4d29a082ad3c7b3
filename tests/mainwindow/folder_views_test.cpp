// The folder views: the list fillers, and what the window shows per node.
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QToolBar>
#include <QTreeView>
#include <QTest>
#include <gtest/gtest.h>

#include "mainwindow/FolderTree.h"
#include "mainwindow/FolderViews.h"
#include "mainwindow/MessageListModel.h"
#include "mainwindow/CommandTable.h"
#include "mainwindow/FolderNavigator.h"
#include "mainwindow/ListPane.h"
#include "mainwindow/MainWindow.h"
#include "reading/ui/ReadingWiring.h"
#include "mainwindow/ToolbarKeys.h"
#include "base/EngineState.h"
#include "app/AppController.h"
#include "support/ScriptedWindowServices.h"
#include "support/TestEnv.h"
#include "Seed.h"

namespace {

// Collects each row's code in the order the filler returned the rows, so that a whole ordering can
// be compared in one assertion.
QList<qint64> codesOf(const std::vector<MessageRow>& rows)
{
    QList<qint64> out;
    for (const auto& r : rows)
        out.append(r.code);
    return out;
}

// Parses a seed timestamp in the seeds' own "yyyy-MM-dd HH:mm:ss" form into a local QDateTime. Any
// text in another form gives an invalid QDateTime, and that would fail every comparison made with
// it.
QDateTime at(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), "yyyy-MM-dd HH:mm:ss"); }

} // namespace

// Seeds six Inbox-side messages and checks which ones the Inbox filler keeps, in what order, and
// how each row is named, given an icon and made bold.
TEST(Fillers, InboxRowsNamesIconsBoldAndFilters)
{
    testenv::FreshDb f;
    Database& db = f.db();
    seed::address(db, "+441", "Ann", "Lee");
    seed::address(db, "+442", "Bob", "");
    seed::inboxFolder(db, "InboxO'Hara's");
    seed::inbox(db, 10, "+441", "2024-01-02 08:00:00", "N");
    seed::inbox(db, 11, "+449", "2024-01-01 09:30:00", "O", "Inbox", 0, 2);
    seed::inbox(db, 12, "+442", "2024-01-03 07:00:00", "N");
    seed::inbox(db, 13, "+441", "2024-01-01 00:00:00", "N", "Inbox", 3);      // a pending remote request
    seed::inbox(db, 14, "+441", "2024-01-04 00:00:00", "N", "InboxO'Hara's");  // another folder
    seed::inbox(db, 15, "+441", "2024-01-05 00:00:00", "O", "inbox");          // folder keys ignore case

    // Rows come back ordered by receive time: 11 (Jan 1 09:30), 10 (Jan 2), 12 (Jan 3), 15 (Jan
    // 5). Code 13 is left out although it is in "Inbox", 14 sits in the other folder, and 15 is
    // kept through its lower-case folder key. The unread count is 2, for codes 10 and 12, even
    // though 13 is also "N".
    const MessageFill fill = loadInboxRows(db, "Inbox");
    ASSERT_TRUE(fill.ok) << fill.error.toStdString();
    EXPECT_EQ(codesOf(fill.rows), (QList<qint64>{11, 10, 12, 15}));
    EXPECT_EQ(fill.unread, 2);
    // Number +449 has no address entry, so its name is a single space. Its status "O" gives the
    // "mailold" icon and no bold, and its type comes from the seed's last argument, 2.
    const MessageRow& unknown = fill.rows[0];
    EXPECT_EQ(unknown.name, " ");
    EXPECT_EQ(unknown.number, "+449");
    EXPECT_EQ(unknown.type, 2);
    EXPECT_EQ(unknown.iconKey, "mailold");
    EXPECT_FALSE(unknown.bold);
    EXPECT_EQ(unknown.when, at("2024-01-01 09:30:00"));
    // A known address joins first and last name with one space: "Ann" and "Lee" give "Ann Lee".
    // Bob, with an empty last name, gives "Bob " with the trailing space kept.
    EXPECT_EQ(fill.rows[1].name, "Ann Lee");
    EXPECT_EQ(fill.rows[1].iconKey, "mailnew");
    EXPECT_TRUE(fill.rows[1].bold);
    EXPECT_EQ(fill.rows[2].name, "Bob ");

    // A folder name holding apostrophes still selects exactly its own message, code 14, and
    // nothing else.
    const MessageFill other = loadInboxRows(db, "InboxO'Hara's");
    EXPECT_EQ(codesOf(other.rows), (QList<qint64>{14}));
    // Only the Inbox itself counts towards the new-message alert.
    EXPECT_EQ(unreadInboxCount(db), 2);
}

// Checks that Outbox rows follow the schedule time with wait/send icons, and that Sent Items rows
// follow their first time with icons chosen by status.
TEST(Fillers, OutboxAndSentItemsRowsAndOrder)
{
    testenv::FreshDb f;
    Database& db = f.db();
    seed::address(db, "+441", "Ann", "Lee");
    seed::outbox(db, 1, "+441", "2024-02-01 12:00:00", "A");
    seed::outbox(db, 2, "+449", "2024-02-01 11:00:00");
    seed::outbox(db, 3, "+441", "2024-02-01 13:00:00", "F");
    const MessageFill out = loadOutboxRows(db);
    ASSERT_TRUE(out.ok);
    // Outbox order by seed time: code 2 at 11:00, code 1 at 12:00, code 3 at 13:00. Code 1, seeded
    // with status "A", gets "mailsend". Code 2 (default status) and code 3 ("F") both get
    // "mailwait".
    EXPECT_EQ(codesOf(out.rows), (QList<qint64>{2, 1, 3}));
    EXPECT_EQ(out.rows[0].iconKey, "mailwait");
    EXPECT_EQ(out.rows[1].iconKey, "mailsend");
    EXPECT_EQ(out.rows[2].iconKey, "mailwait");
    EXPECT_EQ(out.rows[0].name, " ");
    EXPECT_EQ(out.rows[1].name, "Ann Lee");
    EXPECT_FALSE(out.rows[1].bold);

    // Ordered by the send time, showing the log time.
    seed::sent(db, 7, "+441", "2024-03-01 10:00:00", "2024-03-01 12:00:00", "C");
    seed::sent(db, 8, "+449", "2024-03-01 09:00:00", "2024-03-01 13:00:00", "E");
    seed::sent(db, 9, "+441", "2024-03-01 08:00:00", "2024-03-01 08:00:00", "C", "SentItemsOld");
    const MessageFill sent = loadSentRows(db, "SentItems");
    ASSERT_TRUE(sent.ok);
    // Code 8 (09:00) comes before code 7 (10:00), yet row 0 carries 13:00, its second time. Code 9
    // is in "SentItemsOld" and is left out here. Status "E" maps to "mailfailed" and "C" to
    // "mailold".
    EXPECT_EQ(codesOf(sent.rows), (QList<qint64>{8, 7}));
    EXPECT_EQ(sent.rows[0].iconKey, "mailfailed");
    EXPECT_EQ(sent.rows[1].iconKey, "mailold");
    EXPECT_EQ(sent.rows[0].when, at("2024-03-01 13:00:00"));
    EXPECT_EQ(codesOf(loadSentRows(db, "SentItemsOld").rows), (QList<qint64>{9}));
}

// Dropping the log table makes the Sent filler's query fail. The result must then carry ok false,
// an error text naming the table, and no rows at all.
TEST(Fillers, AFailureIsReportedWithItsDescription)
{
    testenv::FreshDb f;
    seed::exec(f.db(), "drop table tboutlog");
    const MessageFill sent = loadSentRows(f.db(), "SentItems");
    EXPECT_FALSE(sent.ok);
    EXPECT_TRUE(sent.error.contains("tboutlog"));
    EXPECT_TRUE(sent.rows.empty());
}

// headingText puts two spaces in front and the count in brackets after, zero included. viewForNode
// returns false for the root, which has no view, and otherwise sets the out parameter to the
// node's view.
TEST(FolderViews, HeadingAndLayoutTable)
{
    EXPECT_EQ(headingText("Sent Items", 0), "  Sent Items (0)");
    EXPECT_EQ(headingText("O'Hara", 12), "  O'Hara (12)");
    ViewKind v;
    EXPECT_FALSE(viewForNode(NodeKind::Root, &v));
    ASSERT_TRUE(viewForNode(NodeKind::InboxFolder, &v));
    EXPECT_EQ(v, ViewKind::Inbox);
    ASSERT_TRUE(viewForNode(NodeKind::Group, &v));
    EXPECT_EQ(v, ViewKind::Group);
}

namespace {

// Builds a full MainWindow over a seeded database with the following content. The Inbox holds two
// unread messages: one from a known sender, one from an unknown number. InboxBills holds one read
// message, the Outbox one entry, and Sent Items two entries, one of them failed. A group named
// "Inbox" checks that nodes are told apart by kind and not by name.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The prompt recorder comes from the test environment, so it is cleared first and counts
        // only this test's message boxes.
        testenv::prompt().reset();
        Database& db = f.db();
        seed::address(db, "+441", "Ann", "Lee");
        seed::group(db, "Inbox");  // a group named like a fixed node
        seed::inboxFolder(db, "InboxBills");
        seed::sentFolder(db, "SentItemsOld");
        seed::inbox(db, 1, "+441", "2024-01-01 10:00:00", "N");
        seed::inbox(db, 2, "+449", "2024-01-02 10:00:00", "N");
        seed::inbox(db, 3, "+441", "2024-01-03 10:00:00", "O", "InboxBills");
        seed::outbox(db, 20, "+441", "2024-01-05 10:00:00");
        seed::sent(db, 30, "+441", "2024-01-04 10:00:00", "2024-01-04 10:00:05");
        seed::sent(db, 31, "+449", "2024-01-04 11:00:00", "2024-01-04 11:00:05", "E");
        app = std::make_unique<AppController>(db, nullptr, testenv::prompt(), testenv::windows());
        w = std::make_unique<MainWindow>(*app);
        // Reading is wired in before populate, so the first row shown by the opening view already
        // gets marked read.
        installReading(w->navigator(), w->commands(), *app);
        w->populate();
    }

    // Changing the tree's current item is enough to switch the view; no mouse event is sent.
    void click(QTreeWidgetItem* node) { w->navigator().folderTree()->setCurrentItem(node); }

    // isVisibleTo is measured against the window, so it reports which toolbar the current view
    // shows even though this fixture never shows the window.
    QStringList visibleToolbars() const
    {
        QStringList out;
        for (ToolbarId id : allToolbars())
            if (w->toolbar(id)->isVisibleTo(w.get()))
                out << w->toolbar(id)->objectName();
        return out;
    }

    // Reads the message model's horizontal header titles, which change with the view.
    QString columnTitle(int c) const
    {
        return w->lists().messageModel()->headerData(c, Qt::Horizontal).toString();
    }

    testenv::FreshDb f;
    std::unique_ptr<AppController> app;
    std::unique_ptr<MainWindow> w;
};

} // namespace

// Populate must select the Inbox, whose heading counts its two messages; the InboxBills message is
// not included.
TEST_F(WindowFixture, StartsOnTheInboxAndMarksTheFirstRowRead)
{
    FolderTree* tree = w->navigator().folderTree();
    EXPECT_EQ(tree->currentItem(), tree->fixedNode(NodeKind::Inbox));
    EXPECT_EQ(w->findChild<QStackedWidget*>("stkLists")->currentIndex(), int(ListPage::Message));
    EXPECT_EQ(visibleToolbars(), QStringList{"tolInbox"});
    EXPECT_EQ(w->lists().heading(), "  Inbox (2)");
    EXPECT_EQ(columnTitle(0), "Received");
    EXPECT_EQ(columnTitle(1), "From");
    EXPECT_EQ(columnTitle(2), "Number");
    EXPECT_EQ(columnTitle(3), "Type");
    EXPECT_EQ(app->state().sCurrentFolder, "Inbox");

    // The first row is shown, and showing it in the Inbox marks it read.
    EXPECT_EQ(w->findChild<QPlainTextEdit*>("txtMessage")->toPlainText(), "Hello");
    EXPECT_EQ(w->findChild<QLabel*>("lblType")->text(), "Text Message");
    // The read mark reaches the database, not only the model: message 1's status is now "O".
    EXPECT_EQ(f.db().query("select msgstatus from tbinqueue where msgcode=1").value(0, 0).toString(), "O");
    EXPECT_EQ(w->lists().messageModel()->rowAt(0).iconKey, "mailold");
    EXPECT_FALSE(w->lists().messageModel()->rowAt(0).bold);
    EXPECT_TRUE(w->lists().messageModel()->rowAt(1).bold);
    // Two unread at start, less the one just shown, leaves 1, and that remaining message keeps the
    // Inbox node bold.
    EXPECT_EQ(app->state().iNewSMS, 1);
    EXPECT_TRUE(tree->fixedNode(NodeKind::Inbox)->font(0).bold());
}

TEST_F(WindowFixture, EachNodeShowsItsListToolbarHeadingAndColumns)
{
    FolderTree* tree = w->navigator().folderTree();
    struct Case {
        QTreeWidgetItem* node;
        ListPage page;
        QString toolbar;
        QString heading;
        QString date, name;
    };
    // Folder headings drop the key's prefix: "InboxBills" shows as "Bills" and "SentItemsOld" as
    // "Old". The Inbox case comes last, so the loop also checks going back to it after the address
    // views.
    const Case cases[] = {
        {tree->fixedNode(NodeKind::Outbox), ListPage::Message, "tolOutbox", "  Outbox (1)", "Schedule", "To"},
        {tree->fixedNode(NodeKind::SentItems), ListPage::Message, "tolSentitems", "  Sent Items (2)", "Sent", "To"},
        {tree->findNode(NodeKind::SentFolder, "SentItemsOld"), ListPage::Message, "tolSentitems", "  Old (0)", "Sent",
         "To"},
        {tree->findNode(NodeKind::InboxFolder, "InboxBills"), ListPage::Message, "tolInbox", "  Bills (1)",
         "Received", "From"},
        {tree->fixedNode(NodeKind::AddressBook), ListPage::Address, "tolAddress", "  Address Book (0)", {}, {}},
        {tree->findNode(NodeKind::Group, "Inbox"), ListPage::Address, "tolGroup", "  Inbox (0)", {}, {}},
        {tree->fixedNode(NodeKind::Inbox), ListPage::Message, "tolInbox", "  Inbox (2)", "Received", "From"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.node);
        click(c.node);
        SCOPED_TRACE(c.heading.toStdString());
        EXPECT_EQ(w->findChild<QStackedWidget*>("stkLists")->currentIndex(), int(c.page));
        EXPECT_EQ(visibleToolbars(), QStringList{c.toolbar});
        EXPECT_EQ(w->lists().heading(), c.heading);
        if (c.page == ListPage::Message) {
            EXPECT_EQ(columnTitle(0), c.date);
            EXPECT_EQ(columnTitle(1), c.name);
            // The expected row count is read back out of the heading. For "  Sent Items (2)",
            // section('(', 1) gives "2)" and chopped(1) gives "2".
            EXPECT_EQ(w->lists().messageModel()->rowCount(), c.heading.section('(', 1).chopped(1).toInt());
        }
    }
    // The group view names its group; the folder views their folder key.
    click(tree->findNode(NodeKind::Group, "Inbox"));
    // For a group, both the selected node and the node key are the group's name, here the one
    // shared with the fixed Inbox.
    EXPECT_EQ(w->navigator().selectedNode(), "Inbox");
    EXPECT_EQ(w->navigator().nodeKey(), "Inbox");
    click(tree->findNode(NodeKind::SentFolder, "SentItemsOld"));
    EXPECT_EQ(app->state().sCurrentFolder, "SentItemsOld");
    EXPECT_EQ(w->navigator().nodeKey(), "SentItemsOld");
    // An empty folder leaves the preview pane empty and hidden.
    EXPECT_TRUE(w->findChild<QPlainTextEdit*>("txtMessage")->isHidden());
}

// Checks the cell text of the Sent view, then that selecting the root leaves the previous view
// untouched.
TEST_F(WindowFixture, RowsOfTheSentViewAndTheRootChangesNothing)
{
    FolderTree* tree = w->navigator().folderTree();
    click(tree->fixedNode(NodeKind::SentItems));
    MessageListModel* m = w->lists().messageModel();
    ASSERT_EQ(m->rowCount(), 2);
    // The date column shows the logged time, 10:00:05, in day/month/year form.
    EXPECT_EQ(m->data(m->index(0, 0)).toString(), "04/01/2024 10:00:05");
    EXPECT_EQ(m->data(m->index(0, 1)).toString(), "Ann Lee");
    // The unknown number +449 shows the single-space name, and column 3 shows its type as the text
    // "1".
    EXPECT_EQ(m->data(m->index(1, 1)).toString(), " ");
    EXPECT_EQ(m->data(m->index(1, 2)).toString(), "+449");
    EXPECT_EQ(m->data(m->index(1, 3)).toString(), "1");
    EXPECT_EQ(m->rowAt(1).iconKey, "mailfailed");
    // Shown in Sent Items: nothing is marked, whatever the status.
    EXPECT_EQ(w->findChild<QPlainTextEdit*>("txtMessage")->toPlainText(), "Hello");

    // The root has no view, so the heading, the toolbar and the two Sent rows all stay as they
    // were.
    click(tree->fixedNode(NodeKind::Root));
    EXPECT_EQ(w->lists().heading(), "  Sent Items (2)");
    EXPECT_EQ(visibleToolbars(), QStringList{"tolSentitems"});
    EXPECT_EQ(m->rowCount(), 2);
}

// Checks the SIM view's read request and its no-modem warning, and which later views keep or
// cancel that request.
TEST_F(WindowFixture, SimViewAsksForTheSimAndWarnsWithoutAModem)
{
    EngineState& st = app->state();
    // The modem is marked absent, so that opening the SIM view has to raise the warning.
    st.bModemConnected = false;
    w->navigator().jumpToNode(NodeKind::SimCard);
    EXPECT_EQ(w->findChild<QStackedWidget*>("stkLists")->currentIndex(), int(ListPage::Sim));
    EXPECT_EQ(visibleToolbars(), QStringList{"tolSIM"});
    EXPECT_EQ(w->lists().heading(), "  SIM Card (0)");
    // With an empty SIM list, the request flag is set even without a modem, and exactly one
    // warning box appears.
    EXPECT_TRUE(st.bSIMReadRequest);
    ASSERT_EQ(testenv::prompt().count(), 1);
    const auto& box = testenv::prompt().shown()[0];
    EXPECT_EQ(box.icon, UserPrompt::Icon::Warning);
    EXPECT_EQ(box.title, "Warning");
    EXPECT_EQ(box.text, "Unable to detect connection to modem.\nPlease select Reset Modem from the\n"
                        "System menu and try again.");
    EXPECT_EQ(w->lists().messageModel()->rowCount(), 0);

    // A group view keeps the request; the other views cancel it.
    w->navigator().folderTree()->setCurrentItem(w->navigator().folderTree()->findNode(NodeKind::Group, "Inbox"));
    // Selecting the group keeps the flag set. Jumping to the Outbox clears it.
    EXPECT_TRUE(st.bSIMReadRequest);
    w->navigator().jumpToNode(NodeKind::Outbox);
    EXPECT_FALSE(st.bSIMReadRequest);

    // With a modem there is no warning; with entries there is no request.
    testenv::prompt().reset();
    st.bModemConnected = true;
    w->navigator().jumpToNode(NodeKind::SimCard);
    // With the modem marked connected, the empty SIM list sets the request again and no box is
    // shown.
    EXPECT_TRUE(st.bSIMReadRequest);
    EXPECT_EQ(testenv::prompt().count(), 0);
}

// With the Outbox table dropped, the Outbox filler fails as its view opens. The failure comes as
// one critical box titled after that view, and the heading falls back to a count of 0.
TEST_F(WindowFixture, FillerErrorUsesItsOwnTitle)
{
    seed::exec(f.db(), "drop table tboutqueue");
    w->navigator().jumpToNode(NodeKind::Outbox);
    ASSERT_EQ(testenv::prompt().count(), 1);
    EXPECT_EQ(testenv::prompt().shown()[0].title, "Unable to open Outbox");
    EXPECT_EQ(testenv::prompt().shown()[0].icon, UserPrompt::Icon::Critical);
    EXPECT_EQ(w->lists().heading(), "  Outbox (0)");
}

// Checks that the unread count is recounted from the database and does not come from a counter
// kept in memory.
TEST_F(WindowFixture, UnreadCountComesFromTheDatabase)
{
    // Unread messages moved into a folder, or waiting as remote requests,
    // do not keep the Inbox bold.
    seed::inbox(f.db(), 40, "+441", "2024-01-06 10:00:00", "N", "InboxBills");
    seed::inbox(f.db(), 41, "+441", "2024-01-06 10:00:00", "N", "Inbox", 2);
    // 99 is a stale value that the recount must overwrite. Of the unread rows, 40 sits in
    // InboxBills and 41 is a remote request, and message 1 was marked read at start, which leaves
    // only message 2.
    app->state().iNewSMS = 99;
    w->navigator().jumpToNode(NodeKind::Outbox);
    w->navigator().refreshUnreadCount();
    EXPECT_EQ(app->state().iNewSMS, 1);
    seed::exec(f.db(), "update tbinqueue set msgstatus='O' where msgcode=2");
    // markedRead arrives while the Outbox is on screen, and it still recounts from the database.
    // The count drops to 0, so the Inbox node loses its bold.
    w->lists().markedRead(2);
    EXPECT_EQ(app->state().iNewSMS, 0);
    EXPECT_FALSE(w->navigator().folderTree()->fixedNode(NodeKind::Inbox)->font(0).bold());
}

// Checks that row times keep the local wall-clock time and UTC offset on both sides of the spring
// and autumn clock changes.
TEST(Fillers, TimesAroundDaylightSavingChangesMatchTheLocalTime)
{
    // The old TZ value is kept so that it, or its absence, can be restored at the end. tzset makes
    // the C library take up the new zone at once.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/London");
    tzset();
    testenv::FreshDb f;
    // In time order: the hour before the spring change, the first hour
    // after it, a summer noon, and the autumn hour that happens twice.
    const char* const times[] = {"2024-03-31 00:59:59", "2024-03-31 02:00:00", "2024-07-01 12:00:00",
                                 "2024-10-27 00:30:00", "2024-10-27 01:30:00", "2024-10-27 02:00:00"};
    // Codes 1 to 6 follow time order, which is also the Inbox order, so row i must match times[i].
    int code = 0;
    for (const char* t : times)
        seed::inbox(f.db(), ++code, "+441", t);
    const MessageFill fill = loadInboxRows(f.db(), "Inbox");
    ASSERT_EQ(fill.rows.size(), std::size(times));
    // Each row must equal the parsed local time, carry the same UTC offset, and print back to the
    // same text. The offset check catches a row built in UTC or shifted by an hour.
    for (size_t i = 0; i < std::size(times); ++i) {
        const QDateTime local = at(times[i]);
        EXPECT_EQ(fill.rows[i].when, local) << times[i];
        EXPECT_EQ(fill.rows[i].when.offsetFromUtc(), local.offsetFromUtc()) << times[i];
        EXPECT_EQ(fill.rows[i].when.toString("yyyy-MM-dd HH:mm:ss"), QString::fromLatin1(times[i]));
    }
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}
