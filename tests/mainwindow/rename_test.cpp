// Renaming groups and user folders: the checks, the single transaction, the
// settings that follow a group, and the in-place edit in the tree.
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "mainwindow/FolderTree.h"
#include "mainwindow/CommandTable.h"
#include "mainwindow/FolderNavigator.h"
#include "mainwindow/ListPane.h"
#include "mainwindow/MainWindow.h"
#include "folders/ui/FolderWiring.h"
#include "folders/RenameService.h"
#include "base/EngineState.h"
#include "app/AppController.h"
#include "base/Settings.h"
#include "support/ScriptedWindowServices.h"
#include "support/TestEnv.h"
#include "Seed.h"

namespace {

// Reads the first cell of the query's result as an int. Most calls pass a count(*) query, but the
// helper also returns a single column value when the query selects one.
int count(Database& db, const QString& sql, const QVariantList& binds = {})
{
    return db.query(sql, binds).value(0, 0).toInt();
}

using Outcome = RenameService::Outcome;

} // namespace

// cleanName trims only spaces and cuts the result to 40 characters. A name of 50 'x' comes back as
// 40 'x'.
TEST(RenameService, NameIsTrimmedOfBlanksAndCutTo40)
{
    EXPECT_EQ(RenameService::cleanName("  Work  "), "Work");
    // Tabs are not treated as blanks, so they stay on both ends.
    EXPECT_EQ(RenameService::cleanName("\tTab\t"), "\tTab\t");
    EXPECT_EQ(RenameService::cleanName(QString(50, 'x')), QString(40, 'x'));
    // A name of spaces only cleans to empty, and rename() answers that with Cancelled and no
    // prompt.
    EXPECT_EQ(RenameService::cleanName("   "), "");
}

TEST(RenameService, GroupRenameCarriesMembersAndBothSettings)
{
    testenv::FreshDb f;
    testenv::prompt().reset();
    Database& db = f.db();
    seed::group(db, "Family");
    seed::group(db, "Work");
    seed::member(db, "Family", "+441");
    seed::member(db, "Family", "+442");
    seed::member(db, "Work", "+441");
    // Both settings start out naming the old group, so the test can check that each follows the
    // rename.
    Settings::save("SettingAutFwd", "family");  // the same group in another case
    Settings::save("SettingGrpSnd", "Family");
    EngineState st;
    // Only the auto-forward group matches the renamed one. The group-send group is there to show
    // that an unmatched value is left alone.
    st.sAutoFwdGroup = "Family";
    st.sGroupSendGroup = "Work";

    // Passing &st lets the service rename the in-memory engine state too. The padded "  Relatives
    // " must be cleaned before it is stored.
    const auto r = RenameService(db, testenv::prompt(), &st).rename(NodeKind::Group, "Family", "  Relatives ");
    ASSERT_EQ(r.outcome, Outcome::Renamed);
    EXPECT_EQ(r.newName, "Relatives");
    // For a group the key is the bare name. Folders instead get their tree prefix, as in the
    // FolderRenameMovesItsMessagesOnly test.
    EXPECT_EQ(r.newKey, "Relatives");
    EXPECT_EQ(count(db, "select count(*) from tbgrps where grpnam='Relatives'"), 1);
    EXPECT_EQ(count(db, "select count(*) from tbgrps where grpnam='Family'"), 0);
    // Both Family members move to the new name. The Work membership of +441 must not be touched.
    EXPECT_EQ(count(db, "select count(*) from tbaddrgrps where grpnam='Relatives'"), 2);
    EXPECT_EQ(count(db, "select count(*) from tbaddrgrps where grpnam='Work'"), 1);
    // The lower-case "family" setting is rewritten too, so settings are matched to the old name
    // without regard to case.
    EXPECT_EQ(Settings::text("SettingAutFwd"), "Relatives");
    EXPECT_EQ(Settings::text("SettingGrpSnd"), "Relatives");
    EXPECT_EQ(st.sAutoFwdGroup, "Relatives");
    // The group-send state named another group, so it keeps its value.
    EXPECT_EQ(st.sGroupSendGroup, "Work");
    // A rename that succeeds shows no box.
    EXPECT_EQ(testenv::prompt().count(), 0);
    // The transaction must be closed when the service returns.
    EXPECT_FALSE(db.inTransaction());
}

TEST(RenameService, CaseOnlyEmptyAndDuplicateChangeNothing)
{
    testenv::FreshDb f;
    testenv::prompt().reset();
    Database& db = f.db();
    seed::group(db, "Family");
    seed::group(db, "Work");
    seed::inboxFolder(db, "InboxBills");
    seed::inboxFolder(db, "InboxTrips");
    seed::sentFolder(db, "SentItemsOld");
    seed::sentFolder(db, "SentItemsNew");
    Settings::save("SettingAutFwd", "Family");
    RenameService service(db, testenv::prompt());

    // "FAMILY " trims to a name that differs from the old one only in case. That is Ignored:
    // nothing is written and no box is shown.
    EXPECT_EQ(service.rename(NodeKind::Group, "Family", "FAMILY ").outcome, Outcome::Ignored);
    // A blank name cancels without warning the user.
    EXPECT_EQ(service.rename(NodeKind::Group, "Family", "   ").outcome, Outcome::Cancelled);
    EXPECT_EQ(testenv::prompt().count(), 0);
    // The binary collation proves the stored name kept its original case after the case-only
    // attempt.
    EXPECT_EQ(count(db, "select count(*) from tbgrps where grpnam='Family' collate binary"), 1);

    // A duplicate is found without regard to case, warned about once, and
    // rolled back before the warning shows.
    EXPECT_EQ(service.rename(NodeKind::Group, "Family", "work").outcome, Outcome::Cancelled);
    // The empty and case-only attempts above added nothing, so this warning is the only entry so
    // far.
    ASSERT_EQ(testenv::prompt().count(), 1);
    EXPECT_EQ(testenv::prompt().shown()[0].title, "Warning");
    EXPECT_EQ(testenv::prompt().shown()[0].text, "This Group already exists.\nPlease use another Group Name.");
    // The setting still names Family, so the rolled-back attempt touched no setting.
    EXPECT_EQ(Settings::text("SettingAutFwd"), "Family");

    // Folder names are compared without their key prefix and without regard to case. "TRIPS"
    // clashes with InboxTrips.
    EXPECT_EQ(service.rename(NodeKind::InboxFolder, "Bills", "TRIPS").outcome, Outcome::Cancelled);
    // Sent Items folders are checked the same way, against other Sent Items folders.
    EXPECT_EQ(service.rename(NodeKind::SentFolder, "Old", "New").outcome, Outcome::Cancelled);
    // Three boxes so far: the group warning, then one warning for each folder.
    ASSERT_EQ(testenv::prompt().count(), 3);
    // Folders get their own wording, unlike the group box at index 0.
    EXPECT_EQ(testenv::prompt().shown()[2].text, "This Folder already exists.\nPlease use another Folder Name.");
    // Neither a new row nor a changed key was left behind by the cancelled folder renames.
    EXPECT_EQ(count(db, "select count(*) from tbinbox"), 2);
    EXPECT_EQ(count(db, "select count(*) from tbinbox where key='InboxBills'"), 1);
    EXPECT_FALSE(db.inTransaction());

    // Fixed nodes are never renamed.
    EXPECT_EQ(service.rename(NodeKind::Inbox, "Inbox", "Post").outcome, Outcome::Cancelled);
}

TEST(RenameService, FolderRenameMovesItsMessagesOnly)
{
    testenv::FreshDb f;
    Database& db = f.db();
    seed::inboxFolder(db, "InboxBills");
    seed::sentFolder(db, "SentItemsBills");
    // Message 1 sits in the user folder and message 2 in the fixed Inbox. Sent message 3 sits in a
    // Sent Items folder with the same display name.
    seed::inbox(db, 1, "+441", "2024-01-01 10:00:00", "O", "InboxBills");
    seed::inbox(db, 2, "+441", "2024-01-01 10:00:00", "O", "Inbox");
    seed::sent(db, 3, "+441", "2024-01-01 10:00:00", "2024-01-01 10:00:00", "C", "SentItemsBills");

    // The caller passes display names. The service adds the "Inbox" prefix, so "Paid bills"
    // becomes the key "InboxPaid bills", space and all.
    const auto r = RenameService(db, testenv::prompt()).rename(NodeKind::InboxFolder, "Bills", "Paid bills");
    ASSERT_EQ(r.outcome, Outcome::Renamed);
    EXPECT_EQ(r.newKey, "InboxPaid bills");
    EXPECT_EQ(count(db, "select count(*) from tbinbox where key='InboxPaid bills'"), 1);
    // count() returns msgcode here, so the 1 confirms that message 1 itself moved.
    EXPECT_EQ(count(db, "select msgcode from tbinqueue where msgfolder='InboxPaid bills'"), 1);
    // The fixed Inbox keeps its own message.
    EXPECT_EQ(count(db, "select count(*) from tbinqueue where msgfolder='Inbox'"), 1);
    // The Sent Items folder of the same name is another folder.
    EXPECT_EQ(count(db, "select count(*) from tboutlog where msgfolder='SentItemsBills'"), 1);
    // The Sent Items folder keeps its key, so only the inbox folder was renamed.
    EXPECT_EQ(count(db, "select count(*) from tbsentitems where key='SentItemsBills'"), 1);
}

TEST(RenameService, AFailedStatementRollsEverythingBack)
{
    testenv::FreshDb f;
    testenv::prompt().reset();
    Database& db = f.db();
    seed::group(db, "Family");
    seed::member(db, "Family", "+441");
    // A member row left under the new name makes the second update fail.
    seed::member(db, "Relatives", "+441");
    Settings::save("SettingAutFwd", "Family");
    EngineState st;
    st.sAutoFwdGroup = "Family";

    // The group row is updated first. The member update then fails on the leftover Relatives row,
    // so the whole rename must be undone.
    EXPECT_EQ(RenameService(db, testenv::prompt(), &st).rename(NodeKind::Group, "Family", "Relatives").outcome, Outcome::Cancelled);
    EXPECT_EQ(count(db, "select count(*) from tbgrps where grpnam='Family'"), 1);
    EXPECT_EQ(count(db, "select count(*) from tbaddrgrps where grpnam='Family'"), 1);
    // The setting and the in-memory state both keep the old name. Neither may change unless every
    // statement succeeds.
    EXPECT_EQ(Settings::text("SettingAutFwd"), "Family");
    EXPECT_EQ(st.sAutoFwdGroup, "Family");
    ASSERT_EQ(testenv::prompt().count(), 1);
    // A failed statement brings a database error box, not the duplicate warning.
    EXPECT_EQ(testenv::prompt().shown()[0].title, "Database Error");
    EXPECT_EQ(testenv::prompt().shown()[0].text, "Unable to rename group.");

    // The same for a folder whose messages cannot be moved.
    seed::sentFolder(db, "SentItemsOld");
    // Message 5 gives the folder rename a message to move.
    seed::sent(db, 5, "+441", "2024-01-01 10:00:00", "2024-01-01 10:00:00", "C", "SentItemsOld");
    // The trigger aborts any update of tboutlog, so moving the folder's messages always fails.
    seed::exec(db, "create trigger t before update on tboutlog begin select raise(abort, 'refused'); end");
    // The new name "Older" clashes with nothing, so only the failing message move can cancel this
    // rename.
    EXPECT_EQ(RenameService(db, testenv::prompt()).rename(NodeKind::SentFolder, "Old", "Older").outcome, Outcome::Cancelled);
    // The folder row's key change was rolled back along with the message move.
    EXPECT_EQ(count(db, "select count(*) from tbsentitems where key='SentItemsOld'"), 1);
    EXPECT_FALSE(db.inTransaction());
}

TEST(RenameInTree, TypedNameIsWrittenThroughTheEditor)
{
    testenv::FreshDb f;
    testenv::prompt().reset();
    Database& db = f.db();
    seed::group(db, "Family");
    seed::group(db, "Work");
    seed::inboxFolder(db, "InboxBills");
    seed::inbox(db, 1, "+441", "2024-01-01 10:00:00", "O", "InboxBills");
    // The scripted prompt records boxes, so the tree test can look for the duplicate warning.
    AppController app(db, nullptr, testenv::prompt(), testenv::windows());
    MainWindow w(app);
    // Wires the navigator's folder actions to the app. Without them, the edits below would have no
    // service to write through.
    installFolderActions(w.navigator(), w.commands(), app, app.outbox());
    w.populate();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    // Drives one edit as a user would. It starts the edit, waits for the tree's line editor to
    // show, replaces its text, commits with Return, and waits up to 20 seconds for the editor to
    // go.
    auto rename = [&](QTreeWidgetItem* item, const QString& typed) {
        // startRename reports whether the node can be edited at all. It returns false for fixed
        // nodes.
        ASSERT_TRUE(w.navigator().startRename(item));
        QLineEdit* editor = nullptr;
        ASSERT_TRUE(testenv::waitUntil([&] { return (editor = w.navigator().folderTree()->findChild<QLineEdit*>()) != nullptr
                                                       && editor->isVisible(); }));
        // Selecting all makes the typed text replace the old label instead of being added to it.
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // The wait's result is not asserted. The checks after each call show whether the edit was
        // applied.
        testenv::waitUntil([&] { return !w.navigator().folderTree()->findChild<QLineEdit*>(); }, 20000);
    };

    // The folder being shown: its key, the current folder and the heading follow.
    FolderTree* tree = w.navigator().folderTree();
    QTreeWidgetItem* bills = tree->findNode(NodeKind::InboxFolder, "InboxBills");
    // Making the folder current puts its messages in the list, so the heading and current-folder
    // state can be watched as they follow the rename.
    tree->setCurrentItem(bills);
    // The heading is the label after two spaces, with the message count in brackets.
    EXPECT_EQ(w.lists().heading(), "  Bills (1)");
    rename(bills, "Paid");
    EXPECT_EQ(bills->text(0), "Paid");
    EXPECT_EQ(FolderTree::keyOf(bills), "InboxPaid");
    // The engine's current folder follows the new key, as well as the tree item and the navigator.
    EXPECT_EQ(app.state().sCurrentFolder, "InboxPaid");
    EXPECT_EQ(w.navigator().nodeKey(), "InboxPaid");
    // The heading is refreshed later than the edit, so the test waits for it.
    EXPECT_TRUE(testenv::waitUntil([&] { return w.lists().heading() == "  Paid (1)"; }));
    EXPECT_EQ(count(db, "select count(*) from tbinqueue where msgfolder='InboxPaid'"), 1);

    // A duplicate leaves the label as it was.
    QTreeWidgetItem* family = tree->findNode(NodeKind::Group, "Family");
    // "WORK" clashes with Work without regard to case. The label must go back to its old text
    // after the warning.
    rename(family, "WORK");
    EXPECT_EQ(family->text(0), "Family");
    EXPECT_EQ(FolderTree::keyOf(family), "Family");
    EXPECT_TRUE(testenv::prompt().sawText("This Group already exists.\nPlease use another Group Name."));

    rename(family, "Friends");
    EXPECT_EQ(family->text(0), "Friends");
    EXPECT_EQ(FolderTree::keyOf(family), "Friends");
    // The navigator's selection reports the new group name once the rename has gone through.
    EXPECT_EQ(w.navigator().selectedNode(), "Friends");

    // Fixed nodes cannot be edited.
    EXPECT_FALSE(w.navigator().startRename(tree->fixedNode(NodeKind::Inbox)));
}
