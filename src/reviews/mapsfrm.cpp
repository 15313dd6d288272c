/*
 * Sets up the shared review form with the Maps configuration.
 */
#include "reviews/mapsfrm.h"

mapsfrm::mapsfrm() : ReviewForm(ReviewConfigFor(ReviewKind::Maps)) {}
