#ifndef VFR_ENUMS_H
#define VFR_ENUMS_H

#include "ert_Types.h"

class esm_InStream;
class esm_OutStream;

/** how several similarity values are combined into one */
enum vfr_SimNorm : int32
{
	vfr_SIM_NORM_MAX = 0,
	vfr_SIM_NORM_AVG = 1,
	vfr_SIM_NORM_RMS = 2
};

/** how complex coefficients (absolute value and phase) are laid out in a feature vector */
enum vfr_CmplVecDataType : int32
{
	vfr_ABS_ONLY = 0,
	vfr_PHS_ONLY = 1,
	vfr_ABS_PHS_CONCAT = 2,
	vfr_ABS_PHS_INTERL = 3
};

const char* vfr_name( vfr_SimNorm simNormA );
const char* vfr_name( vfr_CmplVecDataType cmplVecDataTypeA );
/** the value named exactly nameA */
vfr_SimNorm vfr_simNorm( const char* nameA );
vfr_CmplVecDataType vfr_cmplVecDataType( const char* nameA );

/** text streams: the name; binary streams: the 4-byte value */
esm_OutStream& vfr_write( esm_OutStream& outA, vfr_SimNorm valueA );
esm_OutStream& vfr_write( esm_OutStream& outA, vfr_CmplVecDataType valueA );
esm_InStream& vfr_read( esm_InStream& inA, vfr_SimNorm& valueA );
esm_InStream& vfr_read( esm_InStream& inA, vfr_CmplVecDataType& valueA );

#endif
