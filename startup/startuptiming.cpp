/*
 * Keeps one shared, mutable record, built with its defaults on first use.
 */
#include "startuptiming.h"

StartupTiming &startupTiming()
{
    static StartupTiming record;
    return record;
}
