// The message list model and the window around it: code-keyed changes, the
// date sort by header clicks, the engine's updates, toolbars, shortcut
// buttons, the logo and the window's size rules.
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <gtest/gtest.h>
#include <map>
#include <utility>

#include "controls/PopButton.h"
#include "mainwindow/FolderTree.h"
#include "mainwindow/IconStore.h"
#include "mainwindow/CommandTable.h"
#include "mainwindow/FolderNavigator.h"
#include "mainwindow/ListPane.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MessageListModel.h"
#include "mainwindow/ToolbarKeys.h"
#include "base/EngineState.h"
#include "app/AppController.h"
#include "support/ScriptedWindowServices.h"
#include "support/TestEnv.h"
#include "Seed.h"

namespace {

// A shortcut button of the strip, found by its object name.
QWidget* shortcutButton(QWidget& window, IconStore::Shortcut which)
{
    // The array is indexed by the Shortcut value cast to int, so its order has to follow the order
    // of that enum.
    const char* const names[] = {"popInbox", "popOutbox", "popSentItems", "popAddress"};
    return window.findChild<QWidget*>(QLatin1String(names[int(which)]));
}

// Builds a row as an unread Inbox message looks: "mailnew" icon, bold, and by default the
// single-space name used for unknown numbers.
MessageRow row(qint64 code, const char* when, const char* number = "+441", const char* name = " ")
{
    MessageRow r;
    r.code = code;
    r.when = QDateTime::fromString(QString::fromLatin1(when), "yyyy-MM-dd HH:mm:ss");
    r.number = QString::fromLatin1(number);
    r.name = QString::fromLatin1(name);
    r.iconKey = "mailnew";
    r.bold = true;
    return r;
}

} // namespace

// Exercises the model's operations that find rows by message code rather than by row position.
TEST(MessageListModel, CodeKeyedChanges)
{
    MessageListModel m;
    m.reset({row(5, "2024-01-01 10:00:00", "+441"), row(6, "2024-01-02 10:00:00", "+442"),
             row(7, "2024-01-03 10:00:00", "+441")});
    m.append(row(9, "2023-12-31 10:00:00", "+443"));
    // append adds at the end without sorting, so code 9, dated 2023, stays last.
    EXPECT_EQ(m.codes(), (QList<qint64>{5, 6, 7, 9}));

    // A second removal of the same code returns false. The rows after it move up: 7 to row 1 and 9
    // to row 2.
    EXPECT_TRUE(m.removeByCode(6));
    EXPECT_FALSE(m.removeByCode(6));
    EXPECT_EQ(m.rowOfCode(7), 1);
    EXPECT_EQ(m.rowOfCode(9), 2);

    // Marking read switches the icon to "mailold" and drops bold: the font role then returns
    // nothing, while a bold row returns a bold font, checked here in column 2. An unknown code
    // returns false.
    EXPECT_TRUE(m.markRead(7));
    EXPECT_EQ(m.rowAt(1).iconKey, "mailold");
    EXPECT_FALSE(m.data(m.index(1, 0), Qt::FontRole).isValid());
    EXPECT_TRUE(m.data(m.index(0, 2), Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(m.markRead(42));

    EXPECT_TRUE(m.setIcon(9, "mailfailed"));
    EXPECT_EQ(m.rowAt(2).iconKey, "mailfailed");
    // The icon is served only in column 0; column 1 has no decoration.
    EXPECT_FALSE(m.data(m.index(2, 0), Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_FALSE(m.data(m.index(2, 1), Qt::DecorationRole).isValid());

    // Returns how many rows changed: the two +441 rows, codes 5 and 7. The +443 row keeps its
    // single-space name.
    EXPECT_EQ(m.setNameForNumber("+441", "Ann Lee"), 2);
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), "Ann Lee");
    EXPECT_EQ(m.data(m.index(1, 1)).toString(), "Ann Lee");
    EXPECT_EQ(m.data(m.index(2, 1)).toString(), " ");
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), "01/01/2024 10:00:00");
    EXPECT_EQ(m.data(m.index(0, 0), MessageListModel::CodeRole).toLongLong(), 5);

    // Codes of a selection come in list order, once per row.
    const QModelIndexList sel = {m.index(2, 3), m.index(0, 1), m.index(2, 0)};
    // The three indexes fall on rows 2, 0 and 2. The result is row 0's code, then row 2's: 5 and
    // 9, with 9 given once.
    EXPECT_EQ(m.codesInViewOrder(sel), (QList<qint64>{5, 9}));
}

TEST(MessageListModel, DateSortUsesTheStoredTimeBothWays)
{
    MessageListModel m;
    // Shown as text these would sort 01/02 < 02/01 < 31/12; by date it is
    // 31/12/2023 < 02/01/2024 < 01/02/2024.
    m.reset({row(1, "2024-02-01 09:00:00"), row(2, "2023-12-31 23:59:59"), row(3, "2024-01-02 00:00:00"),
             row(4, "2024-01-02 00:00:00")});
    // The persistent index on row 0 (code 1) has to follow that row to row 3. The sort must
    // therefore keep persistent indexes up to date; a model reset would invalidate them.
    QPersistentModelIndex kept(m.index(0, 2));
    m.sortByDate(false);
    // Ascending: 2 (2023-12-31), then 3 and 4 (equal times), then 1. Descending gives 1, 3, 4, 2:
    // the tied rows keep 3 before 4 both ways and are not reversed.
    EXPECT_EQ(m.codes(), (QList<qint64>{2, 3, 4, 1}));
    EXPECT_EQ(kept.row(), 3);
    EXPECT_EQ(m.rowOfCode(1), 3);
    m.sortByDate(true);
    EXPECT_EQ(m.codes(), (QList<qint64>{1, 3, 4, 2}));
    EXPECT_EQ(m.rowOfCode(2), 3);
}

namespace {

// The database holds three read Inbox messages whose received dates are out of code order, plus
// two Outbox entries and one Sent entry. The window is shown and exposed so that header clicks
// land on real geometry. No reading wiring is installed.
class ListWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::prompt().reset();
        Database& db = f.db();
        seed::address(db, "+441", "Ann", "Lee");
        seed::inbox(db, 1, "+441", "2024-02-01 09:00:00", "O");
        seed::inbox(db, 2, "+442", "2023-12-31 23:59:59", "O");
        seed::inbox(db, 3, "+443", "2024-01-02 00:00:00", "O");
        seed::outbox(db, 20, "+441", "2024-03-01 10:00:00");
        seed::outbox(db, 21, "+442", "2024-03-01 09:00:00");
        seed::sent(db, 30, "+441", "2024-01-04 10:00:00", "2024-01-04 10:00:05");
        app = std::make_unique<AppController>(db, nullptr, testenv::prompt(), testenv::windows());
        w = std::make_unique<MainWindow>(*app);
        w->populate();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }

    // Clicks the middle of the section, using its viewport position so that scrolling of the
    // header is taken into account.
    void clickHeader(int section)
    {
        QHeaderView* h = w->lists().messageList()->header();
        const int x = h->sectionViewportPosition(section) + h->sectionSize(section) / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    }

    testenv::FreshDb f;
    std::unique_ptr<AppController> app;
    std::unique_ptr<MainWindow> w;
};

} // namespace

TEST_F(ListWindow, HeaderClicksSortByDateBothWaysButNotInTheOutbox)
{
    MessageListModel* m = w->lists().messageModel();
    // The Inbox starts in ascending date order: 2 (Dec 31), 3 (Jan 2), 1 (Feb 1). Each click on
    // the date header flips the direction.
    EXPECT_EQ(m->codes(), (QList<qint64>{2, 3, 1}));
    EXPECT_FALSE(w->lists().sortDescending());
    clickHeader(MessageListModel::DateColumn);
    EXPECT_TRUE(w->lists().sortDescending());
    EXPECT_EQ(m->codes(), (QList<qint64>{1, 3, 2}));
    clickHeader(MessageListModel::DateColumn);
    EXPECT_FALSE(w->lists().sortDescending());
    EXPECT_EQ(m->codes(), (QList<qint64>{2, 3, 1}));
    // A click on the number header orders the rows +443, +442, +441, that is codes 3, 2, 1.
    clickHeader(MessageListModel::NumberColumn);
    EXPECT_EQ(m->codes(), (QList<qint64>{3, 2, 1}));

    // The Outbox opens as 21 (09:00) then 20 (10:00). A date-header click changes neither that
    // order nor the stored direction.
    w->navigator().jumpToNode(NodeKind::Outbox);
    EXPECT_EQ(m->codes(), (QList<qint64>{21, 20}));
    const bool before = w->lists().sortDescending();
    clickHeader(MessageListModel::DateColumn);
    EXPECT_EQ(w->lists().sortDescending(), before);
    EXPECT_EQ(m->codes(), (QList<qint64>{21, 20}));
}

TEST_F(ListWindow, EngineChangesReachOnlyTheListOnScreen)
{
    MessageListModel* m = w->lists().messageModel();
    const QDateTime t = QDateTime::fromString("2024-03-02 08:00:00", "yyyy-MM-dd HH:mm:ss");

    // Inbox on screen: a stored message appears bold; Outbox rows do not.
    seed::inbox(f.db(), 4, "+441", "2024-03-02 08:00:00", "N");
    // With the Inbox on screen, the stored message is appended bold, and the Outbox addition is
    // ignored. The heading counts 4, and the unread count is 1 because the fixture's rows are all
    // read.
    w->lists().messageStored(4, t, "Ann Lee", "+441", 1);
    w->lists().outboxRowAdded(22, t, " ", "+449", 1);
    EXPECT_EQ(m->codes(), (QList<qint64>{2, 3, 1, 4}));
    EXPECT_TRUE(m->rowAt(3).bold);
    EXPECT_EQ(w->lists().heading(), "  Inbox (4)");
    EXPECT_EQ(app->state().iNewSMS, 1);
    EXPECT_TRUE(w->navigator().folderTree()->fixedNode(NodeKind::Inbox)->font(0).bold());

    // Outbox on screen: added, sending, then logged away.
    w->navigator().jumpToNode(NodeKind::Outbox);
    // With the Outbox on screen, the Inbox message 5 is ignored and 22 is appended with the
    // "mailwait" icon.
    w->lists().messageStored(5, t, " ", "+449", 1);
    w->lists().outboxRowAdded(22, t, " ", "+449", 1);
    EXPECT_EQ(m->codes(), (QList<qint64>{21, 20, 22}));
    EXPECT_EQ(m->rowAt(2).iconKey, "mailwait");
    EXPECT_EQ(w->lists().heading(), "  Outbox (3)");
    w->lists().outboxRowSending(22);
    EXPECT_EQ(m->rowAt(2).iconKey, "mailsend");
    // Logging removes row 21 from the Outbox list and the heading drops to 2. Logged code 31 is
    // not looked up while Sent Items is off screen.
    w->lists().outboxRowLogged(21, 31, "C");
    EXPECT_EQ(m->codes(), (QList<qint64>{20, 22}));
    EXPECT_EQ(w->lists().heading(), "  Outbox (2)");

    // Sent Items on screen: the logged row is read back and appended.
    w->navigator().jumpToNode(NodeKind::SentItems);
    // The Sent view reads the logged row from the database by its new code 32, so the row is
    // seeded before the call. The lookup fills in the name "Ann Lee", and status "E" gives
    // "mailfailed".
    seed::sent(f.db(), 32, "+441", "2024-03-01 10:00:00", "2024-03-05 10:00:00", "E");
    w->lists().outboxRowLogged(20, 32, "E");
    EXPECT_EQ(m->codes(), (QList<qint64>{30, 32}));
    EXPECT_EQ(m->rowAt(1).iconKey, "mailfailed");
    EXPECT_EQ(m->rowAt(1).name, "Ann Lee");
    // A read mark for an Inbox code leaves a Sent row of the same code alone.
    w->lists().markedRead(30);
    EXPECT_EQ(m->rowAt(0).iconKey, "mailold");
}

TEST_F(ListWindow, ToolbarKeysAreExactAndUnknownKeysDoNothing)
{
    int inboxMinimise = 0, addressMinimise = 0;
    w->commands().set(Command::InboxMinimise, [&] { ++inboxMinimise; });
    w->commands().set(Command::AddressMinimise, [&] { ++addressMinimise; });
    // Each command is bound to its own toolbar's key, in that key's spelling.
    for (ToolbarId id : allToolbars())
        for (const ToolbarButton& b : toolbarButtons(id))
            EXPECT_EQ(w->commands().action(b.command), w->toolbar(id)->findChild<QAction*>(b.key))
                << b.key.toStdString();

    // Running a command that has no handler does nothing, and in particular does not reach the
    // InboxMinimise handler.
    w->commands().run(Command::InboxDelete);  // known, not yet wired
    EXPECT_EQ(inboxMinimise, 0);

    // A button press runs its key's action.
    auto* action = w->toolbar(ToolbarId::Inbox)->findChild<QAction*>("minimize");
    ASSERT_TRUE(action);
    EXPECT_FALSE(action->toolTip().isEmpty());
    action->trigger();
    EXPECT_EQ(inboxMinimise, 1);
    w->toolbar(ToolbarId::Address)->findChild<QAction*>("Minimise")->trigger();
    EXPECT_EQ(addressMinimise, 1);

    // Every toolbar carries its keys, each with a tooltip and a picture.
    const std::pair<ToolbarId, int> sizes[] = {{ToolbarId::Inbox, 7}, {ToolbarId::Outbox, 4},
                                               {ToolbarId::SentItems, 6}, {ToolbarId::Address, 8},
                                               {ToolbarId::Group, 7}, {ToolbarId::SIM, 8}};
    // The expected counts pin each toolbar's table, so an added or dropped button fails here.
    for (auto [id, n] : sizes) {
        EXPECT_EQ(int(toolbarButtons(id).size()), n);
        for (const ToolbarButton& b : toolbarButtons(id)) {
            QAction* a = w->toolbar(id)->findChild<QAction*>(b.key);
            ASSERT_TRUE(a) << b.key.toStdString();
            EXPECT_FALSE(a->toolTip().isEmpty());
            EXPECT_FALSE(a->icon().isNull()) << b.key.toStdString();
        }
    }
}

TEST_F(ListWindow, EveryToolbarKeyIsReachedFromTheKeyboard)
{
    // The group is seeded so that the Group view has a node to open by the key "Friends".
    seed::group(f.db(), "Friends");
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    const std::pair<NodeKind, const char*> views[] = {
        {NodeKind::Inbox, "Inbox"},       {NodeKind::Outbox, "Outbox"},           {NodeKind::SentItems, "SentItems"},
        {NodeKind::AddressBook, "AddressBook"}, {NodeKind::Group, "Friends"}, {NodeKind::SimCard, "SIMCard"}};
    for (auto [kind, key] : views) {
        w->navigator().populateFolderTree(kind, QLatin1String(key));
        ASSERT_TRUE(w->lists().hasView());
        const ToolbarId shown = viewLayout(w->lists().currentView()).toolbar;
        std::map<std::pair<ToolbarId, QString>, int> runs;
        // Every command of every toolbar gets a handler that counts by toolbar and key. A shortcut
        // that also fires another key then shows up as a nonzero count elsewhere.
        for (ToolbarId id : allToolbars())
            for (const ToolbarButton& b : toolbarButtons(id))
                w->commands().set(b.command, [&runs, id, k = b.key] { ++runs[{id, k}]; });

        // Tab from the tree goes round every key of the toolbar shown.
        QList<QWidget*> reached;
        w->navigator().folderTree()->setFocus();
        // Forty Tab presses record each widget that focus visits. Every button of the shown
        // toolbar has to be among them.
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget();
        }
        for (const ToolbarButton& b : toolbarButtons(shown)) {
            const std::string name = toolbarName(shown).toStdString() + "/" + b.key.toStdString();
            QAction* a = w->toolbar(shown)->findChild<QAction*>(b.key);
            ASSERT_TRUE(a) << name;
            QWidget* button = w->toolbar(shown)->widgetForAction(a);
            ASSERT_TRUE(reached.contains(button)) << name;
            // Space on the focused key runs it.
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Space);
            // exchange reads the count and resets it to 0, so the later check that no other key
            // ran starts clean.
            EXPECT_EQ(std::exchange(runs[{shown, b.key}], 0), 1) << name;

            if (b.shortcut.isEmpty())
                continue;
            // The tooltip names the shortcut.
            EXPECT_TRUE(a->toolTip().endsWith(" (" + b.shortcut.toString(QKeySequence::NativeText) + ")")) << name;
            if (b.listKey)
                continue; // the list's own key (Delete), run by the list
            // From the tree, the shortcut runs this key and no other one.
            w->navigator().folderTree()->setFocus();
            QTest::keySequence(w->navigator().folderTree(), b.shortcut);
            EXPECT_EQ(std::exchange(runs[{shown, b.key}], 0), 1) << name;
            for (const auto& [which, count] : runs)
                EXPECT_EQ(count, 0) << name << " also ran " << which.second.toStdString();
        }
    }
    // The usual keys of mail programs for the main commands.
    auto shortcutOf = [](ToolbarId id, const char* key) {
        // Returns an empty sequence for a key that is not found, and that fails the comparisons
        // below.
        for (const ToolbarButton& b : toolbarButtons(id))
            if (b.key == QLatin1String(key))
                return b.shortcut;
        return QKeySequence();
    };
    EXPECT_EQ(shortcutOf(ToolbarId::Inbox, "sendsms"), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(shortcutOf(ToolbarId::Inbox, "reply"), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(shortcutOf(ToolbarId::Inbox, "forward"), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(shortcutOf(ToolbarId::SIM, "NewMessage"), QKeySequence(Qt::CTRL | Qt::Key_N));
}

TEST_F(ListWindow, ShortcutsJumpToFixedNodesAndTheLogoOpensTheHomePage)
{
    testenv::windows().reset();
    const std::pair<IconStore::Shortcut, NodeKind> jumps[] = {
        {IconStore::Shortcut::Outbox, NodeKind::Outbox},
        {IconStore::Shortcut::SentItems, NodeKind::SentItems},
        {IconStore::Shortcut::AddressBook, NodeKind::AddressBook},
        {IconStore::Shortcut::Inbox, NodeKind::Inbox},
    };
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    for (auto [button, kind] : jumps) {
        // The button's cursor source is pointed at its own centre, so the button reads the pointer
        // as over itself during the click.
        auto* b = qobject_cast<PopButton*>(shortcutButton(*w, button));
        ASSERT_TRUE(b);
        b->setCursorPosition([b] { return b->mapToGlobal(b->rect().center()); });
        // Focus goes to the list first, so the focus check afterwards shows that each jump moves
        // focus to the tree.
        w->lists().messageList()->setFocus();
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        EXPECT_EQ(w->navigator().folderTree()->currentItem(), w->navigator().folderTree()->fixedNode(kind));
        EXPECT_TRUE(w->navigator().folderTree()->hasFocus());
    }
    // The Inbox jump comes last, so the heading ends on its three messages.
    EXPECT_EQ(w->lists().heading(), "  Inbox (3)");

    QWidget* logo = w->findChild<QWidget*>("Image1");
    QTest::mouseClick(logo, Qt::LeftButton, {}, logo->rect().center());
    const QList<QUrl>& opened = testenv::windows().opened();
    // The scripted window services record the opened URL; exactly one is expected, the home page
    // constant.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(QString::fromLatin1(MainWindow::kHomePageUrl)));
}

TEST_F(ListWindow, SizeRulesAndMinimum)
{
    w->resize(100, 100);
    QTest::qWait(0);
    // A resize below the minimum ends up at 640x480.
    EXPECT_EQ(w->size(), QSize(640, 480));

    // The second width, when missing or below 106, counts as 106: 500 gives 394, 150 is used as
    // given, and 50 is raised. The result never falls below 67: 120 gives 67 rather than 14.
    EXPECT_EQ(ListPane::addressFirstColumnWidth(500), 500 - 106);
    EXPECT_EQ(ListPane::addressFirstColumnWidth(500, 150), 500 - 150);
    EXPECT_EQ(ListPane::addressFirstColumnWidth(500, 50), 500 - 106);
    EXPECT_EQ(ListPane::addressFirstColumnWidth(120), 67);
    // Here the floor for the subtracted width is 253: 600 less 100 gives 347, and 600 less 300
    // gives 300. The result never falls below 67, so 200 gives 67.
    EXPECT_EQ(ListPane::messageNameColumnWidth(600, 100), 600 - 253);
    EXPECT_EQ(ListPane::messageNameColumnWidth(600, 300), 300);
    EXPECT_EQ(ListPane::messageNameColumnWidth(200, 100), 67);

    w->resize(1000, 700);
    QTest::qWait(0);
    QTreeView* list = w->lists().messageList();
    QHeaderView* h = list->header();
    int others = 0;
    for (int c : {0, 2, 3})
        others += h->sectionSize(c);
    // The name column takes what is left: all four fit the list's width.
    const int total = others + h->sectionSize(1);
    EXPECT_LE(total, list->width());
    EXPECT_GT(total, list->width() - 40);
    // The number column of the address list holds a whole number in the
    // list's font, whatever the font.
    for (QTreeView* numbers : {w->lists().addressList(), w->lists().simList()}) {
        // The number column must hold the sample number's width in the list's own font, plus 12
        // px.
        EXPECT_GE(numbers->header()->sectionSize(1),
                  QFontMetrics(numbers->font()).horizontalAdvance("+861380013800012") + 12);
        EXPECT_LE(numbers->header()->sectionSize(0) + numbers->header()->sectionSize(1), w->findChild<QStackedWidget*>("stkLists")->width());
    }
    // The SIM and address lists share the width of their first column.
    EXPECT_EQ(w->lists().simList()->header()->sectionSize(0), w->lists().addressList()->header()->sectionSize(0));
}

TEST(IconStore, EveryKeyHasAPictureAndTreeIconsOpenWhenSelected)
{
    QSet<qint64> seen;
    for (const QString& key : IconStore::keys()) {
        const QPixmap p = IconStore::pixmap(key);
        ASSERT_FALSE(p.isNull()) << key.toStdString();
        // Every picture is 16x16 and must have more than 20 of its 256 pixels with some opacity.
        EXPECT_EQ(p.size(), QSize(16, 16));
        // Each picture is drawn, not blank.
        const QImage img = p.toImage();
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                opaque += qAlpha(img.pixel(x, y)) > 0;
        EXPECT_GT(opaque, 20) << key.toStdString();
        seen.insert(img.cacheKey());
    }
    // An unknown key gives a null icon rather than a placeholder.
    EXPECT_TRUE(IconStore::icon("nosuchkey").isNull());
    for (const char* s : {"imgOn", "imgActiveOff", "imgPauseOff", "imgDrag"})
        EXPECT_FALSE(IconStore::statusIcon(QString::fromLatin1(s)).isNull()) << s;

    // A tree icon shows its first picture when normal and its second when selected.
    const QIcon tree = IconStore::treeIcon("simclose", "simopen");
    EXPECT_EQ(tree.pixmap(16, QIcon::Normal).toImage(), IconStore::pixmap("simclose").toImage());
    EXPECT_EQ(tree.pixmap(16, QIcon::Selected).toImage(), IconStore::pixmap("simopen").toImage());
    // A shortcut button's Up and Down pictures must differ.
    EXPECT_NE(IconStore::shortcut(IconStore::Shortcut::Inbox, IconStore::ButtonState::Up).toImage(),
              IconStore::shortcut(IconStore::Shortcut::Inbox, IconStore::ButtonState::Down).toImage());
}
