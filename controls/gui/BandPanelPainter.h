// Painting the document designer's band stack: the caption panel with the
// band's kind picture and name, the resizer bar, and the band panel's
// design at its zoom.
#pragma once

#include "controls/BandPanel.h"

class QPainter;

namespace bravel::controls::gui {

// The caption panel in its pixels: active (and not for an off-screen
// picture) in the colour scheme's caption colours, else button face and
// window text; the outset box, the kind picture at (5, 1) and the text
// from 25 pixels on, vertically centred.
void PaintCaptionPanel(const TWebDocumentCaptionPanel &panel, QPainter &painter, bool offscreen);
// The resizer: a silver bar with a 2-pixel dark frame that overhangs both
// ends by 2 pixels.
void PaintPanelResizer(const TWebDocumentPanelResizer &resizer, QPainter &painter);
// The band panel's design at the panel's zoom (the band and its controls),
// in the panel's pixels.
void PaintBandPanel(const TWebBandPanel &panel, QPainter &painter);

} // namespace bravel::controls::gui
