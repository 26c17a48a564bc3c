// SPDX-License-Identifier: GPL-3.0-or-later
#include "help/aboutwindow.h"

#include "common/programicon.h"
#include "common/windowcaptions.h"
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

// The notice is a few pages; a larger file is not one of ours and is not shown whole.
constexpr qint64 kNoticeReadLimit = 256 * 1024;

} // namespace

QString TAbouto::VersionText()
{
    const QString running = QCoreApplication::applicationVersion();
    return running.isEmpty() ? QStringLiteral(VELLUMO_VERSION_STRING) : running;
}

QString TAbouto::ContentLicences(const QString &programFolder)
{
    // THIRD-PARTY.md tells, group by group, where the shipped content comes from and under which licence.
    QFile file(QDir(programFolder).filePath(QStringLiteral("THIRD-PARTY.md")));
    if (file.open(QIODevice::ReadOnly))
        return QString::fromUtf8(file.read(kNoticeReadLimit));
    // Without it, the names of the notices in LICENSES/ say at least what there is.
    const QDir notices(QDir(programFolder).filePath(QStringLiteral("LICENSES")));
    QStringList lines;
    for (const QString &name : notices.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
        lines.append(QStringLiteral("- LICENSES/") + name);
    return lines.join(u'\n');
}

TAbouto::TAbouto(const QString &programFolder, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Abouto"));
    auto *layout = new QVBoxLayout(this);

    auto *header = new QHBoxLayout;
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgHeader"));
    picture->setPixmap(ProgramIcon().pixmap(96, 96));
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
    mContent->setMarkdown(ContentLicences(programFolder));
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
    resize(720, 620);
}

} // namespace vellumo
