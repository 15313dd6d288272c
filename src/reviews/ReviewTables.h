#pragma once
// The field maps of the four tables of one layout: PBSEQRA (SEQRA reviews), PBAGENCY
// (agency referrals), PBMAPS (maps) and PBWETL (wetland permits). Each loader makes
// its table's map the one in force (and publishes it to the program-wide arrays):
// seventeen entries in slot order, no box index, the width of the column (-1 the
// counter, 0 a memo, 8 a date). The review windows bind their named boxes through the
// entries' control names.

#include "cases/FieldMap.h"

FieldMap LoadFieldMapPBSEQRA();
FieldMap LoadFieldMapPBAGENCY();
FieldMap LoadFieldMapPBMAPS();
FieldMap LoadFieldMapPBWETL();
