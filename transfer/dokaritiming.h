#pragma once

// Dokari's long intervals, in milliseconds. The defaults are the product's values; tests
// shorten them through dokariTiming() so they never wait for real minutes.
struct DokariTiming
{
    // From the end of an upload to the first order-state request.
    int firstStatusMs = 30000;
    // Between order-state requests while the answer is "no recibido".
    int statusPollMs = 10000;
    // A host lookup still running this long after it began counts as a failed connection.
    int hostLookupMs = 30000;
};

// The one record Dokari reads.
DokariTiming &dokariTiming();
