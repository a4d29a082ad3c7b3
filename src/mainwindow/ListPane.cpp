#include "mainwindow/ListPane.h"

#include "base/Database.h"
#include "base/EngineState.h"
#include "base/UserPrompt.h"
#include "controls/Resizer.h"
#include "controls/Twips.h"
#include "mainwindow/FolderTree.h"
#include "mainwindow/MessageListModel.h"
#include "mainwindow/MessageListView.h"

#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// A report list's room around a cell's text, and its frame and scroll bar.
int cellPad(const QTreeView* list)
{
    return 2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 12;
}
int listChrome(const QTreeView* list)
{
    return 2 * list->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// The widest phone number a column is sized for: an international number
// of the full fifteen digits.
const QString kNumberSample = QStringLiteral("+000000000000000");

constexpr int px(int tw) { return twips::toPx(tw); }

// The report-list look shared by the three lists: whole rows selected,
// no tree decoration, banded rows of white and pale cyan.
void styleReportList(QTreeView* list)
{
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setItemsExpandable(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setAllColumnsShowFocus(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setIconSize(QSize(16, 16));
    list->setAlternatingRowColors(true);
    QPalette pal = list->palette();
    pal.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
    pal.setColor(QPalette::AlternateBase, QColor(0xEE, 0xFF, 0xFF));
    list->setPalette(pal);
    list->header()->setStretchLastSection(false);
    list->header()->setSectionsMovable(false);
}

} // namespace

ListPane::ListPane(Database& db, EngineState& state, UserPrompt& prompt, const FolderTree& tree, QWidget* parent)
    : QWidget(parent), db_(db), st_(state), prompt_(prompt), tree_(tree)
{
    setObjectName(QStringLiteral("picList"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    lblHeading_ = new QLabel(this);
    lblHeading_->setObjectName(QStringLiteral("lblHeading"));
    lblHeading_->setFixedHeight(px(240) + 4);
    QFont hf = lblHeading_->font();
    hf.setBold(true);
    lblHeading_->setFont(hf);
    lblHeading_->setAutoFillBackground(true);
    QPalette hp = lblHeading_->palette();
    hp.setColor(QPalette::Window, QColor(0x8c, 0x9d, 0xb2));
    hp.setColor(QPalette::WindowText, Qt::white);
    lblHeading_->setPalette(hp);
    v->addWidget(lblHeading_);

    stack_ = new QStackedWidget(this);
    stack_->setObjectName(QStringLiteral("stkLists"));

    auto listWithHeadings = [this](const char* name, const QStringList& headings) {
        auto* list = new QTreeView(stack_);
        list->setObjectName(QLatin1String(name));
        auto* placeholder = new QStandardItemModel(0, int(headings.size()), list);
        placeholder->setHorizontalHeaderLabels(headings);
        list->setModel(placeholder);
        styleReportList(list);
        return list;
    };
    lsvSIM_ = listWithHeadings("lsvSIM", {QStringLiteral("Name"), QStringLiteral("Number")});
    lsvSIM_->setAccessibleName(QStringLiteral("SIM Card"));
    lsvAddress_ = listWithHeadings("lsvAddress", {QStringLiteral("Name"), QStringLiteral("Number")});
    lsvAddress_->setAccessibleName(QStringLiteral("Addresses"));

    // The message list leads (top), the preview pane trails.
    Resizer::Options messageOptions;
    messageOptions.orientation = 0;
    messageOptions.separatorTwips = 80;
    messageOptions.invert = true;
    messageOptions.minTwips = {1800, 1000};
    rszMessage_ = new Resizer(messageOptions, stack_);
    rszMessage_->setObjectName(QStringLiteral("rszMessage"));
    lsvMessage_ = new MessageListView;
    lsvMessage_->setObjectName(QStringLiteral("lsvMessage"));
    lsvMessage_->setAccessibleName(QStringLiteral("Messages"));
    lsvMessage_->resize(lsvMessage_->width(), px(kMessageListHeightTwips));
    model_ = new MessageListModel(this);
    lsvMessage_->setModel(model_);
    styleReportList(lsvMessage_);
    lsvMessage_->header()->setSectionsClickable(true);
    lsvMessage_->header()->setSortIndicatorShown(false);
    connect(lsvMessage_->header(), &QHeaderView::sectionClicked, this, &ListPane::columnClick);
    connect(lsvMessage_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) {
                if (!cur.isValid() || model_->removing())
                    return;
                MessageFolder folder;
                if (shownFolder(&folder))
                    emit messageCurrent(folder, model_->rowAt(cur.row()).code);
                else
                    emit previewCleared();
            });
    // The Delete key runs the Inbox's delete in every folder: the same
    // question, titled "Delete", and the rows go from the folder shown.
    connect(lsvMessage_, &MessageListView::deleteRequested, this, [this] {
        if (hasView_ && viewLayout(view_).page == ListPage::Message)
            emit deleteRequested();
    });
    connect(lsvMessage_, &MessageListView::openRequested, this, &ListPane::openMessageRequested);
    // The preview pane's place, kept until the reading part sets its pane in.
    previewSlot_ = new QWidget;
    previewSlot_->setObjectName(QStringLiteral("picPreviewSlot"));
    auto* slotLayout = new QVBoxLayout(previewSlot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    rszMessage_->addWidget(previewSlot_);
    rszMessage_->addWidget(lsvMessage_);

    stack_->insertWidget(int(ListPage::Sim), lsvSIM_);
    stack_->insertWidget(int(ListPage::Address), lsvAddress_);
    stack_->insertWidget(int(ListPage::Message), rszMessage_);
    stack_->setCurrentIndex(int(ListPage::Message));
    v->addWidget(stack_, 1);
}

void ListPane::setPreview(QWidget* preview)
{
    previewSlot_->layout()->addWidget(preview);
    // Tab reaches the pane's controls between the address list and the
    // message list, as if the pane had been built with the lists.
    QList<QWidget*> controls;
    for (QWidget* w = preview->nextInFocusChain(); w != preview && preview->isAncestorOf(w); w = w->nextInFocusChain())
        if (w->focusPolicy() != Qt::NoFocus)
            controls << w;
    QWidget* before = lsvAddress_;
    for (QWidget* w : controls) {
        QWidget::setTabOrder(before, w);
        before = w;
    }
}

QTreeView* ListPane::messageList() const { return lsvMessage_; }

// ------------------------------------------------------------------ views

void ListPane::showView(ViewKind view)
{
    const ViewLayout layout = viewLayout(view);
    stack_->setCurrentIndex(int(layout.page));
    if (layout.page == ListPage::Message) {
        const ColumnHeadings h = columnHeadings(view);
        model_->setHeadings(h.date, h.name);
        // A drag of messages names the table its codes belong to.
        lsvMessage_->setDragTable(view == ViewKind::Inbox    ? QStringLiteral("tbinqueue")
                                  : view == ViewKind::Outbox ? QStringLiteral("tboutqueue")
                                                             : QStringLiteral("tboutlog"));
    }
    view_ = view;
    hasView_ = true;
    emit viewShown(view);
}

bool ListPane::shownFolder(MessageFolder* folder) const
{
    if (!hasView_)
        return false;
    switch (view_) {
    case ViewKind::Inbox: *folder = MessageFolder::Inbox; return true;
    case ViewKind::Outbox: *folder = MessageFolder::Outbox; return true;
    case ViewKind::SentItems: *folder = MessageFolder::SentItems; return true;
    default: return false;
    }
}

QString ListPane::heading() const { return lblHeading_->text(); }

void ListPane::refreshHeading()
{
    QTreeWidgetItem* node = tree_.currentItem();
    const QString text = node ? node->text(0) : QString();
    int count = 0;
    QTreeView* list = lsvMessage_;
    switch (ListPage(stack_->currentIndex())) {
    case ListPage::Sim: list = lsvSIM_; break;
    case ListPage::Address: list = lsvAddress_; break;
    case ListPage::Message: break;
    }
    if (list->model())
        count = list->model()->rowCount();
    lblHeading_->setText(headingText(text, count));
    // A screen reader hears the folder and its count with the list.
    list->setAccessibleDescription(lblHeading_->text().trimmed());
}

// ------------------------------------------------------------ the fillers

void ListPane::clearMessages() { model_->clear(); }

void ListPane::clearAddressList()
{
    if (QAbstractItemModel* m = lsvAddress_->model())
        m->removeRows(0, m->rowCount());
}

void ListPane::populateAddress(const QString& group)
{
    if (populateAddressHook)
        populateAddressHook(group);
}

void ListPane::fillMessages(const MessageFill& fill, const QString& errorTitle)
{
    lsvMessage_->header()->setSortIndicatorShown(false);
    model_->reset(fill.rows);
    if (!fill.ok)
        prompt_.show(UserPrompt::Icon::Critical, errorTitle, fill.error, UserPrompt::Buttons::Ok);
    refreshHeading();
    if (model_->rowCount() > 0) {
        // Making the first row current shows it in the preview pane.
        const QModelIndex first = model_->index(0, 0);
        lsvMessage_->selectionModel()->setCurrentIndex(
            first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        lsvMessage_->scrollToTop();
    } else {
        emit previewCleared();
    }
}

void ListPane::populateInbox(const QString& folderKey)
{
    model_->clear();
    emit previewCleared();
    fillMessages(loadInboxRows(db_, folderKey), QStringLiteral("Unable to open Inbox"));
    emit unreadCountStale();
}

void ListPane::populateOutbox()
{
    model_->clear();
    emit previewCleared();
    fillMessages(loadOutboxRows(db_), QStringLiteral("Unable to open Outbox"));
}

void ListPane::populateSentItems(const QString& folderKey)
{
    model_->clear();
    emit previewCleared();
    fillMessages(loadSentRows(db_, folderKey), QStringLiteral("Unable to open Sent Items"));
}

void ListPane::columnClick(int column)
{
    if (isShowing(ViewKind::Outbox))
        return; // the Outbox keeps its send-time order
    bSortDescending_ = !bSortDescending_;
    const Qt::SortOrder order = bSortDescending_ ? Qt::DescendingOrder : Qt::AscendingOrder;
    if (column == MessageListModel::DateColumn)
        model_->sortByDate(bSortDescending_);
    else if (column == MessageListModel::NameColumn || column == MessageListModel::NumberColumn)
        model_->sort(column, order);
    else
        return;
    lsvMessage_->header()->setSortIndicatorShown(true);
    lsvMessage_->header()->setSortIndicator(column, order);
}

// ----------------------------------------------------------------- sizing

int ListPane::addressFirstColumnWidth(int listWidth, int numberColumn)
{
    // As the message list: the number keeps the design's 1595 twips, or
    // what a full number needs in this font when that is more.
    return std::max(px(1000), listWidth - std::max(px(1595), numberColumn));
}

int ListPane::messageNameColumnWidth(int listWidth, int otherColumns)
{
    // The name column takes what the other columns leave, reserving at least
    // the design's 3795 twips for them, and never goes below 1000 twips.
    return std::max(px(1000), listWidth - std::max(px(3795), otherColumns));
}

void ListPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitListColumns();
}

void ListPane::fitListColumns()
{
    const int w = width();
    const int number = QFontMetrics(lsvAddress_->font()).horizontalAdvance(kNumberSample) + cellPad(lsvAddress_);
    const int first = addressFirstColumnWidth(w, number + listChrome(lsvAddress_));
    // The number column takes the rest of the list (the last column does
    // not stretch by itself).
    const int second = std::max(number, w - first - listChrome(lsvAddress_));
    for (QTreeView* list : {lsvAddress_, lsvSIM_}) {
        list->header()->resizeSection(0, first);
        list->header()->resizeSection(1, second);
    }

    // The date, number and type columns fit their longest texts in this
    // font; the name column takes the rest.
    // Unread rows are bold: the fixed columns are measured in the bold font.
    QFont bold = lsvMessage_->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    auto* header = lsvMessage_->header();
    const int pad = cellPad(lsvMessage_);
    const int dateWidth = fm.horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) + 16 + 6 + pad;
    const int numberWidth = fm.horizontalAdvance(kNumberSample) + pad;
    const int typeWidth = std::max(fm.horizontalAdvance(QStringLiteral("Type")) + pad + 8, px(600));
    header->resizeSection(MessageListModel::DateColumn, dateWidth);
    header->resizeSection(MessageListModel::NumberColumn, numberWidth);
    header->resizeSection(MessageListModel::TypeColumn, typeWidth);
    header->resizeSection(MessageListModel::NameColumn,
                          messageNameColumnWidth(w, dateWidth + numberWidth + typeWidth + listChrome(lsvMessage_)));
}

// --------------------------------------------------------- engine changes

void ListPane::outboxRowAdded(qint64 code, const QDateTime& sendTime, const QString& name, const QString& number,
                              int type)
{
    if (!isShowing(ViewKind::Outbox))
        return;
    model_->append({code, sendTime, name, number, type, outboxIconKey(QString()), false});
    refreshHeading();
}

void ListPane::outboxRowSending(qint64 code)
{
    if (isShowing(ViewKind::Outbox))
        model_->setIcon(code, outboxIconKey(QStringLiteral("A")));
}

void ListPane::outboxRowWaiting(qint64 code)
{
    if (isShowing(ViewKind::Outbox))
        model_->setIcon(code, outboxIconKey(QString()));
}

void ListPane::outboxRowLogged(qint64 oldCode, qint64 newCode, const QString& status)
{
    if (isShowing(ViewKind::Outbox)) {
        if (model_->removeByCode(oldCode))
            refreshHeading();
        return;
    }
    if (!isShowing(ViewKind::SentItems))
        return;
    MessageRow row;
    QString folder;
    if (!readSentRow(db_, newCode, &row, &folder))
        return;
    if (folder.compare(st_.sCurrentFolder, Qt::CaseInsensitive) != 0)
        return;
    row.iconKey = sentIconKey(status);
    model_->append(row);
    refreshHeading();
}

void ListPane::messageStored(qint64 code, const QDateTime& when, const QString& name, const QString& number,
                             int type)
{
    emit unreadCountStale();
    if (!isShowing(ViewKind::Inbox) || st_.sCurrentFolder != QLatin1String("Inbox"))
        return;
    model_->append({code, when, name, number, type, inboxIconKey(QStringLiteral("N")), true});
    refreshHeading();
}

void ListPane::markedRead(qint64 code)
{
    // Codes are unique per table only: the row is the Inbox's only while an
    // Inbox folder is shown.
    if (isShowing(ViewKind::Inbox))
        model_->markRead(code);
    emit unreadCountStale();
}
