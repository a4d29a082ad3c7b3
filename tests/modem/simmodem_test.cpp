// The simulated modem as a program under test sees it: through QSerialPort
// on the pty, in the same process and event loop.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPort>

#include "support/SimModemLink.h"
#include "support/TestEnv.h"
#include "support/Tpdu.h"

// Drives a simulated modem through its pseudo-terminal the way an application would, then checks
// both the bytes that come back and the modem's own records of commands, submits, deliveries and
// raw traffic. Port wraps a QSerialPort and appends every readyRead chunk to one buffer. Its ask()
// clears that buffer, writes a command and waits until the buffer ends in a final result or the
// send prompt. Rig starts a SimModem, opens a Port on it and by default turns echo off, so each
// test begins from a quiet, answering line. Tests change the modem's behaviour (SIM state, faults,
// reply splitting, injected unsolicited lines) by calling the SimModem object directly between
// commands. PrintTo lets gtest show QString values as quoted text in failure messages.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Hex of one SUBMIT body that several tests send after AT+CMGS=23; its decoded fields are asserted
// in SendWithPromptAndDecodedSubmit, and damaged copies of it appear in RefusesBadMessageBodies.
const char kHelloPdu[] = "0011010C914477000910320000A70AE8329BFD4697D9EC37";

// The application's side of the line.
class Port {
public:
    // Opens at once. The readyRead handler stores each read twice: as a separate chunk, and
    // appended to the running buffer that ask() and waitFor() inspect.
    explicit Port(const QString& path, QSerialPort::FlowControl flow = QSerialPort::NoFlowControl)
    {
        port_.setPortName(path);
        port_.setBaudRate(9600);
        port_.setFlowControl(flow);
        // A failed open is only recorded, so each caller decides whether to EXPECT or ASSERT on
        // opened().
        opened_ = port_.open(QIODevice::ReadWrite);
        QObject::connect(&port_, &QSerialPort::readyRead, [this] {
            const QByteArray chunk = port_.readAll();
            // chunks_ keeps the read boundaries, which the split-reply test uses to see that the
            // modem's pauses survive up to the port.
            chunks_.append(chunk);
            in_ += chunk;
        });
    }
    bool opened() const { return opened_; }
    void close() { port_.close(); }

    void write(const QByteArray& bytes)
    {
        // flush() pushes the bytes to the pty now rather than leaving them until a later pass of
        // the event loop.
        port_.write(bytes);
        port_.flush();
    }
    // Sends and waits for a final result or the prompt; returns all bytes
    // received since the command was written ("" on time-out).
    QByteArray ask(const QByteArray& bytes, int ms = 2000)
    {
        // Both buffers are cleared before writing, so bytes left over from earlier exchanges or
        // injections cannot complete this reply or show up in the result.
        in_.clear();
        chunks_.clear();
        write(bytes);
        // Tests compare the empty result with "" to show that the modem stayed silent for the
        // whole wait.
        if (!testenv::waitUntil([this] { return complete(); }, ms))
            return {};
        return in_;
    }
    // Waits until the received bytes contain needle.
    bool waitFor(const QByteArray& needle, int ms = 2000)
    {
        // Does not clear the buffer, so callers clear received() first when only new bytes should
        // count.
        return testenv::waitUntil([&] { return in_.contains(needle); }, ms);
    }
    // Returned as a mutable reference so tests can clear it before a raw write() and then wait on
    // text that ask() would never see as final.
    QByteArray& received() { return in_; }
    QSerialPort& serial() { return port_; }
    const QList<QByteArray>& chunks() const { return chunks_; }

private:
    // A reply counts as complete only when the whole buffer ends with a final line or the prompt.
    // For example, "\r\n+CSQ: 20,0\r\n\r\nOK\r\n" completes on its last six bytes, while a status
    // line with no OK never does, which is why that case uses waitFor().
    bool complete() const
    {
        // Static, so the pattern is compiled once for all Ports; the $ anchor means an OK in the
        // middle of a reply does not end the wait early.
        static const QRegularExpression final(
            QStringLiteral("(\r\n(OK|ERROR|\\+CM[ES] ERROR: \\d+)\r\n|\r\n> )$"));
        // fromLatin1 maps each byte to one character, so any byte value in the buffer can be
        // matched.
        return final.match(QString::fromLatin1(in_)).hasMatch();
    }
    QSerialPort port_;
    bool opened_ = false;
    QByteArray in_;
    QList<QByteArray> chunks_;
};

// A started modem with echo already off, and the port open on it.
struct Rig {
    SimModem modem;
    std::unique_ptr<Port> port;
    // echoOff false leaves the power-up echo in place for the test that checks echo itself.
    explicit Rig(bool echoOff = true)
    {
        EXPECT_TRUE(testenv::startSimModem(modem));
        // A short restart keeps AT+CFUN=1,1 quick; individual tests set longer or shorter times
        // where they need them.
        modem.setRestartMs(50);
        port = std::make_unique<Port>(modem.portPath());
        EXPECT_TRUE(port->opened());
        if (echoOff) {
            // Echo is still on when ATE0 arrives, so the command itself comes back before the OK.
            EXPECT_EQ(port->ask("ATE0\r"), "ATE0\r\r\nOK\r\n");
        }
    }
    QByteArray ask(const QByteArray& cmd) { return port->ask(cmd); }
};

} // namespace

TEST(SimModem, EchoFramingAndIdentity)
{
    // Echo stays on, so the first replies start with the echoed command.
    Rig rig(false);
    // The path that programs open is a symbolic link, not the pty device itself.
    EXPECT_TRUE(QFileInfo(rig.modem.portPath()).isSymLink());
    EXPECT_EQ(rig.ask("AT\r"), "AT\r\r\nOK\r\n");
    // The whole line is echoed, because echo was still on when it arrived; from then on echo()
    // reports false.
    EXPECT_EQ(rig.ask("ATE0V1S0=0\r"), "ATE0V1S0=0\r\r\nOK\r\n");
    EXPECT_FALSE(rig.modem.echo());
    // No echo any more, so the reply starts with its own CR LF.
    EXPECT_EQ(rig.ask("ATS0?\r"), "\r\n000\r\n\r\nOK\r\n");
    rig.modem.setMaker("SIEMENS");
    EXPECT_EQ(rig.ask("AT+CGMI\r"), "\r\nSIEMENS\r\n\r\nOK\r\n");
    // Commands match regardless of case.
    EXPECT_EQ(rig.ask("at+cgmi\r"), "\r\nSIEMENS\r\n\r\nOK\r\n");
    // An unknown command, an out-of-range E value and a parameter given to AT+CGMI all get the
    // plain ERROR.
    EXPECT_EQ(rig.ask("AT+BOGUS\r"), "\r\nERROR\r\n");
    EXPECT_EQ(rig.ask("ATE7\r"), "\r\nERROR\r\n");
    EXPECT_EQ(rig.ask("AT+CGMI=7\r"), "\r\nERROR\r\n");
    // Line noise gets no answer; the next command does. A line feed after
    // the CR is ignored.
    EXPECT_EQ(rig.ask("hello\rAT\r\n"), "\r\nOK\r\n");
    // ATE1 itself is not echoed because echo was off when it arrived; the next command is echoed.
    EXPECT_EQ(rig.ask("ATE1\r"), "\r\nOK\r\n");
    EXPECT_EQ(rig.ask("AT+CSQ\r"), "AT+CSQ\r\r\n+CSQ: 20,0\r\n\r\nOK\r\n");
    // Every line is recorded in arrival order without its CR, including the noise and the commands
    // that failed.
    EXPECT_EQ(rig.modem.commands(),
              QStringList({"AT", "ATE0V1S0=0", "ATS0?", "AT+CGMI", "at+cgmi", "AT+BOGUS", "ATE7", "AT+CGMI=7",
                           "hello", "AT", "ATE1", "AT+CSQ"}));
    // Three lines start with AT+CGMI when case is ignored: AT+CGMI, at+cgmi and AT+CGMI=7.
    EXPECT_EQ(rig.modem.commandCount("AT+CGMI"), 3);
    // The raw byte streams keep the CRs and the echo that commands() strips.
    EXPECT_TRUE(rig.modem.receivedBytes().endsWith("ATE1\rAT+CSQ\r"));
    EXPECT_TRUE(rig.modem.sentBytes().endsWith("AT+CSQ\r\r\n+CSQ: 20,0\r\n\r\nOK\r\n"));
}

TEST(SimModem, SignalQuality)
{
    Rig rig;
    EXPECT_EQ(rig.ask("AT+CSQ=?\r"), "\r\n+CSQ: (0-31,99),(0-7,99)\r\n\r\nOK\r\n");
    rig.modem.setSignalQuality(99, 99);
    EXPECT_EQ(rig.ask("AT+CSQ\r"), "\r\n+CSQ: 99,99\r\n\r\nOK\r\n");
    // The one-argument form resets the second value to 0 rather than keeping the earlier 99.
    rig.modem.setSignalQuality(7);
    EXPECT_EQ(rig.ask("AT+CSQ\r"), "\r\n+CSQ: 7,0\r\n\r\nOK\r\n");
}

TEST(SimModem, PinThenPukFlow)
{
    Rig rig;
    // Giving the SIM a PIN leaves it locked and asking for that PIN.
    rig.modem.setPin("1234");
    EXPECT_EQ(rig.ask("AT+CPIN?\r"), "\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n");
    // A locked SIM refuses the phonebook and sending.
    EXPECT_EQ(rig.ask("AT+CPBS=\"SM\"\r"), "\r\n+CME ERROR: 11\r\n");
    EXPECT_EQ(rig.ask("AT+CMGS=23\r"), "\r\n+CMS ERROR: 311\r\n");
    // A wrong PIN costs one try; after three wrong tries the SIM asks for the PUK.
    EXPECT_EQ(rig.ask("AT+CPIN=\"0000\"\r"), "\r\n+CME ERROR: 16\r\n");
    EXPECT_EQ(rig.modem.pinTriesLeft(), 2);
    // The code is accepted with or without quotes.
    EXPECT_EQ(rig.ask("AT+CPIN=1111\r"), "\r\n+CME ERROR: 16\r\n");
    EXPECT_EQ(rig.ask("AT+CPIN?\r"), "\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n");
    // The third wrong PIN moves the SIM to the PUK state.
    EXPECT_EQ(rig.ask("AT+CPIN=2222\r"), "\r\n+CME ERROR: 16\r\n");
    EXPECT_EQ(rig.ask("AT+CPIN?\r"), "\r\n+CPIN: SIM PUK\r\n\r\nOK\r\n");
    // The right PIN is no use now; the PUK wants a new PIN with it.
    EXPECT_EQ(rig.ask("AT+CPIN=1234\r"), "\r\n+CME ERROR: 16\r\n");
    // A PUK without a new PIN is refused without costing a PUK try; the count is still 10.
    EXPECT_EQ(rig.ask("AT+CPIN=\"12345678\"\r"), "\r\n+CME ERROR: 16\r\n");
    EXPECT_EQ(rig.modem.pukTriesLeft(), 10);
    // The right form with a wrong PUK costs one try: 10 goes to 9.
    EXPECT_EQ(rig.ask("AT+CPIN=\"87654321\",\"4321\"\r"), "\r\n+CME ERROR: 16\r\n");
    EXPECT_EQ(rig.modem.pukTriesLeft(), 9);
    // The right PUK and a new PIN unlock the SIM, store 4321 as its PIN and give back all three
    // PIN tries.
    EXPECT_EQ(rig.ask("AT+CPIN=\"12345678\",\"4321\"\r"), "\r\nOK\r\n");
    EXPECT_EQ(rig.ask("AT+CPIN?\r"), "\r\n+CPIN: READY\r\n\r\nOK\r\n");
    EXPECT_EQ(rig.modem.pin(), "4321");
    EXPECT_EQ(rig.modem.pinTriesLeft(), 3);
    // Entering a PIN into a ready SIM is not allowed.
    EXPECT_EQ(rig.ask("AT+CPIN=4321\r"), "\r\n+CME ERROR: 3\r\n");

    // After a restart the SIM asks for the new PIN again.
    EXPECT_EQ(rig.ask("AT+CFUN=1,1\r"), "\r\nOK\r\n");
    // Restart length is Rig's 50 ms; ASSERT stops the test if the modem never comes back.
    ASSERT_TRUE(testenv::waitUntil([&] { return !rig.modem.isRestarting(); }));
    // A restart switches echo back on, so ATE0 is echoed once more.
    EXPECT_EQ(rig.ask("ATE0\r"), "ATE0\r\r\nOK\r\n");
    EXPECT_EQ(rig.ask("AT+CPIN?\r"), "\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n");
    EXPECT_EQ(rig.ask("AT+CPIN=4321\r"), "\r\nOK\r\n");

    // Some modems send the status line without an OK.
    rig.modem.setCpinFinalOk(false);
    // Without an OK, ask() would time out, so the test writes raw bytes and waits for the status
    // text instead.
    rig.port->received().clear();
    rig.port->write("AT+CPIN?\r");
    ASSERT_TRUE(rig.port->waitFor("READY\r\n"));
    // Nothing follows the status line.
    EXPECT_EQ(rig.port->received(), "\r\n+CPIN: READY\r\n");
}

TEST(SimModem, TenWrongPuksBlockTheSim)
{
    Rig rig;
    // Starts directly in the PUK state, skipping the three PIN attempts.
    rig.modem.setSimState(SimModem::SimState::Puk);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(rig.ask("AT+CPIN=\"00000000\",\"1111\"\r"), "\r\n+CME ERROR: 16\r\n");
    // Ten wrong PUKs use up all ten tries and block the SIM.
    EXPECT_EQ(rig.modem.simState(), SimModem::SimState::Blocked);
    // Once blocked, even the status query and the right PUK get the same error.
    EXPECT_EQ(rig.ask("AT+CPIN?\r"), "\r\n+CME ERROR: 13\r\n");
    EXPECT_EQ(rig.ask("AT+CPIN=\"12345678\",\"1111\"\r"), "\r\n+CME ERROR: 13\r\n");
}

TEST(SimModem, MessageSettingsResetAndPersistence)
{
    Rig rig;
    // These are the power-up values that a restart brings back unless they were saved.
    EXPECT_EQ(rig.ask("AT+CSMS?\r"), "\r\n+CSMS: 0,1,1,1\r\n\r\nOK\r\n");
    EXPECT_EQ(rig.ask("AT+CNMI?\r"), "\r\n+CNMI: 1,1,0,0,0\r\n\r\nOK\r\n");
    EXPECT_EQ(rig.ask("AT+CMGF?\r"), "\r\n+CMGF: 0\r\n\r\nOK\r\n");
    // Setting the service answers with the three values that follow it, without the service
    // number.
    EXPECT_EQ(rig.ask("AT+CSMS=1\r"), "\r\n+CSMS: 1,1,1\r\n\r\nOK\r\n");
    EXPECT_EQ(rig.ask("AT+CNMI=2,2,0\r"), "\r\nOK\r\n");
    EXPECT_EQ(rig.ask("AT+CNMI?\r"), "\r\n+CNMI: 2,2,0,0,0\r\n\r\nOK\r\n");
    EXPECT_EQ(rig.ask("AT+CMGF=1\r"), "\r\nOK\r\n");
    // Out-of-range values are refused with a CMS error, not a plain ERROR.
    EXPECT_EQ(rig.ask("AT+CSMS=3\r"), "\r\n+CMS ERROR: 303\r\n");
    EXPECT_EQ(rig.ask("AT+CNMI=9\r"), "\r\n+CMS ERROR: 303\r\n");

    // Not saved: a restart brings back the power-up settings and echo, and
    // the modem hears nothing while it restarts.
    rig.modem.setRestartMs(300);
    // The 300 ms restart set above gives enough time for the 100 ms ask below to fall entirely
    // inside it.
    EXPECT_EQ(rig.ask("AT+CFUN=1,1\r"), "\r\nOK\r\n");
    EXPECT_TRUE(rig.modem.isRestarting());
    // The modem says nothing for the whole 100 ms wait.
    EXPECT_EQ(rig.port->ask("AT\r", 100), "");
    ASSERT_TRUE(testenv::waitUntil([&] { return !rig.modem.isRestarting(); }));
    // The restart is counted once it has finished.
    EXPECT_EQ(rig.modem.restartCount(), 1);
    // Echo is back on after the restart.
    EXPECT_EQ(rig.ask("AT\r"), "AT\r\r\nOK\r\n");
    // Commands joined with ';' answer each query in turn with one OK at the end, and the answers
    // show the unsaved values gone.
    EXPECT_EQ(rig.ask("ATE0;+CSMS?;+CMGF?\r"), "ATE0;+CSMS?;+CMGF?\r\r\n+CSMS: 0,1,1,1\r\n+CMGF: 0\r\n\r\nOK\r\n");

    // Saved with AT&W: they survive. The partial form changes only mt.
    rig.modem.setRestartMs(20);
    // In the compound line only +CSMS has an information line to give.
    EXPECT_EQ(rig.ask("AT+CSMS=1;+CNMI=2,1,0,1,0;+CMGF=0\r"), "\r\n+CSMS: 1,1,1\r\n\r\nOK\r\n");
    // The empty first field leaves mode at 2 and changes only the second value, so the saved set
    // becomes 2,2,0,1,0.
    EXPECT_EQ(rig.ask("AT+CNMI=,2\r"), "\r\nOK\r\n");
    // AT&W stores the current values as the profile that a restart loads.
    EXPECT_EQ(rig.ask("AT&W\r"), "\r\nOK\r\n");
    EXPECT_EQ(rig.ask("AT+CFUN=1,1\r"), "\r\nOK\r\n");
    ASSERT_TRUE(testenv::waitUntil([&] { return !rig.modem.isRestarting(); }));
    EXPECT_EQ(rig.ask("ATE0\r"), "ATE0\r\r\nOK\r\n");
    EXPECT_EQ(rig.ask("AT+CNMI?\r"), "\r\n+CNMI: 2,2,0,1,0\r\n\r\nOK\r\n");
    EXPECT_EQ(rig.ask("AT+CSMS?\r"), "\r\n+CSMS: 1,1,1,1\r\n\r\nOK\r\n");
    // Compared as a whole, so every saved field must match, not only the three queried above.
    SimModem::Profile expected;
    expected.csms = 1;
    expected.cnmi = {2, 2, 0, 1, 0};
    expected.cmgf = 0;
    EXPECT_EQ(rig.modem.savedProfile(), expected);
}

TEST(SimModem, SendWithPromptAndDecodedSubmit)
{
    Rig rig;
    // The prompt ends the reply with no final result; ask() stops on it through its "> " pattern.
    EXPECT_EQ(rig.ask("AT+CMGS=23\r"), "\r\n> ");
    // Ctrl-Z (0x1A) ends the body; the reply carries the message reference taken from the TPDU.
    EXPECT_EQ(rig.ask(QByteArray(kHelloPdu) + '\x1A'), "\r\n+CMGS: 1\r\n\r\nOK\r\n");
    ASSERT_EQ(rig.modem.submits().size(), 1);
    const SimModem::SubmitRecord& rec = rig.modem.submits().first();
    EXPECT_TRUE(rec.accepted);
    // The declared length counts TPDU octets only: kHelloPdu is 48 hex digits, 24 octets, yet it
    // is sent after AT+CMGS=23.
    EXPECT_EQ(rec.declaredLength, 23);
    EXPECT_EQ(rec.pdu, kHelloPdu);
    ASSERT_TRUE(rec.decoded.has_value());
    EXPECT_EQ(rec.decoded->da.number, "+447700900123");
    EXPECT_EQ(rec.decoded->da.ton(), 1);
    EXPECT_EQ(rec.decoded->mr, 1);
    EXPECT_EQ(rec.decoded->pid, 0);
    EXPECT_EQ(rec.decoded->dcs, 0);
    EXPECT_EQ(rec.decoded->vpRelative, 0xA7);
    EXPECT_EQ(rec.decoded->ud.udl, 10);
    EXPECT_EQ(rec.decoded->ud.text, "hellohello");
    // mid(1) skips Rig's ATE0. The body is recorded as a command line without its Ctrl-Z.
    EXPECT_EQ(rig.modem.commands().mid(1), QStringList({"AT+CMGS=23", kHelloPdu}));

    // A smart part with echo on: the body is echoed, the header decoded.
    tpdu::SubmitSpec spec;
    // The reference set here comes back as +CMGS: 42.
    spec.mr = 42;
    // A number without '+' is expected to come back with toa 0x81.
    spec.destination = "07700900123";
    spec.dcs = 0xF5;
    // A 16-bit port element and an 8-bit concatenation element; the test later reads back total 2
    // and sequence 2.
    spec.udh = {tpdu::portElement16(0x158A, 0), tpdu::concatElement8(3, 2, 2)};
    spec.data = QByteArray::fromHex("00AABB");
    // value() unwraps the built PDU; the test relies on building succeeding.
    const QByteArray pdu = tpdu::buildSubmit(spec).value().toLatin1();
    // The length is computed from the built PDU rather than written by hand, so it stays right if
    // the spec changes.
    const int length = tpdu::tpduLengthOf(QString::fromLatin1(pdu));
    // Echo on, so the command line and then the body are echoed back.
    EXPECT_EQ(rig.ask("ATE1\r"), "\r\nOK\r\n");
    EXPECT_EQ(rig.ask("AT+CMGS=" + QByteArray::number(length) + "\r"),
              "AT+CMGS=" + QByteArray::number(length) + "\r\r\n> ");
    // The body is echoed without its Ctrl-Z, ahead of the result.
    EXPECT_EQ(rig.ask(pdu + '\x1A'), pdu + "\r\n+CMGS: 42\r\n\r\nOK\r\n");
    // sentMessages() holds only accepted submits: the first message and this one.
    const auto sent = rig.modem.sentMessages();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].da.number, "07700900123");
    EXPECT_EQ(sent[1].da.toa, 0x81);
    EXPECT_EQ(sent[1].ud.header.destinationPort, 0x158A);
    EXPECT_EQ(sent[1].ud.header.concatTotal, 2);
    EXPECT_EQ(sent[1].ud.header.concatSeq, 2);
    EXPECT_EQ(sent[1].ud.payload, QByteArray::fromHex("00AABB"));
}

TEST(SimModem, RefusesBadMessageBodies)
{
    Rig rig;
    // why is a piece of text that the modem's error message for the rejected body must contain.
    struct Case {
        QByteArray length;
        QByteArray body;
        const char* why;
    };
    // Each body gets a prompt first, because these faults show only once the body itself is
    // checked.
    const Case cases[] = {
        {"22", kHelloPdu, "TPDU octets"},                           // length off by one
        {"23", QByteArray(kHelloPdu) + "\r", "hex"},                // a CR inside the body
        {"23", QByteArray(kHelloPdu).left(45), "hex"},              // odd length
        {"23", "0811010C914477000910320000A70AE8329BFD4697D9EC37", "TPDU octets"},   // SCA length wrong
        {"22", "0011010C914477000910320000A70BE8329BFD4697D9EC", "TP-UDL"},         // UDL past the end
        {"23", "0004010C914477000910320000A70AE8329BFD4697D9EC37", "SUBMIT"},       // not a SUBMIT
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rig.ask("AT+CMGS=" + c.length + "\r"), "\r\n> ");
        // Every bad body gets the same CMS error; the loop tells them apart by the recorded error
        // text.
        EXPECT_EQ(rig.ask(c.body + '\x1A'), "\r\n+CMS ERROR: 304\r\n") << c.body.constData();
        ASSERT_FALSE(rig.modem.submits().isEmpty());
        EXPECT_FALSE(rig.modem.submits().last().accepted);
        EXPECT_TRUE(rig.modem.submits().last().error.contains(c.why)) << rig.modem.submits().last().error.toStdString();
    }
    // Refused bodies are kept in submits() but never reach sentMessages().
    EXPECT_TRUE(rig.modem.sentMessages().isEmpty());
    // ESC abandons the body: OK, nothing recorded as a submit.
    EXPECT_EQ(rig.ask("AT+CMGS=23\r"), "\r\n> ");
    // ESC abandons the body with a plain OK.
    EXPECT_EQ(rig.ask("0011\x1B"), "\r\nOK\r\n");
    // The abandoned body adds no submit, so the count still equals the number of bad cases.
    EXPECT_EQ(rig.modem.submits().size(), std::size(cases));
    // The abandoned body is recorded as a command together with its ESC.
    EXPECT_EQ(rig.modem.commands().last(), "0011\x1B");
    // Out-of-range lengths and text mode are refused before the prompt.
    EXPECT_EQ(rig.ask("AT+CMGS=0\r"), "\r\n+CMS ERROR: 304\r\n");
    // Text mode is turned on only to show that AT+CMGS is then refused before any prompt.
    EXPECT_EQ(rig.ask("AT+CMGF=1\r"), "\r\nOK\r\n");
    EXPECT_EQ(rig.ask("AT+CMGS=23\r"), "\r\n+CMS ERROR: 302\r\n");
}

TEST(SimModem, AcknowledgementsAreCounted)
{
    Rig rig;
    // With no message waiting for an acknowledgement, AT+CNMA is refused.
    EXPECT_EQ(rig.ask("AT+CNMA\r"), "\r\n+CMS ERROR: 340\r\n");
    const QString first = tpdu::deliverText("+447700900555", "one");
    const QString second = tpdu::deliverText("+447700900555", "two");
    // Injected lines arrive unasked, so the buffer is cleared by hand and read with waitFor().
    rig.port->received().clear();
    rig.modem.injectCmt(first);
    rig.modem.injectCmt(second);
    // The second PDU followed by CR LF marks the end of both indications.
    ASSERT_TRUE(rig.port->waitFor(second.toLatin1() + "\r\n"));
    // cmtBytes() gives the exact framing of one indication, so both must arrive whole, in order
    // and with nothing between them.
    EXPECT_EQ(rig.port->received(), SimModem::cmtBytes(first) + SimModem::cmtBytes(second));
    EXPECT_TRUE(rig.port->received().startsWith("\r\n+CMT: ,22\r\n"));   // TPDU octets, not the SMSC
    // Both deliveries wait for an acknowledgement.
    EXPECT_EQ(rig.modem.unacknowledgedCount(), 2);
    // Each AT+CNMA acknowledges the oldest delivery still open, so the first gets its time and the
    // second keeps -1.
    EXPECT_EQ(rig.ask("AT+CNMA\r"), "\r\nOK\r\n");
    EXPECT_EQ(rig.modem.unacknowledgedCount(), 1);
    // Timestamps are in the same clock, and -1 marks a time that has not happened yet.
    EXPECT_GE(rig.modem.deliveries().first().ackedMs, rig.modem.deliveries().first().deliveredMs);
    EXPECT_EQ(rig.modem.deliveries().last().ackedMs, -1);
    EXPECT_EQ(rig.ask("AT+CNMA\r"), "\r\nOK\r\n");
    EXPECT_EQ(rig.ask("AT+CNMA\r"), "\r\n+CMS ERROR: 340\r\n");
    EXPECT_EQ(rig.modem.unacknowledgedCount(), 0);

    // Holding back: the next indication comes only after the acknowledgement.
    rig.modem.setHoldCmtUntilAcked(true);
    // From here on, each indication waits until the one before it has been acknowledged.
    rig.port->received().clear();
    rig.modem.injectCmt(first);
    rig.modem.injectCmt(second);
    ASSERT_TRUE(rig.port->waitFor(first.toLatin1() + "\r\n"));
    // The second indication does not appear within 50 ms, and its delivery time is still unset.
    EXPECT_FALSE(rig.port->waitFor(second.toLatin1(), 50));
    EXPECT_EQ(rig.modem.deliveries().last().deliveredMs, -1);
    rig.port->received().clear();
    // A raw write, because the OK and the released indication arrive together and the test checks
    // both.
    rig.port->write("AT+CNMA\r");
    ASSERT_TRUE(rig.port->waitFor(second.toLatin1() + "\r\n"));
    EXPECT_EQ(rig.port->received(), "\r\nOK\r\n" + SimModem::cmtBytes(second));

    // A restart forgets what waited for its acknowledgement.
    EXPECT_EQ(rig.ask("AT+CFUN=1,1\r"), "\r\nOK\r\n");
    ASSERT_TRUE(testenv::waitUntil([&] { return !rig.modem.isRestarting(); }));
    // The restart turned echo back on, and the delivery that was still open no longer counts.
    EXPECT_EQ(rig.ask("AT+CNMA\r"), "AT+CNMA\r\r\n+CMS ERROR: 340\r\n");
    // The forgotten delivery is kept in the records, marked lost.
    EXPECT_TRUE(rig.modem.deliveries().last().lost);
}

TEST(SimModem, DemoSamplesCarryTheirArrivalTime)
{
    // The texts repeat; stamped with their arrival, the messages do not.
    const QDateTime at(QDate(2026, 12, 9), QTime(22, 15, 0), Qt::OffsetFromUTC, 3600);
    // The index wraps: kSampleTexts gives the same text as 0, as the text check below confirms.
    const QString first = SimModem::samplePdu(0, at);
    const QString again = SimModem::samplePdu(SimModem::kSampleTexts, at.addSecs(45));
    // Only the timestamp differs, and that alone makes the two PDUs differ.
    EXPECT_NE(first, again);
    const auto a = tpdu::decodeDeliver(first);
    const auto b = tpdu::decodeDeliver(again);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->ud.text, b->ud.text);
    // The arrival time comes back exactly, offset included.
    EXPECT_EQ(a->scts, at);
    EXPECT_EQ(b->scts, at.addSecs(45));
}

TEST(SimModem, SimPhonebook)
{
    Rig rig;
    // Five slots; limits of 20 number digits and 8 name characters, matching what AT+CPBR=?
    // reports.
    rig.modem.setPhonebookSize(5);
    rig.modem.setPhonebookLimits(20, 8);
    rig.modem.setPhonebookEntry(2, "+447700900123", "Alice");
    EXPECT_EQ(rig.ask("AT+CPBS=\"SM\"\r"), "\r\nOK\r\n");
    EXPECT_EQ(rig.ask("AT+CPBS=\"XX\"\r"), "\r\n+CME ERROR: 3\r\n");
    // Reports the slot range and the two limits.
    EXPECT_EQ(rig.ask("AT+CPBR=?\r"), "\r\n+CPBR: (1-5),20,8\r\n\r\nOK\r\n");
    EXPECT_EQ(rig.ask("AT+CPBS?\r"), "\r\n+CPBS: \"SM\",1,5\r\n\r\nOK\r\n");
    // A number with '+' is stored with type 145.
    EXPECT_EQ(rig.ask("AT+CPBR=2\r"), "\r\n+CPBR: 2,\"+447700900123\",145,\"Alice\"\r\n\r\nOK\r\n");
    // An empty slot gets just OK.
    EXPECT_EQ(rig.ask("AT+CPBR=1\r"), "\r\nOK\r\n");
    // An index past the five slots gets error 21.
    EXPECT_EQ(rig.ask("AT+CPBR=6\r"), "\r\n+CME ERROR: 21\r\n");

    // With the type left out, a number without '+' gets 129.
    EXPECT_EQ(rig.ask("AT+CPBW=4,\"07700900999\",,\"Bob\"\r"), "\r\nOK\r\n");
    // With no index, the entry goes to the first free slot, here slot 1.
    EXPECT_EQ(rig.ask("AT+CPBW=,\"112\",129,\"SOS\"\r"), "\r\nOK\r\n");   // first free slot
    // A range lists only the filled slots, in index order.
    EXPECT_EQ(rig.ask("AT+CPBR=1,5\r"),
              "\r\n+CPBR: 1,\"112\",129,\"SOS\"\r\n+CPBR: 2,\"+447700900123\",145,\"Alice\"\r\n"
              "+CPBR: 4,\"07700900999\",129,\"Bob\"\r\n\r\nOK\r\n");
    // An index alone erases that slot.
    EXPECT_EQ(rig.ask("AT+CPBW=4\r"), "\r\nOK\r\n");
    EXPECT_FALSE(rig.modem.phonebookEntry(4).has_value());
    EXPECT_EQ(rig.ask("AT+CPBS?\r"), "\r\n+CPBS: \"SM\",2,5\r\n\r\nOK\r\n");

    // Limits, bad characters and a quote inside a field.
    EXPECT_EQ(rig.ask("AT+CPBW=3,\"1\",,\"Christopher\"\r"), "\r\n+CME ERROR: 24\r\n");
    // 21 digits is one over the limit of 20, so error 26; the 11-letter name on the line above is
    // over 8, so error 24.
    EXPECT_EQ(rig.ask("AT+CPBW=3,\"123456789012345678901\",,\"C\"\r"), "\r\n+CME ERROR: 26\r\n");
    // A letter in the number gives error 27.
    EXPECT_EQ(rig.ask("AT+CPBW=3,\"12A\",,\"C\"\r"), "\r\n+CME ERROR: 27\r\n");
    // A stray quote inside a field makes the line unreadable, so plain ERROR.
    EXPECT_EQ(rig.ask("AT+CPBW=3,\"123\",,\"Bo\"b\"\r"), "\r\nERROR\r\n");
    EXPECT_EQ(rig.ask("AT+CPBW=3,\"1\"2\",,\"Bob\"\r"), "\r\nERROR\r\n");
    // Slot 9 is past the size of 5, so error 21.
    EXPECT_EQ(rig.ask("AT+CPBW=9,\"1\",,\"C\"\r"), "\r\n+CME ERROR: 21\r\n");
    // None of the refused writes left anything in slot 3.
    EXPECT_FALSE(rig.modem.phonebookEntry(3).has_value());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rig.ask("AT+CPBW=,\"1\",,\"x\"\r"), "\r\nOK\r\n");
    // Slots 3, 4 and 5 were free, so the three writes above fill the book and the fourth gets
    // error 20.
    EXPECT_EQ(rig.ask("AT+CPBW=,\"1\",,\"x\"\r"), "\r\n+CME ERROR: 20\r\n");
    EXPECT_EQ(rig.modem.phonebook().size(), 5);
}

TEST(SimModem, SimPhonebookVariants)
{
    Rig rig;
    rig.modem.setPhonebookSize(5);
    // A limit of 4 number digits.
    rig.modem.setPhonebookLimits(4, 8);
    rig.modem.setPhonebookEntry(2, "102", "Smith, J");
    // The '+' of an international number is not one of its digits.
    EXPECT_EQ(rig.ask("AT+CPBW=1,\"+1234\",,\"A\"\r"), "\r\nOK\r\n");
    // "+1234" has four digits and fits; the '+' only makes the type 145.
    EXPECT_EQ(rig.modem.phonebookEntry(1)->type, 145);
    // Five digits is over the limit of 4.
    EXPECT_EQ(rig.ask("AT+CPBW=1,\"12345\",,\"A\"\r"), "\r\n+CME ERROR: 26\r\n");
    // Some modems answer an empty location with an error, and a range
    // still skips it; a name with a comma comes back whole.
    rig.modem.setEmptySlotError(22);
    // With this set, an empty slot gives error 22 instead of a bare OK.
    EXPECT_EQ(rig.ask("AT+CPBR=3\r"), "\r\n+CME ERROR: 22\r\n");
    // The range still skips empty slot 3, and the comma inside the quoted name does not split it.
    EXPECT_EQ(rig.ask("AT+CPBR=2,3\r"), "\r\n+CPBR: 2,\"102\",129,\"Smith, J\"\r\n\r\nOK\r\n");
    // Some give the store's name alone.
    rig.modem.setPhonebookCounts(false);
    // Counts switched off leave only the store's name.
    EXPECT_EQ(rig.ask("AT+CPBS?\r"), "\r\n+CPBS: \"SM\"\r\n\r\nOK\r\n");
}

TEST(SimModem, SplitDelayedAndByteByByteReplies)
{
    Rig rig;
    // Cuts each reply at offsets 3 and 8 into three writes, with a gap of 30 between them.
    rig.modem.setReplySplit({3, 8}, 30);
    const QByteArray reply = "\r\n+CSQ: 20,0\r\n\r\nOK\r\n";
    EXPECT_EQ(rig.ask("AT+CSQ\r"), reply);
    QList<QByteArray> written;
    // Entries not from the application are the modem's writes; earlier ones come from Rig's ATE0
    // exchange, so only the last three are compared.
    for (const SimModem::LogEntry& e : rig.modem.log())
        if (!e.fromApp)
            written.append(e.bytes);
    ASSERT_GE(written.size(), 3);
    // The pieces are left(3), mid(3, 5) and mid(8) of the reply.
    EXPECT_EQ(written.mid(written.size() - 3), QList<QByteArray>({reply.left(3), reply.mid(3, 5), reply.mid(8)}));
    // ask() cleared chunks_, so these are reads of this one reply.
    EXPECT_GE(rig.port->chunks().size(), 3);   // the gaps keep them apart at the port too

    // One byte per write.
    rig.modem.setReplyByteByByte(1);
    // Clears the log so the count below covers only this exchange.
    rig.modem.clearRecords();
    EXPECT_EQ(rig.ask("AT\r"), "\r\nOK\r\n");
    // "\r\nOK\r\n" is six bytes, so the log holds the command plus six single-byte writes.
    EXPECT_EQ(rig.modem.log().size(), 1 + 6);   // the command, then six single bytes

    // Whole replies again; the delay set next is the only change left.
    rig.modem.setReplyWhole();
    rig.modem.setReplyDelay(150);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(rig.ask("AT\r"), "\r\nOK\r\n");
    // The 150 delay shows up as at least 150 ms on the port's side.
    EXPECT_GE(t.elapsed(), 150);
}

TEST(SimModem, UnsolicitedResultsAnywhere)
{
    Rig rig;
    const QString pdu = tpdu::deliverText("+447700900555", "hi");
    // Between the status line and its OK, in one write.
    rig.modem.injectCmtIntoNextReply(pdu);
    // The indication sits between the status line and the final OK, in a single write.
    EXPECT_EQ(rig.ask("AT+CPIN?\r"), "\r\n+CPIN: READY\r\n" + SimModem::cmtBytes(pdu) + "\r\nOK\r\n");
    // An indication carried inside a reply still waits for its acknowledgement.
    EXPECT_EQ(rig.modem.unacknowledgedCount(), 1);
    // At a given offset.
    rig.modem.injectIntoNextReply("\r\nRING\r\n", 0);
    // Offset 0 puts the line before the whole reply.
    EXPECT_EQ(rig.ask("AT\r"), "\r\nRING\r\n\r\nOK\r\n");

    // While a slow reply is being written, an injection lands inside it.
    rig.modem.setReplyByteByByte(15);
    // Slow byte-by-byte writing leaves time to inject while the reply is still on its way.
    rig.port->received().clear();
    rig.port->write("AT+CGMI\r");
    // Waits until part of the reply has arrived, so the RING lands inside it, not before it.
    ASSERT_TRUE(rig.port->waitFor("\r\nVELQ"));
    rig.modem.injectRing();
    ASSERT_TRUE(rig.port->waitFor("\r\nOK\r\n"));
    EXPECT_TRUE(rig.port->received().startsWith("\r\nVELQ"));
    EXPECT_TRUE(rig.port->received().contains("\r\nRING\r\n"));
    EXPECT_FALSE(rig.port->received().startsWith("\r\nRING"));
    // With the RING removed, the reply is intact, so the injection split it only between bytes.
    EXPECT_EQ(QByteArray(rig.port->received()).replace("\r\nRING\r\n", ""), "\r\nVELQUARIN-SIM\r\n\r\nOK\r\n");
    rig.modem.setReplyWhole();

    // Emitted before the answer: a CMT injected when AT+CMGS= arrives comes
    // ahead of the prompt.
    QObject::connect(&rig.modem, &SimModem::commandReceived, &rig.modem, [&](const QString& line) {
        // commandReceived fires before the modem answers, so the indication queued here goes out
        // ahead of the prompt; the body line that follows does not start with AT+CMGS, so it
        // triggers nothing.
        if (line.startsWith("AT+CMGS"))
            rig.modem.injectCmt(pdu);
    });
    // The indication comes first, then the prompt.
    EXPECT_EQ(rig.ask("AT+CMGS=23\r"), SimModem::cmtBytes(pdu) + "\r\n> ");
    EXPECT_EQ(rig.ask(QByteArray(kHelloPdu) + '\x1A'), "\r\n+CMGS: 1\r\n\r\nOK\r\n");

    rig.port->received().clear();
    // A status report PDU given as hex.
    rig.modem.injectCds("0006010C91447700091032" "42506021436540" "42506021436540" "00");
    rig.modem.injectUrc("+CREG: 1");
    ASSERT_TRUE(rig.port->waitFor("+CREG: 1\r\n"));
    // The status report, injected first, arrives first.
    EXPECT_TRUE(rig.port->received().startsWith("\r\n+CDS: "));
}

TEST(SimModem, ScriptedFaults)
{
    Rig rig;
    // A fault fires from the given occurrence of its command for the given number of times (one
    // when not given). Traced below: the second AT+CMGS= gets 500, the first two bodies get 304
    // and the third body is accepted.
    rig.modem.addFault("AT+CMGS=", 2, SimModem::Fault::cms(500));
    rig.modem.addFault(SimModem::kPduInput, 1, SimModem::Fault::cms(304), 2);
    rig.modem.addFault("AT+CSQ", 1, SimModem::Fault::silence());
    rig.modem.addFault("AT+CGMI", 1, SimModem::Fault::custom("\r\nWEIRD\r\n\r\nOK\r\n"));
    rig.modem.addFault("AT+CMGF?", 1, SimModem::Fault::cme(100));
    rig.modem.addFault("ATE0", 1, SimModem::Fault::error());
    rig.modem.addFault("AT+CNMI?", 1, SimModem::Fault::delay(120));

    // First AT+CMGS=: no fault yet, so the prompt comes; the body is the first PDU input and gets
    // 304.
    EXPECT_EQ(rig.ask("AT+CMGS=23\r"), "\r\n> ");
    EXPECT_EQ(rig.ask(QByteArray(kHelloPdu) + '\x1A'), "\r\n+CMS ERROR: 304\r\n");
    // The second AT+CMGS= is refused outright, so no body follows.
    EXPECT_EQ(rig.ask("AT+CMGS=23\r"), "\r\n+CMS ERROR: 500\r\n");
    EXPECT_EQ(rig.ask("AT+CMGS=23\r"), "\r\n> ");
    EXPECT_EQ(rig.ask(QByteArray(kHelloPdu) + '\x1A'), "\r\n+CMS ERROR: 304\r\n");
    EXPECT_EQ(rig.ask("AT+CMGS=23\r"), "\r\n> ");
    EXPECT_EQ(rig.ask(QByteArray(kHelloPdu) + '\x1A'), "\r\n+CMGS: 1\r\n\r\nOK\r\n");
    // The failed bodies were still decoded, but not accepted.
    ASSERT_EQ(rig.modem.submits().size(), 3);
    // A faulted body is still decoded and recorded, but never accepted.
    EXPECT_FALSE(rig.modem.submits()[0].accepted);
    EXPECT_TRUE(rig.modem.submits()[0].decoded.has_value());
    // Only the third body counts as sent.
    EXPECT_EQ(rig.modem.sentMessages().size(), 1);

    // The silenced command gets no answer within 100 ms; the next AT+CSQ is answered normally.
    EXPECT_EQ(rig.port->ask("AT+CSQ\r", 100), "");
    EXPECT_EQ(rig.ask("AT+CSQ\r"), "\r\n+CSQ: 20,0\r\n\r\nOK\r\n");
    // A custom reply replaces the answer once, then the default maker string returns.
    EXPECT_EQ(rig.ask("AT+CGMI\r"), "\r\nWEIRD\r\n\r\nOK\r\n");
    EXPECT_EQ(rig.ask("AT+CGMI\r"), "\r\nVELQUARIN-SIM\r\n\r\nOK\r\n");
    EXPECT_EQ(rig.ask("AT+CMGF?\r"), "\r\n+CME ERROR: 100\r\n");
    EXPECT_EQ(rig.ask("ATE0\r"), "\r\nERROR\r\n");
    QElapsedTimer t;
    t.start();
    // A delay fault keeps the normal reply and only holds it back.
    EXPECT_EQ(rig.ask("AT+CNMI?\r"), "\r\n+CNMI: 1,1,0,0,0\r\n\r\nOK\r\n");
    EXPECT_GE(t.elapsed(), 120);
}

TEST(SimModem, SilentPortsAndSeveralModems)
{
    // Two modems without Rig, one at a chosen path and one at the default.
    SimModem silent, answering;
    // The chosen path lies in a fresh directory; the default path turns out to be under /dev/pts.
    ASSERT_TRUE(silent.start(testenv::newDir("scan") + "/ttyA"));
    ASSERT_TRUE(answering.start());
    // A silent modem still reads and records commands but writes no replies.
    silent.setSilent(true);
    EXPECT_TRUE(answering.portPath().startsWith("/dev/pts/"));
    Port a(silent.portPath()), b(answering.portPath());
    ASSERT_TRUE(a.opened());
    ASSERT_TRUE(b.opened());
    // No answer from the silent modem, while the other answers normally.
    EXPECT_EQ(a.ask("ATE0\r", 100), "");
    EXPECT_EQ(b.ask("ATE0\r"), "ATE0\r\r\nOK\r\n");
    // Both modems recorded the command.
    EXPECT_EQ(silent.commands(), QStringList({"ATE0"}));
    EXPECT_EQ(answering.commands(), QStringList({"ATE0"}));
    // Injections still get out of a silent modem.
    silent.injectRing();
    // An injected RING is written even though the modem does not answer commands.
    EXPECT_TRUE(a.waitFor("\r\nRING\r\n"));
}

TEST(SimModem, PortCanBeClosedAndReopened)
{
    Rig rig;
    // The first port is closed and destroyed before the new ones open.
    rig.port->close();
    rig.port.reset();
    // Again and again, with each handshake the settings offer.
    for (auto flow : {QSerialPort::HardwareControl, QSerialPort::SoftwareControl, QSerialPort::NoFlowControl}) {
        // Each flow-control setting opens the port, and the modem answers the same way.
        Port again(rig.modem.portPath(), flow);
        ASSERT_TRUE(again.opened());
        EXPECT_EQ(again.ask("AT+CSQ\r"), "\r\n+CSQ: 20,0\r\n\r\nOK\r\n");
    }
    // What was written while nobody listened waits in the pty for the next
    // program that opens it, unless it is dropped.
    rig.modem.injectRing();
    // waitUntil with a condition that never holds is used as a plain 20 ms wait, giving the RING
    // time to reach the pty.
    testenv::waitUntil([] { return false; }, 20);
    {
        Port next(rig.modem.portPath());
        // The RING written while no port was open is still waiting and reaches the next program
        // that opens the line.
        EXPECT_TRUE(next.waitFor("\r\nRING\r\n", 500));
    }
    rig.modem.injectRing();
    testenv::waitUntil([] { return false; }, 20);
    // discardUnread() drops the waiting RING, so the next program sees only its own reply.
    rig.modem.discardUnread();
    Port last(rig.modem.portPath());
    // Exact equality shows that no stale RING came through.
    EXPECT_EQ(last.ask("AT\r"), "\r\nOK\r\n");
}

TEST(SimModem, UnplugAndPlugInAgain)
{
    Rig rig;
    const QString link = rig.modem.portPath();
    QSerialPort::SerialPortError error = QSerialPort::NoError;
    // Keeps the last error that the open port reports.
    QObject::connect(&rig.port->serial(), &QSerialPort::errorOccurred,
                     [&](QSerialPort::SerialPortError e) { error = e; });
    // Unplugging stops the modem and removes the link.
    rig.modem.unplug();
    EXPECT_FALSE(rig.modem.isStarted());
    EXPECT_FALSE(QFileInfo::exists(link));
    // Up to 20 s for the port to notice the line has gone.
    EXPECT_TRUE(testenv::waitUntil([&] { return error != QSerialPort::NoError; }, 20000)) << "no error reported";
    // Either error kind is accepted as the sign of the lost line.
    EXPECT_TRUE(error == QSerialPort::ResourceError || error == QSerialPort::ReadError) << error;
    // The old port is destroyed before the modem starts again.
    rig.port.reset();

    // Starts again at the same link path.
    ASSERT_TRUE(rig.modem.start(link));
    Port again(link);
    ASSERT_TRUE(again.opened());
    EXPECT_EQ(again.ask("AT\r"), "\r\nOK\r\n");   // echo stayed off: no restart
}

TEST(SimModem, BurstLargerThanThePtyBufferArrivesWhole)
{
    Rig rig;
    rig.port->received().clear();
    QByteArray expected;
    // 1500 indications make a burst bigger than the pty buffer; all of them must still arrive
    // complete and in order.
    for (int i = 0; i < 1500; ++i) {
        const QString pdu = tpdu::deliverText("+447700900555", QStringLiteral("message number %1").arg(i));
        expected += SimModem::cmtBytes(pdu);
        rig.modem.injectCmt(pdu);
    }
    // Waits by size, up to 10 s, then compares every byte.
    ASSERT_TRUE(testenv::waitUntil([&] { return rig.port->received().size() >= expected.size(); }, 10000));
    EXPECT_EQ(rig.port->received(), expected);
    // None were acknowledged, so all 1500 are still open.
    EXPECT_EQ(rig.modem.unacknowledgedCount(), 1500);
    // Written in order, each stamped when it went out.
    for (int i = 1; i < rig.modem.deliveries().size(); ++i)
        EXPECT_GE(rig.modem.deliveries()[i].deliveredMs, rig.modem.deliveries()[i - 1].deliveredMs);
}
