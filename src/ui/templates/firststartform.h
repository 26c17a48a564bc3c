// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QTimer;

namespace vellumo {

class AppSettings;

// "Инициализация программы": made at start-up before the main window. Making it sets up the user data
// folder on the first start of a user (the six folders copied from the program folder). It is shown only
// when old contact files (".vdf") came with them: while shown it converts them with a progress bar,
// places the two working copies "MyTemp.prgi" and closes itself one second later.
class TFirstStartForm : public QDialog
{
    Q_OBJECT

public:
    TFirstStartForm(const QString &programFolder, const QString &userDataFolder, AppSettings &settings,
                    QWidget *parent = nullptr);

    // Whether this was a first start (the folders were copied).
    bool FirstStart() const { return mFirstStart; }
    // Whether the form is to be shown (old contact files to convert).
    bool ShowFlag() const { return mShow; }

    // The work done when the form is shown; runs once.
    void FormActivate();
    QProgressBar *Progress() const { return mProgress; }
    QTimer *CloseTimer() const { return mTimer; }

    // The whole start-up step: makes the form and shows it when it has work to show.
    static void Run(const QString &programFolder, const QString &userDataFolder, AppSettings &settings);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString mProgramFolder;
    QString mUserDataFolder;
    bool mFirstStart = false;
    bool mShow = false;
    bool mActivated = false;
    QLabel *mLabel = nullptr;
    QProgressBar *mProgress = nullptr;
    QTimer *mTimer = nullptr;
};

} // namespace vellumo
