// Start-up pieces: the shared-memory flags, the single-instance guard, the
// data folder, the settings read at load, and the main window's load and
// deferred close.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mainwindow/MainWindow.h"
#include "modem/ModemLink.h"
#include "app/AppController.h"
#include "base/AppPaths.h"
#include "base/Database.h"
#include "base/Settings.h"
#include "base/SharedFlagBlock.h"
#include "base/SingleInstance.h"
#include "support/ScriptedWindowServices.h"
#include "support/TestEnv.h"

namespace {
// A block name private to this test process, so parallel tests do not meet.
QString uniqueName(const char* base)
{
    // The process id in the name keeps the test's shared memory apart from other test processes
    // running at once.
    return QStringLiteral("%1-test-%2").arg(QLatin1String(base)).arg(::getpid());
}

struct ShmGuard {
    QString name;
    // The block never unlinks its object, so the guard removes it when the test's scope ends.
    ~ShmGuard() { ::shm_unlink(SharedFlagBlock::objectName(name).toLocal8Bit().constData()); }
};
} // namespace

TEST(SharedFlagBlock, PeerSeesTheFlagByNameAsLittleEndianFloat)
{
    ShmGuard g{uniqueName("Inbox")};
    SharedFlagBlock block;
    ASSERT_EQ(block.create(g.name), SharedFlagBlock::Result::Ok);
    // A newly created object reads as zero.
    EXPECT_EQ(block.readFloat(), 0.0f);
    ASSERT_TRUE(block.writeFloat(1.0f));

    // Another program opens the object by its name.
    const int fd = ::shm_open(SharedFlagBlock::objectName(g.name).toLocal8Bit().constData(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    // The object's size, as another program sees it, is exactly `kSize`.
    EXPECT_EQ(::lseek(fd, 0, SEEK_END), SharedFlagBlock::kSize);
    unsigned char b[4] = {};
    ASSERT_EQ(::pread(fd, b, 4, 0), 4);
    // These bytes are what another program reads at offset 0 after `writeFloat(1.0f)`.
    EXPECT_EQ(b[0], 0x00);
    EXPECT_EQ(b[1], 0x00);
    EXPECT_EQ(b[2], 0x80);
    EXPECT_EQ(b[3], 0x3F);
    const unsigned char zero[4] = {0, 0, 0, 0};
    ASSERT_EQ(::pwrite(fd, zero, 4, 0), 4);
    // A write through a separate descriptor shows in the block's read, so the block reads the
    // shared object itself.
    EXPECT_EQ(block.readFloat(), 0.0f);
    ::close(fd);
}

TEST(SharedFlagBlock, ATruncatedObjectReadsAsZeroWithoutACrash)
{
    ShmGuard g{uniqueName("Outbox")};
    SharedFlagBlock block;
    ASSERT_EQ(block.create(g.name), SharedFlagBlock::Result::Ok);
    ASSERT_TRUE(block.writeFloat(1.0f));
    const int fd = ::shm_open(SharedFlagBlock::objectName(g.name).toLocal8Bit().constData(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    // The object is cut to zero bytes under a live mapping.
    ASSERT_EQ(::ftruncate(fd, 0), 0);
    // Touching a mapping beyond a shrunk object's end raises SIGBUS. This passes only if the block
    // reads as zero and refuses the write without touching it.
    EXPECT_EQ(block.readFloat(), 0.0f);
    EXPECT_FALSE(block.writeFloat(1.0f));
    ::close(fd);
}

TEST(SharedFlagBlock, CloseTwiceAndReopenKeepsTheValue)
{
    ShmGuard g{uniqueName("Outbox")};
    {
        SharedFlagBlock block;
        ASSERT_EQ(block.create(g.name), SharedFlagBlock::Result::Ok);
        block.writeFloat(1.0f);
        block.close();
        // A second close does nothing, and a closed block reads as zero.
        block.close();
        EXPECT_FALSE(block.isMapped());
        EXPECT_EQ(block.readFloat(), 0.0f);
    }
    // Never unlinked: a peer's value survives our restart.
    SharedFlagBlock again;
    ASSERT_EQ(again.create(g.name), SharedFlagBlock::Result::Ok);
    EXPECT_EQ(again.readFloat(), 1.0f);
}

namespace {
// Creates the object as another program would, with the given mode, and
// writes 1.0 into it.
void createAsPeer(const QString& name, mode_t mode)
{
    // `shm_open`'s mode is reduced by the umask, so the exact mode is set afterwards with
    // `fchmod`.
    const int fd = ::shm_open(SharedFlagBlock::objectName(name).toLocal8Bit().constData(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fchmod(fd, mode), 0);
    ASSERT_EQ(::ftruncate(fd, SharedFlagBlock::kSize), 0);
    const unsigned char one[4] = {0x00, 0x00, 0x80, 0x3F};
    ASSERT_EQ(::pwrite(fd, one, 4, 0), 4);
    ::close(fd);
}

mode_t modeOf(const QString& name)
{
    const int fd = ::shm_open(SharedFlagBlock::objectName(name).toLocal8Bit().constData(), O_RDONLY, 0);
    struct stat st {};
    ::fstat(fd, &st);
    ::close(fd);
    // Only the permission bits are returned, so they can be compared with the mode the peer set.
    return st.st_mode & 07777;
}
} // namespace

TEST(SharedFlagBlock, AnObjectOthersCanWriteOrAnotherUserOwnsIsNotUsed)
{
    ShmGuard g{uniqueName("Outbox")};
    // Each mode gives write access to the group or to others, and each is refused.
    for (const mode_t mode : {0666, 0620, 0602}) {
        createAsPeer(g.name, mode);
        SharedFlagBlock block;
        EXPECT_EQ(block.create(g.name), SharedFlagBlock::Result::NotTrusted) << std::oct << mode;
        EXPECT_FALSE(block.isMapped());
        EXPECT_EQ(block.readFloat(), 0.0f);
        EXPECT_FALSE(block.writeFloat(0.0f));
        // Left as it was: neither reset nor made private.
        EXPECT_EQ(modeOf(g.name), mode);
        ::shm_unlink(SharedFlagBlock::objectName(g.name).toLocal8Bit().constData());
    }
    // Readable by others is no threat to what we read.
    createAsPeer(g.name, 0644);
    SharedFlagBlock readable;
    // Mode `0644` lets others read but not write, and the block uses it.
    EXPECT_EQ(readable.create(g.name), SharedFlagBlock::Result::Ok);
    EXPECT_EQ(readable.readFloat(), 1.0f);
    readable.close();

    // Created by another user: checked against the owner the object must
    // have (a test cannot create an object as another user unless it runs
    // as root, below).
    SharedFlagBlock other;
    // The second argument is the owner the object must have. Passing a uid other than ours makes
    // our own object fail that check.
    EXPECT_EQ(other.create(g.name, ::geteuid() + 1), SharedFlagBlock::Result::NotTrusted);
    EXPECT_FALSE(other.isMapped());
    // Only root can hand the object to another owner, so this part runs only as root.
    if (::geteuid() == 0) {
        const int fd = ::shm_open(SharedFlagBlock::objectName(g.name).toLocal8Bit().constData(), O_RDWR, 0);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::fchmod(fd, 0600), 0);
        ASSERT_EQ(::fchown(fd, 65534, 65534), 0);
        ::close(fd);
        SharedFlagBlock foreign;
        EXPECT_EQ(foreign.create(g.name), SharedFlagBlock::Result::NotTrusted);
    }
}

TEST(SingleInstance, SecondHolderIsRefusedAndAStaleLockIsTakenOver)
{
    SingleInstance first("VelquarinTest");
    ASSERT_TRUE(first.acquire());
    SingleInstance second("VelquarinTest");
    // While the first holder has the lock, a second acquire fails; after release it succeeds.
    EXPECT_FALSE(second.acquire());
    first.release();
    EXPECT_TRUE(second.acquire());
    second.release();

    // A lock file left by a process that no longer runs does not block.
    QFile stale(first.lockPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // The lock file is written in the line layout the guard reads: a process id, a name, then this
    // machine's host name.
    stale.write("999999\nvelquarin\n");
    stale.write(QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    SingleInstance third("VelquarinTest");
    // The guard takes the lock over instead of being refused by the leftover file.
    EXPECT_TRUE(third.acquire());
}

TEST(AppPaths, CommandLineWinsOverTheEnvironment)
{
    qputenv("VELQUARIN_HOME", "/tmp/from-env");
    // `--data-dir` is accepted both as a separate argument and in `=` form, and wins over
    // `VELQUARIN_HOME`.
    EXPECT_EQ(AppPaths::init({"velquarin", "--data-dir", "/tmp/from-args"}), "/tmp/from-args");
    EXPECT_EQ(AppPaths::init({"velquarin", "--data-dir=/tmp/eq"}), "/tmp/eq");
    EXPECT_EQ(AppPaths::init({"velquarin"}), "/tmp/from-env");
    // `databasePath` follows the folder set by the latest `init`.
    EXPECT_EQ(AppPaths::databasePath(), "/tmp/from-env/data.db");
    qunsetenv("VELQUARIN_HOME");
    // With neither argument nor variable, `init` still returns a folder.
    EXPECT_FALSE(AppPaths::init({"velquarin"}).isEmpty());
}

TEST(AppPaths, SeedCreatesTheFolderAndItsSubfolders)
{
    AppPaths::setAppDir(testenv::newDir("seed") + "/nested/data");
    // `seed` creates the missing parent folders as well as the data folder.
    ASSERT_TRUE(AppPaths::seed());
    for (const char* sub : {"www", "RingTones", "Logos", "Pictures"})
        EXPECT_TRUE(QDir(AppPaths::filePath(sub)).exists()) << sub;
}

TEST(Settings, DefaultsAndValuesThatDoNotParse)
{
    EXPECT_EQ(Settings::httpPort(), 8010);
    EXPECT_EQ(Settings::autoForwardGroup(), "None");
    EXPECT_EQ(Settings::audible(), 1);
    Settings::save("SettingHaveModem", "yes");
    // A value that is not a number reads as 0.
    EXPECT_EQ(Settings::haveModem(), 0);
    Settings::save("SettingHaveModem", "1");
    EXPECT_EQ(Settings::haveModem(), 1);
    Settings::save("SettingComPort", "3");
    // A bare port number `n` maps to `/dev/ttySn-1`: "3" gives `/dev/ttyS2`. A path is used as
    // given.
    EXPECT_EQ(Settings::comPort(), "/dev/ttyS2");
    Settings::save("SettingComPort", "/dev/ttyUSB0");
    EXPECT_EQ(Settings::comPort(), "/dev/ttyUSB0");
}

namespace {
struct Load : ::testing::Test {
    testenv::FreshDb f;
    void SetUp() override { testenv::prompt().reset(); }
};
} // namespace

TEST_F(Load, RaisesDetectionOrInitialisationAndStartsTheCycle)
{
    // An unreadable modem setting leads to detection rather than initialisation.
    Settings::save("SettingHaveModem", "garbage");
    AppController app(f.db(), nullptr, testenv::prompt(), testenv::windows());
    app.state().bInboxProcessRequest = true;
    app.state().bGotCMT = true;
    app.state().bSIMReadRequest = true;
    app.load(false);
    EXPECT_TRUE(app.state().bDetectModemRequest);
    EXPECT_FALSE(app.state().bInitModemRequest);
    // `load` clears these two flags and leaves the inbox request alone.
    EXPECT_FALSE(app.state().bGotCMT);
    EXPECT_FALSE(app.state().bSIMReadRequest);
    EXPECT_TRUE(app.state().bInboxProcessRequest); // left as it was
    EXPECT_TRUE(app.scheduler().isRunning());
    ASSERT_NE(app.window(), nullptr);
    EXPECT_EQ(app.window()->windowTitle(), "Velquarin 1.2");
    EXPECT_EQ(Settings::appPath(), AppPaths::appDir());
    app.release();

    // The initialisation it raised is shown in the program's own form.
    Settings::save("SettingHaveModem", "1");
    // A port path that does not exist makes `load` request initialisation, which opens a modal
    // form.
    Settings::save("SettingComPort", testenv::root() + "/no-modem");
    AppController again(f.db(), nullptr, testenv::prompt(), testenv::windows());
    QString shown;
    QTimer watch;
    // The form is modal and blocks `load`, so a timer polls every 10 ms, records the first modal
    // widget's name and cancels it.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget(); w && shown.isEmpty()) {
            shown = w->objectName();
            w->findChild<QPushButton*>("cmdCancel")->click();
        }
    });
    watch.start(10);
    again.load(false);
    EXPECT_TRUE(again.state().bInitModemRequest);
    ASSERT_TRUE(testenv::waitUntil([&] { return !shown.isEmpty(); }, 20000));
    EXPECT_EQ(shown, "frmInitialiseModem");
    again.release();
}

// The window's timers read the controller's state: a window left behind
// would read a controller that is gone.
TEST_F(Load, TheWindowGoesWithItsController)
{
    QPointer<MainWindow> w;
    {
        AppController app(f.db(), nullptr, testenv::prompt(), testenv::windows());
        app.load(false);
        w = app.window();
        ASSERT_FALSE(w.isNull());
        app.release();
        // `release` does not destroy the window; leaving the controller's scope does.
        EXPECT_FALSE(w.isNull()); // released, still its controller's
    }
    EXPECT_TRUE(w.isNull());
}

TEST_F(Load, CloseDuringACycleWaitsForTheNextTick)
{
    AppController app(f.db(), nullptr, testenv::prompt(), testenv::windows());
    app.load(true);
    MainWindow* w = app.window();
    ASSERT_NE(w, nullptr);
    QSignalSpy finished(&app, &AppController::finished);
    bool closedInside = true;
    // The detect step is replaced so that `close` is called while a tick is running.
    app.scheduler().steps().detectModem = [&] { closedInside = w->close(); };
    app.state().bDetectModemRequest = true;
    app.scheduler().tick();
    // Inside the tick, `close` is refused and a pending close is recorded instead, and `finished`
    // is not yet emitted.
    EXPECT_FALSE(closedInside);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(app.state().bClosePending);
    EXPECT_EQ(finished.size(), 0);
    // The next tick closes the window and releases everything.
    app.scheduler().tick();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(finished.size(), 1);
    // The close done by the next tick also closes the database.
    EXPECT_FALSE(f.db().isOpen());
}

TEST(Program, StartsCreatesTheDatabaseAndRefusesASecondCopy)
{
    // The program is looked for relative to the test binary's folder; without it the test is
    // skipped.
    const QString exe = QCoreApplication::applicationDirPath() + "/../src/velquarin";
    if (!QFile::exists(exe))
        GTEST_SKIP() << "program not built";
    const QString data = testenv::newDir("program");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program run without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(exe, {"--data-dir", data});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(testenv::waitUntil([&] { return QFile::exists(data + "/data.db"); }, 10000));
    EXPECT_TRUE(QDir(data + "/www").exists());

    // The second copy shows its warning (offscreen, answered by nobody) and
    // must not get as far as touching the database; kill it after a moment.
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(exe, {"--data-dir", testenv::newDir("second")});
    ASSERT_TRUE(second.waitForStarted());
    // A predicate that never holds turns this into a 1.5-second wait while events are processed.
    testenv::waitUntil([] { return false; }, 1500);
    // `arguments().at(1)` is the second copy's data folder, where no database may appear.
    EXPECT_FALSE(QFile::exists(QDir(second.arguments().at(1)).filePath("data.db")));
    second.kill();
    second.waitForFinished();
    first.terminate();
    // If terminate is not obeyed within 3 seconds, the process is killed.
    if (!first.waitForFinished(3000)) {
        first.kill();
        first.waitForFinished();
    }
    Database db;
    ASSERT_TRUE(db.open(data + "/data.db"));
    // The shipped tables and tbindigest, at the newest schema version.
    EXPECT_EQ(db.query("SELECT COUNT(*) FROM sqlite_master WHERE type='table'").value(0, 0).toInt(), 16);
    EXPECT_EQ(db.query("PRAGMA user_version").value(0, 0).toInt(), 4);
}

TEST_F(Load, AModemThatVanishesIsBroughtBackQuietly)
{
    AppController app(f.db(), nullptr, testenv::prompt(), testenv::windows());
    app.load(false);
    app.state().bInitModemRequest = false;
    // Lost while nothing was connected: nothing to bring back.
    emit app.modem().portLost();
    // The port lost with no modem connected starts no reconnect.
    EXPECT_FALSE(app.scheduler().isReconnecting());
    app.state().bModemConnected = true;
    emit app.modem().portLost();
    EXPECT_FALSE(app.state().bModemConnected);
    EXPECT_TRUE(app.scheduler().isReconnecting());
    // No start-up forms and no box: the status bar says it.
    EXPECT_FALSE(app.state().bInitModemRequest);
    EXPECT_EQ(app.window()->statusLabel()->text(), ActivityScheduler::disconnectedText());
    EXPECT_EQ(testenv::prompt().count(), 0);
    // The scheduler keeps the same modem object as its channel while reconnecting.
    EXPECT_EQ(app.scheduler().channel(), static_cast<AtChannel*>(&app.modem()));
    app.release();
}

TEST_F(Load, FlagBlocksOthersCanWriteAreLeftOutWithOneWarning)
{
    ShmGuard outbox{uniqueName("Outbox")}, inbox{uniqueName("Inbox")};
    // Both blocks are made writable by others before `load`, so both are refused.
    createAsPeer(outbox.name, 0666);
    createAsPeer(inbox.name, 0666);
    {
        AppController app(f.db(), nullptr, testenv::prompt(), testenv::windows());
        app.setFlagNames(outbox.name, inbox.name);
        app.load(false);
        ASSERT_EQ(testenv::prompt().count(), 1);
        const ScriptedPrompt::Shown& shown = testenv::prompt().shown().first();
        EXPECT_EQ(shown.title, "Warning");
        // Both refused objects are named in one warning rather than one warning each.
        EXPECT_EQ(shown.text, QString("The shared memory \"%1\" and \"%2\" is not used: it belongs to another user or "
                                      "other users may write to it.\nVelquarin runs without the hand-in of messages by "
                                      "other programs.")
                                  .arg(SharedFlagBlock::objectName(outbox.name), SharedFlagBlock::objectName(inbox.name)));
        // The other user's 1.0 is not read as rows handed in.
        EXPECT_FALSE(app.outboxBlock().isMapped());
        EXPECT_FALSE(app.inboxBlock().isMapped());
        // With the outbox block unmapped, the outbox flag step reads 0 whatever the peer wrote.
        EXPECT_EQ(app.scheduler().steps().readOutboxFlag(), 0.0f);
        EXPECT_TRUE(app.scheduler().isRunning());
        app.release();
    }

    // Only the Inbox block open to others: the Outbox is used.
    ::shm_unlink(SharedFlagBlock::objectName(outbox.name).toLocal8Bit().constData());
    testenv::prompt().reset();
    AppController app(f.db(), nullptr, testenv::prompt(), testenv::windows());
    app.setFlagNames(outbox.name, inbox.name);
    app.load(false);
    ASSERT_EQ(testenv::prompt().count(), 1);
    EXPECT_TRUE(testenv::prompt().shown().first().text.startsWith(
        QString("The shared memory \"%1\" is not used").arg(SharedFlagBlock::objectName(inbox.name))));
    EXPECT_TRUE(app.outboxBlock().isMapped());
    EXPECT_FALSE(app.inboxBlock().isMapped());
    app.release();
}
