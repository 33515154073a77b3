#pragma once

#include "sharedpictures.h"

#include <QPixmap>

namespace Gui {

// The boxes' reduced border pictures read into memory once: every box whose border comes from
// the same reduced copy holds the same picture, not a decode of its own. A picture no box holds
// any more is dropped at the next lookup. GUI thread only (pixmaps).
class BorderPictures : public SharedPictures<QPixmap, BorderPictures>
{
};

} // namespace Gui
