/*
 * Adds a last judgement on grey pixels to the inherited bit-feature scan. The base class finds
 * candidate windows on a level; finalStage() then resamples that level with vpf_greyImage() and
 * lets the patch feature thin out the candidate arrays in place. read() and init() prepare for
 * this by checking the feature's class and its size, because the later casts and pixel reads do
 * not check again. Without a patch feature the detector gives the plain bit-feature result.
 */
#include "vpf_ScanDetector.h"

#include <cfloat>
#include <cmath>

#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vbf_Init.h"
#include "vcf_StreamFields.h"
#include "vpf_Init.h"
#include "vpf_SatDetector.h"

// ---------------------------------------------------------------- vpf_Scanner

const ebs_ClassId& vpf_Scanner::classId() const { return vpf_classId( vpf_Scanner_ID ); }

ebs_Object& vpf_Scanner::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vpf_Scanner::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	assign( static_cast< const vbf_Scanner& >( objectA ) );
	return *this;
}

esm_OutStream& vpf_Scanner::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	writeFields( outA );
	return outA;
}

esm_InStream& vpf_Scanner::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	// version 1.00 holds every field
	readFields( inA, 103 );
	return inA;
}

void vpf_greyImage( const vbf_Scanner& sA, eim_ByteImage& imageA, std::vector< uint16 >& lineA )
{
	// The work image counts as already halved octaves() times, so only the rest of the scale is
	// left to resample, as a 16.16 step. Scale 3.0 with one octave leaves 1.5, a step of 98304.
	const uint32 stepL = uint32( ( sA.scale() / std::ldexp( 1.0f, sA.octaves() ) ) * 65536.0f );
	vpf_resampleImage( sA.workImage(), stepL, sA.borderWidthE, sA.borderHeightE, 0, imageA, lineA );
}

// ---------------------------------------------------------------- vpf_ScanDetector

const ebs_ClassId& vpf_ScanDetector::classId() const { return vpf_classId( vpf_ScanDetector_ID ); }

ebs_Object& vpf_ScanDetector::operator=( const ebs_Object& objectA )
{
	// The derived class is tested first: its objects are vbf_ScanDetector objects too, and the
	// branch below would drop their patch feature.
	if( objectA.isKindOf( classId() ) )
	{
		assign( static_cast< const vbf_ScanDetector& >( objectA ) );
		patchFeatureE = static_cast< const vpf_ScanDetector& >( objectA ).patchFeatureE;
	}
	else if( objectA.isKindOf( vbf_classId( vbf_ScanDetector_ID ) ) )
	{
		// a bit-feature detector brings no patch feature
		assign( static_cast< const vbf_ScanDetector& >( objectA ) );
		patchFeatureE = ebs_ObjectRef();
	}
	else ebs_throwCannotConvert( "ebs_Object& vpf_ScanDetector::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	return *this;
}

esm_OutStream& vpf_ScanDetector::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 100, true );
	writeFields( outA, "bit feature" );
	vcf_stream::object( outA, "patch feature =   ", patchFeatureE );
	return outA;
}

esm_InStream& vpf_ScanDetector::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vpf_ScanDetector::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	ebs_version( inA, classId(), 100, true );
	// version 1.00 holds every field of the bit-feature detector
	readFields( inA, 104, sigL, "bit feature" );
	// Comes after the base fields, in the order write() puts them out. An empty reference is valid
	// and switches the final stage off.
	vcf_stream::object( inA, "patch feature =", patchFeatureE );
	if( !patchFeatureE.isEmpty() && !vpf_isFeature( patchFeatureE.ptr() ) )
		throw ert_Error( "%s:\npatch feature: invalid class '%s'", sigL, patchFeatureE->classId().nameE );
	return inA;
}

void vpf_ScanDetector::init() const
{
	if( initializedE ) return;
	vbf_ScanDetector::init();
	// the patch feature reads a window of the grey work image of the scanner's patch size
	if( !patchFeatureE.isEmpty() )
	{
		const vpf_Feature& fL = static_cast< const vpf_Feature& >( *patchFeatureE.ptr() );
		// A feature smaller than the patch is accepted, a larger one is not: with a 32 x 32 patch,
		// 24 x 24 passes and 33 x 24 throws.
		if( fL.patchWidth() > scannerE.patchWidthE || fL.patchHeight() > scannerE.patchHeightE || fL.patchWidth() < 1 || fL.patchHeight() < 1 )
			throw ert_Error( "%s:\nthe patch feature of %i x %i does not fit the patch of %i x %i", "void vpf_ScanDetector::init() const", fL.patchWidth(),
			                 fL.patchHeight(), scannerE.patchWidthE, scannerE.patchHeightE );
	}
}

int32 vpf_ScanDetector::process( const eim_ByteImage&, const ets_IntRect&, vde_DetInfoArr& ) const
{
	throw ert_Error( "%s:\n%s is not handled in %s", "int32 vpf_ScanDetector::process( const eim_ByteImage& imageA, const ets_IntRect& regionA, vde_DetInfoArr& infoArrA ) const",
	                 "the region form of process", "vpf_ScanDetector" );
}

// Expects idxArrE and actArrE as parallel arrays of the windows that passed the bit channels, and
// leaves in them only those the patch feature confirms.
bool vpf_ScanDetector::finalStage( bool foundA, float& bestA, int32& bestFeatureA, int32& bestIndexA ) const
{
	// Past this point idxArrE must hold at least one entry, since element 0 is read below.
	if( !foundA || patchFeatureE.isEmpty() ) return foundA;
	const vpf_Feature& fL = static_cast< const vpf_Feature& >( *patchFeatureE.ptr() );
	// greyE and lineE are overwritten here although the method is const, so one detector can serve
	// only one scan at a time.
	vpf_greyImage( scannerE, greyE, lineE );
	const int32 wL = greyE.width(), hL = greyE.height();
	// Starts below the -1 of a window that does not fit, so a best window is reported even when
	// none is kept.
	float bestL = -FLT_MAX;
	int32 bestIdxL = idxArrE[ 0 ];
	int32 keptL = 0;
	for( int32 iL = 0; iL < idxArrE.size(); iL++ )
	{
		// The index counts bit-image pixels row by row: 250 at a width of 100 is x = 50, y = 2.
		const int32 xL = idxArrE[ iL ] % scannerE.bitWidth(), yL = idxArrE[ iL ] / scannerE.bitWidth();
		float pL = -1.0f;
		// a window of the bit image lies inside the grey image of the same level
		if( xL + fL.patchWidth() <= wL && yL + fL.patchHeight() <= hL )
			pL = float( vpf_tanhHalf( double( fL.activity( greyE.data() + size_t( yL ) * size_t( wL ) + size_t( xL ), wL ) ) ) );
		// On equal values the earlier window stays the best.
		if( pL > bestL )
		{
			bestL = pL;
			bestIdxL = idxArrE[ iL ];
		}
		if( pL > 0.0f )
		{
			// keptL never runs ahead of iL, so compacting in place overwrites no entry that is
			// still to be read.
			idxArrE[ keptL ] = idxArrE[ iL ];
			// A kept window gets the mean of its grey and bit activities, 0.6 and 0.8 giving 0.7,
			// while bestA below is the grey value alone.
			actArrE[ keptL ] = 0.5f * ( pL + actArrE[ iL ] );
			keptL++;
		}
	}
	idxArrE.size( keptL, true );
	actArrE.size( keptL, true );
	bestA = bestL;
	bestFeatureA = channels() - 1;
	bestIndexA = bestIdxL;
	return keptL > 0;
}
