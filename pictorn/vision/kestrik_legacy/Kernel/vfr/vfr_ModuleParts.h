#ifndef VFR_MODULE_PARTS_H
#define VFR_MODULE_PARTS_H

// What the recognition modules share in their stream forms and their set-up.

#include "ebs_ObjectRef.h"
#include "ert_Types.h"

class esm_InStream;
class esm_OutStream;
class egp_SpatialGraph;

/** a text label: a line feed first (unless firstA), then the label padded with blanks to columnA,
 *  or with one tab when columnA is 0; nothing in binary streams */
void vfr_label( esm_OutStream& outA, const char* labelA, int32 columnA, bool firstA = false );
/** the label in text streams */
void vfr_expect( esm_InStream& inA, const char* labelA );
/** an error led by sigA unless 1 <= widthA <= 4096 (a work image beyond that is no plausible setting) */
void vfr_checkWorkWidth( int32 widthA, const char* sigA );
/** an error led by sigA when the reference holds an object that is not a spatial graph */
void vfr_checkGraphRef( const ebs_ObjectRef& refA, const char* whatA, const char* sigA );
/** the nodes' x and y scaled by factorA about their mean */
void vfr_scaleAboutMean( egp_SpatialGraph& graphA, float factorA );

#endif
