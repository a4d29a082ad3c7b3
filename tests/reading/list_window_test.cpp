// The message list's input (keys, sort, double click, drag) and the message
// window opened from it, in the running program's wiring.
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include "addressbook/ui/AddressDialog.h"
#include "app/AppController.h"
#include "mainwindow/DragPayload.h"
#include "mainwindow/FolderTree.h"
#include "mainwindow/CommandTable.h"
#include "mainwindow/FolderNavigator.h"
#include "mainwindow/ListPane.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MessageListModel.h"
#include "mainwindow/MessageListView.h"
#include "mainwindow/Seed.h"
#include "base/EngineState.h"
#include "reading/ui/PreviewPane.h"
#include "reading/ui/ReadingWiring.h"
#include "support/ScriptedWindowServices.h"
#include "support/TestEnv.h"
#include "Smart.h"

namespace {

// Only visible top-level widgets are collected, so a window that was closed (and so hidden) but
// not yet deleted is not counted; an empty list means no window of that name is on screen.
QList<QWidget*> openWindows(const QString& name)
{
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            out << w;
    return out;
}

// Each test gets a fresh database, a fully loaded AppController and its shown main window, and
// `list` is the message list inside it. Inbox codes 1, 2 and 3 come from +441, +442 and +443, and
// only +441 is in the address book. Outbox holds code 20, and Sent holds codes 30 and 31.
class Reading : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::prompt().reset();
        Database& db = f.db();
        // Only +441 gets a book entry: the Detail test relies on +441 opening the edit form and
        // +442 opening the add form.
        seed::address(db, "+441", "Ann", "Lee");
        seed::inbox(db, 1, "+441", "2024-02-01 09:00:00", "O");
        // Code 2 is a ringtone called "Bells". It disables Forward and shows a Play button, and
        // its content is what the player must receive.
        seed::inbox(db, 2, "+442", "2023-12-31 23:59:59", "O", "Inbox", 0, 2, smartwriter::ringtone("Bells"));
        // The predicate is true where x and y have the same parity. Pixel (0,0) is therefore ink
        // and (1,0) is blank, which the zoom test checks.
        seed::inbox(db, 3, "+443", "2024-01-02 00:00:00", "O", "Inbox", 0, 3,
                    smartwriter::logo(72, 14, [](int x, int y) { return x % 2 == y % 2; }));
        seed::outbox(db, 20, "+441", "2024-03-01 10:00:00");
        seed::sent(db, 30, "+449", "2024-01-04 10:00:00", "2024-01-04 10:00:05");
        seed::sent(db, 31, "+441", "2024-01-05 10:00:00", "2024-01-05 10:00:05");
        app = std::make_unique<AppController>(db, nullptr, testenv::prompt(), testenv::windows());
        app->load(false);
        w = app->window();
        ASSERT_NE(w, nullptr);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        // If the list is not a MessageListView, the cast yields null and the assertion ends SetUp
        // before any test uses `list`.
        list = qobject_cast<MessageListView*>(w->lists().messageList());
        ASSERT_NE(list, nullptr);
    }

    // Closes every other visible top-level window, such as message windows and address forms a
    // test left open, so they do not stay on screen after it.
    void TearDown() override
    {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t != w && t->isWindow() && t->isVisible())
                t->close();
    }

    // Rows follow the current sort, so the code is mapped to its row first. Making that row
    // current is what openMessage and the Enter key act on.
    void show(qint64 code)
    {
        list->setCurrentIndex(w->lists().messageModel()->index(w->lists().messageModel()->rowOfCode(code), 0));
    }
    // visualRect gives viewport coordinates, which is where the mouse events are sent.
    QPoint rowCentre(int row) const { return list->visualRect(w->lists().messageModel()->index(row, 1)).center(); }
    // A double click as the mouse makes it: a click, then the second press
    // that arrives as the double click.
    void doubleClickAt(const QPoint& at)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    void doubleClickRow(int row) { doubleClickAt(rowCentre(row)); }
    // Null while no message window exists; the tests use this to see whether a click opened one.
    MessageWindow* messageWindow() const { return readingOf(*w)->messageWindow(); }

    // `f` is declared before `app`, so `app` is destroyed first, while the database it was given
    // still exists.
    testenv::FreshDb f;
    std::unique_ptr<AppController> app;
    MainWindow* w = nullptr;
    MessageListView* list = nullptr;
};

} // namespace

TEST_F(Reading, DeleteKeyActsOnTheFolderShownAndCtrlASelectsAll)
{
    QStringList calls;
    // Each delete command is replaced by a recorder, so the keys delete nothing and raise no
    // prompts.
    w->commands().set(Command::InboxDelete, [&] { calls << "inbox"; });
    w->commands().set(Command::SentDelete, [&] { calls << "sent"; });
    w->commands().set(Command::OutboxDelete, [&] { calls << "outbox"; });

    list->setFocus();
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    // Three rows means the load showed the Inbox, which holds codes 1, 2 and 3.
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 3);
    QTest::keyClick(list, Qt::Key_Delete);
    w->navigator().jumpToNode(NodeKind::SentItems);
    QTest::keyClick(list, Qt::Key_Delete);
    w->navigator().jumpToNode(NodeKind::Outbox);
    QTest::keyClick(list, Qt::Key_Delete);
    // The Inbox's delete in every folder: it asks under "Delete" and takes
    // the rows from the folder shown.
    EXPECT_EQ(calls, QStringList({"inbox", "inbox", "inbox"}));
    // Other keys keep their list meaning: Down moves the current row.
    w->navigator().jumpToNode(NodeKind::Inbox);
    // Moving to before + 1 holds only while the current row is not the last of the three.
    const int before = list->currentIndex().row();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), before + 1);

    // Enter opens the current row, as the double click does.
    ASSERT_EQ(messageWindow(), nullptr);
    show(3);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_NE(messageWindow(), nullptr);
    EXPECT_EQ(messageWindow()->txtPhone->text(), "+443");
}

TEST_F(Reading, TypeColumnOnlyTogglesTheDirectionNameColumnSortsByText)
{
    MessageListModel* m = w->lists().messageModel();
    // codes() lists the row codes in display order. Comparing it before and after a click shows
    // whether the click sorted anything.
    const QList<qint64> order = m->codes();
    const bool flag = w->lists().sortDescending();
    w->lists().columnClick(MessageListModel::TypeColumn);
    EXPECT_NE(w->lists().sortDescending(), flag);
    EXPECT_EQ(m->codes(), order);
    // The numbers are +441, +442 and +443, so text order gives codes 1,2,3 ascending or 3,2,1
    // descending. The direction depends on the earlier toggle, so either order is accepted.
    w->lists().columnClick(MessageListModel::NumberColumn); // now ascending or descending by number text
    const QList<qint64> byNumber = m->codes();
    EXPECT_TRUE(byNumber == (QList<qint64>{1, 2, 3}) || byNumber == (QList<qint64>{3, 2, 1}));
    w->lists().columnClick(MessageListModel::NumberColumn);
    QList<qint64> reversed = byNumber;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(m->codes(), reversed);
}

TEST_F(Reading, RowsShowInThePaneAndForwardIsForTextOnly)
{
    QAction* forward = w->toolbar(ToolbarId::Inbox)->findChild<QAction*>("forward");
    ASSERT_NE(forward, nullptr);
    // The rows are located through rowOfCode because the sort decides where code 2 sits.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(w->lists().messageModel()->rowOfCode(2)));
    EXPECT_EQ(readingOf(*w)->preview().content().code, 2);
    EXPECT_EQ(w->findChild<QLabel*>("lblType")->text(), "Ring Tone (Bells)");
    EXPECT_FALSE(forward->isEnabled());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(w->lists().messageModel()->rowOfCode(1)));
    EXPECT_EQ(readingOf(*w)->preview().content().code, 1);
    EXPECT_TRUE(forward->isEnabled());

    // The pane's text comes just before the list in the Tab order.
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    auto* text = w->findChild<QPlainTextEdit*>("txtMessage");
    ASSERT_NE(text, nullptr);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), text);
}

TEST_F(Reading, DragCarriesTheTableAndTheSelectedCodesInListOrder)
{
    // Checks the payload twice: read by hand as JSON, and through dragpayload::decode. It returns
    // "source|table|keys" for one comparison. The unique_ptr deletes the mime data the list hands
    // over.
    auto payload = [&]() {
        std::unique_ptr<QMimeData> data(list->selectionPayload());
        EXPECT_NE(data, nullptr);
        // Read back by hand: a JSON object of source, table and keys.
        const QJsonObject o = QJsonDocument::fromJson(data->data(dragpayload::kMimeType)).object();
        QStringList keys;
        for (const QJsonValue& v : o.value("keys").toArray())
            keys << v.toString();
        EXPECT_TRUE(dragpayload::decode(data.get()).has_value());
        return o.value("source").toString() + "|" + o.value("table").toString() + "|" + keys.join(",");
    };
    MessageListModel* m = w->lists().messageModel();
    // Row 2 is selected before row 0, yet the expected keys start with row 0's code: keys follow
    // list order, not the order of selection.
    list->selectionModel()->select(m->index(2, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->selectionModel()->select(m->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(payload(), QString("lsvMessage|tbinqueue|%1,%2").arg(m->rowAt(0).code).arg(m->rowAt(2).code));
    w->navigator().jumpToNode(NodeKind::SentItems);
    list->selectAll();
    EXPECT_EQ(payload(), "lsvMessage|tboutlog|30,31");
    w->navigator().jumpToNode(NodeKind::Outbox);
    list->selectAll();
    EXPECT_EQ(payload(), "lsvMessage|tboutqueue|20");
    // With nothing selected, the list gives no payload at all, not an empty one.
    list->clearSelection();
    EXPECT_EQ(list->selectionPayload(), nullptr);
    EXPECT_TRUE(m->flags(m->index(0, 0)) & Qt::ItemIsDragEnabled);
}

TEST_F(Reading, DoubleClickOpensOneWindowOnlyWithACurrentRow)
{
    // Rows but none current: nothing opens.
    list->selectionModel()->clearCurrentIndex();
    // Leaves at least 20 pixels of empty viewport below the last row, so the double click near the
    // bottom lands on no row.
    ASSERT_GT(list->viewport()->height(), rowCentre(2).y() + 20);
    doubleClickAt(QPoint(5, list->viewport()->height() - 3));
    EXPECT_EQ(messageWindow(), nullptr);
    EXPECT_TRUE(openWindows("frmMessage").isEmpty());

    doubleClickRow(w->lists().messageModel()->rowOfCode(1));
    ASSERT_NE(messageWindow(), nullptr);
    doubleClickRow(w->lists().messageModel()->rowOfCode(3));
    // Runs pending deferred deletions, so a window scheduled with deleteLater is gone before the
    // windows are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(openWindows("frmMessage").size(), 1);
    MessageWindow* mw = messageWindow();
    EXPECT_EQ(mw->parentWidget(), w);
    EXPECT_FALSE(mw->isModal());
    EXPECT_EQ(mw->lblType->text(), "Operator Logo");
    EXPECT_EQ(mw->txtPhone->text(), "+443");
    EXPECT_TRUE(testenv::waitUntil([&] { return mw->picImage->isVisible(); }));
    // The pane's picture, enlarged: every pixel of the pane's box is a
    // square of the window's.
    const QImage small = w->findChild<QLabel*>("picImage")->grab().toImage();
    const QImage big = mw->picImage->grab().toImage();
    const int z = MessageWindow::kPictureZoom;
    ASSERT_EQ(big.size(), small.size() * z);
    int mismatches = 0;
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            mismatches += big.pixel(x, y) != small.pixel(x / z, y / z);
    EXPECT_EQ(mismatches, 0);
    // At (0,0) the predicate gives 0%2 == 0%2, so ink (black). At (1,0) it gives 1 against 0, so
    // blank (white).
    EXPECT_EQ(small.pixel(0, 0), qRgb(0, 0, 0)); // the logo's pattern starts with ink
    EXPECT_EQ(small.pixel(1, 0), qRgb(255, 255, 255));
    // After Exit and the deferred deletion, both the window pointer and the open flag are cleared.
    mw->cmdExit->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(messageWindow(), nullptr);
    EXPECT_FALSE(readingOf(*w)->messageFormOpen());

    // An empty folder: a double click opens nothing.
    f.db().exec("delete from tboutqueue");
    w->navigator().jumpToNode(NodeKind::Outbox);
    ASSERT_EQ(w->lists().messageModel()->rowCount(), 0);
    doubleClickAt(QPoint(10, 10));
    EXPECT_EQ(messageWindow(), nullptr);
}

TEST_F(Reading, WindowCaptionsFollowTheFolderAndCopyTheRow)
{
    show(1);
    MessageWindow* mw = readingOf(*w)->openMessage();
    ASSERT_NE(mw, nullptr);
    EXPECT_EQ(mw->lblDate->text(), "Date Received");
    EXPECT_EQ(mw->lblName->text(), "From");
    EXPECT_EQ(mw->cmdDetail->text(), "Sender Detail");
    // The seed "2024-02-01 09:00:00" is shown day first, as 01/02/2024. The name comes from the
    // address book entry for +441.
    EXPECT_EQ(mw->txtDate->text(), "01/02/2024 09:00:00");
    EXPECT_EQ(mw->txtName->text(), "Ann Lee");
    EXPECT_EQ(mw->txtPhone->text(), "+441");
    EXPECT_EQ(mw->txtMessage->toPlainText(), "Hello");
    EXPECT_EQ(mw->lblType->text(), "Text Message");
    // isVisibleTo judges visibility within the window itself, so it holds whether or not the
    // window is on screen yet.
    EXPECT_FALSE(mw->cmdPlay->isVisibleTo(mw));
    EXPECT_FALSE(mw->picImage->isVisibleTo(mw));

    w->navigator().jumpToNode(NodeKind::SentItems);
    // In Sent and Outbox the captions switch to the sending side, for whichever row is current
    // after the jump.
    mw = readingOf(*w)->openMessage();
    ASSERT_NE(mw, nullptr);
    EXPECT_EQ(mw->lblDate->text(), "Date Sent");
    EXPECT_EQ(mw->lblName->text(), "To");
    EXPECT_EQ(mw->cmdDetail->text(), "Addressee Detail");
    w->navigator().jumpToNode(NodeKind::Outbox);
    mw = readingOf(*w)->openMessage();
    ASSERT_NE(mw, nullptr);
    EXPECT_EQ(mw->lblDate->text(), "Date Sent");
    // The Outbox's only row is code 20, addressed to +441.
    EXPECT_EQ(mw->txtPhone->text(), "+441");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Three openMessage calls still leave one message window: each call reuses or replaces the
    // last.
    EXPECT_EQ(openWindows("frmMessage").size(), 1);
}

TEST_F(Reading, PlayReachesThePlayerOnceWithTheRingtone)
{
    QStringList played;
    // The player is replaced by a recorder, which also checks that it is parented to the main
    // window, not to the message window.
    readingOf(*w)->playRingtone = [&](const QString& content, QWidget* parent) {
        played << content;
        EXPECT_EQ(parent, w);
    };
    show(2);
    MessageWindow* mw = readingOf(*w)->openMessage();
    ASSERT_NE(mw, nullptr);
    EXPECT_TRUE(mw->cmdPlay->isVisibleTo(mw));
    EXPECT_FALSE(mw->txtMessage->isVisibleTo(mw));
    EXPECT_EQ(mw->lblType->text(), "Ring Tone (Bells)");
    mw->cmdPlay->click();
    // Exactly one call, carrying the same content the row was seeded with.
    EXPECT_EQ(played, QStringList{smartwriter::ringtone("Bells")});
}

TEST_F(Reading, DetailOpensTheAddressFormsAndTheWindowFollowsTheSave)
{
    // A number the book does not hold: the add form, with the number.
    show(2);
    MessageWindow* mw = readingOf(*w)->openMessage();
    ASSERT_NE(mw, nullptr);
    mw->cmdDetail->click();
    QList<QWidget*> forms = openWindows("frmAddressAdd");
    ASSERT_EQ(forms.size(), 1);
    auto* add = qobject_cast<AddressDialog*>(forms.first());
    ASSERT_NE(add, nullptr);
    // The add form is pre-filled with the sender's number.
    EXPECT_EQ(add->text(AddressField::PhoneNo), "+442");
    add->setText(AddressField::FirstName, "Bob");
    add->setText(AddressField::LastName, "Ray");
    ASSERT_TRUE(add->save());
    // The open window shows the saved name without being reopened, and the save raises no prompt.
    EXPECT_EQ(mw->txtName->text(), "Bob Ray");
    EXPECT_EQ(mw->txtPhone->text(), "+442");
    EXPECT_EQ(testenv::prompt().count(), 0);

    // A number it holds: the edit form of that entry.
    show(1);
    mw = readingOf(*w)->openMessage();
    ASSERT_NE(mw, nullptr);
    mw->cmdDetail->click();
    forms = openWindows("frmAddressEdit");
    ASSERT_EQ(forms.size(), 1);
    auto* edit = qobject_cast<AddressDialog*>(forms.first());
    // The edit form is loaded with the entry that holds this number, and changing the first name
    // updates the open window to "Anne Lee".
    EXPECT_EQ(edit->loadedNumber(), "+441");
    edit->setText(AddressField::FirstName, "Anne");
    ASSERT_TRUE(edit->save());
    EXPECT_EQ(mw->txtName->text(), "Anne Lee");
}
