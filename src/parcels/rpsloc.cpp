/*
 * Fixes the inherited ParcelFinder to its TaxRoll kind, adding no search logic.
 */
#include "parcels/rpsloc.h"

rpsloc::rpsloc() : ParcelFinder(Kind::TaxRoll) {}
