#pragma once

#include <QString>

// Dokari's diagnostics: what every job prints on standard output, which whoever started Dokari
// appends to "Dokari.log". Each text is flushed at once, as a run may end at any moment.
namespace DokariOutput {

void say(const QString &text);

} // namespace DokariOutput
