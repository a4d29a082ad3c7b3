/*
 * Holds the fixed button tables of the six toolbars and looks them up by ToolbarId, together with
 * each toolbar's object name and screen-reader title. Key sequences used on several bars are
 * defined once and shared by the tables. toolbarTooltip joins a button's tooltip with its shortcut
 * in the platform's own notation, and allToolbars gives the order in which the strip lays the bars
 * out.
 */
#include "mainwindow/ToolbarKeys.h"

namespace {

// The shortcuts of mail programs: Ctrl+N a new message, Ctrl+R reply,
// Ctrl+F forward, Ctrl+S save (export), Ctrl+E send again; in the address
// and SIM lists Insert adds, F2 edits and F5 reads again. Delete is the
// lists' own key.
const QKeySequence kNew(Qt::CTRL | Qt::Key_N);
// Ctrl+S exports on the Inbox, Sent Items, Address Book and Group bars.
const QKeySequence kExport(Qt::CTRL | Qt::Key_S);
// Insert adds on the Address Book, Group and SIM bars, and F2 below edits on the same three.
const QKeySequence kAdd(Qt::Key_Insert);
const QKeySequence kEdit(Qt::Key_F2);
// Each Delete entry sets listKey, so the key appears in the tooltip while the list shown handles
// the press.
const QKeySequence kDelete(Qt::Key_Delete);

// The minimise key is "minimize" on the three message toolbars and
// "Minimise" on the other three; both spellings are kept as they are.
const std::vector<ToolbarButton> kInbox = {
    {"sendsms", "New", "Send a new message", "mailnew", kNew},
    {"delete", "Delete", "Delete the selected messages", "trash", kDelete, true},
    {"reply", "Reply", "Reply to the sender", "mailold", QKeySequence(Qt::CTRL | Qt::Key_R)},
    {"forward", "Forward", "Forward the selected message", "mailsend", QKeySequence(Qt::CTRL | Qt::Key_F)},
    {"sender", "Add Sender", "Add the sender to the Address Book", "address"},
    {"exportfile", "Export", "Export the selected messages to a text file", "save", kExport},
    {"minimize", "Minimise", "Minimise to the system tray", "minimise"},
};
// The Outbox bar has no Reply, Forward or Export, and its address button is keyed addressee rather
// than sender.
const std::vector<ToolbarButton> kOutbox = {
    {"sendsms", "New", "Send a new message", "mailnew", kNew},
    {"delete", "Delete", "Delete the selected messages", "trash", kDelete, true},
    {"addressee", "Add Addressee", "Add the addressee to the Address Book", "address"},
    {"minimize", "Minimise", "Minimise to the system tray", "minimise"},
};
// Resend, on Ctrl+E, is the only key this bar does not share with the Inbox or Outbox bar.
const std::vector<ToolbarButton> kSentItems = {
    {"sendsms", "New", "Send a new message", "mailnew", kNew},
    {"delete", "Delete", "Delete the selected messages", "trash", kDelete, true},
    {"resend", "Resend", "Queue the selected messages again", "mailwait", QKeySequence(Qt::CTRL | Qt::Key_E)},
    {"addressee", "Add Addressee", "Add the addressee to the Address Book", "address"},
    {"exportfile", "Export", "Export the selected messages to a text file", "save", kExport},
    {"minimize", "Minimise", "Minimise to the system tray", "minimise"},
};
// The address-list bars key their first button NewMessage rather than sendsms. Keys are compared
// exactly and case-sensitively, so code that matches both kinds of bar must use both names, as
// with Minimise and minimize.
const std::vector<ToolbarButton> kAddress = {
    {"NewMessage", "New Message", "Send a new message", "mailnew", kNew},
    {"AddressNew", "New", "Add a new address", "address", kAdd},
    {"AddressDelete", "Delete", "Delete the selected addresses", "trash", kDelete, true},
    {"AddressEdit", "Edit", "Edit the selected address", "edit", kEdit},
    {"AddressFileImport", "Import", "Import addresses from a file", "open", QKeySequence(Qt::CTRL | Qt::Key_O)},
    {"AddressFileExport", "Export", "Export addresses to a text file", "save", kExport},
    {"AddressSIMExport", "To SIM", "Copy the selected addresses to the SIM card", "simclose"},
    {"Minimise", "Minimise", "Minimise to the system tray", "minimise"},
};
const std::vector<ToolbarButton> kGroup = {
    {"NewMessage", "New Message", "Send a new message", "mailnew", kNew},
    {"GroupAdd", "Add Members", "Add addresses to this group", "group", kAdd},
    {"GroupDelete", "Remove", "Remove the selected members from this group", "trash", kDelete, true},
    {"GroupEdit", "Edit", "Edit the selected member", "edit", kEdit},
    {"GroupFileExport", "Export", "Export this group to a text file", "save", kExport},
    {"GroupSIMExport", "To SIM", "Copy the selected members to the SIM card", "simclose"},
    {"Minimise", "Minimise", "Minimise to the system tray", "minimise"},
};
// SIMClear and SIMImport have no shortcut; the keyboard reaches them with Tab.
const std::vector<ToolbarButton> kSim = {
    {"NewMessage", "New Message", "Send a new message", "mailnew", kNew},
    {"SIMAdd", "New", "Add an entry to the SIM card", "simclose", kAdd},
    {"SIMDelete", "Delete", "Delete the selected SIM entries", "trash", kDelete, true},
    {"SIMEdit", "Edit", "Edit the selected SIM entry", "edit", kEdit},
    {"SIMRefresh", "Refresh", "Read the SIM phonebook again", "refresh", QKeySequence(Qt::Key_F5)},
    {"SIMClear", "Clear", "Delete every entry of the SIM card", "clear"},
    {"SIMImport", "To Address Book", "Copy the selected SIM entries to the Address Book", "address"},
    {"Minimise", "Minimise", "Minimise to the system tray", "minimise"},
};

} // namespace

// For example, the Reply button gives "Reply to the sender (Ctrl+R)" where the platform writes
// Ctrl that way. A button with no shortcut, such as Add Sender, keeps the default empty
// QKeySequence and gets its tooltip unchanged.
QString toolbarTooltip(const ToolbarButton& button)
{
    if (button.shortcut.isEmpty())
        return button.tooltip;
    return button.tooltip + QStringLiteral(" (") + button.shortcut.toString(QKeySequence::NativeText) +
           QLatin1Char(')');
}

// Returns a reference to a namespace-level table, so it stays valid for the whole run. A value
// outside the six enumerators falls through to the Inbox table.
const std::vector<ToolbarButton>& toolbarButtons(ToolbarId toolbar)
{
    switch (toolbar) {
    case ToolbarId::Inbox: return kInbox;
    case ToolbarId::Outbox: return kOutbox;
    case ToolbarId::SentItems: return kSentItems;
    case ToolbarId::Address: return kAddress;
    case ToolbarId::Group: return kGroup;
    case ToolbarId::SIM: return kSim;
    }
    return kInbox;
}

// A value outside the six enumerators gets an empty name. Note the lower-case i of tolSentitems.
QString toolbarName(ToolbarId toolbar)
{
    switch (toolbar) {
    case ToolbarId::Inbox: return QStringLiteral("tolInbox");
    case ToolbarId::Outbox: return QStringLiteral("tolOutbox");
    case ToolbarId::SentItems: return QStringLiteral("tolSentitems");
    case ToolbarId::Address: return QStringLiteral("tolAddress");
    case ToolbarId::Group: return QStringLiteral("tolGroup");
    case ToolbarId::SIM: return QStringLiteral("tolSIM");
    }
    return {};
}

QString toolbarTitle(ToolbarId toolbar)
{
    switch (toolbar) {
    case ToolbarId::Inbox: return QStringLiteral("Inbox toolbar");
    case ToolbarId::Outbox: return QStringLiteral("Outbox toolbar");
    case ToolbarId::SentItems: return QStringLiteral("Sent Items toolbar");
    case ToolbarId::Address: return QStringLiteral("Address Book toolbar");
    case ToolbarId::Group: return QStringLiteral("Group toolbar");
    case ToolbarId::SIM: return QStringLiteral("SIM Card toolbar");
    }
    return {};
}

// Built on the first call and returned by reference after that. Address and Group come before the
// message bars, and SIM comes last.
const std::vector<ToolbarId>& allToolbars()
{
    static const std::vector<ToolbarId> all = {ToolbarId::Address, ToolbarId::Group,     ToolbarId::Inbox,
                                               ToolbarId::Outbox,  ToolbarId::SentItems, ToolbarId::SIM};
    return all;
}
