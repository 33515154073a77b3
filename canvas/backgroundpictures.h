#pragma once

#include "sharedpictures.h"

#include <QImage>

namespace Gui {

// The background cache files read into memory once: every page whose background comes from the
// same cache file holds the same picture (implicitly shared), not a decode of its own. A picture
// no page holds any more is dropped at the next lookup; a page that goes calls dropUnused().
class BackgroundPictures : public SharedPictures<QImage, BackgroundPictures>
{
};

} // namespace Gui
