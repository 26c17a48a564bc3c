// SPDX-License-Identifier: GPL-3.0-or-later
// What the command-line benchmarks share: the sample card saved once as a project, and the processor time
// of the child processes they run.
#pragma once

#include "card/carddocument.h"
#include "card/rendercontext.h"
#include "persist/projectio.h"
#include "samplecard.h"

#include <QTemporaryDir>

#include <sys/resource.h>

namespace vellumo::bench {

struct SampleProject
{
    QTemporaryDir dir;
    QString project = dir.filePath(QStringLiteral("sample.prgi"));
    bool ok = false;

    SampleProject()
    {
        QTemporaryDir work;
        TCardDocument document;
        RenderContext context;
        BuildSampleSide(document.Imaga(), document.CardA(), context, work.path() + u'/');
        ok = SaveMyCardXML(project, document, TSaveOptions{}).written;
    }
};

inline SampleProject &sampleProject()
{
    static SampleProject s;
    return s;
}

inline double childCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

} // namespace vellumo::bench
