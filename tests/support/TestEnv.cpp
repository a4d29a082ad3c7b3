#include "support/TestEnv.h"

#include "base/AppPaths.h"
#include "base/Database.h"
#include "base/UserPrompt.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <atomic>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testenv {

namespace {
QString g_root;
ScriptedPrompt* g_prompt = nullptr;
std::atomic<int> g_counter{0};
} // namespace

void setRoot(const QString& path)
{
    g_root = path;
    QDir d(path);
    d.mkpath("config");
    d.mkpath("runtime");
    d.mkpath("home");
    QFile::setPermissions(d.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_CONFIG_HOME", d.filePath("config").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", d.filePath("runtime").toLocal8Bit());
    qputenv("XDG_DATA_HOME", d.filePath("home").toLocal8Bit());
    qputenv("VELQUARIN_HOME", d.filePath("home").toLocal8Bit());
    AppPaths::setAppDir(d.filePath("home"));
}

QString root() { return g_root; }

QString newDir(const QString& hint)
{
    const QString path = QDir(g_root).filePath(QStringLiteral("%1-%2").arg(hint).arg(++g_counter));
    QDir().mkpath(path);
    return path;
}

void setPrompt(ScriptedPrompt* prompt) { g_prompt = prompt; }

ScriptedPrompt& prompt() { return *g_prompt; }

FreshDb::FreshDb()
{
    dir_ = newDir(QStringLiteral("db"));
    path_ = QDir(dir_).filePath(QStringLiteral("data.db"));
    AppPaths::setAppDir(dir_);
    db_ = std::make_unique<Database>();
    db_->open(path_);
}

FreshDb::~FreshDb() = default;

bool waitUntil(const std::function<bool()>& pred, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!pred()) {
        if (deadline.hasExpired())
            return pred();
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

bool holdsLock(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    // Asked of this process's own descriptors of the file, each of which
    // lists the locks taken through it. /proc/locks holds every process's
    // locks and is read a page at a time; locks that others take and drop
    // between two pages shift the rest, and a held lock can be skipped.
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return false;
    bool held = false;
    while (const dirent* e = ::readdir(fds)) {
        const QByteArray fd(e->d_name);
        struct stat target {};
        // stat() follows the descriptor's link without opening the file.
        if (fd.startsWith('.') || ::stat(("/proc/self/fd/" + fd).constData(), &target) != 0 || target.st_dev != st.st_dev ||
            target.st_ino != st.st_ino)
            continue;
        QFile info(QString::fromLatin1("/proc/self/fdinfo/" + fd));
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : info.readAll().split('\n')) {
            // "lock: 1: POSIX ADVISORY READ <pid> <maj:min:inode> <start> <end>"; waiters have "->".
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.size() >= 3 && f[0] == "lock:" && f[2] == "POSIX")
                held = true;
        }
    }
    ::closedir(fds);
    return held;
}

} // namespace testenv
