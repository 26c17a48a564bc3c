// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"
#include "app/mainwindow.h"
#include "base/appsettings.h"
#include "base/programfolders.h"
#include "templates/firststartform.h"
#include "i18n/language.h"
#include "persist/tempmanager.h"
#include "templates/programfonts.h"

int main(int argc, char *argv[])
{
    vellumo::IgnoreFileSizeSignal();
    vellumo::TApplication app(argc, argv);
    // Temporary folders of earlier runs that were killed go; a signal now quits as the user would.
    vellumo::TTempManager::RemoveAbandonedFolders();
    vellumo::QuitOnTerminationSignals(app);
    vellumo::TApplication::setOrganizationName(QStringLiteral("Orvane"));
    vellumo::TApplication::setApplicationName(QStringLiteral("Vellumo"));
    vellumo::TApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION_STRING));

    // The keyword index lives for the whole run, from before the first window; the template browser asks
    // the application for it.
    app.StartKeywords(vellumo::ProgramFolders::programFolder(), vellumo::ProgramFolders::userDataFolder());

    // The language the user chose in the "View" menu, before any window is made; the built-in texts
    // otherwise.
    {
        const vellumo::AppSettings settings;
        vellumo::InstallLanguageFile(vellumo::ProgramFolders::programFolder(),
                                     settings.readString(vellumo::LanguageSettingName(), QString()));
        app.InstallQtCatalogue();
    }

    // The program's own fonts for this run, with the face names files use mapped to them; then, on a
    // user's first start, the user data folder set up.
    vellumo::TProgramFonts fonts;
    fonts.SetUp(vellumo::ProgramFolders::programFolder());
    {
        vellumo::AppSettings settings;
        vellumo::TFirstStartForm::Run(vellumo::ProgramFolders::programFolder(),
                                      vellumo::ProgramFolders::userDataFolder(), settings);
    }

    vellumo::TMainWindowOptions options;
    options.arguments = vellumo::TApplication::arguments().mid(1);
    vellumo::MainWindow window(options);
    app.setCardReporter([&window] { return window.LayerCountReport(); });
    window.show();
    return vellumo::TApplication::exec();
}
