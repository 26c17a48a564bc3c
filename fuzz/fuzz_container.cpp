// SPDX-License-Identifier: GPL-3.0-or-later
// Opens arbitrary bytes as a container and extracts every file any element refers to.
#include "persist/projectfile.h"
#include "persist/tempmanager.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vellumo;
    static QTemporaryDir work;
    const QString path = work.path() + QStringLiteral("/input.prgi");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    TTempManager temp(work.path());
    TProjectFile container(&temp);
    container.SetFileName(path);
    try {
        container.OpenFile(true);
        container.Entries();
        // Every element with a "BeginPos" child, anywhere in the tree, names a stored file.
        std::vector<const TElementDocXML *> pending;
        if (container.GetRoot())
            pending.push_back(container.GetRoot());
        while (!pending.empty()) {
            const TElementDocXML *parent = pending.back();
            pending.pop_back();
            for (const auto &child : parent->Elements()) {
                pending.push_back(child.get());
                if (container.TagExists(child.get(), QStringLiteral("BeginPos"))) {
                    try {
                        container.ReadFile(parent, child->Name, QString());
                    } catch (const TFileError &) {
                    }
                }
            }
        }
    } catch (const TFileError &) {
    }
    return 0;
}
