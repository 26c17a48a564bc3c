// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/exceptionform.h"

#include "base/programfolders.h"
#include "common/windowcaptions.h"
#include "help/helppages.h"
#include "i18n/captions.h"
#include "i18n/language.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QOperatingSystemVersion>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QUrl>
#include <QVBoxLayout>

namespace vellumo {

// Shows an error report in a read-only dialog, with one button for the support page and one to
// close. The report text is put together separately by the static BuildReport, so a caller first
// builds the string, then passes it to the constructor. The window keeps no other copy: the memo
// holds the text and Report reads it back from there. Widgets without text are given object names
// first and captioned in one call at the end.
TExceptionForm::TExceptionForm(const QString &report, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExceptionForm"));
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(Tr(TCaption::CAPTION_EXCEPTION), this);
    text->setObjectName(QStringLiteral("lblText"));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *copy = new QLabel(this);
    copy->setObjectName(QStringLiteral("lblCopy"));
    layout->addWidget(copy);
    // The memo is the only child kept as a member, because Report needs it after construction.
    // Read-only still lets the user select and copy the text.
    mMemo = new QPlainTextEdit(report, this);
    mMemo->setObjectName(QStringLiteral("memReport"));
    mMemo->setReadOnly(true);
    layout->addWidget(mMemo, 1);
    auto *buttons = new QHBoxLayout;
    auto *support = new QPushButton(this);
    support->setObjectName(QStringLiteral("btnSupport"));
    auto *close = new QPushButton(this);
    close->setObjectName(QStringLiteral("btnClose"));
    // The help's page on reporting a fault, which ships with the program: no address to reach.
    connect(support, &QPushButton::clicked, this, [] {
        // The help ships in Russian and English; any other installed language reads the English one.
        const QString helpLanguage =
            InstalledLanguage() ? QStringLiteral("English.ini") : QString();
        // An empty URL means there is no page to show; the click then does nothing and the dialog
        // stays open.
        const QUrl url = HelpPageUrl(ProgramFolders::programFolder(), THelpPage::Support, helpLanguage);
        if (!url.isEmpty())
            QDesktopServices::openUrl(url);
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(support);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    ApplyWindowCaptions(this);
    resize(520, 420);
}

QString TExceptionForm::Report() const
{
    return mMemo->toPlainText();
}

QString TExceptionForm::BuildReport(const QString &message, const QString &activeForm,
                                    const QString &cardLines)
{
    QStringList lines;
    lines << QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion();
    lines << QStringLiteral("Message: ") + message;
    // Without a primary screen the default QSize stands in, and its sides are -1, so the line
    // reads "Resolution: -1x-1". With one, the size is in Qt's logical pixels: a 1920x1080 screen
    // scaled to 150% gives 1280x720.
    const QSize screen =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize();
    lines << QStringLiteral("Resolution: %1x%2").arg(screen.width()).arg(screen.height());
    lines << QStringLiteral("Active form: ") + activeForm;
    lines << QStringLiteral("System information: ");
    const QString os = QSysInfo::productType();
    lines << QStringLiteral("Company: ") +
                 (os == QLatin1StringView("windows") ? QStringLiteral("Microsoft") : os);
    lines << QStringLiteral("OS: ") + QSysInfo::prettyProductName();
    lines << QStringLiteral("Ver: ") + QSysInfo::productVersion();
    // The machine's word size, not the process's: a 32-bit build on a 64-bit system reports 64-bit.
    lines << QStringLiteral("Bit: ") + (QSysInfo::currentCpuArchitecture().contains(QLatin1StringView("64"))
                                            ? QStringLiteral("64-bit")
                                            : QStringLiteral("32-bit"));
    const QOperatingSystemVersion v = QOperatingSystemVersion::current();
    lines << QStringLiteral("Platform: ") + QSysInfo::kernelType();
    lines << QStringLiteral("Build: ") + QSysInfo::kernelVersion();
    // Qt gives -1 for a version part it does not know; such a part is written as 0, so the report
    // holds no negative version.
    lines << QStringLiteral("Major: %1").arg(v.majorVersion() >= 0 ? v.majorVersion() : 0);
    lines << QStringLiteral("Minor: %1").arg(v.minorVersion() >= 0 ? v.minorVersion() : 0);
    // Added as a single entry and not split, so line breaks inside it pass into the report as they
    // are.
    lines << cardLines;
    return lines.join(QLatin1Char('\n'));
}

} // namespace vellumo
