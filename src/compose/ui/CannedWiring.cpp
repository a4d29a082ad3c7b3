/*
 * Fills the window's send-form opener with the merge-field and canned-list installers. Both
 * lambdas hold app by reference, so app must outlive every form opened later. When the window has
 * no opener, nothing is done.
 */
#include "compose/ui/CannedWiring.h"

#include "compose/ui/CannedForms.h"
#include "compose/ui/ComposeWiring.h"
#include "compose/ui/InsertFieldDialog.h"
#include "mainwindow/AppCommands.h"

#include <QComboBox>
#include <QPlainTextEdit>

void installCannedMessages(QWidget& window, AppCommands& app)
{
    SendFormOpener* opener = SendFormOpener::of(window);
    if (!opener)
        return;
    opener->hooks.insertField = [&app](QWidget* parent, QPlainTextEdit* target) {
        insertMergeField(parent, target, app.windows());
    };
    opener->hooks.installCanned = [&app](SendForm& form) {
        installCannedList({form.cboCannedMessage(), form.cmdNew(), form.cmdEdit(), form.cmdDelete(), form.txtMessage()},
                          app.db(), app.prompt(), app.windows());
    };
}
