#pragma once
// Enters the SEQRA review, agency referral, maps and wetland permits windows in the
// window registry under their window codes, so that the case window's buttons open them.
void RegisterReviewWindows();
