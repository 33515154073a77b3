#pragma once

#include <QString>

// The dark style of the message boxes of all three programs. The one copy of its rules is the
// style sheet compiled into each program's resources.
class MessageBoxStyle
{
public:
    static const QString ResourcePath;

    // The style sheet's text; empty when the program was built without it.
    static QString sheet();
};
