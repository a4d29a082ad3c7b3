/*
 * Connects the address book's file export and import to the main window's commands.
 * AddressExchangeUi is a child of the main window under a fixed object name, and addressExchangeOf
 * finds it by that name, which lets installAddressExchange return the existing one. The export
 * takes the numbers selected in the address book's list. The import opens a single form, refreshes
 * the address list on show when addresses change or are inserted, and offers the import log at the
 * end.
 */
#include "addressbook/ui/AddressExchangeWiring.h"

#include "addressbook/AddressExchange.h"
#include "addressbook/ui/AddressBookWiring.h"
#include "addressbook/ui/FileImportForm.h"
#include "addressbook/ui/ImportLogForm.h"
#include "base/UserPrompt.h"
#include "controls/FileDialogs.h"
#include "controls/FormHelpers.h"
#include "controls/WindowServices.h"
#include "mainwindow/AppCommands.h"
#include "mainwindow/CommandTable.h"
#include "mainwindow/FolderNavigator.h"
#include "mainwindow/ListPane.h"

namespace addrx {

AddressExchangeUi::AddressExchangeUi(FolderNavigator& navigator, AppCommands& app)
    : QObject(navigator.lists().window()), navigator_(navigator), main_(*navigator.lists().window()), app_(app)
{
    setObjectName(QStringLiteral("addressExchange"));
}

void AddressExchangeUi::ExportAddressesToFile()
{
    // No address book installed counts the same as nothing selected.
    AddressBookUi* book = addressBookOf(main_);
    QStringList numbers;
    if (book)
        for (const AddressListRow& row : book->selectedAddresses())
            numbers << row.number;
    if (numbers.isEmpty()) {
        app_.prompt().warning(QStringLiteral("Please select items to export"));
        return;
    }
    // The program asks its own question before it replaces a file.
    const QString path = app_.windows().chooseFileToSave(&main_, QStringLiteral("Save As"), documentsFolder(),
                                                         QStringLiteral("Text File (*.txt)"));
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty())
        return;
    exportAddresses(app_.db(), app_.prompt(), numbers, path);
}

FileImportForm* AddressExchangeUi::ImportAddressesFromFile()
{
    // openSingleDialog is given the main window, the database, the prompt and the window services,
    // and the form's signals are connected below.
    auto* form = openSingleDialog<FileImportForm>(&main_, app_.db(), app_.prompt(), app_.windows());
    connect(form, &FileImportForm::importFinished, this, [this](const ImportResult& r) {
        // importFinished is handed its own copy of the result rather than the reference the signal
        // passes.
        const ImportResult copy = r;
        importFinished(copy);
    });
    connect(form, &FileImportForm::addressesChanged, this, [this] { refreshAddressList(); });
    // Gives the main window back the activation when the import form closes, however it closes.
    connect(form, &QDialog::finished, &main_, [m = &main_] { m->activateWindow(); });
    form->show();
    return form;
}

void AddressExchangeUi::refreshAddressList()
{
    // The list on show follows: the whole book, or the group it shows.
    ListPane& lists = navigator_.lists();
    // Nothing is done when no list is on show or no populate hook is set.
    if (!lists.hasView() || !lists.populateAddressHook)
        return;
    if (lists.currentView() == ViewKind::AddressBook)
        lists.populateAddress(QString());
    else if (lists.currentView() == ViewKind::Group)
        lists.populateAddress(navigator_.nodeKey());
}

void AddressExchangeUi::importFinished(const ImportResult& result)
{
    if (result.inserted)
        refreshAddressList();
    // Offers the import log only through Yes; any other answer ends here.
    if (app_.prompt().show(UserPrompt::Icon::Information, QStringLiteral("Completed..."), result.summaryText(),
                           UserPrompt::Buttons::YesNo) == UserPrompt::Answer::Yes)
        openImportLog();
}

ImportLogForm* AddressExchangeUi::openImportLog()
{
    auto* form = openSingleDialog<ImportLogForm>(&main_, importLogPath());
    form->show();
    return form;
}

AddressExchangeUi* installAddressExchange(FolderNavigator& navigator, CommandTable& commands, AppCommands& app)
{
    // A second call for the same window returns the existing object and sets no commands again.
    if (AddressExchangeUi* existing = addressExchangeOf(*navigator.lists().window()))
        return existing;
    auto* ui = new AddressExchangeUi(navigator, app);
    commands.set(Command::AddressExport, [ui] { ui->ExportAddressesToFile(); });
    commands.set(Command::GroupExport, [ui] { ui->ExportGroupToFile(); });
    commands.set(Command::AddressImport, [ui] { ui->ImportAddressesFromFile(); });
    return ui;
}

AddressExchangeUi* addressExchangeOf(QWidget& window)
{
    return window.findChild<AddressExchangeUi*>(QStringLiteral("addressExchange"), Qt::FindDirectChildrenOnly);
}

} // namespace addrx
