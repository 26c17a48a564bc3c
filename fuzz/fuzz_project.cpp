// SPDX-License-Identifier: GPL-3.0-or-later
// A project or template comes from anyone: any bytes must open into a card or a message, never a crash, a
// hang or unbounded memory. The bytes are opened as a project, then applied as a template to the reverse.
#include "card/carddocument.h"
#include "fuzzharness.h"
#include "persist/projectio.h"
#include "persist/tempmanager.h"

using namespace vellumo;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::StartHarness(argc, argv, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::WriteInput(QStringLiteral("input.prgi"), data, size);
    if (path.isEmpty())
        return 0;
    TTempManager temp(fuzz::harness().dir->path());
    TLoadOptions options;
    options.tempManager = &temp;
    TCardDocument document(TCardDocument::WithoutCanvas{});
    const TLoadResult loaded = LoadProjectFile(path, document, options);
    if (loaded.ok && document.Imagb())
        ApplyTemplateFile(path, document, true, options);
    return 0;
}
