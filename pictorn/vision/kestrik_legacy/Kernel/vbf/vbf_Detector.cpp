#include "vbf_Detector.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "ebs_Init.h"
#include "egp_Init.h"
#include "egp_SpatialGraph.h"
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"
#include "vbf_Init.h"
#include "vcf_StreamFields.h"

namespace
{
	const ebs_ClassId& collectionId() { return ebs_classIdArrG[ ebs_ObjectCollection_ID & 0xFFF ]; }

	/** the object, or element 0 of a collection; null when there is none */
	const ebs_Object* firstOf( const ebs_ObjectRef& refA )
	{
		const ebs_Object* oL = refA.ptr();
		if( oL == nullptr || !oL->isKindOf( collectionId() ) ) return oL;
		const ebs_ObjectCollection& cL = static_cast< const ebs_ObjectCollection& >( *oL );
		return cL.size() > 0 ? &cL.object( 0 ) : nullptr;
	}

	/** every element (or the object itself) must be of the class */
	void checkMembers( const ebs_ObjectRef& refA, const ebs_ClassId& cidA, const char* sigA, const char* whatA )
	{
		const ebs_Object* oL = refA.ptr();
		if( oL == nullptr ) return;
		if( !oL->isKindOf( collectionId() ) )
		{
			if( !oL->isKindOf( cidA ) ) throw ert_Error( "%s:\n%s: invalid class '%s'", sigA, whatA, oL->classId().nameE );
			return;
		}
		const ebs_ObjectCollection& cL = static_cast< const ebs_ObjectCollection& >( *oL );
		for( int32 iL = 0; iL < cL.size(); iL++ )
			if( !cL.object( iL ).isKindOf( cidA ) ) throw ert_Error( "%s:\n%s: invalid class '%s'", sigA, whatA, cL.object( iL ).classId().nameE );
	}
}

float vbf_refDistance( const egp_SpatialGraph& gA, int32 id1A, int32 id2A )
{
	int32 i1L = -1, i2L = -1;
	for( int32 iL = 0; iL < gA.nodeCount(); iL++ )
	{
		if( i1L < 0 && gA.node( iL ).idE == id1A ) i1L = iL;
		if( i2L < 0 && gA.node( iL ).idE == id2A ) i2L = iL;
	}
	if( i1L < 0 || i2L < 0 ) return -1.0f;
	const ets_Float3DVec& aL = gA.node( i1L ).posE;
	const ets_Float3DVec& bL = gA.node( i2L ).posE;
	return std::sqrt( ( aL.x - bL.x ) * ( aL.x - bL.x ) + ( aL.y - bL.y ) * ( aL.y - bL.y ) + ( aL.z - bL.z ) * ( aL.z - bL.z ) );
}

namespace
{
	template< class T > void paddedField( esm_OutStream& outA, const char* labelA, int32 columnA, const T& valueA )
	{
		if( outA.isText() )
		{
			outA.write( labelA );
			for( int32 iL = int32( strlen( labelA ) ); iL < columnA; iL++ ) outA.write( " " );
		}
		outA.write( valueA );
		if( outA.isText() ) outA.write( "\n" );
	}
}

void vbf_writeScanFields( esm_OutStream& outA, int32 columnA, int32 patchWidthA, int32 patchHeightA, float minDefScaleA, float maxDefScaleA,
                          float scaleStepA, float overlapThrA )
{
	paddedField( outA, "patch width =", columnA, patchWidthA );
	paddedField( outA, "patch height =", columnA, patchHeightA );
	paddedField( outA, "min def scale =", columnA, minDefScaleA );
	paddedField( outA, "max def scale =", columnA, maxDefScaleA );
	paddedField( outA, "scale step =", columnA, scaleStepA );
	paddedField( outA, "overlap thr =", columnA, overlapThrA );
}

void vbf_readScanFields( esm_InStream& inA, int32& patchWidthA, int32& patchHeightA, float& minDefScaleA, float& maxDefScaleA,
                         float& scaleStepA, float& overlapThrA )
{
	vcf_stream::field( inA, "patch width =", patchWidthA );
	vcf_stream::field( inA, "patch height =", patchHeightA );
	vcf_stream::field( inA, "min def scale =", minDefScaleA );
	vcf_stream::field( inA, "max def scale =", maxDefScaleA );
	vcf_stream::field( inA, "scale step =", scaleStepA );
	vcf_stream::field( inA, "overlap thr =", overlapThrA );
}

// ---------------------------------------------------------------- vbf_Detector

const ebs_ClassId& vbf_Detector::classId() const { return vbf_classId( vbf_Detector_ID ); }

ebs_Object& vbf_Detector::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( vbf_classId( vbf_Detector_ID ) ) )
		ebs_throwCannotConvert( "ebs_Object& vbf_Detector::operator=( const ebs_Object& objectA ) ", objectA, vbf_classId( vbf_Detector_ID ) );
	return *this;
}

bool vbf_Detector::operator==( const ebs_Object& objectA ) const { return objectA.isKindOf( vbf_classId( vbf_Detector_ID ) ); }

int32 vbf_Detector::process( const eim_ByteImage&, ets_Float3DVecArr&, ebs_FloatArr& ) const
{
	throw ert_Error( "%s:\nFunction is not implemented in %s",
	                 "int32 vbf_Detector::process( const eim_ByteImage& imageA, ets_Float3DVecArr& ulsArrA, ebs_FloatArr& actArrA ) const",
	                 classId().nameE );
}

int32 vbf_Detector::process( const eim_ByteImage&, const ets_Float3DVecArr&, ets_Float3DVecArr&, ebs_FloatArr& ) const
{
	throw ert_Error( "%s:\nFunction is not implemented in %s",
	                 "int32 vbf_Detector::process( const eim_ByteImage& imageA, const ets_Float3DVecArr& inUlsArrA, ets_Float3DVecArr& outUlsArrA, ebs_FloatArr& outActArrA ) const",
	                 classId().nameE );
}

// ---------------------------------------------------------------- vbf_ScanDetector

const ebs_ClassId& vbf_ScanDetector::classId() const { return vbf_classId( vbf_ScanDetector_ID ); }

ebs_Object& vbf_ScanDetector::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( classId() ) ) ebs_throwCannotConvert( "ebs_Object& vbf_ScanDetector::operator=( const ebs_Object& objectA ) ", objectA, classId() );
	assign( static_cast< const vbf_ScanDetector& >( objectA ) );
	return *this;
}

void vbf_ScanDetector::assign( const vbf_ScanDetector& dA )
{
	if( &dA == this ) return;
	patchWidthE = dA.patchWidthE;
	patchHeightE = dA.patchHeightE;
	minDefScaleE = dA.minDefScaleE;
	maxDefScaleE = dA.maxDefScaleE;
	scaleStepE = dA.scaleStepE;
	overlapThrE = dA.overlapThrE;
	borderWidthE = dA.borderWidthE;
	borderHeightE = dA.borderHeightE;
	bitParamE = dA.bitParamE;
	featureE = dA.featureE;
	refGraphE = dA.refGraphE;
	refId1E = dA.refId1E;
	refId2E = dA.refId2E;
	preScanStrideE = dA.preScanStrideE;
	preScanLevelE = dA.preScanLevelE;
	preFilterE = dA.preFilterE;
	minScaleE = dA.minScaleE;
	maxScaleE = dA.maxScaleE;
	initializedE = false;
}

esm_OutStream& vbf_ScanDetector::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_writeVersion( outA, classId(), 104, true );
	writeFields( outA );
	return outA;
}

void vbf_ScanDetector::writeFields( esm_OutStream& outA, const char* featureNameA ) const
{
	std::string featureLabelL = std::string( featureNameA ) + " =";
	featureLabelL.resize( std::max< size_t >( featureLabelL.size() + 1, 18 ), ' ' );
	vbf_writeScanFields( outA, 18, patchWidthE, patchHeightE, minDefScaleE, maxDefScaleE, scaleStepE, overlapThrE );
	vcf_stream::field( outA, "border width =    ", borderWidthE );
	vcf_stream::field( outA, "border height =   ", borderHeightE );
	vcf_stream::object( outA, "bit param =       ", bitParamE );
	vcf_stream::object( outA, featureLabelL.c_str(), featureE );
	vcf_stream::object( outA, "ref graph =       ", refGraphE );
	vcf_stream::field( outA, "ref id 1 =        ", refId1E );
	vcf_stream::field( outA, "ref id 2 =        ", refId2E );
	vcf_stream::field( outA, "pre scan stride = ", preScanStrideE );
	vcf_stream::field( outA, "pre scan level =  ", preScanLevelE );
	vcf_stream::field( outA, "pre filter =      ", preFilterE );
}

esm_InStream& vbf_ScanDetector::read( esm_InStream& inA )
{
	const char* sigL = "esm_InStream& vbf_ScanDetector::read( esm_InStream& inA )";
	ebs_Object::read( inA );
	readFields( inA, ebs_version( inA, classId(), 104, true ), sigL );
	return inA;
}

void vbf_ScanDetector::readFields( esm_InStream& inA, int32 versionL, const char* sigL, const char* featureNameA )
{
	const std::string featureLabelL = std::string( featureNameA ) + " =";
	vbf_readScanFields( inA, patchWidthE, patchHeightE, minDefScaleE, maxDefScaleE, scaleStepE, overlapThrE );
	if( versionL >= 101 )
	{
		vcf_stream::field( inA, "border width =", borderWidthE );
		vcf_stream::field( inA, "border height =", borderHeightE );
	}
	vcf_stream::object( inA, "bit param =", bitParamE );
	vcf_stream::object( inA, featureLabelL.c_str(), featureE );
	vcf_stream::object( inA, "ref graph =", refGraphE );
	if( versionL >= 102 )
	{
		vcf_stream::field( inA, "ref id 1 =", refId1E );
		vcf_stream::field( inA, "ref id 2 =", refId2E );
	}
	if( versionL >= 103 )
	{
		vcf_stream::field( inA, "pre scan stride =", preScanStrideE );
		vcf_stream::field( inA, "pre scan level =", preScanLevelE );
	}
	if( versionL >= 104 ) vcf_stream::field( inA, "pre filter =", preFilterE );
	checkMembers( bitParamE, vbf_classId( vbf_BitParam_ID ), sigL, "bit param" );
	checkMembers( featureE, vbf_classId( vbf_Feature_ID ), sigL, featureNameA );
	if( !refGraphE.isEmpty() && !refGraphE->isKindOf( egp_cid( egp_SpatialGraph_ID ) ) )
		throw ert_Error( "%s:\nref graph: invalid class '%s'", sigL, refGraphE->classId().nameE );
	minScaleE = maxScaleE = -1.0f;
	initializedE = false;
}

int32 vbf_ScanDetector::patchWidth() const
{
	if( patchWidthE != -1 ) return patchWidthE;
	const ebs_Object* fL = firstOf( featureE );
	return fL != nullptr && fL->isKindOf( vbf_classId( vbf_Feature_ID ) ) ? static_cast< const vbf_Feature* >( fL )->patchWidth() : -1;
}

int32 vbf_ScanDetector::patchHeight() const
{
	if( patchHeightE != -1 ) return patchHeightE;
	const ebs_Object* fL = firstOf( featureE );
	return fL != nullptr && fL->isKindOf( vbf_classId( vbf_Feature_ID ) ) ? static_cast< const vbf_Feature* >( fL )->patchHeight() : -1;
}

const egp_SpatialGraph& vbf_ScanDetector::refGraph() const
{
	if( refGraphE.isEmpty() ) throw ert_Error( "%s:\nno ref graph", "const egp_SpatialGraph& vbf_ScanDetector::refGraph() const" );
	return static_cast< const egp_SpatialGraph& >( *refGraphE.ptr() );
}

void vbf_ScanDetector::setRange( float minDistA, float maxDistA )
{
	const float dL = refGraphE.isEmpty() ? -1.0f : vbf_refDistance( refGraph(), refId1E, refId2E );
	// a zero distance would give infinite scales
	if( !( dL > 0.0f ) ) throw ert_Error( "%s:\nCould not determine reference distance in reference graph", "void vbf_ScanDetector::setRange( float minDistA, float maxDistA )" );
	maxScaleE = maxDistA / dL;
	minScaleE = std::max( 1.0f, std::min( minDistA / dL, maxDistA / dL ) );
	initializedE = false;
}

void vbf_ScanDetector::init() const
{
	if( initializedE ) return;
	const char* sigL = "void vbf_ScanDetector::init() const";
	scannerE.minScaleE = minScaleE == -1.0f ? minDefScaleE : minScaleE;
	scannerE.maxScaleE = maxScaleE == -1.0f ? maxDefScaleE : maxScaleE;
	scannerE.scaleStepE = scaleStepE;
	scannerE.borderWidthE = borderWidthE;
	scannerE.borderHeightE = borderHeightE;
	scannerE.preFilterE = preFilterE;
	const int32 pwL = patchWidth(), phL = patchHeight();
	if( pwL == -1 ) throw ert_Error( "%s:\npatch width not specified", sigL );
	if( phL == -1 ) throw ert_Error( "%s:\npatch height not specified", sigL );
	scannerE.patchWidthE = pwL;
	scannerE.patchHeightE = phL;

	featureArrE.clear();
	bitParamArrE.clear();
	const ebs_Object* fL = featureE.ptr();
	if( fL != nullptr && fL->isKindOf( collectionId() ) )
	{
		featureArrE.assign( static_cast< const ebs_ObjectCollection& >( *fL ), 1 );
		const ebs_Object* bL = bitParamE.ptr();
		if( bL == nullptr || !bL->isKindOf( collectionId() ) || static_cast< const ebs_ObjectCollection& >( *bL ).size() != featureArrE.size() )
			throw ert_Error( "%s:\none bit param per feature required", sigL );
		bitParamArrE.assign( static_cast< const ebs_ObjectCollection& >( *bL ), 1 );
	}
	else if( fL != nullptr )
	{
		featureArrE.append() = *fL;
		const ebs_Object* bL = firstOf( bitParamE );
		if( bL != nullptr ) bitParamArrE.append() = *bL;
		else bitParamArrE.append() = vbf_BitParam();
	}
	for( int32 kL = 0; kL < featureArrE.size(); kL++ )
	{
		vbf_checkFeature( featureArrE.objectPtr( kL ).ptr(), sigL );
		if( !bitParamArrE.object( kL ).isKindOf( vbf_classId( vbf_BitParam_ID ) ) ) throw ert_Error( "%s:\ninvalid bit param", sigL );
		// the features read the window words of their own width (plus one)
		if( feature( kL ).patchWidth() > pwL || feature( kL ).patchHeight() > 32 )
			throw ert_Error( "%s:\nfeature %i does not fit the patch of %i x %i", sigL, kL, pwL, phL );
	}
	if( featureArrE.size() > 0 && preScanStrideE >= 2 && dynamic_cast< const vbf_Cascade* >( &feature( 0 ) ) == nullptr )
		throw ert_Error( "%s:\nthe pre-scan needs a vbf_Cascade or vbf_Sequence as first feature", sigL );
	initializedE = true;
}

void vbf_ScanDetector::refineCandidates() const
{
	const int32 sideL = preScanStrideE | 1;
	const vbf_Feature& fL = feature( 0 );
	const int32 wbL = scannerE.bitWidth();
	for( int32 iL = 0; iL < idxArrE.size(); iL++ )
	{
		scannerE.setLocalRegion( idxArrE[ iL ], sideL, sideL );
		float bestL = -FLT_MAX;
		int32 bestIdxL = idxArrE[ iL ];
		do
		{
			const float aL = fL.activity( scannerE.window() );
			if( aL > bestL )
			{
				bestL = aL;
				bestIdxL = scannerE.y() * wbL + scannerE.x();
			}
		} while( scannerE.next( 1 ) );
		idxArrE[ iL ] = bestIdxL;
		actArrE[ iL ] = bestL;
	}
	scannerE.setRegion( ets_IntRect( 0, 0, scannerE.bitWidth(), scannerE.bitHeight() ) );
}

bool vbf_ScanDetector::verify( int32 firstA, bool averageFirstA, float& bestA, int32& bestFeatureA, int32& bestIndexA ) const
{
	for( int32 kL = firstA; kL < featureArrE.size() && idxArrE.size() > 0; kL++ )
	{
		scannerE.setBitParam( bitParam( kL ) );
		const vbf_Feature& fL = feature( kL );
		float bestL = -FLT_MAX;
		int32 bestIdxL = idxArrE[ 0 ];
		int32 keptL = 0;
		for( int32 iL = 0; iL < idxArrE.size(); iL++ )
		{
			const float aL = scannerE.goToIndex( idxArrE[ iL ] ) ? fL.activity( scannerE.window() ) : -1.0f;
			if( aL > bestL )
			{
				bestL = aL;
				bestIdxL = idxArrE[ iL ];
			}
			if( aL > 0.0f )
			{
				idxArrE[ keptL ] = idxArrE[ iL ];
				actArrE[ keptL ] = ( kL == 0 && !averageFirstA ) ? aL : 0.5f * ( aL + actArrE[ iL ] );
				keptL++;
			}
		}
		idxArrE.size( keptL, true );
		actArrE.size( keptL, true );
		bestA = bestL;
		bestFeatureA = kL;
		bestIndexA = bestIdxL;
	}
	return idxArrE.size() > 0;
}

void vbf_ScanDetector::collect( bool foundA, float bestA, int32 bestFeatureA, int32 bestIndexA, float& failA, ets_Float3DVec& failUlsA,
                                ets_Float3DVecArr& ulsArrA, ebs_FloatArr& actArrA ) const
{
	if( foundA )
	{
		if( overlapThrE < 1.0f ) scannerE.removeOverlaps( overlapThrE, idxArrE, actArrE );
		for( int32 iL = 0; iL < idxArrE.size(); iL++ )
		{
			ulsArrA.append( scannerE.ulsOfIndex( idxArrE[ iL ] ) );
			actArrA.append( actArrE[ iL ] );
		}
		if( overlapThrE < 1.0f ) vde_suppressOverlaps( overlapThrE, scannerE.patchWidthE, scannerE.patchHeightE, ulsArrA, actArrA );
		return;
	}
	const float nL = float( featureArrE.size() );
	const float scoreL = ( bestA + float( bestFeatureA ) + 1.0f - nL ) / nL;
	if( scoreL > failA )
	{
		failA = scoreL;
		failUlsA = scannerE.ulsOfIndex( bestIndexA );
	}
}

int32 vbf_ScanDetector::process( const eim_ByteImage& imageA, ets_Float3DVecArr& ulsArrA, ebs_FloatArr& actArrA ) const
{
	init();
	ulsArrA.clear();
	actArrA.clear();
	if( featureArrE.size() == 0 )
		throw ert_Error( "%s:\nno feature specified", "int32 vbf_ScanDetector::process( const eim_ByteImage& imageA, ets_Float3DVecArr& ulsArrA, ebs_FloatArr& actArrA ) const" );
	// a scan of positions may have left another minimum scale in the scanner
	scannerE.minScaleE = minScaleE == -1.0f ? minDefScaleE : minScaleE;
	float failL = -1.0f;
	ets_Float3DVec failUlsL( 0.0f, 0.0f, 0.0f );
	if( scannerE.largestScale( imageA.width(), imageA.height() ) > scannerE.minScaleE )
	{
		scannerE.assignImage( imageA, bitParam( 0 ) );
		const vbf_Feature& firstL = feature( 0 );
		do
		{
			const ets_IntRect& rL = scannerE.region();
			if( int64( rL.width() - scannerE.patchWidthE ) * int64( rL.height() - scannerE.patchHeightE ) <= 0 ) break;
			scannerE.setBitParam( bitParam( 0 ) );
			idxArrE.clear();
			actArrE.clear();
			float bestL = -FLT_MAX;
			int32 bestIdxL = 0, bestFeatureL = 0;
			if( preScanStrideE < 2 )
			{
				do
				{
					const float aL = firstL.activity( scannerE.window() );
					if( aL > bestL )
					{
						bestL = aL;
						bestIdxL = scannerE.positionIndex();
					}
					if( aL > 0.0f )
					{
						idxArrE.append( scannerE.positionIndex() );
						actArrE.append( aL );
					}
				} while( scannerE.next( 1 ) );
			}
			else
			{
				// the leading stages only, without changing the feature
				const vbf_Cascade& cL = dynamic_cast< const vbf_Cascade& >( firstL );
				const int32 levelsL = std::min( cL.stages(), std::max( preScanLevelE, 0 ) );
				do
				{
					const float aL = cL.activity( scannerE.window(), levelsL );
					if( aL > bestL )
					{
						bestL = aL;
						bestIdxL = scannerE.positionIndex();
					}
					if( aL > 0.0f )
					{
						idxArrE.append( scannerE.positionIndex() );
						actArrE.append( 0.0f );
					}
				} while( scannerE.next( preScanStrideE ) );
				refineCandidates();
			}
			bool foundL = idxArrE.size() > 0;
			if( foundL && featureArrE.size() > 1 ) foundL = verify( 1, true, bestL, bestFeatureL, bestIdxL );
			foundL = finalStage( foundL, bestL, bestFeatureL, bestIdxL );
			collect( foundL, bestL, bestFeatureL, bestIdxL, failL, failUlsL, ulsArrA, actArrA );
		} while( scannerE.nextScale() );
	}
	if( ulsArrA.size() == 0 )
	{
		ulsArrA.append( failUlsL );
		actArrA.append( failL );
	}
	return ulsArrA.size();
}

int32 vbf_ScanDetector::process( const eim_ByteImage& imageA, const ets_Float3DVecArr& inUlsArrA, ets_Float3DVecArr& outUlsArrA, ebs_FloatArr& outActArrA ) const
{
	const char* sigL = "int32 vbf_ScanDetector::process( const eim_ByteImage& imageA, const ets_Float3DVecArr& inUlsArrA, ets_Float3DVecArr& outUlsArrA, ebs_FloatArr& outActArrA ) const";
	init();
	outUlsArrA.clear();
	outActArrA.clear();
	if( inUlsArrA.size() == 0 ) return 0;
	if( featureArrE.size() == 0 ) throw ert_Error( "%s:\nno feature specified", sigL );
	float failL = -1.0f;
	ets_Float3DVec failUlsL( 0.0f, 0.0f, 0.0f );
	const float largestL = scannerE.largestScale( imageA.width(), imageA.height() );
	int32 iL = 0;
	// entries at a scale the image does not allow are skipped, also before the first scan
	while( iL < inUlsArrA.size() && inUlsArrA[ iL ].z > largestL )
	{
		if( iL > 0 && inUlsArrA[ iL ].z < inUlsArrA[ iL - 1 ].z ) throw ert_Error( "%s:\nScales in inUlsArrA are not sorted in ascending order", sigL );
		iL++;
	}
	if( iL < inUlsArrA.size() )
	{
		if( iL > 0 && inUlsArrA[ iL ].z < inUlsArrA[ iL - 1 ].z ) throw ert_Error( "%s:\nScales in inUlsArrA are not sorted in ascending order", sigL );
		scannerE.minScaleE = inUlsArrA[ iL ].z;
		scannerE.assignImage( imageA, bitParam( 0 ) );
	}
	while( iL < inUlsArrA.size() )
	{
		const float sL = inUlsArrA[ iL ].z;
		if( sL < scannerE.scale() ) throw ert_Error( "%s:\nScales in inUlsArrA are not sorted in ascending order", sigL );
		if( !scannerE.goToScale( sL ) )
		{
			iL++;
			continue;
		}
		idxArrE.clear();
		actArrE.clear();
		for( ; iL < inUlsArrA.size() && inUlsArrA[ iL ].z == sL; iL++ )
		{
			idxArrE.append( scannerE.indexOfPosition( ets_Float2DVec( inUlsArrA[ iL ].x, inUlsArrA[ iL ].y ) ) );
			actArrE.append( 0.0f );
		}
		float bestL = -FLT_MAX;
		int32 bestFeatureL = 0, bestIdxL = 0;
		const bool foundL = verify( 0, false, bestL, bestFeatureL, bestIdxL );
		collect( foundL, bestL, bestFeatureL, bestIdxL, failL, failUlsL, outUlsArrA, outActArrA );
	}
	if( outUlsArrA.size() == 0 )
	{
		outUlsArrA.append( failUlsL );
		outActArrA.append( failL );
	}
	return outUlsArrA.size();
}
