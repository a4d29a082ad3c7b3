/*
 * Connects the SIM phonebook list, its toolbar commands and the activity scheduler to one
 * SimPhonebook and the SimListModel it fills. Refresh, Clear, Delete and the exports only raise
 * request flags in the engine state; the SIM work runs in step functions installed into the
 * scheduler's Steps, which call readStep, clearStep, nextFreeSimIndex, selectedSimIndices and
 * exportToSim. Each step holds a QPointer and does nothing once this object is gone. The
 * phonebook's map of used locations follows the scheduler's entry signals, is dropped on each SIM
 * detection, and writes always start from a complete read.
 */
#include "sim/ui/SimWiring.h"

#include "base/Database.h"
#include "base/UserPrompt.h"
#include "controls/FormHelpers.h"
#include "mainwindow/AppCommands.h"
#include "mainwindow/IconStore.h"
#include "mainwindow/CommandTable.h"
#include "mainwindow/ListPane.h"
#include "engine/ActivityScheduler.h"
#include "base/EngineState.h"
#include "modem/ModemLink.h"
#include "sim/SimAddressBook.h"
#include "sim/SimListModel.h"
#include "sim/ui/SimForms.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QTreeView>
#include <algorithm>

namespace {

// The selected rows of a list, in list order.
QList<int> selectedRows(const QAbstractItemView* view)
{
    QList<int> rows;
    if (!view || !view->selectionModel())
        return rows;
    // selectedRows() gives one index per fully selected row but not in row order, hence the sort.
    for (const QModelIndex& i : view->selectionModel()->selectedRows())
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

// Parented to the list pane's window, so it is deleted with that window; the phonebook talks to
// the card through channel and fills model_.
SimPhonebookUi::SimPhonebookUi(ListPane& lists, CommandTable& commands, QLabel& status, AppCommands& app,
                               ActivityScheduler& scheduler, AtChannel& channel, std::function<void()> cancelWait)
    : QObject(lists.window()), lists_(lists), window_(*lists.window()), status_(status), app_(app),
      scheduler_(scheduler)
{
    setObjectName(QStringLiteral("simPhonebook"));
    model_ = new SimListModel(this);
    model_->setDecoration(IconStore::icon(QStringLiteral("address")));
    phonebook_ = std::make_unique<SimPhonebook>(app_.state(), channel, *model_);
    phonebook_->setCancelWait(std::move(cancelWait));

    // The list.
    QTreeView* list = lists_.simList();
    QAbstractItemModel* placeholder = list->model();
    list->setModel(model_);
    // A model the view owned is deleted once control returns to the event loop; a model owned
    // elsewhere is left to its owner.
    if (placeholder && placeholder->parent() == list)
        placeholder->deleteLater();
    list->setDragEnabled(true);
    list->setDragDropMode(QAbstractItemView::DragOnly);
    list->header()->setSectionsClickable(true);
    // Clicking a heading sorts the model itself by that column.
    connect(list->header(), &QHeaderView::sectionClicked, this, [this](int column) { model_->sort(column); });
    connect(list, &QAbstractItemView::doubleClicked, this, [this] { editSimEntry(); });
    // As a widget shortcut, Delete acts only while the list has the focus, and raises the same
    // request as the toolbar.
    auto* del = new QShortcut(QKeySequence(Qt::Key_Delete), list, nullptr, nullptr, Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, [this] { deleteSimEntries(); });
    // The heading counts the rows the list shows.
    auto heading = [this] { lists_.refreshHeading(); };
    connect(model_, &QAbstractItemModel::rowsInserted, this, heading);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, heading);
    connect(model_, &QAbstractItemModel::modelReset, this, heading);

    // The toolbars.
    commands.set(Command::SimAdd, [this] { addSimEntry(); });
    commands.set(Command::SimDelete, [this] { deleteSimEntries(); });
    commands.set(Command::SimEdit, [this] { editSimEntry(); });
    commands.set(Command::SimRefresh, [this] { refreshSim(); });
    commands.set(Command::SimClear, [this] { clearSim(); });
    commands.set(Command::SimToAddressBook, [this] { importSimEntries(); });
    commands.set(Command::AddressToSim,
                             [this] { exportAddressesToSim(); });
    // The address and group commands run the same export of the selected address rows.
    commands.set(Command::GroupToSim, [this] { exportAddressesToSim(); });

    // Each selected address row becomes an entry with index 0, the name from column 0 and the
    // number from column 1; exportToSim passes these to simaddress::exportEntries.
    chosenAddresses = [this] {
        QList<SimEntry> out;
        const QTreeView* view = lists_.addressList();
        const QAbstractItemModel* m = view ? view->model() : nullptr;
        if (!m)
            return out;
        for (int row : selectedRows(view))
            out.append({0, m->index(row, 0).data().toString(), m->index(row, 1).data().toString()});
        return out;
    };

    // The cycle.
    QPointer<SimPhonebookUi> self(this);
    ActivityScheduler::Steps& steps = scheduler_.steps();
    steps.simRead = [self] {
        if (self)
            self->readStep();
    };
    steps.simClear = [self] {
        if (self)
            self->clearStep();
    };
    // With the object gone this returns 0, the same value nextFreeSimIndex gives after an
    // unfinished read.
    steps.nextFreeSimIndex = [self] { return self ? self->nextFreeSimIndex() : 0; };
    steps.selectedSimIndices = [self] { return self ? self->selectedSimIndices() : QList<int>(); };
    steps.simExport = [self] {
        if (self)
            self->exportToSim();
    };
    // Every SIM set-up may have brought another SIM: what the map knows is
    // no longer certain.
    steps.detectSim = [self, previous = steps.detectSim] {
        if (self)
            self->phonebook_->invalidate();
        if (previous)
            previous();
    };
    connect(&scheduler_, &ActivityScheduler::simEntryUpdated, this,
            [this](int index, const QString& name, const QString& number) {
                // Writes and removals made by the scheduler are noted in the phonebook, so its map
                // keeps matching the card.
                phonebook_->noteWritten({index, name, number});
            });
    connect(&scheduler_, &ActivityScheduler::simEntryAdded, this,
            [this](int index, const QString& name, const QString& number) {
                phonebook_->noteWritten({index, name, number});
            });
    connect(&scheduler_, &ActivityScheduler::simEntryRemoved, this,
            [this](int index) { phonebook_->noteErased(index); });
    connect(&scheduler_, &ActivityScheduler::simListChanged, this, heading);
}

SimPhonebookUi::~SimPhonebookUi() = default;

// ------------------------------------------------------------ the commands

void SimPhonebookUi::refreshSim() { app_.state().bSIMReadRequest = true; }

void SimPhonebookUi::clearSim() { app_.state().bSIMClearRequest = true; }

void SimPhonebookUi::deleteSimEntries() { app_.state().bSIMDeleteRequest = true; }

QList<SimEntry> SimPhonebookUi::selectedSimEntries() const
{
    QList<SimEntry> out;
    // View rows are model rows here, so entryAt gives the entry of each selected row in list
    // order.
    for (int row : selectedRows(lists_.simList()))
        out.append(model_->entryAt(row));
    return out;
}

QList<int> SimPhonebookUi::selectedSimIndices() const
{
    QList<int> out;
    // The SIM location numbers of the selected entries, in list order.
    for (const SimEntry& e : selectedSimEntries())
        out.append(e.index);
    return out;
}

void SimPhonebookUi::editSimEntry()
{
    if (model_->rowCount() == 0)
        return;
    const QTreeView* list = lists_.simList();
    int row = -1;
    const QModelIndex current = list->currentIndex();
    // The current row wins if it is selected, else the first selected row: with rows 2 and 5
    // selected and the current row 7 not selected, row 2 is edited.
    if (current.isValid() && list->selectionModel()->isRowSelected(current.row(), {}))
        row = current.row();
    else if (const QList<int> rows = selectedRows(list); !rows.isEmpty())
        row = rows.first();
    // Nothing selected means no window opens.
    if (row < 0)
        return;
    openSingleDialog<SimEntryDialog>(&window_, SimEntryDialog::Mode::Edit, app_.state(), app_.prompt(),
                                     model_->entryAt(row));
}

void SimPhonebookUi::addSimEntry()
{
    openSingleDialog<SimEntryDialog>(&window_, SimEntryDialog::Mode::Add, app_.state(), app_.prompt(), SimEntry{});
}

void SimPhonebookUi::importSimEntries()
{
    const QList<SimEntry> entries = selectedSimEntries();
    if (entries.isEmpty()) {
        app_.prompt().warning(QStringLiteral("Please select items to import"));
        return;
    }
    // An import window already open under that name is closed before the new one runs modally.
    UnloadFormByName(QStringLiteral("frmSIMImport"));
    SimImportDialog dialog(app_.db(), app_.prompt(), entries, &window_);
    dialog.exec();
}

void SimPhonebookUi::exportAddressesToSim()
{
    // Only the presence of a selection is checked here; the entries are gathered through
    // chosenAddresses when the export step runs.
    if (selectedRows(lists_.addressList()).isEmpty()) {
        app_.prompt().warning(QStringLiteral("Please select items to export"));
        return;
    }
    app_.state().bSIMExportRequest = true;
}

// -------------------------------------------------------------- the cycle

SimPhonebook::Outcome SimPhonebookUi::runRead()
{
    // The list is emptied and its heading updated before the read, so old entries are not shown
    // while the card is read.
    model_->clear();
    lists_.refreshHeading();
    const SimPhonebook::Outcome o = runSimReadForm(*phonebook_, &window_);
    lists_.refreshHeading();
    // A failed read is shown both in the status label and as a warning; other outcomes are left to
    // the caller.
    if (o.kind == SimPhonebook::Outcome::Kind::Failed) {
        status_.setText(o.message);
        app_.prompt().warning(o.message);
    }
    return o;
}

void SimPhonebookUi::readStep() { runRead(); }

void SimPhonebookUi::clearStep()
{
    const SimPhonebook::Outcome o = runSimClearForm(*phonebook_, &window_);
    lists_.refreshHeading();
    // A failure is reported as an error; an unfinished clear that carries a message is reported as
    // a warning.
    if (o.kind == SimPhonebook::Outcome::Kind::Failed)
        app_.prompt().error(o.message);
    else if (!o.done() && !o.message.isEmpty())
        app_.prompt().warning(o.message);
}

int SimPhonebookUi::nextFreeSimIndex()
{
    // New entries are placed by what a complete read found, never by what
    // the list happens to show.
    if (!phonebook_->isCurrent() && !runRead().done())
        return 0;
    EngineState& st = app_.state();
    // Posted before the SIM told its limits: the name is cut now.
    st.sSIMRecName = simtext::safeName(st.sSIMRecName, st.iSIMMaxNameLen);
    // Reaching here means the map is current. An index past total() means no free location: with
    // total() at 250 and 251 returned, the card is full and -1 is returned.
    const int index = phonebook_->nextFreeIndex(0);
    if (index > phonebook_->total()) {
        app_.prompt().warning(QStringLiteral("SIM Card is full."));
        return -1;
    }
    return index;
}

void SimPhonebookUi::showWriteOutcome(const SimPhonebook::Outcome& o)
{
    // An outcome without a message shows nothing, whatever its kind.
    if (o.message.isEmpty())
        return;
    if (o.kind == SimPhonebook::Outcome::Kind::Failed)
        app_.prompt().error(o.message);
    else
        app_.prompt().warning(o.message);
}

void SimPhonebookUi::exportToSim()
{
    const QList<SimEntry> entries = simaddress::exportEntries(app_.db(), chosenAddresses ? chosenAddresses()
                                                                                         : QList<SimEntry>());
    // Nothing is asked or written when no selected address gives an entry.
    if (entries.isEmpty())
        return;
    const UserPrompt::Answer answer =
        app_.prompt().show(UserPrompt::Icon::Question, QStringLiteral("Export to SIM Card"),
                           QStringLiteral("Clear SIM Card before export?"), UserPrompt::Buttons::YesNoCancelDefaultNo);
    if (answer == UserPrompt::Answer::Cancel)
        return;
    // After clearing, the export goes on whatever clearStep reported.
    if (answer == UserPrompt::Answer::Yes)
        clearStep();
    // A write needs the free locations of a complete read; a failed read was already reported by
    // runRead, so only a cancelled one gets a message here.
    if (!phonebook_->isCurrent()) {
        const SimPhonebook::Outcome read = runRead();
        if (!read.done()) {
            // Free locations are not known: nothing is written.
            if (read.kind == SimPhonebook::Outcome::Kind::Cancelled)
                app_.prompt().warning(QStringLiteral("Writing Not Complete."));
            return;
        }
    }
    showWriteOutcome(runSimWriteForm(*phonebook_, entries, &window_));
    // Refreshed after the write so the heading matches the list.
    lists_.refreshHeading();
}

// ------------------------------------------------------------ installing

SimPhonebookUi* installSimPhonebook(ListPane& lists, CommandTable& commands, QLabel& status, AppCommands& app,
                                    ActivityScheduler& scheduler, AtChannel& channel,
                                    std::function<void()> cancelWait)
{
    // The object is parented to the list pane's window, so the caller does not delete it.
    return new SimPhonebookUi(lists, commands, status, app, scheduler, channel, std::move(cancelWait));
}

SimPhonebookUi* installSimPhonebook(ListPane& lists, CommandTable& commands, QLabel& status, AppCommands& app,
                                    ActivityScheduler& scheduler, ModemLink& link)
{
    // Cancelling a wait cancels the modem link; link is captured by reference and must outlive the
    // returned object.
    return installSimPhonebook(lists, commands, status, app, scheduler, link, [&link] { link.cancel(); });
}
