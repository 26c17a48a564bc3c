// SPDX-License-Identifier: GPL-3.0-or-later
// Picture files come from the user, templates and project containers: the loader must turn any bytes into a
// picture or a message. The first byte picks the path the bytes take (general reader, ".mask" as JPEG, SVG)
// and, with the second, a wished size; the rest is the file.
#include "fuzzharness.h"
#include "pictures/pictureloader.h"

#include <cstddef>
#include <cstdint>

using namespace vellumo;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::StartHarness(argc, argv, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    static const char *const kExtensions[] = {"img", "mask", "svg", "jpg"};
    const QString path =
        fuzz::WriteInput(QStringLiteral("in.") + QLatin1StringView(kExtensions[data[0] % 4]), data + 2, size - 2);
    if (path.isEmpty())
        return 0;
    // Bits 2..7 of the first byte: a wished size up to 63 x 255, or none.
    const int wishW = data[0] >> 2;
    const int wishH = data[1];
    QImage bitmap;
    QString message;
    const bool ok = LoadPictureToBitmap32(&bitmap, path, wishW ? wishW : -1, wishW ? wishH : -1, message);
    if (ok != message.isEmpty() || ok == bitmap.isNull())
        __builtin_trap();
    if (ok) {
        const QRect fit = FitPictureRect(QRect(0, 0, 64, 64), bitmap.width(), bitmap.height());
        ResizeBitmap32(&bitmap, fit.width(), fit.height(), true);
        CropBitmap32(&bitmap, QRect(1, 1, 8, 8));
    }
    return 0;
}
