// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/carddesign.h"

#include "card/carddocument.h"
#include "card/cardids.h"
#include "card/pagebc.h"
#include "card/textlayer.h"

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
    if (const TTextLayer *main = first({CardIds::kCompany, CardIds::kPerson})) {
        style.mainFont = main->Text().FontName();
        style.mainColor = main->Text().FillSolid();
    }
    if (const TTextLayer *other = first({CardIds::kSlogan, CardIds::kDescription, CardIds::kAddress, CardIds::kSite,
                                             CardIds::kJob, CardIds::kPhone1, CardIds::kPhone2, CardIds::kEmail,
                                             CardIds::kInfo})) {
        style.otherFont = other->Text().FontName();
        style.otherColor = other->Text().FillSolid();
    }
    const TBCBackground &background = side->Background();
    if (background.FillMode == bgSolid)
        style.background = background.Color;
    else if (background.FillMode == bgTwoColors)
        style.background = background.Color1;
    return style;
}

} // namespace vellumo
