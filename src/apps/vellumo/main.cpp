// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"
#include "app/mainwindow.h"

int main(int argc, char *argv[])
{
    vellumo::TApplication app(argc, argv);
    vellumo::TApplication::setOrganizationName(QStringLiteral("Orvane"));
    vellumo::TApplication::setApplicationName(QStringLiteral("Vellumo"));
    vellumo::TApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION_STRING));

    vellumo::TMainWindowOptions options;
    options.arguments = vellumo::TApplication::arguments().mid(1);
    vellumo::MainWindow window(options);
    app.setCardReporter([&window] { return window.LayerCountReport(); });
    window.show();
    return vellumo::TApplication::exec();
}
