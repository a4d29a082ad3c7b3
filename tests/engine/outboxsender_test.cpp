// The Outbox sender against a scripted modem. Every PDU the modem receives
// is read back by the reference codec of the tests, which shares no code
// with the program's own codecs.
#include <gtest/gtest.h>

#include "modem/AtChannel.h"
#include "base/EngineState.h"
#include "engine/OutboxQueue.h"
#include "engine/OutboxSender.h"
#include "base/Database.h"
#include "support/TestEnv.h"
#include "support/Tpdu.h"

#include <QSignalSpy>
#include <functional>
#include <optional>

namespace {

using tpdu::Submit;

// Decodes a SUBMIT as "AT+CMGS=" takes it; it must be upper-case hex.
std::optional<Submit> decodeSubmit(const QByteArray& hexPdu)
{
    QString why;
    // The reference decoder fills why when it refuses a PDU, so a failure shows both the hex and
    // the reason. The empty optional is still returned, so callers can ASSERT on it themselves.
    const auto d = tpdu::decodeSubmit(QString::fromLatin1(hexPdu), true, &why);
    EXPECT_TRUE(d.has_value()) << hexPdu.constData() << ": " << why.toStdString();
    // Comparing the PDU with its own upper-case form fails the test on any lower-case hex digit,
    // even when the decoder accepts it.
    EXPECT_EQ(hexPdu, hexPdu.toUpper());
    return d;
}

// ---- Scripted modem ------------------------------------------------------

class ScriptedModem : public AtChannel {
public:
    // Ok and Prompt both make sendATCommand return true, and Error and Timeout both make it return
    // false. The sender under test therefore sees a refused body and a missing prompt as the same
    // failure.
    enum class Answer { Ok, Prompt, Error, Timeout };
    // One record per call of sendATCommand, kept in call order, with the timeout in seconds that
    // the sender asked for.
    struct Sent {
        QString command;
        double timeout;
    };

    // Answers each command; the default accepts everything.
    std::function<Answer(const QString&)> responder;
    QList<Sent> sent;
    // isOpen reports this flag. A test can clear it, even from inside responder, so that the port
    // vanishes partway through a send.
    bool open = true;

    // The command is recorded before it is answered, so a failed command still shows in sent. With
    // no responder set, AT+CMGS= gets the prompt and everything else is accepted, PDU bodies
    // included.
    bool sendATCommand(const QString& command, double timeoutSec) override
    {
        sent.append({command, timeoutSec});
        Answer a = responder ? responder(command)
                             : (command.startsWith("AT+CMGS=") ? Answer::Prompt : Answer::Ok);
        return a == Answer::Ok || a == Answer::Prompt;
    }
    // No reply text is ever offered, so the sender can go only by the boolean result.
    QString modemReply() const override { return {}; }
    bool isOpen() const override { return open; }

    QStringList commands() const
    {
        QStringList out;
        for (const Sent& s : sent)
            out << s.command;
        return out;
    }
    // The PDUs handed over after a prompt, decoded; each must end in Ctrl-Z.
    QList<Submit> submits() const
    {
        QList<Submit> out;
        for (const Sent& s : sent) {
            // Every command without the AT prefix is taken as a body. A body the reference codec
            // refuses fails the test in decodeSubmit and is left out, so the list holds only PDUs
            // that decode.
            if (s.command.startsWith("AT"))
                continue;
            EXPECT_TRUE(s.command.endsWith(QChar(0x1A))) << s.command.toStdString();
            // chopped(1) drops the last character whatever it is, so only the endsWith check above
            // catches a missing Ctrl-Z.
            const auto d = decodeSubmit(s.command.chopped(1).toLatin1());
            if (d)
                out << *d;
        }
        return out;
    }
};

// Splits the recorded traffic the same way submits does: anything without the AT prefix is a PDU
// body.
bool isPdu(const QString& command) { return !command.startsWith("AT"); }

// Each test gets a fresh database. The queue and the sender share it and one EngineState, so flags
// set on st steer both of them.
struct SenderFixture : ::testing::Test {
    testenv::FreshDb fresh;
    // Members are built in declaration order: fresh must exist before db is bound to it, and db
    // and st must exist before the queue and sender that hold them.
    Database& db = fresh.db();
    EngineState st;
    OutboxQueue queue{db, testenv::prompt(), st};
    OutboxSender sender{st, db, testenv::prompt()};
    ScriptedModem modem;
    // One hour before the test starts, so rows queued with this time are due on the first call.
    QDateTime past = QDateTime::currentDateTime().addSecs(-3600);

    void SetUp() override
    {
        // The sender is already built when SetUp runs. SetUp clears the shared prompt, lifts any
        // pause, marks the modem as connected and plugs in the scripted modem.
        testenv::prompt().reset();
        st.bOutboxPaused = false;
        st.bModemConnected = true;
        sender.setChannel(&modem);
    }

    // Goes through the queue's own AddToOutboxQuiet with type 1, so the row gets the queue's
    // handling and the queue's effects on st, such as sngSendCount being set to 1.
    void queueText(const QString& number, const QString& text, int priority = 9, QDateTime when = {})
    {
        ASSERT_TRUE(queue.AddToOutboxQuiet(number, 1, text, when.isValid() ? when : past, priority));
    }
    void queueRaw(qint64 code, const QString& number, int type, const QString& content)
    {
        // Writes the row straight into the table with a chosen code, type and content, so content
        // the queue might refuse still reaches the sender. msgout is an hour in the past, so the
        // row is due at once.
        ASSERT_TRUE(db.exec("INSERT INTO tboutqueue(msgcode,msgno,msgtype,msgcontent,msgout) VALUES(?,?,?,?,?)",
                            {code, number, type, content, dbtime::toDb(past)}));
    }
    Recordset logRows()
    {
        // Ordered by msgcode, so row 0 is the first message logged and row 1 the second.
        return db.query("SELECT msgcode,msgno,msgtype,msgstatus,msgoutpri FROM tboutlog ORDER BY msgcode");
    }
    int queued() { return int(db.query("SELECT msgcode FROM tboutqueue").size()); }
};


} // namespace

TEST(SubmitPdu, TheExampleAndItsLengths)
{
    // Type 1 takes its content as hex of already packed septets. The nine octets here carry the
    // ten characters checked below.
    const pdu::SubmitPdu s = pdu::buildSubmitPdu("+447700900123", 1, 1, "E8329BFD4697D9EC37");
    EXPECT_EQ(s.pdu, "0011010C914477000910320000A70AE8329BFD4697D9EC37");
    // The PDU is 24 octets, and its leading 00 means no service centre address follows. AT+CMGS
    // counts only the 23 after it: 8 fixed octets (first octet, reference, digit count, address
    // type, PID, DCS, validity, UDL), 6 address octets for 12 digits, and 9 octets of user data.
    EXPECT_EQ(s.cmgsLength, 23);
    const auto d = decodeSubmit(s.pdu);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->tpduLength, s.cmgsLength);
    EXPECT_EQ(d->firstOctet, 0x11);
    EXPECT_EQ(d->da.number, "+447700900123");
    EXPECT_EQ(d->da.toa, 0x91);
    EXPECT_EQ(d->pid, 0);
    EXPECT_EQ(d->dcs, 0);
    EXPECT_EQ(d->vpRelative, 0xA7);
    EXPECT_EQ(d->ud.text, "hellohello");

    // Ten digits after "+": five octets, each pair swapped.
    const pdu::SubmitPdu ten = pdu::buildSubmitPdu("+3056123456", 2, 1, "C8");
    // 0A is the digit count and 91 the international address type. Ten digits fill exactly five
    // octets, so no filler nibble is needed.
    EXPECT_TRUE(ten.pdu.startsWith("0011020A910365214365"));
    const auto dTen = decodeSubmit(ten.pdu);
    ASSERT_TRUE(dTen);
    EXPECT_EQ(dTen->da.number, "+3056123456");
    EXPECT_EQ(dTen->tpduLength, ten.cmgsLength);
    // A national number of eleven digits: "81", the filler, six octets.
    const pdu::SubmitPdu odd = pdu::buildSubmitPdu("07700900123", 3, 1, "C8");
    // 81 marks a national number. Eleven digits take six octets, and the last octet carries the
    // filler F in its high nibble.
    EXPECT_TRUE(odd.pdu.startsWith("0011030B817007900021F3"));
    // 8 fixed octets, 6 address octets and 1 octet of user data.
    EXPECT_EQ(odd.cmgsLength, 8 + 6 + 1);
    const auto dOdd = decodeSubmit(odd.pdu);
    ASSERT_TRUE(dOdd);
    EXPECT_EQ(dOdd->da.number, "07700900123");
    EXPECT_EQ(dOdd->da.toa, 0x81);
    EXPECT_EQ(dOdd->tpduLength, odd.cmgsLength);
}

TEST(SubmitPdu, RefusesWhatCannotBeSent)
{
    // An empty number, a sign alone, spaces, a letter and 21 digits are all refused. The 20 digits
    // checked next are accepted.
    for (const char* number : {"", "+", "+44 7700", "12a4", "+123456789012345678901"})
        EXPECT_FALSE(pdu::buildSubmitPdu(number, 1, 1, "C8").isValid()) << number;
    EXPECT_TRUE(pdu::buildSubmitPdu("+12345678901234567890", 1, 1, "C8").isValid());
    // Content must be whole octets of hex. An odd length or a non-hex digit gives an invalid
    // result, and so does type 5.
    EXPECT_FALSE(pdu::buildSubmitPdu("123", 1, 1, "C8F").isValid());
    EXPECT_FALSE(pdu::buildSubmitPdu("123", 1, 1, "C8G0").isValid());
    EXPECT_FALSE(pdu::buildSubmitPdu("123", 1, 5, "C8").isValid());
    // 282 hex digits are 141 octets, one more than a single SUBMIT carries.
    EXPECT_FALSE(pdu::buildSubmitPdu("123", 1, 1, QString(282, 'A')).isValid());
    // 140 octets of text are 160 septets: UDL "A0".
    const pdu::SubmitPdu full = pdu::buildSubmitPdu("123", 1, 1, QString(280, 'A'));
    ASSERT_TRUE(full.isValid());
    const auto d = decodeSubmit(full.pdu);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->ud.udl, 0xA0);
    // Three digits need 2 address octets, so the length is 8 + 2 + 140 = 150.
    EXPECT_EQ(full.cmgsLength, 8 + 2 + 140);
}

TEST_F(SenderFixture, SendsTheExampleAndLogsItSent)
{
    QSignalSpy sending(&sender, &OutboxSender::rowSending);
    QSignalSpy logged(&sender, &OutboxSender::rowLogged);
    QSignalSpy status(&sender, &OutboxSender::statusText);
    // The reference is raised before it is used, so 0 becomes the 01 that follows the first octet
    // in the PDU.
    st.sngMsgReference = 0;
    st.sngSendCount = 1;
    queueText("+447700900123", "hellohello");

    sender.SendNextOutbox();

    ASSERT_EQ(modem.commands(),
              QStringList({"AT+CMGS=23\r", QStringLiteral("0011010C914477000910320000A70AE8329BFD4697D9EC37") +
                                               QChar(0x1A)}));
    // The sender allows 8 seconds for the prompt and 60 for a text body.
    EXPECT_EQ(modem.sent[0].timeout, 8);
    EXPECT_EQ(modem.sent[1].timeout, 60);
    ASSERT_EQ(modem.submits().size(), 1);
    EXPECT_EQ(modem.submits()[0].ud.text, "hellohello");

    const Recordset log = logRows();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.value(0, "msgstatus").toString(), "C");
    EXPECT_EQ(log.value(0, "msgno").toString(), "+447700900123");
    EXPECT_EQ(queued(), 0);
    ASSERT_EQ(sending.size(), 1);
    // rowSending and rowLogged both carry the queue code first. rowLogged adds the log code, the
    // status C for sent, and a single space as the name, since tbaddrs has no entry for this
    // number.
    EXPECT_EQ(sending[0][0].toLongLong(), 1);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0][0].toLongLong(), 1);
    EXPECT_EQ(logged[0][1].toLongLong(), log.value(0, "msgcode").toLongLong());
    EXPECT_EQ(logged[0][2].toString(), "C");
    EXPECT_EQ(logged[0][3].toString(), " ");
    ASSERT_EQ(status.size(), 2);
    // One status text while sending, then an empty one that clears it.
    EXPECT_EQ(status[0][0].toString(), "Message ID: 1 - Sending...");
    EXPECT_EQ(status[1][0].toString(), "");
    // This call raises sngSendCount by one.
    EXPECT_EQ(st.sngSendCount, 2);
}

TEST_F(SenderFixture, NationalOddNumberAndTheGsmAlphabetReachThePhone)
{
    // This address entry gives the number a name. {fn} in the text becomes the first name, and the
    // logged name is both names.
    ASSERT_TRUE(db.exec("INSERT INTO tbaddrs(addrnam1,addrnam2,addrno) VALUES('Ann','Lee','07700900123')"));
    // '@' and '£' on eighth places, '$', '_', 'é' and '€': the septet count
    // sent as UDL must cover every one of them.
    const QString text = QString::fromUtf8("1234567@abcdefg\u00A3 $_ Jos\u00E9 \u20AC5 {fn}");
    queueText("07700900123", text);
    QSignalSpy logged(&sender, &OutboxSender::rowLogged);
    sender.SendNextOutbox();

    const QList<Submit> subs = modem.submits();
    ASSERT_EQ(subs.size(), 1);
    EXPECT_EQ(subs[0].da.number, "07700900123");
    EXPECT_EQ(subs[0].da.toa, 0x81);
    // A count of 11 shows that the filler nibble was not read as a twelfth digit.
    EXPECT_EQ(subs[0].da.digitCount, 11);
    const QString merged = QString::fromUtf8("1234567@abcdefg\u00A3 $_ Jos\u00E9 \u20AC5 Ann");
    EXPECT_EQ(subs[0].ud.text, merged);
    // UDL must count septets, not characters: the euro sign is an extension character and takes
    // two septets.
    EXPECT_EQ(subs[0].ud.udl, tpdu::gsmSeptetCount(merged));
    // The length given to AT+CMGS is the TPDU length that the reference codec measured.
    EXPECT_EQ(modem.commands()[0], QStringLiteral("AT+CMGS=%1\r").arg(subs[0].tpduLength));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0][3].toString(), "Ann Lee");
}

TEST_F(SenderFixture, PriorityThenSendTimeThenCodeDecideTheOrder)
{
    const QDateTime now = QDateTime::currentDateTime();
    queueText("+101", "a", 9, now.addSecs(-500)); // oldest, lowest priority
    queueText("+102", "b", 7, now.addSecs(-10));
    queueText("+103", "c", 8, now.addSecs(-400));
    queueText("+104", "d", 7, now.addSecs(-20));  // priority 7, older than +102
    queueText("+105", "e", 7, now.addSecs(3600)); // not due yet
    queueText("+106", "f", 8, now.addSecs(-400)); // same as +103: code decides
    // There are seven calls for six rows. Five due rows go out, and the last two calls find only
    // the row that is not yet due. Lower priority numbers go first, then older send times, then
    // the lower code, which is why +106 follows +103.
    for (int i = 0; i < 7; ++i)
        sender.SendNextOutbox();
    QStringList order;
    for (const Submit& s : modem.submits())
        order << s.da.number;
    EXPECT_EQ(order, QStringList({"+104", "+102", "+103", "+106", "+101"}));
    EXPECT_EQ(queued(), 1);
    EXPECT_EQ(st.sngSendCount, 1 + 7) << "the queue set it to 1, each call counts";
}

TEST_F(SenderFixture, ARowIsDueOnceItsSecondHasBegun)
{
    // Times are stored in whole seconds: a row handed in at 12:00:05.100
    // reads 12:00:05 and goes at once, not a second later.
    struct AtClock : Clock {
        // A fixed clock lets the test sit a tenth of a second into a second without racing real
        // time.
        QDateTime t;
        QDateTime now() const override { return t; }
    } clock;
    const QDateTime second(QDate(2031, 3, 4), QTime(12, 0, 5));
    clock.t = second.addMSecs(100);
    // This sender has its own fixed clock; the fixture's sender keeps the real one.
    OutboxSender timed(st, db, testenv::prompt(), clock);
    timed.setChannel(&modem);
    // The row handed in at 12:00:05.100 is stored as 12:00:05 and is due. +102 is stored as
    // 12:00:06, still ahead of the clock, so the second call sends nothing.
    queueText("+101", "this second", 9, clock.t);
    queueText("+102", "the next second", 9, second.addSecs(1));
    timed.SendNextOutbox();
    timed.SendNextOutbox();
    QStringList to;
    for (const Submit& s : modem.submits())
        to << s.da.number;
    EXPECT_EQ(to, QStringList({"+101"}));
    EXPECT_EQ(queued(), 1);
}

TEST_F(SenderFixture, APartFailingTwiceThenPassingKeepsItsReference)
{
    int pdus = 0;
    // Every AT+CMGS gets the prompt. The first two bodies are refused and the third is accepted.
    modem.responder = [&](const QString& c) {
        if (c.startsWith("AT+CMGS="))
            return ScriptedModem::Answer::Prompt;
        if (isPdu(c))
            return ++pdus <= 2 ? ScriptedModem::Answer::Error : ScriptedModem::Answer::Ok;
        return ScriptedModem::Answer::Ok;
    };
    // Raised once per message, to 42, and then kept for every retry rather than raised on each
    // attempt.
    st.sngMsgReference = 41;
    queueText("+447700900123", "retry me");
    sender.SendNextOutbox();

    QStringList kinds;
    for (const QString& c : modem.commands())
        kinds << (isPdu(c) ? "PDU" : c.trimmed());
    // Eight characters pack into 7 octets, so every try declares 8 + 6 + 7 = 21.
    EXPECT_EQ(kinds, QStringList({"AT+CMGS=21", "PDU", "AT+CMGS=21", "PDU", "AT+CMGS=21", "PDU"}));
    const QList<Submit> subs = modem.submits();
    ASSERT_EQ(subs.size(), 3);
    for (const Submit& s : subs)
        EXPECT_EQ(s.mr, 42);
    EXPECT_EQ(logRows().value(0, "msgstatus").toString(), "C");
}

TEST_F(SenderFixture, TenFailuresLogTheMessageFailed)
{
    // No prompt at all: ten "AT+CMGS=" and never a PDU.
    modem.responder = [](const QString& c) {
        return c.startsWith("AT+CMGS=") ? ScriptedModem::Answer::Timeout : ScriptedModem::Answer::Ok;
    };
    queueText("+447700900123", "never");
    sender.SendNextOutbox();
    // A failed AT+CMGS ends a try without sending a body. The tenth failure ends the message: it
    // is logged E and leaves the queue.
    EXPECT_EQ(modem.commands().size(), 10);
    EXPECT_EQ(modem.commands().filter("AT+CMGS=").size(), 10);
    EXPECT_EQ(logRows().value(0, "msgstatus").toString(), "E");
    EXPECT_EQ(queued(), 0);

    // The prompt comes but the PDU fails: ten of each.
    modem.sent.clear();
    modem.responder = [](const QString& c) {
        return c.startsWith("AT+CMGS=") ? ScriptedModem::Answer::Prompt : ScriptedModem::Answer::Error;
    };
    queueText("+447700900123", "never again");
    sender.SendNextOutbox();
    // Ten prompts and ten refused bodies: a refused body uses up a try just as a missing prompt
    // does.
    EXPECT_EQ(modem.commands().size(), 20);
    EXPECT_EQ(modem.submits().size(), 10);
    EXPECT_EQ(logRows().value(1, "msgstatus").toString(), "E");
}

TEST_F(SenderFixture, SmartMessagesGoInPartsOf140Octets)
{
    // A ringtone of two parts: 140 octets, then 19.
    const QString content = tpdu::smartPart("1581", 2, 1, 128, 0) + tpdu::smartPart("1581", 2, 2, 7, 0x80);
    // Content is hex at two characters per octet, so this is 140 + 19 octets.
    ASSERT_EQ(content.size(), 2 * (140 + 19));
    ASSERT_TRUE(queue.AddToOutboxQuiet("+447700900123", 2, content, past, 9));
    sender.SendNextOutbox();

    const QList<Submit> subs = modem.submits();
    ASSERT_EQ(subs.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // 0x51 is the plain first octet 0x11 with the user data header indicator bit 0x40 set.
        EXPECT_EQ(subs[i].firstOctet, 0x51);
        EXPECT_TRUE(subs[i].udhi);
        EXPECT_EQ(subs[i].dcs, 0xF5);
        EXPECT_EQ(subs[i].vpRelative, 0xA7);
        EXPECT_EQ(subs[i].ud.header.destinationPort, 0x1581);
        EXPECT_EQ(subs[i].ud.header.originatorPort, 0);
        EXPECT_EQ(subs[i].ud.header.concatRef, 1);
        EXPECT_EQ(subs[i].ud.header.concatTotal, 2);
        EXPECT_EQ(subs[i].ud.header.concatSeq, i + 1);
        EXPECT_EQ(subs[i].mr, subs[0].mr);
    }
    // 140 is a 12-octet header (length octet 0B plus eleven octets) and 128 data octets; 19 is 12
    // + 7.
    EXPECT_EQ(subs[0].ud.udl, 140);
    EXPECT_EQ(subs[1].ud.udl, 19);
    EXPECT_EQ(subs[0].ud.payload.size(), 128);
    EXPECT_EQ(static_cast<unsigned char>(subs[1].ud.payload[0]), 0x80);
    // 154 is 8 fixed + 6 address + 140 user data octets, and 33 is 8 + 6 + 19.
    EXPECT_EQ(modem.commands().filter("AT+CMGS=").join("|"),
              QStringLiteral("AT+CMGS=154\r|AT+CMGS=33\r"));
    for (const auto& s : modem.sent) {
        if (isPdu(s.command)) {
            // Smart message bodies get 30 seconds, against 60 for a text body.
            EXPECT_EQ(s.timeout, 30);
        }
    }
    EXPECT_EQ(logRows().value(0, "msgstatus").toString(), "C");
    EXPECT_EQ(logRows().value(0, "msgtype").toInt(), 2);
}

TEST_F(SenderFixture, ASmartPartFailingTenTimesStopsTheMessage)
{
    // Three parts of 140, 140 and 2 octets; the second never goes.
    const QString content = tpdu::smartPart("158A", 3, 1, 128, 0) + tpdu::smartPart("158A", 3, 2, 128, 0x40) +
                            tpdu::smartPart("158A", 3, 3, 0, 0).left(4);
    // 140 + 140 + 2 = 282 octets, written as twice as many hex digits.
    ASSERT_EQ(content.size(), 2 * 282);
    modem.responder = [](const QString& c) {
        if (c.startsWith("AT+CMGS="))
            return ScriptedModem::Answer::Prompt;
        // Only a body whose header marks part 2 of 3 on this port is refused. Part 1 goes out, and
        // part 2 fails on every try.
        if (isPdu(c) && c.contains("0B0504158A0000000301" "0302"))
            return ScriptedModem::Answer::Error;
        return ScriptedModem::Answer::Ok;
    };
    queueRaw(1, "+447700900123", 4, content);
    sender.SendNextOutbox();
    const QList<Submit> subs = modem.submits();
    // One body for part 1 and ten for part 2. Part 3 is never tried, and the whole message is
    // logged E.
    ASSERT_EQ(subs.size(), 11);
    EXPECT_EQ(subs[0].ud.header.concatSeq, 1);
    for (int i = 1; i < 11; ++i)
        EXPECT_EQ(subs[i].ud.header.concatSeq, 2);
    EXPECT_EQ(logRows().value(0, "msgstatus").toString(), "E");
}

TEST_F(SenderFixture, TheMessageReferenceRunsTo250ThenStartsAgain)
{
    // 249 is raised to 250, the last value used. The next message wraps to 1, not to 0 or 251.
    st.sngMsgReference = 249;
    for (const char* n : {"+101", "+102", "+103"})
        queueText(n, "x");
    // Four calls for three rows, so the fourth call finds nothing due.
    for (int i = 0; i < 4; ++i)
        sender.SendNextOutbox();
    QList<int> refs;
    for (const Submit& s : modem.submits())
        refs << s.mr;
    EXPECT_EQ(refs, QList<int>({250, 1, 2}));
    // A call with nothing due leaves the reference alone.
    EXPECT_EQ(st.sngMsgReference, 2);
}

TEST_F(SenderFixture, SendCountFollowsPauseAndClose)
{
    st.sngSendCount = 1;
    sender.SendNextOutbox(); // nothing due: counted all the same
    EXPECT_EQ(st.sngSendCount, 2);
    st.bOutboxPaused = true;
    // While paused, the call does nothing, and does not even count.
    sender.SendNextOutbox();
    EXPECT_EQ(st.sngSendCount, 2);
    st.bOutboxPaused = false;
    // With a close pending, the row is still sent, but the count that the queue has just set to 1
    // is not raised.
    st.bClosePending = true;
    queueText("+101", "x");
    EXPECT_EQ(st.sngSendCount, 1) << "set by the queue";
    sender.SendNextOutbox();
    EXPECT_EQ(st.sngSendCount, 1);
    EXPECT_EQ(modem.submits().size(), 1);
}

TEST_F(SenderFixture, ContentThatCannotBeSentIsLoggedFailedAtOnce)
{
    queueRaw(1, "+101", 1, QString(282, 'A'));      // 141 octets
    queueRaw(2, "+101", 2, tpdu::smartPart("1581", 1, 1, 2, 0) + "F"); // odd hex
    queueRaw(3, "+10 1", 1, "C8");                  // not a number
    queueRaw(4, "+101", 5, "00480069");             // a received Unicode text
    queueRaw(5, "+101", 3, "");                     // a smart message without parts
    // One call per row. Each bad row is logged E before any command reaches the modem, so each
    // following call moves on to the next row.
    for (int i = 0; i < 5; ++i)
        sender.SendNextOutbox();
    EXPECT_TRUE(modem.sent.isEmpty());
    const Recordset log = logRows();
    ASSERT_EQ(log.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(log.value(i, "msgstatus").toString(), "E") << i;
    EXPECT_EQ(queued(), 0);
}

TEST_F(SenderFixture, AFailedMoveIsRetriedWithoutSendingAgain)
{
    QSignalSpy logged(&sender, &OutboxSender::rowLogged);
    queueText("+101", "once");
    queueText("+102", "other", 9, past.addSecs(60));
    // The Sent Items counter broken: GetNextCode gives -1.
    ASSERT_TRUE(db.exec("UPDATE tbnumbers SET outcode=NULL"));

    sender.SendNextOutbox();
    EXPECT_EQ(modem.submits().size(), 1);
    EXPECT_EQ(logRows().size(), 0); // rolled back, no row with code -1
    // The message went out, but its move to the log was rolled back. The row stays in the queue
    // marked A and is remembered as a pending move, so it is not sent again.
    EXPECT_EQ(db.query("SELECT msgstatus FROM tboutqueue WHERE msgcode=1").value(0, 0).toString(), "A");
    EXPECT_TRUE(sender.hasPendingMove(1));

    // The next call sends the other message, not the first one again.
    sender.SendNextOutbox();
    QStringList sentTo;
    for (const Submit& s : modem.submits())
        sentTo << s.da.number;
    EXPECT_EQ(sentTo, QStringList({"+101", "+102"}));
    // Both sent rows now wait only to be moved.
    EXPECT_EQ(sender.pendingMoveCount(), 2);

    // Once the database works again only the moves happen.
    ASSERT_TRUE(db.exec("UPDATE tbnumbers SET outcode=0"));
    // With the counter restored, this call carries out both pending moves and sends nothing new.
    // rowLogged fires only at this point, once per row.
    sender.SendNextOutbox();
    EXPECT_EQ(modem.submits().size(), 2);
    EXPECT_EQ(sender.pendingMoveCount(), 0);
    const Recordset log = logRows();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log.value(0, "msgstatus").toString(), "C");
    EXPECT_EQ(log.value(1, "msgstatus").toString(), "C");
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(logged.size(), 2);
}

TEST_F(SenderFixture, APendingMoveOfADeletedRowIsDropped)
{
    queueText("+101", "once");
    ASSERT_TRUE(db.exec("UPDATE tbnumbers SET outcode=NULL"));
    sender.SendNextOutbox();
    ASSERT_TRUE(sender.hasPendingMove(1));
    // The queue row disappears while its move is waiting. The next call forgets the move instead
    // of logging a row that no longer exists.
    ASSERT_TRUE(db.exec("DELETE FROM tboutqueue WHERE msgcode=1"));
    ASSERT_TRUE(db.exec("UPDATE tbnumbers SET outcode=0"));
    sender.SendNextOutbox();
    EXPECT_EQ(sender.pendingMoveCount(), 0);
    EXPECT_EQ(logRows().size(), 0);
}

TEST_F(SenderFixture, WithoutTheModemNothingIsTakenOrBurnt)
{
    queueText("+101", "wait for me");
    // With the port closed, nothing is sent and the row's status stays NULL, so the row is not
    // claimed.
    modem.open = false;
    sender.SendNextOutbox();
    EXPECT_TRUE(modem.sent.isEmpty());
    EXPECT_TRUE(db.query("SELECT msgstatus FROM tboutqueue WHERE msgcode=1").value(0, 0).isNull());

    // The port goes away during the first try: one try, the row waits.
    modem.open = true;
    // The port closes as the first command fails. The sender stops after that single try, logs
    // nothing, and keeps the row queued without a pending move instead of using up its ten tries.
    modem.responder = [&](const QString&) {
        modem.open = false;
        return ScriptedModem::Answer::Error;
    };
    sender.SendNextOutbox();
    EXPECT_EQ(modem.sent.size(), 1);
    EXPECT_EQ(logRows().size(), 0);
    EXPECT_EQ(queued(), 1);
    EXPECT_FALSE(sender.hasPendingMove(1));
}

TEST_F(SenderFixture, ResendCopiesALoggedMessageBackIntoTheQueue)
{
    queueText("+101", "again", 7);
    // A fixed creation time shows that the copy keeps it while its send time is set anew.
    ASSERT_TRUE(db.exec("UPDATE tboutqueue SET msgcreated='2020-01-02 03:04:05'"));
    sender.SendNextOutbox();
    const qint64 logCode = logRows().value(0, "msgcode").toLongLong();

    // The copy takes code 2, the next queue code after the first message's 1.
    const qint64 code = queue.ResendFromLog(logCode);
    EXPECT_EQ(code, 2);
    const Recordset q = db.query("SELECT msgno,msgtype,msgcontent,msgoutpri,msgcreated,msgout FROM tboutqueue");
    ASSERT_EQ(q.size(), 1);
    EXPECT_EQ(q.value(0, "msgno").toString(), "+101");
    // The copy gets priority 9, although the message was first queued with 7.
    EXPECT_EQ(q.value(0, "msgoutpri").toInt(), 9);
    EXPECT_EQ(q.value(0, "msgcreated").toString(), "2020-01-02 03:04:05");
    EXPECT_LE(qAbs(dbtime::fromDb(q.value(0, "msgout")).secsTo(QDateTime::currentDateTime())), 2);

    // An unknown code and a broken counter add nothing and use no code.
    EXPECT_EQ(queue.ResendFromLog(999), -1);
    // With the code counter NULL, the copy is refused with -1. Setting the counter back to 2 and
    // finding a single queue row shows that nothing was added.
    ASSERT_TRUE(db.exec("UPDATE tbnumbers SET msgcode=NULL"));
    EXPECT_EQ(queue.ResendFromLog(logCode), -1);
    ASSERT_TRUE(db.exec("UPDATE tbnumbers SET msgcode=2"));
    EXPECT_EQ(db.query("SELECT msgcode FROM tboutqueue").size(), 1);
}
