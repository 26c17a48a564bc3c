// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the sample side (one object of every kind) into a PNG to look at:
//   vellumo-sample-card out.png [dpi]
#include "samplecard.h"

#include "card/pagebc.h"
#include "card/rendercontext.h"
#include "card/siderenderer.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s out.png [dpi]\n", argv[0]);
        return 2;
    }
    vellumo::RenderContext context;
    context.geometry.dpi = argc > 2 ? QByteArray(argv[2]).toInt() : 600;
    QTemporaryDir work;
    vellumo::TPageBC side;
    vellumo::BuildSampleSide(side, context, work.path() + u'/');
    if (!vellumo::FlattenSave(side, context) || !context.sideImage.save(QString::fromLocal8Bit(argv[1])))
        return 1;
    return 0;
}
