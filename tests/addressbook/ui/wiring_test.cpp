// The address book in the main window: the list and its heading, the keys
// of the address and group toolbars, the tree's group commands, the forms
// opened from the message lists, and the views kept in step after a save.
#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <gtest/gtest.h>

#include "remote/QtPrint.h"

#include "addressbook/ui/AddressBookWiring.h"
#include "addressbook/ui/AddressListModel.h"
#include "addressbook/ui/CheckListDialog.h"
#include "addressbook/ui/GroupAddDialog.h"
#include "app/AppController.h"
#include "compose/ui/ComposeWiring.h"
#include "base/Database.h"
#include "base/Settings.h"
#include "mainwindow/FolderTree.h"
#include "mainwindow/CommandTable.h"
#include "mainwindow/FolderNavigator.h"
#include "mainwindow/ListPane.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MessageListModel.h"
#include "mainwindow/Seed.h"
#include "support/ScriptedWindowServices.h"
#include "support/TestEnv.h"

namespace {

// Runs the query and returns the first column of its first row as an int, which is how the tests
// read a `count(*)`.
int count(Database& db, const QString& sql, const QVariantList& binds = {})
{
    return db.query(sql, binds).value(0, 0).toInt();
}

// Each test starts from a fresh database with three addresses, three groups, three memberships and
// two inbox messages. It then builds the controller and the main window, installs the address book
// and fills the window. Teardown drops the window and flushes deferred deletes, so dialogs from
// one test do not outlive it.
class WiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scripted prompt and window services are shared by every test, so answers queued and
        // prompts counted by an earlier test are cleared here.
        testenv::prompt().reset();
        testenv::windows().reset();
        // Settings persist between tests, so keys such as `SettingAutFwd` saved by the group tests
        // are wiped before each seed.
        Settings::clear();
        seed::address(db, "+441", "Ann", "Lee");
        // An empty last name still yields a blank after the first name, so this entry lists as
        // "bob |+442".
        seed::address(db, "+442", "bob", "");
        seed::address(db, "+443", "Cy", "Dee");
        seed::group(db, "Family");
        seed::group(db, "Sales");
        seed::group(db, "Work");
        // Sales holds `+441`, Work holds `+441` and `+443`, and Family is empty. `+441` is in two
        // groups, which the removal tests use to tell "leave this group" from "leave the book".
        seed::member(db, "Sales", "+441");
        seed::member(db, "Work", "+441");
        seed::member(db, "Work", "+443");
        // Message 1 comes from a number in the book (`+443`) and message 2 from one that is not
        // (`+449`). The sender test opens the edit form for the first and the add form for the
        // second.
        seed::inbox(db, 1, "+443", "2024-01-01 10:00:00", "O");
        seed::inbox(db, 2, "+449", "2024-01-02 10:00:00", "O");
        app = std::make_unique<AppController>(db, nullptr, testenv::prompt(), testenv::windows());
        w = std::make_unique<MainWindow>(*app);
        // The returned `AddressBookUi` is kept as a plain pointer. The window holds it, so it
        // lives as long as `w`.
        ui = installAddressBook(w->navigator(), w->commands(), *app);
        w->populate();
    }
    void TearDown() override
    {
        testenv::windows().reset();
        w.reset();
        // Dialogs closed with `deleteLater` are destroyed here, after the window goes, so none is
        // left for the next test's `openForm` to find.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void showGroup(const QString& name)
    {
        // Selecting the group's tree node is what switches the list. The tests rely on that change
        // alone to refill the rows and the heading.
        w->navigator().folderTree()->setCurrentItem(w->navigator().folderTree()->findNode(NodeKind::Group, name));
    }
    QStringList listed() const
    {
        QStringList out;
        // Rows are read in the model's current order, as "name|number", so the expectations also
        // check the sort.
        for (int r = 0; r < ui->model()->rowCount(); ++r)
            out << ui->model()->rowAt(r).name + "|" + ui->model()->rowAt(r).number;
        return out;
    }
    void select(const QStringList& numbers)
    {
        // The selection is cleared first, so each call states the whole selection rather than
        // adding to the last one.
        QItemSelectionModel* sel = w->lists().addressList()->selectionModel();
        sel->clearSelection();
        for (const QString& n : numbers) {
            const int r = ui->model()->rowOfNumber(n);
            // An `ASSERT` inside a void helper returns only from the helper, not from the test.
            // The test then goes on with a partial selection and fails on its own checks.
            ASSERT_GE(r, 0) << n.toStdString();
            sel->select(ui->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            // `NoUpdate` moves the current row without touching the selection. The current row
            // ends on the last number given.
            sel->setCurrentIndex(ui->model()->index(r, 0), QItemSelectionModel::NoUpdate);
        }
    }
    AddressDialog* openForm()
    {
        // A form closed earlier is only scheduled for deletion. Flushing first keeps it from being
        // counted with a new one, and anything other than exactly one form gives `nullptr`.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto forms = w->findChildren<AddressDialog*>();
        return forms.size() == 1 ? forms.first() : nullptr;
    }
    QAction* menuEntry(QMenu& menu, const char* name)
    {
        // Entries are matched by object name, not by shown text, so the mnemonic in text like
        // "&New Group" does not matter.
        for (QAction* a : menu.actions())
            if (a->objectName() == QLatin1String(name))
                return a;
        return nullptr;
    }

    // `f` is declared before `db`, so the reference binds to a database that already exists. `app`
    // and `w` are declared later and are destroyed before `f`.
    testenv::FreshDb f;
    Database& db = f.db();
    std::unique_ptr<AppController> app;
    std::unique_ptr<MainWindow> w;
    AddressBookUi* ui = nullptr;
};

} // namespace

TEST_F(WiringTest, TheBookAndEachGroupFillTheListWithTheirHeading)
{
    w->navigator().jumpToNode(NodeKind::AddressBook);
    // All three entries show, ordered by name.
    EXPECT_EQ(listed(), (QStringList{"Ann Lee|+441", "bob |+442", "Cy Dee|+443"}));
    // The heading is two blanks, the view's name, and its row count in parentheses.
    EXPECT_EQ(w->lists().heading(), "  Address Book (3)");
    EXPECT_TRUE(w->toolbar(ToolbarId::Address)->isVisibleTo(w.get()));
    EXPECT_EQ(w->lists().addressList()->model()->headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(w->lists().addressList()->model()->headerData(1, Qt::Horizontal).toString(), "Number");

    showGroup("Work");
    EXPECT_EQ(listed(), (QStringList{"Ann Lee|+441", "Cy Dee|+443"}));
    EXPECT_EQ(w->lists().heading(), "  Work (2)");
    EXPECT_TRUE(w->toolbar(ToolbarId::Group)->isVisibleTo(w.get()));

    // A message folder empties the address list.
    w->navigator().jumpToNode(NodeKind::Inbox);
    // Switching to a message folder leaves no address rows behind.
    EXPECT_EQ(ui->model()->rowCount(), 0);
}

TEST_F(WiringTest, HeadingClicksSortAscendingEveryTimeAndKeepTheSelection)
{
    // This entry is seeded after the fixture filled the window; jumping to the book reloads it.
    seed::address(db, "+440", "ann", "Able");
    w->navigator().jumpToNode(NodeKind::AddressBook);
    select({"+443"});
    QHeaderView* header = w->lists().addressList()->header();
    // Column 1 is Number, so ascending order puts `+440` first.
    emit header->sectionClicked(1);
    EXPECT_EQ(ui->model()->rowAt(0).number, "+440");
    emit header->sectionClicked(0);
    // "ann Able" comes before "Ann Lee", and "bob" comes before "Cy", so the name order ignores
    // case. A byte-wise order would put "Ann" ahead of "ann" and "Cy" ahead of "bob".
    EXPECT_EQ(listed(), (QStringList{"ann Able|+440", "Ann Lee|+441", "bob |+442", "Cy Dee|+443"}));
    // A second click on the same column sorts ascending again rather than reversing, so "ann Able"
    // stays first.
    emit header->sectionClicked(0);
    EXPECT_EQ(listed().first(), "ann Able|+440");
    // The selection follows the `+443` row through both reorderings instead of staying on a row
    // position.
    EXPECT_EQ(ui->selectedAddresses().size(), 1);
    EXPECT_EQ(ui->selectedAddresses().first().number, "+443");

    // Ctrl+A selects every row.
    QTest::keyClick(w->lists().addressList(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(ui->selectedAddresses().size(), 4);
}

TEST_F(WiringTest, DeleteAddressesAsksThenDeletesWithMemberships)
{
    w->navigator().jumpToNode(NodeKind::AddressBook);
    // With nothing selected the command only asks for a selection and deletes nothing.
    w->commands().run(Command::AddressDelete);
    ASSERT_EQ(testenv::prompt().count(), 1);
    EXPECT_EQ(testenv::prompt().shown()[0].text, "Please select items to delete");

    select({"+441", "+443"});
    // The prompt is cleared so the next count covers only the confirmation the Delete key raises.
    testenv::prompt().reset();
    testenv::prompt().queue(UserPrompt::Answer::No);
    QTest::keyClick(w->lists().addressList(), Qt::Key_Delete);
    ASSERT_EQ(testenv::prompt().count(), 1);
    EXPECT_EQ(testenv::prompt().shown()[0].title, "Delete Selected Items...");
    EXPECT_EQ(testenv::prompt().shown()[0].text, "The selected items will be deleted from the Address Book.\n"
                                                  "You will not be able to recover the deleted items.\n"
                                                  "Confirm delete selected items?");
    // Answering No leaves all three rows.
    EXPECT_EQ(ui->model()->rowCount(), 3);

    // Nothing is queued this time, and the scripted prompt's reply goes ahead with the delete.
    QTest::keyClick(w->lists().addressList(), Qt::Key_Delete);
    EXPECT_EQ(listed(), QStringList{"bob |+442"});
    EXPECT_EQ(w->lists().heading(), "  Address Book (1)");
    EXPECT_EQ(count(db, "select count(*) from tbaddrs"), 1);
    // Deleting `+441` and `+443` removes all three memberships too: `+441` in Sales and Work,
    // `+443` in Work.
    EXPECT_EQ(count(db, "select count(*) from tbaddrgrps"), 0);
}

TEST_F(WiringTest, RemovingGroupMembersAsksWithNoAsTheDefault)
{
    showGroup("Work");
    select({"+441"});
    testenv::prompt().queue(UserPrompt::Answer::Cancel);
    // In a group's view the Delete key asks whether to drop the entry from the book as well,
    // instead of the book's delete question.
    QTest::keyClick(w->lists().addressList(), Qt::Key_Delete);
    ASSERT_EQ(testenv::prompt().count(), 1);
    const auto& asked = testenv::prompt().shown()[0];
    EXPECT_EQ(asked.title, "Delete from Group...");
    EXPECT_EQ(asked.text, "Delete selected item from Address Book as well?");
    EXPECT_EQ(asked.buttons, UserPrompt::Buttons::YesNoCancelDefaultNo);
    // Cancel changes nothing, so Work still lists two rows.
    EXPECT_EQ(ui->model()->rowCount(), 2);

    // No: the membership only.
    testenv::prompt().queue(UserPrompt::Answer::No);
    // The toolbar's remove command asks the same question as the Delete key.
    w->commands().run(Command::GroupRemove);
    EXPECT_EQ(listed(), QStringList{"Cy Dee|+443"});
    EXPECT_EQ(w->lists().heading(), "  Work (1)");
    EXPECT_EQ(count(db, "select count(*) from tbaddrs where addrno='+441'"), 1);
    // `+441` stays in the book and keeps its Sales membership; only the Work row is gone.
    EXPECT_EQ(count(db, "select count(*) from tbaddrgrps where addrno='+441'"), 1);

    // Yes: the entry leaves the book and every group.
    showGroup("Sales");
    select({"+441"});
    testenv::prompt().queue(UserPrompt::Answer::Yes);
    w->commands().run(Command::GroupRemove);
    // Yes removes `+441` from Sales, from the book and from every other group, so no row for that
    // number is left.
    EXPECT_EQ(ui->model()->rowCount(), 0);
    EXPECT_EQ(count(db, "select count(*) from tbaddrs where addrno='+441'"), 0);
    EXPECT_EQ(count(db, "select count(*) from tbaddrgrps where addrno='+441'"), 0);
}

TEST_F(WiringTest, AddingMembersOffersNonMembersAndAFailureKeepsThePickerOpen)
{
    showGroup("Sales");
    QStringList offered;
    bool untickedStayedOpen = false;
    // The modal runner stands in for running the dialog. It drives the picker from inside and
    // returns the dialog's result as the exec result.
    testenv::windows().setModalRunner([&](QDialog& d) {
        auto& p = static_cast<CheckListDialog&>(d);
        EXPECT_EQ(p.objectName(), "frmGroupMemberAdd");
        EXPECT_EQ(p.windowTitle(), "Address List");
        // Only non-members are offered: Sales already holds `+441`, leaving `+442` and `+443`.
        for (int i = 0; i < p.rowCount(); ++i)
            offered << p.tagOf(i);
        // A row highlighted but none ticked: nothing added, and said so.
        p.lsvList->setCurrentItem(p.row(1));
        // A highlighted but unticked row does not count. Accept keeps the dialog open and raises
        // one prompt.
        p.cmdAccept->click();
        untickedStayedOpen = p.result() != QDialog::Accepted;
        EXPECT_EQ(testenv::prompt().count(), 1);
        // Row 1 is `+443`, so after this accept Sales holds `+441` and `+443`.
        p.setTicked(1, true);
        p.cmdAccept->click();
        return d.result();
    });
    // The count check inside the runner relies on this reset, so the unticked accept is the only
    // prompt.
    testenv::prompt().reset();
    w->commands().run(Command::GroupAdd);
    EXPECT_TRUE(untickedStayedOpen);
    ASSERT_EQ(testenv::prompt().count(), 1);
    EXPECT_EQ(testenv::prompt().shown()[0].text, "Please tick the items to add");
    EXPECT_EQ(offered, (QStringList{"+442", "+443"}));
    EXPECT_EQ(listed(), (QStringList{"Ann Lee|+441", "Cy Dee|+443"}));
    EXPECT_EQ(w->lists().heading(), "  Sales (2)");
    EXPECT_EQ(count(db, "select count(*) from tbaddrgrps where grpnam='Sales'"), 2);

    // The trigger makes any insert of `+442` into `tbaddrgrps` fail, forcing a database error on
    // the next add.
    seed::exec(db, "create trigger no2 before insert on tbaddrgrps when new.addrno='+442' "
                   "begin select raise(abort, 'no'); end");
    bool stayedOpen = false;
    testenv::windows().setModalRunner([&](QDialog& d) {
        auto& p = static_cast<CheckListDialog&>(d);
        // `+443` has joined, so row 0 is now `+442`, the only non-member left and the one the
        // trigger refuses.
        p.setTicked(0, true);
        p.cmdAccept->click();
        // The failed insert leaves the picker open with a "Database Error" prompt. Cancel then
        // closes it, and Sales keeps its two members.
        stayedOpen = p.result() != QDialog::Accepted;
        p.cmdCancel->click();
        return d.result();
    });
    w->commands().run(Command::GroupAdd);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(testenv::prompt().shown().last().text, "Process incomplete. Please check and try again");
    EXPECT_EQ(testenv::prompt().shown().last().title, "Database Error");
    EXPECT_EQ(ui->model()->rowCount(), 2);
}

TEST_F(WiringTest, TreeMenuCreatesAndDeletesGroups)
{
    FolderTree* tree = w->navigator().folderTree();
    QMenu rootMenu;
    w->navigator().fillNodeMenu(rootMenu, tree->fixedNode(NodeKind::AddressBook));
    QAction* add = menuEntry(rootMenu, "mnuGroupRootNew");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), "&New Group");
    QMenu inboxMenu;
    w->navigator().fillNodeMenu(inboxMenu, tree->fixedNode(NodeKind::Inbox));
    // "New Group" belongs to the address book node's menu only; a message folder's menu lacks it.
    EXPECT_EQ(menuEntry(inboxMenu, "mnuGroupRootNew"), nullptr);

    testenv::windows().setModalRunner([](QDialog& d) {
        auto& g = static_cast<GroupAddDialog&>(d);
        // The blanks around the name are trimmed, so the group is stored and found as "Bowling".
        g.txtGrpNam->setText(" Bowling ");
        g.cmdAdd->click();
        return d.result();
    });
    add->trigger();
    QTreeWidgetItem* bowling = tree->findNode(NodeKind::Group, "Bowling");
    ASSERT_NE(bowling, nullptr);
    // The new group becomes the current node and its empty list is shown.
    EXPECT_EQ(tree->currentItem(), bowling);
    EXPECT_EQ(w->lists().heading(), "  Bowling (0)");

    // Deleting the group shown selects the next one and shows it.
    Settings::save("SettingAutFwd", "Bowling");
    // One setting names the group in another case. Both are reset to "None" below, so the match
    // ignores case.
    Settings::save("SettingGrpSnd", "bowling");
    QMenu groupMenu;
    w->navigator().fillNodeMenu(groupMenu, bowling);
    QAction* rename = menuEntry(groupMenu, "mnuGroupRename");
    ASSERT_NE(rename, nullptr);
    EXPECT_EQ(rename->text(), "&Rename Group");
    // The window is shown before the rename, and the inline editor is then looked up on the tree's
    // viewport.
    w->show();
    rename->trigger();
    auto* editor = tree->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "Bowling");
    // Escape leaves the edit, so the group keeps its name for the delete that follows.
    QTest::keyClick(editor, Qt::Key_Escape);
    // The tree is rebuilt while the menu is open: the command finds the
    // group's new node.
    w->navigator().populateFolderTree(NodeKind::Group, "Bowling");
    bowling = tree->findNode(NodeKind::Group, "Bowling");
    QAction* del = menuEntry(groupMenu, "mnuGroupDelete");
    ASSERT_NE(del, nullptr);
    testenv::prompt().reset();
    // No answer is queued, so the confirmation goes ahead.
    del->trigger();
    EXPECT_EQ(testenv::prompt().shown()[0].text, "Confirm delete selected group?");
    EXPECT_EQ(testenv::prompt().shown()[0].title, "Delete");
    EXPECT_EQ(tree->findNode(NodeKind::Group, "Bowling"), nullptr);
    // Groups run Bowling, Family, Sales, Work. Removing the shown Bowling moves to the next one,
    // Family.
    EXPECT_EQ(FolderTree::keyOf(tree->currentItem()), "Family");
    EXPECT_EQ(w->lists().heading(), "  Family (0)");
    EXPECT_EQ(Settings::text("SettingAutFwd"), "None");
    EXPECT_EQ(Settings::text("SettingGrpSnd"), "None");
    // The controller's copy of the auto-forward group is cleared along with the stored setting.
    EXPECT_EQ(app->state().sAutoFwdGroup, "None");

    // The last group shown: the one before it. A group right-clicked while
    // another is shown: the view stays.
    showGroup("Work");
    QMenu workMenu;
    w->navigator().fillNodeMenu(workMenu, tree->findNode(NodeKind::Group, "Work"));
    menuEntry(workMenu, "mnuGroupDelete")->trigger();
    // Work has no group after it, so the one before it, Sales, is shown.
    EXPECT_EQ(FolderTree::keyOf(tree->currentItem()), "Sales");
    QMenu familyMenu;
    w->navigator().fillNodeMenu(familyMenu, tree->findNode(NodeKind::Group, "Family"));
    menuEntry(familyMenu, "mnuGroupDelete")->trigger();
    // Family is deleted while Sales is shown, so the view stays on Sales with its one member,
    // `+441`.
    EXPECT_EQ(FolderTree::keyOf(tree->currentItem()), "Sales");
    EXPECT_EQ(w->lists().heading(), "  Sales (1)");
    QMenu salesMenu;
    w->navigator().fillNodeMenu(salesMenu, tree->findNode(NodeKind::Group, "Sales"));
    testenv::prompt().queue(UserPrompt::Answer::No);
    menuEntry(salesMenu, "mnuGroupDelete")->trigger();
    EXPECT_NE(tree->findNode(NodeKind::Group, "Sales"), nullptr);
    // Deleting the only group left puts the address book node back as current.
    menuEntry(salesMenu, "mnuGroupDelete")->trigger();
    EXPECT_EQ(tree->currentItem(), tree->fixedNode(NodeKind::AddressBook));
    EXPECT_EQ(count(db, "select count(*) from tbgrps"), 0);
    // Deleting groups removes no addresses.
    EXPECT_EQ(count(db, "select count(*) from tbaddrs"), 3);
}

TEST_F(WiringTest, FormsFromTheToolbarsKeepTheListInStep)
{
    w->navigator().jumpToNode(NodeKind::AddressBook);
    w->commands().run(Command::AddressEdit);
    // Edit with no selection opens no form.
    EXPECT_EQ(openForm(), nullptr);  // nothing selected

    select({"+442"});
    emit w->lists().addressList()->doubleClicked(ui->model()->index(ui->model()->rowOfNumber("+442"), 0));
    AddressDialog* form = openForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), "frmAddressEdit");
    EXPECT_EQ(form->text(AddressField::FirstName), "bob");
    form->setText(AddressField::LastName, "Ray");
    // The number itself is changed, from `+442` to `+452`. The saved row is replaced in place in
    // the list.
    form->setText(AddressField::PhoneNo, "+452");
    form->cmdSave->click();
    EXPECT_EQ(listed(), (QStringList{"Ann Lee|+441", "bob Ray|+452", "Cy Dee|+443"}));

    w->commands().run(Command::AddressNew);
    form = openForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), "frmAddressAdd");
    EXPECT_EQ(form->text(AddressField::PhoneNo), "");
    form->setText(AddressField::FirstName, "Dee");
    form->setText(AddressField::PhoneNo, "+444");
    form->cmdSave->click();
    // The new entry joins the book's list without a reload, and the heading count rises to 4.
    EXPECT_EQ(listed().last(), "Dee |+444");
    EXPECT_EQ(w->lists().heading(), "  Address Book (4)");

    // In a group's view a new entry shows only when it joins that group, and
    // an edited one leaves when it leaves the group.
    showGroup("Work");
    ui->NewAddress();
    form = openForm();
    ASSERT_NE(form, nullptr);
    form->setText(AddressField::FirstName, "Eve");
    form->setText(AddressField::PhoneNo, "+445");
    form->cmdSave->click();
    // The entry was not added to Work, so the group's view does not show it, and the heading keeps
    // its count of 2.
    EXPECT_EQ(ui->model()->rowOfNumber("+445"), -1);
    EXPECT_EQ(w->lists().heading(), "  Work (2)");

    select({"+443"});
    w->commands().run(Command::GroupEdit);
    form = openForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->groups(), QStringList{"Work"});
    // The form lists `+443`'s one group. Ticking it and pressing Delete takes Work off the entry
    // before the save.
    form->lsvGroup->item(0)->setCheckState(Qt::Checked);
    form->cmdDelete->click();
    form->cmdSave->click();
    // Saved without Work, `+443` leaves the group's view and the count drops to 1.
    EXPECT_EQ(listed(), QStringList{"Ann Lee|+441"});
    EXPECT_EQ(w->lists().heading(), "  Work (1)");
}

TEST_F(WiringTest, SenderOfAMessageOpensTheAddOrEditFormAndTheListFollows)
{
    w->navigator().jumpToNode(NodeKind::Inbox);
    MessageListModel* messages = w->lists().messageModel();
    ASSERT_EQ(messages->rowCount(), 2);
    QItemSelectionModel* sel = w->lists().messageList()->selectionModel();
    // Message 2's sender `+449` is not in the book, so the command below opens the add form with
    // that number filled in.
    const int unknown = messages->rowOfCode(2);
    sel->setCurrentIndex(messages->index(unknown, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    QList<SavedAddress> heard;
    // `addressSaved` is how other parts learn of a save. Exactly one emission with the new number
    // is expected.
    QObject::connect(ui, &AddressBookUi::addressSaved, [&](const SavedAddress& s) { heard << s; });
    w->commands().run(Command::InboxAddSender);
    AddressDialog* form = openForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), "frmAddressAdd");
    EXPECT_EQ(form->text(AddressField::PhoneNo), "+449");
    form->setText(AddressField::FirstName, "New");
    form->cmdSave->click();
    // The message list takes the new name at once; the empty last name leaves the trailing blank
    // in "New ".
    EXPECT_EQ(messages->rowAt(unknown).name, "New ");
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard[0].number, "+449");

    // Message 1's sender `+443` is in the book, so the same command opens the edit form with that
    // entry loaded.
    const int known = messages->rowOfCode(1);
    sel->setCurrentIndex(messages->index(known, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    w->commands().run(Command::InboxAddSender);
    form = openForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), "frmAddressEdit");
    EXPECT_EQ(form->text(AddressField::LastName), "Dee");
    form->setText(AddressField::FirstName, "Cyril");
    form->cmdSave->click();
    EXPECT_EQ(messages->rowAt(known).name, "Cyril Dee");

    // The message window's way in: a number with blanks around it.
    form = ui->openFormForNumber("  +441 ");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), "frmAddressEdit");
    EXPECT_EQ(form->loadedNumber(), "+441");
    form->close();
}

TEST(AddressBookLoad, TheProgramsLoadWiresTheAddressBookAndTheSendFormsPickers)
{
    testenv::FreshDb f;
    testenv::prompt().reset();
    seed::address(f.db(), "+441", "Ann", "Lee");
    seed::address(f.db(), "+442", "Bob", "");
    seed::group(f.db(), "Sales");
    AppController app(f.db(), nullptr, testenv::prompt(), testenv::windows());
    app.load(false);
    ASSERT_NE(app.window(), nullptr);
    // `addressBookOf` finds the address book that `load` installed on the window.
    AddressBookUi* ui = addressBookOf(*app.window());
    ASSERT_NE(ui, nullptr);
    // Installing again returns the instance already there rather than a second one.
    EXPECT_EQ(installAddressBook(app.window()->navigator(), app.window()->commands(), app), ui);
    app.window()->navigator().jumpToNode(NodeKind::AddressBook);
    EXPECT_EQ(ui->model()->rowCount(), 2);
    app.window()->commands().run(Command::AddressNew);
    // Deferred deletes are flushed so only live forms are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app.window()->findChildren<AddressDialog*>().size(), 1);

    // The send form's buttons open the pickers and keep what was ticked.
    SendFormOpener* opener = SendFormOpener::of(*app.window());
    ASSERT_NE(opener, nullptr);
    SendForm* form = opener->newMessage();
    ASSERT_NE(form, nullptr);
    form->chooseRecipients(compose::RecipientMode::AddressBook);
    ASSERT_TRUE(form->cmdAddresses()->isEnabled());
    ASSERT_TRUE(form->cmdGroups()->isEnabled());
    QStringList opened;
    testenv::windows().setModalRunner([&opened](QDialog& d) {
        auto& p = static_cast<CheckListDialog&>(d);
        opened << p.objectName();
        // The last row is ticked in each picker. The two addresses sort with `+442` last, and
        // Sales is the only group.
        p.setTicked(p.rowCount() - 1, true);
        p.cmdAccept->click();
        return d.result();
    });
    form->cmdAddresses()->click();
    form->cmdGroups()->click();
    // The runner is cleared before the checks, so nothing opened later is answered by it.
    testenv::windows().reset();
    EXPECT_EQ(opened, (QStringList{"frmPickAddress", "frmPickGroup"}));
    EXPECT_EQ(form->pickedAddresses(), (QList<SendForm::PickedAddress>{{"+442", "+442"}}));
    EXPECT_EQ(form->pickedGroups(), QStringList{"Sales"});
    app.release();
}
