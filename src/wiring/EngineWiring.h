#pragma once
// Hooks the engine's workers into the activity cycle's steps. The cycle
// knows only its steps; the workers do not know the cycle.
class ActivityScheduler;
class HandIn;
class ModemLink;
class ModemStartUp;
class OutboxSender;
class Reception;
class RemoteServices;

// Every "+CMT: " the link recognises is decoded and stored at once, also in
// the middle of another exchange; Reception learns what the modem
// acknowledged (each "AT+CNMA" sent, its outcome, and the loss of the port
// that held the indications), so that what the modem has surely
// acknowledged is no longer taken for a redelivery when it comes again.
void connectReception(ModemLink& link, Reception& reception);
// The sending step: at most one due message per cycle, over the cycle's
// channel.
void installOutboxSender(ActivityScheduler& scheduler, OutboxSender& sender);
// The hand-in step: rows of other programs into the Outbox.
void installHandIn(ActivityScheduler& scheduler, HandIn& handIn);
// The received-message step: the five remote-service passes.
void installRemoteServices(ActivityScheduler& scheduler, RemoteServices& services);
// The modem's start-up steps (detection, reset, initialisation, SIM set-up,
// the status bar text of the last) and the quiet reconnection of a modem
// whose port went away without the operator asking. startUp must outlive
// the scheduler's use of the steps.
void installModemStart(ActivityScheduler& scheduler, ModemStartUp& startUp);
