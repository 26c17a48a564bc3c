// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace vellumo {

// The "Фон" tab of the right-hand panel: the side's background. For now it carries its header; the
// background controls fill it as they come.
class TBackgroundPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TBackgroundPanel(QWidget *parent = nullptr);
};

} // namespace vellumo
