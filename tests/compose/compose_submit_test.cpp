// What the send form queues, sent: every kind goes through SendLogic into
// the Outbox queue, the sender hands it to the simulated modem, and each
// SUBMIT the modem receives is read with the reference codec and the
// reference smart-message reader of the tests.
#include <gtest/gtest.h>

#include <QFile>

#include "base/Database.h"
#include "base/EngineState.h"
#include "compose/RingtoneSource.h"
#include "compose/SendLogic.h"
#include "engine/OutboxQueue.h"
#include "engine/OutboxSender.h"
#include "modem/ModemLink.h"
#include "sms/SmartReference.h"
#include "support/SimModemLink.h"
#include "support/TestEnv.h"
#include "support/Tpdu.h"

using namespace compose;
using smartref::Instruction;
using smartref::note;
using smartref::scale;
using smartref::tempo;

namespace {

// Joins the simulated outbox to a sender and a SendLogic that share its database and engine state,
// so every row SendLogic queues is one the sender can later take and hand to the simulated modem.
struct SubmitFixture : ::testing::Test, testenv::SimOutbox {
    // Built on the same st and db as the queue, so SendNextOutbox reads exactly the rows the logic
    // below has written.
    OutboxSender sender{st, db, testenv::prompt()};
    // The callback passes number, type, content, due time and priority to AddToOutbox unchanged
    // and returns its success flag, which is what SendLogic counts as queued.
    SendLogic logic{db, testenv::prompt(), st,
                    [this](const QString& n, int t, const QString& c, const QDateTime& w, int p) {
                        return queue.AddToOutbox(n, t, c, w, p);
                    }};

    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before any body runs; the channel is set only once the
        // outbox is open, so the sender never starts without a link to write to.
        ASSERT_TRUE(open());
        sender.setChannel(&link);
    }

    // A Send to typed numbers, due an hour ago.
    SendRequest request(int kind, const QString& numbers)
    {
        SendRequest r;
        r.kind = kind;
        r.mode = RecipientMode::Numbers;
        r.numbers = numbers;
        // Taking both parts from past keeps every row already due when sendAll runs, so sending
        // needs no waiting.
        r.date = past.date();
        r.time = past.time();
        return r;
    }
    // Sends every queued row; returns the SUBMITs the modem accepted.
    QList<tpdu::Submit> sendAll()
    {
        // The rows are counted first and SendNextOutbox is called once for each of them; the two
        // checks after it prove the queue drained and that every log row ended with status 'C'.
        const int rows = db.query("SELECT COUNT(*) FROM tboutqueue").value(0, 0).toInt();
        for (int i = 0; i < rows; ++i)
            sender.SendNextOutbox();
        EXPECT_EQ(db.query("SELECT COUNT(*) FROM tboutqueue").value(0, 0).toInt(), 0);
        EXPECT_EQ(db.query("SELECT COUNT(*) FROM tboutlog WHERE msgstatus<>'C'").value(0, 0).toInt(), 0);
        // The modem keeps what it received since its last clearRecords, so tests that send more
        // than once clear it at the start of each round.
        return modem.sentMessages();
    }
    static void expectBitmap(const smartref::Bitmap& got, const sms::MonoBitmap& want)
    {
        // The sizes are asserted first so the pixel loop can never read outside either bitmap; the
        // first pixel that differs stops the helper and names its coordinates.
        ASSERT_EQ(got.width, want.width());
        ASSERT_EQ(got.height, want.height());
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x)
                ASSERT_EQ(got.at(x, y), want.pixel(x, y)) << "pixel " << x << "," << y;
    }
};

// A bitmap without symmetry: a diagonal, a border on the left and a block.
sms::MonoBitmap drawing(int w, int h)
{
    sms::MonoBitmap b(w, h);
    for (int y = 0; y < h; ++y) {
        // The left border runs down column 0, and the diagonal steps 5 columns a row, wrapping on
        // w: with w = 72, row 13 sets x = 65.
        b.setPixel(0, y);
        b.setPixel((y * 5) % w, y);
    }
    // The block covers x 60 to 70 on rows 2 to 5, so it needs w of at least 71 and h of at least
    // 6; both callers pass a width of 72.
    for (int y = 2; y < 6; ++y)
        for (int x = 60; x < 71; ++x)
            b.setPixel(x, y);
    // The single corner pixel makes a bitmap that is flipped or rotated on its way through fail
    // the comparison.
    b.setPixel(w - 1, h - 1);
    return b;
}

QByteArray resource(const QString& path)
{
    QFile f(path);
    // An unreadable resource gives an empty array instead of an error here, so a missing file
    // shows up as a failed choice.ok() in the caller.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(SubmitFixture, TextIsMergedPerRecipientAndSentAsGsmText)
{
    // Only the first number is in the address book, which is why just its message gets a name for
    // {fn}.
    ASSERT_TRUE(db.exec("INSERT INTO tbaddrs(addrnam1,addrnam2,addrno) VALUES('Ann','Lee','+447700900123')"));
    SendRequest r = request(KindText, "+447700900123, 07700900124");
    // The leading blanks, the euro sign, the at sign and the accented e all have GSM 7-bit codes
    // (the euro through the extension table), so the text must still go as Gsm7 and fit one part.
    r.text = QString::fromUtf8("  Hi {fn}, 5\u20AC @ caf\u00E9");
    // One row is queued for each typed number, and the send order below follows the order the
    // numbers were typed in.
    ASSERT_EQ(logic.send(r).queued, 2);
    const QList<tpdu::Submit> sent = sendAll();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].da.number, "+447700900123");
    EXPECT_EQ(sent[1].da.number, "07700900124");
    for (const tpdu::Submit& s : sent) {
        EXPECT_EQ(tpdu::alphabetOf(s.dcs), tpdu::Alphabet::Gsm7);
        EXPECT_FALSE(s.udhi);
    }
    // The stored text is trimmed by the queue; the merge field is filled
    // only for the number in the address book.
    EXPECT_EQ(sent[0].ud.text, QString::fromUtf8("Hi Ann, 5\u20AC @ caf\u00E9"));
    // The number that is not in the address book still gets its message, with {fn} replaced by
    // nothing.
    EXPECT_EQ(sent[1].ud.text, QString::fromUtf8("Hi , 5\u20AC @ caf\u00E9"));
}

TEST_F(SubmitFixture, OperatorLogoGoesInTwoPartsWithItsCodeAndBitmap)
{
    const sms::MonoBitmap logo = drawing(72, 14);
    // One code typed with a blank and one six-digit code: the logo must carry the digits with the
    // blank removed.
    for (const auto& [typed, digits] : {std::pair<QString, QString>{"234 15", "23415"}, {"310410", "310410"}}) {
        // Clearing first lets joinSubmits see only the parts of this round.
        modem.clearRecords();
        SendRequest r = request(KindLogo, "+447700900123");
        r.logoLoaded = true;
        r.logo = logo;
        r.operatorCode = typed;
        ASSERT_EQ(logic.send(r).queued, 1);
        QString why;
        // joinSubmits puts the concatenated parts back together and explains in why when they do
        // not fit.
        const auto msg = smartref::joinSubmits(sendAll(), &why);
        ASSERT_TRUE(msg) << why.toStdString();
        EXPECT_EQ(msg->port, 0x1582);
        // The 72 by 14 bitmap alone is 1008 bits, or 126 octets, so with its headers the message
        // fills one 140-octet part and spills 19 octets into a second.
        EXPECT_EQ(msg->partOctets, (QList<int>{140, 19}));
        const auto read = smartref::readLogo(msg->payload, &why);
        ASSERT_TRUE(read) << why.toStdString();
        EXPECT_EQ(read->operatorCode, digits);
        expectBitmap(read->bitmap, logo);
    }
}

TEST_F(SubmitFixture, PictureMessageGoesInThreePartsWithBitmapAndText)
{
    // 72 by 28 pixels is 252 octets of bitmap, which with its headers needs two full parts before
    // the text.
    const sms::MonoBitmap picture = drawing(72, 28);
    const QString longest(121, QChar(u'x'));
    // An empty text, a text with blanks at both ends, which must arrive untrimmed, and the longest
    // one: 16 + 3 + 121 = 140 fills the third part exactly.
    for (const QString& text : {QString(), QStringLiteral(" Hi there "), longest}) {
        modem.clearRecords();
        SendRequest r = request(KindPicture, "+447700900123");
        r.pictureLoaded = true;
        r.picture = picture;
        r.pictureText = text;
        ASSERT_EQ(logic.send(r).queued, 1);
        QString why;
        const auto msg = smartref::joinSubmits(sendAll(), &why);
        ASSERT_TRUE(msg) << why.toStdString();
        EXPECT_EQ(msg->port, 0x158A);
        const int last = text.isEmpty() ? 16 : 16 + 3 + int(text.size());
        EXPECT_EQ(msg->partOctets, (QList<int>{140, 140, last}));
        const auto read = smartref::readPicture(msg->payload, &why);
        ASSERT_TRUE(read) << why.toStdString();
        ASSERT_TRUE(read->bitmap);
        expectBitmap(*read->bitmap, picture);
        // An empty text must leave out the text item altogether, not send an empty one.
        EXPECT_EQ(read->text.has_value(), !text.isEmpty());
        EXPECT_EQ(read->text.value_or(QString()), text);
    }
}

TEST_F(SubmitFixture, TheShippedRtttlRingtoneArrivesNoteForNote)
{
    const RingtoneChoice choice =
        ringtoneFromBytes(resource(":/seed/RingTones/Chime.rtx"), "RingTones/Chime.rtx");
    ASSERT_TRUE(choice.ok());
    SendRequest r = request(KindRingtone, "+447700900123");
    r.ringtoneHex = choice.streamHex;
    ASSERT_EQ(logic.send(r).queued, 1);
    QString why;
    const auto msg = smartref::joinSubmits(sendAll(), &why);
    ASSERT_TRUE(msg) << why.toStdString();
    EXPECT_EQ(msg->port, 0x1581);
    // The whole tune fits in a single part.
    EXPECT_EQ(msg->parts, 1);
    const auto tone = smartref::readRingtone(msg->payload, &why);
    ASSERT_TRUE(tone) << why.toStdString();
    // Chime:d=4,o=6,b=125:e,c,d,g5,2p,g5,d,e,2c
    EXPECT_EQ(tone->title, "Chime");
    EXPECT_EQ(tone->patternCounts, QList<int>{13});
    // Each octave change adds a scale instruction: the two g5 notes sit between scale(0) and
    // scale(1), and the half-length 2p and 2c take 1 as their length where the quarter notes take
    // 2.
    const QList<Instruction> want{tempo(14), scale(1),   note(5, 2), note(1, 2), note(3, 2),
                                  scale(0),  note(8, 2), note(0, 1), note(8, 2), scale(1),
                                  note(3, 2), note(5, 2), note(1, 1)};
    EXPECT_EQ(tone->instructions, want);
}

TEST_F(SubmitFixture, TheShippedMidiRingtoneIsConvertedAndSent)
{
    // The MIDI resource is copied to a real file because readRingtone is given a path, not bytes.
    const QString path = testenv::newDir("tones") + "/Ascent.mid";
    ASSERT_TRUE(QFile::copy(":/seed/RingTones/Ascent.mid", path));
    const RingtoneChoice choice = readRingtone(path);
    ASSERT_TRUE(choice.ok());
    SendRequest r = request(KindRingtone, "+447700900123");
    r.ringtoneHex = choice.streamHex;
    ASSERT_EQ(logic.send(r).queued, 1);
    QString why;
    const auto msg = smartref::joinSubmits(sendAll(), &why);
    ASSERT_TRUE(msg) << why.toStdString();
    const auto tone = smartref::readRingtone(msg->payload, &why);
    ASSERT_TRUE(tone) << why.toStdString();
    // 120 beats a minute (snapped to 125), eighths mostly, octave 5 the
    // usual one: C E G 4C6 B G 4A P F E D 2C.
    EXPECT_EQ(tone->title, "Ascent");
    const QList<Instruction> want{tempo(14),  scale(1),   note(1, 3),  note(5, 3), note(8, 3), scale(2),
                                  note(1, 2), scale(1),   note(12, 3), note(8, 3), note(10, 2), note(0, 3),
                                  note(6, 3), note(5, 3), note(3, 3),  note(1, 1)};
    EXPECT_EQ(tone->instructions, want);
}

TEST_F(SubmitFixture, ALongRingtoneIsCutToFullPartsAndCountsWhatItCarries)
{
    QString notes;
    // 300 eighth notes cycle through the letters c to b, and the octave moves through 5, 6 and 7
    // every seven notes, so the stream also carries many scale changes.
    for (int i = 0; i < 300; ++i)
        notes += QStringLiteral(",8%1%2").arg(QLatin1Char("cdefgab"[i % 7])).arg(5 + (i / 7) % 3);
    // mid(1) drops the leading comma that the loop puts before the first note.
    const RingtoneChoice choice = ringtoneFromBytes(("Long:d=4,o=6,b=200:" + notes.mid(1)).toLatin1(), "l.txt");
    ASSERT_TRUE(choice.ok());
    ASSERT_TRUE(choice.shortened);
    SendRequest r = request(KindRingtone, "+447700900123");
    r.ringtoneHex = choice.streamHex;
    ASSERT_EQ(logic.send(r).queued, 1);
    QString why;
    const auto msg = smartref::joinSubmits(sendAll(), &why);
    ASSERT_TRUE(msg) << why.toStdString();
    ASSERT_GE(msg->parts, 2);
    // Every part except the last must be full at 140 octets, so only the last one can be short.
    for (int i = 0; i + 1 < msg->parts; ++i)
        EXPECT_EQ(msg->partOctets[i], 140) << "part " << i + 1;
    const auto tone = smartref::readRingtone(msg->payload, &why);
    ASSERT_TRUE(tone) << why.toStdString();
    // The pattern count tops out at 255 instructions, and the choice's note count has to match the
    // notes that actually arrived, counted as instructions with id 1.
    ASSERT_EQ(tone->patternCounts, QList<int>{255});
    int noteCount = 0;
    for (const Instruction& i : tone->instructions)
        noteCount += i.id == 1;
    EXPECT_EQ(noteCount, choice.notes);
    // b=200 gives a different tempo code from the tempo(14) that b=125 gives in the tests above.
    EXPECT_EQ(tone->instructions.first(), tempo(18));
}
