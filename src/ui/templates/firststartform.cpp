// SPDX-License-Identifier: GPL-3.0-or-later
#include "templates/firststartform.h"

#include "base/appsettings.h"
#include "common/windowcaptions.h"
#include "i18n/language.h"
#include "templates/firststart.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vellumo {

// Prepares the user's data folder at the first start, with a progress form and a language
// question. The static Run drives it: building the form already performs the set-up, then the
// language may be asked, and the form is executed only if ShowFlag allows it. Once shown, the form
// queues FormActivate, which converts the files, copies the working copies and starts the timer
// that closes the form.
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
    // A range of 0 to 0 would show Qt's busy animation; 0 to 1 gives an empty bar until the first
    // count arrives.
    mProgress->setRange(0, 1);
    mProgress->setValue(0);
    layout->addWidget(mProgress);
    mTimer = new QTimer(this);
    mTimer->setObjectName(QStringLiteral("Timer1"));
    mTimer->setSingleShot(true);
    // Keeps the finished bar visible for one second before the form accepts itself.
    mTimer->setInterval(1000);
    connect(mTimer, &QTimer::timeout, this, &QDialog::accept);
    ApplyWindowCaptions(this);

    mFirstStart = FirstStart::SetUp(programFolder, userDataFolder, settings);
    // Looked up after SetUp, so the list reflects the folder as SetUp left it. Without such files
    // there is no conversion to show.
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
    // Set before the work because a form can be shown more than once, and processEvents below may
    // deliver another queued call while the conversion is still running.
    mActivated = true;
    FirstStart::ConvertAllVdf(mUserDataFolder, [this](int done, int total) {
        mProgress->setRange(0, total);
        mProgress->setValue(done);
        // The conversion occupies the GUI thread, so the bar repaints only if events are handled
        // here. User input is held back so that no key or click can close the form midway.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    FirstStart::CopyWorkingCopies(mProgramFolder, mUserDataFolder);
    mTimer->start();
}

void TFirstStartForm::Run(const QString &programFolder, const QString &userDataFolder, AppSettings &settings)
{
    Run(programFolder, userDataFolder, settings, QLocale::system());
}

void TFirstStartForm::Run(const QString &programFolder, const QString &userDataFolder, AppSettings &settings,
                          const QLocale &systemLocale)
{
    TFirstStartForm form(programFolder, userDataFolder, settings);
    // A language already chosen (settings carried over from elsewhere) is not asked again.
    if (form.FirstStart() && !LanguageFileNames(programFolder).isEmpty() &&
        settings.readString(LanguageSettingName(), QString()).isEmpty()) {
        TFirstLanguageForm language(programFolder, systemLocale);
        // The built-in entry carries an empty file name, so choosing it, like dismissing the
        // dialog, writes no setting and installs nothing.
        if (language.exec() == QDialog::Accepted && !language.ChosenFile().isEmpty()) {
            settings.writeString(LanguageSettingName(), language.ChosenFile());
            InstallLanguageFile(programFolder, language.ChosenFile());
            // The form got its captions in its constructor, before this language was installed, so
            // they are applied again.
            ApplyWindowCaptions(&form);
        }
    }
    if (form.ShowFlag())
        form.exec();
}

TFirstLanguageForm::TFirstLanguageForm(const QString &programFolder, const QLocale &systemLocale, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FirstLanguageForm"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("lblLanguage"));
    layout->addWidget(label);
    mLanguages = new QComboBox(this);
    mLanguages->setObjectName(QStringLiteral("cbLanguage"));
    mLanguages->setMinimumWidth(320);
    label->setBuddy(mLanguages);
    // The built-in language must be the first item, because index 0 is the fallback for the
    // preselection below.
    mLanguages->addItem(WindowText(u"Form1", u"actLanguageBuiltIn", u"Caption").value_or(QString()), QString());
    const QStringList files = LanguageFileNames(programFolder);
    // The list shows the name without its last extension, while the full file name travels as item
    // data for ChosenFile.
    for (const QString &file : files)
        mLanguages->addItem(QFileInfo(file).completeBaseName(), file);
    const int preselected = mLanguages->findData(PreselectedFile(files, systemLocale));
    // findData returns -1 when nothing matches, and max turns that into the built-in entry.
    mLanguages->setCurrentIndex(std::max(preselected, 0));
    layout->addWidget(mLanguages);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    ApplyWindowCaptions(this);
}

QString TFirstLanguageForm::PreselectedFile(const QStringList &files, const QLocale &systemLocale)
{
    // A Russian system starts on the built-in entry even when an English file is present.
    if (systemLocale.language() == QLocale::Russian)
        return QString();
    for (const QString &file : files) {
        // Case is ignored, so a file named "ENGLISH" plus an extension is found too. The first
        // match wins; with none, the built-in entry is preselected.
        if (QFileInfo(file).completeBaseName().compare(u"English", Qt::CaseInsensitive) == 0)
            return file;
    }
    return QString();
}

QString TFirstLanguageForm::ChosenFile() const
{
    return mLanguages->currentData().toString();
}

} // namespace vellumo
