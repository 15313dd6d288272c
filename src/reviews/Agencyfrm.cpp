/*
 * Builds the referral window by handing ReviewForm the Agency configuration.
 */
#include "reviews/Agencyfrm.h"

Agencyfrm::Agencyfrm() : ReviewForm(ReviewConfigFor(ReviewKind::Agency)) {}
