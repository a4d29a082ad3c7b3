// The message folders in the main window: drops of list rows on the tree
// for every pair of source and target (refused pairs included), the message
// logs read back byte for byte, deletes that keep failed rows, resends that
// report failures, user folders made, renamed and deleted with their
// messages, and the pop-up menu acting on the node right-clicked.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include "addressbook/ui/AddressBookWiring.h"
#include "addressbook/ui/AddressListModel.h"
#include "app/AppController.h"
#include "base/Database.h"
#include "base/Settings.h"
#include "folders/ui/FolderAddDialog.h"
#include "folders/ui/FolderWiring.h"
#include "mainwindow/DragPayload.h"
#include "mainwindow/FolderTree.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MessageListModel.h"
#include "mainwindow/Seed.h"
#include "base/EngineState.h"
#include "support/ScriptedWindowServices.h"
#include "support/TestEnv.h"

namespace {

// Every box the code under test shows goes to this shared scripted prompt: it records icon, title,
// text and buttons for each one, and answers from what a test queued, so it is reset before each
// test.
ScriptedPrompt& prompt() { return testenv::prompt(); }

// Returns the first column of the first row as an int. A failed query is recorded as a test
// failure but the test goes on with whatever value the empty recordset gives.
int count(Database& db, const QString& sql, const QVariantList& binds = {})
{
    const Recordset rs = db.query(sql, binds);
    EXPECT_TRUE(rs.ok()) << rs.error().toStdString();
    return rs.value(0, 0).toInt();
}

// The table name is spliced into the SQL because a table cannot be a bound value; only the message
// code is bound.
QString folderOf(Database& db, const char* table, qint64 code)
{
    return db.query(QStringLiteral("select msgfolder from %1 where msgcode=?").arg(QLatin1String(table)), {code})
        .value(0, 0)
        .toString();
}

// "Hello" in the GSM alphabet, seven bits a character.
const char* const kHello = "C8329BFD06";

// Each test gets a fresh database and a fully wired main window. Message codes repeat across
// tables on purpose: code 2 is in the Inbox, Sent Items and the Outbox, and code 1 in the Inbox
// and Sent Items. That lets each test check that an action touched only its own table.
class FolderWiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The prompt and the settings are shared by every test in the process, so they are cleared
        // before anything is built on them.
        testenv::prompt().reset();
        Settings::clear();
        // Two numbers go into the book; the SIM drop test relies on +441 already being there.
        seed::address(db, "+441", "Ann", "Lee");
        seed::address(db, "+442", "Bob", "");
        seed::group(db, "Family");
        // This group has the same text as the Address Book node, so a drop that chose its target
        // by text rather than by node kind would be caught.
        seed::group(db, "Address Book");
        // Inbox folders are found by key, which is the node's text with the "Inbox" prefix, so
        // InboxA shows as "A" in the tree and in the heading.
        seed::inboxFolder(db, "InboxA");
        seed::inboxFolder(db, "InboxB");
        seed::inboxFolder(db, "InboxC");
        seed::sentFolder(db, "SentItemsOld");
        // Rows 1 to 3 land in the Inbox itself, which the tests read back as msgfolder "Inbox".
        // Row 3 has status N, so there is one unread message at start.
        seed::inbox(db, 1, "+441", "2024-01-01 10:00:00", "O");
        seed::inbox(db, 2, "+442", "2024-01-02 15:30:05", "O");
        seed::inbox(db, 3, "+443", "2024-01-03 09:00:00", "N");
        // Each Inbox folder holds one message (codes 4, 5 and 6), so deleting a folder can be
        // checked row by row.
        seed::inbox(db, 4, "+444", "2024-01-04 09:00:00", "O", "InboxA");
        seed::inbox(db, 5, "+445", "2024-01-05 09:00:00", "O", "InboxB");
        seed::inbox(db, 6, "+446", "2024-01-06 09:00:00", "O", "InboxC");
        // Sent statuses C and E are written to the exported log as OK and ERR.
        seed::sent(db, 1, "+449", "2024-02-01 08:00:00", "2024-02-01 08:01:00", "C");
        seed::sent(db, 2, "+448", "2024-02-02 08:00:00", "2024-02-02 08:01:00", "E");
        seed::outbox(db, 2, "+447", "2024-03-01 08:00:00");
        // The Outbox counter is past the codes in use.
        seed::exec(db, "update tbnumbers set msgcode = 100");
        // The app controller sits on the seeded database and reaches the operator only through the
        // scripted prompt and scripted window services.
        app = std::make_unique<AppController>(db, nullptr, testenv::prompt(), testenv::windows());
        // The order matters: the address book and the folder actions are installed on the window
        // before populate fills the tree and the lists they hook into.
        w = std::make_unique<MainWindow>(*app);
        installAddressBook(*w, *app);
        ui = installFolderActions(*w, *app, app->outbox());
        w->populate();
        w->show();
        // Drag, drop and context-menu events are placed by item geometry, so the window must
        // really be on screen before any test sends them.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void TearDown() override
    {
        // The window is destroyed before the app controller and the database it uses. Objects it
        // queued with deleteLater are then flushed while the database is still open.
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    FolderTree* tree() const { return w->folderTree(); }
    // The key is the stored folder key, such as "InboxA". Fixed nodes that have no key are looked
    // up by kind alone.
    QTreeWidgetItem* node(NodeKind kind, const QString& key = {}) const { return tree()->findNode(kind, key); }
    // Shows a node's list the way a click does. If the node is already current, setting it again
    // would signal no change, so the click handler is called directly to reload the list.
    void show(NodeKind kind, const QString& key = {})
    {
        QTreeWidgetItem* n = node(kind, key);
        ASSERT_NE(n, nullptr);
        if (tree()->currentItem() == n)
            w->nodeClick();
        else
            tree()->setCurrentItem(n);
    }
    // Message codes in the order the list shows them, which follows the current sort.
    QList<qint64> listed() const { return w->messageModel()->codes(); }
    // Replaces the selection with whole rows picked by message code. A code that is not listed
    // fails the test and stops this helper.
    void selectCodes(const QList<qint64>& codes)
    {
        QItemSelectionModel* sel = w->messageList()->selectionModel();
        sel->clearSelection();
        for (qint64 c : codes) {
            const int r = w->messageModel()->rowOfCode(c);
            ASSERT_GE(r, 0) << c;
            sel->select(w->messageModel()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // Selects by the number in column 1, walking the model in row order. The selection therefore
    // follows list order, whatever order the numbers are given in.
    void selectAddresses(const QStringList& numbers)
    {
        QAbstractItemModel* m = w->addressList()->model();
        QItemSelectionModel* sel = w->addressList()->selectionModel();
        sel->clearSelection();
        for (int r = 0; r < m->rowCount(); ++r)
            if (numbers.contains(m->index(r, 1).data().toString()))
                sel->select(m->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Drags the payload over the node and drops it there, as the window
    // system would; true when the node took the drag.
    bool dropOn(QTreeWidgetItem* target, const DragItems& items)
    {
        // The events only borrow the mime data, so it is owned here and outlives all three events.
        std::unique_ptr<QMimeData> data(dragpayload::encode(items));
        // The item is scrolled into view first, so the centre of its rect lands on it and not on
        // some other row.
        tree()->scrollToItem(target);
        const QPoint at = tree()->visualItemRect(target).center();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        // Acceptance is decided on the move event, as during a real drag. The tree highlights the
        // drop target only while it accepts.
        QDragEnterEvent enter(at, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree()->viewport(), &enter);
        QDragMoveEvent move(at, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree()->viewport(), &move);
        const bool accepted = move.isAccepted();
        EXPECT_EQ(tree()->dropTarget(), accepted ? target : nullptr);
        // The drop is sent even after a refusal, so the tree is also checked to refuse it. Either
        // way, no highlight is left behind.
        QDropEvent drop(QPointF(at), actions, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree()->viewport(), &drop);
        EXPECT_EQ(drop.isAccepted(), accepted);
        EXPECT_EQ(tree()->dropTarget(), nullptr);
        return accepted;
    }

    // Right-clicks the node and picks the menu entry of that name.
    bool rightClickAndPick(QTreeWidgetItem* target, const QString& entry)
    {
        // The menu runs its own event loop inside sendEvent, so the timer started before the event
        // fires from within that loop. Everything captured by reference stays alive until the menu
        // has closed.
        tree()->scrollToItem(target);
        const QPoint at = tree()->visualItemRect(target).center();
        bool picked = false;
        QStringList seen;
        auto* poll = new QTimer;
        poll->setInterval(10);
        // The timer is the connection's context, so deleting it also drops this handler.
        QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // A person picks once the menu is up: its window has taken the
            // focus. Picked earlier, the menu's late activation would land
            // after the entry's work and close the editor it opened.
            if (!menu || !menu->windowHandle() || QGuiApplication::focusWindow() != menu->windowHandle())
                return;
            poll->stop();
            QAction* chosen = nullptr;
            for (QAction* a : menu->actions()) {
                // All entry names are gathered so a missing entry can be reported with the entries
                // the menu did have.
                seen << a->objectName();
                if (a->objectName() == entry)
                    chosen = a;
            }
            // The menu is closed before the chosen entry runs, so the entry's work happens with no
            // popup left active.
            menu->close();
            if (chosen) {
                picked = true;
                chosen->trigger();
            }
        });
        poll->start();
        // The event's position is local to the viewport, with the matching global position, as a
        // mouse right-click would deliver it.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree()->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(tree()->viewport(), &event);
        // Deleting the timer also stops it when no menu ever took focus, which leaves picked
        // false.
        delete poll;
        if (!picked)
            ADD_FAILURE() << "menu entries: " << seen.join(',').toStdString();
        return picked;
    }

    testenv::FreshDb f;
    Database& db = f.db();
    std::unique_ptr<AppController> app;
    std::unique_ptr<MainWindow> w;
    FolderActionsUi* ui = nullptr;
};

// A drag of message-list rows. The table names where the codes live; an empty or foreign table is
// how the tests build refused pairs.
DragItems messages(const char* table, const QStringList& codes) { return {"lsvMessage", table, codes}; }

} // namespace

// ------------------------------------------------------------------ drops

TEST_F(FolderWiringTest, InboxRowsMoveOnlyOntoInboxFoldersAndLeaveTheList)
{
    // "Inbox" is the top Inbox node's own key; the folders under it carry the prefixed keys.
    show(NodeKind::Inbox, "Inbox");
    ASSERT_EQ(listed(), (QList<qint64>{1, 2, 3}));
    // Only row 3 is unread; showing the list marks the first row read, and that row is already
    // read.
    EXPECT_EQ(app->state().iNewSMS, 1);

    // Both rows move in one drop, including the unread row 3.
    EXPECT_TRUE(dropOn(node(NodeKind::InboxFolder, "InboxA"), messages("tbinqueue", {"1", "3"})));
    EXPECT_EQ(folderOf(db, "tbinqueue", 1), "InboxA");
    EXPECT_EQ(folderOf(db, "tbinqueue", 3), "InboxA");
    EXPECT_EQ(listed(), (QList<qint64>{2}));
    // The heading is two spaces, the node's text and the number of listed rows.
    EXPECT_EQ(w->heading(), "  Inbox (1)");
    // The unread message left the Inbox itself.
    EXPECT_EQ(app->state().iNewSMS, 0);
    // The Inbox node is bold only while the Inbox holds unread messages.
    EXPECT_FALSE(tree()->fixedNode(NodeKind::Inbox)->font(0).bold());

    // Sent Items and Outbox rows share codes with Inbox rows; dropped on an
    // Inbox folder they move nothing.
    EXPECT_FALSE(dropOn(node(NodeKind::InboxFolder, "InboxB"), messages("tboutlog", {"2"})));
    EXPECT_FALSE(dropOn(node(NodeKind::Inbox), messages("tboutqueue", {"2"})));
    EXPECT_FALSE(dropOn(node(NodeKind::InboxFolder, "InboxB"), messages("", {"2"})));
    // Nothing moved in any of the refused drops above.
    EXPECT_EQ(folderOf(db, "tbinqueue", 2), "Inbox");
    EXPECT_EQ(folderOf(db, "tboutlog", 2), "SentItems");
    EXPECT_EQ(listed(), (QList<qint64>{2}));
    // Inbox rows go nowhere else.
    EXPECT_FALSE(dropOn(node(NodeKind::SentFolder, "SentItemsOld"), messages("tbinqueue", {"2"})));
    EXPECT_FALSE(dropOn(node(NodeKind::Outbox), messages("tbinqueue", {"2"})));
    EXPECT_FALSE(dropOn(node(NodeKind::AddressBook), messages("tbinqueue", {"2"})));
    EXPECT_FALSE(dropOn(node(NodeKind::Group, "Family"), messages("tbinqueue", {"2"})));
    EXPECT_EQ(folderOf(db, "tbinqueue", 2), "Inbox");
    EXPECT_EQ(folderOf(db, "tboutlog", 2), "SentItems");
    // Refused drops are refused silently, with no box.
    EXPECT_EQ(prompt().count(), 0);

    // Back from a folder to the Inbox.
    show(NodeKind::InboxFolder, "InboxA");
    // InboxA now holds its own row 4 and the two rows moved in.
    ASSERT_EQ(listed(), (QList<qint64>{1, 3, 4}));
    // Moving the unread row 3 back restores the unread count and the bold Inbox node. The heading
    // is the folder's text, "A", not its key.
    EXPECT_TRUE(dropOn(node(NodeKind::Inbox), messages("tbinqueue", {"3"})));
    EXPECT_EQ(folderOf(db, "tbinqueue", 3), "Inbox");
    EXPECT_EQ(listed(), (QList<qint64>{1, 4}));
    EXPECT_EQ(w->heading(), "  A (2)");
    EXPECT_EQ(app->state().iNewSMS, 1);
    EXPECT_TRUE(tree()->fixedNode(NodeKind::Inbox)->font(0).bold());
}

TEST_F(FolderWiringTest, SentRowsMoveOnlyOntoSentFoldersAndAFailedMoveKeepsEverything)
{
    // Sent Items lists tboutlog rows 1 and 2.
    show(NodeKind::SentItems);
    ASSERT_EQ(listed(), (QList<qint64>{1, 2}));
    EXPECT_FALSE(dropOn(node(NodeKind::Inbox), messages("tboutlog", {"1"})));
    EXPECT_FALSE(dropOn(node(NodeKind::InboxFolder, "InboxA"), messages("tboutlog", {"1"})));
    EXPECT_EQ(folderOf(db, "tbinqueue", 1), "Inbox");
    EXPECT_EQ(folderOf(db, "tboutlog", 1), "SentItems");

    // Only tboutlog row 1 moves; Inbox row 1, which has the same code, stays where it was.
    EXPECT_TRUE(dropOn(node(NodeKind::SentFolder, "SentItemsOld"), messages("tboutlog", {"1"})));
    EXPECT_EQ(folderOf(db, "tboutlog", 1), "SentItemsOld");
    EXPECT_EQ(folderOf(db, "tbinqueue", 1), "Inbox");
    EXPECT_EQ(listed(), (QList<qint64>{2}));
    EXPECT_EQ(w->heading(), "  Sent Items (1)");

    // The trigger aborts any update of row 2. Row 3 is added to Sent Items so that one row of the
    // drop could move before the failure.
    seed::exec(db, "create trigger refuse before update on tboutlog when old.msgcode = 2 "
                   "begin select raise(abort, 'refused'); end");
    seed::exec(db, "insert into tboutlog (msgcode,msgno,msgtype,msgcontent,msgout,msgcreated,msgstatus,logcreated,"
                   "msgfolder) values (3,'+1',1,'',null,null,'C',null,'SentItems')");
    show(NodeKind::SentItems);
    ASSERT_EQ(listed(), (QList<qint64>{3, 2}));
    // The drop is accepted because the pair is allowed; the failed write is reported by a box, not
    // by refusing the drag.
    EXPECT_TRUE(dropOn(node(NodeKind::SentFolder, "SentItemsOld"), messages("tboutlog", {"3", "2"})));
    ASSERT_EQ(prompt().count(), 1);
    EXPECT_EQ(prompt().shown()[0].icon, UserPrompt::Icon::Critical);
    EXPECT_EQ(prompt().shown()[0].text, "Error encountered while moving items.\nAction incomplete. Please check.");
    // One transaction: the row before the failure stays where it was.
    EXPECT_EQ(folderOf(db, "tboutlog", 3), "SentItems");
    // After the rollback the list still holds both rows.
    EXPECT_EQ(listed(), (QList<qint64>{3, 2}));
}

TEST_F(FolderWiringTest, SimRowsJoinTheBookAndAGroupChosenByKindNotByText)
{
    // The SIM list as the phonebook fills it: name, number.
    auto* sim = qobject_cast<QStandardItemModel*>(w->simList()->model());
    ASSERT_NE(sim, nullptr);
    // SIM rows are name in column 0 and number in column 1. +441 is already in the book under
    // another name.
    sim->appendRow({new QStandardItem("Zed"), new QStandardItem("+4455")});
    sim->appendRow({new QStandardItem("Yan"), new QStandardItem("+4466")});
    sim->appendRow({new QStandardItem("Ann SIM"), new QStandardItem("+441")});
    show(NodeKind::SimCard);

    // Dropping on the Address Book node adds the entry with its SIM name and joins no group.
    EXPECT_TRUE(dropOn(node(NodeKind::AddressBook), {"lsvSIM", "", {"+4455"}}));
    EXPECT_EQ(db.query("select addrnam1 from tbaddrs where addrno='+4455'").value(0, 0).toString(), "Zed");
    EXPECT_EQ(count(db, "select count(*) from tbaddrgrps where addrno='+4455'"), 0);

    // A group may be named like the Address Book node: it is still a group.
    EXPECT_TRUE(dropOn(node(NodeKind::Group, "Address Book"), {"lsvSIM", "", {"+4466", "+441"}}));
    // The new number is added to the book and, like +441, joins the group, giving two members.
    EXPECT_EQ(db.query("select addrnam1 from tbaddrs where addrno='+4466'").value(0, 0).toString(), "Yan");
    EXPECT_EQ(count(db, "select count(*) from tbaddrgrps where grpnam='Address Book'"), 2);
    // The entry already in the book keeps its name, and the operator is
    // told it was not added.
    EXPECT_EQ(db.query("select addrnam1 from tbaddrs where addrno='+441'").value(0, 0).toString(), "Ann");
    // There is exactly one Note, whose text lists the numbers that were already in the book, one
    // per line after its first line.
    ASSERT_EQ(prompt().count(), 1);
    EXPECT_EQ(prompt().shown()[0].title, "Note");
    EXPECT_EQ(prompt().shown()[0].text,
              "These numbers are already in the Address Book and were not added again:\n+441");
    prompt().reset();

    // SIM rows go nowhere else.
    const int before = count(db, "select count(*) from tbaddrs");
    EXPECT_FALSE(dropOn(node(NodeKind::Inbox), {"lsvSIM", "", {"+4477"}}));
    EXPECT_FALSE(dropOn(node(NodeKind::SimCard), {"lsvSIM", "", {"+4477"}}));
    EXPECT_EQ(count(db, "select count(*) from tbaddrs"), before);
    EXPECT_EQ(prompt().count(), 0);

    // A failed entry takes the whole drop back.
    sim->appendRow({new QStandardItem("Bad"), new QStandardItem("+4400")});
    // The trigger refuses only +4400's group row. +4455, already in the book, is in the same drop,
    // so the check below shows the whole drop rolled back.
    seed::exec(db, "create trigger refuse before insert on tbaddrgrps when new.addrno = '+4400' "
                   "begin select raise(abort, 'refused'); end");
    EXPECT_TRUE(dropOn(node(NodeKind::Group, "Family"), {"lsvSIM", "", {"+4455", "+4400"}}));
    ASSERT_EQ(prompt().count(), 1);
    EXPECT_EQ(prompt().shown()[0].text, "Import failed");
    EXPECT_EQ(prompt().shown()[0].title, "Error");
    // Family has no members at all afterwards, and +4400 never reached the book.
    EXPECT_EQ(count(db, "select count(*) from tbaddrgrps where grpnam='Family'"), 0);
    EXPECT_EQ(count(db, "select count(*) from tbaddrs where addrno='+4400'"), 0);
}

TEST_F(FolderWiringTest, AddressRowsJoinAGroupOnceAndNothingElse)
{
    show(NodeKind::AddressBook);
    // Dropping +441 a second time leaves exactly one membership row, so Family ends with two
    // members.
    EXPECT_TRUE(dropOn(node(NodeKind::Group, "Family"), {"lsvAddress", "", {"+441", "+442"}}));
    EXPECT_TRUE(dropOn(node(NodeKind::Group, "Family"), {"lsvAddress", "", {"+441"}}));
    EXPECT_EQ(count(db, "select count(*) from tbaddrgrps where grpnam='Family' and addrno='+441'"), 1);
    EXPECT_EQ(count(db, "select count(*) from tbaddrgrps where grpnam='Family'"), 2);

    // Dropped on the group shown, the list shows the new member.
    show(NodeKind::Group, "Address Book");
    EXPECT_EQ(w->heading(), "  Address Book (0)");
    EXPECT_TRUE(dropOn(node(NodeKind::Group, "Address Book"), {"lsvAddress", "", {"+442"}}));
    EXPECT_EQ(w->heading(), "  Address Book (1)");

    // The total membership count, which none of the refused drops below changes.
    const int members = count(db, "select count(*) from tbaddrgrps");
    EXPECT_FALSE(dropOn(node(NodeKind::AddressBook), {"lsvAddress", "", {"+441"}}));
    EXPECT_FALSE(dropOn(node(NodeKind::Inbox), {"lsvAddress", "", {"+441"}}));
    EXPECT_FALSE(dropOn(node(NodeKind::SentFolder, "SentItemsOld"), {"lsvAddress", "", {"+441"}}));
    EXPECT_FALSE(dropOn(node(NodeKind::Group, "Family"), {"lsvMessage", "tbinqueue", {"1"}}));
    EXPECT_EQ(count(db, "select count(*) from tbaddrgrps"), members);
    EXPECT_EQ(folderOf(db, "tbinqueue", 1), "Inbox");

    // Onto the SIM card: the export request for the selected rows.
    show(NodeKind::AddressBook);
    // Dropping on the SIM card runs the address toolbar's export action, replaced here by a
    // counter. The drop's keys are not checked here.
    selectAddresses({"+441"});
    int exports = 0;
    w->setToolbarAction(ToolbarId::Address, "AddressSIMExport", [&] { ++exports; });
    EXPECT_TRUE(dropOn(node(NodeKind::SimCard), {"lsvAddress", "", {"+441"}}));
    EXPECT_EQ(exports, 1);

    // The trigger now refuses every group insert, so the drop is accepted but reports a database
    // error. The last box is checked in case others came before it.
    seed::exec(db, "create trigger refuse before insert on tbaddrgrps begin select raise(abort, 'refused'); end");
    EXPECT_TRUE(dropOn(node(NodeKind::Group, "Family"), {"lsvAddress", "", {"+4455"}}));
    ASSERT_GE(prompt().count(), 1);
    EXPECT_EQ(prompt().shown().back().text, "Process incomplete. Please check and try again");
    EXPECT_EQ(prompt().shown().back().title, "Database Error");
}

TEST_F(FolderWiringTest, TheAddressListDragsItsSelectedNumbersInListOrder)
{
    show(NodeKind::AddressBook);
    selectAddresses({"+442", "+441"});
    // Column 1 holds the number. The keys come out in list order even though +442 was asked for
    // first.
    const DragItems items = selectedListItems(*w->addressList(), "lsvAddress", 1);
    EXPECT_EQ(items.source, "lsvAddress");
    EXPECT_EQ(items.keys, (QStringList{"+441", "+442"}));
    // Neither list starts drags of its own; these tests build the drag payloads directly.
    EXPECT_FALSE(w->addressList()->dragEnabled());
    EXPECT_FALSE(w->simList()->dragEnabled());
}

// ------------------------------------------------------------ the logs

namespace {

// The log's own time stamp, written out by hand: day/month/year, the hour
// on the twelve-hour clock, AM or PM.
QByteArray stamp(const QDateTime& t)
{
    // Twelve-hour clock: hour 0 and hour 12 both print as 12. For example 00:05 gives 12 AM, 12:30
    // gives 12 PM and 13:05 gives 01 PM.
    const int h = t.time().hour() % 12 == 0 ? 12 : t.time().hour() % 12;
    return QString::asprintf("%02d/%02d/%04d %02d:%02d:%02d %s", t.date().day(), t.date().month(), t.date().year(),
                             h, t.time().minute(), t.time().second(), t.time().hour() < 12 ? "AM" : "PM")
        .toLatin1();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives a marker that no expected log can equal, so it fails
    // visibly.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST_F(FolderWiringTest, InboxLogHoldsTheSelectedRowsInListOrderByteForByte)
{
    // Message type 2 is written to the log as "<Ring Tone>" in place of its content.
    seed::exec(db, "update tbinqueue set msgtype=2 where msgcode=3");
    // Rows 1 and 2 get the encoded text; only row 1 is selected, so only one copy of it reaches
    // the log.
    seed::exec(db, "update tbinqueue set msgcontent=? where msgcode in (1,2)", {QString::fromLatin1(kHello)});
    // The file dialog is answered with a path in a fresh folder, so no old file is there.
    const QString path = QDir(testenv::newDir("export")).filePath("inbox.txt");
    testenv::windows().setFileAnswerer([&](const ScriptedWindowServices::FileAsked&) { return path; });
    show(NodeKind::Inbox, "Inbox");
    // One click on the date column sorts newest first, giving 3, 2, 1.
    w->columnClick(MessageListModel::DateColumn); // newest first
    ASSERT_EQ(listed(), (QList<qint64>{3, 2, 1}));
    // Rows 3 and 1 are written in list order, 3 first, whatever order they were selected in.
    selectCodes({1, 3});

    // The header's time has one-second resolution and may fall on either side of a second
    // boundary, so both bracketing stamps are accepted.
    const QDateTime before = QDateTime::currentDateTime();
    ASSERT_TRUE(w->dispatchToolbar(ToolbarId::Inbox, "exportfile"));
    const QDateTime after = QDateTime::currentDateTime();
    ASSERT_EQ(prompt().count(), 1);
    EXPECT_EQ(prompt().shown()[0].text, "Export completed");
    EXPECT_EQ(prompt().shown()[0].title, "Note");

    // Lines end in CR LF. Message dates are day/month/year with a 24-hour time and no AM or PM,
    // unlike the header's stamp.
    const QByteArray body = "Date/Time\tFrom\tMessage\r\n"
                            "03/01/2024 09:00:00\t+443\t<Ring Tone>\r\n"
                            "01/01/2024 10:00:00\t+441\tHello\r\n";
    const QByteArray got = readAll(path);
    EXPECT_TRUE(got == "Inbox Log created on " + stamp(before) + "\r\n" + body ||
                got == "Inbox Log created on " + stamp(after) + "\r\n" + body)
        << got.toStdString();
}

TEST_F(FolderWiringTest, SentLogAsksBeforeReplacingAFileAndReportsAFailedWrite)
{
    const QString dir = testenv::newDir("export");
    const QString path = QDir(dir).filePath("sent.txt");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old log");
    }
    // The answerer captures this by reference, so changing it later points the next export
    // somewhere else.
    QString chosen = path;
    testenv::windows().setFileAnswerer([&](const ScriptedWindowServices::FileAsked&) { return chosen; });
    show(NodeKind::SentItems);

    // Nothing selected.
    w->messageList()->selectionModel()->clearSelection();
    // With nothing selected, the export stops at a request to select; that one box is the only box
    // shown.
    w->dispatchToolbar(ToolbarId::SentItems, "exportfile");
    ASSERT_EQ(prompt().count(), 1);
    EXPECT_EQ(prompt().shown()[0].text, "Please select items to export");

    selectCodes({1, 2});
    prompt().reset();
    // Cancel to the overwrite question leaves the old file untouched.
    prompt().queue(UserPrompt::Answer::Cancel);
    w->dispatchToolbar(ToolbarId::SentItems, "exportfile");
    ASSERT_EQ(prompt().count(), 1);
    EXPECT_EQ(prompt().shown()[0].title, "File already exists");
    EXPECT_EQ(prompt().shown()[0].text, "Overwrite existing file?");
    EXPECT_EQ(readAll(path), "old log");

    prompt().reset();
    // Ok goes ahead: the overwrite question is box 0 and the completion Note is box 1.
    prompt().queue(UserPrompt::Answer::Ok);
    const QDateTime before = QDateTime::currentDateTime();
    w->dispatchToolbar(ToolbarId::SentItems, "exportfile");
    const QDateTime after = QDateTime::currentDateTime();
    ASSERT_EQ(prompt().count(), 2);
    EXPECT_EQ(prompt().shown()[1].text, "Export completed");
    // The date is when the message was queued; the status C reads OK.
    const QByteArray body = "Status\tDate/Time\tSent To\tMessage\r\n"
                            "OK\t01/02/2024 08:00:00\t+449\tHello\r\n"
                            "ERR\t02/02/2024 08:00:00\t+448\tHello\r\n";
    const QByteArray got = readAll(path);
    EXPECT_TRUE(got == "Sent Item Log created on " + stamp(before) + "\r\n" + body ||
                got == "Sent Item Log created on " + stamp(after) + "\r\n" + body)
        << got.toStdString();

    // A file that cannot be written is reported, never as completed.
    chosen = QDir(dir).filePath("missing/folder/sent.txt");
    prompt().reset();
    w->dispatchToolbar(ToolbarId::SentItems, "exportfile");
    ASSERT_EQ(prompt().count(), 1);
    EXPECT_EQ(prompt().shown()[0].title, "Error");
    EXPECT_NE(prompt().shown()[0].text, "Export completed");
    // No file, not even an empty one, is left at the unwritable path.
    EXPECT_FALSE(QFile::exists(chosen));
}

// ------------------------------------------------- delete and resend

TEST_F(FolderWiringTest, DeleteKeepsTheRowWhoseStatementFailedAndReportsOnce)
{
    // The trigger refuses to delete row 2 only.
    seed::exec(db, "create trigger refuse before delete on tbinqueue when old.msgcode = 2 "
                   "begin select raise(abort, 'refused'); end");
    show(NodeKind::Inbox, "Inbox");
    selectCodes({1, 2, 3});
    // No to the confirmation deletes nothing.
    prompt().queue(UserPrompt::Answer::No);
    w->dispatchToolbar(ToolbarId::Inbox, "delete");
    EXPECT_EQ(listed(), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(prompt().shown()[0].title, "Delete");
    EXPECT_EQ(prompt().shown()[0].text, "Confirm Delete Selected?");
    EXPECT_EQ(prompt().shown()[0].buttons, UserPrompt::Buttons::YesNoDefaultNo);

    prompt().reset();
    // With no answer queued the delete goes ahead, as the checks below expect. Each row is its own
    // statement: 1 and 3 go, 2 stays.
    w->dispatchToolbar(ToolbarId::Inbox, "delete");
    EXPECT_EQ(listed(), (QList<qint64>{2}));
    EXPECT_EQ(count(db, "select count(*) from tbinqueue where msgfolder='Inbox'"), 1);
    EXPECT_EQ(count(db, "select count(*) from tbinqueue where msgcode=2"), 1);
    EXPECT_EQ(w->heading(), "  Inbox (1)");
    // The confirmation and a single error box, even though only one row failed.
    ASSERT_EQ(prompt().count(), 2);
    EXPECT_EQ(prompt().shown()[1].text, "Unable to delete record");
    EXPECT_EQ(prompt().shown()[1].title, "Database Error");
    EXPECT_EQ(prompt().shown()[1].icon, UserPrompt::Icon::Critical);
    // The unread message is gone; the count follows.
    EXPECT_EQ(app->state().iNewSMS, 0);

    // Sent Items and the Outbox ask under the program's name, and delete
    // from their own tables only.
    show(NodeKind::SentItems);
    selectCodes({2});
    prompt().reset();
    w->dispatchToolbar(ToolbarId::SentItems, "delete");
    // Sent Items asks under the program's name rather than "Delete".
    EXPECT_EQ(prompt().shown()[0].title, "Velquarin");
    // Code 2 is removed from tboutlog only; the rows with the same code in the Outbox and the
    // Inbox stay.
    EXPECT_EQ(count(db, "select count(*) from tboutlog where msgcode=2"), 0);
    EXPECT_EQ(count(db, "select count(*) from tboutqueue where msgcode=2"), 1);
    EXPECT_EQ(count(db, "select count(*) from tbinqueue where msgcode=2"), 1);
    show(NodeKind::Outbox);
    selectCodes({2});
    w->dispatchToolbar(ToolbarId::Outbox, "delete");
    EXPECT_EQ(count(db, "select count(*) from tboutqueue"), 0);
    // The Outbox heading follows the delete, down to zero.
    EXPECT_EQ(w->heading(), "  Outbox (0)");

    // The Delete key asks the Inbox's question, titled "Delete", in every
    // folder, and deletes from the folder shown.
    show(NodeKind::SentItems);
    selectCodes({1});
    prompt().reset();
    QTest::keyClick(w->messageList(), Qt::Key_Delete);
    ASSERT_EQ(prompt().count(), 1);
    EXPECT_EQ(prompt().shown()[0].title, "Delete");
    EXPECT_EQ(prompt().shown()[0].text, "Confirm Delete Selected?");
    EXPECT_EQ(count(db, "select count(*) from tboutlog"), 0);
    // The six seeded Inbox rows minus rows 1 and 3 deleted earlier leave four.
    EXPECT_EQ(count(db, "select count(*) from tbinqueue"), 4); // the Inbox keeps its rows
}

TEST_F(FolderWiringTest, RowsTakenOutOfTheListMarkNoOtherMessageRead)
{
    // When the row shown leaves the list, the view moves its current row to
    // a neighbour: the unread message there was not chosen by anyone and
    // must stay unread. Both neighbours of the row deleted are unread; the
    // first row is shown, and so read, when the list is filled.
    seed::exec(db, "update tbinqueue set msgstatus='N' where msgcode=2");
    seed::inbox(db, 7, "+447", "2024-01-07 09:00:00", "N");
    // Reads a row's status straight from the table, apart from anything the window shows.
    auto statusOf = [this](qint64 code) {
        return db.query("select msgstatus from tbinqueue where msgcode=?", {code}).value(0, 0).toString();
    };
    // Makes a row current the way a click does. Clearing the current index first makes the change
    // fire even when the row was already current.
    auto makeCurrent = [this](qint64 code) {
        QItemSelectionModel* sel = w->messageList()->selectionModel();
        sel->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        const QModelIndex at = w->messageModel()->index(w->messageModel()->rowOfCode(code), 0);
        sel->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    show(NodeKind::Inbox, "Inbox");
    ASSERT_EQ(listed(), (QList<qint64>{1, 2, 3, 7}));
    EXPECT_EQ(statusOf(1), "O");
    EXPECT_EQ(app->state().iNewSMS, 3);

    // Picking row 3 shows it and marks it read: three unread become two.
    makeCurrent(3);
    EXPECT_FALSE(w->messageText()->isHidden());
    EXPECT_EQ(app->state().iNewSMS, 2);
    // Deleting row 3 moves the view's current row to a neighbour. Rows 2 and 7 must both stay
    // unread and the count stays at two.
    w->dispatchToolbar(ToolbarId::Inbox, "delete");
    EXPECT_EQ(listed(), (QList<qint64>{1, 2, 7}));
    EXPECT_EQ(statusOf(2), "N");
    EXPECT_EQ(statusOf(7), "N");
    EXPECT_EQ(app->state().iNewSMS, 2);
    EXPECT_TRUE(w->messageText()->isHidden());

    // The same for rows dragged away to a folder; the pane no longer shows
    // a message that has left the list.
    makeCurrent(1);
    EXPECT_FALSE(w->messageText()->isHidden());
    EXPECT_TRUE(dropOn(node(NodeKind::InboxFolder, "InboxA"), messages("tbinqueue", {"1"})));
    EXPECT_EQ(listed(), (QList<qint64>{2, 7}));
    EXPECT_EQ(statusOf(2), "N");
    EXPECT_EQ(app->state().iNewSMS, 2);
    EXPECT_TRUE(w->messageText()->isHidden());
    // Row 2 is still unread, so the Inbox stays bold.
    EXPECT_TRUE(tree()->fixedNode(NodeKind::Inbox)->font(0).bold());

    // A row the operator picks is still shown and marked read.
    makeCurrent(7);
    EXPECT_FALSE(w->messageText()->isHidden());
    EXPECT_EQ(statusOf(7), "O");
    EXPECT_EQ(app->state().iNewSMS, 1);
}

TEST_F(FolderWiringTest, ResendReportsWhatWasQueuedAndWhatWasRefused)
{
    show(NodeKind::SentItems);
    w->messageList()->selectionModel()->clearSelection();
    // With nothing selected, resend only asks for a selection; the Outbox keeps its seeded row and
    // is not flagged as changed.
    w->dispatchToolbar(ToolbarId::SentItems, "resend");
    ASSERT_EQ(prompt().count(), 1);
    EXPECT_EQ(prompt().shown()[0].text, "Please select message to resend");
    EXPECT_EQ(count(db, "select count(*) from tboutqueue"), 1);
    EXPECT_FALSE(app->state().bOutboxChanged);

    // Both rows are queued, the one with status E too. One Information box reports it and the
    // selection is cleared.
    selectCodes({1, 2});
    prompt().reset();
    w->dispatchToolbar(ToolbarId::SentItems, "resend");
    ASSERT_EQ(prompt().count(), 1);
    EXPECT_EQ(prompt().shown()[0].text, "Selected Messages sucessfully sent to Out Queue");
    EXPECT_EQ(prompt().shown()[0].icon, UserPrompt::Icon::Information);
    EXPECT_EQ(count(db, "select count(*) from tboutqueue where msgno in ('+449','+448')"), 2);
    EXPECT_TRUE(app->state().bOutboxChanged);
    EXPECT_FALSE(w->messageList()->selectionModel()->hasSelection());

    // One copy refused: reported, and the other is still queued.
    seed::exec(db, "create trigger refuse before insert on tboutqueue when new.msgno = '+448' "
                   "begin select raise(abort, 'refused'); end");
    // The flag is lowered by hand so that this resend alone decides it.
    app->state().bOutboxChanged = false;
    selectCodes({1, 2});
    prompt().reset();
    w->dispatchToolbar(ToolbarId::SentItems, "resend");
    ASSERT_EQ(prompt().count(), 1);
    EXPECT_EQ(prompt().shown()[0].text, "Unable to add record");
    EXPECT_EQ(prompt().shown()[0].title, "Database Error");
    EXPECT_FALSE(prompt().sawText("Selected Messages sucessfully sent to Out Queue"));
    // +449 now has one copy from each resend; +448 still only the first.
    EXPECT_EQ(count(db, "select count(*) from tboutqueue where msgno='+449'"), 2);
    EXPECT_EQ(count(db, "select count(*) from tboutqueue where msgno='+448'"), 1);
    EXPECT_TRUE(app->state().bOutboxChanged);

    // Every copy refused: nothing was queued, the Outbox is left alone.
    app->state().bOutboxChanged = false;
    // Only the refused row is resent, so nothing is queued and the flag stays down.
    selectCodes({2});
    prompt().reset();
    w->dispatchToolbar(ToolbarId::SentItems, "resend");
    EXPECT_EQ(prompt().shown()[0].text, "Unable to add record");
    EXPECT_FALSE(app->state().bOutboxChanged);

    // A message that failed for its number is not queued again, and the
    // number is named, not a database fault.
    seed::sent(db, 9, "12 34 x", "2024-02-03 08:00:00", "2024-02-03 08:01:00", "E");
    show(NodeKind::SentItems);
    selectCodes({9});
    prompt().reset();
    w->dispatchToolbar(ToolbarId::SentItems, "resend");
    ASSERT_EQ(prompt().count(), 1);
    EXPECT_EQ(prompt().shown()[0].title, "Warning");
    EXPECT_TRUE(prompt().shown()[0].text.contains("\"12 34 x\"")) << prompt().shown()[0].text.toStdString();
    EXPECT_EQ(count(db, "select count(*) from tboutqueue where msgno='12 34 x'"), 0);
    EXPECT_FALSE(app->state().bOutboxChanged);

    // With a good row beside it: the refusal, and the Note for the copy
    // that was queued.
    selectCodes({9, 1});
    prompt().reset();
    w->dispatchToolbar(ToolbarId::SentItems, "resend");
    ASSERT_EQ(prompt().count(), 2);
    EXPECT_EQ(prompt().shown()[0].title, "Warning");
    EXPECT_EQ(prompt().shown()[0].text, testenv::unsendableNumber("12 34 x"));
    EXPECT_EQ(prompt().shown()[1].title, "Note");
    EXPECT_EQ(prompt().shown()[1].text, "Selected Messages sucessfully sent to Out Queue");
    EXPECT_EQ(count(db, "select count(*) from tboutqueue where msgno='+449'"), 3);
    EXPECT_TRUE(app->state().bOutboxChanged);
}

// ------------------------------------------------------------ folders

TEST_F(FolderWiringTest, NewFolderDialogRefusesBadNamesThenAddsAndShowsTheFolder)
{
    // Tried in order until the dialog accepts: all spaces, digits only, a name InboxA already has,
    // then a name with apostrophes. The first three each raise one box.
    QStringList tried = {"   ", "123", "A", "O'Brien's"};
    // The modal runner drives the dialog in place of the operator and returns its result as the
    // dialog's answer.
    testenv::windows().setModalRunner([&](QDialog& d) {
        auto& dialog = static_cast<FolderAddDialog&>(d);
        EXPECT_EQ(dialog.objectName(), "frmInboxAdd");
        // The name box takes at most 40 characters.
        EXPECT_EQ(dialog.txtFolderNam->maxLength(), 40);
        for (const QString& name : tried) {
            dialog.txtFolderNam->setText(name);
            dialog.cmdAdd->click();
            if (dialog.result() == QDialog::Accepted)
                break;
        }
        return dialog.result();
    });
    ASSERT_TRUE(rightClickAndPick(node(NodeKind::Inbox), "mnuInboxNewFolder"));
    ASSERT_EQ(prompt().count(), 3);
    EXPECT_EQ(prompt().shown()[0].text, "Folder Name cannot be blank");
    EXPECT_EQ(prompt().shown()[1].text, "Folder Name cannot be numeric.");
    EXPECT_EQ(prompt().shown()[2].text, "This Folder already exists.\nPlease use another Folder Name.");
    // The stored key is "Inbox" followed by the name, apostrophes kept.
    EXPECT_EQ(count(db, "select count(*) from tbinbox where key=?", {"InboxO'Brien's"}), 1);
    // The new node shows the name without the prefix, becomes current, and lists no messages.
    QTreeWidgetItem* added = node(NodeKind::InboxFolder, "InboxO'Brien's");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->text(0), "O'Brien's");
    EXPECT_EQ(tree()->currentItem(), added);
    EXPECT_EQ(w->heading(), "  O'Brien's (0)");

    // The same name under Sent Items is its own folder.
    tried = {"A"};
    testenv::windows().setModalRunner([&](QDialog& d) {
        auto& dialog = static_cast<FolderAddDialog&>(d);
        EXPECT_EQ(dialog.objectName(), "frmSentItemsAdd");
        dialog.txtFolderNam->setText("A");
        dialog.cmdAdd->click();
        return dialog.result();
    });
    ASSERT_TRUE(rightClickAndPick(node(NodeKind::SentItems), "mnuSentItemsNewFolder"));
    EXPECT_EQ(count(db, "select count(*) from tbsentitems where key='SentItemsA'"), 1);
    EXPECT_EQ(tree()->currentItem(), node(NodeKind::SentFolder, "SentItemsA"));
}

TEST_F(FolderWiringTest, ThePopUpActsOnTheNodeRightClickedNotTheOneShown)
{
    show(NodeKind::InboxFolder, "InboxA");
    ASSERT_EQ(listed(), (QList<qint64>{4}));
    // Right-click C while A is shown: C becomes current and shown, and C is
    // the folder deleted, with its message; A keeps its own.
    ASSERT_TRUE(rightClickAndPick(node(NodeKind::InboxFolder, "InboxC"), "mnuInboxDelete"));
    ASSERT_EQ(prompt().count(), 1);
    EXPECT_EQ(prompt().shown()[0].text, "All messages in this folder will also be removed.\n"
                                        "Confirm delete selected folder?");
    EXPECT_EQ(prompt().shown()[0].buttons, UserPrompt::Buttons::YesNoDefaultNo);
    EXPECT_EQ(count(db, "select count(*) from tbinbox where key='InboxC'"), 0);
    EXPECT_EQ(count(db, "select count(*) from tbinqueue where msgcode=6"), 0);
    EXPECT_EQ(count(db, "select count(*) from tbinbox where key='InboxA'"), 1);
    EXPECT_EQ(count(db, "select count(*) from tbinqueue where msgcode=4"), 1);
    // The last of three: the one before it is shown.
    EXPECT_EQ(tree()->currentItem(), node(NodeKind::InboxFolder, "InboxB"));
    EXPECT_EQ(listed(), (QList<qint64>{5}));

    // The rename edits the node clicked.
    show(NodeKind::InboxFolder, "InboxB");
    ASSERT_TRUE(rightClickAndPick(node(NodeKind::InboxFolder, "InboxA"), "mnuInboxRename"));
    EXPECT_EQ(tree()->currentItem(), node(NodeKind::InboxFolder, "InboxA"));
    EXPECT_EQ(w->heading(), "  A (1)");
    // QPointer because the editor is deleted once the rename is committed.
    QPointer<QLineEdit> editor;
    ASSERT_TRUE(testenv::waitUntil(
        [&] { return (editor = tree()->findChild<QLineEdit*>()) != nullptr && editor->isVisible(); }));
    EXPECT_EQ(editor->text(), "A");
    // All text is selected so the typing replaces "A" rather than adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, "Archive");
    QTest::keyClick(editor, Qt::Key_Return);
    // Waits for the editor to close, which means the rename was committed.
    testenv::waitUntil([&] { return !tree()->findChild<QLineEdit*>(); }, 20000);
    // The key keeps its prefix, and A's message 4 follows it to the new key.
    EXPECT_EQ(count(db, "select count(*) from tbinbox where key='InboxArchive'"), 1);
    EXPECT_EQ(folderOf(db, "tbinqueue", 4), "InboxArchive");
    EXPECT_EQ(count(db, "select count(*) from tbinbox where key='InboxB'"), 1);

    // Fixed nodes other than the top folders have no menu entries of ours.
    QMenu menu;
    // Both fixed nodes are filled into one menu; an empty menu means neither added anything.
    w->fillNodeMenu(menu, node(NodeKind::Outbox));
    w->fillNodeMenu(menu, node(NodeKind::SimCard));
    EXPECT_TRUE(menu.isEmpty());
}

// Keyboards without a Menu key open the node's menu with Shift+F10: the
// menu of the node with the focus, on its first entry, as the Menu key
// opens it; Enter runs the entry, and the rename box it opens is named.
TEST_F(FolderWiringTest, ShiftF10OpensTheFocusedNodesMenuOnItsFirstEntry)
{
    show(NodeKind::InboxFolder, "InboxB");
    // The popup and its keyboard handling need the window to be active and the tree to have focus.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    tree()->setFocus(Qt::TabFocusReason);
    QStringList seen;
    QString active;
    // The key pressed on the active entry: Escape for the first menu, Return for the second.
    Qt::Key pick = Qt::Key_Escape;
    QTimer poll;
    // Deadline for a menu that opens on no entry: it is closed with Escape once the time runs out,
    // and not waited on for good.
    QDeadlineTimer giveUp;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->windowHandle() || QGuiApplication::focusWindow() != menu->windowHandle())
            return;
        // A menu on no entry is closed after a while, never waited on.
        if (!menu->activeAction() && !giveUp.hasExpired())
            return;
        poll.stop();
        for (QAction* a : menu->actions())
            seen << a->objectName();
        active = menu->activeAction() ? menu->activeAction()->objectName() : QString();
        // Enter or Escape on an active entry, Escape on a menu with no entry.
        QTest::keyClick(menu, menu->activeAction() ? pick : Qt::Key_Escape);
    });
    // The Menu key, as the window system hands it to the control with the
    // focus: the menu starts on its first entry, and Esc leaves it.
    giveUp.setRemainingTime(10000);
    poll.start();
    const QPoint at = tree()->visualItemRect(node(NodeKind::InboxFolder, "InboxB")).center();
    // The keyboard menu event is sent to the tree itself, at the focused node's centre, not to the
    // viewport as a mouse click would be.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, at, tree()->mapToGlobal(at));
    QCoreApplication::sendEvent(tree(), &menuKey);
    // sendEvent returns only after the menu closed, so the entries seen and the active one are
    // already recorded.
    EXPECT_EQ(seen, (QStringList{"mnuInboxRename", "mnuInboxDelete"}));
    EXPECT_EQ(active, "mnuInboxRename");

    // Shift+F10 needs the focus to have come back to the tree after the first menu.
    ASSERT_TRUE(testenv::waitUntil([&] { return tree()->hasFocus(); }));
    seen.clear();
    active.clear();
    pick = Qt::Key_Return;
    giveUp.setRemainingTime(10000);
    poll.start();
    // The key click runs the menu to its end inside this call; the timer is stopped afterwards in
    // case no menu took focus.
    QTest::keyClick(tree(), Qt::Key_F10, Qt::ShiftModifier);
    poll.stop();
    ASSERT_EQ(seen, (QStringList{"mnuInboxRename", "mnuInboxDelete"}));
    EXPECT_EQ(active, "mnuInboxRename");
    QPointer<QLineEdit> editor;
    // The rename editor must hold the keyboard focus, not merely exist.
    ASSERT_TRUE(testenv::waitUntil(
        [&] { return (editor = tree()->findChild<QLineEdit*>()) != nullptr && editor->hasFocus(); }, 20000));
    // The editor's accessible name is checked, so a screen reader has a name to announce for it.
    QAccessibleInterface* named = QAccessible::queryAccessibleInterface(editor);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->text(QAccessible::Name), "Folder name");
    editor->selectAll();
    QTest::keyClicks(editor, "Bins");
    QTest::keyClick(editor, Qt::Key_Return);
    testenv::waitUntil([&] { return !tree()->findChild<QLineEdit*>(); }, 20000);
    // The renamed key keeps its prefix: InboxB becomes InboxBins.
    EXPECT_EQ(count(db, "select count(*) from tbinbox where key='InboxBins'"), 1);
}

TEST_F(FolderWiringTest, DeletingFoldersShowsTheNeighbourAndAFailureChangesNothing)
{
    // The first of three: the next one.
    ASSERT_TRUE(rightClickAndPick(node(NodeKind::InboxFolder, "InboxA"), "mnuInboxDelete"));
    EXPECT_EQ(tree()->currentItem(), node(NodeKind::InboxFolder, "InboxB"));
    EXPECT_EQ(count(db, "select count(*) from tbinqueue where msgcode=4"), 0);

    // A refused deletion is reported and leaves folder and messages.
    seed::exec(db, "create trigger refuse before delete on tbinqueue when old.msgfolder = 'InboxB' "
                   "begin select raise(abort, 'refused'); end");
    prompt().reset();
    ASSERT_TRUE(rightClickAndPick(node(NodeKind::InboxFolder, "InboxB"), "mnuInboxDelete"));
    // Two boxes: the confirmation and the database error.
    ASSERT_EQ(prompt().count(), 2);
    EXPECT_EQ(prompt().shown()[1].text, "Unable to delete folder.");
    EXPECT_EQ(prompt().shown()[1].title, "Database Error");
    // The folder row, its message and its node all survive the failed delete.
    EXPECT_EQ(count(db, "select count(*) from tbinbox where key='InboxB'"), 1);
    EXPECT_EQ(count(db, "select count(*) from tbinqueue where msgcode=5"), 1);
    EXPECT_NE(node(NodeKind::InboxFolder, "InboxB"), nullptr);
    // No busy cursor is left set after the failure.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The only Sent Items folder: Sent Items itself.
    seed::exec(db, "update tboutlog set msgfolder='SentItemsOld' where msgcode=2");
    prompt().reset();
    ASSERT_TRUE(rightClickAndPick(node(NodeKind::SentFolder, "SentItemsOld"), "mnuSentItemsDelete"));
    EXPECT_EQ(tree()->currentItem(), node(NodeKind::SentItems));
    // Only row 1 is left in tboutlog, and no Sent Items folders remain.
    EXPECT_EQ(count(db, "select count(*) from tboutlog"), 1);
    EXPECT_EQ(count(db, "select count(*) from tbsentitems"), 0);
    EXPECT_EQ(listed(), (QList<qint64>{1}));
}
