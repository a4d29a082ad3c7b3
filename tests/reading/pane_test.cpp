// The preview pane: every kind of message as the pane shows it (pictures
// checked pixel by pixel on the screen), and the mark-read rules.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include "app/AppController.h"
#include "mainwindow/FolderTree.h"
#include "mainwindow/CommandTable.h"
#include "mainwindow/FolderNavigator.h"
#include "mainwindow/ListPane.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MessageListModel.h"
#include "mainwindow/Seed.h"
#include "base/EngineState.h"
#include "reading/MessagePane.h"
#include "reading/ui/PreviewPane.h"
#include "reading/ui/ReadingWiring.h"
#include "support/ScriptedWindowServices.h"
#include "support/TestEnv.h"
#include "Smart.h"

namespace {

namespace sw = smartwriter;

// Cells three pixels wide and one high, with each row shifted by one cell: for example (0,0) is
// ink, (3,0) is paper and (0,1) is paper.
bool checker(int x, int y) { return (x / 3 + y) % 2 == 0; }
// Draws the border of a 72 by 28 bitmap plus the diagonal x == y, which ends at (27,27) because y
// stops at 27.
bool frame(int x, int y) { return x == 0 || y == 0 || x == 71 || y == 27 || x == y; }

// The pixels the picture box shows: black for ink, white for paper, each
// bitmap pixel kPictureZoom screen pixels wide and high.
void expectPicture(QLabel* box, int width, int height, const std::function<bool(int, int)>& ink, int inkW, int inkH)
{
    // An ASSERT in a void helper only returns from the helper. The failure is still recorded on
    // the calling test.
    ASSERT_TRUE(box->isVisible());
    // Grabs the label as it is drawn, so the check covers zoom and cropping on screen, not just
    // the bitmap data.
    const QImage shot = box->grab().toImage();
    const int z = PreviewPane::kPictureZoom;
    // Requires the exact box size times the zoom. A bitmap larger than the box must therefore be
    // cut, not scaled.
    ASSERT_EQ(shot.width(), width * z);
    ASSERT_EQ(shot.height(), height * z);
    int mismatches = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (const QPoint d : {QPoint(0, 0), QPoint(z - 1, z - 1)}) {
                const QRgb px = shot.pixel(x * z + d.x(), y * z + d.y());
                // Outside inkW by inkH the pixel must be paper. For a 10 by 10 logo in a 72 by 14
                // box, every pixel from column 10 onward must be white.
                const bool expected = x < inkW && y < inkH && ink(x, y);
                // Only pure black or pure white passes, so any smoothing or grey edge counts as a
                // mismatch.
                if (px != (expected ? qRgb(0, 0, 0) : qRgb(255, 255, 255)))
                    ++mismatches;
            }
    // Mismatches are counted and asserted once, so a wrong picture gives one failure with a total
    // instead of thousands.
    EXPECT_EQ(mismatches, 0);
}

// Each test gets a fresh database. The controller and window are built only in open(), so rows
// seeded before that call are in the first fill.
class Pane : public ::testing::Test {
protected:
    // By default a row is stored as read ("O") in the Inbox folder.
    void insertInbox(qint64 code, int type, const QString& content, const QString& status = "O",
                     const QString& folder = "Inbox", const QString& created = "2024-03-05 09:07:02")
    {
        seed::inbox(f.db(), code, "+4471", created, status, folder, 0, type, content);
    }

    void open()
    {
        app = std::make_unique<AppController>(f.db(), nullptr, testenv::prompt(), testenv::windows());
        w = std::make_unique<MainWindow>(*app);
        // Reading is wired before populate(), so the row made current by the fill is already shown
        // and marked read.
        installReading(w->navigator(), w->commands(), *app);
        w->populate();
        w->show();
    }

    // Selects the row by changing the list's current index. The pane follows that change, not a
    // direct call.
    void show(qint64 code)
    {
        MessageListModel* m = w->lists().messageModel();
        // Fails, printing the code, when the message is not in the folder now listed.
        ASSERT_GE(m->rowOfCode(code), 0) << code;
        w->lists().messageList()->setCurrentIndex(m->index(m->rowOfCode(code), 0));
    }

    QString status(qint64 code)
    {
        // Reads the stored status from tbinqueue, so the test sees what was written, not what the
        // model shows.
        return f.db().query("select msgstatus from tbinqueue where msgcode=?", {code}).value(0, 0).toString();
    }

    // The prompt is shared across tests, so it is cleared to make prompt counts start at zero.
    void SetUp() override { testenv::prompt().reset(); }

    // Declared first so it is destroyed last, after the window and controller that use its
    // database.
    testenv::FreshDb f;
    std::unique_ptr<AppController> app;
    std::unique_ptr<MainWindow> w;
};

} // namespace

TEST_F(Pane, EachKindShowsItsLabelTextPlayButtonOrPicture)
{
    insertInbox(1, 1, "C8329BFD06");                                   // "Hello" in packed septets
    insertInbox(2, 2, sw::ringtone("Tune"));
    insertInbox(3, 3, sw::logo(72, 14, checker));
    insertInbox(4, 4, sw::picture(frame, "Hello"));
    insertInbox(5, 5, "004800E9006C006C006F");                           // "Héllo" in UCS-2
    // A tune with an empty name: the label still keeps its parentheses.
    insertInbox(6, 2, sw::ringtone(""));
    open();

    show(1);
    EXPECT_EQ(w->findChild<QLabel*>("lblType")->text(), "Text Message");
    EXPECT_EQ(w->findChild<QLabel*>("lblDate")->text(), "05 Mar 2024 09:07:02");
    EXPECT_EQ(w->findChild<QLabel*>("lblNumber")->text(), "+4471");
    EXPECT_EQ(w->findChild<QPlainTextEdit*>("txtMessage")->toPlainText(), "Hello");
    EXPECT_TRUE(w->findChild<QPlainTextEdit*>("txtMessage")->isVisible());
    EXPECT_FALSE(w->findChild<QPushButton*>("cmdPlay")->isVisible());
    EXPECT_FALSE(w->findChild<QLabel*>("picImage")->isVisible());

    show(2);
    EXPECT_EQ(w->findChild<QLabel*>("lblType")->text(), "Ring Tone (Tune)");
    EXPECT_TRUE(w->findChild<QPushButton*>("cmdPlay")->isVisible());
    EXPECT_FALSE(w->findChild<QLabel*>("picImage")->isVisible());
    // A ringtone leaves the text box empty. The raw content is held by the pane for the play
    // button.
    EXPECT_TRUE(w->findChild<QPlainTextEdit*>("txtMessage")->toPlainText().isEmpty());
    EXPECT_EQ(readingOf(*w)->preview().content().ringtoneContent, sw::ringtone("Tune"));

    show(6);
    EXPECT_EQ(w->findChild<QLabel*>("lblType")->text(), "Ring Tone ()");

    show(3);
    EXPECT_EQ(w->findChild<QLabel*>("lblType")->text(), "Operator Logo");
    EXPECT_FALSE(w->findChild<QPushButton*>("cmdPlay")->isVisible());
    expectPicture(w->findChild<QLabel*>("picImage"), 72, 14, checker, 72, 14);

    show(4);
    EXPECT_EQ(w->findChild<QLabel*>("lblType")->text(), "Picture Message");
    // A picture message gets a box twice the logo height, and its text item goes to the text box.
    expectPicture(w->findChild<QLabel*>("picImage"), 72, 28, frame, 72, 28);
    EXPECT_EQ(w->findChild<QPlainTextEdit*>("txtMessage")->toPlainText(), "Hello");

    show(5);
    EXPECT_EQ(w->findChild<QLabel*>("lblType")->text(), "Unicode Message");
    // The é is built from explicit UTF-8 bytes, so the test does not depend on the source file's
    // encoding.
    EXPECT_EQ(w->findChild<QPlainTextEdit*>("txtMessage")->toPlainText(), QString::fromUtf8("H\xC3\xA9llo"));
    EXPECT_FALSE(w->findChild<QLabel*>("picImage")->isVisible());
    // None of the kinds, including the empty tune name, raised a prompt.
    EXPECT_EQ(testenv::prompt().count(), 0);
}

TEST_F(Pane, ForeignBitmapsAreReadAsOneBitStreamAndCutToTheBox)
{
    // A 10-pixel-wide logo: rows run on in the stream without padding.
    auto diagonal = [](int x, int y) { return x == y || x == 9 - y; };
    // With a width of 10, the second row starts at bit 10 of the stream, not at a byte boundary.
    insertInbox(1, 3, sw::logo(10, 10, diagonal));
    // A logo larger than the box shows its top-left corner.
    insertInbox(2, 3, sw::logo(80, 20, checker));
    // A picture whose data ends early: the rest is paper.
    QString cut = sw::picture(frame, "");
    cut.chop(188); // part 3 gone, part 2 holds 100 digits
    insertInbox(3, 4, cut);
    open();

    show(1);
    expectPicture(w->findChild<QLabel*>("picImage"), 72, 14, diagonal, 10, 10);
    show(2);
    expectPicture(w->findChild<QLabel*>("picImage"), 72, 14, checker, 72, 14);
    show(3);
    // Less two headers, the version, the item's type and length and the OTA
    // header: the pixels are what remains.
    const int pixelsKept = int(cut.size() - 2 * 24 - 2 - 6 - 8) * 4;
    // 1360 pixels is 18 full rows of 72 (1296) plus 64 pixels of row 18. Everything after that is
    // expected to be paper.
    ASSERT_EQ(pixelsKept, 1360);
    auto keptFrame = [pixelsKept](int x, int y) { return y * 72 + x < pixelsKept && frame(x, y); };
    expectPicture(w->findChild<QLabel*>("picImage"), 72, 28, keptFrame, 72, 28);
    EXPECT_TRUE(w->findChild<QPlainTextEdit*>("txtMessage")->toPlainText().isEmpty());
}

// Calls paneContentFor directly with a type and content, with no window, so only parsing is
// exercised.
TEST(PaneContent, HostileContentNeverCrashesOrHangs)
{
    // A ringtone part header with a length of zero or no length at all, a
    // length that is no hex, a length past the end.
    for (const QString& s : {QString("05041581"), QString("0005041581FFFF"), QString("ZZ050415810000"),
                             QString("FF05041581"), QString("0B05041581000000030101")}) {
        const PaneContent c = paneContentFor(2, s);
        // Whatever name is pulled from broken input, the label keeps its "Ring Tone (" prefix and
        // ")" suffix.
        EXPECT_TRUE(c.typeLabel.startsWith("Ring Tone (")) << s.toStdString();
        EXPECT_TRUE(c.typeLabel.endsWith(")"));
    }
    // Picture items whose lengths run past the data; a logo of size 0.
    for (const QString& s : {QString("0B0504158A00000003010101" "30" "02FFFF00481C01FF"),
                             QString("0B0504158A00000003010101" "30" "00FFFF41"),
                             QString("0B0504158200000003010101" "3032F4510A" "00000001FF")}) {
        const PaneContent logo = paneContentFor(3, s);
        const PaneContent pic = paneContentFor(4, s);
        // The bitmap keeps the box size (72 by 14 for a logo, 28 high for a picture) however the
        // item lengths misstate the data.
        EXPECT_EQ(logo.bitmap.width(), 72);
        EXPECT_EQ(logo.bitmap.height(), 14);
        EXPECT_EQ(pic.bitmap.height(), 28);
    }
    EXPECT_EQ(paneContentFor(4, "0B0504158A00000003010101" "30" "00FFFF41").text, "A");
}

TEST_F(Pane, DatesFollowTheFolder)
{
    seed::outbox(f.db(), 20, "+4472", "2024-04-01 08:00:00");
    // Sets both times on every outbox row. The Outbox shows msgcreated, while Sent Items shows the
    // later of its two times.
    f.db().exec("update tboutqueue set msgcreated='2024-03-30 07:00:00', msgout='2024-04-01 08:00:00'");
    seed::sent(f.db(), 30, "+4473", "2024-01-04 10:00:00", "2024-01-04 10:00:05");
    open();
    // Jumping to a folder shows its first row without any show() call.
    w->navigator().jumpToNode(NodeKind::Outbox);
    EXPECT_EQ(w->findChild<QLabel*>("lblDate")->text(), "30 Mar 2024 07:00:00");
    EXPECT_EQ(w->findChild<QLabel*>("lblNumber")->text(), "+4472");
    w->navigator().jumpToNode(NodeKind::SentItems);
    EXPECT_EQ(w->findChild<QLabel*>("lblDate")->text(), "04 Jan 2024 10:00:05");
    EXPECT_EQ(w->findChild<QPlainTextEdit*>("txtMessage")->toPlainText(), "Hello");
}

TEST_F(Pane, ShowingAnUnreadInboxMessageMarksItReadAndRecountsTheUnread)
{
    insertInbox(1, 1, "C8329BFD06", "N", "Inbox", "2024-01-01 10:00:00");
    insertInbox(2, 1, "C8329BFD06", "N", "Inbox", "2024-01-02 10:00:00");
    // Row 3 sits in a user folder under Inbox. It is never counted: after row 2 is read the count
    // is 0 while row 3 is still "N".
    insertInbox(3, 1, "C8329BFD06", "N", "InboxWork", "2024-01-03 10:00:00");
    seed::inboxFolder(f.db(), "InboxWork");
    open();
    // The first row was shown by the fill: read. The count is the table's.
    EXPECT_EQ(status(1), "O");
    EXPECT_EQ(app->state().iNewSMS, 1);
    app->state().iNewSMS = 9; // whatever drift: the next change recounts
    app->state().bNewMsgAlert = true;
    show(2);
    EXPECT_EQ(status(2), "O");
    // The model row is updated in place: old-mail icon and no bold.
    EXPECT_EQ(w->lists().messageModel()->rowAt(w->lists().messageModel()->rowOfCode(2)).iconKey, "mailold");
    EXPECT_FALSE(w->lists().messageModel()->rowAt(w->lists().messageModel()->rowOfCode(2)).bold);
    EXPECT_EQ(app->state().iNewSMS, 0);
    EXPECT_FALSE(app->state().bNewMsgAlert);
    // The Inbox node loses bold once no counted message is unread.
    EXPECT_FALSE(w->navigator().folderTree()->fixedNode(NodeKind::Inbox)->font(0).bold());

    // In a user folder the message stays unread and the alert stays.
    app->state().bNewMsgAlert = true;
    QTreeWidgetItem* work = nullptr;
    // Leaves work at the last child, which is InboxWork, the only user folder seeded.
    for (int i = 0; i < w->navigator().folderTree()->fixedNode(NodeKind::Inbox)->childCount(); ++i)
        work = w->navigator().folderTree()->fixedNode(NodeKind::Inbox)->child(i);
    ASSERT_NE(work, nullptr);
    w->navigator().folderTree()->setCurrentItem(work);
    // Selecting the folder shows its first row, and here that does not mark it read.
    EXPECT_EQ(readingOf(*w)->preview().content().code, 3);
    EXPECT_EQ(status(3), "N");
    EXPECT_TRUE(w->lists().messageModel()->rowAt(0).bold);
    EXPECT_TRUE(app->state().bNewMsgAlert);
}

TEST_F(Pane, AFailedMarkReadLeavesTheRowUnread)
{
    insertInbox(1, 1, "C8329BFD06", "O", "Inbox", "2024-01-01 10:00:00");
    insertInbox(2, 1, "C8329BFD06", "N", "Inbox", "2024-01-02 10:00:00");
    // Aborts every update to tbinqueue, so marking read fails.
    ASSERT_TRUE(f.db().exec("create trigger refuse before update on tbinqueue begin select raise(abort, 'busy'); end"));
    open();
    show(2);
    // The message is still shown even though its status could not be stored.
    EXPECT_EQ(w->findChild<QPlainTextEdit*>("txtMessage")->toPlainText(), "Hello");
    EXPECT_EQ(status(2), "N");
    const MessageRow& row = w->lists().messageModel()->rowAt(w->lists().messageModel()->rowOfCode(2));
    EXPECT_EQ(row.iconKey, "mailnew");
    EXPECT_TRUE(row.bold);
    // The unread count and the Inbox's bold font stay as they were before the failed update.
    EXPECT_EQ(app->state().iNewSMS, 1);
    EXPECT_TRUE(w->navigator().folderTree()->fixedNode(NodeKind::Inbox)->font(0).bold());
}
