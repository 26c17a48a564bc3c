// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/carddesign.h"

#include "card/carddocument.h"
#include "card/cardids.h"
#include "card/pagebc.h"
#include "card/textlayer.h"
#include "base/colors.h"

#include <algorithm>

namespace vellumo {

namespace {

// The contact text of a field on the side, preferring one that is shown.
const TTextLayer *ContactText(const TPageBC &side, int faceTag, bool reverse, bool shownOnly)
{
    const int tag = SideId(faceTag, reverse);
    if (shownOnly && !side.TxtEnable(tag))
        return nullptr;
    return dynamic_cast<const TTextLayer *>(side.Layers().FindByTag(tag));
}

} // namespace

TCardEditor::TDesignStyle CurrentDesignStyle(const TCardDocument &document, int page)
{
    TCardEditor::TDesignStyle style;
    const bool reverse = page == 1;
    const TPageBC *side = document.Side(reverse);
    if (!side)
        return style;

    auto first = [&](std::initializer_list<int> tags) -> const TTextLayer * {
        for (bool shownOnly : {true, false}) {
            for (int tag : tags) {
                if (const TTextLayer *text = ContactText(*side, tag, reverse, shownOnly))
                    return text;
            }
        }
        return nullptr;
    };
    const TTextLayer *main = first({CardIds::kCompany, CardIds::kPerson});
    if (main) {
        style.mainFont = main->Text().FontName();
        style.mainColor = main->Text().FillSolid();
    }
    if (const TTextLayer *other = first({CardIds::kSlogan, CardIds::kDescription, CardIds::kAddress, CardIds::kSite,
                                             CardIds::kJob, CardIds::kPhone1, CardIds::kPhone2, CardIds::kEmail,
                                             CardIds::kInfo})) {
        style.otherFont = other->Text().FontName();
        style.otherColor = other->Text().FillSolid();
    }
    // The colour the names stand on, whatever the fill (two colours, a gradient, a picture): the painted
    // background under the middle of the main text. Without one, the fill's own colour.
    const QImage &canvas = side->Canvas();
    if (main && !canvas.isNull()) {
        const QPointF centre = main->Location().center();
        const int x = std::clamp(int(centre.x()), 0, canvas.width() - 1);
        const int y = std::clamp(int(centre.y()), 0, canvas.height() - 1);
        style.background = WinColor(canvas.pixel(x, y));
        return style;
    }
    const TBCBackground &background = side->Background();
    if (background.FillMode == bgSolid)
        style.background = background.Color;
    else if (background.FillMode == bgTwoColors)
        style.background = background.Color1;
    return style;
}

} // namespace vellumo
