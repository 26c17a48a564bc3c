// SPDX-License-Identifier: GPL-3.0-or-later
#include "templates/firststartform.h"

#include "common/windowcaptions.h"
#include "templates/firststart.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace vellumo {

TFirstStartForm::TFirstStartForm(const QString &programFolder, const QString &userDataFolder,
                                 AppSettings &settings, QWidget *parent)
    : QDialog(parent), mProgramFolder(programFolder), mUserDataFolder(userDataFolder)
{
    setObjectName(QStringLiteral("FirstStartForm"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    mLabel = new QLabel(this);
    mLabel->setObjectName(QStringLiteral("lblProgress"));
    layout->addWidget(mLabel);
    mProgress = new QProgressBar(this);
    mProgress->setObjectName(QStringLiteral("ProgressBar1"));
    mProgress->setMinimumWidth(360);
    mProgress->setRange(0, 1);
    mProgress->setValue(0);
    layout->addWidget(mProgress);
    mTimer = new QTimer(this);
    mTimer->setObjectName(QStringLiteral("Timer1"));
    mTimer->setSingleShot(true);
    mTimer->setInterval(1000);
    connect(mTimer, &QTimer::timeout, this, &QDialog::accept);
    ApplyWindowCaptions(this);

    mFirstStart = FirstStart::SetUp(programFolder, userDataFolder, settings);
    mShow = mFirstStart && !FirstStart::VdfFiles(userDataFolder).isEmpty();
}

void TFirstStartForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The work starts once the form is on the screen.
    QTimer::singleShot(0, this, &TFirstStartForm::FormActivate);
}

void TFirstStartForm::FormActivate()
{
    if (mActivated)
        return;
    mActivated = true;
    FirstStart::ConvertAllVdf(mUserDataFolder, [this](int done, int total) {
        mProgress->setRange(0, total);
        mProgress->setValue(done);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    FirstStart::CopyWorkingCopies(mProgramFolder, mUserDataFolder);
    mTimer->start();
}

void TFirstStartForm::Run(const QString &programFolder, const QString &userDataFolder, AppSettings &settings)
{
    TFirstStartForm form(programFolder, userDataFolder, settings);
    if (form.ShowFlag())
        form.exec();
}

} // namespace vellumo
