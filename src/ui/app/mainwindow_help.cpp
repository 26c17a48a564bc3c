// SPDX-License-Identifier: GPL-3.0-or-later
// The "Справка" menu: the help shipped with the program, the about window and updates.
#include "app/mainwindow_p.h"

#include "base/programfolders.h"
#include "help/aboutwindow.h"
#include "help/helppages.h"
#include "i18n/captions.h"
#include "i18n/language.h"

#include <QDesktopServices>
#include <QDir>
#include <QMenuBar>
#include <QUrl>

namespace vellumo {

// Sets the two hooks before the menu is built. The commands read them when triggered, so a
// function assigned later takes effect without rebuilding the menu; the design and map dialogs run
// through mRunDialog as well.
void MainWindow::BuildHelpMenu()
{
    mOpenUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    mRunDialog = [](QDialog &dialog) { return dialog.exec(); };

    QMenu *help = NamedMenu(this, "mnuHelp");
    menuBar()->addMenu(help);
    // Captures only the window pointer and is copied into each command, so it outlives this call.
    auto page = [this](THelpPage which) { OpenHelpPage(which); };
    AddCommand(this, help, "actHelp", [page] { page(THelpPage::Contents); }, QKeySequence::HelpContents);
    help->addSeparator();
    AddCommand(this, help, "actTutorial", [page] { page(THelpPage::Tutorial); });
    AddCommand(this, help, "actSite", [page] { page(THelpPage::Site); });
    AddCommand(this, help, "actExamples", [page] { page(THelpPage::Examples); });
    AddCommand(this, help, "actQuestions", [page] { page(THelpPage::Questions); });
    AddCommand(this, help, "actOrderTemplates", [page] { page(THelpPage::OrderTemplates); });
    help->addSeparator();
    AddCommand(this, help, "actSupport", [page] { page(THelpPage::Support); });
    AddCommand(this, help, "actSuggest", [page] { page(THelpPage::Suggest); });
    AddCommand(this, help, "actCheckUpdates", [this] { Tell(Tr(TCaption::MSG_NOT_CHECK_UPDATES)); });
    help->addSeparator();
    AddCommand(this, help, "actAbout", [this] {
        // The window lives on the stack and is destroyed when this handler ends, so mRunDialog
        // must not return before the dialog is closed.
        TAbouto about(ProgramFolders::programFolder(), this);
        mRunDialog(about);
    });
}

// Reads the language setting on every call, so a language picked from the menu applies to the next
// page opened. With nothing saved the name passed on is empty.
void MainWindow::OpenHelpPage(THelpPage which)
{
    // Every page is a local one and opens in the desktop's browser; nothing is awaited.
    const QString languageFile = OpenSettings(mOptions)->readString(LanguageSettingName(), QString());
    const QUrl url = HelpPageUrl(ProgramFolders::programFolder(), which, languageFile);
    // An empty address means no page was found, and the message names the Help folder.
    if (url.isEmpty()) {
        Tell(Tr(TCaption::MSG_HELP_NOT_FOUND)
                 .arg(QDir::toNativeSeparators(ProgramFolders::programFolder() + QStringLiteral("Help"))));
        return;
    }
    mOpenUrl(url);
}

} // namespace vellumo
