/*
 * Builds the fee-and-bond form on the description that bondsTable() returns.
 */
#include "fees/bondsfrm.h"

bondsfrm::bondsfrm() : FeeBondForm(bondsTable()) {}
