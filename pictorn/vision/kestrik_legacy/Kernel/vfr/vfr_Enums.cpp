/*
 * Translates the two enums of this module to their names and back, for messages and for streams.
 * Each name table is indexed by the enum's value, so one table serves both directions, and the
 * stream functions pass these translations on to the generic enum reader and writer.
 */
#include "vfr_Enums.h"

#include <cstring>

#include "ebs_EnumNames.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	// The order has to follow the enum values: entry 1 is what value 1 is written as and what its
	// name is read back to.
	const char* const vfr_SIM_NORM_NAMES[] = { "vfr_SIM_NORM_MAX", "vfr_SIM_NORM_AVG", "vfr_SIM_NORM_RMS" };
	const char* const vfr_CMPL_NAMES[] = { "vfr_ABS_ONLY", "vfr_PHS_ONLY", "vfr_ABS_PHS_CONCAT", "vfr_ABS_PHS_INTERL" };

	template< int32 N >
	const char* nameOf( const char* const ( &namesA )[ N ], int32 valueA, const char* errorA )
	{
		// The cast through uint32 shows a negative value as a large number, -1 as 4294967295.
		if( valueA < 0 || valueA >= N ) throw ert_Error( errorA, static_cast< unsigned long >( uint32( valueA ) ) );
		return namesA[ valueA ];
	}

	template< int32 N >
	int32 valueOf( const char* const ( &namesA )[ N ], const char* nameA, const char* errorA )
	{
		// The comparison is exact, case included. A null name matches no entry and ends in the
		// error below, printed there as an empty string.
		for( int32 iL = 0; iL < N; iL++ )
			if( nameA != nullptr && strcmp( namesA[ iL ], nameA ) == 0 ) return iL;
		throw ert_Error( errorA, nameA == nullptr ? "" : nameA );
	}
}

const char* vfr_name( vfr_SimNorm simNormA )
{
	return nameOf( vfr_SIM_NORM_NAMES, int32( simNormA ), "const char* vfr_name( vfr_SimNorm simNormA ): unhandled type value '%lu'" );
}

const char* vfr_name( vfr_CmplVecDataType cmplVecDataTypeA )
{
	return nameOf( vfr_CMPL_NAMES, int32( cmplVecDataTypeA ), "const char* vfr_name( vfr_CmplVecDataType cmplVecDataTypeA ): unhandled type value '%lu'" );
}

vfr_SimNorm vfr_simNorm( const char* nameA )
{
	return vfr_SimNorm( valueOf( vfr_SIM_NORM_NAMES, nameA, "vfr_SimNorm vfr_simNorm( const char* nameA ): could not parse '%s'" ) );
}

vfr_CmplVecDataType vfr_cmplVecDataType( const char* nameA )
{
	return vfr_CmplVecDataType( valueOf( vfr_CMPL_NAMES, nameA, "vfr_CmplVecDataType vfr_cmplVecDataType( const char* nameA ): could not parse '%s'" ) );
}

esm_OutStream& vfr_write( esm_OutStream& outA, vfr_SimNorm valueA )
{
	// vfr_name is overloaded, so the cast picks the version for this enum.
	return ebs_writeEnumValue( outA, valueA, static_cast< const char* ( * )( vfr_SimNorm ) >( &vfr_name ) );
}

esm_OutStream& vfr_write( esm_OutStream& outA, vfr_CmplVecDataType valueA )
{
	return ebs_writeEnumValue( outA, valueA, static_cast< const char* ( * )( vfr_CmplVecDataType ) >( &vfr_name ) );
}

esm_InStream& vfr_read( esm_InStream& inA, vfr_SimNorm& valueA ) { return ebs_readEnumValue( inA, valueA, &vfr_simNorm ); }
esm_InStream& vfr_read( esm_InStream& inA, vfr_CmplVecDataType& valueA ) { return ebs_readEnumValue( inA, valueA, &vfr_cmplVecDataType ); }
