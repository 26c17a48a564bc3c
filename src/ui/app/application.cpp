// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"

#include "app/exceptionform.h"

#include <exception>

namespace vellumo {

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        ReportError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ReportError(QStringLiteral("Unknown error"));
    }
    return false;
}

void TApplication::ReportError(const QString &message)
{
    // An error inside the report itself must not open another one.
    if (mReporting)
        return;
    mReporting = true;
    QWidget *active = activeWindow();
    const QString report = TExceptionForm::BuildReport(
        message, active ? QString::fromLatin1(active->metaObject()->className()) : QString(),
        mCardReporter ? mCardReporter() : QString());
    if (mShowReport) {
        mShowReport(report);
    } else {
        TExceptionForm form(report, active);
        form.exec();
    }
    mReporting = false;
}

} // namespace vellumo
