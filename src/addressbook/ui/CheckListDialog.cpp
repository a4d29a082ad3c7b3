/*
 * Builds a modal dialog around a list of checkable rows with an accept and a cancel button. Each
 * row carries a hidden tag string in column 0, which tagOf and tickedTags read back. Rows are
 * addressed by their index in insertion order. On accept the ticked tags go to the optional
 * onAccept hook, whose answer decides whether the dialog closes.
 */
#include "addressbook/ui/CheckListDialog.h"

#include "controls/Accessibility.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The tag sits under this role in column 0 of each item, beside the display text and check state.
constexpr int TagRole = Qt::UserRole + 1;
} // namespace

CheckListDialog::CheckListDialog(const Options& options, QWidget* parent) : QDialog(parent)
{
    setObjectName(options.objectName);
    setWindowTitle(options.caption);

    lsvList = new QTreeWidget(this);
    lsvList->setObjectName(QStringLiteral("lsvList"));
    lsvList->setAccessibleName(options.listName);
    // One column per heading, so headings set both the column count and the header labels.
    lsvList->setColumnCount(int(options.headings.size()));
    lsvList->setHeaderLabels(options.headings);
    lsvList->setRootIsDecorated(false);
    lsvList->setUniformRowHeights(true);
    lsvList->setAllColumnsShowFocus(true);
    lsvList->setSelectionMode(QAbstractItemView::SingleSelection);
    lsvList->header()->setStretchLastSection(true);
    describeTicks(lsvList);
    // With two or more columns the first gets 220 of the 420 pixels the dialog starts with; the
    // rest goes to the stretched last column.
    if (options.headings.size() > 1)
        lsvList->header()->resizeSection(0, 220);
    // A click on the box, or Space on the current row, ticks it; Enter is
    // the accept button's.

    cmdAccept = new QPushButton(options.acceptCaption, this);
    cmdAccept->setObjectName(options.acceptName);
    cmdAccept->setDefault(true);
    cmdAccept->setAutoDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    connect(cmdAccept, &QPushButton::clicked, this, &CheckListDialog::acceptClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdAccept);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lsvList, 1);
    layout->addLayout(buttons);
    setTabOrder(lsvList, cmdAccept);
    setTabOrder(cmdAccept, cmdCancel);
    resize(options.headings.size() > 1 ? 420 : 300, 340);
}

void CheckListDialog::addRow(const QStringList& columns, const QString& tag, bool ticked)
{
    auto* item = new QTreeWidgetItem(columns);
    // No ItemIsEditable flag, so the text cannot be changed in place; only the tick can.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    item->setData(0, TagRole, tag);
    lsvList->addTopLevelItem(item);
    // The first row added becomes current, so Space can tick it before any click.
    if (!lsvList->currentItem())
        lsvList->setCurrentItem(item);
}

int CheckListDialog::rowCount() const { return lsvList->topLevelItemCount(); }

QTreeWidgetItem* CheckListDialog::row(int i) const { return lsvList->topLevelItem(i); }

QString CheckListDialog::tagOf(int i) const { return row(i)->data(0, TagRole).toString(); }

bool CheckListDialog::isTicked(int i) const { return row(i)->checkState(0) == Qt::Checked; }

void CheckListDialog::setTicked(int i, bool ticked) { row(i)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked); }

// Tags come back in row order; an untagged row yields an empty string.
QStringList CheckListDialog::tickedTags() const
{
    QStringList out;
    for (int i = 0; i < rowCount(); ++i)
        if (isTicked(i))
            out << tagOf(i);
    return out;
}

void CheckListDialog::acceptClicked()
{
    // Without a hook the dialog always accepts; with one, a false answer keeps it open with the
    // ticks as they are.
    if (!onAccept || onAccept(tickedTags()))
        accept();
}
