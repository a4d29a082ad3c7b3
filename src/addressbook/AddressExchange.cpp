/*
 * Moves address book rows between tbaddrs and delimited text files, in both directions. Export
 * runs one query per chosen number and writes the whole file through QSaveFile, so the file is
 * replaced only when every record was written. Import first opens import.log and reads the whole
 * source file. It then passes each record from addrfile::FieldReader to RecordImporter, which maps
 * and checks the fields, stores the record in its own transaction and returns the record's log
 * line. kFields ties it together: its order is the target numbering used by Mapping, the export
 * column order and the source of each length limit.
 */
#include "addressbook/AddressExchange.h"

#include "base/AppPaths.h"
#include "base/Database.h"
#include "base/TextUtil.h"
#include "base/UserPrompt.h"
#include "sms/AddressFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace addrx {

namespace {

// Index t holds target t+1, so kFirstNameTarget 2 is index 1 and kNumberTarget 4 is index 3.
// Labels ending in '*' mark the two fields mappingComplete requires.
const std::array<FileField, kFieldCount> kFields = {{
    {"Salutation", "addrslt", 20},
    {"First Name*", "addrnam1", 255},
    {"Last Name", "addrnam2", 255},
    {"Mobile Number*", "addrno", 20},
    {"Email", "addreml", 255},
    {"Street Address", "addrstaddr", 255},
    {"Postal Code", "addrpcd", 20},
    {"Contact Number", "addrctn", 20},
    {"Extension", "addrcte", 20},
    {"Fax Number", "addrfax", 20},
    {"Company Name", "addrco", 255},
    {"Department", "addrdpt", 255},
    {"Job Title", "addrttl", 255},
    {"Remark", "addrrem", 255},
    {"Custom Field 1", "addrf1", 255},
    {"Custom Field 2", "addrf2", 255},
    {"Custom Field 3", "addrf3", 255},
}};

// Set as the record's remark whenever any mapped value is cut. decide replaces it when the record
// fails, so a failure's reason is logged instead.
const QString kTruncated = QStringLiteral("(One or more fields truncated)");

// NUL, escapes and the like come from a binary file or a broken export and
// would be stored and sent as they are. TAB and line breaks are white space
// a quoted field may hold; the export writes each as a blank.
bool holdsControlCharacter(const QString& value)
{
    for (const QChar c : value)
        if (c.category() == QChar::Other_Control && c != u'\t' && c != u'\r' && c != u'\n')
            return true;
    return false;
}

// The field's label without the mark of a required field.
QString plainLabel(const FileField& field)
{
    QString label = QLatin1String(field.label);
    if (label.endsWith(QLatin1Char('*')))
        label.chop(1);
    return label;
}

// The columns in kFields order, so each exported record lists its values in label order and can be
// mapped one to one on re-import.
QString allColumns()
{
    QStringList cols;
    for (const FileField& f : kFields)
        cols << QLatin1String(f.column);
    return cols.join(QLatin1Char(','));
}

// The file's error, after its path: "Permission denied" alone does not
// say which file.
QString fileError(const QFileDevice& file)
{
    return QStringLiteral("%1\n%2").arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
}

// readAll returns whatever it got, so the device error is checked after it as well. text is set
// only on success, and the error always names the file.
bool readWholeFile(const QString& path, QString* text, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = fileError(file);
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = fileError(file);
        return false;
    }
    *text = addrfile::decodeText(bytes);
    return true;
}

// import.log, written as the import goes; the file is closed when this
// goes out of scope, whatever path the import took.
class ImportLog {
public:
    explicit ImportLog(const QString& path) : file_(path) {}
    // Truncate: the log of an earlier import is replaced, not appended to.
    bool open() { return file_.open(QIODevice::WriteOnly | QIODevice::Truncate); }
    QString errorString() const { return fileError(file_); }
    void line(const QString& text) { file_.write((text + QLatin1String("\r\n")).toUtf8()); }

private:
    QFile file_;
};

// One record of the import, as ImportRecord and InsertImportedRecord do it.
class RecordImporter {
public:
    // Holds references only. The counters in result are updated in place, so the caller sees
    // partial counts even after an abort.
    RecordImporter(Database& db, const ImportOptions& options, ImportResult& result)
        : db_(db), opt_(options), r_(result)
    {
    }

    // The log line of the record; false when the import must stop.
    bool run(const QStringList& fields, QString* logLine)
    {
        // Counted before any check, so a record's log number is its position in the file (after
        // the header), whether it imports, skips or fails.
        r_.total += 1;
        QString status;
        QString remark;
        QStringList columns;
        QVariantList values;
        QString number;
        QString controlled; // the first mapped field that holds a control character
        for (int t = 0; t < kFieldCount; ++t) {
            const int pos = opt_.mapping[size_t(t)];
            // A position of 0 means the target is unmapped. fields.value returns an empty string
            // for a position past the record's end, so a short record yields blanks rather than an
            // error.
            if (pos <= 0)
                continue;
            QString value = fields.value(pos - 1);
            // Only the first offending field's label is kept for the remark, in target order.
            if (controlled.isEmpty() && holdsControlCharacter(value))
                controlled = plainLabel(kFields[size_t(t)]);
            // The number is trimmed and cut once; that one value is checked,
            // replaced, stored and made a member.
            if (t + 1 == kNumberTarget)
                value = trimBlanks(value);
            // Length is checked after trimming for the number only. A 25-character mobile number
            // is trimmed, then cut to 20, and the record is still stored with the truncation
            // remark.
            if (value.size() > kFields[size_t(t)].maxLength) {
                value.truncate(kFields[size_t(t)].maxLength);
                remark = kTruncated;
            }
            if (t + 1 == kNumberTarget)
                number = value;
            columns << QLatin1String(kFields[size_t(t)].column);
            // The number is bound as it stands, because decide has already rejected an empty one;
            // every other value passes through NullIfEmpty.
            values << (t + 1 == kNumberTarget ? QVariant(value) : NullIfEmpty(value));
        }
        // Read straight from the record, untrimmed and uncut, only for the blank check. If the
        // first name is unmapped, the mapping value 0 makes the position -1, value() returns
        // empty, and the record fails as blank.
        const QString firstName = fields.value(opt_.mapping[kFirstNameTarget - 1] - 1);

        const bool ok = decide(number, firstName, controlled, columns, values, &status, &remark);
        *logLine = QStringLiteral("%1\t").arg(r_.total, 7, 10, QLatin1Char('0')) + status + remark;
        return ok;
    }

private:
    bool decide(const QString& number, const QString& firstName, const QString& controlled,
                const QStringList& columns, const QVariantList& values, QString* status, QString* remark)
    {
        // The checks run in order: blank number, blank first name, control characters, then the
        // database. A failure here returns true, so the import goes on to the next record.
        if (number.isEmpty()) {
            *status = QStringLiteral("Failed\t");
            *remark = QStringLiteral("(Mobile Number is blank)");
            r_.failed += 1;
            return true;
        }
        if (trimBlanks(firstName).isEmpty()) {
            *status = QStringLiteral("Failed\t");
            *remark = QStringLiteral("(First Name is blank)");
            r_.failed += 1;
            return true;
        }
        if (!controlled.isEmpty()) {
            *status = QStringLiteral("Failed\t");
            *remark = QStringLiteral("(%1 holds control characters)").arg(controlled);
            r_.failed += 1;
            return true;
        }
        // Each record gets its own transaction; if one cannot be begun, the whole import stops
        // with the database error.
        Transaction tx(db_);
        if (!tx.ok()) {
            r_.aborted = true;
            r_.error = db_.lastError();
            return false;
        }
        // The duplicate check runs inside the transaction, so the delete and insert below act on
        // what it saw. A query error aborts the import rather than failing one record.
        const Recordset found = db_.query(QStringLiteral("select addrno from tbaddrs where addrno=?"), {number});
        if (!found.ok()) {
            r_.aborted = true;
            r_.error = found.error();
            return false;
        }
        if (!found.isEmpty()) {
            // Without replace, the transaction is rolled back and nothing of the record is
            // written.
            if (!opt_.replace) {
                tx.rollback();
                *status = QStringLiteral("Skipped\t");
                *remark = QStringLiteral("(Duplicate record)");
                r_.skipped += 1;
                return true;
            }
            // Only the address row goes; the memberships of the number stay.
            if (!db_.exec(QStringLiteral("delete from tbaddrs where addrno=?"), {number})) {
                tx.rollback();
                *status = QStringLiteral("Failed\t");
                r_.failed += 1;
                return true;
            }
        }
        // One placeholder per mapped column, matching values one to one.
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        // The && chain stops at the first failure: the membership is inserted only after the
        // address row, and commit runs only if both succeeded. "or ignore" keeps an existing
        // membership from failing the record.
        const bool written =
            db_.exec(QStringLiteral("insert into tbaddrs (%1) values (%2)")
                         .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                     values) &&
            (opt_.group.isEmpty() ||
             db_.exec(QStringLiteral("insert or ignore into tbaddrgrps (grpnam,addrno) values (?,?)"),
                      {opt_.group, number})) &&
            tx.commit();
        if (!written) {
            tx.rollback();
            *status = QStringLiteral("Failed  ");
            r_.failed += 1;
            return true;
        }
        // Stays true once any record has committed, even if later ones fail or the import aborts.
        r_.inserted = true;
        *status = QStringLiteral("OK      ");
        r_.imported += 1;
        return true;
    }

    Database& db_;
    const ImportOptions& opt_;
    ImportResult& r_;
};

} // namespace

const std::array<FileField, kFieldCount>& fileFields() { return kFields; }

// ------------------------------------------------------------ export

bool writeExportFile(Database& db, const QStringList& numbers, const QString& path, QString* error)
{
    // QSaveFile writes to a temporary file and replaces path only on commit, so cancelWriting
    // leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const QString sql = QStringLiteral("select %1 from tbaddrs where addrno=?").arg(allColumns());
    for (const QString& number : numbers) {
        const Recordset rs = db.query(sql, {number});
        if (!rs.ok()) {
            *error = rs.error();
            file.cancelWriting();
            return false;
        }
        // A number with no row writes nothing. Only the first row of a result is exported.
        if (rs.isEmpty())
            continue;
        QStringList values;
        for (const QVariant& v : rs.rows().first())
            values << NullToEmpty(v);
        if (file.write(addrfile::exportRecord(values)) < 0) {
            *error = file.errorString();
            file.cancelWriting();
            return false;
        }
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool exportAddresses(Database& db, UserPrompt& prompt, const QStringList& numbers, const QString& path)
{
    // An empty path returns false without any prompt.
    if (path.isEmpty())
        return false;
    // Any answer other than Ok, including closing the box, cancels before the file is touched.
    if (QFileInfo::exists(path) &&
        prompt.show(UserPrompt::Icon::Question, QStringLiteral("File already exists"),
                    QStringLiteral("Overwrite existing file?"), UserPrompt::Buttons::OkCancel) != UserPrompt::Answer::Ok)
        return false;
    QString error;
    if (!writeExportFile(db, numbers, path, &error)) {
        prompt.error(error);
        return false;
    }
    // Reached only after commit succeeded, so "Export completed" means the file is in place.
    prompt.show(UserPrompt::Icon::Information, QStringLiteral("Note"), QStringLiteral("Export completed"),
                UserPrompt::Buttons::Ok);
    return true;
}

// ------------------------------------------------------------ import

bool mappingComplete(const Mapping& mapping)
{
    // Index = target - 1: first name is index 1 and mobile number is index 3.
    return mapping[kFirstNameTarget - 1] > 0 && mapping[kNumberTarget - 1] > 0;
}

QString ImportResult::summaryText() const
{
    return QStringLiteral("Total: %1\r\nImported: %2\r\nSkipped: %3\r\nFailed: %4\r\n\r\n"
                          "Click Yes to view the log file")
        .arg(total)
        .arg(imported)
        .arg(skipped)
        .arg(failed);
}

bool readFirstRecord(const QString& file, QStringList* fields, QString* error)
{
    QString text;
    if (!readWholeFile(file, &text, error))
        return false;
    addrfile::FieldReader reader(text);
    // A file with no record at all, such as an empty one, is reported this way.
    if (!reader.next(fields)) {
        *error = QStringLiteral("Input past end of file");
        return false;
    }
    return true;
}

ImportResult importFile(Database& db, const ImportOptions& options, const QString& logPath,
                        const ImportProgress& progress)
{
    ImportResult r;
    ImportLog log(logPath);
    // The log is opened before the source is read, so an unwritable log aborts without reading the
    // file.
    if (!log.open()) {
        r.aborted = true;
        r.error = log.errorString();
        return r;
    }
    log.line(QStringLiteral("Rec No\tStatus\tRemark"));
    log.line(QStringLiteral("------\t------\t------"));

    QString text;
    // On a read failure the log keeps only its two heading lines.
    if (!readWholeFile(options.file, &text, &r.error)) {
        r.aborted = true;
        return r;
    }
    addrfile::FieldReader reader(std::move(text));
    QStringList fields;
    // The header record is read and discarded whatever it holds; on an empty file the loop below
    // then reads nothing.
    if (options.skipHeader)
        reader.next(&fields);
    RecordImporter importer(db, options, r);
    qint64 lastReport = -1;
    while (reader.next(&fields)) {
        QString line;
        if (!importer.run(fields, &line))
            return r;  // the log keeps the lines so far, without its end line
        log.line(line);
        // Progress is reported after a record once at least 4096 more characters have been read,
        // and always when the reader reaches the end. A 10000-character file therefore gets two or
        // three calls, the last at 10000 of 10000.
        if (progress && (reader.position() - lastReport >= 4096 || reader.position() == reader.size())) {
            lastReport = reader.position();
            progress(reader.position(), reader.size());
        }
    }
    log.line(QStringLiteral("--- End of Log ---"));
    return r;
}

// Resolved through AppPaths each time it is called.
QString importLogPath() { return AppPaths::filePath(QStringLiteral("import.log")); }

} // namespace addrx
