// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QTranslator>

#include <functional>
#include <memory>

namespace vellumo {

class TCardKeywords;

// The program's application object: any error that reaches the event loop is shown in the error report
// and the program goes on. Qt's own texts (the standard open, save and question dialogs, their buttons)
// are shown in the language of the interface.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int &argc, char **argv);
    ~TApplication() override;

    // The language of the interface: that of the installed language file, Russian for the built-in
    // captions.
    static QLocale InterfaceLanguage();
    // (Re)loads Qt's catalogue for the interface language; called at start and after the language changes.
    void InstallQtCatalogue();
    // Loads Qt's catalogue "qtbase_<language>.qm" from `folder` into `translator`; false when there is
    // none, and the dialogs then stay in Qt's English.
    static bool LoadQtCatalogue(QTranslator &translator, const QLocale &language, const QString &folder);

    // Whether Qt's catalogue for the interface language was found and installed at start-up.
    bool QtCatalogueInstalled() const { return mQtCatalogueInstalled; }

    bool notify(QObject *receiver, QEvent *event) override;

    // The template keyword index: created at start-up, before any window (the user gets a copy of the
    // program folder's "Data/Keywords.dat" when they have none), kept for the whole run and written back
    // when the event loop ends. Starting it again first finishes the one before.
    void StartKeywords(const QString &programFolder, const QString &userDataFolder);
    // Writes the index back to the user's "Keywords.dat" and lets it go; nothing when none is open.
    void FinishKeywords();
    // The index of this run; null before StartKeywords and after FinishKeywords.
    TCardKeywords *Keywords() const { return mKeywords.get(); }

    // Builds the card part of the report (set by the main window).
    void setCardReporter(std::function<QString()> reporter) { mCardReporter = std::move(reporter); }
    // Shows the report; replaced by tests.
    void setReportHandler(std::function<void(const QString &)> handler) { mShowReport = std::move(handler); }

    void ReportError(const QString &message);

private:
    std::unique_ptr<TCardKeywords> mKeywords;
    QTranslator mQtCatalogue;
    bool mQtCatalogueInstalled = false;
    std::function<QString()> mCardReporter;
    std::function<void(const QString &)> mShowReport;
    bool mReporting = false;
};

} // namespace vellumo
