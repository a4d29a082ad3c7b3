#pragma once
// The address book's file keys in the main window: export of the chosen
// addresses (address and group toolbars) and the import wizard.
#include <QObject>

class AppCommands;
class CommandTable;
class FolderNavigator;
class QWidget;

namespace addrx {

struct ImportResult;
class FileImportForm;
class ImportLogForm;

class AddressExchangeUi : public QObject {
    Q_OBJECT
public:
    AddressExchangeUi(FolderNavigator& navigator, AppCommands& app);

    // The address toolbar's "AddressFileExport" and the group toolbar's
    // "GroupFileExport".
    void ExportAddressesToFile();
    void ExportGroupToFile() { ExportAddressesToFile(); }
    // The address toolbar's "AddressFileImport": opens the wizard.
    FileImportForm* ImportAddressesFromFile();
    // After an import: refreshes the list, shows the summary and, on Yes,
    // the log.
    void importFinished(const ImportResult& result);
    ImportLogForm* openImportLog();

private:
    void refreshAddressList();

    FolderNavigator& navigator_;
    QWidget& main_;
    AppCommands& app_;
};

AddressExchangeUi* installAddressExchange(FolderNavigator& navigator, CommandTable& commands, AppCommands& app);
AddressExchangeUi* addressExchangeOf(QWidget& window);

} // namespace addrx
