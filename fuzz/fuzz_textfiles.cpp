// SPDX-License-Identifier: GPL-3.0-or-later
// The program's text files that people hand each other or edit by hand: language files, the settings and
// INI files of older installations, and the template keyword index "Keywords.dat". The first byte picks
// the reader; the rest is the file.
#include "base/inifile.h"
#include "fuzzharness.h"
#include "i18n/captions.h"
#include "i18n/language.h"
#include "templates/cardkeywords.h"

#include <QDir>

using namespace vellumo;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::StartHarness(argc, argv, false);
    QDir(fuzz::harness().dir->path()).mkpath(QStringLiteral("program/Data"));
    QDir(fuzz::harness().dir->path()).mkpath(QStringLiteral("user"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString folder = fuzz::harness().dir->path();
    const uint8_t which = data[0] % 3;
    ++data;
    --size;
    switch (which) {
    case 0: {
        // A language file, and every text the program would take from it.
        const QString path = fuzz::WriteInput(QStringLiteral("Lang.ini"), data, size);
        if (path.isEmpty())
            return 0;
        if (const auto language = TLanguage::fromFile(path)) {
            for (int i = 0; i < ProgramCaptionCount(); ++i)
                language->text(static_cast<TCaption>(i));
            language->windowText(u"Form1", u"actNewCard", u"Caption");
            language->windowLine(u"Form1", u"memInfo", 0);
        }
        break;
    }
    case 1: {
        const IniFile ini = IniFile::fromBytes(
            QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
        for (const QString &section : ini.sections()) {
            ini.readString(section, QStringLiteral("Caption"), QString());
            ini.readInteger(section, QStringLiteral("Left"), 0);
            ini.readBool(section, QStringLiteral("Visible"), true);
        }
        break;
    }
    default: {
        // The user's copy of the keyword index, then a search and writing it back.
        const QString user = folder + QStringLiteral("/user/");
        if (fuzz::WriteInput(QStringLiteral("user/Keywords.dat"), data, size).isEmpty())
            return 0;
        TCardKeywords keywords(folder + QStringLiteral("/program/"), user);
        keywords.FillPathesKeywordExist(QStringLiteral("визитка салон"), TCardKeywords::tsHorizontalFirst);
        keywords.SaveKW();
        break;
    }
    }
    return 0;
}
