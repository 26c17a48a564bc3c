// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vellumo::cli {

// The system's print queues, reached through the CUPS library, which is loaded only when a command prints:
// the other commands start without it.
struct TPrintQueue
{
    QString name;
    bool isDefault = false;
};

class TPrintSystem
{
public:
    TPrintSystem();
    ~TPrintSystem();
    TPrintSystem(const TPrintSystem &) = delete;
    TPrintSystem &operator=(const TPrintSystem &) = delete;

    // False, with error() saying why, when the print system's library is not installed.
    bool available() const { return mLibrary != nullptr; }
    QString error() const { return mError; }

    QList<TPrintQueue> queues();
    bool hasQueue(const QString &name);
    // The queue can print both sides of a sheet turned about the long (or short) edge.
    bool canPrintBothSides(const QString &name, bool shortEdge);
    // Sends a PDF as one job; the job's number, or 0 with error() set. Options are IPP names and values
    // ("sides" "two-sided-long-edge", "copies" "2").
    int submit(const QString &queue, const QString &pdfFile, const QString &title,
               const QList<QPair<QString, QString>> &options);

private:
    struct Api;
    void *mLibrary = nullptr;
    Api *mApi = nullptr;
    QString mError;
};

} // namespace vellumo::cli
