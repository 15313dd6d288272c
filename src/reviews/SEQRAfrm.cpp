/*
 * Makes the shared review form a SEQRA window through its configuration alone.
 */
#include "reviews/SEQRAfrm.h"

SEQRAfrm::SEQRAfrm() : ReviewForm(ReviewConfigFor(ReviewKind::Seqra)) {}
