// SPDX-License-Identifier: GPL-3.0-or-later
#include "colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace vellumo {

QColor systemColor(int index)
{
    // Without a GUI application (command-line tool, tests) the default palette stands in.
    const QPalette pal = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                             ? QGuiApplication::palette()
                             : QPalette(QColor(0xF0, 0xF0, 0xF0));
    switch (index) {
    case 0: // clScrollBar
    case 4: // clMenu
    case 15: // clBtnFace
    case 30: // clMenuBar
        return pal.color(QPalette::Button);
    case 1: // clBackground
    case 12: // clAppWorkSpace
        return pal.color(QPalette::Dark);
    case 2: // clActiveCaption
    case 13: // clHighlight
    case 27: // clGradientActiveCaption
    case 29: // clMenuHighlight
        return pal.color(QPalette::Highlight);
    case 3: // clInactiveCaption
    case 28: // clGradientInactiveCaption
        return pal.color(QPalette::Inactive, QPalette::Highlight);
    case 5: // clWindow
        return pal.color(QPalette::Base);
    case 6: // clWindowFrame
    case 21: // cl3DDkShadow
        return pal.color(QPalette::Shadow);
    case 7: // clMenuText
    case 8: // clWindowText
        return pal.color(QPalette::WindowText);
    case 9: // clCaptionText
    case 14: // clHighlightText
        return pal.color(QPalette::HighlightedText);
    case 10: // clActiveBorder
    case 11: // clInactiveBorder
    case 22: // cl3DLight
        return pal.color(QPalette::Midlight);
    case 16: // clBtnShadow
        return pal.color(QPalette::Mid);
    case 17: // clGrayText
        return pal.color(QPalette::Disabled, QPalette::Text);
    case 18: // clBtnText
        return pal.color(QPalette::ButtonText);
    case 19: // clInactiveCaptionText
        return pal.color(QPalette::Inactive, QPalette::HighlightedText);
    case 20: // clBtnHighlight
        return pal.color(QPalette::Light);
    case 23: // clInfoText
        return pal.color(QPalette::ToolTipText);
    case 24: // clInfoBk
        return pal.color(QPalette::ToolTipBase);
    case 26: // clHotLight
        return pal.color(QPalette::Link);
    default:
        return QColor(Qt::black);
    }
}

TColor32 Color32(TColor c)
{
    if (isSystemColor(c))
        return systemColor(c & 0xFF).rgb() | 0xFF000000u;
    if (c == clNone || c == clDefault)
        return 0xFF000000u;
    const quint32 v = static_cast<quint32>(c);
    return 0xFF000000u | ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

} // namespace vellumo
