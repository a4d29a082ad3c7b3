/*
 * Connects the main window's address list and group nodes to the address book operations in
 * AddressBook and AddressGroups. installAddressBook creates one AddressBookUi per window, sets the
 * population and node-menu hooks, and binds the menu commands. After each database change the
 * model is patched in place (rows removed, appended or updated) instead of being refilled. Saves
 * from the address form flow back through refreshAfterSave, which updates either the address list
 * or the names shown in the message list. connectPickers gives the send form its address and group
 * pickers, which copy their choices back only when the picker succeeds.
 */
#include "addressbook/ui/AddressBookWiring.h"

#include "addressbook/AddressGroups.h"
#include "addressbook/ui/AddressListModel.h"
#include "addressbook/ui/CheckListDialog.h"
#include "addressbook/ui/GroupAddDialog.h"
#include "addressbook/ui/RecipientPickers.h"
#include "base/Database.h"
#include "base/UserPrompt.h"
#include "compose/ui/ComposeWiring.h"
#include "controls/FormHelpers.h"
#include "controls/WindowServices.h"
#include "mainwindow/AppCommands.h"
#include "mainwindow/FolderTree.h"
#include "mainwindow/CommandTable.h"
#include "mainwindow/FolderNavigator.h"
#include "mainwindow/ListPane.h"
#include "mainwindow/MessageListModel.h"
#include "base/EngineState.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeView>
#include <algorithm>

namespace {

// Reverses the list, so deletions run from the last selected item to the first.
QStringList reversed(const QStringList& list)
{
    QStringList out;
    out.reserve(list.size());
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        out << *it;
    return out;
}

} // namespace

// Parented to the main window, so it lives and dies with it. The object name is what addressBookOf
// searches for.
AddressBookUi::AddressBookUi(FolderNavigator& navigator, AppCommands& app)
    : QObject(navigator.lists().window()), navigator_(navigator), lists_(navigator.lists()),
      main_(*lists_.window()), app_(app), model_(new AddressListModel(this))
{
    setObjectName(QStringLiteral("addressBook"));
    QTreeView* list = lists_.addressList();
    // The list's earlier model is deleted only if the list owns it; a model owned elsewhere is
    // left alone.
    QAbstractItemModel* placeholder = list->model();
    list->setModel(model_);
    if (placeholder && placeholder->parent() == list)
        placeholder->deleteLater();
    list->setAccessibleName(QStringLiteral("Address list"));
    list->header()->setSectionsClickable(true);
    list->header()->setSortIndicatorShown(false);
    // A heading click sorts by that column, always the same way round.
    connect(list->header(), &QHeaderView::sectionClicked, this, [this](int column) { model_->sort(column); });
    connect(list, &QAbstractItemView::doubleClicked, this, [this] { EditAddress(); });
    list->installEventFilter(this);
}

bool AddressBookUi::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the list also sends events while the window that
    // owns it is being destroyed, when the window may no longer be asked.
    if (event->type() == QEvent::KeyPress && watched == lists_.addressList()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            if (groupShown())
                DeleteGroupMembers();
            else if (addressListShown())
                DeleteAddresses();
            // The Delete key is consumed even when neither the book nor a group is shown.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool AddressBookUi::addressListShown() const
{
    // Group views count as address lists too, so a check for groupShown must come before this one.
    return lists_.hasView() &&
           (lists_.currentView() == ViewKind::AddressBook || lists_.currentView() == ViewKind::Group);
}

bool AddressBookUi::groupShown() const { return lists_.hasView() && lists_.currentView() == ViewKind::Group; }

// ----------------------------------------------------------- the list

void AddressBookUi::PopulateAddress(const QString& group)
{
    QTreeView* list = lists_.addressList();
    // Repainting is off while the model is reset. Even a failed fill resets the model with
    // whatever rows came back, before the error is shown.
    list->setUpdatesEnabled(false);
    const AddressList fill = AddressBook(app_.db()).listAddresses(group);
    model_->reset(fill.rows);
    list->setUpdatesEnabled(true);
    if (!fill.ok)
        app_.prompt().show(UserPrompt::Icon::Critical, QStringLiteral("Unable to open Address Book"), fill.error,
                           UserPrompt::Buttons::Ok);
    lists_.refreshHeading();
}

QStringList AddressBookUi::selectedNumbers() const
{
    // Order follows the view, not the order in which rows were selected.
    return model_->numbersInViewOrder(lists_.addressList()->selectionModel()->selectedRows());
}

QString AddressBookUi::selectedNumber() const
{
    const QItemSelectionModel* sel = lists_.addressList()->selectionModel();
    const QModelIndex current = sel->currentIndex();
    // The current row wins if it is selected; otherwise the first selected row in view order is
    // used. With no selection the result is a null QString, which EditAddress checks for.
    if (current.isValid() && sel->isRowSelected(current.row(), {}))
        return model_->rowAt(current.row()).number;
    const QStringList numbers = selectedNumbers();
    return numbers.isEmpty() ? QString() : numbers.first();
}

// Sorted by model row, so the result follows the model's order whatever the selection order was.
QList<AddressListRow> AddressBookUi::selectedAddresses() const
{
    QList<AddressListRow> out;
    const QModelIndexList rows = lists_.addressList()->selectionModel()->selectedRows();
    std::vector<int> order;
    for (const QModelIndex& i : rows)
        order.push_back(i.row());
    std::sort(order.begin(), order.end());
    for (int r : order)
        out << model_->rowAt(r);
    return out;
}

void AddressBookUi::DeleteAddresses()
{
    const QStringList numbers = selectedNumbers();
    UserPrompt& prompt = app_.prompt();
    if (numbers.isEmpty()) {
        prompt.warning(QStringLiteral("Please select items to delete"));
        return;
    }
    if (!prompt.confirmDestructive(QStringLiteral("The selected items will be deleted from the Address Book.\n"
                                                  "You will not be able to recover the deleted items.\n"
                                                  "Confirm delete selected items?"),
                                   QStringLiteral("Delete Selected Items...")))
        return;
    WaitCursor wait;
    // From the last item to the first; an entry that cannot be deleted
    // stays, and the others go on.
    const QStringList removed = AddressBook(app_.db()).deleteAddresses(reversed(numbers));
    // Only the numbers actually deleted leave the list; the others stay visible.
    model_->removeNumbers(removed);
    lists_.refreshHeading();
}

void AddressBookUi::EditAddress()
{
    const QString number = selectedNumber();
    // Does nothing on an empty list or when no row is selected.
    if (model_->rowCount() == 0 || number.isNull())
        return;
    openForm(AddressDialog::Mode::Edit, number);
}

void AddressBookUi::NewAddress() { openForm(AddressDialog::Mode::Add, QString()); }

void AddressBookUi::AddSenderToAddressBook()
{
    QTreeView* list = lists_.messageList();
    const QItemSelectionModel* sel = list->selectionModel();
    // Works on the message list, and picks the row by the same rule as selectedNumber.
    if (!sel || !sel->hasSelection())
        return;
    int row = -1;
    const QModelIndex current = sel->currentIndex();
    if (current.isValid() && sel->isRowSelected(current.row(), {})) {
        row = current.row();
    } else {
        const QModelIndexList rows = sel->selectedRows();
        if (rows.isEmpty())
            return;
        row = rows.first().row();
    }
    // Guards against a selection that points past the model's rows.
    if (row < 0 || row >= lists_.messageModel()->rowCount())
        return;
    openFormForNumber(lists_.messageModel()->rowAt(row).number);
}

AddressDialog* AddressBookUi::openFormForNumber(QString number)
{
    QString error;
    // A count of 0 opens an Add form with the number filled in, 1 opens the existing entry for
    // editing, and any other result shows the lookup error and returns nullptr.
    switch (AddressBook(app_.db()).numberExists(number, &error)) {
    case 0: return openForm(AddressDialog::Mode::Add, number);
    case 1: return openForm(AddressDialog::Mode::Edit, number);
    default: app_.prompt().error(error); return nullptr;
    }
}

AddressDialog* AddressBookUi::openForm(AddressDialog::Mode mode, const QString& number)
{
    // After an edit the main window is activated again when the form closes.
    auto* form = openSingleDialog<AddressDialog>(&main_, mode, app_.db(), app_.prompt(), app_.windows(), number);
    connect(form, &AddressDialog::saved, this, &AddressBookUi::refreshAfterSave);
    if (mode == AddressDialog::Mode::Edit)
        connect(form, &QDialog::finished, &main_, [m = &main_] { m->activateWindow(); });
    return form;
}

void AddressBookUi::refreshAfterSave(const SavedAddress& s)
{
    if (addressListShown()) {
        // The list shows the entry only where it belongs: the whole book, or
        // a group it is a member of.
        const bool belongs = !groupShown() || s.groups.contains(navigator_.nodeKey(), Qt::CaseInsensitive);
        const AddressListRow row{s.name, s.number};
        // An edited entry is found by its old number, which the list row still carries.
        const QString key = s.added ? s.number : s.oldNumber;
        if (!belongs)
            model_->removeNumber(key);
        else if (s.added || !model_->updateRow(key, row))
            model_->append(row);
        lists_.refreshHeading();
    } else if (lists_.hasView()) {
        MessageListModel* messages = lists_.messageModel();
        // A changed number in the outbox reloads the whole outbox. In other message views the new
        // number gets the name and the old number's name is blanked to a single space.
        const bool renumbered = !s.added && s.oldNumber != s.number;
        if (renumbered && lists_.currentView() == ViewKind::Outbox) {
            // The waiting messages now go to the new number.
            lists_.populateOutbox();
        } else {
            messages->setNameForNumber(s.number, s.name);
            if (renumbered)
                messages->setNameForNumber(s.oldNumber, QStringLiteral(" "));
        }
    }
    // Emitted on every save, whichever view was updated.
    emit addressSaved(s);
}

// ----------------------------------------------------------- groups

void AddressBookUi::AddGroupMembers()
{
    if (!groupShown())
        return;
    const QString group = navigator_.nodeKey();
    const AddressList candidates = AddressGroups(app_.db()).memberCandidates(group);
    if (!candidates.ok) {
        app_.prompt().error(candidates.error);
        return;
    }
    CheckListDialog picker({QStringLiteral("frmGroupMemberAdd"), QStringLiteral("Address List"),
                            {QStringLiteral("Name"), QStringLiteral("Number")}, QStringLiteral("Addresses"),
                            QStringLiteral("Add Selected"), QStringLiteral("cmdAdd")},
                           &main_);
    QHash<QString, QString> names;
    for (const AddressListRow& r : candidates.rows) {
        picker.addRow({r.name, r.number}, r.number);
        names.insert(r.number, r.name);
    }
    // Returning false keeps the picker open. names and picker are captured by reference, which
    // holds because runModal does not return until the picker closes.
    picker.onAccept = [this, group, &names, &picker](const QStringList& ticked) {
        // A highlighted row is not a ticked one: nothing is added, and the
        // picker stays open saying so.
        if (ticked.isEmpty() && picker.rowCount() > 0) {
            app_.prompt().warning(QStringLiteral("Please tick the items to add"));
            return false;
        }
        const AddressGroups::MemberResult r = AddressGroups(app_.db()).addMembers(group, ticked);
        // Numbers added before a failure are still shown, so the list matches the database even on
        // a partial failure.
        for (const QString& number : r.done)
            model_->append({names.value(number), number});
        lists_.refreshHeading();
        if (r.failed) {
            app_.prompt().databaseError(QStringLiteral("Process incomplete. Please check and try again"));
            return false;
        }
        return true;
    };
    app_.windows().runModal(picker);
}

void AddressBookUi::DeleteGroupMembers()
{
    if (!groupShown())
        return;
    UserPrompt& prompt = app_.prompt();
    const QStringList numbers = selectedNumbers();
    if (numbers.isEmpty()) {
        prompt.warning(QStringLiteral("Please select items to delete"));
        return;
    }
    const UserPrompt::Answer a = prompt.show(UserPrompt::Icon::Question, QStringLiteral("Delete from Group..."),
                                             QStringLiteral("Delete selected item from Address Book as well?"),
                                             UserPrompt::Buttons::YesNoCancelDefaultNo);
    // Cancel, or closing the box, does nothing. Yes also deletes the entries from the address
    // book; No only removes the memberships.
    if (a != UserPrompt::Answer::Yes && a != UserPrompt::Answer::No)
        return;
    AddressGroups::MemberResult r;
    {
        WaitCursor wait;
        r = AddressGroups(app_.db()).removeMembers(navigator_.nodeKey(), reversed(numbers), a == UserPrompt::Answer::Yes);
        model_->removeNumbers(r.done);
        lists_.refreshHeading();
    }
    if (r.failed)
        prompt.databaseError(QStringLiteral("Process not complete"));
}

void AddressBookUi::newGroup()
{
    GroupAddDialog dialog(app_.db(), app_.prompt(), &main_);
    // Only a dialog that was accepted and reports a created group changes the tree.
    if (app_.windows().runModal(dialog) != QDialog::Accepted || dialog.createdGroup().isEmpty())
        return;
    navigator_.populateFolderTree(NodeKind::Group, dialog.createdGroup());
}

void AddressBookUi::renameGroup(QTreeWidgetItem* node)
{
    if (node && FolderTree::kindOf(node) == NodeKind::Group)
        navigator_.startRename(node);
}

void AddressBookUi::deleteGroup(QTreeWidgetItem* node)
{
    if (!node || FolderTree::kindOf(node) != NodeKind::Group)
        return;
    UserPrompt& prompt = app_.prompt();
    if (!prompt.confirmDestructive(QStringLiteral("Confirm delete selected group?"), QStringLiteral("Delete")))
        return;
    const QString name = FolderTree::keyOf(node);
    QString error;
    bool ok;
    {
        WaitCursor wait;
        ok = AddressGroups(app_.db(), &app_.state().settings()).deleteGroup(name, &error);
    }
    if (!ok) {
        prompt.error(error);
        return;
    }
    FolderTree* tree = navigator_.folderTree();
    QTreeWidgetItem* parent = node->parent();
    const bool wasCurrent = tree->currentItem() == node;
    if (wasCurrent && parent) {
        // The next group, else the one before, else the Address Book.
        const int at = parent->indexOfChild(node);
        // Deleting C from groups A, B, C selects B; deleting B selects C; deleting a group with no
        // siblings selects the parent node.
        QTreeWidgetItem* next = parent->childCount() == 1 ? parent
                                : at + 1 < parent->childCount() ? parent->child(at + 1)
                                                                : parent->child(at - 1);
        tree->selectQuietly(next);
    }
    // The node is deleted after the new selection is made, so the tree's current item never points
    // at it.
    delete node;
    // The view is reloaded only if the deleted group was the one shown.
    if (wasCurrent)
        navigator_.nodeClick();
}

void AddressBookUi::fillNodeMenu(QMenu& menu, QTreeWidgetItem* node)
{
    switch (FolderTree::kindOf(node)) {
    case NodeKind::AddressBook: {
        QAction* a = menu.addAction(QStringLiteral("&New Group"));
        a->setObjectName(QStringLiteral("mnuGroupRootNew"));
        connect(a, &QAction::triggered, this, [this] { newGroup(); });
        break;
    }
    case NodeKind::Group: {
        // The node is looked up again when a command runs: the tree may have
        // been rebuilt while the menu was open.
        const QString key = FolderTree::keyOf(node);
        // find can return null if the group is gone; renameGroup and deleteGroup return on null.
        auto find = [this, key] { return navigator_.folderTree()->findNode(NodeKind::Group, key); };
        QAction* rename = menu.addAction(QStringLiteral("&Rename Group"));
        rename->setObjectName(QStringLiteral("mnuGroupRename"));
        connect(rename, &QAction::triggered, this, [this, find] { renameGroup(find()); });
        QAction* del = menu.addAction(QStringLiteral("&Delete Group"));
        del->setObjectName(QStringLiteral("mnuGroupDelete"));
        connect(del, &QAction::triggered, this, [this, find] { deleteGroup(find()); });
        break;
    }
    default: break;
    }
}

// ----------------------------------------------------------- wiring

AddressBookUi* installAddressBook(FolderNavigator& navigator, CommandTable& commands, AppCommands& app)
{
    QWidget& window = *navigator.lists().window();
    // A second install on the same window returns the existing instance without setting the hooks
    // or commands again.
    if (AddressBookUi* existing = addressBookOf(window))
        return existing;
    auto* ui = new AddressBookUi(navigator, app);
    navigator.lists().populateAddressHook = [ui](const QString& group) { ui->PopulateAddress(group); };
    navigator.addNodeMenuHook([ui](QMenu& menu, QTreeWidgetItem* node) { ui->fillNodeMenu(menu, node); });

    commands.set(Command::AddressNew, [ui] { ui->NewAddress(); });
    commands.set(Command::AddressDelete, [ui] { ui->DeleteAddresses(); });
    commands.set(Command::AddressEdit, [ui] { ui->EditAddress(); });
    commands.set(Command::GroupAdd, [ui] { ui->AddGroupMembers(); });
    commands.set(Command::GroupRemove, [ui] { ui->DeleteGroupMembers(); });
    // A group's edit command opens the same address form as the book's.
    commands.set(Command::GroupEdit, [ui] { ui->EditAddress(); });
    for (const Command key : {Command::InboxAddSender, Command::OutboxAddAddressee, Command::SentAddAddressee})
        commands.set(key, [ui] { ui->AddSenderToAddressBook(); });
    // Run on every first install, so the send form's pickers use this window's database and
    // prompts.
    connectPickers(window, app);
    return ui;
}

void connectPickers(QWidget& window, AppCommands& app)
{
    // Without a send form opener on the window, no pickers are installed.
    SendFormOpener* opener = SendFormOpener::of(window);
    if (!opener)
        return;
    AppCommands* a = &app;
    // The choices are copied in as preselected recipients and replaced only when the picker
    // returns true. A cancel leaves picked unchanged.
    opener->hooks.pickAddresses = [a](QWidget* parent, QList<SendForm::PickedAddress>& picked) {
        RecipientPicks picks;
        for (const SendForm::PickedAddress& p : picked)
            picks.asRecipients.append({p.key, p.number});
        if (!pickAddresses(parent, a->db(), a->prompt(), a->windows(), picks))
            return false;
        picked.clear();
        for (const PickedRecipient& r : picks.asRecipients)
            picked.append({r.key, r.number});
        return true;
    };
    opener->hooks.pickGroups = [a](QWidget* parent, QStringList& groups) {
        RecipientPicks picks;
        picks.asPickedGroups = groups;
        if (!pickGroups(parent, a->db(), a->prompt(), a->windows(), picks))
            return false;
        groups = picks.asPickedGroups;
        return true;
    };
}

AddressBookUi* addressBookOf(QWidget& window)
{
    // Only direct children are searched, which finds the instance because the constructor parents
    // it to the window.
    return window.findChild<AddressBookUi*>(QStringLiteral("addressBook"), Qt::FindDirectChildrenOnly);
}
