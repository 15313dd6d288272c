/*
 * Selects the location search of ParcelFinder and adds no other behaviour.
 */
#include "parcels/adloc.h"

adloc::adloc() : ParcelFinder(Kind::Location) {}
