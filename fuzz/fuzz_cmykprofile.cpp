// SPDX-License-Identifier: GPL-3.0-or-later
// The CMYK profile of the TIFF export, which VELLUMO_CMYK_PROFILE can name: the input is the profile file,
// read as the export reads it, then a row of colours separated through it.
#include "export/imagewriters.h"
#include "fuzzharness.h"

#include <array>

using namespace vellumo;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::StartHarness(argc, argv, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::WriteInput(QStringLiteral("profile.icc"), data, size);
    if (path.isEmpty())
        return 0;
    const CmykSeparation separation(ReadCmykProfile(path));
    // The corners of the RGB cube and a grey.
    static constexpr std::array<uchar, 27> kRgb = {0, 0,   0,   255, 0,   0,   0,   255, 0,
                                                   0, 0,   255, 255, 255, 0,   255, 0,   255,
                                                   0, 255, 255, 255, 255, 255, 128, 128, 128};
    std::array<uchar, 36> cmyk{};
    separation.convert(kRgb.data(), cmyk.data(), 9);
    return 0;
}
