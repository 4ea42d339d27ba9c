/*
 * Keeps a bank of Gabor kernels as parallel arrays of wave vectors, sigmas, precisions and
 * wave-vector lengths, samples single kernels and picks the transform class for a cue. A bank is
 * either parametric, built by init() from six settings, or explicit, filled through size() and
 * set(); the parametric flag decides what is compared and streamed. The lengths are derived from
 * the wave vectors and have to follow them, because the level searches read the lengths alone.
 * Those searches also demand the sorted flag, which size() and set() clear.
 */
#include "egc_GaborParam.h"

#include <cmath>
#include "egc_Functions.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

// The low 12 bits of the id are the table index; ids that differ only in higher bits give the same
// record.
const ebs_ClassId& egc_cid( uint32 idA ) { return egc_classIdArrG[ idA & 0xFFF ]; }

const ebs_ClassId& egc_GaborParam::classId() const { return egc_cid( egc_GaborParam_ID ); }

egc_GaborParam& egc_GaborParam::operator=( const egc_GaborParam& paramA )
{
	if( &paramA == this ) return *this;
	kArrE = paramA.kArrE;
	sigmaArrE = paramA.sigmaArrE;
	precisionArrE = paramA.precisionArrE;
	kNormArrE = paramA.kNormArrE;
	parametricE = paramA.parametricE;
	sortedE = paramA.sortedE;
	levelsE = paramA.levelsE;
	directionsE = paramA.directionsE;
	maximumE = paramA.maximumE;
	factorE = paramA.factorE;
	sigmaE = paramA.sigmaE;
	precisionE = paramA.precisionE;
	return *this;
}

ebs_Object& egc_GaborParam::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( egc_cid( egc_GaborParam_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& egc_GaborParam::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return operator=( static_cast< const egc_GaborParam& >( objectA ) );
}

// Two parametric banks are compared by their settings within the relative tolerance, two explicit
// ones by their arrays and sorted flag. A parametric bank never equals an explicit one, even if
// the kernels agree.
bool egc_GaborParam::equalSettings( const egc_GaborParam& pA, bool precisionA ) const
{
	if( pA.parametricE != parametricE ) return false;
	if( !parametricE )
		return sortedE == pA.sortedE && kArrE.isEqual( pA.kArrE ) && sigmaArrE.isEqual( pA.sigmaArrE )
		       && ( !precisionA || precisionArrE.isEqual( pA.precisionArrE ) );
	return levelsE == pA.levelsE && directionsE == pA.directionsE && egc_floatEqual( maximumE, pA.maximumE )
	       && egc_floatEqual( factorE, pA.factorE ) && egc_floatEqual( sigmaE, pA.sigmaE )
	       && ( !precisionA || egc_floatEqual( precisionE, pA.precisionE ) );
}

bool egc_GaborParam::operator==( const ebs_Object& objectA ) const
{
	if( !objectA.isKindOf( egc_cid( egc_GaborParam_ID ) ) ) return false;
	return equalSettings( static_cast< const egc_GaborParam& >( objectA ), true );
}

bool egc_GaborParam::equalIgnoringPrecision( const egc_GaborParam& paramA ) const { return equalSettings( paramA, false ); }

void egc_GaborParam::clear()
{
	kArrE.size( 0 );
	sigmaArrE.size( 0 );
	precisionArrE.size( 0 );
	kNormArrE.size( 0 );
}

void egc_GaborParam::size( int32 sizeA )
{
	kArrE.size( sizeA );
	sigmaArrE.size( sizeA );
	precisionArrE.size( sizeA );
	kNormArrE.size( sizeA );
	parametricE = false;
	sortedE = false;
}

void egc_GaborParam::set( int32 indexA, const ets_Float2DVec& kA, float sigmaA, float precisionA )
{
	if( indexA < 0 || indexA >= size() )
		throw ert_RangeError( "void egc_GaborParam::set( int32 indexA, const ets_Float2DVec& kA, float sigmaA, float precisionA ): index %i outside 0 ... %i",
		                      indexA, size() - 1 );
	kArrE[ indexA ] = kA;
	// The length is stored with its vector; code that writes kArrE directly must refresh kNormArrE
	// too, or the level searches work on old lengths.
	kNormArrE[ indexA ] = float( kA.norm() );
	sigmaArrE[ indexA ] = sigmaA;
	precisionArrE[ indexA ] = precisionA;
	parametricE = false;
	sortedE = false;
}

void egc_GaborParam::init( int32 levelsA, int32 directionsA, double maximumA, double factorA, double sigmaA, double precisionA )
{
	// The product is taken in 64 bits because two valid counts can overflow int32, as 65536 *
	// 65536 does.
	if( levelsA < 0 || directionsA < 0 || int64( levelsA ) * directionsA > 0x7FFFFFFF )
		throw ert_Error( "void egc_GaborParam::init( int32 levelsA, int32 directionsA, double maximumA, double factorA, double sigmaA, double precisionA ):\n"
		                 "%i levels of %i directions", levelsA, directionsA );
	size( levelsA * directionsA );
	for( int32 lL = 0; lL < levelsA && directionsA > 0; lL++ )
	{
		double mL = maximumA * std::pow( factorA, double( lL ) );
		for( int32 dL = 0; dL < directionsA; dL++ )
		{
			double phiL = double( dL ) * M_PI / double( directionsA );
			set( lL * directionsA + dL, ets_Float2DVec( float( std::cos( phiL ) * mL ), float( std::sin( phiL ) * mL ) ), float( sigmaA ), float( precisionA ) );
		}
	}
	levelsE = levelsA;
	directionsE = directionsA;
	maximumE = float( maximumA );
	factorE = float( factorA );
	sigmaE = float( sigmaA );
	precisionE = float( precisionA );
	// The flags are set last because size() and set() have cleared them above. A factor above 1
	// makes the lengths grow, so such a bank counts as unsorted.
	parametricE = true;
	sortedE = factorA <= 1.0;
}

// Compares neighbours by their ratio: 1.0 followed by 1.0005 gives 0.9995 and passes, 1.0 followed
// by 1.01 gives 0.990 and fails. The test for a positive length prevents a division by zero. A
// bank of zero or one kernel counts as sorted.
bool egc_GaborParam::sortedTest() const
{
	for( int32 iL = 1; iL < kNormArrE.size(); iL++ )
		if( kNormArrE[ iL ] > 0.0f && kNormArrE[ iL - 1 ] / kNormArrE[ iL ] < 0.999f ) return false;
	return true;
}

// Levels are recognised by drops in length, so this works for explicit banks as well. With lengths
// 2, 2, 1, 1, 0.5, 0.5, skipping one level returns 2; skipping three finds too few drops and
// returns 6, an empty range.
int32 egc_GaborParam::highLevelBeginIndex( int32 skipHighLevelsA ) const
{
	if( !sortedE ) throw ert_Error( "int32 egc_GaborParam::highLevelBeginIndex( int32 skipHighLevelsA ) const: parameters are not sorted" );
	if( skipHighLevelsA <= 0 ) return 0;
	int32 nL = size();
	int32 countL = 0;
	for( int32 iL = 1; iL < nL; iL++ )
	{
		// The slack of 0.001 absorbs the rounding of cos and sin among the directions of one
		// level. It is absolute: neighbouring levels no further apart than this count as one.
		if( kNormArrE[ iL - 1 ] > kNormArrE[ iL ] + 0.001f ) countL++;
		if( countL == skipHighLevelsA ) return iL;
	}
	return nL;
}

// Walks from the low-frequency end and counts the same drops backwards; the argument is the number
// of lowest levels to leave out. With lengths 2, 2, 1, 1, 0.5, 0.5, skipping one returns 4, so
// kernels 0 ... 3 remain; skipping three returns 0.
int32 egc_GaborParam::lowLevelEndIndex( int32 skipHighLevelsA ) const
{
	if( !sortedE ) throw ert_Error( "int32 egc_GaborParam::lowLevelEndIndex( int32 skipHighLevelsA ) const: parameter are not sorted" );
	int32 nL = size();
	if( skipHighLevelsA <= 0 ) return nL;
	int32 countL = 0;
	for( int32 iL = nL - 1; iL >= 1; iL-- )
	{
		if( kNormArrE[ iL - 1 ] > kNormArrE[ iL ] + 0.001f ) countL++;
		if( countL == skipHighLevelsA ) return iL;
	}
	return 0;
}

// The lengths are not part of the stream, so read() rebuilds them here for an explicit bank.
void egc_GaborParam::recomputeNorms()
{
	kNormArrE.size( kArrE.size() );
	for( int32 iL = 0; iL < kArrE.size(); iL++ ) kNormArrE[ iL ] = float( kArrE[ iL ].norm() );
}

esm_OutStream& egc_GaborParam::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100 );
	if( outA.isText() )
	{
		// Only the settings are written, since init() can rebuild the kernels from them. Text
		// carries neither flag: read() tells the two forms apart by the first label, so the labels
		// here and there must match.
		if( parametricE )
		{
			outA.write( "levels =     " );
			outA.write( levelsE );
			outA.write( "\ndirections = " );
			outA.write( directionsE );
			outA.write( "\nmaximum =    " );
			outA.write( maximumE );
			outA.write( "\nfactor =     " );
			outA.write( factorE );
			outA.write( "\nsigma =      " );
			outA.write( sigmaE );
			outA.write( "\nprecision =  " );
			outA.write( precisionE );
			outA.write( "\n" );
			return outA;
		}
		outA.write( "k arr =         " );
		kArrE.write( outA );
		outA.write( "\nsigma arr =     " );
		sigmaArrE.write( outA );
		outA.write( "\nprecision arr = " );
		precisionArrE.write( outA );
		outA.write( "\n" );
		return outA;
	}
	// In binary form there are no labels, so the flags go first to tell read() which layout
	// follows.
	outA.write( parametricE );
	outA.write( sortedE );
	if( parametricE )
	{
		outA.write( levelsE );
		outA.write( directionsE );
		outA.write( maximumE );
		outA.write( factorE );
		outA.write( sigmaE );
		outA.write( precisionE );
		return outA;
	}
	kArrE.write( outA );
	sigmaArrE.write( outA );
	precisionArrE.write( outA );
	return outA;
}

// Everything is collected in a local bank and assigned at the end, so an exception on the way
// leaves the present kernels and settings as they were.
esm_InStream& egc_GaborParam::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& egc_GaborParam::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100 );
	bool textL = inA.isText();
	bool parametricL = true;
	bool sortedL = false;
	if( textL ) parametricL = !inA.isNext( "k arr" );
	else
	{
		inA.read( parametricL );
		inA.read( sortedL );
	}
	egc_GaborParam pL;
	if( parametricL )
	{
		int32 levelsL = 0;
		int32 directionsL = 0;
		float maximumL = 0.0f;
		float factorL = 0.0f;
		float sigmaL = 0.0f;
		float precisionL = 0.0f;
		if( textL ) inA.expect( "levels =" );
		inA.read( levelsL );
		if( textL ) inA.expect( "directions =" );
		inA.read( directionsL );
		if( textL ) inA.expect( "maximum =" );
		inA.read( maximumL );
		if( textL ) inA.expect( "factor =" );
		inA.read( factorL );
		if( textL ) inA.expect( "sigma =" );
		inA.read( sigmaL );
		if( textL ) inA.expect( "precision =" );
		inA.read( precisionL );
		// the bank is built from the settings: its size must be one a stream could describe
		if( levelsL < 0 || directionsL < 0 || levelsL > 65536 || directionsL > 65536 || int64( levelsL ) * directionsL > 65536 )
			inA.error( "%s: %i levels of %i directions", sigL, levelsL, directionsL );
		// init() also derives the sorted flag from the factor, so the streamed one matters only
		// for explicit banks.
		pL.init( levelsL, directionsL, maximumL, factorL, sigmaL, precisionL );
	}
	else
	{
		if( textL ) inA.expect( "k arr =" );
		pL.kArrE.read( inA );
		if( textL ) inA.expect( "sigma arr =" );
		pL.sigmaArrE.read( inA );
		if( textL ) inA.expect( "precision arr =" );
		pL.precisionArrE.read( inA );
		if( pL.sigmaArrE.size() != pL.kArrE.size() || pL.precisionArrE.size() != pL.kArrE.size() )
			inA.error( "%s: %i wave vectors, %i sigmas and %i precisions", sigL, pL.kArrE.size(), pL.sigmaArrE.size(), pL.precisionArrE.size() );
		pL.recomputeNorms();
		// Text has no sorted flag, so it is found from the lengths, which must therefore be
		// computed first. A binary stream's flag is taken over as read.
		pL.sortedE = textL ? pL.sortedTest() : sortedL;
	}
	operator=( pL );
	return inA;
}

// The envelope and the phase are both taken from the offset to the centre sample, hence the odd
// size. For kA = (1, 0), sigmaA = 1 and sA = 3 the centre is 1 + 0i before the mean is removed,
// and its left neighbour (x = 1) about 0.328 + 0.510i. sigmaA must not be zero, as it is a
// divisor.
void egc_gaborMask( const ets_Float2DVec& kA, float sigmaA, int32 sA, ebs_FloatArr& reArrA, ebs_FloatArr& imArrA )
{
	if( sA < 1 || ( sA & 1 ) == 0 )
		throw ert_Error( "void egc_gaborMask( const ets_Float2DVec& kA, float sigmaA, int32 sA, ebs_FloatArr& reArrA, ebs_FloatArr& imArrA ): size %i is not odd", sA );
	int32 hL = sA / 2;
	reArrA.size( sA * sA );
	imArrA.size( sA * sA );
	double k2L = double( kA.x ) * kA.x + double( kA.y ) * kA.y;
	double s2L = double( sigmaA ) * sigmaA;
	double sumReL = 0.0;
	double sumImL = 0.0;
	for( int32 rL = 0; rL < sA; rL++ )
	{
		int32 yL = rL - hL;
		for( int32 cL = 0; cL < sA; cL++ )
		{
			int32 xL = hL - cL;
			double gL = k2L / s2L * std::exp( -k2L / ( 2.0 * s2L ) * double( xL * xL + yL * yL ) );
			float phiL = float( xL ) * kA.x + float( yL ) * kA.y;
			reArrA[ rL * sA + cL ] = float( gL * std::cos( double( phiL ) ) );
			imArrA[ rL * sA + cL ] = float( gL * std::sin( double( phiL ) ) );
			sumReL += reArrA[ rL * sA + cL ];
			sumImL += imArrA[ rL * sA + cL ];
		}
	}
	// Real and imaginary means are removed separately, so each part sums to zero up to rounding
	// and a constant image patch gives practically no response. A mask of size 1 becomes zero.
	float meanReL = float( sumReL / double( sA * sA ) );
	float meanImL = float( sumImL / double( sA * sA ) );
	for( int32 iL = 0; iL < sA * sA; iL++ )
	{
		reArrA[ iL ] -= meanReL;
		imArrA[ iL ] -= meanImL;
	}
}

// Precision 1 selects the Hom class and 0 the Pyr class of either family. Precision 2 means Pyr
// for magnitude cues but Spc for abs-phase cues; all other values lead to egc_APhSpcTrf_ID in both
// families. A cue class from neither family throws.
const ebs_ClassId& egc_trafoClassId( const ebs_ClassId& cueCidA, int32 precisionA )
{
	if( cueCidA.isDerivedFrom( egc_AbsCue_ID ) )
	{
		if( precisionA == 1 ) return egc_cid( egc_AbsHomTrf_ID );
		if( precisionA == 0 || precisionA == 2 ) return egc_cid( egc_AbsPyrTrf_ID );
		return egc_cid( egc_APhSpcTrf_ID );
	}
	if( cueCidA.isDerivedFrom( egc_APhCue_ID ) )
	{
		if( precisionA == 0 ) return egc_cid( egc_APhPyrTrf_ID );
		if( precisionA == 1 ) return egc_cid( egc_APhHomTrf_ID );
		return egc_cid( egc_APhSpcTrf_ID );
	}
	throw ert_Error( "ebs_ObjectPtr egc_createTrafo( const ebs_ClassId& cueCidA, const egc_GaborParam& gaborParamA, int32 precisionA ): cannot create trfo object for cue '%s' ",
	                 cueCidA.nameE == nullptr ? "" : cueCidA.nameE );
}

// The class is chosen at run time, so the object is created from its class record and then given
// its parameters before anyone receives it.
ebs_ObjectPtr egc_createTrafo( const ebs_ClassId& cueCidA, const egc_GaborParam& gaborParamA, int32 precisionA )
{
	ebs_ObjectPtr ptrL;
	ptrL.create( egc_trafoClassId( cueCidA, precisionA ) );
	egc_configureTrafo( *ptrL, gaborParamA, precisionA );
	return ptrL;
}
