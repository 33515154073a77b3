/*
 * Keeps one writable record, created on first use, for all callers.
 */
#include "dokaritiming.h"

DokariTiming &dokariTiming()
{
    static DokariTiming record;
    return record;
}
