/*
 * Provides POSIX helpers that make file writes survive a crash. replace writes a sibling file,
 * syncs it and renames it over the target, then syncs the folder. appendLines first finds where
 * the last complete line ends, then handles a torn last line before writing and syncing. Both rely
 * on writeAll to push every byte through short writes.
 */
#include "base/DurableFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace durable {

namespace {

bool syncPath(const QString& path, int flags)
{
    // A folder is opened read-only with O_DIRECTORY only so that fsync can reach its entries.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return false;
    // A failure of close is not looked at; only the fsync result counts.
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Where the file's complete lines end: after its last LF.
bool completeLinesEnd(int fd, off_t size, off_t* end)
{
    char buf[512];
    off_t to = size;
    // The file is scanned backwards in 512-byte chunks. For a 1000-byte file it reads bytes 488 to
    // 1000 first; an LF at buffer index 10 gives end 499. With no LF, the next chunk is 0 to 488.
    // A file with no LF at all, or an empty one, gives 0.
    while (to > 0) {
        const off_t from = std::max<off_t>(0, to - off_t(sizeof buf));
        const ssize_t n = ::pread(fd, buf, size_t(to - from), from);
        if (n != to - from)
            return false;
        if (const void* lf = ::memrchr(buf, '\n', size_t(n))) {
            *end = from + (static_cast<const char*>(lf) - buf) + 1;
            return true;
        }
        to = from;
    }
    *end = 0;
    return true;
}

} // namespace

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        // An interrupted write is retried with the same pointer and count.
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes zero bytes counts as failure, so the loop cannot spin forever.
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

bool syncFile(const QString& path) { return syncPath(path, 0); }

bool syncFolder(const QString& folder) { return syncPath(folder, O_DIRECTORY); }

bool putInPlace(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    // Renamed, the new content is in place; a folder that cannot be synced
    // only leaves the old name a little longer at risk.
    syncFolder(QFileInfo(to).absolutePath());
    return true;
}

bool replace(const QString& path, const QByteArray& bytes, const QString& besideSuffix)
{
    const QString beside = path + besideSuffix;
    const QByteArray name = QFile::encodeName(beside);
    // O_TRUNC lets a sibling left over from an earlier failed attempt be reused from empty.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The data is synced before the rename, so the new name never points at content still in
    // cache.
    const bool written = writeAll(fd, bytes) && ::fdatasync(fd) == 0;
    ::close(fd);
    if (written && putInPlace(beside, path))
        return true;
    ::unlink(name.constData());
    return false;
}

bool appendLines(int fd, const QByteArray& lines, TornLine torn, bool sync)
{
    struct stat info {};
    off_t keep = 0;
    if (::fstat(fd, &info) != 0 || !completeLinesEnd(fd, info.st_size, &keep))
        return false;
    QByteArray bytes = lines;
    // For the file "a\nbc", size 4 and keep 2. Close writes "\n" plus the lines after "bc". Cut
    // truncates back to "a\n" and writes there.
    if (keep != info.st_size) {
        if (torn == TornLine::Close)
            bytes.prepend('\n');
        else if (::ftruncate(fd, keep) != 0)
            return false;
    }
    if (writeAll(fd, bytes) && (!sync || ::fdatasync(fd) == 0))
        return true;
    // Not taken: nothing of it stays to be read as a record.
    if (torn == TornLine::Cut && ::ftruncate(fd, keep) == 0 && sync)
        ::fdatasync(fd);
    return false;
}

} // namespace durable
