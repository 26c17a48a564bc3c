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

#include <algorithm>

namespace vellumo {

namespace {

// The notice is a few pages; a larger file is not one of ours and is not shown whole.
constexpr qint64 kNoticeReadLimit = 256 * 1024;

// The notice is written for the project's developers too: what names the project's own build tools
// (their folder, their source files, the content list and its test) tells a user nothing.
bool IsDeveloperNote(QStringView text)
{
    return text.contains(u"tools/") || text.contains(u"MANIFEST") || text.contains(u"fetch_content") ||
           text.contains(u"test_") || text.contains(u".cpp");
}

bool IsTableRow(QStringView line) { return line.trimmed().startsWith(u'|'); }

QStringList TableCells(QStringView line)
{
    QStringView row = line.trimmed();
    if (row.startsWith(u'|'))
        row = row.mid(1);
    if (row.endsWith(u'|'))
        row.chop(1);
    QStringList cells;
    for (QStringView cell : row.split(u'|'))
        cells.append(cell.toString());
    return cells;
}

// A table loses the columns whose cells name developer tools (which generator made a file); every other
// column, and so each group's sources and licences, stays as it is.
QStringList UserTable(const QStringList &rows)
{
    QList<QStringList> cells;
    for (const QString &row : rows)
        cells.append(TableCells(row));
    qsizetype columns = 0;
    for (const QStringList &row : cells)
        columns = std::max(columns, row.size());
    QList<bool> keep(columns, true);
    for (qsizetype column = 0; column < columns; ++column) {
        for (qsizetype row = 2; row < cells.size(); ++row) {
            if (column < cells[row].size() && IsDeveloperNote(cells[row][column]))
                keep[column] = false;
        }
    }
    QStringList result;
    for (const QStringList &row : cells) {
        QStringList kept;
        for (qsizetype column = 0; column < row.size(); ++column) {
            if (keep[column])
                kept.append(row[column]);
        }
        result.append(u'|' + kept.join(u'|') + u'|');
    }
    return result;
}

} // namespace

// The version the running application has set comes first; the string built into the program is
// used only when that one is empty.
QString TAbouto::VersionText()
{
    const QString running = QCoreApplication::applicationVersion();
    return running.isEmpty() ? QStringLiteral(VELLUMO_VERSION_STRING) : running;
}

QString TAbouto::UserNotice(const QString &markdown)
{
    // Paragraphs, headings and tables are the notice's blocks; a paragraph for developers goes whole.
    const QStringList lines = markdown.split(u'\n');
    QStringList result;
    QStringList block;
    bool table = false;
    auto flush = [&] {
        if (block.isEmpty())
            return;
        if (table)
            result.append(UserTable(block));
        else if (!IsDeveloperNote(block.join(u' ')))
            result.append(block);
        block.clear();
    };
    for (const QString &line : lines) {
        const bool blank = line.trimmed().isEmpty();
        const bool heading = line.startsWith(u'#');
        if (blank || heading || IsTableRow(line) != table)
            flush();
        table = IsTableRow(line);
        if (heading) {
            result.append(line);
            table = false;
        } else if (blank) {
            if (!result.isEmpty() && !result.last().isEmpty())
                result.append(QString());
        } else {
            block.append(line);
        }
    }
    flush();
    return result.join(u'\n');
}

QString TAbouto::ContentLicences(const QString &programFolder)
{
    // THIRD-PARTY.md tells, group by group, where the shipped content comes from and under which licence.
    QFile file(QDir(programFolder).filePath(QStringLiteral("THIRD-PARTY.md")));
    if (file.open(QIODevice::ReadOnly))
        return UserNotice(QString::fromUtf8(file.read(kNoticeReadLimit)));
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
