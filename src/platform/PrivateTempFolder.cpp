/*
 * Writes bytes to owner-only files inside a temporary folder that belongs to this run and lies
 * under the data folder. The first write creates the folder, after clearing out those of processes
 * that have ended, and later writes reuse it through one shared state. The folder lives as long as
 * the QTemporaryDir held there, so dropping that object deletes the folder with its files, whether
 * through removeAll or the exit hook.
 */
#include "platform/PrivateTempFolder.h"

#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

namespace {

constexpr QFileDevice::Permissions kOwnerOnlyDir
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// `root` is the parent `folder` was made under, kept so that a changed data folder is noticed.
struct State {
    QString root;
    std::unique_ptr<QTemporaryDir> folder;
    bool exitHookAdded = false;
};

State& state()
{
    static State s;
    return s;
}

void removeAtExit()
{
    PrivateTempFolder::removeAll();
}

// A run's folder is "run-<process id>-XXXXXX"; it is a leftover once that process
// is gone. Without /proc nothing can be told, and nothing is removed.
void sweepLeftovers(const QString& root)
{
    if (!QFileInfo::exists(QStringLiteral("/proc/self")))
        return;
    static const QRegularExpression runName(QStringLiteral("^run-(\\d+)-"));
    const qint64 own = QCoreApplication::applicationPid();
    const QFileInfoList entries = QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        const QRegularExpressionMatch m = runName.match(entry.fileName());
        if (!m.hasMatch() || entry.isSymLink())
            continue;
        // For example, "run-4711-ab12cd" gives 4711 and stays while /proc/4711 exists, even if
        // another process has since taken that number.
        const qint64 pid = m.captured(1).toLongLong();
        if (pid == own || QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)))
            continue;
        QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

// Returns the current folder, or makes a new one when the data folder changed or the directory
// vanished. The state keeps ownership, so callers must not delete the pointer.
QTemporaryDir* folder(QString* error)
{
    State& s = state();
    const QString root = AppPaths::dataDir() + u'/' + QLatin1String(PrivateTempFolder::kRootName);
    if (s.folder && s.root == root && QFileInfo(s.folder->path()).isDir())
        return s.folder.get();
    // Deletes the old folder and its files, so paths returned earlier stop working even if making
    // the new one fails below.
    s.folder.reset();
    if (!QDir().mkpath(root) || !QFile::setPermissions(root, kOwnerOnlyDir)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(root);
        return nullptr;
    }
    sweepLeftovers(root);
    auto made = std::make_unique<QTemporaryDir>(
        root + QStringLiteral("/run-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
    if (!made->isValid()) {
        if (error)
            *error = made->errorString();
        return nullptr;
    }
    // QTemporaryDir makes its folder owner-only already; said again so it never depends on that.
    QFile::setPermissions(made->path(), kOwnerOnlyDir);
    s.root = root;
    s.folder = std::move(made);
    // Registered once, and only when an application object exists; otherwise the next call that
    // makes a folder tries again.
    if (!s.exitHookAdded && QCoreApplication::instance()) {
        qAddPostRoutine(&removeAtExit);
        s.exitHookAdded = true;
    }
    return s.folder.get();
}

bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

} // namespace

std::optional<QString> PrivateTempFolder::write(const QString& fileName, const QByteArray& bytes, QString* error)
{
    if (!isPlainName(fileName)) {
        if (error)
            *error = QStringLiteral("invalid file name");
        return std::nullopt;
    }
    QTemporaryDir* dir = folder(error);
    if (!dir)
        return std::nullopt;
    const QString target = dir->filePath(fileName);
    // Made anew (never opened through whatever stands at that name), so the
    // bytes land in a file of our own.
    QFile::remove(target);
    QFile file(target);
    // NewOnly makes the open fail if something still stands at that name.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnlyFile)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    // Written bytes may still be buffered, so a full disk may show only at the flush; a partial
    // file is removed.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        file.close();
        QFile::remove(target);
        return std::nullopt;
    }
    file.close();
    return target;
}

QString PrivateTempFolder::path()
{
    const State& s = state();
    return s.folder ? s.folder->path() : QString();
}

void PrivateTempFolder::removeAll()
{
    state().folder.reset();
}
