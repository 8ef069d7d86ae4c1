/*
 * One HandOver for the whole process, made on first use.
 */
#include "HandOver.h"

HandOver &HandOver::instance()
{
    static HandOver handOver;
    return handOver;
}
