/*
 * Rescales arrays of similarity scores in place, so that the scores of one probe against many cues
 * become comparable. vfs_RelatorSimNormerArrRelator::simArr() fills the array, one score per cue,
 * and then hands it to the normer it holds. That normer may be a simple one, a window that applies
 * another normer to part of the scores, or a chain that applies several in turn. Because a normer
 * works on the whole array, a score depends on the other cues in the collection. References to
 * normers and relators are checked for their class on reading and again on use.
 */
#include "vfs_SimNormers.h"

#include <cmath>
#include <string>

#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "evc_Init.h"
#include "vfs_Fields.h"
#include "vfs_Init.h"

namespace
{
	const int32 vfs_SIM_NORMER_VERSION = 100;
	const int32 vfs_ARR_RELATOR_VERSION = 100;

	const ebs_ClassId& vfs_cid( uint32 idA ) { return vfs_classIdArrG[ idA & 0xFFF ]; }

	/** the normer held by refA, or null; anything else held there is refused */
	const vfs_SimNormer* vfs_normerOf( const ebs_ObjectRef& refA, const char* sigA )
	{
		// Empty is a legal state, so callers receive null and decide themselves what it means: the
		// window and the array relator then leave the scores as they are.
		if( refA.isEmpty() ) return nullptr;
		if( !refA->isKindOf( vfs_cid( vfs_SimNormer_ID ) ) )
			throw ert_Error( "%s:\nsim normer '%s' is no vfs_SimNormer", sigA, refA->classId().nameE );
		return static_cast< const vfs_SimNormer* >( refA.ptr() );
	}

	void vfs_writeLabel( esm_OutStream& outA, const char* labelA )
	{
		if( outA.isText() ) outA.write( labelA );
	}

	void vfs_endLine( esm_OutStream& outA )
	{
		if( outA.isText() ) outA.write( "\n" );
	}

	void vfs_expect( esm_InStream& inA, const char* labelA )
	{
		if( inA.isText() ) inA.expect( labelA );
	}

	const char* const vfs_WINDOW_READ_SIG = "esm_InStream& vfs_WindowSimNormer::read( esm_InStream& inA )";
	const char* const vfs_WINDOW_NORM_SIG = "void vfs_WindowSimNormer::norm( ebs_FloatArr& simArrA ) const";
	const char* const vfs_ARR_READ_SIG = "esm_InStream& vfs_SimNormerArr::read( esm_InStream& inA )";
	const char* const vfs_ARR_NORM_SIG = "void vfs_SimNormerArr::norm( ebs_FloatArr& simArrA ) const";
	const char* const vfs_RSN_READ_SIG = "esm_InStream& vfs_RelatorSimNormerArrRelator::read( esm_InStream& inA )";
	const char* const vfs_RSN_SIM_SIG = "void vfs_RelatorSimNormerArrRelator::simArr( const evc_Cue& probeA, const ebs_ObjectCollection& cueArrA, ebs_FloatArr& simArrA ) const";

	void vfs_checkRelator( const ebs_ObjectRef& refA, const char* sigA )
	{
		// No relator at all is accepted, because simArr() then falls back to its base class.
		if( !refA.isEmpty() && !refA->isKindOf( evc_cid( evc_Relator_ID ) ) )
			throw ert_Error( "%s:\nrelator '%s' is no evc_Relator", sigA, refA->classId().nameE );
	}

	void vfs_checkArr( const ebs_ObjectArr& arrA, const char* sigA )
	{
		// Called only for the throw on an object of the wrong class; the pointers are dropped.
		for( int32 iL = 0; iL < arrA.size(); iL++ ) vfs_normerOf( arrA[ iL ], sigA );
	}
}

// ---------------------------------------------------------------- base

const ebs_ClassId& vfs_SimNormer::classId() const { return vfs_cid( vfs_SimNormer_ID ); }

ebs_Object& vfs_SimNormer::operator=( const ebs_Object& objectA )
{
	vfs_checkAssignable( *this, objectA );
	if( &objectA != this ) assignFrom( objectA );
	return *this;
}

// Any two normers compare equal, whatever their kind or settings, so this cannot tell an L1 normer
// from an L2 normer.
bool vfs_SimNormer::operator==( const ebs_Object& objectA ) const
{
	return objectA.isKindOf( vfs_cid( vfs_SimNormer_ID ) );
}

void vfs_SimNormer::writeHead( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), vfs_SIM_NORMER_VERSION, true );
}

void vfs_SimNormer::readHead( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), vfs_SIM_NORMER_VERSION, true );
}

esm_OutStream& vfs_PlainSimNormer::write( esm_OutStream& outA ) const
{
	writeHead( outA );
	return outA;
}

esm_InStream& vfs_PlainSimNormer::read( esm_InStream& inA )
{
	readHead( inA );
	return inA;
}

// ---------------------------------------------------------------- normers without settings

const ebs_ClassId& vfs_DummySimNormer::classId() const { return vfs_cid( vfs_DummySimNormer_ID ); }

void vfs_DummySimNormer::norm( ebs_FloatArr& ) const {}

const ebs_ClassId& vfs_AvgSimNormer::classId() const { return vfs_cid( vfs_AvgSimNormer_ID ); }

// Moves the mean of the array to 0.5 and halves the spread. The scores 0.2 and 0.6 have the mean
// 0.4 and become 0.4 and 0.6.
void vfs_AvgSimNormer::norm( ebs_FloatArr& simArrA ) const
{
	if( simArrA.size() == 0 )
	{
		simArrA.mean(); // reports the empty array
		return;
	}
	const float meanL = simArrA.mean();
	for( int32 iL = 0; iL < simArrA.size(); iL++ ) simArrA[ iL ] = ( 1.0f - meanL + simArrA[ iL ] ) * 0.5f;
}

const ebs_ClassId& vfs_MaxQSimNormer::classId() const { return vfs_cid( vfs_MaxQSimNormer_ID ); }

// Works like the average normer, but takes the mean over the first quarter of the sort order only.
// With 8 scores that is 2; if their mean is 0.8, a score of 0.8 becomes 0.5 and one of 0.4 becomes
// 0.3.
void vfs_MaxQSimNormer::norm( ebs_FloatArr& simArrA ) const
{
	const int32 topL = simArrA.size() >> 2;
	// Fewer than 4 scores have no full quarter and stay unchanged; this also avoids a division by
	// zero.
	if( topL < 1 ) return;
	ebs_FloatArr sortedL;
	const ebs_IntArr orderL = sortedL.indexSort( simArrA, 1 );
	float sumL = 0.0f;
	// orderL holds positions in simArrA, which itself keeps its order, so each score stays with
	// its cue. The sum must be complete before the loop below overwrites the scores.
	for( int32 kL = 0; kL < topL; kL++ ) sumL += simArrA[ orderL[ kL ] ];
	const float mL = 1.0f - sumL / float( topL );
	for( int32 iL = 0; iL < simArrA.size(); iL++ ) simArrA[ iL ] = ( mL + simArrA[ iL ] ) * 0.5f;
}

// ---------------------------------------------------------------- normers with a factor

esm_OutStream& vfs_FactorSimNormer::write( esm_OutStream& outA ) const
{
	writeHead( outA );
	vfs_writeLabel( outA, "factor = " );
	outA.write( factorE );
	vfs_endLine( outA );
	return outA;
}

esm_InStream& vfs_FactorSimNormer::read( esm_InStream& inA )
{
	readHead( inA );
	vfs_expect( inA, "factor =" );
	inA.read( factorE );
	return inA;
}

void vfs_FactorSimNormer::assignFrom( const ebs_Object& objectA )
{
	factorE = static_cast< const vfs_FactorSimNormer& >( objectA ).factorE;
}

const ebs_ClassId& vfs_L1SimNormer::classId() const { return vfs_cid( vfs_L1SimNormer_ID ); }

// Brings the mean absolute score to factorE, for a factor that is not negative. With factor 1 the
// scores 1 and -3 have the absolute sum 4, are scaled by 2 / 4 and become 0.5 and -1.5.
void vfs_L1SimNormer::norm( ebs_FloatArr& simArrA ) const
{
	const int32 nL = simArrA.size();
	float absSumL = 0.0f;
	for( int32 iL = 0; iL < nL; iL++ ) absSumL += std::fabs( simArrA[ iL ] );
	// Written as a negated comparison so that NaN is caught along with 0. An empty array or one of
	// zeros also leaves here, before the division.
	if( !( absSumL > 0.0f ) ) return;
	const float scaleL = float( nL ) * factorE / absSumL;
	for( int32 iL = 0; iL < nL; iL++ ) simArrA[ iL ] *= scaleL;
}

const ebs_ClassId& vfs_L2SimNormer::classId() const { return vfs_cid( vfs_L2SimNormer_ID ); }

// Brings the root mean square to the size of factorE. With factor 1 the scores 3 and 4 have the
// square sum 25, the scale is sqrt(2 / 25), about 0.283, and the results are about 0.85 and 1.13.
void vfs_L2SimNormer::norm( ebs_FloatArr& simArrA ) const
{
	const int32 nL = simArrA.size();
	float sqSumL = 0.0f;
	for( int32 iL = 0; iL < nL; iL++ ) sqSumL += simArrA[ iL ] * simArrA[ iL ];
	if( !( sqSumL > 0.0f ) ) return;
	const float scaleL = factorE * float( std::sqrt( double( nL ) / double( sqSumL ) ) );
	for( int32 iL = 0; iL < nL; iL++ ) simArrA[ iL ] *= scaleL;
}

const ebs_ClassId& vfs_StdDevSimNormer::classId() const { return vfs_cid( vfs_StdDevSimNormer_ID ); }

// Scales the standard deviation to factorE without subtracting the mean, so the mean is scaled
// too. The scores 1 and 3 have mean 2 and deviation 1; factor 0.5 turns them into 0.5 and 1.5.
// Equal scores normally have no deviation to scale and stay as they are.
void vfs_StdDevSimNormer::norm( ebs_FloatArr& simArrA ) const
{
	const int32 nL = simArrA.size();
	if( nL == 0 ) return;
	float sumL = 0.0f;
	float sqSumL = 0.0f;
	for( int32 iL = 0; iL < nL; iL++ )
	{
		sumL += simArrA[ iL ];
		sqSumL += simArrA[ iL ] * simArrA[ iL ];
	}
	const float meanL = sumL / float( nL );
	const float sdL = float( std::sqrt( double( sqSumL / float( nL ) - meanL * meanL ) ) );
	// a negative variance left by rounding gives NaN and, like 0, the scale 1
	const float scaleL = sdL > 0.0f ? factorE / sdL : 1.0f;
	for( int32 iL = 0; iL < nL; iL++ ) simArrA[ iL ] *= scaleL;
}

// ---------------------------------------------------------------- window

const ebs_ClassId& vfs_WindowSimNormer::classId() const { return vfs_cid( vfs_WindowSimNormer_ID ); }

void vfs_WindowSimNormer::assignFrom( const ebs_Object& objectA )
{
	const vfs_WindowSimNormer& srcL = static_cast< const vfs_WindowSimNormer& >( objectA );
	minSimE = srcL.minSimE;
	maxSimE = srcL.maxSimE;
	simNormerE = srcL.simNormerE;
}

esm_OutStream& vfs_WindowSimNormer::write( esm_OutStream& outA ) const
{
	writeHead( outA );
	vfs_writeLabel( outA, "min sim = " );
	outA.write( minSimE );
	vfs_endLine( outA );
	vfs_writeLabel( outA, "max sim = " );
	outA.write( maxSimE );
	vfs_endLine( outA );
	vfs_writeLabel( outA, "sim normer = " );
	simNormerE.write( outA );
	vfs_endLine( outA );
	return outA;
}

esm_InStream& vfs_WindowSimNormer::read( esm_InStream& inA )
{
	readHead( inA );
	vfs_expect( inA, "min sim =" );
	inA.read( minSimE );
	vfs_expect( inA, "max sim =" );
	inA.read( maxSimE );
	vfs_expect( inA, "sim normer =" );
	simNormerE.read( inA );
	// Checked right after loading, so a wrong class is reported by read() and not at the first
	// norm().
	vfs_normerOf( simNormerE, vfs_WINDOW_READ_SIG );
	return inA;
}

// Only scores from minSimE up to, but not including, maxSimE take part; the others, NaN included,
// keep their values. In a window 0.5 ... 0.9 the score 0.6 enters the inner normer as 0.25, and if
// that returns 0.5 the score becomes 0.5 + 0.4 * 0.5 = 0.7. Inner results are not clamped, so a
// score can leave the window.
void vfs_WindowSimNormer::norm( ebs_FloatArr& simArrA ) const
{
	const vfs_SimNormer* innerL = vfs_normerOf( simNormerE, vfs_WINDOW_NORM_SIG );
	if( innerL == nullptr ) return;
	const float widthL = maxSimE - minSimE;
	// A width of 0 or less does no harm here, since no score can then pass the test in the loop
	// and the factor is never used.
	const float invWidthL = 1.0f / widthL;
	ebs_FloatArr windowL;
	ebs_IntArr posL;
	for( int32 iL = 0; iL < simArrA.size(); iL++ )
	{
		const float sL = simArrA[ iL ];
		if( sL >= minSimE && sL < maxSimE )
		{
			windowL.append( ( sL - minSimE ) * invWidthL );
			// posL runs parallel to windowL and remembers where each score came from. The inner
			// normer therefore has to keep the length and the order of the array.
			posL.append( iL );
		}
	}
	// Spares the inner normer an empty array, which the average normer would report.
	if( windowL.size() == 0 ) return;
	innerL->norm( windowL );
	for( int32 kL = 0; kL < posL.size(); kL++ ) simArrA[ posL[ kL ] ] = minSimE + widthL * windowL[ kL ];
}

// ---------------------------------------------------------------- chain

const ebs_ClassId& vfs_SimNormerArr::classId() const { return vfs_cid( vfs_SimNormerArr_ID ); }

void vfs_SimNormerArr::assignFrom( const ebs_Object& objectA )
{
	arrE = static_cast< const vfs_SimNormerArr& >( objectA ).arrE;
}

esm_OutStream& vfs_SimNormerArr::write( esm_OutStream& outA ) const
{
	writeHead( outA );
	vfs_writeLabel( outA, "arr = " );
	arrE.write( outA );
	vfs_endLine( outA );
	return outA;
}

esm_InStream& vfs_SimNormerArr::read( esm_InStream& inA )
{
	readHead( inA );
	vfs_expect( inA, "arr =" );
	arrE.read( inA );
	vfs_checkArr( arrE, vfs_ARR_READ_SIG );
	return inA;
}

// Each normer works on the output of the one before, so the order of arrE matters. A chain without
// elements changes nothing.
void vfs_SimNormerArr::norm( ebs_FloatArr& simArrA ) const
{
	// The whole chain is checked first, so an element of the wrong class throws before any score
	// has been changed.
	vfs_checkArr( arrE, vfs_ARR_NORM_SIG );
	for( int32 iL = 0; iL < arrE.size(); iL++ ) vfs_normerOf( arrE[ iL ], vfs_ARR_NORM_SIG )->norm( simArrA );
}

// ---------------------------------------------------------------- array relator

const ebs_ClassId& vfs_RelatorSimNormerArrRelator::classId() const { return vfs_cid( vfs_RelatorSimNormerArrRelator_ID ); }

ebs_Object& vfs_RelatorSimNormerArrRelator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) )
		ebs_throwCannotConvert( "ebs_Object& vfs_RelatorSimNormerArrRelator::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const vfs_RelatorSimNormerArrRelator& >( objectA ) );
}

vfs_RelatorSimNormerArrRelator& vfs_RelatorSimNormerArrRelator::operator=( const vfs_RelatorSimNormerArrRelator& relatorA )
{
	if( &relatorA == this ) return *this;
	relatorE = relatorA.relatorE;
	simNormerE = relatorA.simNormerE;
	return *this;
}

esm_OutStream& vfs_RelatorSimNormerArrRelator::write( esm_OutStream& outA ) const
{
	evc_ArrRelator::write( outA );
	ebs_writeVersion( outA, classId(), vfs_ARR_RELATOR_VERSION, true );
	vfs_writeLabel( outA, "relator =    " );
	relatorE.write( outA );
	vfs_endLine( outA );
	vfs_writeLabel( outA, "sim normer = " );
	simNormerE.write( outA );
	vfs_endLine( outA );
	return outA;
}

esm_InStream& vfs_RelatorSimNormerArrRelator::read( esm_InStream& inA )
{
	// The base class part comes first, as in write(), followed by this class's own version and
	// fields.
	evc_ArrRelator::read( inA );
	ebs_version( inA, classId(), vfs_ARR_RELATOR_VERSION, true );
	vfs_expect( inA, "relator =" );
	relatorE.read( inA );
	vfs_checkRelator( relatorE, vfs_RSN_READ_SIG );
	vfs_expect( inA, "sim normer =" );
	simNormerE.read( inA );
	vfs_normerOf( simNormerE, vfs_RSN_READ_SIG );
	return inA;
}

// Scores the probe against each cue in collection order, so simArrA[ i ] belongs to element i, and
// normalises afterwards over the complete array.
void vfs_RelatorSimNormerArrRelator::simArr( const evc_Cue& probeA, const ebs_ObjectCollection& cueArrA, ebs_FloatArr& simArrA ) const
{
	// Both references are checked before any scoring, so a wrong normer does not surface only
	// after all the comparisons are done.
	vfs_checkRelator( relatorE, vfs_RSN_SIM_SIG );
	const vfs_SimNormer* normerL = vfs_normerOf( simNormerE, vfs_RSN_SIM_SIG );
	if( relatorE.isEmpty() )
	{
		evc_ArrRelator::simArr( probeA, cueArrA, simArrA );
	}
	else
	{
		const evc_Relator& relatorL = static_cast< const evc_Relator& >( *relatorE.ptr() );
		const int32 nL = cueArrA.size();
		simArrA.size( nL );
		for( int32 iL = 0; iL < nL; iL++ )
		{
			const ebs_Object& objL = cueArrA.object( iL );
			// The collection may hold any object, and the cast below needs a cue. A throw here
			// leaves simArrA resized and filled only up to this element.
			if( !objL.isKindOf( evc_cid( evc_Cue_ID ) ) )
				throw ert_Error( "%s:\nelement %i is a '%s', not a cue", vfs_RSN_SIM_SIG, iL, objL.classId().nameE );
			simArrA[ iL ] = relatorL.sim( probeA, static_cast< const evc_Cue& >( objL ) );
		}
	}
	if( normerL != nullptr ) normerL->norm( simArrA );
}
