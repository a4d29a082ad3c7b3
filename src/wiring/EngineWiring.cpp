/*
 * Hooks engine workers to the modem link and the activity cycle. connectReception joins ModemLink
 * signals to Reception slots, and each install function fills ActivityScheduler::Steps with
 * lambdas that forward to one worker. Every lambda captures its scheduler or worker by reference,
 * so those objects must outlive the scheduler's calls to the steps.
 */
#include "wiring/EngineWiring.h"

#include "engine/ActivityScheduler.h"
#include "engine/OutboxSender.h"
#include "engine/Reception.h"
#include "modem/ModemLink.h"
#include "modem/ModemStart.h"
#include "remote/HandIn.h"
#include "remote/RemoteServices.h"

void connectReception(ModemLink& link, Reception& reception)
{
    QObject::connect(&link, &ModemLink::cmtReceived, &reception, &Reception::DecodeIncomingPDU);
    QObject::connect(&link, &ModemLink::acknowledgementSent, &reception, &Reception::acknowledgementSent);
    QObject::connect(&link, &ModemLink::acknowledgementConfirmed, &reception, &Reception::acknowledgementConfirmed);
    QObject::connect(&link, &ModemLink::acknowledgementFailed, &reception, &Reception::acknowledgementFailed);
    QObject::connect(&link, &ModemLink::portLost, &reception, &Reception::modemPortLost);
}

void installOutboxSender(ActivityScheduler& scheduler, OutboxSender& sender)
{
    // The channel is taken from the scheduler on every call, not once here, so a channel the
    // scheduler swaps in later is the one the sender uses.
    scheduler.steps().sendNextOutbox = [&scheduler, &sender] {
        sender.setChannel(scheduler.channel());
        sender.SendNextOutbox();
    };
}

void installHandIn(ActivityScheduler& scheduler, HandIn& handIn)
{
    scheduler.steps().importOutTemp = [&handIn] { handIn.importOutTemp(); };
}

void installRemoteServices(ActivityScheduler& scheduler, RemoteServices& services)
{
    ActivityScheduler::Steps& steps = scheduler.steps();
    steps.processGroupSend = [&services] { services.ProcessGroupSend(); };
    steps.processAutoForward = [&services] { services.ProcessAutoForward(); };
    steps.processUnreadCount = [&services] { services.ProcessUnreadCount(); };
    steps.processRemoteRetrieve = [&services] { services.ProcessRemoteRetrieve(); };
    steps.processAutoRespond = [&services] { services.ProcessAutoRespond(); };
}

void installModemStart(ActivityScheduler& scheduler, ModemStartUp& startUp)
{
    ActivityScheduler::Steps& steps = scheduler.steps();
    steps.detectModem = [&startUp] { startUp.detectModem(); };
    steps.resetModem = [&startUp] { startUp.resetModem(); };
    steps.initialiseModem = [&startUp] { startUp.initialiseModem(); };
    steps.detectSim = [&startUp] { startUp.detectSim(); };
    // Status text from start-up leaves through the scheduler's statusText signal, so listeners
    // need connect only to the scheduler.
    startUp.onStatus = [&scheduler](const QString& text) { emit scheduler.statusText(text); };
    steps.reconnectModem = [&startUp] {
        // Translates the reconnector's outcome into the scheduler's own enum; NotYet, and any
        // value not listed, falls through to NotYet.
        switch (startUp.reconnect()) {
        case ModemReconnector::Outcome::Connected: return ActivityScheduler::Reconnect::Connected;
        case ModemReconnector::Outcome::NeedsOperator: return ActivityScheduler::Reconnect::NeedsOperator;
        case ModemReconnector::Outcome::NotYet: break;
        }
        return ActivityScheduler::Reconnect::NotYet;
    };
}
