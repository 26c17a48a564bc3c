// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/skins.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace vellumo {

namespace {

// Turns the number of a window theme into a complete QPalette. Colours picks one of two fixed
// colour sets, and SkinPalette spreads that set over the palette's roles, first for every colour
// group at once and then again for the disabled group. Luminance and ContrastRatio stand apart
// from this path: they measure how well two colours can be told from each other, and SkinPalette
// does not call them. Nothing is cached, so each call builds its palette anew.
struct SkinColours
{
    QColor window, windowText, base, alternateBase, text, button, buttonText, highlight, highlightedText;
    QColor toolTipBase, toolTipText, link, linkVisited, placeholder;
    // Disabled controls: text dimmed towards the background, but still legible; the selection greyed.
    QColor disabledText, disabledButtonText, disabledWindowText, disabledBase, disabledHighlight;
};

// The designated initialisers must keep the order in which SkinColours declares its members. A
// colour left out of a set would still compile, but as a default-constructed, invalid QColor.
SkinColours Colours(int skin)
{
    if (skin == skAlterMetro) {
        // A flat dark theme.
        return {
            .window = QColor(0x2D, 0x2D, 0x30),
            .windowText = QColor(0xF1, 0xF1, 0xF1),
            .base = QColor(0x1E, 0x1E, 0x1E),
            .alternateBase = QColor(0x33, 0x33, 0x37),
            .text = QColor(0xF1, 0xF1, 0xF1),
            .button = QColor(0x3F, 0x3F, 0x46),
            .buttonText = QColor(0xF1, 0xF1, 0xF1),
            .highlight = QColor(0x00, 0x7A, 0xCC),
            .highlightedText = QColor(0xFF, 0xFF, 0xFF),
            .toolTipBase = QColor(0x3F, 0x3F, 0x46),
            .toolTipText = QColor(0xF1, 0xF1, 0xF1),
            .link = QColor(0x4F, 0xC1, 0xFF),
            .linkVisited = QColor(0xD6, 0x9C, 0xF0),
            .placeholder = QColor(0x9A, 0x9A, 0xA0),
            .disabledText = QColor(0x80, 0x80, 0x86),
            .disabledButtonText = QColor(0x80, 0x80, 0x86),
            .disabledWindowText = QColor(0x80, 0x80, 0x86),
            .disabledBase = QColor(0x26, 0x26, 0x28),
            .disabledHighlight = QColor(0x50, 0x50, 0x56),
        };
    }
    // Light blue office look.
    return {
        .window = QColor(0xDF, 0xE9, 0xF5),
        .windowText = QColor(0x15, 0x42, 0x8B),
        .base = QColor(0xFF, 0xFF, 0xFF),
        .alternateBase = QColor(0xEE, 0xF3, 0xFA),
        .text = QColor(0x00, 0x00, 0x00),
        .button = QColor(0xD5, 0xE4, 0xF2),
        .buttonText = QColor(0x15, 0x42, 0x8B),
        .highlight = QColor(0xFF, 0xD5, 0x5A),
        .highlightedText = QColor(0x00, 0x00, 0x00),
        .toolTipBase = QColor(0xFF, 0xFF, 0xDC),
        .toolTipText = QColor(0x00, 0x00, 0x00),
        .link = QColor(0x0B, 0x5C, 0xAD),
        .linkVisited = QColor(0x6B, 0x3F, 0xA0),
        .placeholder = QColor(0x6E, 0x7F, 0x96),
        .disabledText = QColor(0x8C, 0x8C, 0x8C),
        .disabledButtonText = QColor(0x85, 0x96, 0xAD),
        .disabledWindowText = QColor(0x85, 0x96, 0xAD),
        .disabledBase = QColor(0xF0, 0xF3, 0xF7),
        .disabledHighlight = QColor(0xC8, 0xCF, 0xD8),
    };
}

// Relative luminance from 0 (black) to 1 (white): the channels are made linear and then weighted,
// with weights that add up to 1. The scale is far from the stored values: grey 0x80 comes out at
// about 0.216, not 0.5.
double Luminance(const QColor &colour)
{
    // Dark values take the straight segment, the others the power curve; an 8-bit channel of 10
    // (0.0392) is still on the straight part, 11 is not.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

} // namespace

// The lighter colour goes on top whatever the order of the arguments, so swapping a and b changes
// nothing. The 0.05 keeps the divisor above zero for black: white with black gives 1.05 / 0.05 =
// 21.
double ContrastRatio(const QColor &a, const QColor &b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette SkinPalette(int skin)
{
    const SkinColours c = Colours(skin);
    // The bevel colours (light, mid, dark, shadow) follow the button colour of the theme.
    QPalette palette(c.button, c.window);
    // Without a group, setColor writes the active, inactive and disabled groups together.
    const auto all = [&palette](QPalette::ColorRole role, const QColor &colour) {
        palette.setColor(role, colour);
    };
    all(QPalette::WindowText, c.windowText);
    all(QPalette::Base, c.base);
    all(QPalette::AlternateBase, c.alternateBase);
    all(QPalette::Text, c.text);
    all(QPalette::ButtonText, c.buttonText);
    all(QPalette::BrightText, Qt::white);
    all(QPalette::Highlight, c.highlight);
    all(QPalette::HighlightedText, c.highlightedText);
    all(QPalette::ToolTipBase, c.toolTipBase);
    all(QPalette::ToolTipText, c.toolTipText);
    all(QPalette::Link, c.link);
    all(QPalette::LinkVisited, c.linkVisited);
    all(QPalette::PlaceholderText, c.placeholder);

    // These overrides must come after the calls above, which would otherwise overwrite the
    // disabled group. Roles without an override, such as AlternateBase and the tool tip pair, look
    // the same when disabled.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, c.disabledWindowText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, c.disabledButtonText);
    palette.setColor(QPalette::Disabled, QPalette::Text, c.disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Base, c.disabledBase);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, c.disabledHighlight);
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, c.disabledText);
    // Disabled links give up their link colour and look like other disabled window text, visited
    // or not.
    palette.setColor(QPalette::Disabled, QPalette::Link, c.disabledWindowText);
    palette.setColor(QPalette::Disabled, QPalette::LinkVisited, c.disabledWindowText);
    palette.setColor(QPalette::Disabled, QPalette::PlaceholderText, c.disabledText);
    return palette;
}

} // namespace vellumo
