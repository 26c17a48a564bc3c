// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/backgroundpanel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vellumo {

TBackgroundPanel::TBackgroundPanel(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *header = new QLabel(this);
    header->setObjectName(QStringLiteral("lblDesignHeader"));
    layout->addWidget(header);
    layout->addStretch();
}

} // namespace vellumo
