// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/language.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>

namespace vellumo {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Widgets break lines at a line feed alone; a carriage return before it would show as a mark.
const QString kWindowBreak = QStringLiteral("\n");
// Also stands in for a missing key in windowLine, so both cases take the same path and leave the
// result of earlier sections alone.
const QString kKeepLine = QStringLiteral("fsdef");

// The one mutable program-wide state of the texts: which language is shown.
std::atomic<std::shared_ptr<const TLanguage>> gLanguage;

// Values of window texts: trimmed, "||" and then each remaining "|" a line break.
QString WindowValue(const QString &value)
{
    // Trimming comes before the breaks are put in, so a "|" at either end survives as a line
    // break: "|A" gives a break and then A.
    QString text = value.trimmed();
    // The pair has to go first, or each "||" would become two breaks. "A||B|C" gives three lines,
    // and "|||" gives two breaks.
    text.replace(QStringLiteral("||"), kWindowBreak);
    text.replace(u'|', kWindowBreak);
    return text;
}

// Builds "Form1.Button1.Caption" for a component and "Form1.Caption" for the window itself, the
// empty component dropping out together with its dot.
QString ComponentKey(QStringView window, QStringView component, QStringView property)
{
    QString key = window.toString() + u'.';
    if (!component.isEmpty())
        key += component + u'.';
    return key + property;
}

// The Qt language whose English name is the file's name ("German.ini"); English for any other name.
QLocale LocaleOfFileName(const QString &path)
{
    // Only the last suffix is cut off, so "German.old.ini" is compared as "German.old" and ends up
    // as English.
    const QString name = QFileInfo(path).completeBaseName();
    // Starts after QLocale::C, so a file called "C.ini" gets English instead of the C locale.
    for (int l = QLocale::C + 1; l <= QLocale::LastLanguage; ++l) {
        const auto language = static_cast<QLocale::Language>(l);
        if (name.compare(QLocale::languageToString(language), Qt::CaseInsensitive) == 0)
            return QLocale(language);
    }
    return QLocale(QLocale::English);
}

} // namespace

// Resolves every program-wide text up front, so text() is a plain index lookup. This relies on the
// TCaption values running from 0 to ProgramCaptionCount() - 1 without gaps.
TLanguage::TLanguage(TLanguageFile file, QLocale locale) : mFile(std::move(file)), mLocale(std::move(locale))
{
    const int count = ProgramCaptionCount();
    mTexts.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const auto id = static_cast<TCaption>(i);
        const QString builtIn = BuiltInText(id);
        QString text = mFile.value(CaptionSection(id), CaptionKey(id)).value_or(builtIn);
        text.replace(u'|', kCrLf);
        // Trimming after the replacement also removes breaks at the ends, unlike in WindowValue. A
        // value of just "|" becomes empty here and falls back to the built-in text.
        text = text.trimmed();
        if (text.isEmpty())
            text = builtIn.trimmed();
        // These are joined with a name, and the blank between them is theirs.
        switch (id) {
        // The blank is added after the trim, which would have removed it, and so it reaches the
        // built-in texts as well as those of the file.
        case TCaption::MSG_DEL_GENERAL:
        case TCaption::MSG_COMPANY_FOUND1:
        case TCaption::MSG_SPEC_FOUND1:
            text += u' ';
            break;
        case TCaption::MSG_COMPANY_FOUND2:
        case TCaption::MSG_SPEC_FOUND2:
        case TCaption::CAPTION_MODIFIED:
            text.prepend(u' ');
            break;
        default:
            break;
        }
        mTexts.push_back(text);
    }
}

std::shared_ptr<const TLanguage> TLanguage::fromFile(const QString &path)
{
    std::optional<TLanguageFile> file = TLanguageFile::load(path);
    if (!file)
        return nullptr;
    return std::make_shared<const TLanguage>(std::move(*file), LocaleOfFileName(path));
}

QString TLanguage::text(TCaption id) const
{
    const auto index = static_cast<std::size_t>(id);
    // A negative id turns into a huge index in the cast, so this one test covers both ends of the
    // range.
    return index < mTexts.size() ? mTexts[index] : QString();
}

std::optional<QString> TLanguage::windowText(QStringView window, QStringView component,
                                             QStringView property) const
{
    // The other names of the component first, so that its own name has the last word in a section.
    QStringList keys;
    if (!component.isEmpty()) {
        for (const QString &alias : ComponentAliases(window, component))
            keys.append(ComponentKey(window, alias, property));
    }
    keys.append(ComponentKey(window, component, property));
    // The window's own caption is taken as written.
    const bool title = component.isEmpty() && property.compare(u"Caption", Qt::CaseInsensitive) == 0;
    std::optional<QString> result;
    // Sections are the outer loop, so a later section wins even through an alias: an alias found
    // in VERSION900 replaces the component's own name found in the window's section.
    for (const QString &section : WindowSections(window)) {
        for (const QString &key : std::as_const(keys)) {
            if (const auto value = mFile.value(section, key)) {
                const QString text = title ? *value : WindowValue(*value);
                // An empty value is skipped, so a blank key in a later section cannot wipe out a
                // text found earlier.
                if (!text.isEmpty())
                    result = text;
            }
        }
    }
    return result;
}

std::optional<QString> TLanguage::windowLine(QStringView window, QStringView component, int line) const
{
    const QString key = ComponentKey(window, component, QStringLiteral("lines[%1]").arg(line));
    std::optional<QString> result;
    for (const QString &section : WindowSections(window)) {
        // No emptiness test here, unlike in windowText: a present but empty key differs from the
        // marker and becomes an empty result, which blanks the line.
        const QString text = WindowValue(mFile.value(section, key).value_or(kKeepLine));
        if (text != kKeepLine)
            result = text;
    }
    return result;
}

QStringList WindowSections(QStringView window)
{
    struct Row
    {
        QStringView window;
        QStringList versions;
    };
    // The order matters, because the lookups let the last match win: VERSION900 overrides
    // VERSION800, which overrides VERSION600.
    const QStringList v600to900 = {QStringLiteral("VERSION600"), QStringLiteral("VERSION800"),
                                   QStringLiteral("VERSION900")};
    const QStringList v800 = {QStringLiteral("VERSION800")};
    const QStringList v900 = {QStringLiteral("VERSION900")};
    const Row rows[] = {
        {u"Form1", v600to900},
        {u"PrintPreview", v600to900},
        {u"FormPageCatalog", v600to900},
        {u"frmTurnPage", v800},
        {u"FormBCReverseSelect", v800},
        {u"frmSaveBCTemplate", v800},
        {u"TxtTexture", v800},
        {u"VisTemps", v900},
        {u"NewVis", v900},
        {u"FmTextur", v900},
        {u"VisLogos", v900},
        {u"FormRecentlyProj", v900},
        {u"StartForm", v900},
        {u"frmResizeBC", v900},
        {u"FormContrast", v900},
        {u"FormBGImages", v900},
        {u"FormImportExcel", v900},
        {u"DataVisa", v900},
    };
    // A window missing from the table is still looked up, in its own section alone.
    QStringList sections = {window.toString()};
    for (const Row &row : rows) {
        if (window.compare(row.window, Qt::CaseInsensitive) == 0) {
            sections += row.versions;
            break;
        }
    }
    return sections;
}

void InstallLanguage(std::shared_ptr<const TLanguage> language)
{
    // The swap is atomic, and a caller still holding the former pointer keeps that language alive
    // until it lets go.
    gLanguage.store(std::move(language));
}

std::shared_ptr<const TLanguage> InstalledLanguage()
{
    return gLanguage.load();
}

QLocale InstalledLocale()
{
    // One local copy serves both the test and the use, so a language installed in between cannot
    // leave a null pointer here.
    const auto language = InstalledLanguage();
    return language ? language->locale() : QLocale(QLocale::Russian, QLocale::Russia);
}

QString LanguageSettingName()
{
    return QStringLiteral("Language");
}

QString LanguageFolder(const QString &programFolder)
{
    // The folder must already end with a separator, as none is added.
    return programFolder + QStringLiteral("Lang/");
}

QStringList LanguageFileNames(const QString &programFolder)
{
    QDir folder(LanguageFolder(programFolder));
    // QDir matches name filters without regard to case by default, so "German.INI" is listed too,
    // in line with the suffix test in LanguageFilePath.
    QStringList names = folder.entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::Readable,
                                         QDir::Name | QDir::IgnoreCase);
    return names;
}

QString LanguageFilePath(const QString &programFolder, const QString &fileName)
{
    // The name comes from the settings: a plain file name of the folder, never a path.
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName.contains(u'\\') || fileName == u"." ||
        fileName == u".." || !fileName.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive))
        return {};
    const QString path = LanguageFolder(programFolder) + fileName;
    return QFileInfo(path).isFile() ? path : QString();
}

bool InstallLanguageFile(const QString &programFolder, const QString &fileName)
{
    const QString path = LanguageFilePath(programFolder, fileName);
    std::shared_ptr<const TLanguage> language = path.isEmpty() ? nullptr : TLanguage::fromFile(path);
    // Taken before the move below, which leaves the pointer null.
    const bool loaded = language != nullptr;
    // Runs on failure too: a null pointer replaces the former language, so a bad name brings back
    // the built-in texts rather than keeping the previous choice.
    InstallLanguage(std::move(language));
    return loaded;
}

} // namespace vellumo
