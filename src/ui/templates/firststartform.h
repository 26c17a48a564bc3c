// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLocale;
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

    // The whole start-up step: makes the form, on a first start lets the user choose the language, and
    // shows the form when it has work to show. The system's locale decides which language is offered.
    static void Run(const QString &programFolder, const QString &userDataFolder, AppSettings &settings);
    static void Run(const QString &programFolder, const QString &userDataFolder, AppSettings &settings,
                    const QLocale &systemLocale);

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

// "Язык программы": asked once, on a user's first start, when the program folder has language files. The
// built-in Russian and each language file are offered; on a system whose locale is not Russian the
// English file is preselected, the built-in Russian otherwise. The user's choice is what is kept.
class TFirstLanguageForm : public QDialog
{
    Q_OBJECT

public:
    TFirstLanguageForm(const QString &programFolder, const QLocale &systemLocale, QWidget *parent = nullptr);

    // The language file offered first for a locale among the files there: empty for the built-in Russian.
    static QString PreselectedFile(const QStringList &files, const QLocale &systemLocale);

    // The file chosen in the list, empty for the built-in Russian.
    QString ChosenFile() const;
    QComboBox *Languages() const { return mLanguages; }

private:
    QComboBox *mLanguages = nullptr;
};

} // namespace vellumo
