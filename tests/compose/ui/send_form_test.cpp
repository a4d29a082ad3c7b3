// The send form on the offscreen display: its modes, kinds and recipient
// modes, each refusal with its focus, bitmap and ringtone files, the
// counters and keys, and how the main window opens it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeView>

#include "app/AppController.h"
#include "base/AppPaths.h"
#include "base/Database.h"
#include "compose/ui/BitmapImage.h"
#include "compose/ui/BitmapView.h"
#include "compose/ui/ComposeWiring.h"
#include "compose/ui/SendForm.h"
#include "controls/FileDialogs.h"
#include "controls/FormHelpers.h"
#include "controls/QtUserPrompt.h"
#include "controls/QtWindowServices.h"
#include "mainwindow/CommandTable.h"
#include "mainwindow/FolderNavigator.h"
#include "mainwindow/ListPane.h"
#include "mainwindow/MainWindow.h"
#include "reading/ui/PreviewPane.h"
#include "reading/ui/ReadingWiring.h"
#include "mainwindow/MessageListModel.h"
#include "base/EngineState.h"
#include "engine/OutboxQueue.h"
#include "sms/Gsm7.h"
#include "sms/SmartMessage.h"
#include "sms/SmartReference.h"
#include "support/BoxAnswerer.h"
#include "support/ScriptedWindowServices.h"
#include "support/TestEnv.h"

using compose::RecipientMode;

namespace {

// Tests the send form on the offscreen display through a fixture that builds one SendForm over a
// fresh database and an outbox queue. The fixture answers the form's file dialogs and pickers from
// fields the test fills first. The file answerer turns each dialog's caption or filter into a file
// kind, records the ask, and returns the path stored for that kind. Sends go through AddToOutbox
// into tboutqueue, which rows() and queuedNumbers() read back in msgcode order. A second fixture
// loads the whole application and runs main-window commands to check how forms open. writeFile
// returns an empty string when the open or the full write fails.
QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = testenv::newDir("files") + "/" + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

// The form is declared last, so it is destroyed first, before the queue and database that its send
// callback and constructor references point into.
struct FormFixture : ::testing::Test {
    testenv::FreshDb fresh;
    // Members initialise in declaration order, so fresh exists before db binds to it, and db
    // exists before queue is built from it.
    Database& db = fresh.db();
    EngineState st;
    OutboxQueue queue{db, testenv::prompt(), st};
    // Path handed back for each kind of file dialog. A kind that was never set yields an empty
    // QString from QHash::value.
    QHash<SendForm::FileKind, QString> files;
    // Every kind the form asked a file for, in asking order, so a test can check that a dialog was
    // opened and which one.
    QList<SendForm::FileKind> asked;
    QList<SendForm::PickedAddress> addressPicks;
    QStringList groupPicks;
    // Content passed to the play hook, one entry per play, kept for decoding afterwards.
    QStringList played;
    std::unique_ptr<SendForm> form;

    // The file the form asked for, told by the dialog's caption and filters.
    static SendForm::FileKind kindOf(const ScriptedWindowServices::FileAsked& a)
    {
        if (a.caption == "Select Logo...")
            return SendForm::FileKind::Logo;
        if (a.caption == "Select Picture...")
            return SendForm::FileKind::Picture;
        // The number file dialog is told from the ringtone dialog only by its exact filter string,
        // because both are captioned differently from the logo and picture dialogs but share no
        // caption check here.
        return a.filters == "Text File (*.txt)" ? SendForm::FileKind::Numbers : SendForm::FileKind::Ringtone;
    }
    SendForm::Hooks hooks()
    {
        SendForm::Hooks h;
        // Both pickers always report acceptance and copy out whatever the test put into
        // addressPicks and groupPicks before the click.
        h.pickAddresses = [this](QWidget*, QList<SendForm::PickedAddress>& picks) {
            picks = addressPicks;
            return true;
        };
        h.pickGroups = [this](QWidget*, QStringList& groups) {
            groups = groupPicks;
            return true;
        };
        h.playRingtone = [this](QWidget*, const QString& content) { played << content; };
        return h;
    }
    // Replacing form destroys the previous one first. An ASSERT failing here returns only from
    // make, so the calling test carries on with the new, unexposed form.
    void make(SendForm::Hooks h, WindowServices& windows = testenv::windows())
    {
        form = std::make_unique<SendForm>(
            db, testenv::prompt(), windows, st,
            [this](const QString& n, int t, const QString& c, const QDateTime& w, int p) {
                // Passes all five arguments through unchanged, so whatever the form would send
                // lands in tboutqueue, where rows() can see it.
                return queue.AddToOutbox(n, t, c, w, p);
            },
            std::move(h));
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void SetUp() override
    {
        testenv::prompt().reset();
        // Installed before make, so even a dialog opened while the form is built gets an answer
        // instead of blocking.
        testenv::windows().setFileAnswerer([this](const ScriptedWindowServices::FileAsked& a) {
            asked << kindOf(a);
            return files.value(kindOf(a));
        });
        make(hooks());
    }

    // Column order msgno, msgtype, msgcontent, msgoutpri is relied on by index (0 to 3) throughout
    // the tests.
    Recordset rows() { return db.query("SELECT msgno,msgtype,msgcontent,msgoutpri FROM tboutqueue ORDER BY msgcode"); }
    QStringList queuedNumbers()
    {
        const Recordset rs = rows();
        QStringList out;
        for (int i = 0; i < rs.size(); ++i)
            out << rs.value(i, 0).toString();
        return out;
    }
    QString lastShown() const
    {
        const auto& s = testenv::prompt().shown();
        // Gives "title: text" of the most recent box, or an empty string when the prompt has shown
        // nothing since its last reset.
        return s.isEmpty() ? QString() : s.last().title + ": " + s.last().text;
    }
};

// Builds a w by h bitmap with only the listed pixels set, used as the expected value when
// comparing loaded logos and pictures.
sms::MonoBitmap ink(std::initializer_list<std::pair<int, int>> pixels, int w, int h)
{
    sms::MonoBitmap b(w, h);
    for (const auto& [x, y] : pixels)
        b.setPixel(x, y);
    return b;
}

} // namespace

// A fresh form starts on the text kind with address-list recipients. Reply switches to typed
// numbers and fills the sender. Forward puts the recipients back on the list and copies the text.
TEST_F(FormFixture, NewReplyAndForwardOpenWithTheirKindAndRecipients)
{
    EXPECT_EQ(form->objectName(), "frmSendSMS");
    EXPECT_TRUE(form->optText()->isChecked());
    EXPECT_TRUE(form->optList()->isChecked());
    EXPECT_TRUE(form->fraText()->isVisible());
    EXPECT_TRUE(form->fraAddress()->isVisible());
    EXPECT_EQ(form->txtList()->text(), "0 Address, 0 Group");
    EXPECT_EQ(form->ccrpTime()->time().second(), 0);
    EXPECT_EQ(form->ccrpDate()->date(), QDate::currentDate());

    form->load(SendForm::Mode::Reply, "+447700900123");
    EXPECT_TRUE(form->optSingle()->isChecked());
    EXPECT_EQ(form->txtNumber()->text(), "+447700900123");
    EXPECT_EQ(form->messageKind(), 1);

    form->load(SendForm::Mode::Forward, {}, "Pass it on", 1);
    EXPECT_TRUE(form->optList()->isChecked());
    EXPECT_TRUE(form->optText()->isChecked());
    EXPECT_EQ(form->txtMessage()->toPlainText(), "Pass it on");

    // A received Unicode text is forwarded as a text.
    form->load(SendForm::Mode::Forward, {}, QString::fromUtf8("\u041F\u0440\u0438\u0432\u0435\u0442"), 5);
    EXPECT_EQ(form->messageKind(), 1);
    EXPECT_TRUE(form->optText()->isChecked());
    // The reply's number is cleared so that the one typed below is the only recipient when the
    // send is refused.
    form->txtNumber()->clear();
    form->chooseRecipients(RecipientMode::Numbers);
    form->txtNumber()->setText("+441");
    // The text cannot be packed, so the send stops before any row is written and returns the focus
    // to the message box.
    form->send();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(lastShown().startsWith("Warning: Message contains characters that cannot be sent"));
    EXPECT_EQ(form->focusWidget(), form->txtMessage());
}

TEST_F(FormFixture, KindButtonsShowTheirFrameAndFocusTheirFirstField)
{
    // Each case pairs a kind button with the only frame that should then be visible, the kind
    // number it sets, and the field that must get the focus. Canned text shares kind 1 with plain
    // text.
    struct Case {
        QRadioButton* button;
        QGroupBox* frame;
        int kind;
        QWidget* focus;
    };
    const QList<Case> cases{{form->optRingTone(), form->fraRingTone(), 2, form->cmdRingTone()},
                            {form->optPicture(), form->fraPicture(), 4, form->txtPictureMessage()},
                            {form->optCannedText(), form->fraCannedText(), 1, form->cboCannedMessage()},
                            {form->optLogo(), form->fraLogo(), 3, form->txtOperatorCode()},
                            {form->optText(), form->fraText(), 1, form->txtMessage()}};
    for (const Case& c : cases) {
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(form->messageKind(), c.kind);
        for (QGroupBox* f : {form->fraText(), form->fraCannedText(), form->fraLogo(), form->fraPicture(),
                             form->fraRingTone()})
            EXPECT_EQ(f->isVisible(), f == c.frame) << f->objectName().toStdString();
        EXPECT_EQ(form->focusWidget(), c.focus) << c.button->objectName().toStdString();
        // Choosing a logo also switches recipients to typed numbers.
        if (c.kind == 3) {
            EXPECT_TRUE(form->optSingle()->isChecked()) << "a logo starts with typed numbers";
        }
    }
    // The recipient buttons work the same way: each shows its page and focuses its first control.
    for (auto [button, page, focus] : {std::tuple{form->optFile(), form->fraFile(), (QWidget*)form->cmdFile()},
                                       std::tuple{form->optList(), form->fraAddress(), (QWidget*)form->cmdAddresses()},
                                       std::tuple{form->optSingle(), form->fraNumbers(), (QWidget*)form->txtNumber()}}) {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(page->isVisible());
        EXPECT_EQ(form->focusWidget(), focus);
    }

    // Checked without a click (a screen reader's toggle, the program): the
    // same handlers run, so the page shown is the page checked.
    form->optList()->setChecked(true);
    form->optSingle()->setChecked(true);
    EXPECT_TRUE(form->fraNumbers()->isVisible());
    EXPECT_EQ(form->recipientMode(), compose::RecipientMode::Numbers);
    form->optFile()->setChecked(true);
    EXPECT_TRUE(form->fraFile()->isVisible());
    // The loop before ended on optText, so every case here except that last one changes the
    // checked button and must switch the kind and frame without any click.
    for (const Case& c : cases) {
        c.button->setChecked(true);
        EXPECT_EQ(form->messageKind(), c.kind) << c.button->objectName().toStdString();
        EXPECT_TRUE(c.frame->isVisible()) << c.button->objectName().toStdString();
    }
    // A screen reader's toggle action of an option button.
    QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(form->optPicture());
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->actionInterface(), nullptr);
    picture->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(form->fraPicture()->isVisible());
    EXPECT_EQ(form->messageKind(), 4);
}

TEST_F(FormFixture, TypedNumbersAreQueuedAndTheFormKeepsItsContent)
{
    form->chooseRecipients(RecipientMode::Numbers);
    QTest::keyClicks(form->txtMessage(), "Hello there");
    // Leading blanks and empty entries between commas are dropped when sending. The box keeps the
    // text with only its outer leading blanks trimmed.
    form->txtNumber()->setText("  +441, ,+442 ,");
    QTest::mouseClick(form->cmdSend(), Qt::LeftButton);
    EXPECT_EQ(queuedNumbers(), (QStringList{"+441", "+442"}));
    EXPECT_EQ(form->txtNumber()->text(), "+441, ,+442 ,");
    EXPECT_EQ(lastShown(), "Note: Message Successfully Sent to Out Queue");
    EXPECT_TRUE(st.bOutboxChanged);
    EXPECT_TRUE(form->isVisible()) << "the form stays open";
    // A second Send queues the same again.
    QTest::mouseClick(form->cmdSend(), Qt::LeftButton);
    // Two numbers per send, so the second Send brings the total to four rows. Nothing in the form
    // was cleared by the first send.
    EXPECT_EQ(queuedNumbers().size(), 4);
    const Recordset rs = rows();
    for (int i = 0; i < rs.size(); ++i) {
        EXPECT_EQ(gsm7::textFromPacked(rs.value(i, 2).toString()), "Hello there");
        // Each row stores the text GSM-packed, which textFromPacked reverses, together with
        // priority 9.
        EXPECT_EQ(rs.value(i, 3).toInt(), 9);
    }
}

TEST_F(FormFixture, ANumberFileIsChosenThenWalked)
{
    QTest::mouseClick(form->optFile(), Qt::LeftButton);
    form->txtMessage()->setPlainText("From a file");
    // CRLF line ends, a blank line and a trailing tab all appear in the file. Each line is trimmed
    // and blank lines are skipped, giving two numbers.
    files[SendForm::FileKind::Numbers] = writeFile("numbers.txt", " +441\r\n\r\n+442\t\r\n");
    QTest::mouseClick(form->cmdFile(), Qt::LeftButton);
    EXPECT_EQ(form->txtFilePath()->text(), files[SendForm::FileKind::Numbers]);
    // The path box is read-only, so a path can only come from the dialog.
    EXPECT_TRUE(form->txtFilePath()->isReadOnly());
    form->send();
    EXPECT_EQ(queuedNumbers(), (QStringList{"+441", "+442"}));

    // A file that is not there empties the box.
    files[SendForm::FileKind::Numbers] = testenv::newDir() + "/gone.txt";
    form->chooseNumberFile();
    EXPECT_TRUE(form->txtFilePath()->text().isEmpty());
    // Send without a file says so and opens the dialog.
    asked.clear();
    testenv::prompt().reset();
    form->send();
    EXPECT_EQ(lastShown(), "Warning: Please select file");
    // The dialog opened by Send gets the missing path again, so nothing is queued and the count
    // stays at the two rows from before.
    EXPECT_EQ(asked, QList<SendForm::FileKind>{SendForm::FileKind::Numbers});
    EXPECT_EQ(queuedNumbers().size(), 2);
}

TEST_F(FormFixture, FileDialogsStartInTheirFoldersAndOfferEveryTune)
{
    // The program's own dialogs.
    QtWindowServices dialogs;
    // Real Qt file dialogs replace the scripted answerer for this form.
    make(hooks(), dialogs);
    // Notes where the next file dialog opened and what it offers, then
    // cancels it.
    struct Seen {
        QString folder;
        QStringList filters;
    };
    // The zero timer fires inside the modal dialog's own event loop and waits up to 30000 ms for
    // it to become the active modal widget. It records the folder and filters, then rejects the
    // dialog. The Seen objects live past the call because the choose methods return only after the
    // reject.
    auto cancelNextDialog = [](Seen& seen) {
        QTimer::singleShot(0, [&seen] {
            QFileDialog* d = nullptr;
            testenv::waitUntil([&] { return (d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); },
                               30000);
            if (d) {
                seen = {d->directory().absolutePath(), d->nameFilters()};
                d->reject();
            }
        });
    };
    // The folder must exist for the dialog to be able to open in it.
    ASSERT_TRUE(QDir().mkpath(AppPaths::filePath("RingTones")));
    Seen tune, numbers;
    cancelNextDialog(tune);
    form->chooseRingtoneFile();
    EXPECT_EQ(tune.folder.toStdString(), QDir(AppPaths::filePath("RingTones")).absolutePath().toStdString());
    // The first filter shows the samples of both kinds.
    const QString first = tune.filters.value(0);
    for (const char* pattern : {"*.mid", "*.txt", "*.rtx"})
        EXPECT_TRUE(first.contains(QLatin1String(pattern))) << first.toStdString();

    // The next dialog does not start where the last one was left.
    cancelNextDialog(numbers);
    form->chooseNumberFile();
    // The numbers dialog opens in the documents folder and offers only text files, whatever folder
    // the ringtone dialog used.
    EXPECT_EQ(numbers.folder.toStdString(), QDir(documentsFolder()).absolutePath().toStdString());
    EXPECT_EQ(numbers.filters, QStringList{"Text File (*.txt)"});
}

// The picture dialog's preview never reads a link to the database that
// is highlighted in its list: the preview stays blank and SQLite keeps its
// locks.
TEST_F(FormFixture, ThePicturePreviewLeavesALinkToTheDatabaseUnread)
{
    QtWindowServices dialogs;
    make(hooks(), dialogs);
    ASSERT_TRUE(db.exec("INSERT INTO tbgrps (grpnam) VALUES ('one')"));
    // Confirms the database holds its lock before the dialog opens, so the later checks show the
    // lock was kept and not merely never taken.
    ASSERT_TRUE(testenv::holdsLock(fresh.path()));
    const QString folder = AppPaths::filePath("Pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString link = folder + "/logo.bmp";
    // A symbolic link named like a bitmap, pointing at the live database file, so the picture
    // dialog lists it.
    ASSERT_TRUE(QFile::link(fresh.path(), link));

    // All three start false, so a dialog that never appears, or lacks the preview, list or model,
    // fails the ASSERT on highlighted.
    bool highlighted = false, blank = false, locked = false;
    QTimer::singleShot(0, [&] {
        QFileDialog* d = nullptr;
        testenv::waitUntil([&] { return (d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); },
                           30000);
        if (!d)
            return;
        auto* preview = d->findChild<compose::BitmapView*>("picDialog");
        auto* list = d->findChild<QListView*>("listView");
        auto* model = d->findChild<QFileSystemModel*>();
        if (preview && list && model && list->model() == model
            && testenv::waitUntil([&] { return model->index(link).isValid(); }, 30000)) {
            list->setCurrentIndex(model->index(link));
            highlighted = list->currentIndex() == model->index(link);
            // Blank means an empty picture-sized bitmap, that is, nothing was read from the link.
            blank = preview->bitmap() == sms::MonoBitmap(sms::kPictureWidth, sms::kPictureHeight);
            locked = testenv::holdsLock(fresh.path());
        }
        d->reject();
    });
    form->choosePictureFile();
    ASSERT_TRUE(highlighted);
    EXPECT_TRUE(blank);
    EXPECT_TRUE(locked);
    EXPECT_TRUE(testenv::holdsLock(fresh.path()));
}

TEST_F(FormFixture, PickedGroupsAndAddressesAreSummedUpAndWalked)
{
    ASSERT_TRUE(db.exec("INSERT INTO tbgrps(grpnam) VALUES('Team')"));
    // The group holds +443 then +441. +441 is also picked as an address below, so the duplicate
    // can be seen when walked.
    ASSERT_TRUE(db.exec("INSERT INTO tbaddrgrps(grpnam,addrno) VALUES('Team','+443'),('Team','+441')"));
    form->txtMessage()->setPlainText("Meeting at 5");
    addressPicks = {{"+441", "+441"}, {"+442", "+442"}};
    groupPicks = {"Team"};
    QTest::mouseClick(form->cmdAddresses(), Qt::LeftButton);
    // The summary uses the plural "Addresses" for two and the singular "Group" for one, matching
    // "0 Address, 0 Group" on a fresh form.
    EXPECT_EQ(form->txtList()->text(), "2 Addresses, 0 Group");
    QTest::mouseClick(form->cmdGroups(), Qt::LeftButton);
    EXPECT_EQ(form->txtList()->text(), "2 Addresses, 1 Group");
    QTest::mouseClick(form->cmdSend(), Qt::LeftButton);
    // Group members are queued first, then the picked addresses in pick order. Duplicates are not
    // merged, so +441 is queued twice.
    EXPECT_EQ(queuedNumbers(), (QStringList{"+443", "+441", "+441", "+442"}));

    // Without pickers the buttons cannot be used.
    make({});
    EXPECT_FALSE(form->cmdAddresses()->isEnabled());
    EXPECT_FALSE(form->cmdGroups()->isEnabled());
    EXPECT_FALSE(form->cmdPlay()->isEnabled());
}

TEST_F(FormFixture, EachRefusalKeepsEverythingAndFocusesItsField)
{
    // No refusal may queue anything, so the row count must stay at zero after every send.
    const int before = 0;
    // Resets the prompt so lastShown reflects only this send, then checks the warning, the
    // unchanged row count and, when given, the focused field.
    auto expectRefusal = [&](const QString& text, QWidget* focus) {
        testenv::prompt().reset();
        form->send();
        EXPECT_EQ(lastShown(), "Warning: " + text);
        EXPECT_EQ(rows().size(), before);
        if (focus) {
            EXPECT_EQ(form->focusWidget(), focus) << text.toStdString();
        }
    };
    form->chooseRecipients(RecipientMode::Numbers);
    form->txtNumber()->setText("+441");

    // A message of only blanks counts as blank.
    form->txtMessage()->setPlainText("   ");
    expectRefusal(compose::text::kBlankMessage, form->txtMessage());
    form->chooseKind(compose::KindText, true);
    form->txtMessage()->clear();
    form->txtOperatorCode()->setFocus();
    // With canned text chosen, the blank refusal focuses the canned message box even though the
    // focus was moved elsewhere first.
    expectRefusal(compose::text::kBlankMessage, form->cboCannedMessage());

    form->chooseKind(compose::KindLogo);
    expectRefusal(compose::text::kNoLogo, nullptr);
    form->setLogoBitmap(ink({{1, 1}}, 72, 14));
    form->txtOperatorCode()->setText("2 341");
    form->cmdSend()->setFocus();
    expectRefusal(compose::text::kBadOperatorCode, form->txtOperatorCode());
    // The blanks are stripped and the result written back into the box, but the code is still
    // refused.
    EXPECT_EQ(form->txtOperatorCode()->text(), "2341") << "written back without blanks";

    form->chooseKind(compose::KindPicture);
    expectRefusal(compose::text::kNoPicture, nullptr);
    form->chooseKind(compose::KindRingtone);
    expectRefusal(compose::text::kNoRingtone, nullptr);

    form->chooseKind(compose::KindText);
    form->txtMessage()->setPlainText("ok");
    // The address-list mode with nothing picked gives its own refusal, and no field is named to
    // focus.
    form->chooseRecipients(RecipientMode::AddressBook);
    expectRefusal(compose::text::kNoAddress, nullptr);
    form->chooseRecipients(RecipientMode::Numbers);
    form->txtNumber()->setText("  ");
    form->cmdSend()->setFocus();
    expectRefusal(compose::text::kNoNumber, form->txtNumber());
    // The blank entry is cleared from the box, unlike typed numbers on a successful send, which
    // are kept.
    EXPECT_TRUE(form->txtNumber()->text().isEmpty());
    EXPECT_FALSE(st.bOutboxChanged);
}

TEST_F(FormFixture, LogoAndPictureFilesKeepOnlyPureBlackAsInk)
{
    // A 100 by 40 image is larger than both targets, so the load must crop from the top left: 72
    // by 14 for a logo, 72 by 28 for a picture.
    QImage image(100, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(0, 0, 0));           // ink
    image.setPixel(1, 0, qRgb(1, 0, 0));           // very dark: paper
    image.setPixel(2, 0, qRgba(0, 0, 0, 0));       // transparent: paper
    image.setPixel(3, 0, qRgba(0, 0, 0, 128));     // half transparent: paper
    image.setPixel(71, 13, qRgb(0, 0, 0));         // ink, last of the logo
    image.setPixel(71, 27, qRgb(0, 0, 0));         // ink in a picture only
    image.setPixel(72, 0, qRgb(0, 0, 0));          // outside both
    const QString png = testenv::newDir() + "/art.png";
    ASSERT_TRUE(image.save(png));

    files[SendForm::FileKind::Logo] = png;
    QTest::mouseClick(form->optLogo(), Qt::LeftButton);
    QTest::mouseClick(form->cmdLogo(), Qt::LeftButton);
    EXPECT_TRUE(form->logoLoaded());
    // Only opaque pure black inside 72 by 14 survives: (0,0) and (71,13). (71,27) falls below the
    // logo and (72,0) to its right.
    EXPECT_EQ(form->logoBitmap(), ink({{0, 0}, {71, 13}}, 72, 14));

    files[SendForm::FileKind::Picture] = png;
    QTest::mouseClick(form->optPicture(), Qt::LeftButton);
    QTest::mouseClick(form->cmdPicture(), Qt::LeftButton);
    EXPECT_TRUE(form->pictureLoaded());
    // The taller picture area also takes (71,27). (72,0) stays outside in both.
    EXPECT_EQ(form->pictureBitmap(), ink({{0, 0}, {71, 13}, {71, 27}}, 72, 28));

    // The view shows the bitmap: ink black, paper the paper colour.
    const QImage shot = form->picPicture()->grab().toImage();
    const int z = form->picPicture()->zoom();
    // Each bitmap pixel is drawn as a z by z square after a one-pixel border. For z = 4, (3,3) is
    // inside cell (0,0), which is ink, and (7,3) is inside cell (1,0), which is paper because that
    // image pixel was only very dark.
    EXPECT_EQ(shot.pixelColor(1 + z / 2, 1 + z / 2), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(1 + z + z / 2, 1 + z / 2), compose::paperColour());

    // A file that is no picture: an Error, and the form keeps its bitmap.
    testenv::prompt().reset();
    EXPECT_FALSE(form->loadPictureFile(writeFile("not.bmp", "not a picture")));
    EXPECT_EQ(lastShown(), "Error: Invalid picture");
    // The failed load leaves the three ink pixels of the picture loaded above.
    EXPECT_EQ(form->pictureBitmap().inkCount(), 3);

    // The shipped samples load.
    EXPECT_TRUE(compose::monoFromImage(QImage(":/seed/Logos/Velquarin.bmp"), 72, 14).inkCount() > 0);
    EXPECT_TRUE(compose::monoFromImage(QImage(":/seed/Pictures/Sunrise.bmp"), 72, 28).inkCount() > 0);
}

TEST_F(FormFixture, ARingtoneFileIsEncodedShownAndPlayedAsItsParts)
{
    QTest::mouseClick(form->optRingTone(), Qt::LeftButton);
    // Play stays disabled until a tune has been loaded.
    EXPECT_FALSE(form->cmdPlay()->isEnabled());
    // Play without a tune asks for one.
    files[SendForm::FileKind::Ringtone] = writeFile("bad.txt", "Bad:d=x:c");
    // Playing with no tune asks for a file. This file is refused, so a second box warns about the
    // format and no tune is stored.
    form->playRingtone();
    EXPECT_EQ(testenv::prompt().shown().value(0).text, "Please select Ring Tone");
    EXPECT_EQ(lastShown(), "Warning: Please select a RTTL Format Ring Tone File");
    EXPECT_TRUE(form->ringtoneHex().isEmpty());

    files[SendForm::FileKind::Ringtone] = writeFile("tune.rtx", "Little Tune Here:d=8,o=5,b=140:c,e,g\r\n");
    QTest::mouseClick(form->cmdRingTone(), Qt::LeftButton);
    // The shown title is the tune's name cut to its first ten characters.
    EXPECT_EQ(form->txtRingTone()->text(), "Little Tun");
    ASSERT_TRUE(form->cmdPlay()->isEnabled());
    QTest::mouseClick(form->cmdPlay(), Qt::LeftButton);
    ASSERT_EQ(played.size(), 1);
    QString why;
    // The played content is decoded back as a type 2 message, the same type the send queues below,
    // and then parsed as a ringtone whose title matches the shown one.
    const auto msg = smartref::sendAndJoin(played[0], 2, &why);
    ASSERT_TRUE(msg) << why.toStdString();
    EXPECT_EQ(msg->port, 0x1581);
    const auto tone = smartref::readRingtone(msg->payload, &why);
    ASSERT_TRUE(tone) << why.toStdString();
    EXPECT_EQ(tone->title, "Little Tun");
    EXPECT_EQ(tone->instructions.size(), 5);

    // A refused file keeps the tune chosen before.
    files[SendForm::FileKind::Ringtone] = writeFile("none.txt", "Nothing::");
    // This file is refused, and the tune loaded before remains both shown and queued.
    form->chooseRingtoneFile();
    EXPECT_EQ(form->txtRingTone()->text(), "Little Tun");
    form->chooseRecipients(RecipientMode::Numbers);
    form->txtNumber()->setText("+441");
    form->send();
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows().value(0, 1).toInt(), 2);
    // The queued content is exactly what was played, so play and send share one encoding.
    EXPECT_EQ(rows().value(0, 2).toString(), played[0]);
}

TEST_F(FormFixture, CountersKeysAndLimits)
{
    EXPECT_EQ(form->fraText()->title(), "Text (0 of 160 characters)");
    form->txtMessage()->setFocus();
    QTest::keyClicks(form->txtMessage(), "Hi");
    // Return and Enter insert nothing and do not send, so the text remains "Hiyo".
    QTest::keyClick(form->txtMessage(), Qt::Key_Return);
    QTest::keyClick(form->txtMessage(), Qt::Key_Enter);
    QTest::keyClicks(form->txtMessage(), "yo");
    EXPECT_EQ(form->txtMessage()->toPlainText(), "Hiyo");
    EXPECT_EQ(form->fraText()->title(), "Text - 4 of 160 Characters)");
    EXPECT_TRUE(rows().isEmpty()) << "Enter does not send";
    // 200 more characters are cut so the whole text stops at 160: the existing 4 plus 156.
    form->txtMessage()->insertPlainText(QString(200, QChar(u'a')));
    EXPECT_EQ(form->txtMessage()->toPlainText().size(), 160);
    EXPECT_EQ(form->fraText()->title(), "Text - 160 of 160 Characters)");

    EXPECT_EQ(form->fraPicture()->title(), "Picture (Text - 0 of 121 Characters)");
    // The picture text is cut at 121 characters, and its label mirrors the box.
    form->txtPictureMessage()->setText(QString(130, QChar(u'b')));
    EXPECT_EQ(form->txtPictureMessage()->text().size(), 121);
    EXPECT_EQ(form->fraPicture()->title(), "Picture (Text - 121 of 121 Characters)");
    EXPECT_EQ(form->lblPictureMessage()->text(), form->txtPictureMessage()->text());
    EXPECT_TRUE(form->txtList()->isReadOnly());
}

TEST_F(FormFixture, ATypedOperatorCodeSurvivesActivationAndThePickerFillsIt)
{
    // The stored code fills the operator box when the form is built.
    st.sOpCode = "11111";
    SendForm::Hooks h = hooks();
    h.pickOperator = [this](QWidget*) { st.sOpCode = "310410"; };
    make(h);
    EXPECT_EQ(form->txtOperatorCode()->text(), "11111");
    form->chooseKind(compose::KindLogo);
    form->txtOperatorCode()->selectAll();
    QTest::keyClicks(form->txtOperatorCode(), "23415");
    // A code typed into the box is kept when the form is reactivated and is not replaced by the
    // stored one.
    form->refreshOnActivation();
    EXPECT_EQ(form->txtOperatorCode()->text(), "23415");
    QTest::mouseClick(form->cmdOperatorCodes(), Qt::LeftButton);
    // The picker changes only the state, and the form reads the new code back into the box.
    EXPECT_EQ(form->txtOperatorCode()->text(), "310410");
}

TEST_F(FormFixture, TabOrderDefaultAndCancelButtonsAndAccessibleNames)
{
    EXPECT_TRUE(form->cmdSend()->isDefault());
    EXPECT_FALSE(form->cmdCancel()->isDefault());

    // The chain of the text kind with typed numbers, as Tab walks it.
    form->chooseRecipients(RecipientMode::Numbers);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->txtMessage()->setFocus();
    QStringList walked;
    // Records up to 12 distinct controls within 40 presses. A press that stays on the same
    // control, such as a section of the date or time box, does not count (hence --i), and the
    // press cap stops an endless loop.
    for (int i = 0, presses = 0; i < 12 && presses < 40; ++i, ++presses) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        // The date and time boxes take the focus in their inner line.
        // The date and time boxes take the focus in their inner line, and
        // Tab walks their sections first.
        QWidget* control = w->objectName().startsWith("qt_") ? w->parentWidget() : w;
        if (walked.isEmpty() || walked.last() != control->objectName())
            walked << control->objectName();
        else
            --i;
        QTest::keyClick(w, Qt::Key_Tab);
    }
    // The chain ends at cmdCancel, then wraps to optText and back to the message, so 12 names
    // cover one full cycle plus two.
    EXPECT_EQ(walked, (QStringList{"txtMessage", "cmdClearText", "optSingle", "txtNumber", "cmdClearNumbers",
                                   "ccrpDate", "ccrpTime", "cmdSend", "cmdCancel", "optText", "txtMessage",
                                   "cmdClearText"}));

    // Every control the user can reach has a name a screen reader says.
    const QRegularExpression control("^(txt|cmd|opt|cbo|ccrp|pic)");
    int checked = 0;
    for (QWidget* c : form->findChildren<QWidget*>(control)) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty()) << c->objectName().toStdString();
        ++checked;
    }
    EXPECT_GE(checked, 35);

    // Esc closes the form like Exit.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

// ----------------------------------------------------------------- wiring

namespace {

// The send form over the main window, with the program's real boxes: once
// "Phone number cannot be blank" is answered the form is the active window
// with the focus in the number box.
TEST_F(FormFixture, AfterTheBlankNumberBoxTheNumberIsTypedIntoTheForm)
{
    // The form is parented to a shown top-level widget named frmMain and embedded over it by
    // EmbedForm.
    QWidget main;
    main.setObjectName("frmMain");
    main.resize(800, 600);
    main.show();
    // Real message boxes, which BoxAnswerer answers and records, noting each box's text and owner
    // window.
    QtUserPrompt boxes;
    BoxAnswerer person;
    // Held in a QPointer, so the final delete does nothing if the form has already been destroyed.
    QPointer<SendForm> over = new SendForm(
        db, boxes, testenv::windows(), st,
        [this](const QString& n, int t, const QString& c, const QDateTime& w, int p) {
            return queue.AddToOutbox(n, t, c, w, p);
        },
        hooks(), &main);
    EmbedForm(&main, over);
    ASSERT_TRUE(QTest::qWaitForWindowActive(over));
    over->chooseRecipients(RecipientMode::Numbers);
    over->txtMessage()->setPlainText("ok");
    over->cmdSend()->setFocus();
    // Space on the focused Send button clicks it, the way a user would trigger it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_EQ(person.texts, QStringList{compose::text::kNoNumber});
    EXPECT_EQ(person.owners.value(0), over.data());
    // Waits up to 20000 ms, because the window manager reactivates the form only after the box
    // closes.
    ASSERT_TRUE(testenv::waitUntil([&] { return QApplication::activeWindow() == over; }, 20000));
    EXPECT_EQ(QApplication::focusWidget(), over->txtNumber());
    delete over;
}

struct Wired : ::testing::Test {
    testenv::FreshDb fresh;
    std::unique_ptr<AppController> app;

    void SetUp() override
    {
        testenv::prompt().reset();
        Database& db = fresh.db();
        // Two inbox rows: one with packed text for Forward to decode, one with a literal content
        // string. Code 1 is selected later.
        ASSERT_TRUE(db.exec("INSERT INTO tbinqueue(msgcode,msgfrom,msgcontent,msgtype,msgreqtype,msgcreated,"
                            "msgstatus,msgfolder) VALUES(1,'+447700900555',?,1,0,'2024-02-01 09:00:00','O','Inbox')",
                            {gsm7::packText("See you at noon")}));
        ASSERT_TRUE(db.exec("INSERT INTO tbinqueue(msgcode,msgfrom,msgcontent,msgtype,msgreqtype,msgcreated,"
                            "msgstatus,msgfolder) VALUES(2,'+447700900666','C8329BFD06',1,0,'2024-02-03 09:00:00',"
                            "'O','Inbox')"));
        app = std::make_unique<AppController>(db, nullptr, testenv::prompt(), testenv::windows());
        app->load(false);
        // The scheduler is stopped so no background work changes the queues during the test.
        app->scheduler().stop();
    }
    void TearDown() override
    {
        // Forms are deleted by object name before the controller releases, since they are
        // top-level widgets the controller may not own.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmSendSMS")
                delete w;
        app->release();
    }
    QList<SendForm*> openForms()
    {
        // Deferred deletes are flushed first, so forms closed with deleteLater are not counted as
        // open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<SendForm*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<SendForm*>(w); f && f->isVisible())
                out << f;
        return out;
    }
};

} // namespace

TEST_F(Wired, TheToolbarKeysOpenOneSendFormInTheirMode)
{
    MainWindow* w = app->window();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(SendFormOpener::of(*w), nullptr) << "installed by the load";

    for (const Command key : {Command::InboxNew, Command::OutboxNew, Command::SentNew, Command::AddressNewMessage,
                              Command::GroupNewMessage, Command::SimNewMessage}) {
        // Each command leaves exactly one visible form, so a form from an earlier command does not
        // stay open beside the new one.
        w->commands().run(key);
        const QList<SendForm*> forms = openForms();
        ASSERT_EQ(forms.size(), 1) << int(key);
        EXPECT_EQ(forms[0]->mode(), SendForm::Mode::New);
        EXPECT_EQ(forms[0]->parentWidget(), w);
    }

    // Reply and Forward take the selected row of the Inbox list.
    MessageListModel* model = w->lists().messageModel();
    const int row = model->rowOfCode(1);
    ASSERT_GE(row, 0);
    w->lists().messageList()->setCurrentIndex(model->index(row, 0));
    // Both the list selection and the preview are set to code 1, and Reply takes that message's
    // sender.
    readingOf(*w)->preview().showMessage(MessageFolder::Inbox, 1);
    w->commands().run(Command::InboxReply);
    QList<SendForm*> forms = openForms();
    ASSERT_EQ(forms.size(), 1);
    EXPECT_EQ(forms[0]->mode(), SendForm::Mode::Reply);
    EXPECT_EQ(forms[0]->txtNumber()->text(), "+447700900555");

    w->commands().run(Command::InboxForward);
    forms = openForms();
    ASSERT_EQ(forms.size(), 1);
    EXPECT_EQ(forms[0]->mode(), SendForm::Mode::Forward);
    // Forward copies the decoded text of message 1 and goes back to address-list recipients.
    EXPECT_EQ(forms[0]->txtMessage()->toPlainText(), "See you at noon");
    EXPECT_TRUE(forms[0]->optList()->isChecked());

    // A send from the opened form reaches the program's queue.
    forms[0]->chooseRecipients(RecipientMode::Numbers);
    forms[0]->txtNumber()->setText("+447700900777");
    forms[0]->send();
    EXPECT_EQ(fresh.db().query("SELECT msgno FROM tboutqueue").value(0, 0).toString(), "+447700900777");
    // The opened form sends through the application's own queue and marks the application's outbox
    // as changed.
    EXPECT_TRUE(app->state().bOutboxChanged);
}

TEST_F(Wired, ReplyAndForwardDoNothingOnAnEmptyList)
{
    MainWindow* w = app->window();
    ASSERT_TRUE(fresh.db().exec("DELETE FROM tbinqueue"));
    // The Inbox is reloaded after the delete so the model really has no rows, not just a stale
    // selection.
    w->lists().populateInbox("Inbox");
    ASSERT_EQ(w->lists().messageModel()->rowCount(), 0);
    w->commands().run(Command::InboxReply);
    w->commands().run(Command::InboxForward);
    // With no selected message, Reply and Forward open nothing at all.
    EXPECT_TRUE(openForms().isEmpty());
}
