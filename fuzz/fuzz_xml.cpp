// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary text to the XML reader, read once as UTF-16 code units and once as UTF-8,
// and writes back whatever it built.
#include "persist/simploxml.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vellumo;
    QString utf16(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(utf16.data(), data, (size / 2) * 2);
    const QString texts[] = {utf16, QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size))};
    for (const QString &text : texts) {
        TSimploXML doc;
        if (doc.LoadFromString(text) && doc.Root()) {
            TSimploXML again;
            again.LoadFromString(doc.AsString());
        }
    }
    return 0;
}
