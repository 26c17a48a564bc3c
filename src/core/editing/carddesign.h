// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editing/cardeditor.h"

namespace vellumo {

class TCardDocument;

// The design a page has now, as the design dialog shows it to start from: the main font and colour of
// the company name (the person's name when the company is hidden or missing), the other font and colour
// of the first other contact text shown (in the order of the contact fields), and the colour of the
// painted background under the middle of that main text (without a main text, the fill's colour: the
// first of two). A part the page does not have keeps the dialog's
// default (style.mainFont and style.otherFont empty then). Which parts are applied stays as the dialog
// defaults it.
TCardEditor::TDesignStyle CurrentDesignStyle(const TCardDocument &document, int page);

} // namespace vellumo
