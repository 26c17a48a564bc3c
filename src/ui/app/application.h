// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

#include <functional>

namespace vellumo {

// The program's application object: any error that reaches the event loop is shown in the error report
// and the program goes on.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Builds the card part of the report (set by the main window).
    void setCardReporter(std::function<QString()> reporter) { mCardReporter = std::move(reporter); }
    // Shows the report; replaced by tests.
    void setReportHandler(std::function<void(const QString &)> handler) { mShowReport = std::move(handler); }

    void ReportError(const QString &message);

private:
    std::function<QString()> mCardReporter;
    std::function<void(const QString &)> mShowReport;
    bool mReporting = false;
};

} // namespace vellumo
