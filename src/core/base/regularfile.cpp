// SPDX-License-Identifier: GPL-3.0-or-later
#include "regularfile.h"

#include "i18n/captions.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellumo {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

bool IsRegularFile(const QString &path)
{
    struct stat st = {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool OpenRegularFile(QFile &file, const QString &path, QString *error)
{
    file.close();
    if (path.isEmpty()) {
        setError(error, Tr(TCaption::MSG_NOT_A_FILE).arg(path));
        return false;
    }
    // O_NONBLOCK: opening a named pipe for reading returns at once instead of waiting for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int code = errno;
        setError(error, QString::fromLocal8Bit(std::strerror(code)));
        return false;
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        setError(error, Tr(TCaption::MSG_NOT_A_FILE).arg(path));
        return false;
    }
    // Reads of a regular file wait for the disk as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.setFileName(path);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        setError(error, file.errorString());
        ::close(fd);
        return false;
    }
    return true;
}

std::optional<QByteArray> ReadRegularFile(const QString &path, qint64 maxBytes, QString *error)
{
    QFile file;
    if (!OpenRegularFile(file, path, error))
        return std::nullopt;
    if (file.size() > maxBytes) {
        setError(error, Tr(TCaption::MSG_FILE_TOO_LARGE).arg(path).arg(maxBytes / 1024));
        return std::nullopt;
    }
    // The size may grow while the file is read: never more than the bound.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        setError(error, file.errorString());
        return std::nullopt;
    }
    if (bytes.size() > maxBytes) {
        setError(error, Tr(TCaption::MSG_FILE_TOO_LARGE).arg(path).arg(maxBytes / 1024));
        return std::nullopt;
    }
    return bytes;
}

} // namespace vellumo
