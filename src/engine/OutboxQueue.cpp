/*
 * Puts messages into tboutqueue and checks them first. enqueue checks the number. For a text (type
 * 1) it fills the merge fields from the address book, checks the merged text and packs it. It then
 * draws a code, inserts the row and raises the Outbox. rowAdded is sent at once, or after the
 * caller's transaction commits. AddToOutbox, AddToOutboxQuiet and AddGroupToOutbox differ only in
 * how they report enqueue's failures, while ResendFromLog copies a Sent Items row back in its own
 * transaction.
 */
#include "engine/OutboxQueue.h"

#include <QTimer>

#include "base/EngineState.h"
#include "sms/Gsm7.h"
#include "sms/SubmitPdu.h"
#include "base/Clock.h"
#include "base/Database.h"
#include "base/UserPrompt.h"

#include <QStringList>

namespace {

// The merge-field codes, in the order they are replaced, and the columns of
// tbaddrs they stand for.
constexpr const char* kMergeCodes[] = {"{sa}", "{fn}", "{ln}", "{mn}", "{co}", "{f1}", "{f2}", "{f3}"};

// Quotes each character and joins them with commas, so "ab" gives "a", "b"; this is the list shown
// in the unsupported-characters reason.
QString quotedList(const QString& chars)
{
    QStringList items;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        QString ch(chars.at(i));
        // A surrogate pair is kept as one item so a character outside the BMP is not split in two;
        // a high surrogate in last place stays alone.
        if (chars.at(i).isHighSurrogate() && i + 1 < chars.size())
            ch += chars.at(++i);
        items << QLatin1Char('"') + ch + QLatin1Char('"');
    }
    return items.join(QStringLiteral(", "));
}

// Whether the text's last character before any trailing blanks is a CR.
bool endsWithCarriageReturn(const QString& text)
{
    // Blanks are skipped from the end first, so "hi\r  " counts as ending in CR and "   " does
    // not.
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return n > 0 && text.at(n - 1) == QLatin1Char('\r');
}

} // namespace

OutboxQueue::OutboxQueue(Database& db, UserPrompt& prompt, CycleState& cycle, const Clock& clock,
                         QObject* parent)
    : QObject(parent), db_(db), prompt_(prompt), cycle_(cycle), clock_(clock)
{
}

void OutboxQueue::raiseOutbox()
{
    // Resetting sngSendCount to 1 together with the flag makes the sending step look now rather
    // than later in its count.
    cycle_.bOutboxChanged = true;
    cycle_.sngSendCount = 1;
}

bool OutboxQueue::canSendText(const QString& text, QString* why)
{
    bool ok = true;
    // ok turns false when some character is in neither the default alphabet nor its extension
    // table; the septet string is then not used.
    const QString septets = gsm7::storedSeptets(text, &ok);
    QString reason;
    if (!ok)
        reason = QStringLiteral("The message contains characters that a text message cannot carry: %1.")
                     .arg(quotedList(gsm7::unsupportedCharacters(text)));
    else if (septets.isEmpty())
        reason = QStringLiteral("The message is empty.");
    else if (septets.size() == gsm7::kMaxSeptets + 1 && septets.endsWith(QLatin1Char('\r')) &&
             !endsWithCarriageReturn(text))
        // Only the pad after a final '@' went over the limit.
        reason = QStringLiteral("A text message of %1 characters cannot end in \"@\"; remove it or shorten "
                                "the text by one character.")
                     .arg(gsm7::kMaxSeptets);
    else if (septets.size() > gsm7::kMaxSeptets)
        reason = QStringLiteral("The message is %1 characters long; a text message carries at most %2 "
                                "(each of \u20AC [ ] { } | \\ ^ ~ counts as two).")
                     .arg(septets.size())
                     .arg(gsm7::kMaxSeptets);
    if (why)
        *why = reason;
    // An empty reason means sendable; *why is then set to empty as well, so a caller's old text is
    // cleared.
    return reason.isEmpty();
}

bool OutboxQueue::canSendTo(const QString& number, QString* why)
{
    if (pdu::isSendableNumber(number))
        return true;
    if (why)
        *why = unsendableNumbersText({QLatin1Char('"') + number + QLatin1Char('"')});
    return false;
}

QString OutboxQueue::unsendableNumbersText(const QStringList& labels)
{
    // A long file or group names its first few.
    constexpr int kNamed = 10;
    // With 13 labels the first 10 are joined and " and 3 more" is added; with 10 or fewer all are
    // named.
    QString named = labels.mid(0, kNamed).join(QStringLiteral(", "));
    if (labels.size() > kNamed)
        named += QStringLiteral(" and %1 more").arg(labels.size() - kNamed);
    return QStringLiteral("%1 %2 cannot be sent to: a phone number is an optional \"+\" and 1 to 20 digits, "
                          "without blanks or other signs.")
        .arg(labels.size() == 1 ? QStringLiteral("The phone number") : QStringLiteral("The phone numbers"), named);
}

QStringList OutboxQueue::addressValues(const QString& number, bool* ok)
{
    const Recordset rs = db_.query(
        QStringLiteral("SELECT addrslt,addrnam1,addrnam2,addrno,addrco,addrf1,addrf2,addrf3 "
                       "FROM tbaddrs WHERE addrno=?"),
        {number});
    *ok = rs.ok();
    QStringList values;
    // An unknown number and a failed query both give eight empty strings; only the query's failure
    // sets *ok false, a missing entry does not. Only the first matching row is read.
    for (int i = 0; i < 8; ++i)
        values << (rs.ok() && !rs.isEmpty() ? NullToEmpty(rs.value(0, i)) : QString());
    return values;
}

QString OutboxQueue::mergeValues(const QString& text, const QStringList& values)
{
    QString merged = text;
    // Codes are replaced in order, so a value that itself contains a later code, such as "{f1}",
    // has that code replaced by the later pass.
    for (int i = 0; i < 8; ++i)
        merged.replace(QLatin1String(kMergeCodes[i]), values.value(i), Qt::CaseSensitive);
    return merged;
}

QString OutboxQueue::MergeFields(const QString& number, const QString& text, bool* ok)
{
    bool dbOk = true;
    // Unlike enqueue, the merged text is returned even after a database error, with every field
    // empty.
    const QString merged = mergeValues(text, addressValues(number, &dbOk));
    if (ok)
        *ok = dbOk;
    return merged;
}

OutboxQueue::Failure OutboxQueue::enqueue(const QString& number, int type, const QString& content,
                                          const QDateTime& sendTime, int priority, QString* error)
{
    // A number the modem cannot take would only be logged as failed by the
    // sender, with nobody told; it is refused here, for every caller.
    if (!canSendTo(number, error))
        return Failure::Text;
    QString stored = content;
    // Non-text types keep this lone blank as the name sent with rowAdded.
    QString name = QStringLiteral(" ");
    if (type == 1) {
        bool dbOk = true;
        const QStringList values = addressValues(number, &dbOk);
        if (!dbOk) {
            *error = databaseFailureText();
            return Failure::Database;
        }
        // The text is checked after merging: a field may bring in a
        // character the alphabet lacks or make the text too long.
        const QString merged = mergeValues(content, values);
        if (!canSendText(merged, error))
            return Failure::Text;
        stored = gsm7::packText(merged);
        // Known number: "first last"; unknown: both empty, a blank alone.
        name = values[1] + QLatin1Char(' ') + values[2];
    }

    // A negative code means the code could not be drawn; nothing has been inserted yet.
    const qint64 code = GetNextCode(db_, CodeOutbox);
    if (code < 0) {
        *error = databaseFailureText();
        return Failure::Database;
    }
    // An invalid send time means due now, by the injected clock.
    const QDateTime due = sendTime.isValid() ? sendTime : clock_.now();
    // An empty number or content is stored as NULL, which the deferred check matches with IS.
    if (!db_.exec(QStringLiteral("INSERT INTO tboutqueue(msgcode,msgno,msgtype,msgcontent,msgout,msgoutpri) "
                                 "VALUES(?,?,?,?,?,?)"),
                  {code, NullIfEmpty(number), type, NullIfEmpty(stored), dbtime::toDb(due), priority})) {
        *error = databaseFailureText();
        return Failure::Database;
    }
    raiseOutbox();
    // Outside a transaction the insert is already final, so the list is told at once.
    if (!db_.inTransaction()) {
        emit rowAdded(code, due, name, number, type);
        return Failure::None;
    }
    // Inside a caller's transaction (the hand-in) the row exists only once
    // that commits: tell the lists after it, and only if the row is there.
    // A rolled-back row's code is drawn again, so the whole row is matched.
    QTimer::singleShot(0, this, [this, code, due, name, number, type, stored] {
        // The check runs once, on a later turn of the event loop; if the transaction is still open
        // then, the signal is dropped, not retried.
        if (db_.isOpen() && !db_.inTransaction() &&
            db_.query(QStringLiteral("SELECT 1 FROM tboutqueue WHERE msgcode = ? AND msgno IS ? "
                                     "AND msgcontent IS ?"),
                      {code, NullIfEmpty(number), NullIfEmpty(stored)})
                    .size() == 1)
            emit rowAdded(code, due, name, number, type);
    });
    return Failure::None;
}

bool OutboxQueue::AddToOutboxQuiet(const QString& number, int type, const QString& content,
                                   const QDateTime& sendTime, int priority, QString* error)
{
    QString reason;
    // A local string always receives the reason, because enqueue writes to *error without checking
    // it.
    const bool ok = enqueue(number, type, content, sendTime, priority, &reason) == Failure::None;
    if (error)
        *error = reason;
    return ok;
}

bool OutboxQueue::AddToOutbox(const QString& number, int type, const QString& content,
                              const QDateTime& sendTime, int priority)
{
    QString reason;
    switch (enqueue(number, type, content, sendTime, priority, &reason)) {
    case Failure::None:
        return true;
    case Failure::Text:
        prompt_.warning(reason);
        return false;
    case Failure::Database:
        prompt_.databaseError(reason);
        return false;
    }
    // Reached only if enqueue returned a value outside the enum.
    return false;
}

int OutboxQueue::AddGroupToOutbox(const QString& group, int type, const QString& content,
                                  const QDateTime& sendTime, int priority)
{
    const Recordset members =
        db_.query(QStringLiteral("SELECT addrno FROM tbaddrgrps WHERE grpnam=?"), {group});
    // If the members cannot be read, one database error is shown and nothing is queued.
    if (!members.ok()) {
        prompt_.databaseError(databaseFailureText());
        return 0;
    }
    int queued = 0;
    // The same reason for many members is shown once.
    QStringList textReasons;
    bool databaseFailed = false;
    for (int i = 0; i < members.size(); ++i) {
        QString reason;
        // Each member goes through enqueue alone, so one failure does not stop the rest; a number
        // listed twice in the group is queued twice.
        switch (enqueue(NullToEmpty(members.value(i, 0)), type, content, sendTime, priority, &reason)) {
        case Failure::None:
            ++queued;
            break;
        case Failure::Text:
            // Number reasons name their number and stay distinct; the same text reason from many
            // members is kept once.
            if (!textReasons.contains(reason))
                textReasons << reason;
            break;
        case Failure::Database:
            databaseFailed = true;
            break;
        }
    }
    for (const QString& reason : textReasons)
        prompt_.warning(reason);
    if (databaseFailed)
        prompt_.databaseError(databaseFailureText());
    return queued;
}

qint64 OutboxQueue::ResendFromLog(qint64 logCode, QString* refusal)
{
    // Every early return below leaves without commit, so no partial copy stays.
    Transaction tx(db_);
    if (!tx.ok())
        return -1;
    // Sent Items keep the rows that failed for their number too.
    const Recordset logged = db_.query(QStringLiteral("SELECT msgno FROM tboutlog WHERE msgcode=?"), {logCode});
    if (!logged.ok() || logged.isEmpty())
        return -1;
    if (!canSendTo(NullToEmpty(logged.value(0, 0)), refusal))
        return -1;
    const qint64 newCode = GetNextCode(db_, CodeOutbox);
    if (newCode < 0)
        return -1;
    // msgoutpri is not copied, so the new row takes the column's default priority; changes() must
    // be 1, so a log row gone since the select fails the resend.
    if (!db_.exec(QStringLiteral("INSERT INTO tboutqueue(msgcode,msgno,msgtype,msgcontent,msgout,msgcreated) "
                                 "SELECT ?,msgno,msgtype,msgcontent,?,msgcreated FROM tboutlog WHERE msgcode=?"),
                  {newCode, dbtime::toDb(clock_.now()), logCode}) ||
        db_.changes() != 1)
        return -1;
    if (!tx.commit())
        return -1;
    // The Outbox is raised only after the commit, and no rowAdded is sent for a resent row.
    raiseOutbox();
    return newCode;
}
