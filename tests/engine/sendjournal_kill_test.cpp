// The send journal when the program dies in the middle of a send. The
// journal as it was on the disk at the moment of death is taken at that
// moment and put back before the next start:
// - while it waits for the "> " prompt: no body has been written, so a
//   restart must not count one as gone out without an answer;
// - in the pause before the body: it never left, so a restart must not
//   count it;
// - as the body is handed to the system: the modem may get it, so a restart
//   must count it, and kills there never add a copy beyond the limit.
#include <gtest/gtest.h>

#include "base/AppPaths.h"
#include "base/Database.h"
#include "base/EngineState.h"
#include "engine/OutboxQueue.h"
#include "engine/OutboxSender.h"
#include "modem/ModemLink.h"
#include "support/SimModemLink.h"
#include "support/TestEnv.h"

#include "engine/SendJournal.h"

#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

// The serial link as the sender drives it, with the program dying at a
// chosen moment: the journal's bytes on the disk are taken then, the modem
// drops the line, and the dead program reaches the modem no more.
class DyingLink : public AtChannel {
public:
    enum class Death { None, AtThePrompt, InThePauseBeforeTheBody, AsTheBodyIsWritten };
    DyingLink(ModemLink& link, SimModem& modem, const QString& journalPath)
        : link_(link), modem_(modem), journalPath_(journalPath)
    {
    }
    Death death = Death::None;
    // The disk takes no more of the journal once its P record is in: the
    // body's W cannot be appended.
    bool fullAfterThePrompt = false;
    bool died = false;
    QByteArray onDisk;

    using AtChannel::exchange;
    AtResult exchange(const QString& command, double timeoutSec, const std::function<bool()>& beforeWrite) override
    {
        AtResult lost;
        lost.kind = AtResult::Kind::PortLost;
        if (died)
            return lost;
        const bool body = !command.startsWith(QLatin1String("AT")) && command != QString(QChar(0x1B));
        if (death == Death::InThePauseBeforeTheBody && body) {
            // The link's pause has begun; the body never leaves.
            die();
            modem_.unplug();
            return lost;
        }
        if (death == Death::AsTheBodyIsWritten && body) {
            // The line drops as the body arrives: the modem has it, nobody
            // learns whether it went.
            modem_.addFault(SimModem::kPduInput, 1, SimModem::Fault::unplug());
            return link_.exchange(command, timeoutSec, [&] {
                const bool go = !beforeWrite || beforeWrite();
                die();
                return go;
            });
        }
        if (fullAfterThePrompt && body) {
            rlimit before {};
            ::getrlimit(RLIMIT_FSIZE, &before);
            rlimit full = before;
            full.rlim_cur = rlim_t(QFileInfo(journalPath_).size());
            const auto signalBefore = std::signal(SIGXFSZ, SIG_IGN);
            ::setrlimit(RLIMIT_FSIZE, &full);
            return link_.exchange(command, timeoutSec, [&] {
                const bool go = !beforeWrite || beforeWrite();
                ::setrlimit(RLIMIT_FSIZE, &before);
                std::signal(SIGXFSZ, signalBefore);
                return go;
            });
        }
        const AtResult r = link_.exchange(command, timeoutSec, beforeWrite);
        if (death == Death::AtThePrompt && r.kind == AtResult::Kind::Prompt) {
            die();
            modem_.unplug();
        }
        return r;
    }
    bool sendATCommand(const QString& command, double timeoutSec) override
    {
        return exchange(command, timeoutSec).success;
    }
    QString modemReply() const override { return link_.modemReply(); }
    bool isOpen() const override { return !died && link_.isOpen(); }

private:
    void die()
    {
        QFile f(journalPath_);
        onDisk = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        died = true;
    }
    ModemLink& link_;
    SimModem& modem_;
    QString journalPath_;
};

// A connected modem and an empty Outbox; each test kills the sender.
class SendJournalKill : public ::testing::Test, protected testenv::SimOutbox {
protected:
    void SetUp() override { ASSERT_TRUE(open()); }

    const QString journalPath = AppPaths::filePath(QStringLiteral("sending.journal"));
};

} // namespace

TEST_F(SendJournalKill, DeathsWhileWaitingForThePromptDoNotUseUpTheMessage)
{
    ASSERT_TRUE(queue.AddToOutboxQuiet("+447700900123", 1, "sent in the end",
                                       QDateTime::currentDateTime().addSecs(-3600), 9));

    QByteArray onDisk;
    QObject::connect(&modem, &SimModem::commandReceived, &modem, [&](const QString& line) {
        if (line.startsWith(QLatin1String("AT+CMGS="))) {
            QFile f(journalPath);
            onDisk = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }
    });

    // Twice the program dies while the modem has the command and not yet
    // answered it (the line drops there, so nothing more happens).
    for (int death = 1; death <= 2; ++death) {
        modem.addFault(QStringLiteral("AT+CMGS="), 1, SimModem::Fault::unplug());
        OutboxSender sender(st, db, testenv::prompt());
        sender.setChannel(&link);
        ASSERT_TRUE(sender.recoverInterruptedSends());
        sender.SendNextOutbox();
        ASSERT_TRUE(testenv::waitUntil([&] { return !link.isOpen(); }, 10000));
        // What the disk held when the program died.
        QFile f(journalPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(onDisk);
        f.close();
        ASSERT_TRUE(testenv::replugSimModem(modem, link));
    }
    EXPECT_TRUE(modem.submits().isEmpty());

    OutboxSender sender(st, db, testenv::prompt());
    sender.setChannel(&link);
    ASSERT_TRUE(sender.recoverInterruptedSends());
    sender.SendNextOutbox();
    EXPECT_EQ(modem.sentMessages().size(), 1) << "the message was never sent";
    const Recordset log = db.query(QStringLiteral("SELECT msgstatus FROM tboutlog"));
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.value(0, 0).toString(), QStringLiteral("C"));
}

TEST_F(SendJournalKill, DeathsAsTheBodyIsWrittenNeverAddACopyBeyondTheLimit)
{
    DyingLink dying(link, modem, journalPath);
    using Death = DyingLink::Death;

    // One run of the program up to its death; the next start finds the
    // journal as the disk held it, and the row marked as being sent.
    auto run = [&](Death death) {
        dying.death = death;
        dying.died = false;
        OutboxSender sender(st, db, testenv::prompt());
        sender.setChannel(&dying);
        ASSERT_TRUE(sender.recoverInterruptedSends());
        sender.SendNextOutbox();
        if (!dying.died)
            return; // nothing was sent this run
        ASSERT_TRUE(testenv::waitUntil([&] { return !link.isOpen(); }, 10000));
        QFile f(journalPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(dying.onDisk);
        f.close();
        ASSERT_TRUE(db.exec(QStringLiteral("UPDATE tboutqueue SET msgstatus='A'")));
        ASSERT_TRUE(testenv::replugSimModem(modem, link));
    };
    auto logged = [&] {
        QStringList out;
        const Recordset rs = db.query(QStringLiteral("SELECT msgno,msgstatus FROM tboutlog ORDER BY msgcode"));
        for (int i = 0; i < rs.size(); ++i)
            out << rs.value(i, 0).toString() + "/" + rs.value(i, 1).toString();
        return out;
    };

    ASSERT_TRUE(queue.AddToOutboxQuiet("+447700900123", 1, "killed as it went", past, 9));
    run(Death::AsTheBodyIsWritten);
    ASSERT_EQ(modem.submits().size(), 1);
    {
        // The body the modem got counts as gone out without an answer.
        SendJournal read(journalPath);
        ASSERT_TRUE(read.load());
        EXPECT_EQ(read.unansweredBodies(1, 1), 1);
    }
    run(Death::AtThePrompt);
    run(Death::AsTheBodyIsWritten);
    run(Death::AtThePrompt);
    run(Death::AsTheBodyIsWritten);
    run(Death::None);
    EXPECT_EQ(modem.submits().size(), 2) << "a body written beyond the limit";
    EXPECT_EQ(logged(), QStringList({"+447700900123/E"}));

    // Deaths before the body leave a message that never reached the modem:
    // it is sent in the end, whether they come at the prompt or in the
    // link's pause before the body is written.
    const QList<std::pair<QString, Death>> before = {{"+447700900124", Death::AtThePrompt},
                                                     {"+447700900125", Death::InThePauseBeforeTheBody}};
    QStringList expected = logged();
    for (const auto& [number, death] : before) {
        ASSERT_TRUE(queue.AddToOutboxQuiet(number, 1, "killed before it went", past, 9));
        for (int i = 0; i < 3; ++i)
            run(death);
        run(Death::None);
        expected << number + "/C";
        EXPECT_EQ(logged(), expected);
    }
    EXPECT_EQ(modem.submits().size(), 4);
    EXPECT_EQ(modem.sentMessages().size(), 2);
}

TEST_F(SendJournalKill, ABodyTheJournalCannotRecordIsNotWritten)
{
    ASSERT_TRUE(queue.AddToOutboxQuiet("+447700900123", 1, "not without its record",
                                       QDateTime::currentDateTime().addSecs(-3600), 9));
    DyingLink full(link, modem, journalPath);
    full.fullAfterThePrompt = true;
    OutboxSender sender(st, db, testenv::prompt());
    sender.setChannel(&full);
    ASSERT_TRUE(sender.recoverInterruptedSends());
    sender.SendNextOutbox();
    // The prompt is left with ESC and the row waits.
    EXPECT_TRUE(modem.submits().isEmpty());
    EXPECT_TRUE(modem.commands().contains(QString(QChar(0x1B)))) << modem.commands().join('|').toStdString();
    EXPECT_TRUE(db.query(QStringLiteral("SELECT msgstatus FROM tboutqueue")).value(0, 0).isNull());

    // With room again it goes once.
    full.fullAfterThePrompt = false;
    sender.SendNextOutbox();
    EXPECT_EQ(modem.sentMessages().size(), 1);
    EXPECT_EQ(modem.submits().size(), 1);
    EXPECT_EQ(db.query(QStringLiteral("SELECT msgstatus FROM tboutlog")).value(0, 0).toString(), "C");
}
