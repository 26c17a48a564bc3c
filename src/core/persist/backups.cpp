// SPDX-License-Identifier: GPL-3.0-or-later
#include "persist/backups.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace vellumo {

namespace {

// Copies a file into a backup folder before it is overwritten, and lists such copies. The copy's
// name holds all that is known about it: original name, a key of its path, time and extension.
// Keep builds that name, copies through CopyWhole and then thins out the older copies; List takes
// the same name apart with BackupPattern, so a change to the name's form must be made in both.
const QString kStampFormat = QStringLiteral("yyyyMMdd-hhmmss-zzz");

// name, path key, stamp, extension
const QRegularExpression &BackupPattern()
{
    // Group 1 is the base name, 2 the path key, 3 the stamp, 4 the optional collision number and 5
    // the extension with its dot. List relies on these numbers.
    static const QRegularExpression pattern(
        QStringLiteral("^(.+)\\.([0-9a-f]{8})\\.([0-9]{8}-[0-9]{6}-[0-9]{3})(-[0-9]{1,3})?(\\.[^.]+)?$"));
    return pattern;
}

// Tells apart files of the same name in different folders. The canonical path gives a file reached
// through a symbolic link the same key as the file itself; it is empty for a file that does not
// exist, and the absolute path is used then.
QString PathKey(const QString &file)
{
    const QString canonical = QFileInfo(file).canonicalFilePath();
    const QString path = canonical.isEmpty() ? QFileInfo(file).absoluteFilePath() : canonical;
    return QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
}

// The error pointer must not be null. QSaveFile writes to a temporary file and puts it in place at
// commit, so a failure on the way leaves no partial copy under the target name.
bool CopyWhole(const QString &from, const QString &to, QString *error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = source.errorString();
        return false;
    }
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly)) {
        *error = target.errorString();
        return false;
    }
    char buffer[1 << 16];
    for (;;) {
        const qint64 got = source.read(buffer, sizeof buffer);
        if (got < 0) {
            *error = source.errorString();
            target.cancelWriting();
            return false;
        }
        if (got == 0)
            break;
        if (target.write(buffer, got) != got) {
            *error = target.errorString();
            target.cancelWriting();
            return false;
        }
    }
    if (!target.commit()) {
        *error = target.errorString();
        return false;
    }
    return true;
}

} // namespace

namespace Backups {

QString Keep(const QString &file, const QString &folder, int keep, QString *error)
{
    QString why;
    const QFileInfo info(file);
    if (keep <= 0 || !info.isFile())
        return {};
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Cannot create the folder \"%1\"").arg(folder);
        return {};
    }
    const QString dir = folder.endsWith(u'/') ? folder : folder + u'/';
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    // For "Card.v2.prgi" the stem is "Card.v2.", the eight-digit key and a dot, with ".prgi" held
    // apart as the suffix. The stem also picks out this file's copies when old ones are removed.
    const QString stem = info.completeBaseName() + u'.' + PathKey(file) + u'.';
    QString target = dir + stem + QDateTime::currentDateTime().toString(kStampFormat);
    for (int n = 1; QFileInfo::exists(target + suffix) && n < 1000; ++n)
        target = dir + stem + QDateTime::currentDateTime().toString(kStampFormat) + QStringLiteral("-%1").arg(n);
    target += suffix;
    if (!CopyWhole(file, target, &why)) {
        if (error)
            *error = why;
        return {};
    }
    // The stamps sort as the copies were made.
    QStringList copies = QDir(dir).entryList({stem + u'*'}, QDir::Files, QDir::Name);
    copies.removeIf([](const QString &name) { return !BackupPattern().match(name).hasMatch(); });
    // Removes from the front of the name order until `keep` copies are left: with 5 copies and
    // keep 3, indexes 0 and 1 go. This runs only after the new copy succeeded, so a failed copy
    // costs no older one.
    for (qsizetype i = 0; i + keep < copies.size(); ++i)
        QFile::remove(dir + copies[i]);
    return target;
}

QList<TBackupInfo> List(const QString &folder)
{
    QList<TBackupInfo> found;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        const QRegularExpressionMatch match = BackupPattern().match(file.fileName());
        if (!match.hasMatch())
            continue;
        TBackupInfo backup;
        backup.fileName = file.filePath();
        // Joining the base name and extension drops the key, stamp and number, which gives back
        // "Card.prgi". Without an extension, group 5 is empty and adds nothing.
        backup.originalName = match.captured(1) + match.captured(5);
        backup.keptAt = QDateTime::fromString(match.captured(3), kStampFormat);
        found.append(backup);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const TBackupInfo &a, const TBackupInfo &b) { return a.keptAt > b.keptAt; });
    return found;
}

} // namespace Backups

} // namespace vellumo
