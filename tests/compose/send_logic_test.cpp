// The send form's engine half: the checks of a Send in their order, the
// recipient walks and what they leave queued, and the ringtone files.
#include <gtest/gtest.h>

#include <QFile>

#include "base/Database.h"
#include "base/Settings.h"
#include "compose/RingtoneSource.h"
#include "compose/SendLogic.h"
#include "base/EngineState.h"
#include "engine/OutboxQueue.h"
#include "sms/Gsm7.h"
#include "support/TestEnv.h"

using namespace compose;

namespace {

QString writeFile(const QString& name, const QByteArray& bytes)
{
    // On a failed open or a short write the helper returns an empty path, so a later read of that
    // path fails rather than reading a partial file.
    const QString path = testenv::newDir("files") + "/" + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

// Holds the arguments of one call to the queue callback, refused calls included.
struct Call {
    QString number;
    int type;
    QString content;
    QDateTime when;
    int priority;
};

// A Send whose rows are recorded on their way to the queue; numbers listed
// in `refuse` fail.
struct LogicFixture : ::testing::Test {
    testenv::FreshDb fresh;
    Database& db = fresh.db();
    EngineState st;
    // A real queue on the fresh database, so rows that are not refused are actually stored.
    OutboxQueue queue{db, testenv::prompt(), st};
    QList<Call> calls;
    QStringList refuse;
    SendLogic logic{db, testenv::prompt(), st, [this](const QString& n, int t, const QString& c, const QDateTime& w,
                                                      int p) {
                        // The call is recorded before the refusal check, so numbers() lists every
                        // attempt, including the one that failed; because of the &&, a refused
                        // number never reaches the queue.
                        calls << Call{n, t, c, w, p};
                        return !refuse.contains(n) && queue.AddToOutboxQuiet(n, t, c, w, p);
                    }};

    // The prompt is shared across tests, so it is reset to let shown() hold only the boxes of this
    // test.
    void SetUp() override { testenv::prompt().reset(); }

    SendRequest textTo(const QString& numbers, const QString& text = "Hello")
    {
        SendRequest r;
        r.kind = KindText;
        r.text = text;
        r.mode = RecipientMode::Numbers;
        r.numbers = numbers;
        r.date = QDate(2025, 6, 7);
        // The seconds are set so that tests can check they are dropped from the due time.
        r.time = QTime(8, 9, 59);
        return r;
    }
    QStringList numbers() const
    {
        QStringList out;
        for (const Call& c : calls)
            out << c.number;
        return out;
    }
    QStringList shown() const
    {
        QStringList out;
        // Each box is turned into "Title: text", so a test can compare whole boxes as strings.
        for (const auto& s : testenv::prompt().shown())
            out << s.title + ": " + s.text;
        return out;
    }
};

sms::MonoBitmap checker(int w, int h)
{
    sms::MonoBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixel(x, y, (x + y) % 3 == 0);
    return b;
}

} // namespace

TEST(Recipients, ListsFilesAndSummaries)
{
    // Blanks around each entry go, and the empty entries left by doubled or trailing commas are
    // dropped.
    EXPECT_EQ(splitNumberList(" +441 ,, 442,  ,443 ,"), (QStringList{"+441", "442", "443"}));
    EXPECT_TRUE(splitNumberList(" , ,").isEmpty());

    // CRLF and LF endings, blank lines, tabs and a last line with no newline all give the same
    // three numbers.
    const QString path = writeFile("numbers.txt", "  +441\r\n\r\n\t442\t\r\n   \n443");
    const NumberFile file = readNumberFile(path);
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.numbers, (QStringList{"+441", "442", "443"}));
    // A missing file gives ok false and a non-empty error instead of an empty list.
    const NumberFile missing = readNumberFile(testenv::newDir() + "/none.txt");
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.isEmpty());

    // The plural is used only above 1: zero keeps the singular, "0 Address".
    EXPECT_EQ(recipientSummary(0, 0), "0 Address, 0 Group");
    EXPECT_EQ(recipientSummary(1, 1), "1 Address, 1 Group");
    EXPECT_EQ(recipientSummary(2, 3), "2 Addresses, 3 Groups");
}

TEST(Checks, OperatorCodeIsFiveOrSixDigitsAfterTheBlanksGo)
{
    // Blanks are removed inside the code as well as at its ends.
    EXPECT_EQ(compactOperatorCode(" 234 15 "), "23415");
    EXPECT_TRUE(isValidOperatorCode("23415"));
    EXPECT_TRUE(isValidOperatorCode("310410"));
    // Only five or six plain digits pass: four or seven digits, letters, signs, exponent and
    // prefixed forms, an empty string and full-width digits all fail.
    for (const char* bad : {"2341", "2341a", "1.234", "-2341", "1e100", "&H1F1", "3104100", "", "２３４１５"})
        EXPECT_FALSE(isValidOperatorCode(QString::fromUtf8(bad))) << bad;
}

TEST(Checks, SendTimeDropsTheSeconds)
{
    // The seconds and milliseconds are cut off, not rounded: 23:59:58.999 stays at 23:59, where
    // rounding would move it into the next day.
    EXPECT_EQ(sendTimeOf(QDate(2025, 1, 2), QTime(23, 59, 58, 999)), QDateTime(QDate(2025, 1, 2), QTime(23, 59)));
}

TEST_F(LogicFixture, TextGoesAsTypedToEveryListedNumberWithPriorityNine)
{
    // Blanks around the numbers and an empty entry between them, with a text that has blanks
    // around it and a merge field.
    const SendResult r = logic.send(textTo("  +441 ,, 442 , ", "  Hi {fn}  "));
    EXPECT_TRUE(r.walked);
    EXPECT_EQ(r.queued, 2);
    // The number box is trimmed only at its ends, and the ",," between the numbers is left as
    // typed.
    EXPECT_EQ(r.numbers, "+441 ,, 442 ,") << "the box gets its text trimmed";
    EXPECT_EQ(numbers(), (QStringList{"+441", "442"}));
    for (const Call& c : calls) {
        // Text rows go as type 1 with priority 9, due at the typed time less its 59 seconds.
        EXPECT_EQ(c.type, 1);
        // SendLogic passes the text on raw; the queue trims it and fills the merge fields when it
        // stores the row.
        EXPECT_EQ(c.content, "  Hi {fn}  ") << "leading blanks and merge fields stay";
        EXPECT_EQ(c.priority, 9);
        EXPECT_EQ(c.when, QDateTime(QDate(2025, 6, 7), QTime(8, 9)));
    }
    EXPECT_EQ(shown(), QStringList{"Note: Message Successfully Sent to Out Queue"});
    EXPECT_EQ(testenv::prompt().shown()[0].icon, UserPrompt::Icon::Information);
    // One Send leaves the send count at 1 and the Outbox flagged as changed.
    EXPECT_TRUE(st.bOutboxChanged);
    EXPECT_EQ(st.sngSendCount, 1);
    EXPECT_EQ(r.content, "  Hi {fn}  ");
}

TEST_F(LogicFixture, EveryRefusalShowsItsTextAndQueuesNothing)
{
    struct Case {
        const char* name;
        std::function<void(SendRequest&)> change;
        QString text;
        SendResult::Focus focus;
    };
    // Each case changes one field of an otherwise valid request, and each must give exactly one
    // Warning, its focus target and no walk.
    const QList<Case> cases{
        {"blank text", [](SendRequest& r) { r.text = "   "; }, text::kBlankMessage, SendResult::Focus::Message},
        {"blank canned", [](SendRequest& r) { r.text = ""; r.cannedSelected = true; }, text::kBlankMessage,
         SendResult::Focus::CannedList},
        {"not GSM", [](SendRequest& r) { r.text = QString::fromUtf8("caf\u00E9 \u0436 \u20AC ok"); },
         QString::fromUtf8("Message contains characters that cannot be sent: \"\u0436\".\n"
                           "Please check and try again."),
         SendResult::Focus::Message},
        {"no logo", [](SendRequest& r) { r.kind = KindLogo; r.operatorCode = "23415"; }, text::kNoLogo,
         SendResult::Focus::None},
        {"bad code", [](SendRequest& r) { r.kind = KindLogo; r.logoLoaded = true; r.operatorCode = "2 3 4 1"; },
         text::kBadOperatorCode, SendResult::Focus::OperatorCode},
        {"no picture", [](SendRequest& r) { r.kind = KindPicture; }, text::kNoPicture, SendResult::Focus::None},
        {"no ringtone", [](SendRequest& r) { r.kind = KindRingtone; }, text::kNoRingtone, SendResult::Focus::None},
        {"no address", [](SendRequest& r) { r.mode = RecipientMode::AddressBook; }, text::kNoAddress,
         SendResult::Focus::None},
        {"no file", [](SendRequest& r) { r.mode = RecipientMode::File; }, text::kNoFile, SendResult::Focus::None},
        {"no number", [](SendRequest& r) { r.numbers = "   "; }, text::kNoNumber, SendResult::Focus::Number},
        {"commas only", [](SendRequest& r) { r.numbers = " , ,"; }, text::kNoNumber, SendResult::Focus::Number},
    };
    for (const Case& c : cases) {
        testenv::prompt().reset();
        SendRequest r = textTo("+441");
        c.change(r);
        const SendResult result = logic.send(r);
        EXPECT_EQ(shown(), QStringList{"Warning: " + c.text}) << c.name;
        ASSERT_EQ(testenv::prompt().count(), 1);
        EXPECT_EQ(testenv::prompt().shown()[0].icon, UserPrompt::Icon::Warning) << c.name;
        EXPECT_EQ(result.focus, c.focus) << c.name;
        EXPECT_FALSE(result.walked) << c.name;
        // Only the missing-file case asks the form to open a file chooser.
        EXPECT_EQ(result.chooseFile, QString(c.name) == "no file") << c.name;
    }
    // No case gets as far as the queue callback, and the Outbox flag stays down.
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(st.bOutboxChanged);
}

TEST_F(LogicFixture, AnInvalidCodeIsWrittenBackWithoutBlanksAndAValidOneIsKept)
{
    SendRequest r = textTo("+441");
    r.kind = KindLogo;
    r.logoLoaded = true;
    r.logo = checker(72, 14);
    // An invalid code is still handed back compacted, here as "23a15", so the form can show it;
    // nothing is queued.
    r.operatorCode = " 23a 15";
    SendResult result = logic.send(r);
    EXPECT_EQ(result.operatorCode, "23a15");
    EXPECT_TRUE(calls.isEmpty());

    testenv::prompt().reset();
    r.operatorCode = "234 15";
    result = logic.send(r);
    EXPECT_EQ(result.operatorCode, "23415");
    // A valid code is saved both in the settings and in the engine state before the row goes out
    // as type 3.
    EXPECT_EQ(Settings::text("SettingOpCode"), "23415");
    EXPECT_EQ(st.sOpCode, "23415");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].type, 3);
    // Part 1 carries the code in swapped semi-octets with the F filler.
    EXPECT_TRUE(calls[0].content.startsWith("0B05041582000000030102013032F4510A00480E01"));
}

TEST_F(LogicFixture, NumbersGoOnAfterAFailureAndSayAtTheEnd)
{
    // In the typed-number mode a refused number does not stop the walk: 443 is still tried, and
    // queued counts only the 2 rows that were stored.
    refuse = {"442"};
    const SendResult r = logic.send(textTo("441,442,443"));
    EXPECT_EQ(numbers(), (QStringList{"441", "442", "443"}));
    EXPECT_EQ(r.queued, 2);
    EXPECT_EQ(shown(), QStringList{"Warning: At least one message not sent to Out Queue"});
    EXPECT_TRUE(st.bOutboxChanged) << "raised whatever the outcome";
}

TEST_F(LogicFixture, AFileStopsAtItsFirstFailureAndLeavesTheRowsBefore)
{
    SendRequest r = textTo({});
    r.mode = RecipientMode::File;
    // The blank line is skipped and " 442 " is trimmed; when 443 is refused the file walk stops,
    // so 444 is never tried, unlike the typed list above.
    r.filePath = writeFile("n.txt", "441\r\n\r\n 442 \r\n443\r\n444\r\n");
    refuse = {"443"};
    SendResult result = logic.send(r);
    EXPECT_EQ(numbers(), (QStringList{"441", "442", "443"}));
    EXPECT_EQ(result.queued, 2);
    EXPECT_EQ(shown(), QStringList{"Warning: " + text::kFileIncomplete});

    // All of it: the Note.
    calls.clear();
    refuse.clear();
    testenv::prompt().reset();
    result = logic.send(r);
    EXPECT_EQ(numbers(), (QStringList{"441", "442", "443", "444"}));
    EXPECT_EQ(shown(), QStringList{"Note: " + text::kQueued});

    // Blank lines only, or no file: nothing is claimed as sent.
    calls.clear();
    testenv::prompt().reset();
    // A file of blank lines claims no success, and a missing file gives a single box that names
    // the file.
    r.filePath = writeFile("blank.txt", "\r\n   \r\n\t\n");
    logic.send(r);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(shown(), QStringList{"Warning: " + text::kFileHasNoNumbers});
    testenv::prompt().reset();
    r.filePath = testenv::newDir() + "/gone.txt";
    logic.send(r);
    EXPECT_TRUE(calls.isEmpty());
    ASSERT_EQ(testenv::prompt().count(), 1);
    EXPECT_NE(testenv::prompt().shown()[0].text.indexOf("gone.txt"), -1);
}

TEST_F(LogicFixture, AListWalksGroupsThenAddressesKeepsDuplicatesAndStopsAtAFailure)
{
    ASSERT_TRUE(db.exec("INSERT INTO tbgrps(grpnam) VALUES('Team'),('Band'),('Empty')"));
    // Team's second member is stored with blanks around it, and it must be sent as plain 442.
    ASSERT_TRUE(db.exec("INSERT INTO tbaddrgrps(grpnam,addrno) VALUES('Team','441'),('Team',' 442 '),"
                        "('Band','442'),('Band','443')"));
    SendRequest r = textTo({});
    r.mode = RecipientMode::AddressBook;
    r.pickedGroups = {"Band", "Team"};
    r.pickedNumbers = {"441", "444"};
    SendResult result = logic.send(r);
    // Band's members come first, then Team's, then the picked addresses; 442 and 441 each appear
    // twice because duplicates are kept, for 6 rows in all.
    EXPECT_EQ(numbers(), (QStringList{"442", "443", "441", "442", "441", "444"}));
    EXPECT_EQ(result.queued, 6);
    EXPECT_EQ(shown(), QStringList{"Note: " + text::kQueued});

    calls.clear();
    testenv::prompt().reset();
    // When 441 is refused, the list walk stops at it: 442 and 443 stay queued, and nothing after
    // 441 is tried.
    refuse = {"441"};
    result = logic.send(r);
    EXPECT_EQ(numbers(), (QStringList{"442", "443", "441"}));
    EXPECT_EQ(result.queued, 2);
    EXPECT_EQ(shown(), QStringList{"Warning: " + text::kListIncomplete});

    // A group without members and nothing else: no success is claimed.
    calls.clear();
    testenv::prompt().reset();
    // The only picked group has no members, so nothing is sent and a Warning says so.
    r.pickedGroups = {"Empty"};
    r.pickedNumbers.clear();
    logic.send(r);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(shown(), QStringList{"Warning: " + text::kGroupsEmpty});
}

// A number the modem cannot send to is named in a Warning before anything
// is queued, whichever way the recipients were given; an address-book
// number is named with its entry.
TEST_F(LogicFixture, NumbersTheModemCannotTakeAreRefusedByNameBeforeAnythingIsQueued)
{
    const QString rule = " cannot be sent to: a phone number is an optional \"+\" and 1 to 20 digits, without "
                         "blanks or other signs.\nPlease check and try again.";
    // The blanks inside the middle number make it unsendable, and the Warning names it even though
    // 441 and 442 are valid.
    SendResult r = logic.send(textTo("441, +44 7700 900123 ,442"));
    EXPECT_EQ(shown(), QStringList{"Warning: " + testenv::unsendableNumber("+44 7700 900123") +
                                   "\nPlease check and try again."});
    EXPECT_EQ(r.focus, SendResult::Focus::Number);
    EXPECT_FALSE(r.walked);

    testenv::prompt().reset();
    SendRequest file = textTo({});
    file.mode = RecipientMode::File;
    // The file lists 12a45 twice and a lone "+" with no digits; each bad number is named once, in
    // file order, with the plural wording, and valid 441 is not queued either.
    file.filePath = writeFile("n.txt", "441\r\n12a45\r\n+\r\n12a45\r\n");
    r = logic.send(file);
    EXPECT_EQ(shown(), QStringList{"Warning: The phone numbers \"12a45\", \"+\"" + rule});
    EXPECT_EQ(r.queued, 0);

    testenv::prompt().reset();
    // The hyphen makes the book number unsendable, and the Warning adds the entry's two name
    // fields after the number.
    ASSERT_TRUE(db.exec("INSERT INTO tbaddrs(addrnam1,addrnam2,addrno) VALUES('Ann','Lee','0770-090')"));
    ASSERT_TRUE(db.exec("INSERT INTO tbaddrgrps(grpnam,addrno) VALUES('Team','441'),('Team','0770-090')"));
    SendRequest list = textTo({});
    list.mode = RecipientMode::AddressBook;
    list.pickedGroups = {"Team"};
    list.pickedNumbers = {"442"};
    r = logic.send(list);
    EXPECT_EQ(shown(), QStringList{"Warning: The phone number \"0770-090\" (Ann Lee)" + rule});
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(testenv::prompt().shown()[0].icon, UserPrompt::Icon::Warning);
}

// Every row queued raises the Outbox before a box of the walk opens, so it
// goes while the box waits for its OK.
TEST_F(LogicFixture, TheOutboxIsRaisedBeforeTheOutcomeBoxOpens)
{
    // At every box it shows, the prompt notes whether the Outbox flag is already up and the send
    // count is 1.
    struct Watching : ScriptedPrompt {
        EngineState* st = nullptr;
        QList<bool> raised;
        Answer show(Icon icon, const QString& title, const QString& text, Buttons buttons) override
        {
            raised << (st->bOutboxChanged && st->sngSendCount == 1);
            return ScriptedPrompt::show(icon, title, text, buttons);
        }
    } prompt;
    prompt.st = &st;
    SendLogic watched(db, prompt, st, [this](const QString& n, int t, const QString& c, const QDateTime& w, int p) {
        return !refuse.contains(n) && queue.AddToOutboxQuiet(n, t, c, w, p);
    });
    ASSERT_TRUE(db.exec("INSERT INTO tbaddrgrps(grpnam,addrno) VALUES('Team','441')"));
    SendRequest file = textTo({});
    file.mode = RecipientMode::File;
    file.filePath = writeFile("n.txt", "441\r\n442\r\n");
    SendRequest list = textTo({});
    list.mode = RecipientMode::AddressBook;
    list.pickedGroups = {"Team"};
    // All three recipient modes run with and without a refusal, and each run must show exactly one
    // box, opened only after the Outbox was raised.
    for (const SendRequest& r : {textTo("441,442"), file, list}) {
        for (const QStringList& refused : {QStringList{}, QStringList{"442"}}) {
            refuse = refused;
            st.bOutboxChanged = false;
            // The count starts at 7, so seeing 1 proves the send sets the count instead of adding
            // to it.
            st.sngSendCount = 7;
            prompt.raised.clear();
            watched.send(r);
            EXPECT_EQ(prompt.raised, QList<bool>{true}) << int(r.mode) << refused.size();
        }
    }
}

TEST_F(LogicFixture, ThroughTheRealQueueEachRowIsStoredWithItsTypeTimeAndPriority)
{
    // This one uses AddToOutbox instead of the quiet variant, so the stored rows can be read back.
    SendLogic real(db, testenv::prompt(), st, [&](const QString& n, int t, const QString& c, const QDateTime& w,
                                                  int p) { return queue.AddToOutbox(n, t, c, w, p); });
    ASSERT_TRUE(db.exec("INSERT INTO tbaddrs(addrnam1,addrnam2,addrno) VALUES('Ann','Lee','+441')"));
    real.send(textTo("+441, +442", "Hi {fn}"));
    const Recordset rs = db.query("SELECT msgno,msgtype,msgcontent,msgout,msgoutpri FROM tboutqueue ORDER BY msgcode");
    ASSERT_EQ(rs.size(), 2);
    EXPECT_EQ(rs.value(0, 0).toString(), "+441");
    // The content is stored GSM 7-bit packed: "Hi {fn}" becomes "Hi Ann" for the book number, and
    // for the other number the empty field leaves "Hi ", which is trimmed to "Hi".
    EXPECT_EQ(gsm7::textFromPacked(rs.value(0, 2).toString()), "Hi Ann");
    EXPECT_EQ(gsm7::textFromPacked(rs.value(1, 2).toString()), "Hi");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(rs.value(i, 1).toInt(), 1);
        EXPECT_EQ(rs.value(i, 4).toInt(), 9);
        // Only the minute of the stored due time is checked; the seconds were dropped before
        // queueing.
        EXPECT_TRUE(rs.value(i, 3).toString().startsWith("2025-06-07 08:09")) << rs.value(i, 3).toString().toStdString();
    }
}

TEST(RingtoneFiles, TextFilesGiveTheirFirstLineAndMidiFilesAreConverted)
{
    // The byte-order mark is skipped and only the first line is read; the pause p counts toward
    // the 3 notes.
    RingtoneChoice c = ringtoneFromBytes("\xEF\xBB\xBF" "Ab:d=4,o=6,b=125:c,8e6.,p\r\nsecond:line:x\r\n", "/x/ab.rtx");
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(c.title, "Ab");
    EXPECT_EQ(c.streamHex, "024A3A49058804000B1C92282AD20800");
    EXPECT_EQ(c.notes, 3);

    // A MIDI file is known by its name, in any case; bytes that are no MIDI
    // file give no tune.
    EXPECT_TRUE(isMidiFileName("/a/B.MiD"));
    EXPECT_FALSE(isMidiFileName("/a/b.midi"));
    // The .MID name makes the bytes be read as MIDI, so RTTTL text under that name gives
    // NotRingtone.
    c = ringtoneFromBytes("Ab:d=4,o=6,b=125:c", "/a/b.MID");
    EXPECT_EQ(c.status, RingtoneChoice::Status::NotRingtone);

    testenv::prompt().reset();
    // Each failure returns false with one box: a text that is no tune, a bad b= value and a
    // missing file each get their own wording or title.
    EXPECT_FALSE(reportRingtone(ringtoneFromBytes("name::", "/a/t.txt"), testenv::prompt()));
    EXPECT_FALSE(reportRingtone(ringtoneFromBytes("name:b=1e3:c", "/a/t.txt"), testenv::prompt()));
    EXPECT_FALSE(reportRingtone(readRingtone(testenv::newDir() + "/missing.txt"), testenv::prompt()));
    const auto& shown = testenv::prompt().shown();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].text, "Please select Single-Track MIDI File or\nRTTL Format Ring Tone File");
    EXPECT_EQ(shown[0].title, "Warning");
    EXPECT_EQ(shown[1].text, "Please select a RTTL Format Ring Tone File");
    EXPECT_EQ(shown[2].title, "Error");
}

TEST(RingtoneFiles, ALongTuneIsCutAndTheUserTold)
{
    QString notes;
    // 300 quarter-note c's, all in one octave, so only the tempo and a single scale come before
    // them.
    for (int i = 0; i < 300; ++i)
        notes += i ? ",c" : "c";
    const RingtoneChoice c = ringtoneFromBytes(("Long:d=4,o=6,b=125:" + notes).toLatin1(), "/a/long.txt");
    ASSERT_TRUE(c.ok());
    EXPECT_TRUE(c.shortened);
    // Tempo and one scale leave room for 253 notes.
    EXPECT_EQ(c.notes, 253);
    testenv::prompt().reset();
    // A shortened tune still counts as usable, so true comes back along with a Note.
    EXPECT_TRUE(reportRingtone(c, testenv::prompt()));
    ASSERT_EQ(testenv::prompt().count(), 1);
    EXPECT_EQ(testenv::prompt().shown()[0].title, "Note");
    EXPECT_EQ(testenv::prompt().shown()[0].text, "The ring tone was shortened to 253 notes.");
}
