/*
 * Passes the Wetlands configuration to the shared form, adding nothing else.
 */
#include "reviews/wetlfrm.h"

wetlfrm::wetlfrm() : ReviewForm(ReviewConfigFor(ReviewKind::Wetlands)) {}
