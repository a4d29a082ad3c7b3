#pragma once
// Files that must outlive the program and the machine: written completely,
// synced before anything relies on them, and replaced only whole.
#include <QByteArray>
#include <QString>

namespace durable {

// Writes every byte to the descriptor. A write that takes nothing, or
// fails for any reason but an interruption, is an error.
bool writeAll(int fd, const QByteArray& bytes);

// Makes a file's content durable.
bool syncFile(const QString& path);
// Makes an entry of the folder (a file created or renamed in it) durable.
bool syncFolder(const QString& folder);

// Renames from over to and makes the new entry durable.
bool putInPlace(const QString& from, const QString& to);

// Gives the file the content bytes: written beside it (path + besideSuffix),
// synced, renamed over it. When any step fails the file is as it was.
bool replace(const QString& path, const QByteArray& bytes, const QString& besideSuffix);

// What an append does with a last line the file holds without its LF (a
// write cut short by a full disk or by the program's death), so that every
// record starts on a fresh line.
enum class TornLine {
    Cut,   // cut off: for records that could read as another one when cut
    Close, // ended with LF, left to be skipped as unreadable: for records
           // with a check, in a file whose readers take a size that grew
           // for a line appended meanwhile
};

// Appends whole lines, each ended by LF, to a file opened for reading and
// appending. With TornLine::Cut, what a failed write left is cut off again.
// Synced with fdatasync unless sync is false.
bool appendLines(int fd, const QByteArray& lines, TornLine torn, bool sync = true);

} // namespace durable
