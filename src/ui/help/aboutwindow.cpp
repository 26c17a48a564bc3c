// SPDX-License-Identifier: GPL-3.0-or-later
#include "help/aboutwindow.h"

#include "app/application.h"
#include "app/windowcaptions.h"
#include "i18n/captions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace vellumo {

namespace {

// Notices are short; a larger file is not one of ours and is not shown whole.
constexpr qint64 kNoticeReadLimit = 64 * 1024;

} // namespace

QString TAbouto::VersionText()
{
    const QString running = QCoreApplication::applicationVersion();
    return running.isEmpty() ? QStringLiteral(VELLUMO_VERSION_STRING) : running;
}

QString TAbouto::ContentLicences(const QString &programFolder)
{
    const QDir notices(QDir(programFolder).filePath(QStringLiteral("LICENSES")));
    QStringList lines;
    const QStringList files = notices.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QFile file(notices.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.read(kNoticeReadLimit));
        const QStringList notice = text.split(u'\n');
        // The first line says what the notice covers; the "Licence:" line under which licence.
        QString covers = notice.value(0).trimmed();
        QString licence;
        for (const QString &line : notice) {
            const QString trimmed = line.trimmed();
            if (trimmed.startsWith(u"Licence:") || trimmed.startsWith(u"License:")) {
                licence = trimmed.mid(trimmed.indexOf(u':') + 1).trimmed();
                break;
            }
        }
        if (licence.isEmpty()) {
            // The program's own files say so in their text.
            licence = text.contains(u"GPL-3.0-or-later") ? QStringLiteral("GPL-3.0-or-later") : QString();
        }
        if (covers.isEmpty())
            continue;
        lines.append(licence.isEmpty() ? covers : covers + QStringLiteral(" \u2014 ") + licence);
    }
    return lines.join(u'\n');
}

TAbouto::TAbouto(const QString &programFolder, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Abouto"));
    auto *layout = new QVBoxLayout(this);

    auto *header = new QHBoxLayout;
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgHeader"));
    picture->setPixmap(TApplication::ProgramIcon().pixmap(96, 96));
    header->addWidget(picture, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    auto *name = new QLabel(QStringLiteral("Vellumo"), this);
    name->setObjectName(QStringLiteral("lblName"));
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    name->setFont(big);
    titles->addWidget(name);
    mVersion = new QLabel(Tr(TCaption::CAPTION_ABOUT_VERSION).arg(VersionText()), this);
    mVersion->setObjectName(QStringLiteral("lblVersion"));
    mVersion->setTextInteractionFlags(Qt::TextSelectableByMouse);
    titles->addWidget(mVersion);
    titles->addStretch();
    header->addLayout(titles, 1);
    layout->addLayout(header);

    auto *description = new QLabel(this);
    description->setObjectName(QStringLiteral("lblDescription"));
    description->setWordWrap(true);
    layout->addWidget(description);
    auto *maker = new QLabel(this);
    maker->setObjectName(QStringLiteral("lblMaker"));
    layout->addWidget(maker);
    auto *licence = new QLabel(this);
    licence->setObjectName(QStringLiteral("lblLicence"));
    licence->setWordWrap(true);
    layout->addWidget(licence);

    auto *contentTitle = new QLabel(this);
    contentTitle->setObjectName(QStringLiteral("lblContent"));
    layout->addWidget(contentTitle);
    mContent = new QTextBrowser(this);
    mContent->setObjectName(QStringLiteral("memContent"));
    mContent->setPlainText(ContentLicences(programFolder));
    mContent->setLineWrapMode(QTextEdit::WidgetWidth);
    layout->addWidget(mContent, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    ApplyWindowCaptions(this);
    resize(560, 480);
}

} // namespace vellumo
