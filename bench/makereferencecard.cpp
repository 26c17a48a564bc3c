// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the reference card of the export comparison into a folder:
//   vellumo-make-reference-card FOLDER
// gives FOLDER/card.prgi (the Vellumo project), FOLDER/card.svg (the same card as SVG), photo.jpg, logo.svg.
#include "referencecard.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const vellumo::bench::ReferenceCardFiles files =
        vellumo::bench::WriteReferenceCard(QString::fromLocal8Bit(argv[1]));
    if (!files.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(files.error));
        return 1;
    }
    std::printf("%s\n%s\n", qPrintable(files.project), qPrintable(files.svg));
    return 0;
}
