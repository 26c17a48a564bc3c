// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"
#include "app/mainwindow.h"
#include "base/programfolders.h"

int main(int argc, char *argv[])
{
    vellumo::TApplication app(argc, argv);
    vellumo::TApplication::setOrganizationName(QStringLiteral("Orvane"));
    vellumo::TApplication::setApplicationName(QStringLiteral("Vellumo"));
    vellumo::TApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION_STRING));

    // The keyword index lives for the whole run, from before the first window; the template browser asks
    // the application for it.
    app.StartKeywords(vellumo::ProgramFolders::programFolder(), vellumo::ProgramFolders::userDataFolder());

    vellumo::TMainWindowOptions options;
    options.arguments = vellumo::TApplication::arguments().mid(1);
    vellumo::MainWindow window(options);
    app.setCardReporter([&window] { return window.LayerCountReport(); });
    window.show();
    return vellumo::TApplication::exec();
}
