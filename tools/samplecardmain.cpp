// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the sample side (one object of every kind) into a PNG to look at:
//   vellumo-sample-card-render out.png [dpi]
// or saves it as a project to open in the editor or export from the command line, with the same side on
// the reverse when asked:
//   vellumo-sample-card-render out.prgi [two-sided]
#include "samplecard.h"

#include "card/carddocument.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "card/rendercontext.h"
#include "card/siderenderer.h"
#include "persist/projectio.h"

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
    const QString out = QString::fromLocal8Bit(argv[1]);
    vellumo::RenderContext context;
    const bool twoSided = argc > 2 && QByteArray(argv[2]) == "two-sided";
    context.geometry.dpi = argc > 2 && !twoSided ? QByteArray(argv[2]).toInt() : 600;
    QTemporaryDir work;
    if (out.endsWith(QStringLiteral(".prgi"))) {
        // The picture must outlive the temporary folder: it is embedded in the project.
        vellumo::TCardDocument document;
        vellumo::BuildSampleSide(document.Imaga(), document.CardA(), context, work.path() + u'/');
        QTemporaryDir workB;
        if (twoSided) {
            document.CreateReverse();
            vellumo::BuildSampleSide(*document.Imagb(), document.CardB(), context, workB.path() + u'/');
        }
        vellumo::TSaveOptions options;
        const vellumo::TSaveResult saved = vellumo::SaveMyCardXML(out, document, options);
        if (!saved.written)
            std::fprintf(stderr, "%s\n", qPrintable(saved.error));
        return saved.written ? 0 : 1;
    }
    vellumo::TPageBC side;
    vellumo::TCardInfo card;
    vellumo::BuildSampleSide(side, card, context, work.path() + u'/');
    if (!vellumo::FlattenSave(side, context) || !context.sideImage.save(out))
        return 1;
    return 0;
}
