// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"
#include "app/mainwindow.h"
#include "app/registryext.h"
#include "base/appsettings.h"
#include "base/programfolders.h"
#include "base/safefile.h"
#include "templates/firststartform.h"
#include "i18n/language.h"
#include "persist/tempmanager.h"
#include "templates/programfonts.h"

#include <cstdio>
#include <cstring>

namespace {

// Help and version are answered before any window system is asked for, so they work without a display.
// Every other argument is the window system's or a project file to open.
bool AnswerWithoutWindow(int argc, char *argv[], int &status)
{
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strcmp(arg, "--") == 0)
            return false;
        if (std::strcmp(arg, "--version") == 0 || std::strcmp(arg, "-v") == 0) {
            std::fputs("vellumo " PROJECT_VERSION_STRING "\n", stdout);
            status = 0;
            return true;
        }
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fputs("Usage: vellumo [PROJECT.prgi]\n"
                       "       vellumo --help | --version\n"
                       "\n"
                       "Designs and prints business cards. Opens PROJECT.prgi when it names an existing project\n"
                       "file, a new card otherwise. The window system's options (-platform NAME, -style NAME,\n"
                       "...) are accepted too. Without a window, vellumo-cli exports and prints projects.\n"
                       "\n"
                       "  -h, --help     show this help and exit\n"
                       "  -v, --version  show the version and exit\n",
                       stdout);
            status = 0;
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    if (int status = 0; AnswerWithoutWindow(argc, argv, status))
        return status;
    vellumo::IgnoreFileSizeSignal();
    vellumo::TApplication app(argc, argv);
    // Temporary folders of earlier runs that were killed go; a signal now quits as the user would.
    vellumo::TTempManager::RemoveAbandonedFolders();
    vellumo::RemoveAbandonedPartialFiles();
    vellumo::QuitOnTerminationSignals(app);
    vellumo::TApplication::setOrganizationName(QStringLiteral("Orvane"));
    vellumo::TApplication::setApplicationName(QStringLiteral("Vellumo"));
    vellumo::TApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION_STRING));
    // The window belongs to the installed desktop entry (its icon and name in the task bar on Wayland).
    vellumo::TApplication::setDesktopFileName(QString::fromUtf16(vellumo::kDesktopId));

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
        // The language the user may just have chosen there also names the catalogue of Qt's own texts.
        app.InstallQtCatalogue();
    }

    vellumo::TMainWindowOptions options;
    options.arguments = vellumo::TApplication::arguments().mid(1);
    vellumo::MainWindow window(options);
    app.setCardReporter([&window] { return window.LayerCountReport(); });
    window.show();
    return vellumo::TApplication::exec();
}
