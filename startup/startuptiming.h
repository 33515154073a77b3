#pragma once

// Velanto's intervals, in milliseconds, and the bound on reconnections. The defaults are the
// product's values; tests shorten them through startupTiming().
struct StartupTiming
{
    // How long a start of the designer, Dokari or the update script is waited for.
    int processStartWaitMs = 30000;
    // After an "-ok" start: the balloon's time and the delay before the tray icon goes.
    int okBalloonMs = 10000;
    int okTrayHideMs = 10000;
    // A lost connection to the update server is asked for again this often, after this pause.
    int reconnectAttempts = 3;
    int reconnectPauseMs = 5000;
};

// The one record Velanto reads.
StartupTiming &startupTiming();
