// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"

#include "app/exceptionform.h"
#include "common/programicon.h"
#include "base/programfolders.h"
#include "i18n/language.h"
#include "templates/cardkeywords.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

#include <exception>

namespace vellumo {

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    InstallQtCatalogue();
    setWindowIcon(ProgramIcon());
    // Finishing here writes the index while the application is still whole. The destructor calls
    // the same method for a run whose event loop never started; a second call finds nothing to do.
    connect(this, &QCoreApplication::aboutToQuit, this, &TApplication::FinishKeywords);
}

TApplication::~TApplication()
{
    FinishKeywords();
    if (mQtCatalogueInstalled)
        removeTranslator(&mQtCatalogue);
}

void TApplication::StartKeywords(const QString &programFolder, const QString &userDataFolder)
{
    // The old index has to go before the new one is built. With the assignment alone, the new one
    // would be constructed first and the old one written back after it.
    FinishKeywords();
    mKeywords = std::make_unique<TCardKeywords>(programFolder, userDataFolder);
}

void TApplication::FinishKeywords()
{
    // The index writes itself back when it goes.
    mKeywords.reset();
}

QLocale TApplication::InterfaceLanguage()
{
    return InstalledLocale();
}

void TApplication::InstallQtCatalogue()
{
    // The same translator object is loaded again, so it is taken out first. If the new language
    // has no catalogue, the flag becomes false and the former language's texts are gone as well.
    if (mQtCatalogueInstalled)
        removeTranslator(&mQtCatalogue);
    mQtCatalogueInstalled = LoadQtCatalogue(mQtCatalogue, InterfaceLanguage(),
                                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
                            installTranslator(&mQtCatalogue);
}

bool TApplication::LoadQtCatalogue(QTranslator &translator, const QLocale &language, const QString &folder)
{
    // An empty folder name would make QDir look in the current directory.
    if (folder.isEmpty())
        return false;
    // Only the catalogue of the language itself ("qtbase_ru.qm"): given a missing one, QTranslator would
    // go on to the bare "qtbase.qm" and other files of similar names.
    const QString path = QDir(folder).filePath(
        QStringLiteral("qtbase_") + QLocale::languageToCode(language.language()) + QStringLiteral(".qm"));
    return QFileInfo(path).isFile() && translator.load(path);
}

// Events are delivered through here, so an exception from a handler stops at this point instead of
// unwinding through Qt's event loop. The event then counts as not handled.
bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        ReportError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ReportError(QStringLiteral("Unknown error"));
    }
    return false;
}

void TApplication::ReportError(const QString &message)
{
    // An error inside the report itself must not open another one.
    if (mReporting)
        return;
    // Set before the report is built, as the card reporter may fail too, and kept while the
    // dialog's own event loop sends events through notify.
    mReporting = true;
    // Taken before the form opens, since the form would then be the active window itself. Without
    // an active window the class name stays empty and the form has no parent.
    QWidget *active = activeWindow();
    const QString report = TExceptionForm::BuildReport(
        message, active ? QString::fromLatin1(active->metaObject()->className()) : QString(),
        mCardReporter ? mCardReporter() : QString());
    if (mShowReport) {
        mShowReport(report);
    } else {
        TExceptionForm form(report, active);
        form.exec();
    }
    mReporting = false;
}

} // namespace vellumo
