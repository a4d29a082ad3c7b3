// The SIM phonebook in the main window, driven through the activity cycle
// against the simulated modem: read, clear, edit, add, delete, export and
// import, and Cancel at each form.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

#include "base/Database.h"
#include "base/EngineState.h"
#include "base/Sound.h"
#include "engine/ActivityScheduler.h"
#include "mainwindow/AppCommands.h"
#include "mainwindow/CommandTable.h"
#include "mainwindow/FolderNavigator.h"
#include "mainwindow/ListPane.h"
#include "mainwindow/MainWindow.h"
#include "modem/ModemLink.h"
#include "sim/SimListModel.h"
#include "sim/ui/SimForms.h"
#include "sim/ui/SimWiring.h"
#include "support/ScriptedWindowServices.h"
#include "support/SimModemLink.h"
#include "support/TestEnv.h"

namespace {

// Stands in for the application. Through it the window reaches the fixture's database, this state,
// the test prompt and window services, and a silent sound. Modem and outbox actions do nothing,
// and a close request is always allowed.
class TestApp : public AppCommands {
public:
    explicit TestApp(Database& db) : db_(db) {}
    Database& db() override { return db_; }
    EngineState& state() override { return st; }
    UserPrompt& prompt() override { return testenv::prompt(); }
    WindowServices& windows() override { return testenv::windows(); }
    SoundPlayer& sound() override { return sound_; }
    QString modemLog() override { return QString(); }
    void activateOutbox() override {}
    void detectModem() override {}
    void resetModem() override {}
    bool requestClose() override { return true; }
    void release() override {}
    // Public so the fixture can bind its st reference to it.
    EngineState st;

private:
    Database& db_;
    SilentSound sound_;
};

// Finds a visible top-level widget by object name. It gives nullptr if none is up or the widget is
// not a T, which lets tests assert that no dialog opened.
template <class T>
T* openDialog(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return qobject_cast<T*>(w);
    return nullptr;
}

// Builds the main window with the SIM phonebook installed against a simulated modem of 6 locations
// (numbers up to 12 characters, names up to 8). The tests then drive the forms and run the cycle
// by hand with sched.runActivities(). Member order matters: db binds to fresh, st to app's state,
// and link to st.
struct SimUi : ::testing::Test {
    testenv::FreshDb fresh;
    Database& db = fresh.db();
    TestApp app{db};
    EngineState& st = app.st;
    SimModem modem;
    ModemLink link{st};
    ActivityScheduler sched{st, db, testenv::prompt()};
    std::unique_ptr<MainWindow> window;
    SimPhonebookUi* ui = nullptr;
    // Connections made by cancelFormAt, kept so that any that never fired are cut in TearDown and
    // cannot press Cancel later.
    QList<QMetaObject::Connection> hooks;

    void SetUp() override
    {
        // Reset so that each test's count() and sawText() checks see only its own boxes and
        // answers.
        testenv::prompt().reset();
        ASSERT_TRUE(testenv::openSimModem(modem, link));
        modem.setPhonebookSize(6);
        modem.setPhonebookLimits(12, 8);
        // The cycle gets the link before the wiring below is handed sched.
        sched.setChannel(&link);
        window = std::make_unique<MainWindow>(app);
        window->populate();
        window->show();
        // Wires the SIM list, commands and status label to the app, cycle and link. The returned
        // object gives the tests the model, the phonebook and the actions they call.
        ui = installSimPhonebook(window->lists(), window->commands(), *window->statusLabel(), app, sched, link);
        st.bModemConnected = true;
    }
    void TearDown() override
    {
        for (const auto& h : hooks)
            QObject::disconnect(h);
        // A form left open fails the test here.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    SimListModel& list() { return ui->model(); }
    QList<int> shown()
    {
        QList<int> out;
        for (const SimEntry& e : list().entries())
            out << e.index;
        return out;
    }
    // Maps SIM locations to list rows through rowOfIndex and selects whole rows. The selection is
    // cleared first, so only the given locations end up selected.
    void selectIndices(const QList<int>& indices)
    {
        QTreeView* view = window->lists().simList();
        view->clearSelection();
        for (int i : indices)
            view->selectionModel()->select(list().index(list().rowOfIndex(i), 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Presses Cancel on the modal form when the modem receives the line
    // (once).
    void cancelFormAt(const QString& line, const char* form)
    {
        // The connection lives in a shared_ptr captured by the lambda, so the lambda can
        // disconnect itself after its one press.
        auto hook = std::make_shared<QMetaObject::Connection>();
        *hook = QObject::connect(&modem, &SimModem::commandReceived, &modem, [line, form, hook](const QString& l) {
            QWidget* w = QApplication::activeModalWidget();
            // Both the line and the named form must match: the same command may arrive while a
            // different form, or none, is modal.
            if (l == line && w && w->objectName() == QLatin1String(form)) {
                QObject::disconnect(*hook);
                w->findChild<QPushButton*>("cmdCancel")->click();
            }
        });
        hooks << *hook;
    }
    // Runs act on the modal dialog once it is up (the dialog runs its own
    // event loop, which serves this timer) until act returns true.
    void onModal(const char* form, std::function<bool(QWidget*)> act)
    {
        // Parented to the window so it goes with it if act never returns true. It polls every 10
        // ms until the named form is the visible modal and act accepts, then deletes itself.
        auto* timer = new QTimer(window.get());
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, form, act] {
            QWidget* w = QApplication::activeModalWidget();
            if (w && w->objectName() == QLatin1String(form) && w->isVisible() && act(w))
                timer->deleteLater();
        });
        timer->start();
    }
    // One pass of the cycle serves the request; the assert needs that read to have completed.
    void readSim()
    {
        st.bSIMReadRequest = true;
        sched.runActivities();
        ASSERT_TRUE(ui->phonebook().isCurrent());
    }
    // The address list with rows as the address book shows them, all selected.
    void chooseAddresses(const QList<QPair<QString, QString>>& rows)
    {
        // Rows go straight into the list's model as name and number; the assert requires that
        // model to be a QStandardItemModel.
        auto* m = qobject_cast<QStandardItemModel*>(window->lists().addressList()->model());
        ASSERT_NE(m, nullptr);
        for (const auto& r : rows)
            m->appendRow({new QStandardItem(r.first), new QStandardItem(r.second)});
        window->lists().addressList()->selectAll();
    }
};

} // namespace

TEST_F(SimUi, OpeningTheSimViewReadsTheSimIntoTheList)
{
    modem.setPhonebookEntry(1, "101", "Ann");
    modem.setPhonebookEntry(3, "+44103", "Smith, J");
    // Opening the SIM node only raises the read request. The read happens on the cycle's next
    // pass, which clears the flag.
    window->navigator().jumpToNode(NodeKind::SimCard);
    EXPECT_TRUE(st.bSIMReadRequest);
    sched.runActivities();
    EXPECT_FALSE(st.bSIMReadRequest);
    EXPECT_EQ(window->lists().simList()->model(), &list());
    EXPECT_EQ(shown(), QList<int>({1, 3}));
    EXPECT_EQ(list().index(1, 0).data().toString(), "Smith, J");
    // Each row carries an icon.
    EXPECT_FALSE(list().index(0, 0).data(Qt::DecorationRole).isNull());
    // The heading shows the number of rows read.
    EXPECT_EQ(window->lists().heading(), "  SIM Card (2)");
    // The name limit of 8 comes from the modem's limits set in SetUp.
    EXPECT_EQ(st.iSIMMaxNameLen, 8);
    EXPECT_EQ(testenv::prompt().count(), 0);
}

TEST_F(SimUi, CancelAtTheReadFormLeavesTheMapStale)
{
    for (int i = 1; i <= 6; ++i)
        modem.setPhonebookEntry(i, QString::number(100 + i), "N");
    // Cancel during location 2 in the read form: no box is shown, 3 is never asked, the map is
    // stale, and st.bCancelled is not left set.
    cancelFormAt("AT+CPBR=2", "frmSIMRead");
    st.bSIMReadRequest = true;
    sched.runActivities();
    EXPECT_FALSE(ui->phonebook().isCurrent());
    EXPECT_EQ(modem.commandCount("AT+CPBR=3"), 0);
    EXPECT_EQ(testenv::prompt().count(), 0);
    EXPECT_FALSE(st.bCancelled);

    // A failed read says so in the status bar and in a box.
    modem.addFault("AT+CPBR=?", 1, SimModem::Fault::error());
    st.bSIMReadRequest = true;
    sched.runActivities();
    EXPECT_TRUE(testenv::prompt().sawText("Error reading SIM Card."));
    EXPECT_EQ(window->statusLabel()->text(), "Error reading SIM Card.");
}

TEST_F(SimUi, ClearEmptiesTheSimAndReadsItAgain)
{
    for (int i = 1; i <= 6; ++i)
        modem.setPhonebookEntry(i, QString::number(100 + i), "N");
    readSim();
    // No leaves everything as it is.
    testenv::prompt().queue(UserPrompt::Answer::No);
    ui->clearSim();
    sched.runActivities();
    EXPECT_EQ(modem.commandCount("AT+CPBW"), 0);
    EXPECT_TRUE(testenv::prompt().sawText("Confirm Clear SIM Card?"));
    // The question defaults to No.
    EXPECT_EQ(testenv::prompt().shown().last().buttons, UserPrompt::Buttons::YesNoDefaultNo);

    // Cancel at the clear form: the read that follows shows what is left.
    cancelFormAt("AT+CPBW=2", "frmSIMClear");
    ui->clearSim();
    sched.runActivities();
    EXPECT_TRUE(testenv::prompt().sawText("Clearing not complete."));
    // The modem still erases location 2, the command in hand. The read that follows the clear then
    // brings the list and map in line with 3 to 6.
    EXPECT_EQ(modem.phonebook().keys(), QList<int>({3, 4, 5, 6}));
    EXPECT_EQ(shown(), QList<int>({3, 4, 5, 6}));
    EXPECT_TRUE(ui->phonebook().isCurrent());

    ui->clearSim();
    sched.runActivities();
    EXPECT_TRUE(modem.phonebook().isEmpty());
    EXPECT_EQ(list().rowCount(), 0);
}

TEST_F(SimUi, EditWritesTheLocationItWasOpenedFor)
{
    modem.setPhonebookEntry(1, "101", "Ann");
    modem.setPhonebookEntry(2, "102", "Bob");
    ui->editSimEntry();
    // Nothing has been read yet, so the list is empty and no form opens.
    EXPECT_EQ(openDialog<SimEntryDialog>("frmSIMEdit"), nullptr) << "nothing to edit in an empty list";
    readSim();
    selectIndices({2});
    ui->editSimEntry();
    auto* dialog = openDialog<SimEntryDialog>("frmSIMEdit");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameEdit()->text(), "Bob");
    // The name field's limit is the SIM's name length from the read.
    EXPECT_EQ(dialog->nameEdit()->maxLength(), 8);
    // A name of spaces only is refused with a warning, and the form stays open.
    dialog->nameEdit()->setText("   ");
    dialog->saveButton()->click();
    ASSERT_EQ(testenv::prompt().count(), 1);
    EXPECT_EQ(testenv::prompt().shown().first().title, "Warning:");
    EXPECT_EQ(testenv::prompt().shown().first().text, "Name cannot be blank.");
    EXPECT_TRUE(dialog->isVisible());

    dialog->nameEdit()->setText("Bob \"B\"");
    dialog->numberEdit()->setText("+44102");
    selectIndices({1});   // the list's selection moves on; the edit does not
    dialog->saveButton()->click();
    EXPECT_TRUE(st.bSIMEditRequest);
    sched.runActivities();
    // Location 2, the one the form was opened for, gets the text with double quotes changed to
    // single. Location 1 is untouched, and the list row follows the write.
    EXPECT_EQ(modem.phonebookEntry(2)->text, "Bob 'B'");
    EXPECT_EQ(modem.phonebookEntry(2)->number, "+44102");
    EXPECT_EQ(modem.phonebookEntry(1)->text, "Ann");
    EXPECT_EQ(list().entryAt(list().rowOfIndex(2)).name, "Bob 'B'");

    // Cancel changes nothing.
    ui->editSimEntry();
    // With location 1 now selected the form opens for it; Cancel leaves the request flag clear.
    dialog = openDialog<SimEntryDialog>("frmSIMEdit");
    ASSERT_NE(dialog, nullptr);
    dialog->nameEdit()->setText("Zed");
    dialog->cancelButton()->click();
    EXPECT_FALSE(st.bSIMEditRequest);
}

TEST_F(SimUi, AddReadsAnUnreadSimFirstAndTakesAFreeLocation)
{
    modem.setPhonebookEntry(1, "101", "Ann");
    modem.setPhonebookEntry(2, "102", "Bob");
    // Shown but never read: the list is not where free locations come from.
    list().add({3, "shown only", "1"});
    ui->addSimEntry();
    auto* dialog = openDialog<SimEntryDialog>("frmSIMAdd");
    ASSERT_NE(dialog, nullptr);
    // The add form opens without a read, so the name field keeps QLineEdit's default limit.
    EXPECT_EQ(dialog->nameEdit()->maxLength(), 32767) << "no limit before the SIM was read";
    dialog->nameEdit()->setText("Christopher Robin");
    dialog->numberEdit()->setText("+447700900999");
    dialog->saveButton()->click();
    // The save only posts the request; the cycle does the writing.
    ASSERT_TRUE(st.bSIMAddRequest);
    // A second entry posted before the first was written is refused.
    ui->addSimEntry();
    dialog = openDialog<SimEntryDialog>("frmSIMAdd");
    dialog->nameEdit()->setText("Other");
    dialog->numberEdit()->setText("2");
    dialog->saveButton()->click();
    // The pending request still holds the first form's name, so the second save changed nothing.
    // Cancel then closes that form.
    EXPECT_EQ(st.sSIMRecName, "Christopher Robin");
    dialog->cancelButton()->click();

    // The cycle reads the unread SIM first (one AT+CPBR=1), finds 3 free and writes there. The
    // name is cut to the 8-character limit now known, and the "shown only" row is replaced by the
    // read.
    sched.runActivities();
    EXPECT_EQ(modem.commandCount("AT+CPBR=1"), 1);
    EXPECT_EQ(modem.phonebookEntry(3)->text, "Christop");
    EXPECT_EQ(modem.phonebookEntry(3)->number, "+447700900999");
    EXPECT_EQ(shown(), QList<int>({1, 2, 3}));
    EXPECT_FALSE(testenv::prompt().sawText("Error adding record to SIM Card."));
}

TEST_F(SimUi, AddToAFullSimWritesNothing)
{
    modem.setPhonebookSize(2);
    modem.setPhonebookEntry(1, "101", "Ann");
    modem.setPhonebookEntry(2, "102", "Bob");
    // Two locations, both used, read first so the map knows none is free.
    readSim();
    st.sSIMRecName = "New";
    st.sSIMRecNumber = "103";
    // The request is posted through the state fields directly, as the add form would.
    st.bSIMAddRequest = true;
    sched.runActivities();
    // A full SIM gets its own message, not the general add error, and nothing is written.
    EXPECT_TRUE(testenv::prompt().sawText("SIM Card is full."));
    EXPECT_FALSE(testenv::prompt().sawText("Error adding record to SIM Card."));
    EXPECT_EQ(modem.commandCount("AT+CPBW"), 0);
}

TEST_F(SimUi, DeleteErasesTheSelectedLocations)
{
    for (int i = 1; i <= 4; ++i)
        modem.setPhonebookEntry(i, QString::number(100 + i), "N");
    readSim();
    // Locations 1 and 3 are chosen, not rows.
    selectIndices({1, 3});
    ui->deleteSimEntries();
    sched.runActivities();
    EXPECT_EQ(modem.phonebook().keys(), QList<int>({2, 4}));
    EXPECT_EQ(shown(), QList<int>({2, 4}));
    // Erasing 1 makes it the first free location again.
    EXPECT_EQ(ui->phonebook().nextFreeIndex(0), 1);
}

TEST_F(SimUi, ImportCopiesTheSelectedEntriesIntoTheAddressBook)
{
    ASSERT_TRUE(db.exec("insert into tbgrps (grpnam) values ('Sales')"));
    modem.setPhonebookEntry(1, "101", "Ann");
    modem.setPhonebookEntry(2, "102", "Smith, J");
    modem.setPhonebookEntry(3, "103", "Cy");
    readSim();
    ui->importSimEntries();
    // With no row selected, the import asks for a selection and opens no form.
    EXPECT_TRUE(testenv::prompt().sawText("Please select items to import"));

    // Cancel imports nothing.
    selectIndices({1, 2});
    // onModal is armed before importSimEntries, whose form then stays up until the timer's press
    // closes it.
    onModal("frmSIMImport", [](QWidget* w) {
        w->findChild<QPushButton*>("cmdCancel")->click();
        return true;
    });
    ui->importSimEntries();
    EXPECT_EQ(db.query("select count(*) from tbaddrs").value(0, 0).toInt(), 0);

    // A number already in the book: the dialog stays, nothing is kept.
    ASSERT_TRUE(db.exec("insert into tbaddrs (addrnam1, addrno) values ('Old', '102')"));
    int presses = 0;
    onModal("frmSIMImport", [&presses](QWidget* w) {
        auto* combo = w->findChild<QComboBox*>("cboGroup");
        // Combo entry 0 is the no-group choice and entry 1 is "Sales", the one group in the table.
        EXPECT_EQ(combo->itemText(0), "(No group)");
        combo->setCurrentIndex(1);
        // The first call presses Import, which fails on the stored number 102 and keeps the form
        // up. The second presses Cancel and returns true to stop the timer.
        w->findChild<QPushButton*>(++presses == 1 ? "cmdImport" : "cmdCancel")->click();
        return presses == 2;
    });
    ui->importSimEntries();
    EXPECT_EQ(presses, 2);
    EXPECT_TRUE(testenv::prompt().sawText("Unable to import to address book"));
    // Only "Old" remains: neither selected entry was added, and no group rows exist.
    EXPECT_EQ(db.query("select count(*) from tbaddrs").value(0, 0).toInt(), 1);
    EXPECT_EQ(db.query("select count(*) from tbaddrgrps").value(0, 0).toInt(), 0);

    // With the book empty the same import succeeds: two addresses, both in "Sales", with row 1
    // holding location 2's "Smith, J".
    ASSERT_TRUE(db.exec("delete from tbaddrs"));
    onModal("frmSIMImport", [](QWidget* w) {
        w->findChild<QComboBox*>("cboGroup")->setCurrentIndex(1);
        w->findChild<QPushButton*>("cmdImport")->click();
        return true;
    });
    ui->importSimEntries();
    EXPECT_TRUE(testenv::prompt().sawText("Import completed"));
    const Recordset rs = db.query("select addrnam1, addrno from tbaddrs order by addrno");
    ASSERT_EQ(rs.size(), 2);
    EXPECT_EQ(rs.value(1, 0).toString(), "Smith, J");
    EXPECT_EQ(db.query("select count(*) from tbaddrgrps where grpnam = 'Sales'").value(0, 0).toInt(), 2);
}

TEST_F(SimUi, ExportWritesTheChosenAddressesAfterACompleteRead)
{
    modem.setPhonebookEntry(2, "102", "Bob");
    ASSERT_TRUE(db.exec("insert into tbaddrs (addrnam1, addrnam2, addrno) values ('Ann', NULL, '+44201')"));
    ASSERT_TRUE(db.exec("insert into tbaddrs (addrnam1, addrnam2, addrno) values ('Cy', 'Long-Surname', '202')"));
    ui->exportAddressesToSim();
    // With nothing chosen, a box asks for a selection and no request is posted.
    EXPECT_TRUE(testenv::prompt().sawText("Please select items to export"));
    EXPECT_FALSE(st.bSIMExportRequest);
    chooseAddresses({{"Ann ", "+44201"}, {"Cy Long-Surname", "202"}});

    // Cancel at the question: nothing is read, cleared or written.
    ui->exportAddressesToSim();
    ASSERT_TRUE(st.bSIMExportRequest);
    testenv::prompt().queue(UserPrompt::Answer::Cancel);
    // The export's question is asked on the cycle's pass, not when the action is called.
    sched.runActivities();
    EXPECT_FALSE(st.bSIMExportRequest);
    const auto& q = testenv::prompt().shown().last();
    EXPECT_EQ(q.title, "Export to SIM Card");
    EXPECT_EQ(q.text, "Clear SIM Card before export?");
    EXPECT_EQ(q.buttons, UserPrompt::Buttons::YesNoCancelDefaultNo);
    // No phonebook command of any kind went out.
    EXPECT_EQ(modem.commandCount("AT+CPB"), 0);

    // No: the unread SIM is read first, then written around what it holds.
    ui->exportAddressesToSim();
    // No means no clear. The SIM, not yet read, is read first, then the addresses fill the free
    // locations 1 and 3 around Bob at 2. Names come from the book: "Ann " is trimmed and "Cy
    // Long-Surname" is cut to 8 characters.
    testenv::prompt().queue(UserPrompt::Answer::No);
    sched.runActivities();
    EXPECT_EQ(modem.phonebookEntry(1)->text, "Ann");
    EXPECT_EQ(modem.phonebookEntry(1)->number, "+44201");
    EXPECT_EQ(modem.phonebookEntry(2)->text, "Bob");
    EXPECT_EQ(modem.phonebookEntry(3)->text, "Cy Long-");
    // Written rows come after the rows read.
    EXPECT_EQ(shown(), QList<int>({2, 1, 3}));

    // Yes: cleared, then written from the first location.
    ui->exportAddressesToSim();
    // Yes clears every location first, so the two addresses land in 1 and 2 and Bob is gone.
    testenv::prompt().queue(UserPrompt::Answer::Yes);
    sched.runActivities();
    EXPECT_EQ(modem.phonebook().keys(), QList<int>({1, 2}));
    EXPECT_EQ(modem.phonebookEntry(2)->number, "202");
    EXPECT_EQ(shown(), QList<int>({1, 2}));
}

TEST_F(SimUi, CancelAtTheExportsForms)
{
    modem.setPhonebookEntry(1, "101", "Ann");
    ASSERT_TRUE(db.exec("insert into tbaddrs (addrnam1, addrno) values ('A', '201')"));
    ASSERT_TRUE(db.exec("insert into tbaddrs (addrnam1, addrno) values ('B', '202')"));
    chooseAddresses({{"A", "201"}, {"B", "202"}});

    // Cancel at the read that must come first: nothing is written.
    cancelFormAt("AT+CPBR=1", "frmSIMRead");
    ui->exportAddressesToSim();
    testenv::prompt().queue(UserPrompt::Answer::No);
    sched.runActivities();
    // A cancelled read is reported with the write's message, and no write is tried.
    EXPECT_TRUE(testenv::prompt().sawText("Writing Not Complete."));
    EXPECT_EQ(modem.commandCount("AT+CPBW"), 0);

    // Cancel at the write form after its first entry.
    testenv::prompt().reset();
    // Ann holds location 1, so A goes to 2 and B to 3. The cancel arrives with B's command, after
    // A was written.
    cancelFormAt("AT+CPBW=3,\"202\",,\"B\"", "frmSIMWrite");
    ui->exportAddressesToSim();
    testenv::prompt().queue(UserPrompt::Answer::No);
    sched.runActivities();
    EXPECT_TRUE(testenv::prompt().sawText("Writing Not Complete."));
    EXPECT_EQ(modem.phonebookEntry(2)->text, "A");
    // A cancelled write leaves the map stale.
    EXPECT_FALSE(ui->phonebook().isCurrent());

    // Too few free locations: nothing is written.
    testenv::prompt().reset();
    // With four locations and a shortage of 1, only one location is free for the two addresses.
    // The export is refused before any write, and the CPBW count stays at the two from before.
    modem.setPhonebookSize(4);
    ui->exportAddressesToSim();
    testenv::prompt().queue(UserPrompt::Answer::No);
    sched.runActivities();
    EXPECT_TRUE(testenv::prompt().sawText("Short of 1 SIM Card Memory Slots."));
    EXPECT_EQ(modem.commandCount("AT+CPBW"), 2);
}
