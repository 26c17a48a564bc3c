// SPDX-License-Identifier: GPL-3.0-or-later
// The process the kill test ends at random moments: it writes the same card again and again, each time
// with a new version number in its text, either as its autosave or as a saved project, and prints the
// number after each write.
#include "card/carddocument.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "card/textlayer.h"
#include "card/cardids.h"
#include "persist/autosave.h"
#include "persist/cardwriter.h"
#include "persist/projectfile.h"
#include "persist/projectio.h"
#include "persist/tempmanager.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdio>

#include <unistd.h>

using namespace vellumo;

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    const bool save = args.at(1) == u"save";
    const QString folder = args.at(2);
    const QString picture = args.at(3);
    TCardDocument doc;
    doc.NewBlankCard(90, 50);
    // A fifth argument: the card starts as that project (for looking at the recovery window).
    TTempManager temp;
    if (args.size() > 4) {
        TLoadOptions options;
        options.tempManager = &temp;
        if (!LoadProjectFile(args.at(4), doc, options).ok)
            return 3;
    }
    if (!doc.Imagb())
        doc.CreateReverse();
    auto *text = doc.Imaga().Layers().Create<TTextLayer>();
    text->setTag(21);
    text->Text().setFontHeight(12);
    text->setLocation(QRectF(60, 60, 1, 1));
    auto *pic = doc.Imagb()->Layers().Create<TPicturesLayer>();
    pic->setTag(SideId(301, true));
    pic->Image = picture;
    pic->setLocation(QRectF(100, 100, 600, 400));
    pic->RebuildBitmap({});
    const QString autosave = Autosave::FileName(folder, ::getpid());
    for (int version = 1;; ++version) {
        text->setOriginalText(QStringLiteral("Версия %1").arg(version));
        doc.setCurrentProject(QStringLiteral("Визитка"), folder + QStringLiteral("Визитка.prgi"));
        if (save) {
            try {
                WriteCardContainer(folder + QStringLiteral("Визитка.prgi"), doc);
            } catch (const TFileError &) {
                return 1;
            }
        } else if (!Autosave::Write(Autosave::TakeSnapshot(doc, folder), autosave)) {
            return 1;
        }
        std::printf("%d\n", version);
        std::fflush(stdout);
    }
}
