// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startform.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vellumo {

namespace {

const QString kTutorialPage = QStringLiteral("https://vellumo.example.org/tutorial");
const QString kHelpPage = QStringLiteral("https://vellumo.example.org/help");

} // namespace

TStartForm::TStartForm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Начало работы"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Что вы хотите сделать?"), this);
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);

    auto *grid = new QGridLayout;
    struct Choice
    {
        const char *name;
        QString caption;
        QString hint;
        void (TStartForm::*signal)();
    };
    const Choice choices[] = {
        {"btnNewCard", QStringLiteral("Новая визитка"), QStringLiteral("Создание новой визитки с нуля"),
         &TStartForm::newCardRequested},
        {"btnTemplates", QStringLiteral("Шаблоны визиток"),
         QStringLiteral("Создание новой визитки на основе готовых шаблонов"),
         &TStartForm::templatesRequested},
        {"btnOpen", QStringLiteral("Открыть визитку"), QStringLiteral("Открытие ранее созданной визитки"),
         &TStartForm::openRequested},
        {"btnRecent", QStringLiteral("Недавние визитки"),
         QStringLiteral("Открытие визитки из списка недавних визиток"), &TStartForm::recentRequested},
    };
    int i = 0;
    for (const Choice &c : choices) {
        auto *button = new QPushButton(c.caption, this);
        button->setObjectName(QLatin1StringView(c.name));
        button->setToolTip(c.hint);
        button->setMinimumSize(220, 90);
        QFont bf = button->font();
        bf.setPointSizeF(bf.pointSizeF() * 1.2);
        button->setFont(bf);
        connect(button, &QPushButton::clicked, this, c.signal);
        grid->addWidget(button, i / 2, i % 2);
        ++i;
    }
    layout->addLayout(grid);

    auto *links = new QHBoxLayout;
    auto *help = new QLabel(QStringLiteral("<a href=\"%1\">Открыть справку</a>").arg(kHelpPage), this);
    auto *tutorial =
        new QLabel(QStringLiteral("<a href=\"%1\">Он-лайн учебник</a>").arg(kTutorialPage), this);
    for (QLabel *link : {help, tutorial}) {
        link->setTextInteractionFlags(Qt::TextBrowserInteraction);
        link->setOpenExternalLinks(true);
        links->addWidget(link);
    }
    links->addStretch();
    layout->addLayout(links);
}

} // namespace vellumo
