// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startform.h"

#include "common/windowcaptions.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

namespace vellumo {

namespace {

// A text that opens a page of the help: underlined, in the palette's link colour, so that it stays readable in
// each window theme (the theme sets the link colour for its own background).
class LinkButton : public QAbstractButton
{
public:
    // QAbstractButton already handles mouse and keyboard clicks, so this class supplies only the
    // look, the size and the focus rules.
    explicit LinkButton(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        // Strong focus takes in both Tab and a click, so the link can be opened without a mouse.
        setFocusPolicy(Qt::StrongFocus);
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
    }

    // A text of 100 by 15 pixels asks for 104 by 19; paintEvent leaves the extra two pixels free
    // on each side for the focus frame.
    QSize sizeHint() const override { return fontMetrics().size(Qt::TextSingleLine, text()) + QSize(4, 4); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The group is chosen by hand so that the link dims when it is disabled or its window is
        // in the background.
        const QPalette::ColorGroup group = !isEnabled()       ? QPalette::Disabled
                                           : isActiveWindow() ? QPalette::Active
                                                              : QPalette::Inactive;
        p.setPen(palette().color(group, QPalette::Link));
        p.drawText(rect().adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   text());
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    }
};

} // namespace

// The buttons and links are created without texts; their object names are what ApplyWindowCaptions
// uses to find them.
TStartForm::TStartForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("StartForm"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(this);
    title->setObjectName(QStringLiteral("lblQuestion"));
    QFont f = title->font();
    // Scaled from the inherited size, so a 10-point font gives a 14-point title.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);

    auto *grid = new QGridLayout;
    struct Choice
    {
        const char *name;
        void (TStartForm::*signal)();
    };
    // Each button's click is forwarded straight to the signal beside its name; the order here is
    // also the order in the grid.
    const Choice choices[] = {
        {"btnNewCard", &TStartForm::newCardRequested},
        {"btnTemplates", &TStartForm::templatesRequested},
        {"btnOpen", &TStartForm::openRequested},
        {"btnRecent", &TStartForm::recentRequested},
    };
    int i = 0;
    for (const Choice &c : choices) {
        auto *button = new QPushButton(this);
        button->setObjectName(QLatin1StringView(c.name));
        button->setMinimumSize(220, 90);
        QFont bf = button->font();
        bf.setPointSizeF(bf.pointSizeF() * 1.2);
        button->setFont(bf);
        connect(button, &QPushButton::clicked, this, c.signal);
        // Two columns filled row by row: indexes 0 to 3 land on (0,0), (0,1), (1,0) and (1,1).
        grid->addWidget(button, i / 2, i % 2);
        ++i;
    }
    layout->addLayout(grid);

    auto *links = new QHBoxLayout;
    auto *help = new LinkButton(this);
    help->setObjectName(QStringLiteral("lnkHelp"));
    connect(help, &QAbstractButton::clicked, this, &TStartForm::helpRequested);
    auto *tutorial = new LinkButton(this);
    tutorial->setObjectName(QStringLiteral("lnkTutorial"));
    connect(tutorial, &QAbstractButton::clicked, this, &TStartForm::tutorialRequested);
    links->addWidget(help);
    links->addWidget(tutorial);
    links->addStretch();
    layout->addLayout(links);

    // Must come last, because only children that exist and are named by now receive a text.
    ApplyWindowCaptions(this);
}

} // namespace vellumo
