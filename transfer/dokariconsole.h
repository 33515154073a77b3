#pragma once

#include <QString>

// Dokari's standard output, which whoever started it keeps in "Dokari.log". Every line goes out
// at once: a run may end at any moment.
class DokariConsole
{
public:
    static void say(const QString &text);
};
