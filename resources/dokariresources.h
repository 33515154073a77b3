#pragma once

// Registers Dokari's pictures and message-box style, compiled into a static library. Linking the
// library normally registers them at start-up; calling this as well is harmless and makes sure
// they are there even where a linker drops the unreferenced registration code.
void initDokariResources();
