// SPDX-License-Identifier: GPL-3.0-or-later
// Old templates (".vlt") come with other people's libraries: any bytes must convert into a project that
// opens, or into a card of defaults, never a crash or unbounded memory.
#include "card/carddocument.h"
#include "fuzzharness.h"
#include "persist/legacyimport.h"
#include "persist/projectfile.h"
#include "persist/projectio.h"

using namespace vellumo;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::StartHarness(argc, argv, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::WriteInput(QStringLiteral("input.vlt"), data, size);
    if (path.isEmpty())
        return 0;
    QString converted;
    try {
        converted = ImportLegacyFile(path);
    } catch (const TFileError &) {
        return 0;
    }
    // What the conversion wrote is the program's own file: it must open.
    TCardDocument document(TCardDocument::WithoutCanvas{});
    if (!LoadProjectFile(converted, document).ok)
        __builtin_trap();
    return 0;
}
