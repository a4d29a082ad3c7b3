#pragma once
// The simulated modem as the tests and the measuring programs start it: on
// a pseudo-terminal in a folder of its own, without echo, with the link
// open on it at 115200, 8N1, no handshake. Each says on stderr what failed.
// Header only: the programs that use it link the engine, the test support
// library does not.
#include <QDateTime>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

#include "base/Database.h"
#include "base/EngineState.h"
#include "engine/OutboxQueue.h"
#include "engine/Reception.h"
#include "modem/ModemLink.h"
#include "simmodem/SimModem.h"
#include "support/TestEnv.h"
#include "wiring/EngineWiring.h"

namespace testenv {

// Starts modem in a new folder.
inline bool startSimModem(SimModem& modem)
{
    if (modem.start(newDir(QStringLiteral("modem")) + QStringLiteral("/modem0")))
        return true;
    std::fprintf(stderr, "cannot start the simulated modem: %s\n", qPrintable(modem.errorString()));
    return false;
}

// The link open on a modem that was started, echo off.
inline bool openSimModemPort(SimModem& modem, ModemLink& link)
{
    modem.setEcho(false);
    if (link.openPort(modem.portPath(), 115200, QStringLiteral("None")))
        return true;
    std::fprintf(stderr, "cannot open %s\n", qPrintable(modem.portPath()));
    return false;
}

// Starts modem and opens link on it.
inline bool openSimModem(SimModem& modem, ModemLink& link)
{
    return startSimModem(modem) && openSimModemPort(modem, link);
}

// The modem plugged in again after it dropped the line, fresh from
// power-up, and the link opened on it again.
inline bool replugSimModem(SimModem& modem, ModemLink& link)
{
    if (!modem.replug()) {
        std::fprintf(stderr, "cannot plug the simulated modem in again: %s\n", qPrintable(modem.errorString()));
        return false;
    }
    return openSimModemPort(modem, link);
}

// A fresh database, the simulated modem with the link open on it, and the
// Outbox: what the tests of sending start from. A fixture calls open() in
// its SetUp.
struct SimOutbox {
    FreshDb fresh;
    Database& db = fresh.db();
    EngineState st;
    SimModem modem;
    ModemLink link{st};
    OutboxQueue queue{db, prompt(), st};
    const QDateTime past = QDateTime::currentDateTime().addSecs(-3600);

    // The prompt's record cleared, the modem connected, the Outbox active.
    bool open()
    {
        prompt().reset();
        st.bModemConnected = true;
        st.bOutboxPaused = false;
        return openSimModem(modem, link);
    }
    // A text due an hour ago.
    void queueText(const QString& number, const QString& text)
    {
        ASSERT_TRUE(queue.AddToOutboxQuiet(number, 1, text, past, 9));
    }
    // The statuses in Sent Items, oldest first.
    QStringList statuses()
    {
        const Recordset rs = db.query(QStringLiteral("SELECT msgstatus FROM tboutlog ORDER BY msgcode"));
        QStringList out;
        for (int i = 0; i < rs.size(); ++i)
            out << rs.value(i, 0).toString();
        return out;
    }
    // The modem's lines, message bodies shown as "<PDU>".
    QStringList lines() const
    {
        QStringList out;
        for (const QString& c : modem.commands())
            out << (c.startsWith(QLatin1String("AT"), Qt::CaseInsensitive) ? c : QStringLiteral("<PDU>"));
        return out;
    }
};

// A fresh database and Reception behind the link to the simulated modem,
// connected as the program connects them: what the tests of reception start
// from. A fixture calls open() in its SetUp.
struct SimReception {
    FreshDb fresh;
    EngineState st;
    SimModem modem;
    ModemLink link{st};
    std::unique_ptr<Reception> reception = std::make_unique<Reception>(fresh.db(), st, nullptr);
    QSignalSpy cmts{&link, &ModemLink::cmtReceived};

    bool open()
    {
        prompt().reset();
        connectReception(link, *reception);
        return openSimModem(modem, link);
    }
    // The program stopped with whatever reception held in memory, and
    // started again.
    void restart()
    {
        reception = std::make_unique<Reception>(fresh.db(), st, nullptr);
        connectReception(link, *reception);
    }
    // Delivers one indication and waits until reception has dealt with it.
    void deliver(const QString& pdu)
    {
        const qsizetype before = cmts.size();
        modem.injectCmt(pdu);
        ASSERT_TRUE(waitUntil([&] { return cmts.size() > before; }, 10000));
    }
    // 1: its acknowledgement confirmed; 0: a redelivery until it is.
    int acked(const QString& pdu)
    {
        return fresh.db()
            .query(QStringLiteral("SELECT acked FROM tbindigest WHERE digest=?"), {Reception::digestOf(pdu)})
            .value(0, 0)
            .toInt();
    }
    // The rows of a table, the Inbox's by default.
    int stored(const char* where = "tbinqueue")
    {
        return fresh.db().query(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(where))).value(0, 0).toInt();
    }
};

} // namespace testenv
