/*
 * Fixes the inherited parcel finder to searching by key.
 */
#include "parcels/sblloc.h"

sblloc::sblloc() : ParcelFinder(Kind::Key) {}
