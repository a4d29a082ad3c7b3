#pragma once
// The simulated modem as the tests and the measuring programs start it: on
// a pseudo-terminal in a folder of its own, without echo, with the link
// open on it at 115200, 8N1, no handshake. Each says on stderr what failed.
// Header only: the programs that use it link the engine, the test support
// library does not.
#include <QString>
#include <cstdio>

#include "modem/ModemLink.h"
#include "simmodem/SimModem.h"
#include "support/TestEnv.h"

namespace testenv {

// Starts modem as <new folder>/<name>; a scan finds it under that name.
inline bool startSimModem(SimModem& modem, const QString& name = QStringLiteral("modem0"))
{
    if (modem.start(newDir(QStringLiteral("modem")) + QLatin1Char('/') + name))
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

} // namespace testenv
