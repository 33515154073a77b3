#pragma once

namespace Gui {

// The designer's long intervals, in milliseconds. The defaults are the product's values; tests
// shorten them through timing() so they never wait for real minutes.
struct Timing
{
    // The album is saved this often while one is open.
    int autosaveMs = 60000;
    // A slide show turns to the next page after this long.
    int slideShowPageMs = 5000;
    // The encoder of an e-mail's attachment must have finished within this long.
    int mailEncoderMs = 30000;
};

// The one record the designer reads.
Timing &timing();

} // namespace Gui
