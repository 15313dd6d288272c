/*
 * Builds the fee-and-bond form on the description that feesTable() returns.
 */
#include "fees/feesfrm.h"

feesfrm::feesfrm() : FeeBondForm(feesTable()) {}
