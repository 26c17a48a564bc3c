// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardkeywords.h"

#include "base/regularfile.h"
#include "base/textcodec.h"
#include "i18n/captions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vellumo {

namespace {

// The preview a key names, or nothing when the key leaves the program folder ("..\..\" or a folder
// named ".."): the browser offers only templates of the program and user folders.
QString previewPathFor(const QString &programFolder, QString key)
{
    key.replace(u'\\', u'/');
    if (key.split(u'/').contains(QStringLiteral("..")))
        return {};
    const qsizetype dot = key.lastIndexOf(u'.');
    const qsizetype slash = key.lastIndexOf(u'/');
    if (dot > slash)
        key.truncate(dot);
    QString root = programFolder;
    while (root.endsWith(u'/'))
        root.chop(1);
    if (!key.startsWith(u'/'))
        key.prepend(u'/');
    const QString preview = QDir::cleanPath(root + key + QStringLiteral(".jpg"));
    return preview.startsWith(QDir::cleanPath(root) + u'/') ? preview : QString();
}

} // namespace

TCardKeywords::TCardKeywords(const QString &programFolder, const QString &userDataFolder)
    : mProgramFolder(programFolder), mKeyListPath(userDataFolder + QStringLiteral("Keywords.dat"))
{
    const QString delivered = programFolder + QStringLiteral("Data/Keywords.dat");
    if (!QFileInfo::exists(mKeyListPath) && QFileInfo::exists(delivered)) {
        QDir().mkpath(userDataFolder);
        QFile::remove(mKeyListPath);
        QFile::copy(delivered, mKeyListPath);
        // A copy of a read-only installed file must stay writable for SaveKW.
        QFile::setPermissions(mKeyListPath, QFile::permissions(mKeyListPath) | QFileDevice::WriteOwner);
    }
    if (!QFileInfo::exists(mKeyListPath))
        return;
    // A link to a device or a named pipe is refused at once, a file beyond the bounds is not read: the
    // list stays empty and the user's file is kept as it is.
    const std::optional<QByteArray> bytes = ReadRegularFile(mKeyListPath, kMaxFileBytes, &mLoadError);
    if (!bytes) {
        mUnread = true;
        return;
    }
    QString text = decodeText(*bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // A final line break does not make an entry.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    if (lines.size() > kMaxLines) {
        mLoadError = Tr(TCaption::MSG_LIST_TOO_LONG).arg(mKeyListPath).arg(kMaxLines);
        mUnread = true;
        return;
    }
    mKeyList = std::move(lines);
    mReadList = mKeyList;
}

TCardKeywords::~TCardKeywords()
{
    // Written back only when the list changed since it was read: a large list is not rewritten on every
    // exit, and a list that could not be read is never replaced.
    if (!mUnread && mKeyList != mReadList)
        SaveKW();
}

QStringList TCardKeywords::FillPathesKeywordExist(const QString &keywords, int typeSearch) const
{
    QString query = keywords;
    for (const char16_t c : {u',', u'.', u';', u':', u'?', u'!'})
        query.remove(QChar(c));
    QStringList words = query.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    for (QString &w : words)
        w = w.toUpper();

    QStringList plain, vertical;
    for (const QString &line : mKeyList) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0 || line.size() > kMaxLineLength)
            continue;
        const QString value = line.mid(eq + 1).toUpper();
        bool all = true;
        for (const QString &w : std::as_const(words)) {
            if (!value.contains(w)) {
                all = false;
                break;
            }
        }
        if (!all)
            continue;
        const QString preview = previewPathFor(mProgramFolder, line.left(eq));
        if (preview.isEmpty() || !QFileInfo(preview).isFile())
            continue;
        if (typeSearch != tsFileOrder && preview.toUpper().contains(QStringLiteral("VERTICAL")))
            vertical.append(preview);
        else
            plain.append(preview);
    }
    switch (typeSearch) {
    case tsFileOrder:
    case tsHorizontalFirst:
        return plain + vertical;
    case tsVerticalFirst:
        return vertical + plain;
    default:
        return {};
    }
}

bool TCardKeywords::SaveKW() const
{
    if (mUnread)
        return false;
    if (mKeyList.isEmpty() && !QFileInfo::exists(mKeyListPath))
        return true;
    QDir().mkpath(QFileInfo(mKeyListPath).absolutePath());
    QSaveFile file(mKeyListPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes;
    for (const QString &line : mKeyList)
        bytes += line.toUtf8() + '\n';
    file.write(bytes);
    return file.commit();
}

} // namespace vellumo
