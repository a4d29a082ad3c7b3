/*
 * Builds and runs the entry form for one address book entry, in an add mode or an edit mode. The
 * constructor builds the pages from the box table and then either puts the given number into the
 * number box or loads the stored entry and its groups. The Groups page keeps a tickable list of
 * group names: "Add New" picks further groups and "Delete Selected" drops the ticked ones. Save
 * trims every box, hands the entry and the listed groups to the address book, and either returns
 * the user to the offending box or emits the saved entry and closes the form.
 */
#include "addressbook/ui/AddressDialog.h"

#include "addressbook/AddressBook.h"
#include "addressbook/AddressGroups.h"
#include "addressbook/ui/CheckListDialog.h"
#include "base/TextUtil.h"
#include "base/UserPrompt.h"
#include "controls/Accessibility.h"
#include "controls/WindowServices.h"
#include "controls/TrimTextBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// One row of the form: the entry field it edits, the index of the page it sits on (0 to 2, the
// pages that get a form layout), and the label shown beside it.
struct BoxLayout {
    AddressField field;
    int page;
    const char* label;  // with its mnemonic
};

// Which page each box is on and its label, in tab order. The first page
// holds the name and the number.
const BoxLayout kBoxes[] = {
    {AddressField::Salutation, 0, "&Salutation:"},
    {AddressField::FirstName, 0, "&First Name:"},
    {AddressField::LastName, 0, "&Last Name:"},
    {AddressField::Title, 0, "&Title:"},
    {AddressField::PhoneNo, 0, "&Mobile Phone No:"},
    {AddressField::Email, 0, "&E-mail:"},
    {AddressField::Company, 1, "&Company:"},
    {AddressField::StAddress, 1, "Street &Address:"},
    {AddressField::PCode, 1, "&Postal Code:"},
    {AddressField::ContactNo, 1, "Co&ntact No:"},
    {AddressField::ContactExt, 1, "Ex&t:"},
    {AddressField::FaxNo, 1, "Fa&x No:"},
    {AddressField::Field1, 2, "Field &1:"},
    {AddressField::Field2, 2, "Field &2:"},
    {AddressField::Field3, 2, "Field &3:"},
    {AddressField::Remark, 2, "&Remark:"},
};

// Tab titles by page index; index 3 is the Groups page, which no box in the table uses.
const char* const kPages[] = {"General", "Business", "Others", "Groups"};

// Turns a label into an accessible name by dropping the mnemonic sign and one trailing colon, e.g.
// "Street &Address:" gives "Street Address".
QString plainLabel(const char* label)
{
    QString s = QString::fromLatin1(label);
    s.remove(QLatin1Char('&'));
    if (s.endsWith(QLatin1Char(':')))
        s.chop(1);
    return s;
}

// Keeps a several-line box to its length: typed or pasted text beyond it is
// cut, and the caret stays where it was as far as the text allows.
void limitLength(QPlainTextEdit* box, int max)
{
    // Example: with max 5, pasting until the text reads "abcdefg" with the caret at 7 cuts it to
    // "abcde" and puts the caret at 5.
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, max] {
        const QString text = box->toPlainText();
        if (text.size() <= max)
            return;
        // Read before the cut, because removing the text moves the cursor.
        const int caret = std::min(box->textCursor().position(), max);
        // Without the blocker, the edit below would fire textChanged again and re-enter this
        // handler.
        const QSignalBlocker block(box);
        QTextCursor c(box->document());
        c.setPosition(max);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        c.setPosition(caret);
        box->setTextCursor(c);
    });
}

} // namespace

// In add mode the number only pre-fills the number box; in edit mode it is the key of the entry to
// load.
AddressDialog::AddressDialog(Mode mode, Database& db, UserPrompt& prompt, WindowServices& windows,
                             const QString& number, QWidget* parent)
    : QDialog(parent), mode_(mode), db_(db), prompt_(prompt), windows_(windows)
{
    const bool add = mode == Mode::Add;
    setObjectName(add ? QStringLiteral("frmAddressAdd") : QStringLiteral("frmAddressEdit"));
    setWindowTitle(add ? QStringLiteral("New Address") : QStringLiteral("Update Address"));
    buildForm();
    if (add)
        setText(AddressField::PhoneNo, number);
    else
        loadEntry(number);
    // Loading may run on other pages, so the first page, which holds the salutation box, is shown
    // before it takes the focus.
    tabDef->setCurrentIndex(0);
    box(AddressField::Salutation)->setFocus();
}

void AddressDialog::buildForm()
{
    tabDef = new QTabWidget(this);
    tabDef->setObjectName(QStringLiteral("tabDef"));
    tabDef->setAccessibleName(QStringLiteral("Address pages"));
    // Only the first three pages get a form layout; kBoxes must not name page 3, or forms[b.page]
    // would be null.
    QFormLayout* forms[3] = {};
    for (int p = 0; p < 4; ++p) {
        auto* page = new QWidget(tabDef);
        tabDef->addTab(page, QLatin1String(kPages[p]));
        if (p < 3) {
            // The rows stand at the top of the page, however tall it is.
            auto* column = new QVBoxLayout(page);
            forms[p] = new QFormLayout;
            forms[p]->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
            column->addLayout(forms[p]);
            column->addStretch(1);
        }
    }

    // The tab chain starts at the tab bar and runs through the boxes in table order, then the
    // group list, its buttons, Save and Cancel.
    QWidget* previous = tabDef;
    for (const BoxLayout& b : kBoxes) {
        const AddressFieldInfo& info = addressFieldInfo(b.field);
        QWidget* page = tabDef->widget(b.page);
        QWidget* w = nullptr;
        // The field table decides the kind of box: a several-line box is cut to its length by
        // limitLength, and a one-line box by setMaxLength.
        if (info.multiLine) {
            auto* edit = new QPlainTextEdit(page);
            edit->setTabChangesFocus(true);
            // Four text lines high, plus 12 pixels for the frame and margins.
            edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 4 + 12);
            limitLength(edit, info.maxLength);
            w = edit;
        } else {
            auto* edit = new QLineEdit(page);
            edit->setMaxLength(info.maxLength);
            w = edit;
        }
        w->setObjectName(QLatin1String(info.control));
        w->setAccessibleName(plainLabel(b.label));
        auto* label = new QLabel(QLatin1String(b.label), page);
        label->setBuddy(w);
        forms[b.page]->addRow(label, w);
        // Each box trims itself on leaving and selects its text on entering.
        (new TrimTextBox(this))->setTextBox(w);
        // boxes_ is indexed by the field's number; box(), text() and setText() rely on it.
        boxes_[size_t(b.field)] = w;
        setTabOrder(previous, w);
        previous = w;
    }
    // The cast assumes the field table makes the number a one-line field.
    qobject_cast<QLineEdit*>(box(AddressField::PhoneNo))->setMinimumWidth(200);

    QWidget* groupsPage = tabDef->widget(3);
    lsvGroup = new QListWidget(groupsPage);
    lsvGroup->setObjectName(QStringLiteral("lsvGroup"));
    lsvGroup->setAccessibleName(QStringLiteral("Groups"));
    describeTicks(lsvGroup);
    cmdAdd = new QPushButton(QStringLiteral("Add New"), groupsPage);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    // Save is the form's default button, so these buttons are kept from becoming the default when
    // they take the focus.
    cmdAdd->setAutoDefault(false);
    cmdDelete = new QPushButton(QStringLiteral("Delete Selected"), groupsPage);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    cmdDelete->setAutoDefault(false);
    connect(cmdAdd, &QPushButton::clicked, this, &AddressDialog::pickGroups);
    connect(cmdDelete, &QPushButton::clicked, this, &AddressDialog::deleteTickedGroups);
    auto* groupButtons = new QVBoxLayout;
    groupButtons->addWidget(cmdAdd);
    groupButtons->addWidget(cmdDelete);
    groupButtons->addStretch(1);
    auto* groupsLayout = new QHBoxLayout(groupsPage);
    groupsLayout->addWidget(lsvGroup, 1);
    groupsLayout->addLayout(groupButtons);
    setTabOrder(previous, lsvGroup);
    setTabOrder(lsvGroup, cmdAdd);
    setTabOrder(cmdAdd, cmdDelete);

    const bool add = mode_ == Mode::Add;
    cmdSave = new QPushButton(add ? QStringLiteral("Save") : QStringLiteral("Update"), this);
    cmdSave->setObjectName(add ? QStringLiteral("cmdSave") : QStringLiteral("cmdUpdate"));
    cmdSave->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    connect(cmdSave, &QPushButton::clicked, this, &AddressDialog::save);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(cmdDelete, cmdSave);
    setTabOrder(cmdSave, cmdCancel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabDef, 1);
    layout->addLayout(buttons);
    // Width fixed at 460 pixels; the height comes from the laid-out contents.
    resize(460, sizeHint().height());
}

void AddressDialog::loadEntry(const QString& number)
{
    // Kept as the key for the update in save, even when the number box is changed afterwards.
    loadedNumber_ = number;
    AddressBook book(db_);
    AddressEntry entry;
    // On a failed load the error is shown, and the boxes are then filled from the entry as it
    // stood.
    if (book.load(number, &entry) != AddressBook::LoadResult::Loaded)
        prompt_.databaseError(QStringLiteral("Unable to access record"));
    for (const AddressFieldInfo& info : addressFields())
        setText(info.field, entry[info.field]);
    QStringList groups;
    QString error;
    if (!book.loadGroups(number, &groups, &error))
        prompt_.show(UserPrompt::Icon::Critical, QStringLiteral("Unable to open Address Book"), error,
                     UserPrompt::Buttons::Ok);
    addGroups(groups);
}

// Every box is either a QLineEdit or a QPlainTextEdit, as buildForm creates them.
QString AddressDialog::text(AddressField field) const
{
    QWidget* w = box(field);
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->text();
    return qobject_cast<QPlainTextEdit*>(w)->toPlainText();
}

void AddressDialog::setText(AddressField field, const QString& text)
{
    QWidget* w = box(field);
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->setText(text);
    else
        qobject_cast<QPlainTextEdit*>(w)->setPlainText(text);
}

// Every listed group counts, ticked or not; ticks only mark groups for deleteTickedGroups.
QStringList AddressDialog::groups() const
{
    QStringList out;
    for (int i = 0; i < lsvGroup->count(); ++i)
        out << lsvGroup->item(i)->text();
    return out;
}

void AddressDialog::addGroups(const QStringList& names)
{
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, lsvGroup);
        // Items are tickable but not editable, and start unticked.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void AddressDialog::pickGroups()
{
    // Candidates are looked up by the number as typed, trimmed, so they follow edits not yet
    // saved.
    const QString number = trimBlanks(text(AddressField::PhoneNo));
    bool ok = true;
    QString error;
    const QStringList candidates = AddressGroups(db_).groupsWithout(number, &ok, &error);
    if (!ok) {
        prompt_.error(error);
        return;
    }
    const QStringList listed = groups();
    CheckListDialog picker({QStringLiteral("frmAddressGroupAdd"), QStringLiteral("Group List"),
                            {QStringLiteral("Name")}, QStringLiteral("Groups"), QStringLiteral("Add Selected"),
                            QStringLiteral("cmdAdd")},
                           this);
    // Groups already on the list are skipped regardless of case. Each row is tagged with its name,
    // so the ticked tags are the group names to add.
    for (const QString& g : candidates)
        if (!listed.contains(g, Qt::CaseInsensitive))
            picker.addRow({g}, g);
    if (windows_.runModal(picker) == QDialog::Accepted)
        addGroups(picker.tickedTags());
}

void AddressDialog::deleteTickedGroups()
{
    // Walks backwards so that taking an item does not shift the indices still to visit.
    for (int i = lsvGroup->count() - 1; i >= 0; --i)
        if (lsvGroup->item(i)->checkState() == Qt::Checked)
            delete lsvGroup->takeItem(i);
}

void AddressDialog::refuse(AddressField field, const QString& message)
{
    // The fields this is used for, the first name and the number, are both on the first page.
    tabDef->setCurrentIndex(0);
    prompt_.warning(message);
    box(field)->setFocus();
}

bool AddressDialog::save()
{
    AddressEntry entry;
    for (const AddressFieldInfo& info : addressFields()) {
        // The boxes show what is stored: a box left with Enter was not
        // trimmed by losing the focus.
        const QString trimmed = trimBlanks(text(info.field));
        // Written back only when trimming changed something, so an unchanged box keeps its caret
        // and selection.
        if (trimmed != text(info.field))
            setText(info.field, trimmed);
        entry[info.field] = trimmed;
    }
    const bool add = mode_ == Mode::Add;
    AddressBook book(db_);
    const AddressBook::SaveResult r =
        add ? book.addAddress(entry, groups()) : book.updateAddress(loadedNumber_, entry, groups());
    // The second argument tells the message whether the entry was updated rather than added.
    const QString message = AddressBook::messageFor(r.outcome, !add);
    switch (r.outcome) {
    case AddressBook::SaveOutcome::FirstNameBlank: refuse(AddressField::FirstName, message); return false;
    case AddressBook::SaveOutcome::NumberBlank:
    case AddressBook::SaveOutcome::DuplicateNumber: refuse(AddressField::PhoneNo, message); return false;
    case AddressBook::SaveOutcome::Failed: prompt_.databaseError(message); return false;
    case AddressBook::SaveOutcome::Saved: break;
    }
    // The old and the new number are both put into the warning text.
    if (r.waitingKept > 0)
        prompt_.warning(AddressBook::waitingKeptText(loadedNumber_, r.saved.number()));
    SavedAddress s;
    s.added = add;
    s.oldNumber = add ? QString() : loadedNumber_;
    s.number = r.saved.number();
    s.name = r.saved.displayName();
    s.groups = r.groups;
    // After a save the form's key follows the stored number, which may differ from the one loaded.
    loadedNumber_ = s.number;
    // Emitted before accept, so listeners get the entry while the dialog still exists.
    emit saved(s);
    accept();
    return true;
}
