/*
 * Drives the folder tree: it rebuilds the tree from the database's folder nodes, selects a node
 * and calls nodeClick, which reads the tree's current item and fills the matching list view by the
 * node's kind. The show functions record the key of the node shown and set shared engine state
 * such as the current folder and the SIM read request. The pop-up menu selects and shows the
 * right-clicked node first, then lets each registered hook add entries. The unread count from the
 * database sets the Inbox node's weight.
 */
#include "mainwindow/FolderNavigator.h"

#include "base/Database.h"
#include "base/EngineState.h"
#include "base/UserPrompt.h"
#include "mainwindow/FolderTree.h"
#include "mainwindow/ListPane.h"

#include <QCoreApplication>
#include <QMenu>

FolderNavigator::FolderNavigator(FolderTree& tree, ListPane& lists, Database& db, EngineState& state,
                                 UserPrompt& prompt, QObject* parent)
    : QObject(parent), tree_(tree), lists_(lists), db_(db), st_(state), prompt_(prompt)
{
    setObjectName(QStringLiteral("folderNavigator"));
    // The signal's arguments are ignored: nodeClick always works on the tree's current item.
    connect(&tree_, &FolderTree::nodeActivated, this, [this] { nodeClick(); });
    connect(&lists_, &ListPane::unreadCountStale, this, &FolderNavigator::refreshUnreadCount);
    // With this policy, the tree reports right-clicks as customContextMenuRequested carrying a
    // position in viewport coordinates, which openNodeMenu maps to screen coordinates.
    tree_.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&tree_, &QWidget::customContextMenuRequested, this, &FolderNavigator::openNodeMenu);
}

void FolderNavigator::openNodeMenu(const QPoint& at)
{
    QTreeWidgetItem* node = tree_.itemAt(at);
    // A right-click away from any node opens no menu.
    if (!node)
        return;
    // The menu acts on the node clicked: it becomes the current node and
    // its view is shown first.
    if (node != tree_.currentItem()) {
        tree_.selectQuietly(node);
        nodeClick();
    }
    QMenu menu(tree_.window());
    fillNodeMenu(menu, node);
    if (!menu.isEmpty())
        menu.exec(tree_.viewport()->mapToGlobal(at));
}

void FolderNavigator::fillNodeMenu(QMenu& menu, QTreeWidgetItem* node) const
{
    // Hooks run in the order they were added, so earlier hooks' entries come first.
    for (const NodeMenuHook& hook : nodeMenuHooks_)
        hook(menu, node);
}

// ------------------------------------------------------------ the tree

void FolderNavigator::populate()
{
    // "--select-node=KEY" starts on another fixed node (SIMCard, AddressBook,
    // Outbox, SentItems), for screenshots and demonstrations.
    static bool first = true;
    // The static flag means the option is read on the first populate only; later calls always
    // start on the Inbox.
    if (first) {
        first = false;
        const QString prefix = QStringLiteral("--select-node=");
        for (const QString& a : QCoreApplication::arguments()) {
            if (!a.startsWith(prefix))
                continue;
            const QString key = a.mid(prefix.size());
            // On this path the folder nodes are read from the database here and again in
            // populateFolderTree.
            for (const FolderNode& n : buildFolderNodes(db_).nodes) {
                // For example, --select-node=Outbox selects the fixed Outbox node; a key that
                // matches no fixed node, or only the root, leaves the search to the next argument
                // and finally to the Inbox.
                if (isFixedKind(n.kind) && n.kind != NodeKind::Root && n.key == key) {
                    populateFolderTree(n.kind, n.key);
                    return;
                }
            }
        }
    }
    populateFolderTree(NodeKind::Inbox, QStringLiteral("Inbox"));
}

void FolderNavigator::populateFolderTree(NodeKind kind, const QString& key)
{
    const FolderNodeList list = buildFolderNodes(db_);
    tree_.rebuild(list.nodes);
    // The tree is rebuilt from whatever list came back, even on failure, and then the error is
    // shown.
    if (!list.ok)
        prompt_.error(list.error);
    QTreeWidgetItem* target = tree_.findNode(kind, key);
    if (!target)
        target = tree_.fixedNode(NodeKind::Inbox);
    tree_.selectQuietly(target);
    nodeClick();
    // The rebuilt Inbox node's weight is set again from a fresh count.
    refreshUnreadCount();
}

void FolderNavigator::jumpToNode(NodeKind kind)
{
    QTreeWidgetItem* node = tree_.fixedNode(kind);
    if (!node)
        return;
    tree_.selectQuietly(node);
    nodeClick();
    tree_.setFocus();
}

void FolderNavigator::nodeClick()
{
    QTreeWidgetItem* node = tree_.currentItem();
    if (!node)
        return;
    switch (FolderTree::kindOf(node)) {
    // The root shows no view: the list pane keeps what it showed and the node key stays as it was.
    case NodeKind::Root: return;
    case NodeKind::SimCard:
    case NodeKind::AddressBook:
    case NodeKind::Inbox:
    case NodeKind::Outbox:
    case NodeKind::SentItems: showFolderView(node); break;
    case NodeKind::Group: showAddressView(node); break;
    case NodeKind::InboxFolder: showMessageFolder(node, ViewKind::Inbox); break;
    case NodeKind::SentFolder: showMessageFolder(node, ViewKind::SentItems); break;
    }
}

bool FolderNavigator::startRename(QTreeWidgetItem* item)
{
    // Null items and fixed nodes cannot be renamed; for the others, the item's current text is
    // stored as the selected node's name before editing starts.
    if (!item || isFixedKind(FolderTree::kindOf(item)))
        return false;
    sSelectedNode_ = item->text(0);
    return tree_.startRename(item);
}

// ------------------------------------------------------------------ views

void FolderNavigator::showFolderView(QTreeWidgetItem* node)
{
    const NodeKind kind = FolderTree::kindOf(node);
    const QString key = FolderTree::keyOf(node);
    lists_.clearPreview();
    switch (kind) {
    case NodeKind::SimCard: {
        lists_.showView(ViewKind::SimCard);
        lists_.clearAddressList();
        lists_.clearMessages();
        const QAbstractItemModel* sim = lists_.simList()->model();
        // A list with no model counts as empty, which leads to a SIM read request.
        const int entries = sim ? sim->rowCount() : 0;
        lists_.refreshHeading();
        // A SIM list that already has entries is shown as is, and the function returns before the
        // node key is set.
        if (entries > 0)
            return;
        // The read request flag stays set even when no modem connection is recorded; the warning
        // only tells the user.
        st_.bSIMReadRequest = true;
        if (!st_.bModemConnected)
            prompt_.warning(QStringLiteral("Unable to detect connection to modem.\n"
                                           "Please select Reset Modem from the\n"
                                           "System menu and try again."));
        break;
    }
    case NodeKind::AddressBook:
        lists_.clearMessages();
        lists_.populateAddress(QString());
        lists_.showView(ViewKind::AddressBook);
        lists_.refreshHeading();
        st_.bSIMReadRequest = false;
        break;
    // Inbox and Sent Items return early because showMessageFolder has already set the node key.
    case NodeKind::Inbox:
        showMessageFolder(node, ViewKind::Inbox);
        st_.bSIMReadRequest = false;
        return;
    case NodeKind::Outbox:
        // Outbox sets the current folder to its key, as the message folders do; the SIM and
        // address book views leave it unchanged.
        st_.sCurrentFolder = key;
        lists_.clearAddressList();
        lists_.showView(ViewKind::Outbox);
        lists_.populateOutbox();
        st_.bSIMReadRequest = false;
        break;
    case NodeKind::SentItems:
        showMessageFolder(node, ViewKind::SentItems);
        st_.bSIMReadRequest = false;
        return;
    // nodeClick routes only these five fixed kinds here.
    default: return;
    }
    sNodeKey_ = key;
}

void FolderNavigator::showAddressView(QTreeWidgetItem* node)
{
    const QString key = FolderTree::keyOf(node);
    // For a group, the selected node's name is its key, whereas startRename stores the item's
    // text.
    sSelectedNode_ = key;
    lists_.clearMessages();
    lists_.populateAddress(key);
    lists_.showView(ViewKind::Group);
    lists_.refreshHeading();
    sNodeKey_ = key;
}

void FolderNavigator::showMessageFolder(QTreeWidgetItem* node, ViewKind kind)
{
    const QString key = FolderTree::keyOf(node);
    st_.sCurrentFolder = key;
    lists_.clearAddressList();
    lists_.showView(kind);
    // Any kind other than Inbox fills the Sent Items list for this key.
    if (kind == ViewKind::Inbox)
        lists_.populateInbox(key);
    else
        lists_.populateSentItems(key);
    sNodeKey_ = key;
}

// ---------------------------------------------------------- unread count

void FolderNavigator::refreshUnreadCount()
{
    const int n = unreadInboxCount(db_);
    // A negative result leaves the previous count in place; the Inbox weight is still applied from
    // it.
    if (n >= 0)
        st_.iNewSMS = n;
    applyInboxWeight();
}

void FolderNavigator::applyInboxWeight()
{
    if (QTreeWidgetItem* inbox = tree_.fixedNode(NodeKind::Inbox)) {
        const bool bold = st_.iNewSMS >= 1;
        if (inbox->font(0).bold() != bold) {
            QFont f = inbox->font(0);
            f.setBold(bold);
            inbox->setFont(0, f);
        }
    }
}
