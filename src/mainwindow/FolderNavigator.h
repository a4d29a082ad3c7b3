#pragma once
// The folder tree's navigation: it fills the tree, shows the view of the
// node chosen in the list pane, keeps the node's key and name, marks the
// Inbox node bold while messages are unread, and opens the tree's pop-up
// menu, whose entries the parts that own the nodes add.
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "folders/FolderNodes.h"
#include "mainwindow/FolderViews.h"

class Database;
class FolderTree;
class ListPane;
class QMenu;
class QTreeWidgetItem;
class UserPrompt;
struct EngineState;

class FolderNavigator : public QObject {
    Q_OBJECT
public:
    FolderNavigator(FolderTree& tree, ListPane& lists, Database& db, EngineState& state, UserPrompt& prompt,
                    QObject* parent = nullptr);

    FolderTree* folderTree() const { return &tree_; }
    ListPane& lists() const { return lists_; }

    // Builds the folder tree and fills the Inbox list (the load's step 9).
    void populate();
    // Rebuilds the tree, selects the node (kind, key) -- the Inbox when it is
    // gone -- and shows its view.
    void populateFolderTree(NodeKind kind = NodeKind::Inbox, const QString& key = QStringLiteral("Inbox"));
    // Shows the view of the current node; the root shows nothing.
    void nodeClick();
    // The shortcut buttons: select a fixed node, show it, focus the tree.
    void jumpToNode(NodeKind kind);
    // Starts the in-place rename of a group or user folder (the rename menus).
    bool startRename(QTreeWidgetItem* item);

    // The key of the node shown, and the name of the node selected last.
    QString nodeKey() const { return sNodeKey_; }
    void setNodeKey(const QString& key) { sNodeKey_ = key; }
    QString selectedNode() const { return sSelectedNode_; }
    void setSelectedNode(const QString& s) { sSelectedNode_ = s; }

    // Recomputes the unread count from the database and sets the Inbox node's
    // weight from it.
    void refreshUnreadCount();
    // The Inbox node bold while the unread count is 1 or more; its font is
    // written only when the weight changes.
    void applyInboxWeight();

    // The folder tree's pop-up menu: every hook adds its entries for the
    // node right-clicked (or none); an empty menu is not shown.
    using NodeMenuHook = std::function<void(QMenu& menu, QTreeWidgetItem* node)>;
    void addNodeMenuHook(NodeMenuHook hook) { nodeMenuHooks_.push_back(std::move(hook)); }
    void fillNodeMenu(QMenu& menu, QTreeWidgetItem* node) const;

private:
    void showFolderView(QTreeWidgetItem* node);
    void showAddressView(QTreeWidgetItem* node);
    // The Inbox or a Sent Items folder: the list filled from its key.
    void showMessageFolder(QTreeWidgetItem* node, ViewKind kind);
    void openNodeMenu(const QPoint& at);

    FolderTree& tree_;
    ListPane& lists_;
    Database& db_;
    EngineState& st_;
    UserPrompt& prompt_;
    std::vector<NodeMenuHook> nodeMenuHooks_;
    QString sNodeKey_;
    QString sSelectedNode_;
};
