#pragma once
// The agency referral window: the SEQRA review window bound to the referrals of a case
// to outside agencies (table PBAGENCY).

#include "common/DefaultInstance.h"
#include "reviews/ReviewForm.h"

class Agencyfrm : public ReviewForm, public DefaultInstance<Agencyfrm> {
  Q_OBJECT

 public:
  Agencyfrm();
};
