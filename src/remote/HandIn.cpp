#include "remote/HandIn.h"

#include "engine/OutboxQueue.h"
#include "remote/RemoteInput.h"
#include "base/Database.h"
#include "base/SharedFlagBlock.h"
#include "base/UserPrompt.h"

#include <QCryptographicHash>

#include <limits>

HandIn::HandIn(Database& db, OutboxQueue& queue, SharedFlagBlock& outboxFlag,
               UserPrompt& prompt, QObject* parent)
    : QObject(parent), db_(db), queue_(queue), flag_(outboxFlag), prompt_(prompt)
{
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &HandIn::runImport);
}

void HandIn::importOutTemp()
{
    // Lower the flag before the table is read: a row handed in while this
    // import runs raises it again and is taken by the next tick.
    flag_.writeFloat(0.0f);
    // The other program may have written a due row straight into the
    // Outbox before it raised the flag: the sending step looks at once,
    // whatever this import finds.
    queue_.raiseOutbox();
    // Each signal walks the whole table again, so rows left behind by an
    // earlier import, or changed since, are taken.
    resumeAfter_ = std::numeric_limits<qint64>::min();
    seen_.clear();
    afterBusy_ = false;
    runImport();
}

QByteArray HandIn::rowPrint(const QVariant& number, const QVariant& content, const QVariant& out)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QVariant* v : {&number, &content, &out}) {
        hash.addData(v->isNull() ? QByteArrayView("N") : QByteArrayView("V"));
        const QByteArray bytes = v->toString().toUtf8();
        hash.addData(QByteArray::number(bytes.size()) + ':');
        hash.addData(bytes);
    }
    return hash.result();
}

void HandIn::runImport()
{
    // The connection is shared with the rest of the program. Rows queued
    // inside another part's open transaction would vanish with its rollback
    // after they were deleted here, so wait until it is closed.
    if (db_.inTransaction()) {
        retry_.start(retryMs_);
        return;
    }

    // The rows first, then one transaction per row not judged before. A
    // large hand-in is taken in slices in the order of msgcode, so that the
    // window and the server stay responsive; the next slice follows from
    // the event loop. Going on after the lock was met: a quick look is
    // enough, the next try follows anyway.
    const Database::ShortWait quickLook(db_, afterBusy_ ? Database::kBusyRecheckMs : Database::kBusyTimeoutMs);
    const Recordset rs = db_.query(QStringLiteral("SELECT msgcode, msgno, msgcontent, msgout FROM tbouttemp "
                                                  "WHERE msgcode > ? ORDER BY msgcode LIMIT ?"),
                                   {resumeAfter_, kRowsReadPerPass});
    if (!rs.ok() && db_.lastWasBusy()) {
        afterBusy_ = true;
        retry_.start(busyRetryMs_);
        return;
    }
    const int read = rs.ok() ? rs.size() : 0;
    bool more = read == kRowsReadPerPass;

    int queued = 0, left = 0, tried = 0;
    bool busy = false;
    QStringList report;
    for (int i = 0; i < read; ++i) {
        const qint64 code = rs.value(i, 0).toLongLong();
        QByteArray row = rowPrint(rs.value(i, 1), rs.value(i, 2), rs.value(i, 3));
        const auto known = refused_.constFind(code);
        if (known != refused_.cend() && *known == row) {
            // Refused before and unchanged since: it would be refused again.
            seen_.insert(code);
            resumeAfter_ = code;
            ++left;
            continue;
        }
        // What the row itself shows is judged without a transaction.
        QDateTime due;
        QString reason = refusal(rs.value(i, 1), rs.value(i, 2), rs.value(i, 3), &due);
        RowResult result = RowResult::Refused;
        if (reason.isEmpty()) {
            if (tried == kRowsPerPass) {
                more = true;
                break;
            }
            ++tried;
            result = importRow(code, &row, &reason);
        }
        if (result == RowResult::Busy) {
            // The rest of the pass waits until the lock is free again.
            busy = true;
            break;
        }
        resumeAfter_ = code;
        refused_.remove(code);
        switch (result) {
        case RowResult::Queued: ++queued; break;
        case RowResult::Gone:
        case RowResult::Busy: break;
        case RowResult::Refused:
            refused_.insert(code, row);
            Q_FALLTHROUGH();
        case RowResult::Failed:
            seen_.insert(code);
            ++left;
            if (reported_.value(code) != row) {
                reported_.insert(code, row);
                report.append(QStringLiteral("Row %1: %2").arg(code).arg(reason));
            }
            break;
        }
    }
    lastQueued_ = queued;
    afterBusy_ = busy;
    if (busy) {
        retry_.start(busyRetryMs_);
    } else if (more) {
        // A slice that only passed over rows judged before cost little.
        retry_.start(tried > 0 ? retryMs_ : 0);
    } else if (rs.ok()) {
        // Through the whole table: what was refused and is gone is
        // forgotten, so that its code may come back with any content.
        for (auto* known : {&refused_, &reported_})
            known->removeIf([this](const auto& it) { return !seen_.contains(it.key()); });
    }

    emit imported(queued, left);

    // Shown after every transaction is closed, once per row and content,
    // without waiting for an answer: the import runs inside the activity
    // cycle, which goes on (acknowledgements, sending) while nobody reads it.
    // The refused rows of every pass join one box while it is open.
    const QString title = QStringLiteral("Warning");
    if (!rs.ok()) {
        if (!tableErrorShown_) {
            tableErrorShown_ = true;
            prompt_.notify(UserPrompt::Icon::Warning, title,
                           QStringLiteral("Unable to read messages handed in by another program.\n") + rs.error(),
                           QStringLiteral("hand-in unreadable"));
        }
    }
    if (!report.isEmpty())
        prompt_.notify(UserPrompt::Icon::Warning, title,
                       QStringLiteral("Unable to queue messages handed in by another program. "
                                      "They stay in tbouttemp.\n") +
                           report.join(QLatin1Char('\n')),
                       QStringLiteral("hand-in refused"));
}

QString HandIn::refusal(const QVariant& msgno, const QVariant& msgcontent, const QVariant& msgout,
                        QDateTime* due) const
{
    const QString number = NullToEmpty(msgno).trimmed();
    const QString content = NullToEmpty(msgcontent);
    const QString out = NullToEmpty(msgout).trimmed();
    if (number.isEmpty())
        return QStringLiteral("the number is empty.");
    // The rule of the send page: a number the modem cannot send to would
    // only be logged as failed.
    QString why;
    if (!OutboxQueue::canSendTo(number, &why))
        return why;
    if (content.trimmed().isEmpty())
        return QStringLiteral("the message is empty.");
    // No send time means now.
    *due = out.isEmpty() ? queue_.clock().now() : RemoteInput::parseSendTime(out);
    if (!due->isValid())
        return QStringLiteral("the send time \"%1\" is not a date.").arg(out);
    return QString();
}

HandIn::RowResult HandIn::importRow(qint64 code, QByteArray* row, QString* reason)
{
    // A lock held by another program is no fault of the row, nor is any
    // other fault of the database.
    auto failed = [this, reason](const QString& why) {
        if (db_.lastWasBusy())
            return RowResult::Busy;
        *reason = why;
        return RowResult::Failed;
    };
    Transaction t(db_);
    if (!t.ok())
        return failed(db_.lastError());
    // Read the row again inside the transaction: the other program may have
    // changed or withdrawn it since the codes were read.
    const Recordset rs =
        db_.query(QStringLiteral("SELECT msgno, msgcontent, msgout FROM tbouttemp WHERE msgcode = ?"), {code});
    if (!rs.ok())
        return failed(rs.error());
    if (rs.isEmpty())
        return RowResult::Gone;
    *row = rowPrint(rs.value(0, 0), rs.value(0, 1), rs.value(0, 2));

    QDateTime due;
    const QString refused = refusal(rs.value(0, 0), rs.value(0, 1), rs.value(0, 2), &due);
    if (!refused.isEmpty()) {
        *reason = refused;
        return RowResult::Refused;
    }
    const QString number = NullToEmpty(rs.value(0, 0)).trimmed();
    const QString content = NullToEmpty(rs.value(0, 1));

    // Delete first: the queue's insert is then the last step before the
    // commit, and a failed insert rolls the delete back with it.
    if (!db_.exec(QStringLiteral("DELETE FROM tbouttemp WHERE msgcode = ?"), {code}))
        return failed(db_.lastError());
    if (db_.changes() != 1)
        return RowResult::Gone;
    QString why;
    if (!queue_.AddToOutboxQuiet(number, 1, content, due, 9, &why)) {
        if (why.isEmpty() || why == OutboxQueue::databaseFailureText())
            return failed(why.isEmpty() ? QStringLiteral("the message cannot be queued.") : why);
        *reason = why;
        return RowResult::Refused;
    }
    if (!t.commit())
        return failed(db_.lastError());
    return RowResult::Queued;
}
