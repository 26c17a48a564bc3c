// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardkeywords.h"

#include "base/textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vellumo {

namespace {

// Loads the template keyword index into a list of lines, searches it for preview pictures, and
// writes it back. The constructor fills mKeyList from the user's "Keywords.dat",
// FillPathesKeywordExist reads that list without changing it, and SaveKW stores it again, at the
// latest from the destructor. Callers can edit the same list through KeyList, so their changes
// reach later searches and the saved file.
QString previewPathFor(const QString &programFolder, QString key)
{
    key.replace(u'\\', u'/');
    // Only a dot after the last slash starts an extension, so a key such as "/Data/v1.2/Blue"
    // keeps its folder name whole.
    const qsizetype dot = key.lastIndexOf(u'.');
    const qsizetype slash = key.lastIndexOf(u'/');
    if (dot > slash)
        key.truncate(dot);
    QString root = programFolder;
    while (root.endsWith(u'/'))
        root.chop(1);
    if (!key.startsWith(u'/'))
        key.prepend(u'/');
    // With program folder "/opt/v/", the key "\Data\Corporate\Blue.prgi" gives
    // "/opt/v/Data/Corporate/Blue.jpg".
    return root + key + QStringLiteral(".jpg");
}

} // namespace

TCardKeywords::TCardKeywords(const QString &programFolder, const QString &userDataFolder)
    : mProgramFolder(programFolder), mKeyListPath(userDataFolder + QStringLiteral("Keywords.dat"))
{
    const QString delivered = programFolder + QStringLiteral("Data/Keywords.dat");
    if (!QFileInfo::exists(mKeyListPath) && QFileInfo::exists(delivered)) {
        QDir().mkpath(userDataFolder);
        // QFile::copy never overwrites, and a link whose target is gone counts as not existing
        // above, so the name is cleared first.
        QFile::remove(mKeyListPath);
        QFile::copy(delivered, mKeyListPath);
        // A copy of a read-only installed file must stay writable for SaveKW.
        QFile::setPermissions(mKeyListPath, QFile::permissions(mKeyListPath) | QFileDevice::WriteOwner);
    }
    QFile file(mKeyListPath);
    if (file.open(QIODevice::ReadOnly)) {
        QString text = decodeText(file.readAll());
        // Pairs go first; otherwise each "\r\n" would turn into two breaks and add an empty entry.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        mKeyList = text.split(u'\n');
        // A final line break does not make an entry.
        if (!mKeyList.isEmpty() && mKeyList.constLast().isEmpty())
            mKeyList.removeLast();
    }
}

TCardKeywords::~TCardKeywords()
{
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
        if (eq < 0)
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
        if (!QFileInfo::exists(preview))
            continue;
        // In file order nothing goes to vertical, so the shared plain + vertical below keeps the
        // list's own order.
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
    // An emptied list still overwrites an existing file, so removed entries do not come back at
    // the next start.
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
    // The earlier file is replaced only here; after a failed write commit returns false and leaves
    // it as it was.
    return file.commit();
}

} // namespace vellumo
