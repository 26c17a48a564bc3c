// SPDX-License-Identifier: GPL-3.0-or-later
#include "printqueue.h"

#include <cups/cups.h>
#include <dlfcn.h>

namespace vellumo::cli {

// The library's functions, resolved by name from the loaded library; the declarations come from its header.
struct TPrintSystem::Api
{
    // Taking each type from the header with decltype lets the compiler check the calls, while the
    // program itself needs no link to the library.
    decltype(&cupsGetDests2) getDests = nullptr;
    decltype(&cupsFreeDests) freeDests = nullptr;
    decltype(&cupsGetDest) getDest = nullptr;
    decltype(&cupsCopyDestInfo) copyDestInfo = nullptr;
    decltype(&cupsCheckDestSupported) checkDestSupported = nullptr;
    decltype(&cupsFreeDestInfo) freeDestInfo = nullptr;
    decltype(&cupsAddOption) addOption = nullptr;
    decltype(&cupsFreeOptions) freeOptions = nullptr;
    decltype(&cupsPrintFile) printFile = nullptr;
    decltype(&cupsLastErrorString) lastErrorString = nullptr;
};

namespace {

// F is deduced from the field passed in, so the cast always matches the declared function. A name
// the library lacks leaves the field null and gives false.
template <typename F>
bool Resolve(void *library, const char *name, F &function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

// The queues the print system knows, freed with the list.
class Dests
{
public:
    // CUPS allocates the array and stores its address in mDests; the returned count is needed
    // again to free it.
    Dests(decltype(&cupsGetDests2) get, decltype(&cupsFreeDests) free) : mFree(free)
    {
        mCount = get(CUPS_HTTP_DEFAULT, &mDests);
    }
    ~Dests() { mFree(mCount, mDests); }
    // A copy would free the same array a second time.
    Dests(const Dests &) = delete;
    Dests &operator=(const Dests &) = delete;
    int count() const { return mCount; }
    cups_dest_t *dests() const { return mDests; }

private:
    // Points into the loaded library, so a list must be gone before the library is closed. The
    // methods below keep theirs as local variables.
    decltype(&cupsFreeDests) mFree;
    cups_dest_t *mDests = nullptr;
    int mCount = 0;
};

} // namespace

TPrintSystem::TPrintSystem()
{
    // Loaded at run time so that the program also starts where CUPS is not installed. RTLD_LOCAL
    // keeps the library's symbols from serving other libraries.
    mLibrary = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!mLibrary) {
        mError = QStringLiteral("The print system (CUPS) is not installed: %1").arg(QString::fromLocal8Bit(dlerror()));
        return;
    }
    mApi = new Api;
    // All or nothing: the first name not found ends the chain, and the methods can then call any
    // function without testing it.
    const bool ok = Resolve(mLibrary, "cupsGetDests2", mApi->getDests)
                 && Resolve(mLibrary, "cupsFreeDests", mApi->freeDests)
                 && Resolve(mLibrary, "cupsGetDest", mApi->getDest)
                 && Resolve(mLibrary, "cupsCopyDestInfo", mApi->copyDestInfo)
                 && Resolve(mLibrary, "cupsCheckDestSupported", mApi->checkDestSupported)
                 && Resolve(mLibrary, "cupsFreeDestInfo", mApi->freeDestInfo)
                 && Resolve(mLibrary, "cupsAddOption", mApi->addOption)
                 && Resolve(mLibrary, "cupsFreeOptions", mApi->freeOptions)
                 && Resolve(mLibrary, "cupsPrintFile", mApi->printFile)
                 && Resolve(mLibrary, "cupsLastErrorString", mApi->lastErrorString);
    if (!ok) {
        mError = QStringLiteral("The print system's library (CUPS) is too old");
        // Both pointers return to null, the same state as when the library was not found, so the
        // destructor has nothing left to release.
        delete mApi;
        mApi = nullptr;
        dlclose(mLibrary);
        mLibrary = nullptr;
    }
}

TPrintSystem::~TPrintSystem()
{
    delete mApi;
    if (mLibrary)
        dlclose(mLibrary);
}

// The queues are asked for anew on each call. The names are copied into QStrings, so the result
// outlives the CUPS list.
QList<TPrintQueue> TPrintSystem::queues()
{
    QList<TPrintQueue> result;
    if (!available())
        return result;
    const Dests dests(mApi->getDests, mApi->freeDests);
    for (int i = 0; i < dests.count(); ++i) {
        const cups_dest_t &d = dests.dests()[i];
        // Instances ("queue/draft") are option sets of one queue, not queues of their own.
        if (d.instance)
            continue;
        result.append({QString::fromUtf8(d.name), d.is_default != 0});
    }
    return result;
}

bool TPrintSystem::hasQueue(const QString &name)
{
    if (!available())
        return false;
    const Dests dests(mApi->getDests, mApi->freeDests);
    const QByteArray n = name.toUtf8();
    // The null instance asks for the queue itself and not for one of its option sets, in line with
    // what queues() lists.
    return mApi->getDest(n.constData(), nullptr, dests.count(), dests.dests()) != nullptr;
}

bool TPrintSystem::canPrintBothSides(const QString &name, bool shortEdge)
{
    if (!available())
        return false;
    const Dests dests(mApi->getDests, mApi->freeDests);
    const QByteArray n = name.toUtf8();
    // Points into the list held by dests and must not be freed or used after it.
    cups_dest_t *dest = mApi->getDest(n.constData(), nullptr, dests.count(), dests.dests());
    if (!dest)
        return false;
    // When the queue's capabilities cannot be had, the answer is no, and the caller treats the
    // queue as one-sided.
    cups_dinfo_t *info = mApi->copyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (!info)
        return false;
    // CUPS names the two modes by page orientation: landscape is the turn about the short edge,
    // portrait the one about the long edge.
    const bool supported = mApi->checkDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_SIDES,
                                                    shortEdge ? CUPS_SIDES_TWO_SIDED_LANDSCAPE
                                                              : CUPS_SIDES_TWO_SIDED_PORTRAIT)
                        != 0;
    mApi->freeDestInfo(info);
    return supported;
}

int TPrintSystem::submit(const QString &queue, const QString &pdfFile, const QString &title,
                         const QList<QPair<QString, QString>> &options)
{
    if (!available())
        return 0;
    // Grows with each cupsAddOption call, which may move the array and returns the new count; both
    // must be carried on to the next call. CUPS copies the strings, so the temporary byte arrays
    // may go.
    cups_option_t *list = nullptr;
    int count = 0;
    for (const auto &o : options)
        count = mApi->addOption(o.first.toUtf8().constData(), o.second.toUtf8().constData(), count, &list);
    // The file name is in the local encoding because it is opened as a path; the other texts are
    // UTF-8, as CUPS expects.
    const int job = mApi->printFile(queue.toUtf8().constData(), pdfFile.toLocal8Bit().constData(),
                                    title.toUtf8().constData(), count, list);
    mApi->freeOptions(count, list);
    // A job number is above 0. On failure the reason is kept for error(), which the caller shows
    // to the user.
    if (job <= 0)
        mError = QString::fromUtf8(mApi->lastErrorString());
    return job;
}

} // namespace vellumo::cli
