// The settings that count from the right edge of the screen when they are
// 0 or below: the display and quote margins, the editor's margins, and the
// columns and widths of the header view's fields and of the header form.
// They are made absolute for the screen's present width; the values as
// configured are kept, so that after a resize of the terminal they are made
// absolute again for the new width (and not left where the old one put
// them, past the right edge of a narrower screen).
#pragma once

// The margins (start-up step 19, and after a resize). A display margin the
// user changed in the reader stays, unless it no longer fits the screen.
void ResolveScreenMargins();

// The header view's and the header form's columns and widths (start-up
// step 28, and after a resize).
void ResolveHeaderColumns();
