#pragma once
// The SEQRA review window: the documents sent out for a case under the State Environmental
// Quality Review and what came back (table PBSEQRA).

#include "common/DefaultInstance.h"
#include "reviews/ReviewForm.h"

class SEQRAfrm : public ReviewForm, public DefaultInstance<SEQRAfrm> {
  Q_OBJECT

 public:
  SEQRAfrm();
};
